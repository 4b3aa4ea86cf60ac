/* The edit box's insertion core: bytes into the caret's line (width and length limits, the gap
 * before a free caret filled with spaces or tabs) and the line break (line-count limit, autoEmpty,
 * the height of a box that does not scroll).
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls::edit {

namespace {

/* The characters of the line as it would become fit the client width up to this many bytes of
   `text` (whole characters); all of them when the box scrolls or is not on the screen yet. */
int FittingCount(Instance * self, const EditLine * line, int at, int gap, const char * text, int count,
                 bool lineFeedFollows) {
  Model * d = D(self);
  if (Has(self, Bits::hScroll) || !Created(self)) return count;
  int clientWidth = Window::Of(self)->clientSize.w;
  int tabWidth = TabSize(self) * (d->space.w > 0 ? d->space.w : 1);
  int restCount = lineFeedFollows ? 0 : line->count - at;
  int pictureCount = at + gap + count + restCount;
  EditLine picture{};
  picture.count = pictureCount;
  picture.size = pictureCount + 1;
  picture.buffer = (char *)eSystem_New(pictureCount + 1);
  if (!picture.buffer) return count;
  memcpy(picture.buffer, line->buffer, (size_t)at);
  memset(picture.buffer + at, ' ', (size_t)gap);
  memcpy(picture.buffer + at + gap, text, (size_t)count);
  memcpy(picture.buffer + at + gap + count, line->buffer + at, (size_t)restCount);
  picture.buffer[pictureCount] = 0;
  int width = 0, fitting = count;
  for (int pos = 0; pos < pictureCount;) {
    int n = CharLength(&picture, pos);
    if (picture.buffer[pos] == '\t') {
      width = (width / tabWidth + 1) * tabWidth;
    } else {
      int w = 0, h = 0;
      Instance * display = Window::Of(self)->display;
      if (d->FontExtent && d->font && display)
        d->FontExtent(display, d->font, picture.buffer + pos, n, &w, &h);
      else
        w = d->space.w;
      width += w;
    }
    if (width >= clientWidth) {
      fitting = pos - (at + gap + restCount);
      break;
    }
    pos += n;
  }
  eSystem_Delete(picture.buffer);
  if (fitting <= 0) return 0;
  return (int)CutOnCharacter(text, (size_t)count, (size_t)fitting);
}

/* Whether the point between `left` and `right` falls inside a character once they stand side by
   side: a lead byte at most three bytes back whose valid sequence reaches past the point. Only the
   bytes next to the point matter. */
bool Splits(const char * left, int leftCount, const char * right, int rightCount) {
  char window[8];
  int l = leftCount < 3 ? leftCount : 3, r = rightCount < 4 ? rightCount : 4;
  memcpy(window, left + leftCount - l, (size_t)l);
  memcpy(window + l, right, (size_t)r);
  window[l + r] = 0;
  for (int back = 1; back <= l; back++) {
    if (((byte)window[l - back] & 0xC0) == 0x80) continue;
    int n = 0;
    if (!zovra::sys::UTF8GetChar(window + l - back, &n) || n < 1) n = 1;
    return n > back;
  }
  return false;
}

/* Inserted bytes that would join the line's bytes on either side into one character stay out, as
   the box refuses any invalid character typed: the line's characters keep their bounds and the
   insertion's edges, where caret and anchor land, stay between characters. Only bytes invalid in
   the inserted text itself can join: continuation bytes at its start, an unfinished sequence at
   its end. When the line's rest moves to a new line right after the text, nothing follows the
   text: an unfinished sequence ends its line as typed, and Undo, putting back lines it removed,
   gets their last bytes back whatever the bytes after the removed lines are. */
