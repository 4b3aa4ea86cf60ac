/* Folding texts for searches: ToASCII's letters, ConvertToASCII's text and count, the SQL function
 * object's answers, and a seeded fuzz of random UTF-8 and random bytes (typed search texts and
 * stored names are outside data).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ui/tableEditor.h"
#include "tests/common/textFuzz.h"
#include "tests/data/dataFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

/* The letters of U+00C0..U+00FF, one per code point, "." where there is none. */
const char latin1Letters[] = "AAAAAA.CEEEEIIII.NOOOOO..UUUU...aaaaaa.ceeeeiiii.nooooo..uuuu...";
// The array holds 64 letters, one for each code point from 0xC0 to 0xFF, plus the terminating NUL,
// which makes 65.
static_assert(sizeof latin1Letters == 65, "one letter per code point of U+00C0..U+00FF");

// Gives the letter a character should fold to: the character itself below 128, the table's letter
// for 0xC0..0xFF, and 0 for anything else or a "." entry. For example, 0xC9 reads
// latin1Letters[9], 'E', while 0xD7 reads [23], '.', and so gives 0.
char Expected(unichar ch) {
  if (ch < 128) return (char)ch;
  if (ch < 0xC0 || ch > 0xFF) return 0;
  const char letter = latin1Letters[ch - 0xC0];
  return letter == '.' ? 0 : letter;
}

// Picks one to four bytes by range. For example, 0xE9 is below 0x800, so it gives 0xC0|3 = 0xC3,
// then 0x80|0x29 = 0xA9.
std::string Utf8(unichar ch) {
  std::string s;
  if (ch < 0x80) {
    s += (char)ch;
  } else if (ch < 0x800) {
    s += (char)(0xC0 | ch >> 6);
    s += (char)(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    s += (char)(0xE0 | ch >> 12);
    s += (char)(0x80 | (ch >> 6 & 0x3F));
    s += (char)(0x80 | (ch & 0x3F));
  } else {
    s += (char)(0xF0 | ch >> 18);
    s += (char)(0x80 | (ch >> 12 & 0x3F));
    s += (char)(0x80 | (ch >> 6 & 0x3F));
    s += (char)(0x80 | (ch & 0x3F));
  }
  return s;
}

// The buffer holds one byte per input byte plus one, because folding never yields more bytes than
// it reads (the fuzz test checks this). The result is read up to the NUL that ConvertToASCII
// writes.
std::string Convert(const std::string & text, bool lower, int * count = nullptr) {
  std::vector<char> out(text.size() + 1, 'X');
  ConvertToASCII(text.c_str(), out.data(), count, lower);
  return out.data();
}

// Every code point below 0x300 is checked against the table, then points beyond it, some above the
// Unicode maximum, must give 0.
TEST(TextFolding, ToASCIIGivesTheLetterOrNothing) {
  for (unichar ch = 0; ch < 0x300; ch++) EXPECT_EQ(ToASCII(ch), Expected(ch)) << ch;
  const unichar none[] = {0x141, 0x3A9, 0x4E2D, 0xFEFF, 0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFF};
  for (unichar ch : none) EXPECT_EQ(ToASCII(ch), 0) << ch;
}

// Folding stops at the first character with no letter, yet the count still counts every character
// of the text. The third case keeps only the four bytes before its two-byte character, but its
// count is 6.
TEST(TextFolding, ConvertsUpToTheFirstCharacterWithoutALetter) {
  const struct {
    const char * text;
    bool lower;
    const char * folded;
    int count;
  } cases[] = {
      {"\xC3\x89mile Zola", true, "emile zola", 10},
      {"\xC3\x89mile Zola", false, "Emile Zola", 10},
      {"Stra\xC3\x9F"
       "e",
       true, "stra", 6},
      {"\xC5\x81"
       "odz",
       true, "", 4},
      {"", true, "", 0},
      {"a\xFF"
       "b",
       true, "a", 3},
      {"\xC3", true, "", 1},
      {"M\xC3\xBCller-L\xC3\xBC"
       "deke",
       true, "muller-ludeke", 13},
  };
  for (const auto & c : cases) {
    int count = -1;
    EXPECT_EQ(Convert(c.text, c.lower, &count), c.folded) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
  // A null text returns null and leaves both the buffer and the count as they were.
  char untouched[4] = "abc";
  int count = 7;
  EXPECT_EQ(ConvertToASCII(nullptr, untouched, &count, true), nullptr);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(count, 7);
}

class NoCaseAccentTest : public DataFixture {};

// The answer belongs to the object and holds only until its next call, so each answer is compared
// before the next call. A null text answers "", and a text of 5000 characters must come back
// whole.
TEST_F(NoCaseAccentTest, AnswersTheFoldedTextUntilTheNextCall) {
  Instance * f = NoCaseAccent::New();
  ASSERT_NE(f, nullptr);
  // The reference taken here keeps the object alive for the calls; the DecRef at the end gives it
  // back.
  eInstance_IncRef(f);
  EXPECT_STREQ(NoCaseAccent_Function(f, "\xC3\x80\xC3\x89\xC3\x8E Ok"), "aei ok");
  EXPECT_STREQ(NoCaseAccent_Function(f, nullptr), "");
  const std::string longText(5000, 'Q');
  EXPECT_EQ(std::string(NoCaseAccent_Function(f, longText.c_str())), std::string(5000, 'q'));
  EXPECT_STREQ(NoCaseAccent_Function(f, "X"), "x");
  eInstance_DecRef(f);
}

/* Random characters (ASCII, Latin-1, other planes) fold as the table says; random bytes fold into
   no more bytes than they have, all of them ASCII, and the function object agrees. */
TEST_F(NoCaseAccentTest, FuzzFoldsRandomUtf8) {
  Instance * f = NoCaseAccent::New();
  eInstance_IncRef(f);
  // Half the runs build valid UTF-8 whose folding is known; the other half use raw bytes, where
  // only bounds can be checked.
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    if (rng.OneIn(2)) {
      std::string text, expected;
      bool ended = false;
      const int count = (int)rng.Below(40);
      for (int i = 0; i < count; i++) {
        unichar ch;
        switch (rng.Below(4)) {
        // 1..127 leaves out NUL, which would end the text early at c_str().
        case 0: ch = 1 + (unichar)rng.Below(127); break;
        case 1: ch = 0x80 + (unichar)rng.Below(0x80); break;
        // 0x100 plus at most 0xD6FF stays below the surrogates; the next case covers
        // 0x10000..0x10FFFF.
        case 2: ch = 0x100 + (unichar)rng.Below(0xD700); break;
        default: ch = 0x10000 + (unichar)rng.Below(0x100000); break;
        }
        text += Utf8(ch);
        const char letter = Expected(ch);
        if (!letter) ended = true;
        if (!ended) expected += (char)tolower((unsigned char)letter);
      }
      int folded = -1;
      ASSERT_EQ(Convert(text, true, &folded), expected) << fuzz::Hex(fuzz::BytesOf(text));
      ASSERT_EQ(folded, count);
      ASSERT_EQ(std::string(NoCaseAccent_Function(f, text.c_str())), expected);
    } else {
      // Random bytes need not form valid UTF-8, so the checks are only that the output is no
      // longer than the input, the count is no larger than the byte count, and every output byte
      // is ASCII.
      const std::string text = fuzz::Text(fuzz::RandomBytes(rng, 200));
      int folded = -1;
      const std::string out = Convert(text, rng.OneIn(2), &folded);
      ASSERT_LE(out.size(), text.size());
      ASSERT_LE((size_t)folded, text.size());
      for (unsigned char c : out) ASSERT_LT(c, 128) << fuzz::Hex(fuzz::BytesOf(text));
      ASSERT_EQ(std::string(NoCaseAccent_Function(f, text.c_str())), Convert(text, true));
    }
  });
  eInstance_DecRef(f);
}

