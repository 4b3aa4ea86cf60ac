/* Properties and class properties: member ids of derivatives when a base gains a property,
   placeholder replacement, visibility across modules, conversion properties, and class-property
   values set before the class property exists. */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "object/registry/registry.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

// GetZero and SetNothing are getter and setter bodies that do nothing. The two Entry overloads
// turn either function pointer into the void * that eClass_AddProperty takes, so a property gets a
// non-null setter and getter.
int GetZero(void *) { return 0; }
void SetNothing(void *, int) {}
void * Entry(int (*f)(void *)) { return reinterpret_cast<void *>(f); }
void * Entry(void (*f)(void *, int)) { return reinterpret_cast<void *>(f); }

/* What class-property setters received, in order. */
std::vector<std::pair<Class *, int64>> received;
// RecordSet appends every call, so tests can compare the exact order of (class, value) pairs.
// AnswerSeven answers 7 for any class, and eClass_GetProperty checks read that value back.
void RecordSet(Class * c, int64 value) { received.emplace_back(c, value); }
int64 AnswerSeven(Class *) { return 7; }

class PropertiesTest : public RegistryFixture {
 protected:
  // received is a namespace-level global, so it is cleared after the fixture's own setup;
  // otherwise calls recorded by an earlier test would still be in it.
  void SetUp() override {
    RegistryFixture::SetUp();
    received.clear();
  }
  // Registers a normal class of size 16 in `module`, or in app when none is given. EXPECT_NE
  // reports the name but still returns null, so callers can stop with their own ASSERT.
  Class * Register(const char * name, const char * base, Module * module = nullptr) {
    Class * c = eSystem_RegisterClass(normalClass, name, base, 16, 0, nullptr, nullptr, module ? module : app,
                                      publicAccess, publicAccess);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Walks membersAndProperties from first through next and reads each id through DataMember, so
  // properties are included. The vector keeps list order, so comparisons check both the ids and
  // their order.
  static std::vector<int> Ids(Class * c) {
    std::vector<int> ids;
    for (auto * e = static_cast<DataMember *>(c->membersAndProperties.first); e; e = e->next) ids.push_back(e->id);
    return ids;
  }
};

// A property added to a base takes the base's next id, and every derivative's ids, startMemberID
// and memberID move up by one. For example, if baseNext were 1, x and y would hold 1 and 2; once p
// takes 1 they hold 2 and 3.
TEST_F(PropertiesTest, BasePropertyRenumbersDerivatives) {
  Class * base = Register("PBase", "");
  ASSERT_NE(eClass_AddDataMember(base, "a", "int", 4, 4, publicAccess), nullptr);
  Class * derived = Register("PDerived", "PBase");
  Class * leaf = Register("PLeaf", "PDerived");
  eClass_AddDataMember(derived, "x", "int", 4, 4, publicAccess);
  eClass_AddProperty(derived, "y", "int", Entry(SetNothing), Entry(GetZero), publicAccess);
  eClass_AddDataMember(leaf, "z", "int", 4, 4, publicAccess);
  const int baseNext = base->memberID;
  const std::vector<int> derivedIds = Ids(derived), leafIds = Ids(leaf);
  const int derivedStart = derived->startMemberID, derivedNext = derived->memberID;
  const int leafStart = leaf->startMemberID, leafNext = leaf->memberID;
  // The derivative's first members start exactly where the base's numbering stopped.
  EXPECT_EQ(derivedIds, (std::vector<int>{baseNext, baseNext + 1}));

  Property * p = eClass_AddProperty(base, "p", "int", Entry(SetNothing), Entry(GetZero), publicAccess);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, baseNext);
  EXPECT_EQ(base->memberID, baseNext + 1);

  // plusOne takes its vector by value, so the saved snapshots stay as they were before p was
  // added.
  auto plusOne = [](std::vector<int> ids) {
    for (int & id : ids) id++;
    return ids;
  };
  EXPECT_EQ(Ids(derived), plusOne(derivedIds));
  EXPECT_EQ(Ids(leaf), plusOne(leafIds));
  EXPECT_EQ(derived->startMemberID, derivedStart + 1);
  EXPECT_EQ(derived->memberID, derivedNext + 1);
  EXPECT_EQ(leaf->startMemberID, leafStart + 1);
  EXPECT_EQ(leaf->memberID, leafNext + 1);
}

// Checks every field of a new property record, then the lookups by an existing key and the no-id
// case.
TEST_F(PropertiesTest, RecordAndExistingKey) {
  Class * c = Register("PRecord", "");
  const int next = c->memberID;
  Property * p = eClass_AddProperty(c, "size", "int", Entry(SetNothing), Entry(GetZero), privateAccess);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, "size");
  EXPECT_STREQ(p->dataTypeString, "int");
  EXPECT_EQ(p->isProperty, 1u);
  EXPECT_EQ(p->compiled, 1u);
  EXPECT_EQ(p->conversion, 0u);
  EXPECT_EQ(p->memberAccess, privateAccess);
  EXPECT_EQ(p->_class, c);
  EXPECT_EQ(p->id, next);
  EXPECT_EQ(c->membersAndProperties.last, p);
  // The same key answers the existing record, whatever else is given.
  EXPECT_EQ(eClass_AddProperty(c, "size", "double", nullptr, nullptr, publicAccess), p);
  // Without setter, getter and type a named property takes no id.
  Property * bare = eClass_AddProperty(c, "bare", nullptr, nullptr, nullptr, publicAccess);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->id, 0);
  // memberID grew by one for "size" only, because bare took no id.
  EXPECT_EQ(c->memberID, next + 1);
  // A null class gives null instead of a record.
  EXPECT_EQ(eClass_AddProperty(nullptr, "x", "int", nullptr, nullptr, publicAccess), nullptr);
}

