/* The "Windows" skin's frame and caption painting. */
#include <cstring>

#include "graphics/surface.h"
#include "gui/core/control.h"
#include "gui/core/window.h"
#include "gui/skins/windowsSkin.h"

namespace zovra::gui::skins {

using namespace zovra::gfx;

namespace {

void Line(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetForeground(surface, OpaqueColor(color));
  Surface_DrawLine(surface, x1, y1, x2, y2);
}

void Outline(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetForeground(surface, OpaqueColor(color));
  Surface_Rectangle(surface, x1, y1, x2, y2);
}

// True only for a non-null bar that is not hidden and has been created.
bool ScrollBarShown(Instance * bar) { return bar && !Window::Flag(bar, WindowBits::hidden) && Created(bar); }

}  // namespace

// d follows the same thickness rule as i in WindowsSkin_UpdateNonClient, except that a sizable
// frame outside the normal state always gets 0. e is the bottom thickness, which is 4 on any
// sizable frame that is not minimized.
void WindowsSkin_ShowDecorations(Instance * self, Instance * captionFont, Instance * surface, const char * caption,
                                 bool active, bool) {
  auto * w = Window::Of(self);
  if (HasNativeFrame(self)) return;
  const uint32 border = (uint32)WindowBits::borderBits.Get(w->windowFlags);
  const bool contour = BorderBitsClass::contour.Get(border), fixed = BorderBitsClass::fixed.Get(border);
  const bool sizable = BorderBitsClass::sizable.Get(border), deep = BorderBitsClass::deep.Get(border);
  const bool bevel = BorderBitsClass::bevel.Get(border);
  const bool minimized = w->state == WindowState::minimized, normal = w->state == WindowState::normal;
  const bool merged = IsMergedWithMenuBar(self);
  const int W = w->size.w, H = w->size.h;

  int d;
  if (minimized)
    d = 3;
  else if (sizable)
    d = normal ? 4 : 0;
  else if (fixed)
    d = 3;
  else
    d = contour ? 1 : 0;
  const int e = sizable && !minimized ? 4 : d;

  // Inside a contour, the bevel starts below the caption. A contour, fixed, sizable, normal frame
  // gives d = 4, y0 = 24 and y1 = 4, so the bevel is H - 28 tall.
  if (deep || bevel) {
    int x0 = 0, y0 = 0, y1 = 0;
    if (contour) {
      x0 = d;
      y0 = fixed && !merged ? d + 20 : d;
      y1 = sizable && normal ? e : d;
    }
    Surface_Bevel(surface, deep && !bevel, x0, y0, W - 2 * x0, H - y1 - y0);
  }
  // A maximized sizable window skips the outer bevel and light outlines. The caption gradient
  // spans rows d to d+18, with a light line at d+19 unless the window is minimized.
  if (fixed && !merged) {
    if (w->state != WindowState::maximized || !sizable) {
      Surface_Bevel(surface, false, 0, 0, W, H);
      Outline(surface, 0xE5EAF5, 2, 2, W - 3, H - 3);
      if (sizable && normal) Outline(surface, 0xE5EAF5, 3, 3, W - 4, H - 4);
    }
    const ColorKey activeKeys[] = {
        {OpaqueColor(0xD3DAED), 0.0f}, {OpaqueColor(0xFFFFFF), 0.6f}, {OpaqueColor(0x9E9EA0), 1.0f}};
    const ColorKey inactiveKeys[] = {
        {OpaqueColor(0xE5EAF5), 0.0f}, {OpaqueColor(0xDCDCDC), 0.6f}, {OpaqueColor(0x787878), 1.0f}};
    Surface_Gradient(surface, active ? activeKeys : inactiveKeys, 3, 1.0f, GradientDirection::vertical, d, d, W - d - 1,
                     d + 18);
    if (!minimized) Line(surface, 0xE5EAF5, d, d + 19, W - d - 1, d + 19);
    if (caption) {
      const bool hasButtons =
          Window::Flag(self, WindowBits::hasMaximize) || Window::Flag(self, WindowBits::hasMinimize);
      // The text keeps r pixels free on the right for the buttons: 52 with minimize or maximize,
      // 18 otherwise. W = 300 and d = 4 leave 300 - 52 - 8 - 4 = 236.
      const int r = hasButtons ? 52 : 18;
      Surface_TextFont(surface, reinterpret_cast<Font>(captionFont));
      Surface_TextOpacity(surface, false);
      Surface_SetForeground(surface, OpaqueColor(active ? 0x000000 : 0x28323C));
      Surface_WriteTextDots(surface, Alignment::left, d + 4, d + 2, W - r - 2 * d - 4, caption, (int)strlen(caption));
    }
  }
  if (contour && !fixed) Outline(surface, 0x000000, 0, 0, W - 1, H - 1);
  // The 16×16 square between the two scroll bars is filled only when both bars are flagged,
  // created and not hidden.
  if (!minimized && Window::Flag(self, WindowBits::hasHorzScroll) && Window::Flag(self, WindowBits::hasVertScroll) &&
      ScrollBarShown(w->sbh) && ScrollBarShown(w->sbv)) {
    const int x = w->clientStart.x + w->clientSize.w, y = w->clientStart.y + w->clientSize.h;
    Surface_SetBackground(surface, OpaqueColor(0xE5EAF5)); /* areas fill with the background */
    Surface_Area(surface, x, y, x + 15, y + 15);
  }
}

}  // namespace zovra::gui::skins
