/* Registration of the name trees: BinaryTree and StringBinaryTree with their methods, the print
 * styles and strcatf; BTNode and StringBTNode with their neighbour properties and searches.
 *
 * The C++ records are object/containers/binaryTree.h; the functions here only adapt their member functions
 * to the object-first calls of registered methods and to the typed serialisation entries, whose
 * channel is an IOChannel (ChannelStream). A tree read from a channel is bounded the way the
 * record's own reader is: no deeper than treewire::maxReadDepth, one node per 4-byte mark read.
 */
#include "object/containers/binaryTreeModule.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "object/containers/binaryTree.h"
#include "object/serialization/serialization.h"
#include "object/text/stringUtilities.h"

namespace zovra::sys {

namespace {

using com::ChannelStream;

/* ---- BTNode ---- */

BTNode * BTNode_GetPrev(BTNode * node) { return node->prev(); }
BTNode * BTNode_GetNext(BTNode * node) { return node->next(); }
BTNode * BTNode_GetMinimum(BTNode * node) { return node->minimum(); }
BTNode * BTNode_GetMaximum(BTNode * node) { return node->maximum(); }
int BTNode_GetCount(BTNode * node) { return node->count(); }
int BTNode_GetDepthProp(BTNode * node) { return node->depthProp(); }
int BTNode_GetBalanceFactor(BTNode * node) { return node->balanceFactor(); }
// Unlike the property getters above, the two searches accept a null node and return null, so a
// script can search from an empty subtree without a check.
BTNode * BTNode_FindString(BTNode * node, const char * key) { return node ? node->FindString(key) : nullptr; }
BTNode * BTNode_FindPrefix(BTNode * node, const char * key) { return node ? node->FindPrefix(key) : nullptr; }

/* Nodes of a derived class are as large as that class says, never smaller than a BTNode. */
size_t NodeSize(Class * nodeClass) {
  // The node size is the larger of the class's structSize and sizeof(BTNode), compared as int. On
  // a 64-bit build a BTNode is 40 bytes, so a class of 56 gives 56, while a null class or one of
  // 24 gives 40. The reader then never writes past a smaller block.
  return nodeClass && nodeClass->structSize > (int)sizeof(BTNode) ? (size_t)nodeClass->structSize : sizeof(BTNode);
}

// Only the shape and the keys (their low 32 bits) are written, so any fields a derived node class
// adds after the BTNode ones are not in the stream. The class argument is not used.
void BTNode_OnSerialize(Class *, const BTNode * node, Instance * channel) {
  ChannelStream stream{channel};
  BTNode::OnSerialize(node, stream);
}

/* A new subtree of zero-filled nodes of the class, or null for an absent one. */
void BTNode_OnUnserialize(Class * nodeClass, BTNode ** destination, Instance * channel) {
  ChannelStream stream{channel};
  // Reading starts at level 0, so the depth bound of treewire::ReadNode applies from the top. Each
  // node is allocated at the derived class's size and zero-filled, so its extra fields start at
  // zero.
  BTNode * read = treewire::ReadNode<BTNode>(stream, treewire::ReadIntKey<ChannelStream>, 0, NodeSize(nodeClass));
  // Without a destination the subtree just read is released at once. It goes through a temporary
  // tree with no FreeKey, because integer keys own nothing.
  if (destination)
    *destination = read;
  else
    BinaryTree{read, 0, nullptr, nullptr}.Free();
}

void StringBTNode_OnSerialize(Class *, const StringBTNode * node, Instance * channel) {
  ChannelStream stream{channel};
  StringBTNode::OnSerialize(node, stream);
}

void StringBTNode_OnUnserialize(Class * nodeClass, StringBTNode ** destination, Instance * channel) {
  ChannelStream stream{channel};
  StringBTNode * read =
      treewire::ReadNode<StringBTNode>(stream, treewire::ReadString<ChannelStream>, 0, NodeSize(nodeClass));
  // The keys read here are blocks from ReadString, so the discarding tree below is given
  // FreeString to release them along with the nodes.
  if (destination)
    *destination = read;
  else
    BinaryTree{reinterpret_cast<BTNode *>(read), 0, nullptr, FreeString}.Free();
}

// The members are registered in the struct's field order. The header requires that order to stay
// the registered one.
struct BTNodeClass : RuntimeClass<BTNodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::BTNode", "",           noHeadClass,
                                                baseSystemAccess,     publicAccess, ClassFlags::fixed};
  using Data = BTNode;
  // The properties are read-only (no setter is given), and each getter recomputes its value from
  // the links rather than storing it. For example, count walks the whole subtree, and next climbs
  // through the parents when a node has no right child.
  static inline PropertyRef<BTNode *, BTNode> prev{"prev", "zovra::sys::BTNode"};
  static inline PropertyRef<BTNode *, BTNode> next{"next", "zovra::sys::BTNode"};
  static inline PropertyRef<BTNode *, BTNode> minimum{"minimum", "zovra::sys::BTNode"};
  static inline PropertyRef<BTNode *, BTNode> maximum{"maximum", "zovra::sys::BTNode"};
  static inline PropertyRef<int, BTNode> count{"count", "int"};
  static inline PropertyRef<int, BTNode> depthProp{"depthProp", "int"};
  static inline PropertyRef<int, BTNode> balanceFactor{"balanceFactor", "int"};
  static void Describe(ClassBuilder<BTNodeClass> & c) {
    c.Member("key", "uintptr", &BTNode::key);
    c.Member("parent", "zovra::sys::BTNode", &BTNode::parent);
    c.Member("left", "zovra::sys::BTNode", &BTNode::left);
    c.Member("right", "zovra::sys::BTNode", &BTNode::right);
    c.Member("depth", "int", &BTNode::depth);
    c.Property<nullptr, BTNode_GetPrev>(prev);
    c.Property<nullptr, BTNode_GetNext>(next);
    c.Property<nullptr, BTNode_GetMinimum>(minimum);
    c.Property<nullptr, BTNode_GetMaximum>(maximum);
    c.Property<nullptr, BTNode_GetCount>(count);
    c.Property<nullptr, BTNode_GetDepthProp>(depthProp);
    // balanceFactor is registered with private access, so of the node's properties only it is
    // hidden from public use.
    c.Property<nullptr, BTNode_GetBalanceFactor>(balanceFactor, privateAccess);
    c.Method("zovra::sys::BTNode FindString(const char * key)", BTNode_FindString);
    c.Method("zovra::sys::BTNode FindPrefix(const char * key)", BTNode_FindPrefix);
    c.OnSerialize(BTNode_OnSerialize);
    c.OnUnserialize(BTNode_OnUnserialize);
  }
};