void KeepEdgesWhole(const EditLine * line, int at, bool restMoves, const char *& text, int & count) {
  const char * before = line->buffer;
  const char * after = line->buffer + at;
  int afterCount = restMoves ? 0 : line->count - at;
  /* At the line's end the text may finish the line's last character (a load's blocks, a CR dropped
     between): the caret still lands after it. */
  while (count > 0 && at < line->count) {
    /* the bytes right of the point: the text's first ones, then the line's rest */
    char right[4];
    int r = count < 4 ? count : 4;
    memcpy(right, text, (size_t)r);
    int more = 4 - r < afterCount ? 4 - r : afterCount;
    memcpy(right + r, after, (size_t)more);
    if (!Splits(before, at, right, r + more)) break;
    text++, count--;
  }
  while (count > 0) {
    char left[3];
    int l = count < 3 ? count : 3;
    int more = 3 - l < at ? 3 - l : at;
    memcpy(left, before + at - more, (size_t)more);
    memcpy(left + more, text + count - l, (size_t)l);
    if (!Splits(left, more + l, after, afterCount)) break;
    /* the unfinished sequence goes whole */
    int start = count - 1;
    while (start > 0 && start > count - 3 && ((byte)text[start] & 0xC0) == 0x80) start--;
    count = ((byte)text[start] & 0xC0) == 0x80 ? count - 1 : start;
  }
}

/* The line count has reached its limit; a replay goes back to a text the box held. */
bool AtLineLimit(Instance * self) { return D(self)->lineCount >= D(self)->maxLines && !Replaying(self); }

/* With autoEmpty, the first line's text and its break go to make room for a new line. */
bool FirstLineCanGo(Instance * self) {
  EditLine * first = FirstLine(self);
  return Has(self, Bits::autoEmpty) && D(self)->lineCount >= 2 && first && first->next;
}

/* Room for another row below `lines` rows: in a box that neither scrolls nor can grow, on the
   screen, the new row must fit its client height. A replay goes back to a text the box held. */
bool RowFits(Instance * self, int lines) {
  Model * d = D(self);
  if (!d->line || Replaying(self) || Has(self, Bits::vScroll) || !Created(self)) return true;
  auto * w = Window::Of(self);
  int row = d->space.h > 0 ? d->space.h : 1;
  bool canGrow =
      Has(self, Bits::autoSize) && !(w->maxClientSize.h != 0 && w->maxClientSize.h <= w->clientSize.h + row);
  return canGrow || (int64_t)(lines + 1) * row <= w->clientSize.h;
}

void NotifyAdded(Instance * self, BufferLocation before, BufferLocation after) {
  Model * d = D(self);
  auto * history = UndoBuffer::Of(d->undoBuffer);
  int suspended = history->dontRecord;
  history->dontRecord = 0; /* what the master edits in answer is recorded (but not during a replay) */
  NotifyMaster(EditBox::NotifyCharsAdded, self, before, after, (bool)d->pasteOperation);
  history->dontRecord = suspended;
}

}  // namespace

