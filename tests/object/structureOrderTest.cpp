/* Structures whatever the order they register in. A structure registered before its base is laid
   over a forward declaration; when the base comes, its members take their places behind the
   base, and the form checks them (offsets, the structure's size) against the C++ layout then. A
   structure whose C++ layout is not the registered one is refused with its message when the base
   arrives; one whose base never comes is reported at the end of the load. */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "object/containers/oldList.h"
#include "object/containers/oldListModule.h"
#include "object/form/runtimeClass.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* Three levels of structures; the sizes and alignments differ so that a member placed behind the
   forward declaration, and merely moved along with the base, would land elsewhere than C++ has
   it (the short and the double must be aligned again). */
struct BaseData {
  int a;
  char b;
};
struct MiddleData : BaseData { /* no tail padding, which C++ would fill with the leaf's fields */
  short s;
  int n;
  double w;
};
struct LeafData : MiddleData {
  char c;
  long long big;
};

struct BaseStruct : RuntimeClass<BaseStruct> {
  static constexpr ClassDeclaration declaration{"demo::Base", "", structClass};
  using Data = BaseData;
  static void Describe(ClassBuilder<BaseStruct> & c) {
    c.Member("a", "int", &Data::a);
    c.Member("b", "char", &Data::b);
  }
};

struct MiddleStruct : RuntimeClass<MiddleStruct> {
  static constexpr ClassDeclaration declaration{"demo::Middle", "demo::Base", structClass};
  using Data = MiddleData;
  using BaseData = ::BaseData;
  static inline PropertyRef<double, MiddleData> weight{"weight", "double"};
  static void Describe(ClassBuilder<MiddleStruct> & c) {
    c.Member("s", "short", &Data::s);
    c.Member("n", "int", &Data::n);
    c.Member("w", "double", &Data::w);
    c.Property<&Data::w>(weight);
  }
};

struct LeafStruct : RuntimeClass<LeafStruct> {
  static constexpr ClassDeclaration declaration{"demo::Leaf", "demo::Middle", structClass};
  using Data = LeafData;
  using BaseData = MiddleData;
  static void Describe(ClassBuilder<LeafStruct> & c) {
    c.Member("c", "char", &Data::c);
    c.Member("big", "int64", &Data::big);
  }
};

enum Level { base, middle, leaf };

bool RegisterLevel(Level level, Module * module) {
  switch (level) {
  case base: return RegisterRuntimeClass<BaseStruct>(module) != nullptr;
  case middle: return RegisterRuntimeClass<MiddleStruct>(module) != nullptr;
  case leaf: return RegisterRuntimeClass<LeafStruct>(module) != nullptr;
  }
  return false;
}

std::string OrderText(const std::array<Level, 3> & order) {
  static const char * const names[] = {"Base", "Middle", "Leaf"};
  std::string text;
  for (Level level : order) text += std::string(text.empty() ? "" : " ") + names[level];
  return text;
}

/* Where the registry has the member `name` of `cls` (inherited ones included); -1 for none. */
int RegisteredOffset(Class * cls, const char * name) {
  unsigned int offset = 0;
  return eClass_FindDataMemberAndOffset(cls, name, &offset, cls->module, nullptr, nullptr) ? (int)offset : -1;
}

/* Where C++ has `field` inside `whole` (offsetof is not for derived structures). */
template <typename S, typename F>
int OffsetIn(const S & whole, const F & field) {
  return (int)(reinterpret_cast<const char *>(&field) - reinterpret_cast<const char *>(&whole));
}

template <typename T>
T & At(void * structure, int offset) {
  return *reinterpret_cast<T *>(static_cast<char *>(structure) + offset);
}

class StructureOrderTest : public RegistryFixture {};

