/* Geometry and units: Box's edges, clipping, inside and overlap through the registered methods
   and properties; the unit conversions and MinMaxValue's texts through the generic text methods;
   a polar point made from a world point; Point and Box through the typed serialisation and back
   through their own texts. */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "object/types/dataTypes.h"
#include "object/types/geometry.h"
#include "object/serialization/serialization.h"
#include "object/types/units.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using zovra::sys::Box;
using zovra::sys::EMPTY_BOX;
using zovra::sys::Point;
using zovra::sys::PolarPoint;
using zovra::sys::WorldPoint;

/* For the expectations on boxes; found by argument-dependent lookup. */
namespace zovra::sys {
// Compares all four edges, so an expectation on two boxes fails as soon as any one edge differs.
bool operator==(const Box & a, const Box & b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Prints a box as {left, top, right, bottom}, so a failing expectation shows the edges instead of
// raw bytes.
std::ostream & operator<<(std::ostream & out, const Box & b) {
  return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
}  // namespace zovra::sys

namespace {

// Dividing this by 2 or 4 is exact in doubles, so the expected angles below can be compared with
// EXPECT_EQ and no tolerance.
constexpr double PI = 3.141592653589793;

// Each test gets the registry's application with the units module registered into it. The Box
// class is looked up once for the Box tests.
class GeometryTest : public RegistryFixture {
 protected:
  void SetUp() override {
    // This must run first, since app is set up by the base fixture's SetUp.
    RegistryFixture::SetUp();
    // A fatal failure here skips the test body and leaves box null.
    ASSERT_TRUE(zovra::sys::RegisterUnitsModule(app));
    box = Find("zovra::sys::Box");
  }

  // A missing class records a failure naming it and returns null, so callers can stop with
  // ASSERT_NE.
  Class * Find(const char * name) {
    Class * c = eSystem_FindClass(app, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  /* A registered method of Box, as the registry keeps it. */
  template <typename F>
  F BoxMethod(const char * name) {
    // F must match the signature the method was registered with. The cast is unchecked, and a null
    // result lets the caller's ASSERT_NE stop the test.
    Method * m = eClass_FindMethod(box, name, app);
    EXPECT_NE(m, nullptr) << name;
    return m ? reinterpret_cast<F>(m->function) : nullptr;
  }

  /* The text of a value of `type` and the value read back from a text. */
  std::string Text(const char * type, const void * data) {
    // The text may come back in buffer or elsewhere. A null result becomes "(null)", because
    // building a std::string from a null pointer is undefined.
    char buffer[MAX_F_STRING];
    const char * text = CallOnGetString(Find(type), data, buffer, nullptr, nullptr);
    return text ? text : "(null)";
  }
  // Answers whatever the class's read-from-text method reports as success.
  bool Parse(const char * type, void * data, const char * text) {
    return CallOnGetDataFromString(Find(type), data, text);
  }

  // Stays null until SetUp has found the class.
  Class * box = nullptr;
};

TEST_F(GeometryTest, ClassesAreRegisteredAsTheirCategories) {
  const struct {
    const char * name;
    ClassType type;
    // Structures are compared on structSize and units on typeSize.
    int size; /* structSize of structures, typeSize of units */
  } cases[] = {
      {"zovra::sys::Point", structClass, 8},       {"zovra::sys::Pointf", structClass, 8},
      {"zovra::sys::Size", structClass, 8},        {"zovra::sys::Box", structClass, 16},
      {"zovra::sys::WorldPoint", structClass, 16}, {"zovra::sys::PolarPoint", structClass, 16},
      {"zovra::sys::GeoPoint", structClass, 16},   {"zovra::sys::MinMaxValue", unitClass, 4},
      {"zovra::sys::Angle", unitClass, 8},         {"zovra::sys::Radians", unitClass, 8},
      {"zovra::sys::Degrees", unitClass, 8},       {"zovra::sys::Distance", unitClass, 8},
      {"zovra::sys::Meters", unitClass, 8},        {"zovra::sys::Centimeters", unitClass, 8},
      {"zovra::sys::Feet", unitClass, 8},          {"zovra::sys::NauticalMiles", unitClass, 8},
  };
  for (const auto & c : cases) {
    Class * found = Find(c.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, c.type) << c.name;
    // The field checked is chosen by the expected category, not the found one, so a category
    // mismatch is still reported on the line above.
    EXPECT_EQ(c.type == structClass ? found->structSize : found->typeSize, c.size) << c.name;
  }
  DefinedExpression * pi = eSystem_FindDefine(app, "zovra::sys::Pi");
  ASSERT_NE(pi, nullptr);
  // The define is kept as its expression text, so it is compared as a string.
  EXPECT_STREQ(pi->value, "zovra::sys::Radians { 3.1415926535897932384626433832795028841971 }");
}

/* ---- Box ---- */

TEST_F(GeometryTest, WidthAndHeightCountBothEdges) {
  Property * width = eClass_FindProperty(box, "width", app);
  Property * height = eClass_FindProperty(box, "height", app);
  ASSERT_NE(width, nullptr);
  ASSERT_NE(height, nullptr);
  // Property getters and setters are called through their raw pointers, taking the Box by address.
  auto get = [](Property * p, Box & b) { return reinterpret_cast<int (*)(Box *)>(p->Get)(&b); };
  auto set = [](Property * p, Box & b, int v) { reinterpret_cast<void (*)(Box *, int)>(p->Set)(&b, v); };

  // Width counts both edges: 9 - 0 + 1 = 10. Setting width 5 then moves right to 0 + 5 - 1 = 4,
  // and height 1 leaves bottom equal to top.
  Box b{0, 0, 9, 9};
  EXPECT_EQ(get(width, b), 10);
  EXPECT_EQ(get(height, b), 10);
  set(width, b, 5);
  EXPECT_EQ(b, (Box{0, 0, 4, 9}));
  set(height, b, 1);
  EXPECT_EQ(b, (Box{0, 0, 4, 0}));
  // With one column, -5 - (-5) + 1 = 1. Height is 300 - 100 + 1 = 201.
  Box far{-5, 100, -5, 300};
  EXPECT_EQ(get(width, far), 1);
  EXPECT_EQ(get(height, far), 201);
}

// Each edge is pulled to the tighter of the two boxes. For {15, 0, 25, 30} against {10, 10, 20,
// 20} that gives left 15, top 10, right 20 and bottom 20. A box with no common pixel becomes
// EMPTY_BOX.
TEST_F(GeometryTest, ClipPullsEachEdgeInsideOrEmpties) {
  auto clip = BoxMethod<void (*)(Box *, const Box *)>("Clip");
  ASSERT_NE(clip, nullptr);
  const struct {
    Box box, against, clipped;
  } cases[] = {
      {{0, 0, 100, 100}, {10, 20, 50, 60}, {10, 20, 50, 60}},
      {{0, 0, 5, 5}, {10, 10, 20, 20}, EMPTY_BOX},
      {{30, 30, 40, 40}, {10, 10, 20, 20}, EMPTY_BOX},
      {{15, 0, 25, 30}, {10, 10, 20, 20}, {15, 10, 20, 20}},
      {{10, 10, 20, 20}, {10, 10, 20, 20}, {10, 10, 20, 20}},  // edges are inside
      {{20, 20, 30, 30}, {10, 10, 20, 20}, {20, 20, 20, 20}},  // one shared pixel is left
      {EMPTY_BOX, {10, 10, 20, 20}, EMPTY_BOX},
  };
  for (const auto & c : cases) {
    Box b = c.box;
    // Clip changes the box in place, so each case works on a copy.
    clip(&b, &c.against);
    EXPECT_EQ(b, c.clipped) << c.box << " against " << c.against;
  }
  // With no box to clip against, the box is left as it was.
  Box b{1, 2, 3, 4};
  clip(&b, nullptr);
  EXPECT_EQ(b, (Box{1, 2, 3, 4}));
}

// The box is moved by (x, y), clipped and moved back. For example, {0, 0, 100, 100} moved by (-20,
// 30) becomes {-20, 30, 80, 130}. Clipped to {10, 10, 50, 50} it is {10, 30, 50, 50}, and moved
// back it is {30, 0, 70, 20}.
TEST_F(GeometryTest, ClipOffsetClipsTheMovedBoxInItsOwnCoordinates) {
  auto clipOffset = BoxMethod<void (*)(Box *, const Box *, int, int)>("ClipOffset");
  ASSERT_NE(clipOffset, nullptr);
  const struct {
    Box box, against;
    int x, y;
    Box clipped;
  } cases[] = {
      {{0, 0, 100, 100}, {10, 10, 50, 50}, 5, 5, {5, 5, 45, 45}},
      {{0, 0, 100, 100}, {10, 10, 50, 50}, 0, 0, {10, 10, 50, 50}},
      {{0, 0, 100, 100}, {10, 10, 50, 50}, -20, 30, {30, 0, 70, 20}},
      {{0, 0, 9, 9}, {10, 10, 50, 50}, 100, 0, EMPTY_BOX},
      {{0, 0, 9, 9}, {10, 10, 50, 50}, -100, 20, EMPTY_BOX},
      /* Moved far past the right edge: the sum does not wrap round to the left of it. */
      {{10, 0, 20, 10}, {0, 0, 100, 100}, INT_MAX - 5, 0, EMPTY_BOX},
      {{-20, 0, -10, 10}, {0, 0, 100, 100}, INT_MIN + 5, 0, EMPTY_BOX},
  };
  for (const auto & c : cases) {
    Box b = c.box;
    clipOffset(&b, &c.against, c.x, c.y);
    EXPECT_EQ(b, c.clipped) << c.box << " against " << c.against << " by " << c.x << ", " << c.y;
  }
  // A null box to clip against leaves the box unchanged whatever the offset.
  Box b{1, 2, 3, 4};
  clipOffset(&b, nullptr, 7, 7);
  EXPECT_EQ(b, (Box{1, 2, 3, 4}));
}

// Inside counts a point on an edge of {0, 0, 9, 9} as inside. Overlap of {0, 0, 10, 10} with a box
// starting at 10 answers false, while one starting at 9 answers true.
TEST_F(GeometryTest, InsideIncludesTheEdgesAndOverlapIsStrict) {
  auto inside = BoxMethod<bool (*)(Box *, const Point *)>("IsPointInside");
  auto overlap = BoxMethod<bool (*)(Box *, const Box *)>("Overlap");
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(overlap, nullptr);

  Box b{0, 0, 9, 9};
  const struct {
    Point point;
    bool inside;
  } points[] = {{{9, 9}, true},   {{10, 9}, false},           {{0, 0}, true}, {{-1, 0}, false}, {{5, 10}, false},
                {{5, -1}, false}, {{INT_MIN, INT_MAX}, false}};
  for (const auto & p : points) EXPECT_EQ(inside(&b, &p.point), p.inside) << p.point.x << ", " << p.point.y;
  // A null point is never inside.
  EXPECT_FALSE(inside(&b, nullptr));

  Box a{0, 0, 10, 10};
  const struct {
    Box other;
    bool overlaps;
  } boxes[] = {{{10, 0, 20, 10}, false},  {{9, 0, 20, 10}, true}, {{0, 10, 10, 20}, false}, {{0, 9, 10, 20}, true},
               {{-10, -10, 0, 0}, false}, {{2, 2, 3, 3}, true},   {EMPTY_BOX, false}};
  // Each pair is checked both ways round, since overlap is expected to be symmetric.
  for (const auto & o : boxes) {
    EXPECT_EQ(overlap(&a, &o.other), o.overlaps) << o.other;
    // The first argument takes a non-const Box pointer, so the const case entry is copied.
    Box other = o.other;
    EXPECT_EQ(overlap(&other, &a), o.overlaps) << o.other << " the other way";
  }
  // A null other box never overlaps.
  EXPECT_FALSE(overlap(&a, nullptr));
}

/* ---- Units ---- */

TEST_F(GeometryTest, MinMaxValueWritesAndReadsItsLimitsAsInf) {
  // Only the exact limits are written as Inf. INT_MAX - 1 is written as a plain number.
  const struct {
    int value;
    const char * text;
  } written[] = {{INT_MAX, "Inf"}, {INT_MIN, "-Inf"}, {0, "0"}, {-7, "-7"}, {INT_MAX - 1, "2147483646"}};
  for (const auto & w : written) EXPECT_EQ(Text("zovra::sys::MinMaxValue", &w.value), w.text);

  const struct {
    const char * text;
    int value;
  } read[] = {{"Inf", INT_MAX}, {"-inf", INT_MIN}, {"INF", INT_MAX}, {"-INF", INT_MIN},
              {"12", 12},       {"0x10", 16},      {"-5", -5},       {"nothing", 0}};
  // The value starts at 99, so the "nothing" case shows that Parse writes 0 and still answers
  // true. Inf is read in any case, and hexadecimal is accepted.
  for (const auto & r : read) {
    int value = 99;
    EXPECT_TRUE(Parse("zovra::sys::MinMaxValue", &value, r.text)) << r.text;
    EXPECT_EQ(value, r.value) << r.text;
  }
}

// Parsing stores the value in the base unit, radians or meters, and writing converts it back. So
// "90" degrees is stored as PI / 2, and "150" centimeters as 1.5.
TEST_F(GeometryTest, UnitsAreStoredInTheirBaseAndShownInTheirOwnScale) {
  const struct {
    const char * type;
    const char * text;
    double stored;
  } cases[] = {
      {"zovra::sys::Degrees", "90", PI / 2},
      {"zovra::sys::Degrees", "180", PI},
      {"zovra::sys::Degrees", "-45", -PI / 4},
      {"zovra::sys::Radians", "1.5", 1.5},
      {"zovra::sys::Angle", "2", 2},
      {"zovra::sys::Meters", "3.25", 3.25},
      {"zovra::sys::Centimeters", "150", 1.5},
      {"zovra::sys::Feet", "1", 0.3048000037670135498046875},
      {"zovra::sys::NauticalMiles", "1", 1852},
      {"zovra::sys::NauticalMiles", "0.5", 926},
  };
  for (const auto & c : cases) {
    double stored = -1;
    ASSERT_TRUE(Parse(c.type, &stored, c.text)) << c.type << " " << c.text;
    EXPECT_EQ(stored, c.stored) << c.type << " " << c.text;
    // The text written from the stored value must equal the original text, so the conversion
    // round-trips in the unit's own scale.
    EXPECT_EQ(Text(c.type, &stored), c.text) << c.type;
  }
}

TEST_F(GeometryTest, PolarPointConvertsFromAndToAWorldPoint) {
  Class * polar = Find("zovra::sys::PolarPoint");
  // The conversion is a property named after the other type. Its Set fills the polar point from a
  // world point, and its Get writes one back.
  Property * conversion = eClass_FindProperty(polar, "zovra::sys::WorldPoint", app);
  ASSERT_NE(conversion, nullptr);
  EXPECT_TRUE(conversion->conversion);
  auto set = reinterpret_cast<void (*)(PolarPoint *, const WorldPoint *)>(conversion->Set);
  auto get = reinterpret_cast<void (*)(PolarPoint *, WorldPoint *)>(conversion->Get);

  PolarPoint p{};
  // Straight up the y axis gives the angle atan2(1852, 0) = PI / 2. 1852 meters is one nautical
  // mile, which is why the text reads "90, 1".
  WorldPoint north{0, 1852};
  set(&p, &north);
  EXPECT_EQ(p.angle, PI / 2);
  EXPECT_EQ(p.distance, 1852);
  // Members are shown in their own units and read back from them.
  EXPECT_EQ(Text("zovra::sys::PolarPoint", &p), "90, 1");
  PolarPoint read{};
  EXPECT_TRUE(Parse("zovra::sys::PolarPoint", &read, "90, 1"));
  EXPECT_EQ(read.angle, PI / 2);
  EXPECT_EQ(read.distance, 1852);

  WorldPoint back{};
  get(&p, &back);
  // x comes back through an angle of PI / 2, which need not give exactly 0 in doubles, so it is
  // compared with a tolerance.
  EXPECT_NEAR(back.x, 0, 1e-12);
  EXPECT_EQ(back.y, 1852);

  // The point (-3, -4) lies in the third quadrant at distance sqrt(9 + 16) = 5. Its angle is
  // compared within a few units in the last place.
  WorldPoint diagonal{-3, -4};
  set(&p, &diagonal);
  EXPECT_DOUBLE_EQ(p.angle, std::atan2(-4.0, -3.0));
  EXPECT_EQ(p.distance, 5);
}

/* ---- Serialisation and texts ---- */

TEST_F(GeometryTest, PointAndBoxRoundTripThroughSerialisationAndText) {
  // The serialisation classes must be registered before a SerialBuffer can be made.
  RegisterSerializationTypes(app);
  Instance * buffer = SerialBuffer::New();
  ASSERT_NE(buffer, nullptr);
  Class * point = Find("zovra::sys::Point");

  // The expected bytes show each int written high byte first: -2 becomes FF FF FF FE, and
  // 0x01020304 becomes 01 02 03 04.
  Point p{-2, 0x01020304};
  // The extreme edges check that the sign bit survives in both directions.
  Box b{-1, 2, 0x7FFFFFFF, (int32_t)0x80000000};
  CallOnSerialize(point, &p, buffer);
  CallOnSerialize(box, &b, buffer);
  const std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04,   // Point
                                         0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02,   // left, top
                                         0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00};  // right, bottom
  SerialBuffer::Data * d = SerialBuffer::Of(buffer);
  // The point and the box follow each other in the buffer: 8 bytes, then 16, in the order written.
  EXPECT_EQ(std::vector<uint8_t>(d->_buffer, d->_buffer + d->count), expected);

  // The targets are filled with 7, so any field the reading leaves untouched would show.
  Point p2{7, 7};
  Box b2{7, 7, 7, 7};
  // The values are read back in the order they were written.
  CallOnUnserialize(point, &p2, buffer);
  CallOnUnserialize(box, &b2, buffer);
  EXPECT_EQ(p2.x, p.x);
  EXPECT_EQ(p2.y, p.y);
  EXPECT_EQ(b2, b);
  eInstance_Delete(buffer);

  // Their texts read back to the same values.
  Box texts[] = {{0, 0, 9, 9}, {-1, 2, -3, 4}, EMPTY_BOX};
  // Negative extents and EMPTY_BOX must also survive writing to text and reading back.
  for (const Box & t : texts) {
    const std::string text = Text("zovra::sys::Box", &t);
    Box read{};
    EXPECT_TRUE(Parse("zovra::sys::Box", &read, text.c_str())) << text;
    EXPECT_EQ(read, t) << text;
  }
  const std::string text = Text("zovra::sys::Point", &p);
  Point read{};
  EXPECT_TRUE(Parse("zovra::sys::Point", &read, text.c_str())) << text;
  EXPECT_EQ(read.x, p.x);
  EXPECT_EQ(read.y, p.y);

  // A Size member at INT_MAX is written as Inf, like MinMaxValue.
  zovra::sys::Size size{INT_MAX, 100};
  EXPECT_EQ(Text("zovra::sys::Size", &size), "Inf, 100");
  zovra::sys::Size sizeRead{};
  // Members may be named on reading, and Inf is accepted in lower case, with -inf read as INT_MIN.
  EXPECT_TRUE(Parse("zovra::sys::Size", &sizeRead, "w = Inf, h = -inf"));
  EXPECT_EQ(sizeRead.w, INT_MAX);
  EXPECT_EQ(sizeRead.h, INT_MIN);
}

}  // namespace
