/* The actions of a scroll bar: what a bar's NotifyScrolling and a window's OnHScroll and OnVScroll
 * are told. Defined below the controls, since the window core scrolls by them; ScrollBar
 * registers the enumeration (gui/controls/scrollBar.h).
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gui::controls {

/* ORDER ScrollBarAction: "up" is towards position 0, "down" towards the end. */
#define ZOVRA_SCROLL_BAR_ACTIONS(X) \
  X(none, 0)                        \
  X(up, 1)                          \
  X(down, 2)                        \
  X(pageDown, 3)                    \
  X(pageUp, 4)                      \
  X(setPosition, 5)                 \
  X(home, 6)                        \
  X(end, 7)                         \
  X(setRange, 8)                    \
  X(wheelUp, 9)                     \
  X(wheelDown, 10)
enum class ScrollBarAction : int { ZOVRA_SCROLL_BAR_ACTIONS(ZOVRA_ENUMERATOR) };

}  // namespace zovra::gui::controls
