/* DropBox: construction, the properties, the rows, opening, closing and placing the pull-down, the
 * button's and the list's handlers, sizes and registration. Keys, the mouse and drawing are in
 * dropBoxInput.cpp.
 */
#include "gui/controls/dropBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dropBoxInternal.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/skin.h"
#include "object/types/dataTypes.h"

namespace zovra::gui::controls {

using zovra::com::MAX_F_STRING;

namespace dropbox {

// Repaints only while Live(self) holds, so callers may use it after a notice that could have ended
// the box.
void Redraw(Instance * self) {
  if (Live(self)) Window_Update(self, nullptr);
}

Instance * Master(Instance * self) { return Window::Of(self)->master; }

// True only when an edit box exists and its modifiedDocument state is set. TextFromRow and
// ClearModified reset that state, so a box without edit text never reports typed text.
bool EditModified(Instance * self) {
  Instance * edit = DropBox::Of(self)->editBox;
  return edit && Window::State(edit, StateFlags::modifiedDocument);
}

void ClearModified(Instance * self) {
  if (Instance * edit = DropBox::Of(self)->editBox) Window::modifiedDocument.Set(edit, false);
}

/* The edit box's text handed over; the flag is cleared first, so that a master that saves or
   refreshes from the notice sees the box settled. */
void SendText(Instance * self, bool confirmed) {
  Instance * edit = DropBox::Of(self)->editBox;
  if (!edit) return;
  // The text handed to the master points into the edit box, so the edit box is held until the
  // notice returns, even if the master drops it meanwhile.
  HeldInstance held(edit);
  ClearModified(self);
  const char * text = EditBox::contents.Get(edit);
  // A null contents goes out as an empty string. Callers pass confirmed as true when leaving the
  // box or opening the list, and false when a row set from code overtakes the typed text.
  NotifyMaster(DropBox::NotifyTextEntry, self, text ? text : "", confirmed);
}

void SendTextIfModified(Instance * self, bool confirmed) {
  if (EditModified(self)) SendText(self, confirmed);
}

/* The row the list shows for the box's choice: the none row stands for none. */
Instance * ListRowFor(Instance * self, Instance * row) {
  auto * d = DropBox::Of(self);
  // Maps a choice to a list row: a real row maps to itself, and no choice maps to noneRow when
  // showNone is on, else to null. ChoiceOf on the next line undoes this mapping.
  return row ? row : (DropBox::Bit(self, DropBoxBits::showNone) ? d->noneRow : nullptr);
}

Instance * ChoiceOf(Instance * row) { return row && DataRow::Of(row)->noneRow ? nullptr : row; }

/* The edit box shows the row's text (or nothing) when the box changes its contents. */
void TextFromRow(Instance * self, Instance * row) {
  auto * d = DropBox::Of(self);
  // With no edit box, or with changeContents off, the text is left as typed, so row changes never
  // overwrite it.
  if (!d->editBox || !DropBox::Bit(self, DropBoxBits::changeContents)) return;
  char buffer[MAX_F_STRING] = {};
  const char * text = nullptr;
  if (row && d->dataType) {
    void * value = DataRow::GetData(row, d->field);
    bool needClass = false;
    // For normal and no-head class types, a null value gets no string and the box ends up empty.
    // Other types are asked for a string even when the row gave no value.
    if (value || (d->dataType->type != normalClass && d->dataType->type != noHeadClass))
      text = zovra::com::CallOnGetString(d->dataType, value, buffer, DataField::Of(d->field)->userData, &needClass);
  }
  EditBox::contents.Set(d->editBox, text ? text : "");
  /* Set by the box, not typed: nothing to report. */
  Window::modifiedDocument.Set(d->editBox, false);
}

void Close(Instance * self, bool notify) {
  auto * d = DropBox::Of(self);
  Instance * pullDown = d->pullDown;
  // Held so the master's close notice, which may release the box, cannot end it partway through.
  HeldInstance held(self);
  /* Cleared first: hiding the pull-down deactivates it, whose handler must not close again. */
  d->pullDown = nullptr;
  if (pullDown) DropBox::OnCloseDropDown(self, pullDown);
  if (d->button) Button::checked.Set(d->button, false);
  if (notify) NotifyMaster(DropBox::NotifyClose, self);
}

bool Open(Instance * self, bool setListRow, bool press) {
  auto * d = DropBox::Of(self);
  HeldInstance held(self);
  // When asked, the list's current row is moved to the box's choice first, so the list opens on
  // it; with no choice and showNone on, that is the none row.
  if (setListRow) ListBox::SetCurrentRow(d->listBox, ListRowFor(self, d->currentRow), false);
  Instance * pullDown = DropBox::OnDropDown(self);
  // OnDropDown is virtual and may run code that destroys the box, so nothing more is touched in
  // that case.
  if (Destroyed(self)) return false;
  /* No pull-down: the box stays closed and its button up on every path. */
  if (!pullDown) {
    d->pullDown = nullptr;
    if (d->button) Button::checked.Set(d->button, false);
    return false;
  }
  // Stored before the placement call, because DropBox_OnPosition only moves a pull-down it finds
  // in d->pullDown.
  d->pullDown = pullDown;
  const auto * w = Window::Of(self);
  Window::OnPosition(self, w->position.x, w->position.y, w->clientSize.w, w->clientSize.h);
  Window::visible.Set(pullDown, true);
  if (d->button) Button::checked.Set(d->button, true);
  // d->pullDown is checked again because making the pull-down visible can run handlers that close
  // or replace it. Only a pull-down that is still current gets the press, and only for a
  // free-select list.
  if (press && d->listBox && ListBox::Bit(d->listBox, ListBoxBits::freeSelect) && d->pullDown == pullDown)
    Window::OnLeftButtonDown(pullDown, -2, -2, 0u);
  return true;
}

}  // namespace dropbox

using namespace dropbox;

namespace {

auto * D(Instance * self) { return DropBox::Of(self); }

/* ---- The list's handlers (run with the box as the list's master) ---- */

bool List_NotifySelect(Instance * self, Instance *, Instance * row, uint32 mods) {
  auto * d = D(self);
  HeldInstance held(self);
  Redraw(self);
  // A pick made while the list is open closes it the same way Close does, before the choice is
  // stored.
  if (d->pullDown) {
    Instance * pullDown = d->pullDown;
    d->pullDown = nullptr;
    DropBox::OnCloseDropDown(self, pullDown);
    if (d->button) Button::checked.Set(d->button, false);
    // A master that answers false to the close notice cancels the pick: the choice, the text and
    // the select notice are all skipped.
    if (!NotifyMaster(DropBox::NotifyClose, self)) return false;
    // The flag lets the master see, in the select notice, that this pick also closed the
    // pull-down.
    mods |= ModifierFlag::closingDropDown;
  }
  // The none row becomes no choice, so currentRow never holds noneRow.
  d->currentRow = ChoiceOf(row);
  if (d->editBox && DropBox::Bit(self, DropBoxBits::changeContents)) {
    TextFromRow(self, d->currentRow);
    if (Window::State(self, StateFlags::active)) EditBox_SelectAll(d->editBox);
  }
  // The button may already be destroyed during teardown; it is only deactivated while it still
  // exists.
  if (d->button && !Destroyed(d->button)) Window_Deactivate(d->button);
  return NotifyMaster(DropBox::NotifySelect, self, d->currentRow, mods);
}

bool List_NotifyHighlight(Instance * self, Instance *, Instance * row, uint32 mods) {
  return NotifyMaster(DropBox::NotifyHighlight, self, row, mods);
}

bool List_NotifyActivate(Instance * self, Instance *, bool active, Instance * previous) {
  auto * d = D(self);
  if (active) {
    Redraw(self);
    return true;
  }
  // Losing focus to the box's own button or to the box itself neither sends text nor closes
  // anything; the button's handler or the box handles that case.
  if (previous && (previous == d->button || previous == self)) return true;
  /* Hidden by the box's own closing: that closing has told the master already. */
  if (!d->pullDown) return true;
  HeldInstance held(self);
  Redraw(self);
  SendTextIfModified(self, true);
  // The pull-down is checked again because the master handling the typed text may already have
  // closed it.
  if (d->pullDown) Close(self, true);
  return true;
}

bool List_NotifyKeyDown(Instance * self, Instance *, Instance *, uint32 key, uint32 ch) {
  return Window::OnKeyDown(self, key, ch);
}

/* ---- The button ---- */

bool Button_NotifyPushed(Instance * self, Instance *, int, int, uint32) {
  auto * d = D(self);
  // Opening: typed text goes to the master first, confirmed, so the master has it before the list
  // shows. Passing press as true lets a free-select list take the opening press.
  if (!d->pullDown) {
    HeldInstance held(self);
    SendTextIfModified(self, true);
    Open(self, false, true);
  } else {
    Close(self, true);
    Redraw(self);
  }
  return true;
}

/* ---- Properties ---- */

void CopyColors(Instance * self, Instance * to) {
  if (!to) return;
  auto * d = D(self);
  // The colors copied here leave out the alpha byte; opacity is copied on its own two lines down.
  Window::foreground.Set(to, Window::Of(self)->foreground & 0xFFFFFF);
  Window::background.Set(to, Window::Of(self)->background & 0xFFFFFF);
  Window::opacity.Set(to, Window::opacity.Get(self));
  // ListBox::_class may still be null before registration. Any child not derived from ListBox gets
  // the edit box's selection properties.
  if (ListBox::_class && eClass_IsDerived(to->_class, ListBox::_class)) {
    ListBox::selectionColor.Set(to, d->selectionColor & 0xFFFFFF);
    ListBox::selectionText.Set(to, d->selectionText & 0xFFFFFF);
  } else {
    EditBox::selectionColor.Set(to, d->selectionColor & 0xFFFFFF);
    EditBox::selectionText.Set(to, d->selectionText & 0xFFFFFF);
  }
}
void FollowColors(Instance * self) {
  CopyColors(self, D(self)->listBox);
  CopyColors(self, D(self)->editBox);
}

void SetActiveStipple(Instance * self, bool value) {
  // Stored inverted as noStipple, so a box whose bit was never set has the stipple on.
  DropBox::SetBit(self, DropBoxBits::noStipple, !value);
  Redraw(self);
}
bool GetActiveStipple(Instance * self) { return !DropBox::Bit(self, DropBoxBits::noStipple); }

void SetShowButton(Instance * self, bool value) {
  auto * d = D(self);
  if (d->button) Window::visible.Set(d->button, value);
  // With no button, the list also drops its contour border.
  if (d->listBox) Window::borderStyle.Set(d->listBox, value ? BorderStyle::contour : BorderStyle::none);
}
bool GetShowButton(Instance * self) { return D(self)->button && Window::visible.Get(D(self)->button); }

void SetAlignment(Instance * self, zovra::gfx::Alignment value) {
  D(self)->alignment = value;
  // The alignment is also pushed to the current field. A field made later by AddField(nullptr)
  // takes it from d->alignment.
  if (Instance * field = D(self)->field) DataField::alignment.Set(field, value);
}
zovra::gfx::Alignment GetAlignment(Instance * self) { return D(self)->alignment; }

void SetNoHighlight(Instance * self, bool value) {
  DropBox::SetBit(self, DropBoxBits::noHighlight, value);
  // The list's full-row selection is always the inverse of noHighlight.
  if (D(self)->listBox) ListBox::fullRowSelect.Set(D(self)->listBox, !value);
  Redraw(self);
}
bool GetNoHighlight(Instance * self) { return DropBox::Bit(self, DropBoxBits::noHighlight); }

void SetActiveColor(Instance * self, bool value) {
  DropBox::SetBit(self, DropBoxBits::activeColor, value);
  Redraw(self);
}
bool GetActiveColor(Instance * self) { return DropBox::Bit(self, DropBoxBits::activeColor); }

void SetCurrentRow(Instance * self, Instance * row) {
  auto * d = D(self);
  // A row from another list is ignored, and so is any row when the box has no list. Null is
  // accepted and means no choice.
  if (row && (!d->listBox || DataRow::Of(row)->listBox != d->listBox)) return;
  HeldInstance held(self);
  // Read before TextFromRow overwrites the text and clears the flag.
  const bool overtaken = EditModified(self);
  d->currentRow = ChoiceOf(row);
  if (d->listBox) ListBox::SetCurrentRow(d->listBox, ListRowFor(self, d->currentRow), false);
  /* The typed text is overtaken by the row: handed over unconfirmed first. */
  if (overtaken) SendText(self, false);
  TextFromRow(self, d->currentRow);
  Redraw(self);
}
Instance * GetCurrentRow(Instance * self) { return D(self)->currentRow; }

Instance * GetFirstRow(Instance * self) { return D(self)->listBox ? ListBox::firstRow.Get(D(self)->listBox) : nullptr; }

void SetContents(Instance * self, const char * value) {
  if (Instance * edit = D(self)->editBox) EditBox::contents.Set(edit, value ? value : "");
}
const char * GetContents(Instance * self) {
  // No edit box gives null, while an edit box with no line or no buffer gives an empty string. A
  // non-null result points straight into the edit line's buffer.
  Instance * edit = D(self)->editBox;
  if (!edit) return nullptr;
  EditLine * line = EditBox::Of(edit)->line;
  return line && line->buffer ? line->buffer : "";
}

void SetEditText(Instance * self, bool value) {
  auto * d = D(self);
  if (!value) {
    // Removing: the field is emptied first, then the window is destroyed if it was created,
    // unparented, and its reference dropped. The button is made inactive while there is no edit
    // box.
    if (Instance * edit = d->editBox) {
      d->editBox = nullptr;
      if (Created(edit)) Window::Destroy(edit, 0);
      Window::parent.Set(edit, nullptr);
      eInstance_DecRef(edit);
    }
    if (d->button) Window::inactive.Set(d->button, true);
  } else if (!d->editBox && EditBox::_class) {
    Instance * edit = EditBox::New();
    if (edit) {
      // The box holds one reference, which is dropped here when editText is turned off, or by
      // Destruct.
      eInstance_IncRef(edit);
      d->editBox = edit;
      Window::parent.Set(edit, self);
      EditBox::textHorzScroll.Set(edit, true);
      Window::borderStyle.Set(edit, BorderStyle::none);
      Anchor anchor{};
      anchor.left = {AnchorValueType::offset, {0}};
      anchor.top = {AnchorValueType::offset, {0}};
      // Leaves 16 units on the right, the button's width outside text mode.
      anchor.right = {AnchorValueType::offset, {16}};
      anchor.bottom = {AnchorValueType::offset, {0}};
      Window::anchor.Set(edit, anchor);
      CopyColors(self, edit);
      // Before the box itself is created, the edit box is only configured here and not created.
      if (Created(self)) Window::Create(edit);
      if (d->button) Window::inactive.Set(d->button, false);
    }
  }
  DropBox::SetBit(self, DropBoxBits::editText, value);
  // With edit text on, tabCycle is turned off. Turning it off again does not restore tabCycle.
  if (value) Window::tabCycle.Set(self, false);
}
bool GetEditText(Instance * self) { return DropBox::Bit(self, DropBoxBits::editText); }
Instance * GetEditBox(Instance * self) { return D(self)->editBox; }

void SetTypingTimeout(Instance * self, zovra::sys::Seconds value) {
  // Both typing-timeout accessors pass through to the list; with no list, setting does nothing and
  // reading gives 0.
  if (D(self)->listBox) ListBox::typingTimeout.Set(D(self)->listBox, value);
}
zovra::sys::Seconds GetTypingTimeout(Instance * self) {
  return D(self)->listBox ? ListBox::typingTimeout.Get(D(self)->listBox) : 0;
}

void SetRowHeight(Instance * self, int value) {
  if (D(self)->listBox) ListBox::rowHeight.Set(D(self)->listBox, value);
}
int GetRowHeight(Instance * self) { return D(self)->listBox ? ListBox::rowHeight.Get(D(self)->listBox) : 0; }

void Replace(Instance * self) {
  // Re-runs the placement in DropBox_OnPosition, but only while the pull-down is open.
  if (!D(self)->pullDown) return;
  const auto * w = Window::Of(self);
  Window::OnPosition(self, w->position.x, w->position.y, w->clientSize.w, w->clientSize.h);
}

void SetMaxShown(Instance * self, int value) {
  // Only caps the row count used by the next DropBox_OnDropDown; Replace moves an open pull-down
  // without resizing it.
  D(self)->maxShown = value;
  Replace(self);
}
int GetMaxShown(Instance * self) { return D(self)->maxShown; }
Instance * GetPullDown(Instance * self) { return D(self)->pullDown; }

void SetShowNone(Instance * self, bool value) {
  auto * d = D(self);
  // An unchanged value returns early, so the none row is never added twice.
  if (value == DropBox::Bit(self, DropBoxBits::showNone)) return;
  DropBox::SetBit(self, DropBoxBits::showNone, value);
  if (!d->listBox) return;
  if (value) {
    d->noneRow = ListBox::AddRowNone(d->listBox);
    // A fresh none row becomes the list's current row only when the box has no choice.
    if (!d->currentRow) ListBox::SetCurrentRow(d->listBox, d->noneRow, false);
  } else if (Instance * none = d->noneRow) {
    d->noneRow = nullptr;
    // The list is moved off the none row before it is deleted.
    if (ListBox::currentRow.Get(d->listBox) == none) ListBox::SetCurrentRow(d->listBox, nullptr, false);
    ListBox::DeleteRow(d->listBox, none);
  }
}
bool GetShowNone(Instance * self) { return DropBox::Bit(self, DropBoxBits::showNone); }

void SetSelectionColor(Instance * self, uint32 value) {
  // Kept with the top byte set: 0x336699 is stored as 0xFF336699 and read back as 0x336699. IsSet
  // counts only a nonzero low 24 bits as set.
  D(self)->selectionColor = 0xFF000000u | value;
  FollowColors(self);
}
uint32 GetSelectionColor(Instance * self) { return D(self)->selectionColor & 0xFFFFFF; }
bool SelectionColorIsSet(Instance * self) { return (D(self)->selectionColor & 0xFFFFFF) != 0; }
void SetSelectionText(Instance * self, uint32 value) {
  D(self)->selectionText = 0xFF000000u | value;
  FollowColors(self);
}
uint32 GetSelectionText(Instance * self) { return D(self)->selectionText & 0xFFFFFF; }
bool SelectionTextIsSet(Instance * self) { return (D(self)->selectionText & 0xFFFFFF) != 0; }

// changeContents decides whether row changes rewrite the edit text (see TextFromRow).
void SetChangeContents(Instance * self, bool value) { DropBox::SetBit(self, DropBoxBits::changeContents, value); }
bool GetChangeContents(Instance * self) { return DropBox::Bit(self, DropBoxBits::changeContents); }
Instance * GetListBox(Instance * self) { return D(self)->listBox; }
int GetRowCountProperty(Instance * self) { return DropBox::GetRowCount(self); }

/* ---- Window overrides ---- */

bool DropBox_OnPostCreate(Instance * self) {
  Instance * font = Window::font.Get(self);
  Instance * list = D(self)->listBox;
  // The list gets its own font object with the box font's face and size. The HeldInstance keeps
  // the copy alive while it is handed to the list.
  if (font && list) {
    Instance * copy = zovra::gfx::FontResource::New();
    if (copy) {
      HeldInstance held(copy);
      zovra::gfx::FontResource::faceName.Set(copy, zovra::gfx::FontResource::faceName.Get(font));
      zovra::gfx::FontResource::size.Set(copy, zovra::gfx::FontResource::size.Get(font));
      Window::font.Set(list, copy);
    }
  }
  return true;
}

bool DropBox_OnResizing(Instance * self, int * width, int * height) {
  int tw = 0, th = 0;
  Instance * display = Window::DisplayOf(self);
  Instance * font = Window::Of(self)->usedFont;
  if (display && font)
    zovra::gfx::Display_FontExtent(display, zovra::gfx::FontResource::Of(font)->font, "W", 1, &tw, &th);
  // The height of "W" sets the unit, with a floor of 16. For example, th = 12 gives h = 16, so an
  // unset width becomes 100 and an unset height 20; th = 24 gives 150 and 30.
  const int h = th < 16 ? 16 : th;
  if (!*width) *width = h * 100 / 16;
  if (!*height) *height = h * 20 / 16;
  // Negative sizes are clamped to 0, but zero ones are only defaulted above.
  if (*width < 0) *width = 0;
  if (*height < 0) *height = 0;
  return true;
}

/* Places the open pull-down below the box, or above it when only that fits; else below, cut to
   whole rows. */
void DropBox_OnPosition(Instance * self, int x, int y, int width, int height) {
  // The common control places the box first; the absPosition read below is the one this call
  // produced.
  if (const auto base = Window::OnPosition.Of(CommonControl::_class)) base(self, x, y, width, height);
  auto * d = D(self);
  Instance * pullDown = d->pullDown;
  if (!pullDown || Destroyed(pullDown)) return;
  Instance * desktop = DesktopWindow();
  const Point at = Window::Of(self)->absPosition;
  const Point origin = desktop ? Window::Of(desktop)->absPosition : Point{0, 0};
  // dx and dy are the box's offset from the desktop's origin, or its absolute position when there
  // is no desktop.
  const int dx = at.x - origin.x, dy = at.y - origin.y;
  Instance * parent = Window::Of(pullDown)->parent;
  const int H = parent ? Window::Of(parent)->clientSize.h : 0;
  int h = Window::Of(pullDown)->clientSize.h;
  const int boxHeight = Window::Of(self)->size.h;
  /* Above the box the whole window, its frame too, ends where the box begins. */
  const int frame = Window::Of(pullDown)->size.h - Window::Of(pullDown)->clientSize.h;
  const int outer = frame > 0 ? h + frame : h;
  int py;
  // Above is chosen only when below overflows and the whole outer height fits over the box. For
  // example, H = 600, dy = 500, box 20, h = 200, frame 2: 720 > 600 and 202 < 500, so py = 298.
  if (dy + boxHeight + h > H && outer < dy) {
    py = dy - outer;
  } else {
    py = dy + boxHeight;
    if (py + h > H) {
      const int rowH = d->listBox ? ListBox::Of(d->listBox)->rowHeight : 0;
      // Cut to whole rows. For example, H = 300, py = 70, rowH = 16: (300 - 70) / 16 = 14 rows, so
      // h = 224. Without a row height, h becomes 0.
      h = rowH > 0 ? rowH * ((H - py) / rowH) : 0;
      if (h < 0) h = 0;
    }
  }
  const int boxWidth = Window::Of(self)->size.w;
  int px = dx;
  // A pull-down with no initial width takes the box's width and its left edge. Otherwise its right
  // edge lines up with the box's right edge.
  if (Window::initSize.Get(pullDown).w == 0) {
    Size size = Window::Of(pullDown)->size;
    size.w = boxWidth;
    Window::size.Set(pullDown, size);
  } else {
    px = dx + boxWidth - Window::Of(pullDown)->size.w;
  }
  Window::position.Set(pullDown, Point{px, py});
  Window::clientSize.Set(pullDown, Size{Window::Of(pullDown)->clientSize.w, h});
}

void DropBox_OnApplyGraphics(Instance * self) {
  Instance * button = D(self)->button;
  if (!button) return;
  // The button is 8 wide in text mode and 16 otherwise, pinned to the top, right and bottom.
  const bool textMode = guiApp && GuiApplication::Of(guiApp)->textMode;
  Anchor anchor{};
  anchor.top = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(button, anchor);
  Size size = Window::Of(button)->size;
  size.w = textMode ? 8 : 16;
  Window::size.Set(button, size);
}

bool DropBox_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  if (const auto base = Window::OnActivate.Of(CommonControl::_class)) base(self, active, previous, goOn, direct);
  // Losing focus with edit text on hands over typed text as confirmed; nothing is sent when the
  // text is unchanged.
  if (!active && DropBox::Bit(self, DropBoxBits::editText)) SendTextIfModified(self, true);
  Redraw(self);
  return true;
}

/* ---- Entries ---- */

Instance * AddStringfEntry(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
Instance * AddStringfEntry(Instance * self, const char * format, ...) {
  // The formatted text goes into a stack buffer of formattedTextLimit + 4 characters, then becomes
  // a row via AddString.
  char buffer[formattedTextLimit + 4];
  va_list args;
  va_start(args, format);
  FormatOnCharacter(buffer, format, args);
  va_end(args);
  return DropBox::AddString(self, buffer);
}
// These wrappers adapt the static members to the method table in Describe; each only forwards its
// call.
void SelectRowEntry(Instance * self, Instance * row) { DropBox::SelectRow(self, row); }
void ClearEntry(Instance * self) { DropBox::Clear(self); }
void AddFieldEntry(Instance * self, Instance * field) { DropBox::AddField(self, field); }
void DeleteRowEntry(Instance * self, Instance * row) { DropBox::DeleteRow(self, row); }
void SortEntry(Instance * self, Instance * field, int order) { DropBox::Sort(self, field, order); }

// Walks up the parent chain from row. It returns ancestor when row is that ancestor or lies under
// it, else null; a null row gives null.
Instance * ChildOf(Instance * row, Instance * ancestor) {
  for (Instance * r = row; r; r = DataRow::Of(r)->parent)
    if (r == ancestor) return r;
  return nullptr;
}

}  // namespace

Instance * DropBox_OnDropDown(Instance * self) {
  auto * d = D(self);
  Instance * list = d->listBox;
  if (!list) return nullptr;
  // A list window that already exists is destroyed first, so Create below builds it with the new
  // client size.
  if (Created(list)) Window::Destroy(list, 0);
  int shown = ListBox::Of(list)->rowCount;
  // The row count is capped by maxShown and kept non-negative, even if maxShown is negative.
  if (shown > d->maxShown) shown = d->maxShown;
  if (shown < 0) shown = 0;
  const int rowH = ListBox::Of(list)->rowHeight;
  const int64 h = (int64)shown * rowH;
  // The height is computed in 64 bits and capped before narrowing. For example, 50 rows, maxShown
  // 10 and rowHeight 20 give 10 × 20 = 200.
  Window::clientSize.Set(list, Size{Window::Of(self)->clientSize.w, h > 0x3FFFFFFF ? 0x3FFFFFFF : (int)h});
  // When creation fails, the result is null, so Open keeps the box closed.
  if (!Window::Create(list)) return nullptr;
  return list;
}

void DropBox_OnCloseDropDown(Instance * self, Instance * pullDown) {
  // Hides the pull-down unless it is already destroyed, then gives focus back to a live edit box
  // with its text all selected.
  if (pullDown && !Destroyed(pullDown)) Window::visible.Set(pullDown, false);
  if (Instance * edit = D(self)->editBox) {
    if (Live(edit)) Window_Activate(edit);
    EditBox_SelectAll(edit);
  }
}

/* ---- The rows ---- */

void DropBox::SelectRow(Instance * self, Instance * row) {
  if (!self) return;
  auto * d = Of(self);
  // Same rule as SetCurrentRow: rows of other lists are ignored.
  if (row && (!d->listBox || DataRow::Of(row)->listBox != d->listBox)) return;
  HeldInstance held(self);
  d->currentRow = ChoiceOf(row);
  // Typed text overtaken by the row is handed over unconfirmed before the row's text replaces it.
  // The list is then moved with ListBox::SelectRow rather than SetCurrentRow.
  if (EditModified(self)) SendText(self, false);
  TextFromRow(self, d->currentRow);
  if (d->listBox) ListBox::SelectRow(d->listBox, ListRowFor(self, d->currentRow));
  Redraw(self);
}

void DropBox::Clear(Instance * self) {
  if (!self) return;
  auto * d = Of(self);
  HeldInstance held(self);
  // Emptied before the list is cleared, since clearing removes the none row too.
  d->noneRow = nullptr;
  if (d->listBox) ListBox::Clear(d->listBox);
  // The master is told only when a choice existed and there is a master. Clearing an empty box
  // sends no notice.
  if (d->currentRow && Master(self)) {
    d->currentRow = nullptr;
    NotifyMaster(DropBox::NotifySelect, self, nullptr, 0u);
  }
  d->currentRow = nullptr;
  if (d->editBox && Bit(self, DropBoxBits::changeContents)) TextFromRow(self, nullptr);
  Redraw(self);
  // With showNone on, a fresh none row is added and made current, so the list still shows it.
  if (Bit(self, DropBoxBits::showNone) && d->listBox) {
    d->noneRow = ListBox::AddRowNone(d->listBox);
    ListBox::SetCurrentRow(d->listBox, d->noneRow, false);
  }
}

Instance * DropBox::AddRow(Instance * self) {
  if (!self || !Of(self)->listBox) return nullptr;
  Instance * row = ListBox::AddRow(Of(self)->listBox);
  // An open pull-down is placed again after each added row.
  Replace(self);
  return row;
}

Instance * DropBox::AddRowAfter(Instance * self, Instance * after) {
  if (!self || !Of(self)->listBox) return nullptr;
  Instance * row = ListBox::AddRowAfter(Of(self)->listBox, after);
  Replace(self);
  return row;
}

Instance * DropBox::AddString(Instance * self, const char * string) {
  Instance * row = AddRow(self);
  // A null field passed to SetData fills the row's default field with the string.
  if (row) DataRow::SetData(row, nullptr, string);
  return row;
}

Instance * DropBox::AddStringf(Instance * self, const char * format, ...) {
  char buffer[formattedTextLimit + 4];
  va_list args;
  va_start(args, format);
  FormatOnCharacter(buffer, format, args);
  va_end(args);
  return AddString(self, buffer);
}

void DropBox::AddField(Instance * self, Instance * field) {
  if (!self || !Of(self)->listBox) return;
  auto * d = Of(self);
  // With no field given, a new one is made that takes the box's alignment.
  if (!field) {
    field = DataField::New();
    if (!field) return;
    DataField::alignment.Set(field, d->alignment);
  }
  ListBox::AddField(d->listBox, field);
  // d->field always tracks the list's first field, whichever field was just added; TextFromRow and
  // dataType go by it.
  d->field = ListBox::firstField.Get(d->listBox);
  d->dataType = d->field ? DataField::Of(d->field)->dataType : nullptr;
}

/* Deleting the chosen row leaves the box with no choice, told once, as Clear does: the row the
   list would put in its place was chosen by nobody. */
void DropBox::DeleteRow(Instance * self, Instance * row) {
  if (!self || !Of(self)->listBox) return;
  auto * d = Of(self);
  Instance * list = d->listBox;
  // A null row means the current choice. With no choice, or a row from another list, nothing
  // happens.
  if (!row) row = d->currentRow;
  if (!row || DataRow::Of(row)->listBox != list) return;
  HeldInstance held(self);
  HeldInstance heldRow(row);
  // True also when the chosen row lies under the deleted one. For example, deleting a parent whose
  // child is chosen clears the choice.
  const bool wasChosen = d->currentRow && ChildOf(d->currentRow, row);
  // The list's own current row is moved off before the deletion when it lies in the deleted
  // subtree.
  if (ChildOf(ListBox::currentRow.Get(list), row)) ListBox::SetCurrentRow(list, nullptr, false);
  if (row == d->noneRow) d->noneRow = nullptr;
  ListBox::DeleteRow(list, row);
  if (wasChosen) {
    d->currentRow = nullptr;
    // The list then shows the none row when there is one, and the text is emptied before the
    // master's notice.
    ListBox::SetCurrentRow(list, ListRowFor(self, nullptr), false);
    TextFromRow(self, nullptr);
    NotifyMaster(DropBox::NotifySelect, self, nullptr, 0u);
  }
  Redraw(self);
}

Instance * DropBox::FindRow(Instance * self, int64 tag) {
  if (!self || !Of(self)->listBox) return nullptr;
  // Searches top-level rows only and skips the none row; FindSubRow also searches sub-rows.
  for (auto * r = static_cast<Instance *>(ListBox::Of(Of(self)->listBox)->rows.first); r; r = DataRow::Of(r)->next)
    if (!DataRow::Of(r)->noneRow && DataRow::Of(r)->tag == tag) return r;
  return nullptr;
}

namespace {
Instance * FindDeep(Instance * first, int64 tag) {
  // Depth-first search: each row is tested before its sub-rows, so the first match in display
  // order wins.
  for (Instance * r = first; r; r = DataRow::Of(r)->next) {
    if (!DataRow::Of(r)->noneRow && DataRow::Of(r)->tag == tag) return r;
    if (Instance * found = FindDeep(static_cast<Instance *>(DataRow::Of(r)->subRows.first), tag)) return found;
  }
  return nullptr;
}
}  // namespace

Instance * DropBox::FindSubRow(Instance * self, int64 tag) {
  if (!self || !Of(self)->listBox) return nullptr;
  return FindDeep(static_cast<Instance *>(ListBox::Of(Of(self)->listBox)->rows.first), tag);
}

void DropBox::Sort(Instance * self, Instance * field, int order) {
  if (self && Of(self)->listBox) ListBox::Sort(Of(self)->listBox, field, order);
}

void * DropBox::GetData(Instance * self, Instance * field) {
  // With no choice, both GetData and SetData return null.
  if (!self || !Of(self)->currentRow) return nullptr;
  return DataRow::GetData(Of(self)->currentRow, field);
}

void * DropBox::SetData(Instance * self, Instance * field, const void * data) {
  if (!self || !Of(self)->currentRow) return nullptr;
  void * at = DataRow::SetData(Of(self)->currentRow, field, data);
  if (Of(self)->listBox) {
    // Writing marks the list as modified and repaints both the list and the box.
    Window::modifiedDocument.Set(Of(self)->listBox, true);
    Redraw(Of(self)->listBox);
  }
  Redraw(self);
  return at;
}

int64 DropBox::GetTag(Instance * self) {
  // Returns 0 when there is no choice, just as it would for a chosen row whose tag is 0.
  return self && Of(self)->currentRow ? DataRow::Of(Of(self)->currentRow)->tag : 0;
}

int DropBox::GetRowCount(Instance * self) {
  return self && Of(self)->listBox ? ListBox::Of(Of(self)->listBox)->rowCount : 0;
}

bool DropBox::Save(Instance * self) {
  // Returns false and sends nothing when there is no typed text. Otherwise the text goes out as
  // confirmed.
  if (!self || !EditModified(self)) return false;
  SendText(self, true);
  return true;
}

/* ---- Life ---- */

bool DropBox::Construct(Instance * self) {
  auto * d = Of(self);
  // Defaults: up to 1000 rows shown, active color and changeContents on. The skin's selection
  // colors are taken only when a skin is current.
  d->maxShown = 1000;
  SetBit(self, DropBoxBits::activeColor, true);
  SetBit(self, DropBoxBits::changeContents, true);
  if (guiApp && GuiApplication::Of(guiApp)->currentSkin) {
    d->selectionColor = 0xFF000000u | CurrentSkinColor(Skin::selectionColor, 0);
    d->selectionText = 0xFF000000u | CurrentSkinColor(Skin::selectionText, 0);
  }
  Window::tabCycle.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::deep);

