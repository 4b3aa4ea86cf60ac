/* The registered classes of the name trees and the intrusive list: their layouts as the registry
 * sees them, their methods called through the class, and the trees' typed serialisation over a
 * real channel. */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "object/containers/binaryTree.h"
#include "object/containers/binaryTreeModule.h"
#include "object/containers/oldList.h"
#include "object/containers/oldListModule.h"
#include "object/serialization/serialization.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the tree and list class tests: each test gets a running runtime and a fresh
// SerialBuffer channel, and checks what serialisation wrote through Written().
class TreeClassesTest : public RegistryFixture {
 protected:
  // The channel is made only after the runtime has started, and TearDown deletes it before the
  // runtime stops, so the channel's whole life falls inside the runtime's.
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    channel = SerialBuffer::New();
    ASSERT_NE(channel, nullptr);
  }
  // Undoes SetUp in reverse order: channel, then runtime, then the base fixture.
  void TearDown() override {
    eInstance_Delete(channel);
    StopRuntime();
    RegistryFixture::TearDown();
  }

  // A missing class records a non-fatal failure that carries the name and returns null, so callers
  // can still ASSERT on the result.
  Class * Find(const char * name) {
    Class * c = eSystem_FindClass(app, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  /* The body of a registered method, as the type the test calls it with. */
  template <typename F>
  F Body(const char * className, const char * method) {
    Class * c = Find(className);
    // When the class is missing, no method lookup is made and the failure below is reported too.
    Method * m = c ? eClass_FindMethod(c, method, app) : nullptr;
    EXPECT_NE(m, nullptr) << className << "::" << method;
    // The caller's F must match the registered body's real signature; the first parameter is the
    // object (tree, list or link). Null on failure lets ASSERT_TRUE stop the test.
    return m ? reinterpret_cast<F>(m->function) : nullptr;
  }

  // Copies the first count bytes written so far; the channel itself is left unchanged, so a
  // following CallOnUnserialize can still read them.
  Bytes Written() {
    SerialBuffer::Data * b = SerialBuffer::Of(channel);
    return Bytes(b->_buffer, b->_buffer + b->count);
  }

  Instance * channel = nullptr;
};

// Only the key is set here. The node belongs to the caller until a tree's Add accepts it; after
// that the tree's Free releases it.
BTNode * NewNode(uintptr_t key) {
  BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
  node->key = key;
  return node;
}

// Each row pairs a registered class with its C++ struct: class type, size and the offset of one
// member, all as the registry reports them.
TEST_F(TreeClassesTest, RecordsAreRegisteredWithTheirCppLayout) {
  struct Case {
    const char * className;
    ClassType type;
    size_t size;
    const char * member;
    size_t offset;
  };
  const Case cases[] = {
      {"zovra::sys::BinaryTree", structClass, sizeof(BinaryTree), "FreeKey", offsetof(BinaryTree, FreeKey)},
      {"zovra::sys::StringBinaryTree", structClass, sizeof(StringBinaryTree), "count", offsetof(BinaryTree, count)},
      {"zovra::sys::BTNode", noHeadClass, sizeof(BTNode), "depth", offsetof(BTNode, depth)},
      {"zovra::sys::StringBTNode", noHeadClass, sizeof(StringBTNode), "right", offsetof(StringBTNode, right)},
      {"zovra::sys::OldList", structClass, sizeof(OldList), "circ", offsetof(OldList, circ)},
      {"zovra::sys::Item", noHeadClass, sizeof(Item), "next", offsetof(Item, next)},
      {"zovra::sys::NamedItem", noHeadClass, sizeof(NamedItem), "name", offsetof(NamedItem, name)},
      {"zovra::sys::OldLink", noHeadClass, sizeof(OldLink), "data", offsetof(OldLink, data)},
      {"zovra::sys::NamedLink", noHeadClass, sizeof(NamedLink), "data", offsetof(NamedLink, data)},
      {"zovra::sys::NamedLink64", noHeadClass, sizeof(NamedLink64), "data", offsetof(NamedLink64, data)},
  };
  for (const Case & c : cases) {
    Class * cls = Find(c.className);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->type, c.type) << c.className;
    /* A noHead class's values are references: its record size is the structure's. */
    EXPECT_EQ(c.type == structClass ? cls->typeSize : cls->structSize, (int)c.size) << c.className;
    unsigned offset = 0;
    // A non-null result means the member was found; offset is filled only through the out
    // parameter.
    EXPECT_NE(eClass_FindDataMemberAndOffset(cls, c.member, &offset, app, nullptr, nullptr), nullptr) << c.className;
    EXPECT_EQ(offset, c.offset) << c.className << "::" << c.member;
  }
  EXPECT_EQ(Find("zovra::sys::StringBinaryTree")->base, Find("zovra::sys::BinaryTree"));
  // strcatf is published as a global function; PublishedStrcatfAppends calls it.
  EXPECT_NE(eSystem_FindFunction(app, "zovra::sys::strcatf"), nullptr);
}

