/* Seeded fuzzing of the data types' readers: the wire forms of IdList, StringList and DataList
 * (of texts, ints, structures and lists), and IdList's reader of typed text. Written forms, mutated, and
 * random bytes are read; nothing may crash or hang, a list read holds no more than its bytes can
 * carry, what was read is written and read again to an equal list, and freeing it gives back
 * every block.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/common/fuzz.h"
#include "tests/data/dataTypesFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

using Bytes = DataTypesFixture::Bytes;

// The fixture's registered types and serialization helpers, with no additions.
class DataTypesFuzz : public DataTypesFixture {};

TEST_F(DataTypesFuzz, IdListWireForm) {
  // The corpus starts with what a null list writes, then the three lists built below, one with ids
  // at the ends of the unsigned range.
  std::vector<Bytes> corpus = {Serialize(EntryList::_class, nullptr)};
  for (const std::vector<uint> & ids : {std::vector<uint>{}, {3, 7}, {1, 0xFFFFFFFFu, 0x80000000u, 5}}) {
    Instance * list = NewIdList(EntryList::_class, ids);
    corpus.push_back(Serialize(EntryList::_class, list));
    eInstance_DecRef(list);
  }
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const Bytes input = fuzz::Input(rng, corpus);
    // Pooled blocks are counted before the read, so the check after the free catches any block the
    // reader or the free kept.
    const int live = LivePooledBlocks();
    Instance * read = nullptr;
    Unserialize(EntryList::_class, input, &read);
    if (read) {
      // The bound allows 4 bytes for each id plus 4 more, e.g. at least 12 input bytes for a list
      // read with 2 ids.
      ASSERT_LE((size_t)IdList::Of(read)->count * 4 + 4, input.size()) << fuzz::Hex(input);
      const Bytes again = Serialize(EntryList::_class, read);
      Instance * reread = nullptr;
      Unserialize(EntryList::_class, again, &reread);
      EXPECT_EQ(CallOnCompare(EntryList::_class, read, reread), 0) << fuzz::Hex(input);
      CallOnFree(EntryList::_class, reread);
    }
    CallOnFree(EntryList::_class, read);
    ASSERT_EQ(LivePooledBlocks(), live) << fuzz::Hex(input);
  });
}

// Texts mixing ids with spaces, commas, letters and bytes that are not ASCII, with the id 12
// appearing twice.
TEST_F(DataTypesFuzz, IdListText) {
  const std::vector<Bytes> corpus = {{'1', '2', ' ', '7', 'x', ' ', 'a', 'b', 'c', ' ', '1', '2'},
                                     {'3', ',', ' ', '7'},
                                     {0xC3, 0xA9, '4', '2', 0xFF, '9'}};
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const Bytes input = fuzz::Input(rng, corpus);
    const std::string text(input.begin(), input.end());
    const int live = LivePooledBlocks();
    Instance * list = nullptr;
    ASSERT_TRUE(CallOnGetDataFromString(EntryList::_class, &list, text.c_str()));
    ASSERT_NE(list, nullptr);
    const std::vector<uint> ids = IdsOf(list);
    // Each id takes at least a digit and a separator except the last, so a text of n bytes yields
    // at most (n + 1) / 2 ids, e.g. "1 2" at most 2.
    ASSERT_LE(ids.size() * 2, text.size() + 1) << fuzz::Hex(input);
    // A repeated id, such as 12 in the first corpus entry, must be read only once.
    for (size_t i = 0; i < ids.size(); i++)
      for (size_t j = i + 1; j < ids.size(); j++) ASSERT_NE(ids[i], ids[j]) << fuzz::Hex(input);
    CallOnFree(IdList::_class, list);
    ASSERT_EQ(LivePooledBlocks(), live) << fuzz::Hex(input);
  });
}

TEST_F(DataTypesFuzz, StringListWireForm) {
  // The corpus holds what an empty list writes and the form after each of six texts is added in
  // turn.
  std::vector<Bytes> corpus = {Serialize(StringList::_class, nullptr)};
  Instance * list = StringList::New();
  eInstance_IncRef(list);
  for (const char * text : {"m", "e", "t", "a", "\xC3\xA9t\xC3\xA9", "zz"}) {
    StringList_Add(list, text);
    corpus.push_back(Serialize(StringList::_class, list));
  }
  eInstance_DecRef(list);
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const Bytes input = fuzz::Input(rng, corpus);
    const int live = LivePooledBlocks();
    Instance * read = nullptr;
    Unserialize(StringList::_class, input, &read);
    ASSERT_NE(read, nullptr);
    zovra::sys::BinaryTree & tree = StringList::Of(read)->tree;
    // The tree read must keep its own structural rules, whatever the bytes were.
    ASSERT_TRUE(tree.Check()) << fuzz::Hex(input);
    // The bound allows 5 bytes for each text read, less 1.
    ASSERT_LE((size_t)tree.count * 5, input.size() + 1) << fuzz::Hex(input);
    const Bytes again = Serialize(StringList::_class, read);
    Instance * reread = nullptr;
    Unserialize(StringList::_class, again, &reread);
    /* The same texts (the tree's shape follows the order they were added in). */
    EXPECT_EQ(CallOnCompare(StringList::_class, read, reread), 0) << fuzz::Hex(input);
    EXPECT_EQ(StringList::Of(reread)->tree.count, tree.count) << fuzz::Hex(input);
    CallOnFree(StringList::_class, reread);
    CallOnFree(StringList::_class, read);
    ASSERT_EQ(LivePooledBlocks(), live) << fuzz::Hex(input);
  });
}

TEST_F(DataTypesFuzz, DataListWireForm) {
  const Bytes yes = {0, 0, 0, 1}, no = {0, 0, 0, 0};
  const std::vector<Bytes> corpus = {
      no,
      {0, 0, 0, 1, 'a', 'b', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
      {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0},
  };
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const Bytes input = fuzz::Input(rng, corpus);
    // Each input is read as a list of texts, of ints, of Pairs and of lists of its own kind, each
    // checked apart.
    for (Class * c : {TextList::_class, IntList::_class, PairList::_class, SelfList::_class}) {
      const int live = LivePooledBlocks();
      // Zero-initialised, so the read starts from an empty list.
      zovra::sys::OldList read{};
      Unserialize(c, input, &read);
      ASSERT_LE((size_t)read.count * 5, input.size()) << c->name << ": " << fuzz::Hex(input);
      const Bytes again = Serialize(c, &read);
      zovra::sys::OldList reread{};
      Unserialize(c, again, &reread);
      EXPECT_EQ(CallOnCompare(c, &read, &reread), 0) << c->name << ": " << fuzz::Hex(input);
      // Writing the reread list gives the same bytes again, so the written form is stable after
      // one round.
      EXPECT_EQ(Serialize(c, &reread), again) << c->name << ": " << fuzz::Hex(input);
      CallOnFree(c, &reread);
      CallOnFree(c, &read);
      ASSERT_EQ(LivePooledBlocks(), live) << c->name << ": " << fuzz::Hex(input);
    }
  });
}

}  // namespace