// A null name with a type makes a conversion named after its type. Conversions go into the
// conversions list, not membersAndProperties. They take no id and leave memberID unchanged. Adding
// the same type again returns the existing record, and eClass_FindProperty finds a conversion by
// its type text.
TEST_F(PropertiesTest, ConversionsAreKeyedByType) {
  Class * c = Register("PConv", "");
  const int next = c->memberID;
  Property * toText = eClass_AddProperty(c, nullptr, "char *", Entry(SetNothing), Entry(GetZero), publicAccess);
  Property * toInt = eClass_AddProperty(c, nullptr, "int", Entry(SetNothing), Entry(GetZero), publicAccess);
  ASSERT_NE(toText, nullptr);
  ASSERT_NE(toInt, nullptr);
  EXPECT_NE(toText, toInt);
  EXPECT_EQ(toText->conversion, 1u);
  EXPECT_STREQ(toText->name, "char *");
  EXPECT_EQ(toText->id, 0);
  EXPECT_EQ(c->memberID, next);
  EXPECT_EQ(c->conversions.count, 2);
  EXPECT_EQ(c->membersAndProperties.count, 0);
  EXPECT_EQ(eClass_AddProperty(c, nullptr, "char *", nullptr, nullptr, publicAccess), toText);
  EXPECT_EQ(eClass_FindProperty(c, "char *", app), toText);
  EXPECT_EQ(eClass_FindProperty(c, "int", app), toInt);
}

// mid's private p belongs to module other. For third and lib the search passes over it and reaches
// root's public p, while other gets mid's own. An unknown name or a null name finds nothing.
TEST_F(PropertiesTest, PrivatePropertyOfAnotherModuleIsPassedOver) {
  // `other` sees the classes of `lib`; `third` only asks.
  Module * lib = NewModule(app, "lib");
  Module * other = NewModule(app, "other");
  Module * third = NewModule(app, "third");
  ImportModule(other, lib, publicAccess);
  Class * root = Register("PVisRoot", "", lib);
  Class * mid = Register("PVisMid", "PVisRoot", other);
  Class * leaf = Register("PVisLeaf", "PVisMid", other);
  ASSERT_EQ(mid->base, root);
  Property * rootP = eClass_AddProperty(root, "p", "int", Entry(SetNothing), Entry(GetZero), publicAccess);
  Property * midP = eClass_AddProperty(mid, "p", "int", Entry(SetNothing), Entry(GetZero), privateAccess);

  EXPECT_EQ(eClass_FindProperty(leaf, "p", third), rootP);
  EXPECT_EQ(eClass_FindProperty(leaf, "p", lib), rootP);
  EXPECT_EQ(eClass_FindProperty(leaf, "p", other), midP);
  EXPECT_EQ(eClass_FindProperty(leaf, "q", other), nullptr);
  EXPECT_EQ(eClass_FindProperty(leaf, nullptr, other), nullptr);
}

void Watched(void *) {}

// SelfWatch on a name that no class has yet leaves an untyped placeholder in derived's own list.
// When base gains a real "value", the placeholder leaves that list, the real property becomes
// selfWatchable, and the watcher points at it.
TEST_F(PropertiesTest, BasePropertyReplacesPlaceholder) {
  Class * base = Register("PHolderBase", "");
  Class * derived = Register("PHolderDerived", "PHolderBase");
  eProperty_SelfWatch(derived, "value", Watched);
  // The placeholder has no type, so lookups pass it by; it sits in the class's own list.
  auto * placeholder = static_cast<Property *>(derived->membersAndProperties.first);
  ASSERT_NE(placeholder, nullptr);
  ASSERT_STREQ(placeholder->name, "value");
  EXPECT_EQ(eClass_FindProperty(derived, "value", derived->module), nullptr);

  Property * real = eClass_AddProperty(base, "value", "int", Entry(SetNothing), Entry(GetZero), publicAccess);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(eClass_FindProperty(derived, "value", derived->module), real);
  EXPECT_EQ(derived->membersAndProperties.count, 0);
  EXPECT_TRUE(real->selfWatchable);
  auto * watcher = static_cast<SelfWatcher *>(derived->selfWatchers.first);
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(watcher->_property, real);
}

