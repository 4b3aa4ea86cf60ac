/* The basic types: how they are registered, and each one's text form, parser and order, with the
   boundaries of their widths; texts, bool, and the data-types module's defines and functions. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "object/types/dataTypes.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

// The float's four bytes go into the low bytes of a zeroed slot, so the upper bytes stay zero.
uint64 FloatBits(float value) {
  uint64 slot = 0;
  memcpy(&slot, &value, sizeof value);
  return slot;
}

uint64 DoubleBits(double value) {
  uint64 slot = 0;
  memcpy(&slot, &value, sizeof value);
  return slot;
}

/* The low `size` bytes of a slot. */
uint64 Low(uint64 slot, int size) { return size >= 8 ? slot : slot & ((uint64(1) << (size * 8)) - 1); }

class BasicTypesTest : public RegistryFixture {
 protected:
  // A missing class fails the current test with its name but still returns null, so callers must
  // check it before use.
  Class * Find(const char * name) {
    Class * c = eSystem_FindClass(app, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  /* A value held in a 64-bit slot, handed over as its class takes it. */
  static const void * Arg(Class * c, const uint64 & slot) {
    // A class passed by value receives the slot's value itself as the pointer, as uintptr and
    // intptr do; every other class gets the slot's address.
    return c->byValueSystemClass ? reinterpret_cast<const void *>((uintptr_t)slot) : &slot;
  }

  std::string Text(const char * type, uint64 slot, bool * needClass = nullptr) {
    Class * c = Find(type);
    char buffer[MAX_F_STRING];
    // The formatter may return null, and that is turned into "<null>" so a failure compares as
    // ordinary text.
    const char * text = CallOnGetString(c, Arg(c, slot), buffer, nullptr, needClass);
    return text ? text : "<null>";
  }
};

TEST_F(BasicTypesTest, TypesAreRegisteredWithTheirSizesAndTypeTexts) {
  const int pointer = (int)sizeof(void *);
  const struct {
    const char * name;
    const char * typeText;
    int typeSize;
    bool byValue;
  } types[] = {
      {"int", "int", 4, false},
      {"int64", "int64", 8, false},
      {"uint", "unsigned int", 4, false},
      {"unsigned int", "unsigned int", 4, false},
      {"uint16", "unsigned short", 2, false},
      {"short", "short", 2, false},
      {"uint32", "unsigned int", 4, false},
      {"uint64", "uint64", 8, false},
      {"byte", "unsigned char", 1, false},
      {"char", "char", 1, false},
      {"intsize", "ssize_t", pointer, false},
      {"uintsize", "size_t", pointer, false},
      {"uintptr", "uintptr_t", pointer, true},
      {"intptr", "intptr_t", pointer, true},
      {"float", "float", 4, false},
      {"double", "double", 8, false},
      {"char *", "char *", pointer, false},
      {"String", "char *", pointer, false},
  };
  for (const auto & t : types) {
    Class * c = Find(t.name);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->dataTypeString, t.typeText) << t.name;
    EXPECT_EQ(c->typeSize, t.typeSize) << t.name;
    EXPECT_EQ(c->byValueSystemClass != 0, t.byValue) << t.name;
    EXPECT_EQ(c->structSize, 0) << t.name;
    // A class whose type text ends in '*' (char * and String here) is registered as a normal
    // class; every other entry in the table is a system class.
    EXPECT_EQ(c->type, t.typeText[strlen(t.typeText) - 1] == '*' ? normalClass : systemClass) << t.name;
    EXPECT_EQ(c->module, app) << t.name;
  }
  EXPECT_EQ(Find("bool")->typeSize, 4);
  // bool is registered as a 4-byte enumeration rather than a system class.
  EXPECT_EQ(Find("bool")->type, enumClass);

  /* uint32 is a uint in everything; String a char * with a conversion to it. */
  Class * uint32Class = Find("uint32");
  EXPECT_EQ(uint32Class->base, Find("uint"));
  // uint32 takes every standard slot from uint, so both format, parse and compare in the same way.
  for (int slot = 0; slot < standardSlotCount; slot++) EXPECT_EQ(uint32Class->_vTbl[slot], Find("uint")->_vTbl[slot]);
  Class * string = Find("String");
  EXPECT_EQ(string->base, Find("char *"));
  EXPECT_EQ(string->_vTbl[onCompareSlot], Find("char *")->_vTbl[onCompareSlot]);
  // String's first conversion, named "char *", has neither a getter nor a setter.
  Property * conversion = static_cast<Property *>(string->conversions.first);
  ASSERT_NE(conversion, nullptr);
  EXPECT_STREQ(conversion->name, "char *");
  EXPECT_EQ(conversion->Set, nullptr);
  EXPECT_EQ(conversion->Get, nullptr);
}

// uintsize and uintptr are written in hexadecimal with "0x", floats with no exponent form (so
// 3.0e-8 becomes "0"), and doubles with up to 15 significant digits and three-digit exponents.
TEST_F(BasicTypesTest, NumbersAreWrittenAsTheWindowsRuntimeWritesThem) {
  const struct {
    const char * type;
    uint64 slot;
    const char * text;
  } cases[] = {
      {"int", 0, "0"},
      {"int", (uint32_t)-1, "-1"},
      {"int", 0x80000000u, "-2147483648"},
      {"int", 0x7FFFFFFF, "2147483647"},
      {"intsize", (uint64)(intptr_t)-5, "-5"},
      {"intptr", (uint64)(intptr_t)-7, "-7"},
      {"uint", 0xFFFFFFFFu, "4294967295"},
      {"uint", 255, "255"},
      {"unsigned int", 0x80000000u, "2147483648"},
      {"uint32", 255, "255"},
      {"uint16", 0xFFFF, "65535"},
      {"short", 0x8000, "-32768"},
      {"short", 0x7FFF, "32767"},
      {"byte", 200, "200"},
      {"uintsize", 255, "0xff"}, /* hexadecimal read back as such */
      {"uintsize", 0, "0x0"},
      {"uintptr", 0xABCDEF, "0xabcdef"},
      {"int64", 0x8000000000000000ull, "-9223372036854775808"},
      {"int64", 0x7FFFFFFFFFFFFFFFull, "9223372036854775807"},
      {"int64", 0x100000000ull, "4294967296"},
      {"uint64", ~0ull, "18446744073709551615"},
      {"float", FloatBits(0.5f), "0.5"},
      {"float", FloatBits(5.0f), "5"},
      {"float", FloatBits(12.25f), "12.25"},
      {"float", FloatBits(1e7f), "10000000"},
      {"float", FloatBits(-0.25f), "-0.25"},
      {"float", FloatBits(0.0f), "0"},
      {"float", FloatBits(0.1f), "0.1"},
      {"float", FloatBits(1.0f), "1"},
      {"float", FloatBits(123456.7f), "123456.7"},
      {"float", FloatBits(1234567.0f), "1234567"},
      {"float", FloatBits(3.0e-8f), "0"},
      {"double", DoubleBits(0.1), "0.1"},
      {"double", DoubleBits(100.0), "100"},
      {"double", DoubleBits(2.5), "2.5"},
      {"double", DoubleBits(-0.125), "-0.125"},
      {"double", DoubleBits(1.0 / 3), "0.333333333333333"},
      {"double", DoubleBits(1.5e20), "1.5e+020"},
      {"double", DoubleBits(1e20), "1e+020"},
      {"double", DoubleBits(1e-5), "1e-005"},
      {"double", DoubleBits(-2.25e-300), "-2.25e-300"},
      {"double", DoubleBits(123456789012345.0), "123456789012345"},
  };
  for (const auto & c : cases) EXPECT_EQ(Text(c.type, c.slot), c.text) << c.type << " " << c.text;
}

// With needClass true, a char is written in single quotes; without it, or with no flag at all, it
// is written bare.
TEST_F(BasicTypesTest, CharIsQuotedWhenAClassIsNeeded) {
  bool yes = true, no = false;
  const struct {
    uint64 value;
    bool * needClass;
    const char * text;
  } cases[] = {
      {'A', &yes, "'A'"}, {'A', &no, "A"},      {'A', nullptr, "A"},  {1, &yes, "'o'"},  {200, &yes, "'o'"},
      {127, &yes, "'o'"}, {'\t', &yes, "'\t'"}, {'\\', &yes, "'\\'"}, {7, &yes, "'\a'"}, {' ', &yes, "' '"},
  };
  for (const auto & c : cases) EXPECT_EQ(Text("char", c.value, c.needClass), c.text) << c.value;
  // Formatting leaves the caller's needClass flag as it was given.
  EXPECT_TRUE(yes);
}

TEST_F(BasicTypesTest, NumbersAreParsedAndNarrowedToTheirWidth) {
  // A distinctive pattern fills the whole slot, so writes beyond the type's width, or any write on
  // a failed parse, show up as changed bytes.
  const uint64 untouched = 0xA5A5A5A5A5A5A5A5ull;
  const struct {
    const char * type;
    const char * text;
    bool ok;
    uint64 value; /* compared on the type's width */
  } cases[] = {
      {"int", "0x10", true, 16},
      {"int", "010", true, 8},
      {"int", "  -5", true, (uint32_t)-5},
      {"int", "+7 apples", true, 7},
      {"int", "2147483647", true, 0x7FFFFFFF},
      {"int", "-2147483648", true, 0x80000000u},
      {"int", "abc", false, 0},
      {"int", "", false, 0},
      {"intsize", "-3", true, (uint64)(intptr_t)-3},
      {"intptr", "0x20", true, 32},
      {"uint", "-1", true, 0xFFFFFFFFu},
      {"uint", "0xffffffff", true, 0xFFFFFFFFu},
      {"uint32", "42", true, 42},
      {"uintsize", "0xff", true, 255},
      {"uintptr", "077", true, 63},
      {"short", "70000", true, 70000 & 0xFFFF},
      {"short", "-1", true, 0xFFFF},
      {"uint16", "65537", true, 1},
      {"byte", "256", true, 0},
      {"byte", "x", false, 0},
      {"char", "65", true, 65},
      {"char", "A", false, 0},
      {"char", "'A'", true, 'A'}, /* the form written inside an object's text */
      {"char", "','", true, ','},
      {"char", "'''", true, '\''},
      {"char", "''", false, 0},
      {"int64", "123", true, 123},
      {"int64", "-9223372036854775808", true, 0x8000000000000000ull},
      {"int64", "0x10", true, 16},
      {"int64", "-", false, 0},
      {"int64", "  ", false, 0},
      {"uint64", "18446744073709551615", true, ~0ull},
      {"float", "2.5", true, FloatBits(2.5f)},
      {"float", "1e-3", true, FloatBits(1e-3f)},
      {"float", ".", false, 0},
      {"double", "1e300", true, DoubleBits(1e300)},
      {"double", "-0.1x", true, DoubleBits(-0.1)},
      {"double", "x", false, 0},
  };
  for (const auto & c : cases) {
    Class * type = Find(c.type);
    uint64 slot = untouched;
    EXPECT_EQ(CallOnGetDataFromString(type, &slot, c.text), c.ok) << c.type << " '" << c.text << "'";
    // On failure the slot's low bytes must still hold the untouched pattern.
    const uint64 expected = c.ok ? Low(c.value, type->typeSize) : Low(untouched, type->typeSize);
    EXPECT_EQ(Low(slot, type->typeSize), expected) << c.type << " '" << c.text << "'";
    /* Nothing beyond the type's width is written. */
    if (type->typeSize < 8) {
      EXPECT_EQ(slot >> (type->typeSize * 8), untouched >> (type->typeSize * 8)) << c.type << " " << c.text;
    }
  }
}

/* What a number type writes, it reads back as the same value: hexadecimal carries its "0x", and a
   char written quoted (as inside an object's text) is read from its quotes. */
TEST_F(BasicTypesTest, NumbersReadBackTheValueTheyWrite) {
  bool yes = true;
  const struct {
    const char * type;
    uint64 value;
    bool * needClass;
  } cases[] = {
      {"uintsize", 16, nullptr}, /* "10" read back as ten */
      {"uintsize", (uint64)(uintptr_t)-1, nullptr},
      {"uintptr", 0x10, nullptr},
      {"uintptr", (uint64)(uintptr_t)-1, nullptr},
      {"char", 'A', &yes},
      {"char", ',', &yes},
      {"char", '0', &yes},
      {"int", (uint32_t)-12, nullptr},
      {"int64", 0x8000000000000000ull, nullptr},
      {"uint64", ~0ull, nullptr},
      {"float", FloatBits(0.1f), nullptr},
      {"double", DoubleBits(-2.25e-300), nullptr},
  };
  for (const auto & c : cases) {
    Class * type = Find(c.type);
    // A fresh copy of the flag is used for each case, so a char is always written quoted, the form
    // its parser reads back.
    bool flag = c.needClass != nullptr;
    const std::string text = Text(c.type, c.value, c.needClass ? &flag : nullptr);
    uint64 slot = 0;
    // ASSERT stops the test here, because a text that does not parse makes the value comparison
    // meaningless.
    ASSERT_TRUE(CallOnGetDataFromString(type, &slot, text.c_str())) << c.type << " " << text;
    EXPECT_EQ(Low(slot, type->typeSize), Low(c.value, type->typeSize)) << c.type << " " << text;
  }
  EXPECT_TRUE(yes);
}

TEST_F(BasicTypesTest, NumbersCompareByTheirOwnSignednessAndWidth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char * type;
    uint64 a, b;
    int result;
  } cases[] = {
      {"int", (uint32_t)-1, 1, -1},
      {"int", 5, 5, 0},
      {"intsize", (uint64)(intptr_t)-1, 1, -1},
      {"uint", 0xFFFFFFFFu, 1, 1},
      {"uint32", 0xFFFFFFFFu, 1, 1},
      {"uintsize", (uint64)(uintptr_t)-1, 1, 1},
      {"short", 0xFFFF, 1, -1},
      {"uint16", 0xFFFF, 1, 1},
      {"byte", 200, 100, 1},
      {"char", 200, 100, 1}, /* unsigned */
      {"int64", ~0ull, 1, -1},
      {"int64", 0x100000000ull, 0xFFFFFFFFull, 1},
      {"uint64", ~0ull, 1, 1},
      {"float", FloatBits(1.5f), FloatBits(1.25f), 1},
      {"float", FloatBits(-1.0f), FloatBits(1.0f), -1},
      {"double", DoubleBits(nan), DoubleBits(1.0), 0},
      {"double", DoubleBits(1.0), DoubleBits(nan), 0},
      {"double", DoubleBits(-2.0), DoubleBits(1.0), -1},
      {"intptr", (uint64)(intptr_t)-1, 1, -1},
      {"uintptr", (uint64)(uintptr_t)-1, 1, 1},
  };
  for (const auto & c : cases) {
    Class * type = Find(c.type);
    EXPECT_EQ(CallOnCompare(type, Arg(type, c.a), Arg(type, c.b)), c.result) << c.type;
    // Swapping the arguments must negate the result, so NaN against 1.0 has to compare equal both
    // ways.
    EXPECT_EQ(CallOnCompare(type, Arg(type, c.b), Arg(type, c.a)), -c.result) << c.type;
  }
  /* A missing number sorts first. */
  const int one = 1;
  // For numbers, a null value sorts before any value.
  EXPECT_EQ(CallOnCompare(Find("int"), nullptr, &one), -1);
  EXPECT_EQ(CallOnCompare(Find("int"), &one, nullptr), 1);
  EXPECT_EQ(CallOnCompare(Find("double"), nullptr, nullptr), 0);
}

