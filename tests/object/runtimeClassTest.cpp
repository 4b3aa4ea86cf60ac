/* The C++ declaration of run-time classes: one declaration registers a class, resolves it from
   another module, reaches its data through the registered offset and calls its virtual methods
   through the instance's table. Its handles live as long as the class: a refused registration
   leaves none, unloading the class's module unsets them, and a debug build stops on a call
   through an unset one. A slot's body in a class's own table is what an override runs to go on
   as its base class's. */
#include <gtest/gtest.h>

#include <io.h>

#include <cstring>
#include <string>

#include "object/form/runtimeClass.h"
#include "object/text/stringUtilities.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

int Counter_Add(Instance * self, int amount);
void Counter_SetValue(Instance * self, int value);
int Counter_GetValue(Instance * self);

struct Counter : RuntimeClass<Counter> {
  static constexpr ClassDeclaration declaration{"demo::Counter", "", normalClass};
  struct Data {
    int value;
    char * label;
  };
  static inline VirtualMethod<int(Instance *, int)> Add{"Add", "int Add(int amount)"};
  static inline VirtualMethod<bool(Instance *)> Ready{"Ready", "bool Ready()"};
  static inline PropertyRef<int> value{"value", "int"};

  static bool Construct(Instance * self) {
    Of(self)->label = zovra::sys::CopyString("counter");
    return true;
  }
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->label); }

  static void Describe(ClassBuilder<Counter> & c) {
    c.Member("value", "int", &Data::value);
    c.Member("label", "char *", &Data::label);
    c.Virtual(Add, Counter_Add);
    c.Virtual(Ready);
    c.Property<Counter_SetValue, Counter_GetValue>(value);
  }
};

int Counter_Add(Instance * self, int amount) { return Counter::Of(self)->value += amount; }
void Counter_SetValue(Instance * self, int value) { Counter::Of(self)->value = value; }
int Counter_GetValue(Instance * self) { return Counter::Of(self)->value; }

/* A derived class: its data follows Counter's, and it overrides Add. */
int Doubler_Add(Instance * self, int amount);

struct Doubler : RuntimeClass<Doubler> {
  static constexpr ClassDeclaration declaration{"demo::Doubler", "demo::Counter", normalClass};
  struct Data {
    double factor;
  };
  static bool Construct(Instance * self) {
    Of(self)->factor = 2;
    return true;
  }
  static void Describe(ClassBuilder<Doubler> & c) {
    c.Member("factor", "double", &Data::factor);
    c.Override(Counter::Add, Doubler_Add);
  }
};

int Doubler_Add(Instance * self, int amount) {
  return Counter::Of(self)->value += (int)(Doubler::Of(self)->factor * amount);
}

int Tripled(Instance * self, int amount) { return Counter::Of(self)->value += 3 * amount; }

class RuntimeClassTest : public RegistryFixture {};

TEST_F(RuntimeClassTest, RegistersDataVirtualsAndProperties) {
  Class * counter = RegisterRuntimeClass<Counter>(app);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->offset, INSTANCE_HEADER_SIZE);
  EXPECT_EQ(counter->vTblSize, 12);  // ten standard slots, then Add and Ready
  EXPECT_EQ(Counter::Add.Slot(), 10);
  EXPECT_EQ(Counter::Ready.Slot(), 11);

  Instance * c = Counter::New();
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(Counter::Of(c)->label, "counter");
  EXPECT_EQ(Counter::Add(c, 5), 5);
  Counter::value.Set(c, 40);
  EXPECT_EQ(Counter::value.Get(c), 40);
  // A virtual registered without a body answers true through the default function.
  EXPECT_TRUE(Counter::Ready(c));
  eInstance_Delete(c);
}

