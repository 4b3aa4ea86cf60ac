/* Extent: a region held as a list of inclusive boxes.
 *
 * Every painting decision is made with extents: what part of a window awaits redrawing, what is
 * visible, which back-buffer areas are stale, what a scroll exposed. An extent imposes nothing
 * on its boxes (they may overlap, touch or be empty); UnionBox keeps them few by skipping covered
 * boxes, dropping swallowed ones and widening a neighbour of the same rows or columns. Operations
 * that need working space take scratch extents from the caller, empty them before they return,
 * and so allocate only the boxes they add. No lock: the owner's (the root's display lock) applies.
 */
#pragma once

#include "object/types/geometry.h"
#include "object/containers/oldList.h"
#include "object/form/runtime.h"

namespace zovra::gui {

using zovra::sys::Box;

/* One box of an extent; a zero-filled block of the BoxItem class, freed with the allocator. */
struct BoxItem : zovra::sys::Item {
  Box box;
};

struct Extent : zovra::sys::OldList {
  void AddBox(const Box & box); /* appended unchanged */
  void Empty();
  void Copy(const Extent & source);
  void Offset(int x, int y);
  void IntersectBox(const Box & box);              /* boxes left empty are dropped */
  void ExcludeBox(const Box & box, Extent & temp); /* a box sharing only an edge line stays whole */
  void Exclusion(const Extent & b, Extent & temp); /* ExcludeBox of each box of b */
  void UnionBox(const Box & box, Extent & temp);
  void Union(const Extent & b, Extent & temp); /* UnionBox of each box of b */
  void Intersection(const Extent & b, Extent & temp, Extent & temp2, Extent & temp3);
};

struct BoxItemClass : RuntimeClass<BoxItemClass> {
  /* A heap record like the list item it extends. */
  static constexpr ClassDeclaration declaration{"zovra::gui::BoxItem", "zovra::sys::Item", noHeadClass, publicAccess};
  struct Data { /* behind the item's links, as in BoxItem */
    Box box;
  };
  static void Describe(ClassBuilder<BoxItemClass> & c);
};

struct ExtentClass : RuntimeClass<ExtentClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Extent", "zovra::sys::OldList", structClass, publicAccess};
  using Data = Extent;
  using BaseData = zovra::sys::OldList; /* it registers before the list module does */
  static void Describe(ClassBuilder<ExtentClass> & c);
};

/* Registers BoxItem and Extent (the window module's first classes). */
bool RegisterExtentClasses(Module * module);

}  // namespace zovra::gui
