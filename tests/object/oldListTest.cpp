/* Tests of OldList: linking at any offset, circular lists, name order, copying, sorting, moving and
 * swapping. Every list is checked link by link (walkOrder) and compared with a std::list or a
 * std::vector holding the expected order. */
#include "object/containers/oldList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <random>
#include <vector>

#include "object/memory/memory.h"

using namespace zovra::sys;

namespace {

/* A record whose links sit 8 bytes in, after a guard that must never change. */
struct Rec {
  // Each helper sets this to guardValue; a changed value after a test means the list wrote bytes
  // before its offset.
  uint64_t guard; /* bytes before the link pair */
  Rec * prev;
  Rec * next;
  char * name; /* right after the link pair, where the name operations look */
  int key;
};
// The offset the list is given: it finds an item's prev and next this many bytes into the record.
// Here that is 8, since guard is a uint64_t placed ahead of prev.
constexpr uint32_t recOffset = offsetof(Rec, prev);
// Only compared for equality, never interpreted.
constexpr uint64_t guardValue = 0x0123456789abcdefull;

/* Walks the list from first, checking every link, first, last, count and the ring; gives the
   items in order. */
std::vector<void *> walkOrder(const OldList & list) {
  std::vector<void *> order;
  // In a ring the first item's prev must be last; in a linear list it must be null.
  void * previous = list.circ ? list.last : nullptr;
  for (void * item = list.first; item;) {
    order.push_back(item);
    EXPECT_EQ(list.Links(item)->prev, previous) << "prev link of item " << order.size() - 1;
    previous = item;
    item = list.Links(item)->next;
    // A ring has no null next, so the walk stops on coming back to first. It does so only when
    // circ is set; a linear list that loops instead runs into the cap below.
    if (item == list.first && list.circ) break;
    // The cap turns a broken ring, or a cycle in a linear list, into a failed test rather than an
    // endless loop. No list here holds more than 40 items.
    if (order.size() > 1000) {
      ADD_FAILURE() << "list does not end";
      break;
    }
  }
  // Count, last and the last item's next are checked against the walk rather than taken on trust.
  EXPECT_EQ(list.count, static_cast<int>(order.size()));
  EXPECT_EQ(list.last, order.empty() ? nullptr : order.back());
  if (!order.empty()) {
    EXPECT_EQ(list.Links(list.last)->next, list.circ ? list.first : nullptr);
  }
  return order;
}

struct RecList {
  std::vector<Rec> recs;
  // Zero-initialised: offset 0 and circ 0 until the constructor sets them.
  OldList list = {};

  // Records live in the vector, so the linked pointers are only valid while recs is not resized
  // after linking.
  RecList(int n, bool circular) : recs(n) {
    list.offset = recOffset;
    list.circ = circular;
    for (int i = 0; i < n; i++) {
      recs[i].guard = guardValue;
      recs[i].key = i;
      list.Add(&recs[i]);
    }
  }
  // Index -1 stands for no item. Insert and Move take a null position to mean the front of the
  // list.
  void * at(int i) { return i < 0 ? nullptr : &recs[i]; }
  std::vector<void *> pointers(std::initializer_list<int> indices) {
    std::vector<void *> result;
    for (int i : indices) result.push_back(&recs[i]);
    return result;
  }
  // The std::list overload turns an oracle's order into the record pointers walkOrder returns.
  std::vector<void *> pointers(const std::list<int> & indices) {
    std::vector<void *> result;
    for (int i : indices) result.push_back(&recs[i]);
    return result;
  }
};

TEST(OldList, AddAtOffsetWritesLinksAfterUntouchedBytes) {
  RecList l(3, false);
  EXPECT_EQ(walkOrder(l.list), l.pointers({0, 1, 2}));
  // Intact guards show Add wrote only at the offset.
  for (Rec & rec : l.recs) EXPECT_EQ(rec.guard, guardValue);
  EXPECT_EQ(l.recs[0].prev, nullptr);
  EXPECT_EQ(l.recs[0].next, &l.recs[1]);
  EXPECT_EQ(l.recs[2].prev, &l.recs[1]);
  EXPECT_EQ(l.recs[2].next, nullptr);
}

TEST(OldList, AddNullDoesNothing) {
  OldList list = {};
  list.Add(nullptr);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.first, nullptr);
}

