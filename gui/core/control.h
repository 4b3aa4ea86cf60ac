/* What a control, a skin or an interface driver asks of the window core.
 *
 * The window's record, slots, properties and its public calls (Create, Destroy, Capture,
 * ReleaseCapture, the mouse range, ExternalActivate and ExternalPosition) are in window.h; the
 * decoration and bar hooks a skin or a bar fills are slots there too (SetWindowArea,
 * GetDecorationsSize, ShowDecorations, IsMouseMoving, IsMouseResizing, UpdateNonClient). Timers
 * are timer.h's. This header adds the core's calls a control makes from its own code: invalidation,
 * the caret, surfaces, the system menu; and the few an interface driver makes when the system
 * asks for a repaint or a caption. Everything else the window's own files share stays in
 * windowInternal.h, which nothing outside gui/core includes.
 */
#pragma once

#include <cstdarg>
#include <cstddef>
#include <type_traits>

#include "gui/core/timer.h"
#include "gui/core/window.h"

namespace zovra::gui {

/* Invalidation (windowInvalidation.cpp): `box` in client coordinates, null for the whole window;
   Window_Scroll records a scroll of the client area for the next repaint to copy, or invalidates
   it; Window_UpdateDecorations invalidates the strips around the client area. */
void Window_Update(Instance * self, const Box * box);
void Window_Scroll(Instance * self, int x, int y);
void Window_UpdateDecorations(Instance * self);

/* The caret (windowCaret.cpp): Window_UpdateCaret shows, moves or, with `erase`, erases the caret
   of the caret owner; the one-argument form neither forces nor erases. Window_SetCaret gives a
   window its caret position and height (0: none). */
void Window_UpdateCaret(Instance * self);
void Window_UpdateCaret(Instance * self, bool forceUpdate, bool erase);
void Window_SetCaret(Instance * self, int x, int y, int size);

/* Surfaces to draw on outside OnRedraw (windowPaint.cpp), `box` in window coordinates (null: all):
   the client area's and the whole window's. */
Instance * Window_GetClientSurface(Instance * self, const Box * box);
Instance * Window_GetWindowSurface(Instance * self, const Box * box);

/* Window calls a control makes on itself or on a window it names (windowControlCalls.cpp):
   Window_Activate activates the window and its parents (false when one vetoed);
   Window_ApplySize asks for the window's requested size again, so that OnResizing redoes an
   automatic size; Window_AddResource takes a reference on a BitmapResource or FontResource and
   loads it on the window's display system (and with its graphics from then on),
   Window_RemoveResource unloads it and lets it go. */
bool Window_Activate(Instance * self);
void Window_ApplySize(Instance * self);
void Window_AddResource(Instance * self, Instance * resource);
void Window_RemoveResource(Instance * self, Instance * resource);
/* Takes the focus from the window (its parent keeps no active child); false when one vetoed. */
bool Window_Deactivate(Instance * self);

/* Length of `text` (`length` bytes) cut to `limit` bytes without splitting a UTF-8 character
   (windowCaptionFormat.cpp). */
size_t CutOnCharacter(const char * text, size_t length, size_t limit);

/* A printf text of at most `limit` bytes of whole UTF-8 characters into `buffer`, which holds
   formattedTextLimit + 4 bytes; a null format gives the empty text (windowCaptionFormat.cpp). */
constexpr size_t formattedTextLimit = 1024;
__attribute__((format(printf, 2, 0))) void FormatOnCharacter(char * buffer, const char * format, va_list args);

/* A window's life, as code holding it across a notice asks of it. Live: created and not being
   destroyed. Destroyed: null, or destroyed or being destroyed. A window set up but not created yet
   is neither (it may still be created). Created: its creation has run (it stays so while it is
   destroyed). */
inline bool Created(Instance * window) { return Window::State(window, StateFlags::created); }
inline bool Live(Instance * window) {
  return window && Window::State(window, StateFlags::created) && !Window::State(window, StateFlags::destroyed);
}
inline bool Destroyed(Instance * window) { return !window || Window::State(window, StateFlags::destroyed); }

/* A control's notice to its master: the slot's body in the control's own table runs on the
   master, the control first among its arguments (a notice that names no control, such as the
   master's own NotifyModified, gets the arguments alone). Without a master nobody refuses: a bool
   notice answers true, any other the result's zero. */
template <typename Slot, typename... Args>
auto NotifyMaster(const Slot & slot, Instance * self, Args... args) {
  Instance * master = Window::Of(self)->master;
  constexpr bool namesControl = requires { slot.Through(self, master, self, args...); };
  auto call = [&] {
    if constexpr (namesControl)
      return slot.Through(self, master, self, args...);
    else
      return slot.Through(self, master, args...);
  };
  using Result = decltype(call());
  if (!master) {
    if constexpr (std::is_same_v<Result, bool>)
      return true;
    else if constexpr (!std::is_void_v<Result>)
      return Result{};
    else
      return;
  }
  return call();
}

/* Pops up the system menu at the desktop point (x, y) (windowSysMenu.cpp). */
void Window_ShowSysMenu(Instance * self, int x, int y);

/* For the interface drivers. A system paint request of a root (`box` in display coordinates) and
   an invalidation repainted at once from a system move or resize loop (`region` in client
   coordinates, null: all) (windowExpose.cpp); the caption shown for the window: at most
   captionBufferSize - 1 bytes of whole UTF-8 characters and a NUL into `buffer`
   (windowCaption.cpp). */
void Window_HandleExpose(Instance * self, const Box & box);
void Window_RepaintNow(Instance * self, const Box * region);
constexpr size_t captionBufferSize = 2048;
void Window_GetCaptionText(Instance * self, char * buffer);

}  // namespace zovra::gui
