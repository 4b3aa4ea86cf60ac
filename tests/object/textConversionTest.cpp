/* Tests of the core text conversions (object/text/textConversion.h).
 *
 * Well-formed text is checked against reference encoders written here from the encoding tables,
 * and, on Windows, against the system's own UTF-8 conversions. Malformed input is checked by tables
 * of the cases that matter; every buffer conversion is run with each limit from 0 upward into a
 * buffer with guard units behind the limit.
 */
#include "object/text/textConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "object/memory/memory.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace zovra::sys;

namespace {

// UTF-16 code units. The tests use them both as expected output and, with a zero pushed on the
// end, as a source for the converters.
typedef std::vector<uint16_t> Units;

/* Reference encoders: digits in base 64 and 1024, by division, from the encoding tables. */
std::string RefUTF8(uint32_t cp) {
  // Builds the expected form digit by digit. For example, 0x20AC is one 3-byte character: 0x20AC /
  // 4096 = 2 gives 0xE2, 0x20AC / 64 % 64 = 2 gives 0x82, and 0x20AC % 64 = 44 gives 0xAC, so the
  // result is E2 82 AC.
  std::string out;
  if (cp < 0x80)
    out += (char)cp;
  else if (cp < 0x800) {
    out += (char)(0xC0 + cp / 64);
    out += (char)(0x80 + cp % 64);
  } else if (cp < 0x10000) {
    out += (char)(0xE0 + cp / 4096);
    out += (char)(0x80 + cp / 64 % 64);
    out += (char)(0x80 + cp % 64);
  } else {
    // Code points up to 0x10FFFF give at most 4 here, so the lead byte is 0xF0 to 0xF4. For
    // 0x1F600 the bytes are F0 9F 98 80.
    out += (char)(0xF0 + cp / 262144);
    out += (char)(0x80 + cp / 4096 % 64);
    out += (char)(0x80 + cp / 64 % 64);
    out += (char)(0x80 + cp % 64);
  }
  return out;
}

// Code points below 0x10000 are one unit. Higher ones are split into a high and a low surrogate.
Units RefUTF16(uint32_t cp) {
  if (cp < 0x10000) return {(uint16_t)cp};
  // For 0x1F600, v is 0xF600. Then v / 1024 = 61 gives 0xD83D, and v % 1024 = 0x200 gives 0xDE00.
  uint32_t v = cp - 0x10000;
  return {(uint16_t)(0xD800 + v / 1024), (uint16_t)(0xDC00 + v % 1024)};
}

// Turns a list of ints into bytes, so that values above 0x7F can be written without escapes.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += (char)b;
  return s;
}

