/* WindowList's controls, its listing and its answer. */
#include "gui/dialogs/windowList.h"

#include "gui/controls/button.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/dialogControls.h"

namespace zovra::gui::dialogs {

namespace {

using controls::Button;
using controls::Label;
using controls::ListBox;
using namespace parts;

// OK's centre sits 45 pixels left of the middle and Cancel's 45 pixels right, so the two 80-pixel
// buttons stand 90 - 80 = 10 pixels apart.
constexpr int buttonWidth = 80;
constexpr int buttonCentreOffset = 45;
constexpr int buttonBottom = 10;

WindowList::Data * W(Instance * self) { return WindowList::Of(self); }

/* A button centred `offset` pixels off the middle, `buttonBottom` above the bottom edge. */
Instance * MakeButton(Instance * self, const char * text, Key hotKey, int offset) {
  Instance * button = MakeControl(self, Button::_class, text, hotKey, {}, {}, {buttonWidth, 0});
  // A null here leaves the member null, and the final check in Construct then reports the failure.
  if (!button) return nullptr;
  Anchor anchor{};
  anchor.horz = {AnchorValueType::none, {offset}};
  anchor.bottom = {AnchorValueType::offset, {buttonBottom}};
  Window::anchor.Set(button, anchor);
  return button;
}

/* The current row's tag is the window it lists (0 without a current row). */
bool OkClicked(Instance * self, Instance *, int, int, uint32) {
  Instance * list = W(self)->list;
  // Destroy makes the tag the dialog's result, so without a list the answer is 0, the same as
  // Cancel's.
  Window::Destroy(self, list ? ListBox::GetTag(list) : 0);
  return true;
}

/* Answers false: the dialog is gone, nothing more of the click is for it. */
bool ListDoubleClicked(Instance * self, Instance *, int x, int y, uint32 mods) {
  Instance * ok = W(self)->ok;
  // The double click goes through OK's click notification, which the constructor set to OkClicked,
  // so the answer is made just as for a press of OK.
  if (ok) Button::NotifyClicked.Through(ok, self, ok, x, y, mods);
  return false;
}

bool WindowList_OnCreate(Instance * self) {
  // The listing waits for creation, when the master is known; with no master or no list the box
  // stays empty.
  Instance * master = Window::Of(self)->master;
  if (master && W(self)->list) controls::Window_FillWindowListBox(master, W(self)->list);
  return true;
}

}  // namespace

bool WindowList::Construct(Instance * self) {
  auto * d = W(self);
  Window::minClientSize.Set(self, Size{300, 300});
  Window::text.Set(self, Tr(self, "Windows"));
  Window::tabCycle.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::sizable);
  Window::hasClose.Set(self, true);
  Window::background.Set(self, 0xE5EAF5);

  // OK is the default button, left of centre; a failed button gets no settings.
  d->ok = MakeButton(self, "OK", 0, -buttonCentreOffset);
  if (d->ok) {
    Window::isDefault.Set(d->ok, true);
    Button::NotifyClicked.SetOn(d->ok, OkClicked);
  }
  // Cancel carries Escape as its hot key and closes the dialog through Window_ButtonCloseDialog,
  // so the result stays 0.
  d->cancel = MakeButton(self, "Cancel", KeyCode::escape, buttonCentreOffset);
  if (d->cancel) Button::NotifyClicked.SetOn(d->cancel, Window_ButtonCloseDialog);
  d->list = MakeControl(self, ListBox::_class, "Select a Window to Activate...", (Key)PredefinedKey::altW, {},
                        {10, 30, 10, 40}, {});
  if (d->list) {
    Window::borderStyle.Set(d->list, BorderStyle::deep);
    ListBox::NotifyDoubleClick.SetOn(d->list, ListDoubleClicked);
  }
  d->label = MakeControl(self, Label::_class, nullptr, 0, {10, 10}, {}, {});
  // The label has no text of its own and is tied to the list.
  if (d->label) Label::labeledWindow.Set(d->label, d->list);
  // Construct succeeds only when all four controls exist; any that were made stay in Data, where
  // Destruct releases them.
  return d->ok && d->cancel && d->list && d->label;
}

void WindowList::Destruct(Instance * self) {
  auto * d = W(self);
  // Each of the four held controls is released through its member's address.
  for (Instance ** control : {&d->ok, &d->cancel, &d->list, &d->label}) ReleaseHeld(*control);
}

void WindowList::Describe(ClassBuilder<WindowList> & c) {
  c.Member("ok", "zovra::gui::controls::Button", &Data::ok);
  c.Member("cancel", "zovra::gui::controls::Button", &Data::cancel);
  c.Member("list", "zovra::gui::controls::ListBox", &Data::list);
  c.Member("label", "zovra::gui::controls::Label", &Data::label);
  // OnCreate fills the list once the dialog is created.
  c.Override(Window::OnCreate, WindowList_OnCreate);
}

namespace {

/* The window core's Windows... command (gui/core/windowControls.h). */
Instance * NewWindowList() { return WindowList::_class ? WindowList::New() : nullptr; }

// The table the window core calls through to open this dialog.
constexpr WindowListCalls windowListCalls{NewWindowList};

}  // namespace

bool RegisterWindowListModule(Module * module) {
  // The hook is set before the class is registered; until then NewWindowList answers null, because
  // _class is still unset.
  windowControls.windowLists = &windowListCalls;
  return RegisterRuntimeClasses<WindowList>(module);
}

}  // namespace zovra::gui::dialogs
