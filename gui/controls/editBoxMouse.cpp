/* The edit box's mouse: a press places the caret (with Shift it extends the selection), a press on
 * the selection starts dragging it, moves select or move the drag target, the auto-scroll timer
 * replays the pointer while it is outside the view, a release drops the dragged text, and a double
 * click selects the word under the pointer. The pointer's x is taken 3 pixels left, where the
 * text starts.
 */
#include "gui/controls/editBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/timer.h"
#include "object/memory/memory.h"

namespace zovra::gui::controls {

using namespace edit;

namespace {

// All bits set marks a move replayed by the timer; EditBox_OnMouseMove lets it through the
// side-effect filter and the scroll-bar early return.
constexpr uint32 replayed = (uint32)-1; /* the timer's replay of the last pointer position */

// Strict order by line, then column: (2,5) is before (3,0) and (2,6), but not before itself.
bool Before(int y1, int x1, int y2, int x2) { return y1 < y2 || (y1 == y2 && x1 < x2); }

// Repaints one line when anchor and caret share it, else everything; callers run it before and
// after moving, so both the old and the new extent repaint.
void DirtyShownSelection(Instance * self) {
  Model * d = D(self);
  if (d->selY != d->y)
    DirtyAll(self);
  else
    DirtyLine(self, d->y);
}

// Adds back the 3 that EditBox_OnMouseMove subtracts, so the stored point is replayed unchanged.
bool Replay(Instance * self) {
  Model * d = D(self);
  Window::OnMouseMove(self, d->mouseX + 3, d->mouseY, replayed);
  return true;
}

/* Moves the selected text to the drop point. The target crosses the deletion as every stored
   position does, so it stays on the characters it was dropped on whatever lines go. */
void DropSelection(Instance * self) {
  Model * d = D(self);
  int x = 0, y = 0;
  EditLine * line = nullptr;
  PositionFromPoint(self, d->mouseX, d->mouseY, &x, &y, &line, true);
  if (!line) return;
  BufferLocation start{d->selLine, d->selY, d->selX}, end{d->line, d->y, d->x};
  if (Before(end.y, end.x, start.y, start.x)) std::swap(start, end);
  // A drop on the selection, ends included, only collapses it there; with (1,2)-(1,6) selected, a
  // drop at (1,6) collapses, while one at (1,7) moves the text.
  bool inside = !Before(y, x, start.y, start.x) && !Before(end.y, end.x, y, x);
  if (inside) {
    DirtyShownSelection(self);
    d->line = d->selLine = line;
    d->y = d->selY = y;
    d->x = d->selX = x;
    ComputeColumn(self);
    EditBox_SetViewToCursor(self, true);
    return;
  }
  uint size = EditBox_SelSize(self);
  if (size >= 0x7FFFFFFF) return;
  char * text = (char *)eSystem_New((size_t)size + 1);
  if (!text) return;
  // The text is taken without CR because it goes back into the box; the drop point is adjusted
  // while start and end still name the range DelSel removes.
  EditBox_GetSel(self, text, false);
  BufferLocation drop{line, y, x};
  drop.AdjustDelete(start, end);
  DelSel(self, nullptr);
  d->line = d->selLine = drop.line;
  d->y = d->selY = drop.y;
  d->x = d->selX = drop.x;
  // Inserts at the caret, which is now the adjusted drop point.
  EditBox_AddS(self, text);
  eSystem_Delete(text);
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

}  // namespace

namespace edit {

// The box keeps one reference to the timer; each expiry replays the last pointer position, which
// keeps the view following while the pointer stays outside it.
bool MakeTimer(Instance * self) {
  Model * d = D(self);
  d->timer = Timer::New();
  if (!d->timer) return false;
  eInstance_IncRef(d->timer);
  Timer::userData.Set(d->timer, self);
  Timer::delay.Set(d->timer, 0.1);
  Timer::DelayExpired.SetOn(d->timer, Replay);
  return true;
}

// A second call returns at once, since the pointer is cleared.
void FreeTimer(Instance * self) {
  Model * d = D(self);
  if (!d->timer) return;
  Timer::Stop(d->timer);
  eInstance_DecRef(d->timer);
  d->timer = nullptr;
}

}  // namespace edit

bool EditBox_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods) {
  Model * d = D(self);
  if (Has(self, Bits::noSelect) || !d->line) return true;
  // An activating press on a read-only multi-line box neither captures the mouse nor starts
  // selecting.
  bool activation = mods & ModifierFlag::isActivate;
  bool multiLine = Has(self, Bits::multiLine), readOnly = Has(self, Bits::readOnly);
  if (!activation || !(readOnly && multiLine)) {
    Window::Capture(self);
    d->mouseSelect = true;
  }
  d->mouseX = x - 3, d->mouseY = y;
  int px = 0, py = 0;
  EditLine * line = nullptr;
  PositionFromPoint(self, d->mouseX, d->mouseY, &px, &py, &line, true);
  if (!line) return true;
  ClampPositions(self);
  // A plain press on the selection of an editable box starts a drag and leaves the selection in
  // place.
  if (!readOnly && !d->wordSelect && !activation && IsMouseOnSelection(self)) {
    d->mouseMove = true;
    d->dropLine = line, d->dropY = py, d->dropX = px;
  }
  if (!d->mouseMove && !d->wordSelect && !(activation && !multiLine)) {
    DirtyShownSelection(self);
    d->line = line, d->y = py, d->x = px;
    // Shift extends the selection by keeping the anchor; otherwise the anchor joins the caret. An
    // activating press on a single-line box moves nothing and keeps what activation set.
    if ((mods & ModifierFlag::shift) && !activation)
      DirtyAll(self);
    else
      d->selLine = line, d->selY = py, d->selX = px;
    DirtyShownSelection(self);
    ComputeColumn(self);
  }
  UpdateDirty(self);
  UpdateCaretPosition(self, true);
  return true;
}

bool EditBox_OnMouseMove(Instance * self, int x, int y, uint32 mods) {
  Model * d = D(self);
  // Moves flagged as side effects only refresh the cursor; timer replays are the exception.
  if (mods != replayed && (mods & ModifierFlag::isSideEffect)) {
    UpdateCursor(self);
    return true;
  }
  if (Has(self, Bits::noSelect) || d->wordSelect || !d->line) return true;
  d->mouseX = x - 3, d->mouseY = y;
  int px = 0, py = 0;
  EditLine * line = nullptr;
  bool outside = PositionFromPoint(self, d->mouseX, d->mouseY, &px, &py, &line, true);
  if ((d->mouseSelect || d->mouseMove) && line) {
    if (outside) {
      if (d->timer) Timer::Start(d->timer);
      // With scroll bars, real moves outside the view leave the following to the timer's replays.
      if (mods != replayed && (Has(self, Bits::hScroll) || Has(self, Bits::vScroll))) return true;
    } else if (d->timer) {
      Timer::Stop(d->timer);
    }
    // A drag moves only the drop point; a selection moves the caret while the anchor stays.
    if (d->mouseMove) {
      d->dropLine = line, d->dropY = py, d->dropX = px;
      EditBox_SetViewToCursor(self, false);
    } else if (d->mouseSelect) {
      DirtyShownSelection(self);
      d->line = line, d->y = py, d->x = px;
      DirtyShownSelection(self);
      ComputeColumn(self);
      EditBox_SetViewToCursor(self, true);
      UpdateDirty(self);
    }
  }
  UpdateCursor(self);
  return true;
}

bool EditBox_OnLeftButtonUp(Instance * self, int x, int y, uint32) {
  Model * d = D(self);
  if (d->timer) Timer::Stop(d->timer);
  d->mouseSelect = false;
  d->wordSelect = false;
  Window::ReleaseCapture(self);
  // On an editable box a drag drops here; a plain release reports its text position to the master.
  if (!Has(self, Bits::readOnly) && d->line) {
    if (d->mouseMove) {
      ClampPositions(self);
      DropSelection(self);
    } else {
      int px = 0, py = 0;
      EditLine * line = nullptr;
      PositionFromPoint(self, x - 3, y, &px, &py, &line, true);
      NotifyMaster(EditBox::NotifyDropped, self, px, py);
    }
  }
  d->mouseMove = false;
  d->dropLine = nullptr;
  UpdateCursor(self);
  return true;
}

bool EditBox_OnLeftDoubleClick(Instance * self, int x, int y, uint32 mods) {
  Model * d = D(self);
  if (Has(self, Bits::noSelect) || !d->line) return true;
  int px = 0, py = 0;
  EditLine * line = nullptr;
  PositionFromPoint(self, x - 3, y, &px, &py, &line, false);
  if (!line) return true;
  if (!NotifyMaster(EditBox::NotifyDoubleClick, self, line, (uint32)mods)) return false;
  if (px >= line->count || !WordAt(line, px)) return true;
  // The word grows both ways over word characters from the clicked one: in "foo bar", a click at 5
  // selects 4 to 7 with the caret at the end. A character length of 0 or less still advances by
  // one.
  int start = px, end = px;
  while (start > 0 && WordAt(line, PreviousChar(line, start))) start = PreviousChar(line, start);
  while (end < line->count && WordAt(line, end)) end += CharLength(line, end) > 0 ? CharLength(line, end) : 1;
  DirtyShownSelection(self);
  d->selLine = d->line = line;
  d->selY = d->y = py;
  d->selX = start, d->x = end;
  // Set only for a non-empty word, it keeps moves and presses from changing the selection until
  // release.
  d->wordSelect = end > start;
  DirtyLine(self, py);
  ComputeColumn(self);
  UpdateDirty(self);
  UpdateCaretPosition(self, true);
  return true;
}

}  // namespace zovra::gui::controls
