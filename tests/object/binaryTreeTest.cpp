/* Tests of BinaryTree: AVL shapes, random insertion and removal against std::set, Check's messages on
 * corrupted trees, printing, string searches, the comparison functions, strcatf and the
 * serialised form. */
#include "object/containers/binaryTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "object/memory/memory.h"

using namespace zovra::sys;

namespace {

BTNode * newNode(uintptr_t key) {
  BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
  node->key = key;
  return node;
}

uintptr_t text(const char * s) { return reinterpret_cast<uintptr_t>(s); }

/* A text from the allocator, as trees that own their keys hold them. */
uintptr_t ownedText(const char * s) {
  char * copy = static_cast<char *>(eSystem_New(static_cast<unsigned int>(strlen(s) + 1)));
  strcpy(copy, s);
  return reinterpret_cast<uintptr_t>(copy);
}

/* Runs f and gives what it printed on standard output. */
std::string printedBy(const std::function<void()> & f) {
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

/* Links a hand-made node. */
void link(BTNode & node, BTNode * left, BTNode * right, int depth) {
  node.left = left;
  node.right = right;
  node.depth = depth;
  if (left) left->parent = &node;
  if (right) right->parent = &node;
}

std::vector<uintptr_t> keysForward(BinaryTree & tree) {
  std::vector<uintptr_t> keys;
  for (BTNode * node = tree.first(); node; node = node->next()) keys.push_back(node->key);
  return keys;
}

std::vector<uintptr_t> keysBackward(BinaryTree & tree) {
  std::vector<uintptr_t> keys;
  for (BTNode * node = tree.last(); node; node = node->prev()) keys.insert(keys.begin(), node->key);
  return keys;
}

TEST(BinaryTree, EveryInsertOrderOfThreeKeysGivesTheBalancedShape) {
  std::vector<std::vector<uintptr_t>> orders = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  for (const auto & order : orders) {
    BinaryTree tree = {};
    for (uintptr_t key : order) ASSERT_TRUE(tree.Add(newNode(key)));
    EXPECT_EQ(tree.CompareKey, &BinaryTree::CompareInt);
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(tree.root->key, 2u) << order[0] << order[1] << order[2];
    EXPECT_EQ(tree.root->parent, nullptr);
    EXPECT_EQ(tree.root->depth, 1);
    ASSERT_TRUE(tree.root->left && tree.root->right);
    EXPECT_EQ(tree.root->left->key, 1u);
    EXPECT_EQ(tree.root->right->key, 3u);
    EXPECT_EQ(tree.root->left->parent, tree.root);
    EXPECT_EQ(tree.root->right->parent, tree.root);
    EXPECT_EQ(tree.root->left->depth, 0);
    EXPECT_EQ(tree.count, 3);

    BTNode * duplicate = newNode(2);
    EXPECT_FALSE(tree.Add(duplicate));
    EXPECT_EQ(tree.count, 3);
    EXPECT_EQ(duplicate->parent, nullptr);
    eSystem_Delete(duplicate);
    tree.Free();
  }
}

TEST(BinaryTree, RemoveOnlyNodeAndNodeOutsideTree) {
  BinaryTree tree = {};
  BTNode only = {7, nullptr, nullptr, nullptr, 0};
  BTNode outside = {8, nullptr, nullptr, nullptr, 0};
  tree.Add(&only);
  tree.Remove(&outside);
  EXPECT_EQ(tree.count, 1);
  EXPECT_EQ(tree.root, &only);
  tree.Remove(&only);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.count, 0);
  tree.Remove(nullptr);
  EXPECT_EQ(tree.count, 0);
}

/* Random keys, some near the top of the pointer range, added and removed against a std::set. */
TEST(BinaryTree, RandomAddRemoveMatchesStdSet) {
  std::mt19937 random(11);
  auto randomKey = [&]() -> uintptr_t {
    uintptr_t small = random() % 300;
    return random() % 4 == 0 ? UINTPTR_MAX - small : small;
  };
  BinaryTree tree = {};
  std::set<uintptr_t> oracle;
  int firstBadStep = -1;
  std::string printed = printedBy([&] {
    for (int step = 0; step < 3000 && firstBadStep < 0; step++) {
      uintptr_t key = randomKey();
      if (random() % 5 < 3) {
        BTNode * node = newNode(key);
        bool added = tree.Add(node);
        if (added != oracle.insert(key).second) firstBadStep = step;
        if (!added) eSystem_Delete(node);
      } else {
        BTNode * node = tree.Find(key);
        if ((node != nullptr) != (oracle.count(key) == 1)) firstBadStep = step;
        if (!node) continue;
        if (tree.FindAll(key) != node) firstBadStep = step;
        oracle.erase(key);
        if (step % 2) {
          tree.Delete(node);
        } else {
          tree.Remove(node);
          if (node->parent || node->left || node->right || node->key != key) firstBadStep = step;
          eSystem_Delete(node);
        }
      }
      std::vector<uintptr_t> expected(oracle.begin(), oracle.end());
      if (!tree.Check() || tree.count != static_cast<int>(oracle.size()) || keysForward(tree) != expected ||
          keysBackward(tree) != expected || (tree.root && tree.root->parent))
        firstBadStep = step;
    }
  });
  EXPECT_EQ(firstBadStep, -1);
  EXPECT_EQ(printed, "");
  EXPECT_GT(tree.count, 50);
  EXPECT_EQ(tree.Find(UINTPTR_MAX - 1000), nullptr);
  tree.Free();
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.count, 0);
}

