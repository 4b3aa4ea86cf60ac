/* Unicode categories: the built-in ASCII table, the database read from the generated data file,
 * what happens without it, the category sets, GetAlNum, the date texts' letters, and a dump of
 * every code point's category that unicodeOracle.py (run by ctest after this test, outside Wine)
 * checks against Debian's file and Python's unicodedata. The data file's reader is fuzzed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/types/dataTypes.h"
#include "system/archiveFileSystem.h"
#include "system/date.h"
#include "system/unicode.h"
#include "tests/common/textFuzz.h"
#include "tests/system/fileFixture.h"
#include "tests/system/fixedClock.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

class UnicodeTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    /* The database reads the data file from the archive the build appended to this program. */
    CreateUnicodeModuleInstances();
    ASSERT_NE(GetUnicodeDatabase(), nullptr);
    ASSERT_GT(UnicodeDatabase::Of(GetUnicodeDatabase())->ranges.count, 0) << UNICODE_DATA_FILE;
  }
  void TearDown() override {
    DestroyUnicodeModuleInstances();
    FileFixture::TearDown();
  }
};

TEST_F(UnicodeTest, Categories) {
  struct Case {
    unichar ch;
    CharCategory category;
  };
  const Case cases[] = {
      {0x41, CharCategory::Lu},         {0x2C, CharCategory::Po},     {0x5F, CharCategory::Pc},
      {0x00, CharCategory::Cc},         {0x7F, CharCategory::Cc},     {0x24, CharCategory::Sc},
      {0x60, CharCategory::Sk},         {0x7E, CharCategory::Sm},     {0xE9, CharCategory::Ll},
      {0x4E00, CharCategory::Lo},       {0x10FFFF, CharCategory::Cn}, {0x110000, CharCategory::none},
      {0xFFFFFFFF, CharCategory::none}, {0x0661, CharCategory::Nd},   {0x2028, CharCategory::Zl},
      {0xD800, CharCategory::Cs},       {0xE000, CharCategory::Co},   {0x01C5, CharCategory::Lt},
      {0x20AC, CharCategory::Sc},       {0x1F600, CharCategory::So},  {0x0378, CharCategory::Cn},
  };
  for (const Case & c : cases) EXPECT_EQ(GetCharCategory(c.ch), c.category) << std::hex << c.ch;
  /* More lines than the old data's 2,497, and the whole code space. */
  EXPECT_GT(UnicodeDatabase::Of(GetUnicodeDatabase())->ranges.count, 2497);
}

TEST_F(UnicodeTest, CategorySets) {
  EXPECT_TRUE(CharMatchCategories(0x0661, numbers));
  EXPECT_FALSE(CharMatchCategories(0x2C, letters));
  EXPECT_TRUE(CharMatchCategories(0x2C, punctuation));
  EXPECT_TRUE(CharMatchCategories(0x5F, connector));
  EXPECT_TRUE(CharMatchCategories(0x110000, noneCategories));
  EXPECT_FALSE(CharMatchCategories(0x41, 1u << 31));
}

