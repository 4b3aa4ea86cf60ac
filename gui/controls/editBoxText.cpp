/* Reading an edit box's text back: ranges, the selection and its size, and the selection's ends. */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"

namespace zovra::gui::controls {

using namespace edit;

// Copies the range into text, or only measures it when text is null, and returns the length with
// its terminator, capped at 0x7FFFFFFF. The ends are ordered first, null lines are looked up by y,
// and columns are clamped to each line. From (0,1) to (1,1) over "ab","cd" with addCr it gives b,
// CR, LF, c and returns 5.
int EditBox_GetText(Instance * self, char * text, EditLine * l1, int y1, int x1, EditLine * l2, int y2, int x2,
                    bool addCr, bool addSpaces) {
  if (!self) return 0;
  if (y2 < y1 || (y1 == y2 && x2 < x1)) {
    std::swap(l1, l2);
    std::swap(y1, y2);
    std::swap(x1, x2);
  }
  if (!l1) l1 = LineAt(self, y1);
  if (!l2) l2 = LineAt(self, y2);
  bool spaces = addSpaces && Has(self, Bits::freeCaret);
  int64_t total = 0;
  char * out = text;
  for (EditLine * line = l1; line; line = line->next) {
    int from = line == l1 ? (x1 < 0 ? 0 : (x1 < line->count ? x1 : line->count)) : 0;
    int to = line == l2 ? (x2 < 0 ? 0 : (x2 < line->count ? x2 : line->count)) : line->count;
    if (to > from) {
      if (out) memcpy(out, line->buffer + from, (size_t)(to - from)), out += to - from;
      total += to - from;
    }
    if (line == l2) {
      // Free-caret padding fills from the line end, or from x1 if that is past it, up to x2: "ab"
      // from 0 to 5 gives "ab" and three spaces.
      int pad = spaces ? (l1 == l2 ? x2 - (x1 > line->count ? x1 : line->count) : x2 - line->count) : 0;
      if (pad > 0) {
        if (out) memset(out, ' ', (size_t)pad), out += pad;
        total += pad;
      }
      break;
    }
    if (addCr) {
      if (out) *out++ = '\r';
      total++;
    }
    if (out) *out++ = '\n';
    total++;
  }
  if (out) *out = 0;
  total++;
  return total > 0x7FFFFFFF ? 0x7FFFFFFF : (int)total;
}

void EditBox_GetSel(Instance * self, char * text, bool addCr) {
  if (!self) return;
  Model * d = D(self);
  EditBox_GetText(self, text, d->selLine, d->selY, d->selX, d->line, d->y, d->x, addCr, true);
}

// 0 when caret and anchor coincide; otherwise the size with CRs and padding, the largest form,
// without the terminator.
uint EditBox_SelSize(Instance * self) {
  if (!self) return 0;
  Model * d = D(self);
  if (d->selY == d->y && d->selX == d->x) return 0;
  return (uint)EditBox_GetText(self, nullptr, d->selLine, d->selY, d->selX, d->line, d->y, d->x, true, true) - 1;
}

void EditBox_GetSelPos(Instance * self, EditLine ** l1, int * y1, int * x1, EditLine ** l2, int * y2, int * x2,
                       bool reorder) {
  if (!self) return;
  Model * d = D(self);
  BufferLocation first{d->selLine, d->selY, d->selX}, second{d->line, d->y, d->x};
  // Equal positions also swap, putting the caret's first.
  if (reorder && (second.y < first.y || (second.y == first.y && second.x <= first.x))) std::swap(first, second);
  if (l1) *l1 = first.line;
  if (y1) *y1 = first.y;
  if (x1) *x1 = first.x;
  if (l2) *l2 = second.line;
  if (y2) *y2 = second.y;
  if (x2) *x2 = second.x;
}

}  // namespace zovra::gui::controls

namespace zovra::gui::controls::edit {

// Allocates exactly the measured size, terminator included, with no CR or padding; returns null on
// failure, and the caller owns the block.
char * CopyRange(Instance * self, int y1, int x1, int y2, int x2) {
  EditLine *l1 = LineAt(self, y1), *l2 = LineAt(self, y2);
  int size = EditBox_GetText(self, nullptr, l1, y1, x1, l2, y2, x2, false, false);
  char * text = (char *)eSystem_New((size_t)size);
  if (text) EditBox_GetText(self, text, l1, y1, x1, l2, y2, x2, false, false);
  return text;
}

}  // namespace zovra::gui::controls::edit
