/* Modal windows and the dialog and document commands. */
#include "gui/core/windowModal.h"

#include "gui/core/guiApplication.h"

namespace zovra::gui {

namespace {

/* Live means created and not yet destroyed: a window never created cannot end a loop. */
bool RunsOn(Instance * self) {
  return Window::State(self, StateFlags::created) && !Window::State(self, StateFlags::destroyed) && guiApp &&
         GuiApplication::Of(guiApp)->interfaceDriver;
}

/* The application's passes without its Cycle and without the root windows' display mutexes. */
void RunLoop(Instance * self) {
  while (RunsOn(self)) {
    GuiApplication::UpdateDisplay(guiApp);
    if (!GuiApplication::ProcessInput(guiApp, false)) GuiApplication::Wait(guiApp);
  }
}

}  // namespace

int64 Window_Modal(Instance * self) {
  Window::isModal.Set(self, true);
  /* Held across Create: a failed creation of a window nobody holds would otherwise delete it
     inside Create, before this reference could be taken. */
  eInstance_IncRef(self);
  if (!Window::Create(self)) {
    eInstance_DecRef(self);
    return (int64)DialogResult::cancel;
  }
  RunLoop(self);
  return Window_DoModalEnd(self);
}

int64 Window_DoModal(Instance * self) {
  Window_DoModalStart(self);
  RunLoop(self);
  return Window_DoModalEnd(self);
}

void Window_DoModalStart(Instance * self) {
  Window::isModal.Set(self, true);
  eInstance_IncRef(self);
}

bool Window_DoModalLoop(Instance * self) { return RunsOn(self); }

int64 Window_DoModalEnd(Instance * self) {
  int64 result = Window::Of(self)->returnCode;
  eInstance_DecRef(self);
  return result;
}

bool Window_ButtonCloseDialog(Instance * self, Instance * button, int, int, uint32) {
  Window::Destroy(self, button ? Window::Of(button)->id : 0);
  return true;
}

}  // namespace zovra::gui