TEST_F(UnicodeTest, GetAlNum) {
  const char * input = "  hello, world";
  const char * start = input;
  char word[256];
  EXPECT_TRUE(GetAlNum(&input, word, sizeof word));
  EXPECT_STREQ(word, "hello");
  EXPECT_EQ(input, start + 7);
  EXPECT_TRUE(GetAlNum(&input, word, sizeof word));
  EXPECT_STREQ(word, "world");
  EXPECT_EQ(*input, '\0');
  EXPECT_FALSE(GetAlNum(&input, word, sizeof word));

  input = "abcdef";
  EXPECT_TRUE(GetAlNum(&input, word, 4));
  EXPECT_STREQ(word, "abc");
  EXPECT_EQ(*input, 'd');

  input = "abc";
  EXPECT_TRUE(GetAlNum(&input, word, 1));
  EXPECT_STREQ(word, "");
  EXPECT_EQ(*input, 'a');

  /* Letters and digits beyond ASCII join the run; a symbol ends it. */
  input = "\xc3\xa9t\xc3\xa9 \xd9\xa1\xd9\xa2\xe2\x82\xac x";
  EXPECT_TRUE(GetAlNum(&input, word, sizeof word));
  EXPECT_STREQ(word, "\xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(GetAlNum(&input, word, sizeof word));
  EXPECT_STREQ(word, "\xd9\xa1\xd9\xa2");
  EXPECT_TRUE(GetAlNum(&input, word, sizeof word));
  EXPECT_STREQ(word, "x");

  /* An invalid sequence ends the text: input stays on it. */
  input = ", \xc3( abc";
  EXPECT_FALSE(GetAlNum(&input, word, sizeof word));
  EXPECT_EQ(*input, '\xc3');
}

TEST_F(UnicodeTest, WithoutTheDataFileOnlyAsciiIsKnown) {
  /* No archive to read: the database stays empty. */
  DestroyUnicodeModuleInstances();
  SetArchiveFileSystem(nullptr);
  CreateUnicodeModuleInstances();
  ASSERT_NE(GetUnicodeDatabase(), nullptr);
  EXPECT_EQ(UnicodeDatabase::Of(GetUnicodeDatabase())->ranges.count, 0);
  EXPECT_FALSE(UnicodeDatabase_Load(GetUnicodeDatabase(), Path("missing.txt").c_str()));
  EXPECT_EQ(GetCharCategory(0xE9), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x41), CharCategory::Lu);
  EXPECT_FALSE(CharMatchCategories(0xE9, letters));
  EXPECT_TRUE(CharMatchCategories(0xE9, noneCategories));

  /* No database at all answers the same. */
  DestroyUnicodeModuleInstances();
  EXPECT_EQ(GetCharCategory(0xE9), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x41), CharCategory::Lu);
  EXPECT_FALSE(CharMatchCategories(0xE9, letters));
  EXPECT_TRUE(CharMatchCategories(0xE9, noneCategories));
}

/* Lines that do not fit, unknown categories and overlapping ranges are skipped. */
TEST_F(UnicodeTest, TheDataFileReaderSkipsWhatDoesNotFit) {
  ASSERT_TRUE(WriteFileBytes(Path("data.txt"),
                             "# a comment\n"
                             "\n"
                             "0080..00ff    ; Ll\n"
                             "0100          ; Xx\n"
                             "00c0..0100    ; Lu\n" /* overlaps: the earlier range wins */
                             "0101;Lu\n"            /* no space after the semicolon: 'u' and the end */
                             "0102 ; Lu\r\n"
                             "zz ; Lu\n"
                             "0103..00ff ; Lu\n" /* ends before it starts */
                             "0104..; Lu\n"
                             "0105 no semicolon Lu\n"
                             "123456789 ; Lu\n"
                             "0106..0107 ; Zs"));
  DestroyUnicodeModuleInstances();
  CreateUnicodeModuleInstances();
  Instance * database = GetUnicodeDatabase();
  UnicodeDatabase::Of(database)->ranges.Free();
  ASSERT_TRUE(UnicodeDatabase_Load(database, Path("data.txt").c_str()));
  EXPECT_EQ(GetCharCategory(0xC0), CharCategory::Ll);
  EXPECT_EQ(GetCharCategory(0x100), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x101), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x102), CharCategory::Lu);
  EXPECT_EQ(GetCharCategory(0x103), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x104), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x105), CharCategory::none);
  EXPECT_EQ(GetCharCategory(0x107), CharCategory::Zs);
}

TEST_F(UnicodeTest, TheDataFileReaderTakesAnyBytes) {
  const std::vector<std::string> corpus = {"0000..001f    ; Cc\n0020          ; Zs\n100000..10fffd; Co\n",
                                           "00c0..00d6    ; Lu\n00d7          ; Sm\n"};
  const std::vector<std::string> pieces = {"0",  "f",  "..", ";", " ",        "; ",     "Lu",
                                           "Cn", "\n", "\r", "#", "ffffffff", "10ffff", std::string(1100, 'a')};
  DestroyUnicodeModuleInstances();
  CreateUnicodeModuleInstances();
  Instance * database = GetUnicodeDatabase();
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    const std::string input = fuzz::TextInput(rng, corpus, pieces, 200);
    ASSERT_TRUE(WriteFileBytes(Path("fuzz.txt"), input));
    UnicodeDatabase::Of(database)->ranges.Free();
    ASSERT_TRUE(UnicodeDatabase_Load(database, Path("fuzz.txt").c_str()));
    EXPECT_TRUE(UnicodeDatabase::Of(database)->ranges.Check());
    for (unichar ch : {0x80u, 0xC0u, 0x10FFFFu, 0xFFFFFFFFu}) GetCharCategory(ch);
  });
}

