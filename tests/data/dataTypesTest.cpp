/* The list types of the data-access library: IdList's operations, order, text forms and wire
 * form; StringList's set operations, order and wire form, also from a stream whose texts are out
 * of order or repeated; DataList's order, freeing and wire form for texts, numbers and structures,
 * followed by more data or cut short.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "object/text/stringUtilities.h"
#include "gui/controls/valueEditors.h"
#include "tests/data/dataTypesFixture.h"
#include "tests/object/guardedBuffer.h"

using namespace zovra::com;
using namespace zda;

namespace {

using Bytes = DataTypesFixture::Bytes;
using Ids = std::vector<uint>;

// Four empty fixtures over DataTypesFixture, kept apart so each group of tests gets its own suite
// name.
class IdListTest : public DataTypesFixture {};
class StringListTest : public DataTypesFixture {};
class DataListTest : public DataTypesFixture {};
class TextTypesTest : public DataTypesFixture {};

/* ---- IdList ---- */

TEST_F(IdListTest, WireFormAndTextRoundTrip) {
  // Each case pairs a list, or null, with its wire bytes and its text: a 4-byte big-endian count,
  // then each id in 4 big-endian bytes, so {3, 7} writes 0,0,0,2 then 0,0,0,3 then 0,0,0,7, and a
  // null list writes the count -1 as FF FF FF FF.
  const struct {
    const char * name;
    bool null;
    Ids ids;
    Bytes bytes;
    const char * text;
  } cases[] = {
      {"null", true, {}, {0xFF, 0xFF, 0xFF, 0xFF}, ""},
      {"empty", false, {}, {0, 0, 0, 0}, ""},
      {"3 and 7", false, {3, 7}, {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 7}, "3, 7"},
      {"high id", false, {0xFFFFFFFEu}, {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}, "4294967294"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = c.null ? nullptr : NewIdList(EntryList::_class, c.ids);
    EXPECT_EQ(Serialize(EntryList::_class, list), c.bytes);
    EXPECT_EQ(Text(EntryList::_class, list), c.text);
    // The read pointer starts as a non-null dummy, so the null case proves Unserialize writes null
    // rather than leaving the pointer as it was.
    Instance * read = (Instance *)(uintptr)1;
    Unserialize(EntryList::_class, c.bytes, &read);
    if (c.null) {
      EXPECT_EQ(read, nullptr);
    } else {
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->_class, EntryList::_class);
      EXPECT_EQ(IdsOf(read), c.ids);
      // A list read back with no ids keeps its ids pointer null rather than holding an empty
      // array.
      EXPECT_EQ(IdList::Of(read)->ids == nullptr, c.ids.empty());
      EXPECT_EQ(CallOnCompare(EntryList::_class, read, list), 0);
    }
    // In the null case both calls get null, so CallOnFree must accept it.
    CallOnFree(EntryList::_class, read);
    CallOnFree(EntryList::_class, list);
  }
}

TEST_F(IdListTest, ReadsTheIdsThatArriveWhateverTheCountSays) {
  // The reader takes no more ids than the count, and no more than whole ids the data holds: count
  // 0x7FFFFFFF over ten bytes gives 5 and 6 and drops the last two bytes, while count 1 gives only
  // 5. A negative count, or fewer than four bytes, gives null.
  const struct {
    const char * name;
    Bytes bytes;
    bool null;
    Ids ids;
  } cases[] = {
      {"count beyond the data", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0}, false, {5, 6}},
      {"count below the data", {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 6}, false, {5}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 5}, true, {}},
      {"count cut short", {0, 0}, true, {}},
      {"nothing", {}, true, {}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing pooled blocks before and after shows a partial or refused read leaves nothing
    // allocated.
    const int live = LivePooledBlocks();
    Instance * read = nullptr;
    Unserialize(EntryList::_class, c.bytes, &read);
    EXPECT_EQ(read == nullptr, c.null);
    if (read) {
      EXPECT_EQ(IdsOf(read), c.ids);
    }
    CallOnFree(EntryList::_class, read);
    EXPECT_EQ(LivePooledBlocks(), live);
  }
}

