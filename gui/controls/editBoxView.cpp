/* The edit box's text in pixels: measuring lines, placing the window caret, mapping a point to a
 * text position, following the caret with the view, the scroll events, paging, the automatic size
 * and the repaint band.
 *
 * Text is drawn 3 pixels right of the client's left edge, shifted left by viewX; rows are
 * space.h high, starting at the row offset. The window's scroll position is the view: viewX
 * pixels across and viewY rows (viewY × space.h pixels) down, so the window core moves the caret
 * with it.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "gui/controls/editBoxInternal.h"
#include "gui/controls/menu.h"
#include "gui/core/control.h"
#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"
#include "gui/core/scrollBarAction.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls::edit {

namespace {

// The cell height from the measured space, never below 1. RowsThatFit, OnVScroll and
// UpdateScrollArea divide by it, so it must not be zero before a font has been measured.
int RowHeight(Instance * self) { return D(self)->space.h > 0 ? D(self)->space.h : 1; }
// The space width, never below 1. TabStop divides by a multiple of it, and free-caret positions
// past a line's end count one of these each.
int SpaceWidth(Instance * self) { return D(self)->space.w > 0 ? D(self)->space.w : 1; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/* Rows that fit in the client area. */
int RowsThatFit(Instance * self) { return Window::Of(self)->clientSize.h / RowHeight(self); }

// Compares line pointers and byte offsets, not rows. The selection is empty only when the anchor
// and the caret share both.
bool HasSelection(Instance * self) { return D(self)->selLine != D(self)->line || D(self)->selX != D(self)->x; }

// Widens the pending repaint band, given in client pixels. endY < startY marks the band as empty,
// and UpdateDirty leaves it as 0..-1. The first call then replaces the band instead of joining it.
// Example: from empty, Band(20, 35) gives 20..35; then Band(5, 10) gives 5..35.
void Band(Instance * self, int top, int bottom) {
  Model * d = D(self);
  if (d->endY < d->startY) {
    d->startY = top;
    d->endY = bottom;
    return;
  }
  if (top < d->startY) d->startY = top;
  if (bottom > d->endY) d->endY = bottom;
}

/* The end of the run of non-blank characters starting at `pos`, at most `limit`. */
int RunEnd(const EditLine * line, int pos, int limit) {
  // A character length that is not positive advances by one byte, so a malformed byte cannot stall
  // the loop.
  int end = pos;
  while (end < limit && !IsBlank(line->buffer[end])) {
    int n = CharLength(line, end);
    end += n > 0 ? n : 1;
  }
  // A multi-byte character can step past `limit`. Example: limit 5 with a 3-byte character at 4
  // gives end 7, and 5 is returned.
  return end < limit ? end : limit;
}

/* The next tab stop after pixel x, counted from the line's start. */
int TabStop(Instance * self, int x) {
  // Stops are counted from the line's start, so x must be line-relative. Example: a tab width of
  // 32 px at x = 40 gives 64; at x = 64 it gives 96, because the stop is always strictly after x.
  int tabWidth = TabSize(self) * SpaceWidth(self);
  if (x < 0) return 0;
  int64 stop = ((int64)x / tabWidth + 1) * tabWidth;
  return stop > INT_MAX ? INT_MAX : (int)stop;
}

// Saturating addition: the int64 sum is clamped to the int range instead of wrapping.
int Add(int a, int b) {
  int64 s = (int64)a + b;
  return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : (int)s;
}

// Only sets the window's scroll position; viewX and viewY are not changed here.
void ScrollTo(Instance * self, int x, int y) { Window::scroll.Set(self, Point{x, y}); }

/* Moves the first visible line to `target` (0 .. lineCount - 1). Upwards the colouring state is
   recomputed from the top; downwards it is carried on from the old first line. */
void WalkView(Instance * self, int target) {
  Model * d = D(self);
  if (target < 0) target = 0;
  // With no view line yet, the walk starts from the first line at row 0.
  if (!d->viewLine) d->viewLine = FirstLine(self), d->viewY = 0;
  EditLine * old = d->viewLine;
  if (target < d->viewY) {
    while (d->viewY > target && d->viewLine->prev) d->viewLine = d->viewLine->prev, d->viewY--;
    // Only flags a recompute. UpdateDirty consumes the flag and recomputes from the top.
    EditBox::SetBit(self, Bits::recomputeSyntax, true);
  } else if (target > d->viewY) {
    while (d->viewY < target && d->viewLine->next) d->viewLine = d->viewLine->next, d->viewY++;
    UpdateSyntaxState(self, old, false);
  }
}

}  // namespace