TEST_F(RuntimeClassTest, DerivedDataFollowsBaseAndOverridesDispatch) {
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  Class * doubler = RegisterRuntimeClass<Doubler>(app);
  ASSERT_NE(doubler, nullptr);
  EXPECT_EQ(doubler->offset, Counter::_class->structSize);

  Instance * d = Doubler::New();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(Counter::Of(d)->label, "counter");  // the base's constructor ran
  EXPECT_EQ(Counter::Add(d, 5), 10);               // the override, through d's table

  Instance * plain = Counter::New();
  EXPECT_EQ(Counter::Add(plain, 5), 5);
  eInstance_Delete(plain);
  eInstance_Delete(d);
}

TEST_F(RuntimeClassTest, PerInstanceMethodChangesOneInstanceOnly) {
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  Instance * a = Counter::New();
  Instance * b = Counter::New();
  eInstance_SetMethod(a, "Add", AsEntry(Tripled));
  EXPECT_EQ(Counter::Add(a, 1), 3);
  EXPECT_EQ(Counter::Add(b, 1), 1);
  eInstance_Delete(a);
  eInstance_Delete(b);
}

TEST_F(RuntimeClassTest, DataMovesWhenTheBaseGrows) {
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Doubler>(app), nullptr);
  int before = Doubler::_class->offset;
  eClass_Resize(Counter::_class, Counter::_class->structSize + 16);
  EXPECT_EQ(Doubler::_class->offset, before + 16);

  Instance * d = Doubler::New();
  EXPECT_EQ(Doubler::Of(d)->factor, 2.0);
  EXPECT_EQ(Counter::Add(d, 1), 2);
  eInstance_Delete(d);
}

TEST_F(RuntimeClassTest, ResolvesFromAnotherModule) {
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  int vid = Counter::Add.Slot();
  Counter::Add.method = nullptr;
  Counter::value.property = nullptr;
  Module * other = NewModule(app, "other");
  ASSERT_NE(ResolveRuntimeClass<Counter>(other), nullptr);
  EXPECT_EQ(Counter::Add.Slot(), vid);
  EXPECT_NE(Counter::value.property, nullptr);
}

struct Mismatched : RuntimeClass<Mismatched> {
  static constexpr ClassDeclaration declaration{"demo::Mismatched", "", normalClass};
  struct Data {
    char flag;
    int number;
  };
  static void Describe(ClassBuilder<Mismatched> & c) {
    // Registered out of order: the registry lays number at 0, the C++ struct has it at 4.
    c.Member("number", "int", &Data::number);
    c.Member("flag", "char", &Data::flag);
  }
};

TEST_F(RuntimeClassTest, LayoutDriftIsRefused) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<Mismatched>(app), nullptr);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("member number of class demo::Mismatched is at offset 0, where its declaration has it at 4"),
            std::string::npos);
}

/* The registered handles of Counter, as a test checks them before and after a class goes. */
bool CounterHandlesSet() { return Counter::_class && Counter::Add.Slot() >= 0 && Counter::value.property; }
bool CounterHandlesUnset() { return !Counter::_class && Counter::Add.Slot() == -1 && !Counter::value.property; }

/* A module loaded the way a library linked into the program is, its load entry registering
   Counter. */
Module * LoadCounterModule(Application * app, const char * name, Module * importer = nullptr) {
  return eModule_LoadStatic(
      importer ? importer : app, name, publicAccess,
      [](Module * m) { return RegisterRuntimeClass<Counter>(m) != nullptr; }, nullptr);
}

TEST_F(RuntimeClassTest, SecondModuleRegisteringTheClassResolvesIt) {
  Module * first = NewModule(app, "first");
  Module * second = NewModule(app, "second");
  Class * counter = RegisterRuntimeClass<Counter>(first);
  ASSERT_NE(counter, nullptr);
  const int members = counter->memberID;
  const int slots = counter->vTblSize;

  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<Counter>(second), counter);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(counter->comRedefinition);
  EXPECT_EQ(counter->module, first);
  EXPECT_EQ(counter->memberID, members) << "nothing was added twice";
  EXPECT_EQ(counter->vTblSize, slots);
  EXPECT_EQ(Counter::Add.Slot(), 10);

  /* The second module going leaves the first one's class, and the handles with it. */
  eModule_Unload(app, second);
  ASSERT_TRUE(CounterHandlesSet());
  Instance * c = Counter::New();
  EXPECT_EQ(Counter::Add(c, 2), 2);
  eInstance_Delete(c);
}

