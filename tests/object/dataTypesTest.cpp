/* The standard methods of the root type: their slots, and the generic compare, copy, free, text
   form and parser on small structure, object, bit, enumeration and unit classes. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "object/types/dataTypes.h"
#include "object/form/runtimeClass.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

// Runs the standard root methods (compare, copy, free, text form and parse) on real C++ values,
// calling them through the CallOn helpers with a class and a pointer to the data. The fixture
// registers Point and Label as structure classes, and MEMBER asserts that each member lands at the
// offset C++ gives its field. The object tests use a derived fixture that registers Shape and
// Circle from their RuntimeClass declarations and hooks a flag-driven IsSet onto Circle's area
// property. Enumeration, bit, no-head and unit classes are registered inside the tests that use
// them.
struct Point {
  int x, y;
};

/* A structure holding a text, a nested structure and a flag. */
struct Label {
  // Texts made by the parser are allocated, and the tests free them with eSystem_Delete.
  char * text;
  Point at;
  // Registered with the type "bool".
  bool32 visible;
};

/* A structure holding a structure. */
struct Outer {
  Label inner;
  int n;
};

/* An object class directly below the instance root, and one derived from it. */
struct Shape : RuntimeClass<Shape> {
  static constexpr ClassDeclaration declaration{"demo::Shape", "", normalClass, publicAccess};
  // The part of an instance this class adds, reached through Of.
  struct Data {
    int id;
  };
  static void Describe(ClassBuilder<Shape> & c) { c.Member("id", "int", &Data::id); }
};

struct Circle : RuntimeClass<Circle> {
  static constexpr ClassDeclaration declaration{"demo::Circle", "demo::Shape", normalClass, publicAccess};
  struct Data {
    int radius;
    char * name;
    int area; /* behind the property "area" only */
    float scale;
  };
  // The property records are filled in at registration, and SetUp uses area.property after that.
  static inline PropertyRef<int> area{"area", "int"};
  static inline PropertyRef<float> scale{"scale", "float"};

  static void SetArea(Instance * self, int value) { Of(self)->area = value; }
  static int GetArea(Instance * self) { return Of(self)->area; }
  static void SetScale(Instance * self, float value) { Of(self)->scale = value; }
  static float GetScale(Instance * self) { return Of(self)->scale; }
  // Frees the name, which the tests set with CopyString or through parsing.
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->name); }

  static void Describe(ClassBuilder<Circle> & c) {
    c.Member("radius", "int", &Data::radius);
    c.Member("name", "char *", &Data::name);
    c.Property<SetArea, GetArea>(area);
    c.Property<SetScale, GetScale>(scale);
  }
};

/* Whether the area counts as set, for the IsSet case. */
bool areaIsSet = true;
// Installed as the IsSet of the area property, so that the global flag decides whether a zero area
// is still written.
bool AreaIsSet(void *) { return areaIsSet; }

/* Registers a field of a C++ structure as a data member, checking that it lands where C++ has it. */
#define MEMBER(c, Struct, field, type)                                                 \
  AddMember(c, #field, type, offsetof(Struct, field), (unsigned)sizeof(Struct::field), \
            (unsigned)alignof(decltype(Struct::field)))

class DataTypesTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    point = RegisterStruct("Point", sizeof(Point));
    MEMBER(point, Point, x, "int");
    MEMBER(point, Point, y, "int");
    label = RegisterStruct("Label", sizeof(Label));
    MEMBER(label, Label, text, "char *");
    MEMBER(label, Label, at, "Point");
    MEMBER(label, Label, visible, "bool");
  }

  Class * Find(const char * name) { return eSystem_FindClass(app, name); }

  // Registers a structure class with no base in the app module.
  Class * RegisterStruct(const char * name, int size) {
    return eSystem_RegisterClass(structClass, name, nullptr, size, 0, nullptr, nullptr, app, publicAccess,
                                 publicAccess);
  }

  // An ASSERT failure here only ends this helper. The calling test goes on with the member
  // missing.
  void AddMember(Class * c, const char * name, const char * type, size_t offset, unsigned size, unsigned alignment) {
    DataMember * member = eClass_AddDataMember(c, name, type, size, alignment, publicAccess);
    ASSERT_NE(member, nullptr) << name;
    ASSERT_EQ((size_t)member->offset, offset) << name;
  }

  /* The text form, or "<null>" for a null answer. */
  std::string Text(Class * c, const void * data, bool * needClass = nullptr) {
    char buffer[MAX_F_STRING];
    const char * text = CallOnGetString(c, data, buffer, nullptr, needClass);
    return text ? text : "<null>";
  }

  Class * point = nullptr;
  Class * label = nullptr;
};

