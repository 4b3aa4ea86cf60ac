/* The input method's composition window, placed at the caret of the window that owns it and
 * drawn in that window's font. While a composition runs the window's key messages are held back
 * (the composition mark); the composed characters arrive as WM_CHAR.
 */
// clang-format off
#include <windows.h>
#include <imm.h>
// clang-format on

#include <cstring>

#include "graphics/graphicsResources.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Internal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::drivers {

namespace {

/* The caret's point in `window`'s system client area, a little inside the caret cell. */
POINT CaretPoint(Instance * window, Instance * owner) {
  auto * o = Window::Of(owner);
  auto * w = Window::Of(window);
  return POINT{o->caretPosition.x + o->absPosition.x - o->scroll.x - w->absPosition.x + 4,
               o->caretPosition.y + o->absPosition.y - o->scroll.y - w->absPosition.y + 2};
}

void SetCompositionFont(HWND hwnd, HIMC context, Instance * owner) {
  Instance * font = Window::font.Get(owner);
  if (!font) return;
  const auto * f = zovra::gfx::FontResource::Of(font);
  LOGFONTW logFont = {};
  HDC dc = GetDC(hwnd);
  const int pixelsPerInch = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(hwnd, dc);
  logFont.lfHeight = -(LONG)(f->size * pixelsPerInch / 72 + 0.5);
  const uint flags = (uint)f->flags;
  logFont.lfWeight = flags & 1 ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = flags & 2 ? TRUE : FALSE;
  logFont.lfUnderline = flags & 4 ? TRUE : FALSE;
  logFont.lfCharSet = DEFAULT_CHARSET;
  if (f->faceName) {
    uint16 * face = zovra::sys::UTF8toUTF16(f->faceName, nullptr);
    if (face) {
      size_t n = 0;
      while (n < LF_FACESIZE - 1 && face[n]) n++;
      memcpy(logFont.lfFaceName, face, n * sizeof(WCHAR));
      logFont.lfFaceName[n] = 0;
      eSystem_Delete(face);
    }
  }
  ImmSetCompositionFontW(context, &logFont);
}

}  // namespace

void PlaceComposition(HWND hwnd, Instance * window, bool setFont) {
  Instance * owner = guiApp ? GuiApplication::Of(guiApp)->caretOwner : nullptr;
  if (!owner) return;
  HIMC context = ImmGetContext(hwnd);
  if (!context) return;
  COMPOSITIONFORM form = {};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = CaretPoint(window, owner);
  ImmSetCompositionWindow(context, &form);
  ImmSetStatusWindowPos(context, &form.ptCurrentPos);
  if (setFont) SetCompositionFont(hwnd, context, owner);
  ImmReleaseContext(hwnd, context);
}

LRESULT Win32InputMethodMessage(HWND hwnd, Instance * window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IME_ENDCOMPOSITION) {
    Window::SetState(window, StateFlags::composing, false);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!guiApp || !GuiApplication::Of(guiApp)->caretOwner) return 0;
  Window::SetState(window, StateFlags::composing, true);
  DefWindowProcW(hwnd, message, wParam, lParam);
  PlaceComposition(hwnd, window, true);
  return 1;
}

}  // namespace zovra::gui::drivers
