/* The conventions the declaration form states for every class: setters tell the watchers through
   the form, once per set, whoever calls them; read-only, write-only and structure properties come
   from fields; class-level values are typed and tied to the class property they set, and one
   that reaches no class property is refused, at once or when the base it waits for registers;
   watchability that cannot be given is refused with a message naming the property; a unit's
   properties take its value as their object. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/form/runtime.h"
#include "object/types/dataTypesInternal.h"
#include "object/types/geometry.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using zovra::sys::Box;
using zovra::sys::Size;

namespace {

/* ---- Watchers hear of each set once ---- */

void Gauge_SetLabel(Instance * self, const char * label);
const char * Gauge_GetLabel(Instance * self);

struct Gauge : RuntimeClass<Gauge> {
  static constexpr ClassDeclaration declaration{"demo::Gauge", "", normalClass};
  struct Data {
    int level;       /* generated property */
    char * label;    /* hand-written property */
    uint32 flags;    /* generated flag property */
    Size extent;     /* generated structure property */
    Box frame;       /* generated read-only structure property */
    int lastWritten; /* generated write-only property */
    int serial;      /* generated read-only property */
  };
  struct FlagBits {
    static constexpr BitField frozen{"frozen", "bool", 1, 4};
  };
  static inline PropertyRef<int> level{"level", "int"};
  static inline PropertyRef<const char *> label{"label", "char *"};
  static inline PropertyRef<bool> frozen{"frozen", "bool"};
  static inline StructPropertyRef<Size> extent{"extent", "Size"};
  static inline StructPropertyRef<Box> frame{"frame", "Box"};
  static inline PropertyRef<int> lastWritten{"lastWritten", "int"};
  static inline PropertyRef<int> serial{"serial", "int"};

  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->label); }
  static void Describe(ClassBuilder<Gauge> & c) {
    c.Member("level", "int", &Data::level);
    c.Member("label", "char *", &Data::label);
    c.Member("flags", "uint", &Data::flags);
    c.Member("extent", "Size", &Data::extent);
    c.Member("frame", "Box", &Data::frame);
    c.Member("lastWritten", "int", &Data::lastWritten);
    c.Member("serial", "int", &Data::serial);
    c.Property<&Data::level>(level).Watchable();
    c.Property<Gauge_SetLabel, Gauge_GetLabel>(label).Watchable();
    c.Property<&Data::flags, FlagBits::frozen>(frozen).Watchable();
    c.Property<&Data::extent>(extent).Watchable();
    c.ReadOnly<&Data::frame>(frame);
    c.WriteOnly<&Data::lastWritten>(lastWritten);
    c.ReadOnly<&Data::serial>(serial);
  }
};

void Gauge_SetLabel(Instance * self, const char * label) {
  eSystem_Delete(Gauge::Of(self)->label);
  Gauge::Of(self)->label = zovra::sys::CopyString(label);
}
const char * Gauge_GetLabel(Instance * self) { return Gauge::Of(self)->label; }

/* What the watchers saw: calls, and the value each call found already stored. */
struct Heard {
  int calls = 0;
  int selfCalls = 0;
  int levelSeen = -1;
};
Heard heard;
void CountCall(void *, void * instance) {
  heard.calls++;
  heard.levelSeen = Gauge::Of(static_cast<Instance *>(instance))->level;
}
void CountSelfCall(void *) { heard.selfCalls++; }

class DeclarationConventionsTest : public RegistryFixture {};

TEST_F(DeclarationConventionsTest, EveryKindOfSetterTellsItsWatchersOncePerSet) {
  ASSERT_NE(RegisterRuntimeClass<Gauge>(app), nullptr);
  for (const char * name : {"level", "label", "frozen", "extent"})
    eProperty_SelfWatch(Gauge::_class, name, CountSelfCall);
  Instance * g = Gauge::New();
  ASSERT_NE(g, nullptr);
  for (Property * p : {Gauge::level.property, Gauge::label.property, Gauge::frozen.property, Gauge::extent.property})
    eInstance_Watch(g, p, nullptr, CountCall);

  struct Case {
    const char * what;
    void (*set)(Instance *);
  };
  const Case cases[] = {
      {"generated, through the handle", [](Instance * i) { Gauge::level.Set(i, 7); }},
      {"generated, through the record as reflection calls it",
       [](Instance * i) { reinterpret_cast<void (*)(Instance *, int)>(Gauge::level.property->Set)(i, 8); }},
      {"hand-written, through the handle", [](Instance * i) { Gauge::label.Set(i, "gauge"); }},
      {"hand-written, through the record",
       [](Instance * i) {
         reinterpret_cast<void (*)(Instance *, const char *)>(Gauge::label.property->Set)(i, "other");
       }},
      {"flag bit", [](Instance * i) { Gauge::frozen.Set(i, true); }},
      {"structure",
       [](Instance * i) {
         Gauge::extent.Set(i, Size{3, 4});
       }},
  };
  for (const Case & c : cases) {
    heard = {};
    c.set(g);
    EXPECT_EQ(heard.calls, 1) << c.what;
    EXPECT_EQ(heard.selfCalls, 1) << c.what;
  }
  // The watchers run after the value is stored.
  heard = {};
  Gauge::level.Set(g, 42);
  EXPECT_EQ(heard.levelSeen, 42);
  EXPECT_STREQ(Gauge::label.Get(g), "other");
  EXPECT_TRUE(Gauge::frozen.Get(g));
  EXPECT_EQ(Gauge::Of(g)->flags, 1u << 4);
  EXPECT_EQ(Gauge::extent.Get(g).h, 4);
  eInstance_Delete(g);
}

