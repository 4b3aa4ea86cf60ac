/* The JSON reader: what each kind of value does to each kind of member, the warning lines for what
   is skipped, and where a broken text ends. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/jsonFixture.h"

using namespace zovra::com;
using namespace zovra::sys;
using namespace jsondemo;

namespace {

/* A class whose member's type is registered nowhere. */
struct Loose : RuntimeClass<Loose> {
  // Only the test that needs it registers this class, so the fixture's own registry never holds
  // demo::Loose.
  static constexpr ClassDeclaration declaration{"demo::Loose", "", normalClass};
  struct Data {
    int mystery;
  };
  // demo::Nowhere is registered nowhere, so this member's type cannot be resolved when the object
  // is read, and the member can take no value.
  static void Describe(ClassBuilder<Loose> & c) { c.Member("mystery", "demo::Nowhere", &Data::mystery); }
};

class JSONParserTest : public JSONFixture {
 protected:
  // Walks the container from GetFirst through GetNext until a null iterator and collects each slot
  // in iteration order. Number elements then compare directly against a vector built from ints,
  // while pointer elements are read through Element_Pointer.
  static std::vector<ElementSlot> Values(Instance * container) {
    std::vector<ElementSlot> values;
    for (IteratorPointer * i = Container::GetFirst(container); i; i = Container::GetNext(container, i))
      values.push_back(Container::GetData(container, i));
    return values;
  }
};

TEST_F(JSONParserTest, KeysReadWhateverTheCaseOfTheirFirstLetter) {
  JSONResult result;
  std::string printed;
  // Each key has its first letter lowered before lookup: "Integer" finds integer, "unsignedInt"
  // already matches, and "TEXT" becomes "tEXT", which matches nothing.
  Instance * k = ReadKinds("{\"Integer\": 5, \"unsignedInt\": 6, \"TEXT\": \"x\"}", &result, &printed);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(result, JSONResult::success);
  EXPECT_EQ(Kinds::Of(k)->integer, 5);
  EXPECT_EQ(Kinds::Of(k)->unsignedInt, 6u);
  /* Only the first letter changes case: "tEXT" names no member. */
  EXPECT_EQ(Kinds::Of(k)->text, nullptr);
  // The warning shows the key as looked up and the class name without its namespace.
  EXPECT_EQ(printed, "Warning: member tEXT not found in class Kinds\n");
  Release(k);
}

/* A key naming no member prints the warning with the key as looked up, and whatever its value is,
   the rest of the object is read. */
TEST_F(JSONParserTest, UnknownKeysAreSkippedWithTheirValues) {
  // Besides plain values, the third and fourth cases hide a closing brace or bracket inside a
  // string within nested containers. Integer can only be read afterwards if skipping follows the
  // nesting and the strings rather than stopping at the first closing character.
  const char * values[] = {"\"s\"", "12.5e3", "{\"a\": [1, {\"b\": null}], \"c\": \"}\"}", "[[], [1, \"]\"], {}]",
                           "true",  "null"};
  for (const char * value : values) {
    JSONResult result;
    std::string printed;
    // The known key after the unknown one shows that reading resumes right after the skipped
    // value.
    Instance * k = ReadKinds(std::string("{\"Other\": ") + value + ", \"Integer\": 4}", &result, &printed);
    ASSERT_NE(k, nullptr) << value;
    EXPECT_EQ(result, JSONResult::success) << value;
    EXPECT_EQ(Kinds::Of(k)->integer, 4) << value;
    EXPECT_EQ(printed, "Warning: member other not found in class Kinds\n") << value;
    Release(k);
  }
}