/* Boundary code points, then random ones from every encoding length (no surrogates, no zero). */
std::vector<uint32_t> TestCodePoints() {
  // Points at the edges of each UTF-8 length, on both sides of the surrogate range, and at the top
  // of the range. The 0xFEFF and 0xFFFE values matter to the mark handling further down.
  std::vector<uint32_t> points = {1,      0x7F,   0x80,   0xFF,   0x7FF,   0x800,   0xFFF,   0x1000,   0xD7FF,  0xE000,
                                  0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x1F600, 0xFFFFF, 0x100000, 0x10FFFF};
  // A fixed seed, so every run tests the same points.
  std::mt19937 random(20240611);
  const uint32_t limits[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
  for (int i = 0; i < 2000; i++) {
    // The upper cap cycles through four values, so the draws reach 2-, 3- and 4-byte characters.
    // Each draw can still land on a shorter form, because every range starts at 1.
    std::uniform_int_distribution<uint32_t> pick(1, limits[i % 4]);
    uint32_t cp = pick(random);
    // Surrogates are dropped rather than redrawn, so fewer than 2000 random points are added.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    points.push_back(cp);
  }
  return points;
}

// The reference UTF-8 of a whole sequence. There is no terminator here; c_str() supplies it when
// the string is passed on.
std::string Utf8Of(const std::vector<uint32_t> & points) {
  std::string s;
  for (uint32_t cp : points) s += RefUTF8(cp);
  return s;
}

// The reference UTF-16 of a whole sequence, with no zero on the end.
Units Utf16Of(const std::vector<uint32_t> & points) {
  Units u;
  for (uint32_t cp : points)
    for (uint16_t unit : RefUTF16(cp)) u.push_back(unit);
  return u;
}

/* Runs convert(dest, max) for every max from 0 to past the whole output, into a buffer with guard
   units behind max. `full` is the whole output and `ends` the offsets where its characters end:
   each answer must be the longest run of whole characters that fits with its zero. */
template <typename Unit, typename Convert>
void CheckEveryLimit(const std::vector<Unit> & full, const std::vector<size_t> & ends, Convert convert) {
  // A fill value. Any unit at or past max that no longer holds it was written past the limit.
  const Unit guard = (Unit)0xA5;
  // The loop goes two past the full length, so the last rounds have room for the whole output plus
  // its zero.
  for (int max = 0; max <= (int)full.size() + 2; max++) {
    SCOPED_TRACE("max " + std::to_string(max));
    // Eight guard units follow max, so an overrun by several units is also caught.
    std::vector<Unit> buffer(max + 8, guard);
    int written = convert(buffer.data(), max);
    // When max is 0 this checks the whole buffer, so nothing at all may be written, not even a
    // zero.
    for (size_t i = max; i < buffer.size(); i++) ASSERT_EQ(buffer[i], guard) << "at " << i;
    if (max == 0) {
      EXPECT_EQ(written, 0);
      continue;
    }
    // Picks the longest prefix of whole characters that still leaves one unit for the zero. With
    // character lengths 1, 2 and 3 the ends are 1, 3 and 6. At max 6, end 3 fits (4 <= 6) but end
    // 6 needs 7, so the expected answer is 3.
    size_t expected = 0;
    for (size_t end : ends)
      if (end + 1 <= (size_t)max) expected = end;
    ASSERT_EQ((size_t)written, expected);
    // The terminator must sit right after the written units, even when a character was dropped.
    EXPECT_EQ(buffer[written], 0);
    EXPECT_TRUE(std::equal(full.begin(), full.begin() + written, buffer.begin()));
  }
}

// Running sums of the character lengths. For example, {1, 2, 3} becomes {1, 3, 6}.
std::vector<size_t> Ends(const std::vector<size_t> & lengths) {
  std::vector<size_t> ends;
  size_t sum = 0;
  for (size_t n : lengths) ends.push_back(sum += n);
  return ends;
}

/* A small text with characters of every UTF-8 and UTF-16 length. */
const std::vector<uint32_t> mixedText = {'A', 0xE9, 0x20AC, 0x1F600, 'b', 0x7FF, 0x10000, 0xFFFF, 0x10FFFF, 'z'};

}  // namespace

/* ---- UTF8Validate and UTF8GetChar ---- */

TEST(TextConversionValidate, AcceptsWellFormedText) {
  // Each length at its lowest and highest legal value, and the characters just below and just
  // above the surrogate range.
  const std::string valid[] = {
      "",
      "A",
      Bytes({0xC2, 0x80}),
      Bytes({0xDF, 0xBF}),
      Bytes({0xE0, 0xA0, 0x80}),
      Bytes({0xE2, 0x82, 0xAC}),
      Bytes({0xED, 0x9F, 0xBF}),
      Bytes({0xEE, 0x80, 0x80}),
      Bytes({0xEF, 0xBF, 0xBF}),
      Bytes({0xF0, 0x90, 0x80, 0x80}),
      Bytes({0xF0, 0x9F, 0x98, 0x80}),
      Bytes({0xF4, 0x8F, 0xBF, 0xBF}),
      "caf" + Bytes({0xC3, 0xA9}) + " ok",
  };
  for (const std::string & text : valid) EXPECT_TRUE(UTF8Validate(text.c_str())) << testing::PrintToString(text);
  // A null pointer counts as valid text.
  EXPECT_TRUE(UTF8Validate(nullptr));
}

