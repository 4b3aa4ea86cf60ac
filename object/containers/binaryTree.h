/* BinaryTree: the runtime's low-level height-balanced (AVL) search tree of BTNode records.
 *
 * Every name table of the object system (classes, defines, functions and name spaces of a module;
 * methods, members and properties of a class) is a BinaryTree with string keys, searched with
 * FindString; the Unicode tables and database indexes use it too. The tree orders its nodes by a
 * pointer-sized key through the comparison function it carries, and releases keys through FreeKey
 * when it is freed. Nodes are allocated by the caller; any record whose first five fields are
 * those of BTNode can be linked (the registry's named links carry data after them).
 *
 * The serialisation functions are templates over a byte channel offering
 *   unsigned WriteData(const uint8_t * bytes, unsigned count) and
 *   unsigned ReadData(uint8_t * bytes, unsigned count),
 * and produce the wire form of typed serialisation: a pre-order stream, flags and keys as 4-byte
 * big-endian numbers (the key's low 32 bits), string keys with their terminating NUL.
 *
 * These are plain structs, registered as classes by binaryTreeModule.cpp: the field order is
 * the registered order and nothing virtual may be added.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "object/memory/memory.h"

namespace zovra::sys {

struct BinaryTree;

/* A tree node. */
struct BTNode {
  uintptr_t key;   /* an integer or a pointer (a string in string trees) */
  BTNode * parent; /* null for the root and for a node in no tree */
  BTNode * left;   /* subtree of smaller keys */
  BTNode * right;  /* subtree of greater keys */
  int32_t depth;   /* height of the subtree in edges, 0 for a leaf */

  /* In-order neighbours; null at the ends. */
  BTNode * prev();
  BTNode * next();
  /* Leftmost and rightmost node of this subtree. */
  BTNode * minimum();
  BTNode * maximum();
  /* Nodes in this subtree, counted. */
  int count();
  /* Height of this subtree, recomputed from the leaves (compare with `depth`). */
  int depthProp();
  /* Height of the right child minus height of the left child, from their stored depths. Internal
     to the balancing code and Check. */
  int balanceFactor();

  /* Searches this subtree by string key: byte order, null keys before every string. */
  BTNode * FindString(const char * key);
  /* The first key in order, in this subtree, that starts with `key`; null if none. */
  BTNode * FindPrefix(const char * key);

  /* Writes a subtree, null included, in pre-order. */
  template <class Channel>
  static void OnSerialize(const BTNode * node, Channel & channel);
  /* Reads a subtree written by OnSerialize into new zero-filled nodes; null for an absent one. */
  template <class Channel>
  static BTNode * OnUnserialize(Channel & channel);
};

/* The same record with a string key, for trees that serialise their keys as texts. */
struct StringBTNode {
  char * key;            /* the key text, or null */
  StringBTNode * parent; /* as BTNode */
  StringBTNode * left;
  StringBTNode * right;
  int32_t depth;

  template <class Channel>
  static void OnSerialize(const StringBTNode * node, Channel & channel);
  template <class Channel>
  static StringBTNode * OnUnserialize(Channel & channel);
};

static_assert(sizeof(StringBTNode) == sizeof(BTNode) && offsetof(StringBTNode, depth) == offsetof(BTNode, depth),
              "a StringBTNode is a BTNode with a text key");

/* ORDER TreePrintStyle: values as registered. */
enum TreePrintStyle : int32_t {
  inOrder = 0,
  postOrder = 1,
  preOrder = 2,
  depthOrder = 3,
};

/* A zeroed BinaryTree is a valid empty tree ordered by CompareInt. The tree owns its nodes only as
   far as Delete and Free go; Remove leaves the node to the caller. One thread at a time. */
struct BinaryTree {
  BTNode * root; /* null for an empty tree */
  int32_t count; /* number of nodes */
  /* Order of keys: negative when a sorts before b, 0 when equal, positive after. */
  int (*CompareKey)(BinaryTree * tree, uintptr_t a, uintptr_t b);
  /* Releases a key when the tree is freed; null when the tree does not own its keys. */
  void (*FreeKey)(void * key);

  /* Leftmost and rightmost node; null for an empty tree. */
  BTNode * first();
  BTNode * last();

