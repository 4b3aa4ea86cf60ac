/* Extent operations. Edges are compared as 64-bit numbers wherever a difference is taken, so
 * boxes at the ends of the 32-bit range behave as any other.
 */
#include "graphics/extent.h"

#include <algorithm>

#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::gui {

// Edges are inclusive: a box with right equal to left is one column wide. Only right < left (or
// bottom < top) is empty, e.g. {5, 0, 4, 0}.
static bool IsEmpty(const Box & b) { return b.right < b.left || b.bottom < b.top; }
static bool Contains(const Box & outer, const Box & inner) {
  return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
         outer.bottom >= inner.bottom;
}
// A difference of -1 means the boxes touch: one ends at 9 and the next starts at 10. A difference
// of 0 or 1 means they overlap by one line.
static bool Adjacent(int64 difference) { return difference >= -1 && difference <= 1; }

static BoxItem * First(const Extent & e) { return static_cast<BoxItem *>(e.first); }
static BoxItem * Next(const BoxItem * item) { return static_cast<BoxItem *>(item->next); }

// Appends the box as it is; nothing is merged, clipped or tested for emptiness. Nothing is added
// when BoxItemClass is not registered.
void Extent::AddBox(const Box & box) {
  /* A failed allocation adds nothing: the allocator reports it. */
  auto * item =
      reinterpret_cast<BoxItem *>(BoxItemClass::_class ? zovra::com::eInstance_New(BoxItemClass::_class) : nullptr);
  if (!item) return;
  item->box = box;
  Add(item);
}

void Extent::Empty() { Free(nullptr); }

// Empty runs first, so copying an extent onto itself leaves it empty.
void Extent::Copy(const Extent & source) {
  Empty();
  for (BoxItem * item = First(source); item; item = Next(item)) AddBox(item->box);
}

void Extent::Offset(int x, int y) {
  for (BoxItem * item = First(*this); item; item = Next(item)) {
    item->box.left += x;
    item->box.right += x;
    item->box.top += y;
    item->box.bottom += y;
  }
}

// Clips each box to `box`. {0,0,10,10} against {5,5,20,20} becomes {5,5,10,10}. Against a box with
// left 11, the left edge becomes 11, which is past the right edge of 10, so the box is deleted.
// next is read before Delete unlinks the item.
void Extent::IntersectBox(const Box & box) {
  for (BoxItem *item = First(*this), *next; item; item = next) {
    next = Next(item);
    Box & b = item->box;
    b.left = std::max(b.left, box.left);
    b.top = std::max(b.top, box.top);
    b.right = std::min(b.right, box.right);
    b.bottom = std::min(b.bottom, box.bottom);
    if (IsEmpty(b)) Delete(item);
  }
}

// The boxes are moved into temp and rebuilt here; temp must be another extent and is left empty.
// Cutting {3,3,5,5} from {0,0,10,10} gives {0,0,10,2} above, {0,6,10,10} below, and {0,3,2,5} and
// {6,3,10,5} beside it in rows 3 to 5.
void Extent::ExcludeBox(const Box & box, Extent & temp) {
  temp.Copy(*this);
  Empty();
  for (BoxItem * item = First(temp); item; item = Next(item)) {
    const Box & b = item->box;
    /* Strict: a box that shares only its edge row or column with `box` stays whole. */
    if (b.left >= box.right || b.right <= box.left || b.top >= box.bottom || b.bottom <= box.top) {
      AddBox(b);
      continue;
    }
    /* Each condition also keeps box's edge +-1 from overflowing. */
    if (b.top < box.top) AddBox({b.left, b.top, b.right, std::min(box.top - 1, b.bottom)});
    if (b.bottom > box.bottom && b.top <= box.bottom)
      AddBox({b.left, std::max(box.bottom + 1, b.top), b.right, b.bottom});
    // The side strips exist only where the rows of b and box overlap, and span just those rows.
    if (b.bottom >= box.top && b.top <= box.bottom) {
      const int top = std::max(b.top, box.top), bottom = std::min(b.bottom, box.bottom);
      if (b.left < box.left && b.right >= box.left) AddBox({b.left, top, std::min(box.left - 1, b.right), bottom});
      if (b.right > box.right && b.left <= box.right) AddBox({std::max(box.right + 1, b.left), top, b.right, bottom});
    }
  }
  temp.Empty();
}

void Extent::Exclusion(const Extent & b, Extent & temp) {
  // Removes each box of b in turn, with temp reused as scratch by every ExcludeBox.
  for (BoxItem * item = First(b); item; item = Next(item)) ExcludeBox(item->box, temp);
}

/* Widens a box of the extent to take in `box` when they are of the same rows (columns) and
   touch or overlap by one line. A box is widened only toward the side `box` lies on: widening a
   one-pixel box toward the other side would empty it. */
