/* Placing an edit box's caret and selection by position, line number or the ends of the text. */
#include "gui/controls/editBoxInternal.h"

namespace zovra::gui::controls {

using namespace edit;

void EditBox_Deselect(Instance * self) {
  if (!self) return;
  Model * d = D(self);
  DirtySelection(self);
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
}

// Sets the anchor to (line1, y1, x1) and the caret to (line2, y2, x2), marking the old and new
// selection for repaint. A null line1 is found from y1, falling back to the first line with y1 =
// 0. A null line2 means the end of the text and ignores y2 and x2.
void EditBox_Select(Instance * self, EditLine * line1, int y1, int x1, EditLine * line2, int y2, int x2) {
  if (!self || !D(self)->line) return;
  Model * d = D(self);
  DirtySelection(self);
  if (!line1) {
    line1 = LineAt(self, y1);
    if (!line1) line1 = FirstLine(self), y1 = 0;
  }
  // With three lines and a last line of 5 bytes, the caret goes to (last, 2, 5).
  if (!line2) {
    line2 = LastLine(self);
    y2 = d->lineCount - 1;
    x2 = line2->count;
  }
  d->selLine = line1, d->selY = y1, d->selX = x1;
  d->line = line2, d->y = y2, d->x = x2;
  ComputeColumn(self);
  DirtySelection(self);
  EditBox_SetViewToCursor(self, true);
  UpdateDirty(self);
}

void EditBox_SelectAll(Instance * self) {
  if (!self || !D(self)->line) return;
  EditLine * last = LastLine(self);
  EditBox_Select(self, FirstLine(self), 0, 0, last, D(self)->lineCount - 1, last->count);
}

// Like Select, but does not mark the old or new selection for repaint. It returns early when the
// four numbers already match, whatever lines are passed. If either line cannot be found from its
// number, nothing changes.
void EditBox_SetSelPos(Instance * self, EditLine * l1, int y1, int x1, EditLine * l2, int y2, int x2) {
  if (!self) return;
  Model * d = D(self);
  if (d->selY == y1 && d->selX == x1 && d->y == y2 && d->x == x2) return;
  if (!l1) l1 = LineAt(self, y1);
  if (!l2) l2 = LineAt(self, y2);
  if (!l1 || !l2) return;
  d->selLine = l1, d->selY = y1, d->selX = x1;
  d->line = l2, d->y = y2, d->x = x2;
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, true);
}

// Collapses the selection onto the new caret. A negative x becomes 0; a larger x is kept as given.
bool EditBox_GoToPosition(Instance * self, EditLine * line, int y, int x) {
  if (!self) return false;
  Model * d = D(self);
  if (!line) line = LineAt(self, y);
  if (!line) return false;
  // Staying on the same line number repaints only that line; moving to another line repaints
  // everything.
  if (y == d->y)
    DirtyLine(self, y);
  else
    DirtyAll(self);
  d->line = line, d->y = y, d->x = x < 0 ? 0 : x;
  ComputeColumn(self);
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  EditBox_SetViewToCursor(self, true);
  return true;
}

bool EditBox_GoToLineNum(Instance * self, int lineNum) {
  if (!self) return false;
  Model * d = D(self);
  // Fails when lineNum is past the last line; a negative lineNum is then moved to 0. The byte
  // offset x is kept.
  if (!d->line || d->lineCount < lineNum + 1) return false;
  if (lineNum < 0) lineNum = 0;
  EditLine * line = LineAt(self, lineNum);
  if (!line) return false;
  d->line = line, d->y = lineNum;
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  EditBox_SetViewToCursor(self, true);
  return true;
}

// Moves caret and anchor to the start of the text. A full repaint is needed only when leaving a
// line other than the first.
void EditBox_Home(Instance * self) {
  if (!self || !D(self)->line) return;
  Model * d = D(self);
  if (d->y != 0) DirtyAll(self);
  d->line = d->selLine = FirstLine(self);
  d->y = d->selY = 0;
  d->x = d->selX = 0;
  d->col = 0;
  EditBox_SetViewToCursor(self, true);
}

void EditBox_End(Instance * self) {
  if (!self || !D(self)->line) return;
  Model * d = D(self);
  d->line = d->selLine = LastLine(self);
  d->y = d->selY = d->lineCount - 1;
  d->x = d->selX = d->line->count;
  EditBox_SetViewToCursor(self, true);
}

}  // namespace zovra::gui::controls
