/* Geometry: points, sizes and boxes, and points in the world.
 *
 * Small structures (struct classes) passed by value in C++ and by reference through the
 * registry. `Point`, `Size` and `Box` are in nearly every drawing and window call; a `Box` has
 * inclusive edges, so the box from 0 to 9 is 10 wide. Clipping leaves the empty box
 * {INT_MAX, INT_MAX, INT_MIN, INT_MIN} when nothing is left. Edges are signed 32-bit; sums of an
 * edge and an offset are compared without overflow, and edges computed from them keep the low 32
 * bits.
 *
 * `WorldPoint`, `PolarPoint` and `GeoPoint` hold units (units.h): a polar point's angle is in
 * radians and its distance in meters, whatever unit they are shown in. A polar point converts
 * to and from a world point.
 *
 * Being registered, their values print, parse, compare and serialise through the standard
 * methods of struct classes.
 */
#pragma once

#include <cstdint>

#include "object/form/runtime.h"
#include "object/types/units.h"

namespace zovra::sys {

struct Point {
  int32_t x, y;
};

struct Pointf {
  float x, y;
};

struct Size {
  MinMaxValue w, h;
};

struct Box {
  int32_t left, top, right, bottom; /* every edge inside the box */

  int Width() const;
  int Height() const;
  /* right (bottom) becomes left + width - 1 (top + height - 1). */
  void SetWidth(int width);
  void SetHeight(int height);

  /* Pulls each edge inside `against`; the box becomes the empty box when nothing of it is left.
     Nothing happens for a null `against`. */
  void Clip(const Box * against);
  /* The same for this box moved by (x, y), with the result kept in the box's own coordinates.
     Nothing happens for a null `against`. */
  void ClipOffset(const Box * against, int x, int y);
  /* Edges included. */
  bool IsPointInside(Point point) const;
  /* Strict: boxes that only share an edge column or row do not overlap. */
  bool Overlap(const Box & box) const;
};

/* The box clipping leaves when nothing is left. */
constexpr Box EMPTY_BOX = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

struct WorldPoint {
  NauticalMiles x, y;
};

struct PolarPoint {
  Degrees angle;          /* radians, counter-clockwise from the x axis */
  NauticalMiles distance; /* meters */

  /* angle = atan2(y, x), distance = sqrt(x * x + y * y). */
  void SetWorldPoint(const WorldPoint & point);
  /* x = cos(angle) * distance, y = sin(angle) * distance. */
  WorldPoint GetWorldPoint() const;
};

struct GeoPoint {
  Degrees lat, lon;
};

/* Registers the structures above into `module`; their unit classes are registered first
   (RegisterUnitsModule does both, in that order). False when the registry refused a class or an
   entry. */
bool RegisterGeometryClasses(zovra::com::Module * module);

}  // namespace zovra::sys
