/* The list box under the mouse: presses, moves and releases over the rows (selection, the free
 * selection of a pull-down list, a second click on the current row, collapse boxes, scrolling
 * while the pointer is held outside), row drags, double clicks, and the header buttons' sorting,
 * resizing and column moves.
 */
#include <algorithm>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/listBoxInternal.h"
#include "gui/controls/scrollBar.h"
#include "gui/core/control.h"
#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"

namespace zovra::gui::controls {

using namespace listbox;

namespace {

/* The pointer position a scroll timer tick stands for: the last one seen. */
constexpr int timerTick = 0x7FFFFFFF;

bool Has(Instance * list, const BitField & bit) { return ListBox::Bit(list, bit); }
// A list with collapse boxes but no tree branches keeps a 15-pixel strip at the left of each row;
// callers shift column positions by 15 when this holds.
bool Gutter(Instance * list) { return Has(list, ListBoxBits::collapse) && !Has(list, ListBoxBits::treeBranch); }

// A row marked temporarily by a press or drag still counts as selected, so checks made mid-gesture
// see the pending selection.
bool Selected(Instance * row) {
  const SelectedFlag f = R(row)->selectedFlag;
  return f == SelectedFlag::selected || f == SelectedFlag::tempSelected;
}

Instance * FirstVisible(Instance * list) { return static_cast<Instance *>(L(list)->rows.first); }

/* A row still in this list and shown (a notification may have deleted or hidden it). */
bool StillShown(Instance * list, Instance * row) {
  // A row unlinked from its sibling list has no neighbours and is not that list's first entry, so
  // the last check fails for it even if its own fields still point at this list.
  if (!row || R(row)->listBox != list || !IsVisible(row)) return false;
  OldList & siblings = R(row)->parent ? R(R(row)->parent)->subRows : L(list)->rows;
  return R(row)->prev || R(row)->next || siblings.first == row;
}

// Makes the pending marks of a gesture lasting; a left press without shift calls it first so the
// rows it counts and the ranges it builds start from settled state.
void Commit(Instance * list) {
  for (Instance * r = FirstVisible(list); r; r = DataRow::GetNextRow(r)) {
    if (R(r)->selectedFlag == SelectedFlag::tempSelected) R(r)->selectedFlag = SelectedFlag::selected;
    if (R(r)->selectedFlag == SelectedFlag::tempUnselected) R(r)->selectedFlag = SelectedFlag::unselected;
  }
}

// Undoes pending marks on every row but `except` (the anchor), so a new ctrl range replaces the
// previous one instead of adding to it.
void Revert(Instance * list, Instance * except) {
  for (Instance * r = FirstVisible(list); r; r = DataRow::GetNextRow(r)) {
    if (r == except) continue;
    if (R(r)->selectedFlag == SelectedFlag::tempSelected) R(r)->selectedFlag = SelectedFlag::unselected;
    if (R(r)->selectedFlag == SelectedFlag::tempUnselected) R(r)->selectedFlag = SelectedFlag::selected;
  }
}

void UnselectAll(Instance * list) {
  for (Instance * r = FirstVisible(list); r; r = DataRow::GetNextRow(r)) R(r)->selectedFlag = SelectedFlag::unselected;
}

// A selected or pending-selected row becomes pending-unselected; any other row becomes
// pending-selected.
void ToggleTemporarily(Instance * row) {
  R(row)->selectedFlag = Selected(row) ? SelectedFlag::tempUnselected : SelectedFlag::tempSelected;
}

/* Applies `change` to the visible rows from `a` to `b` (either order), both included. */
template <typename Change>
void ForRange(Instance * list, Instance * a, Instance * b, Change change) {
  // Rows are matched by index, not by walking from one end to the other, so the order of `a` and
  // `b` does not matter: with indexes 7 and 3 the rows 3 to 7 are changed.
  if (!a || !b) return;
  const int from = std::min(R(a)->index, R(b)->index), to = std::max(R(a)->index, R(b)->index);
  for (Instance * r = FirstVisible(list); r; r = DataRow::GetNextRow(r))
    if (R(r)->index >= from && R(r)->index <= to) change(r);
}

/* The width a column takes on screen, as drawn. */
int DrawnWidth(Instance * list, Instance * field) {
  // Each column is drawn 8 pixels wider than its width; the last one may instead reach the
  // client's right edge when fillLastField is set.
  const int clientW = Window::Of(list)->clientSize.w;
  int w = F(field)->width + 8;
  // With a horizontal scroll bar the last column only grows to the edge, never shrinks to it:
  // client 400, x 250, width 100 gives 108, stretched to 150; width 200 gives 208 and stays.
  if (!F(field)->next && Has(list, ListBoxBits::fillLastField) &&
      (!Window::Of(list)->sbh || w <= clientW - F(field)->x))
    w = clientW - F(field)->x;
  return w;
}

Instance * FirstField(Instance * list) { return static_cast<Instance *>(L(list)->fields.first); }
Instance * LastField(Instance * list) { return static_cast<Instance *>(L(list)->fields.last); }

/* A row's indent as drawn: header-row ancestors count only for a header row. */
int RowIndent(Instance * list, Instance * row) {
  if (!row) return 0;
  // Tree-branch lists indent 20 pixels a level, others 15; the walk stops after maxChainSteps
  // ancestors.
  const int step = Has(list, ListBoxBits::treeBranch) ? 20 : 15;
  int indent = 0, depth = 0;
  for (Instance * p = R(row)->parent; p && depth < maxChainSteps; p = R(p)->parent, depth++)
    if (!R(p)->isHeader || R(row)->isHeader) indent += step;
  // Example: a plain row under two plain parents in a tree-branch list with rootCollapse gets 20 +
  // 20 + 20 = 60.
  if (Has(list, ListBoxBits::rootCollapse)) indent += 20;
  return indent;
}

/* The column under client x, the columns laid out from `start` by their drawn widths, the first
   beginning `indent` further in; null before the first and past the last. */
Instance * ColumnAt(Instance * list, int x, int start, int indent) {
  int left = start;
  for (Instance * f = FirstField(list); f; f = F(f)->next) {
    const int right = left + DrawnWidth(list, f);
    // The indent only narrows the first column: with start 0, indent 30 and a first column drawn
    // 108 wide, x 20 gives null, x 40 the first column and x 120 the second.
    if (x >= (f == FirstField(list) ? left + indent : left) && x < right) return f;
    left = right;
  }
  return nullptr;
}

/* The column whose left boundary line (as the grid draws it) lies within a pixel of x, when it
   has a previous column: that previous column; else null. */
Instance * BoundaryColumn(Instance * list, int x) {
  // The line starts one pixel left of the scrolled content edge, after the gutter; each step moves
  // it to the next column's left boundary.
  int line = -Window::Of(list)->scroll.x - 1 + (Gutter(list) ? 15 : 0);
  for (Instance * f = FirstField(list); f; f = F(f)->next) {
    // A hit returns the column to the left of the line, the one a drag there resizes: with no
    // scroll or gutter and a first column drawn 108 wide, x 106 to 108 returns the first column.
    if (F(f)->prev && x >= line - 1 && x <= line + 1) return F(f)->prev;
    line += DrawnWidth(list, f);
  }
  return nullptr;
}

/* The row at client y, counted in bands of rowHeight from firstRowShown below the header; null
   above the rows and below the last. */
Instance * RowAt(Instance * list, int y) {
  auto * d = L(list);
  const int top = HeaderHeight(list);
  // A zero or negative row height would make the division below meaningless, so no row is found.
  if (y < top || d->rowHeight <= 0) return nullptr;
  // Example: header 20, rowHeight 16, y 60 gives band 2, the second row after firstRowShown;
  // walking past the last row gives null.
  int band = (y - top) / d->rowHeight;
  Instance * row = d->firstRowShown;
  for (; row && band > 0; band--) row = DataRow::GetNextRow(row);
  return row;
}

bool BelowRows(Instance * list, int y) {
  auto * d = L(list);
  // With no row shown, anything under the header counts as below the rows.
  if (y < HeaderHeight(list) || d->rowHeight <= 0 || !d->firstRowShown) return !d->firstRowShown && y >= HeaderHeight(list);
  // The rows from firstRowShown to rowCount fill this height, in 64 bits so large counts do not
  // overflow: rowCount 10, first shown index 4 and rowHeight 16 give 96 pixels under the header.
  const int64 shown = (int64)(d->rowCount - R(d->firstRowShown)->index) * d->rowHeight;
  return (int64)(y - HeaderHeight(list)) >= shown;
}

/* Where the row's collapse box zone starts, in content coordinates. */
int TreeOffset(Instance * list, Instance * row) {
  // The zone starts 4 pixels in and moves 20 per non-header ancestor; without rootCollapse the
  // count begins at the grandparent, so top-level rows and their children share the first step.
  if (!Has(list, ListBoxBits::treeBranch)) return 0;
  // Example without rootCollapse: a row whose parent is top-level counts only that parent as
  // `from` and gets 4 + 20 = 24.
  Instance * from = Has(list, ListBoxBits::rootCollapse) ? R(row)->parent : (R(row)->parent ? R(R(row)->parent)->parent : nullptr);
  int offset = 4, depth = 0;
  for (Instance * p = from; p && depth < maxChainSteps; p = R(p)->parent, depth++)
    if (!R(p)->isHeader) offset += 20;
  return offset;
}

bool InBoxZone(Instance * list, Instance * row, int x) {
  const int scrollX = Window::Of(list)->scroll.x;
  // The zone runs from the scrolled content edge to 18 pixels past the tree offset, in client
  // coordinates; a null row is never inside it.
  return row && x >= -scrollX && x <= TreeOffset(list, row) - scrollX + 18;
}

bool Inside(Instance * list, int x, int y) {
  const Size client = Window::Of(list)->clientSize;
  return x >= 0 && y >= 0 && x < client.w && y < client.h;
}

Instance * Editor(Instance * list) {
  Instance * box = L(list)->editData;
  // The editor is used only while it still has a window.
  return box && Window::Of(box) ? box : nullptr;
}
void ActivateEditor(Instance * list) {
  if (Instance * box = Editor(list)) Window_Activate(box);
}

Instance * SystemCursorOf(SystemCursor shape) { return guiApp ? GuiApplication::GetCursor(guiApp, (int)shape) : nullptr; }
void SetCursor(Instance * window, bool sizing) {
  Instance * cursor = sizing ? SystemCursorOf(SystemCursor::sizeWE) : nullptr;
  // The cursor is set only on a change, so repeated moves over the same area do not set it again.
  if (Window::Of(window)->cursor != cursor) Window::cursor.Set(window, cursor);
}

/* Scrolls horizontally so the column shows: its right edge when `rightEdge`, else its left. */
void ShowColumn(Instance * list, Instance * field, bool rightEdge = true) {
  if (!field) return;
  auto * w = Window::Of(list);
  const int left = F(field)->x, right = left + F(field)->width + 8;
  int x = w->scroll.x;
  // Example: client 300, scroll 0, column x 400 width 100: showing the right edge scrolls to 208,
  // and the left edge at 400 is still past it, so 208 stays.
  if (rightEdge && right > x + w->clientSize.w) x = right - w->clientSize.w;
  if (left < x || !rightEdge) x = std::min(x, left);
  // Showing the left edge instead: x first drops to min(0, 400) = 0, then, as 400 lies past 0 +
  // 300, jumps to 400; the result never goes below 0.
  if (!rightEdge && left > x + w->clientSize.w) x = left;
  x = std::max(x, 0);
  if (x != w->scroll.x) Window::scroll.Set(list, Point{x, w->scroll.y});
}

void SetWidth(Instance * field, int width) {
  // Widths stay at or above -8, so the drawn width (width + 8) is never negative; the column's
  // right edge is then scrolled into view.
  DataField::width.Set(field, std::max(width, -8));
  ShowColumn(F(field)->listBox, field);
}

bool Reclick(Instance * list, Instance * row, uint32 mods) {
  return NotifyMaster(ListBox::NotifyReclick, list, row, mods);
}

}  // namespace

namespace listbox {

bool ListBox_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods);

/* Presses of both buttons over the rows. */
bool ListBox_OnButtonDown(Instance * self, int x, int y, uint32 mods, bool left) {
  HeldInstance heldList(self);
  auto * d = L(self);
  const bool multi = Has(self, ListBoxBits::multiSelect), shift = mods & ModifierFlag::shift,
             ctrl = mods & ModifierFlag::ctrl, activating = mods & ModifierFlag::isActivate;
  bool answer = true;

  /* A column boundary in the rows resizes with an always-open editor. */
  if (left && Has(self, ListBoxBits::alwaysEdit) && Has(self, ListBoxBits::resizable)) {
    if (Instance * field = BoundaryColumn(self, x)) {
      d->resizingField = field;
      d->resizeX = x;
      d->resizeWidth = F(field)->width;
      // Capturing and limiting the pointer to the client keeps moves coming to this list while the
      // resize lasts.
      Window::Capture(self);
      Window::SetMouseRangeToClient(self);
    }
  }

  // Free-selection lists do no selecting on the press; their selection follows the moves and is
  // chosen on release.
  if (!Has(self, ListBoxBits::freeSelect)) {
    int selectedCount = 0;
    // The count of selected rows is taken after committing; a later press on the current row only
    // arms a second click when fewer than two rows are selected.
    if (multi && left && !shift) {
      Commit(self);
      for (Instance * r = FirstVisible(self); r; r = DataRow::GetNextRow(r))
        if (Selected(r)) selectedCount++;
    }
    Instance * hit = RowAt(self, y);
    Instance * row = hit;
    const bool below = !hit && BelowRows(self, y);
    // A press below the last row in a multi-select list works on the last visible row, while `hit`
    // stays null so it is handled as a press off the rows.
    if (multi && below) row = LastVisible(self);

    if (Has(self, ListBoxBits::collapse) && hit && InBoxZone(self, hit, x)) {
      // Top-level rows in a tree-branch list without rootCollapse draw no box, so only other rows
      // can toggle.
      const bool branch = R(hit)->parent || !Has(self, ListBoxBits::treeBranch) || Has(self, ListBoxBits::rootCollapse);
      // Only rows with children toggle, and only from the tree offset on; any press in the zone
      // ends here with false, without capture or redraw.
      if (R(hit)->subRows.first && branch && x + Window::Of(self)->scroll.x >= TreeOffset(self, hit))
        SetCollapsed(hit, !R(hit)->collapsed);
      return false;
    }

    bool kept = false;
    if (multi && row) {
      bool leftPress = left, rightPress = !left;
      // Pressing an already selected row of a row-moving list without shift keeps the selection
      // for a drag; the left press then changes selection only when it is the press that activates
      // the window.
      if (Has(self, ListBoxBits::moveRows) && !shift && hit && Selected(hit)) {
        if (left) {
          kept = true;
          leftPress = activating;
        }
      }
      if (rightPress) {
        // A right press inside the selection keeps it; outside, only the pressed row is selected.
        if (!Selected(row)) {
          UnselectAll(self);
          R(row)->selectedFlag = SelectedFlag::selected;
        }
        d->selectionAnchor = row;
      } else if (leftPress) {
        if (!hit) {
          UnselectAll(self);
          d->selectionAnchor = row;
        } else {
          // Without ctrl the new choice replaces everything; with ctrl only the previous pending
          // range is undone, keeping the anchor's mark.
          if (!ctrl)
            UnselectAll(self);
          else
            Revert(self, d->selectionAnchor);
          if (!shift) {
            if (ctrl)
              ToggleTemporarily(row);
            else
              R(row)->selectedFlag = SelectedFlag::tempSelected;
            d->selectionAnchor = row;
          } else {
            // If the anchor is gone the range starts at the pressed row; example: anchor index 2
            // and a shift press on index 5 select rows 2 to 5.
            Instance * anchor = StillShown(self, d->selectionAnchor) ? d->selectionAnchor : row;
            ForRange(self, anchor, row, [&](Instance * r) {
              // Without ctrl the range is selected outright; with ctrl every row but the anchor
              // toggles, pending until committed.
              if (!ctrl)
                R(r)->selectedFlag = SelectedFlag::selected;
              else if (r != anchor)
                ToggleTemporarily(r);
            });
          }
        }
      }
    }

    bool changed = false;
    if (row && row != d->currentRow) {
      HeldInstance heldRow(row);
      // Ending the edit can send notifications that delete or hide the row, so it is checked again
      // before use; if it is gone the press counts as off the rows.
      EndEditing(self, true, true, false);
      if (!StillShown(self, row)) {
        row = hit = nullptr;
      } else {
        // Single-select lists move the one selection mark from the old current row to the new one.
        if (!multi) {
          if (d->currentRow) R(d->currentRow)->selectedFlag = SelectedFlag::unselected;
          R(row)->selectedFlag = SelectedFlag::selected;
        }
        d->currentRow = row;
        changed = true;
        ScrollCurrentIntoView(self);
      }
    }

    // Selection is reported for a new current row, any multi-select press not kept for a drag, a
    // press off the rows, or shift; otherwise this is a second press on the current row or on a
    // kept selection.
    const bool selects = (!kept && (multi || changed)) || !hit || shift;
    if (selects) {
      if (Has(self, ListBoxBits::alwaysEdit) && d->currentRow && hit) {
        // Columns are measured from the scrolled left edge, past the gutter, with the pressed
        // row's indent before the first column.
        const int start = (Gutter(self) ? 15 : 0) - Window::Of(self)->scroll.x;
        if (Instance * field = ColumnAt(self, x, start, RowIndent(self, hit))) d->currentField = field;
      }
      answer = NotifyMaster(ListBox::NotifySelect, self, d->currentRow, mods);
      if (answer) {
        if (Has(self, ListBoxBits::alwaysEdit) && d->currentRow) {
          DataRow::Edit(d->currentRow, d->currentField);
          if (EditorShown(self) && hit) {
            // After the editor appears on a press over a row, a chosen column gets focus; with
            // none, lists without dragging report the second click now, since no release will.
            if (d->currentField)
              ActivateEditor(self);
            else if (Has(self, ListBoxBits::noDragging))
              Reclick(self, hit, mods);
          }
        } else if (Has(self, ListBoxBits::noDragging) && hit) {
          Reclick(self, hit, mods);
        }
      } else {
        // A refused selection ends the hold and runs the window's release handling, and the press
        // returns false without capture.
        d->mouseHeld = false;
        Window::OnLeftButtonUp(self, x, y, mods);
        return false;
      }
    } else if (left) {
      const int start = (Gutter(self) ? 15 : 0) - Window::Of(self)->scroll.x;
      Instance * column = ColumnAt(self, x, start, RowIndent(self, hit));
      const bool editing = Has(self, ListBoxBits::alwaysEdit) && EditorShown(self);
      // The press that activates the window arms neither a drag nor a second click.
      if (!activating) {
        if (Has(self, ListBoxBits::moveRows)) {
          d->dropIndex = -1;
          d->rowsMoved = false;
          d->dragRow = d->currentRow;
        }
        if (!editing) {
          // Without an editor, a plain press with fewer than two selected rows arms the second
          // click, which the release turns into editing or a reclick report.
          if (!ctrl && selectedCount < 2) d->reclickRow = d->currentRow;
        } else if (column == d->currentField) {
          // Pressing the column being edited takes focus from its editor; pressing another column
          // starts editing that one.
          if (Instance * box = Editor(self)) Window_Deactivate(box);
        } else if (column) {
          StartEditing(self, column, false);
          ActivateEditor(self);
        }
        if (Has(self, ListBoxBits::noDragging)) Reclick(self, hit, mods);
      } else if (!EditorShown(self)) {
        if (Has(self, ListBoxBits::noDragging)) Reclick(self, hit, mods);
      } else if (column && column == d->currentField) {
        ActivateEditor(self);
      } else if (!column && Has(self, ListBoxBits::noDragging)) {
        Reclick(self, hit, mods);
      }
    }
  }

  // The notifications above can destroy the list, so its data is not touched again.
  if (Destroyed(self)) return answer;
  // Lists without dragging take no capture and never count as held, so moves do no selecting or
  // scrolling for them.
  if (!Has(self, ListBoxBits::noDragging)) {
    d->mouseHeld = true;
    Window::Capture(self);
  }
  if (Inside(self, x, y)) d->mouseInside = true;
  Redraw(self);
  return answer;
}

bool ListBox_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  return ListBox_OnButtonDown(self, x, y, mods, true);
}
bool ListBox_OnRightButtonDown(Instance * self, int x, int y, uint32 mods) {
  return ListBox_OnButtonDown(self, x, y, mods, false);
}

