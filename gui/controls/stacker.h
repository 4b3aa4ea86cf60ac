/* Stacker: a container that lines its children up in one row or column, in the order they came,
 * with a gap between them and a margin at both ends. A `flipper` child turns the walk round: the
 * children after it stack from the far end, and with `flipSpring` the flipper stretches over the
 * space between the two groups. With `autoSize` the stacker fits its length to its content; with
 * `scrollable` content longer than the stacker scrolls by two arrow buttons at its ends.
 *
 * The stacking is done by setting each child's anchor; the window core places the children. The
 * stacker holds one reference on each stacked child and on each end button.
 */
#pragma once

#include "gui/controls/scrollBar.h"

namespace zovra::gui::controls {

#define ZOVRA_STACKER_BITS(X)    \
  X(reverse, "bool", 1, 0)       \
  X(scrollable, "bool", 1, 1)    \
  X(flipSpring, "bool", 1, 2)    \
  X(autoSize, "bool", 1, 3)      \
  X(endButtons, "bool", 1, 4)    \
  X(holdChildMonitoring, "bool", 1, 5)

struct StackerBits : RuntimeClass<StackerBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::StackerBits", "", bitClass, privateAccess};
  ZOVRA_STACKER_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_STACKER_BITS(ZOVRA_BIT_FIELD_NAME)};
};

struct Stacker : RuntimeClass<Stacker> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::Stacker", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    uint32 bits; /* StackerBits */
    ScrollDirection direction;
    int gap;
    int margin;
    Instance * controls;       /* Array of the stacked windows, in stacking order; one reference on each */
    Instance * flipper;        /* not held: it is one of `controls` */
    Instance * previousButton; /* RepButton at the start end, one reference */
    Instance * nextButton;     /* RepButton at the far end, one reference */
    bool32 autoSizing;         /* the stacker is resizing itself: no layout from that resize */
  };

  /* ORDER Stacker properties */
  static inline PropertyRef<ScrollDirection> direction{"direction", "zovra::gui::controls::ScrollDirection"};
  static inline PropertyRef<int> gap{"gap", "int"};
  static inline PropertyRef<bool> reverse{"reverse", "bool"};
  static inline PropertyRef<bool> scrollable{"scrollable", "bool"};
  static inline PropertyRef<Instance *> controls{"controls", "zovra::com::Array<zovra::gui::Window>"};
  static inline PropertyRef<Instance *> flipper{"flipper", "zovra::gui::Window"};
  static inline PropertyRef<bool> flipSpring{"flipSpring", "bool"};
  static inline PropertyRef<bool> autoSize{"autoSize", "bool"};
  static inline PropertyRef<int> margin{"margin", "int"};
  static inline PropertyRef<bool> endButtons{"endButtons", "bool"};

  static bool Bit(Instance * self, const BitField & bit) { return bit.Get(Of(self)->bits); }

  /* The stacked children in stacking order (borrowed; valid until the membership changes). */
  static int Count(Instance * self);
  static Instance * At(Instance * self, int index);

  /* Among the stacked client children that are created and visible (and of `filter` or derived
     from it, when given): the one after `current` in stacking order, or before it when
     `previous` differs from `reverse`, wrapping round; without `current` the first (or last). */
  static Instance * GetNextStackedItem(Instance * self, Instance * current, bool previous, Class * filter);
  /* Scrolls so that `control` is in view with 15 pixels to spare, centring it otherwise. */
  static void MakeControlVisible(Instance * self, Instance * control);
  /* Destroys the stacked children; each at most once, so a child that refuses to close stays. */
  static void DestroyChildren(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Stacker> & c);
};

bool RegisterStackerModule(Module * module);

}  // namespace zovra::gui::controls