  Instance * button = Button::New();
  Instance * list = ListBox::New();
  // If either child could not be made, each one that was made gets a reference taken and dropped,
  // and construction fails.
  if (!button || !list) {
    for (Instance * made : {button, list})
      if (made) {
        eInstance_IncRef(made);
        eInstance_DecRef(made);
      }
    return false;
  }
  // The box keeps one reference to each child; Destruct drops them.
  eInstance_IncRef(button);
  eInstance_IncRef(list);
  d->button = button;
  d->listBox = list;

  Window::parent.Set(button, self);
  Button::toggle.Set(button, true);
  Button::bevel.Set(button, true);
  // The button stays inactive until SetEditText adds an edit box.
  Window::inactive.Set(button, true);
  Anchor anchor{};
  anchor.top = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(button, anchor);
  Window::size.Set(button, Size{16, Window::Of(button)->size.h});
  // The symbol code is set along with the arrow bitmap. The bitmap is held only while it is handed
  // to the button.
  Button::symbol.Set(button, 0x19);
  if (Instance * arrow = zovra::gfx::BitmapResource::New()) {
    HeldInstance held(arrow);
    zovra::gfx::BitmapResource::fileName.Set(arrow, "<:zovra>elements/arrowDown.png");
    Button::bitmap.Set(button, arrow);
  }
  Button::NotifyPushed.SetOn(button, Button_NotifyPushed);