// Each standard method's vid equals its slot index. OnCompare through OnGetDataFromString (slots 1
// to 5), OnSerialize and OnUnserialize have their own functions in the root's table. OnDisplay,
// OnEdit and OnSaveEdit still point to DefaultFunction.
TEST_F(DataTypesTest, RootCarriesTheTenStandardSlots) {
  Class * root = Find("class");
  ASSERT_EQ(root->vTblSize, standardSlotCount);
  const char * names[standardSlotCount] = {"OnDisplay",     "OnCompare",           "OnCopy", "OnFree",
                                           "OnGetString",   "OnGetDataFromString", "OnEdit", "OnSerialize",
                                           "OnUnserialize", "OnSaveEdit"};
  for (int slot = 0; slot < standardSlotCount; slot++) {
    Method * method = eClass_FindMethod(root, names[slot], app);
    ASSERT_NE(method, nullptr) << names[slot];
    EXPECT_EQ(method->vid, slot) << names[slot];
    const bool hasDefault = (slot >= onCompareSlot && slot <= onGetDataFromStringSlot) || slot == onSerializeSlot ||
                            slot == onUnserializeSlot;
    EXPECT_EQ(root->_vTbl[slot] != reinterpret_cast<Function>(DefaultFunction), hasDefault) << names[slot];
  }
  /* A class registered later inherits the defaults. */
  EXPECT_EQ(point->_vTbl[onGetStringSlot], root->_vTbl[onGetStringSlot]);
}

/* ---- Text form of structures ---- */

TEST_F(DataTypesTest, StructTextLeavesOutZeroMembersAndNamesTheNext) {
  // A member equal to zero is left out, and the member after a gap is written with its name: {0,
  // 5} gives "y = 5". A trailing zero is dropped without a name ("3"), and all zeros give an empty
  // text.
  const struct {
    Point value;
    const char * text;
  } cases[] = {{{1, 2}, "1, 2"}, {{0, 5}, "y = 5"}, {{0, 0}, ""}, {{3, 0}, "3"}, {{-1, 7}, "-1, 7"}};
  for (const auto & c : cases) EXPECT_EQ(Text(point, &c.value), c.text);
}

// Inside the text, quotes and backslashes are escaped, and a nested structure is written in braces
// with spaces. The bool member appears as "visible = true" with its name even after positional
// items. With a null text, the next member, at, is named, and inside it x is left out.
TEST_F(DataTypesTest, NestedTextsAreQuotedAndStructuresBraced) {
  char text[] = "\"hi\"\\"; /* "hi"\ */
  Label value{text, {1, 2}, 1};
  EXPECT_EQ(Text(label, &value), "\"\\\"hi\\\"\\\\\", { 1, 2 }, visible = true");
  Label noText{nullptr, {0, 4}, 0};
  EXPECT_EQ(Text(label, &noText), "at = { y = 4 }");
}

// Writing stops at MAX_F_STRING - 1 characters, which here falls inside the quoted text.
TEST_F(DataTypesTest, TextIsCutAtTheBufferSize) {
  std::string longText(3000, 'a');
  Label value{longText.data(), {1, 2}, 0};
  std::string text = Text(label, &value);
  EXPECT_EQ(text.size(), (size_t)MAX_F_STRING - 1);
  EXPECT_EQ(text.substr(0, 3), "\"aa");
}

/* ---- Text form of objects ---- */

class DataTypesObjectTest : public DataTypesTest {
 protected:
  // Shape is registered before Circle, whose declaration names it as base. The flag is reset
  // because it is global and outlives each test.
  void SetUp() override {
    DataTypesTest::SetUp();
    ASSERT_NE(RegisterRuntimeClass<Shape>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<Circle>(app), nullptr);
    Circle::area.property->IsSet = reinterpret_cast<Function>(AreaIsSet);
    areaIsSet = true;
  }
};

