/* The edit box's deletion core: a range widened to whole characters, its lines joined, the lines
 * between removed, and every stored position kept on its text.
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"

namespace zovra::gui::controls {

// Shifts a position for text inserted from start to end: earlier ones stay, later lines move down
// by the lines added, and one on start's line at or after start.x moves to end's line, e.g. (2,7)
// after inserting (2,5)-(3,4) becomes (3,6).
void BufferLocation::AdjustAdd(const BufferLocation & start, const BufferLocation & end) {
  if (y < start.y) return;
  if (y > start.y) {
    y += end.y - start.y;
    return;
  }
  if (x < start.x) return;
  EditLine * target = start.line;
  for (int i = start.y; target && i < end.y; i++) target = target->next;
  if (target) line = target;
  x += end.x - start.x;
  y = end.y;
}

// For a deletion from start to end, earlier positions stay and later lines move up. One after end
// on end's line joins start's line, e.g. (4,10) after deleting (2,5)-(4,3) becomes (2,12), and any
// inside the range collapses to start.
void BufferLocation::AdjustDelete(const BufferLocation & start, const BufferLocation & end) {
  if (y < start.y || (y == start.y && x < start.x)) return;
  if (y > end.y) {
    y -= end.y - start.y;
    return;
  }
  if (y == end.y && x >= end.x) {
    line = start.line;
    y = start.y;
    x -= end.x - start.x;
    return;
  }
  *this = start;
}

}  // namespace zovra::gui::controls

namespace zovra::gui::controls::edit {

// Deletes the range widened to whole characters and returns how far widening and clamping moved
// its ends. Widening c1=3 back to a character at 2 and c2=5 forward to 7 returns 3, while clamping
// c2=20 to a 10-byte line alone gives -10.
int DelCh(Instance * self, EditLine * l1, int y1, int c1, EditLine * l2, int y2, int c2, bool placeAfter,
          int * addedSpaces) {
  Model * d = D(self);
  if (addedSpaces) *addedSpaces = 0;
  if (!l1 || !l2 || y2 < y1) return 0;
  bool syntax = Has(self, Bits::syntax);
  // Read before the join changes l1, so a syntax update that l1 needed still forces the full
  // repaint at the end.
  bool neededSyntax = syntax && NeedsSyntaxUpdate(l1);
  bool free = Has(self, Bits::freeCaret);
  int a1 = c1 < 0 ? 0 : c1, a2 = c2 < 0 ? 0 : c2;
  // Without a free caret both ends are clamped to their lines; with one, a1 may lie past l1's end
  // and the gap is filled with spaces below.
  if (!free) {
    if (a1 > l1->count) a1 = l1->count;
    if (a2 > l2->count) a2 = l2->count;
  }
  if (a1 > 0 && a1 < l1->count) a1 = CharStart(l1, a1);
  // An end inside a character moves to that character's end, so the whole character goes.
  if (a2 > 0 && a2 < l2->count) {
    int start = CharStart(l2, a2);
    if (start < a2) a2 = start + CharLength(l2, start);
  }
  if (y1 == y2 && a2 < a1) a2 = a1;
  if (y1 == y2 && a1 == a2) return (c1 - a1) + (a2 - c2); /* nothing to delete, no line to fill */

  UndoStep * step = nullptr;
  // The undo step keeps the widened range and its old text, copied before any byte changes.
  if (Recording(self)) {
    step = NewStep(StepKind::delText);
    if (step) {
      step->y1 = y1, step->x1 = a1, step->y2 = y2, step->x2 = a2;
      step->placeAfter = placeAfter;
      step->string = CopyRange(self, y1, a1, y2, a2);
    }
  }
  BufferLocation start{l1, y1, a1}, end{l2, y2, a2};
  NotifyMaster(EditBox::NotifyCharsDeleted, self, start, end, (bool)d->pasteOperation);

  // l1 keeps its bytes before a1, then gap spaces, then l2's bytes from a2; a 4-byte l1 with a1=7
  // gets 3 spaces.
  int keep = a1 < l1->count ? a1 : l1->count;
  int gap = free && a1 > l1->count ? a1 - l1->count : 0;
  int tailFrom = a2 < l2->count ? a2 : l2->count;
  int tailCount = l2->count - tailFrom;
  char * tail = nullptr;
  if (tailCount) {
    // The tail goes to its own block because l1 and l2 may be one line, whose tail would overlap
    // the bytes written below.
    tail = (char *)eSystem_New((size_t)tailCount);
    if (!tail) {
      FreeStep(step);
      return 0;
    }
    memcpy(tail, l2->buffer + tailFrom, (size_t)tailCount);
  }
  int64_t newCount = (int64_t)keep + gap + tailCount;
  if (newCount > 0x7FFFFFF0 || !ResizeLine(l1, (int)newCount)) {
    eSystem_Delete(tail);
    FreeStep(step);
    return 0;
  }
  memset(l1->buffer + keep, ' ', (size_t)gap);
  if (tailCount) memcpy(l1->buffer + keep + gap, tail, (size_t)tailCount);
  eSystem_Delete(tail);
  l1->count = (int)newCount;
  l1->buffer[l1->count] = 0;
  if (addedSpaces) *addedSpaces = gap;
  if (step) {
    step->addedSpaces = gap;
    Record(self, step);
  }

  if (l1 == l2)
    DirtyLine(self, y1);
  else
    DirtyEnd(self, y1);

  /* Stored positions follow their text; those on removed lines land where the range began. */
  BufferLocation caret{d->line, d->y, d->x}, anchor{d->selLine, d->selY, d->selX},
      drop{d->dropLine, d->dropY, d->dropX};
  caret.AdjustDelete(start, end);
  anchor.AdjustDelete(start, end);
  if (d->dropLine) drop.AdjustDelete(start, end);

  // Frees each line after l1 up to and including l2, whose tail is already on l1; each removed
  // line above the view top pulls viewY up by one so the view keeps its text.
  if (l1 != l2) {
    EditLine * next = l1->next;
    int y = y1 + 1;
    const int firstShown = d->viewY; /* compared with the removed lines' numbers before the removal */
    while (next) {
      EditLine * removed = next;
      next = removed->next;
      if (removed == d->viewLine) {
        d->viewLine = next ? next : removed->prev;
        if (!next && d->viewY > 0) d->viewY--;
        EditBox::SetBit(self, Bits::recomputeSyntax, true);
      } else if (y < firstShown) {
        d->viewY--;
      }
      if (removed == d->maxLine) d->maxLine = nullptr;
      d->lines.Remove(removed);
      FreeLine(removed);
      d->lineCount--;
      y++;
      if (removed == l2) break;
    }
  }
  d->line = caret.line, d->y = caret.y, d->x = caret.x;
  d->selLine = anchor.line, d->selY = anchor.y, d->selX = anchor.x;
  if (d->dropLine) d->dropLine = drop.line, d->dropY = drop.y, d->dropX = drop.x;

  ComputeLength(self, l1);
  FindMaxLine(self);
  if (syntax && (neededSyntax || NeedsSyntaxUpdate(d->line))) {
    EditBox::SetBit(self, Bits::recomputeSyntax, true);
    DirtyAll(self);
  }
  return (c1 - a1) + (a2 - c2);
}

bool DelSel(Instance * self, int * addedSpaces) {
  Model * d = D(self);
  if (addedSpaces) *addedSpaces = 0;
  if (!d->line || !d->selLine) return false;
  if (d->selY == d->y && d->selX == d->x) return false;
  // Orders anchor and caret so l1 to l2 runs forward; placeAfter records whether the caret was the
  // later end.
  bool caretAfter = d->y > d->selY || (d->y == d->selY && d->x > d->selX);
  EditLine *l1 = d->selLine, *l2 = d->line;
  int y1 = d->selY, x1 = d->selX, y2 = d->y, x2 = d->x;
  if (!caretAfter) {
    std::swap(l1, l2);
    std::swap(y1, y2);
    std::swap(x1, x2);
  }
  // Taken before the deletion: the same character start DelCh widens x1 to, where caret and anchor
  // both land.
  int start = x1 > 0 && x1 < l1->count ? CharStart(l1, x1) : x1;
  DelCh(self, l1, y1, x1, l2, y2, x2, caretAfter, addedSpaces);
  d->line = d->selLine = l1;
  d->y = d->selY = y1;
  d->x = d->selX = start < 0 ? 0 : start;
  ComputeColumn(self);
  return true;
}

}  // namespace zovra::gui::controls::edit