/* A tree 2 (1, 3) made by hand; each case breaks it in one way. */
struct SmallTree {
  BTNode n1 = {1, nullptr, nullptr, nullptr, 0};
  BTNode n2 = {2, nullptr, nullptr, nullptr, 0};
  BTNode n3 = {3, nullptr, nullptr, nullptr, 0};
  BinaryTree tree = {&n2, 3, BinaryTree::CompareInt, nullptr};
  SmallTree() { link(n2, &n1, &n3, 1); }
};

TEST(BinaryTree, CheckReportsEachFaultWithItsMessage) {
  struct Case {
    const char * what;
    std::function<void(SmallTree &)> corrupt;
    const char * expected;
  };
  const Case cases[] = {
      {"sound tree", [](SmallTree &) {}, ""},
      {"wrong parent", [](SmallTree & t) { t.n1.parent = &t.n3; }, "Parent not set properly at node 1\n"},
      {"wrong depth", [](SmallTree & t) { t.n1.depth = 1; },
       "Height difference 0 doesnt match balance-factor of -1 at node \n"
       "Depth value at node 1 (1) doesn't match depth property (0)\n"},
      {"left key too big", [](SmallTree & t) { t.n1.key = 5; }, "Node 2 is *smaller* than left subtree 5\n"},
      {"right key too small", [](SmallTree & t) { t.n3.key = 0; }, "Node 2 is *greater* than right subtree 0\n"},
      {"unbalanced",
       [](SmallTree & t) {
         t.n1.key = 4;
         t.n1.right = t.n1.left = nullptr;
         link(t.n3, nullptr, &t.n1, 1);
         link(t.n2, nullptr, &t.n3, 2);
       },
       "Height difference is 2 at node 2\n"},
      {"two faults, both reported",
       [](SmallTree & t) {
         t.n1.parent = &t.n3;
         t.n3.key = 0;
       },
       "Parent not set properly at node 1\nNode 2 is *greater* than right subtree 0\n"},
  };
  for (const Case & c : cases) {
    SmallTree t;
    c.corrupt(t);
    bool valid = true;
    std::string printed = printedBy([&] { valid = t.tree.Check(); });
    EXPECT_EQ(printed, c.expected) << c.what;
    EXPECT_EQ(valid, *c.expected == 0) << c.what;
  }
}

