/* Fuzzing the readers of every container and map kind.
 *
 * For each container class: random containers are built, written and read back, and must give the
 * same bytes; their forms, mutated, and random bytes are read too: nothing may crash or hang, a
 * container read holds no more elements than its bytes, what is read is written and read again
 * to the same bytes, and releasing it gives back every block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/containers/avlTree.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "object/text/stringUtilities.h"
#include "tests/common/fuzz.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;
using zovra::sys::CopyString;

namespace {

/* A list item with a value of its own. */
struct Item : RuntimeClass<Item> {
  static constexpr ClassDeclaration declaration{"test::Item", "zovra::com::ListItem", noHeadClass};
  struct Data {
    int value;
  };
  static void Describe(ClassBuilder<Item> & c) { c.Member("value", "int", &Data::value); }
};

class ContainerFuzz : public ContainerFixture {
 protected:
  void SetUp() override {
    ContainerFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<Item>(app), nullptr);
  }

  static bool IsText(const Class * type) {
    for (const Class * c = type; c; c = c->base)
      if (c->fullName && !strcmp(c->fullName, "char *")) return true;
    return false;
  }
  static bool DerivesFrom(Class * type, Class * from) {
    for (Class * c = type; c; c = c->base)
      if (c == from || c->templateClass == from) return true;
    return false;
  }

  static std::string RandomText(fuzz::Rng & rng) {
    std::string text;
    const int length = (int)rng.Below(rng.OneIn(8) ? 100 : 6);
    for (int i = 0; i < length; i++)
      text += rng.OneIn(6) ? std::string("\xC3\xA9") : std::string(1, (char)('a' + rng.Below(26)));
    return text;
  }

  /* A random value of `type` in its slot: a number, a new text, or a new container of random
     elements (`depth` levels of nesting at most). */
  ElementSlot RandomValue(Class * type, fuzz::Rng & rng, int depth) {
    if (IsText(type)) return Slot(rng.OneIn(10) ? nullptr : CopyString(RandomText(rng).c_str()));
    if (DerivesFrom(type, Container::_class)) return Slot(RandomContainer(type, rng, depth));
    if (DerivesFrom(type, Item::_class)) {
      Instance * item = eInstance_New(type);
      Item::Of(item)->value = (int)rng.Below(50);
      return Slot(item);
    }
    if (DerivesFrom(type, AVLNodeClass::_class)) {
      AVLNode * node = reinterpret_cast<AVLNode *>(eInstance_New(type));
      node->key = (uint32_t)rng.Below(100);
      return Slot(node);
    }
    uint64 value = rng.OneIn(3) ? rng.Below(4) : rng.Next();
    if (type->typeSize > 0 && type->typeSize < 8) value &= (UINT64_C(1) << (8 * type->typeSize)) - 1;
    return value;
  }

  /* A new container of class `c` holding a few random elements; reference count 0. */
  Instance * RandomContainer(Class * c, fuzz::Rng & rng, int depth) {
    Instance * container = eInstance_New(c);
    const int count = depth > 0 ? (int)rng.Below(rng.OneIn(10) ? 40 : 5) : 0;
    if (DerivesFrom(c, Find("zovra::com::Map"))) {
      Class * keyClass = Container_ElementClass(container, static_cast<ContainerArgument>(mapMT));
      Class * valueClass = Container_ElementClass(container, static_cast<ContainerArgument>(mapV));
      for (int i = 0; i < count; i++) {
        const ElementSlot key = RandomValue(keyClass, rng, depth - 1);
        const ElementSlot value = RandomValue(valueClass, rng, depth - 1);
        IteratorPointer * entry =
            Container::GetAtPosition(container, key, false) ? nullptr : Container::GetAtPosition(container, key, true);
        Element_Free(keyClass, key); /* the map holds a copy */
        if (entry)
          Container::SetData(container, entry, value);
        else
          Element_Free(valueClass, value);
      }
      return container;
    }
    Class * type = Container_ElementClass(container, containerT);
    for (int i = 0; i < count; i++) {
      const ElementSlot value = RandomValue(type, rng, depth - 1);
      if (!Container::Add(container, value)) Element_Free(type, value);
    }
    return container;
  }

  static void Release(Instance * container) {
    if (!container) return;
    Container::Free(container);
    eInstance_Delete(container);
  }

  /* Fuzzes the reader of the container class `name`. */
  void FuzzContainer(const char * name, uint64_t ciCount) {
    SCOPED_TRACE(name);
    Class * c = Find(name);
    ASSERT_NE(c, nullptr);
    /* Element classes are instantiated on first use: before any block is counted. */
    fuzz::Rng warm(1);
    for (int i = 0; i < 20; i++) {
      Instance * made = RandomContainer(c, warm, 3);
      Release(Unserialize(c, Serialize(c, made)));
      Release(made);
    }
    std::vector<fuzz::Bytes> corpus;
    fuzz::Run(ciCount, [&](fuzz::Rng & rng, uint64_t) {
      const int live = LivePooledBlocks();

      /* A random container reads back to its own bytes. */
      Instance * made = RandomContainer(c, rng, 3);
      const fuzz::Bytes wire = Serialize(c, made);
      Release(made);
      Instance * back = Unserialize(c, wire);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(Serialize(c, back), wire) << fuzz::Hex(wire);
      Release(back);
      if (corpus.size() < 32)
        corpus.push_back(wire);
      else
        corpus[rng.Below(corpus.size())] = wire;

      /* Any bytes: no more elements than bytes, and what was read is a valid form. */
      const fuzz::Bytes input = fuzz::Input(rng, corpus, 48);
      Instance * read = Unserialize(c, input);
      ASSERT_NE(read, nullptr);
      EXPECT_LE(Container::GetCount(read), (int)input.size()) << fuzz::Hex(input);
      const fuzz::Bytes again = Serialize(c, read);
      Release(read);
      Instance * reread = Unserialize(c, again);
      ASSERT_NE(reread, nullptr);
      EXPECT_EQ(Serialize(c, reread), again) << "read from " << fuzz::Hex(input);
      Release(reread);

      EXPECT_EQ(LivePooledBlocks(), live) << fuzz::Hex(input);
    });
  }
};

