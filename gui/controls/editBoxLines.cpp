/* The edit box's line store: line buffers, character steps over possibly invalid UTF-8, columns,
 * pixel widths and keeping positions on their lines.
 */
#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls::edit {

// Keeps each line's bytes in a buffer with count bytes used out of size allocated, the lines held
// in a list reached through its first and last members. The character steps treat a malformed or
// cut-off UTF-8 sequence as single bytes, and CharLength clamps a decoded length to the line's
// end. Columns turns a byte offset into a display column with tab stops. ClampPositions keeps the
// caret, anchor and drop positions on their lines and on character starts.
int CharLength(const EditLine * line, int pos) {
  if (!line || pos < 0 || pos >= line->count) return 0;
  int n = 0;
  if (!zovra::sys::UTF8GetChar(line->buffer + pos, &n) || n < 1) n = 1;
  return n < line->count - pos ? n : line->count - pos;
}

int CharStart(const EditLine * line, int pos) {
  if (!line || pos <= 0 || pos >= line->count) return pos;
  // Looks back at most 3 bytes for a lead byte. pos counts as a start only if that lead's sequence
  // does not reach past it, so a stray continuation byte stays its own start.
  for (int back = 1; back <= 3 && pos - back >= 0; back++) {
    int start = pos - back;
    if (((byte)line->buffer[start] & 0xC0) == 0x80) continue;
    return CharLength(line, start) > back ? start : pos;
  }
  return pos;
}

int PreviousChar(const EditLine * line, int pos) {
  if (!line || pos <= 0) return 0;
  // Past the end, a free caret steps back one column.
  if (pos > line->count) return pos - 1;
  return CharStart(line, pos - 1);
}

bool ResizeLine(EditLine * line, int n) {
  if (n < 0) return false;
  // Capacity is 1.5 times n+1: n=10 asks for 16 bytes.
  int64_t wanted = ((int64_t)n + 1) + ((int64_t)n + 1) / 2;
  if (wanted > 0x7FFFFFFF) return false;
  int c = (int)wanted;
  // The buffer shrinks whenever the new capacity is smaller than the current size.
  if (c < line->size) {
    char * shrunk = (char *)eSystem_Renew(line->buffer, (size_t)c);
    if (!shrunk) return false;
    line->buffer = shrunk;
    line->size = c;
    return true;
  }
  if (line->size >= n + 1) return true;
  char * grown = (char *)eSystem_Renew(line->buffer, (size_t)c);
  if (!grown) return false;
  // A first buffer starts as an empty string.
  if (line->size == 0) grown[0] = 0;
  line->buffer = grown;
  line->size = c;
  return true;
}

EditLine * NewLine(Instance * self) {
  auto * line = (EditLine *)eSystem_New0(sizeof(EditLine));
  if (line) line->editBox = self;
  return line;
}

void FreeLine(EditLine * line) {
  if (!line) return;
  eSystem_Delete(line->buffer);
  eSystem_Delete(line);
}

EditLine * FirstLine(Instance * self) { return (EditLine *)D(self)->lines.first; }
EditLine * LastLine(Instance * self) { return (EditLine *)D(self)->lines.last; }

EditLine * LineAt(Instance * self, int y) {
  if (y < 0) return nullptr;
  EditLine * line = FirstLine(self);
  for (int i = 0; line && i < y; i++) line = line->next;
  return line;
}

int Columns(Instance * self, const EditLine * line, int bytes) {
  int tab = TabSize(self);
  int col = 0, pos = 0;
  while (line && pos < bytes && pos < line->count) {
    int n = 0;
    unichar ch = zovra::sys::UTF8GetChar(line->buffer + pos, &n);
    if (!ch || n < 1 || pos + n > line->count) break;
    // A tab rounds up to the next stop: column 5 with tab 4 becomes 8.
    col = ch == '\t' ? (col / tab + 1) * tab : col + 1;
    pos += n;
  }
  // Bytes past an invalid character or past count add one column each, so a free caret 3 past the
  // end of "ab" has column 5.
  return col + (bytes - pos);
}

void ComputeColumn(Instance * self) {
  Model * d = D(self);
  d->col = d->line ? Columns(self, d->line, d->x) : 0;
}

void ClampPositions(Instance * self) {
  Model * d = D(self);
  if (!Has(self, Bits::freeCaret)) {
    if (d->line && d->x > d->line->count) d->x = d->line->count;
    if (d->selLine && d->selX > d->selLine->count) d->selX = d->selLine->count;
    if (d->dropLine && d->dropX > d->dropLine->count) d->dropX = d->dropLine->count;
  }
  if (d->x < 0) d->x = 0;
  if (d->selX < 0) d->selX = 0;
  if (d->dropX < 0) d->dropX = 0;
  /* A free caret stands beyond the text or between its characters, never inside one. */
  if (d->line) d->x = CharStart(d->line, d->x);
  if (d->selLine) d->selX = CharStart(d->selLine, d->selX);
  if (d->dropLine) d->dropX = CharStart(d->dropLine, d->dropX);
  ComputeColumn(self);
}

bool NeedsSyntaxUpdate(const EditLine * line) {
  if (!line || !line->buffer || !line->count) return false;
  if (line->buffer[line->count - 1] == '\\') return true;
  for (int i = 0; i + 1 < line->count; i++) {
    if (line->buffer[i] == '/' && line->buffer[i + 1] == '*') return true;
    if (line->buffer[i] != '*') continue;
    int j = i + 1;
    while (j < line->count && (line->buffer[j] == ' ' || line->buffer[j] == '\t')) j++;
    if (j < line->count && line->buffer[j] == '/') return true;
  }
  return false;
}

}  // namespace zovra::gui::controls::edit
