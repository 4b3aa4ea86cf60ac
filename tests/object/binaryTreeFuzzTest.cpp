/* Fuzzing the readers of the name trees (BinaryTree with number keys, StringBinaryTree with text
   keys): random trees read back to their own bytes; mutated forms and random bytes read into
   trees that the tree operations then work on without fault, and that free every block. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/containers/binaryTree.h"
#include "object/memory/memory.h"
#include "tests/common/fuzz.h"
#include "tests/object/registryFixture.h"

using namespace zovra::sys;

namespace {

/* A byte channel over a vector. */
struct VectorChannel {
  fuzz::Bytes bytes;
  size_t position = 0;

  unsigned WriteData(const uint8_t * data, unsigned n) {
    bytes.insert(bytes.end(), data, data + n);
    return n;
  }
  unsigned ReadData(uint8_t * data, unsigned n) {
    const size_t available = bytes.size() - position;
    if (n > available) n = static_cast<unsigned>(available);
    memcpy(data, bytes.data() + position, n);
    position += n;
    return n;
  }
};

uintptr_t RandomKey(fuzz::Rng & rng, bool text) {
  if (!text) return (uintptr_t)(rng.OneIn(2) ? rng.Below(64) : (uint32_t)rng.Next());
  std::string key;
  for (int i = (int)rng.Below(6); i > 0; i--) key += (char)('a' + rng.Below(8));
  char * copy = static_cast<char *>(eSystem_New((unsigned)key.size() + 1));
  memcpy(copy, key.c_str(), key.size() + 1);
  return (uintptr_t)copy;
}

void Prepare(BinaryTree & tree, bool text) {
  tree = {};
  if (text) {
    tree.CompareKey = BinaryTree::CompareString;
    tree.FreeKey = FreeString;
  }
}

/* A random tree of up to 60 nodes. */
void Fill(BinaryTree & tree, fuzz::Rng & rng, bool text) {
  for (int n = (int)rng.Below(rng.OneIn(4) ? 60 : 8); n > 0; n--) {
    BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
    node->key = RandomKey(rng, text);
    if (!tree.Add(node)) {
      if (text) FreeString(reinterpret_cast<void *>(node->key));
      eSystem_Delete(node);
    }
  }
}

fuzz::Bytes Write(const BinaryTree & tree, bool text) {
  VectorChannel channel;
  if (text)
    static_cast<const StringBinaryTree &>(tree).OnSerialize(channel);
  else
    tree.OnSerialize(channel);
  return channel.bytes;
}

void Read(BinaryTree & tree, const fuzz::Bytes & bytes, bool text) {
  VectorChannel channel{bytes};
  if (text)
    static_cast<StringBinaryTree &>(tree).OnUnserialize(channel);
  else
    tree.OnUnserialize(channel);
}

void FuzzTrees(bool text) {
  std::vector<fuzz::Bytes> corpus;
  fuzz::Run(1500, [&](fuzz::Rng & rng, uint64_t) {
    const int live = LivePooledBlocks();
    BinaryTree made, back;
    Prepare(made, text);
    Fill(made, rng, text);
    const fuzz::Bytes wire = Write(made, text);
    Prepare(back, text);
    Read(back, wire, text);
    EXPECT_EQ(back.count, made.count);
    EXPECT_EQ(Write(back, text), wire);
    made.Free();
    back.Free();
    if (corpus.size() < 32) corpus.push_back(wire);

    /* Any bytes: the tree read takes more nodes and keys and gives every block back. */
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 80);
    BinaryTree read;
    Prepare(read, text);
    Read(read, input, text);
    EXPECT_LE(read.count, (int)input.size() / 4) << fuzz::Hex(input);
    for (int i = 0; i < 8; i++) {
      BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
      node->key = RandomKey(rng, text);
      if (!read.Add(node)) {
        if (text) FreeString(reinterpret_cast<void *>(node->key));
        eSystem_Delete(node);
      }
    }
    if (read.root && rng.OneIn(2)) {
      BTNode * victim = rng.OneIn(2) ? read.first() : read.root;
      void * key = reinterpret_cast<void *>(victim->key);
      read.Delete(victim);
      if (text) FreeString(key);
    }
    read.Free();
    EXPECT_EQ(LivePooledBlocks(), live) << fuzz::Hex(input);
  });
}

TEST(BinaryTreeFuzz, NumberKeys) { FuzzTrees(false); }
TEST(BinaryTreeFuzz, TextKeys) { FuzzTrees(true); }

}  // namespace
