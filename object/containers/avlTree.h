/* The AVL tree containers: CustomAVLTree (a Container of caller-made AVLNode records ordered by
 * key) and AVLTree (the ordered set that makes one node per value). Map (object/containers/map.h) is the
 * other tree built on CustomAVLTree.
 *
 * Nodes are ordered by their key with the key class's OnCompare; no two keys are equal. Positions
 * are the nodes and walking is in key order. Linking, unlinking and rebalancing are the runtime's
 * one AVL algorithm (object/containers/treeBalance.h), which the name trees (BinaryTree) use too.
 *
 * Key comparison: the key class K is asked OnCompare(K, a, b), a the key inserted or searched, b a
 * node's key. For a struct key both are addresses of the structures; otherwise each key is handed
 * over by the value-passing rule of object/containers/container.h (the pointer for objects and texts, the
 * address of the 64-bit slot for numbers, enumerations, bit and unit classes).
 *
 * Template arguments of a CustomAVLTree class, after Container's T, I and D: 3 BT (the node class,
 * an AVLNode), 4 KT (the key type, default uint64). The key class is BT's own argument 0.
 */
#pragma once

#include <cstddef>

#include "object/containers/container.h"

namespace zovra::com {

/* A tree node: the private link block, then the key. A struct key stands inline in `key` with its
   own size, and a derived node's data (MapNode's value) follows it. */
struct AVLNode {
  AVLNode * parent;      /* null for the root and for a node in no tree */
  AVLNode * left;        /* subtree of smaller keys */
  AVLNode * right;       /* subtree of greater keys */
  int32_t depth;         /* height of the subtree in edges, 0 for a leaf */
  alignas(8) uint64 key; /* the key's 64-bit slot, or the start of an inline struct key */
};

/* Offset of the key slot inside a node: 16 on i686, 32 on x86_64. */
constexpr int avlKeyOffset = (int)offsetof(AVLNode, key);

/* The noHead class AVLNode<T>, T the key type. */
struct AVLNodeClass : RuntimeClass<AVLNodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::AVLNode", "zovra::com::IteratorPointer",
                                                noHeadClass,           baseSystemAccess,
                                                publicAccess,          ClassFlags::fixed};
  using Data = AVLNode;

  /* Get only. In-order neighbours (null at the ends); leftmost and rightmost node of the subtree;
     nodes of the subtree, counted; its height recomputed from the leaves; height of the right child
     minus that of the left (private). */
  static inline PropertyRef<AVLNode *> prev{"prev", "thisclass"};
  static inline PropertyRef<AVLNode *> next{"next", "thisclass"};
  static inline PropertyRef<AVLNode *> minimum{"minimum", "thisclass"};
  static inline PropertyRef<AVLNode *> maximum{"maximum", "thisclass"};
  static inline PropertyRef<int> count{"count", "int"};
  static inline PropertyRef<int> depthProp{"depthProp", "int"};
  static inline PropertyRef<int> balanceFactor{"balanceFactor", "int"};

  static void Describe(ClassBuilder<AVLNodeClass> & c);
};

/* The node of `node`'s subtree whose key compares equal to `key` with `keyClass` (a struct key
   given by its address in the slot); null when none, or for a null subtree. */
AVLNode * AVLNode_Find(AVLNode * node, Class * keyClass, ElementSlot key);

/* Where a CustomAVLTree class keeps its template arguments. */
enum AVLTreeArgument : int {
  avlTreeBT = 3, /* the node class */
  avlTreeKT = 4, /* the key type */
  avlTreeAT = 5, /* AVLTree's value type; Map's key type MT */
};

struct CustomAVLTree : RuntimeClass<CustomAVLTree> {
  static constexpr ClassDeclaration declaration{"zovra::com::CustomAVLTree",
                                                "zovra::com::Container<BT>",
                                                normalClass,
                                                baseSystemAccess,
                                                publicAccess,
                                                ClassFlags::fixed};
  struct Data {
    AVLNode * root; /* null when empty */
    int32_t count;  /* nodes linked (GetCount walks instead) */
  };
  static void Describe(ClassBuilder<CustomAVLTree> & c);
};

/* CustomAVLTree's own operations, which derived trees call whatever their tables hold. */
/* Links a caller-made node (zero links and depth); the node, or null for a duplicate key, when
   the caller still owns it and nothing changed. */
IteratorPointer * CustomAVLTree_Add(Instance * self, ElementSlot node);
/* Unlinks a node of this tree; false (nothing changed) for null or a node linked nowhere. The node
   keeps its key. */
bool CustomAVLTree_Unlink(Instance * self, IteratorPointer * node);
/* The node class (BT) and the key class (BT's argument 0, looked up by its type text and kept
   when not resolved yet); null when unknown. */
Class * CustomAVLTree_NodeClass(Instance * self);
Class * CustomAVLTree_KeyClass(Instance * self);

/* Frees a node block of a tree: the destructors of its noHead classes, then the memory. */
void AVLNode_FreeBlock(Class * nodeClass, void * node);

/* The ordered set. Template argument 5: AT, the value type. Its nodes are AVLNode<AT> blocks of
   the link block and the 8-byte key, or the link block and the structure for a struct AT. */
struct AVLTree : RuntimeClass<AVLTree> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::AVLTree", "zovra::com::CustomAVLTree<BT = zovra::com::AVLNode<AT>, KT = AT, T = AT, D = AT>",
      normalClass,           baseSystemAccess,
      publicAccess,          ClassFlags::fixed};
  struct Data {};
  static void Describe(ClassBuilder<AVLTree> & c);
};

/* Registers AVLNode and AVLTree into `module`; AVLTree's base, CustomAVLTree, may come later. */
bool RegisterAVLTreeModule(Module * module);
/* Registers CustomAVLTree into `module`. */
bool RegisterCustomAVLTreeModule(Module * module);

}  // namespace zovra::com
