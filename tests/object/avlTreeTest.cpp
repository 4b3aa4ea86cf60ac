/* CustomAVLTree and AVLTree: the shapes of small trees after rotations and removals, duplicates,
   nodes in no tree, key order by the key class, moving a node by SetData, AVLNode's queries, and
   randomised runs against std::set with a check of every node's links, depths and balance and a
   leak check. */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "object/containers/avlTree.h"
#include "object/text/stringUtilities.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

class AVLTreeTest : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    ASSERT_NE(AVLTree::_class, nullptr);
  }

  // Reads the root through CustomAVLTree::Of, so that tests can check a tree's shape node by node
  // rather than only through Container's walk.
  static AVLNode * Root(Instance * tree) { return CustomAVLTree::Of(tree)->root; }
  // Iterator pointers and nodes are cast to each other, so these tests expect an AVL tree's
  // iterator pointer to be its node's address, as when Add is expected to return At(n).
  static AVLNode * NodeOf(IteratorPointer * p) { return reinterpret_cast<AVLNode *>(p); }
  static IteratorPointer * At(AVLNode * n) { return reinterpret_cast<IteratorPointer *>(n); }

  /* A caller-made node of a CustomAVLTree with an int key. */
  static AVLNode * NewNode(int key) {
    // Only the key is set here; the tree fills the links and depth when it takes the node, and a
    // node the tree refuses stays the caller's to free with eSystem_Delete.
    AVLNode * node = static_cast<AVLNode *>(eSystem_New0(sizeof(AVLNode)));
    node->key = (uint32_t)key;
    return node;
  }

  /* Height of a subtree in nodes after checking its links, stored depths, balance and order
     (int keys); -1 marks a fault. */
  static int Validate(AVLNode * node, AVLNode * parent) {
    // An empty subtree has height 0; a leaf returns 1 and a balanced three-node tree returns 2 at
    // its root.
    if (!node) return 0;
    // Each child's parent link must point back to the node that holds it, so a rotation that
    // forgets to re-parent is caught here.
    if (node->parent != parent) return -1;
    const int left = Validate(node->left, node), right = Validate(node->right, node);
    if (left < 0 || right < 0 || left - right > 1 || right - left > 1) return -1;
    // The stored depth counts edges, not nodes: it is the taller child's height, so a leaf holds 0
    // and the root of three nodes holds 1.
    if (node->depth != (left > right ? left : right)) return -1;
    // Keys are compared as int because negative values are stored as their uint32 bit pattern;
    // strict comparisons also reject a duplicate key.
    if (node->left && (int)node->left->key >= (int)node->key) return -1;
    if (node->right && (int)node->right->key <= (int)node->key) return -1;
    return 1 + std::max(left, right);
  }
};

// The order 1,2,3 needs a single rotation at the root and 3,1,2 a double rotation, yet both must
// end with 2 above 1 and 3.
TEST_F(AVLTreeTest, InsertionsRotateIntoTheSameShape) {
  for (const std::vector<ElementSlot> & keys : {std::vector<ElementSlot>{1, 2, 3}, std::vector<ElementSlot>{3, 1, 2}}) {
    SCOPED_TRACE(keys[0]);
    Instance * tree = Make("zovra::com::AVLTree<int>");
    AddAll(tree, std::initializer_list<ElementSlot>{keys[0], keys[1], keys[2]});
    AVLNode * root = Root(tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->key, 2u);
    ASSERT_TRUE(root->left && root->right);
    EXPECT_EQ(root->left->key, 1u);
    EXPECT_EQ(root->right->key, 3u);
    EXPECT_EQ(root->depth, 1);
    EXPECT_EQ(root->left->depth, 0);
    EXPECT_EQ(root->right->depth, 0);
    EXPECT_EQ(CustomAVLTree::Of(tree)->count, 3);
    // Free releases the tree's elements and DecRef the tree instance itself; both are done in
    // every test that makes a tree.
    Container::Free(tree);
    eInstance_DecRef(tree);
  }
}

TEST_F(AVLTreeTest, DuplicateKeyChangesNothingAndLeavesTheNodeToTheCaller) {
  Instance * tree = Make("zovra::com::CustomAVLTree<zovra::com::AVLNode<int> >");
  AVLNode * nodes[3] = {NewNode(1), NewNode(2), NewNode(3)};
  // Add hands back the node itself as the iterator pointer when it accepts a caller-made node.
  for (AVLNode * n : nodes) EXPECT_EQ(Container::Add(tree, Slot(n)), At(n));
  AVLNode * twin = NewNode(2);
  // A key already present makes Add return null, leave the count and root as they were, and leave
  // the twin unlinked.
  EXPECT_EQ(Container::Add(tree, Slot(twin)), nullptr);
  EXPECT_EQ(CustomAVLTree::Of(tree)->count, 3);
  EXPECT_EQ(Root(tree), nodes[1]);
  EXPECT_EQ(twin->parent, nullptr);
  EXPECT_EQ(twin->left, nullptr);
  eSystem_Delete(twin);
  Container::Free(tree);
  eInstance_DecRef(tree);
}

