/* Writing and reading back: every member kind returns what was written, and Python's json and jq
   read the same values from our text (jsonOracle.py check, run by ctest after this test); text
   that Python's json wrote (keys in any order, non-ASCII as escapes and surrogate pairs) reads
   back equal. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/system/jsonFixture.h"

using namespace zovra::com;
using namespace zovra::sys;
using namespace jsondemo;

namespace {

/* The same text as TRICKY in jsonOracle.py. */
const char * const kTricky =
    "quote \" backslash \\ slash / newline \n tab \t cr \r ctrl \x01\x1f"
    " del \x7f"
    " latin \xc3\xa9"
    " euro \xe2\x82\xac"
    " smile \xf0\x9f\x98\x80";

// Fixture for the round-trip tests: NewFilledKinds puts a chosen value in every member of Kinds,
// and ExpectFilled checks a read-back instance against those same values, so our own text and
// Python's text are both judged by one list.
class JSONRoundTripTest : public JSONFixture {
 protected:
  // The name goes through CopyString, so the instance does not point at the caller's string.
  Instance * NewPerson(const char * name, int count) {
    Instance * person = Person::New();
    Person::Of(person)->name = CopyString(name);
    Person::Of(person)->count = count;
    return person;
  }

  /* The values jsonOracle.py expects. */
  Instance * NewFilledKinds() {
    Instance * kinds = Kinds::New();
    Kinds::Data * d = Kinds::Of(kinds);
    d->text = CopyString(kTricky);
    d->integer = -123456;
    // 3000000000 is above the signed 32-bit maximum, so the text must be read as unsigned.
    d->unsignedInt = 3000000000u;
    // -9007199254740993 is -(2^53 + 1), which a double cannot hold exactly; a reader that passed
    // it through a double would return ...992.
    d->big = -9007199254740993ll;
    // The largest uint64 value, which cannot be read back through a signed 64-bit integer.
    d->huge = 18446744073709551615ull;
    // Neither 0.1 nor 0.1f is exact in binary, so each comes back equal only if the written digits
    // parse to the same double or float.
    d->real = 0.1;
    d->single = 0.1f;
    d->flag = true;
    // isFalse is written as false, while a SetBool at 0 would be left out of the text entirely.
    d->maybe = SetBool::isFalse;
    d->colour = blue;
    d->shortInt = -300;
    d->octet = 200;
    d->point = {3, -4};
    d->person = NewPerson("Ann", 3);
    d->numbers = eInstance_New(Find("zovra::com::Array<int>"));
    // Each int goes into its slot through uint32_t, so -2 is stored as 0xFFFFFFFE, the value
    // ExpectFilled compares against.
    for (int n : {1, -2, 3}) Container::Add(d->numbers, (ElementSlot)(uint32_t)n);
    d->words = eInstance_New(Find("zovra::com::Array<String>"));
    // The tricky text, an empty text and a null, so the reader must tell "" apart from null.
    for (const char * w : {kTricky, "", (const char *)nullptr})
      Container::Add(d->words, Element_FromPointer(w ? CopyString(w) : nullptr));
    d->points = eInstance_New(Find("zovra::com::Array<demo::Point>"));
    Point::Data p{1, 2};
    Container::Add(d->points, Element_FromPointer(&p));
    d->people = eInstance_New(Find("zovra::com::Array<demo::Person>"));
    Container::Add(d->people, Element_FromPointer(NewPerson("Ann", 3)));
    // levelStore and cornerStore are written under the names Level and Corner, so they cover the
    // property members.
    d->flags = 2;
    d->length = 2.5;
    d->levelStore = 42;
    d->cornerStore = {7, 8};
    return kinds;
  }

  // Collects the raw slots in the order GetFirst and GetNext walk them; an empty container gives
  // an empty vector.
  static std::vector<ElementSlot> Values(Instance * container) {
    std::vector<ElementSlot> values;
    for (IteratorPointer * i = Container::GetFirst(container); i; i = Container::GetNext(container, i))
      values.push_back(Container::GetData(container, i));
    return values;
  }

