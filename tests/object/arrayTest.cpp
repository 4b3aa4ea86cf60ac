/* Array: positions as element addresses, growth and its zero-filling, removal and shrinking,
   copies (in one block or element by element), freeing, and a randomised comparison against
   std::vector with an allocator leak check. */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "object/text/stringUtilities.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

// Counts CountDestruction calls, reset to zero in SetUp before each test.
int destroyed = 0;
void CountDestruction(void *) { destroyed++; }

// Layout matches demo::Pair as registered in CopiesInOneBlockOrElementByElement: two 4-byte ints.
struct Pair {
  int32_t a, b;
};

class ArrayTest : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    ints = Find("zovra::com::Array<int>");
    ASSERT_NE(ints, nullptr);
    destroyed = 0;
  }
  // The Array's data: the element block, count and minAllocSize.
  static Array::Data * D(Instance * a) { return Array::Of(a); }
  static std::vector<ElementSlot> Ints(std::initializer_list<ElementSlot> v) { return v; }
  // A position is an element's address. Index i of an Array<int> sits at array + 4*i in the
  // current block, so this must be read after any step that can move the block.
  static IteratorPointer * Position(Instance * a, uint index) {
    return reinterpret_cast<IteratorPointer *>(D(a)->array + index * sizeof(int32_t));
  }

  Class * ints = nullptr;
};

TEST_F(ArrayTest, RegisteredAsAFixedContainerOfT) {
  Class * array = Array::_class;
  // The Array class is fixed; the int instantiation derives from Container with T and D both int.
  EXPECT_TRUE(array->fixed);
  EXPECT_TRUE(eClass_IsDerived(ints, Container::_class));
  ASSERT_GE(ints->numParams, 4);
  EXPECT_EQ(ints->templateArgs[containerT].dataTypeClass, Find("int"));
  EXPECT_EQ(ints->templateArgs[containerD].dataTypeClass, Find("int"));
  /* Find and FreeIterator stay Container's. */
  EXPECT_EQ(ints->_vTbl[Container::Find.Slot()], Container::_class->_vTbl[Container::Find.Slot()]);
  // Add, unlike Find, is replaced by Array's own body.
  EXPECT_NE(ints->_vTbl[Container::Add.Slot()], Container::_class->_vTbl[Container::Add.Slot()]);
  EXPECT_TRUE(ResolveArrayModule(NewModule(app, "user")));
}

TEST_F(ArrayTest, AddInsertRemoveAtElementAddresses) {
  Instance * a = Make("zovra::com::Array<int>");
  // A new array has no storage until its first element.
  EXPECT_EQ(D(a)->array, nullptr);
  AddAll(a, {1, 2, 3});
  EXPECT_EQ(D(a)->count, 3u);
  IteratorPointer * second = Container::GetAtPosition(a, 1, false);
  EXPECT_EQ(second, Position(a, 1));
  EXPECT_EQ(Container::GetData(a, second), 2u);

  IteratorPointer * front = Container::Insert(a, nullptr, 0); /* the block may move */
  EXPECT_EQ(front, Position(a, 0));
  EXPECT_EQ(Values(a), Ints({0, 1, 2, 3}));
  // Insert places the value after the given position: after index 3 it lands at index 4. A null
  // position means the front.
  IteratorPointer * inserted = Container::Insert(a, Position(a, 3), 4); /* after the last */
  EXPECT_EQ(inserted, Position(a, 4));
  Container::Remove(a, Container::GetFirst(a));
  EXPECT_EQ(Values(a), Ints({1, 2, 3, 4}));

  /* Walking bounds. */
  EXPECT_EQ(Container::GetLast(a), Position(a, 3));
  EXPECT_EQ(Container::GetNext(a, Container::GetLast(a)), nullptr);
  EXPECT_EQ(Container::GetPrev(a, Container::GetFirst(a)), nullptr);
  EXPECT_EQ(Container::GetPrev(a, Position(a, 2)), Position(a, 1));
  // A null position gives null both ways.
  EXPECT_EQ(Container::GetNext(a, nullptr), nullptr);
  EXPECT_EQ(Container::GetPrev(a, nullptr), nullptr);
  EXPECT_TRUE(Container::SetData(a, Position(a, 0), 0x1234567899ull)); /* the low-order 4 bytes */
  // 0x1234567899 keeps its low 4 bytes, 0x34567899.
  EXPECT_EQ(Container::GetData(a, Position(a, 0)), 0x34567899u);
  eInstance_DecRef(a);
}

