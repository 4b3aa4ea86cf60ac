/* Fuzzing the typed readers of the basic types and texts.
 *
 * Each test reads values of one kind from mutated valid forms and from random bytes until the
 * channel runs dry: nothing may crash, every read must consume bytes while any remain, and what is
 * read is released to the last block. Random values written and read back give the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/memory/memory.h"
#include "object/serialization/serialization.h"
#include "tests/common/fuzz.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

class SerializationFuzz : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    if (!eSystem_FindClass(app, "zovra::com::SerialBuffer")) RegisterSerializationTypes(app);
  }

  /* A channel holding `bytes`, one reference held. */
  static Instance * Channel(const fuzz::Bytes & bytes) {
    Instance * channel = SerialBuffer::New();
    eInstance_IncRef(channel);
    if (!bytes.empty()) SerialBuffer_WriteData(channel, bytes.data(), (uint)bytes.size());
    return channel;
  }
  static fuzz::Bytes Written(Instance * channel) {
    const SerialBuffer::Data * b = SerialBuffer::Of(channel);
    return fuzz::Bytes(b->_buffer, b->_buffer + b->count);
  }
  static uint Unread(Instance * channel) { return SerialBuffer::size.Get(channel); }
};

const char * const numberTypes[] = {"byte",         "char",   "uint16",  "short",    "int",    "uint",
                                    "unsigned int", "uint32", "intsize", "uintsize", "intptr", "uintptr",
                                    "int64",        "uint64", "float",   "double",   "bool"};

TEST_F(SerializationFuzz, NumbersReadAnyBytes) {
  for (const char * name : numberTypes) {
    Class * type = eSystem_FindClass(app, name);
    ASSERT_NE(type, nullptr) << name;
    const bool byValue = type->byValueSystemClass;
    fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
      /* A random value written and read back gives the same bytes. */
      const uint64 value = rng.Next();
      Instance * channel = Channel({});
      CallOnSerialize(type, byValue ? reinterpret_cast<const void *>((uintptr_t)value) : &value, channel);
      const fuzz::Bytes wire = Written(channel);
      uint64 back = 0;
      CallOnUnserialize(type, &back, channel);
      eInstance_DecRef(channel);
      channel = Channel({});
      CallOnSerialize(type, byValue ? reinterpret_cast<const void *>((uintptr_t)back) : &back, channel);
      EXPECT_EQ(Written(channel), wire) << name;
      eInstance_DecRef(channel);

      /* Any bytes: each read consumes some while any remain. */
      channel = Channel(fuzz::Input(rng, {wire}, 24));
      while (Unread(channel)) {
        const uint before = Unread(channel);
        uint64 slot = 0;
        CallOnUnserialize(type, &slot, channel);
        ASSERT_LT(Unread(channel), before) << name;
      }
      eInstance_DecRef(channel);
    });
  }
}

/* A random text of valid UTF-8 without NUL: ASCII, two-, three- and four-byte characters. */
std::string RandomText(fuzz::Rng & rng) {
  std::string text;
  const int length = (int)rng.Below(rng.OneIn(10) ? 400 : 20);
  for (int i = 0; i < length; i++) {
    switch (rng.Below(4)) {
    case 0: text += "\xC3\xA9"; break;
    case 1: text += "\xE2\x80\x93"; break;
    case 2: text += "\xF0\x9F\x98\x80"; break;
    default: text += (char)(1 + rng.Below(127)); break;
    }
  }
  return text;
}

TEST_F(SerializationFuzz, TextsReadAnyBytes) {
  for (const char * name : {"char *", "String"}) {
    Class * type = eSystem_FindClass(app, name);
    ASSERT_NE(type, nullptr) << name;
    std::vector<fuzz::Bytes> corpus;
    fuzz::Run(1500, [&](fuzz::Rng & rng, uint64_t) {
      const int live = LivePooledBlocks();

      /* A valid text reads back to its own bytes. */
      const std::string text = RandomText(rng);
      Instance * channel = Channel({});
      CallOnSerialize(type, text.c_str(), channel);
      const fuzz::Bytes wire = Written(channel);
      char * back = nullptr;
      CallOnUnserialize(type, &back, channel);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(std::string(back), text);
      eSystem_Delete(back);
      eInstance_DecRef(channel);
      if (corpus.size() < 16) corpus.push_back(wire);

      /* Any bytes: each text read consumes some, and what was read is a text that reads back. */
      channel = Channel(fuzz::Input(rng, corpus, 600));
      while (Unread(channel)) {
        const uint before = Unread(channel);
        char * read = nullptr;
        CallOnUnserialize(type, &read, channel);
        ASSERT_LT(Unread(channel), before);
        ASSERT_NE(read, nullptr);
        Instance * again = Channel({});
        CallOnSerialize(type, read, again);
        char * reread = nullptr;
        CallOnUnserialize(type, &reread, again);
        EXPECT_STREQ(reread, read);
        eSystem_Delete(reread);
        eSystem_Delete(read);
        eInstance_DecRef(again);
      }
      eInstance_DecRef(channel);
      EXPECT_EQ(LivePooledBlocks(), live);
    });
  }
}

}  // namespace
