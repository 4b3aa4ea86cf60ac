/* ReplaceDialog's controls, its run of Find Next and Replace presses and its Replace All.
 *
 * A run keeps its stop position and counters across presses. Each press first turns a selection
 * around (caret at its start), so a search from the caret finds the selected match itself again
 * when the selection is one; that is how "Replace" knows the match it replaces. A replacement on
 * the stop line before the stop position moves that position by the change of length, so the run
 * still ends where it began. Replace All leaves the caret where the run stopped; the selection it
 * had before is put back, cut to the lines as they are after the replacements.
 */
#include "gui/dialogs/replaceDialog.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "gui/controls/button.h"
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
using controls::EditLine;
using controls::Label;
using namespace parts;

// Every handler reaches the dialog's record through this, with the instance the runtime passes in.
ReplaceDialog::Data * R(Instance * self) { return ReplaceDialog::Of(self); }

// Find Next and Replace share SearchClicked; this id, set only on the Replace button, is how
// SearchClicked tells a Replace press from a Find Next one.
constexpr int64 replaceId = 1;

// A position in the edit box: the line record, its row and its column; Within treats the column as
// a byte offset into the line's buffer.
struct Place {
  EditLine * line;
  int y, x;
};
// Only row and column are compared, so two places taken at different times match whenever they
// name the same spot, whatever their line pointers hold.
bool operator==(const Place & a, const Place & b) { return a.y == b.y && a.x == b.x; }

/* The box's selection, earlier end first. */
struct Selection {
  Place from, to;
  bool Empty() const { return from == to; }
};
Selection SelectionOf(Instance * box) {
  Selection s{};
  controls::EditBox_GetSelPos(box, &s.from.line, &s.from.y, &s.from.x, &s.to.line, &s.to.y, &s.to.x, true);
  return s;
}

/* What the controls say when a button is pressed. */
struct Settings {
  bool selectionMode, wholeWord, matchCase;
  std::string search, replacement;
};
// The controls are read once, at the press, and that snapshot is what the handler searches and
// replaces with.
Settings Read(Instance * self) {
  auto * d = R(self);
  return {Checked(d->selectionButton), Checked(d->wholeWordBox), Checked(d->matchCaseBox), BoxText(d->findWhat),
          BoxText(d->replaceWith)};
}

// The three action buttons go together; Cancel is never disabled here.
void SetActionsDisabled(Instance * self, bool disabled) {
  auto * d = R(self);
  for (Instance * button : {d->findNextButton, d->replaceButton, d->replaceAllButton}) SetDisabled(button, disabled);
}

// Controls can be missing when their creation failed, so a null button is passed over.
void MakeDefault(Instance * button) {
  if (button) Window::isDefault.Set(button, true);
}

/* Back to idle: Selection mode is given up for good. */
void EndRun(Instance * self) {
  auto * d = R(self);
  d->continued = false;
  SetDisabled(d->selectionButton, true);
  parts::SetChecked(d->wholeFileButton, true);
}

// In Selection mode the stop is the selection's later end, with its line record, which
// EditBox_FindInSelection takes as its limit; otherwise it is the earlier end, e.g. a selection
// from row 3 column 5 to column 9 gives the stop row 3 column 5, and the run ends when it comes
// round to that spot.
void TakeStop(Instance * self, const Settings & s) {
  auto * d = R(self);
  const Selection sel = SelectionOf(d->editBox);
  if (s.selectionMode) {
    d->stopLine = sel.to.line, d->stopY = sel.to.y, d->stopX = sel.to.x;
  } else {
    d->stopY = sel.from.y, d->stopX = sel.from.x;
  }
}

EditBoxFindResult Search(Instance * self, const Settings & s) {
  auto * d = R(self);
  if (s.selectionMode)
    return controls::EditBox_FindInSelection(d->editBox, s.search.c_str(), s.wholeWord, s.matchCase, d->stopLine,
                                             d->stopY, d->stopX);
  return controls::EditBox_Find(d->editBox, s.search.c_str(), s.wholeWord, s.matchCase, true);
}