TEST(OldList, CircularRingOfOneAndItsRemoval) {
  RecList l(1, true);
  EXPECT_EQ(l.recs[0].prev, &l.recs[0]);
  EXPECT_EQ(l.recs[0].next, &l.recs[0]);
  // Removing the only item of a ring clears the list and the item's links, as the checks below
  // show.
  l.list.Remove(&l.recs[0]);
  EXPECT_EQ(l.list.first, nullptr);
  EXPECT_EQ(l.list.last, nullptr);
  EXPECT_EQ(l.list.count, 0);
  EXPECT_EQ(l.recs[0].prev, nullptr);
  EXPECT_EQ(l.recs[0].next, nullptr);
}

TEST(OldList, InsertIntoEmptyCircularListMakesRing) {
  Rec rec = {guardValue, nullptr, nullptr, nullptr, 0};
  // Brace order is first, last, count, offset, circ; the other brace lists here rely on it too.
  // circ 1 makes a ring.
  OldList list = {nullptr, nullptr, 0, recOffset, 1};
  EXPECT_TRUE(list.Insert(nullptr, &rec));
  EXPECT_EQ(rec.prev, &rec);
  EXPECT_EQ(rec.next, &rec);
  EXPECT_EQ(walkOrder(list), std::vector<void *>{&rec});
  // Inserting an item after itself, or inserting null, returns false and leaves count at 1.
  EXPECT_FALSE(list.Insert(&rec, &rec));
  EXPECT_FALSE(list.Insert(&rec, nullptr));
  EXPECT_EQ(list.count, 1);
}

/* Insert, Remove, Move and Swap at random places, against a std::list. */
void randomOperations(bool circular, unsigned seed) {
  // A fixed seed makes any failing step repeat exactly.
  std::mt19937 random(seed);
  RecList l(0, circular);
  // Resized while still empty, so no link points into the old storage.
  l.recs.resize(40);
  for (Rec & rec : l.recs) rec.guard = guardValue;
  std::list<int> oracle;
  // Indices not currently linked. Each insert takes one out and each remove puts one back, so no
  // record is ever linked twice.
  std::vector<int> outside(40);
  for (int i = 0; i < 40; i++) outside[i] = i;

  // Picks an oracle element by position modulo its size; callers check it is non-empty. For
  // example, oracle {4, 9, 2} with pick 7 gives 7 % 3 = 1, which is 9.
  auto present = [&](int pick) { return *std::next(oracle.begin(), pick % oracle.size()); };
  for (int step = 0; step < 400; step++) {
    // An operation whose condition fails, such as a remove on an empty list, does nothing that
    // step; the list is still rewalked.
    int operation = random() % 4;
    if (operation == 0 && !outside.empty()) {
      int index = random() % outside.size();
      int item = outside[index];
      outside.erase(outside.begin() + index);
      // One insert in four goes to the front, and every insert into an empty list does.
      int after = oracle.empty() || random() % 4 == 0 ? -1 : present(random());
      ASSERT_TRUE(l.list.Insert(l.at(after), l.at(item)));
      oracle.insert(after < 0 ? oracle.begin() : std::next(std::find(oracle.begin(), oracle.end(), after)), item);
    } else if (operation == 1 && !oracle.empty()) {
      int item = present(random());
      l.list.Remove(l.at(item));
      oracle.remove(item);
      outside.push_back(item);
    } else if (operation == 2 && !oracle.empty()) {
      int item = present(random());
      // The target may be the item itself. The list must then keep its order, which is why the
      // oracle is left alone.
      int after = random() % 4 == 0 ? -1 : present(random());
      l.list.Move(l.at(item), l.at(after));
      if (after != item) {
        oracle.remove(item);
        oracle.insert(after < 0 ? oracle.begin() : std::next(std::find(oracle.begin(), oracle.end(), after)), item);
      }
    } else if (operation == 3 && !oracle.empty()) {
      // a and b may be the same item; swapping an item with itself must change nothing.
      int a = present(random()), b = present(random());
      l.list.Swap(l.at(a), l.at(b));
      std::iter_swap(std::find(oracle.begin(), oracle.end(), a), std::find(oracle.begin(), oracle.end(), b));
    }
    // ASSERT stops at the first step where the list and the oracle differ.
    ASSERT_EQ(walkOrder(l.list), l.pointers(oracle)) << "step " << step << " operation " << operation;
  }
  for (Rec & rec : l.recs) EXPECT_EQ(rec.guard, guardValue);
}

TEST(OldList, RandomOperationsMatchStdListLinear) { randomOperations(false, 1); }
TEST(OldList, RandomOperationsMatchStdListCircular) { randomOperations(true, 2); }