// A multi-line box draws one pixel down. A single-line box centres its row: a client 30 high with
// 14-pixel rows gives (30 - 14 + 1) / 2 = 8.
int RowOffset(Instance * self) {
  if (Has(self, Bits::multiLine)) return 1;
  return (Window::Of(self)->clientSize.h - RowHeight(self) + 1) / 2;
}

// Measuring needs both the font-extent callback and a display. Without them, widths fall back to
// space counts.
bool CanMeasure(Instance * self) {
  Model * d = D(self);
  return d->FontExtent && Window::Of(self)->display;
}

int TextWidth(Instance * self, const char * text, int length) {
  if (length <= 0) return 0;
  Model * d = D(self);
  if (!CanMeasure(self)) {
    /* No font yet: a space's width a character. */
    int chars = 0;
    // Each decoded character counts one space width. An undecodable byte counts as one character
    // of one byte.
    for (int pos = 0; pos < length;) {
      int n = 0;
      if (!zovra::sys::UTF8GetChar(text + pos, &n) || n < 1) n = 1;
      pos += n;
      chars++;
    }
    return (int)std::min<int64>((int64)chars * SpaceWidth(self), INT_MAX);
  }
  int w = 0, h = 0;
  d->FontExtent(Window::Of(self)->display, d->font, text, length, &w, &h);
  return w;
}

// Starts at pixel x and walks bytes from..to, with `to` capped at the line's byte count. A tab
// jumps to the stop after the running x. A space adds a fixed width. Any other run is measured as
// one string. With no buffer, x comes back unchanged.
int MeasureRange(Instance * self, const EditLine * line, int from, int to, int x) {
  if (!line || !line->buffer) return x;
  if (to > line->count) to = line->count;
  for (int pos = from < 0 ? 0 : from; pos < to;) {
    char c = line->buffer[pos];
    if (c == '\t') {
      x = TabStop(self, x);
      pos++;
    } else if (c == ' ') {
      x = Add(x, SpaceWidth(self));
      pos++;
    } else {
      int end = RunEnd(line, pos, to);
      x = Add(x, TextWidth(self, line->buffer + pos, end - pos));
      pos = end;
    }
  }
  return x;
}

int PixelOf(Instance * self, const EditLine * line, int pos) {
  if (!line || !CanMeasure(self)) return 0;
  int x = MeasureRange(self, line, 0, pos, 0);
  // Positions past the line's end, which only a free caret reaches, add one space each. Example: a
  // 10-byte line, pos 13 and spaces of 8 give the line's width + 24.
  if (pos > line->count) x = (int)std::min<int64>((int64)x + (int64)(pos - line->count) * SpaceWidth(self), INT_MAX);
  return x;
}

// This only ever raises maxLength and maxLine. FindMaxLine does the full rescan.
void ComputeLength(Instance * self, EditLine * line) {
  if (!line) return;
  Model * d = D(self);
  line->length = MeasureRange(self, line, 0, line->count, 0);
  if (line->length > d->maxLength) {
    d->maxLength = line->length;
    d->maxLine = line;
    if (Has(self, Bits::autoSize)) AutoSize(self);
  }
}

void FindMaxLine(Instance * self) {
  Model * d = D(self);
  d->maxLine = nullptr;
  d->maxLength = 0;
  for (EditLine * line = FirstLine(self); line; line = line->next) {
    // A tie keeps the earlier line. The first line is taken even at length 0, so maxLine is set
    // whenever a line exists.
    if (!d->maxLine || line->length > d->maxLength) {
      d->maxLine = line;
      d->maxLength = line->length;
    }
  }
  if (Has(self, Bits::autoSize)) AutoSize(self);
}