/* The caret turned to the selection's start, so that the search finds the selection first. */
void TurnAround(Instance * box, const Selection & s) {
  if (!s.Empty()) controls::EditBox_Select(box, s.to.line, s.to.y, s.to.x, s.from.line, s.from.y, s.from.x);
}
// The selection is made again from its earlier end to its later one, undoing TurnAround when a
// search found nothing.
void Restore(Instance * box, const Selection & s) {
  if (!s.Empty()) controls::EditBox_Select(box, s.from.line, s.from.y, s.from.x, s.to.line, s.to.y, s.to.x);
}

Place Caret(Instance * box) {
  const auto * b = EditBox::Of(box);
  return {b->line, b->y, b->x};
}
// Only row and column are passed; the line record is left to the box to find.
void Return(Instance * box, const Place & p) { controls::EditBox_GoToPosition(box, nullptr, p.y, p.x); }

/* The stop position moves with a replacement on its line before it. A match starting right at it
   lies after it (the run's first match): moving the stop over that replacement would have the run
   search the new text again when it comes round, and replace a second time what it put there. */
void ShiftStop(Instance * self, int matchY, int matchX, size_t removed, size_t inserted) {
  // Example: stop at row 3 column 10, a match at column 4 of three bytes replaced by five, so the
  // stop moves to 12; the sum is done in 64 bits and held within 0 and the int maximum.
  auto * d = R(self);
  if (matchY == d->stopY && d->stopX > matchX) {
    const int64 x = (int64)d->stopX + (int64)inserted - (int64)removed;
    d->stopX = (int)std::clamp<int64>(x, 0, 0x7FFFFFFF);
  }
}

// A match counts as past the stop when it sits at or after the stop position, e.g. stop at row 3
// column 5: a match at row 3 column 5 or row 4 column 0 is past it, one at row 2 column 8 is not;
// after a second wrap any match is past it.
bool PastStop(Instance * self, const Place & match) {
  auto * d = R(self);
  return d->wrapCount == 2 || d->stopY < match.y || (d->stopY == match.y && match.x >= d->stopX);
}

/* The translated report with its two numbers in place of its "%d"s, in order; any other '%' stays
   as written, so a catalogue's text cannot make the formatting read what is not there. */
std::string FillCounts(const char * format, int found, int replaced) {
  const int numbers[] = {found, replaced};
  size_t used = 0;
  std::string out;
  for (const char * p = format; *p; p++) {
    // With 3 and 2 the default text reads "3 occurences found, 2 replaced"; a third "%d" finds no
    // number and is copied as written, "%%" gives one '%', and a '%' ending the text is copied as
    // is.
    if (p[0] == '%' && p[1] == 'd' && used < std::size(numbers)) {
      out += std::to_string(numbers[used++]);
      p++;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      p++;
    } else {
      out += *p;
    }
  }
  return out;
}

// Without a single match the report holds only the not-found text; otherwise both counters are
// filled in.
void Finish(Instance * self) {
  auto * d = R(self);
  std::string contents;
  if (d->foundCount > 0) {
    contents = FillCounts(Tr(self, "%d occurences found, %d replaced"), d->foundCount, d->replacedCount);
  } else {
    contents = Tr(self, "Search string not found.");
  }
  Report(self, "Search Finished", contents.c_str());
}

