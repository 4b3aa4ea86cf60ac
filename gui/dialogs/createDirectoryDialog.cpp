/* CreateDirectoryDialog's controls and its OK. */
#include "gui/dialogs/createDirectoryDialog.h"

#include <cstring>

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/dialogControls.h"
#include "object/text/pathUtilities.h"
#include "system/directories.h"
#include "system/environment.h"
#include "system/fileOpen.h"
#include "system/pathForms.h"

namespace zovra::gui::dialogs {

namespace {

using controls::Button;
using controls::EditBox;
using controls::Label;
using namespace parts;
using zovra::sys::MAX_LOCATION;

CreateDirectoryDialog::Data * C(Instance * self) { return CreateDirectoryDialog::Of(self); }

/* The working directory joined with `value`, case fixed; a path that does not fit is refused and
   the value kept. */
void SetCurrentDirectory(Instance * self, const char * value) {
  char path[MAX_LOCATION];
  // The working directory is read into the buffer first, so a relative value is joined onto it.
  // When value is null or empty, no join is done and the working directory itself is stored.
  zovra::sys::GetWorkingDir(path, maxDirectory);
  if (value && *value && !zovra::sys::PathCat(path, value)) return;
  zovra::sys::FileFixCase(path);
  const size_t length = strlen(path);
  // A path of maxDirectory characters or more would not fit with its terminator, so the stored
  // directory is left unchanged. The copy below includes the terminator.
  if (length >= (size_t)maxDirectory) return;
  memcpy(C(self)->currentDirectory, path, length + 1);
}
const char * GetCurrentDirectory(Instance * self) { return C(self)->currentDirectory; }

/* The failure box; the dialog stays open. */
void Refuse(Instance * self, const char * contents) { Report(self, "Create Directory Error", Tr(self, contents)); }

// Returns true on every path. The dialog closes only when the directory was made, with the ok
// result; each refusal leaves the dialog open.
bool CreateClicked(Instance * self, Instance *, int, int, uint32) {
  const std::string name = BoxText(C(self)->nameBox);
  if (name.empty()) {
    Refuse(self, "Please enter a name.");
    return true;
  }
  char path[MAX_LOCATION];
  strcpy(path, C(self)->currentDirectory);
  const bool joined = zovra::sys::PathCat(path, name.c_str()) != nullptr;
  // Only the directory bit is tested. An existing file with this name passes this check and is
  // turned away by MakeDir below.
  if (joined && (zovra::sys::FileExists(path) & zovra::sys::FileAttrib::isDirectory)) {
    Refuse(self, "Directory already exists.");
    return true;
  }
  /* a name that cannot be joined or made (a file holds it, a character the system refuses)
     leaves the dialog open to be changed */
  if (!joined || !zovra::sys::MakeDir(path)) {
    Refuse(self, "Could not create the directory.");
    return true;
  }
  // The ok result tells the caller that the directory now exists at currentDirectory joined with
  // the name.
  Window::Destroy(self, (int64)DialogResult::ok);
  return true;
}

// Focusing the name box and selecting all of its text lets the first keystroke replace the "New
// Directory" default.
bool CreateDirectoryDialog_OnPostCreate(Instance * self) {
  if (Instance * box = C(self)->nameBox) {
    Window_Activate(box);
    controls::EditBox_SelectAll(box);
  }
  return true;
}

}  // namespace

bool CreateDirectoryDialog::Construct(Instance * self) {
  auto * d = C(self);
  Window::background.Set(self, 0xE5EAF5);
  Window::minClientSize.Set(self, Size{240, 100});
  Window::tabCycle.Set(self, true);
  Window::hasClose.Set(self, true);
  Window::text.Set(self, Tr(self, "Create Directory"));
  // A null value stores the working directory as the starting currentDirectory.
  SetCurrentDirectory(self, nullptr);

  d->okButton = MakeControl(self, Button::_class, "OK", 0, {70, 60}, {}, {60, 0});
  if (d->okButton) {
    Window::isDefault.Set(d->okButton, true);
    Button::NotifyClicked.SetOn(d->okButton, CreateClicked);
  }
  d->cancelButton = MakeControl(self, Button::_class, "Cancel", KeyCode::escape, {140, 60}, {}, {60, 0});
  if (d->cancelButton) Button::NotifyClicked.SetOn(d->cancelButton, Window_ButtonCloseDialog);
  // The {10, 30, 10, -1} anchors the box at the left and right with margins of 10.
  d->nameBox = MakeControl(self, EditBox::_class, "Name", (Key)PredefinedKey::altN, {}, {10, 30, 10, -1}, {250, 0});
  if (d->nameBox) {
    EditBox::textHorzScroll.Set(d->nameBox, true);
    EditBox::contents.Set(d->nameBox, Tr(self, "New Directory"));
  }
  d->nameLabel = MakeControl(self, Label::_class, nullptr, 0, {10, 10}, {}, {});
  if (d->nameLabel) Label::labeledWindow.Set(d->nameLabel, d->nameBox);
  // Every control is attempted even after one fails. Construction succeeds only if all four exist.
  return d->okButton && d->cancelButton && d->nameBox && d->nameLabel;
}

void CreateDirectoryDialog::Destruct(Instance * self) {
  auto * d = C(self);
  // Each held control is released through a pointer to its field.
  for (Instance ** control : {&d->okButton, &d->cancelButton, &d->nameBox, &d->nameLabel}) ReleaseHeld(*control);
}

void CreateDirectoryDialog::Describe(ClassBuilder<CreateDirectoryDialog> & c) {
  c.Override(Window::OnPostCreate, CreateDirectoryDialog_OnPostCreate);
  // Setting currentDirectory goes through SetCurrentDirectory, so the join, the case fix and the
  // length limit apply.
  c.Property<SetCurrentDirectory, GetCurrentDirectory>(currentDirectory);
}

}  // namespace zovra::gui::dialogs