TEST(BinaryTree, CheckOfEmptyAndOfZeroedTree) {
  BinaryTree empty = {};
  EXPECT_TRUE(empty.Check());
  SmallTree t;
  t.tree.CompareKey = nullptr; /* as read back into a zeroed record */
  std::string printed = printedBy([&] { EXPECT_TRUE(t.tree.Check()); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(t.tree.CompareKey, &BinaryTree::CompareInt);
}

TEST(BinaryTree, PrintInPreAndPostOrder) {
  SmallTree t;
  char output[64];
  EXPECT_EQ(t.tree.Print(output, sizeof output, inOrder), output);
  EXPECT_STREQ(output, "1 2 3 ");
  t.tree.Print(output, sizeof output, preOrder);
  EXPECT_STREQ(output, "2 1 3 ");
  t.tree.Print(output, sizeof output, postOrder);
  EXPECT_STREQ(output, "1 3 2 ");

  strcpy(output, "old");
  EXPECT_EQ(t.tree.Print(output, sizeof output, static_cast<TreePrintStyle>(4)), nullptr);
  EXPECT_STREQ(output, "");

  BinaryTree empty = {};
  strcpy(output, "old");
  EXPECT_EQ(empty.Print(output, sizeof output, depthOrder), output);
  EXPECT_STREQ(output, "");
}

TEST(BinaryTree, PrintIsCutToTheBuffer) {
  SmallTree t;
  char output[8];
  memset(output, 'x', sizeof output);
  t.tree.Print(output, 4, inOrder);
  EXPECT_STREQ(output, "1 2");
  EXPECT_EQ(output[4], 'x');
  t.tree.Print(output, 5, depthOrder);
  EXPECT_STREQ(output, "   2");
  EXPECT_EQ(output[5], 'x');
}

/* Drawings worked out from the layout rules: level i of a tree of height D starts with
   ((4 << (D - i)) - 4) / 2 blanks; cells are 4 wide, the key centred; below the root each cell is
   followed by (4 << (D - i)) - 4 blanks unless it lies on the right edge of the drawing. */
TEST(BinaryTree, PrintDepthOrderDrawings) {
  char output[256];
  {
    SmallTree t; /* 2 (1, 3) */
    t.tree.Print(output, sizeof output, depthOrder);
    EXPECT_STREQ(output,
                 "  "
                 " 2  "
                 "\n"
                 " 1  "
                 " 3  "
                 "\n");
  }
  {
    BinaryTree tree = {};
    BTNode nodes[4] = {{2, nullptr, nullptr, nullptr, 0},
                       {1, nullptr, nullptr, nullptr, 0},
                       {4, nullptr, nullptr, nullptr, 0},
                       {3, nullptr, nullptr, nullptr, 0}};
    for (BTNode & node : nodes) tree.Add(&node); /* 2 (1, 4 (3, -)) */
    tree.Print(output, sizeof output, depthOrder);
    EXPECT_STREQ(output,
                 "      "
                 " 2  "
                 "\n"
                 "  "
                 " 1  "
                 "    " /* gap after 1 */
                 " 4  " /* right edge: no gap */
                 "\n"
                 "    "
                 "    "
                 " 3  "
                 "    "
                 "\n");
  }
  {
    /* 3 (2 (1, -), -): the cell of 2 is on the right edge, as 3 has no right child. */
    BTNode n1 = {1, nullptr, nullptr, nullptr, 0}, n2 = {2, nullptr, nullptr, nullptr, 0},
           n3 = {3, nullptr, nullptr, nullptr, 0};
    link(n2, &n1, nullptr, 1);
    link(n3, &n2, nullptr, 2);
    BinaryTree tree = {&n3, 3, nullptr, nullptr};
    tree.Print(output, sizeof output, depthOrder);
    EXPECT_STREQ(output,
                 "      "
                 " 3  "
                 "\n"
                 "  "
                 " 2  "
                 "    "
                 "\n"
                 " 1  "
                 "    "
                 "    "
                 "    "
                 "\n");
  }
  {
    /* 4 (3 (2 (1, -), -), -): on level 2 the left cell under the missing right child of 4 is not
       on the right edge (its parent does not exist) and keeps its gap; the cells around it are. */
    BTNode n[5] = {{0, nullptr, nullptr, nullptr, 0},
                   {1, nullptr, nullptr, nullptr, 0},
                   {2, nullptr, nullptr, nullptr, 0},
                   {3, nullptr, nullptr, nullptr, 0},
                   {4, nullptr, nullptr, nullptr, 0}};
    link(n[2], &n[1], nullptr, 1);
    link(n[3], &n[2], nullptr, 2);
    link(n[4], &n[3], nullptr, 3);
    BinaryTree tree = {&n[4], 4, nullptr, nullptr};
    tree.Print(output, sizeof output, depthOrder);
    EXPECT_STREQ(output,
                 "              "
                 " 4  "
                 "\n"
                 "      "
                 " 3  "
                 "    "
                 "\n"
                 "  "
                 " 2  "
                 "    "
                 "    "
                 "    " /* gap after the cell under a missing node */
                 "    "
                 "\n"
                 " 1  "
                 "                            "
                 "\n");
  }
  struct OneKey {
    uintptr_t key;
    const char * drawing;
  };
  const OneKey single[] = {{7, " 7  \n"},    {42, " 42 \n"},     {123, "123 \n"},
                           {1000, "1000\n"}, {12345, "12345\n"}, {0x80000000u, "-2147483648\n"}};
  for (const OneKey & s : single) {
    BTNode node = {s.key, nullptr, nullptr, nullptr, 0};
    BinaryTree tree = {&node, 1, nullptr, nullptr};
    tree.Print(output, sizeof output, depthOrder);
    EXPECT_STREQ(output, s.drawing);
  }
}

TEST(BinaryTree, FindStringAndFindPrefix) {
  BinaryTree tree = {nullptr, 0, BinaryTree::CompareString, nullptr};
  BTNode abc = {text("abc"), nullptr, nullptr, nullptr, 0}, abd = {text("abd"), nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(tree.FindString("abc"), nullptr);
  EXPECT_EQ(tree.FindPrefix("abc"), nullptr);
  tree.Add(&abc);
  tree.Add(&abd);
  struct Case {
    const char * key;
    BTNode * string;
    BTNode * prefix;
  };
  const Case cases[] = {
      {"abc", &abc, &abc},     {"abd", &abd, &abd},        {"ab", nullptr, &abc}, {"", nullptr, &abc},
      {"x", nullptr, nullptr}, {"abcd", nullptr, nullptr}, {"a", nullptr, &abc},  {nullptr, nullptr, &abc},
  };
  for (const Case & c : cases) {
    EXPECT_EQ(tree.FindString(c.key), c.string) << (c.key ? c.key : "(null)");
    EXPECT_EQ(tree.FindPrefix(c.key), c.prefix) << (c.key ? c.key : "(null)");
  }
}

TEST(BinaryTree, NullKeysSortBeforeEveryString) {
  /* b (null (-, ab), c) */
  BTNode b = {text("b"), nullptr, nullptr, nullptr, 0}, nul = {0, nullptr, nullptr, nullptr, 0},
         ab = {text("ab"), nullptr, nullptr, nullptr, 0}, c = {text("c"), nullptr, nullptr, nullptr, 0};
  link(nul, nullptr, &ab, 1);
  link(b, &nul, &c, 2);
  BinaryTree tree = {&b, 4, BinaryTree::CompareString, nullptr};
  EXPECT_EQ(tree.FindString(nullptr), &nul);
  EXPECT_EQ(tree.FindString("ab"), &ab);
  EXPECT_EQ(tree.FindString("c"), &c);
  EXPECT_EQ(tree.FindString("a"), nullptr);
  EXPECT_EQ(tree.FindPrefix(nullptr), &nul);
  EXPECT_EQ(tree.FindPrefix("a"), &ab);
  EXPECT_EQ(tree.FindPrefix("b"), &b);
  EXPECT_EQ(nul.FindString("ab"), &ab); /* from a subtree */
}

TEST(BinaryTree, CompareIntIsUnsignedOverTheWholeKey) {
  EXPECT_EQ(BinaryTree::CompareInt(nullptr, 0xFFFFFFFFu, 1), 1);
  EXPECT_EQ(BinaryTree::CompareInt(nullptr, 1, 0xFFFFFFFFu), -1);
  EXPECT_EQ(BinaryTree::CompareInt(nullptr, UINTPTR_MAX, 0x7FFFFFFF), 1);
  EXPECT_EQ(BinaryTree::CompareInt(nullptr, 5, 5), 0);
  BinaryTree tree = {};
  BTNode big = {0xFFFFFFFFu, nullptr, nullptr, nullptr, 0}, one = {1, nullptr, nullptr, nullptr, 0};
  tree.Add(&big);
  tree.Add(&one);
  EXPECT_EQ(tree.first(), &one);
  EXPECT_EQ(tree.last(), &big);
  EXPECT_EQ(tree.Find(0xFFFFFFFFu), &big);
}

TEST(BinaryTree, CompareStringWithNulls) {
  EXPECT_EQ(BinaryTree::CompareString(nullptr, 0, text("a")), -1);
  EXPECT_EQ(BinaryTree::CompareString(nullptr, text("a"), 0), -1);
  EXPECT_EQ(BinaryTree::CompareString(nullptr, 0, 0), -1);
  EXPECT_LT(BinaryTree::CompareString(nullptr, text("a"), text("b")), 0);
  EXPECT_GT(BinaryTree::CompareString(nullptr, text("b"), text("a")), 0);
  EXPECT_EQ(BinaryTree::CompareString(nullptr, text("a"), text("a")), 0);
}

std::vector<uintptr_t> freedKeys;
void recordKey(void * key) { freedKeys.push_back(reinterpret_cast<uintptr_t>(key)); }

TEST(BinaryTree, FreeReleasesChildrenBeforeParentsAndEveryKey) {
  BinaryTree tree = {nullptr, 0, nullptr, recordKey};
  for (uintptr_t key : {2, 1, 3}) tree.Add(newNode(key));
  int pool = eSystem_GetPoolIndex(tree.root);
  ASSERT_GE(pool, 0);
  int before = eSystem_GetPool(pool)->numBlocks;
  freedKeys.clear();
  tree.Free();
  EXPECT_EQ(freedKeys, (std::vector<uintptr_t>{1, 3, 2}));
  EXPECT_EQ(eSystem_GetPool(pool)->numBlocks, before - 3);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.count, 0);
}

TEST(BinaryTree, DeleteFreesTheNodeButNotItsKey) {
  BinaryTree tree = {nullptr, 0, nullptr, recordKey};
  for (uintptr_t key : {2, 1, 3}) tree.Add(newNode(key));
  int pool = eSystem_GetPoolIndex(tree.root);
  int before = eSystem_GetPool(pool)->numBlocks;
  freedKeys.clear();
  tree.Delete(tree.Find(1));
  EXPECT_TRUE(freedKeys.empty());
  EXPECT_EQ(eSystem_GetPool(pool)->numBlocks, before - 1);
  EXPECT_EQ(tree.count, 2);
  EXPECT_EQ(keysForward(tree), (std::vector<uintptr_t>{2, 3}));
  tree.FreeKey = nullptr;
  tree.Free();
}

TEST(BinaryTree, StrcatfAppendsWithinTheBuffer) {
  char buffer[16] = "a=";
  strcatf(buffer, sizeof buffer, "%d", 5);
  EXPECT_STREQ(buffer, "a=5");

  char small[6] = "a=";
  strcatf(small, sizeof small, "%d", 12345);
  EXPECT_STREQ(small, "a=123");

  char full[4] = {'x', 'x', 'x', 'x'}; /* no terminator: left alone */
  strcatf(full, sizeof full, "%d", 1);
  EXPECT_EQ(std::string(full, 4), "xxxx");
}

/* A byte channel over a vector. */
struct VectorChannel {
  std::vector<uint8_t> bytes;
  size_t position = 0;

  unsigned WriteData(const uint8_t * data, unsigned n) {
    bytes.insert(bytes.end(), data, data + n);
    return n;
  }
  unsigned ReadData(uint8_t * data, unsigned n) {
    size_t available = bytes.size() - position;
    if (n > available) n = static_cast<unsigned>(available);
    memcpy(data, bytes.data() + position, n);
    position += n;
    return n;
  }
};

TEST(BinaryTree, SerialisedBytes) {
  VectorChannel empty;
  BinaryTree none = {};
  none.OnSerialize(empty);
  EXPECT_EQ(empty.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));

  BTNode five = {5, nullptr, nullptr, nullptr, 0};
  BinaryTree tree = {&five, 1, nullptr, nullptr};
  VectorChannel channel;
  tree.OnSerialize(channel);
  EXPECT_EQ(channel.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}));

  /* Only the key's low 32 bits travel. */
  five.key = static_cast<uintptr_t>(UINT64_C(0x1000000FE));
  VectorChannel low;
  tree.OnSerialize(low);
  EXPECT_EQ(low.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0}));

  SmallTree t;
  VectorChannel three;
  t.tree.OnSerialize(three);
  EXPECT_EQ(three.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2,                         /* 2 */
                                               0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, /* 1 */
                                               0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0 /* 3 */}));
}

