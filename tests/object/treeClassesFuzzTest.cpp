/* Fuzzing the registered tree readers: random bytes, and mutations of trees written through the
   classes, read through BinaryTree's and StringBinaryTree's OnUnserialize from a SerialBuffer.
   Every read gives a sound tree (the AVL check aside, which bytes from outside need not pass),
   no more nodes than 4-byte marks, and every block back when freed. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/containers/binaryTree.h"
#include "object/containers/binaryTreeModule.h"
#include "object/serialization/serialization.h"
#include "tests/common/fuzz.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class TreeClassesFuzz : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }

  void Run(const char * className, bool text) {
    Class * treeClass = eSystem_FindClass(app, className);
    ASSERT_NE(treeClass, nullptr);
    std::vector<fuzz::Bytes> corpus;
    fuzz::Run(1000, [&](fuzz::Rng & rng, uint64_t) {
      const int live = LivePooledBlocks();
      Instance * channel = SerialBuffer::New();
      /* A valid form to mutate: a tree of a few keys written through the class. */
      BinaryTree made{};
      Prepare(made, text);
      for (int n = (int)rng.Below(12); n > 0; n--) {
        BTNode * node = static_cast<BTNode *>(eSystem_New0(sizeof(BTNode)));
        node->key = Key(rng, text);
        if (!made.Add(node)) {
          if (text) FreeString(reinterpret_cast<void *>(node->key));
          eSystem_Delete(node);
        }
      }
      CallOnSerialize(treeClass, &made, channel);
      SerialBuffer::Data * b = SerialBuffer::Of(channel);
      if (corpus.size() < 32) corpus.emplace_back(b->_buffer, b->_buffer + b->count);
      made.Free();
      SerialBuffer_Free(channel);

      const fuzz::Bytes input = fuzz::Input(rng, corpus, 96);
      if (!input.empty()) SerialBuffer_WriteData(channel, input.data(), (uint)input.size());
      BinaryTree read{};
      Prepare(read, text);
      CallOnUnserialize(treeClass, &read, channel);
      EXPECT_LE(read.count, (int)input.size() / 4) << fuzz::Hex(input);
      EXPECT_EQ(read.root ? read.root->count() : 0, read.count) << fuzz::Hex(input);
      if (read.root) {
        EXPECT_EQ(read.root->parent, nullptr);
        EXPECT_EQ(read.root->depth, read.root->depthProp()) << fuzz::Hex(input);
        (void)read.first()->next(); /* the links are walkable */
      }
      read.Free();
      eInstance_Delete(channel);
      EXPECT_EQ(LivePooledBlocks(), live) << fuzz::Hex(input);
    });
  }

  static void Prepare(BinaryTree & tree, bool text) {
    if (!text) return;
    tree.CompareKey = BinaryTree::CompareString;
    tree.FreeKey = FreeString;
  }

  static uintptr_t Key(fuzz::Rng & rng, bool text) {
    if (!text) return (uintptr_t)rng.Below(1000);
    std::string key;
    for (int i = (int)rng.Below(5); i > 0; i--) key += (char)('a' + rng.Below(6));
    char * copy = static_cast<char *>(eSystem_New((unsigned)key.size() + 1));
    memcpy(copy, key.c_str(), key.size() + 1);
    return (uintptr_t)copy;
  }
};

TEST_F(TreeClassesFuzz, NumberTrees) { Run("zovra::sys::BinaryTree", false); }
TEST_F(TreeClassesFuzz, TextTrees) { Run("zovra::sys::StringBinaryTree", true); }

}  // namespace