TEST_F(ArrayTest, GetAtPositionCreatesZeroedElements) {
  const struct {
    ElementSlot pos;
    bool create;
    // Creating at a position past the count grows the count to pos+1, for example 5 gives 6.
    // Without create, or when pos+1 would overflow, nothing changes.
    uint count; /* afterwards */
    bool found;
  } cases[] = {
      {5, true, 6, true},
      {3, true, 4, true},
      {2, true, 3, true},
      {5, false, 3, false},
      {(ElementSlot)-1, false, 3, false}, /* taken as the unsigned index 0xFFFFFFFF */
      {(ElementSlot)-1, true, 3, false},  /* too large to create: refused */
  };
  for (const auto & t : cases) {
    SCOPED_TRACE(testing::Message() << t.pos << " " << t.create);
    Instance * a = Make("zovra::com::Array<int>");
    Array::minAllocSize.Set(a, 8); /* storage that may hold old values beyond the count */
    AddAll(a, {7, 7, 7, 7, 7, 7});
    // Shrinks to 3 but keeps the 8-element storage; the 99s written past the count then stand for
    // stale contents.
    Array::size.Set(a, 3);
    for (int k = 3; k < 6; k++) reinterpret_cast<int32_t *>(D(a)->array)[k] = 99;
    IteratorPointer * p = Container::GetAtPosition(a, t.pos, t.create);
    EXPECT_EQ(D(a)->count, t.count);
    EXPECT_EQ(p != nullptr, t.found);
    if (p) {
      EXPECT_EQ(p, Position(a, (uint)t.pos));
    }
    // Every element past the old count must read 0, so growth clears what the storage still held.
    for (uint k = 3; k < D(a)->count; k++) EXPECT_EQ(reinterpret_cast<int32_t *>(D(a)->array)[k], 0) << k;
    eInstance_DecRef(a);
  }
}

// Storage reserved after the size drops to 0 must still read as empty to walking, text and
// serialization (four zero bytes).
TEST_F(ArrayTest, EmptiedButReservedStorageReadsAsEmpty) {
  Instance * a = Make("zovra::com::Array<int>");
  AddAll(a, {1, 2});
  Array::size.Set(a, 0);
  EXPECT_NE(D(a)->array, nullptr); /* storage kept */
  EXPECT_EQ(Container::GetFirst(a), nullptr);
  EXPECT_EQ(Container::GetLast(a), nullptr);
  EXPECT_EQ(Text(ints, a), "");
  EXPECT_EQ(Serialize(ints, a), (std::vector<uint8_t>{0, 0, 0, 0}));

  AddAll(a, {1, 2, 3});
  // With minAllocSize 2, RemoveAll keeps the block and sets only the count to 0.
  Array::minAllocSize.Set(a, 2);
  Container::RemoveAll(a);
  EXPECT_NE(D(a)->array, nullptr);
  EXPECT_EQ(D(a)->count, 0u);
  EXPECT_EQ(Container::GetFirst(a), nullptr);
  EXPECT_EQ(Serialize(ints, a), (std::vector<uint8_t>{0, 0, 0, 0}));

  /* Without minAllocSize, RemoveAll and removing the last element free the storage. */
  Array::minAllocSize.Set(a, 0);
  AddAll(a, {1});
  Container::RemoveAll(a);
  EXPECT_EQ(D(a)->array, nullptr);
  AddAll(a, {1});
  Container::Remove(a, Container::GetFirst(a));
  EXPECT_EQ(D(a)->array, nullptr);
  eInstance_DecRef(a);
}

TEST_F(ArrayTest, SizeZeroesGrownElementsAndSettersNotify) {
  static int sizeCalls, minCalls;
  sizeCalls = minCalls = 0;
  /* An instantiation has its own self-watcher list. */
  eProperty_SelfWatch(ints, "size", [](void *) { sizeCalls++; });
  eProperty_SelfWatch(ints, "minAllocSize", [](void *) { minCalls++; });

  // Each pass sets size twice and minAllocSize once, so two passes give 4 size calls and 2
  // minAllocSize calls.
  for (uint reserve : {0u, 8u}) { /* renewed, or not */
    SCOPED_TRACE(reserve);
    Instance * a = Make("zovra::com::Array<int>");
    Array::minAllocSize.Set(a, reserve);
    AddAll(a, {5, 6, 7, 8});
    Array::size.Set(a, 2);
    Array::size.Set(a, 5);
    // Shrinking to 2 and growing to 5 zeroes elements 2 to 4 instead of bringing back 7 and 8,
    // whether the block is kept (reserve 8) or renewed (0).
    EXPECT_EQ(Values(a), Ints({5, 6, 0, 0, 0}));
    EXPECT_EQ(Array::size.Get(a), 5u);
    EXPECT_EQ(Array::minAllocSize.Get(a), reserve);
    eInstance_DecRef(a);
  }
  EXPECT_EQ(sizeCalls, 4);
  EXPECT_EQ(minCalls, 2); /* also when the value did not change */
}