/* Counter's code under a name that is not a base-system one: a second module registering it
   makes a class of its own. */
int Tally_Add(Instance * self, int amount);
struct Tally : RuntimeClass<Tally> {
  static constexpr ClassDeclaration declaration{"demo::Tally", "", normalClass, publicAccess};
  struct Data {
    int value;
  };
  static inline VirtualMethod<int(Instance *, int)> Add{"Add", "int Add(int amount)"};
  static inline PropertyRef<int> value{"value", "int"};
  static void Describe(ClassBuilder<Tally> & c) {
    c.Member("value", "int", &Data::value);
    c.Virtual(Add, Tally_Add);
    c.Property<&Data::value>(value);
  }
};
int Tally_Add(Instance * self, int amount) { return Tally::Of(self)->value += amount; }

TEST_F(RuntimeClassTest, ASecondModulesOwnClassLeavesTheHandlesWithTheFirstModule) {
  auto load = [&](const char * name) {
    return eModule_LoadStatic(
        app, name, publicAccess, [](Module * m) { return RegisterRuntimeClass<Tally>(m) != nullptr; }, nullptr);
  };
  Module * first = load("first");
  ASSERT_NE(first, nullptr);
  Class * firsts = Tally::_class;
  Property * value = Tally::value.property;
  ASSERT_NE(firsts, nullptr);
  ASSERT_NE(value, nullptr);

  Module * second = load("second");
  ASSERT_NE(second, nullptr);
  Class * seconds = eSystem_FindClass(second, "demo::Tally");
  ASSERT_NE(seconds, nullptr);
  EXPECT_NE(seconds, firsts) << "the second module has a class of its own";
  EXPECT_EQ(Tally::_class, firsts);
  EXPECT_EQ(Tally::value.property, value);
  /* A walk that fails elsewhere leaves them too. */
  testing::internal::CaptureStdout();
  EXPECT_EQ(ResolveRuntimeClass<Tally>(NewModule(app, "blind", publicAccess, second)), nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Tally::_class, firsts);

  eModule_Unload(app, second);
  ASSERT_EQ(Tally::_class, firsts);
  EXPECT_EQ(Tally::value.property, value);
  Instance * t = Tally::New();
  Tally::value.Set(t, 4);
  EXPECT_EQ(Tally::Add(t, 3), 7);
  eInstance_Delete(t);

  eModule_Unload(app, first);
  EXPECT_EQ(Tally::_class, nullptr);
  EXPECT_EQ(Tally::Add.Slot(), -1);
  EXPECT_EQ(Tally::value.property, nullptr);
}

struct Broken : RuntimeClass<Broken> {
  static constexpr ClassDeclaration declaration{"demo::Broken", "", normalClass};
  struct Data {
    char flag;
    int number;
  };
  static inline VirtualMethod<int(Instance *)> Act{"Act", "int Act()"};
  static inline PropertyRef<int> level{"level", "int"};
  static void Describe(ClassBuilder<Broken> & c) {
    c.Virtual(Act);
    c.Property<nullptr, nullptr>(level);
    // Registered out of order: the registry lays number at 0, the C++ struct has it at 4.
    c.Member("number", "int", &Data::number);
    c.Member("flag", "char", &Data::flag);
  }
};