// The space's extent becomes the cell. Every line's width depends on the font, so all are
// remeasured before the longest is found and the scroll area and repaint follow.
void ComputeFont(Instance * self) {
  Model * d = D(self);
  if (CanMeasure(self)) {
    int w = 0, h = 0;
    d->FontExtent(Window::Of(self)->display, d->font, " ", 1, &w, &h);
    d->space = {w > 0 ? w : 1, h > 0 ? h : 1};
  }
  // Eight pixels across matches the eight-pixel snapping of the width in UpdateScrollArea.
  Window::Of(self)->scrollLineStep = {8, RowHeight(self)};
  for (EditLine * line = FirstLine(self); line; line = line->next) line->length = MeasureRange(self, line, 0, line->count, 0);
  FindMaxLine(self);
  if (d->viewLine) EditBox_SetViewToCursor(self, true);
  UpdateScrollArea(self);
  DirtyAll(self);
  UpdateDirty(self);
}

// Width is the longest line + 12. Height is lineCount rows (at least one) + 2. A zero minimum or
// maximum sets no limit. The maximum is applied last, so it wins over a conflicting minimum.
// Example: 200 px and 3 rows of 14 give 212 × 44.
void AutoSize(Instance * self) {
  Model * d = D(self);
  auto * w = Window::Of(self);
  int width = Add(d->maxLength, 12);
  int height = (int)std::min<int64>((int64)std::max(d->lineCount, 1) * RowHeight(self) + 2, INT_MAX);
  if (w->minClientSize.w) width = std::max(width, w->minClientSize.w);
  if (w->minClientSize.h) height = std::max(height, w->minClientSize.h);
  if (w->maxClientSize.w) width = std::min(width, w->maxClientSize.w);
  if (w->maxClientSize.h) height = std::min(height, w->maxClientSize.h);
  if (w->clientSize.w != width || w->clientSize.h != height) Window::clientSize.Set(self, Size{width, height});
}

// Width is the longest line + 3 + one space, rounded up to a multiple of 8. Example: 100 gives
// 103, then 111 with an 8-pixel space, then 112. Height is lineCount rows. The area is set only
// when it differs from virtualArea.
void UpdateScrollArea(Instance * self) {
  if (!Has(self, Bits::hScroll) && !Has(self, Bits::vScroll)) return;
  Model * d = D(self);
  int64 width = (int64)d->maxLength + 3;
  if (Has(self, Bits::freeCaret) && d->line && d->selLine) {
    /* A free caret (or anchor) beyond its line's end widens the area. */
    bool caretFurther = d->x > d->selX;
    EditLine * line = caretFurther ? d->line : d->selLine;
    int x = caretFurther ? d->x : d->selX;
    // Whichever end reaches further right counts: its spaces past the line's end plus the line's
    // width.
    if (x > line->count) width = std::max(width, (int64)(x - line->count) * SpaceWidth(self) + line->length);
  }
  width += SpaceWidth(self);
  int64 height = (int64)RowHeight(self) * d->lineCount;
  /* Snapped to the line steps: 8 pixels across, a row down. */
  width = (width + 7) / 8 * 8;
  height = (height + RowHeight(self) - 1) / RowHeight(self) * RowHeight(self);
  Size area{(int)std::min<int64>(width, INT_MAX - 8), (int)std::min<int64>(height, INT_MAX - RowHeight(self))};
  Size now = Window::Of(self)->virtualArea;
  if (now.w != area.w || now.h != area.h) Window::scrollArea.Set(self, area);
}

void UpdateCaretPosition(Instance * self, bool setCaret) {
  Model * d = D(self);
  if (!d->line) return;
  EditLine * line = d->line;
  int y = d->y, x = d->x;
  bool place = true;
  // While dragging a selection, the caret shows at the drop point. Overwrite mode or noCaret hides
  // it with a zero-sized caret.
  if (d->mouseMove) {
    if (d->dropLine) line = d->dropLine, y = d->dropY, x = d->dropX;
  } else if (d->overwrite || Has(self, Bits::noCaret)) {
    Window_SetCaret(self, 0, 0, 0);
    place = false;
  }
  if (place) {
    if (!Has(self, Bits::freeCaret) && x > line->count) x = line->count;
    int px = PixelOf(self, line, x);
    // caretX is the preferred pixel column. AdjustXPosition maps it back to a byte offset when
    // KeepCaretInViewY, PageUp and PageDown change line.
    if (setCaret) d->caretX = px;
    // The row is a document row, not a visible one. The window's scroll position shifts the caret
    // along with the view.
    Window_SetCaret(self, px + 1, y * RowHeight(self) + RowOffset(self), RowHeight(self));
  }
  // The master gets the caret's 1-based line and 1-based byte offset.
  NotifyMaster(EditBox::NotifyCaretMove, self, d->y + 1, d->x + 1);
  SelectionEnables(self);
}

