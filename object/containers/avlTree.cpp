/* CustomAVLTree and AVLTree: the container operations over AVL nodes, and AVLNode's queries.
 *
 * CustomAVLTree links nodes its caller made and frees them only in Free and Delete; AVLTree makes
 * one zero-filled node per value and frees it on Remove; its Free and Delete release the value too,
 * with the value class's OnFree, as every container's do. The
 * comparison of keys follows the key class (see object/containers/avlTree.h); the balancing is
 * object/containers/treeBalance.h's.
 */
#include "object/containers/avlTree.h"

#include <algorithm>
#include <cstring>

#include "object/types/dataTypes.h"
#include "object/serialization/serialization.h"
#include "object/containers/treeBalance.h"

namespace zovra::com {

namespace avl = zovra::sys::avl;

namespace {

/* A class argument of `c`, looked up by its type text once it is needed (see
   Container_ElementClass). */
Class * ArgumentClass(Instance * self, int position) {
  return Container_ElementClass(self, static_cast<ContainerArgument>(position));
}

/* The `data` argument of a node's key for the key class's OnCompare. */
const void * NodeKey(Class * keyClass, AVLNode * node) {
  return Element_IsStruct(keyClass) ? static_cast<const void *>(&node->key) : Element_Argument(keyClass, node->key);
}

/* Whether `type` is a text class ("char *" or a class derived from it, such as String). */
bool IsTextClass(const Class * type) {
  for (const Class * c = type; c; c = c->base)
    if (c->fullName && !strcmp(c->fullName, "char *")) return true;
  return false;
}

/* Order of a key (its slot, and its OnCompare argument) against a node's key. Without a key class
   the slots compare as unsigned numbers. A null text orders as the empty text: both have one wire
   form (a lone NUL), which reads back as the empty text, so a tree read back keeps its order. */
int KeyOrder(Class * keyClass, ElementSlot slot, const void * argument, AVLNode * node) {
  if (!keyClass) return slot < node->key ? -1 : slot > node->key ? 1 : 0;
  const void * nodeKey = NodeKey(keyClass, node);
  if (IsTextClass(keyClass)) {
    if (!argument) argument = "";
    if (!nodeKey) nodeKey = "";
  }
  return CallOnCompare(keyClass, argument, nodeKey);
}

AVLNode * Node(IteratorPointer * position) { return reinterpret_cast<AVLNode *>(position); }
IteratorPointer * Position(AVLNode * node) { return reinterpret_cast<IteratorPointer *>(node); }

/* ---- AVLNode's properties ---- */

AVLNode * AsNode(Instance * self) { return reinterpret_cast<AVLNode *>(self); }
AVLNode * AVLNode_GetPrev(Instance * self) { return avl::Prev(AsNode(self)); }
AVLNode * AVLNode_GetNext(Instance * self) { return avl::Next(AsNode(self)); }
AVLNode * AVLNode_GetMinimum(Instance * self) { return avl::Minimum(AsNode(self)); }
AVLNode * AVLNode_GetMaximum(Instance * self) { return avl::Maximum(AsNode(self)); }

int CountOf(const AVLNode * node) { return node ? 1 + CountOf(node->left) + CountOf(node->right) : 0; }
int HeightOf(const AVLNode * node) { return node ? 1 + std::max(HeightOf(node->left), HeightOf(node->right)) : 0; }

int AVLNode_GetCount(Instance * self) { return CountOf(AsNode(self)); }
int AVLNode_GetDepthProp(Instance * self) { return HeightOf(AsNode(self)) - 1; }
int AVLNode_GetBalanceFactor(Instance * self) { return avl::BalanceFactor(AsNode(self)); }

/* ---- AVLNode's wire form ---- */

/* The key class of a node class: its argument 0, looked up in its application on first use. */
Class * NodeKeyClass(Class * nodeClass) {
  if (!nodeClass || !nodeClass->templateArgs || nodeClass->numParams < 1) return nullptr;
  ClassTemplateArgument & key = nodeClass->templateArgs[0];
  if (!key.dataTypeClass && key.dataTypeString) {
    Module * module = nodeClass->module;
    Application * app = module ? module->module.application : nullptr;
    if (app) key.dataTypeClass = eSystem_FindClass(app, key.dataTypeString);
  }
  return key.dataTypeClass;
}

/* A node is written as its key, by the key class, then the members of the classes derived from
   AVLNode. Its links and depth are the tree's, not the node's value, and are not written. */
void AVLNode_OnSerialize(Class * _class, const AVLNode * node, Instance * channel) {
  if (Class * keyClass = NodeKeyClass(_class))
    CallOnSerialize(keyClass, node ? NodeKey(keyClass, const_cast<AVLNode *>(node)) : nullptr, channel);
  Record_WriteMembersBelow(_class, AVLNodeClass::_class, node, channel);
}

/* Read, a node is a new one in no tree. A struct key larger than the key slot has no room in a
   node of the class's size: nothing is read. */
void AVLNode_OnUnserialize(Class * _class, AVLNode ** destination, Instance * channel) {
  if (!destination) return;
  *destination = nullptr;
  Class * keyClass = NodeKeyClass(_class);
  if (Element_IsStruct(keyClass) && keyClass->typeSize > (int)sizeof(uint64)) return;
  AVLNode * node = reinterpret_cast<AVLNode *>(eInstance_New(_class));
  if (!node) return;
  if (Element_IsStruct(keyClass)) {
    CallOnUnserialize(keyClass, &node->key, channel);
  } else if (keyClass) {
    ElementSlot slot = 0;
    CallOnUnserialize(keyClass, &slot, channel);
    Element_Write(keyClass, &node->key, slot);
  }
  Record_ReadMembersBelow(_class, AVLNodeClass::_class, node, channel);
  *destination = node;
}

/* ---- CustomAVLTree ---- */

IteratorPointer * CustomAVLTree_GetFirst(Instance * self) {
  AVLNode * root = CustomAVLTree::Of(self)->root;
  return Position(root ? avl::Minimum(root) : nullptr);
}

IteratorPointer * CustomAVLTree_GetLast(Instance * self) {
  AVLNode * root = CustomAVLTree::Of(self)->root;
  return Position(root ? avl::Maximum(root) : nullptr);
}

IteratorPointer * CustomAVLTree_GetPrev(Instance *, IteratorPointer * node) {
  return node ? Position(avl::Prev(Node(node))) : nullptr;
}

IteratorPointer * CustomAVLTree_GetNext(Instance *, IteratorPointer * node) {
  return node ? Position(avl::Next(Node(node))) : nullptr;
}

ElementSlot CustomAVLTree_GetData(Instance *, IteratorPointer * node) { return Element_FromPointer(node); }

bool CustomAVLTree_SetData(Instance *, IteratorPointer *, ElementSlot) { return false; }

IteratorPointer * CustomAVLTree_Find(Instance *, ElementSlot value) {
  return static_cast<IteratorPointer *>(Element_Pointer(value));
}

void CustomAVLTree_Remove(Instance * self, IteratorPointer * node) { CustomAVLTree_Unlink(self, node); }

/* BT's OnFree on a node; a node class that cannot be found is taken as plain AVLNode. */
void FreeNode(Instance * self, AVLNode * node) {
  if (Class * nodeClass = CustomAVLTree_NodeClass(self))
    Element_Free(nodeClass, Element_FromPointer(node));
  else
    AVLNode_FreeBlock(AVLNodeClass::_class, node);
}

void CustomAVLTree_Free(Instance * self) {
  while (AVLNode * root = CustomAVLTree::Of(self)->root) {
    CustomAVLTree_Unlink(self, Position(root));
    FreeNode(self, root);
  }
}

/* A node linked nowhere is not freed: it may be a stale position. */
void CustomAVLTree_Delete(Instance * self, IteratorPointer * node) {
  if (CustomAVLTree_Unlink(self, node)) FreeNode(self, Node(node));
}

/* ---- AVLTree ---- */

Class * ValueClass(Instance * self) { return ArgumentClass(self, avlTreeAT); }

ElementSlot AVLTree_GetData(Instance * self, IteratorPointer * node) {
  return node ? Element_Read(ValueClass(self), &Node(node)->key) : 0;
}

IteratorPointer * AVLTree_Add(Instance * self, ElementSlot value) {
  Class * valueClass = ValueClass(self);
  /* A struct key stands inline; the key slot is never shorter than 8 bytes. */
  const int structSize = Element_IsStruct(valueClass) ? valueClass->typeSize : 0;
  const int keySize = structSize > (int)sizeof(uint64) ? structSize : (int)sizeof(uint64);
  AVLNode * node = static_cast<AVLNode *>(eSystem_New0((unsigned)(avlKeyOffset + keySize)));
  if (!node) return nullptr;
  Element_Write(valueClass, &node->key, value);
  if (IteratorPointer * added = CustomAVLTree_Add(self, Element_FromPointer(node))) return added;
  AVLNode_FreeBlock(CustomAVLTree_NodeClass(self), node);
  return nullptr;
}

void AVLTree_Remove(Instance * self, IteratorPointer * node) {
  if (CustomAVLTree_Unlink(self, node)) AVLNode_FreeBlock(CustomAVLTree_NodeClass(self), Node(node));
}

/* The value goes with its class's OnFree (a text is released), then the node; a node linked
   nowhere is left alone. */
void AVLTree_Delete(Instance * self, IteratorPointer * node) {
  if (!CustomAVLTree_Unlink(self, node)) return;
  Element_Free(ValueClass(self), AVLTree_GetData(self, node));
  AVLNode_FreeBlock(CustomAVLTree_NodeClass(self), Node(node));
}

void AVLTree_Free(Instance * self) {
  while (AVLNode * root = CustomAVLTree::Of(self)->root) AVLTree_Delete(self, Position(root));
}

IteratorPointer * AVLTree_Find(Instance * self, ElementSlot value) {
  return Position(AVLNode_Find(CustomAVLTree::Of(self)->root, ValueClass(self), value));
}

/* Moves the node to the place of its new value; false, nothing changed, when the value is present
   already or the node is in no tree. */
bool AVLTree_SetData(Instance * self, IteratorPointer * node, ElementSlot value) {
  if (!node || AVLTree_Find(self, value)) return false;
  if (!CustomAVLTree_Unlink(self, node)) return false;
  Element_Write(ValueClass(self), &Node(node)->key, value);
  CustomAVLTree_Add(self, Element_FromPointer(node));
  return true;
}

}  // namespace

/* ---- Shared entries ---- */

AVLNode * AVLNode_Find(AVLNode * node, Class * keyClass, ElementSlot key) {
  const void * argument = Element_Argument(keyClass, key);
  while (node) {
    int order = KeyOrder(keyClass, key, argument, node);
    if (!order) return node;
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

Class * CustomAVLTree_NodeClass(Instance * self) { return ArgumentClass(self, avlTreeBT); }

Class * CustomAVLTree_KeyClass(Instance * self) {
  Class * nodeClass = CustomAVLTree_NodeClass(self);
  if (!nodeClass || !nodeClass->templateArgs || nodeClass->numParams < 1) return nullptr;
  ClassTemplateArgument & key = nodeClass->templateArgs[0];
  if (!key.dataTypeClass && key.dataTypeString) {
    Module * module = self->_class->module;
    Application * app = module ? module->module.application : nullptr;
    if (app) key.dataTypeClass = eSystem_FindClass(app, key.dataTypeString);
  }
  return key.dataTypeClass;
}

IteratorPointer * CustomAVLTree_Add(Instance * self, ElementSlot value) {
  AVLNode * node = static_cast<AVLNode *>(Element_Pointer(value));
  if (!node) return nullptr;
  CustomAVLTree::Data * tree = CustomAVLTree::Of(self);
  Class * keyClass = CustomAVLTree_KeyClass(self);
  auto order = [keyClass](AVLNode * added, AVLNode * at) {
    return KeyOrder(keyClass, added->key, NodeKey(keyClass, added), at);
  };
  if (!avl::Insert(tree->root, node, order)) return nullptr;
  tree->count++;
  return Position(node);
}

bool CustomAVLTree_Unlink(Instance * self, IteratorPointer * position) {
  AVLNode * node = Node(position);
  CustomAVLTree::Data * tree = CustomAVLTree::Of(self);
  if (!node || (!node->parent && tree->root != node)) return false;
  avl::Unlink(tree->root, node);
  tree->count--;
  return true;
}

void AVLNode_FreeBlock(Class * nodeClass, void * node) {
  if (!node) return;
  for (Class * c = nodeClass; c && c->type == noHeadClass; c = c->base)
    if (c->Destructor) c->Destructor(node);
  eSystem_Delete(node);
}

/* ---- Registration ---- */

void AVLNodeClass::Describe(ClassBuilder<AVLNodeClass> & c) {
  c.Member("parent", "thisclass", &AVLNode::parent, privateAccess);
  c.Member("left", "thisclass", &AVLNode::left, privateAccess);
  c.Member("right", "thisclass", &AVLNode::right, privateAccess);
  c.Member("depth", "int", &AVLNode::depth, privateAccess);
  c.Member("key", "T", &AVLNode::key);
  c.Property<nullptr, AVLNode_GetPrev>(prev);
  c.Property<nullptr, AVLNode_GetNext>(next);
  c.Property<nullptr, AVLNode_GetMinimum>(minimum);
  c.Property<nullptr, AVLNode_GetMaximum>(maximum);
  c.Property<nullptr, AVLNode_GetCount>(count);
  c.Property<nullptr, AVLNode_GetDepthProp>(depthProp);
  c.Property<nullptr, AVLNode_GetBalanceFactor>(balanceFactor, privateAccess);
  c.Method("Find", "thisclass Find(Class Tclass, const T key)", AVLNode_Find);
  c.OnSerialize(AVLNode_OnSerialize);
  c.OnUnserialize(AVLNode_OnUnserialize);
  c.TypeParameter("T");
}

void CustomAVLTree::Describe(ClassBuilder<CustomAVLTree> & c) {
  c.Member("root", "BT", &Data::root);
  c.Member("count", "int", &Data::count);
  c.Override(Container::GetFirst, CustomAVLTree_GetFirst);
  c.Override(Container::GetLast, CustomAVLTree_GetLast);
  c.Override(Container::GetPrev, CustomAVLTree_GetPrev);
  c.Override(Container::GetNext, CustomAVLTree_GetNext);
  c.Override(Container::GetData, CustomAVLTree_GetData);
  c.Override(Container::SetData, CustomAVLTree_SetData);
  c.Override(Container::Add, CustomAVLTree_Add);
  c.Override(Container::Remove, CustomAVLTree_Remove);
  c.Override(Container::Find, CustomAVLTree_Find);
  c.Override(Container::Free, CustomAVLTree_Free);
  c.Override(Container::Delete, CustomAVLTree_Delete);
  c.TypeParameter("BT", nullptr, "zovra::com::AVLNode");
  c.TypeParameter("KT", "uint64");
}

void AVLTree::Describe(ClassBuilder<AVLTree> & c) {
  c.Override(Container::GetData, AVLTree_GetData);
  c.Override(Container::SetData, AVLTree_SetData);
  c.Override(Container::Add, AVLTree_Add);
  c.Override(Container::Remove, AVLTree_Remove);
  c.Override(Container::Find, AVLTree_Find);
  c.Override(Container::Free, AVLTree_Free);
  c.Override(Container::Delete, AVLTree_Delete);
  c.TypeParameter("AT");
}

bool RegisterAVLTreeModule(Module * module) { return RegisterRuntimeClasses<AVLNodeClass, AVLTree>(module); }

bool RegisterCustomAVLTreeModule(Module * module) { return RegisterRuntimeClass<CustomAVLTree>(module) != nullptr; }

}  // namespace zovra::com
