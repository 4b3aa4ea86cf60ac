/* Reading outside bytes from a channel: the small inputs that once ran for minutes, took gigabytes,
   leaked or grew the registry for good, each read as the type that suffered from it. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/containers/avlTree.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "object/modules/objectSystemModule.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

using Bytes = std::vector<uint8_t>;

/* {int; Twin left, right}: a class holding two objects of its own class. */
struct Twin : RuntimeClass<Twin> {
  static constexpr ClassDeclaration declaration{"test::Twin", "", normalClass};
  struct Data {
    int value;
    Instance * left;
    Instance * right;
  };
  /* Releases the objects it holds, as a class that owns its members does. */
  static void Destruct(Instance * self) {
    for (Instance * child : {Of(self)->left, Of(self)->right})
      if (child) eInstance_DecRef(child);
  }
  static void Describe(ClassBuilder<Twin> & c) {
    c.Member("value", "int", &Data::value);
    c.Member("left", "test::Twin", &Data::left);
    c.Member("right", "test::Twin", &Data::right);
  }
};

class ChannelReadTest : public ContainerFixture {
 protected:
  void SetUp() override { ContainerFixture::SetUp(); }

  /* A container read and released again: its element count, or -1 for none read. */
  int ReadAndRelease(Class * c, const Bytes & bytes) {
    Instance * read = Unserialize(c, bytes);
    if (!read) return -1;
    const int count = Container::GetCount(read);
    Container::Free(read);
    eInstance_Delete(read);
    return count;
  }

  Instance * Channel(const Bytes & bytes) {
    Instance * channel = SerialBuffer::New();
    eInstance_IncRef(channel);
    if (!bytes.empty()) SerialBuffer_WriteData(channel, bytes.data(), (uint)bytes.size());
    return channel;
  }
};

/* A count read drives no loop past the data there: each input reads at once into at most as many
   elements as its bytes hold, and leaves nothing behind. */
TEST_F(ChannelReadTest, CountsStopWhereTheChannelRunsDry) {
  const char * const containers[] = {
      "zovra::com::Array<int>",
      "zovra::com::List<int>",
      "zovra::com::AVLTree<int>",
      "zovra::com::Map<int, int>",
      "zovra::com::Array<String>",
      "zovra::com::List<String>",
      "zovra::com::Map<String, zovra::com::Array<int>>",
      "zovra::com::Array<zovra::com::List<int>>",
  };
  const Bytes inputs[] = {
      {0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0x00, 0x61, 0x00},
      {0x30, 0x00, 0x00, 0x00},
      {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 2},
      {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 'b'},
  };
  for (const char * name : containers) {
    Class * c = Find(name);
    ASSERT_NE(c, nullptr) << name;
    const int live = LivePooledBlocks();
    for (const Bytes & input : inputs) {
      /* Every element takes one byte at least. */
      const int count = ReadAndRelease(c, input);
      EXPECT_GE(count, 0) << name;
      EXPECT_LE(count, (int)input.size() - 4) << name << " from " << input.size() << " bytes";
    }
    EXPECT_EQ(LivePooledBlocks(), live) << name;
  }
}

/* What a container writes still reads back whole, with the bytes after it left in place. */
TEST_F(ChannelReadTest, WrittenContainersReadBackWhole) {
  Instance * list = Make("zovra::com::List<int>");
  AddAll(list, {5, 6, 7});
  Bytes bytes = Serialize(list->_class, list);
  bytes.insert(bytes.end(), {0xAB, 0xCD});
  Instance * channel = Channel(bytes);
  Instance * read = nullptr;
  CallOnUnserialize(list->_class, &read, channel);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Values(read), (std::vector<ElementSlot>{5, 6, 7}));
  EXPECT_EQ(SerialBuffer::size.Get(channel), 2u);
  eInstance_Delete(read);
  eInstance_DecRef(channel);
  eInstance_DecRef(list);
}

/* A missing object member is one byte and ends the walk there; reading from an empty channel makes
   one object. */