static bool MergeInto(Extent & e, const Box & box) {
  for (BoxItem * item = First(e); item; item = Next(item)) {
    Box & c = item->box;
    // For c {10,0,20,5} and box {0,0,9,5}, box.right - c.left is -1, so c becomes {0,0,20,5}. Only
    // the first matching box is widened, and the widened box is not merged again.
    if (c.top == box.top && c.bottom == box.bottom) {
      if (box.left < c.left && Adjacent((int64)box.right - c.left)) {
        c.left = box.left;
        return true;
      }
      if (box.right > c.right && Adjacent((int64)box.left - c.right)) {
        c.right = box.right;
        return true;
      }
    } else if (c.left == box.left && c.right == box.right) {
      if (box.top < c.top && Adjacent((int64)box.bottom - c.top)) {
        c.top = box.top;
        return true;
      }
      if (box.bottom > c.bottom && Adjacent((int64)box.top - c.bottom)) {
        c.bottom = box.bottom;
        return true;
      }
    }
  }
  return false;
}

// A box already covered changes nothing. Boxes it covers are deleted, and the rest have its area
// cut out, so the boxes stay disjoint before it is merged or added.
void Extent::UnionBox(const Box & box, Extent & temp) {
  for (BoxItem * item = First(*this); item; item = Next(item))
    if (Contains(item->box, box)) return;
  for (BoxItem *item = First(*this), *next; item; item = next) {
    next = Next(item);
    if (Contains(box, item->box)) Delete(item);
  }
  ExcludeBox(box, temp);
  if (IsEmpty(box)) return;
  if (!MergeInto(*this, box)) AddBox(box);
}

void Extent::Union(const Extent & b, Extent & temp) {
  for (BoxItem * item = First(b); item; item = Next(item)) UnionBox(item->box, temp);
}

// temp keeps the original boxes. Each box of b clips a fresh copy in temp2, which is united into
// this. With {0,0,10,10} against {5,5,15,15} and {-5,-5,2,2}, the result is {5,5,10,10} and
// {0,0,2,2}. All three temps end empty.
void Extent::Intersection(const Extent & b, Extent & temp, Extent & temp2, Extent & temp3) {
  temp.Copy(*this);
  Empty();
  for (BoxItem * item = First(b); item; item = Next(item)) {
    temp2.Copy(temp);
    temp2.IntersectBox(item->box);
    Union(temp2, temp3);
    temp2.Empty();
  }
  temp.Empty();
}

/* ---- Registration ---- */

static void Extent_AddBox(Extent * e, const Box * box) { e->AddBox(*box); }
// The registered methods take boxes and extents by pointer; these wrappers pass them to the
// members as references.
static void Extent_Empty(Extent * e) { e->Empty(); }
static void Extent_Copy(Extent * e, const Extent * source) { e->Copy(*source); }
static void Extent_Offset(Extent * e, int x, int y) { e->Offset(x, y); }
static void Extent_IntersectBox(Extent * e, const Box * box) { e->IntersectBox(*box); }
static void Extent_ExcludeBox(Extent * e, const Box * box, Extent * temp) { e->ExcludeBox(*box, *temp); }
static void Extent_Exclusion(Extent * e, const Extent * b, Extent * temp) { e->Exclusion(*b, *temp); }
static void Extent_UnionBox(Extent * e, const Box * box, Extent * temp) { e->UnionBox(*box, *temp); }
static void Extent_Union(Extent * e, const Extent * b, Extent * temp) { e->Union(*b, *temp); }
static void Extent_Intersection(Extent * e, const Extent * b, Extent * temp, Extent * temp2, Extent * temp3) {
  e->Intersection(*b, *temp, *temp2, *temp3);
}

// Exposes only the box of each item; the list links come from its base.
void BoxItemClass::Describe(ClassBuilder<BoxItemClass> & c) { c.Member("box", "zovra::sys::Box", &Data::box); }

void ExtentClass::Describe(ClassBuilder<ExtentClass> & c) {
  c.Method("void AddBox(zovra::sys::Box box)", Extent_AddBox);
  c.Method("void Empty(void)", Extent_Empty);
  c.Method("void Copy(zovra::gui::Extent source)", Extent_Copy);
  c.Method("void Offset(int x, int y)", Extent_Offset);
  c.Method("void IntersectBox(zovra::sys::Box box)", Extent_IntersectBox);
  c.Method("void ExcludeBox(zovra::sys::Box box, zovra::gui::Extent temp)", Extent_ExcludeBox);
  c.Method("void Exclusion(zovra::gui::Extent b, zovra::gui::Extent temp)", Extent_Exclusion);
  c.Method("void UnionBox(zovra::sys::Box box, zovra::gui::Extent temp)", Extent_UnionBox);
  c.Method("void Union(zovra::gui::Extent b, zovra::gui::Extent temp)", Extent_Union);
  c.Method(
      "void Intersection(zovra::gui::Extent b, zovra::gui::Extent temp, zovra::gui::Extent temp2, "
      "zovra::gui::Extent temp3)",
      Extent_Intersection);
}

bool RegisterExtentClasses(Module * module) {
  /* Their bases, Item and OldList, come with the list module, later in the runtime's load. */
  return zovra::com::RegisterRuntimeClasses<BoxItemClass, ExtentClass>(module);
}

}  // namespace zovra::gui
