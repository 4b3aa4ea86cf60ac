/* zda::StringList: a set of texts kept sorted in a binary tree whose keys are the list's own
 * copies.
 *
 * Two lists compare text by text in order; a null list is the same as an empty one. The wire
 * form is the tree's (a pre-order stream of nodes, each text with its NUL). A stream read back is
 * outside data: it may hold texts out of order, repeated or nested past the reader's depth, so
 * its nodes are added to the new list one by one, and a repeated text is dropped.
 */
#include <cstring>

#include "data/dataTypes.h"
#include "object/serialization/serialization.h"
#include "object/text/stringUtilities.h"

namespace zda {

using zovra::sys::BinaryTree;
using zovra::sys::BTNode;

void FreeStringListKey(void * key) { eSystem_Delete(key); }

static BinaryTree & TreeOf(Instance * self) { return StringList::Of(self)->tree; }

bool StringList::Construct(Instance * self) {
  TreeOf(self).CompareKey = BinaryTree::CompareString;
  TreeOf(self).FreeKey = FreeStringListKey;
  return true;
}

void StringList::Destruct(Instance * self) { TreeOf(self).Free(); }

void StringList_Clear(Instance * self) {
  if (self) TreeOf(self).Free();
}

bool StringList_Includes(Instance * self, const char * string) {
  return self && string && TreeOf(self).FindString(string);
}

/* Links a node the caller made into the tree, or frees it with its key when the key is null or
   present already. */
static bool AddNode(BinaryTree & tree, BTNode * node) {
  node->parent = node->left = node->right = nullptr;
  node->depth = 0;
  if (node->key && tree.Add(node)) return true;
  FreeStringListKey((void *)node->key);
  eSystem_Delete(node);
  return false;
}

bool StringList_Add(Instance * self, const char * string) {
  if (!self || !string) return false;
  BTNode * node = (BTNode *)eSystem_New0(sizeof(BTNode));
  if (!node) return false;
  node->key = (uintptr_t)zovra::sys::CopyString(string);
  return AddNode(TreeOf(self), node);
}

bool StringList_Remove(Instance * self, const char * string) {
  if (!self || !string) return false;
  BTNode * node = TreeOf(self).FindString(string);
  if (!node) return false;
  TreeOf(self).Remove(node);
  FreeStringListKey((void *)node->key);
  eSystem_Delete(node);
  return true;
}

/* ---- Standard methods ---- */

static int StringList_OnCompare(Class *, Instance * a, Instance * b) {
  BTNode * x = a ? TreeOf(a).first() : nullptr;
  BTNode * y = b ? TreeOf(b).first() : nullptr;
  for (; x && y; x = x->next(), y = y->next()) {
    const int order = strcmp((const char *)x->key, (const char *)y->key);
    if (order) return order > 0 ? 1 : -1;
  }
  return x ? 1 : y ? -1 : 0;
}

/* A null list is written as an empty one. */
static void StringList_OnSerialize(Class *, Instance * self, Instance * channel) {
  zovra::com::ChannelStream stream{channel};
  BTNode * root = self ? TreeOf(self).root : nullptr;
  zovra::sys::StringBTNode::OnSerialize(reinterpret_cast<const zovra::sys::StringBTNode *>(root), stream);
}

/* Adds the nodes of a subtree read from a stream, each on its own. The stream's depth is bounded
   by its reader, and so is this walk. */
static void Replant(BinaryTree & tree, BTNode * node) {
  if (!node) return;
  BTNode *left = node->left, *right = node->right;
  AddNode(tree, node);
  Replant(tree, left);
  Replant(tree, right);
}

/* A new zda::StringList (one reference, held by `*destination`) with the texts read. */
static void StringList_OnUnserialize(Class *, Instance ** destination, Instance * channel) {
  zovra::com::ChannelStream stream{channel};
  zovra::sys::StringBinaryTree read{};
  read.OnUnserialize(stream);
  Instance * list = StringList::New();
  if (list) {
    eInstance_IncRef(list);
    Replant(TreeOf(list), read.root);
  } else {
    read.FreeKey = FreeStringListKey;
    read.Free();
  }
  if (destination)
    *destination = list;
  else
    eInstance_DecRef(list);
}

void StringList::Describe(ClassBuilder<StringList> & c) {
  c.Member("tree", "zovra::sys::BinaryTree", &Data::tree);
  c.OnCompare(StringList_OnCompare);
  c.OnSerialize(StringList_OnSerialize);
  c.OnUnserialize(StringList_OnUnserialize);
}

}  // namespace zda