/* A value the member cannot take prints the incompatible-value line; the member is unchanged. */
TEST_F(JSONParserTest, IncompatibleValuesLeaveTheMemberUnchanged) {
  struct Case {
    const char * json;
    const char * warning;
  };
  // Each case goes one step past its type: 2147483648 is INT_MAX + 1, 4294967296 is UINT_MAX + 1,
  // 32768 is SHRT_MAX + 1, 256 is one past a byte, and 1e999 overflows a double. Floats, strings,
  // bools, containers and an unknown enumerator are rejected for number or text members alike.
  const Case cases[] = {
      {"\"Integer\": \"5\"", "Warning: Incompatible value for integer, expected int\n"},
      {"\"Integer\": [1, 2, 3]", "Warning: Incompatible value for integer, expected int\n"},
      {"\"Integer\": {\"x\": 1}", "Warning: Incompatible value for integer, expected int\n"},
      {"\"Integer\": true", "Warning: Incompatible value for integer, expected int\n"},
      {"\"Integer\": 1.5", "Warning: Incompatible value for integer, expected int\n"},
      {"\"Integer\": 2147483648", "Warning: Incompatible value for integer, expected int\n"},
      {"\"UnsignedInt\": 4294967296", "Warning: Incompatible value for unsignedInt, expected uint\n"},
      {"\"UnsignedInt\": -1", "Warning: Incompatible value for unsignedInt, expected uint\n"},
      {"\"ShortInt\": 32768", "Warning: Incompatible value for shortInt, expected short\n"},
      {"\"Octet\": 256", "Warning: Incompatible value for octet, expected byte\n"},
      {"\"Huge\": 18446744073709551616", "Warning: Incompatible value for huge, expected uint64\n"},
      {"\"Big\": 9223372036854775808", "Warning: Incompatible value for big, expected int64\n"},
      {"\"Real\": 1e999", "Warning: Incompatible value for real, expected double\n"},
      {"\"Flag\": \"perhaps\"", "Warning: Incompatible value for flag, expected bool\n"},
      {"\"Colour\": \"purple\"", "Warning: Incompatible value for colour, expected demo::Colour\n"},
      {"\"Text\": 5", "Warning: Incompatible value for text, expected String\n"},
      {"\"Text\": {\"a\": 1}", "Warning: Incompatible value for text, expected String\n"},
      {"\"Person\": 5", "Warning: Incompatible value for person, expected demo::Person\n"},
      {"\"Numbers\": {\"a\": 1}", "Warning: Incompatible value for numbers, expected zovra::com::Array<int>\n"},
      {"\"Point\": 3", "Warning: Incompatible value for point, expected demo::Point\n"},
  };
  for (const Case & c : cases) {
    JSONResult result;
    std::string printed;
    // Integer, Text and Colour are set before the bad value. A rejected value must leave those
    // earlier values as they were, and not just leave the member at zero.
    Instance * k = ReadKinds(
        std::string("{\"Integer\": 11, \"Text\": \"keep\", \"Colour\": \"green\", ") + c.json + "}", &result, &printed);
    ASSERT_NE(k, nullptr) << c.json;
    EXPECT_EQ(result, JSONResult::success) << c.json;
    EXPECT_EQ(printed, c.warning) << c.json;
    const Kinds::Data * d = Kinds::Of(k);
    EXPECT_EQ(d->integer, 11) << c.json;
    EXPECT_STREQ(d->text, "keep") << c.json;
    EXPECT_EQ(d->colour, green) << c.json;
    // Members named in no case stay zeroed. A rejected Person or Numbers value creates no object,
    // so the pointers stay null.
    EXPECT_EQ(d->unsignedInt, 0u) << c.json;
    EXPECT_EQ(d->shortInt, 0) << c.json;
    EXPECT_EQ(d->octet, 0) << c.json;
    EXPECT_EQ(d->huge, 0u) << c.json;
    EXPECT_EQ(d->person, nullptr) << c.json;
    EXPECT_EQ(d->numbers, nullptr) << c.json;
    Release(k);
  }
}