/* Every code point's category, one byte each, for unicodeOracle.py. */
TEST_F(UnicodeTest, DumpEveryCodePoint) {
  std::string dump(0x110000, '\0');
  for (unichar ch = 0; ch < 0x110000; ch++) dump[ch] = (char)GetCharCategory(ch);
  EXPECT_TRUE(WriteFileBytes("unicode-categories.bin", dump));
}

/* Date texts split into words by the database's letters and digits. */
const char * GreekMonths(const char * text, const char * textAndContext) {
  if (!textAndContext && !strcmp(text, "February"))
    return "\xce\xa6\xce\xb5\xce\xb2\xcf\x81\xce\xbf\xcf\x85\xce\xac\xcf\x81\xce\xb9\xce\xbf\xcf\x82";
  return text;
}

TEST_F(UnicodeTest, DateWordsBeyondAscii) {
  SetDateTextTranslator(GreekMonths);
  CreateDateModuleInstances();
  FixedClock clock(2026, may, 14);
  Date date = {};
  EXPECT_TRUE(ParseDate(
      date, "8 \xce\xa6\xce\xb5\xce\xb2\xcf\x81\xce\xbf\xcf\x85\xce\xac\xcf\x81\xce\xb9\xce\xbf\xcf\x82 2024"));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, february);
  EXPECT_EQ(date.day, 8);
  /* Without the database the Greek letters are separators and no month is named. */
  DestroyUnicodeModuleInstances();
  date = {};
  EXPECT_FALSE(ParseDate(
      date, "8 \xce\xa6\xce\xb5\xce\xb2\xcf\x81\xce\xbf\xcf\x85\xce\xac\xcf\x81\xce\xb9\xce\xbf\xcf\x82 2024"));
  DestroyDateModuleInstances();
  SetDateTextTranslator(nullptr);
}

class UnicodeRegistration : public RegistryFixture {};

TEST_F(UnicodeRegistration, ClassesAndFunctions) {
  ASSERT_TRUE(RegisterUnicodeModule(app));
  for (const char * name :
       {"zovra::sys::CharCategory", "zovra::sys::CharCategories", "zovra::sys::PredefinedCharCategories"})
    EXPECT_NE(eSystem_FindClass(app, name), nullptr) << name;
  for (const char * name : {"zovra::sys::UTF8toISO8859_1", "zovra::sys::UTF8toUTF16Len",
                            "zovra::sys::UTF8toUTF16BufferLen", "zovra::sys::UTF16BEtoUTF8Buffer",
                            "zovra::sys::GetAlNum", "zovra::sys::GetCharCategory", "zovra::sys::CharMatchCategories"})
    EXPECT_NE(eSystem_FindFunction(app, name), nullptr) << name;
  /* Each category under its abbreviation and its long name. */
  Class * category = eSystem_FindClass(app, "zovra::sys::CharCategory");
  int value = -1;
  ASSERT_TRUE(CallOnGetDataFromString(category, &value, "letterTitleCase"));
  EXPECT_EQ(value, (int)CharCategory::Lt);
  ASSERT_TRUE(CallOnGetDataFromString(category, &value, "Pd"));
  EXPECT_EQ(value, (int)CharCategory::Pd);
  Class * predefined = eSystem_FindClass(app, "zovra::sys::PredefinedCharCategories");
  ASSERT_TRUE(CallOnGetDataFromString(predefined, &value, "letters"));
  EXPECT_EQ((uint)value, 0xF8000u);
}

}  // namespace