// The text is the instance's address in lowercase hex, with no prefix.
TEST_F(DataTypesObjectTest, DirectChildOfTheInstanceRootShowsItsAddress) {
  Instance * shape = Shape::New();
  char expected[32];
  snprintf(expected, sizeof expected, "%llx", (unsigned long long)(uintptr_t)shape);
  EXPECT_EQ(Text(Shape::_class, shape), expected);
  eInstance_Delete(shape);
}

// The base's id is written first, then Circle's members, then its properties in the order they
// were added. Once id is 0 and left out, radius is written with its name. The unset area and the
// zero scale are dropped, and a null instance gives an empty text.
TEST_F(DataTypesObjectTest, DerivedObjectWritesBaseMembersFirstThenProperties) {
  Instance * circle = Circle::New();
  Shape::Of(circle)->id = 7;
  Circle::Of(circle)->radius = 3;
  Circle::Of(circle)->name = zovra::sys::CopyString("c");
  Circle::Of(circle)->area = 0;
  Circle::Of(circle)->scale = 2.5f;
  /* The area is 0 but counts as set; the float property carries its "f". */
  EXPECT_EQ(Text(Circle::_class, circle), "7, 3, \"c\", 0, 2.5f");

  areaIsSet = false;
  Circle::Of(circle)->scale = 0;
  Shape::Of(circle)->id = 0;
  EXPECT_EQ(Text(Circle::_class, circle), "radius = 3, \"c\"");
  EXPECT_EQ(Text(Circle::_class, nullptr), "");
  eInstance_Delete(circle);
}

// Named and positional items mix: after "area = 12" the next position is scale, so "1.5" goes
// there. The new instance holds one reference, which DecRef releases.
TEST_F(DataTypesObjectTest, ObjectIsParsedIntoANewInstance) {
  void * object = nullptr;
  ASSERT_TRUE(CallOnGetDataFromString(Circle::_class, &object, "id = 4, radius = 9, name = \"x y\", area = 12, 1.5"));
  Instance * circle = static_cast<Instance *>(object);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->_refCount, 1);
  EXPECT_EQ(Shape::Of(circle)->id, 4);
  EXPECT_EQ(Circle::Of(circle)->radius, 9);
  EXPECT_STREQ(Circle::Of(circle)->name, "x y");
  EXPECT_EQ(Circle::Of(circle)->area, 12);
  EXPECT_FLOAT_EQ(Circle::Of(circle)->scale, 1.5f);
  eInstance_DecRef(circle);

  // An empty text sets the result to null, whatever the pointer held before.
  object = circle;
  EXPECT_TRUE(CallOnGetDataFromString(Circle::_class, &object, ""));
  EXPECT_EQ(object, nullptr);
}

// After two IncRef calls, a single OnFree leaves the count at 1, and the final DecRef releases the
// instance. OnFree on null is accepted.
TEST_F(DataTypesObjectTest, FreeReleasesOneReference) {
  Instance * shape = Shape::New();
  eInstance_IncRef(shape);
  eInstance_IncRef(shape);
  CallOnFree(Shape::_class, shape);
  EXPECT_EQ(shape->_refCount, 1);
  CallOnFree(Shape::_class, nullptr);
  eInstance_DecRef(shape);
}

/* ---- Parsing structures ---- */

TEST_F(DataTypesTest, StructIsParsedByPositionAndByName) {
  const struct {
    const char * text;
    bool ok;
    Point value;
  } cases[] = {
      {"1, 2", true, {1, 2}},
      {"y = 5", true, {0, 5}},
      {"y = 5, x = 3", true, {3, 5}},
      {"x = 1, 9", true, {1, 9}}, /* a named member moves the position */
      {"", true, {0, 0}},
      {"  8 ,  9  ", true, {8, 9}},
      {"1, 2, 3", false, {1, 2}},         /* a surplus item */
      {"z = 4, y = 2", false, {0, 2}},    /* an unknown member; the others are still stored */
      {"x = 1, z = 3, 2", false, {1, 2}}, /* the unknown name leaves the position */
      {"q, 3", false, {0, 3}},            /* a failed member parse */
  };
  for (const auto & c : cases) {
    // Both fields start at -1, so a 0 in the result shows the parser cleared a member that was not
    // given, or whose parse failed.
    Point value{-1, -1};
    EXPECT_EQ(CallOnGetDataFromString(point, &value, c.text), c.ok) << c.text;
    EXPECT_EQ(value.x, c.value.x) << c.text;
    EXPECT_EQ(value.y, c.value.y) << c.text;
  }
}

