/* Watchers: the lists reserved in instances, firing order, stopping (also from inside a callback),
   self-watchers through the class chain and their placeholder properties, destruction watchers at
   deletion, and the calls that refuse. */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* One callback call: which callback, and its two arguments (the watcher's object, the instance). */
struct Call {
  // Number identifying which callback ran: 1 and 2 for watchers, 3 for StopsItself, 10/20/30 for
  // self-watchers, 99 for the destructor.
  int callback;
  void * object;
  void * instance;
  // Defaulted equality lets whole call sequences be compared with EXPECT_EQ.
  bool operator==(const Call &) const = default;
};
// Shared by every callback, since the callbacks are plain functions; SetUp clears it before each
// test.
std::vector<Call> calls;

void Watch1(void * object, void * instance) { calls.push_back({1, object, instance}); }
void Watch2(void * object, void * instance) { calls.push_back({2, object, instance}); }
void SelfWatchBase(void * instance) { calls.push_back({10, nullptr, instance}); }
void SelfWatchDerived(void * instance) { calls.push_back({20, nullptr, instance}); }
void SelfWatchLater(void * instance) { calls.push_back({30, nullptr, instance}); }

/* Stops its own watch while the watchers fire. */
Property * stoppingProperty = nullptr;
// Removes the watch of the object it was called for; stoppingProperty must be set before the
// watchers fire.
void StopsItself(void * object, void * instance) {
  calls.push_back({3, object, instance});
  eInstance_StopWatching(static_cast<Instance *>(instance), stoppingProperty, static_cast<Instance *>(object));
}

// Registered as Widget's destructor, so each test can check that destruction watchers run before
// it (99 comes last).
void Destructor(void * instance) { calls.push_back({99, nullptr, instance}); }

/* Objects that watch: only their addresses matter. */
int objectA, objectB, objectC;
// These pointers are only compared and handed back to callbacks, never read as instances.
Instance * const A = reinterpret_cast<Instance *>(&objectA);
Instance * const B = reinterpret_cast<Instance *>(&objectB);
Instance * const C = reinterpret_cast<Instance *>(&objectC);

// Each test gets Widget, a normal class with 8 bytes of its own data and Destructor, and an int
// property "value" with no setter or getter. The property is not watchable until a test asks.
class WatchersTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    calls.clear();
    widget =
        eSystem_RegisterClass(normalClass, "Widget", "", 8, 0, nullptr, Destructor, app, publicAccess, publicAccess);
    ASSERT_NE(widget, nullptr);
    value = eClass_AddProperty(widget, "value", "int", nullptr, nullptr, publicAccess);
    ASSERT_NE(value, nullptr);
  }

  Class * widget = nullptr;
  Property * value = nullptr;
};

TEST_F(WatchersTest, WatchableReservesAListAndMovesTheDerivatives) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(button, nullptr);
  // Button's data starts right where Widget's ends.
  const int size = widget->structSize;
  ASSERT_EQ(button->offset, size);

  // Making the property watchable reserves an OldList in Widget at an aligned offset at or past
  // its old end. Widget grows to the list's end, and Button's data is moved behind it while
  // keeping its 4 bytes.
  eProperty_Watchable(value);
  EXPECT_TRUE(value->isWatchable);
  EXPECT_GE(value->watcherOffset, static_cast<uint>(size));
  EXPECT_EQ(value->watcherOffset % alignof(OldList), 0u);
  EXPECT_EQ(widget->structSize, static_cast<int>(value->watcherOffset + sizeof(OldList)));
  EXPECT_EQ(button->offset, widget->structSize);
  EXPECT_EQ(button->structSize, widget->structSize + 4);

  /* Once per property. */
  const int reserved = widget->structSize;
  // A second call on the same property reserves nothing more.
  eProperty_Watchable(value);
  EXPECT_EQ(widget->structSize, reserved);

  /* The list starts empty in a new instance. */
  Instance * instance = eInstance_New(button);
  ASSERT_NE(instance, nullptr);
  // The instance's list lies at watcherOffset from the instance's start.
  OldList * list = reinterpret_cast<OldList *>(reinterpret_cast<char *>(instance) + value->watcherOffset);
  EXPECT_EQ(list->first, nullptr);
  eInstance_Watch(instance, value, A, Watch1);
  EXPECT_EQ(list->count, 1);
  // Deleting the instance with one watcher still on the list.
  eInstance_Delete(instance);
}