/* Insert after each position (and at the front) of a list of three. */
TEST(OldList, InsertAtEveryPlace) {
  for (bool circular : {false, true}) {
    // Item 3 is removed, then reinserted at the front or after 0, 1 or 2. For example, after = 1
    // expects {0, 1, 3, 2}.
    for (int after = -1; after < 3; after++) {
      RecList l(4, circular);
      l.list.Remove(l.at(3));
      ASSERT_TRUE(l.list.Insert(l.at(after), l.at(3)));
      std::list<int> expected = {0, 1, 2};
      expected.insert(after < 0 ? expected.begin() : std::next(expected.begin(), after + 1), 3);
      EXPECT_EQ(walkOrder(l.list), l.pointers(expected)) << "circular " << circular << " after " << after;
    }
  }
}

/* Every item of a list of four moved after every item, and to the front. */
TEST(OldList, MoveEveryItemEverywhere) {
  for (bool circular : {false, true}) {
    for (int item = 0; item < 4; item++) {
      for (int after = -1; after < 4; after++) {
        RecList l(4, circular);
        // For example, item 0 moved after 2 expects {1, 2, 0, 3}.
        l.list.Move(l.at(item), l.at(after));
        std::list<int> expected = {0, 1, 2, 3};
        if (after != item) {
          expected.remove(item);
          expected.insert(after < 0 ? expected.begin() : std::next(std::find(expected.begin(), expected.end(), after)),
                          item);
        }
        EXPECT_EQ(walkOrder(l.list), l.pointers(expected))
            << "circular " << circular << " item " << item << " after " << after;
      }
    }
  }
}

TEST(OldList, MoveNullDoesNothing) {
  RecList l(2, false);
  l.list.Move(nullptr, l.at(0));
  EXPECT_EQ(walkOrder(l.list), l.pointers({0, 1}));
}

/* Swaps of every pair in lists of one to four items: adjacent both ways, first, last, rings. */
TEST(OldList, SwapEveryPair) {
  for (bool circular : {false, true}) {
    for (int n = 1; n <= 4; n++) {
      for (int a = 0; a < n; a++) {
        for (int b = 0; b < n; b++) {
          RecList l(n, circular);
          // Covers a == b, and adjacent pairs in both orders. For example, n = 4 with a = 1 and b
          // = 2 expects {0, 2, 1, 3}.
          l.list.Swap(l.at(a), l.at(b));
          std::vector<int> expected(n);
          for (int i = 0; i < n; i++) expected[i] = i;
          std::swap(expected[a], expected[b]);
          std::list<int> expectedList(expected.begin(), expected.end());
          EXPECT_EQ(walkOrder(l.list), l.pointers(expectedList))
              << "circular " << circular << " n " << n << " swap " << a << " " << b;
        }
      }
    }
  }
}

TEST(OldList, SwapWithNullDoesNothing) {
  RecList l(2, false);
  l.list.Swap(l.at(0), nullptr);
  l.list.Swap(nullptr, l.at(1));
  EXPECT_EQ(walkOrder(l.list), l.pointers({0, 1}));
}

/* Records from the allocator, counted through its pool statistics. */
struct AllocatedList {
  OldList list = {};
  std::vector<Rec *> recs;
  // Stays -1 until the first record's pool is looked up.
  int pool = -1;

  AllocatedList(int n, bool circular) {
    list.offset = recOffset;
    list.circ = circular;
    for (int i = 0; i < n; i++) {
      // guard is not set here; these tests never check it.
      Rec * rec = static_cast<Rec *>(eSystem_New0(sizeof(Rec)));
      rec->key = i;
      recs.push_back(rec);
      list.Add(rec);
    }
    // Reads recs[0], so n must be at least one. The block counts in these tests assume every
    // record comes from this pool.
    pool = eSystem_GetPoolIndex(recs[0]);
  }
  // Gives -1 when no pool was found, so any count comparison fails.
  int blocksInUse() const { return pool >= 0 ? eSystem_GetPool(pool)->numBlocks : -1; }
};

// Global state shared by tests; each test that uses it clears it first.
std::vector<int> seenKeys;
void recordKey(void * item) { seenKeys.push_back(static_cast<Rec *>(item)->key); }

