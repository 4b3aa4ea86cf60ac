/* The JSON writer: byte-exact texts for small classes (members left out, nesting, escapes,
   numbers), and null where a value has no JSON form. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/system/jsonFixture.h"

using namespace zovra::com;
using namespace zovra::sys;
using namespace jsondemo;

namespace {

// Fixture for the writer tests, with helpers that build a Person or an empty array by class name.
class JSONWriterTest : public JSONFixture {
 protected:
  Instance * NewPerson(const char * name, int count) {
    Instance * person = Person::New();
    Person::Of(person)->name = CopyString(name);
    Person::Of(person)->count = count;
    return person;
  }
  // The class is looked up by its full template name, and the new array starts empty.
  Instance * NewArray(const char * className) { return eInstance_New(Find(className)); }
};

// Members are indented three spaces per level, joined by " : ", with a comma after every member
// except the last, and the text ends with a newline.
TEST_F(JSONWriterTest, AnObjectIsItsMembersOnePerLine) {
  Instance * ann = NewPerson("Ann", 3);
  EXPECT_EQ(Written(Person::_class, ann), "{\n   \"Name\" : \"Ann\",\n   \"Count\" : 3\n}\n");
  // The last argument is the starting indent level: at level 1, members get six spaces and the
  // closing brace gets three.
  EXPECT_EQ(Written(Person::_class, ann, 1), "{\n      \"Name\" : \"Ann\",\n      \"Count\" : 3\n   }\n");
  eInstance_DecRef(ann);
}

TEST_F(JSONWriterTest, ANullObjectWritesNothing) {
  Instance * file = TempFile::New();
  // One reference is held on the file, and the DecRef at the end of the test releases it.
  eInstance_IncRef(file);
  // A null object returns false and writes no bytes at all, not even "null".
  EXPECT_FALSE(WriteJSONObject(file, Person::_class, nullptr, 0));
  EXPECT_EQ(File::GetSize(file), 0u);
  eInstance_DecRef(file);
}

/* A false bool, a SetBool and an enumeration at 0, a null text, object or array are left out; a 0
   number, a structure and the properties are written. */
TEST_F(JSONWriterTest, EmptyMembersAreLeftOutAndZeroNumbersWritten) {
  // A fresh Kinds leaves out Text, Flag, Maybe, Colour, Person and the four arrays, but writes
  // every number as 0, Point with zero members, and the Level and Corner properties.
  Instance * kinds = Kinds::New();
  EXPECT_EQ(Written(Kinds::_class, kinds),
            "{\n"
            "   \"Integer\" : 0,\n"
            "   \"UnsignedInt\" : 0,\n"
            "   \"Big\" : 0,\n"
            "   \"Huge\" : 0,\n"
            "   \"Real\" : 0,\n"
            "   \"Single\" : 0,\n"
            "   \"ShortInt\" : 0,\n"
            "   \"Octet\" : 0,\n"
            "   \"Point\" : {\n"
            "      \"X\" : 0,\n"
            "      \"Y\" : 0\n"
            "   },\n"
            "   \"Flags\" : 0,\n"
            "   \"Length\" : 0,\n"
            "   \"Level\" : 0,\n"
            "   \"Corner\" : {\n"
            "      \"X\" : 0,\n"
            "      \"Y\" : 0\n"
            "   }\n"
            "}\n");
  eInstance_DecRef(kinds);
}

TEST_F(JSONWriterTest, ObjectsAndArraysNest) {
  Instance * kinds = Kinds::New();
  Kinds::Data * d = Kinds::Of(kinds);
  d->text = CopyString("t");
  d->integer = -7;
  d->flag = true;
  d->maybe = SetBool::isFalse;
  d->colour = blue;
  d->point = {1, -2};
  d->person = NewPerson("Ann", 3);
  d->numbers = NewArray("zovra::com::Array<int>");
  // Values go in through uint32_t, just as in the round-trip test.
  for (int n : {1, 2, 3}) Container::Add(d->numbers, (ElementSlot)(uint32_t)n);
  d->words = NewArray("zovra::com::Array<String>");
  Container::Add(d->words, Element_FromPointer(CopyString("w")));
  // A null element inside an array is written as null, while a null member of an object is left
  // out.
  Container::Add(d->words, Element_FromPointer(nullptr));
  d->points = NewArray("zovra::com::Array<demo::Point>");
  Point::Data p{5, 6};
  // A structure element is written as a nested object, one indent level deeper.
  Container::Add(d->points, Element_FromPointer(&p));
  d->people = NewArray("zovra::com::Array<demo::Person>");
  d->flags = 3;
  d->length = 2.5;
  d->levelStore = 9;
  d->cornerStore = {7, 8};
  // The empty People array keeps its brackets, with one blank line between them.
  EXPECT_EQ(Written(Kinds::_class, kinds),
            "{\n"
            "   \"Text\" : \"t\",\n"
            "   \"Integer\" : -7,\n"
            "   \"UnsignedInt\" : 0,\n"
            "   \"Big\" : 0,\n"
            "   \"Huge\" : 0,\n"
            "   \"Real\" : 0,\n"
            "   \"Single\" : 0,\n"
            "   \"Flag\" : true,\n"
            "   \"Maybe\" : false,\n"
            "   \"Colour\" : \"blue\",\n"
            "   \"ShortInt\" : 0,\n"
            "   \"Octet\" : 0,\n"
            "   \"Point\" : {\n"
            "      \"X\" : 1,\n"
            "      \"Y\" : -2\n"
            "   },\n"
            "   \"Person\" : {\n"
            "      \"Name\" : \"Ann\",\n"
            "      \"Count\" : 3\n"
            "   },\n"
            "   \"Numbers\" : [\n"
            "      1,\n"
            "      2,\n"
            "      3\n"
            "   ],\n"
            "   \"Words\" : [\n"
            "      \"w\",\n"
            "      null\n"
            "   ],\n"
            "   \"Points\" : [\n"
            "      {\n"
            "         \"X\" : 5,\n"
            "         \"Y\" : 6\n"
            "      }\n"
            "   ],\n"
            "   \"People\" : [\n"
            "\n"
            "   ],\n"
            "   \"Flags\" : 3,\n"
            "   \"Length\" : 2.5,\n"
            "   \"Level\" : 9,\n"
            "   \"Corner\" : {\n"
            "      \"X\" : 7,\n"
            "      \"Y\" : 8\n"
            "   }\n"
            "}\n");
  eInstance_DecRef(kinds);
}