// Data member offsets are relative to the class's own offset, so x and y stay at 0 and 4 after
// Widget reserves its list and Button moves.
TEST_F(WatchersTest, ReservingAListKeepsDerivedMembersInTheirClassData) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 8, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(eClass_AddDataMember(button, "x", "int", 4, 4, publicAccess), nullptr);
  ASSERT_NE(eClass_AddDataMember(button, "y", "int", 4, 4, publicAccess), nullptr);
  eProperty_Watchable(value);
  /* Member offsets count from the class's own offset, which moved behind the list. */
  for (const char * name : {"x", "y"}) {
    unsigned int offset = 99;
    ASSERT_NE(eClass_FindDataMemberAndOffset(button, name, &offset, app, nullptr, nullptr), nullptr);
    EXPECT_EQ(offset, name[0] == 'x' ? 0u : 4u) << name;
  }
  EXPECT_EQ(button->offset, widget->structSize);
  EXPECT_EQ(button->structSize, button->offset + 8);
}

TEST_F(WatchersTest, DerivedListsMoveWhenTheBaseReservesOneLater) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 8, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(button, nullptr);
  Property * pressed = eClass_AddProperty(button, "pressed", "int", nullptr, nullptr, publicAccess);
  eProperty_Watchable(pressed);
  eClass_DestructionWatchable(button);
  // The gaps from Button's offset to its own lists are recorded so they can be compared after the
  // base grows.
  const int listGap = (int)pressed->watcherOffset - button->offset;
  const int destructionGap = button->destructionWatchOffset - button->offset;

  eProperty_Watchable(value);  // the base grows after the derived class reserved its lists
  EXPECT_EQ((int)pressed->watcherOffset - button->offset, listGap);
  EXPECT_EQ(button->destructionWatchOffset - button->offset, destructionGap);
  // Widget's new list reaches at least to Button's moved offset.
  EXPECT_GE((int)value->watcherOffset + (int)sizeof(OldList), button->offset);

  Instance * instance = eInstance_New(button);
  ASSERT_NE(instance, nullptr);
  eInstance_Watch(instance, value, A, Watch1);
  eInstance_Watch(instance, pressed, B, Watch2);
  eInstance_FireWatchers(instance, pressed);
  eInstance_FireWatchers(instance, value);
  // Firing one property calls only that property's watchers, in the order the fire calls are made.
  EXPECT_EQ(calls, (std::vector<Call>{{2, B, instance}, {1, A, instance}}));
  eInstance_Delete(instance);
}