TEST_F(StructureOrderTest, DerivedStructuresTakeTheCppLayoutInEveryOrder) {
  std::array<Level, 3> order = {base, middle, leaf};
  do {
    SCOPED_TRACE(OrderText(order));
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    for (Level level : order) EXPECT_TRUE(RegisterLevel(level, app));
    EXPECT_TRUE(AwaitedSlotsLanded(app));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    Class * leafClass = eSystem_FindClass(app, "demo::Leaf");
    Class * middleClass = eSystem_FindClass(app, "demo::Middle");
    ASSERT_TRUE(leafClass && middleClass);
    EXPECT_EQ(LeafStruct::_class, leafClass);
    EXPECT_EQ(leafClass->type, structClass);
    EXPECT_EQ(leafClass->structSize, (int)sizeof(LeafData));
    EXPECT_EQ(leafClass->typeSize, (int)sizeof(LeafData));
    EXPECT_EQ(middleClass->structSize, (int)sizeof(MiddleData));
    LeafData leaf{};
    const struct {
      const char * name;
      int offset;
    } members[] = {{"a", OffsetIn(leaf, leaf.a)},    {"b", OffsetIn(leaf, leaf.b)}, {"s", OffsetIn(leaf, leaf.s)},
                   {"w", OffsetIn(leaf, leaf.w)},    {"n", OffsetIn(leaf, leaf.n)}, {"c", OffsetIn(leaf, leaf.c)},
                   {"big", OffsetIn(leaf, leaf.big)}};
    for (const auto & m : members) EXPECT_EQ(RegisteredOffset(leafClass, m.name), m.offset) << m.name;

    /* Written through the registry's offsets, read through C++, and the reverse. */
    At<short>(&leaf, RegisteredOffset(leafClass, "s")) = 12;
    At<double>(&leaf, RegisteredOffset(leafClass, "w")) = 2.5;
    At<long long>(&leaf, RegisteredOffset(leafClass, "big")) = 1LL << 40;
    EXPECT_EQ(leaf.s, 12);
    EXPECT_EQ(leaf.w, 2.5);
    EXPECT_EQ(leaf.big, 1LL << 40);
    leaf.n = 34;
    leaf.c = 'x';
    EXPECT_EQ(At<int>(&leaf, RegisteredOffset(leafClass, "n")), 34);
    EXPECT_EQ(At<char>(&leaf, RegisteredOffset(leafClass, "c")), 'x');
    /* A generated property of the middle level on a leaf structure. */
    MiddleStruct::weight.Set(&leaf, 7.25);
    EXPECT_EQ(leaf.w, 7.25);
    leaf.w = 1.5;
    EXPECT_EQ(MiddleStruct::weight.Get(&leaf), 1.5);

    /* Members added after the move go behind the moved ones. */
    DataMember * extra = eClass_AddDataMember(leafClass, "extra", "int", 4, 4, publicAccess);
    ASSERT_NE(extra, nullptr);
    EXPECT_GE(extra->offset, OffsetIn(leaf, leaf.big) + (int)sizeof(long long));
  } while (std::next_permutation(order.begin(), order.end()));
}

/* ---- A structure on the runtime's list, as an Extent is ---- */

struct Ring : zovra::sys::OldList {
  int turns;
};

struct RingStruct : RuntimeClass<RingStruct> {
  static constexpr ClassDeclaration declaration{"demo::Ring", "zovra::sys::OldList", structClass};
  using Data = Ring;
  using BaseData = zovra::sys::OldList;
  static void Describe(ClassBuilder<RingStruct> & c) { c.Member("turns", "int", &Data::turns); }
};