/* An object with two texts, the one a GetMemberString names by default and another. */
struct Person : RuntimeClass<Person> {
  // The GetMemberString instantiation strings below name this class by this registered name.
  static constexpr ClassDeclaration declaration{"folding_test::Person", "", normalClass, publicAccess};
  struct Data {
    int id;
    char * name;
    char * city;
  };
  // Each member is registered with its type string, and the instantiations refer to these members
  // by name.
  static void Describe(ClassBuilder<Person> & c) {
    c.Member("id", "int", &Data::id);
    c.Member("name", "char *", &Data::name);
    c.Member("city", "char *", &Data::city);
  }
};

/* The template folds the member its argument names ("NT::name" by default), of any object of NT:
   "" for no object or no text, and for a member that is not a text. */
TEST_F(NoCaseAccentTest, GetMemberStringFoldsTheNamedMemberOfAnObject) {
  // Registration must come before Person::New and before the instantiations are looked up.
  ASSERT_NE(RegisterRuntimeClass<Person>(app), nullptr);
  Instance * person = Person::New();
  eInstance_IncRef(person);
  // The members point at these stack arrays, so they are set back to null before the person is
  // released.
  char name[] = "\xC3\x89mile Zola", city[] = "M\xC3\xBCnchen";
  Person::Of(person)->name = name;
  Person::Of(person)->city = city;
  const struct {
    const char * instantiation;
    const char * folded;
  } cases[] = {
      {"zda::GetMemberString<folding_test::Person>", "emile zola"},
      {"zda::GetMemberString<folding_test::Person, name = folding_test::Person::city>", "munchen"},
      {"zda::GetMemberString<folding_test::Person, name = folding_test::Person::id>", ""},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.instantiation);
    Class * cls = eSystem_FindClass(app, c.instantiation);
    ASSERT_NE(cls, nullptr);
    Instance * f = eInstance_New(cls);
    ASSERT_NE(f, nullptr);
    eInstance_IncRef(f);
    EXPECT_STREQ(GetMemberString_Function(f, person), c.folded);
    EXPECT_STREQ(GetMemberString_Function(f, nullptr), "");
    eInstance_DecRef(f);
  }
  Person::Of(person)->name = nullptr;
  Person::Of(person)->city = nullptr;
  eInstance_DecRef(person);

  /* The defaults: the sample type and its `name`. */
  Class * plain = eSystem_FindClass(app, "zda::GetMemberString");
  ASSERT_NE(plain, nullptr);
  // The plain template must have at least two parameters, and its first one is named NT.
  ASSERT_GE(plain->numParams, 2);
  EXPECT_STREQ(
      plain->templateParams.first ? static_cast<ClassTemplateParameter *>(plain->templateParams.first)->name : "",
      "NT");
  Instance * sample = MemberStringSample::New();
  eInstance_IncRef(sample);
  char text[] = "\xC3\x80 la Carte";
  MemberStringSample::Of(sample)->name = text;
  // With no member argument, the default member, name, is the one folded.
  Class * byDefault = eSystem_FindClass(app, "zda::GetMemberString<zda::MemberStringSample>");
  ASSERT_NE(byDefault, nullptr);
  Instance * f = eInstance_New(byDefault);
  eInstance_IncRef(f);
  EXPECT_STREQ(GetMemberString_Function(f, sample), "a la carte");
  eInstance_DecRef(f);
  MemberStringSample::Of(sample)->name = nullptr;
  eInstance_DecRef(sample);
}

}  // namespace
