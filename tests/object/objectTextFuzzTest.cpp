/* Fuzzing the generic object parser (the root type's OnGetDataFromString) and the element lists
 * of containers.
 *
 * An object class holding every kind of member (numbers of each width, a char, a size, a bool, an
 * enumeration, a bit class, a text, structures with and without a text, a child of its own class,
 * an Array, a List, an Array of texts, a property) reads texts made from written objects by
 * mutation, by splicing in the pieces of the syntax, and at random. Nothing may crash, every
 * object read is released to the last block, and what was read is written again and reads back
 * to the same text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/types/dataTypes.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/text/stringUtilities.h"
#include "tests/common/textFuzz.h"
#include "tests/object/containerFixture.h"

using namespace zovra::com;

namespace {

// Mirrors the demo::Point struct class registered in SetUp, which takes its size from
// sizeof(Point); Item::Data holds one by value in `at`, so the two layouts must agree.
struct Point {
  int x, y;
};
// Mirrors demo::Tag; unlike Point it holds a text, and Item::Destruct frees that `name` with
// eSystem_Delete, so a parsed or random Tag owns its string.
struct Tag {
  char * name;
  int weight;
};

struct ItemBase : RuntimeClass<ItemBase> {
  static constexpr ClassDeclaration declaration{"demo::ItemBase", "", normalClass, publicAccess};
  struct Data {
    int id;
  };
  static void Describe(ClassBuilder<ItemBase> & c) { c.Member("id", "int", &Data::id); }
};

// Container class names looked up by name in three places: SetUp asserts they exist, Destruct
// finds them to free the containers, and ReadAs parses into them.
const char * const arrayOfInts = "zovra::com::Array<int>";
const char * const listOfInts = "zovra::com::List<int>";
const char * const arrayOfTexts = "zovra::com::Array<String>";

/* Every kind of member, and a destructor freeing what the parser gives it. */
struct Item : RuntimeClass<Item> {
  static constexpr ClassDeclaration declaration{"demo::Item", "demo::ItemBase", normalClass, publicAccess};
  struct Data {
    char * text;
    // A child of the same class, freed through CallOnFree on Item's own class, so freeing an item
    // frees its whole chain of children.
    Instance * child;
    Instance * numbers;
    Instance * list;
    Instance * words;
    char letter;
    uintptr_t size;
    uint32_t flag;
    int32_t color;
    int64 big;
    double ratio;
    float scale;
    Point at;
    Tag tag;
    int16_t small;
    uint8_t tiny;
    uint32_t flags;
    void * raw;
    int area; /* behind the property, not a data member: last, not to shift the members' layout */
  };
  // The property stores into Data::area through SetArea and GetArea, so it reads and writes like a
  // member while being declared apart from the data members.
  static inline PropertyRef<int> area{"area", "int"};
  static void SetArea(Instance * self, int value) { Of(self)->area = value; }
  static int GetArea(Instance * self) { return Of(self)->area; }

  // Frees every pointer member the parser or RandomItem can fill; the other members are held
  // inline. Anything left unfreed here would make the pooled block count checked after each fuzz
  // iteration drift.
  static void Destruct(Instance * self) {
    Data * d = Of(self);
    Module * module = self->_class->module;
    eSystem_Delete(d->text);
    eSystem_Delete(d->tag.name);
    CallOnFree(_class, d->child);
    CallOnFree(eSystem_FindClass(module, arrayOfInts), d->numbers);
    CallOnFree(eSystem_FindClass(module, listOfInts), d->list);
    CallOnFree(eSystem_FindClass(module, arrayOfTexts), d->words);
  }
  // The type names used here must already be registered when Item is registered, which is why
  // SetUp registers Color, Point, Tag and Flags first.
  static void Describe(ClassBuilder<Item> & c) {
    c.Member("text", "char *", &Data::text);
    c.Member("child", "demo::Item", &Data::child);
    c.Member("numbers", arrayOfInts, &Data::numbers);
    c.Member("list", listOfInts, &Data::list);
    c.Member("words", arrayOfTexts, &Data::words);
    c.Member("letter", "char", &Data::letter);
    c.Member("size", "uintsize", &Data::size);
    c.Member("flag", "bool", &Data::flag);
    c.Member("color", "demo::Color", &Data::color);
    c.Member("big", "int64", &Data::big);
    c.Member("ratio", "double", &Data::ratio);
    c.Member("scale", "float", &Data::scale);
    c.Member("at", "demo::Point", &Data::at);
    c.Member("tag", "demo::Tag", &Data::tag);
    c.Member("small", "short", &Data::small);
    c.Member("tiny", "byte", &Data::tiny);
    c.Member("flags", "demo::Flags", &Data::flags);
    c.Property<SetArea, GetArea>(area);
    c.Member("raw", "void *", &Data::raw);
  }
};