bool ListBox_OnMouseOver(Instance * self, int, int, uint32) {
  // Coming back over the list while the button is held lets moves select again.
  if (L(self)->mouseHeld) L(self)->mouseInside = true;
  return true;
}

bool ListBox_OnMouseMove(Instance * self, int x, int y, uint32 mods) {
  auto * d = L(self);
  auto * w = Window::Of(self);
  // A select notification sent from a move is in progress; a move it causes is ignored.
  if (d->inNotify) return true;
  const bool alwaysEdit = Has(self, ListBoxBits::alwaysEdit), tick = x == timerTick && y == timerTick;
  if (!tick) {
    // Moves flagged as side effects leave the width alone; the rest follow the pointer from the
    // press.
    if (alwaysEdit && Has(self, ListBoxBits::resizable) && d->resizingField && !(mods & ModifierFlag::isSideEffect))
      SetWidth(d->resizingField, x + d->resizeWidth - d->resizeX);
    SetCursor(self, alwaysEdit && Has(self, ListBoxBits::resizable) && BoundaryColumn(self, x));
  }
  // With an editor shown or on an always-editing list, moves do no selecting, scrolling or
  // dragging.
  if (EditorShown(self) || alwaysEdit) return true;

  // A tick replays the last real position, so scrolling continues while the pointer stays still
  // outside.
  if (tick) {
    x = d->lastMouseX;
    y = d->lastMouseY;
  } else {
    d->lastMouseX = x;
    d->lastMouseY = y;
  }
  if (d->mouseHeld && !d->mouseInside) return true;

  HeldInstance heldList(self);
  Instance * sbv = w->sbv && Window::visible.Get(w->sbv) ? w->sbv : nullptr;
  Instance * sbh = w->sbh && Window::visible.Get(w->sbh) ? w->sbh : nullptr;
  // Only a side with a visible scroll bar counts for scrolling.
  const bool outV = sbv && (y < 0 || y >= w->clientSize.h), outH = sbh && (x < 0 || x >= w->clientSize.w);
  if (d->mouseHeld && (outV || outH)) {
    // Real moves outside only start the timer; each tick scrolls one step up or down on each bar
    // the pointer is past.
    if (d->scrollTimer && !Timer::Of(d->scrollTimer)->started) Timer::Start(d->scrollTimer);
    if (tick) {
      if (outV) ScrollBar::Action(sbv, y < 0 ? ScrollBarAction::up : ScrollBarAction::down, 0, 0);
      if (outH) ScrollBar::Action(sbh, x < 0 ? ScrollBarAction::up : ScrollBarAction::down, 0, 0);
    }
  } else if (d->scrollTimer) {
    Timer::Stop(d->scrollTimer);
  }

  const int top = HeaderHeight(self);
  // The position is clamped into the row area, so a pointer above or below picks the first or last
  // band: with header 20 and client height 200, y -50 reads as 20 and y 500 as 199.
  Instance * row = RowAt(self, std::clamp(y, top, std::max(top, w->clientSize.h - 1)));
  if (!row || row == d->currentRow) return true;

  if (d->dragRow && Has(self, ListBoxBits::moveRows)) {
    // Over a selected row there is no drop place (-1); in a multi-select list the place is one
    // higher when a selected row lies above the target, so target index 5 with row 2 selected
    // gives 6.
    int drop = R(row)->index;
    if (Selected(row)) {
      drop = -1;
    } else if (Has(self, ListBoxBits::multiSelect)) {
      for (Instance * r = FirstVisible(self); r && r != row; r = DataRow::GetNextRow(r))
        if (Selected(r)) {
          drop++;
          break;
        }
    }
    if (drop != d->dropIndex) {
      d->dropIndex = drop;
      // Once the drop place changes, the release no longer counts as a second click on the row.
      d->reclickRow = nullptr;
      Redraw(self);
      d->rowsMoved = true;
    }
    return true;
  }

  // Other lists select on moves only while the button is held.
  if (!Has(self, ListBoxBits::freeSelect) && !d->mouseHeld) return true;
  if (!Inside(self, x, y) && !d->mouseInside) return true;

  if (!Has(self, ListBoxBits::multiSelect)) {
    if (d->currentRow) R(d->currentRow)->selectedFlag = SelectedFlag::unselected;
    R(row)->selectedFlag = SelectedFlag::selected;
  } else {
    // Each move rebuilds the pending range from the committed state: earlier pending marks are
    // undone and every row from the anchor to the pointer's row toggles.
    Revert(self, nullptr);
    Instance * anchor = StillShown(self, d->selectionAnchor) ? d->selectionAnchor : row;
    ForRange(self, anchor, row, [](Instance * r) { ToggleTemporarily(r); });
  }
  d->currentRow = row;
  Redraw(self);
  // Free-selection lists only report the highlight here; the choice is reported on release.
  if (Has(self, ListBoxBits::freeSelect)) {
    NotifyMaster(ListBox::NotifyHighlight, self, row, mods);
  } else {
    // The flag stops moves caused by this notification from re-entering.
    d->inNotify = true;
    NotifyMaster(ListBox::NotifySelect, self, row, mods);
    d->inNotify = false;
  }
  return true;
}