TEST(OldList, FreeOnCircularListFreesEachItemOnce) {
  AllocatedList l(3, true);
  ASSERT_GE(l.pool, 0);
  int before = l.blocksInUse();
  seenKeys.clear();
  // Free hands each item to recordKey, then frees it. A ring must be visited exactly once: three
  // keys and three blocks fewer.
  l.list.Free(recordKey);
  EXPECT_EQ(seenKeys, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(l.blocksInUse(), before - 3);
  EXPECT_EQ(l.list.first, nullptr);
  EXPECT_EQ(l.list.last, nullptr);
  EXPECT_EQ(l.list.count, 0);
  // Free resets first, last and count but keeps offset and circ, unlike Clear below.
  EXPECT_EQ(l.list.offset, recOffset);
  EXPECT_EQ(l.list.circ, 1u);
}

TEST(OldList, RemoveAllHandsItemsOverAndLeavesTheirLinks) {
  RecList l(3, true);
  seenKeys.clear();
  // RemoveAll hands each item over without freeing it (these records sit in a vector) and empties
  // the list. The items' own links are left as they were, so recs[2].next still closes the old
  // ring.
  l.list.RemoveAll(recordKey);
  EXPECT_EQ(seenKeys, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(l.list.count, 0);
  EXPECT_EQ(l.list.first, nullptr);
  EXPECT_EQ(l.recs[2].next, &l.recs[0]);
  l.list.RemoveAll(nullptr); /* empty list, no function */
}

TEST(OldList, DeleteUnlinksAndFrees) {
  AllocatedList l(3, false);
  int before = l.blocksInUse();
  // The middle record is unlinked and freed, and its neighbours are joined.
  l.list.Delete(l.recs[1]);
  EXPECT_EQ(l.blocksInUse(), before - 1);
  EXPECT_EQ(l.recs[0]->next, l.recs[2]);
  EXPECT_EQ(l.recs[2]->prev, l.recs[0]);
  EXPECT_EQ(l.list.count, 2);
  // Delete(nullptr) has no effect. Free with no function still frees the two remaining records,
  // which brings the count to before - 3.
  l.list.Delete(nullptr);
  l.list.Free(nullptr);
  EXPECT_EQ(l.blocksInUse(), before - 3);
}

TEST(OldList, ClearZeroesOffsetAndCirc) {
  // count 5 with a null first; Clear zeroes count, offset and circ alike.
  OldList list = {nullptr, nullptr, 5, 12, 1};
  list.Clear();
  EXPECT_EQ(list.offset, 0u);
  EXPECT_EQ(list.circ, 0u);
  EXPECT_EQ(list.count, 0);
}

/* alpha, beta, delta as NamedLinks at offset 0, with a nameless item in front. */
struct Names {
  // Each array is exactly the name plus its terminator, for example 5 + 1 = 6 for alpha.
  char alpha[6] = "alpha", beta[5] = "beta", charlie[8] = "charlie", delta[6] = "delta", zulu[5] = "zulu";
  int data[4] = {0, 1, 2, 3};
  // The fields are prev, next, name, data. The nameless first link sits ahead of every name, and
  // the data ints are what FindNamedLink returns.
  NamedLink links[4] = {{nullptr, nullptr, nullptr, &data[0]},
                        {nullptr, nullptr, alpha, &data[1]},
                        {nullptr, nullptr, beta, &data[2]},
                        {nullptr, nullptr, delta, &data[3]}};
  OldList list = {};
  // Added in name order, so the list is already sorted, as FindName and PlaceName here require.
  Names() {
    for (NamedLink & link : links) list.Add(&link);
  }
};

TEST(OldList, FindNameInSortedList) {
  Names n;
  EXPECT_EQ(n.list.FindName("beta", false), &n.links[2]);
  EXPECT_EQ(n.list.FindName("delta", false), &n.links[3]);
  // charlie would fall between beta and delta and zulu past the end; both give null, as do an
  // empty or null name.
  EXPECT_EQ(n.list.FindName("charlie", false), nullptr);
  EXPECT_EQ(n.list.FindName("zulu", false), nullptr);
  EXPECT_EQ(n.list.FindName("", false), nullptr);
  EXPECT_EQ(n.list.FindName(nullptr, false), nullptr);
  // Gives the matching link's data pointer, not the link itself.
  EXPECT_EQ(n.list.FindNamedLink("beta", false), &n.data[2]);
  EXPECT_EQ(n.list.FindNamedLink("charlie", false), nullptr);
}

TEST(OldList, PlaceNameAndAddName) {
  Names n;
  // Starts at an unrelated address to show PlaceName overwrites it.
  void * place = &n;
  // PlaceName gives the item a name would follow. zulu gives delta, the last item. beta gives
  // alpha, so an equal name goes before the existing one. A null name gives the nameless front
  // item.
  EXPECT_TRUE(n.list.PlaceName("zulu", &place));
  EXPECT_EQ(place, &n.links[3]);
  EXPECT_TRUE(n.list.PlaceName("beta", &place));
  EXPECT_EQ(place, &n.links[1]);
  EXPECT_TRUE(n.list.PlaceName(nullptr, &place));
  EXPECT_EQ(place, &n.links[0]);

  NamedLink charlie = {nullptr, nullptr, n.charlie, nullptr};
  // AddName puts charlie after beta, where PlaceName would put it.
  EXPECT_TRUE(n.list.AddName(&charlie));
  EXPECT_EQ(walkOrder(n.list), (std::vector<void *>{&n.links[0], &n.links[1], &n.links[2], &charlie, &n.links[3]}));
  EXPECT_EQ(n.list.FindName("charlie", false), &charlie);

  NamedLink zulu = {nullptr, nullptr, n.zulu, nullptr};
  n.list.AddName(&zulu);
  EXPECT_EQ(n.list.last, &zulu);
}

TEST(OldList, AddNamePutsEqualNameInFront) {
  char name[] = "same";
  // Fields are prev, next, name. Each equal name goes in front of the earlier ones, so the order
  // is c, b, a.
  NamedItem a = {nullptr, nullptr, name}, b = {nullptr, nullptr, name}, c = {nullptr, nullptr, name};
  OldList list = {};
  list.AddName(&a);
  list.AddName(&b);
  list.AddName(&c);
  EXPECT_EQ(walkOrder(list), (std::vector<void *>{&c, &b, &a}));
}

TEST(OldList, PlaceNameAtFrontOfRingIsNull) {
  char b[] = "b", c[] = "c", a[] = "a";
  NamedItem items[2] = {{nullptr, nullptr, b}, {nullptr, nullptr, c}};
  OldList list = {nullptr, nullptr, 0, 0, 1};
  list.Add(&items[0]);
  list.Add(&items[1]);
  NamedItem front = {nullptr, nullptr, a};
  // a sorts before every item, so it becomes first of the ring.
  list.AddName(&front);
  EXPECT_EQ(list.first, &front);
  EXPECT_EQ(walkOrder(list), (std::vector<void *>{&front, &items[0], &items[1]}));
  char d[] = "d";
  // d sorts after every item; in a ring the search must end after one lap and give null.
  EXPECT_EQ(list.FindName(d, false), nullptr); /* one lap, then stop */
}

TEST(OldList, FindLinkByData) {
  int x = 0, y = 0, z = 0;
  // FindLink matches on the data pointer, not on the link.
  OldLink links[2] = {{nullptr, nullptr, &x}, {nullptr, nullptr, &y}};
  OldList list = {nullptr, nullptr, 0, 0, 1};
  list.Add(&links[0]);
  list.Add(&links[1]);
  EXPECT_EQ(list.FindLink(&y), &links[1]);
  EXPECT_EQ(list.FindLink(&z), nullptr);
}

// Keys stay between 0 and 4, so the subtraction cannot overflow. The third argument is the value
// passed to Sort.
int compareKeys(void * a, void * b, void *) { return static_cast<Rec *>(a)->key - static_cast<Rec *>(b)->key; }

TEST(OldList, SortIsStable) {
  RecList l(4, false);
  // Stable order by key: rec1 (1), rec3 (1), rec2 (2), rec0 (3).
  int keys[] = {3, 1, 2, 1};
  for (int i = 0; i < 4; i++) l.recs[i].key = keys[i];
  l.list.Sort(compareKeys, nullptr);
  EXPECT_EQ(walkOrder(l.list), l.pointers({1, 3, 2, 0}));
  EXPECT_EQ(l.list.offset, recOffset);
}

TEST(OldList, SortOfOneItemLeavesItAlone) {
  RecList l(1, true);
  l.list.Sort(compareKeys, nullptr);
  EXPECT_EQ(l.recs[0].next, &l.recs[0]);
  EXPECT_EQ(walkOrder(l.list), l.pointers({0}));
}

/* Random keys with many repeats against std::stable_sort, linear and circular. */
TEST(OldList, SortMatchesStableSort) {
  std::mt19937 random(7);
  for (bool circular : {false, true}) {
    // n from 0 includes the empty and one-item lists. Keys modulo 5 force many ties, so any
    // instability shows up.
    for (int n = 0; n <= 33; n++) {
      RecList l(n, circular);
      for (Rec & rec : l.recs) rec.key = random() % 5;
      std::vector<int> expected(n);
      for (int i = 0; i < n; i++) expected[i] = i;
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return l.recs[a].key < l.recs[b].key; });
      l.list.Sort(compareKeys, nullptr);
      std::list<int> expectedList(expected.begin(), expected.end());
      EXPECT_EQ(walkOrder(l.list), l.pointers(expectedList)) << "n " << n << " circular " << circular;
      // Sort keeps the list linear or circular as it was.
      EXPECT_EQ(l.list.circ, circular ? 1u : 0u);
      for (Rec & rec : l.recs) EXPECT_EQ(rec.guard, guardValue);
    }
  }
}

