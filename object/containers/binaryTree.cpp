/* BinaryTree operations: AVL insertion and removal, searches, validation and printing.
 *
 * Heights: a node's `depth` is the height of its subtree in edges (0 for a leaf); in balance
 * computations a missing child counts 0 and a child c counts c->depth + 1. Insertion and removal
 * fix the stored depths on the way up and then rebalance from the changed spot to the root with
 * single and double rotations (object/containers/treeBalance.h, which the AVL containers share).
 * Nothing here allocates; Delete and Free release nodes to the allocator.
 */
#include "object/containers/binaryTree.h"
#include "object/containers/treeBalance.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace zovra::sys {

namespace {

using avl::Height;

void FreeSubtree(BTNode * node, void (*freeKey)(void *)) {
  if (!node) return;
  FreeSubtree(node->left, freeKey);
  FreeSubtree(node->right, freeKey);
  if (freeKey) freeKey(reinterpret_cast<void *>(node->key));
  eSystem_Delete(node);
}

BTNode * FindAllIn(BTNode * node, uintptr_t key) {
  if (!node) return nullptr;
  if (node->key == key) return node;
  BTNode * found = FindAllIn(node->left, key);
  return found ? found : FindAllIn(node->right, key);
}

/* Check's messages, printed as they are. Keys print as int. */
const char * const parentMessage = "Parent not set properly at node %d\n";
const char * const depthMessage = "Depth value at node %d (%d) doesn't match depth property (%d)\n";
const char * const heightMessage = "Height difference is %d at node %d\n";
const char * const balanceMessage = "Height difference %d doesnt match balance-factor of %d at node \n";
const char * const leftOrderMessage = "Node %d is *smaller* than left subtree %d\n";
const char * const rightOrderMessage = "Node %d is *greater* than right subtree %d\n";

bool CheckNode(BinaryTree * tree, BTNode * node) {
  bool valid = true;
  int key = static_cast<int>(node->key);
  for (BTNode * child : {node->left, node->right}) {
    if (child && child->parent != node) {
      std::printf(parentMessage, static_cast<int>(child->key));
      valid = false;
    }
  }
  int height = node->depthProp();
  if (node->depth != height) {
    std::printf(depthMessage, key, node->depth, height);
    valid = false;
  }
  int leftHeight = node->left ? node->left->depthProp() + 1 : 0;
  int rightHeight = node->right ? node->right->depthProp() + 1 : 0;
  int difference = rightHeight - leftHeight;
  if (difference < -1 || difference > 1) {
    std::printf(heightMessage, difference, key);
    valid = false;
  }
  if (difference != node->balanceFactor()) {
    std::printf(balanceMessage, difference, node->balanceFactor());
    valid = false;
  }
  if (node->left && tree->CompareKey(tree, node->left->key, node->key) > 0) {
    std::printf(leftOrderMessage, key, static_cast<int>(node->left->key));
    valid = false;
  }
  if (node->right && tree->CompareKey(tree, node->right->key, node->key) < 0) {
    std::printf(rightOrderMessage, key, static_cast<int>(node->right->key));
    valid = false;
  }
  if (node->left && !CheckNode(tree, node->left)) valid = false;
  if (node->right && !CheckNode(tree, node->right)) valid = false;
  return valid;
}

/* Appends to a caller's buffer, cutting at its size; the text stays terminated. */
struct TextWriter {
  char * text;   /* the buffer, terminated at `length` */
  size_t size;   /* bytes of the buffer, the terminating NUL included */
  size_t length; /* characters written */