/* Each container class is instantiated before the blocks are counted. */
const char * const arrays[] = {"zovra::com::Array<int>",
                               "zovra::com::Array<byte>",
                               "zovra::com::Array<double>",
                               "zovra::com::Array<String>",
                               "zovra::com::Array<zovra::com::Array<int>>",
                               "zovra::com::Array<zovra::com::Map<int, String>>"};
const char * const lists[] = {"zovra::com::List<int>", "zovra::com::List<uint16>", "zovra::com::List<String>",
                              "zovra::com::List<zovra::com::List<int64>>"};
const char * const trees[] = {"zovra::com::AVLTree<int>", "zovra::com::AVLTree<String>", "zovra::com::AVLTree<int64>"};
const char * const maps[] = {"zovra::com::Map<int, int>", "zovra::com::Map<String, int>",
                             "zovra::com::Map<String, String>", "zovra::com::Map<int, zovra::com::Array<int>>",
                             "zovra::com::Map<String, zovra::com::Map<int, String>>"};

const char * const linked[] = {"zovra::com::LinkList<test::Item>",
                               "zovra::com::CustomAVLTree<zovra::com::AVLNode<int>, KT = int>"};

TEST_F(ContainerFuzz, Array) {
  for (const char * name : arrays) FuzzContainer(name, 400);
}

TEST_F(ContainerFuzz, List) {
  for (const char * name : lists) FuzzContainer(name, 400);
}

TEST_F(ContainerFuzz, AVLTree) {
  for (const char * name : trees) FuzzContainer(name, 400);
}

TEST_F(ContainerFuzz, Map) {
  for (const char * name : maps) FuzzContainer(name, 400);
}

TEST_F(ContainerFuzz, LinkListAndCustomAVLTree) {
  for (const char * name : linked) FuzzContainer(name, 400);
}

/* A view reads back empty, whatever the bytes, and takes none of them. */
TEST_F(ContainerFuzz, BuiltInContainer) {
  Class * c = Find("zovra::com::BuiltInContainer");
  ASSERT_NE(c, nullptr);
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::RandomBytes(rng, 64);
    Instance * channel = SerialBuffer::New();
    eInstance_IncRef(channel);
    if (!input.empty()) SerialBuffer_WriteData(channel, input.data(), (uint)input.size());
    BuiltInContainer view;
    memset(&view, 0xA5, sizeof view);
    CallOnUnserialize(c, &view, channel);
    EXPECT_EQ(SerialBuffer::size.Get(channel), (uint)input.size());
    EXPECT_EQ(Container::GetCount(view.AsContainer()), 0);
    EXPECT_EQ(Container::GetFirst(view.AsContainer()), nullptr);
    eInstance_DecRef(channel);
  });
}

}  // namespace
