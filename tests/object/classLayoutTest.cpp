/* Where each class's data starts: at a multiple of its data's alignment, behind its bases' data,
   through registration, the completion of a late base, a base that grows, a member aligned more
   than the class so far, and eClass_Resize. The C++ compiler is the oracle: a chain of run-time
   classes must lay out like the same chain of C++ structs. */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "object/form/runtimeClass.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* A base with a 4-byte data part and a class over it holding 8-byte fields: on i686 the header is
   12 bytes, so the second class's data must skip 4 bytes there; on x86_64 the base's odd size
   does the same. */
struct Narrow : RuntimeClass<Narrow> {
  static constexpr ClassDeclaration declaration{"layout::Narrow", "", normalClass};
  struct Data {
    int32_t count;
  };
  static void Describe(ClassBuilder<Narrow> & c) { c.Member("count", "int", &Data::count); }
};

struct Wide : RuntimeClass<Wide> {
  static constexpr ClassDeclaration declaration{"layout::Wide", "layout::Narrow", normalClass};
  struct Data {
    double ratio;
    int64 total;
  };
  static void Describe(ClassBuilder<Wide> & c) {
    c.Member("ratio", "double", &Data::ratio);
    c.Member("total", "int64", &Data::total);
  }
};

/* One more 4-byte class behind the 8-aligned one: it follows Wide's data without a gap. */
struct Tail : RuntimeClass<Tail> {
  static constexpr ClassDeclaration declaration{"layout::Tail", "layout::Wide", normalClass};
  struct Data {
    int32_t flags;
  };
  static void Describe(ClassBuilder<Tail> & c) { c.Member("flags", "int", &Data::flags); }
};

/* The same chain as C++ structs over the instance header. */
struct NarrowMirror : Instance {
  int32_t count;
};
struct WideMirror : NarrowMirror {
  double ratio;
  int64 total;
};
struct TailMirror : WideMirror {
  int32_t flags;
};

/* The layouts the registry must reproduce, pinned for both targets ({i686, x86_64}); the 32-bit
   build only compiles, so this is where its side shows. */
constexpr size_t OnTarget(size_t i686, size_t x86_64) { return sizeof(void *) == 4 ? i686 : x86_64; }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" /* the mirrors derive, as run-time classes do */
constexpr size_t narrowData = offsetof(NarrowMirror, count);
constexpr size_t wideData = offsetof(WideMirror, ratio);
constexpr size_t tailData = offsetof(TailMirror, flags);
#pragma GCC diagnostic pop
static_assert(narrowData == OnTarget(12, 24) && wideData == OnTarget(16, 32) && tailData == OnTarget(32, 48));

bool Aligned(const void * address, size_t alignment) { return reinterpret_cast<uintptr_t>(address) % alignment == 0; }