TEST_F(RuntimeClassTest, RefusedRegistrationLeavesNothingBehind) {
  const int before = LivePooledBlocks();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<Broken>(app), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("member number of class demo::Broken is at offset"),
            std::string::npos);

  EXPECT_EQ(eSystem_FindClass(app, "demo::Broken"), nullptr);
  EXPECT_EQ(Broken::_class, nullptr);
  EXPECT_EQ(Broken::Act.Slot(), -1) << "the slot it got before the layout failed";
  EXPECT_EQ(Broken::level.property, nullptr);
  EXPECT_EQ(app->app.systemNameSpace.nameSpaces.FindString("demo"), nullptr) << "its name space went with it";
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* Another view of demo::Counter that expects a property the class does not have. */
struct CounterWithExtra : RuntimeClass<CounterWithExtra> {
  static constexpr ClassDeclaration declaration{"demo::Counter", "", normalClass};
  struct Data {
    int value;
  };
  static inline VirtualMethod<int(Instance *, int)> Add{"Add", "int Add(int amount)"};
  static inline PropertyRef<int> extra{"extra", "int"};
  static void Describe(ClassBuilder<CounterWithExtra> & c) {
    c.Member("value", "int", &Data::value);
    c.Virtual(Add);
    c.Property<nullptr, nullptr>(extra);  // resolved only
  }
};

TEST_F(RuntimeClassTest, RefusedResolutionUnsetsItsHandlesOnly) {
  Class * counter = RegisterRuntimeClass<Counter>(app);
  ASSERT_NE(counter, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ResolveRuntimeClass<CounterWithExtra>(NewModule(app, "user")), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("extra of class demo::Counter"), std::string::npos);
  EXPECT_EQ(CounterWithExtra::_class, nullptr);
  EXPECT_EQ(CounterWithExtra::Add.Slot(), -1);
  /* The class and its own declaration's handles are untouched. */
  EXPECT_EQ(eSystem_FindClass(app, "demo::Counter"), counter);
  EXPECT_TRUE(CounterHandlesSet());
}

TEST_F(RuntimeClassTest, RegisterUnloadRegister) {
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    Module * library = LoadCounterModule(app, "counters");
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(CounterHandlesSet());
    EXPECT_EQ(Counter::_class->module, library);
    Instance * c = Counter::New();
    Counter::value.Set(c, 4);
    EXPECT_EQ(Counter::Add(c, 3), 7);
    eInstance_Delete(c);

    eModule_Unload(app, library);  // the last import: the module and its classes go
    EXPECT_TRUE(CounterHandlesUnset());
    EXPECT_EQ(eSystem_FindClass(app, "demo::Counter"), nullptr);
  }
}

TEST_F(RuntimeClassTest, HandlesOutliveTheModuleWhileInstancesLive) {
  Module * library = LoadCounterModule(app, "counters");
  ASSERT_NE(library, nullptr);
  Instance * c = Counter::New();
  eInstance_IncRef(c);
  eModule_Unload(app, library);

  /* The class stays until its last instance goes; so do the handles its destructor uses. */
  ASSERT_TRUE(CounterHandlesSet());
  EXPECT_EQ(Counter::_class->module, nullptr);
  EXPECT_EQ(Counter::Add(c, 5), 5);
  eInstance_DecRef(c);
  EXPECT_TRUE(CounterHandlesUnset());
}

TEST_F(RuntimeClassTest, ReleasingTheApplicationUnsetsItsHandles) {
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  ReleaseApplication(app);
  app = nullptr;
  EXPECT_TRUE(CounterHandlesUnset());
}

/* Virtual methods without bodies, one per kind of result, and a property without setter and
   getter. */