bool ListBox_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods) {
  HeldInstance heldList(self);
  auto * d = L(self);
  const bool multi = Has(self, ListBoxBits::multiSelect);
  if (Has(self, ListBoxBits::alwaysEdit) && d->resizingField) {
    Window::SetMouseRange(self, nullptr);
    Window::ReleaseCapture(self);
    d->resizingField = nullptr;
  }

  if (d->dragRow || d->reclickRow) {
    Instance * target = RowAt(self, y);
    // A release below the rows counts as the last top-level row.
    if (!target && BelowRows(self, y)) target = static_cast<Instance *>(d->rows.last);
    if (target && target == d->reclickRow && y >= 0) {
      // Columns here are measured from the scrolled left edge with no gutter or indent.
      Instance * column = ColumnAt(self, x, -Window::Of(self)->scroll.x, 0);
      if (column && F(column)->editable) {
        EndEditing(self, true, true, false);
        StartEditing(self, column, false);
      } else if (!Has(self, ListBoxBits::noDragging)) {
        Reclick(self, d->currentRow, mods);
      }
    } else if (Has(self, ListBoxBits::moveRows) && target && d->dragRow && StillShown(self, d->dragRow)) {
      Instance * dragged = d->dragRow;
      HeldInstance heldRow(dragged);
      // A release on the dragged row without any move is a plain click on a selected row: without
      // ctrl it narrows the selection to that row, with ctrl it toggles the row.
      if (target == dragged && !d->rowsMoved) {
        if (multi) {
          if (!(mods & ModifierFlag::ctrl)) {
            UnselectAll(self);
            R(target)->selectedFlag = SelectedFlag::tempSelected;
          } else {
            Revert(self, d->selectionAnchor);
            ToggleTemporarily(target);
          }
          d->selectionAnchor = target;
        }
      } else if (!multi) {
        if (target != dragged) {
          // Moving up the row goes after the target's previous row, moving down after the target,
          // so it takes the target's place: row 5 dropped on row 2 goes after row 1 and becomes
          // index 2.
          Instance * after = R(target)->index < R(dragged)->index ? R(target)->prev : target;
          HeldInstance heldTarget(target);
          // The master can refuse the move, and its notification may remove the dragged row, so
          // that is checked again.
          if (NotifyMaster(ListBox::NotifyMove, self, after, mods) && StillShown(self, dragged))
            DataRow::Move(dragged, after);
        }
      } else if (!Selected(target)) {
        /* The selection moves as a block, keeping its order: the rows above the target go just
           below it; without any above, those below go just above it. */
        std::vector<Instance *> above, under;
        for (Instance * r = FirstVisible(self); r; r = DataRow::GetNextRow(r))
          if (Selected(r) && r != target) (R(r)->index < R(target)->index ? above : under).push_back(r);
        // Example: with rows 1 and 2 selected and a drop on 5, row 1 goes after 5 and row 2 after
        // 1; with only 7 and 8 selected and a drop on 3, they go after row 2, leaving 3 below
        // them.
        std::vector<Instance *> & moving = above.empty() ? under : above;
        // The moving rows keep an extra reference until all the moves are done.
        for (Instance * r : moving) eInstance_IncRef(r);
        Instance * after = above.empty() ? R(target)->prev : target;
        for (Instance * r : moving) {
          if (r == after) continue;
          DataRow::Move(r, after);
          // The insertion point follows each moved top-level row, keeping the block's order; a
          // moved row with a parent leaves it unchanged.
          if (!R(r)->parent) after = r;
        }
        for (Instance * r : moving) eInstance_DecRef(r);
      }
    }
    // The drag and second-click state clears however the release ended.
    d->dragRow = d->reclickRow = nullptr;
    d->rowsMoved = false;
    d->dropIndex = -1;
    Redraw(self);
  }

  if (d->scrollTimer) Timer::Stop(d->scrollTimer);
  // A list that was not held and does not free-select has nothing more to do here.
  if (d->mouseHeld) {
    d->mouseHeld = d->mouseInside = false;
  } else if (!Has(self, ListBoxBits::freeSelect)) {
    return true;
  }
  // A free-selection release inside the list chooses the current row; an always-editing list then
  // opens the editor on it.
  if (Has(self, ListBoxBits::freeSelect) && Inside(self, x, y) && d->currentRow) {
    Window::ReleaseCapture(self);
    const bool answer = NotifyMaster(ListBox::NotifySelect, self, d->currentRow, mods);
    if (Has(self, ListBoxBits::alwaysEdit) && d->currentRow) DataRow::Edit(d->currentRow, d->currentField);
    return answer;
  }
  Window::ReleaseCapture(self);
  return true;
}