// The string node registers only its fields and the serialization entries. Its key is typed
// String, so it is exposed as text.
struct StringBTNodeClass : RuntimeClass<StringBTNodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::StringBTNode", "",           noHeadClass,
                                                baseSystemAccess,           publicAccess, ClassFlags::fixed};
  using Data = StringBTNode;
  static void Describe(ClassBuilder<StringBTNodeClass> & c) {
    c.Member("key", "String", &StringBTNode::key);
    c.Member("parent", "zovra::sys::StringBTNode", &StringBTNode::parent);
    c.Member("left", "zovra::sys::StringBTNode", &StringBTNode::left);
    c.Member("right", "zovra::sys::StringBTNode", &StringBTNode::right);
    c.Member("depth", "int", &StringBTNode::depth);
    c.OnSerialize(StringBTNode_OnSerialize);
    c.OnUnserialize(StringBTNode_OnUnserialize);
  }
};

/* ---- BinaryTree ---- */

BTNode * BinaryTree_GetFirst(BinaryTree * tree) { return tree->first(); }
BTNode * BinaryTree_GetLast(BinaryTree * tree) { return tree->last(); }
// Add already refuses a null node; the check here just avoids the member call. Remove and Delete
// below skip null in the same way.
bool BinaryTree_Add(BinaryTree * tree, BTNode * node) { return node && tree->Add(node); }
void BinaryTree_Remove(BinaryTree * tree, BTNode * node) {
  if (node) tree->Remove(node);
}
void BinaryTree_Delete(BinaryTree * tree, BTNode * node) {
  if (node) tree->Delete(node);
}
void BinaryTree_Free(BinaryTree * tree) { tree->Free(); }
BTNode * BinaryTree_Find(BinaryTree * tree, uintptr key) { return tree->Find(key); }
BTNode * BinaryTree_FindString(BinaryTree * tree, const char * key) { return tree->FindString(key); }
BTNode * BinaryTree_FindPrefix(BinaryTree * tree, const char * key) { return tree->FindPrefix(key); }
BTNode * BinaryTree_FindAll(BinaryTree * tree, uintptr key) { return tree->FindAll(key); }
bool BinaryTree_Check(BinaryTree * tree) { return tree->Check(); }
/* The registered form has no size: the output is the caller's text buffer of the usual size. */
char * BinaryTree_Print(BinaryTree * tree, char * output, TreePrintStyle tps) {
  // The size passed is the fixed MAX_F_STRING, so Print cuts the text there and always terminates
  // it within that many bytes.
  return output ? tree->Print(output, MAX_F_STRING, tps) : nullptr;
}
// Both comparisons take the tree as their first argument, the same shape as the CompareKey field.
// CompareString passes the texts on as pointer-sized keys, and a null text on either side gives
// -1.
int BinaryTree_CompareInt(BinaryTree * tree, uintptr a, uintptr b) { return BinaryTree::CompareInt(tree, a, b); }
int BinaryTree_CompareString(BinaryTree * tree, const char * a, const char * b) {
  return BinaryTree::CompareString(tree, (uintptr)a, (uintptr)b);
}
void BinaryTree_FreeString(char * string) { FreeString(string); }