// Values set before a class property exists wait in each class's delayedCPValues. Adding the class
// property to base hands base's and its derivatives' waiting values for that name to the setter.
// Other names and unrelated classes keep theirs.
TEST_F(PropertiesTest, DelayedValuesReachTheSetterOnce) {
  Class * base = Register("CPBase", "");
  Class * derived = Register("CPDerived", "CPBase");
  Class * other = Register("CPOther", "");
  eClass_SetProperty(base, "limit", 1);
  eClass_SetProperty(derived, "limit", 2);
  eClass_SetProperty(derived, "other", 3);
  eClass_SetProperty(other, "limit", 4);
  EXPECT_TRUE(received.empty());

  ClassProperty * limit = eClass_AddClassProperty(base, "limit", "int", reinterpret_cast<void *>(RecordSet),
                                                  reinterpret_cast<void *>(AnswerSeven));
  ASSERT_NE(limit, nullptr);
  EXPECT_STREQ(limit->name, "limit");
  EXPECT_STREQ(limit->dataTypeString, "int");
  // Base's value reaches the setter before derived's: 1, then 2.
  const std::vector<std::pair<Class *, int64>> applied{{base, 1}, {derived, 2}};
  EXPECT_EQ(received, applied);
  EXPECT_EQ(base->delayedCPValues.count, 0);
  EXPECT_EQ(derived->delayedCPValues.count, 1);  // "other" still waits
  EXPECT_EQ(other->delayedCPValues.count, 1);    // not derived from base

  // Afterwards values go straight to the setter; nothing is applied twice.
  eClass_SetProperty(derived, "limit", 9);
  const std::vector<std::pair<Class *, int64>> later{{base, 1}, {derived, 2}, {derived, 9}};
  EXPECT_EQ(received, later);
  // A second class property with the same name on base gives null and replays no waiting value.
  EXPECT_EQ(eClass_AddClassProperty(base, "limit", "int", reinterpret_cast<void *>(RecordSet), nullptr), nullptr);
  EXPECT_EQ(received, later);

  EXPECT_EQ(eClass_FindClassProperty(derived, "limit"), limit);
  // The getter decides the value for derived as well (7). A name with no class property reads as
  // 0.
  EXPECT_EQ(eClass_GetProperty(derived, "limit"), 7);
  EXPECT_EQ(eClass_GetProperty(derived, "missing"), 0);
  EXPECT_EQ(eClass_FindClassProperty(derived, nullptr), nullptr);
  EXPECT_EQ(eClass_FindClassProperty(nullptr, "limit"), nullptr);
}

// A getter-only class property is refused while a value for its name waits. The value stays queued
// until a class property with a setter arrives and takes it.
TEST_F(PropertiesTest, WithoutSetterWaitingValuesAreKept) {
  Class * base = Register("CPKeepBase", "");
  Class * derived = Register("CPKeepDerived", "CPKeepBase");
  eClass_SetProperty(derived, "mode", 5);

  EXPECT_EQ(eClass_AddClassProperty(base, "mode", "int", nullptr, reinterpret_cast<void *>(AnswerSeven)), nullptr);
  EXPECT_EQ(derived->delayedCPValues.count, 1);
  EXPECT_EQ(eClass_FindClassProperty(base, "mode"), nullptr);

  ASSERT_NE(eClass_AddClassProperty(base, "mode", "int", reinterpret_cast<void *>(RecordSet), nullptr), nullptr);
  const std::vector<std::pair<Class *, int64>> applied{{derived, 5}};
  EXPECT_EQ(received, applied);
  EXPECT_EQ(derived->delayedCPValues.count, 0);

  // With nothing waiting a getter-only class property is fine, and setting it does nothing.
  ASSERT_NE(eClass_AddClassProperty(base, "size", "int", nullptr, reinterpret_cast<void *>(AnswerSeven)), nullptr);
  // With a class property in place, a setter-less set is not queued either.
  eClass_SetProperty(base, "size", 1);
  EXPECT_EQ(base->delayedCPValues.count, 0);
  EXPECT_EQ(eClass_GetProperty(base, "size"), 7);
}

// The enum's base chain never reaches `enum`, yet the root enum's class property still answers.
// Its value 2 is the count of the values added to Shades, and Tone itself does not see it.
TEST_F(PropertiesTest, EnumClassesSeeTheRootEnumClassProperties) {
  // An enum over a type that is no enum class has that type as its base, not `enum`.
  Class * shades =
      eSystem_RegisterClass(enumClass, "Shades", "Tone", 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(shades, nullptr);
  ASSERT_EQ(shades->type, enumClass);
  for (Class * c = shades; c; c = c->base) ASSERT_STRNE(c->name, "enum");
  eEnum_AddValue(shades, "dark");
  eEnum_AddValue(shades, "light");

  ClassProperty * enumSize = eClass_FindClassProperty(shades, "enumSize");
  ASSERT_NE(enumSize, nullptr);
  EXPECT_EQ(enumSize, eClass_FindClassProperty(eSystem_FindClass(app, "enum"), "enumSize"));
  EXPECT_EQ(eClass_GetProperty(shades, "enumSize"), 2);
  EXPECT_EQ(eClass_FindClassProperty(eSystem_FindClass(app, "Tone"), "enumSize"), nullptr);
}

}  // namespace