bool SearchClicked(Instance * self, Instance * button, int, int, uint32) {
  auto * d = R(self);
  const Settings s = Read(self);
  Instance * box = d->editBox;
  if (!box) return true;
  HeldInstance held(self);
  const bool replacing = Window::Of(button)->id == replaceId;
  // Only the first press of a run clears the counters and takes the stop; later presses keep them.
  if (!d->continued) {
    d->wrapCount = d->foundCount = d->replacedCount = 0;
    TakeStop(self, s);
  }
  const Selection sel = SelectionOf(box);
  TurnAround(box, sel);
  // The caret before the search, at the selection's start or where it stood, is where a run that
  // went past its stop puts it back.
  const Place back = Caret(box);
  EditBoxFindResult r = Search(self, s);
  bool report = r == EditBoxFindResult::notFound;
  if (report) Restore(box, sel);
  if (!report) {
    const Selection match = SelectionOf(box);
    // The match equals the selection the press found, so the selection was itself a match: it is
    // counted, replaced on a Replace press, and the search runs again to select the next one.
    if (match.from == sel.from && match.to == sel.to) {
      if (replacing) {
        // The match's width in bytes, as its selection spans it, is the length taken out.
        ShiftStop(self, match.from.y, match.from.x, (size_t)(match.to.x - match.from.x), s.replacement.size());
        controls::EditBox_PutS(box, s.replacement.c_str());
        // The box is repainted at once, before the second search selects another match.
        Window_RepaintNow(box, nullptr);
        d->replacedCount++;
      }
      r = Search(self, s);
      d->foundCount++;
    }
    // Only the last search's result is looked at for a wrap.
    if (r == EditBoxFindResult::wrapped) d->wrapCount++;
    report = r == EditBoxFindResult::notFound;
  }
  if (!report) {
    // A match reached after a wrap and past the stop ends the run; the caret goes back to where
    // this press found it.
    if (d->wrapCount != 0 && PastStop(self, SelectionOf(box).from)) {
      Return(box, back);
      report = true;
    } else {
      d->continued = true;
      // While the run goes on, Replace becomes the default button, so Enter replaces the match
      // just selected.
      MakeDefault(d->replaceButton);
    }
  }
  // Ending a run reports, clears the run state and makes Find Next the default again.
  if (report) {
    Finish(self);
    EndRun(self);
    MakeDefault(d->findNextButton);
  }
  return true;
}

/* The recorded selection back at its offsets, each brought onto the text as it now is. */
Place Within(Instance * box, const Place & p) {
  const auto * b = EditBox::Of(box);
  // The row is brought within the box's lines, 0 when it has none; a line without a buffer counts
  // as zero bytes long.
  Place q{nullptr, std::clamp(p.y, 0, std::max(b->lineCount - 1, 0)), 0};
  auto * line = static_cast<EditLine *>(b->lines.first);
  for (int i = 0; line && i < q.y; i++) line = line->next;
  // No line at that row gives a place without a line record, and the caller then selects nothing.
  if (!line) return {nullptr, 0, 0};
  const int count = line->buffer ? line->count : 0;
  q.line = line;
  q.x = std::clamp(p.x, 0, count);
  while (q.x > 0 && q.x < count && ((unsigned char)line->buffer[q.x] & 0xC0) == 0x80) q.x--;
  return q;
}

bool ReplaceAllClicked(Instance * self, Instance *, int, int, uint32) {
  auto * d = R(self);
  const Settings s = Read(self);
  Instance * box = d->editBox;
  if (!box) return true;
  HeldInstance held(self);
  Selection original{};
  if (!d->continued) {
    d->wrapCount = d->foundCount = d->replacedCount = 0;
    // The selection is recorded only for a new run; a continued run ends below without putting it
    // back.
    original = SelectionOf(box);
    TakeStop(self, s);
  }
  const Selection sel = SelectionOf(box);
  TurnAround(box, sel);
  for (;;) {
    // Each pass keeps the caret from before its search, so a run stopped past its stop leaves the
    // caret there.
    const Place back = Caret(box);
    const EditBoxFindResult r = Search(self, s);
    if (r == EditBoxFindResult::notFound) break;
    if (r == EditBoxFindResult::wrapped) d->wrapCount++;
    const Place match = SelectionOf(box).from;
    if (d->wrapCount != 0 && PastStop(self, match)) {
      Return(box, back);
      break;
    }
    // Here the length taken out is the search text's byte count, not the selected width.
    ShiftStop(self, match.y, match.x, s.search.size(), s.replacement.size());
    controls::EditBox_PutS(box, s.replacement.c_str());
    // Each match replaced counts once as found and once as replaced, so both numbers of the report
    // agree.
    d->replacedCount++;
    d->foundCount++;
  }
  Finish(self);
  // Nothing found in Selection mode puts back the selection as it was before TurnAround.
  if (d->foundCount == 0 && s.selectionMode) Restore(box, sel);
  if (d->continued) {
    EndRun(self);
  } else {
    const Place from = Within(box, original.from), to = Within(box, original.to);
    // The recorded selection is made from its later end to its earlier one, as TurnAround does,
    // but only when both ends still land on lines.
    if (from.line && to.line) controls::EditBox_Select(box, to.line, to.y, to.x, from.line, from.y, from.x);
  }
  MakeDefault(d->findNextButton);
  return true;
}