TEST(TextConversionValidate, RefusesMalformedText) {
  // Each entry breaks exactly one rule, marked by the comment before its group.
  const std::string invalid[] = {
      Bytes({0xC3, 0x28}), /* second byte not a continuation */
      Bytes({0xE2, 0x82}), /* cut short by the end */
      Bytes({0xF0, 0x9F, 0x98}),
      Bytes({0xC3}),
      Bytes({0xC0, 0x80}), /* overlong */
      Bytes({0xC1, 0xBF}),
      Bytes({0xE0, 0x9F, 0xBF}),
      Bytes({0xF0, 0x8F, 0xBF, 0xBF}),
      Bytes({0xED, 0xA0, 0x80}), /* surrogates */
      Bytes({0xED, 0xBF, 0xBF}),
      Bytes({0xF4, 0x90, 0x80, 0x80}), /* above 0x10FFFF */
      Bytes({0xF7, 0xBF, 0xBF, 0xBF}),
      Bytes({0x80}), /* stray continuation bytes */
      "A" + Bytes({0xBF}) + "B",
      Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), /* 5- and 6-byte forms */
      Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
      Bytes({0xFE}),
      Bytes({0xFF}),
      "valid first " + Bytes({0xE2, 0x82, 0x41}),
  };
  for (const std::string & text : invalid) {
    // PrintToString shows the failing bytes, since many of them are not printable.
    EXPECT_FALSE(UTF8Validate(text.c_str())) << testing::PrintToString(text);
#ifdef _WIN32
    /* The system's strict conversion refuses the same texts. */
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0), 0)
        << testing::PrintToString(text);
#endif
  }
}

TEST(TextConversionGetChar, DecodesTheFirstCharacter) {
  struct Case {
    std::string text;
    unichar ch;
    int bytes;
  };
  // A malformed start must give character 0 and a length of 0, not a partial decode.
  const Case cases[] = {
      {Bytes({0xF0, 0x9F, 0x98, 0x80}), 0x1F600, 4},
      {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), 0, 0},
      {"", 0, 0},
      {"AB", 'A', 1},
      {Bytes({0xC3, 0xA9, 0x41}), 0xE9, 2},
      {Bytes({0xE2, 0x82, 0xAC}), 0x20AC, 3},
      {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), 0x10FFFF, 4},
      {Bytes({0xC0, 0x80}), 0, 0},
      {Bytes({0xED, 0xA0, 0x80}), 0, 0},
      {Bytes({0xF4, 0x90, 0x80, 0x80}), 0, 0},
      {Bytes({0x80, 0x41}), 0, 0},
      {Bytes({0xE2, 0x82}), 0, 0},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // The count starts at -1, so the test can see that it was written even when the answer is 0.
    int bytes = -1;
    EXPECT_EQ(UTF8GetChar(c.text.c_str(), &bytes), c.ch);
    EXPECT_EQ(bytes, c.bytes);
    // A null count pointer is allowed, and the decoded character must be the same.
    EXPECT_EQ(UTF8GetChar(c.text.c_str(), nullptr), c.ch);
  }
}

/* ---- Conversions of well-formed text against the reference encoders ---- */

TEST(TextConversionRoundTrip, EachCodePointMatchesTheReference) {
  for (uint32_t cp : TestCodePoints()) {
    SCOPED_TRACE(cp);
    std::string utf8 = RefUTF8(cp);
    Units utf16 = RefUTF16(cp);
    // The zero serves as the terminator for the UTF-16 source, and it is also compared against the
    // zero each converter writes.
    utf16.push_back(0);

    int bytes = 0;
    ASSERT_EQ(UTF8GetChar(utf8.c_str(), &bytes), cp);
    ASSERT_EQ(bytes, (int)utf8.size());
    ASSERT_TRUE(UTF8Validate(utf8.c_str()));

    // Eight bytes hold the longest character plus its zero.
    byte out8[8];
    // The count given is 1, and the zero after the character is not meant to be read.
    unichar one[2] = {cp, 0};
    ASSERT_EQ(UTF32toUTF8Len(one, 1, out8, sizeof(out8)), (int)utf8.size());
    ASSERT_EQ(std::string((char *)out8), utf8);

    ASSERT_EQ(UTF16toUTF8Buffer(utf16.data(), out8, sizeof(out8)), (int)utf8.size());
    ASSERT_EQ(std::string((char *)out8), utf8);

    uint16 out16[4];
    // A limit of 4 leaves room for a pair and its zero. The return value counts units without the
    // zero, while the comparison covers the zero too.
    ASSERT_EQ(UTF8toUTF16Buffer(utf8.c_str(), out16, 4), (int)utf16.size() - 1);
    ASSERT_TRUE(std::equal(utf16.begin(), utf16.end(), out16));
  }
}