// Inside braces the nested structure is parsed by position or by name. A class name before the
// braces is skipped.
TEST_F(DataTypesTest, NestedStructureIsReadFromBraces) {
  const struct {
    const char * text;
    Point at;
  } cases[] = {{"at = { 1, 2 }", {1, 2}},
               {"at = Point { 6, 7 }", {6, 7}}, /* the class name before the braces is ignored */
               {"at = {y=3}", {0, 3}},
               {"\"t\", { 4, 5 }", {4, 5}}};
  for (const auto & c : cases) {
    Label value{};
    EXPECT_TRUE(CallOnGetDataFromString(label, &value, c.text)) << c.text;
    EXPECT_EQ(value.at.x, c.at.x) << c.text;
    EXPECT_EQ(value.at.y, c.at.y) << c.text;
    // Frees the text the parser may have allocated.
    eSystem_Delete(value.text);
  }
}

// Inside quotes, escaped quotes and backslashes are decoded, and commas, braces and "=" do not
// split items. TRUE is read without regard to case.
TEST_F(DataTypesTest, QuotedTextsKeepTheirEscapesAndSeparators) {
  Label value{};
  ASSERT_TRUE(CallOnGetDataFromString(label, &value, "\"a \\\"b\\\\, {c} = d\", at = Point { y = 3 }, visible = TRUE"));
  EXPECT_STREQ(value.text, "a \"b\\, {c} = d");
  EXPECT_EQ(value.at.x, 0);
  EXPECT_EQ(value.at.y, 3);
  EXPECT_EQ(value.visible, 1u);
  eSystem_Delete(value.text);
}

/* What is written is read back, texts with quotes and commas inside nested structures included. */
TEST_F(DataTypesTest, TextFormReadsBack) {
  // Outer holds Label, so text written from one structure nested in another must parse back to the
  // same values.
  Class * outer = RegisterStruct("Outer", sizeof(Outer));
  MEMBER(outer, Outer, inner, "Label");
  MEMBER(outer, Outer, n, "int");

  char text[] = "say \"hi\", {now} \\ x = 1";
  Outer value{{text, {0, -2}, 1}, 5};
  const std::string written = Text(outer, &value);
  Outer read{};
  ASSERT_TRUE(CallOnGetDataFromString(outer, &read, written.c_str())) << written;
  EXPECT_STREQ(read.inner.text, text) << written;
  EXPECT_EQ(read.inner.at.x, 0);
  EXPECT_EQ(read.inner.at.y, -2);
  EXPECT_EQ(read.inner.visible, 1u);
  EXPECT_EQ(read.n, 5);
  eSystem_Delete(read.inner.text);
}

/* ---- Compare, copy, free ---- */

TEST_F(DataTypesTest, StructsCompareMemberByMemberAndNullSortsLast) {
  const Point a{1, 2}, b{1, 3}, c{0, 9};
  EXPECT_EQ(CallOnCompare(point, &a, &b), -1);
  EXPECT_EQ(CallOnCompare(point, &b, &a), 1);
  EXPECT_EQ(CallOnCompare(point, &a, &a), 0);
  EXPECT_EQ(CallOnCompare(point, &c, &a), -1);
  EXPECT_EQ(CallOnCompare(point, nullptr, &a), 1);
  EXPECT_EQ(CallOnCompare(point, &a, nullptr), -1);
  EXPECT_EQ(CallOnCompare(point, nullptr, nullptr), 0);

  /* Texts compare without case, nested structures by their members. */
  char upper[] = "ABC", lower[] = "abc", other[] = "abd";
  Label l1{upper, {1, 1}, 0}, l2{lower, {1, 1}, 0}, l3{lower, {1, 0}, 0}, l4{other, {0, 0}, 0};
  EXPECT_EQ(CallOnCompare(label, &l1, &l2), 0);
  EXPECT_EQ(CallOnCompare(label, &l1, &l3), 1);
  EXPECT_EQ(CallOnCompare(label, &l2, &l4), -1);
}