// Any option changed during a run ends it the way EndRun does, so the next press takes a new stop
// and counts from zero.
bool OptionClicked(Instance * self, Instance *, int, int, uint32) {
  auto * d = R(self);
  if (d->continued) {
    SetDisabled(d->selectionButton, true);
    parts::SetChecked(d->wholeFileButton, true);
    d->continued = false;
    MakeDefault(d->findNextButton);
  }
  return true;
}

// An empty Find what disables all three actions; any text enables them.
void FindWhatUpdated(Instance * self, Instance * box) { SetActionsDisabled(self, BoxText(box).empty()); }

// A key with a character, pressed anywhere in the dialog, activates Find what and goes to it, so
// typing lands in the search text; keys without one are left alone.
bool ReplaceDialog_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  Instance * findWhat = R(self)->findWhat;
  if (!ch || !findWhat) return true;
  Window_Activate(findWhat);
  return Window::OnKeyHit(findWhat, key, ch);
}

void SetEditBox(Instance * self, Instance * value) {
  auto * d = R(self);
  d->editBox = value;
  Selection sel{};
  if (value) sel = SelectionOf(value);
  // No box or an empty selection leaves Selection mode unavailable; a selection over more than one
  // row checks Selection, anything else Whole File.
  if (!value || sel.Empty()) SetDisabled(d->selectionButton, true);
  parts::SetChecked(value && sel.from.y != sel.to.y ? d->selectionButton : d->wholeFileButton, true);
  // A selection within one row becomes the search text, e.g. "foo" gives a size of 3 and a
  // four-byte buffer; the size check keeps size plus one within the int range, and the last byte
  // is zeroed whatever EditBox_GetSel writes.
  if (value && sel.from.y == sel.to.y && !sel.Empty()) {
    const uint size = controls::EditBox_SelSize(value);
    if (size < 0x7FFFFFFF) {
      std::vector<char> text((size_t)size + 1, '\0');
      controls::EditBox_GetSel(value, text.data(), false);
      text.back() = '\0';
      if (d->findWhat) EditBox::contents.Set(d->findWhat, text.data());
      SetActionsDisabled(self, false);
      MakeDefault(d->replaceButton);
    }
  }
}

void SetSearchString(Instance * self, const char * value) {
  if (R(self)->findWhat) EditBox::contents.Set(R(self)->findWhat, value ? value : "");
  // The actions are enabled only for a non-empty value; a null value sets an empty text.
  SetActionsDisabled(self, !value || !*value);
}
// The getters give null when their control is missing.
const char * GetSearchString(Instance * self) {
  return R(self)->findWhat ? EditBox::contents.Get(R(self)->findWhat) : nullptr;
}
void SetReplaceString(Instance * self, const char * value) {
  if (R(self)->replaceWith) EditBox::contents.Set(R(self)->replaceWith, value ? value : "");
}
const char * GetReplaceString(Instance * self) {
  return R(self)->replaceWith ? EditBox::contents.Get(R(self)->replaceWith) : nullptr;
}
void SetWholeWord(Instance * self, bool value) { parts::SetChecked(R(self)->wholeWordBox, value); }
bool GetWholeWord(Instance * self) { return Checked(R(self)->wholeWordBox); }
void SetMatchCase(Instance * self, bool value) { parts::SetChecked(R(self)->matchCaseBox, value); }
bool GetMatchCase(Instance * self) { return Checked(R(self)->matchCaseBox); }

}  // namespace

