/* Map: nodes addressed by key with private key copies, key order, Find by value, Add of caller
   nodes, what Remove, Delete, Free and SetData release, copying from maps and other containers,
   the MapIterator, the serialised form and its reading back, and randomised runs against std::map
   with text and number keys and a leak check. */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "object/containers/map.h"
#include "object/text/stringUtilities.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

const char * const textToInt = "zovra::com::Map<String, int>";
const char * const textToText = "zovra::com::Map<String, String>";
const char * const intToInt = "zovra::com::Map<int, int>";

class MapTest : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    ASSERT_NE(Map::_class, nullptr);
  }

  static IteratorPointer * Entry(Instance * map, const char * key, bool create = false) {
    return Container::GetAtPosition(map, Slot(key), create);
  }
  static void Put(Instance * map, const char * key, ElementSlot value) {
    Container::SetData(map, Entry(map, key, true), value);
  }
  static const char * KeyText(Instance * map, IteratorPointer * node) { return TextAt(Map_GetKey(map, node)); }

  /* The entries in walking order as "key=value" with int values. */
  static std::vector<std::string> Entries(Instance * map) {
    std::vector<std::string> entries;
    for (IteratorPointer * i = Container::GetFirst(map); i; i = Container::GetNext(map, i))
      entries.push_back(std::string(KeyText(map, i)) + "=" + std::to_string((int)Container::GetData(map, i)));
    return entries;
  }
};

TEST_F(MapTest, GetAtPositionCreatesANodeWithItsOwnKeyCopy) {
  Instance * map = Make(textToInt);
  char key[] = "a";
  IteratorPointer * node = Entry(map, key, true);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(KeyText(map, node), key);
  key[0] = 'z';
  EXPECT_STREQ(KeyText(map, node), "a");
  EXPECT_EQ(Container::GetData(map, node), 0u);
  EXPECT_EQ(Entry(map, "a"), node);
  EXPECT_EQ(Entry(map, "A"), node); /* String keys ignore case */
  EXPECT_EQ(Entry(map, "b"), nullptr);
  EXPECT_EQ(Container::GetCount(map), 1);
  eInstance_DecRef(map);
}

TEST_F(MapTest, WalksInKeyOrderAndFindsByValue) {
  Instance * map = Make(textToInt);
  Put(map, "b", 2);
  Put(map, "a", 1);
  Put(map, "c", 2);
  EXPECT_EQ(Entries(map), (std::vector<std::string>{"a=1", "b=2", "c=2"}));
  EXPECT_EQ(Container::Find(map, 2), Entry(map, "b")); /* the first equal value in key order */
  EXPECT_EQ(Container::Find(map, 7), nullptr);

  Iterator it{map, nullptr};
  ASSERT_TRUE(it.Next());
  Instance * iterator = reinterpret_cast<Instance *>(&it);
  EXPECT_STREQ(TextAt(MapIteratorClass::key.Get(iterator)), "a");
  EXPECT_EQ(MapIteratorClass::value.Get(iterator), 1u);
  MapIteratorClass::value.Set(iterator, 9);
  EXPECT_EQ(Container::GetData(map, Entry(map, "a")), 9u);
  EXPECT_EQ(MapIteratorClass::map.Get(iterator), map);
  eInstance_DecRef(map);
}