/* Items for Copy: links at the start, a payload after them. */
struct Payload {
  // Links at offset 0 match the offset Copy gives the new list.
  Payload * prev;
  Payload * next;
  int value;
  char text[12];
};

int copiesMade;
// Copy calls this with the new block first and the source second. The payload is already in the
// new block when it runs, as the value check shows.
void countCopy(void * dest, void * src) {
  copiesMade++;
  EXPECT_EQ(static_cast<Payload *>(dest)->value, static_cast<Payload *>(src)->value);
}

TEST(OldList, CopyMakesZeroFilledBlocksWithPayload) {
  for (bool circular : {false, true}) {
    Payload items[3] = {
        {nullptr, nullptr, 10, "ten"}, {nullptr, nullptr, 20, "twenty"}, {nullptr, nullptr, 30, "thirty"}};
    OldList src = {nullptr, nullptr, 0, 0, circular};
    for (Payload & item : items) src.Add(&item);
    // Starts at offset 4 with circ 1. Copy resets both to 0 whether or not the source is circular.
    OldList copy = {nullptr, nullptr, 0, 4, 1};
    copiesMade = 0;
    copy.Copy(src, sizeof(Payload), countCopy);
    EXPECT_EQ(copiesMade, 3);
    EXPECT_EQ(copy.offset, 0u);
    EXPECT_EQ(copy.circ, 0u);
    std::vector<void *> order = walkOrder(copy);
    ASSERT_EQ(order.size(), 3u);
    for (int i = 0; i < 3; i++) {
      Payload * made = static_cast<Payload *>(order[i]);
      // Each copy is a new block, not one of the originals.
      EXPECT_NE(made, &items[i]);
      EXPECT_EQ(made->value, items[i].value);
      EXPECT_STREQ(made->text, items[i].text);
    }
    // Releases the blocks Copy allocated.
    copy.Free(nullptr);
  }
}