  /* Inserts a node allocated by the caller. False, nothing changed, when its key equals a key
     present. */
  bool Add(BTNode * node);
  /* Unlinks a node (only one that has a parent or is the root); it keeps its key. */
  void Remove(BTNode * node);
  /* Remove, then eSystem_Delete on the node; the key is not released. */
  void Delete(BTNode * node);
  /* Releases every node, children before their parent, and every key through FreeKey. */
  void Free();
  /* The node whose key compares equal to `key`; null when none. */
  BTNode * Find(uintptr_t key);
  /* The node of a string key (CompareKey is not used); see BTNode::FindString. */
  BTNode * FindString(const char * key);
  /* The first key in order that starts with `key`; see BTNode::FindPrefix. */
  BTNode * FindPrefix(const char * key);
  /* A node whose key equals `key` as a number, searched in pre-order without CompareKey. */
  BTNode * FindAll(uintptr_t key);
  /* Validates links, depths, balance and order, printing each fault on standard output; true when
     none was found (always for an empty tree). */
  bool Check();
  /* Writes the keys into output (outputSize bytes, cut to fit, always terminated) and gives
     output; null, output empty, for an unknown style. */
  char * Print(char * output, size_t outputSize, TreePrintStyle tps);

  /* Unsigned order of the keys (the whole pointer-sized value, so that pointer keys order too). */
  static int CompareInt(BinaryTree * tree, uintptr_t a, uintptr_t b);
  /* Byte order of two texts (as strcmp); -1 when either is null. */
  static int CompareString(BinaryTree * tree, uintptr_t a, uintptr_t b);

  /* Writes the root's subtree; CompareKey and FreeKey are not part of the stream. */
  template <class Channel>
  void OnSerialize(Channel & channel) const;
  /* Reads a tree written by OnSerialize into this (empty) tree; count becomes the nodes read. */
  template <class Channel>
  void OnUnserialize(Channel & channel);
};

/* A BinaryTree whose nodes are StringBTNodes: serialises its keys as texts. */
struct StringBinaryTree : BinaryTree {
  template <class Channel>
  void OnSerialize(Channel & channel) const;
  template <class Channel>
  void OnUnserialize(Channel & channel);
};

/* The FreeKey of trees that own their string keys: releases a text with eSystem_Delete. */
void FreeString(void * string);

/* Formats like snprintf at the end of the text already in `string`, a buffer of `size` bytes;
   the result is cut to fit and stays terminated. Nothing when the buffer holds no terminated
   text. */
void strcatf(char * string, size_t size, const char * format, ...) __attribute__((format(gnu_printf, 3, 4)));

/* Wire helpers of the tree serialisation. */
namespace treewire {

/* Deepest subtree read back: far beyond any balanced tree that fits in memory, and a bound on
   the recursion a corrupt stream can cause. */
constexpr int maxReadDepth = 200;

template <class Channel>
void WriteUInt(Channel & channel, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  channel.WriteData(bytes, 4);
}

/* Reads a number of 4 bytes; false when fewer came (the missing bytes count as zero). */
template <class Channel>
bool ReadWholeUInt(Channel & channel, uint32_t * value) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  const bool whole = channel.ReadData(bytes, 4) == 4;
  *value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  return whole;
}

/* A short read counts the missing bytes as zero. */
template <class Channel>
uint32_t ReadUInt(Channel & channel) {
  uint32_t value = 0;
  ReadWholeUInt(channel, &value);
  return value;
}

/* The text and its NUL; a null text as the NUL alone. */
template <class Channel>
void WriteString(Channel & channel, const char * text) {
  static const uint8_t nul = 0;
  if (!text)
    channel.WriteData(&nul, 1);
  else
    channel.WriteData(reinterpret_cast<const uint8_t *>(text), static_cast<unsigned>(std::strlen(text) + 1));
}

/* Reads bytes up to and including a NUL, or to the end of the channel, into a new block from the
   allocator (growing by half: 64, 96, 144, ...), terminated and shrunk to fit. Null only when no
   memory can be had. */
