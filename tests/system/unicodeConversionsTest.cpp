/* The Unicode module's conversions: the byte vectors of their definitions, buffer bounds (guard
   bytes), and input placed at the very end of readable memory, so that reading one byte past it
   faults. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/memory/memory.h"
#include "system/unicode.h"
#include "system/win32.h"
#include "tests/common/fuzz.h"
#include "tests/object/guardedBuffer.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

/* Bytes placed so that the byte after them is the first of a page that cannot be read. */
class EdgeOfMemory {
 public:
  EdgeOfMemory() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page = info.dwPageSize;
    base = static_cast<uint8_t *>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base) VirtualProtect(base + page, page, PAGE_NOACCESS, &old);
  }
  ~EdgeOfMemory() {
    if (base) VirtualFree(base, 0, MEM_RELEASE);
  }
  /* A copy of `bytes` ending at the unreadable page. */
  const uint8_t * Place(const Bytes & bytes) {
    uint8_t * at = base + page - bytes.size();
    if (!bytes.empty()) memcpy(at, bytes.data(), bytes.size());
    return at;
  }

 private:
  uint8_t * base = nullptr;
  size_t page = 0;
};

TEST(UnicodeConversions, UTF8toISO8859_1) {
  struct Case {
    Bytes source;
    int max;
    Bytes expected;
  };
  const Case cases[] = {
      {{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0}, 16, {0x41, 0xE9, 0x3F}},
      {{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0}, 2, {0x41}},
      {{0x41, 0xC3, 0xA9, 0}, 1, {}},
      {{0x41, 0xC3, 0x28, 0x42, 0}, 16, {0x41}}, /* an invalid sequence ends the text */
      {{0xF0, 0x9F, 0x98, 0x80, 0x7A, 0}, 16, {0x3F, 0x7A}},
      {{0}, 16, {}},
  };
  for (const Case & c : cases) {
    GuardedBuffer dest((size_t)c.max);
    const int written = UTF8toISO8859_1((const char *)c.source.data(), dest.data(), c.max);
    EXPECT_EQ(written, (int)c.expected.size());
    EXPECT_EQ(Bytes(dest.data(), dest.data() + written), c.expected);
    EXPECT_EQ(dest.data()[written], 0);
    EXPECT_TRUE(dest.GuardIntact());
  }
  char untouched = 'x';
  EXPECT_EQ(UTF8toISO8859_1("abc", &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(UnicodeConversions, UTF8toUTF16Len) {
  struct Case {
    Bytes source;
    int byteCount;
    Words expected; /* terminator included */
    int wordCount;
  };
  const Case cases[] = {
      {{0xC3, 0xA9}, 2, {0x00E9, 0}, 1},
      {{0xC3, 0xA9, 0x00, 0x78, 0x79}, 5, {0x00E9, 0}, 4},
      {{0xC0, 0x80}, 2, {0}, 0}, /* overlong */
      {{0xF0, 0x9F, 0x98, 0x80}, 4, {0xD83D, 0xDE00, 0}, 2},
      {{0xF0, 0x9F, 0x98, 0x80}, 3, {0}, 0},             /* cut by the count */
      {{0xE2, 0x82, 0x00}, 3, {0}, 0},                   /* cut by a 0 */
      {{0xED, 0xA0, 0x80}, 3, {0}, 0},                   /* a surrogate */
      {{0xF4, 0x90, 0x80, 0x80}, 4, {0}, 0},             /* above U+10FFFF */
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, {0}, 0},       /* five-byte lead */
      {{0x41, 0x80, 0x42}, 3, {0x41, 0x00, 0x42, 0}, 3}, /* a stray continuation stands for itself */
      {{0x41, 0x42}, 0, {0}, 0},
  };
  EdgeOfMemory edge;
  for (const Case & c : cases) {
    int wordCount = -1;
    uint16 * words = UTF8toUTF16Len((const char *)edge.Place(c.source), c.byteCount, &wordCount);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(Words(words, words + c.expected.size()), c.expected);
    EXPECT_EQ(wordCount, c.wordCount);
    eSystem_Delete(words);
  }
  int wordCount = -1;
  EXPECT_EQ(UTF8toUTF16Len(nullptr, 5, &wordCount), nullptr);
  EXPECT_EQ(wordCount, 0);
}

TEST(UnicodeConversions, UTF8toUTF16BufferLen) {
  struct Case {
    Bytes source;
    int max, len;
    Words expected; /* terminator included */
  };
  const Case cases[] = {
      {{0xF0, 0x9F, 0x98, 0x80}, 1, 4, {0}},
      {{0xF0, 0x9F, 0x98, 0x80}, 2, 4, {0xD83D, 0xDE00, 0}},
      {{0xF0, 0x9F, 0x98, 0x80}, 2, 3, {0}},                 /* cut by len: nothing of it */
      {{0x41, 0xE2, 0x82}, 8, 3, {0x41, 0}},                 /* cut by the end of the input */
      {{0x41, 0xE2, 0x00, 0x42}, 8, 4, {0x41, 0}},           /* cut by a 0 */
      {{0xC3, 0xA9, 0x41}, 1, 3, {0x00E9, 0}},               /* no room for the second */
      {{0xC0, 0x80, 0x41}, 8, 3, {0x0000, 0x41, 0}},         /* not checked: an overlong 0 is a 0 word */
      {{0xFF, 0x80, 0x80, 0x80}, 8, 4, {0xDEC0, 0xDC00, 0}}, /* 11111xxx takes four bytes */
      {{0x61, 0x62}, 0, 2, {0}},
  };
  EdgeOfMemory edge;
  for (const Case & c : cases) {
    Words dest((size_t)c.max + 1 + 8, 0x5A5A);
    const int written = UTF8toUTF16BufferLen((const char *)edge.Place(c.source), dest.data(), c.max, c.len);
    EXPECT_EQ(written + 1, (int)c.expected.size());
    EXPECT_EQ(Words(dest.begin(), dest.begin() + (ptrdiff_t)c.expected.size()), c.expected);
    for (size_t i = (size_t)c.max + 1; i < dest.size(); i++) EXPECT_EQ(dest[i], 0x5A5A) << "guard";
  }
  uint16 untouched = 7;
  EXPECT_EQ(UTF8toUTF16BufferLen(nullptr, &untouched, 4, 4), 0);
  EXPECT_EQ(untouched, 7);
}

TEST(UnicodeConversions, UTF16BEtoUTF8Buffer) {
  struct Case {
    Bytes source; /* big-endian words, the 0 word included */
    int max;
    Bytes expected;
  };
  const Case cases[] = {
      {{0x00, 0x41, 0x00, 0x00}, 16, {0x41}},
      {{0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00}, 16, {0xF0, 0x9F, 0x98, 0x80}},
      {{0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00}, 4, {}},
      {{0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00}, 5, {0xF0, 0x9F, 0x98, 0x80}},
      /* A lead without its trail: its own three bytes, and the next word reads normally. */
      {{0xD8, 0x3D, 0x00, 0x41, 0x00, 0x00}, 16, {0xED, 0xA0, 0xBD, 0x41}},
      {{0xD8, 0x3D, 0x00, 0x00}, 16, {0xED, 0xA0, 0xBD}},
      {{0xDE, 0x00, 0x00, 0x00}, 16, {0xED, 0xB8, 0x80}},
      {{0x00, 0xE9, 0x20, 0xAC, 0x00, 0x00}, 16, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
      {{0x00, 0xE9, 0x20, 0xAC, 0x00, 0x00}, 5, {0xC3, 0xA9}},
      {{0x00, 0x00}, 1, {}},
  };
  EdgeOfMemory edge;
  for (const Case & c : cases) {
    GuardedBuffer dest((size_t)c.max);
    const int written = UTF16BEtoUTF8Buffer((const uint16 *)edge.Place(c.source), (byte *)dest.data(), c.max);
    EXPECT_EQ(written, (int)c.expected.size());
    EXPECT_EQ(Bytes(dest.data(), dest.data() + written), c.expected);
    EXPECT_EQ(dest.data()[written], 0);
    EXPECT_TRUE(dest.GuardIntact());
  }
}

/* Any bytes: no conversion reads past its input or writes past its room. */
TEST(UnicodeConversions, AnyInputStaysInsideItsBounds) {
  EdgeOfMemory edge;
  const std::vector<fuzz::Bytes> corpus = {
      {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
      {0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x41, 0xDB, 0xFF},
  };
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus, 32);
    const int max = (int)rng.Below(12);
    const int len = (int)input.size() - (int)rng.Below(3);
    const fuzz::Bytes terminated = [&] {
      fuzz::Bytes t = input;
      t.push_back(0);
      t.push_back(0);
      if (t.size() % 2) t.push_back(0);
      return t;
    }();

    GuardedBuffer latin((size_t)max);
    UTF8toISO8859_1((const char *)edge.Place(terminated), latin.data(), max);
    EXPECT_TRUE(latin.GuardIntact());

    int wordCount = 0;
    eSystem_Delete(UTF8toUTF16Len((const char *)edge.Place(input), len < 0 ? 0 : len, &wordCount));

    Words words((size_t)max + 1 + 8, 0x5A5A);
    UTF8toUTF16BufferLen((const char *)edge.Place(input), words.data(), max, len);
    for (size_t i = (size_t)max + 1; i < words.size(); i++) EXPECT_EQ(words[i], 0x5A5A);

    GuardedBuffer utf8((size_t)max);
    UTF16BEtoUTF8Buffer((const uint16 *)edge.Place(terminated), (byte *)utf8.data(), max);
    EXPECT_TRUE(utf8.GuardIntact());
  });
}

}  // namespace