// With noExpansion set, the lower address sorts first even though {9, 9} > {1, 1} member by
// member.
TEST_F(DataTypesTest, NoExpansionClassesCompareByAddress) {
  point->noExpansion = 1;
  Point both[2] = {{9, 9}, {1, 1}};
  EXPECT_EQ(CallOnCompare(point, &both[0], &both[1]), -1);
  EXPECT_EQ(CallOnCompare(point, &both[1], &both[0]), 1);
}

// Copying from null clears the destination to zero.
TEST_F(DataTypesTest, CopyOfAStructCopiesOrClears) {
  const Point source{4, 5};
  Point destination{1, 1};
  CallOnCopy(point, &destination, &source);
  EXPECT_EQ(destination.x, 4);
  EXPECT_EQ(destination.y, 5);
  CallOnCopy(point, &destination, nullptr);
  EXPECT_EQ(destination.x, 0);
  EXPECT_EQ(destination.y, 0);
}

int destroyedBlocks = 0;
void CountDestruction(void *) { destroyedBlocks++; }

// Freeing an instance of the derived no-head class runs the derived destructor and the base
// destructor, so the counter reaches 2. The block then goes back to its pool, and the live count
// returns to what it was before eInstance_New.
TEST_F(DataTypesTest, FreeOfANoHeadBlockRunsItsDestructorsAndReleasesIt) {
  Class * block = eSystem_RegisterClass(noHeadClass, "Block", nullptr, 16, 0, nullptr, CountDestruction, app,
                                        publicAccess, publicAccess);
  Class * derived = eSystem_RegisterClass(noHeadClass, "DerivedBlock", "Block", 8, 0, nullptr, CountDestruction, app,
                                          publicAccess, publicAccess);
  ASSERT_NE(derived, nullptr);
  ASSERT_EQ(derived->base, block);
  const int live = LivePooledBlocks();
  void * memory = eInstance_New(derived);
  ASSERT_NE(memory, nullptr);
  destroyedBlocks = 0;
  CallOnFree(derived, memory);
  EXPECT_EQ(destroyedBlocks, 2);
  EXPECT_EQ(LivePooledBlocks(), live);
}

/* ---- Enumerations and bit classes ---- */