struct Hollow : RuntimeClass<Hollow> {
  static constexpr ClassDeclaration declaration{"demo::Hollow", "", normalClass};
  struct Data {};
  static inline VirtualMethod<int(Instance *)> Count{"Count", "int Count()"};
  static inline VirtualMethod<Instance *(Instance *, int)> Add{"Add", "Instance Add(int value)"};
  static inline VirtualMethod<double(Instance *)> Ratio{"Ratio", "double Ratio()"};
  static inline VirtualMethod<uint64(Instance *)> Wide{"Wide", "uint64 Wide()"};
  static inline VirtualMethod<bool(Instance *)> Ready{"Ready", "bool Ready()"};
  static inline VirtualMethod<void(Instance *)> Touch{"Touch", "void Touch()"};
  static inline ClassVirtual<int(int)> Level{"int ::Level(int depth)"};
  static inline ClassVirtual<Instance *(const char *)> Make{"Instance ::Make(char * name)"};
  static inline ClassVirtual<bool(int)> Accepts{"bool ::Accepts(int value)"};
  static inline ClassVirtual<void(int)> Note{"void ::Note(int value)"};
  static inline PropertyRef<int> reading{"reading", "int"};
  static void Describe(ClassBuilder<Hollow> & c) {
    c.Virtual(Count);
    c.Virtual(Add);
    c.Virtual(Ratio);
    c.Virtual(Wide);
    c.Virtual(Ready);
    c.Virtual(Touch);
    c.Virtual(Level);
    c.Virtual(Make);
    c.Virtual(Accepts);
    c.Virtual(Note);
    c.Property<nullptr, nullptr>(reading);
  }
};

TEST_F(RuntimeClassTest, EmptySlotAnswersZeroUnlessItAnswersABool) {
  ASSERT_NE(RegisterRuntimeClass<Hollow>(app), nullptr);
  Instance * h = Hollow::New();
  for (Instance * self : {h, (Instance *)nullptr}) {
    SCOPED_TRACE(self ? "instance" : "class table");
    EXPECT_EQ(Hollow::Count(self), 0);
    EXPECT_EQ(Hollow::Add(self, 5), nullptr);
    EXPECT_EQ(Hollow::Ratio(self), 0.0);
    EXPECT_EQ(Hollow::Wide(self), 0u);
    EXPECT_TRUE(Hollow::Ready(self));
    Hollow::Touch(self);
  }
  /* Class-level operations answer the same, and have no body to hand out. */
  EXPECT_EQ(Hollow::Level(Hollow::_class, 1), 0);
  EXPECT_EQ(Hollow::Make(Hollow::_class, "x"), nullptr);
  EXPECT_TRUE(Hollow::Accepts(Hollow::_class, 1));
  Hollow::Note(Hollow::_class, 1);
  EXPECT_EQ(Hollow::Level.Of(Hollow::_class), nullptr);
  eInstance_Delete(h);
}

/* Below Doubler, an Add that counts its calls and then goes on as Doubler's: an override running
   its base class's body. A class with no virtual methods of its own has no Add slot at all. */
int CountingDoubler_Add(Instance * self, int amount);

struct CountingDoubler : RuntimeClass<CountingDoubler> {
  static constexpr ClassDeclaration declaration{"demo::CountingDoubler", "demo::Doubler", normalClass};
  struct Data {
    int calls;
  };
  static void Describe(ClassBuilder<CountingDoubler> & c) {
    c.Member("calls", "int", &Data::calls);
    c.Override(Counter::Add, CountingDoubler_Add);
  }
};

int CountingDoubler_Add(Instance * self, int amount) {
  CountingDoubler::Of(self)->calls++;
  const auto base = Counter::Add.Of(Doubler::_class);
  return base ? base(self, amount) : -1;
}

struct Bare : RuntimeClass<Bare> {
  static constexpr ClassDeclaration declaration{"demo::Bare", "", normalClass};
  struct Data {
    int unused;
  };
  static void Describe(ClassBuilder<Bare> & c) { c.Member("unused", "int", &Data::unused); }
};