TEST_F(ArrayTest, FreeReleasesInstancesAndLeavesNoStorage) {
  // CountDestruction is the class's destructor, so destroyed counts instances actually freed. The
  // array holds pointers, one pointer-size element each.
  Class * thing = eSystem_RegisterClass(normalClass, "demo::Thing", nullptr, 0, 0, nullptr, CountDestruction, app,
                                        publicAccess, publicAccess);
  Instance * a = Make("zovra::com::Array<demo::Thing>");
  for (int k = 0; k < 3; k++) {
    Instance * t = eInstance_New(thing);
    // Each element carries the reference taken here, which Delete and Free release.
    eInstance_IncRef(t);
    Container::Add(a, Slot(t));
  }
  Array::minAllocSize.Set(a, 10);
  EXPECT_EQ(Element_Size(thing), (int)sizeof(void *));
  Container::Delete(a, Container::GetFirst(a));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(D(a)->count, 2u);
  // Free releases the two left and resets block, count and minAllocSize to zero, even though
  // minAllocSize was 10.
  Container::Free(a);
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(D(a)->array, nullptr);
  EXPECT_EQ(D(a)->count, 0u);
  EXPECT_EQ(D(a)->minAllocSize, 0u);
  eInstance_DecRef(a);
}

TEST_F(ArrayTest, FindOnTextsUsesTheTextOrder) {
  Instance * a = Make("zovra::com::Array<String>");
  AddAll(a, {Slot("alpha"), Slot("Beta"), Slot("beta")});
  // "BETA" finds "Beta" at index 1 ahead of "beta", so the comparison ignores case and returns the
  // first match.
  EXPECT_EQ(Container::Find(a, Slot("BETA")), Container::GetAtPosition(a, 1, false));
  EXPECT_EQ(Container::Find(a, Slot("gamma")), nullptr);
  EXPECT_EQ(Text(a->_class, a), "alpha, Beta, beta");
  Container::RemoveAll(a);
  eInstance_DecRef(a);
}

TEST_F(ArrayTest, CopiesInOneBlockOrElementByElement) {
  // A struct class with two 4-byte int members, the same layout as Pair.
  Class * pairClass = eSystem_RegisterClass(structClass, "demo::Pair", nullptr, sizeof(Pair), 0, nullptr, nullptr, app,
                                            publicAccess, publicAccess);
  eClass_AddDataMember(pairClass, "a", "int", 4, 4, publicAccess);
  eClass_AddDataMember(pairClass, "b", "int", 4, 4, publicAccess);

  /* From a view of ints: the whole block. */
  int32_t numbers[] = {4, -5, 6};
  BuiltInContainer view = BuiltInContainer::Of(numbers, 3, Find("int"));
  Instance * a = Make("zovra::com::Array<int>");
  AddAll(a, {9, 9, 9, 9, 9});
  // Copy replaces the five 9s with the view's three values. GetData gives unsigned slots, so -5
  // reads as 0xFFFFFFFB.
  Container::Copy(a, view.AsContainer());
  EXPECT_EQ(Values(a), Ints({4, 0xFFFFFFFB, 6}));

  /* From a view of structures: walked, each structure copied. */
  Pair pairs[] = {{1, 2}, {3, 4}};
  BuiltInContainer pairView = BuiltInContainer::Of(pairs, 2, pairClass);
  Instance * p = Make("zovra::com::Array<demo::Pair>");
  Container::Copy(p, pairView.AsContainer());
  ASSERT_EQ(D(p)->count, 2u);
  const Pair * copied = reinterpret_cast<const Pair *>(D(p)->array);
  // The structures are copied into the array's own block, not aliased.
  EXPECT_NE(copied, pairs);
  EXPECT_EQ(copied[1].a, 3);
  EXPECT_EQ(copied[1].b, 4);

  /* From an array of another element type: element by element, low-order bytes. */
  Instance * wide = Make("zovra::com::Array<int64>");
  AddAll(wide, {0x100000001ull, 2});
  // 0x100000001 keeps its low 4 bytes, 1.
  Container::Copy(a, wide);
  EXPECT_EQ(Values(a), Ints({1, 2}));
  Instance * bytes = Make("zovra::com::Array<byte>");
  Container::Copy(bytes, a);
  EXPECT_EQ(Values(bytes), Ints({1, 2}));

  /* Between arrays of the same type: a block; a null source is refused. */
  Instance * b = Make("zovra::com::Array<int>");
  Container::Copy(b, a);
  EXPECT_EQ(Values(b), Ints({1, 2}));
  // A null source leaves b as it was.
  Container::Copy(b, nullptr);
  EXPECT_EQ(Values(b), Ints({1, 2}));

  for (Instance * x : {a, p, wide, bytes, b}) eInstance_DecRef(x);
}

