/* The default bodies of Window's slots that do more than answer true, and its text form. */
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"
#include "object/registry/designer.h"

namespace zovra::gui {

/* Without decorations the client area is the whole window; its start stays. */
void Window_SetWindowArea(Instance *, int *, int *, int * w, int * h, int * cw, int * ch) {
  if (cw && w) *cw = *w;
  if (ch && h) *ch = *h;
}

bool Window_IsMouseMoving(Instance *, int, int, int, int) { return false; }

bool Window_IsMouseResizing(Instance *, int, int, int, int, bool *, bool *, bool *, bool *) { return false; }

/* (x, y) in window coordinates. */
bool Window_IsInside(Instance * self, int x, int y) {
  const Box & area = Window::Of(self)->windowArea;
  return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

bool Window_IsOpaque(Instance * self) {
  return !Window::Flag(self, WindowBits::drawBehind) || (Window::Of(self)->background >> 24) == 255;
}

const char * Window_OnGetString(Class *, Instance * self, char *, void *, bool *) {
  if (!self) return "";
  if (self == zovra::com::GetActiveDesigner()) return "(Desktop)";
  const char * name = Window_GetName(self);
  return name ? name : "";
}

bool Window::Capture(Instance * self) {
  if (!guiApp || !InterfaceDriver()) return false;
  auto * app = GuiApplication::Of(guiApp);
  if (app->windowCaptured == self) return true;
  if (app->windowCaptured) return false;
  Interface::SetMouseCapture(InterfaceDriver(), Of(self)->rootWindow);
  app->windowCaptured = self;
  return true;
}

void Window::Flash(Instance * self) {
  if (InterfaceDriver()) Interface::FlashRootWindow(InterfaceDriver(), Of(self)->rootWindow);
}

void Window::FreeMouseRange(Instance *) {
  if (InterfaceDriver()) Interface::SetMouseRange(InterfaceDriver(), nullptr, nullptr);
}

}  // namespace zovra::gui