bool ReplaceDialog::Construct(Instance * self) {
  auto * d = R(self);
  Window::text.Set(self, Tr(self, "Replace"));
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::fixed);
  Window::background.Set(self, 0xE5EAF5);
  Window::minClientSize.Set(self, Size{432, 144});

  d->replaceWith =
      MakeControl(self, EditBox::_class, "Replace with:", (Key)PredefinedKey::altP, {}, {124, 35, 120, -1}, {0, 20});
  d->replaceWithLabel = MakeControl(self, Label::_class, nullptr, 0, {10, 35}, {}, {});
  if (d->replaceWithLabel) Label::labeledWindow.Set(d->replaceWithLabel, d->replaceWith);
  // Each entry binds a reference to its field, so the loop below stores each new button straight
  // into the record.
  struct Option {
    Instance *& field;
    const char * text;
    Key key;
    Point at;
    bool radio;
  } options[] = {
      {d->wholeWordBox, "Whole word only", (Key)PredefinedKey::altW, {10, 65}, false},
      {d->matchCaseBox, "Match case", (Key)PredefinedKey::altC, {10, 85}, false},
      {d->selectionButton, "Selection", (Key)PredefinedKey::altS, {180, 85}, true},
      {d->wholeFileButton, "Whole File", (Key)PredefinedKey::altH, {180, 105}, true},
  };
  for (Option & o : options) {
    o.field = MakeControl(self, Button::_class, o.text, o.key, o.at, {}, {});
    if (!o.field) continue;
    if (o.radio)
      Button::isRadio.Set(o.field, true);
    else
      Button::isCheckbox.Set(o.field, true);
    // Every option shares OptionClicked, so a click on any of them during a run ends the run.
    Button::NotifyClicked.SetOn(o.field, OptionClicked);
  }
  parts::SetChecked(d->wholeFileButton, true);
  d->replaceInLabel = MakeControl(self, Label::_class, "Replace In", 0, {180, 65}, {}, {});
  d->findNextButton =
      MakeControl(self, Button::_class, "Find Next", (Key)PredefinedKey::altF, {}, {-1, 10, 10, -1}, {100, 0});
  d->replaceButton =
      MakeControl(self, Button::_class, "Replace", (Key)PredefinedKey::altR, {}, {-1, 42, 10, -1}, {100, 0});
  d->replaceAllButton =
      MakeControl(self, Button::_class, "Replace All", (Key)PredefinedKey::altA, {}, {-1, 75, 10, -1}, {100, 0});
  // Cancel closes the dialog through Window_ButtonCloseDialog.
  d->cancelButton = MakeControl(self, Button::_class, "Cancel", KeyCode::escape, {}, {-1, 106, 10, -1}, {100, 0});
  if (d->findNextButton) {
    Window::isDefault.Set(d->findNextButton, true);
    Button::keyRepeat.Set(d->findNextButton, true);
    Button::NotifyClicked.SetOn(d->findNextButton, SearchClicked);
  }
  if (d->replaceButton) {
    Button::keyRepeat.Set(d->replaceButton, true);
    Window::id.Set(d->replaceButton, replaceId);
    Button::NotifyClicked.SetOn(d->replaceButton, SearchClicked);
  }
  if (d->replaceAllButton) Button::NotifyClicked.SetOn(d->replaceAllButton, ReplaceAllClicked);
  if (d->cancelButton) Button::NotifyClicked.SetOn(d->cancelButton, Window_ButtonCloseDialog);
  // The actions start disabled; FindWhatUpdated enables them once Find what holds text.
  SetActionsDisabled(self, true);
  d->findWhat =
      MakeControl(self, EditBox::_class, "Find what:", (Key)PredefinedKey::altN, {}, {124, 10, 120, -1}, {0, 20});
  if (d->findWhat) EditBox::NotifyUpdate.SetOn(d->findWhat, FindWhatUpdated);
  // Each label is made after its edit box, so labeledWindow can point at it.
  d->findWhatLabel = MakeControl(self, Label::_class, nullptr, 0, {10, 10}, {}, {});
  if (d->findWhatLabel) Label::labeledWindow.Set(d->findWhatLabel, d->findWhat);
  // Construction succeeds only when all thirteen controls exist.
  return d->replaceWith && d->replaceWithLabel && d->wholeWordBox && d->matchCaseBox && d->selectionButton &&
         d->wholeFileButton && d->replaceInLabel && d->findNextButton && d->replaceButton && d->replaceAllButton &&
         d->cancelButton && d->findWhat && d->findWhatLabel;
}