TEST(TextConversionRoundTrip, WholeTextThroughHeapConversions) {
  std::vector<uint32_t> points = TestCodePoints();
  points.insert(points.begin(), 'A'); /* a leading 0xFEFF or 0xFFFE would be read as a mark */
  std::string utf8 = Utf8Of(points);
  Units utf16 = Utf16Of(points);

  int words = -1;
  // The count of units comes back without the terminator. The terminator is checked separately at
  // wide[words].
  uint16 * wide = UTF8toUTF16(utf8.c_str(), &words);
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(words, (int)utf16.size());
  EXPECT_TRUE(std::equal(utf16.begin(), utf16.end(), wide));
  EXPECT_EQ(wide[words], 0);

  char * narrow = UTF16toUTF8(wide);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(narrow), utf8);
  // Both heap copies came from the converters and are released with eSystem_Delete.
  eSystem_Delete(narrow);
  eSystem_Delete(wide);

  unichar * source = points.data();
  // Exactly the encoded length plus one byte for the zero, so the limit is hit with nothing to
  // spare.
  std::vector<byte> out(utf8.size() + 1);
  EXPECT_EQ(UTF32toUTF8Len(source, (int)points.size(), out.data(), (int)out.size()), (int)utf8.size());
  EXPECT_EQ(std::string((char *)out.data()), utf8);
}

#ifdef _WIN32
TEST(TextConversionRoundTrip, AgreesWithTheSystemConversions) {
  std::vector<uint32_t> points = TestCodePoints();
  std::string utf8 = Utf8Of(points);

  // A length of -1 makes the system count the terminating zero in its result.
  int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
  ASSERT_GT(count, 0);
  std::vector<wchar_t> system16(count);
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, system16.data(), count);

  std::vector<uint16> ours16(count + 1);
  // Asked for the system's count including the zero, our converter answers one less, because it
  // does not count the zero.
  ASSERT_EQ(UTF8toUTF16Buffer(utf8.c_str(), ours16.data(), count), count - 1);
  // The loop runs through index count-1, so the terminators are compared as well.
  for (int i = 0; i < count; i++) ASSERT_EQ(ours16[i], (uint16)system16[i]) << "unit " << i;

  int bytes = WideCharToMultiByte(CP_UTF8, 0, system16.data(), -1, nullptr, 0, nullptr, nullptr);
  ASSERT_GT(bytes, 0);
  std::vector<char> system8(bytes);
  WideCharToMultiByte(CP_UTF8, 0, system16.data(), -1, system8.data(), bytes, nullptr, nullptr);

  std::vector<byte> ours8(bytes);
  // The same rule as above: the returned byte count leaves out the terminator that the system
  // count includes.
  ASSERT_EQ(UTF16toUTF8Buffer(ours16.data(), ours8.data(), bytes), bytes - 1);
  EXPECT_EQ(std::string((char *)ours8.data()), std::string(system8.data()));
}
#endif

/* ---- Buffer limits ---- */

TEST(TextConversionLimits, UTF32toUTF8NeverPassesMax) {
  std::vector<byte> full;
  std::vector<size_t> lengths;
  for (uint32_t cp : mixedText) {
    std::string s = RefUTF8(cp);
    full.insert(full.end(), s.begin(), s.end());
    lengths.push_back(s.size());
  }
  // The zero pushed here lies outside the count given, so the count alone has to stop the
  // conversion.
  std::vector<unichar> source(mixedText.begin(), mixedText.end());
  source.push_back(0);
  CheckEveryLimit<byte>(full, Ends(lengths), [&](byte * dest, int max) {
    return UTF32toUTF8Len(source.data(), (int)mixedText.size(), dest, max);
  });
}

TEST(TextConversionLimits, UTF16toUTF8NeverPassesMax) {
  std::vector<byte> full;
  std::vector<size_t> lengths;
  for (uint32_t cp : mixedText) {
    std::string s = RefUTF8(cp);
    full.insert(full.end(), s.begin(), s.end());
    lengths.push_back(s.size());
  }
  // The UTF-16 source holds pairs, so a limit that would split a pair must drop the whole
  // character.
  Units source = Utf16Of(mixedText);
  source.push_back(0);
  CheckEveryLimit<byte>(full, Ends(lengths),
                        [&](byte * dest, int max) { return UTF16toUTF8Buffer(source.data(), dest, max); });
}

