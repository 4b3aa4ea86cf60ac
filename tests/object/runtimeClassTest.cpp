/* The C++ declaration of run-time classes: one declaration registers a class, resolves it from
   another module, reaches its data through the registered offset and calls its virtual methods
   through the instance's table. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/runtimeClass.h"
#include "object/stringUtilities.h"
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

  static bool Construct(Instance * self)
  {
    Of(self)->label = zovra::sys::CopyString("counter");
    return true;
  }
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->label); }

  static void Describe(ClassBuilder<Counter> & c)
  {
    c.Member("value", "int", &Data::value);
    c.Member("label", "char *", &Data::label);
    c.Virtual(Add, Counter_Add);
    c.Virtual(Ready);
    c.Property(value, Counter_SetValue, Counter_GetValue);
  }
};

int Counter_Add(Instance * self, int amount) { return Counter::Of(self)->value += amount; }
void Counter_SetValue(Instance * self, int value)
{
  Counter::Of(self)->value = value;
  NotifyWatchers(self, Counter::value.property);
}
int Counter_GetValue(Instance * self) { return Counter::Of(self)->value; }

/* A derived class: its data follows Counter's, and it overrides Add. */
int Doubler_Add(Instance * self, int amount);

struct Doubler : RuntimeClass<Doubler> {
  static constexpr ClassDeclaration declaration{"demo::Doubler", "demo::Counter", normalClass};
  struct Data {
    double factor;
  };
  static bool Construct(Instance * self)
  {
    Of(self)->factor = 2;
    return true;
  }
  static void Describe(ClassBuilder<Doubler> & c)
  {
    c.Member("factor", "double", &Data::factor);
    c.Override(Counter::Add, Doubler_Add);
  }
};

int Doubler_Add(Instance * self, int amount)
{
  return Counter::Of(self)->value += (int)(Doubler::Of(self)->factor * amount);
}

int Tripled(Instance * self, int amount) { return Counter::Of(self)->value += 3 * amount; }

class RuntimeClassTest : public RegistryFixture {};

TEST_F(RuntimeClassTest, RegistersDataVirtualsAndProperties)
{
  Class * counter = RegisterRuntimeClass<Counter>(app);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->offset, INSTANCE_HEADER_SIZE);
  EXPECT_EQ(counter->vTblSize, 12);  // ten standard slots, then Add and Ready
  EXPECT_EQ(Counter::Add.vid, 10);
  EXPECT_EQ(Counter::Ready.vid, 11);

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

TEST_F(RuntimeClassTest, DerivedDataFollowsBaseAndOverridesDispatch)
{
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  Class * doubler = RegisterRuntimeClass<Doubler>(app);
  ASSERT_NE(doubler, nullptr);
  EXPECT_EQ(doubler->offset, Counter::_class->structSize);

  Instance * d = Doubler::New();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(Counter::Of(d)->label, "counter");  // the base's constructor ran
  EXPECT_EQ(Counter::Add(d, 5), 10);                // the override, through d's table

  Instance * plain = Counter::New();
  EXPECT_EQ(Counter::Add(plain, 5), 5);
  eInstance_Delete(plain);
  eInstance_Delete(d);
}

TEST_F(RuntimeClassTest, PerInstanceMethodChangesOneInstanceOnly)
{
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  Instance * a = Counter::New();
  Instance * b = Counter::New();
  eInstance_SetMethod(a, "Add", AsEntry(Tripled));
  EXPECT_EQ(Counter::Add(a, 1), 3);
  EXPECT_EQ(Counter::Add(b, 1), 1);
  eInstance_Delete(a);
  eInstance_Delete(b);
}

TEST_F(RuntimeClassTest, DataMovesWhenTheBaseGrows)
{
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

TEST_F(RuntimeClassTest, ResolvesFromAnotherModule)
{
  ASSERT_NE(RegisterRuntimeClass<Counter>(app), nullptr);
  int vid = Counter::Add.vid;
  Counter::Add.vid = -1;
  Counter::value.property = nullptr;
  Module * other = NewModule(app, "other");
  ASSERT_NE(ResolveRuntimeClass<Counter>(other), nullptr);
  EXPECT_EQ(Counter::Add.vid, vid);
  EXPECT_NE(Counter::value.property, nullptr);
}

struct Mismatched : RuntimeClass<Mismatched> {
  static constexpr ClassDeclaration declaration{"demo::Mismatched", "", normalClass};
  struct Data {
    char flag;
    int number;
  };
  static void Describe(ClassBuilder<Mismatched> & c)
  {
    // Registered out of order: the registry lays number at 0, the C++ struct has it at 4.
    c.Member("number", "int", &Data::number);
    c.Member("flag", "char", &Data::flag);
  }
};

TEST_F(RuntimeClassTest, LayoutDriftIsRefused)
{
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<Mismatched>(app), nullptr);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("number of class demo::Mismatched does not match its declaration"),
            std::string::npos);
}

}  // namespace