// Syntax fragments, member names of Item and of its struct and bit classes, enumeration names and
// numbers at type limits (65535 for 16 bits, 4294967296 = 2^32, 9223372036854775808 = 2^63, 1e300
// beyond float), spliced into inputs and random texts.
const std::vector<std::string> pieces = {"child = ",
                                         "{ ",
                                         " }",
                                         "{",
                                         "}",
                                         ", ",
                                         ",",
                                         " = ",
                                         "=",
                                         "\"",
                                         "\\\"",
                                         "\\",
                                         "'",
                                         "'A'",
                                         "','",
                                         "'{'",
                                         " ",
                                         "text",
                                         "numbers",
                                         "list",
                                         "words",
                                         "letter",
                                         "size",
                                         "flag",
                                         "color",
                                         "big",
                                         "ratio",
                                         "scale",
                                         "at",
                                         "tag",
                                         "small",
                                         "tiny",
                                         "flags",
                                         "area",
                                         "raw",
                                         "id",
                                         "low",
                                         "high",
                                         "on",
                                         "x",
                                         "y",
                                         "name",
                                         "weight",
                                         "0",
                                         "1",
                                         "-7",
                                         "0x",
                                         "ff",
                                         "1.5",
                                         "1e300",
                                         "nan",
                                         "true",
                                         "green",
                                         "darkBlue",
                                         "\"a\"",
                                         "\"a, b\"",
                                         "65535",
                                         "4294967296",
                                         "9223372036854775808",
                                         "demo::Point",
                                         "array = 1",
                                         "count = 2"};

class ObjectTextFuzz : public ContainerFixture {
 protected:
  // Order matters: the enum, struct and bit classes come before ItemBase and Item, and ItemBase
  // before Item, since Item names them as member types and as its base.
  void SetUp() override {
    ContainerFixture::SetUp();
    Class * color = Register(enumClass, "demo::Color", 0);
    eEnum_AddValue(color, "red");
    eEnum_AddValue(color, "green");
    eEnum_AddValue(color, "darkBlue");
    Class * point = Register(structClass, "demo::Point", sizeof(Point));
    eClass_AddDataMember(point, "x", "int", 4, 4, publicAccess);
    eClass_AddDataMember(point, "y", "int", 4, 4, publicAccess);
    Class * tag = Register(structClass, "demo::Tag", sizeof(Tag));
    eClass_AddDataMember(tag, "name", "char *", sizeof(char *), alignof(char *), publicAccess);
    eClass_AddDataMember(tag, "weight", "int", 4, 4, publicAccess);
    Class * flags = Register(bitClass, "demo::Flags", 0);
    eClass_AddBitMember(flags, "low", "int", 4, 0, publicAccess);
    eClass_AddBitMember(flags, "high", "int", 4, 4, publicAccess);
    eClass_AddBitMember(flags, "on", "bool", 1, 8, publicAccess);
    ASSERT_NE(RegisterRuntimeClass<ItemBase>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Item>(app), nullptr);
    // Destruct and ReadAs look these containers up by name, so a missing one stops the test here
    // rather than later.
    for (const char * name : {arrayOfInts, listOfInts, arrayOfTexts}) ASSERT_NE(Find(name), nullptr) << name;
  }