  // With the box as the list's master, the list's notices run the handlers above with self as the
  // box.
  Window::master.Set(list, self);
  ListBox::fullRowSelect.Set(list, true);
  ListBox::freeSelect.Set(list, true);
  Window::interim.Set(list, true);
  Window::hasVertScroll.Set(list, true);
  Window::borderStyle.Set(list, BorderStyle::contour);
  const auto * w = Window::Of(self);
  // First placed just under the box and hidden; DropBox_OnPosition moves it each time it opens.
  Window::position.Set(list, Point{w->absPosition.x, w->absPosition.y + w->size.h});
  Window::size.Set(list, Size{w->size.w, Window::Of(list)->size.h});
  Window::visible.Set(list, false);
  Window::NotifyActivate.SetOn(list, List_NotifyActivate);
  ListBox::NotifySelect.SetOn(list, List_NotifySelect);
  ListBox::NotifyHighlight.SetOn(list, List_NotifyHighlight);
  ListBox::NotifyKeyDown.SetOn(list, List_NotifyKeyDown);
  d->field = ListBox::firstField.Get(list);
  d->dataType = d->field ? DataField::Of(d->field)->dataType : nullptr;
  return true;
}

void DropBox::Destruct(Instance * self) {
  auto * d = Of(self);
  // Borrowed pointers are cleared without releasing anything; only the three children were
  // referenced by the box.
  d->pullDown = nullptr;
  d->currentRow = d->noneRow = nullptr;
  d->field = nullptr;
  // Each field is emptied before its reference is dropped, so code run by the release finds no
  // stale child.
  for (Instance ** held : {&d->editBox, &d->button, &d->listBox}) {
    if (Instance * owned = *held) {
      *held = nullptr;
      eInstance_DecRef(owned);
    }
  }
}

