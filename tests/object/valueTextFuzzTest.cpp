/* Fuzzing the readers of value texts: OnGetDataFromString of every basic type, of the value
 * classes of the object-system module (unichar, Platform, Class), of an enumeration and of a unit
 * with a conversion.
 *
 * Each input is one type's text: a written value mutated, pieces the readers react to, or random
 * bytes. Nothing may crash, every value read is released to the last block, and whatever was
 * read is written again and reads back to the same text, in both of a value's forms (alone, and
 * as it stands inside an object's text).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/types/dataTypes.h"
#include "object/modules/module.h"
#include "object/modules/objectSystemModule.h"
#include "tests/common/textFuzz.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

/* A unit counted in seconds, shown in whole minutes through its conversion. */
int SecondsToMinutes(int seconds) { return seconds / 60; }
int MinutesToSeconds(int minutes) { return (int)((uint32_t)minutes * 60u); }

const char * const typeNames[] = {"int",
                                  "int64",
                                  "uint",
                                  "unsigned int",
                                  "uint16",
                                  "short",
                                  "uint32",
                                  "uint64",
                                  "byte",
                                  "char",
                                  "intsize",
                                  "uintsize",
                                  "uintptr",
                                  "intptr",
                                  "float",
                                  "double",
                                  "char *",
                                  "String",
                                  "bool",
                                  "zovra::com::unichar",
                                  "zovra::com::Platform",
                                  "zovra::com::Class",
                                  "demo::Shade",
                                  "demo::Minutes"};

const std::vector<std::string> pieces = {"0",
                                         "1",
                                         "7",
                                         "9",
                                         "-",
                                         "+",
                                         "0x",
                                         "0X",
                                         "ff",
                                         "08",
                                         ".",
                                         "e",
                                         "E+",
                                         "e-3",
                                         " ",
                                         "\t",
                                         "'",
                                         "\"",
                                         "\\",
                                         ",",
                                         "{",
                                         "}",
                                         "=",
                                         "nan",
                                         "inf",
                                         "true",
                                         "FALSE",
                                         "win32",
                                         "Linux",
                                         "apple",
                                         "red",
                                         "Green",
                                         "darkBlue",
                                         "\xC3\xA9",
                                         "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80",
                                         "\xED\xA0\x80",
                                         "\xFF",
                                         "\x80",
                                         "\xC0\xAF",
                                         "9999999999999999999999",
                                         "-2147483648",
                                         "4294967296",
                                         "18446744073709551616",
                                         "1e309",
                                         "1e-400",
                                         "int",
                                         "zovra::com::",
                                         "Method",
                                         "Class",
                                         "<",
                                         ">",
                                         "A",
                                         "z",
                                         "'A'",
                                         "','"};

