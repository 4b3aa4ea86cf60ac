/* Geometry: the structures' methods and their registration.
 *
 * Box edges are int32_t. An edge plus an offset is computed in 64 bits, so comparisons see the
 * true sum; an edge computed from an edge and an offset (or a width) keeps the low 32 bits, as a
 * 32-bit sum would, without the undefined overflow of a signed int.
 */
#include "object/types/geometry.h"

#include <cmath>

namespace zovra::sys {

using zovra::com::int64;

// SetWorldPoint and GetWorldPoint widen their inputs to this type, do the trigonometry in it, and
// round each result to double only when they store it.
typedef long double Extended;

/* The low 32 bits of `value`, as a signed edge. */
static int32_t Wrap(int64 value) { return (int32_t)(uint32_t)(uint64_t)value; }

// Edges are inclusive, so the count is right - left + 1, taken in 64 bits and wrapped to 32 bits:
// left 0 and right 9 give 10, and right = left - 1 gives 0.
int Box::Width() const { return Wrap((int64)right - left + 1); }
int Box::Height() const { return Wrap((int64)bottom - top + 1); }
// The inverse of Width: left 5 with width 10 sets right to 14, and width 0 sets right to 4, for
// which Width answers 0 again. Left and top never move.
void Box::SetWidth(int width) { right = Wrap((int64)left + width - 1); }
void Box::SetHeight(int height) { bottom = Wrap((int64)top + height - 1); }

// Each edge is clamped to `against` first, and the emptiness test runs on the clamped edges.
// Example: {0, 0, 5, 5} against {10, 10, 20, 20} becomes {10, 10, 5, 5}; right 5 is below
// against->left 10, so the box becomes EMPTY_BOX.
void Box::Clip(const Box * against) {
  if (!against) return;
  if (left < against->left) left = against->left;
  if (top < against->top) top = against->top;
  if (right > against->right) right = against->right;
  if (bottom > against->bottom) bottom = against->bottom;
  if (left > against->right || top > against->bottom || right < against->left || bottom < against->top)
    *this = EMPTY_BOX;
}

// Each shifted edge is compared in 64 bits, and a clamped edge is mapped back by subtracting the
// offset. Example: box {0, 0, 9, 9}, against {5, 0, 100, 100}, x = 2, y = 0: left + 2 = 2 is below
// 5, so left becomes 5 - 2 = 3, and the box {3, 0, 9, 9} moved by 2 starts at column 5.
void Box::ClipOffset(const Box * against, int x, int y) {
  if (!against) return;
  if ((int64)left + x < against->left) left = Wrap((int64)against->left - x);
  if ((int64)top + y < against->top) top = Wrap((int64)against->top - y);
  if ((int64)right + x > against->right) right = Wrap((int64)against->right - x);
  if ((int64)bottom + y > against->bottom) bottom = Wrap((int64)against->bottom - y);
  if ((int64)left + x > against->right || (int64)top + y > against->bottom || (int64)right + x < against->left ||
      (int64)bottom + y < against->top)
    *this = EMPTY_BOX;
}

// Point {9, 9} is inside the box {0, 0, 9, 9}; {10, 9} is not.
bool Box::IsPointInside(Point point) const {
  return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

// Example: {0, 0, 9, 9} and {9, 0, 20, 9} both contain column 9, yet 9 < 9 fails, so they answer
// false; {0, 0, 10, 9} and {9, 0, 20, 9} answer true.
bool Box::Overlap(const Box & box) const {
  return left < box.right && box.left < right && top < box.bottom && box.top < bottom;
}

// Example: (3, 4) gives distance 5 and angle atan2(4, 3), about 0.927 radians; atan2 answers
// angles from -pi to pi.
void PolarPoint::SetWorldPoint(const WorldPoint & point) {
  const Extended x = point.x, y = point.y;
  angle = (double)atan2l(y, x);
  distance = (double)sqrtl(x * x + y * y);
}

// Example: angle 0 with distance 5 gives (5, 0); a point set through SetWorldPoint comes back up
// to rounding.
WorldPoint PolarPoint::GetWorldPoint() const {
  const Extended a = angle, d = distance;
  return {(double)(cosl(a) * d), (double)(sinl(a) * d)};
}

/* ---- What the registry calls: structures by reference ---- */

static void Box_Clip(Box * self, const Box * against) { self->Clip(against); }
// These wrappers receive the structure as `self` and forward to its members; a null `against`
// reaches Clip and ClipOffset, which then return without change.
static void Box_ClipOffset(Box * self, const Box * against, int x, int y) { self->ClipOffset(against, x, y); }
/* A null point or box is no point or box: not inside, no overlap. */
static bool Box_IsPointInside(Box * self, const Point * point) { return point && self->IsPointInside(*point); }
static bool Box_Overlap(Box * self, const Box * box) { return box && self->Overlap(*box); }
// Setter and getter pairs for the width and height properties of BoxClass; a set moves only right
// or bottom.
static void Box_SetWidth(Box * self, int width) { self->SetWidth(width); }
static int Box_GetWidth(Box * self) { return self->Width(); }
static void Box_SetHeight(Box * self, int height) { self->SetHeight(height); }
static int Box_GetHeight(Box * self) { return self->Height(); }

// A null point leaves the polar point unchanged.
static void PolarPoint_SetWorldPoint(PolarPoint * self, const WorldPoint * point) {
  if (point) self->SetWorldPoint(*point);
}
// The getter writes into the caller's WorldPoint; with a null destination nothing is written.
static void PolarPoint_GetWorldPoint(PolarPoint * self, WorldPoint * point) {
  if (point) *point = self->GetWorldPoint();
}

/* ---- Declarations ---- */

namespace {

// Each declaration below ties a registered full name and the structClass category to its C++
// structure through Data, and Describe lists the members in declaration order with their
// registered type texts.
struct PointClass : RuntimeClass<PointClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Point", "", structClass, publicAccess};
  using Data = Point;
  static void Describe(ClassBuilder<PointClass> & c) {
    c.Member("x", "int", &Point::x);
    c.Member("y", "int", &Point::y);
  }
};

struct PointfClass : RuntimeClass<PointfClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Pointf", "", structClass, publicAccess};
  using Data = Pointf;
  static void Describe(ClassBuilder<PointfClass> & c) {
    c.Member("x", "float", &Pointf::x);
    c.Member("y", "float", &Pointf::y);
  }
};

struct SizeClass : RuntimeClass<SizeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Size", "", structClass, publicAccess};
  using Data = Size;
  static void Describe(ClassBuilder<SizeClass> & c) {
    c.Member("w", "zovra::sys::MinMaxValue", &Size::w);
    c.Member("h", "zovra::sys::MinMaxValue", &Size::h);
  }
};