TEST_F(DeclarationConventionsTest, ReadOnlyWriteOnlyAndStructurePropertiesFromFields) {
  ASSERT_NE(RegisterRuntimeClass<Gauge>(app), nullptr);
  EXPECT_EQ(Gauge::frame.property->Set, nullptr);
  EXPECT_NE(Gauge::frame.property->Get, nullptr);
  EXPECT_EQ(Gauge::serial.property->Set, nullptr);
  EXPECT_EQ(Gauge::lastWritten.property->Get, nullptr);
  EXPECT_NE(Gauge::lastWritten.property->Set, nullptr);

  Instance * g = Gauge::New();
  Gauge::Of(g)->frame = Box{1, 2, 30, 40};
  Gauge::Of(g)->serial = 9;
  Box frame = Gauge::frame.Get(g);
  EXPECT_EQ(frame.left, 1);
  EXPECT_EQ(frame.bottom, 40);
  EXPECT_EQ(Gauge::serial.Get(g), 9);
  Gauge::lastWritten.Set(g, 5);
  EXPECT_EQ(Gauge::Of(g)->lastWritten, 5);
  Gauge::extent.Set(g, Size{11, 12});
  EXPECT_EQ(Gauge::Of(g)->extent.w, 11);
  eInstance_Delete(g);
}

/* A setter that lets go of the last reference to its own object: the object goes after its
   watchers heard of the change, and an object nobody holds is not taken away by a set. */
struct Lease : RuntimeClass<Lease> {
  static constexpr ClassDeclaration declaration{"demo::Lease", "", normalClass};
  struct Data {
    bool held;
  };
  static inline PropertyRef<bool> held{"held", "bool"};
  static void SetHeld(Instance * self, bool value) {
    bool was = Of(self)->held;
    Of(self)->held = value;
    if (was && !value) eInstance_DecRef(self);
    if (!was && value) eInstance_IncRef(self);
  }
  static bool GetHeld(Instance * self) { return Of(self)->held; }
  static void Describe(ClassBuilder<Lease> & c) {
    c.Member("held", "bool", &Data::held);
    c.Property<SetHeld, GetHeld>(held).Watchable();
  }
};

int leasesGone = 0;
bool heldSeen = true;
void NoteLeaseGone(void *, void *) { leasesGone++; }
void NoteHeld(void *, void * instance) { heldSeen = Lease::Of(static_cast<Instance *>(instance))->held; }

TEST_F(DeclarationConventionsTest, ASetterMayLetItsObjectGoAfterTheWatchers) {
  ASSERT_NE(RegisterRuntimeClass<Lease>(app), nullptr);
  eClass_DestructionWatchable(Lease::_class);
  Instance * lease = Lease::New();
  eInstance_Watch(lease, Lease::held.property, nullptr, NoteHeld);
  eInstance_WatchDestruction(lease, nullptr, NoteLeaseGone);
  leasesGone = 0;

  Lease::held.Set(lease, true);  // nobody held it before: the set keeps it
  EXPECT_EQ(lease->_refCount, 1);
  EXPECT_EQ(leasesGone, 0);
  Lease::held.Set(lease, false);  // the last reference goes, after the watcher saw the change
  EXPECT_FALSE(heldSeen);
  EXPECT_EQ(leasesGone, 1);

  Instance * fresh = Lease::New();
  Lease::held.Set(fresh, false);  // a set that changes no count keeps an object nobody holds
  EXPECT_EQ(fresh->_refCount, 0);
  eInstance_Delete(fresh);
}