/* Random operations on an Array<int> and on a std::vector must leave the same contents. */
TEST_F(ArrayTest, RandomOperationsMatchAVector) {
  // Pooled blocks alive before the loop; the count must be the same after Free and DecRef, or the
  // loop leaked.
  const int live = LivePooledBlocks();
  // A fixed seed makes any failing step reproducible.
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return (int)(random() % (uint32_t)n); };

  Instance * a = Make("zovra::com::Array<int>");
  Instance * copy = Make("zovra::com::Array<int>");
  std::vector<int32_t> oracle;
  for (int step = 0; step < 4000; step++) {
    const int32_t value = pick(50) - 25;
    const int size = (int)oracle.size();
    switch (pick(10)) {
    case 0:
    case 1:
      Container::Add(a, (uint32_t)value);
      oracle.push_back(value);
      break;
    case 2: { /* insert after a random element, or at the front */
      // after ranges from -1 to size-1. -1 inserts at the front through a null position, so the
      // vector inserts at after+1.
      const int after = pick(size + 1) - 1;
      Container::Insert(a, after < 0 ? nullptr : Container::GetAtPosition(a, (uint)after, false), (uint32_t)value);
      oracle.insert(oracle.begin() + (after + 1), value);
      break;
    }
    case 3:
    case 4:
      if (size) {
        const int k = pick(size);
        Container::Remove(a, Container::GetAtPosition(a, (uint)k, false));
        oracle.erase(oracle.begin() + k);
      }
      break;
    case 5: { /* find: the first equal element */
      IteratorPointer * found = Container::Find(a, (uint32_t)value);
      auto it = std::find(oracle.begin(), oracle.end(), value);
      if (it == oracle.end())
        ASSERT_EQ(found, nullptr);
      else
        ASSERT_EQ(found, Container::GetAtPosition(a, (uint)(it - oracle.begin()), false));
      break;
    }
    case 6: { /* grow through GetAtPosition or size */
      const uint n = (uint)(size + pick(4));
      if (pick(2)) {
        // Creating at index n leaves n+1 elements while size leaves exactly n. For example, from 3
        // with n 5, GetAtPosition gives 6 and size gives 5.
        Container::GetAtPosition(a, n, true);
        oracle.resize(n + 1);
      } else {
        Array::size.Set(a, n);
        oracle.resize(n);
      }
      break;
    }
    case 7: Array::minAllocSize.Set(a, (uint)pick(12)); break;
    case 8:
      Container::Copy(copy, a);
      ASSERT_EQ(Values(copy), Values(a));
      break;
    case 9:
      if (!pick(20)) {
        Container::RemoveAll(a);
        oracle.clear();
      }
      break;
    }
    ASSERT_EQ(Container::GetCount(a), (int)oracle.size()) << "step " << step;
    std::vector<ElementSlot> expected(oracle.begin(), oracle.end());
    // GetData yields the 32-bit value unsigned, so the oracle's -3 must compare as 0xFFFFFFFD.
    for (ElementSlot & v : expected) v &= 0xFFFFFFFF;
    ASSERT_EQ(Values(a), expected) << "step " << step;
    // Walking back with GetPrev must give the same sequence, reversed.
    std::vector<ElementSlot> backwards;
    for (IteratorPointer * i = Container::GetLast(a); i; i = Container::GetPrev(a, i))
      backwards.push_back(Container::GetData(a, i));
    std::reverse(backwards.begin(), backwards.end());
    ASSERT_EQ(backwards, expected) << "step " << step;
  }
  Container::Free(a);
  eInstance_DecRef(a);
  eInstance_DecRef(copy);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* Texts owned by the array: Delete and Free release exactly what was added. */
TEST_F(ArrayTest, RandomTextsAreFreedWithoutLeaks) {
  // Instantiated before the count is taken, so blocks made by instantiating the class are not
  // counted as leaks.
  Find("zovra::com::Array<String>");
  const int live = LivePooledBlocks();
  std::mt19937 random(7);
  Instance * a = Make("zovra::com::Array<String>");
  std::vector<std::string> oracle;
  for (int step = 0; step < 1500; step++) {
    const std::string text = "t" + std::to_string(random() % 100);
    // Two steps in three add, and a step always adds when there is nothing to delete.
    if (random() % 3 || oracle.empty()) {
      // The array owns the copied text, which Delete and Free release.
      Container::Add(a, Slot(CopyString(text.c_str())));
      oracle.push_back(text);
    } else {
      const uint k = (uint)(random() % oracle.size());
      Container::Delete(a, Container::GetAtPosition(a, k, false));
      oracle.erase(oracle.begin() + k);
    }
  }
  std::vector<std::string> texts;
  for (ElementSlot v : Values(a)) texts.push_back(TextAt(v));
  EXPECT_EQ(texts, oracle);
  Container::Free(a);
  eInstance_DecRef(a);
  EXPECT_EQ(LivePooledBlocks(), live);
}

}  // namespace