TEST(TextConversionLimits, UTF8toUTF16NeverPassesMax) {
  // Characters above 0xFFFF take two units. The expected ends therefore jump by 2 at those
  // characters.
  Units full = Utf16Of(mixedText);
  std::vector<size_t> lengths;
  for (uint32_t cp : mixedText) lengths.push_back(RefUTF16(cp).size());
  std::string source = Utf8Of(mixedText);
  CheckEveryLimit<uint16_t>(full, Ends(lengths),
                            [&](uint16 * dest, int max) { return UTF8toUTF16Buffer(source.c_str(), dest, max); });
}

TEST(TextConversionLimits, ISO8859_1toUTF8NeverPassesMax) {
  // Byte 0x96 is the one byte this converter does not map to the code point of the same value. It
  // comes out as E2 80 92.
  const std::string latin1 = Bytes({'A', 0x96, 0xE9, 'b', 0x80, 0xFF, 'z'});
  std::vector<byte> full;
  std::vector<size_t> lengths;
  for (char c : latin1) {
    byte b = (byte)c;
    std::string s = b == 0x96 ? Bytes({0xE2, 0x80, 0x92}) : RefUTF8(b);
    full.insert(full.end(), s.begin(), s.end());
    lengths.push_back(s.size());
  }
  CheckEveryLimit<byte>(full, Ends(lengths),
                        [&](byte * dest, int max) { return ISO8859_1toUTF8(latin1.c_str(), (char *)dest, max); });
}

/* ---- Single conversions: the cases worth pinning ---- */

TEST(TextConversionISO8859_1, ConvertsEveryByte) {
  const std::string text = Bytes({0x41, 0x96, 0xE9});
  char out[16];
  // 'A' gives 1 byte, 0x96 gives 3 and 0xE9 gives 2, for a total of 6.
  EXPECT_EQ(ISO8859_1toUTF8(text.c_str(), out, sizeof(out)), 6);
  EXPECT_EQ(std::string(out), Bytes({0x41, 0xE2, 0x80, 0x92, 0xC3, 0xA9}));
  // A limit of 5 fits 'A' plus the 3-byte form plus the zero. The 2-byte 0xE9 would need 7, so it
  // is dropped whole.
  EXPECT_EQ(ISO8859_1toUTF8(text.c_str(), out, 5), 4);
  EXPECT_EQ(std::string(out), Bytes({0x41, 0xE2, 0x80, 0x92}));

  /* Every other byte is the code point of the same value. */
  for (int b = 1; b < 256; b++) {
    // A single byte followed by the terminator.
    char one[2] = {(char)b, 0};
    std::string expected = b == 0x96 ? Bytes({0xE2, 0x80, 0x92}) : RefUTF8(b);
    ASSERT_EQ(ISO8859_1toUTF8(one, out, sizeof(out)), (int)expected.size()) << b;
    ASSERT_EQ(std::string(out), expected) << b;
  }
}

