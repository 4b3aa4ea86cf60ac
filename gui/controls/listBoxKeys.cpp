/* The list box's keyboard: Enter and Escape around the in-place editor, F2 and typing into a
 * cell, moving the current row with the arrows, Home, End and the page keys (Shift extends the
 * selection from the anchor, Ctrl moves without selecting and toggles with Shift), Space, the
 * tree's Left and Right, type-ahead, and the list's activation.
 */
#include <algorithm>

#include "gui/controls/dataBox.h"
#include "gui/controls/listBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/key.h"

namespace zovra::gui::controls {

using namespace listbox;

namespace {

// The two modifiers that make a key a shortcut rather than typed text; Printable and the key-hit
// handler test against them together.
constexpr Key altOrCtrl = KeyModifier::alt | KeyModifier::ctrl;

// A key counts as typed text when its character is 32 or above, is not 128, and neither Alt nor
// Ctrl is held. Shift+a passes; Ctrl+a does not.
bool Printable(uint32 key, unichar ch) { return ch > 31 && ch != 128 && !(key & altOrCtrl); }

// Cut, copy and paste in both their Ctrl-letter and Shift/Ctrl+Insert forms. Only an alwaysEdit
// list acts on them, by opening the editor and handing the key to it.
bool IsClipboardKey(uint32 key) {
  return key == (KeyModifier::ctrl | KeyCode::x) || key == (KeyModifier::ctrl | KeyCode::c) ||
         key == (KeyModifier::ctrl | KeyCode::v) || key == (KeyModifier::shift | KeyCode::insert) ||
         key == (KeyModifier::shift | KeyCode::del) || key == (KeyModifier::ctrl | KeyCode::insert);
}

/* currentField, made the first editable column when it is none or not editable. */
Instance * EditableField(Instance * list) {
  // When currentField is unset or not editable, it moves to the first editable column. With no
  // editable column at all, currentField keeps its value and the result is null.
  auto * d = L(list);
  if (!d->currentField || !F(d->currentField)->editable) {
    if (Instance * first = FirstEditableField(list)) d->currentField = first;
  }
  return d->currentField && F(d->currentField)->editable ? d->currentField : nullptr;
}

/* Another column becomes the edited one. */
void EditField(Instance * list, Instance * field) {
  // Saves and closes the open editor without letting alwaysEdit reopen it on the old column, since
  // currentField changes on the next line.
  EndEditing(list, true, true, false);
  L(list)->currentField = field;
  StartEditing(list, field, false);
}

// Walks the columns in display order up to `field` and keeps the last editable one. For columns A
// (editable), B, C with field C, the result is A. A null field would let the walk cover every
// column, so it returns null instead.
Instance * EditableBefore(Instance * list, Instance * field) {
  Instance * found = nullptr;
  for (auto * f = static_cast<Instance *>(L(list)->fields.first); f && f != field; f = F(f)->next)
    if (F(f)->editable) found = f;
  return field ? found : nullptr;
}

// The first editable column after `field` in display order, or null.
Instance * EditableAfter(Instance * field) {
  if (!field) return nullptr;
  for (auto * f = F(field)->next; f; f = F(f)->next)
    if (F(f)->editable) return f;
  return nullptr;
}

// Both notices carry the current row; freeSelect lists report it as a highlight, all others as a
// select.
void NotifySelection(Instance * list) {
  Instance * row = L(list)->currentRow;
  if (ListBox::Bit(list, ListBoxBits::freeSelect))
    NotifyMaster(ListBox::NotifyHighlight, list, row, 0u);
  else
    NotifyMaster(ListBox::NotifySelect, list, row, 0u);
}

/* The visible rows from `a` to `b` (either order), both included. */
template <typename Visit>
void ForRange(Instance * list, Instance * a, Instance * b, Visit visit) {
  // Relies on the visible rows' indexes from Renumber and stops at the first row past the higher
  // end. With the anchor at index 5 and the row at 2, it visits rows 2 through 5.
  const int ia = R(a)->index, ib = R(b)->index;
  const int low = std::min(ia, ib), high = std::max(ia, ib);
  for (auto * r = static_cast<Instance *>(L(list)->rows.first); r; r = DataRow::GetNextRow(r)) {
    if (R(r)->index > high) break;
    if (R(r)->index >= low) visit(r);
  }
}

// GetNextRow skips rows under collapsed parents, so this visits only the visible rows, in display
// order.
template <typename Visit>
void ForVisible(Instance * list, Visit visit) {
  for (auto * r = static_cast<Instance *>(L(list)->rows.first); r; r = DataRow::GetNextRow(r)) visit(r);
}

// Makes the tentative toggles of the last Ctrl+Shift range permanent.
void Commit(Instance * row) {
  auto & f = R(row)->selectedFlag;
  if (f == SelectedFlag::tempSelected) f = SelectedFlag::selected;
  if (f == SelectedFlag::tempUnselected) f = SelectedFlag::unselected;
}

// Puts each tentatively toggled row back to its state before the range. A new Ctrl+Shift range
// therefore replaces the previous one instead of adding to it.
void Revert(Instance * row) {
  auto & f = R(row)->selectedFlag;
  if (f == SelectedFlag::tempSelected)
    f = SelectedFlag::unselected;
  else if (f == SelectedFlag::tempUnselected)
    f = SelectedFlag::selected;
}

/* The current row into view for a page of `page` pixels. */
void ScrollIntoView(Instance * list, int page) {
  // Same arithmetic as ScrollCurrentIntoView, but for the whole-row page Navigate computed.
  // Example: rowHeight 20, page 200, scroll.y 0, index 12. Then top is 240, which exceeds 180, so
  // y becomes 240 + 20 - 200 = 60 and row 12 sits on the last line.
  auto * d = L(list);
  const Point scroll = Window::Of(list)->scroll;
  int y = scroll.y;
  if (!d->currentRow) {
    y = 0;
  } else {
    // The product is taken in 64 bits, so a large index times rowHeight cannot overflow int.
    const int64 top = (int64)R(d->currentRow)->index * d->rowHeight;
    if (top > (int64)scroll.y + page - d->rowHeight)
      y = (int)std::clamp<int64>(top + d->rowHeight - page, 0, INT32_MAX / 2);
    else if (top < scroll.y)
      y = (int)top;
  }
  // The scroll is set only when it changes. ScrollTo then derives firstRowShown from the scroll
  // position read back afterwards.
  if (y != scroll.y) Window::scroll.Set(list, Point{scroll.x, y});
  ListBox::ScrollTo(list, Window::Of(list)->scroll.y);
}

// Chooses the new current row for the navigation keys, scrolls it into view, and updates the
// selection flags for single, Shift, Ctrl and Ctrl+Shift moves. It then notifies the master and,
// in alwaysEdit lists, reopens the editor.
bool Navigate(Instance * list, uint32 key) {
  auto * d = L(list);
  const Key code = KeyCodeOf(key);
  const bool shift = key & KeyModifier::shift, ctrl = key & KeyModifier::ctrl;
  const bool multi = ListBox::Bit(list, ListBoxBits::multiSelect);
  // Kept at least 1 so the division and modulo below never divide by zero.
  const int rowHeight = std::max(d->rowHeight, 1);
  // The client height below the header, rounded down to whole rows. Client height 205, header 20,
  // rowHeight 20 gives 206 - 20 = 186, rounded to 180: nine rows per page.
  int page = Window::Of(list)->clientSize.h + 1 - HeaderHeight(list);
  page -= page % rowHeight;
  // Any edit is saved before the current row changes, with no reopen here; the alwaysEdit reopen
  // happens at the end on the new row.
  EndEditing(list, true, true, false);
  Instance * old = d->currentRow;
  Instance * first = static_cast<Instance *>(d->rows.first);
  Instance * row = old;
  // With no current row, End goes to the last visible row and every other key goes to the first
  // row.
  if (!old) {
    row = code == KeyCode::end ? LastVisible(list) : first;
  } else if (code == KeyCode::home) {
    row = first;
  } else if (code == KeyCode::end) {
    row = LastVisible(list);
  } else if (code == KeyCode::up || code == KeyCode::down) {
    // In a single-select list whose current row is unselected, Up and Down only select that row
    // without moving.
    const bool onlySelect = !multi && R(old)->selectedFlag == SelectedFlag::unselected;
    if (!onlySelect) {
      Instance * next = code == KeyCode::up ? DataRow::GetPrevRow(old) : DataRow::GetNextRow(old);
      if (next) row = next;
    }
  } else {
    // A page key moves at least one row and stops early at either end of the visible rows.
    const int steps = std::max(page / rowHeight, 1);
    for (int i = 0; i < steps; i++) {
      Instance * next = code == KeyCode::pageUp ? DataRow::GetPrevRow(row) : DataRow::GetNextRow(row);
      if (!next) break;
      row = next;
    }
  }
  // The row is assigned directly rather than through SetCurrentRow; the selection flags are set by
  // the code below.
  d->currentRow = row;
  ScrollIntoView(list, page);
  // Single selection: the old row loses its selection and the new one gains it.
  if (!multi) {
    if (old) R(old)->selectedFlag = SelectedFlag::unselected;
    if (row) R(row)->selectedFlag = SelectedFlag::selected;
  } else if (row) {
    // Ctrl alone first makes the last Ctrl+Shift range final, so the Revert below leaves it alone.
    if (ctrl && !shift) ForVisible(list, Commit);
    // Without Ctrl, every visible row is unselected. A plain move then selects only the new row
    // and anchors there; Shift keeps the anchor for the range below.
    if (!ctrl) {
      ForVisible(list, [](Instance * r) { R(r)->selectedFlag = SelectedFlag::unselected; });
      if (!shift) {
        R(row)->selectedFlag = SelectedFlag::selected;
        d->selectionAnchor = row;
      }
    } else {
      // With Ctrl, the tentative toggles of the previous range are undone. Ctrl alone also moves
      // the anchor without changing any selection.
      ForVisible(list, Revert);
      if (!shift) d->selectionAnchor = row;
    }
    if (shift) {
      Instance * anchor = d->selectionAnchor;
      // An anchor that left the list or is hidden under a collapsed row is replaced by the new
      // row, so the range covers that row alone.
      if (!anchor || R(anchor)->listBox != list || !IsVisible(anchor)) anchor = d->selectionAnchor = row;
      // Shift selects every row from the anchor to the new row. Ctrl+Shift toggles each one
      // tentatively; a later Commit or Revert settles them.
      ForRange(list, anchor, row, [&](Instance * r) {
        auto & f = R(r)->selectedFlag;
        if (!ctrl)
          f = SelectedFlag::selected;
        else if (f == SelectedFlag::unselected)
          f = SelectedFlag::tempSelected;
        else if (f == SelectedFlag::selected)
          f = SelectedFlag::tempUnselected;
      });
    }
  }
  if (d->currentRow) {
    NotifySelection(list);
    // alwaysEdit lists reopen the editor on the new current row's currentField.
    if (ListBox::Bit(list, ListBoxBits::alwaysEdit) && d->currentRow) DataRow::Edit(d->currentRow, d->currentField);
  }
  Redraw(list);
  // False tells the caller the key was handled.
  return false;
}

/* The last steps of a key hit: the master's say, then type-ahead restarting with the character. */
bool KeyHitRest(Instance * list, uint32 key, unichar ch) {
  // The master can veto the key by returning false, which ends the handling.
  if (!NotifyMaster(ListBox::NotifyKeyHit, list, L(list)->currentRow, (uint32)key, ch)) return false;
  // A character of 128 goes no further and the key passes on.
  if (ch == 128) return true;
  // A printable character starts type-ahead afresh. The key counts as handled (false) only when
  // some row matched.
  if (Printable(key, ch)) return !ListBox::TypeAhead(list, ch, true);
  return true;
}

}  // namespace

namespace listbox {

bool ListBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  auto * d = L(self);
  // Keeps the list held while notifications and editor calls run inside the handler.
  HeldInstance held(self);
  // Enter while the editor is active saves and closes it; an alwaysEdit list reopens it, with the
  // notices.
  if ((key == KeyCode::enter || key == KeyCode::keyPadEnter) && EditorActive(self)) {
    EndEditing(self, true, false, false);
    return false;
  }
  // Escape cancels whatever is in progress: a column resize, a column move, a row drag or the
  // editor.
  if (key == KeyCode::escape && (d->resizingField || d->fieldMoved || d->dragRow || EditorShown(self))) {
    // In an alwaysEdit list, a shown but inactive editor stays open; the key passes on with true.
    if (EditorShown(self) && !EditorActive(self) && ListBox::Bit(self, ListBoxBits::alwaysEdit)) return true;
    // The editor's text is discarded, and any alwaysEdit reopen is quiet.
    EndEditing(self, false, false, true);
    // A cancelled resize restores the width saved at its start, then scrolls so the column shows.
    // Example: x 300, width 100, client width 250, scroll.x 0. Then right is 408, which exceeds
    // 250, so scroll.x becomes min(300, 158) = 158.
    if (Instance * field = d->resizingField) {
      d->resizingField = nullptr;
      DataField::width.Set(field, d->resizeWidth);
      const Point scroll = Window::Of(self)->scroll;
      const int right = F(field)->x + F(field)->width + 8, clientW = Window::Of(self)->clientSize.w;
      if (F(field)->x < scroll.x)
        Window::scroll.Set(self, Point{F(field)->x, scroll.y});
      else if (right > scroll.x + clientW)
        Window::scroll.Set(self, Point{std::min(F(field)->x, right - clientW), scroll.y});
      Window::ReleaseCapture(self);
    }
    d->dragRow = nullptr;
    if (d->mouseHeld) {
      d->mouseHeld = false;
      Window::ReleaseCapture(self);
    }
    d->fieldMoved = false;
    d->movingField = nullptr;
    Redraw(self);
    return false;
  }
  // EditableField may itself move currentField to the first editable column.
  Instance * field = EditableField(self);
  const bool clipboard = ListBox::Bit(self, ListBoxBits::alwaysEdit) && IsClipboardKey(key);
  // F2, or a clipboard key in an alwaysEdit list, opens the editor on that column. If no editor
  // appears, the key falls through to the master below.
  if ((key == KeyCode::f2 || clipboard) && field) {
    StartEditing(self, field, false);
    if (EditorShown(self)) {
      Instance * box = d->editData;
      HeldInstance heldBox(box);
      if (ListBox::Bit(self, ListBoxBits::alwaysEdit)) {
        Window_Activate(box);
        // The clipboard key goes to the editor, and editing then stops with saving, so a paste
        // lands in the cell at once.
        if (clipboard) {
          Window::OnKeyHit(box, key, ch);
          ListBox::StopEditing(self, true);
        } else {
          // After F2 in an alwaysEdit list, the master still hears the key down, now with the
          // editor active.
          NotifyMaster(ListBox::NotifyKeyDown, self, d->currentRow, (uint32)key, (unichar)ch);
        }
      }
      return false;
    }
  }
  // The master can veto; false ends the handling.
  if (!NotifyMaster(ListBox::NotifyKeyDown, self, d->currentRow, (uint32)key, (unichar)ch)) return false;
  // With no editable column, printable keys extend the typed string (no restart).
  if (!field) {
    if (Printable(key, ch)) return !ListBox::TypeAhead(self, ch, false);
    return true;
  }
  // In an alwaysEdit list with the editor shown, every other key goes to the editor and its answer
  // is returned.
  if (ListBox::Bit(self, ListBoxBits::alwaysEdit) && EditorShown(self)) {
    Instance * box = d->editData;
    HeldInstance heldBox(box);
    return Window::OnKeyDown(box, key, ch);
  }
  return true;
}

bool ListBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  auto * d = L(self);
  HeldInstance held(self);
  // A key with no character and no Alt or Ctrl is mapped through SmartKeyOf before any test below.
  if (!ch && !(key & altOrCtrl)) key = SmartKeyOf(key);
  // A printable key over an editable column opens the editor and types the character into it. An
  // editor already active owns the key, so nothing happens here.
  if (Printable(key, ch)) {
    if (Instance * field = EditableField(self)) {
      if (EditorActive(self)) return false;
      StartEditing(self, field, false);
      if (EditorShown(self)) {
        Instance * box = d->editData;
        HeldInstance heldBox(box);
        Window_Activate(box);
        Window::OnKeyHit(box, key, ch);
      }
      return false;
    }
  }
  // While the editor is active, character keys without Alt or Ctrl belong to it, except Tab.
  if (EditorActive(self) && ch && !(key & altOrCtrl) && KeyCodeOf(key) != KeyCode::tab) return false;
  const bool multi = ListBox::Bit(self, ListBoxBits::multiSelect);
  // Alt, and Ctrl in a single-select list, skip navigation and go straight to the master and
  // type-ahead.
  if ((key & KeyModifier::alt) || ((key & KeyModifier::ctrl) && !multi)) return KeyHitRest(self, key, ch);
  const bool alwaysEdit = ListBox::Bit(self, ListBoxBits::alwaysEdit);
  const bool collapse = ListBox::Bit(self, ListBoxBits::collapse);
  Instance * row = d->currentRow;
  switch (KeyCodeOf(key)) {
  case KeyCode::left:
    // Left in an alwaysEdit list moves editing to the previous editable column. Otherwise, in a
    // tree, it collapses an expanded row or goes to the parent of a leaf or collapsed row.
    if (Instance * before = alwaysEdit ? EditableBefore(self, d->currentField) : nullptr) {
      EditField(self, before);
      return false;
    }
    if (collapse && row) {
      if (!R(row)->subRows.first || R(row)->collapsed) {
        if (R(row)->parent) ListBox::SetCurrentRow(self, R(row)->parent, true);
      } else {
        SetCollapsed(row, true);
      }
      return false;
    }
    break;
  case KeyCode::right:
    // Right expands a collapsed row or enters the first sub-row of an expanded one. Otherwise an
    // alwaysEdit list edits the next editable column, and the key still goes on to KeyHitRest.
    if (collapse && row && R(row)->subRows.first) {
      if (R(row)->collapsed)
        SetCollapsed(row, false);
      else
        ListBox::SetCurrentRow(self, static_cast<Instance *>(R(row)->subRows.first), true);
      return false;
    }
    if (Instance * after = alwaysEdit ? EditableAfter(d->currentField) : nullptr) EditField(self, after);
    break;
  case KeyCode::space:
    // Space selects an unselected row. Ctrl+Space unselects a selected one. Plain Space on a
    // selected row leaves it selected, but still redraws and notifies.
    if (multi && row) {
      auto & flag = R(row)->selectedFlag;
      if (flag == SelectedFlag::unselected)
        flag = SelectedFlag::selected;
      else if (key & KeyModifier::ctrl)
        flag = SelectedFlag::unselected;
      Redraw(self);
      NotifySelection(self);
    }
    break;
  case KeyCode::home:
  case KeyCode::up:
  case KeyCode::pageUp:
  case KeyCode::end:
  case KeyCode::down:
  // Navigation keys end in Navigate, so the master gets no key-hit notice for them.
  case KeyCode::pageDown: return Navigate(self, key);
  default: break;
  }
  return KeyHitRest(self, key, ch);
}

bool ListBox_OnActivate(Instance * self, bool active, Instance * previous, bool *, bool) {
  HeldInstance held(self);
  // The other window counts as modal only when it exists, is created and has isModal set.
  const bool fromModal = previous && Created(previous) && Window::isModal.Get(previous);
  // On losing activation the list redraws. A move to a modal window keeps the editor open; any
  // other move saves and closes it without reopening.
  if (!active) {
    Redraw(self);
    if (!fromModal) EndEditing(self, true, true, false);
    return true;
  }
  // Coming back from a modal window changes nothing. Otherwise an alwaysEdit list reopens the
  // editor on the current row.
  if (fromModal) return true;
  auto * d = L(self);
  if (ListBox::Bit(self, ListBoxBits::alwaysEdit) && d->currentRow) DataRow::Edit(d->currentRow, d->currentField);
  Redraw(self);
  return true;
}

}  // namespace listbox

}  // namespace zovra::gui::controls