TEST_F(TreeClassesTest, TreeMethodsWorkThroughTheClass) {
  // Bodies are fetched as plain function pointers and called with the tree as their first
  // argument, as the class would call them.
  auto add = Body<bool (*)(BinaryTree *, BTNode *)>("zovra::sys::BinaryTree", "Add");
  auto find = Body<BTNode * (*)(BinaryTree *, uintptr_t)>("zovra::sys::BinaryTree", "Find");
  auto print = Body<char * (*)(BinaryTree *, char *, TreePrintStyle)>("zovra::sys::BinaryTree", "Print");
  auto freeTree = Body<void (*)(BinaryTree *)>("zovra::sys::BinaryTree", "Free");
  ASSERT_TRUE(add && find && print && freeTree);

  BinaryTree tree{};
  for (uintptr_t key : {3, 1, 2}) EXPECT_TRUE(add(&tree, NewNode(key)));
  BTNode * duplicate = NewNode(2);
  // A duplicate key is refused and the node is not taken, so the test deletes it itself; count
  // stays at 3.
  EXPECT_FALSE(add(&tree, duplicate));
  eSystem_Delete(duplicate);
  EXPECT_EQ(tree.count, 3);
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.root->key, 2u);
  // Key 3 is the largest, so Find returns the node that last() gives.
  EXPECT_EQ(find(&tree, 3), tree.last());

  char output[MAX_F_STRING];
  // preOrder gives the root and then its left and right subtrees: 2, 1, 3, each followed by a
  // space.
  EXPECT_STREQ(print(&tree, output, preOrder), "2 1 3 ");
  // A style value outside the known ones makes Print return null.
  EXPECT_EQ(print(&tree, output, (TreePrintStyle)9), nullptr);
  freeTree(&tree);
  EXPECT_EQ(tree.root, nullptr);

  Property * nextProperty = eClass_FindProperty(Find("zovra::sys::BTNode"), "next", app);
  ASSERT_NE(nextProperty, nullptr);
  // Stack nodes (key plus four zeroed fields); pair is never freed, so nothing tries to release
  // them.
  BTNode a{1, nullptr, nullptr, nullptr, 0}, b{2, nullptr, nullptr, nullptr, 0};
  BinaryTree pair{};
  pair.Add(&a);
  pair.Add(&b);
  // The getter is called as a free function on the node: after key 1 comes key 2.
  EXPECT_EQ(reinterpret_cast<BTNode * (*)(BTNode *)>(nextProperty->Get)(&a), &b);
}

TEST_F(TreeClassesTest, ListMethodsWorkThroughTheClass) {
  auto add = Body<void (*)(OldList *, void *)>("zovra::sys::OldList", "Add");
  auto addName = Body<bool (*)(OldList *, void *)>("zovra::sys::OldList", "AddName");
  auto findNamedLink = Body<void * (*)(OldList *, const char *, bool32)>("zovra::sys::OldList", "FindNamedLink");
  auto copy = Body<void (*)(OldList *, const OldList *, int, void (*)(void *, void *))>("zovra::sys::OldList", "Copy");
  auto free = Body<void (*)(OldLink *)>("zovra::sys::OldLink", "Free");
  ASSERT_TRUE(add && addName && findNamedLink && copy && free);

  // Each NamedLink is prev, next, name, data; the data pointers 1, 2 and 4 are markers returned by
  // FindNamedLink.
  NamedLink alpha{nullptr, nullptr, (char *)"alpha", (void *)1}, delta{nullptr, nullptr, (char *)"delta", (void *)4},
      beta{nullptr, nullptr, (char *)"beta", (void *)2};
  OldList list{};
  add(&list, &alpha);
  add(&list, &delta);
  // AddName puts beta between alpha and delta (alpha.next is beta), while Add only appended.
  EXPECT_TRUE(addName(&list, &beta));
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(alpha.next, &beta);
  // FindNamedLink returns the matched link's data, not the link, and null for an unknown name.
  EXPECT_EQ(findNamedLink(&list, "beta", false), (void *)2);
  EXPECT_EQ(findNamedLink(&list, "charlie", false), nullptr);

  OldList copied{};
  // Copy makes links of the given size; with no callback, last still names delta, so the order is
  // kept. Only copied's links are freed; the originals are on the stack.
  copy(&copied, &list, (int)sizeof(NamedLink), nullptr);
  ASSERT_EQ(copied.count, 3);
  EXPECT_STREQ(static_cast<NamedLink *>(copied.last)->name, "delta");
  copied.Free(nullptr);

  // OldLink's Free releases the data block and clears the field; the link itself is on the stack.
  OldLink link{nullptr, nullptr, eSystem_New(16)};
  free(&link);
  EXPECT_EQ(link.data, nullptr);
}

