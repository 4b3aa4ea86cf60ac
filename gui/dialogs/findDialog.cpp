/* FindDialog's controls and its Find Next.
 *
 * While a check box has the focus, a typed character goes to the search box, so the operator can
 * tick an option and go on typing.
 */
#include "gui/dialogs/findDialog.h"

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/dialogControls.h"

namespace zovra::gui::dialogs {

namespace {

using controls::Button;
using controls::EditBox;
using controls::EditBoxFindResult;
using controls::Label;
using namespace parts;

FindDialog::Data * F(Instance * self) { return FindDialog::Of(self); }

// The box is only stored, never held or released; the property has no getter.
void SetEditBox(Instance * self, Instance * value) { F(self)->editBox = value; }

// A no-op before the search box exists; a null value empties the box.
void SetSearchString(Instance * self, const char * value) {
  if (F(self)->findWhat) EditBox::contents.Set(F(self)->findWhat, value ? value : "");
}
const char * GetSearchString(Instance * self) {
  return F(self)->findWhat ? EditBox::contents.Get(F(self)->findWhat) : nullptr;
}

void SetWholeWord(Instance * self, bool value) { parts::SetChecked(F(self)->wholeWordBox, value); }
bool GetWholeWord(Instance * self) { return Checked(F(self)->wholeWordBox); }
void SetMatchCase(Instance * self, bool value) { parts::SetChecked(F(self)->matchCaseBox, value); }
bool GetMatchCase(Instance * self) { return Checked(F(self)->matchCaseBox); }
// False checks Down rather than unchecking Up, so one of the two radio buttons is set either way;
// searchUp reads Up alone.
void SetSearchUp(Instance * self, bool value) {
  parts::SetChecked(value ? F(self)->upButton : F(self)->downButton, true);
}
bool GetSearchUp(Instance * self) { return Checked(F(self)->upButton); }

bool FindNextClicked(Instance * self, Instance *, int, int, uint32) {
  auto * d = F(self);
  // The text is taken as it stands when the button is pressed; the last EditBox_Find argument is
  // true when Up is not checked, so Down searches forward.
  const std::string text = BoxText(d->findWhat);
  EditBoxFindResult result = EditBoxFindResult::notFound;
  if (d->editBox)
    result = controls::EditBox_Find(d->editBox, text.c_str(), Checked(d->wholeWordBox), Checked(d->matchCaseBox),
                                    !Checked(d->upButton));
  // A match closes the dialog; with no target box or no match the dialog stays open after the
  // message, so Find Next can be pressed again.
  if (d->editBox && result != EditBoxFindResult::notFound) {
    if (d->findWhat) Window_Activate(d->findWhat);
    Window::Destroy(self, 0);
  } else {
    Report(self, "Find", Tr(self, "Search string not found."));
  }
  return true;
}

bool CancelClicked(Instance * self, Instance *, int, int, uint32) {
  if (F(self)->findWhat) Window_Activate(F(self)->findWhat);
  Window::Destroy(self, 0);
  return true;
}

bool FindDialog_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  auto * d = F(self);
  // Only characters typed without Alt, Ctrl or Shift are redirected, and only from the two check
  // boxes, not from the direction radio buttons.
  const bool plain = !(key & (KeyModifier::alt | KeyModifier::ctrl | KeyModifier::shift));
  Instance * active = Window::Of(self)->activeChild;
  if (ch && plain && d->findWhat && active && (active == d->wholeWordBox || active == d->matchCaseBox)) {
    Window_Activate(d->findWhat);
    // For a redirected key, the result of the search box's own handler is returned; any other key
    // returns true here.
    return Window::OnKeyHit(d->findWhat, key, ch);
  }
  return true;
}

}  // namespace