bool ListBox_OnRightButtonUp(Instance * self, int x, int y, uint32 mods) {
  HeldInstance heldList(self);
  // The window's left-release handling runs first, then the right click is reported with its
  // position.
  Window::OnLeftButtonUp(self, x, y, mods);
  return NotifyMaster(ListBox::NotifyRightClick, self, x, y, mods);
}

bool ListBox_OnLeftDoubleClick(Instance * self, int x, int y, uint32 mods) {
  HeldInstance heldList(self);
  Window::OnLeftButtonUp(self, x, y, mods);
  // On an always-editing list with its editor shown, a double click outside the 15-pixel collapse
  // strip only gives the editor focus and reports the double click.
  if (Has(self, ListBoxBits::alwaysEdit) && EditorShown(self) && (!Has(self, ListBoxBits::collapse) || x > 15)) {
    ActivateEditor(self);
    NotifyMaster(ListBox::NotifyDoubleClick, self, x, y, mods);
    return false;
  }
  Instance * row = RowAt(self, y);
  if (!row && Has(self, ListBoxBits::multiSelect) && BelowRows(self, y)) row = LastVisible(self);
  // A double click in a collapse box zone is not reported; elsewhere a master returning false
  // stops the collapse toggle below.
  if (!(Has(self, ListBoxBits::collapse) && InBoxZone(self, row, x)) &&
      !NotifyMaster(ListBox::NotifyDoubleClick, self, x, y, mods))
    return false;
  // The row is checked again since the notification may have removed it; only rows with children
  // toggle.
  if (Has(self, ListBoxBits::collapse) && StillShown(self, row) && R(row)->subRows.first) {
    SetCollapsed(row, !R(row)->collapsed);
    return false;
  }
  return true;
}