  // Registers a class of the given kind in the test's app module with public access; a size of 0
  // is passed for the enum and bit classes.
  Class * Register(ClassType type, const char * name, int size) {
    return eSystem_RegisterClass(type, name, nullptr, size, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  }

  static Instance * Read(const std::string & text, bool * ok) {
    // Starting from null lets the parser allocate the object; the item is returned even when
    // parsing reports failure, so callers release it either way.
    Instance * item = nullptr;
    *ok = CallOnGetDataFromString(Item::_class, &item, text.c_str());
    return item;
  }
  static void Release(Instance * item) { CallOnFree(Item::_class, item); }

  /* The object's text as it stands inside another object's; false for a text cut to the buffer
     (no valid form). */
  static bool Write(Instance * item, std::string & text) {
    char buffer[MAX_F_STRING];
    // Asks for the form written inside another object's text, as the comment above says.
    bool needClass = true;
    const char * written = CallOnGetString(Item::_class, item, buffer, nullptr, &needClass);
    text = written ? written : "";
    // A text that fills the buffer up to MAX_F_STRING - 1 characters counts as cut off and yields
    // false; a null result becomes an empty text.
    return text.size() < (size_t)MAX_F_STRING - 1;
  }

  /* What `item` writes reads back (true) and writes the same text again. */
  static void ExpectReadsBack(Instance * item, const std::string & input) {
    // Only the written text is compared, never the fuzz input, since an accepted input need not be
    // in the form the writer produces.
    std::string text, again;
    if (!Write(item, text)) return;
    bool ok = false;
    Instance * back = Read(text, &ok);
    EXPECT_TRUE(ok) << "'" << text << "' from '" << input << "'";
    // The second comparison is skipped when the rewrite is cut off, but `back` is released in
    // every case to keep the block count steady.
    if (Write(back, again)) {
      EXPECT_EQ(again, text) << "from '" << input << "'";
    }
    Release(back);
  }

  /* An object of random members, children `depth` levels deep. */
  Instance * RandomItem(fuzz::Rng & rng, int depth) {
    Instance * item = eInstance_New(Item::_class);
    eInstance_IncRef(item);
    // Zero one time in three so the default value of `id` is written too.
    ItemBase::Of(item)->id = rng.OneIn(3) ? 0 : (int)rng.Next();
    Item::Data * d = Item::Of(item);
    // One random text feeds `text`, the `words` array and `tag.name`, so quotes and backslashes
    // from the pieces go through all three text paths.
    const std::string text = fuzz::RandomText(rng, pieces, 4);
    if (rng.OneIn(2)) d->text = zovra::sys::CopyString(text.c_str());
    if (depth > 0 && rng.OneIn(2)) d->child = RandomItem(rng, depth - 1);
    // Built by parsing, e.g. "1, -2, 3" from two random prefixes and the fixed last "3";
    // 0x7fffffff is the largest int.
    if (rng.OneIn(2)) d->numbers = ReadAs(arrayOfInts, fuzz::RandomText(rng, {"1, ", "-2, ", "0x7fffffff, "}, 5) + "3");
    if (rng.OneIn(2)) d->list = ReadAs(listOfInts, "4, 5");
    if (rng.OneIn(2)) d->words = ReadAs(arrayOfTexts, "\"" + text + "\", \"\", \"x\"");
    if (rng.OneIn(2)) d->letter = (char)rng.Byte();
    if (rng.OneIn(2)) d->size = (uintptr_t)rng.Next();
    // Below(3) yields 0, 1 or 2, so the bool member sometimes holds a value other than 0 or 1.
    if (rng.OneIn(2)) d->flag = (uint32_t)rng.Below(3);
    // Below(4) yields 0 to 3, one more value than the three names registered for demo::Color.
    if (rng.OneIn(2)) d->color = (int32_t)rng.Below(4);
    if (rng.OneIn(2)) d->big = (int64)rng.Next();
    // Dividing by 1024 gives exact binary fractions, e.g. 3 becomes 0.0029296875, so the written
    // decimal can read back to the same value.
    if (rng.OneIn(2)) d->ratio = (double)(int64)rng.Next() / 1024;
    if (rng.OneIn(2)) d->scale = (float)(int32_t)rng.Next() / 64;
    if (rng.OneIn(2)) d->at = {(int)rng.Below(5), (int)rng.Next()};
    // The name is null half the time, covering a struct whose text is absent.
    if (rng.OneIn(2)) d->tag = {rng.OneIn(2) ? zovra::sys::CopyString(text.c_str()) : nullptr, (int)rng.Below(3)};
    if (rng.OneIn(2)) d->small = (int16_t)rng.Next();
    if (rng.OneIn(2)) d->tiny = rng.Byte();
    if (rng.OneIn(2)) d->flags = (uint32_t)rng.Next();
    // Set directly in Data, bypassing SetArea, so the getter alone decides what is written.
    if (rng.OneIn(2)) d->area = (int)rng.Next();
    return item;
  }

  // The parse result is ignored; whatever container the parser made, even partly, becomes the
  // member and is freed by Destruct.
  Instance * ReadAs(const char * className, const std::string & text) {
    Instance * made = nullptr;
    CallOnGetDataFromString(Find(className), &made, text.c_str());
    return made;
  }
};

TEST_F(ObjectTextFuzz, ObjectsReadAnyTextAndTheirOwnBack) {
  std::vector<std::string> corpus;
  // A fixed seed makes the corpus the same on every run.
  fuzz::Rng seedRng(fuzz::Seed("ObjectTextFuzz corpus"));
  for (int k = 0; k < 24; k++) {
    Instance * item = RandomItem(seedRng, 3);
    std::string text;
    // Only texts that fit the buffer enter the corpus; the item is released either way.
    if (Write(item, text)) corpus.push_back(text);
    Release(item);
  }
  // Four levels of children, one more than RandomItem builds, ending in a bare value where an
  // object is expected.
  corpus.push_back("child = { child = { child = { child = { 1 } } } }");

  // Taken after the corpus is built, so each iteration must return exactly to this count.
  const int live = LivePooledBlocks();
  fuzz::Run(10000, [&](fuzz::Rng & rng, uint64_t) {
    const std::string input = fuzz::TextInput(rng, corpus, pieces, 200);
    bool ok = false;
    Instance * item = Read(input, &ok);
    // The round trip runs whenever the parser produced an object, whether or not it reported
    // success.
    if (item) ExpectReadsBack(item, input);
    Release(item);

    // In one iteration in four, a random object is round-tripped too, covering member values that
    // parsed inputs rarely reach.
    if (rng.OneIn(4)) {
      Instance * random = RandomItem(rng, 3);
      ExpectReadsBack(random, "a random object");
      Release(random);
    }
    // Checked after every iteration, so a leak names the input that caused it.
    EXPECT_EQ(LivePooledBlocks(), live) << "'" << input << "'";
  });
}

}  // namespace