TEST_F(AVLTreeTest, RemovalsReplaceRootDropLeavesAndEmptyTheTree) {
  // The class is found before the block count is taken, so whatever that lookup allocates stays
  // out of the leak comparison at the end.
  Class * treeClass = Find("zovra::com::CustomAVLTree<zovra::com::AVLNode<int> >");
  const int before = LivePooledBlocks();
  Instance * tree = Make("zovra::com::CustomAVLTree<zovra::com::AVLNode<int> >");
  ASSERT_EQ(tree->_class, treeClass);
  AVLNode *one = NewNode(1), *two = NewNode(2), *three = NewNode(3);
  for (AVLNode * n : {one, two, three}) Container::Add(tree, Slot(n));

  // Removing root 2 from {1,2,3} puts its successor 3 in its place, with 1 as its left child, and
  // clears the removed node's parent link.
  Container::Remove(tree, At(two));
  EXPECT_EQ(Root(tree), three);
  EXPECT_EQ(three->left, one);
  EXPECT_EQ(one->parent, three);
  EXPECT_EQ(two->parent, nullptr);
  EXPECT_EQ(two->key, 2u); /* a removed node keeps its key */

  // The node is no longer in the tree, so this second removal leaves the count at 2.
  Container::Remove(tree, At(two)); /* in no tree: nothing */
  EXPECT_EQ(CustomAVLTree::Of(tree)->count, 2);

  // With 1 gone, 3 is a leaf again and its stored depth falls back to 0.
  Container::Remove(tree, At(one));
  EXPECT_EQ(three->left, nullptr);
  EXPECT_EQ(three->depth, 0);
  Container::Remove(tree, At(three));
  EXPECT_EQ(Root(tree), nullptr);
  EXPECT_EQ(CustomAVLTree::Of(tree)->count, 0);

  /* Removed nodes can be added again; Free and Delete release them through the node class. */
  for (AVLNode * n : {one, two, three}) EXPECT_EQ(Container::Add(tree, Slot(n)), At(n));
  // Delete removes one node and frees it; Free then frees the other two. The block count returning
  // to its start shows every node made by NewNode was released.
  Container::Delete(tree, At(one));
  EXPECT_EQ(Container::GetCount(tree), 2);
  Container::Free(tree);
  eInstance_DecRef(tree);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(AVLTreeTest, WalksInKeyOrderAndFindsByKey) {
  Instance * tree = Make("zovra::com::AVLTree<int>");
  // Adding 5,1,3 rotates 3 to the root, so the properties below are asked of the root and count
  // the whole tree.
  AddAll(tree, {5, 1, 3});
  EXPECT_EQ(Values(tree), (std::vector<ElementSlot>{1, 3, 5}));
  EXPECT_EQ(Container::GetCount(tree), 3);
  EXPECT_EQ(Container::Find(tree, 4), nullptr);
  IteratorPointer * three = Container::Find(tree, 3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(Container::GetData(tree, three), 3u);
  // A null iterator pointer reads as 0 rather than failing.
  EXPECT_EQ(Container::GetData(tree, nullptr), 0u);
  EXPECT_EQ(Container::GetPrev(tree, three), Container::GetFirst(tree));
  EXPECT_EQ(Container::GetNext(tree, three), Container::GetLast(tree));

  /* AVLNode's queries, through its registered properties. */
  Instance * node = reinterpret_cast<Instance *>(three);
  EXPECT_EQ(AVLNodeClass::next.Get(node), NodeOf(Container::GetLast(tree)));
  EXPECT_EQ(AVLNodeClass::prev.Get(node), NodeOf(Container::GetFirst(tree)));
  EXPECT_EQ(AVLNodeClass::count.Get(node), 3);
  // depthProp reads the stored depth, which is 1 for the root of three nodes.
  EXPECT_EQ(AVLNodeClass::depthProp.Get(node), 1);
  EXPECT_EQ(AVLNodeClass::minimum.Get(node)->key, 1u);
  EXPECT_EQ(AVLNodeClass::maximum.Get(node)->key, 5u);
  Container::Free(tree);
  eInstance_DecRef(tree);
}

TEST_F(AVLTreeTest, SetDataMovesANodeUnlessTheValueIsPresent) {
  Instance * tree = Make("zovra::com::AVLTree<int>");
  AddAll(tree, {10, 20, 30});
  IteratorPointer * ten = Container::Find(tree, 10);
  // 30 is already present, so SetData refuses and 10 stays in place.
  EXPECT_FALSE(Container::SetData(tree, ten, 30));
  EXPECT_EQ(Values(tree), (std::vector<ElementSlot>{10, 20, 30}));
  // Setting 25 removes the node that held 10 and inserts it again in order, so the same iterator
  // pointer is now found under 25.
  EXPECT_TRUE(Container::SetData(tree, ten, 25));
  EXPECT_EQ(Values(tree), (std::vector<ElementSlot>{20, 25, 30}));
  EXPECT_EQ(Container::Find(tree, 25), ten);
  EXPECT_EQ(Validate(Root(tree), nullptr), 2);
  Container::Free(tree);
  eInstance_DecRef(tree);
}

TEST_F(AVLTreeTest, TextKeysOrderByTheirClassAndStayTheCallers) {
  Instance * tree = Make("zovra::com::AVLTree<String>");
  char * texts[3] = {CopyString("pear"), CopyString("Apple"), CopyString("fig")};
  for (char * t : texts) Container::Add(tree, Slot(t));
  std::vector<std::string> order;
  for (ElementSlot v : Values(tree)) order.push_back(TextAt(v));
  // The String class compares case-insensitively, so "Apple" sorts before "fig" even though
  // uppercase letters come first in byte order.
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "fig", "pear"})); /* String ignores case */
  EXPECT_NE(Container::Find(tree, Slot("APPLE")), nullptr);
  // "FIG" is equal to "fig" under the String order, so Add refuses it and the literal never enters
  // the tree.
  EXPECT_EQ(Container::Add(tree, Slot("FIG")), nullptr); /* equal to fig */
  // RemoveAll unlinks the nodes, but the key strings stay the caller's; the test frees them itself
  // afterwards.
  Container::RemoveAll(tree);
  EXPECT_STREQ(texts[0], "pear"); /* keys are never freed by the tree */
  for (char * t : texts) eSystem_Delete(t);
  eInstance_DecRef(tree);
}