TEST_F(BasicTypesTest, NumbersCopyTheirWidthAndFreeNothing) {
  const uint64 source = 0x1122334455667788ull;
  for (const char * type : {"short", "int", "double"}) {
    Class * c = Find(type);
    uint64 destination = 0;
    CallOnCopy(c, &destination, &source);
    EXPECT_EQ(destination, Low(source, c->typeSize)) << type;
    // Copying from null clears the destination's bytes to zero.
    CallOnCopy(c, &destination, nullptr);
    EXPECT_EQ(destination, 0u) << type;
    CallOnFree(c, &destination);
  }
  Class * intptrClass = Find("intptr");
  intptr_t destination = 0;
  // intptr is passed by value, so the source pointer argument is the number -9 itself.
  CallOnCopy(intptrClass, &destination, reinterpret_cast<const void *>((intptr_t)-9));
  EXPECT_EQ(destination, -9);
}

TEST_F(BasicTypesTest, TextsAreCopiedParsedAndOrderedWithoutCase) {
  Class * text = Find("char *");
  char * value = nullptr;
  // Parsing allocates a copy of the text into the destination.
  ASSERT_TRUE(CallOnGetDataFromString(text, &value, "abc"));
  EXPECT_STREQ(value, "abc");
  char * kept = value;
  // A null text succeeds and leaves the held pointer as it was.
  EXPECT_TRUE(CallOnGetDataFromString(text, &value, nullptr));
  EXPECT_EQ(value, kept);
  // An empty text sets the destination to null; kept stays allocated and is freed at the end of
  // the test.
  EXPECT_TRUE(CallOnGetDataFromString(text, &value, ""));
  EXPECT_EQ(value, nullptr);

  char buffer[MAX_F_STRING];
  // Texts are returned as themselves, not copied into the buffer.
  EXPECT_EQ(CallOnGetString(text, kept, buffer, nullptr, nullptr), kept);
  EXPECT_EQ(CallOnGetString(Find("String"), nullptr, buffer, nullptr, nullptr), nullptr);

  char * copy = nullptr;
  CallOnCopy(text, &copy, kept);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, kept);
  EXPECT_STREQ(copy, "abc");
  char * first = copy;
  // Copying an empty text sets the destination to null, so the earlier copy is freed through
  // first.
  CallOnCopy(text, &copy, "");
  EXPECT_EQ(copy, nullptr);
  eSystem_Delete(first);

  const struct {
    const char *a, *b;
    int result;
  } orders[] = {{"ABC", "abc", 0}, {"a", "B", -1},     {"b", "A", 1},         {"ab", "a", 1},
                {nullptr, "a", 1}, {"a", nullptr, -1}, {nullptr, nullptr, 0}, {"", "a", -1}};
  for (const auto & o : orders) {
    EXPECT_EQ(CallOnCompare(text, o.a, o.b), o.result) << (o.a ? o.a : "null") << " " << (o.b ? o.b : "null");
    EXPECT_EQ(String_OnCompare(text, o.a, o.b), o.result);
  }

  const int live = LivePooledBlocks();
  // Freeing a text releases exactly one pooled block, and freeing null releases none.
  CallOnFree(text, kept);
  CallOnFree(text, nullptr);
  EXPECT_EQ(LivePooledBlocks(), live - 1);
}