/* Every value through WriteValue alone, by type. */
TEST_F(JSONWriterTest, ValuesByType) {
  // Each case names a type for Find and puts the value in the DataValue member that type reads.
  struct Case {
    const char * type;
    DataValue value;
    const char * expected;
  };
  // Infinity and NaN have no JSON form, so both are expected to write null.
  const double inf = std::numeric_limits<double>::infinity();
  // SetBool maps 2 to true, 1 to false and 0 to null, and 0.1f prints as 0.1, the shortest digits
  // for the float rather than for its double widening.
  const Case cases[] = {
      {"int", {.i = -2147483647 - 1}, "-2147483648"},
      {"uint", {.ui = 4294967295u}, "4294967295"},
      {"int64", {.i64 = -9223372036854775807ll - 1}, "-9223372036854775808"},
      {"uint64", {.ui64 = 18446744073709551615ull}, "18446744073709551615"},
      {"short", {.s = -32768}, "-32768"},
      {"uint16", {.us = 65535}, "65535"},
      {"byte", {.uc = 255}, "255"},
      {"char", {.c = -5}, "-5"},
      {"double", {.d = 0.1}, "0.1"},
      {"double", {.d = 1.0 / 3}, "0.3333333333333333"},
      {"double", {.d = 1e300}, "1e+300"},
      {"double", {.d = inf}, "null"},
      {"double", {.d = std::nan("")}, "null"},
      {"float", {.f = 0.1f}, "0.1"},
      {"float", {.f = 16777216.0f}, "16777216"},
      {"bool", {.ui = 1}, "true"},
      {"bool", {.ui = 0}, "false"},
      {"zovra::sys::SetBool", {.ui = 2}, "true"},
      {"zovra::sys::SetBool", {.ui = 1}, "false"},
      {"zovra::sys::SetBool", {.ui = 0}, "null"},
      {"demo::Colour", {.i = 1}, "\"green\""},
      {"demo::Colour", {.i = 77}, "77"}, /* no name: the number */
      {"demo::Flags", {.ui = 2}, "2"},
      {"demo::Millimeters", {.d = -0.5}, "-0.5"},
      {"String", {.p = nullptr}, "null"},
      {"char *", {.p = (void *)"x"}, "\"x\""},
      {"demo::Person", {.p = nullptr}, "null"},
      {"zovra::com::Array<int>", {.p = nullptr}, "null"},
  };
  // Each case gets its own TempFile, so the buffer holds only that value; values written at indent
  // 0 carry no trailing newline.
  for (const Case & c : cases) {
    Instance * file = TempFile::New();
    eInstance_IncRef(file);
    Class * type = Find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_TRUE(WriteValue(file, type, c.value, 0));
    // The output is the TempFile buffer cut to the file size, because the buffer is not
    // null-terminated by this code.
    EXPECT_EQ(std::string((const char *)TempFile::buffer.Get(file), File::GetSize(file)), c.expected) << c.type;
    eInstance_DecRef(file);
  }
}

/* Texts escape the quote, the backslash and every control character; other bytes pass as they
   are. Long texts go out whole. */
TEST_F(JSONWriterTest, TextsAreEscaped) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"/", "\"/\""},
      {std::string(5000, '"'), "\"" +
                                   [] {
                                     // The expected text is 5000 escaped quotes, 10000 bytes, plus
                                     // the two enclosing quotes.
                                     std::string s;
                                     for (int i = 0; i < 5000; i++) s += "\\\"";
                                     return s;
                                   }() +
                                   "\""},
  };
  Class * type = Find("String");
  for (const Case & c : cases) {
    Instance * file = TempFile::New();
    eInstance_IncRef(file);
    // The return value is not checked here; only the bytes written are compared.
    WriteValue(file, type, DataValue{.p = (void *)c.text.c_str()}, 0);
    EXPECT_EQ(std::string((const char *)TempFile::buffer.Get(file), File::GetSize(file)), c.expected);
    eInstance_DecRef(file);
  }
}

}  // namespace
