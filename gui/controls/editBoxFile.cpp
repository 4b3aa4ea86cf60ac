/* Loading an edit box from a File and saving it to one, and EditBoxStream, which shows a box's
 * text as a File at the box's caret (a line break counts one byte).
 *
 * Loading adds at the caret block by block and stops at a block the box refuses or at a NUL;
 * saving answers whether every write went through, and only then is the text's state the saved
 * one.
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls {

using namespace edit;

namespace {

// Block size in bytes; one byte of each block is kept for the NUL that ends the text passed to
// EditBox_AddS, so a block carries at most 16383 text bytes.
constexpr int loadBlock = 16384;

// The six C whitespace bytes; Save trims them from line ends in syntax mode.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/* Bytes at the end of `text` that start a character the next bytes may finish (0 when none):
   inserted on their own they could not join what follows. */
int UnfinishedTail(const char * text, int count) {
  // Looks back at most 3 bytes, skipping continuation bytes, to find the last lead byte. For
  // example, with a tail of E2 82, back 1 is a continuation and back 2 is E2, which needs 3 bytes,
  // so it returns 2. With a tail of E2 82 AC it returns 0, and when all three bytes are
  // continuations it also returns 0.
  for (int back = 1; back <= 3 && back <= count; back++) {
    byte b = (byte)text[count - back];
    if ((b & 0xC0) == 0x80) continue;
    // Bytes that cannot lead a multi-byte sequence (ASCII, C0, C1, F5 and above) count as length
    // 1, so they are never held back.
    int length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

// Adds the file's text at the caret with recording suspended, then empties the history and sets
// its saved marker to 0. Nothing is read when the box has no line.
void EditBox_Load(Instance * self, Instance * file) {
  if (!self) return;
  SuspendRecording(self);
  if (file && D(self)->line) {
    // If the allocation fails the loop never runs, and only the caret's move to Home happens.
    char * block = (char *)eSystem_New(loadBlock);
    int kept = 0; /* a character cut by the block's end, carried to the next block */
    while (block) {
      // Room is what remains after the bytes carried from the last block and the byte for the NUL.
      int room = loadBlock - 1 - kept;
      int read = zovra::sys::File::Read(file, block + kept, 1, (uint)room);
      if (read < 0) read = 0;
      if (read > room) read = room;
      int total = kept + read;
      // When nothing was read and nothing was carried there is nothing left to add.
      if (total <= 0) break;
      block[total] = 0;
      // An embedded NUL makes strlen stop short. The text before it is still added, then loading
      // stops.
      bool nul = (int)strlen(block) < total;
      // Bytes are held back only while more input may complete them. At end of file (read 0) the
      // carried bytes are added as they are.
      int hold = read > 0 && !nul ? UnfinishedTail(block, total) : 0;
      char carried[4];
      // hold is at most 3, so it fits carried.
      memcpy(carried, block + total - hold, (size_t)hold);
      block[total - hold] = 0;
      // Stops on a refused block, on a NUL, or after the final block at end of file.
      if (!EditBox_AddS(self, block) || nul || read <= 0) break;
      // The held bytes become the start of the next block, ahead of the new read.
      memcpy(block, carried, (size_t)hold);
      kept = hold;
    }
    eSystem_Delete(block);
    EditBox_Home(self);
  }
  ResumeRecording(self);
  ForgetHistory(self, 0);
}

// Lines are joined by "\n", or "\r\n" with cr, and no break follows the last line. The result is
// false if any write failed.
bool EditBox_Save(Instance * self, Instance * file, bool cr) {
  if (!self || !file) return false;
  bool written = true;
  bool syntax = Has(self, Bits::syntax);
  for (EditLine * line = FirstLine(self); line; line = line->next) {
    // Syntax mode trims trailing blanks from the box's own lines, not only from the output.
    // FindMaxLine runs once after the loop to remeasure.
    if (syntax && line->count && IsBlank(line->buffer[line->count - 1])) {
      while (line->count && IsBlank(line->buffer[line->count - 1])) line->count--;
      line->buffer[line->count] = 0;
      ComputeLength(self, line);
    }
    // Empty lines skip Write, which must report one whole item.
    if (line->count && zovra::sys::File::Write(file, line->buffer, (uint)line->count, 1) != 1) written = false;
    if (line->next) {
      if (cr && !zovra::sys::File::Putc(file, '\r')) written = false;
      if (!zovra::sys::File::Putc(file, '\n')) written = false;
    }
  }
  if (syntax) FindMaxLine(self);
  // Only a fully written text marks the current undo action as the saved state.
  if (written) D(self)->savedAction = UndoBuffer::Of(D(self)->undoBuffer)->curAction;
  return written;
}

namespace {

using Stream = EditBoxStream::Data;
Stream * S(Instance * self) { return EditBoxStream::Of(self); }

BufferLocation Caret(Instance * box) { return {D(box)->line, D(box)->y, D(box)->x}; }

// The anchor collapses onto the caret, so any selection is dropped.
void PlaceCaret(Instance * box, const BufferLocation & at) {
  Model * d = D(box);
  d->line = d->selLine = at.line;
  d->y = d->selY = at.y;
  d->x = d->selX = at.x;
  ComputeColumn(box);
}

/* `from` moved by `distance` bytes (negative: backwards), a line break one byte, stopping at the
   ends of the text; the bytes actually moved go to `moved`. */
BufferLocation Moved(BufferLocation from, int64_t distance, int64_t * moved) {
  BufferLocation at = from;
  int64_t done = 0;
  if (!at.line) {
    *moved = 0;
    return at;
  }
  if (at.x > at.line->count) at.x = at.line->count;
  if (at.x < 0) at.x = 0;
  while (distance > 0) {
    if (at.x < at.line->count) {
      int64_t step = std::min<int64_t>(distance, at.line->count - at.x);
      at.x += (int)step, done += step, distance -= step;
    } else if (at.line->next) {
      at.line = at.line->next, at.y++, at.x = 0, done++, distance--;
    } else {
      break;
    }
  }
  while (distance < 0) {
    if (at.x > 0) {
      int64_t step = std::min<int64_t>(-distance, at.x);
      at.x -= (int)step, done -= step, distance += step;
    } else if (at.line->prev) {
      // Stepping back over a break lands at the end of the previous line.
      at.line = at.line->prev, at.y--, at.x = at.line->count, done--, distance++;
    } else {
      break;
    }
  }
  *moved = done;
  return at;
}

/* -1: these bytes start no valid character; 0: a valid start, more to come; 1: one whole
   character. */
int PendingState(const char * bytes, int n) {
  // Gives length 0 for bytes that cannot start a character (80 to C1, F5 to FF).
  byte lead = (byte)bytes[0];
  int length = lead < 0x80                    ? 1
               : lead >= 0xC2 && lead <= 0xDF ? 2
               : lead >= 0xE0 && lead <= 0xEF ? 3
               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                              : 0;
  if (!length) return -1;
  for (int i = 1; i < n; i++) {
    byte b = (byte)bytes[i];
    byte low = 0x80, high = 0xBF;
    // The narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and values
    // beyond U+10FFFF (F4).
    if (i == 1 && lead == 0xE0) low = 0xA0;
    if (i == 1 && lead == 0xED) high = 0x9F;
    if (i == 1 && lead == 0xF0) low = 0x90;
    if (i == 1 && lead == 0xF4) high = 0x8F;
    if (b < low || b > high) return -1;
  }
  // For example, E2 82 gives 0 and E2 82 AC gives 1.
  return n < length ? 0 : 1;
}

void AdjustSavedForAdd(Instance * self, const BufferLocation & before, const BufferLocation & after) {
  S(self)->savedCaret.AdjustAdd(before, after);
  S(self)->savedAnchor.AdjustAdd(before, after);
}

// Keeps the box's caret and anchor for Destruct to restore, drops pending bytes, and puts the
// caret at the start of the text.
void SetStreamBox(Instance * self, Instance * box) {
  Stream * s = S(self);
  s->editBox = box;
  s->pendingCount = 0;
  s->pending[0] = 0;
  if (!box) return;
  Model * d = D(box);
  s->savedCaret = {d->line, d->y, d->x};
  s->savedAnchor = {d->selLine, d->selY, d->selX};
  if (EditLine * first = FirstLine(box)) PlaceCaret(box, {first, 0, 0});
}
Instance * GetStreamBox(Instance * self) { return S(self)->editBox; }

// End mode moves nothing yet reports success. Start mode turns an absolute position into a
// distance from pos: at pos 10, Seek(4, start) moves -6. The result is false when an end of the
// text cut the move short.
bool Stream_Seek(Instance * self, int position, zovra::sys::FileSeekMode mode) {
  Stream * s = S(self);
  s->pendingCount = 0;
  if (!s->editBox || mode == zovra::sys::FileSeekMode::end) return true;
  int64_t distance = mode == zovra::sys::FileSeekMode::start ? (int64_t)position - s->pos : (int64_t)position;
  int64_t moved = 0;
  PlaceCaret(s->editBox, Moved(Caret(s->editBox), distance, &moved));
  s->pos += (int)moved;
  return moved == distance;
}

// Copies at most 0x7FFFFFFF bytes. The caret and pos advance by every byte copied, including those
// of a partial item, while only whole items are counted: with size 4, count 3 and 10 bytes left,
// it returns 2.
int Stream_Read(Instance * self, void * buffer, uint size, uint count) {
  Stream * s = S(self);
  if (!s->editBox || !buffer || !size || !count) return 0;
  uint64_t wanted = (uint64_t)size * count;
  if (wanted > 0x7FFFFFFF) wanted = 0x7FFFFFFF;
  auto * out = (char *)buffer;
  uint64_t written = 0;
  BufferLocation at = Caret(s->editBox);
  if (!at.line) return 0;
  if (at.x > at.line->count) at.x = at.line->count;
  while (written < wanted) {
    if (at.x < at.line->count) {
      uint64_t n = std::min<uint64_t>(wanted - written, (uint64_t)(at.line->count - at.x));
      memcpy(out + written, at.line->buffer + at.x, (size_t)n);
      written += n, at.x += (int)n;
    } else if (at.line->next) {
      // Each line break reads as a single '\n', never "\r\n".
      out[written++] = '\n';
      at.line = at.line->next, at.y++, at.x = 0;
    } else {
      break;
    }
  }
  PlaceCaret(s->editBox, at);
  s->pos += (int)written;
  return (int)(written / size);
}

// On failure ch is left untouched.
bool Stream_Getc(Instance * self, char * ch) {
  char byte = 0;
  bool read = Stream_Read(self, &byte, 1, 1) == 1;
  if (read && ch) *ch = byte;
  return read;
}

// Gathers bytes until they form a whole UTF-8 character, then adds it. An invalid sequence
// discards the gathered bytes and returns false; an incomplete one returns true and waits.
bool Stream_Putc(Instance * self, char ch) {
  Stream * s = S(self);
  if (!s->editBox) return false;
  if (s->pendingCount >= 4) return false;
  s->pending[s->pendingCount++] = ch;
  s->pending[s->pendingCount] = 0;
  int state = PendingState(s->pending, s->pendingCount);
  if (state < 0) {
    s->pendingCount = 0;
    s->pending[0] = 0;
    return false;
  }
  if (state == 0) return true;
  int n = 0;
  unichar character = zovra::sys::UTF8GetChar(s->pending, &n);
  s->pendingCount = 0;
  s->pending[0] = 0;
  // A decoded NUL is refused.
  if (!character) return false;
  // Clamping first makes the before position the point where AddCh inserts.
  ClampPositions(s->editBox);
  BufferLocation before = Caret(s->editBox);
  bool added = EditBox_AddCh(s->editBox, character);
  AdjustSavedForAdd(self, before, Caret(s->editBox));
  return added;
}

// A partly gathered character from Putc is discarded.
bool Stream_Puts(Instance * self, const char * string) {
  Stream * s = S(self);
  s->pendingCount = 0;
  s->pending[0] = 0;
  if (!s->editBox || !string) return false;
  ClampPositions(s->editBox);
  BufferLocation before = Caret(s->editBox);
  bool added = EditBox_AddS(s->editBox, string);
  AdjustSavedForAdd(self, before, Caret(s->editBox));
  return added;
}

/* A saved position as a place in the box's present lines, found by its line number. */
BufferLocation Present(Instance * box, BufferLocation at) {
  Model * d = D(box);
  if (at.y >= d->lineCount) at.y = d->lineCount - 1;
  if (at.y < 0) at.y = 0;
  at.line = LineAt(box, at.y);
  if (at.x < 0) at.x = 0;
  return at;
}

}  // namespace

// Deletes count bytes from the caret, with a break as one byte, widened to whole characters. For
// example, on "aé" from x 0, count 2 ends at x 2 inside é, so end moves to 1 + 2 = 3.
void EditBoxStream_DeleteBytes(Instance * self, uint count) {
  Stream * s = S(self);
  if (!self || !s->editBox || !count) return;
  Instance * box = s->editBox;
  ClampPositions(box);
  BufferLocation start = Caret(box);
  if (!start.line) return;
  int64_t moved = 0;
  BufferLocation end = Moved(start, (int64_t)count, &moved);
  // At the end of the text nothing is deleted.
  if (!moved) return;
  /* The deletion takes whole characters: the saved positions cross the same range. */
  if (start.x > 0 && start.x < start.line->count) start.x = CharStart(start.line, start.x);
  if (end.x > 0 && end.x < end.line->count) {
    int first = CharStart(end.line, end.x);
    if (first < end.x) end.x = first + CharLength(end.line, first);
  }
  s->savedCaret.AdjustDelete(start, end);
  s->savedAnchor.AdjustDelete(start, end);
  DelCh(box, start.line, start.y, start.x, end.line, end.y, end.x, true, nullptr);
  PlaceCaret(box, start);
}

// Restores the caret and anchor that were saved when the box was set, mapped onto the present
// lines, and brings the caret into view.
void EditBoxStream::Destruct(Instance * self) {
  Stream * s = S(self);
  Instance * box = s->editBox;
  if (!box || !D(box)->line) return;
  Model * d = D(box);
  BufferLocation caret = Present(box, s->savedCaret), anchor = Present(box, s->savedAnchor);
  d->line = caret.line, d->y = caret.y, d->x = caret.x;
  d->selLine = anchor.line, d->selY = anchor.y, d->selX = anchor.x;
  EditBox_SetViewToCursor(box, true);
}

void EditBoxStream::Describe(ClassBuilder<EditBoxStream> & c) {
  c.Override(zovra::sys::File::Seek, Stream_Seek);
  c.Override(zovra::sys::File::Read, Stream_Read);
  c.Override(zovra::sys::File::Getc, Stream_Getc);
  c.Override(zovra::sys::File::Putc, Stream_Putc);
  c.Override(zovra::sys::File::Puts, Stream_Puts);
  c.Property<SetStreamBox, GetStreamBox>(editBox);
  c.Method("void DeleteBytes(uint count)", EditBoxStream_DeleteBytes);
}

}  // namespace zovra::gui::controls