/* ---- The header buttons (the list is their master) ---- */

namespace {

/* The column of a header button; null for the filler and for a button not of this list. */
Instance * ColumnOf(Instance * list, Instance * button) {
  for (Instance * f = FirstField(list); f; f = F(f)->next)
    if (F(f)->headButton == button) return f;
  return nullptr;
}

int ButtonX(Instance * button) { return Window::Of(button)->position.x; }
int ButtonW(Instance * button) { return Window::Of(button)->size.w; }

/* The column under content x, each taking width + 8 (a zero width the client's width on a list
   that cannot be resized); past the end, the last. */
Instance * DropColumnAt(Instance * list, int x) {
  Instance * first = FirstField(list);
  // Columns are measured from the first column's x with a width of width + 8: widths 100 and 50
  // from x 0 put x 120 in the second column and x 300 past the end, so the last is returned.
  int left = first ? F(first)->x : 0;
  for (Instance * f = first; f; f = F(f)->next) {
    int w = F(f)->width + 8;
    if (!F(f)->width && !Has(list, ListBoxBits::resizable)) w = Window::Of(list)->clientSize.w;
    if (x < left + w) return f;
    left += w;
  }
  return LastField(list);
}

/* The column a press at x on the button resizes, or null. */
Instance * EdgeColumn(Instance * list, Instance * button, int x) {
  Instance * field = ColumnOf(list, button);
  // Only the filler's left 4 pixels resize, and they resize the last column.
  if (!field) return button == L(list)->headerFiller && x < 4 ? LastField(list) : nullptr;
  // A button's left 4 pixels resize the column before it and its right 5 its own: on an 80-wide
  // button, x 2 gives the previous column, x 76 its own, and x 40 none.
  if (x < 4 && F(field)->prev) return F(field)->prev;
  if (x >= ButtonW(button) - 5) return field;
  return nullptr;
}

bool Header_NotifyPushed(Instance * self, Instance * button, int x, int, uint32) {
  HeldInstance heldList(self);
  auto * d = L(self);
  // Any edit ends before a header press acts.
  EndEditing(self, true, false, true);
  Instance * field = ColumnOf(self, button);
  if (Has(self, ListBoxBits::resizable)) {
    const bool onLeft = x < 4, onRight = field && x >= ButtonW(button) - 5;
    if (Instance * edge = EdgeColumn(self, button, x)) {
      // Fixed columns cannot be resized from their edge.
      if (F(edge)->fixed) return false;
      d->resizingField = edge;
      // The press is kept in header coordinates (button x plus offset), so the width follows the
      // pointer even as the buttons scroll.
      d->resizeX = x + ButtonX(button);
      d->resizeWidth = F(edge)->width;
      /* Kept where the moves compare it: in the list's coordinates, as seen. */
      d->resizeLastX = x + ButtonX(button) - Window::Of(self)->scroll.x;
      return false;
    }
    // The filler's left edge with no column to resize does nothing.
    if (!field && onLeft) return false;
    (void)onRight;
  }
  if (!field || F(field)->fixed) return false;
  d->movingField = field;
  // Without column moves the column is only remembered for sorting, and the press is accepted only
  // when the list sorts.
  if (!Has(self, ListBoxBits::moveFields)) return Has(self, ListBoxBits::sortable);
  // The button stays pressed while its column is dragged; the release lets it up.
  Button::stayDown.Set(button, true);
  return true;
}

bool Header_NotifyMouseMove(Instance * self, Instance * button, int x, int, uint32) {
  HeldInstance heldList(self);
  auto * d = L(self);
  const int scrollX = Window::Of(self)->scroll.x, xp = x + ButtonX(button);
  if (Instance * field = d->resizingField) {
    // Example: a press at header x 300 on a 100-wide column and a move to 280 give 80.
    const int width = xp + d->resizeWidth - d->resizeX;
    // While the pointer's on-screen x grows, a width that would shrink is not applied; only the
    // compared position moves on.
    if (xp - scrollX > d->resizeLastX && width < F(field)->width) {
      d->resizeLastX = xp - scrollX;
    } else {
      d->resizeLastX = xp - scrollX;
      SetWidth(field, width);
    }
  }
  const bool dragging = d->movingField && Has(self, ListBoxBits::moveFields);
  if (!dragging && Has(self, ListBoxBits::resizable)) {
    Instance * field = ColumnOf(self, button);
    if (!field) {
      // On the filler the sizing cursor shows over its left 4 pixels when the list has a column.
      SetCursor(button, button == d->headerFiller && x < 4 && FirstField(self));
    } else if (x < 4 && F(field)->prev) {
      // The left edge shows the sizing cursor only when the column to its left can be resized.
      if (!F(F(field)->prev)->fixed) SetCursor(button, true);
    } else {
      SetCursor(button, x >= ButtonW(button) - 5);
    }
  }
  if (dragging && !d->resizingField) {
    Instance * moving = d->movingField;
    // The target is found in content coordinates, from the pointer's header x.
    Instance * target = DropColumnAt(self, xp);
    if (target == moving) {
      // Back over its own place the column's left edge is shown and any drop mark cleared.
      ShowColumn(self, moving, false);
      if (d->dropField) {
        d->dropField = nullptr;
        Redraw(self);
      }
    } else if (target && target != d->dropField) {
      d->dropField = target;
      // The view follows the drag: the target's right edge when it lies right of the moving
      // column, else its left.
      ShowColumn(self, target, F(target)->x > F(moving)->x);
      d->fieldMoved = true;
      Redraw(self);
    }
  }
  return true;
}

bool Header_NotifyReleased(Instance * self, Instance * button, int x, int, uint32 mods) {
  HeldInstance heldList(self);
  auto * d = L(self);
  if (Instance * field = d->resizingField) {
    d->resizingField = nullptr;
    NotifyMaster(ListBox::NotifyResized, self, field, mods);
  }
  /* A drag cancelled by Escape leaves no column moving: its button still comes up. */
  if (ColumnOf(self, button) && Button::stayDown.Get(button)) Button::stayDown.Set(button, false);
  if (!d->movingField) return true;
  Instance * moving = d->movingField;
  if (!Has(self, ListBoxBits::moveFields)) {
    d->movingField = nullptr;
    return true;
  }
  const bool passedOver = d->fieldMoved;
  if (d->dropField) {
    // The release x is taken relative to the moving column's own x.
    Instance * target = DropColumnAt(self, x + F(moving)->x);
    if (target && target != moving) {
      // As with rows, a column moved left goes after the target's previous column and one moved
      // right after the target, taking the target's place.
      Instance * after = F(target)->x < F(moving)->x ? F(target)->prev : target;
      DataField::Move(moving, after);
      NotifyMaster(ListBox::NotifyMovedField, self, moving, mods);
    }
  }
  /* The dragged column's button comes up however the drag ended. */
  if (F(moving)->headButton) Button::stayDown.Set(F(moving)->headButton, false);
  d->dropField = nullptr;
  d->fieldMoved = false;
  d->movingField = nullptr;
  Redraw(self);
  // The result is false once the drag passed over another column, whether or not it was dropped.
  return !passedOver;
}

bool Header_NotifyClicked(Instance * self, Instance * button, int, int, uint32 mods) {
  auto * d = L(self);
  // A click during a column drag does not sort.
  if (!Has(self, ListBoxBits::header) || !Has(self, ListBoxBits::sortable) || d->dropField) return true;
  Instance * field = ColumnOf(self, button);
  if (!field) return true;
  HeldInstance heldList(self);
  int order = F(field)->sortOrder;
  // Clicking the column already sorted on uses its order negated, reversing the sort.
  if (field == d->sortField) order = -order;
  ListBox::Sort(self, field, order);
  Redraw(self);
  NotifyMaster(ListBox::NotifySort, self, field, mods);
  return true;
}

bool Header_NotifyDoubleClick(Instance * self, Instance * button, int x, int, uint32) {
  if (!Has(self, ListBoxBits::resizable)) return true;
  HeldInstance heldList(self);
  // Double clicks on a resizing edge size that column to its contents.
  if (Instance * field = EdgeColumn(self, button, x)) DataField::AutoSize(field);
  return true;
}

}  // namespace