TEST_F(DataTypesTest, EnumerationTextCapitalisesUnlessAClassIsNeeded) {
  Class * color =
      eSystem_RegisterClass(enumClass, "Color", nullptr, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  eEnum_AddValue(color, "red");
  eEnum_AddValue(color, "green");
  Class * shade =
      eSystem_RegisterClass(enumClass, "Shade", "Color", 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_EQ(shade->base, color);
  eEnum_AddValue(shade, "darkBlue");

  bool yes = true, no = false;
  int value = 1;
  EXPECT_EQ(Text(color, &value), "Green");
  EXPECT_EQ(Text(color, &value, &no), "Green");
  EXPECT_EQ(Text(color, &value, &yes), "green");
  EXPECT_TRUE(yes);
  value = 2;
  EXPECT_EQ(Text(shade, &value), "DarkBlue");
  value = 0;
  EXPECT_EQ(Text(shade, &value), "Red"); /* found in the base */
  value = 7;
  EXPECT_EQ(Text(color, &value), "<null>");

  const struct {
    const char * text;
    bool ok;
    int value;
  } parses[] = {{"GREEN", true, 1}, {"darkblue", true, 2}, {"red", true, 0}, {"0x10", true, 16}, {"blue", false, -1}};
  for (const auto & p : parses) {
    int parsed = -1;
    EXPECT_EQ(CallOnGetDataFromString(shade, &parsed, p.text), p.ok) << p.text;
    EXPECT_EQ(parsed, p.value) << p.text;
  }
}

// low takes bits 0 to 3, high bits 4 to 7, and on bit 8. 0x125 splits into low 5, high 2 and on 1.
// With low at 0 the next member is named ("high = 2"), and on is always written with its name.
TEST_F(DataTypesTest, BitClassMembersAreWrittenAndParsedInPlace) {
  Class * flags =
      eSystem_RegisterClass(bitClass, "Flags", nullptr, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_NE(eClass_AddBitMember(flags, "low", "int", 4, 0, publicAccess), nullptr);
  ASSERT_NE(eClass_AddBitMember(flags, "high", "int", 4, 4, publicAccess), nullptr);
  ASSERT_NE(eClass_AddBitMember(flags, "on", "bool", 1, 8, publicAccess), nullptr);
  const struct {
    uint value;
    const char * text;
  } texts[] = {{0x21, "1, 2"}, {0x20, "high = 2"}, {0x125, "5, 2, on = true"}, {0, ""}};
  for (const auto & t : texts) EXPECT_EQ(Text(flags, &t.value), t.text) << t.value;

  // Writing high = 3 and on into 0xF000F gives 0xF013F: low and bits 16 to 19 are left as they
  // were. Then "0x12" goes to low by position and keeps only its four bits, 2.
  uint value = 0xF000F;
  ASSERT_TRUE(CallOnGetDataFromString(flags, &value, "high = 3, on = true"));
  EXPECT_EQ(value, 0xF013Fu); /* low and the bits of no member are left as they were */
  ASSERT_TRUE(CallOnGetDataFromString(flags, &value, "0x12"));
  EXPECT_EQ(value, 0xF0132u); /* only the four bits of low are written */
}

TEST_F(DataTypesTest, EnumAndBitValuesCompareUnsignedAndCopyThroughTheirType) {
  Class * color =
      eSystem_RegisterClass(enumClass, "Color", nullptr, 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  const int minusOne = -1, one = 1;
  // Compared unsigned, -1 is the largest value, so it sorts after 1.
  EXPECT_EQ(CallOnCompare(color, &minusOne, &one), 1);
  int destination = 0;
  CallOnCopy(color, &destination, &minusOne);
  EXPECT_EQ(destination, -1);
}

/* ---- Units ---- */

constexpr double PI = 3.14159265358979323846;
double RadiansToDegrees(double radians) { return radians * 180 / PI; }
double DegreesToRadians(double degrees) { return degrees * PI / 180; }

// Degrees is based on Radians, which is based on double, so the value is stored as an 8-byte
// double in radians. The two functions given to the unnamed property convert between the scales:
// the stored PI is shown as 180, and parsing "90" stores PI/2. Radians writes 15 significant
// digits. A failed parse leaves the value unchanged.
TEST_F(DataTypesTest, UnitIsShownInItsOwnScaleAndStoredInItsBase) {
  Class * radians =
      eSystem_RegisterClass(unitClass, "Radians", "double", 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  Class * degrees =
      eSystem_RegisterClass(unitClass, "Degrees", "Radians", 0, 0, nullptr, nullptr, app, publicAccess, publicAccess);
  ASSERT_EQ(degrees->base, radians);
  ASSERT_EQ(degrees->typeSize, 8);
  eClass_AddProperty(degrees, nullptr, "Radians", reinterpret_cast<void *>(RadiansToDegrees),
                     reinterpret_cast<void *>(DegreesToRadians), publicAccess);

  double value = PI;
  EXPECT_EQ(Text(degrees, &value), "180");
  EXPECT_EQ(Text(radians, &value), "3.14159265358979");
  ASSERT_TRUE(CallOnGetDataFromString(degrees, &value, "90"));
  EXPECT_DOUBLE_EQ(value, PI / 2);
  EXPECT_FALSE(CallOnGetDataFromString(degrees, &value, "right"));
  EXPECT_DOUBLE_EQ(value, PI / 2);
  ASSERT_TRUE(CallOnGetDataFromString(radians, &value, "2.5"));
  EXPECT_DOUBLE_EQ(value, 2.5);

  const double small = 1, large = 2;
  EXPECT_EQ(CallOnCompare(degrees, &small, &large), -1);
}

}  // namespace
