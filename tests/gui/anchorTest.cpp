/* Anchors: the values' readers and writers on the cases that pin them down, the anchor's member
   form both ways, the conversions from numbers, and a seeded fuzz of the readers. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/core/anchor.h"
#include "object/registry/registry.h"
#include "object/types/dataTypes.h"
#include "tests/common/runtimeModules.h"
#include "tests/common/textFuzz.h"
#include "tests/object/registryFixture.h"

using namespace zovra::gui;
using zovra::com::Class;
using Type = AnchorValueType;

namespace {

// Starts the runtime so the anchor classes are registered, and asserts AnchorClass exists before
// any test uses it.
class AnchorTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    ASSERT_NE(AnchorClass::_class, nullptr);
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }

  // The buffer starts as "stale" and needClass starts true, so a writer that leaves either
  // untouched shows up. A null result becomes "<null>" because building a std::string from a null
  // pointer is undefined.
  template <typename T>
  static std::string Text(Class * cls, const T & value) {
    char buffer[zovra::sys::MAX_F_STRING] = "stale";
    bool needClass = true;
    const char * text = zovra::com::CallOnGetString(cls, &value, buffer, nullptr, &needClass);
    EXPECT_FALSE(needClass);
    return text ? text : "<null>";
  }
  // Returns whether the class's reader accepted the text. On refusal the value is left as the
  // reader leaves it and is not checked.
  template <typename T>
  static bool Read(Class * cls, const std::string & text, T & value) {
    return zovra::com::CallOnGetDataFromString(cls, &value, text.c_str());
  }
};

AnchorValue Offset(int d) { return {.type = Type::offset, .distance = d}; }
AnchorValue Relative(float p) { return {.type = Type::relative, .percent = p}; }
AnchorValue None(int d = 0) { return {.type = Type::none, .distance = d}; }
// A centred value with an offset is stored as type none with a distance, which is what reading
// "25" gives the middle class.
MiddleAnchorValue Centred(int d) { return {.type = Type::none, .distance = d}; }
MiddleAnchorValue CentredAt(float p) { return {.type = Type::middleRelative, .percent = p}; }

/* Equal as an anchor value means: the same type and, for the types that have one, the same
   number; the other bits say nothing. */
bool Same(Type type, int distance, float percent, Type type2, int distance2, float percent2) {
  // Only the number that the type uses is compared. For example, two cascade values with distances
  // 1 and 5 are the same.
  if (type != type2) return false;
  if (type == Type::relative || type == Type::middleRelative) return percent == percent2;
  return type == Type::offset || type == Type::none ? distance == distance2 : true;
}
bool Same(const AnchorValue & a, const AnchorValue & b) {
  return Same(a.type, a.distance, a.percent, b.type, b.distance, b.percent);
}
bool Same(const MiddleAnchorValue & a, const MiddleAnchorValue & b) {
  return Same(a.type, a.distance, a.percent, b.type, b.distance, b.percent);
}

TEST_F(AnchorTest, ValuesReadFractionsDistancesAndNothing) {
  struct Case {
    const char * text;
    bool accepted;
    AnchorValue edge;
    MiddleAnchorValue centred;
  };
  const Case cases[] = {
      {"0.25", true, Relative(0.25f), CentredAt(0.25f)},
      {"25", true, Offset(25), Centred(25)},
      {"0x10", true, Offset(16), Centred(16)},
      {"010", true, Offset(8), Centred(8)},
      {"-7  ", true, Offset(-7), Centred(-7)},
      {"1.", true, Relative(1), CentredAt(1)},
      {"", true, None(), Centred(0)},
      {"abc", false, {}, {}},
      {"0.25abc", false, {}, {}},
      {"25 px", false, {}, {}},
      {".", false, {}, {}},
      {" ", false, {}, {}},
      {"1.0e39", false, {}, {}}, /* beyond a float: its text would not read back */
      {"nan.", false, {}, {}},
  };
  for (const Case & c : cases) {
    // Type cascade with 77 is planted first, so an accepted read must overwrite both the type and
    // the number. Traced: "0x10" reads as 16, "010" as octal 8, "1." as relative 1 because of its
    // dot, and "" as none with 0.
    AnchorValue edge{Type::cascade, {77}};
    MiddleAnchorValue centred{Type::cascade, {77}};
    EXPECT_EQ(Read(AnchorValueClass::_class, c.text, edge), c.accepted) << c.text;
    EXPECT_EQ(Read(MiddleAnchorValueClass::_class, c.text, centred), c.accepted) << c.text;
    if (!c.accepted) continue;
    EXPECT_TRUE(Same(edge, c.edge)) << c.text;
    EXPECT_TRUE(Same(centred, c.centred)) << c.text;
  }
}