// Besides the four stored edges, Box publishes width and height as properties computed from them,
// and four methods through the wrappers above.
struct BoxClass : RuntimeClass<BoxClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Box", "", structClass, publicAccess};
  using Data = Box;
  // One static reference per property, carrying its name and type text, handed to c.Property
  // together with its setter and getter.
  static inline PropertyRef<int, Box> width{"width", "int"};
  static inline PropertyRef<int, Box> height{"height", "int"};
  static void Describe(ClassBuilder<BoxClass> & c) {
    c.Member("left", "int", &Box::left);
    c.Member("top", "int", &Box::top);
    c.Member("right", "int", &Box::right);
    c.Member("bottom", "int", &Box::bottom);
    c.Property<Box_SetWidth, Box_GetWidth>(width);
    c.Property<Box_SetHeight, Box_GetHeight>(height);
    // The method texts show Box and Point arguments by value, while the wrappers receive pointers,
    // since struct values travel through the registry by reference.
    c.Method("void Clip(zovra::sys::Box against)", Box_Clip);
    c.Method("void ClipOffset(zovra::sys::Box against, int x, int y)", Box_ClipOffset);
    c.Method("bool IsPointInside(zovra::sys::Point point)", Box_IsPointInside);
    c.Method("bool Overlap(zovra::sys::Box box)", Box_Overlap);
  }
};

struct WorldPointClass : RuntimeClass<WorldPointClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::WorldPoint", "", structClass, publicAccess};
  using Data = WorldPoint;
  static void Describe(ClassBuilder<WorldPointClass> & c) {
    c.Member("x", "zovra::sys::NauticalMiles", &WorldPoint::x);
    c.Member("y", "zovra::sys::NauticalMiles", &WorldPoint::y);
  }
};

struct PolarPointClass : RuntimeClass<PolarPointClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::PolarPoint", "", structClass, publicAccess};
  using Data = PolarPoint;
  /* The conversion to and from a world point (a property without a name). */
  static inline StructPropertyRef<WorldPoint, PolarPoint> worldPoint{nullptr, "zovra::sys::WorldPoint"};
  static void Describe(ClassBuilder<PolarPointClass> & c) {
    c.Member("angle", "zovra::sys::Degrees", &PolarPoint::angle);
    c.Member("distance", "zovra::sys::NauticalMiles", &PolarPoint::distance);
    // The unnamed property pairs PolarPoint_SetWorldPoint with PolarPoint_GetWorldPoint, so the
    // registry can convert between the two structures.
    c.Property<PolarPoint_SetWorldPoint, PolarPoint_GetWorldPoint>(worldPoint);
  }
};

struct GeoPointClass : RuntimeClass<GeoPointClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::GeoPoint", "", structClass, publicAccess};
  using Data = GeoPoint;
  static void Describe(ClassBuilder<GeoPointClass> & c) {
    c.Member("lat", "zovra::sys::Degrees", &GeoPoint::lat);
    c.Member("lon", "zovra::sys::Degrees", &GeoPoint::lon);
  }
};

}  // namespace

// Every class is attempted even after a failure: each call sits left of `&& ok`, so it always runs
// and `ok` only remembers a refusal. If PointClass fails, the other six still register and the
// answer is false. Point comes before Box, and WorldPoint before PolarPoint, whose entries name
// them.
bool RegisterGeometryClasses(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<PointClass>(module) != nullptr;
  ok = RegisterRuntimeClass<PointfClass>(module) && ok;
  ok = RegisterRuntimeClass<SizeClass>(module) && ok;
  ok = RegisterRuntimeClass<BoxClass>(module) && ok;
  ok = RegisterRuntimeClass<WorldPointClass>(module) && ok;
  ok = RegisterRuntimeClass<PolarPointClass>(module) && ok;
  ok = RegisterRuntimeClass<GeoPointClass>(module) && ok;
  return ok;
}

}  // namespace zovra::sys
