/* Height-balanced (AVL) linking and unlinking, shared by every tree of the runtime.
 *
 * The algorithm works on any node record with the fields `parent`, `left`, `right` (pointers to
 * the same record type) and `depth` (the height of the node's subtree in edges, 0 for a leaf),
 * wherever they sit in the record: the object system's name trees (BTNode, whose key comes first)
 * and the AVL containers (AVLNode, whose key follows the links) both use it, so there is one
 * balancing for all trees. In balance computations a missing child counts 0 and a child c counts
 * c->depth + 1. Nothing here allocates or compares keys: insertion is given a comparison of the new
 * node with a node of the tree.
 */
#pragma once

namespace zovra::sys::avl {

template <class Node>
int Height(const Node * node) {
  return node ? node->depth + 1 : 0;
}

template <class Node>
int ChildrenHeight(const Node * node) {
  int left = Height(node->left);
  int right = Height(node->right);
  return left > right ? left : right;
}

/* Height of the right child minus height of the left child, from their stored depths. */
template <class Node>
int BalanceFactor(const Node * node) {
  return Height(node->right) - Height(node->left);
}

template <class Node>
Node * Minimum(Node * node) {
  while (node->left) node = node->left;
  return node;
}

template <class Node>
Node * Maximum(Node * node) {
  while (node->right) node = node->right;
  return node;
}

/* In-order successor and predecessor; null at the ends. */
template <class Node>
Node * Next(Node * node) {
  if (node->right) return Minimum(node->right);
  while (node->parent && node->parent->right == node) node = node->parent;
  return node->parent;
}

template <class Node>
Node * Prev(Node * node) {
  if (node->left) return Maximum(node->left);
  while (node->parent && node->parent->left == node) node = node->parent;
  return node->parent;
}

/* Recomputes the depth of node and its ancestors, stopping at the first one that does not
   change. */
template <class Node>
void UpdateDepthsUp(Node * node) {
  for (; node; node = node->parent) {
    int depth = ChildrenHeight(node);
    if (depth == node->depth) break;
    node->depth = depth;
  }
}

/* Puts `replacement` where `node` hangs under `parent` (or nowhere for a root). */
template <class Node>
void ReplaceChild(Node * parent, Node * node, Node * replacement) {
  if (!parent) return;
  if (parent->left == node)
    parent->left = replacement;
  else
    parent->right = replacement;
}

/* Right rotation: the left child comes up into n's place. Gives the subtree's new top. */
template <class Node>
Node * RotateRight(Node * n) {
  Node * up = n->left;
  Node * parent = n->parent;
  up->parent = parent;
  ReplaceChild(parent, n, up);
  n->left = up->right;
  if (n->left) n->left->parent = n;
  up->right = n;
  n->parent = up;
  n->depth = ChildrenHeight(n);
  up->depth = ChildrenHeight(up);
  UpdateDepthsUp(parent);
  return up;
}

/* Left rotation, the mirror of RotateRight. */
template <class Node>
Node * RotateLeft(Node * n) {
  Node * up = n->right;
  Node * parent = n->parent;
  up->parent = parent;
  ReplaceChild(parent, n, up);
  n->right = up->left;
  if (n->right) n->right->parent = n;
  up->left = n;
  n->parent = up;
  n->depth = ChildrenHeight(n);
  up->depth = ChildrenHeight(up);
  UpdateDepthsUp(parent);
  return up;
}

/* Restores the balance of every node from n up to the root; gives the root (null for null). */
template <class Node>
Node * Rebalance(Node * n) {
  Node * top = n;
  while (n) {
    int balance = BalanceFactor(n);
    if (balance < -1) {
      if (BalanceFactor(n->left) == 1) RotateLeft(n->left);
      n = RotateRight(n);
    } else if (balance > 1) {
      if (BalanceFactor(n->right) == -1) RotateRight(n->right);
      n = RotateLeft(n);
    }
    top = n;
    n = n->parent;
  }
  return top;
}

/* Links `node` into the tree at `root` and rebalances. `compare(node, at)` orders the new node
   against a node of the tree: negative goes left, positive right, 0 is a duplicate, which ends
   the insertion with false and nothing changed. The node's links and depth are set here. */
template <class Node, class Compare>
bool Insert(Node *& root, Node * node, Compare compare) {
  if (!root) {
    node->parent = node->left = node->right = nullptr;
    node->depth = 0;
    root = node;
    return true;
  }
  Node * at = root;
  for (;;) {
    int order = compare(node, at);
    if (!order) return false;
    Node *& side = order < 0 ? at->left : at->right;
    if (!side) {
      side = node;
      break;
    }
    at = side;
  }
  node->parent = at;
  node->left = node->right = nullptr;
  node->depth = 0;
  UpdateDepthsUp(at);
  root = Rebalance(node);
  return true;
}

/* Unlinks `node` from the tree at `root` (the caller has checked that it is in that tree): the
   leftmost node of its right subtree, or else its left child, takes its place; depths are
   recomputed and the tree rebalanced. The node leaves with all links null; its depth is stale. */
template <class Node>
void Unlink(Node *& root, Node * node) {
  Node * parent = node->parent;
  Node * successor;       /* the node that takes node's place, or null */
  Node * below = nullptr; /* the successor's former parent, when the successor moves up */

  if (node->right) {
    successor = Minimum(node->right);
    below = successor->parent;
    /* The successor has no left child: its right child takes its place. */
    ReplaceChild(below, successor, successor->right);
    if (successor->right) successor->right->parent = below;
    for (Node * at = below; at; at = at->parent) {
      int depth = ChildrenHeight(at);
      if (depth == at->depth) break;
      at->depth = depth;
      if (at == node) break;
    }
    successor->left = node->left;
    successor->right = node->right;
  } else {
    successor = node->left; /* keeps its own children */
  }

  if (successor) {
    if (successor->left) successor->left->parent = successor;
    if (successor->right) successor->right->parent = successor;
    successor->parent = parent;
  }
  ReplaceChild(parent, node, successor);
  node->left = node->right = nullptr;

  if (successor) successor->depth = ChildrenHeight(successor);
  UpdateDepthsUp(parent);

  Node * from = below && below != node ? below : (successor ? successor : parent);
  root = Rebalance(from);
  node->parent = nullptr;
}

}  // namespace zovra::sys::avl
