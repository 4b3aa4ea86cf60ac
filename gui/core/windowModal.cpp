/* Modal windows and the dialog and document commands. */
#include "gui/core/windowModal.h"

namespace zovra::gui {

bool Window_ButtonCloseDialog(Instance * self, Instance * button, int, int, uint32) {
  Window::Destroy(self, button ? Window::Of(button)->id : 0);
  return true;
}

}  // namespace zovra::gui