TEST_F(MapTest, AddLinksACallerNodeWithAKeyCopyOrFreesItForAPresentKey) {
  Find(textToInt);
  const int before = LivePooledBlocks();
  Instance * map = Make(textToInt);
  Put(map, "a", 1);
  auto newNode = [](const char * key, int value) {
    AVLNode * node = static_cast<AVLNode *>(eSystem_New0(avlKeyOffset + 16));
    node->key = Slot(key);
    MapNodeClass::value.Set(reinterpret_cast<Instance *>(node), (uint32_t)value);
    return node;
  };
  EXPECT_EQ(Container::Add(map, Slot(newNode("A", 5))), nullptr); /* present: the node is freed */
  const char * given = "b";
  AVLNode * b = newNode(given, 2);
  EXPECT_EQ(Container::Add(map, Slot(b)), reinterpret_cast<IteratorPointer *>(b));
  EXPECT_NE(TextAt(b->key), given); /* the node holds a copy now */
  EXPECT_STREQ(TextAt(b->key), "b");
  EXPECT_EQ(Entries(map), (std::vector<std::string>{"a=1", "b=2"}));
  eInstance_DecRef(map); /* frees nodes and key copies */
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* Remove and RemoveAll free keys and nodes, never values; Delete and Free free values too. */
TEST_F(MapTest, WhatRemoveDeleteAndFreeRelease) {
  Class * box =
      eSystem_RegisterClass(normalClass, "demo::Box", nullptr, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(box, nullptr);
  Find("zovra::com::Map<String, demo::Box>");
  const int before = LivePooledBlocks();
  Instance * map = Make("zovra::com::Map<String, demo::Box>");
  Instance * kept = eInstance_New(box);
  eInstance_IncRef(kept);
  Put(map, "kept", Slot(kept));
  Container::Remove(map, Entry(map, "kept"));
  EXPECT_EQ(kept->_refCount, 1); /* the value keeps its reference */
  EXPECT_EQ(Container::GetCount(map), 0);

  Instance * released = eInstance_New(box);
  eInstance_IncRef(released);
  Put(map, "one", Slot(released));
  Put(map, "two", Slot(kept));
  eInstance_IncRef(kept);
  Container::Delete(map, Entry(map, "one")); /* the map's reference to `released` goes */
  Container::Free(map);
  EXPECT_EQ(kept->_refCount, 1);
  eInstance_DecRef(kept);
  eInstance_DecRef(map);
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* The ownership rule of SetData: a map owns its texts, so a replaced text is released (and the
   same text stored again is not); Free releases the last ones. */
TEST_F(MapTest, ReplacingATextValueReleasesTheOldText) {
  Find(textToText);
  const int before = LivePooledBlocks();
  Instance * map = Make(textToText);
  IteratorPointer * node = Entry(map, "k", true);
  Container::SetData(map, node, Slot(CopyString("first")));
  Container::SetData(map, node, Slot(CopyString("second")));
  Container::SetData(map, node, Container::GetData(map, node));
  EXPECT_STREQ(TextAt(Container::GetData(map, node)), "second");
  Container::Free(map);
  eInstance_DecRef(map);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(MapTest, CopyAndMapSrcTakeEveryEntryOfAMapAndNothingElse) {
  Find(textToText);
  Find(textToInt);
  Find("zovra::com::Array<int>");
  const int before = LivePooledBlocks();
  Instance * source = Make(textToText);
  Put(source, "y", Slot(CopyString("why")));
  Put(source, "x", Slot(CopyString("ex")));

  Instance * viaProperty = Make(textToText);
  Put(viaProperty, "old", Slot(CopyString("gone")));
  Container::Free(viaProperty); /* RemoveAll would leave "gone" to us */
  Put(viaProperty, "stale", 0);
  Map::mapSrc.Set(viaProperty, source);
  Instance * viaCopy = Make(textToText);
  Container::Copy(viaCopy, source);
  Instance * viaOnCopy = nullptr;
  CallOnCopy(source->_class, &viaOnCopy, source);
  ASSERT_NE(viaOnCopy, nullptr);
  eInstance_IncRef(viaOnCopy);

  for (Instance * copy : {viaProperty, viaCopy, viaOnCopy}) {
    std::vector<std::string> entries;
    for (IteratorPointer * i = Container::GetFirst(copy); i; i = Container::GetNext(copy, i))
      entries.push_back(std::string(KeyText(copy, i)) + "=" + TextAt(Container::GetData(copy, i)));
    EXPECT_EQ(entries, (std::vector<std::string>{"x=ex", "y=why"}));
    /* each map holds texts of its own */
    EXPECT_NE(Container::GetData(copy, Entry(copy, "x")), Container::GetData(source, Entry(source, "x")));
  }

  for (Instance * map : {source, viaProperty, viaCopy, viaOnCopy}) {
    Container::Free(map);
    eInstance_DecRef(map);
  }

  Instance * numbers = Make("zovra::com::Array<int>");
  AddAll(numbers, {1, 2});
  Instance * target = Make(textToInt);
  Put(target, "k", 1);
  Map::mapSrc.Set(target, numbers); /* not a map: this map ends empty */
  EXPECT_EQ(Container::GetCount(target), 0);
  eInstance_DecRef(target);
  eInstance_DecRef(numbers);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(MapTest, SerialisesEntriesInKeyOrderAndReadsThemBack) {
  Find(textToInt);
  const int before = LivePooledBlocks();
  Instance * map = Make(textToInt);
  Put(map, "b", 2);
  Put(map, "a", 1);
  const std::vector<uint8_t> expected{0, 0, 0, 2, 'a', 0, 0, 0, 0, 1, 'b', 0, 0, 0, 0, 2};
  EXPECT_EQ(Serialize(map->_class, map), expected);
  Instance * empty = Make(textToInt);
  EXPECT_EQ(Serialize(map->_class, empty), (std::vector<uint8_t>{0, 0, 0, 0}));
  eInstance_DecRef(empty);

  Instance * read = Unserialize(map->_class, expected);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->_class, map->_class);
  EXPECT_EQ(read->_refCount, 0);
  EXPECT_EQ(Entries(read), Entries(map));
  eInstance_IncRef(read);
  eInstance_DecRef(read);
  eInstance_DecRef(map);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(MapTest, TextValuesSerialiseAsTextsAndNullsAsASingleNul) {
  Find("zovra::com::Map<int, String>");
  const int before = LivePooledBlocks();
  Instance * map = Make("zovra::com::Map<int, String>");
  Container::SetData(map, Container::GetAtPosition(map, 7, true), Slot(CopyString("hi")));
  Container::GetAtPosition(map, 3, true); /* value null */
  const std::vector<uint8_t> expected{0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 7, 'h', 'i', 0};
  EXPECT_EQ(Serialize(map->_class, map), expected);
  Instance * read = Unserialize(map->_class, expected);
  ASSERT_NE(read, nullptr);
  /* A null text and an empty one have the same form: it reads back as an empty text. */
  EXPECT_STREQ(TextAt(Container::GetData(read, Container::GetAtPosition(read, 3, false))), "");
  EXPECT_STREQ(TextAt(Container::GetData(read, Container::GetAtPosition(read, 7, false))), "hi");
  for (Instance * m : {map, read}) {
    Container::Free(m);
    eInstance_Delete(m);
  }
  EXPECT_EQ(LivePooledBlocks(), before);
}

struct Point3 {
  int x, y, z;
};

/* A struct value stands inline in its node: GetData gives its address there, SetData copies it, and
   Add of a caller's node sets the entry while the caller keeps the node. */
TEST_F(MapTest, StructValuesStandInlineInTheirNodes) {
  Class * point = eSystem_RegisterClass(structClass, "demo::Point3", nullptr, sizeof(Point3), 0, nullptr, nullptr, app,
                                        publicAccess, publicAccess);
  ASSERT_NE(point, nullptr);
  for (const char * name : {"x", "y", "z"}) eClass_AddDataMember(point, name, "int", 4, 4, publicAccess);
  Find("zovra::com::Map<int, demo::Point3>");
  const int before = LivePooledBlocks();
  Instance * map = Make("zovra::com::Map<int, demo::Point3>");
  Point3 p{1, 2, 3};
  IteratorPointer * node = Container::GetAtPosition(map, 5, true);
  EXPECT_TRUE(Container::SetData(map, node, Slot(&p)));
  p.x = 99;
  const Point3 * stored = static_cast<const Point3 *>(Element_Pointer(Container::GetData(map, node)));
  EXPECT_EQ(reinterpret_cast<const byte *>(stored), reinterpret_cast<byte *>(node) + avlKeyOffset + 8);
  EXPECT_EQ(stored->x, 1);
  EXPECT_EQ(stored->z, 3);

  AVLNode * given = static_cast<AVLNode *>(eSystem_New0(avlKeyOffset + 8 + 16));
  given->key = 7;
  *reinterpret_cast<Point3 *>(reinterpret_cast<byte *>(given) + avlKeyOffset + 8) = Point3{4, 5, 6};
  EXPECT_EQ(Container::Add(map, Slot(given)), reinterpret_cast<IteratorPointer *>(given));
  EXPECT_EQ(given->parent, nullptr); /* not linked: the entry was set from it */
  eSystem_Delete(given);
  const Point3 * added =
      static_cast<const Point3 *>(Element_Pointer(Container::GetData(map, Container::GetAtPosition(map, 7, false))));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->y, 5);
  eInstance_DecRef(map);
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* Random operations on a Map<String, int> and on std::map with lower-case keys (String keys ignore
   case), compared after each step; mapSrc and Copy compared at the end; nothing left allocated. */
TEST_F(MapTest, RandomOperationsWithTextKeysMatchStdMap) {
  Find(textToInt);
  const int before = LivePooledBlocks();
  std::mt19937 random(1156);
  Instance * map = Make(textToInt);
  std::map<std::string, int> oracle;
  for (int step = 0; step < 2000; step++) {
    std::string key(1 + random() % 3, 'a');
    for (char & c : key) c = (char)('a' + random() % 4);
    const int value = (int)(random() % 1000);
    switch (random() % 5) {
    case 0:
    case 1:
      Put(map, key.c_str(), (uint32_t)value);
      oracle[key] = value;
      break;
    case 2: {
      IteratorPointer * node = Entry(map, key.c_str());
      ASSERT_EQ(node != nullptr, oracle.count(key) == 1);
      if (node) {
        EXPECT_EQ((int)Container::GetData(map, node), oracle[key]);
      }
      break;
    }
    case 3:
      Container::Remove(map, Entry(map, key.c_str()));
      oracle.erase(key);
      break;
    case 4: {
      IteratorPointer * found = Container::Find(map, (uint32_t)value);
      auto expected = oracle.end();
      for (auto i = oracle.begin(); i != oracle.end(); ++i)
        if (i->second == value) {
          expected = i;
          break;
        }
      ASSERT_EQ(found != nullptr, expected != oracle.end());
      if (found) {
        EXPECT_EQ(KeyText(map, found), expected->first);
      }
      break;
    }
    }
    std::vector<std::string> expected;
    for (const auto & [k, v] : oracle) expected.push_back(k + "=" + std::to_string(v));
    ASSERT_EQ(Entries(map), expected) << "step " << step;
  }
  Instance * copy = Make(textToInt);
  Map::mapSrc.Set(copy, map);
  EXPECT_EQ(Entries(copy), Entries(map));
  Instance * again = Make(textToInt);
  Container::Copy(again, copy);
  EXPECT_EQ(Entries(again), Entries(map));
  for (Instance * m : {map, copy, again}) eInstance_DecRef(m);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(MapTest, RandomOperationsWithNumberKeysMatchStdMap) {
  Find(intToInt);
  const int before = LivePooledBlocks();
  std::mt19937 random(9156);
  Instance * map = Make(intToInt);
  std::map<int, int> oracle;
  for (int step = 0; step < 3000; step++) {
    const int key = (int)(random() % 300) - 150;
    const ElementSlot slot = (uint32_t)key;
    switch (random() % 4) {
    case 0:
    case 1:
      Container::SetData(map, Container::GetAtPosition(map, slot, true), (uint32_t)step);
      oracle[key] = step;
      break;
    case 2:
      Container::Delete(map, Container::GetAtPosition(map, slot, false));
      oracle.erase(key);
      break;
    case 3: ASSERT_EQ(Container::GetAtPosition(map, slot, false) != nullptr, oracle.count(key) == 1); break;
    }
  }
  std::vector<std::pair<int, int>> entries, expected(oracle.begin(), oracle.end());
  for (IteratorPointer * i = Container::GetFirst(map); i; i = Container::GetNext(map, i))
    entries.emplace_back((int)Map_GetKey(map, i), (int)Container::GetData(map, i));
  EXPECT_EQ(entries, expected);
  Instance * read = Unserialize(map->_class, Serialize(map->_class, map));
  ASSERT_NE(read, nullptr);
  eInstance_IncRef(read);
  EXPECT_EQ(Values(read), Values(map));
  EXPECT_EQ(Container::GetCount(read), (int)oracle.size());
  Container::Free(map);
  EXPECT_EQ(Container::GetCount(map), 0);
  eInstance_DecRef(map);
  eInstance_DecRef(read);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace

/* A map's text form lists its values alone, which cannot make entries: reading it is refused with
   nothing made, whatever the text. */
TEST_F(MapTest, TextIsNotReadBackIntoAMap) {
  Class * map = Find(intToInt);
  const int live = LivePooledBlocks();
  for (const char * text : {"1, 2", "1", "{ 1, 2 }", "root = 5", "count = 3"}) {
    Instance * read = nullptr;
    EXPECT_FALSE(CallOnGetDataFromString(map, &read, text)) << text;
    EXPECT_EQ(read, nullptr) << text;
    EXPECT_EQ(LivePooledBlocks(), live) << text;
  }
}