template <class Channel>
char * ReadString(Channel & channel) {
  unsigned int capacity = 64;
  char * text = static_cast<char *>(eSystem_New(capacity));
  if (!text) return nullptr;
  unsigned int length = 0;
  for (;;) {
    uint8_t byte = 0;
    if (channel.ReadData(&byte, 1) == 0 || byte == 0) break;
    if (length + 1 >= capacity) {
      /* Growth never wraps: a text that would pass 32 bits ends here. */
      const uint64_t wanted = uint64_t(capacity) + capacity / 2;
      const unsigned int larger = wanted > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(wanted);
      char * grown = larger > capacity ? static_cast<char *>(eSystem_Renew(text, larger)) : nullptr;
      if (!grown) break;
      text = grown;
      capacity = larger;
    }
    text[length++] = static_cast<char>(byte);
  }
  text[length] = 0;
  char * shrunk = static_cast<char *>(eSystem_Renew(text, length + 1));
  return shrunk ? shrunk : text;
}

/* The pre-order stream of one subtree, the key written by writeKey. */
template <class Node, class Channel, class WriteKey>
void WriteNode(const Node * node, Channel & channel, WriteKey writeKey) {
  if (!node) {
    WriteUInt(channel, 0);
    return;
  }
  WriteUInt(channel, 1);
  writeKey(channel, node->key);
  WriteNode(node->left, channel, writeKey);
  WriteNode(node->right, channel, writeKey);
}

/* Reads one subtree into zero-filled nodes of `size` bytes (a derived node class may be larger
   than Node); the depth of each node is recomputed. A node whose mark the channel cannot give
   whole, that cannot be allocated or that lies deeper than maxReadDepth ends the subtree there. */
template <class Node, class Channel, class ReadKey>
Node * ReadNode(Channel & channel, ReadKey readKey, int level, size_t size = sizeof(Node)) {
  uint32_t present = 0;
  if (!ReadWholeUInt(channel, &present) || present == 0 || level > maxReadDepth) return nullptr;
  if (size < sizeof(Node)) size = sizeof(Node);
  Node * node = static_cast<Node *>(eSystem_New0(static_cast<unsigned>(size)));
  if (!node) return nullptr;
  node->key = readKey(channel);
  node->left = ReadNode<Node>(channel, readKey, level + 1, size);
  node->right = ReadNode<Node>(channel, readKey, level + 1, size);
  int leftHeight = node->left ? node->left->depth + 1 : 0;
  int rightHeight = node->right ? node->right->depth + 1 : 0;
  if (node->left) node->left->parent = node;
  if (node->right) node->right->parent = node;
  node->depth = leftHeight > rightHeight ? leftHeight : rightHeight;
  return node;
}

template <class Channel>
void WriteIntKey(Channel & channel, uintptr_t key) {
  WriteUInt(channel, static_cast<uint32_t>(key));
}
template <class Channel>
uintptr_t ReadIntKey(Channel & channel) {
  return ReadUInt(channel);
}

}  // namespace treewire

template <class Channel>
void BTNode::OnSerialize(const BTNode * node, Channel & channel) {
  treewire::WriteNode(node, channel, treewire::WriteIntKey<Channel>);
}

template <class Channel>
BTNode * BTNode::OnUnserialize(Channel & channel) {
  return treewire::ReadNode<BTNode>(channel, treewire::ReadIntKey<Channel>, 0);
}

template <class Channel>
void StringBTNode::OnSerialize(const StringBTNode * node, Channel & channel) {
  treewire::WriteNode(node, channel, treewire::WriteString<Channel>);
}

template <class Channel>
StringBTNode * StringBTNode::OnUnserialize(Channel & channel) {
  return treewire::ReadNode<StringBTNode>(channel, treewire::ReadString<Channel>, 0);
}

template <class Channel>
void BinaryTree::OnSerialize(Channel & channel) const {
  BTNode::OnSerialize(root, channel);
}

template <class Channel>
void BinaryTree::OnUnserialize(Channel & channel) {
  root = BTNode::OnUnserialize(channel);
  count = root ? root->count() : 0;
}

template <class Channel>
void StringBinaryTree::OnSerialize(Channel & channel) const {
  StringBTNode::OnSerialize(reinterpret_cast<const StringBTNode *>(root), channel);
}

template <class Channel>
void StringBinaryTree::OnUnserialize(Channel & channel) {
  root = reinterpret_cast<BTNode *>(StringBTNode::OnUnserialize(channel));
  count = root ? root->count() : 0;
}

}  // namespace zovra::sys
