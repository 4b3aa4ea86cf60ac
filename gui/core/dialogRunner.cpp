/* The installed dialog runner. */
#include "gui/core/dialogRunner.h"

#include "gui/core/windowModal.h"

namespace zovra::gui {

namespace {

DialogRunner installed; /* null: the modal run */

}  // namespace

int64 RunDialog(Instance * dialog) { return installed ? installed(dialog) : Window_Modal(dialog); }

DialogRunner SetDialogRunner(DialogRunner runner) {
  DialogRunner old = installed;
  installed = runner;
  return old;
}

}  // namespace zovra::gui