/* Each number member takes the whole range of its type. */
TEST_F(JSONParserTest, NumbersFillTheirMembersRange) {
  // Each value sits at the far end of its type. Flags (a bit class over uint) and Length (a unit
  // over double) take plain numbers, and Level reaches levelStore only through the SetLevel
  // property setter.
  Instance * k = ReadKinds(
      "{\"Integer\": -2147483648, \"UnsignedInt\": 4294967295, \"Big\": -9223372036854775808,"
      " \"Huge\": 18446744073709551615, \"ShortInt\": -32768, \"Octet\": 255, \"Real\": -1.5e-300,"
      " \"Single\": 3.25, \"Flags\": 3, \"Length\": 0.125, \"Level\": -4}");
  ASSERT_NE(k, nullptr);
  const Kinds::Data * d = Kinds::Of(k);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int before
  // negation. The int64 minimum below is written the same way for the same reason.
  EXPECT_EQ(d->integer, -2147483647 - 1);
  EXPECT_EQ(d->unsignedInt, 4294967295u);
  EXPECT_EQ(d->big, -9223372036854775807ll - 1);
  EXPECT_EQ(d->huge, 18446744073709551615ull);
  EXPECT_EQ(d->shortInt, -32768);
  EXPECT_EQ(d->octet, 255);
  EXPECT_EQ(d->real, -1.5e-300);
  EXPECT_EQ(d->single, 3.25f);
  EXPECT_EQ(d->flags, 3u);
  EXPECT_EQ(d->length, 0.125);
  EXPECT_EQ(d->levelStore, -4);
  Release(k);
}

TEST_F(JSONParserTest, WordsForBoolSetBoolAndNull) {
  struct Case {
    const char * json;
    bool32 flag;
    SetBool maybe;
    bool textIsNull;
  };
  // The words true, false and null match in any case (TRUE, False, nULL). Null turns SetBool into
  // unset and clears the text to null. A quoted "true" still sets SetBool to isTrue.
  const Case cases[] = {
      {"\"Flag\": true, \"Maybe\": true, \"Text\": NULL", true, SetBool::isTrue, true},
      {"\"Flag\": TRUE, \"Maybe\": false, \"Text\": null", true, SetBool::isFalse, true},
      {"\"Flag\": False, \"Maybe\": Null, \"Text\": nULL", false, SetBool::unset, true},
      {"\"Flag\": false, \"Maybe\": \"true\", \"Text\": \"v\"", false, SetBool::isTrue, false},
  };
  for (const Case & c : cases) {
    // A base that sets flag true, maybe isTrue and text "old" comes first, so each case shows what
    // a later word does to a value already set.
    Instance * k = ReadKinds(std::string("{\"Flag\": true, \"Maybe\": true, \"Text\": \"old\", ") + c.json + "}");
    ASSERT_NE(k, nullptr) << c.json;
    EXPECT_EQ(Kinds::Of(k)->flag, c.flag) << c.json;
    EXPECT_EQ(Kinds::Of(k)->maybe, c.maybe) << c.json;
    EXPECT_EQ(Kinds::Of(k)->text == nullptr, c.textIsNull) << c.json;
    Release(k);
  }
}