TEST_F(StructureOrderTest, AStructureOnTheListTakesItsPlaceBehindIt) {
  for (bool listFirst : {true, false}) {
    SCOPED_TRACE(listFirst ? "list first" : "structure first");
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    const bool listBefore = !listFirst || zovra::sys::RegisterOldListModule(app);
    EXPECT_NE(RegisterRuntimeClass<RingStruct>(app), nullptr);
    const bool listAfter = listFirst || zovra::sys::RegisterOldListModule(app);
    EXPECT_TRUE(listBefore && listAfter);
    EXPECT_TRUE(AwaitedSlotsLanded(app));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    Class * ring = eSystem_FindClass(app, "demo::Ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->base, eSystem_FindClass(app, "zovra::sys::OldList"));
    EXPECT_EQ(ring->type, structClass);
    EXPECT_EQ(ring->structSize, (int)sizeof(Ring));
    Ring value{};
    EXPECT_EQ(RegisteredOffset(ring, "turns"), OffsetIn(value, value.turns));
    EXPECT_EQ(RegisteredOffset(ring, "count"), OffsetIn(value, value.count));

    At<int>(&value, RegisteredOffset(ring, "turns")) = 5;
    At<int>(&value, RegisteredOffset(ring, "count")) = 3;
    EXPECT_EQ(value.turns, 5);
    EXPECT_EQ(value.count, 3);
    value.turns = 9;
    EXPECT_EQ(At<int>(&value, RegisteredOffset(ring, "turns")), 9);
  }
}

/* ---- A structure whose C++ layout is not the registered one ---- */

/* It names demo::Base as its base, but its C++ data extends a larger structure. */
struct WrongBase {
  double x, y;
};
struct MisfitData : WrongBase {
  int n;
};
struct MisfitStruct : RuntimeClass<MisfitStruct> {
  static constexpr ClassDeclaration declaration{"demo::Misfit", "demo::Base", structClass};
  using Data = MisfitData;
  using BaseData = WrongBase;
  static void Describe(ClassBuilder<MisfitStruct> & c) { c.Member("n", "int", &Data::n); }
};

TEST_F(StructureOrderTest, AMisdeclaredStructureIsRefusedWithItsMessageOnceTheBaseArrives) {
  /* n lands behind demo::Base's 8 bytes; the structure is those 8 and the 8 it adds. */
  const MisfitData misfit{};
  const std::string message = "error: member n of class demo::Misfit is at offset 8, where its declaration has it at " +
                              std::to_string(OffsetIn(misfit, misfit.n)) +
                              "\nerror: structure demo::Misfit is 16 bytes, where its declaration has " +
                              std::to_string(sizeof(MisfitData)) + "\n";
  /* Registered after its base: refused at once. */
  ASSERT_NE(RegisterRuntimeClass<BaseStruct>(app), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RegisterRuntimeClass<MisfitStruct>(app), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
  EXPECT_EQ(MisfitStruct::_class, nullptr);

  /* Registered before: accepted while its base is only declared, refused when the base comes. */
  TearDown();
  SetUp();
  testing::internal::CaptureStdout();
  EXPECT_NE(RegisterRuntimeClass<MisfitStruct>(app), nullptr) << "its base is only declared: the check waits";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  EXPECT_NE(RegisterRuntimeClass<BaseStruct>(app), nullptr) << "the base itself is sound";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message);
  EXPECT_EQ(MisfitStruct::_class, nullptr) << "its handles are unset";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AwaitedSlotsLanded(app));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "reported once";
}

/* Derived from a structure that never registers. */
struct StrayStruct : RuntimeClass<StrayStruct> {
  static constexpr ClassDeclaration declaration{"demo::Stray", "demo::Missing", structClass};
  using Data = MiddleData;
  using BaseData = ::BaseData;
  static void Describe(ClassBuilder<StrayStruct> & c) { c.Member("n", "int", &Data::n); }
};

TEST_F(StructureOrderTest, AStructureWhoseBaseNeverCameIsReportedAtTheEndOfTheLoad) {
  ASSERT_NE(RegisterRuntimeClass<StrayStruct>(app), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AwaitedSlotsLanded(app));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error: layout of structure demo::Stray was never checked: expected base demo::Missing to be registered, "
            "found only its forward declaration\n");
  /* The class goes with its module, and its check with it. */
  ReleaseApplication(app);
  app = nullptr;
  SetUp();
  EXPECT_TRUE(AwaitedSlotsLanded(app));
}

}  // namespace