class ClassLayoutTest : public RegistryFixture {
 protected:
  Class * RegisterRaw(ClassType type, const char * name, const char * baseName, int size) {
    return eSystem_RegisterClass(type, name, baseName, size, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  }

  /* Every derivative starts behind its base, at a multiple of its own alignment. */
  static void ExpectBehindItsBase(const Class * c) {
    SCOPED_TRACE(c->fullName);
    EXPECT_EQ(c->offset % (c->structAlignment > 1 ? c->structAlignment : 1), 0);
    if (c->base && c->base->type != systemClass) {
      EXPECT_GE(c->offset, c->base->structSize);
    }
    EXPECT_GE(c->structSize, c->offset);
  }
};

TEST_F(ClassLayoutTest, AChainLaysOutAsCppLaysOutTheSameStructs) {
  ASSERT_NE(RegisterRuntimeClass<Narrow>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Wide>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Tail>(app), nullptr);

  EXPECT_EQ(Narrow::_class->offset, (int)narrowData);
  EXPECT_EQ(Wide::_class->offset, (int)wideData);
  EXPECT_EQ(Tail::_class->offset, (int)tailData);
  EXPECT_EQ(Wide::_class->structAlignment, 8);

  Instance * tail = Tail::New();
  ASSERT_NE(tail, nullptr);
  EXPECT_TRUE(Aligned(&Wide::Of(tail)->ratio, 8));
  EXPECT_TRUE(Aligned(&Wide::Of(tail)->total, 8));
  eInstance_Delete(tail);
}

TEST_F(ClassLayoutTest, ALateBaseMovesItsDerivativesToTheirAlignment) {
  /* Wide first: its base is a forward declaration with no data yet. */
  ASSERT_NE(RegisterRuntimeClass<Wide>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Tail>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Narrow>(app), nullptr);

  EXPECT_EQ(Wide::_class->offset, (int)wideData);
  EXPECT_EQ(Tail::_class->offset, (int)tailData);
  for (const Class * c : {Narrow::_class, Wide::_class, Tail::_class}) ExpectBehindItsBase(c);
}

TEST_F(ClassLayoutTest, AGrowingBaseKeepsItsDerivativesAligned) {
  ASSERT_NE(RegisterRuntimeClass<Narrow>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Wide>(app), nullptr);
  ASSERT_NE(RegisterRuntimeClass<Tail>(app), nullptr);
  const int wideSize = Wide::_class->structSize - Wide::_class->offset;

  /* A watcher list reserved behind Narrow's data lays the derivatives out again. */
  Property * count = eClass_AddProperty(Narrow::_class, "counted", "int", nullptr, nullptr, publicAccess);
  ASSERT_NE(count, nullptr);
  eProperty_Watchable(count);
  for (const Class * c : {Wide::_class, Tail::_class}) ExpectBehindItsBase(c);
  EXPECT_EQ(Wide::_class->structSize - Wide::_class->offset, wideSize);

  /* eClass_Resize to sizes of every remainder modulo 8. */
  const int start = Narrow::_class->structSize;
  for (int growth = 1; growth <= 9; growth++) {
    SCOPED_TRACE(growth);
    eClass_Resize(Narrow::_class, start + growth);
    EXPECT_EQ(Wide::_class->offset, (start + growth + 7) / 8 * 8);
    EXPECT_EQ(Wide::_class->structSize - Wide::_class->offset, wideSize);
    for (const Class * c : {Wide::_class, Tail::_class}) ExpectBehindItsBase(c);
  }
}

TEST_F(ClassLayoutTest, AMemberAlignedMoreMovesTheClassDataAndWhatFollows) {
  /* Headerless blocks: a 4-byte head, a middle of 16 and a leaf, all aligned to 1 so far. */
  Class * head = RegisterRaw(noHeadClass, "layout::Head", "", 4);
  Class * middle = RegisterRaw(noHeadClass, "layout::Middle", "layout::Head", 16);
  Class * leaf = RegisterRaw(noHeadClass, "layout::Leaf", "layout::Middle", 4);
  Class * instantiation = eSystem_FindClass(app, "layout::Middle<int>");
  ASSERT_TRUE(head && middle && leaf && instantiation);
  ASSERT_EQ(middle->offset, 4);
  ASSERT_EQ(leaf->offset, 20);

  DataMember * first = eClass_AddDataMember(middle, "first", "int", 4, 4, publicAccess);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(middle->offset, 4); /* already a multiple of 4 */

  DataMember * value = eClass_AddDataMember(middle, "value", "double", 8, 8, publicAccess);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(middle->offset, 8);
  EXPECT_EQ(middle->structSize, 24);
  EXPECT_EQ(value->offset, 8); /* within the class's data, which moved as a whole */
  EXPECT_EQ((middle->offset + value->offset) % 8, 0);
  EXPECT_EQ(leaf->offset, 24);
  EXPECT_EQ(instantiation->offset, middle->offset);
  EXPECT_EQ(instantiation->structSize, middle->structSize);

  /* The same from the C++ side: a declared alignment without a member asking for it. */
  eClass_AlignData(leaf, 16);
  EXPECT_EQ(leaf->offset, 32);
  EXPECT_EQ(leaf->structSize, 36);
  eClass_AlignData(leaf, 4); /* alignments only rise */
  EXPECT_EQ(leaf->structAlignment, 16);
  EXPECT_EQ(leaf->offset, 32);
}

TEST_F(ClassLayoutTest, WatcherListsStayAlignedWhenTheirClassMoves) {
  Class * gauge = RegisterRaw(normalClass, "layout::Gauge", "", 4);
  Class * dial = RegisterRaw(normalClass, "layout::Dial", "layout::Gauge", 4);
  ASSERT_TRUE(gauge && dial);
  Property * turned = eClass_AddProperty(dial, "turned", "int", nullptr, nullptr, publicAccess);
  ASSERT_NE(turned, nullptr);
  eProperty_Watchable(turned);
  eClass_DestructionWatchable(dial);
  ASSERT_EQ(turned->watcherOffset % alignof(OldList), 0u);

  for (int growth = 1; growth <= 8; growth++) {
    SCOPED_TRACE(growth);
    eClass_Resize(gauge, gauge->structSize + 1);
    EXPECT_EQ(turned->watcherOffset % alignof(OldList), 0u);
    EXPECT_EQ(dial->destructionWatchOffset % (int)alignof(OldList), 0);
    EXPECT_GE((int)turned->watcherOffset, dial->offset);
  }
}

}  // namespace