void BinaryTree_OnSerialize(Class *, const BinaryTree * tree, Instance * channel) {
  ChannelStream stream{channel};
  // A null tree writes a single 0 mark, the same stream as an empty tree, and it reads back as a
  // null root.
  BTNode::OnSerialize(tree ? tree->root : nullptr, stream);
}

/* The destination's root and count are overwritten, not freed: it is a record being filled.
   Its comparison and key release stay as they were. */
void BinaryTree_OnUnserialize(Class *, BinaryTree * tree, Instance * channel) {
  ChannelStream stream{channel};
  // The nodes are read before the destination is checked, so the channel is consumed in either
  // case.
  BTNode * root = BTNode::OnUnserialize(stream);
  if (!tree) {
    BinaryTree{root, 0, nullptr, nullptr}.Free();
    return;
  }
  tree->root = root;
  // The count is rebuilt by counting the nodes read, not taken from the stream. A stream cut short
  // by a missing mark, a failed allocation or the depth bound gives the count of the nodes
  // actually linked.
  tree->count = root ? root->count() : 0;
}

void StringBinaryTree_OnSerialize(Class *, const StringBinaryTree * tree, Instance * channel) {
  ChannelStream stream{channel};
  StringBTNode::OnSerialize(tree ? reinterpret_cast<const StringBTNode *>(tree->root) : nullptr, stream);
}

void StringBinaryTree_OnUnserialize(Class *, StringBinaryTree * tree, Instance * channel) {
  ChannelStream stream{channel};
  // The string reader allocates every key, so a tree read with no destination is freed with
  // FreeString.
  BTNode * root = reinterpret_cast<BTNode *>(StringBTNode::OnUnserialize(stream));
  if (!tree) {
    BinaryTree{root, 0, nullptr, FreeString}.Free();
    return;
  }
  tree->root = root;
  tree->count = root ? root->count() : 0;
}

// The entries follow the header enum in value order. Changing one without the other would map
// names to wrong styles.
struct TreePrintStyleClass : RuntimeClass<TreePrintStyleClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::TreePrintStyle", "", enumClass, baseSystemAccess};
  /* ORDER TreePrintStyle */
  static constexpr EnumEntry values[] = {
      {"inOrder", inOrder}, {"postOrder", postOrder}, {"preOrder", preOrder}, {"depthOrder", depthOrder}};
  static void Describe(ClassBuilder<TreePrintStyleClass> &) {}
};

