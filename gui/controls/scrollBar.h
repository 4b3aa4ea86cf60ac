/* ScrollBar: an integer position inside a range that follows how much of a content is seen and
 * how much there is in all, shown as two arrow buttons and a thumb button over a track.
 *
 * Every change of the position goes through Action, which recomputes the range and the thumb's
 * length, clamps the position, places the thumb and tells the master through NotifyScrolling. The
 * arrows step by `lineStep`, a press in the track pages by `pageStep` towards the pointer, both
 * repeating while held (first after 0.5 s, then every 0.1 s), and the thumb is dragged; keys and
 * the wheel step too. A window's own bars (`sbh`, `sbv`) are made by the window core and marked
 * `windowOwned`.
 */
#pragma once

#include "gui/core/commonControl.h"
#include "gui/core/scrollBarAction.h"

namespace zovra::gui::controls {

#define ZOVRA_SCROLL_DIRECTIONS(X) \
  X(horizontal, 0)                 \
  X(vertical, 1)
enum class ScrollDirection : int { ZOVRA_SCROLL_DIRECTIONS(ZOVRA_ENUMERATOR) };

struct ScrollDirectionClass : RuntimeClass<ScrollDirectionClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ScrollDirection", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_SCROLL_DIRECTIONS(ZOVRA_ENUM_ENTRY)};
};

struct ScrollBarActionClass : RuntimeClass<ScrollBarActionClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ScrollBarAction", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_SCROLL_BAR_ACTIONS(ZOVRA_ENUM_ENTRY)};
};

#define ZOVRA_SCROLL_BAR_BITS(X) \
  X(vertical, "bool", 1, 0)      \
  X(snap, "bool", 1, 1)          \
  X(window, "bool", 1, 2) /* owned by a window's scrolling */

struct ScrollBarBits : RuntimeClass<ScrollBarBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ScrollBarBits", "", bitClass, publicAccess};
  ZOVRA_SCROLL_BAR_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_SCROLL_BAR_BITS(ZOVRA_BIT_FIELD_NAME)};
};

struct ScrollBar : RuntimeClass<ScrollBar> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ScrollBar", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    uint32 sbBits; /* ScrollBarBits */
    int lineStep;  /* arrows, arrow keys, a third of a wheel notch */
    int pageStep;  /* track clicks, page keys */
    int range;     /* positions 0 .. range - 1; total - seen + 1, at least 1 */
    int seen;      /* at least 1 */
    int total;
    Instance *downBtn, *upBtn, *thumb; /* Buttons, one reference each */
    int scrollPos;
    int mouseCoord;
    int thumbSize; /* pixels along the axis */
    int thumbOffset;
    Instance *delayTimer, *repeatTimer; /* one reference each */
    ScrollBarAction pressedAction;
    Point dragStart; /* where the thumb was grabbed */
    bool32 mouseInside;
  };

  /* ORDER ScrollBar slots: declared as a window's method, run on the bar's master. */
  static inline VirtualMethod<void(Instance *, Instance *, ScrollBarAction, int, uint32)> NotifyScrolling{
      "void zovra::gui::Window::NotifyScrolling(zovra::gui::controls::ScrollBar scrollBar, "
      "zovra::gui::controls::ScrollBarAction action, int position, zovra::gui::Key key)"};

  /* ORDER ScrollBar properties */
  static inline PropertyRef<ScrollDirection> direction{"direction", "zovra::gui::controls::ScrollDirection"};
  static inline PropertyRef<bool> windowOwned{"windowOwned", "bool"};
  static inline PropertyRef<bool> snap{"snap", "bool"};
  static inline PropertyRef<int> range{"range", "int"};
  static inline PropertyRef<int> seen{"seen", "int"};
  static inline PropertyRef<int> total{"total", "int"};
  static inline PropertyRef<int> lineStep{"lineStep", "int"};
  static inline PropertyRef<int> pageStep{"pageStep", "int"};
  static inline PropertyRef<int> thumbPosition{"thumbPosition", "int"};

  /* Performs `action`; true when the position changed. The master hears of every call. */
  static bool Action(Instance * self, ScrollBarAction action, int newPosition, uint32 key);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ScrollBar> & c);
};

/* What a window's layout uses: the seen (total) amount, then the range recomputed so that total
   never stays below seen, through Action(setRange); the watchers of `range` hear of it. */
void SBSetSeen(Instance * bar, int value);
void SBSetTotal(Instance * bar, int value);

bool RegisterScrollBarModule(Module * module);

}  // namespace zovra::gui::controls