// Empty declares no data of its own (computeSize), so a property of it cannot get a list. Watch
// and Fire then do nothing, and the instance header is left byte-for-byte unchanged.
TEST_F(WatchersTest, PropertyOfAClassWithoutOwnDataCannotBeWatched) {
  Class * empty =
      eSystem_RegisterClass(normalClass, "Empty", "", 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(empty, nullptr);
  ASSERT_TRUE(empty->computeSize);
  Property * p = eClass_AddProperty(empty, "p", "int", nullptr, nullptr, publicAccess);
  const int size = empty->structSize;
  eProperty_Watchable(p);
  EXPECT_FALSE(p->isWatchable);
  EXPECT_EQ(empty->structSize, size);

  Instance * instance = eInstance_New(empty);
  ASSERT_NE(instance, nullptr);
  Instance header = *instance;
  eInstance_Watch(instance, p, A, Watch1);
  eInstance_FireWatchers(instance, p);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(std::memcmp(&header, instance, sizeof header), 0);
  eInstance_Delete(instance);
}

TEST_F(WatchersTest, WatchersFireInOrderWithTheirObjectAndTheInstance) {
  eProperty_Watchable(value);
  Instance * instance = eInstance_New(widget);
  eInstance_Watch(instance, value, A, Watch1);
  eInstance_Watch(instance, value, B, Watch2);
  eInstance_Watch(instance, value, C, Watch1);
  eInstance_FireWatchers(instance, value);
  // Watchers fire in the order they were added, each given its own object and the instance.
  EXPECT_EQ(calls, (std::vector<Call>{{1, A, instance}, {2, B, instance}, {1, C, instance}}));

  /* Refusals: null instance or property, a property that is not watchable. */
  calls.clear();
  Property * other = eClass_AddProperty(widget, "other", "int", nullptr, nullptr, publicAccess);
  eInstance_Watch(instance, other, A, Watch1);
  eInstance_Watch(nullptr, value, A, Watch1);
  eInstance_FireWatchers(instance, other);
  eInstance_FireWatchers(instance, nullptr);
  eInstance_FireWatchers(nullptr, value);
  EXPECT_TRUE(calls.empty());
  eInstance_Delete(instance);
}

// B's callback removes B's entry while the list is being walked; C still fires that round, and the
// next round calls only A and C.
TEST_F(WatchersTest, WatcherStoppingItselfWhileFiringDoesNotDisturbTheOthers) {
  eProperty_Watchable(value);
  stoppingProperty = value;
  Instance * instance = eInstance_New(widget);
  eInstance_Watch(instance, value, A, Watch1);
  eInstance_Watch(instance, value, B, StopsItself);
  eInstance_Watch(instance, value, C, Watch2);
  eInstance_FireWatchers(instance, value);
  EXPECT_EQ(calls, (std::vector<Call>{{1, A, instance}, {3, B, instance}, {2, C, instance}}));
  calls.clear();
  eInstance_FireWatchers(instance, value);
  EXPECT_EQ(calls, (std::vector<Call>{{1, A, instance}, {2, C, instance}}));
  eInstance_Delete(instance);
}

TEST_F(WatchersTest, StopWatchingRemovesOnlyTheFirstWatcherOfThatObject) {
  eProperty_Watchable(value);
  Instance * instance = eInstance_New(widget);
  eInstance_Watch(instance, value, A, Watch1);
  eInstance_Watch(instance, value, B, Watch1);
  eInstance_Watch(instance, value, A, Watch2);
  eInstance_StopWatching(instance, value, A);
  eInstance_FireWatchers(instance, value);
  // Only A's first entry (Watch1) is removed; A's later Watch2 entry stays and still fires.
  EXPECT_EQ(calls, (std::vector<Call>{{1, B, instance}, {2, A, instance}}));

  /* An object that does not watch, and a null instance, change nothing. */
  calls.clear();
  eInstance_StopWatching(instance, value, C);
  eInstance_StopWatching(nullptr, value, A);
  eInstance_FireWatchers(instance, value);
  // Still B and A's remaining watcher: the two calls above change nothing.
  EXPECT_EQ(calls.size(), 2u);
  eInstance_Delete(instance);
}

TEST_F(WatchersTest, StopWatchingWithoutAPropertyLeavesEveryListOfTheChain) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  Property * pressed = eClass_AddProperty(button, "pressed", "bool", nullptr, nullptr, publicAccess);
  ASSERT_TRUE(button && pressed);
  /* Base first: a list reserved in a derived class does not follow when its base grows later. */
  eClass_DestructionWatchable(widget);
  eProperty_Watchable(value);
  eProperty_Watchable(pressed);

  Instance * instance = eInstance_New(button);
  ASSERT_NE(instance, nullptr);
  // Each of the three lists (value, pressed, destruction) ends up holding A, B, A.
  for (Instance * object : {A, B, A}) {
    eInstance_Watch(instance, value, object, Watch1);
    eInstance_Watch(instance, pressed, object, Watch1);
    eInstance_WatchDestruction(instance, object, Watch1);
  }
  // With no property, the first entry for A is removed from every list, value's and pressed's and
  // the destruction list: each goes from A, B, A to B, A.
  eInstance_StopWatching(instance, nullptr, A);
  const std::vector<Call> left{{1, B, instance}, {1, A, instance}};
  eInstance_FireWatchers(instance, value);
  EXPECT_EQ(calls, left);
  calls.clear();
  eInstance_FireWatchers(instance, pressed);
  EXPECT_EQ(calls, left);
  calls.clear();
  eInstance_Delete(instance);
  // At deletion the destruction watchers left (B, then A) run, then the destructor.
  EXPECT_EQ(calls, (std::vector<Call>{{1, B, instance}, {1, A, instance}, {99, nullptr, instance}}));
}

TEST_F(WatchersTest, SelfWatchersRunForTheClassThenItsBases) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(button, nullptr);
  // Self-watchers are kept per class; the property is marked selfWatchable once either is added.
  eProperty_SelfWatch(widget, "value", SelfWatchBase);
  eProperty_SelfWatch(button, "value", SelfWatchDerived);
  EXPECT_TRUE(value->selfWatchable);
  EXPECT_EQ(widget->selfWatchers.count, 1);
  EXPECT_EQ(button->selfWatchers.count, 1);

  Instance * pressedButton = eInstance_New(button);
  Instance * plainWidget = eInstance_New(widget);
  eInstance_FireSelfWatchers(pressedButton, value);
  // For a Button the derived class's self-watcher runs first, then Widget's; a plain Widget runs
  // only its own.
  EXPECT_EQ(calls, (std::vector<Call>{{20, nullptr, pressedButton}, {10, nullptr, pressedButton}}));
  calls.clear();
  eInstance_FireSelfWatchers(plainWidget, value);
  EXPECT_EQ(calls, (std::vector<Call>{{10, nullptr, plainWidget}}));

  /* Refusals: a property nobody self-watches, null arguments, a null class. */
  calls.clear();
  Property * other = eClass_AddProperty(widget, "other", "int", nullptr, nullptr, publicAccess);
  eInstance_FireSelfWatchers(plainWidget, other);
  eInstance_FireSelfWatchers(plainWidget, nullptr);
  eInstance_FireSelfWatchers(nullptr, value);
  eProperty_SelfWatch(nullptr, "value", SelfWatchBase);
  EXPECT_TRUE(calls.empty());
  eInstance_Delete(pressedButton);
  eInstance_Delete(plainWidget);
}