// The same thirteen controls are released; editBox is not among them.
void ReplaceDialog::Destruct(Instance * self) {
  auto * d = R(self);
  for (Instance ** control :
       {&d->replaceWith, &d->replaceWithLabel, &d->wholeWordBox, &d->matchCaseBox, &d->selectionButton,
        &d->wholeFileButton, &d->replaceInLabel, &d->findNextButton, &d->replaceButton, &d->replaceAllButton,
        &d->cancelButton, &d->findWhat, &d->findWhatLabel})
    ReleaseHeld(*control);
}

void ReplaceDialog::Describe(ClassBuilder<ReplaceDialog> & c) {
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox);
  c.Member("stopX", "int", &Data::stopX);
  c.Member("stopY", "int", &Data::stopY);
  c.Member("stopLine", "zovra::gui::controls::EditLine", &Data::stopLine);
  c.Member("wrapCount", "int", &Data::wrapCount);
  c.Member("continued", "bool", &Data::continued);
  c.Member("foundCount", "int", &Data::foundCount);
  c.Member("replacedCount", "int", &Data::replacedCount);
  c.Member("replaceWith", "zovra::gui::controls::EditBox", &Data::replaceWith);
  c.Member("replaceWithLabel", "zovra::gui::controls::Label", &Data::replaceWithLabel);
  c.Member("wholeWordBox", "zovra::gui::controls::Button", &Data::wholeWordBox);
  c.Member("matchCaseBox", "zovra::gui::controls::Button", &Data::matchCaseBox);
  c.Member("selectionButton", "zovra::gui::controls::Button", &Data::selectionButton);
  c.Member("wholeFileButton", "zovra::gui::controls::Button", &Data::wholeFileButton);
  c.Member("replaceInLabel", "zovra::gui::controls::Label", &Data::replaceInLabel);
  c.Member("findNextButton", "zovra::gui::controls::Button", &Data::findNextButton);
  c.Member("replaceButton", "zovra::gui::controls::Button", &Data::replaceButton);
  c.Member("replaceAllButton", "zovra::gui::controls::Button", &Data::replaceAllButton);
  c.Member("cancelButton", "zovra::gui::controls::Button", &Data::cancelButton);
  c.Member("findWhat", "zovra::gui::controls::EditBox", &Data::findWhat);
  c.Member("findWhatLabel", "zovra::gui::controls::Label", &Data::findWhatLabel);
  c.Override(Window::OnKeyHit, ReplaceDialog_OnKeyHit);
  // editBox has a setter only; it also reads the box's selection to pick the mode and the search
  // text.
  c.Property<SetEditBox, nullptr>(editBox);
  c.Property<SetSearchString, GetSearchString>(searchString);
  c.Property<SetReplaceString, GetReplaceString>(replaceString);
  c.Property<SetWholeWord, GetWholeWord>(wholeWord);
  c.Property<SetMatchCase, GetMatchCase>(matchCase);
}

bool RegisterReplaceDialogModule(Module * module) { return RegisterRuntimeClasses<ReplaceDialog>(module); }

}  // namespace zovra::gui::dialogs
