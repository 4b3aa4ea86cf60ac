/* Named links and the category rule shared by registration and the layout fix-up.
 *
 * Every name tree of the registry (classes, defines and functions of a name space; members and
 * properties of a class; nested members of a struct or union member) holds BTNamedLink nodes: a
 * BTNode whose key is the named record's own name, followed by a pointer to that record. The link
 * owns neither the name nor the record, so removing a link never frees either.
 */
#include "object/memory/memory.h"
#include "object/registry/registryInternal.h"

namespace zovra::com {

using zovra::sys::BTNode;

static BTNode * AsNode(BTNamedLink * link) { return reinterpret_cast<BTNode *>(link); }

void NameTree_Init(BinaryTree & tree) {
  tree.root = nullptr;
  tree.count = 0;
  tree.CompareKey = BinaryTree::CompareString;
  tree.FreeKey = nullptr;
}

BTNamedLink * NamedLink_Add(BinaryTree & tree, const char * name, void * data) {
  if (!name) return nullptr;
  BTNamedLink * link = static_cast<BTNamedLink *>(eSystem_New0(sizeof(BTNamedLink)));
  if (!link) return nullptr;
  link->name = const_cast<char *>(name);
  link->data = data;
  /* A tree left zeroed would order the names as numbers; every name tree compares texts. */
  if (!tree.CompareKey) tree.CompareKey = BinaryTree::CompareString;
  if (!tree.Add(AsNode(link))) {
    eSystem_Delete(link);
    return nullptr;
  }
  return link;
}

BTNamedLink * NamedLink_FindLink(BinaryTree & tree, const char * name) {
  if (!name) return nullptr;
  return reinterpret_cast<BTNamedLink *>(tree.FindString(name));
}

void * NamedLink_Find(BinaryTree & tree, const char * name) {
  BTNamedLink * link = NamedLink_FindLink(tree, name);
  return link ? link->data : nullptr;
}

void NamedLink_Remove(BinaryTree & tree, const char * name) {
  if (BTNamedLink * link = NamedLink_FindLink(tree, name)) tree.Delete(AsNode(link));
}

/* Frees a subtree of links, children first. */
static void FreeLinks(BTNode * node) {
  if (!node) return;
  FreeLinks(node->left);
  FreeLinks(node->right);
  eSystem_Delete(node);
}

void NamedLink_FreeAll(BinaryTree & tree) {
  FreeLinks(tree.root);
  tree.root = nullptr;
  tree.count = 0;
}

/* Derivation keeps the base's layout family: data behind a header (normal), plain structure
   (struct) or headerless block (noHead); a base that is a number (bit, unit, enum) makes the class
   a number of that kind. A forward-declared base does not decide the family yet. */
ClassType Class_DeriveType(ClassType type, Class * base) {
  if (!base) return type;
  ClassType category = type;
  if (!Class_LookupClass(base)->internalDecl) {
    switch (base->type) {
    case normalClass: category = normalClass; break;
    case structClass: category = type == normalClass ? noHeadClass : structClass; break;
    case noHeadClass: category = noHeadClass; break;
    default: break;
    }
  }
  const bool layoutFamily = category == normalClass || category == structClass || category == noHeadClass;
  if (layoutFamily && (base->type == bitClass || base->type == unitClass || base->type == enumClass))
    category = base->type;
  return category;
}

}  // namespace zovra::com