TEST_F(RuntimeClassTest, AClassBodyOfASlotIsTypedAndAbsentWhenThereIsNone) {
  EXPECT_EQ(Counter::Add.Of(eSystem_FindClass(app, "int")), nullptr) << "an unset handle";
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Doubler>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<CountingDoubler>(app), nullptr);
  Class * bare = RegisterRuntimeClass<Bare>(app);
  ASSERT_NE(bare, nullptr);
  ASSERT_LE(bare->vTblSize, Counter::Add.Slot());

  struct Case {
    const char * what;
    Class * cls;
    int (*body)(Instance *, int);
  };
  const Case cases[] = {
      {"the declaring class's own body", Counter::_class, Counter_Add},
      {"an override", Doubler::_class, Doubler_Add},
      {"an override of an override", CountingDoubler::_class, CountingDoubler_Add},
      {"a class without the slot", bare, nullptr},
      {"no class", nullptr, nullptr},
  };
  for (const Case & c : cases) EXPECT_EQ(Counter::Add.Of(c.cls), c.body) << c.what;
  EXPECT_EQ(Counter::Ready.Of(Counter::_class), nullptr) << "an empty slot";
  EXPECT_EQ(Counter::Ready.Of(CountingDoubler::_class), nullptr) << "an empty slot inherited";

  /* The override runs Doubler's body, not the instance's table again: the count goes up once
     and the value by the doubled amount. An instance's own body does not change the class's. */
  Instance * counting = CountingDoubler::New();
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(Counter::Add(counting, 5), 10);
  EXPECT_EQ(CountingDoubler::Of(counting)->calls, 1);
  Counter::Add.SetOn(counting, Tripled);
  EXPECT_EQ(Counter::Add.Of(CountingDoubler::_class), CountingDoubler_Add);
  EXPECT_EQ(Counter::Add.Of(counting->_class), CountingDoubler_Add);
  eInstance_Delete(counting);
}

/* Debug builds stop on a call through a handle that is not set; the child process of each death
   test starts from its own Application. The message goes to standard output (Diagnose), which
   the child sends where the death test reads. */
#define EXPECT_STOPS_WITH(statement, pattern)    \
  EXPECT_DEATH(                                  \
      {                                          \
        std::fflush(stdout);                     \
        _dup2(_fileno(stderr), _fileno(stdout)); \
        statement;                               \
      },                                         \
      pattern)

class RuntimeClassDeathTest : public RegistryFixture {};

TEST_F(RuntimeClassDeathTest, CallsThroughUnsetHandlesStop) {
#ifdef NDEBUG
  GTEST_SKIP() << "the checks are compiled into debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_NE(RegisterRuntimeClass<Hollow>(app), nullptr);
  Instance * h = Hollow::New();
  /* Never registered. */
  EXPECT_STOPS_WITH(Broken::Act(h), "virtual method Act of class .*called through an unresolved slot");
  EXPECT_STOPS_WITH(Broken::Act(nullptr), "virtual method Act of class .*called through an unresolved slot");
  EXPECT_STOPS_WITH(Broken::level.Set(h, 1), "property level of class .*set without a resolved setter");
  EXPECT_STOPS_WITH(Broken::level.Get(h), "property level of class .*read without a resolved getter");
  /* Registered without a setter or getter. */
  EXPECT_STOPS_WITH(Hollow::reading.Set(h, 1), "property reading of class demo::Hollow set without a resolved setter");
  EXPECT_STOPS_WITH(Hollow::reading.Get(h), "property reading of class demo::Hollow read without a resolved getter");
  /* A class-level operation asked of no class, or of a class without its slot. */
  EXPECT_STOPS_WITH(Hollow::Level(nullptr, 1), "virtual method Level of class .* called through an unresolved slot");
  EXPECT_STOPS_WITH(Hollow::Level(eSystem_FindClass(app, "int"), 1),
                    "virtual method Level of class .* called through an unresolved slot");
  eInstance_Delete(h);

  /* Once the class has gone with its module. */
  Module * library = LoadCounterModule(app, "counters");
  ASSERT_NE(library, nullptr);
  eModule_Unload(app, library);
  EXPECT_STOPS_WITH(Counter::Add(nullptr, 1), "virtual method Add of class .*called through an unresolved slot");
#endif
}

}  // namespace