TEST_F(AnchorTest, ValuesWriteWhatTheirTypeSays) {
  struct Case {
    AnchorValue edge;
    const char * edgeText;
    MiddleAnchorValue centred;
    const char * centredText;
  };
  // Relative 1 is written "1.0" with its dot, so it reads back as a fraction rather than as
  // distance 1. The edge writer gives "" for none and cascade, ignoring the distance. The middle
  // writer gives "" for the offset and relative types.
  const Case cases[] = {
      {Offset(10), "10", Centred(10), "10"},
      {Offset(0), "0", Centred(0), ""}, /* a centred anchor without offset says nothing */
      {Relative(0.5f), "0.5", CentredAt(0.5f), "0.5"},
      {Relative(1), "1.0", CentredAt(1), "1.0"},
      {Relative(0.125f), "0.125", CentredAt(-0.75f), "-0.75"},
      {None(5), "", {Type::offset, {5}}, ""},
      {{Type::cascade, {1}}, "", {Type::relative, {1}}, ""},
  };
  for (const Case & c : cases) {
    EXPECT_EQ(Text(AnchorValueClass::_class, c.edge), c.edgeText);
    EXPECT_EQ(Text(MiddleAnchorValueClass::_class, c.centred), c.centredText);
  }
}

TEST_F(AnchorTest, AnchorsWriteTheirPartsInOrder) {
  struct Case {
    Anchor anchor;
    const char * text;
  };
  Anchor centred{};
  centred.horz = CentredAt(0.5f);
  centred.vert = Centred(-4);
  Anchor centredButRightSet = centred;
  centredButRightSet.right = Offset(3);
  Anchor stretched{};
  // The comma operator only sequences the three assignments.
  stretched.left = Offset(1), stretched.top = Relative(0.25f), stretched.right = Offset(2);
  stretched.bottom = Relative(0.5f);
  // Parts come out left, top, right, bottom, with horz and vert instead of left and right for
  // centred anchors. Once right is set, horz is dropped: "right = 3, vert = -4".
  const Case cases[] = {
      {{.left = Offset(10), .top = Offset(10), .right = Relative(0.25f), .bottom = None()},
       "left = 10, top = 10, right = 0.25"},
      {Anchor{}, ""}, /* left and right none, distance 0: neither left nor horz */
      {centred, "horz = 0.5, vert = -4"},
      {centredButRightSet, "right = 3, vert = -4"},
      {stretched, "left = 1, top = 0.25, right = 2, bottom = 0.5"},
  };
  for (const Case & c : cases) EXPECT_EQ(Text(AnchorClass::_class, c.anchor), c.text);
}

TEST_F(AnchorTest, AnchorsReadTheMemberForm) {
  struct Case {
    const char * text;
    bool accepted;
    Anchor anchor;
  };
  Anchor centred{};
  centred.horz = CentredAt(0.5f);
  centred.vert = Centred(-4);
  const Case cases[] = {
      {"left = 10, right = 0.5", true, {.left = Offset(10), .top = None(), .right = Relative(0.5f), .bottom = None()}},
      {"horz = 0.5, vert = -4", true, centred},
      {"bottom = 0x20", true, {.left = None(), .top = None(), .right = None(), .bottom = Offset(32)}},
      {"", true, Anchor{}},
      {"left = abc", false, {}},
      {"top = 0.25abc", false, {}},
  };
  for (const Case & c : cases) {
    Anchor anchor;
    // Every byte is poisoned, so parts the text does not name must be reset to none. The memcmp
    // then requires every byte to equal the value-initialized expectation. The Same checks before
    // it give a readable failure for right and bottom.
    memset(&anchor, 0x5A, sizeof anchor); /* whatever was there goes */
    EXPECT_EQ(Read(AnchorClass::_class, c.text, anchor), c.accepted) << c.text;
    if (!c.accepted) continue;
    EXPECT_TRUE(Same(anchor.right, c.anchor.right)) << c.text;
    EXPECT_TRUE(Same(anchor.bottom, c.anchor.bottom)) << c.text;
    EXPECT_EQ(memcmp(&anchor, &c.anchor, sizeof anchor), 0) << c.text;
  }
}