class ValueTextFuzz : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    runtime = eModule_LoadStatic(
        app, "zovra", publicAccess,
        [](Module * module) {
          RegisterObjectSystemModule(module);
          return true;
        },
        nullptr);
    ASSERT_NE(runtime, nullptr);
    Class * color = Register(enumClass, "demo::Color", nullptr);
    eEnum_AddValue(color, "red");
    eEnum_AddValue(color, "green");
    eEnum_AddValue(Register(enumClass, "demo::Shade", "demo::Color"), "darkBlue");
    Register(unitClass, "demo::Seconds", "int");
    Class * minutes = Register(unitClass, "demo::Minutes", "demo::Seconds");
    eClass_AddProperty(minutes, nullptr, "demo::Seconds", reinterpret_cast<void *>(SecondsToMinutes),
                       reinterpret_cast<void *>(MinutesToSeconds), publicAccess);
    for (const char * name : typeNames) {
      Class * type = eSystem_FindClass(app, name);
      ASSERT_NE(type, nullptr) << name;
      types.push_back(type);
    }
  }

  Class * Register(ClassType type, const char * name, const char * base) {
    return eSystem_RegisterClass(type, name, base, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  }

  static bool IsObject(const Class * type) { return type->type == normalClass || type->type == noHeadClass; }
  /* The `data` of a value held in a slot: the value itself for objects and by-value classes. */
  static const void * Arg(const Class * type, const uint64 & slot) {
    return IsObject(type) || type->byValueSystemClass ? reinterpret_cast<const void *>((uintptr_t)slot) : &slot;
  }
  static void Release(Class * type, uint64 slot) {
    if (IsObject(type)) CallOnFree(type, reinterpret_cast<void *>((uintptr_t)slot));
  }

  /* The value's text in one of its forms (inside an object's text when `nested`); false when the
     type writes none, or a text cut to the buffer (no valid form). */
  static bool Write(Class * type, uint64 slot, bool nested, std::string & text) {
    char buffer[MAX_F_STRING];
    buffer[0] = '\0';
    bool needClass = true;
    const char * written = CallOnGetString(type, Arg(type, slot), buffer, nullptr, nested ? &needClass : nullptr);
    if (!written) return false;
    text = written;
    return text.size() < (size_t)MAX_F_STRING - 1;
  }

  /* Whatever `slot` holds, written in each form, reads back to the same text. A char is read back
     only from the quoted form it takes inside an object's text. */
  void ExpectReadsBack(Class * type, uint64 slot, const std::string & input) {
    for (bool nested : {false, true}) {
      if (!nested && !strcmp(type->name, "char")) continue;
      std::string text;
      if (!Write(type, slot, nested, text)) continue;
      uint64 back = 0;
      const bool ok = CallOnGetDataFromString(type, &back, text.c_str());
      std::string again;
      EXPECT_TRUE(ok) << type->name << " '" << text << "' from '" << input << "'";
      if (ok && Write(type, back, nested, again)) {
        EXPECT_EQ(again, text) << type->name << " from '" << input << "'";
      }
      Release(type, back);
    }
  }

  /* Valid forms of every type, from values at their edges. */
  std::vector<std::string> Corpus(Class * type) {
    std::vector<std::string> corpus;
    for (uint64 slot : {0ull, 1ull, 2ull, 0x41ull, 0x7Full, 0x80ull, 0xFFull, 0x7FFFFFFFull, 0x80000000ull, ~0ull,
                        0x3F000000ull, 0x4059000000000000ull, 0x20ACull}) {
      if (IsObject(type)) continue;
      for (bool nested : {false, true}) {
        std::string text;
        if (Write(type, slot, nested, text)) corpus.push_back(text);
      }
    }
    return corpus;
  }

  Module * runtime = nullptr;
  std::vector<Class *> types;
};

TEST_F(ValueTextFuzz, EveryTypeReadsAnyTextAndItsOwnBack) {
  std::vector<std::vector<std::string>> corpora;
  for (Class * type : types) {
    if (!strcmp(type->name, "Class"))
      corpora.push_back({"int", "zovra::com::Method", "Method", "demo::Shade", "zovra::com::Class"});
    else if (IsObject(type))
      corpora.push_back({"abc", "a \"b\", {c}", ""});
    else
      corpora.push_back(Corpus(type));
  }

  const int live = LivePooledBlocks();
  fuzz::Run(60000, [&](fuzz::Rng & rng, uint64_t) {
    const size_t which = (size_t)rng.Below(types.size());
    Class * type = types[which];
    const std::string input = fuzz::TextInput(rng, corpora[which], pieces);

    uint64 slot = 0;
    if (CallOnGetDataFromString(type, &slot, input.c_str())) ExpectReadsBack(type, slot, input);
    Release(type, slot);

    /* A value of any bits (a number type's) reads back too; a unichar when it is a character (a
       code point beyond Unicode or a surrogate is written as bytes no reader takes for one). */
    const bool character = !strcmp(type->name, "unichar");
    uint64 value = character ? rng.Below(0x110000 - 0x800) : rng.Next();
    if (character && value >= 0xD800) value += 0x800; /* no surrogates */
    if (!IsObject(type)) ExpectReadsBack(type, value, "random value");
    EXPECT_EQ(LivePooledBlocks(), live) << type->name << " '" << input << "'";
  });
}

}  // namespace