  bool Full() const { return length + 1 >= size; }
  void Append(const char * part, size_t partLength) {
    size_t room = size - 1 - length;
    size_t n = partLength < room ? partLength : room;
    std::memcpy(text + length, part, n);
    length += n;
    text[length] = 0;
  }
  void Blanks(uint64_t n) {
    static const char blanks[] = "                                ";
    while (n && !Full()) {
      size_t chunk = n < sizeof blanks - 1 ? static_cast<size_t>(n) : sizeof blanks - 1;
      Append(blanks, chunk);
      n -= chunk;
    }
  }
};

/* The key text of a node: "%d" of the key as int, 11 characters at most. */
size_t KeyText(const BTNode * node, char (&text)[16]) {
  text[0] = 0;
  if (node) std::snprintf(text, sizeof text, "%d", static_cast<int>(node->key));
  return std::strlen(text);
}

void PrintKeys(const BTNode * node, TextWriter & out, TreePrintStyle tps) {
  if (!node || out.Full()) return;
  char text[16];
  size_t length = KeyText(node, text);
  text[length++] = ' ';
  if (tps == preOrder) out.Append(text, length);
  PrintKeys(node->left, out, tps);
  if (tps == inOrder) out.Append(text, length);
  PrintKeys(node->right, out, tps);
  if (tps == postOrder) out.Append(text, length);
}

/* Gap after each cell of a level below the root: a full-tree cell spacing of 4 << (D - level). */
uint64_t CellGap(int maxDepth, int level) { return (uint64_t(4) << (maxDepth - level)) - 4; }

/* Writes the cells of one level (`wanted`) of the subtree at `node`, missing nodes included, as
   blank cells. `rightEdge`: the path so far stepped only to right children, or to left children
   of existing nodes that have no right child; such cells get no gap after them. */
void PrintLevel(const BTNode * node, TextWriter & out, int wanted, int level, int maxDepth, bool rightEdge) {
  if (out.Full()) return;
  if (level == wanted) {
    char text[16];
    size_t length = KeyText(node, text);
    size_t before = length < 4 ? (4 - length) / 2 : 0;
    out.Blanks(before);
    out.Append(text, length);
    if (before + length < 4) out.Blanks(4 - before - length);
    if (level && !rightEdge) out.Blanks(CellGap(maxDepth, level));
    return;
  }
  PrintLevel(node ? node->left : nullptr, out, wanted, level + 1, maxDepth, rightEdge && node && !node->right);
  PrintLevel(node ? node->right : nullptr, out, wanted, level + 1, maxDepth, rightEdge);
}

void PrintDepthOrder(const BTNode * root, TextWriter & out) {
  int maxDepth = root->depth;
  for (int level = 0; level <= maxDepth && !out.Full(); level++) {
    out.Blanks(CellGap(maxDepth, level) / 2);
    PrintLevel(root, out, level, 0, maxDepth, true);
    out.Append("\n", 1);
  }
}

}  // namespace

/* ---- BTNode ---- */

BTNode * BTNode::minimum() {
  BTNode * node = this;
  while (node->left) node = node->left;
  return node;
}

BTNode * BTNode::maximum() {
  BTNode * node = this;
  while (node->right) node = node->right;
  return node;
}

BTNode * BTNode::next() {
  if (right) return right->minimum();
  BTNode * node = this;
  while (node->parent && node->parent->right == node) node = node->parent;
  return node->parent;
}

BTNode * BTNode::prev() {
  if (left) return left->maximum();
  BTNode * node = this;
  while (node->parent && node->parent->left == node) node = node->parent;
  return node->parent;
}

int BTNode::count() { return 1 + (left ? left->count() : 0) + (right ? right->count() : 0); }

int BTNode::depthProp() {
  int leftHeight = left ? left->depthProp() + 1 : 0;
  int rightHeight = right ? right->depthProp() + 1 : 0;
  return leftHeight > rightHeight ? leftHeight : rightHeight;
}

int BTNode::balanceFactor() { return Height(right) - Height(left); }