TEST_F(TreeClassesTest, TreesSerialiseThroughTheirClasses) {
  Class * treeClass = Find("zovra::sys::BinaryTree");
  BinaryTree empty{};
  CallOnSerialize(treeClass, &empty, channel);
  // An empty tree writes just four zero bytes, the node count.
  EXPECT_EQ(Written(), (Bytes{0, 0, 0, 0}));
  BinaryTree read{};
  CallOnUnserialize(treeClass, &read, channel);
  EXPECT_EQ(read.root, nullptr);

  // Empties the channel so the next expectation sees only the one-node tree's bytes.
  SerialBuffer_Free(channel);
  BinaryTree five{};
  five.Add(NewNode(5));
  CallOnSerialize(treeClass, &five, channel);
  // The count 1 now takes the first four bytes, followed by the key 5 in four big-endian bytes.
  EXPECT_EQ(Written(), (Bytes{0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
  read.CompareKey = BinaryTree::CompareInt;
  CallOnUnserialize(treeClass, &read, channel);
  ASSERT_NE(read.root, nullptr);
  EXPECT_EQ(read.root->key, 5u);
  EXPECT_EQ(read.count, 1);
  EXPECT_EQ(read.CompareKey, &BinaryTree::CompareInt); /* not part of the stream */
  five.Free();
  // Releases the nodes that unserialising allocated.
  read.Free();

  /* Texts: a StringBinaryTree writes and reads its keys as texts. */
  Class * stringTree = Find("zovra::sys::StringBinaryTree");
  StringBinaryTree texts{};
  // CompareString orders keys as texts, and FreeString lets Free release the heap copies made
  // below.
  texts.CompareKey = BinaryTree::CompareString;
  texts.FreeKey = FreeString;
  for (const char * key : {"abd", "abc", "x"}) {
    char * copy = static_cast<char *>(eSystem_New((unsigned)strlen(key) + 1));
    strcpy(copy, key);
    texts.Add(NewNode((uintptr_t)copy));
  }
  CallOnSerialize(stringTree, &texts, channel);
  StringBinaryTree back{};
  back.CompareKey = BinaryTree::CompareString;
  back.FreeKey = FreeString;
  // The reading tree needs the same compare and free functions, because the keys it reads are new
  // texts.
  CallOnUnserialize(stringTree, &back, channel);
  EXPECT_EQ(back.count, 3);
  EXPECT_TRUE(back.Check());
  ASSERT_NE(back.FindPrefix("ab"), nullptr);
  // Of the keys starting with "ab" ("abc" and "abd"), FindPrefix gives "abc".
  EXPECT_STREQ((const char *)back.FindPrefix("ab")->key, "abc");
  texts.Free();
  back.Free();
}

/* A node class derived from BTNode keeps its own data after the five fields: nodes read for it
   are made at its size. */
TEST_F(TreeClassesTest, NodesReadForADerivedClassHaveItsSize) {
  // A BTNode followed by 40 bytes of its own; the class registered below declares only those extra
  // bytes.
  struct WordNode {
    BTNode node;
    char word[40];
  };
  Class * derived = eSystem_RegisterClass(noHeadClass, "test::WordNode", "zovra::sys::BTNode",
                                          (int)(sizeof(WordNode) - sizeof(BTNode)), 0, nullptr, nullptr, app,
                                          publicAccess, publicAccess);
  ASSERT_NE(derived, nullptr);
  // The same layout the one-node tree wrote earlier, here holding key 7.
  const uint8_t wire[] = {0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};
  SerialBuffer_WriteData(channel, wire, sizeof wire);
  BTNode * node = nullptr;
  // Reading a noHead class allocates the node and stores its address through &node.
  CallOnUnserialize(derived, &node, channel);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->key, 7u);
  WordNode * word = reinterpret_cast<WordNode *>(node);
  // Filling all 40 bytes past the BTNode is only in bounds if the block was allocated at
  // WordNode's size.
  memset(word->word, 'w', sizeof word->word); /* the block holds the derived data */
  eSystem_Delete(node);
}

TEST_F(TreeClassesTest, PublishedStrcatfAppends) {
  GlobalFunction * f = eSystem_FindFunction(app, "zovra::sys::strcatf");
  ASSERT_NE(f, nullptr);
  char text[16] = "a=";
  // Appends "5", formatted from "%d", to the existing "a=", within the 16-byte buffer.
  reinterpret_cast<void (*)(char *, const char *, ...)>(f->function)(text, "%d", 5);
  EXPECT_STREQ(text, "a=5");
}

}  // namespace