TEST_F(IdListTest, TakesTheDecimalRunsOfATextOnce) {
  // A run of digits becomes an id unless a letter comes just before it, and repeats are dropped:
  // "12 7x abc 12" gives 12 and 7, "x1 2;2;;4" gives 2 and 4. A run too large for 32 bits, like
  // 99999999999, becomes 0xFFFFFFFF.
  const struct {
    const char * text;
    Ids ids;
  } cases[] = {
      {"12 7x abc 12", {12, 7}}, {"", {}}, {"3, 7", {3, 7}}, {"x1 2;2;;4", {2, 4}}, {"99999999999", {0xFFFFFFFFu}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.text);
    Instance * list = nullptr;
    EXPECT_TRUE(CallOnGetDataFromString(EntryList::_class, &list, c.text));
    ASSERT_NE(list, nullptr);
    /* The reader makes lists of the base class. */
    EXPECT_EQ(list->_class, IdList::_class);
    EXPECT_EQ(IdsOf(list), c.ids);
    // Freed through IdList::_class because that is the class the reader gave the list.
    CallOnFree(IdList::_class, list);
  }
}

// Adding an id already present answers false and leaves the list as it was; deleting an absent id
// also answers false.
TEST_F(IdListTest, AddDeleteAndIncludesKeepEveryIdOnce) {
  Instance * list = NewIdList(EntryList::_class, {4, 8, 15});
  EXPECT_FALSE(IdList_Add(list, 8));
  EXPECT_EQ(IdsOf(list), (Ids{4, 8, 15}));
  EXPECT_TRUE(IdList_Delete(list, 8));
  EXPECT_FALSE(IdList_Delete(list, 8));
  EXPECT_EQ(IdsOf(list), (Ids{4, 15}));
  EXPECT_TRUE(IdList_Includes(list, 15));
  EXPECT_FALSE(IdList_Includes(list, 8));
  // Includes answers false for a null list instead of failing.
  EXPECT_FALSE(IdList_Includes(nullptr, 4));
  EXPECT_TRUE(IdList_Delete(list, 4));
  EXPECT_TRUE(IdList_Delete(list, 15));
  EXPECT_EQ(IdList::Of(list)->count, 0);
  // Deleting the last id frees the array, leaving ids null; Clear does the same below.
  EXPECT_EQ(IdList::Of(list)->ids, nullptr);
  EXPECT_TRUE(IdList_Add(list, 16));
  IdList_Clear(list);
  EXPECT_EQ(IdList::Of(list)->count, 0);
  EXPECT_EQ(IdList::Of(list)->ids, nullptr);
  eInstance_DecRef(list);
}