BTNode * BTNode::FindString(const char * key) {
  BTNode * node = this;
  while (node) {
    const char * nodeKey = reinterpret_cast<const char *>(node->key);
    if (!key) {
      if (!nodeKey) return node;
      node = node->left;
    } else if (!nodeKey) {
      node = node->right;
    } else {
      int order = std::strcmp(key, nodeKey);
      if (!order) return node;
      node = order < 0 ? node->left : node->right;
    }
  }
  return nullptr;
}

BTNode * BTNode::FindPrefix(const char * key) {
  size_t length = key ? std::strlen(key) : 0;
  BTNode * found = nullptr;
  BTNode * node = this;
  while (node) {
    const char * nodeKey = reinterpret_cast<const char *>(node->key);
    if (!nodeKey) {
      if (!key) return node;
      node = node->right;
      continue;
    }
    int order = key ? std::strcmp(key, nodeKey) : -1;
    if (!order) return node;
    if (order > 0) {
      node = node->right;
      continue;
    }
    if (!key || !std::strncmp(nodeKey, key, length)) found = node;
    node = node->left;
  }
  return found;
}

/* ---- BinaryTree ---- */

BTNode * BinaryTree::first() { return root ? root->minimum() : nullptr; }
BTNode * BinaryTree::last() { return root ? root->maximum() : nullptr; }

bool BinaryTree::Add(BTNode * node) {
  if (!CompareKey) CompareKey = CompareInt;
  if (!node) return false;
  auto order = [this](BTNode * a, BTNode * b) { return CompareKey(this, a->key, b->key); };
  if (!avl::Insert(root, node, order)) return false;
  count++;
  return true;
}

void BinaryTree::Remove(BTNode * node) {
  if (!node || (!node->parent && root != node)) return;
  avl::Unlink(root, node);
  count--;
}

void BinaryTree::Delete(BTNode * node) {
  if (!node) return;
  Remove(node);
  eSystem_Delete(node);
}

void BinaryTree::Free() {
  FreeSubtree(root, FreeKey);
  root = nullptr;
  count = 0;
}

BTNode * BinaryTree::Find(uintptr_t key) {
  if (!CompareKey) CompareKey = CompareInt;
  BTNode * node = root;
  while (node) {
    int order = CompareKey(this, key, node->key);
    if (!order) return node;
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

BTNode * BinaryTree::FindString(const char * key) { return root ? root->FindString(key) : nullptr; }
BTNode * BinaryTree::FindPrefix(const char * key) { return root ? root->FindPrefix(key) : nullptr; }
BTNode * BinaryTree::FindAll(uintptr_t key) { return FindAllIn(root, key); }

bool BinaryTree::Check() {
  /* A tree read back into a zeroed record has no order function yet. */
  if (!CompareKey) CompareKey = CompareInt;
  return root ? CheckNode(this, root) : true;
}

char * BinaryTree::Print(char * output, size_t outputSize, TreePrintStyle tps) {
  if (!output) return nullptr;
  if (outputSize) output[0] = 0;
  TextWriter out = {output, outputSize, 0};
  switch (tps) {
  case inOrder:
  case postOrder:
  case preOrder:
    if (outputSize) PrintKeys(root, out, tps);
    return output;
  case depthOrder:
    if (outputSize && root) PrintDepthOrder(root, out);
    return output;
  }
  return nullptr;
}

int BinaryTree::CompareInt(BinaryTree *, uintptr_t a, uintptr_t b) {
  if (a > b) return 1;
  if (a < b) return -1;
  return 0;
}

int BinaryTree::CompareString(BinaryTree *, uintptr_t a, uintptr_t b) {
  if (!a || !b) return -1;
  return std::strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b));
}

void FreeString(void * string) { eSystem_Delete(string); }

void strcatf(char * string, size_t size, const char * format, ...) {
  if (!string || !size) return;
  size_t length = strnlen(string, size);
  if (length >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(string + length, size - length, format, args);
  va_end(args);
  string[size - 1] = 0; /* some C runtimes leave a cut text unterminated */
}

}  // namespace zovra::sys