TEST_F(ChannelReadTest, MissingObjectMembersEndTheWalk) {
  ASSERT_NE(RegisterRuntimeClass<Twin>(app), nullptr);
  const int live = LivePooledBlocks();
  Instance * twin = Twin::New();
  eInstance_IncRef(twin);
  Twin::Of(twin)->value = 1;
  Instance * left = Twin::New();
  eInstance_IncRef(left);
  Twin::Of(left)->value = 2;
  Twin::Of(twin)->left = left;
  const Bytes wire = Serialize(Twin::_class, twin);
  EXPECT_EQ(wire, (Bytes{0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0}));

  Instance * back = Unserialize(Twin::_class, wire);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Twin::Of(back)->value, 1);
  ASSERT_NE(Twin::Of(back)->left, nullptr);
  EXPECT_EQ(Twin::Of(Twin::Of(back)->left)->value, 2);
  EXPECT_EQ(Twin::Of(Twin::Of(back)->left)->left, nullptr);
  EXPECT_EQ(Twin::Of(back)->right, nullptr);
  EXPECT_EQ(Serialize(Twin::_class, back), wire);
  eInstance_DecRef(back);

  const int instances = Twin::_class->count;
  Instance * empty = Unserialize(Twin::_class, {});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Twin::_class->count, instances + 1);
  EXPECT_EQ(Twin::Of(empty)->left, nullptr);
  eInstance_DecRef(empty);
  eInstance_DecRef(twin);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* An object that holds itself twice is written within the walk's bounds, and read back alike. */
TEST_F(ChannelReadTest, CyclesEndWithinTheWalkBudget) {
  ASSERT_NE(RegisterRuntimeClass<Twin>(app), nullptr);
  Instance * twin = Twin::New();
  Twin::Of(twin)->value = 9;
  Twin::Of(twin)->left = Twin::Of(twin)->right = twin;
  const Bytes wire = Serialize(Twin::_class, twin);
  EXPECT_LT(wire.size(), 4u << 20);
  Twin::Of(twin)->left = Twin::Of(twin)->right = nullptr;
  eInstance_Delete(twin);

  const int live = LivePooledBlocks();
  Instance * channel = Channel(wire);
  Instance * back = nullptr;
  CallOnUnserialize(Twin::_class, &back, channel);
  EXPECT_EQ(SerialBuffer::size.Get(channel), 0u); /* reader and writer stop at the same place */
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Serialize(Twin::_class, back), wire);
  eInstance_DecRef(back);
  eInstance_DecRef(channel);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* Tree nodes are written as their keys: their links are the tree's. Read back, they make a new
   tree, not the links the bytes name. */
