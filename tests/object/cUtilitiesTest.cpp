/* Tests of the small C-level utilities (object/text/cUtilities.h).
 *
 * memswap against std::swap_ranges, log2i and pow2i against a plain 64-bit search, the number
 * parsers by a table of the rules that differ from the C library and by reading back random values
 * printed in every base, and the formatting entries against the C runtime's truncation contract.
 */
#include "object/text/cUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace zovra::com;

TEST(CUtilitiesMemswap, ExchangesAreasOfEverySize) {
  for (uint size : {0u, 1u, 1023u, 1024u, 1025u, 2049u, 3000u}) {
    SCOPED_TRACE(size);
    const uint guard = 16;
    std::vector<byte> a(size + guard), b(size + guard);
    for (size_t i = 0; i < a.size(); i++) {
      a[i] = (byte)(i * 7 + 1);
      b[i] = (byte)(i * 13 + 5);
    }
    std::vector<byte> expectA = a, expectB = b;
    std::swap_ranges(expectA.begin(), expectA.begin() + size, expectB.begin());

    memswap(a.data(), b.data(), size);
    EXPECT_EQ(a, expectA);
    EXPECT_EQ(b, expectB);
  }
}

TEST(CUtilitiesLog2i, SmallestPowerOfTwoNotBelow) {
  struct Case {
    uint number, log, pow;
  };
  const Case cases[] = {
      {0, 0, 1},
      {1, 0, 1},
      {2, 1, 2},
      {3, 2, 4},
      {4, 2, 4},
      {5, 3, 8},
      {0x80000000u, 31, 0x80000000u},
      {0x80000001u, 32, 1},
      {UINT_MAX, 32, 1},
  };
  for (const Case & c : cases) {
    EXPECT_EQ(log2i(c.number), c.log) << c.number;
    EXPECT_EQ(pow2i(c.number), c.pow) << c.number;
  }

  std::mt19937 random(3);
  for (int i = 0; i < 1000; i++) {
    uint number = (uint)random() >> (i % 32);
    uint expected = 0;
    while (((uint64_t)1 << expected) < number) expected++;
    ASSERT_EQ(log2i(number), expected) << number;
    ASSERT_EQ(pow2i(number), expected == 32 ? 1u : 1u << expected) << number;
  }
}

TEST(CUtilitiesStrtoi64, SystemRules) {
  struct Case {
    const char * text;
    int base;
    int64 value;
    int end;
  };
  const Case cases[] = {
      {" -42abc", 10, -42, 4},
      {"0x1F", 0, 31, 4},
      {"0x1F", 16, 0, 1},  /* with an explicit base the prefix is not taken */
      {"-010", 0, -10, 4}, /* a sign in front means base 10 */
      {"010", 0, 8, 3},
      {"08", 0, 0, 1},
      {"0", 0, 0, 1},
      {"0X1F", 0, 0, 1}, /* only a lower-case x marks base 16 */
      {"0x", 0, 0, 2},
      {"-0x10", 0, 0, 2},
      {"0-5", 0, 0, 1},
      {"+7", 10, 7, 2},
      {" \t\n\v\f\r12 ", 10, 12, 8},
      {"abc", 10, 0, 0}, /* no digit: the end is where the number would start */
      {"  -x", 10, 0, 3},
      {"", 10, 0, 0},
      {"101", 2, 5, 3},
      {"12", 2, 1, 1},
      {"zZ", 36, 35 * 36 + 35, 2},
      {"7fffffffffffffff", 16, INT64_MAX, 16},
      {"9223372036854775807", 10, INT64_MAX, 19},
      {"-9223372036854775808", 10, INT64_MIN, 20},
      {"9223372036854775808", 10, INT64_MIN, 19}, /* overflow wraps */
      {"18446744073709551617", 10, 1, 20},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" base " + std::to_string(c.base));
    char * end = nullptr;
    EXPECT_EQ(zovra::com::_strtoi64(c.text, &end, c.base), c.value);
    EXPECT_EQ(end, c.text + c.end);
    EXPECT_EQ(zovra::com::_strtoi64(c.text, nullptr, c.base), c.value);
  }
}

TEST(CUtilitiesStrtoui64, SameStepsUnsigned) {
  struct Case {
    const char * text;
    int base;
    uint64 value;
    int end;
  };
  const Case cases[] = {
      {"-1", 10, UINT64_MAX, 2},
      {"18446744073709551615", 10, UINT64_MAX, 20},
      {"18446744073709551616", 10, 0, 20},
      {"0xffffffffffffffff", 0, UINT64_MAX, 18},
      {"3w5e11264sgsf", 36, UINT64_MAX, 13},
      {" 0x1F", 0, 31, 5},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" base " + std::to_string(c.base));
    char * end = nullptr;
    EXPECT_EQ(zovra::com::_strtoui64(c.text, &end, c.base), c.value);
    EXPECT_EQ(end, c.text + c.end);
  }
}

TEST(CUtilitiesStrtoi64, ReadsBackValuesPrintedInEveryBase) {
  std::mt19937_64 random(11);
  const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 2000; i++) {
    uint64_t value = random() >> (i % 64);
    int base = 2 + i % 35;
    std::string text;
    uint64_t rest = value;
    do {
      text.insert(text.begin(), digits[rest % base]);
      rest /= base;
    } while (rest);
    if (i % 2) std::transform(text.begin(), text.end(), text.begin(), ::toupper);
    text += "!";

    char * end = nullptr;
    ASSERT_EQ(zovra::com::_strtoui64(text.c_str(), &end, base), value) << text << " base " << base;
    ASSERT_EQ(*end, '!');

    int64_t signedValue = (int64_t)(value >> 1) * (i % 3 ? 1 : -1);
    std::string decimal = std::to_string(signedValue);
    ASSERT_EQ(zovra::com::_strtoi64(decimal.c_str(), nullptr, 0), signedValue) << decimal;
    ASSERT_EQ(zovra::com::_strtoi64(decimal.c_str(), nullptr, 10), signedValue) << decimal;
  }
}

TEST(CUtilitiesSnprintf, TruncatesWithoutTerminator) {
  char buffer[16];
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(Snprintf(buffer, 8, "%s-%d", "ab", 12), 5);
  EXPECT_STREQ(buffer, "ab-12");

  /* Too long: exactly size bytes, no zero, answer -1. */
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(Snprintf(buffer, 4, "%s-%d", "ab", 12), -1);
  EXPECT_EQ(std::string(buffer, 5), "ab-1#");

  /* Fits without its zero: size bytes, no zero, answer size. */
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(Snprintf(buffer, 5, "%s-%d", "ab", 12), 5);
  EXPECT_EQ(std::string(buffer, 6), "ab-12#");

  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(Snprintf(buffer, 0, "%d", 1), -1);
  EXPECT_EQ(buffer[0], '#');
}

static int CallVsnprintf(char * buffer, uintsize size, const char * format, ...) {
  va_list args;
  va_start(args, format);
  int result = Vsnprintf(buffer, size, format, args);
  va_end(args);
  return result;
}

TEST(CUtilitiesSnprintf, VsnprintfTakesAnArgumentList) {
  char buffer[16];
  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(CallVsnprintf(buffer, sizeof(buffer), "%03d|%x", 7, 255), 6);
  EXPECT_STREQ(buffer, "007|ff");

  memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(CallVsnprintf(buffer, 3, "%03d|%x", 7, 255), -1);
  EXPECT_EQ(std::string(buffer, 4), "007#");
}