/* ---- Class-level values ---- */

struct Codec : RuntimeClass<Codec> {
  static constexpr ClassDeclaration declaration{"demo::Codec", "", normalClass};
  struct Data {
    int quality; /* of the instance at hand */
  };
  struct ClassData {
    const char * name;
    int quality;
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};
  static inline ClassPropertyRef<int> quality{"quality", "int"};
  static inline PropertyRef<int> level{"level", "int"};
  static void Describe(ClassBuilder<Codec> & c) {
    c.ClassDataProperty<&ClassData::name>(name);
    c.ClassDataProperty<&ClassData::quality>(quality);
    /* The class grows after the class properties: its derivatives are laid out again. */
    c.Member("quality", "int", &Data::quality);
    c.Property<&Data::quality>(level).Watchable();
  }
};

struct PngCodec : RuntimeClass<PngCodec> {
  static constexpr ClassDeclaration declaration{"demo::PngCodec", "demo::Codec", normalClass};
  struct Data {};
  static void Describe(ClassBuilder<PngCodec> & c) {
    c.ClassLevelValue(Codec::name, "png");
    c.ClassLevelValue(Codec::quality, 90);
  }
};

/* Values are given as the property's type: a number is no name, a text no quality. */
template <typename Ref, typename Value>
concept TakesValue = requires(ClassEntries & entries, Ref & ref, Value value) {
  entries.ClassLevelValue(ref, value);
};
static_assert(TakesValue<decltype(Codec::name), const char *>);
static_assert(!TakesValue<decltype(Codec::name), int64>);
static_assert(!TakesValue<decltype(Codec::quality), const char *>);

/* A class with a value for a property none of its classes has. */
struct Stray : RuntimeClass<Stray> {
  static constexpr ClassDeclaration declaration{"demo::Stray", "", normalClass};
  struct Data {};
  static void Describe(ClassBuilder<Stray> & c) { c.ClassLevelValue(Codec::name, "stray"); }
};

/* The same, but registered before its base, which turns out to lack the property. */
struct PlainBase : RuntimeClass<PlainBase> {
  static constexpr ClassDeclaration declaration{"demo::PlainBase", "", normalClass};
  struct Data {};
};
struct EarlyStray : RuntimeClass<EarlyStray> {
  static constexpr ClassDeclaration declaration{"demo::EarlyStray", "demo::PlainBase", normalClass};
  struct Data {};
  static void Describe(ClassBuilder<EarlyStray> & c) { c.ClassLevelValue(Codec::quality, 3); }
};

std::string Captured(Class * (*registerClass)(Module *), Module * module, Class ** result) {
  testing::internal::CaptureStdout();
  *result = registerClass(module);
  return testing::internal::GetCapturedStdout();
}

TEST_F(DeclarationConventionsTest, ClassLevelValuesReachTheirPropertyInEitherOrder) {
  // Derived first: the value waits for the base, then reads back as given.
  ASSERT_NE(RegisterRuntimeClass<PngCodec>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Codec>(app), nullptr);
  EXPECT_STREQ(Codec::name.Get(PngCodec::_class), "png");
  EXPECT_EQ(Codec::quality.Get(PngCodec::_class), 90);
  EXPECT_STREQ(Codec::ClassDataOf(PngCodec::_class)->name, "png");
  EXPECT_EQ(Codec::name.Get(Codec::_class), nullptr);

  // The base growing again later leaves the derived class's values as they are.
  Property * later = eClass_AddProperty(Codec::_class, "later", "int", nullptr, nullptr, publicAccess);
  eProperty_Watchable(later);
  ASSERT_TRUE(later->isWatchable);
  EXPECT_STREQ(Codec::name.Get(PngCodec::_class), "png");
  EXPECT_EQ(Codec::quality.Get(PngCodec::_class), 90);
}

TEST_F(DeclarationConventionsTest, AClassLevelValueWithoutItsPropertyIsRefused) {
  ASSERT_NE(RegisterRuntimeClass<Codec>(app), nullptr);
  Class * stray = nullptr;
  std::string output = Captured(RegisterRuntimeClass<Stray>, app, &stray);
  EXPECT_EQ(stray, nullptr);
  EXPECT_NE(output.find("class-level value name of class demo::Stray: expected a class property name"),
            std::string::npos)
      << output;

  // Registered before its base: the check waits, and the base that completes the chain fails it.
  ASSERT_NE(RegisterRuntimeClass<EarlyStray>(app), nullptr);
  Class * base = nullptr;
  output = Captured(RegisterRuntimeClass<PlainBase>, app, &base);
  EXPECT_EQ(base, nullptr);
  EXPECT_NE(output.find("class-level value quality of class demo::EarlyStray: expected its base demo::PlainBase"),
            std::string::npos)
      << output;
}