TEST(TextConversionUTF16toUTF8, JoinsPairsAndKeepsLoneSurrogates) {
  struct Case {
    Units source;
    std::string utf8;
  };
  // The output below shows how each input converts, pair or lone surrogate.
  const Case cases[] = {
      {{0xD83D, 0xDE00}, Bytes({0xF0, 0x9F, 0x98, 0x80})},
      {{0x41, 0x00E9}, Bytes({0x41, 0xC3, 0xA9})},
      /* Unpaired surrogates come out in their 3-byte form. */
      {{0xD800, 0x41}, Bytes({0xED, 0xA0, 0x80, 0x41})},
      {{0x41, 0xD800}, Bytes({0x41, 0xED, 0xA0, 0x80})},
      {{0xDC00, 0xD800}, Bytes({0xED, 0xB0, 0x80, 0xED, 0xA0, 0x80})},
      {{0xD800, 0xD800, 0xDC00}, Bytes({0xED, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80})},
      {{}, ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    Units source = c.source;
    source.push_back(0);
    source.push_back(0xDC00); /* behind the terminator: must not be joined */
    byte out[16];
    EXPECT_EQ(UTF16toUTF8Buffer(source.data(), out, sizeof(out)), (int)c.utf8.size());
    EXPECT_EQ(std::string((char *)out), c.utf8);

    // The heap conversion must give the same bytes as the buffer one.
    char * heap = UTF16toUTF8(source.data());
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(std::string(heap), c.utf8);
    eSystem_Delete(heap);
  }
}

TEST(TextConversionUTF16toUTF8, ByteOrderMarkAtTheStartOnly) {
  struct Case {
    Units source;
    std::string utf8;
  };
  // Starting with 0xFFFE, every later unit is read with its bytes swapped, so 0x4100 is 'A'. A
  // leading 0xFEFF is just dropped. A mark after the first unit is kept as an ordinary character.
  const Case cases[] = {
      {{0xFFFE, 0x4100}, "A"},
      {{0xFEFF, 0x0041}, "A"},
      {{0xFFFE, 0x3DD8, 0x00DE}, Bytes({0xF0, 0x9F, 0x98, 0x80})},
      {{0xFFFE, 0xE900, 0x4100}, Bytes({0xC3, 0xA9, 0x41})},
      {{0xFEFF}, ""},
      {{0x0041, 0xFEFF}, Bytes({0x41, 0xEF, 0xBB, 0xBF})},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    Units source = c.source;
    source.push_back(0);
    char * heap = UTF16toUTF8(source.data());
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(std::string(heap), c.utf8);
    eSystem_Delete(heap);
  }
  // A null source gives a null result.
  EXPECT_EQ(UTF16toUTF8(nullptr), nullptr);
}

TEST(TextConversionUTF16toUTF8, LoneSurrogatesSurviveTheTripThroughUTF8) {
  /* Win32 names may hold any units; the loose decoder gives back what the encoder wrote. */
  std::mt19937 random(7);
  // Any non-zero unit, so no terminator lands in the middle of the text.
  std::uniform_int_distribution<int> pick(1, 0xFFFF);
  std::uniform_int_distribution<int> surrogate(0xD800, 0xDFFF);
  for (int round = 0; round < 200; round++) {
    Units source;
    // Two of every three units are surrogates, so lone ones and accidental pairs both occur often.
    for (int i = 0; i < 20; i++) source.push_back((uint16_t)(i % 3 ? surrogate(random) : pick(random)));
    // A mark in front would be consumed or would swap the bytes, so the trip back could not match.
    if (source[0] == 0xFEFF || source[0] == 0xFFFE) source[0] = 'x';
    source.push_back(0);

    char * utf8 = UTF16toUTF8(source.data());
    ASSERT_NE(utf8, nullptr);
    int words = 0;
    uint16 * back = UTF8toUTF16(utf8, &words);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(words, (int)source.size() - 1);
    // The comparison includes the final zero, which the decoder must have written at back[words].
    EXPECT_TRUE(std::equal(source.begin(), source.end(), back));
    eSystem_Delete(back);
    eSystem_Delete(utf8);
  }
}

TEST(TextConversionUTF8toUTF16, LooseDecodingOfMalformedInput) {
  struct Case {
    std::string source;
    Units utf16;
  };
  const Case cases[] = {
      {Bytes({0x85, 0x41}), {0x05, 0x41}},   /* stray byte: its low 7 bits */
      {Bytes({0xC3, 0x41}), {0xC1}},         /* any following byte counts */
      {Bytes({0xC0, 0x80}), {0x00}},         /* overlong: taken as is */
      {Bytes({0xED, 0xA0, 0x80}), {0xD800}}, /* surrogate form */
      /* Leads from F8 up take 4 bytes with their low 3 bits. */
      {Bytes({0xFC, 0x80, 0x80, 0x80, 0x41}), {0xDBC0, 0xDC00, 0x41}},
      /* Cut short by the terminator: one U+FFFD, and the text ends there. */
      {Bytes({0x41, 0xE2, 0x82}), {0x41, 0xFFFD}},
      {Bytes({0xF0}), {0xFFFD}},
      {Bytes({0xF0, 0x9F, 0x98}), {0xFFFD}},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    /* Continuation bytes behind the terminator must not be taken. */
    std::string text = c.source + std::string(1, '\0') + Bytes({0x82, 0x82, 0x82});
    uint16 out[16];
    // A limit of 16 is far more than any case needs, so only the decoding rules are tested here.
    int n = UTF8toUTF16Buffer(text.c_str(), out, 16);
    ASSERT_EQ(n, (int)c.utf16.size());
    EXPECT_TRUE(std::equal(c.utf16.begin(), c.utf16.end(), out));
    // The zero must follow at once, including after the U+FFFD that ends a cut-short text.
    EXPECT_EQ(out[n], 0);
  }
}

TEST(TextConversionUTF8toUTF16, PairNeedsRoomForBothUnitsAndTheZero) {
  const std::string emoji = Bytes({0xF0, 0x9F, 0x98, 0x80});
  uint16 out[4] = {0xA5, 0xA5, 0xA5, 0xA5};
  // With a limit of 2, the pair and its zero need 3 units. Only the zero is written, and out[1]
  // keeps its guard.
  EXPECT_EQ(UTF8toUTF16Buffer(emoji.c_str(), out, 2), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0xA5);
  // A limit of 3 is the first that fits both units and the zero.
  EXPECT_EQ(UTF8toUTF16Buffer(emoji.c_str(), out, 3), 2);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
  EXPECT_EQ(out[2], 0);

  /* A null source writes nothing at all. */
  out[0] = 0xA5;
  EXPECT_EQ(UTF8toUTF16Buffer(nullptr, out, 4), 0);
  EXPECT_EQ(out[0], 0xA5);
}

TEST(TextConversionUTF8toUTF16, HeapCopy) {
  int words = -1;
  // A null source gives a null result rather than an empty copy.
  EXPECT_EQ(UTF8toUTF16(nullptr, &words), nullptr);

  uint16 * empty = UTF8toUTF16("", &words);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(empty[0], 0);
  eSystem_Delete(empty);

  /* Every byte a stray continuation byte: the most units the buffer can be asked for. */
  std::string strays(300, (char)0x81);
  // A null pointer for the count is accepted.
  uint16 * wide = UTF8toUTF16(strays.c_str(), nullptr);
  ASSERT_NE(wide, nullptr);
  // Each 0x81 becomes its low 7 bits, that is 1, one unit per byte, for 300 units in all.
  for (int i = 0; i < 300; i++) ASSERT_EQ(wide[i], 1);
  EXPECT_EQ(wide[300], 0);
  eSystem_Delete(wide);
}

TEST(TextConversionUTF32toUTF8, CountZeroAndWideValues) {
  struct Case {
    std::vector<unichar> source;
    int count;
    std::string utf8;
  };
  // In order: the count stops early, a zero in the source stops before the count, a count of 0
  // gives empty text, values above 0x10FFFF still take 4 bytes, 0x200041 keeps only 0x41 as an
  // overlong 4-byte form, and a surrogate is written in its 3-byte form.
  const Case cases[] = {
      {{'a', 'b', 'c'}, 2, "ab"},
      {{'a', 0, 'c'}, 3, "a"},
      {{'a'}, 0, ""},
      {{0x110000}, 1, Bytes({0xF4, 0x90, 0x80, 0x80})},
      {{0x1FFFFF}, 1, Bytes({0xF7, 0xBF, 0xBF, 0xBF})},
      {{0x200041}, 1, Bytes({0xF0, 0x80, 0x81, 0x81})}, /* only the low 21 bits are kept */
      {{0xD800}, 1, Bytes({0xED, 0xA0, 0x80})},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    byte out[16];
    EXPECT_EQ(UTF32toUTF8Len(c.source.data(), c.count, out, sizeof(out)), (int)c.utf8.size());
    EXPECT_EQ(std::string((char *)out), c.utf8);
  }
}

TEST(TextConversionDefines, SurrogateArithmetic) {
  // This equals 0xD800 minus 0x10000 >> 10 (0x40), so adding cp >> 10 gives the lead unit
  // directly. For 0x1F600 that is 0x7D + 0xD7C0 = 0xD83D.
  EXPECT_EQ(LEAD_OFFSET, 0xD7C0);
  for (uint32_t cp : {0x10000u, 0x1F600u, 0x10FFFFu}) {
    Units ref = RefUTF16(cp);
    EXPECT_EQ((cp >> 10) + LEAD_OFFSET, ref[0]);
    // The check holds only if SURROGATE_OFFSET folds in the base 0x10000 and takes away 0xD800 <<
    // 10 and 0xDC00.
    EXPECT_EQ((uint32_t)(((int)ref[0] << 10) + ref[1] + SURROGATE_OFFSET), cp);
  }
}