// Maps pixel `position` to a byte offset in `line`. It walks from byte `start` at pixel *pixel and
// writes the found offset's pixel back. `half` rounds to the nearer boundary instead of the one at
// or left of the position. The offset never reaches `max`.
int AdjustXPosition(Instance * self, EditLine * line, int position, bool half, int * pixel, int max, int start) {
  Model * d = D(self);
  int x = pixel ? *pixel : 0;
  int pos = start < 0 ? 0 : start;
  int count = line ? line->count : 0;
  bool free = Has(self, Bits::freeCaret);
  /* A run is entered when it reaches past `position` (with halves, a one-byte run when its
     middle reaches it). */
  auto enters = [&](int width, bool oneByte) {
    // Example, a one-byte cell at x = 0 with w = 8: position 4 gives 8 >= 8, so the walk stops
    // before it. Position 5 gives 8 >= 10, false, so it moves past.
    if (half && oneByte) return 2 * (int64)x + width >= 2 * (int64)position;
    if (half) return (int64)x + width >= position;
    return (int64)x + width > position;
  };
  while (true) {
    if (pos >= count || pos >= max) {
      if (!free || pos >= max) break;
      /* Beyond the text a free caret counts a space a position. */
      int w = SpaceWidth(self);
      // Stops once the running x has reached the position.
      if ((int64)position <= x || enters(w, true)) break;
      x = Add(x, w);
      pos++;
      continue;
    }
    char c = line->buffer[pos];
    if (IsBlank(c)) {
      int w = c == '\t' ? TabStop(self, x) - x : SpaceWidth(self);
      if (enters(w, true)) break;
      x = Add(x, w);
      pos++;
      continue;
    }
    /* A limit inside a character stops before it: no position lands between its bytes. */
    int limit = std::min(count, max);
    if (limit < count) limit = CharStart(line, limit);
    if (limit <= pos) break;
    int end = RunEnd(line, pos, limit);
    int w = TextWidth(self, line->buffer + pos, end - pos);
    // Character boundaries inside the run, from pos through end, searched below for the landing
    // byte.
    std::vector<int> bounds{pos};
    for (int b = pos; b < end;) {
      int n = CharLength(line, b);
      b += n > 0 ? n : 1;
      bounds.push_back(b < end ? b : end);
    }
    if (!enters(w, bounds.size() == 2 && end - pos == 1)) {
      x = Add(x, w);
      pos = end;
      continue;
    }
    /* Inside the run: prefix widths grow with the prefix, so the boundary is searched. */
    auto width = [&](size_t i) { return TextWidth(self, line->buffer + pos, bounds[i] - pos); };
    // True for boundary i when the prefix up to i still fits. With halves, the position must lie
    // past the middle between the prefixes ending at i - 1 and i.
    auto fits = [&](size_t i) {
      if (i == 0) return true;
      if (half) return 2 * (int64)position > 2 * (int64)x + width(i - 1) + width(i);
      return (int64)x + width(i) <= position;
    };
    // Binary search for the last boundary that fits. Boundary 0 always does.
    size_t lo = 0, hi = bounds.size() - 1;
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (fits(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    x = Add(x, width(lo));
    pos = bounds[lo];
    break;
  }
  int limit = d->maxLineSize > 0 ? d->maxLineSize - 1 : 0;
  // A result past byte maxLineSize - 1 goes back to the start of the character there.
  if (pos > limit) pos = CharStart(line, limit);
  if (pixel) *pixel = x;
  return pos;
}

// Walks from the view's first line by whole rows; a point above the client means the line before
// it. px is clamped to 0 .. width + one space, then shifted by viewX. The result is true for a row
// outside the visible rows, or, when scrolled sideways, a point in the left half or past the right
// edge.
bool PositionFromPoint(Instance * self, int px, int py, int * outX, int * outLineNumber, EditLine ** outLine,
                       bool half) {
  Model * d = D(self);
  auto * w = Window::Of(self);
  EditLine * line = d->viewLine ? d->viewLine : FirstLine(self);
  int y = d->viewLine ? d->viewY : 0;
  if (py < 0) {
    if (line && line->prev) line = line->prev, y--;
  } else {
    int row = std::min(w->clientSize.h, py) / RowHeight(self);
    row = std::min(row, d->lineCount);
    for (int i = 0; i < row && line && line->next; i++) line = line->next, y++;
  }
  px = std::clamp(px, 0, Add(w->clientSize.w, SpaceWidth(self)));
  int x = line ? AdjustXPosition(self, line, Add(px, d->viewX), half, nullptr, d->maxLineSize, 0) : 0;
  if (outX) *outX = x;
  if (outLineNumber) *outLineNumber = y;
  if (outLine) *outLine = line;
  bool outside = d->viewX != 0 && (px >= w->clientSize.w || px < w->clientSize.w / 2);
  if (y < d->viewY || y >= d->viewY + RowsThatFit(self)) outside = true;
  return outside;
}

bool IsMouseOnSelection(Instance * self) {
  Model * d = D(self);
  if (!HasSelection(self) || !d->line) return false;
  int x = 0, y = 0;
  // Without halves the position rounds down. The half-space shift makes a point count toward the
  // nearer boundary.
  PositionFromPoint(self, d->mouseX - SpaceWidth(self) / 2, d->mouseY, &x, &y, nullptr, false);
  int y1 = d->selY, x1 = d->selX, y2 = d->y, x2 = d->x;
  // The ends are ordered by row and then byte. The range is half-open: the end byte is not on the
  // selection.
  if (y1 > y2 || (y1 == y2 && x1 > x2)) std::swap(y1, y2), std::swap(x1, x2);
  if (y1 == y2) return y == y1 && x >= x1 && x < x2;
  if (y > y1 && y < y2) return true;
  if (y == y1) return x >= x1;
  if (y == y2) return x < x2;
  return false;
}

void UpdateCursor(Instance * self) {
  Model * d = D(self);
  if (Window::inactive.Get(self) && Has(self, Bits::noSelect)) return;
  if (!guiApp) return;
  SystemCursor which = SystemCursor::iBeam;
  // An arrow while dragging a selection or hovering over one, an I-beam while selecting or
  // elsewhere. The cursor is set only when it changes.
  if (d->mouseMove)
    which = SystemCursor::arrow;
  else if (d->mouseSelect)
    which = SystemCursor::iBeam;
  else if (IsMouseOnSelection(self))
    which = SystemCursor::arrow;
  Instance * cursor = GuiApplication::GetCursor(guiApp, (int)which);
  if (Window::Of(self)->cursor != cursor) Window::cursor.Set(self, cursor);
}

void SelectionEnables(Instance * self) {
  Model * d = D(self);
  auto enable = [](Instance * item, bool on) {
    if (item) MenuItem::disabled.Set(item, !on);
  };
  bool selection = d->selLine != d->line || d->selX != d->x;
  // itemsEnabled keeps the last state, so the menu items change only when the selection appears or
  // disappears. Cut and Delete stay disabled on a read-only box.
  if (selection && !d->itemsEnabled) {
    if (!Has(self, Bits::readOnly)) {
      enable(d->itemEditCut, true);
      enable(d->itemEditDelete, true);
    }
    enable(d->itemEditCopy, true);
    d->itemsEnabled = true;
  } else if (!selection && d->itemsEnabled) {
    enable(d->itemEditCut, false);
    enable(d->itemEditDelete, false);
    enable(d->itemEditCopy, false);
    d->itemsEnabled = false;
  }
}

void DirtyAll(Instance * self) {
  int bottom = Window::Of(self)->clientSize.h;
  // A zero-height client still marks one row.
  Band(self, 0, bottom > 0 ? bottom : RowHeight(self) - 1);
}

void DirtyEnd(Instance * self, int y) {
  Model * d = D(self);
  // Rows above the view are clipped to its top. Example: viewY 10, y 12, rows of 14 and offset 1
  // give top 29, and the band runs to the client's bottom.
  if (y < d->viewY) y = d->viewY;
  int64 top = (int64)(y - d->viewY) * RowHeight(self) + RowOffset(self);
  int bottom = Window::Of(self)->clientSize.h;
  int t = (int)std::min<int64>(top, INT_MAX / 2);
  Band(self, t, bottom > t ? bottom : t + RowHeight(self) - 1);
}

void DirtyLine(Instance * self, int y) {
  Model * d = D(self);
  if (y < d->viewY) return;
  int64 top = (int64)(y - d->viewY) * RowHeight(self) + RowOffset(self);
  if (top > INT_MAX / 2) return;
  Band(self, (int)top, (int)top + RowHeight(self) - 1);
}

// A selection over several rows repaints everything; one on a single row repaints that row.
void DirtySelection(Instance * self) {
  Model * d = D(self);
  if (d->selY != d->y)
    DirtyAll(self);
  else if (d->selX != d->x)
    DirtyLine(self, d->y);
}

void UpdateDirty(Instance * self) {
  Model * d = D(self);
  // The syntax flag is consumed first, even when no band is pending.
  if (Has(self, Bits::recomputeSyntax)) {
    UpdateSyntaxState(self, nullptr, true);
    EditBox::SetBit(self, Bits::recomputeSyntax, false);
  }
  if (d->endY < d->startY) return;
  if (Live(self)) {
    auto * w = Window::Of(self);
    // A band covering the whole client repaints the window whole.
    if (d->startY <= 0 && d->endY >= w->clientSize.h - 1) {
      Window_Update(self, nullptr);
    } else {
      Box area{0, d->startY, w->clientSize.w - 1, d->endY};
      Window_Update(self, &area);
    }
  }
  // The band is emptied whether or not the box was live.
  d->startY = 0;
  d->endY = -1;
}

void KeepCaretInViewX(Instance * self) {
  Model * d = D(self);
  if (!d->line) return;
  bool selection = HasSelection(self);
  int pixel = 0;
  // b is the first byte whose cell reaches viewX. e is searched from b with its pixel carried on.
  // The caret is clamped into b..e.
  int b = AdjustXPosition(self, d->line, d->viewX, false, &pixel, d->maxLineSize, 0);
  if (d->x < b) {
    d->x = b;
  } else {
    int e = AdjustXPosition(self, d->line, Add(d->viewX, Window::Of(self)->clientSize.w - 1), false, &pixel,
                            d->maxLineSize, b);
    if (d->x > e) d->x = e;
  }
  ComputeColumn(self);
  // Without a selection, the anchor follows the clamped caret.
  if (!selection) d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  UpdateCaretPosition(self, false);
  UpdateDirty(self);
  UpdateCursor(self);
}

void KeepCaretInViewY(Instance * self) {
  Model * d = D(self);
  if (!d->line || !d->viewLine) return;
  bool selection = HasSelection(self);
  int rows = RowsThatFit(self);
  EditLine * line = d->line;
  int y = d->y;
  // A caret above the view moves to its top row. One below moves to the last visible row, or the
  // last line if that comes first.
  if (y < d->viewY) {
    line = d->viewLine, y = d->viewY;
  } else if (y >= d->viewY + rows) {
    line = d->viewLine, y = d->viewY;
    for (int i = 0; i < rows - 1 && line->next; i++) line = line->next, y++;
  }
  if (line != d->line) {
    DirtyLine(self, d->y);
    d->line = line, d->y = y;
    // The new line's offset comes from caretX with halves, so the column is kept across lines of
    // different widths.
    d->x = AdjustXPosition(self, line, d->caretX, true, nullptr, d->maxLineSize, 0);
    ComputeColumn(self);
    DirtyLine(self, d->y);
  }
  if (!selection) d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  UpdateCaretPosition(self, false);
  UpdateDirty(self);
  UpdateCursor(self);
}

/* ---- window events ---- */

bool OnResizing(Instance * self, int * width, int * height) {
  int h = RowHeight(self);
  // Zero sizes get defaults: 80 pixels per 14 of row height across, and one row + 2 down.
  if (width && !*width) *width = h * 80 / 14;
  if (height && !*height) *height = h + 2;
  return true;
}

void OnResize(Instance * self, int, int) {
  if (D(self)->viewLine) EditBox_SetViewToCursor(self, true);
}

bool OnPostCreate(Instance * self) {
  if (Has(self, Bits::autoSize)) AutoSize(self);
  return true;
}

void OnHScroll(Instance * self, int action, int position, uint32) {
  Model * d = D(self);
  d->viewX = position;
  // A setRange action, or a drag in progress, leaves the caret where it is.
  if (action != (int)ScrollBarAction::setRange && !d->mouseMove && Has(self, Bits::cursorFollowsView))
    KeepCaretInViewX(self);
  DirtyAll(self);
  UpdateDirty(self);
}

void OnVScroll(Instance * self, int action, int position, uint32) {
  Model * d = D(self);
  int oldY = d->viewY;
  // position is in pixels and becomes a row.
  WalkView(self, position / RowHeight(self));
  int change = d->viewY - oldY;
  // With a selection the caret stays put, and only its row is repainted.
  if (action != (int)ScrollBarAction::setRange && !d->mouseMove && Has(self, Bits::cursorFollowsView) &&
      !EditBox_SelSize(self))
    KeepCaretInViewY(self);
  if (EditBox_SelSize(self)) DirtyLine(self, d->y);
  // The client contents are scrolled by the rows the view actually moved, as a signed pixel count.
  if (change) Window_Scroll(self, 0, change * RowHeight(self));
  // After scrolling down, the strip above the first row is repainted.
  if (change > 0 && RowOffset(self) > 0) {
    Box strip{0, 0, Window::Of(self)->clientSize.w - 1, RowOffset(self) - 1};
    Window_Update(self, &strip);
  }
  UpdateDirty(self);
}

}  // namespace zovra::gui::controls::edit

namespace zovra::gui::controls {

using namespace edit;

void EditBox_SetViewToCursor(Instance * self, bool setCaret) {
  if (!self) return;
  Model * d = D(self);
  ClampPositions(self);
  // A box that is not live only flushes its band and reports the caret.
  if (!Live(self)) {
    UpdateDirty(self);
    NotifyMaster(EditBox::NotifyCaretMove, self, d->y + 1, d->x + 1);
    return;
  }
  auto * w = Window::Of(self);
  UpdateScrollArea(self);
  bool selection = HasSelection(self);
  bool dragging = d->mouseMove && d->dropLine;
  EditLine * line = dragging ? d->dropLine : d->line;
  int y = dragging ? d->dropY : d->y;
  int newX = d->viewX, newY = d->viewY;
  if (line) {
    int x = dragging ? d->dropX : d->x;
    if (!Has(self, Bits::freeCaret) && x > line->count) x = line->count;
    if (d->maxLineSize > 0 && x > d->maxLineSize - 1) x = d->maxLineSize - 1;
    int px = PixelOf(self, line, x);
    ComputeColumn(self);
    int sw = SpaceWidth(self);
    if (Has(self, Bits::hScroll)) {
      // Example: client 400 wide, space 8, viewX 0, caret at 395: 403 >= 400, so newX = 3, one
      // space clear of the right edge. A caret left of the middle less a space brings the view
      // back so it sits near the middle, never below 0.
      if (w->clientSize.w >= sw && (int64)px + sw >= (int64)d->viewX + w->clientSize.w)
        newX = Add(px, sw - w->clientSize.w);
      else if ((int64)px < (int64)d->viewX + w->clientSize.w / 2 - sw)
        newX = std::max(0, Add(px, sw - w->clientSize.w / 2));
    }
    int rows = RowsThatFit(self);
    if (Has(self, Bits::vScroll)) {
      // A caret above the view becomes the top row. One below becomes the last visible row.
      if (y < d->viewY)
        newY = y;
      else if (y >= d->viewY + rows)
        newY = rows > 0 ? y - rows + 1 : y;
    } else {
      /* Without vertical scrolling the followed position stays on a row that shows. */
      int fit = rows > 0 ? rows : 1;
      while (y >= fit && line->prev) line = line->prev, y--;
      if (dragging)
        d->dropLine = line, d->dropY = y;
      else if (line != d->line) {
        d->line = line, d->y = y;
        if (!Has(self, Bits::freeCaret) && d->x > line->count) d->x = line->count;
        d->x = CharStart(line, d->x);
        ComputeColumn(self);
      }
    }
  }
  ScrollTo(self, newX, (int)std::min<int64>((int64)newY * RowHeight(self), INT_MAX));
  UpdateCaretPosition(self, setCaret);
  // Without a selection, the anchor follows the caret.
  if (!selection) d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  UpdateDirty(self);
  UpdateCursor(self);
  SelectionEnables(self);
}

void EditBox_CenterOnCursor(Instance * self) {
  if (!self || !D(self)->line) return;
  Model * d = D(self);
  int rows = RowsThatFit(self);
  // Example: 100 lines and 20 rows give target 40 for y 50, 80 for y 95 (clamped to lineCount -
  // rows), and 0 for y 5.
  int target = std::max(0, std::min(d->lineCount - rows, d->y - rows / 2));
  int before = d->viewY;
  WalkView(self, target);
  if (d->viewY != before) DirtyAll(self);
  ScrollTo(self, d->viewX, (int)std::min<int64>((int64)d->viewY * RowHeight(self), INT_MAX));
  UpdateCaretPosition(self, true);
  UpdateDirty(self);
}

void EditBox_SetCursorToView(Instance * self) {
  if (!self || !D(self)->line) return;
  KeepCaretInViewX(self);
  KeepCaretInViewY(self);
}

void EditBox_LineDown(Instance * self) {
  // Only requests the scroll position one row lower, and nothing when the view's first line is the
  // last.
  if (!self || !D(self)->viewLine || !D(self)->viewLine->next) return;
  ScrollTo(self, D(self)->viewX, (int)std::min<int64>(((int64)D(self)->viewY + 1) * RowHeight(self), INT_MAX));
}

void EditBox_LineUp(Instance * self) {
  if (!self || !D(self)->viewLine || !D(self)->viewLine->prev) return;
  ScrollTo(self, D(self)->viewX, (D(self)->viewY - 1) * RowHeight(self));
}

void EditBox_PageUp(Instance * self) {
  if (!self || !D(self)->line) return;
  Model * d = D(self);
  int rows = std::max(RowsThatFit(self), 1);
  // Without a caret, a page moves the view alone, stopping at row 0.
  if (Has(self, Bits::noCaret)) {
    if (!d->viewLine || !d->viewLine->prev) return;
    ScrollTo(self, d->viewX, std::max(0, d->viewY - rows) * RowHeight(self));
    return;
  }
  if (!d->line->prev) return;
  bool viewMoved = false;
  // The caret and the view go up together by up to a page. The view stops at the top while the
  // caret goes on.
  for (int i = 0; i < rows && d->line->prev; i++) {
    d->line = d->line->prev, d->y--;
    if (d->viewLine && d->viewLine->prev) d->viewLine = d->viewLine->prev, d->viewY--, viewMoved = true;
  }
  if (viewMoved) {
    EditBox::SetBit(self, Bits::recomputeSyntax, true);
    DirtyAll(self);
  }
  d->x = AdjustXPosition(self, d->line, d->caretX, true, nullptr, d->maxLineSize, 0);
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, false);
}

void EditBox_PageDown(Instance * self) {
  if (!self || !D(self)->line) return;
  Model * d = D(self);
  int rows = std::max(RowsThatFit(self), 1);
  if (Has(self, Bits::noCaret)) {
    if (!d->viewLine || d->viewY >= d->lineCount - rows) return;
    ScrollTo(self, d->viewX, (int)std::min<int64>((int64)std::min(d->viewY + rows, d->lineCount - rows) *
                                                      RowHeight(self), INT_MAX));
    return;
  }
  if (!d->line->next) return;
  EditLine * oldView = d->viewLine;
  // atBottom: the view already shows the last line when paging starts.
  bool atBottom = !(d->viewY + rows < d->lineCount);
  bool viewMoved = false;
  for (int i = 0; i < rows && d->line->next; i++) {
    // While the view can scroll, both move. Once the view stops, the caret goes on alone only if
    // the view was at the bottom from the start. Otherwise the caret stops with it.
    if (d->viewLine && d->viewLine->next && d->viewY + rows < d->lineCount) {
      d->viewLine = d->viewLine->next, d->viewY++;
      viewMoved = true;
    } else if (!atBottom) {
      break;
    }
    d->line = d->line->next, d->y++;
  }
  if (viewMoved) {
    // Syntax state is carried on from the old first line, as WalkView does for downward moves.
    UpdateSyntaxState(self, oldView, false);
    DirtyAll(self);
  }
  d->x = AdjustXPosition(self, d->line, d->caretX, true, nullptr, d->maxLineSize, 0);
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, false);
}

}  // namespace zovra::gui::controls