// Returns true only when all nine controls were made; each control is null-checked before it is
// set up, so one that fails to be made does not stop the rest.
bool FindDialog::Construct(Instance * self) {
  auto * d = F(self);
  Window::text.Set(self, Tr(self, "Find"));
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::fixed);
  Window::background.Set(self, 0xE5EAF5);
  Window::minClientSize.Set(self, Size{400, 112});

  d->findWhat =
      MakeControl(self, EditBox::_class, "Find what:", (Key)PredefinedKey::altN, {}, {100, 10, 100, -1}, {0, 20});
  d->findWhatLabel = MakeControl(self, Label::_class, nullptr, 0, {10, 10}, {}, {});
  if (d->findWhatLabel) Label::labeledWindow.Set(d->findWhatLabel, d->findWhat);
  d->wholeWordBox = MakeControl(self, Button::_class, "Whole word only", (Key)PredefinedKey::altW, {10, 40}, {}, {});
  if (d->wholeWordBox) Button::isCheckbox.Set(d->wholeWordBox, true);
  d->matchCaseBox = MakeControl(self, Button::_class, "Match case", (Key)PredefinedKey::altC, {10, 60}, {}, {});
  if (d->matchCaseBox) Button::isCheckbox.Set(d->matchCaseBox, true);
  d->directionLabel = MakeControl(self, Label::_class, "Direction", 0, {220, 35}, {}, {});
  d->upButton = MakeControl(self, Button::_class, "Up", (Key)PredefinedKey::altU, {220, 50}, {}, {});
  if (d->upButton) Button::isRadio.Set(d->upButton, true);
  d->downButton = MakeControl(self, Button::_class, "Down", (Key)PredefinedKey::altD, {220, 70}, {}, {});
  if (d->downButton) {
    Button::isRadio.Set(d->downButton, true);
    // Down starts checked, so a new dialog searches forward until Up is chosen.
    Button::checked.Set(d->downButton, true);
  }
  d->findNextButton =
      MakeControl(self, Button::_class, "Find Next", (Key)PredefinedKey::altF, {}, {-1, 10, 10, -1}, {80, 0});
  if (d->findNextButton) {
    // Find Next is the default button and repeats while held.
    Window::isDefault.Set(d->findNextButton, true);
    Button::keyRepeat.Set(d->findNextButton, true);
    Button::NotifyClicked.SetOn(d->findNextButton, FindNextClicked);
  }
  d->cancelButton = MakeControl(self, Button::_class, "Cancel", KeyCode::escape, {}, {-1, 45, 10, -1}, {80, 0});
  if (d->cancelButton) Button::NotifyClicked.SetOn(d->cancelButton, CancelClicked);
  return d->findWhat && d->findWhatLabel && d->wholeWordBox && d->matchCaseBox && d->directionLabel && d->upButton &&
         d->downButton && d->findNextButton && d->cancelButton;
}

// Releases the nine controls the constructor made; editBox is left alone because the dialog never
// held it.
void FindDialog::Destruct(Instance * self) {
  auto * d = F(self);
  for (Instance ** control : {&d->wholeWordBox, &d->matchCaseBox, &d->upButton, &d->downButton, &d->directionLabel,
                              &d->findNextButton, &d->cancelButton, &d->findWhat, &d->findWhatLabel})
    ReleaseHeld(*control);
}

void FindDialog::Describe(ClassBuilder<FindDialog> & c) {
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox);
  c.Member("wholeWordBox", "zovra::gui::controls::Button", &Data::wholeWordBox);
  c.Member("matchCaseBox", "zovra::gui::controls::Button", &Data::matchCaseBox);
  c.Member("upButton", "zovra::gui::controls::Button", &Data::upButton);
  c.Member("downButton", "zovra::gui::controls::Button", &Data::downButton);
  c.Member("directionLabel", "zovra::gui::controls::Label", &Data::directionLabel);
  c.Member("findNextButton", "zovra::gui::controls::Button", &Data::findNextButton);
  c.Member("cancelButton", "zovra::gui::controls::Button", &Data::cancelButton);
  c.Member("findWhat", "zovra::gui::controls::EditBox", &Data::findWhat);
  c.Member("findWhatLabel", "zovra::gui::controls::Label", &Data::findWhatLabel);
  // The key handler above replaces OnKeyHit; editBox is exposed as a write-only property.
  c.Override(Window::OnKeyHit, FindDialog_OnKeyHit);
  c.Property<SetEditBox, nullptr>(editBox);
  c.Property<SetSearchString, GetSearchString>(searchString);
  c.Property<SetWholeWord, GetWholeWord>(wholeWord);
  c.Property<SetMatchCase, GetMatchCase>(matchCase);
  c.Property<SetSearchUp, GetSearchUp>(searchUp);
}

bool RegisterFindDialogModule(Module * module) { return RegisterRuntimeClasses<FindDialog>(module); }

}  // namespace zovra::gui::dialogs