TEST_F(AnchorTest, NumbersConvertToValues) {
  for (Class * cls : {AnchorValueClass::_class, MiddleAnchorValueClass::_class}) {
    // Properties named "int" and "double" on the class act as numeric conversions. They are called
    // through cast function pointers, on an AnchorValue for both classes.
    zovra::com::Property * fromInt = zovra::com::eClass_FindProperty(cls, "int", app);
    zovra::com::Property * fromDouble = zovra::com::eClass_FindProperty(cls, "double", app);
    ASSERT_TRUE(fromInt && fromInt->Set && fromInt->Get);
    ASSERT_TRUE(fromDouble && fromDouble->Set && fromDouble->Get);
    const bool centred = cls == MiddleAnchorValueClass::_class;
    AnchorValue value{Type::cascade, {9}};
    reinterpret_cast<void (*)(AnchorValue *, int)>(fromInt->Set)(&value, -12);
    // An integer gives offset for an edge and none for a centred value. A double gives relative or
    // middleRelative, and both read back unchanged: -12 and 0.75.
    EXPECT_EQ(value.type, centred ? Type::none : Type::offset);
    EXPECT_EQ(reinterpret_cast<int (*)(AnchorValue *)>(fromInt->Get)(&value), -12);
    reinterpret_cast<void (*)(AnchorValue *, double)>(fromDouble->Set)(&value, 0.75);
    EXPECT_EQ(value.type, centred ? Type::middleRelative : Type::relative);
    EXPECT_EQ(reinterpret_cast<double (*)(AnchorValue *)>(fromDouble->Get)(&value), 0.75);
  }
}

/* Any text: no crash; an accepted one is written, and that text reads back to the same value
   (exactly for distances; fractions are written to six places, so from there on) and writes the
   same text again. */
TEST_F(AnchorTest, ReaderFuzz) {
  const std::vector<std::string> values = {"0.25", "25", "0x10", "-7", "", "1.0", "010", "0.000001", "1e5."};
  const std::vector<std::string> anchors = {"left = 10, top = 10, right = 0.25", "horz = 0.5, vert = -4",
                                            "left = 1, top = 0.25, right = 2, bottom = 0.5", "bottom = 0x20"};
  const std::vector<std::string> pieces = {
      "left", "top", "right", "bottom",     "horz", "vert", " = ", ", ",  ".",  "0",    "7",        "-",      "e",
      "0x",   "{",   "}",     "9999999999", "1e38", " ",    "nan", "inf", "\"", "type", "distance", "percent"};
  int accepted = 0;
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    // Each input starts from either the single-value seeds or the anchor seeds and is mixed with
    // the pieces. The same text is fed to all three readers.
    const std::string text = fuzz::TextInput(rng, rng.OneIn(2) ? values : anchors, pieces);

    AnchorValue edge{}, edgeAgain{};
    if (Read(AnchorValueClass::_class, text, edge)) {
      const std::string written = Text(AnchorValueClass::_class, edge);
      ASSERT_TRUE(Read(AnchorValueClass::_class, written, edgeAgain)) << "'" << text << "' wrote '" << written << "'";
      // Only offsets must match exactly. Fractions are written to six places, so the first round
      // trip may shift them, and only the second written text must equal the first.
      if (edge.type == Type::offset) {
        ASSERT_TRUE(Same(edge, edgeAgain)) << text;
      }
      ASSERT_EQ(Text(AnchorValueClass::_class, edgeAgain), written) << text;
    }
    MiddleAnchorValue centred{}, centredAgain{};
    if (Read(MiddleAnchorValueClass::_class, text, centred)) {
      const std::string written = Text(MiddleAnchorValueClass::_class, centred);
      ASSERT_TRUE(Read(MiddleAnchorValueClass::_class, written, centredAgain)) << text;
      ASSERT_EQ(Text(MiddleAnchorValueClass::_class, centredAgain), written) << text;
    }
    Anchor anchor{}, anchorAgain{};
    if (Read(AnchorClass::_class, text, anchor)) {
      accepted++;
      const std::string written = Text(AnchorClass::_class, anchor);
      ASSERT_TRUE(Read(AnchorClass::_class, written, anchorAgain)) << "'" << text << "' wrote '" << written << "'";
      ASSERT_EQ(Text(AnchorClass::_class, anchorAgain), written) << text;
    }
  });
  // Guards against a run in which no anchor text is accepted, which would leave the anchor
  // writer's round trip untested.
  EXPECT_GT(accepted, 0); /* the inputs reach the writer */
}

}  // namespace