void DropBox::Describe(ClassBuilder<DropBox> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/dropBox.png");
  // Every member except button is registered as private.
  c.Member("button", "zovra::gui::controls::Button", &Data::button);
  c.Member("listBox", "zovra::gui::controls::ListBox", &Data::listBox, privateAccess);
  c.Member("dropBits", "zovra::gui::controls::DropBoxBits", &Data::dropBits, privateAccess);
  c.Member("pullDown", "zovra::gui::Window", &Data::pullDown, privateAccess);
  c.Member("currentRow", "zovra::gui::controls::DataRow", &Data::currentRow, privateAccess);
  c.Member("maxShown", "int", &Data::maxShown, privateAccess);
  c.Member("dataType", "zovra::com::Class", &Data::dataType, privateAccess);
  c.Member("field", "zovra::gui::controls::DataField", &Data::field, privateAccess);
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox, privateAccess);
  c.Member("alignment", "zovra::gfx::Alignment", &Data::alignment, privateAccess);
  c.Member("noneRow", "zovra::gui::controls::DataRow", &Data::noneRow, privateAccess);
  c.Member("selectionColor", "zovra::gfx::ColorAlpha", &Data::selectionColor, privateAccess);
  c.Member("selectionText", "zovra::gfx::ColorAlpha", &Data::selectionText, privateAccess);
  c.Virtual(NotifySelect);
  c.Virtual(NotifyClose);
  c.Virtual(NotifyHighlight);
  c.Virtual(NotifyTextEntry);
  // OnDropDown and OnCloseDropDown are virtuals with defaults, so subclasses can supply another
  // pull-down.
  c.Virtual(OnDropDown, DropBox_OnDropDown);
  c.Virtual(OnCloseDropDown, DropBox_OnCloseDropDown);
  c.Override(Window::OnPostCreate, DropBox_OnPostCreate);
  c.Override(Window::OnResizing, DropBox_OnResizing);
  c.Override(Window::OnPosition, DropBox_OnPosition);
  c.Override(Window::OnApplyGraphics, DropBox_OnApplyGraphics);
  c.Override(Window::OnRedraw, DropBox_OnRedraw);
  c.Override(Window::OnActivate, DropBox_OnActivate);
  c.Override(Window::OnKeyDown, DropBox_OnKeyDown);
  c.Override(Window::OnKeyHit, DropBox_OnKeyHit);
  c.Override(Window::OnLeftButtonDown, DropBox_OnLeftButtonDown);
  c.Method("zovra::gui::controls::DataRow AddRow(void)", DropBox::AddRow);
  c.Method("zovra::gui::controls::DataRow AddRowAfter(zovra::gui::controls::DataRow after)", DropBox::AddRowAfter);
  c.Method("zovra::gui::controls::DataRow AddString(char * string)", DropBox::AddString);
  c.Method("zovra::gui::controls::DataRow AddStringf(char * format, ...)", AddStringfEntry);
  c.Method("void AddField(zovra::gui::controls::DataField field)", AddFieldEntry);
  c.Method("void Clear(void)", ClearEntry);
  c.Method("void DeleteRow(zovra::gui::controls::DataRow row)", DeleteRowEntry);
  c.Method("zovra::gui::controls::DataRow FindRow(int64 tag)", DropBox::FindRow);
  c.Method("zovra::gui::controls::DataRow FindSubRow(int64 tag)", DropBox::FindSubRow);
  c.Method("any_object GetData(zovra::gui::controls::DataField field)", DropBox::GetData);
  c.Method("int GetRowCount(void)", DropBox::GetRowCount);
  c.Method("int64 GetTag(void)", DropBox::GetTag);
  c.Method("bool Save(void)", DropBox::Save);
  c.Method("void SelectRow(zovra::gui::controls::DataRow row)", SelectRowEntry);
  c.Method("void * SetData(zovra::gui::controls::DataField field, any_object data)", DropBox::SetData);
  c.Method("void Sort(zovra::gui::controls::DataField field, int order)", SortEntry);
  c.Property<SetActiveStipple, GetActiveStipple>(activeStipple).Category("Appearance");
  c.Property<SetShowButton, GetShowButton>(showButton).Category("Appearance");
  c.Property<SetAlignment, GetAlignment>(alignment).Category("Appearance");
  c.Property<SetNoHighlight, GetNoHighlight>(noHighlight).Category("Appearance");
  c.Property<SetActiveColor, GetActiveColor>(activeColor).Category("Appearance");
  c.Property<SetCurrentRow, GetCurrentRow>(currentRow).Category("Private");
  c.Property<nullptr, GetFirstRow>(firstRow);
  c.Property<SetContents, GetContents>(contents).Category("Data");
  c.Property<SetEditText, GetEditText>(editText).Category("Behavior");
  c.Property<nullptr, GetEditBox>(editBox);
  c.Property<SetTypingTimeout, GetTypingTimeout>(typingTimeout).Category("Behavior");
  c.Property<SetRowHeight, GetRowHeight>(rowHeight).Category("Appearance");
  c.Property<SetMaxShown, GetMaxShown>(maxShown).Category("Behavior");
  c.Property<nullptr, GetPullDown>(pullDown);
  c.Property<SetShowNone, GetShowNone>(showNone);
  c.Property<SetSelectionColor, GetSelectionColor>(selectionColor).IsSet(SelectionColorIsSet);
  c.Property<SetSelectionText, GetSelectionText>(selectionText).IsSet(SelectionTextIsSet);
  c.Property<SetChangeContents, GetChangeContents>(changeContents);
  c.Property<nullptr, GetListBox>(listBox);
  c.Property<nullptr, GetRowCountProperty>(rowCount);
  // A change to the box's foreground, background or opacity is copied to the list and the edit
  // box.
  c.Watch(Window::foreground, FollowColors);
  c.Watch(Window::background, FollowColors);
  c.Watch(Window::opacity, FollowColors);
}

bool RegisterDropBoxModule(Module * module) {
  // The anchor editor classes are registered even when the first step fails; the result is true
  // only if both succeed.
  bool ok = RegisterRuntimeClasses<DropBoxBits, DropBox>(module);
  return RegisterAnchorEditorClasses(module) && ok;
}

}  // namespace zovra::gui::controls