/* Random operations on an AVLTree<int> and on std::set, compared after each step, with every
   node checked; a copy made by Container's Copy; nothing left allocated. */
TEST_F(AVLTreeTest, RandomOperationsMatchStdSet) {
  // The class is looked up before the count is taken, as in the removal test, so the lookup's
  // allocations are not counted as a leak.
  Find("zovra::com::AVLTree<int>");
  const int before = LivePooledBlocks();
  std::mt19937 random(1153);
  Instance * tree = Make("zovra::com::AVLTree<int>");
  std::set<int> oracle;
  for (int step = 0; step < 3000; step++) {
    // Values fall in -200..199, so both negative keys and frequent repeats are exercised.
    const int value = (int)(random() % 400) - 200;
    const ElementSlot slot = (uint32_t)value;
    // Cases 0 and 1 both add, which makes adding twice as likely as each other operation and keeps
    // the tree growing.
    switch (random() % 5) {
    case 0:
    case 1: {
      IteratorPointer * added = Container::Add(tree, slot);
      // Add returns non-null exactly when std::set reports a new insertion.
      EXPECT_EQ(added != nullptr, oracle.insert(value).second);
      break;
    }
    case 2:
      Container::TakeOut(tree, slot);
      oracle.erase(value);
      break;
    case 3: {
      IteratorPointer * found = Container::Find(tree, slot);
      ASSERT_EQ(found != nullptr, oracle.count(value) == 1);
      if (found) {
        EXPECT_EQ(Container::GetData(tree, found), slot);
      }
      break;
    }
    case 4:
      if (IteratorPointer * last = Container::GetLast(tree)) {
        const bool moved = Container::SetData(tree, last, slot);
        // The largest node is moved to the value only if that value is absent; when the value
        // already equals the largest key, it is present, so nothing moves, which matches the
        // oracle.
        EXPECT_EQ(moved, oracle.count(value) == 0);
        if (moved) {
          // The oracle mirrors a move by dropping its largest element and inserting the new value.
          oracle.erase(std::prev(oracle.end()));
          oracle.insert(value);
        }
      }
      break;
    }
    std::vector<ElementSlot> expected;
    for (int v : oracle) expected.push_back((uint32_t)v);
    // ASSERT stops the run at the first step where order, structure or count diverge, and reports
    // that step.
    ASSERT_EQ(Values(tree), expected) << "step " << step;
    ASSERT_GE(Validate(Root(tree), nullptr), 0) << "step " << step;
    ASSERT_EQ(CustomAVLTree::Of(tree)->count, (int)oracle.size());
  }
  std::vector<ElementSlot> backward;
  // A backward walk with GetPrev, prepending each value, must rebuild the same ascending list as
  // the forward walk.
  for (IteratorPointer * i = Container::GetLast(tree); i; i = Container::GetPrev(tree, i))
    backward.insert(backward.begin(), Container::GetData(tree, i));
  EXPECT_EQ(backward, Values(tree));

  Instance * copy = Make("zovra::com::AVLTree<int>");
  // The copy is checked for order and for valid links, depths and balance.
  Container::Copy(copy, tree);
  EXPECT_EQ(Values(copy), Values(tree));
  EXPECT_GE(Validate(Root(copy), nullptr), 0);
  Container::Free(tree);
  EXPECT_EQ(Root(tree), nullptr);
  eInstance_DecRef(tree);
  eInstance_DecRef(copy); /* destruction frees the nodes (RemoveAll through AVLTree's Remove) */
  // The leak check runs only after both the tree and the copy are destroyed.
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