// Gives a header button this list's handlers for its pushes, moves, releases, clicks and double
// clicks.
void InstallHeaderHandlers(Instance * button) {
  Button::NotifyPushed.SetOn(button, &Header_NotifyPushed);
  Button::NotifyMouseMove.SetOn(button, &Header_NotifyMouseMove);
  Button::NotifyReleased.SetOn(button, &Header_NotifyReleased);
  Button::NotifyClicked.SetOn(button, &Header_NotifyClicked);
  Button::NotifyDoubleClick.SetOn(button, &Header_NotifyDoubleClick);
}

/* A tick while the pointer is held outside: the move again, with the keys held now. */
bool ListBox_ScrollTimerExpired(Instance * self) {
  // Modifier keys are read from the application at the tick; with no application none are set.
  uint32 mods = 0;
  if (guiApp) {
    if (GuiApplication::GetKeyState(guiApp, KeyCode::shift)) mods |= ModifierFlag::shift;
    if (GuiApplication::GetKeyState(guiApp, KeyCode::control)) mods |= ModifierFlag::ctrl;
    if (GuiApplication::GetKeyState(guiApp, KeyCode::alt)) mods |= ModifierFlag::alt;
  }
  // The sentinel position makes the move handler reuse the last real pointer position.
  Window::OnMouseMove(self, timerTick, timerTick, mods);
  return true;
}

}  // namespace listbox

}  // namespace zovra::gui::controls