/* ---- Watchability that cannot be given ---- */

struct Bodiless : RuntimeClass<Bodiless> {
  static constexpr ClassDeclaration declaration{"demo::Bodiless", "", normalClass};
  static inline PropertyRef<int> mood{"mood", "int"};
  static int GetMood(Instance *) { return 1; }
  static void SetMood(Instance *, int) {}
  static void Describe(ClassBuilder<Bodiless> & c) { c.Property<SetMood, GetMood>(mood).Watchable(); }
};

TEST_F(DeclarationConventionsTest, WatchabilityWithoutRoomForTheListIsRefusedLoudly) {
  Class * bodiless = nullptr;
  std::string output = Captured(RegisterRuntimeClass<Bodiless>, app, &bodiless);
  EXPECT_EQ(bodiless, nullptr);
  EXPECT_NE(output.find("property mood of class demo::Bodiless cannot be watchable: the class has no data"),
            std::string::npos)
      << output;

  // Instances made before the property became watchable have no list for it.
  ASSERT_NE(RegisterRuntimeClass<Codec>(app), nullptr);
  Property * late = eClass_AddProperty(Codec::_class, "late", "int", nullptr, nullptr, publicAccess);
  Instance * made = Codec::New();
  testing::internal::CaptureStdout();
  eProperty_Watchable(late);
  output = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(late->isWatchable);
  EXPECT_NE(output.find("property late of class demo::Codec cannot become watchable: expected no instances, found 1"),
            std::string::npos)
      << output;
  eInstance_Delete(made);
  eProperty_Watchable(late);
  EXPECT_TRUE(late->isWatchable);
}

/* ---- A unit's properties take its value as their object ---- */

struct EurosSet {
  int cents = 0;
  int euros = 0;
} eurosSet;
int Cents_GetEuros(int cents) { return cents / 100; }
void Cents_SetEuros(int cents, int euros) { eurosSet = {cents, euros}; }

struct Cents : RuntimeClass<Cents> {
  static constexpr ClassDeclaration declaration{"demo::Cents", "int", unitClass};
  static inline PropertyRef<int, UnitValue<int>> euros{"euros", "int"};
  static void Describe(ClassBuilder<Cents> & c) { c.Property<Cents_SetEuros, Cents_GetEuros>(euros); }
};

/* The same property on a class whose objects are instances, not values. */
struct Purse : RuntimeClass<Purse> {
  static constexpr ClassDeclaration declaration{"demo::Purse", "", normalClass};
  static inline PropertyRef<int, UnitValue<int>> euros{"euros", "int"};
  static void Describe(ClassBuilder<Purse> & c) { c.Property<Cents_SetEuros, Cents_GetEuros>(euros); }
};

TEST_F(DeclarationConventionsTest, AUnitsPropertiesTakeItsValueAsTheirObject) {
  ASSERT_NE(RegisterRuntimeClass<Cents>(app), nullptr);
  EXPECT_EQ(Cents::euros.Get(250), 2);
  Cents::euros.Set(250, 7);
  EXPECT_EQ(eurosSet.cents, 250);
  EXPECT_EQ(eurosSet.euros, 7);

  // Registered as declared (a value has no watchers), and called by reflection with the value
  // where an instance's address would go.
  Property * record = eClass_FindProperty(Cents::_class, "euros", app);
  ASSERT_EQ(record, Cents::euros.property);
  EXPECT_EQ(reinterpret_cast<void *>(record->Set), reinterpret_cast<void *>(&Cents_SetEuros));
  EXPECT_EQ(Property_GetValue(record, eSystem_FindClass(app, "int"), (void *)(uintptr_t)1999), 19u);
  reinterpret_cast<void (*)(void *, int)>(record->Set)((void *)(uintptr_t)300, 4);
  EXPECT_EQ(eurosSet.cents, 300);
  EXPECT_EQ(eurosSet.euros, 4);

  Class * purse = nullptr;
  std::string output = Captured(RegisterRuntimeClass<Purse>, app, &purse);
  EXPECT_EQ(purse, nullptr);
  EXPECT_EQ(Purse::euros.property, nullptr);
  EXPECT_NE(output.find("property euros of class demo::Purse takes a unit value as its object, but the class is no "
                        "unit"),
            std::string::npos)
      << output;
}

}  // namespace