  static void ExpectFilled(Instance * kinds) {
    // A fatal assertion in this helper returns only from the helper, so the caller goes on to its
    // own cleanup.
    ASSERT_NE(kinds, nullptr);
    const Kinds::Data * d = Kinds::Of(kinds);
    EXPECT_STREQ(d->text, kTricky);
    EXPECT_EQ(d->integer, -123456);
    EXPECT_EQ(d->unsignedInt, 3000000000u);
    EXPECT_EQ(d->big, -9007199254740993ll);
    EXPECT_EQ(d->huge, 18446744073709551615ull);
    // The double is compared exactly, not within a tolerance.
    EXPECT_EQ(d->real, 0.1);
    EXPECT_EQ(d->single, 0.1f);
    EXPECT_EQ(d->flag, 1);
    EXPECT_EQ(d->maybe, SetBool::isFalse);
    EXPECT_EQ(d->colour, blue);
    EXPECT_EQ(d->shortInt, -300);
    EXPECT_EQ(d->octet, 200);
    EXPECT_EQ(d->point.x, 3);
    EXPECT_EQ(d->point.y, -4);
    ASSERT_NE(d->person, nullptr);
    EXPECT_STREQ(Person::Of(d->person)->name, "Ann");
    EXPECT_EQ(Person::Of(d->person)->count, 3);
    ASSERT_NE(d->numbers, nullptr);
    // -2 comes back as 0xFFFFFFFE because it was stored through uint32_t in NewFilledKinds.
    EXPECT_EQ(Values(d->numbers), (std::vector<ElementSlot>{1, 0xFFFFFFFEu, 3}));
    ASSERT_NE(d->words, nullptr);
    std::vector<ElementSlot> words = Values(d->words);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_STREQ((const char *)Element_Pointer(words[0]), kTricky);
    EXPECT_STREQ((const char *)Element_Pointer(words[1]), "");
    // The third word must come back null, not as an empty text.
    EXPECT_EQ(Element_Pointer(words[2]), nullptr);
    ASSERT_NE(d->points, nullptr);
    std::vector<ElementSlot> points = Values(d->points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(static_cast<Point::Data *>(Element_Pointer(points[0]))->x, 1);
    EXPECT_EQ(static_cast<Point::Data *>(Element_Pointer(points[0]))->y, 2);
    ASSERT_NE(d->people, nullptr);
    std::vector<ElementSlot> people = Values(d->people);
    ASSERT_EQ(people.size(), 1u);
    EXPECT_STREQ(Person::Of((Instance *)Element_Pointer(people[0]))->name, "Ann");
    EXPECT_EQ(d->flags, 2u);
    EXPECT_EQ(d->length, 2.5);
    EXPECT_EQ(d->levelStore, 42);
    EXPECT_EQ(d->cornerStore.x, 7);
    EXPECT_EQ(d->cornerStore.y, 8);
  }
};

// Writes every kind, saves the text for the oracle, reads it back with no error and nothing
// printed, and checks that writing the copy again gives the same bytes.
TEST_F(JSONRoundTripTest, EveryKindRoundTrips) {
  Instance * kinds = NewFilledKinds();
  const std::string text = Written(Kinds::_class, kinds);
  /* For jsonOracle.py check, outside Wine. */
  EXPECT_TRUE(WriteFileBytes("json-kinds.json", text));
  JSONResult result;
  std::string printed;
  Instance * back = ReadKinds(text, &result, &printed);
  EXPECT_EQ(result, JSONResult::success);
  EXPECT_EQ(printed, "");
  ExpectFilled(back);
  // The copy must produce the first text byte for byte, so reading loses nothing that writing
  // shows.
  EXPECT_EQ(Written(Kinds::_class, back), text);
  Release(back);
  eInstance_DecRef(kinds);
}

/* Numbers at the edges of their types come back exactly, doubles and floats included. */
TEST_F(JSONRoundTripTest, NumbersComeBackExactly) {
  // The list covers zero, negative zero, the smallest subnormal, the largest double, a value at
  // the edge of the normal range, and a value with an exact binary fraction.
  const double doubles[] = {0.0,          -0.0, 1.0 / 3, 5e-324, 1.7976931348623157e308, -2.2250738585072014e-308,
                            123456789.125};
  // 1e-45f is the smallest float subnormal and 3.4028235e38f is the largest float.
  const float floats[] = {1.0f / 3, 1e-45f, 3.4028235e38f, -7.5f};
  // Every double is paired with every float, giving 7 × 4 = 28 round trips.
  for (double real : doubles) {
    for (float single : floats) {
      Instance * kinds = Kinds::New();
      Kinds::Of(kinds)->real = real;
      Kinds::Of(kinds)->single = single;
      // Read as int64, this is the smallest int64 plus one, so every one of the 64 bits must
      // survive; 2147483647 is the int32 maximum.
      Kinds::Of(kinds)->big = (int64)0x8000000000000001ull;
      Kinds::Of(kinds)->integer = 2147483647;
      Instance * back = ReadKinds(Written(Kinds::_class, kinds));
      ASSERT_NE(back, nullptr);
      // memcmp compares the bits rather than using ==, because -0.0 == 0.0 would pass even if the
      // sign were lost.
      EXPECT_EQ(memcmp(&Kinds::Of(back)->real, &real, sizeof real), 0) << real;
      EXPECT_EQ(memcmp(&Kinds::Of(back)->single, &single, sizeof single), 0) << single;
      EXPECT_EQ(Kinds::Of(back)->big, (int64)0x8000000000000001ull);
      EXPECT_EQ(Kinds::Of(back)->integer, 2147483647);
      Release(back);
      eInstance_DecRef(kinds);
    }
  }
}

/* python-kinds.json is written at build time by jsonOracle.py write. */
TEST_F(JSONRoundTripTest, TextPythonWroteReadsBackEqual) {
  const std::string text = ReadFileBytes("python-kinds.json");
  // "<missing>" means the build step did not make the file, and the assertion stops the test with
  // that reason.
  ASSERT_NE(text, "<missing>") << "python-kinds.json is made by the build";
  // This proves the input really holds a surrogate pair, so the reader must join the two escapes
  // into one four-byte UTF-8 character to match kTricky.
  EXPECT_NE(text.find("\\ud83d\\ude00"), std::string::npos) << "Python escapes beyond U+FFFF as a pair";
  EXPECT_EQ(text.find("\xc3\xa9"), std::string::npos) << "Python writes ASCII only";
  JSONResult result;
  std::string printed;
  Instance * back = ReadKinds(text, &result, &printed);
  EXPECT_EQ(result, JSONResult::success);
  EXPECT_EQ(printed, "");
  // Python's text must give exactly the values our own writer put in.
  ExpectFilled(back);
  Release(back);
}

}  // namespace