TEST(OldList, ItemCopyTakesOnlyBytesAfterLinks) {
  // Non-null link values are never followed; they only show whether the links get copied.
  Payload src = {reinterpret_cast<Payload *>(1), reinterpret_cast<Payload *>(2), 5, "five"};
  Payload dest = {nullptr, nullptr, 0, ""};
  // With the whole struct's size, only bytes after the link pair are copied, so dest keeps null
  // links.
  reinterpret_cast<Item *>(&dest)->Copy(reinterpret_cast<Item *>(&src), sizeof(Payload));
  EXPECT_EQ(dest.prev, nullptr);
  EXPECT_EQ(dest.next, nullptr);
  EXPECT_EQ(dest.value, 5);
  EXPECT_STREQ(dest.text, "five");
  Payload untouched = {nullptr, nullptr, 0, ""};
  // A size of exactly linkPairSize leaves nothing after the links to copy, so value stays 0.
  reinterpret_cast<Item *>(&untouched)->Copy(reinterpret_cast<Item *>(&src), static_cast<int>(linkPairSize));
  EXPECT_EQ(untouched.value, 0);
}

TEST(OldList, OldLinkFreeReleasesData) {
  OldLink link = {nullptr, nullptr, eSystem_New(16)};
  int pool = eSystem_GetPoolIndex(link.data);
  ASSERT_GE(pool, 0);
  int before = eSystem_GetPool(pool)->numBlocks;
  // Free releases data's block and nulls data; the pool then counts one block fewer.
  link.Free();
  EXPECT_EQ(link.data, nullptr);
  EXPECT_EQ(eSystem_GetPool(pool)->numBlocks, before - 1);
}

}  // namespace