TEST_F(JSONParserTest, StringEscapes) {
  struct Case {
    const char * json;
    std::string text;
  };
  const Case cases[] = {
      {"\"a\\\"b\\\\c\"", "a\"b\\c"},
      {"\"\\u0041\\/\\q\"", "A/q"},
      {"\"\\b\\f\\n\\r\\t\"", "\b\f\n\r\t"},
      {"\"\\u00e9\\u20AC\"", "\xc3\xa9\xe2\x82\xac"},
      {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"}, /* a surrogate pair is one character */
      {"\"\\ud83dx\"", "\xed\xa0\xbdx"},          /* a lead alone keeps its own form */
      {"\"\\ud83d\\u0041\"",
       "\xed\xa0\xbd"
       "A"},                           /* ... and the next unit reads normally */
      {"\"\\ude00\"", "\xed\xb8\x80"}, /* a trail alone too */
      {"\"raw \xc3\xa9\"", "raw \xc3\xa9"},
      {"\"\"", ""},
  };
  for (const Case & c : cases) {
    Instance * k = ReadKinds(std::string("{\"Text\": ") + c.json + "}");
    ASSERT_NE(k, nullptr) << c.json;
    ASSERT_NE(Kinds::Of(k)->text, nullptr) << c.json;
    EXPECT_EQ(std::string(Kinds::Of(k)->text), c.text) << c.json;
    Release(k);
  }
}

/* Empty objects read whatever blanks stand between the braces. */
TEST_F(JSONParserTest, EmptyObjects) {
  // The last form shows that a trailing comma before the closing brace is accepted.
  for (const char * json : {"{}", "{ }", "{\n}", " \r\n\t{\t\n }", "{\"Integer\": 1,}"}) {
    JSONResult result;
    Instance * k = ReadKinds(json, &result);
    EXPECT_NE(k, nullptr) << json;
    EXPECT_EQ(result, JSONResult::success) << json;
    Release(k);
  }
}

TEST_F(JSONParserTest, ArraysFillTheirContainers) {
  std::string printed;
  // Points uses lowercase keys, which work as well. A null structure element adds a zeroed point,
  // and a null string element adds a null entry. The number 4 in People is not an object, so it is
  // dropped with a warning and only Ann remains.
  Instance * k = ReadKinds(
      "{\"Numbers\": [1, 2, 3], \"Words\": [\"a\", null, \"b\"], \"Points\": [{\"x\": 1, \"y\": 2}, null],"
      " \"People\": [{\"Name\": \"Ann\", \"Count\": 3}, 4]}",
      nullptr, &printed);
  ASSERT_NE(k, nullptr);
  const Kinds::Data * d = Kinds::Of(k);
  ASSERT_NE(d->numbers, nullptr);
  EXPECT_EQ(Values(d->numbers), (std::vector<ElementSlot>{1, 2, 3}));
  ASSERT_NE(d->words, nullptr);
  std::vector<ElementSlot> words = Values(d->words);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_STREQ((const char *)Element_Pointer(words[0]), "a");
  EXPECT_EQ(Element_Pointer(words[1]), nullptr);
  EXPECT_STREQ((const char *)Element_Pointer(words[2]), "b");
  ASSERT_NE(d->points, nullptr);
  std::vector<ElementSlot> points = Values(d->points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(static_cast<Point::Data *>(Element_Pointer(points[0]))->y, 2);
  EXPECT_EQ(static_cast<Point::Data *>(Element_Pointer(points[1]))->x, 0);
  ASSERT_NE(d->people, nullptr);
  std::vector<ElementSlot> people = Values(d->people);
  ASSERT_EQ(people.size(), 1u);
  EXPECT_EQ(Person::Of((Instance *)Element_Pointer(people[0]))->count, 3);
  // The warning names "array value" and the element class without its namespace.
  EXPECT_EQ(printed, "Warning: Incompatible value for array value, expected Person\n");
  Release(k);
}

/* A member read twice keeps the second value (the first one is freed: the fuzz test counts). */
TEST_F(JSONParserTest, ALaterValueReplacesAnEarlierOne) {
  // Each member appears twice. Only the last value stays, and the earlier text, array and Person
  // are freed rather than leaked.
  Instance * k = ReadKinds(
      "{\"Text\": \"a\", \"Text\": \"b\", \"Numbers\": [1], \"Numbers\": [2, 3], \"Person\": {\"Count\": 1},"
      " \"Person\": {\"Count\": 2}}");
  ASSERT_NE(k, nullptr);
  EXPECT_STREQ(Kinds::Of(k)->text, "b");
  EXPECT_EQ(Values(Kinds::Of(k)->numbers), (std::vector<ElementSlot>{2, 3}));
  EXPECT_EQ(Person::Of(Kinds::Of(k)->person)->count, 2);
  Release(k);
}

/* A structure given as an object fills the member (and the property, through its setter); given
   as a text, the structure's own text reader fills it. */
TEST_F(JSONParserTest, StructuresFillInPlace) {
  // Point gets only Y, so x stays 0. Corner goes through SetCorner into cornerStore, and Secret is
  // a private member.
  Instance * k = ReadKinds("{\"Point\": {\"Y\": 4}, \"Corner\": {\"X\": 9}, \"Secret\": 5}");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(Kinds::Of(k)->point.x, 0);
  EXPECT_EQ(Kinds::Of(k)->point.y, 4);
  EXPECT_EQ(Kinds::Of(k)->cornerStore.x, 9);
  /* Private members are read (the class's own module asks), though never written. */
  EXPECT_EQ(Kinds::Of(k)->secret, 5);
  Release(k);
}

TEST_F(JSONParserTest, AMemberOfAnUnregisteredTypeWarnsTwice) {
  ASSERT_NE(RegisterRuntimeClass<Loose>(app), nullptr);
  void * object = nullptr;
  std::string printed;
  // Reading still succeeds. The unresolved type is reported once in lowercase "warning:", then the
  // value is refused like any incompatible one.
  EXPECT_EQ(Read("{\"Mystery\": 1}", Loose::_class, &object, &printed), JSONResult::success);
  EXPECT_EQ(printed,
            "warning: Unresolved data type demo::Nowhere\n"
            "Warning: Incompatible value for mystery, expected demo::Nowhere\n");
  Release(static_cast<Instance *>(object));
}

/* Broken structure ends with syntaxError and keeps what was read before. */
TEST_F(JSONParserTest, BrokenTextsAreSyntaxErrors) {
  const char * cases[] = {
      "",
      "[1]",
      "{\"Integer\": 5, \"Text\" \"a\"}",
      "{\"Integer\": 5 \"Text\": \"a\"}",
      "{\"Integer\": 5",
      "{\"Integer\": 5, ",
      "{\"Integer\": 5, \"Text\": \"cut by the end",
      "{\"Integer\": 5, \"Text\": \"cut in an escape \\",
      "{\"Integer\": 5, \"Text\": \"\\u12\"}",
      "{\"Integer\": 5, \"Text\": @}",
      "{\"Integer\": 5, \"Numbers\": [1, 2}",
      "{\"Integer\": 5, \"Numbers\": [1 2]}",
      "{\"Integer\": 5, \"Person\": {\"Count\" 1}, \"Text\": \"a\"}",
      "{\"Integer\": 5, 7: 1}",
      "{\"Integer\": 5, \"Text\":}",
      "{\"Integer\": 5, \"Text\": ]}",
  };
  for (const char * json : cases) {
    JSONResult result;
    Instance * k = ReadKinds(json, &result);
    EXPECT_EQ(result, JSONResult::syntaxError) << json;
    // Some texts yield no object at all, such as the empty text and "[1]". Where an object is
    // made, the Integer read before the break must survive.
    if (k) {
      EXPECT_EQ(Kinds::Of(k)->integer, 5) << json;
    }
    Release(k);
  }
}

/* 300 digits: the first 255 are the number, the rest stand where a comma should. */
TEST_F(JSONParserTest, ANumberOf300DigitsEndsTheObject) {
  JSONResult result;
  std::string printed;
  // Only the first 255 ones form the number, which is 1.111... times 10 to the 254th. The
  // remaining 45 digits stand where a comma or brace is expected, so Integer is never reached and
  // stays 0.
  Instance * k = ReadKinds("{\"Real\": " + std::string(300, '1') + ", \"Integer\": 1}", &result, &printed);
  EXPECT_EQ(result, JSONResult::syntaxError);
  ASSERT_NE(k, nullptr);
  EXPECT_DOUBLE_EQ(Kinds::Of(k)->real, 1.1111111111111111e254);
  EXPECT_EQ(Kinds::Of(k)->integer, 0);
  Release(k);
}

/* Nesting deeper than the limit is a syntax error, not a stack overflow. */
TEST_F(JSONParserTest, DeepNestingEnds) {
  // The first input opens 100000 arrays inside the member reader, and the second nests 100000
  // objects under the unknown key "a", so it runs through the skipping path. Neither input is
  // closed.
  for (const std::string & json : {"{\"Numbers\": " + std::string(100000, '[') + "}", "{\"a\": " + [] {
                                     std::string s;
                                     for (int i = 0; i < 100000; i++) s += "{\"a\": ";
                                     return s;
                                   }()}) {
    JSONResult result;
    Instance * k = ReadKinds(json, &result);
    // Only the result is checked, since an object may or may not come back; Release accepts null.
    EXPECT_EQ(result, JSONResult::syntaxError);
    Release(k);
  }
}

/* Without a type every value is read and dropped; nothing is made. */
TEST_F(JSONParserTest, WithoutATypeTheObjectIsReadAndDropped) {
  // The pointer is seeded with a non-null value so the check below proves the reader writes null
  // into it, rather than leaving it untouched.
  void * object = reinterpret_cast<void *>(1);
  EXPECT_EQ(Read("{\"a\": [1, {\"b\": \"c\"}], \"d\": true}", nullptr, &object), JSONResult::success);
  EXPECT_EQ(object, nullptr);
}

}  // namespace