TEST_F(WatchersTest, SelfWatchOfAnUnknownPropertyWaitsOnAPlaceholder) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(button, nullptr);
  eProperty_SelfWatch(button, "later", SelfWatchLater);
  // Button has no "later" property, so the self-watch creates a placeholder entry in Button's
  // property list.
  Property * placeholder = static_cast<Property *>(NamedLink_Find(button->prop, "later"));
  ASSERT_NE(placeholder, nullptr);
  // The placeholder has baseSystemAccess and no setter, getter or type; only its selfWatchable
  // flag is set.
  EXPECT_EQ(placeholder->memberAccess, baseSystemAccess);
  EXPECT_EQ(placeholder->Set, nullptr);
  EXPECT_EQ(placeholder->Get, nullptr);
  EXPECT_EQ(placeholder->dataTypeString, nullptr);
  EXPECT_TRUE(placeholder->selfWatchable);

  /* The base adds the real property: the self-watcher follows it. */
  Property * later = eClass_AddProperty(widget, "later", "int", nullptr, nullptr, publicAccess);
  ASSERT_NE(later, nullptr);
  // The property added to the base takes over selfWatchable, and firing it on a Button reaches the
  // watcher that was waiting on the placeholder.
  EXPECT_TRUE(later->selfWatchable);
  Instance * instance = eInstance_New(button);
  eInstance_FireSelfWatchers(instance, later);
  EXPECT_EQ(calls, (std::vector<Call>{{30, nullptr, instance}}));
  eInstance_Delete(instance);
}

TEST_F(WatchersTest, DestructionWatchersFireAtDeleteBeforeTheDestructor) {
  Class * button =
      eSystem_RegisterClass(normalClass, "Button", "Widget", 4, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(button, nullptr);
  const int size = widget->structSize;
  // The destruction list is reserved in Widget past its old end; Button is moved behind it, and a
  // second call reserves nothing more.
  eClass_DestructionWatchable(widget);
  EXPECT_GE(widget->destructionWatchOffset, size);
  EXPECT_EQ(widget->structSize, widget->destructionWatchOffset + static_cast<int>(sizeof(OldList)));
  EXPECT_EQ(button->offset, widget->structSize);
  const int reserved = widget->structSize;
  eClass_DestructionWatchable(widget);
  EXPECT_EQ(widget->structSize, reserved);

  /* Watching an instance of the derived class uses the base's list. */
  Instance * instance = eInstance_New(button);
  eInstance_WatchDestruction(instance, A, Watch1);
  eInstance_WatchDestruction(instance, B, Watch2);
  eInstance_Delete(instance);
  // Destruction watchers run at deletion in the order they were added, with the instance, and
  // always before the destructor.
  EXPECT_EQ(calls, (std::vector<Call>{{1, A, instance}, {2, B, instance}, {99, nullptr, instance}}));
}

// Without eClass_DestructionWatchable there is no list: WatchDestruction leaves the instance's
// bytes unchanged, and deletion calls only the destructor.
TEST_F(WatchersTest, WatchDestructionOfAClassWithoutAListDoesNothing) {
  Instance * instance = eInstance_New(widget);
  ASSERT_NE(instance, nullptr);
  std::vector<unsigned char> before(reinterpret_cast<unsigned char *>(instance),
                                    reinterpret_cast<unsigned char *>(instance) + widget->structSize);
  eInstance_WatchDestruction(instance, A, Watch1);
  eInstance_WatchDestruction(nullptr, A, Watch1);
  std::vector<unsigned char> after(reinterpret_cast<unsigned char *>(instance),
                                   reinterpret_cast<unsigned char *>(instance) + widget->structSize);
  EXPECT_EQ(before, after);
  eInstance_Delete(instance);
  EXPECT_EQ(calls, (std::vector<Call>{{99, nullptr, instance}}));
}

}  // namespace