bool AddToLine(Instance * self, const char * text, int count, bool lineFeedFollows, bool restMoves,
               int * addedSpaces, int * addedTabs) {
  Model * d = D(self);
  EditLine * line = d->line;
  if (addedSpaces) *addedSpaces = 0;
  if (addedTabs) *addedTabs = 0;
  if (!line) return false;
  int length = line->count;
  bool free = Has(self, Bits::freeCaret);
  if (!free && d->x > length) d->x = length;
  if (d->x < 0) d->x = 0;
  if (count <= 0) {
    /* Nothing to place: the caret stands where a line break would cut the line. */
    if (d->x > length) d->x = length;
    d->selLine = d->line;
    d->selY = d->y;
    d->selX = d->x;
    ComputeColumn(self);
    return true;
  }
  int at = d->x < length ? d->x : length;
  int spaces = 0, tabs = 0;
  if (free && d->x > length) {
    if (Has(self, Bits::useTab)) {
      int tab = TabSize(self);
      int w = Columns(self, line, length);
      int target = w + (d->x - length);
      int stop = w + (tab - w % tab);
      if (target < stop) {
        spaces = d->x - length;
      } else {
        tabs = 1 + (target - stop) / tab;
        spaces = target - (stop + (tabs - 1) * tab);
      }
    } else {
      spaces = d->x - length;
    }
  }
  bool replaying = Replaying(self);
  if (!replaying) count = FittingCount(self, line, at, spaces + tabs, text, count, lineFeedFollows);
  if (!spaces && !tabs) KeepEdgesWhole(line, at, restMoves, text, count);
  if (count <= 0) return true;
  int64_t newLength = (int64_t)length + count + spaces + tabs;
  if (((int64_t)d->maxLineSize < newLength && !replaying) || newLength > 0x7FFFFFF0) return false;

  DirtyLine(self, d->y);
  bool neededSyntax = Has(self, Bits::syntax) && NeedsSyntaxUpdate(line);
  if (!ResizeLine(line, (int)newLength)) return false;
  int fill = spaces + tabs;
  memmove(line->buffer + at + fill + count, line->buffer + at, (size_t)(length - at) + 1);
  memset(line->buffer + at, '\t', (size_t)tabs);
  memset(line->buffer + at + tabs, ' ', (size_t)spaces);
  memcpy(line->buffer + at + fill, text, (size_t)count);
  line->count = (int)newLength;
  line->buffer[line->count] = 0;
  if (addedSpaces) *addedSpaces = spaces;
  if (addedTabs) *addedTabs = tabs;

  d->x = at + fill + count;
  d->selLine = d->line;
  d->selY = d->y;
  d->selX = d->x;
  ComputeLength(self, line);
  if (line->length > d->maxLength || d->maxLine == line) {
    d->maxLine = line;
    d->maxLength = line->length;
  }
  ComputeColumn(self);

  if (!InsideRedo(self)) NotifyAdded(self, {line, d->y, at}, {line, d->y, d->x});
  if (Has(self, Bits::syntax) && (NeedsSyntaxUpdate(line) || neededSyntax || d->line != line)) {
    EditBox::SetBit(self, Bits::recomputeSyntax, true);
    DirtyAll(self);
  }
  return true;
}

bool BreakAllowed(Instance * self) {
  Model * d = D(self);
  if (d->line && !Has(self, Bits::multiLine)) return false;
  if (!AtLineLimit(self)) return RowFits(self, d->lineCount);
  return FirstLineCanGo(self) && RowFits(self, d->lineCount - 1);
}

bool BreakLine(Instance * self) {
  Model * d = D(self);
  if (d->line && !Has(self, Bits::multiLine)) return false;
  if (AtLineLimit(self)) {
    if (!FirstLineCanGo(self)) return false;
    EditLine * first = FirstLine(self);
    SuspendRecording(self);
    DelCh(self, first, 0, 0, first->next, 1, 0, false, nullptr);
    ResumeRecording(self);
    /* The history's positions described the dropped line. */
    ForgetHistory(self, -1);
  }
  if (!RowFits(self, d->lineCount)) return false;
  if (d->y >= 0 && d->y < d->viewY) {
    d->viewY++;
    DirtyAll(self);
  }
  EditLine * line = NewLine(self);
  if (!line) return false;
  EditLine * old = d->line;
  int from = 0;
  if (old) {
    from = d->x < old->count ? (d->x > 0 ? d->x : 0) : old->count;
    int tail = old->count - from;
    if (!ResizeLine(line, tail)) {
      FreeLine(line);
      return false;
    }
    memcpy(line->buffer, old->buffer + from, (size_t)tail);
    line->buffer[tail] = 0;
    line->count = tail;
    old->count = from;
    old->buffer[from] = 0;
    ResizeLine(old, from); /* shrinking keeps the text whether or not it succeeds */
    ComputeLength(self, old);
  } else {
    if (!ResizeLine(line, 0)) {
      FreeLine(line);
      return false;
    }
    line->buffer[0] = 0;
  }
  d->lines.Insert(old, line);
  ComputeLength(self, line);
  BufferLocation before{old, d->y, from};
  int oldY = d->y;
  d->line = line;
  d->x = 0;
  d->col = 0;
  d->y++;
  d->lineCount++;
  d->selLine = d->line;
  d->selY = d->y;
  d->selX = 0;
  DirtyEnd(self, oldY < 0 ? 0 : oldY);
  if (old) NotifyAdded(self, before, {line, d->y, 0});
  return true;
}

}  // namespace zovra::gui::controls::edit
