/* A dialog runner installed for a scope, and the one before it back at the end of it.
 *
 * A test answers for the operator of a modal dialog through RunDialog's hook; the patch puts the
 * runner it replaced back whatever way the test leaves, so no answer outlives its test.
 *
 *   testkit::DialogRunnerPatch answer(CancelDialog);
 */
#pragma once

#include "gui/core/dialogRunner.h"

namespace testkit {

class DialogRunnerPatch {
 public:
  explicit DialogRunnerPatch(zovra::gui::DialogRunner runner) : previous(zovra::gui::SetDialogRunner(runner)) {}
  ~DialogRunnerPatch() { zovra::gui::SetDialogRunner(previous); }
  DialogRunnerPatch(const DialogRunnerPatch &) = delete;
  DialogRunnerPatch & operator=(const DialogRunnerPatch &) = delete;

 private:
  zovra::gui::DialogRunner previous;
};

}  // namespace testkit