struct BinaryTreeClass : RuntimeClass<BinaryTreeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::BinaryTree", "", structClass, baseSystemAccess};
  using Data = BinaryTree;
  static inline PropertyRef<BTNode *, BinaryTree> first{"first", "zovra::sys::BTNode"};
  static inline PropertyRef<BTNode *, BinaryTree> last{"last", "zovra::sys::BTNode"};
  static void Describe(ClassBuilder<BinaryTreeClass> & c) {
    c.Member("root", "zovra::sys::BTNode", &BinaryTree::root);
    c.Member("count", "int", &BinaryTree::count);
    // The two function-pointer fields are registered as members, so a record read back by
    // unserialization keeps whatever order and key release the caller set. Find, Add and Check
    // fill in CompareInt when it is null.
    c.Member("CompareKey", "int (*)(zovra::sys::BinaryTree, uintptr, uintptr)", &BinaryTree::CompareKey);
    c.Member("FreeKey", "void (*)(void *)", &BinaryTree::FreeKey);
    c.Property<nullptr, BinaryTree_GetFirst>(first);
    c.Property<nullptr, BinaryTree_GetLast>(last);
    c.Method("bool Add(zovra::sys::BTNode node)", BinaryTree_Add);
    c.Method("void Remove(zovra::sys::BTNode node)", BinaryTree_Remove);
    c.Method("void Delete(zovra::sys::BTNode node)", BinaryTree_Delete);
    c.Method("void Free()", BinaryTree_Free);
    c.Method("zovra::sys::BTNode Find(uintptr key)", BinaryTree_Find);
    c.Method("zovra::sys::BTNode FindString(char * key)", BinaryTree_FindString);
    c.Method("zovra::sys::BTNode FindPrefix(char * key)", BinaryTree_FindPrefix);
    c.Method("zovra::sys::BTNode FindAll(uintptr key)", BinaryTree_FindAll);
    c.Method("bool Check()", BinaryTree_Check);
    c.Method("char * Print(char * output, zovra::sys::TreePrintStyle tps)", BinaryTree_Print);
    c.Method("int CompareInt(uintptr a, uintptr b)", BinaryTree_CompareInt);
    c.Method("int CompareString(char * a, char * b)", BinaryTree_CompareString);
    // FreeString is registered under its own name with a global-namespace signature, so scripts
    // can store it in FreeKey.
    c.Method("FreeString", "void ::FreeString(char * string)", BinaryTree_FreeString);
    c.OnSerialize(BinaryTree_OnSerialize);
    c.OnUnserialize(BinaryTree_OnUnserialize);
  }
};

// The string tree inherits every method and member from BinaryTree's registration. It only
// replaces the serialization entries so that keys travel as texts.
struct StringBinaryTreeClass : RuntimeClass<StringBinaryTreeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::StringBinaryTree", "zovra::sys::BinaryTree", structClass,
                                                baseSystemAccess};
  using Data = StringBinaryTree;
  static void Describe(ClassBuilder<StringBinaryTreeClass> & c) {
    c.OnSerialize(StringBinaryTree_OnSerialize);
    c.OnUnserialize(StringBinaryTree_OnUnserialize);
  }
};

/* The published form has no buffer size: as with strcat, the caller's buffer must hold both
   texts. Code of this program calls the sized strcatf instead. */
__attribute__((format(gnu_printf, 2, 3))) void PublishedStrcatf(char * string, const char * format, ...) {
  // A null buffer or format leaves the buffer untouched. Otherwise the text is formatted at the
  // buffer's current end, found with strlen.
  if (!string || !format) return;
  va_list args;
  va_start(args, format);
  std::vsprintf(string + std::strlen(string), format, args);
  va_end(args);
}

}  // namespace

bool RegisterBinaryTreeModule(Module * module) {
  // The classes are registered first and their result is kept. The function is then published
  // regardless, and the call returns true only when both steps succeeded.
  bool ok = com::RegisterRuntimeClasses<TreePrintStyleClass, BinaryTreeClass, StringBinaryTreeClass>(module);
  return com::PublishFunction("zovra::sys::strcatf", "void zovra::sys::strcatf(char * string, char * format, ...)",
                              com::AsEntry(PublishedStrcatf), module, baseSystemAccess) &&
         ok;
}

// The node classes register on their own, separately from the tree classes above.
bool RegisterBTNodeModule(Module * module) {
  return com::RegisterRuntimeClasses<BTNodeClass, StringBTNodeClass>(module);
}

}  // namespace zovra::sys