TEST_F(ChannelReadTest, TreeNodesTravelWithoutTheirLinks) {
  Class * c = Find("zovra::com::CustomAVLTree<zovra::com::AVLNode<int>, KT = int>");
  ASSERT_NE(c, nullptr);
  Class * nodeClass = Find("zovra::com::AVLNode<int>");
  ASSERT_NE(nodeClass, nullptr);
  const int live = LivePooledBlocks();
  Instance * tree = Make("zovra::com::CustomAVLTree<zovra::com::AVLNode<int>, KT = int>");
  for (uint32_t key : {20u, 10u, 30u}) {
    AVLNode * node = reinterpret_cast<AVLNode *>(eInstance_New(nodeClass));
    node->key = key;
    Container::Add(tree, Slot(node));
  }
  const Bytes wire = Serialize(c, tree);
  EXPECT_EQ(wire, (Bytes{0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30}));
  Instance * back = Unserialize(c, wire);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Serialize(c, back), wire);
  for (Instance * t : {back, tree}) {
    Container::Free(t);
    eInstance_Delete(t);
  }
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(ChannelReadTest, RepeatedMapKeyReleasesTheValueItReplaces) {
  Class * c = Find("zovra::com::Map<int, zovra::com::Array<int>>");
  ASSERT_NE(c, nullptr);
  const int live = LivePooledBlocks();
  const Bytes twice{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadAndRelease(c, twice), 1);
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(ChannelReadTest, TextSetReleasesItsTextsAndKeepsANullInPlace) {
  Class * c = Find("zovra::com::AVLTree<String>");
  ASSERT_NE(c, nullptr);
  const int live = LivePooledBlocks();
  Instance * tree = Make("zovra::com::AVLTree<String>");
  for (const char * text : {"b", "a", "c"}) Container::Add(tree, Slot(CopyString(text)));
  Container::Free(tree);
  eInstance_DecRef(tree);
  EXPECT_EQ(LivePooledBlocks(), live);

  /* OnFree releases them too. */
  tree = Make("zovra::com::AVLTree<String>");
  for (const char * text : {"b", "a", "c"}) Container::Add(tree, Slot(CopyString(text)));
  CallOnFree(c, tree);
  EXPECT_EQ(LivePooledBlocks(), live);

  /* A null text and the empty text share one form: the null one stands where the empty one reads
     back, so the tree reads back to the same bytes. */
  tree = Make("zovra::com::AVLTree<String>");
  for (const char * text : {"b", "a"}) Container::Add(tree, Slot(CopyString(text)));
  Container::Add(tree, Slot(nullptr));
  const Bytes wire = Serialize(c, tree);
  EXPECT_EQ(wire, (Bytes{0, 0, 0, 3, 0, 'a', 0, 'b', 0}));
  Instance * back = Unserialize(c, wire);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Container::GetCount(back), 3);
  EXPECT_EQ(Serialize(c, back), wire);
  Container::Free(back);
  eInstance_Delete(back);
  Container::Free(tree);
  eInstance_DecRef(tree);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* Class values name registered classes; a name read from a channel never registers one, unless
   it is an instantiation of a template with classes that exist. */
TEST_F(ChannelReadTest, ClassNamesFindClassesAndRegisterNothingElse) {
  Module * runtime = eModule_LoadStatic(
      app, "zovra", publicAccess,
      [](Module * module) {
        RegisterObjectSystemModule(module);
        return true;
      },
      nullptr);
  ASSERT_NE(runtime, nullptr);
  Class * classType = Find("zovra::com::Class");
  ASSERT_NE(classType, nullptr);
  auto read = [&](const std::string & name) {
    Bytes bytes(name.begin(), name.end());
    bytes.push_back(0);
    Instance * channel = Channel(bytes);
    Class * found = reinterpret_cast<Class *>(0x1);
    CallOnUnserialize(classType, &found, channel);
    eInstance_DecRef(channel);
    return found;
  };
  EXPECT_EQ(read("int"), Find("int"));
  EXPECT_EQ(read("zovra::com::Array<int>"), Find("zovra::com::Array<int>"));
  Class * nested = read("zovra::com::Array< zovra::com::List<String> >");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->templateClass, Find("zovra::com::Array"));

  const int live = LivePooledBlocks();
  for (int i = 0; i < 5000; i++) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(read("test::NoSuch" + n), nullptr);
    EXPECT_EQ(read("zovra::com::Array<NoSuch" + n + ">"), nullptr);
    EXPECT_EQ(read("NoSuch" + n + "<int>"), nullptr);
    EXPECT_EQ(read("int<" + n + ">"), nullptr);
    EXPECT_EQ(read("zovra::com::Array<" + n + ">"), nullptr);
  }
  std::string deep = "int";
  for (int i = 0; i < 40; i++) deep = "zovra::com::Array<" + deep + ">";
  EXPECT_EQ(read(deep), nullptr);
  for (const char * broken :
       {"zovra::com::Array<int", "zovra::com::Array<>", "zovra::com::Array<int>>", "zovra::com::Array<,>",
        "zovra::com::Array<int, int, int, int, int, int, int, int, int, int, int, int>", "<int>"})
    EXPECT_EQ(read(broken), nullptr) << broken;
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* Storage lent through `buffer` stays its lender's: never written, grown or released. */
TEST_F(ChannelReadTest, LentBufferIsNeverResizedOrReleased) {
  alignas(8) uint8_t lent[8] = {0, 0, 0, 7, 0xEE, 0xEE, 0xEE, 0xEE};
  Instance * buffer = Channel({});
  SerialBuffer::buffer.Set(buffer, lent);
  SerialBuffer::Of(buffer)->count = 4;
  SerialBuffer::Of(buffer)->pos = 0;
  int value = 0;
  CallOnUnserialize(Find("int"), &value, buffer);
  EXPECT_EQ(value, 7);
  const uint8_t more[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(SerialBuffer_WriteData(buffer, more, 6), 0u);
  EXPECT_EQ(lent[4], 0xEE);
  SerialBuffer_Free(buffer); /* lets the block go without releasing it */
  EXPECT_EQ(SerialBuffer::Of(buffer)->_buffer, nullptr);
  EXPECT_EQ(SerialBuffer_WriteData(buffer, more, 6), 6u); /* storage of its own again */
  SerialBuffer_Free(buffer);
  SerialBuffer::buffer.Set(buffer, lent);
  eInstance_DecRef(buffer); /* the destructor leaves the lent block alone too */
  EXPECT_EQ(lent[3], 7);
}

}  // namespace