TEST_F(IdListTest, OrderIsNullCountThenSignedIds) {
  // Null comes before any list, then fewer ids before more whatever their values, so {9} precedes
  // {1, 2}; equal counts compare the first differing id as a signed int, so 0x80000000 (negative)
  // precedes 1.
  const struct {
    const char * name;
    bool null1;
    Ids ids1;
    bool null2;
    Ids ids2;
    int order;
  } cases[] = {
      {"both null", true, {}, true, {}, 0},
      {"null before empty", true, {}, false, {}, -1},
      {"empty after null", false, {}, true, {}, 1},
      {"more ids after fewer", false, {9}, false, {1, 2}, -1},
      {"ids compare signed", false, {0x80000000u}, false, {1}, -1},
      {"first differing id", false, {1, 5}, false, {1, 4}, 1},
      {"same ids", false, {3, 7}, false, {3, 7}, 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * a = c.null1 ? nullptr : NewIdList(EntryList::_class, c.ids1);
    Instance * b = c.null2 ? nullptr : NewIdList(EntryList::_class, c.ids2);
    EXPECT_EQ(CallOnCompare(EntryList::_class, a, b), c.order);
    CallOnFree(EntryList::_class, a);
    CallOnFree(EntryList::_class, b);
  }
}

TEST_F(IdListTest, WithoutTypeShowsPlainNumbersAndEveryTextStaysInItsBuffer) {
  Ids many;
  // 300 ids near the top of the uint range, each ten digits plus ", ", join to a text longer than
  // the buffer, which must be cut to MAX_F_STRING - 1 characters without touching the guard.
  for (uint i = 0; i < 300; i++) many.push_back(0xFFFFFF00u + i);
  for (Class * c : {IdList::_class, EntryList::_class}) {
    SCOPED_TRACE(c->name);
    Instance * list = NewIdList(c, many);
    GuardedBuffer buffer(MAX_F_STRING);
    const char * text = CallOnGetString(c, list, buffer.data(), nullptr, nullptr);
    EXPECT_EQ(text, buffer.data());
    EXPECT_TRUE(buffer.GuardIntact());
    EXPECT_EQ(strlen(text), (size_t)MAX_F_STRING - 1);
    EXPECT_EQ(std::string(text, 24), "4294967040, 4294967041, ");
    eInstance_DecRef(list);
  }
  const uint id = 0xFFFFFFFFu;
  // An id of a class with no record type shows as its unsigned decimal value.
  EXPECT_EQ(Text(PlainEntry::_class, &id), "4294967295");
}

/* ---- StringList ---- */

Instance * NewStringList(const std::vector<const char *> & texts) {
  // The helper holds one reference on the list, which the tests give up with eInstance_DecRef or
  // CallOnFree.
  Instance * list = StringList::New();
  eInstance_IncRef(list);
  for (const char * text : texts) StringList_Add(list, text);
  return list;
}

std::vector<std::string> TextsOf(Instance * list) {
  std::vector<std::string> texts;
  // Walking first and next visits the tree's keys in its sorted order.
  for (zovra::sys::BTNode * n = StringList::Of(list)->tree.first(); n; n = n->next()) texts.push_back((char *)n->key);
  return texts;
}

TEST_F(StringListTest, HoldsEachTextOnceInByteOrder) {
  // Texts sort by byte value, so "B" (0x42) precedes "a" and "b"; adding a text already held or a
  // null text answers false.
  Instance * list = NewStringList({"b", "B", "a"});
  EXPECT_FALSE(StringList_Add(list, "b"));
  EXPECT_FALSE(StringList_Add(list, nullptr));
  EXPECT_EQ(TextsOf(list), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_TRUE(StringList_Includes(list, "B"));
  EXPECT_FALSE(StringList_Includes(list, "c"));
  EXPECT_TRUE(StringList_Remove(list, "B"));
  EXPECT_FALSE(StringList_Remove(list, "B"));
  EXPECT_EQ(TextsOf(list), (std::vector<std::string>{"a", "b"}));
  // Clear frees each node and the copy of each text it holds, two of each here.
  const int live = LivePooledBlocks();
  StringList_Clear(list);
  EXPECT_TRUE(TextsOf(list).empty());
  EXPECT_EQ(LivePooledBlocks(), live - 4); /* two nodes, two texts */
  EXPECT_TRUE(StringList_Add(list, "again"));
  eInstance_DecRef(list);
}

TEST_F(StringListTest, OrderIsTextByTextAndNullEqualsEmpty) {
  // Null counts as an empty list; otherwise texts compare one by one in sorted order, so {"a","c"}
  // against {"a","b","z"} decides on c against b and gives 1, and a list that runs out first comes
  // before. Each case is checked both ways, so the order must be antisymmetric.
  const struct {
    const char * name;
    bool null1;
    std::vector<const char *> texts1;
    bool null2;
    std::vector<const char *> texts2;
    int order;
  } cases[] = {
      {"null equals empty", true, {}, false, {}, 0},
      {"null before a text", true, {}, false, {"a"}, -1},
      {"first differing text", false, {"a", "c"}, false, {"a", "b", "z"}, 1},
      {"a list ending first", false, {"a"}, false, {"a", "b"}, -1},
      {"byte order", false, {"B"}, false, {"a"}, -1},
      {"same texts", false, {"x", "y"}, false, {"y", "x"}, 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * a = c.null1 ? nullptr : NewStringList(c.texts1);
    Instance * b = c.null2 ? nullptr : NewStringList(c.texts2);
    EXPECT_EQ(CallOnCompare(StringList::_class, a, b), c.order);
    EXPECT_EQ(CallOnCompare(StringList::_class, b, a), -c.order);
    CallOnFree(StringList::_class, a);
    CallOnFree(StringList::_class, b);
  }
}

TEST_F(StringListTest, WireFormReadsBackAsASortedSet) {
  // Each present node is written as a 4-byte 1 and its text with its closing zero, and each
  // missing child as a 4-byte 0; the three texts build a tree with "m" at the root, "e" on its
  // left and "t" on its right.
  Instance * list = NewStringList({"m", "e", "t"});
  const Bytes bytes = Serialize(StringList::_class, list);
  const Bytes present = {0, 0, 0, 1}, absent = {0, 0, 0, 0};
  auto node = [&](const char * text) {
    Bytes b = present;
    b.insert(b.end(), text, text + strlen(text) + 1);
    return b;
  };
  /* Pre-order: the root, its left subtree, its right subtree. */
  Bytes expected = node("m");
  for (const Bytes & part : {node("e"), absent, absent, node("t"), absent, absent})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(bytes, expected);

  // Whatever order the stream gives, the reader inserts texts into a fresh sorted set, so repeats
  // collapse and the tree stays valid.
  const struct {
    const char * name;
    Bytes bytes;
    std::vector<std::string> texts;
  } cases[] = {
      {"written form", bytes, {"e", "m", "t"}},
      {"null list", Serialize(StringList::_class, nullptr), {}},
      /* "b" with "b" on its left and "a" on its right: out of order and repeated. */
      {"disordered stream",
       [&] {
         Bytes b = node("b");
         for (const Bytes & part : {node("b"), absent, absent, node("a"), absent, absent})
           b.insert(b.end(), part.begin(), part.end());
         return b;
       }(),
       {"a", "b"}},
      {"cut inside a text", {0, 0, 0, 1, 'a', 'b'}, {"ab"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * read = nullptr;
    Unserialize(StringList::_class, c.bytes, &read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TextsOf(read), c.texts);
    EXPECT_TRUE(StringList::Of(read)->tree.Check());
    for (const std::string & text : c.texts) EXPECT_TRUE(StringList_Includes(read, text.c_str()));
    CallOnFree(StringList::_class, read);
  }
  eInstance_DecRef(list);
}

/* ---- DataList ---- */

void AddItem(Class * type, zovra::sys::OldList & list, const void * value, size_t size) {
  // A structure item points to a zeroed copy of the value; other types store the value's bytes in
  // the data field itself.
  zovra::sys::OldLink * item = DataList_NewItem(type);
  if (type->type == structClass) {
    item->data = eSystem_New0((uint)size);
    memcpy(item->data, value, size);
  } else {
    memcpy(&item->data, value, size);
  }
  list.Add(item);
}

zovra::sys::OldList TextsList(const std::vector<const char *> & texts) {
  zovra::sys::OldList list{};
  for (const char * text : texts) {
    // Each text is copied so the list owns it; AddItem stores the copied pointer.
    char * copy = zovra::sys::CopyString(text);
    AddItem(DataList_ElementClass(TextList::_class), list, &copy, sizeof copy);
  }
  return list;
}

zovra::sys::OldList IntsList(const std::vector<int> & values) {
  zovra::sys::OldList list{};
  for (int value : values) AddItem(DataList_ElementClass(IntList::_class), list, &value, sizeof value);
  return list;
}

TEST_F(DataListTest, ElementClassComesFromItsTypeName) {
  // The element class follows the list's type name: TextList gives "char *", PairList gives Pair,
  // IntList's dataType property holds int, and the base DataList has none.
  EXPECT_EQ(DataList_ElementClass(TextList::_class), eSystem_FindClass(app, "char *"));
  EXPECT_EQ(DataList_ElementClass(PairList::_class), Pair::_class);
  EXPECT_EQ((Class *)(uintptr)eClass_GetProperty(IntList::_class, "dataType"), eSystem_FindClass(app, "int"));
  EXPECT_EQ(DataList_ElementClass(DataList::_class), nullptr);
}

TEST_F(DataListTest, WireFormClosesEveryListAndReadsBackFollowedByMoreData) {
  // Each item is written as a 4-byte true then the value in its element's wire form, and every
  // list ends with a 4-byte false, so an empty list is just the false. Ints are big-endian (-1 is
  // FF FF FF FF), the double 0.5 is 3F E0 followed by six zeros, and a Pair is its two ints in
  // turn.
  const Pair::Data pairs[] = {{1, -2}, {0x01020304, 0}};
  const double half = 0.5;
  zovra::sys::OldList texts = TextsList({"ab", ""}), ints = IntsList({7, -1}), none{}, structures{}, doubles{};
  for (const Pair::Data & p : pairs) AddItem(Pair::_class, structures, &p, sizeof p);
  AddItem(DataList_ElementClass(DoubleList::_class), doubles, &half, sizeof half);
  const Bytes yes = {0, 0, 0, 1}, no = {0, 0, 0, 0};
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes & p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const struct {
    const char * name;
    Class * c;
    zovra::sys::OldList * list;
    Bytes bytes;
  } cases[] = {
      {"texts", TextList::_class, &texts, join({yes, {'a', 'b', 0}, yes, {0}, no})},
      {"ints", IntList::_class, &ints, join({yes, {0, 0, 0, 7}, yes, {0xFF, 0xFF, 0xFF, 0xFF}, no})},
      {"empty", IntList::_class, &none, no},
      {"structures", PairList::_class, &structures,
       join({yes, {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}, yes, {1, 2, 3, 4, 0, 0, 0, 0}, no})},
      {"doubles", DoubleList::_class, &doubles, join({yes, {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, no})},
  };
  Class * intClass = eSystem_FindClass(app, "int");
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Serialize(c.c, c.list), c.bytes);
    /* The list, then an int after it. */
    Bytes stream = c.bytes;
    const int after = 0x2A;
    const Bytes tail = Serialize(intClass, &after);
    stream.insert(stream.end(), tail.begin(), tail.end());
    // Reading the int after the list proves the list reader takes exactly its own bytes, closing
    // false included.
    Instance * channel = ChannelOf(stream);
    zovra::sys::OldList read{};
    int readAfter = 0;
    CallOnUnserialize(c.c, &read, channel);
    CallOnUnserialize(intClass, &readAfter, channel);
    eInstance_DecRef(channel);
    EXPECT_EQ(read.count, c.list->count);
    EXPECT_EQ(CallOnCompare(c.c, &read, c.list), 0);
    EXPECT_EQ(Serialize(c.c, &read), c.bytes);
    EXPECT_EQ(readAfter, after);
    CallOnFree(c.c, &read);
    // Freeing empties the list head as well as releasing its items.
    EXPECT_EQ(read.first, nullptr);
  }
  for (const auto & c : cases) CallOnFree(c.c, c.list);
}

TEST_F(DataListTest, ReaderStopsAtTheEndOfTheDataAndDropsACutValue) {
  // Without a closing false the reader keeps what it read; a value cut short is dropped; any
  // nonzero 4-byte flag counts as true, so 0x80000000 opens an item; a cut flag yields an empty
  // list.
  const struct {
    const char * name;
    Bytes bytes;
    std::vector<int> values;
  } cases[] = {
      {"no closing false", {0, 0, 0, 1, 0, 0, 0, 9}, {9}},
      {"value cut short", {0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0}, {9}},
      {"any nonzero bool is true", {0x80, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, {3}},
      {"bool cut short", {0, 0, 0}, {}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    const int live = LivePooledBlocks();
    zovra::sys::OldList read{}, expected = IntsList(c.values);
    Unserialize(IntList::_class, c.bytes, &read);
    EXPECT_EQ(CallOnCompare(IntList::_class, &read, &expected), 0);
    EXPECT_EQ(read.count, (int)c.values.size());
    CallOnFree(IntList::_class, &read);
    CallOnFree(IntList::_class, &expected);
    EXPECT_EQ(LivePooledBlocks(), live);
  }
}

TEST_F(DataListTest, OrderIsItemByItemThroughTheElementClass) {
  // Items compare in turn through the element class; a list that runs out first comes before, and
  // the first differing item decides, so {1,5,0} against {1,4,9} gives 1.
  const struct {
    const char * name;
    std::vector<int> a, b;
    int order;
  } cases[] = {
      {"both empty", {}, {}, 0},
      {"the first ends first", {1}, {1, 2}, -1},
      {"the second ends first", {1, 2}, {1}, 1},
      {"first differing value", {1, 5, 0}, {1, 4, 9}, 1},
      {"equal", {3, -3}, {3, -3}, 0},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    zovra::sys::OldList a = IntsList(c.a), b = IntsList(c.b);
    EXPECT_EQ(CallOnCompare(IntList::_class, &a, &b), c.order);
    CallOnFree(IntList::_class, &a);
    CallOnFree(IntList::_class, &b);
  }
  zovra::sys::OldList x = TextsList({"a", "B"}), y = TextsList({"a", "c"});
  EXPECT_EQ(CallOnCompare(TextList::_class, &x, &y), -1); /* texts compare as their class does: ignoring case */
  CallOnFree(TextList::_class, &x);
  CallOnFree(TextList::_class, &y);
}

TEST_F(DataListTest, ListsReadInsideListsStopAtTheNestingBound) {
  Bytes nested;
  /* Each list opens one more inside its first item, and all are closed at the end. */
  for (int i = 0; i < 20000; i++) nested.insert(nested.end(), {0, 0, 0, 1});
  for (int i = 0; i < 20000; i++) nested.insert(nested.end(), {0, 0, 0, 0});
  const int live = LivePooledBlocks();
  zovra::sys::OldList read{};
  Unserialize(SelfList::_class, nested, &read);
  int depth = 0;
  // Each level's first item holds the next inner list, so following first items counts the depth.
  for (const zovra::sys::OldList * list = &read; list->first;
       list = (zovra::sys::OldList *)((zovra::sys::OldLink *)list->first)->data)
    depth++;
  EXPECT_EQ(depth, 32);
  CallOnFree(SelfList::_class, &read);
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(DataListTest, FreeGivesBackEveryBlock) {
  // Freeing releases each copied text, each structure copy and each item, bringing the pooled
  // count back.
  const int live = LivePooledBlocks();
  zovra::sys::OldList texts = TextsList({"one", "two", "three"}), structures{};
  const Pair::Data p{1, 2};
  AddItem(Pair::_class, structures, &p, sizeof p);
  CallOnFree(TextList::_class, &texts);
  CallOnFree(PairList::_class, &structures);
  EXPECT_EQ(texts.count, 0);
  EXPECT_EQ(structures.first, nullptr);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* ---- Texts ---- */

/* The two multi-line texts edit and save through the GUI's multi-line editors once the library is
   loaded; CIString keeps the one-line default. */
TEST_F(TextTypesTest, MultiLineTextsCarryTheirEditors) {
  using namespace zovra::gui::controls;
  const struct {
    Class * type;
    void * edit;
  } cases[] = {{MultiLineString::_class, reinterpret_cast<void *>(MultiLineString_OnEdit)},
               {FixedMultiLineString::_class, reinterpret_cast<void *>(FixedMultiLineString_OnEdit)}};
  for (const auto & c : cases) {
    ASSERT_NE(c.type, nullptr);
    // The edit and save-edit slots in each class's virtual table must hold the multi-line editor
    // functions.
    EXPECT_EQ(reinterpret_cast<void *>(c.type->_vTbl[onEditSlot]), c.edit) << c.type->name;
    EXPECT_EQ(reinterpret_cast<void *>(c.type->_vTbl[onSaveEditSlot]),
              reinterpret_cast<void *>(MultiLineString_OnSaveEdit))
        << c.type->name;
  }
  // CIString must keep a different edit function.
  EXPECT_NE(reinterpret_cast<void *>(CIString::_class->_vTbl[onEditSlot]),
            reinterpret_cast<void *>(MultiLineString_OnEdit));
}

}  // namespace