TEST_F(BasicTypesTest, BoolIsAnEnumerationOfTrueAndFalse) {
  Class * boolClass = Find("bool");
  bool yes = true;
  // 1 and 0 are written with capitals unless a class is needed, which gives lowercase; any other
  // value has no text, so it shows as "<null>".
  EXPECT_EQ(Text("bool", 1), "True");
  EXPECT_EQ(Text("bool", 0), "False");
  EXPECT_EQ(Text("bool", 1, &yes), "true");
  EXPECT_EQ(Text("bool", 2), "<null>");
  const struct {
    const char * text;
    bool ok;
    uint value;
  } cases[] = {{"FALSE", true, 0}, {"True", true, 1}, {"tRuE", true, 1}, {"2", true, 2}, {"yes", false, 7}};
  for (const auto & c : cases) {
    uint value = 7;
    EXPECT_EQ(CallOnGetDataFromString(boolClass, &value, c.text), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST_F(BasicTypesTest, DataTypesModulePublishesItsDefinesAndFunctions) {
  Module * module = NewModule(app, "dataTypes");
  ASSERT_NE(module, nullptr);
  RegisterDataTypesModule(module);
  const struct {
    const char * name;
    const char * value;
  } defines[] = {
      {"zovra::com::MAXINT", "((int)0x7fffffff)"},
      {"zovra::com::MAXQWORD", "0xffffffffffffffffLL"},
      {"zovra::com::MAXDOUBLE", "((double)1.7976931348623158e+308)"},
      {"zovra::com::FORMAT64D", "(GetRuntimePlatform() == win32) ? \"%I64d\" : \"%lld\""},
      {"zovra::com::FORMAT64HEXLL", "(GetRuntimePlatform() == win32) ? \"0x%I64XLL\" : \"0x%llXLL\""},
  };
  for (const auto & d : defines) {
    DefinedExpression * define = eSystem_FindDefine(module, d.name);
    ASSERT_NE(define, nullptr) << d.name;
    EXPECT_STREQ(define->value, d.value);
  }
  // The count covers every define the module publishes, more than the five whose values are
  // checked here.
  EXPECT_EQ(module->module.defines.count, 17);

  GlobalFunction * integerText = eSystem_FindFunction(module, "zovra::com::Integer_OnGetString");
  ASSERT_NE(integerText, nullptr);
  EXPECT_EQ(integerText->function, reinterpret_cast<void *>(Integer_OnGetString));
  // The published function is the same one installed in int's OnGetString slot.
  EXPECT_EQ(Find("int")->_vTbl[onGetStringSlot], reinterpret_cast<Function>(Integer_OnGetString));
  // String_OnCompare is looked up by its bare name, yet its recorded signature carries the full
  // qualified names.
  GlobalFunction * order = eSystem_FindFunction(module, "String_OnCompare");
  ASSERT_NE(order, nullptr);
  EXPECT_STREQ(order->dataTypeString,
               "int zovra::com::String_OnCompare(zovra::com::Class _class, char * string1, char * string2)");
  EXPECT_NE(eSystem_FindFunction(module, "zovra::com::Enum_OnGetString"), nullptr);
}

}  // namespace
