/* GoToDialog's controls, its number reading and its Go To.
 *
 * The number is read in 64 bits and saturated, so any run of digits reads without overflow; one
 * past the int range is no line of any box.
 */
#include "gui/dialogs/goToDialog.h"

#include <cctype>
#include <climits>

#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/dialogControls.h"

namespace zovra::gui::dialogs {

// Skips leading white space, takes one optional sign, then decimal digits up to the first other
// character, so "12abc" reads 12 and "abc" reads 0. Returns false only when the value lies outside
// int, leaving *number at 0; null text reads as 0.
bool ReadLineNumber(const char * text, int * number) {
  *number = 0;
  if (!text) return true;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64 value = 0;
  for (; *text >= '0' && *text <= '9'; text++)
    if (value <= (int64)INT_MAX + 1) value = value * 10 + (*text - '0');
  if (negative) value = -value;
  // "2147483648" fails here, while "-2147483648" fits.
  if (value < INT_MIN || value > INT_MAX) return false;
  *number = (int)value;
  return true;
}

namespace {

using controls::Button;
using controls::EditBox;
using controls::Label;
using namespace parts;

GoToDialog::Data * G(Instance * self) { return GoToDialog::Of(self); }

// 0 empties the box rather than showing 0.
void SetLine(Instance * self, int value) {
  Instance * box = G(self)->lineBox;
  if (!box) return;
  if (value)
    controls::EditBox_Printf(box, "%d", value);
  else
    controls::EditBox_Clear(box);
}
// Returns the number kept by the last in-range Go To, not the box's current text.
int GetLine(Instance * self) { return G(self)->line; }

void SetEditBox(Instance * self, Instance * value) { G(self)->editBox = value; }
Instance * GetEditBox(Instance * self) { return G(self)->editBox; }

/* "Go To" stands disabled while the typed number is 0. */
void LineBoxUpdated(Instance * self, Instance * box) {
  int n = 0;
  const bool inRange = ReadLineNumber(BoxText(box).c_str(), &n);
  // An empty or zero box disables Go To; a number outside int leaves it enabled, so clicking
  // reports the failure.
  SetDisabled(G(self)->goToButton, inRange && n == 0);
}

bool GoToClicked(Instance * self, Instance *, int, int, uint32) {
  auto * d = G(self);
  int n = 0;
  // Typed lines count from 1 while EditBox_GoToLineNum takes an index from 0, so 5 becomes 4.
  const bool inRange = ReadLineNumber(BoxText(d->lineBox).c_str(), &n);
  // line keeps the parsed number even when the jump then fails.
  if (inRange) d->line = n;
  /* 1 or less reaches the first line */
  if (inRange && d->editBox && controls::EditBox_GoToLineNum(d->editBox, n > 1 ? n - 1 : 0))
    Window::Destroy(self, 0);
  else
    Report(self, "Go To", Tr(self, "No such line."));
  return true;
}

bool GoToDialog_OnPostCreate(Instance * self) {
  // Focuses the number box once the window exists, so typing goes straight into it.
  if (G(self)->lineBox) Window_Activate(G(self)->lineBox);
  return true;
}

}  // namespace

// Returns true only when all four controls were made.
bool GoToDialog::Construct(Instance * self) {
  auto * d = G(self);
  Window::text.Set(self, Tr(self, "Go To Line..."));
  Window::minClientSize.Set(self, Size{300, 80});
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::background.Set(self, 0xE5EAF5);

  d->goToButton = MakeControl(self, Button::_class, "Go To", (Key)PredefinedKey::altG, {}, {-1, 10, 10, -1}, {80, 0});
  if (d->goToButton) {
    Window::isDefault.Set(d->goToButton, true);
    Button::NotifyClicked.SetOn(d->goToButton, GoToClicked);
  }
  d->closeButton = MakeControl(self, Button::_class, "Close", KeyCode::escape, {}, {-1, 45, 10, -1}, {80, 0});
  // Close uses the shared close-dialog handler rather than one of its own.
  if (d->closeButton) Button::NotifyClicked.SetOn(d->closeButton, Window_ButtonCloseDialog);
  d->lineBox =
      MakeControl(self, EditBox::_class, "Line number:", (Key)PredefinedKey::altL, {}, {120, 10, 100, -1}, {0, 20});
  // Each edit re-runs LineBoxUpdated, keeping Go To's enabled state in step with the text.
  if (d->lineBox) EditBox::NotifyUpdate.SetOn(d->lineBox, LineBoxUpdated);
  d->lineLabel = MakeControl(self, Label::_class, nullptr, 0, {10, 10}, {}, {});
  if (d->lineLabel) Label::labeledWindow.Set(d->lineLabel, d->lineBox);
  return d->goToButton && d->closeButton && d->lineBox && d->lineLabel;
}

void GoToDialog::Destruct(Instance * self) {
  auto * d = G(self);
  // Releases the four controls made by the constructor; editBox is not held and is left alone.
  for (Instance ** control : {&d->goToButton, &d->closeButton, &d->lineBox, &d->lineLabel}) ReleaseHeld(*control);
}

void GoToDialog::Describe(ClassBuilder<GoToDialog> & c) {
  c.Member("line", "int", &Data::line);
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox);
  c.Member("goToButton", "zovra::gui::controls::Button", &Data::goToButton);
  c.Member("closeButton", "zovra::gui::controls::Button", &Data::closeButton);
  c.Member("lineBox", "zovra::gui::controls::EditBox", &Data::lineBox);
  c.Member("lineLabel", "zovra::gui::controls::Label", &Data::lineLabel);
  c.Override(Window::OnPostCreate, GoToDialog_OnPostCreate);
  c.Property<SetLine, GetLine>(line);
  c.Property<SetEditBox, GetEditBox>(editBox);
}

bool RegisterGoToDialogModule(Module * module) { return RegisterRuntimeClasses<GoToDialog>(module); }

}  // namespace zovra::gui::dialogs