TEST(BinaryTree, SerialisationRoundTrip) {
  std::mt19937 random(5);
  BinaryTree tree = {};
  for (int i = 0; i < 200; i++) {
    BTNode * node = newNode(random() % 100000);
    if (!tree.Add(node)) eSystem_Delete(node);
  }
  VectorChannel channel;
  tree.OnSerialize(channel);

  BinaryTree back = {};
  back.OnUnserialize(channel);
  EXPECT_EQ(channel.position, channel.bytes.size());
  EXPECT_EQ(back.count, tree.count);
  EXPECT_EQ(back.CompareKey, nullptr);
  std::string printed = printedBy([&] { EXPECT_TRUE(back.Check()); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(keysForward(back), keysForward(tree));
  EXPECT_EQ(back.root->depth, tree.root->depth);

  VectorChannel again;
  back.OnSerialize(again);
  EXPECT_EQ(again.bytes, channel.bytes);
  tree.Free();
  back.Free();

  VectorChannel emptyStream;
  emptyStream.bytes = {0, 0, 0, 0};
  BinaryTree none = {};
  none.OnUnserialize(emptyStream);
  EXPECT_EQ(none.root, nullptr);
  EXPECT_EQ(none.count, 0);
}

TEST(BinaryTree, StringTreeSerialisedBytesAndRoundTrip) {
  StringBinaryTree tree = {};
  tree.CompareKey = BinaryTree::CompareString;
  tree.FreeKey = FreeString;
  BTNode * ab = newNode(ownedText("ab"));
  tree.Add(ab);
  VectorChannel one;
  tree.OnSerialize(one);
  EXPECT_EQ(one.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  for (const char * key : {"delta", "alpha", "charlie", "bravo", "echo", "a\xC3\xA9"})
    tree.Add(newNode(ownedText(key)));
  VectorChannel channel;
  tree.OnSerialize(channel);
  StringBinaryTree back = {};
  back.OnUnserialize(channel);
  back.CompareKey = BinaryTree::CompareString;
  back.FreeKey = FreeString;
  EXPECT_EQ(back.count, 7);
  std::string printed = printedBy([&] { EXPECT_TRUE(back.Check()); });
  EXPECT_EQ(printed, "");
  for (const char * key : {"ab", "delta", "alpha", "charlie", "bravo", "echo", "a\xC3\xA9"}) {
    BTNode * node = back.FindString(key);
    ASSERT_NE(node, nullptr) << key;
    EXPECT_STREQ(reinterpret_cast<const char *>(node->key), key);
    EXPECT_NE(node->key, tree.FindString(key)->key); /* a copy of its own */
  }
  tree.Free();
  back.Free();
}

TEST(BinaryTree, StringNodeNullKeyAndCutStream) {
  StringBTNode node = {nullptr, nullptr, nullptr, nullptr, 0};
  VectorChannel channel;
  StringBTNode::OnSerialize(&node, channel);
  EXPECT_EQ(channel.bytes, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  /* A stream that ends inside a text gives the bytes read so far, and absent children. */
  VectorChannel cut;
  cut.bytes = {0, 0, 0, 1, 'x', 'y'};
  StringBTNode * read = StringBTNode::OnUnserialize(cut);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->key, "xy");
  EXPECT_EQ(read->left, nullptr);
  EXPECT_EQ(read->right, nullptr);
  EXPECT_EQ(read->depth, 0);
  eSystem_Delete(read->key);
  eSystem_Delete(read);
}

TEST(BinaryTree, ReadingLongTextGrowsItsBlock) {
  std::string longText(1000, 'k');
  VectorChannel channel;
  treewire::WriteString(channel, longText.c_str());
  char * read = treewire::ReadString(channel);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::string(read), longText);
  eSystem_Delete(read);
}

}  // namespace
