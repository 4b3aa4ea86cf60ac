/* The edit box's editing operations: characters and strings typed or inserted (each recorded as
 * one step of the history), deletions, replacing the whole text, and reporting changes.
 */
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/controls/editBoxInternal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::controls::edit {

namespace {

bool HasSelection(Instance * self) {
  Model * d = D(self);
  return d->line && d->selLine && !(d->selY == d->y && d->selX == d->x);
}

/* Caret and anchor on the starts of their characters. A deletion can bring bytes together into
   one character (a lead byte before the range, continuation bytes after it); the insertion that
   follows goes between them, where the deletion left the caret, and parts them again, but when
   nothing went in the caret would stay inside the character. */
void KeepPositionsOnCharacters(Instance * self) {
  Model * d = D(self);
  if (d->line) d->x = CharStart(d->line, d->x);
  if (d->selLine) d->selX = CharStart(d->selLine, d->selX);
  ComputeColumn(self);
}

bool ValidCharacter(unichar ch) { return ch && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

int Encode(unichar ch, char (&bytes)[5]) {
  int n = zovra::sys::UTF32toUTF8Len(&ch, 1, (byte *)bytes, 5);
  bytes[n] = 0;
  return n;
}

char * CopyBytes(const char * text, size_t n) {
  char * copy = (char *)eSystem_New(n + 1);
  if (!copy) return nullptr;
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

void CaretToEnd(Instance * self) {
  Model * d = D(self);
  EditLine * last = LastLine(self);
  if (!last) return;
  d->line = d->selLine = last;
  d->y = d->selY = d->lineCount - 1;
  d->x = d->selX = last->count;
  ComputeColumn(self);
}

/* A step over the ordered selection, its old text copied. */
UndoStep * ReplaceStep(Instance * self, bool placeAfter) {
  Model * d = D(self);
  UndoStep * step = NewStep(StepKind::replaceText);
  if (!step) return nullptr;
  BufferLocation a{d->selLine, d->selY, d->selX}, b{d->line, d->y, d->x};
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
  step->y1 = a.y, step->x1 = a.x, step->y2 = b.y, step->x2 = b.x;
  step->string = CopyRange(self, a.y, a.x, b.y, b.x);
  step->placeAfter = placeAfter;
  return step;
}

int HistoryResets(Instance * self) { return UndoBuffer::Of(D(self)->undoBuffer)->resets; }

/* The selection from its earlier to its later end; both the caret without one. */
void OrderedSelection(Instance * self, BufferLocation & start, BufferLocation & end) {
  Model * d = D(self);
  start = {d->selLine, d->selY, d->selX}, end = {d->line, d->y, d->x};
  if (!HasSelection(self)) start = end;
  if (end.y < start.y || (end.y == start.y && end.x < start.x)) std::swap(start, end);
}

/* The master lets `text` replace the text from `start` to `end`. Only an edit that is recorded
   asks: a replayed step or a replaced whole text puts back what the box held or was given. */
bool MasterAccepts(Instance * self, BufferLocation start, BufferLocation end, const char * text, bool paste) {
  return !Recording(self) || NotifyMaster(EditBox::NotifyCharsAdding, self, start, end, text, paste);
}

/* What the lines get of an inserted string: carriage returns dropped, in a single-line box the
   text before the first line feed. */
std::string LinesText(Instance * self, const char * string) {
  std::string text;
  for (const char * p = string; *p && !(*p == '\n' && !Has(self, Bits::multiLine)); p++)
    if (*p != '\r') text += *p;
  return text;
}

/* A replacement that deleted the selection but inserted nothing is recorded as the deletion. */
void RecordReplacement(Instance * self, UndoStep * step, bool inserted) {
  Model * d = D(self);
  step->y3 = d->y, step->x3 = d->x;
  if (!inserted) {
    step->kind = StepKind::delText;
    eSystem_Delete(step->newString);
    step->newString = nullptr;
  }
  Record(self, step);
}

/* One character at the caret, replacing the selection; with `overwriteChar` the character at the
   caret goes instead. The step records the whole character replaced. */
bool PutCharacter(Instance * self, unichar ch, bool selectionPlaceAfter, bool overwriteChar) {
  Model * d = D(self);
  if (!d->line) return false;
  if (ch == '\r') return true;
  if (!ValidCharacter(ch)) return false;
  if (ch == '\n' && Has(self, Bits::stuckCaret)) CaretToEnd(self);
  if (ch == '\n' && !Has(self, Bits::multiLine)) return false;
  char bytes[5];
  int n = Encode(ch, bytes);
  if (!n) return false;

  bool selection = HasSelection(self);
  BufferLocation start, end;
  OrderedSelection(self, start, end);
  if (overwriteChar && !selection) end.x += CharLength(d->line, d->x);
  if (!MasterAccepts(self, start, end, bytes, false)) return false;
  int resets = HistoryResets(self);
  UndoStep * step = nullptr;
  if (Recording(self)) {
    if (overwriteChar && !selection) {
      step = NewStep(StepKind::replaceText);
      if (step) {
        int length = CharLength(d->line, d->x);
        step->y1 = step->y2 = d->y;
        step->x1 = d->x;
        step->x2 = d->x + length;
        step->string = CopyBytes(d->line->buffer + d->x, (size_t)length);
      }
    } else if (selection) {
      step = ReplaceStep(self, selectionPlaceAfter);
    } else {
      step = NewStep(StepKind::addChar);
      if (step) step->y1 = d->y, step->x1 = d->x, step->ch = ch;
    }
    if (step && step->kind == StepKind::replaceText) step->newString = CopyBytes(bytes, (size_t)n);
  }

  SuspendRecording(self);
  int deletedSpaces = 0;
  if (overwriteChar && !selection) {
    int length = CharLength(d->line, d->x);
    DelCh(self, d->line, d->y, d->x, d->line, d->y, d->x + length, false, nullptr);
  } else {
    DelSel(self, &deletedSpaces);
  }
  int lineCount = d->lineCount, y = d->y;
  int at = d->line && d->x < d->line->count ? d->x : (d->line ? d->line->count : 0);
  int spaces = 0, tabs = 0;
  bool ok = ch == '\n' ? BreakLine(self) : AddToLine(self, bytes, n, false, false, &spaces, &tabs);
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  ResumeRecording(self);

  if (!step) return ok;
  if (HistoryResets(self) != resets) {
    FreeStep(step); /* autoEmpty dropped a line: the history was emptied */
    return ok;
  }
  if (step->kind == StepKind::addChar) {
    bool inserted = ch == '\n' ? ok && d->lineCount > lineCount : ok && (d->y == y && d->x > at);
    if (!inserted) {
      FreeStep(step);
      return ok;
    }
    step->addedSpaces = spaces;
    step->addedTabs = tabs;
    step->landX = ch == '\n' ? at : d->x - n;
    Record(self, step);
    return ok;
  }
  step->addedSpaces = deletedSpaces;
  RecordReplacement(self, step, ok && (d->y != y || d->x > at));
  return ok;
}

bool InsertCharacter(Instance * self, unichar ch, bool selectionPlaceAfter, bool overwriteChar) {
  bool ok = PutCharacter(self, ch, selectionPlaceAfter, overwriteChar);
  KeepPositionsOnCharacters(self);
  return ok;
}

/* The bytes before `x` of `line` that make one character with the bytes from `x` on, kept in the
   step; their count. Text put at a line's end may finish the unfinished character the line ended
   with (as a load's blocks do): Undo takes that character out whole and puts these bytes back. */
int JoinedBefore(const EditLine * line, int x, UndoStep * step) {
  if (!line || x <= 0 || x >= line->count) return 0;
  int start = CharStart(line, x);
  if (start >= x) return 0;
  step->joined = x - start;
  memcpy(step->joinedBytes, line->buffer + start, (size_t)step->joined);
  step->joinedBytes[step->joined] = 0;
  return step->joined;
}

/* A string at the caret, replacing the selection, as one step. */
bool InsertText(Instance * self, const char * string) {
  Model * d = D(self);
  if (!d->line || !string) return false;
  if (Has(self, Bits::stuckCaret)) CaretToEnd(self);
  BufferLocation start, end;
  OrderedSelection(self, start, end);
  if ((*string || HasSelection(self)) && !MasterAccepts(self, start, end, LinesText(self, string).c_str(), true))
    return false;
  d->pasteOperation = true;
  bool multi = Has(self, Bits::multiLine);
  size_t recorded = multi ? strlen(string) : strcspn(string, "\n");
  bool selection = HasSelection(self);
  int resets = HistoryResets(self);
  UndoStep * step = nullptr;
  if (Recording(self)) {
    if (selection) {
      step = ReplaceStep(self, false);
      if (step) step->newString = CopyBytes(string, recorded);
    } else if (*string) {
      step = NewStep(StepKind::addText);
      if (step) {
        step->y1 = d->y;
        step->x1 = string[0] == '\n' && d->x > d->line->count ? d->line->count : d->x;
        step->string = CopyBytes(string, recorded);
      }
    }
  }

  SuspendRecording(self);
  int deletedSpaces = 0;
  DelSel(self, &deletedSpaces);
  EditLine * startLine = d->line; /* keeps the text's start when lines break after it */
  int startY = d->y;
  int at = d->x < d->line->count ? d->x : d->line->count;
  int fillSpaces = 0, fillTabs = 0;
  bool first = true, ok = true;
  const char * p = string;
  size_t done = 0; /* bytes of the string that went in */
  while (*p) {
    const char * q = p;
    while (*q && *q != '\n' && *q != '\r') q++;
    if (!*q) break;
    int spaces = 0, tabs = 0;
    /* The line's rest stays after the run unless a line break is made right after it (carriage
       returns before it are dropped). */
    const char * end = q;
    while (*end == '\r') end++;
    bool restMoves = *end == '\n' && BreakAllowed(self);
    if (!AddToLine(self, p, (int)(q - p), true, restMoves, &spaces, &tabs)) {
      ok = false;
      done = (size_t)(p - string);
      break;
    }
    if (first) fillSpaces = spaces, fillTabs = tabs, first = false;
    if (*q == '\n' && !BreakLine(self)) {
      ok = false;
      done = (size_t)(q - string);
      break;
    }
    p = q + 1;
  }
  if (ok && *p) {
    int spaces = 0, tabs = 0;
    ok = AddToLine(self, p, (int)strlen(p), false, false, &spaces, &tabs);
    if (first) fillSpaces = spaces, fillTabs = tabs;
    done = (size_t)(p - string);
  }
  if (ok) done = strlen(string);
  FindMaxLine(self);
  ResumeRecording(self);
  d->pasteOperation = false;
  ComputeColumn(self);

  if (step && HistoryResets(self) != resets) {
    FreeStep(step);
    step = nullptr;
  }
  if (!step) return ok;
  /* Redo puts in what went in, not what was refused. */
  char * recordedText = step->kind == StepKind::addText ? step->string : step->newString;
  if (recordedText && strlen(recordedText) > done) recordedText[done] = 0;
  bool inserted = d->y != startY || d->x > at;
  if (inserted) JoinedBefore(startLine, at + fillSpaces + fillTabs, step);
  if (step->kind == StepKind::addText) {
    if (!inserted) {
      FreeStep(step);
      return ok;
    }
    step->landX = at + fillSpaces + fillTabs;
    step->addedSpaces = fillSpaces;
    step->addedTabs = fillTabs;
    step->y2 = d->y, step->x2 = d->x;
    Record(self, step);
    return ok;
  }
  step->addedSpaces = deletedSpaces;
  RecordReplacement(self, step, inserted);
  return ok;
}

}  // namespace

bool InsertString(Instance * self, const char * string) {
  bool ok = InsertText(self, string);
  KeepPositionsOnCharacters(self);
  return ok;
}

/* The text replaced without history: `savedAction` back to 0. */
void ReplaceAll(Instance * self, const char * text) {
  Model * d = D(self);
  if (!d->line) return;
  SuspendRecording(self);
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  EditLine *first = FirstLine(self), *last = LastLine(self);
  DelCh(self, first, 0, 0, last, d->lineCount - 1, last->count, true, nullptr);
  d->line = d->selLine = FirstLine(self);
  d->y = d->selY = 0;
  d->x = d->selX = 0;
  if (text) InsertString(self, text);
  UpdateDirty(self);
  d->line = d->selLine = FirstLine(self);
  d->y = d->selY = 0;
  d->x = d->selX = 0;
  d->col = 0;
  ResumeRecording(self);
  ForgetHistory(self, 0);
  EditBox_SetViewToCursor(self, true);
}

/* The formatted text, at most 1024 bytes of whole characters, in a new block. */
char * FormatText(const char * format, va_list args) {
  va_list sizing;
  va_copy(sizing, args);
  int length = vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (length < 0) return nullptr;
  char * text = (char *)eSystem_New((size_t)length + 1);
  if (!text) return nullptr;
  vsnprintf(text, (size_t)length + 1, format, args);
  text[CutOnCharacter(text, (size_t)length, 1024)] = 0;
  return text;
}

}  // namespace zovra::gui::controls::edit

namespace zovra::gui::controls {

using namespace edit;

bool EditBox_AddCh(Instance * self, unichar ch) {
  if (!self) return false;
  ClampPositions(self);
  return InsertCharacter(self, ch, false, false);
}

bool EditBox_AddS(Instance * self, const char * string) {
  if (!self) return false;
  ClampPositions(self);
  return InsertString(self, string);
}

void EditBox_PutCh(Instance * self, unichar ch) {
  if (!self) return;
  if (ch < 32 && ch != '\n') return;
  if (Has(self, Bits::allCaps) && ch <= 127) ch = (unichar)toupper((int)ch);
  ClampPositions(self);
  Model * d = D(self);
  bool overwriteChar = d->overwrite && ch != '\n' && !HasSelection(self) && d->line && d->x < d->line->count;
  bool ok = InsertCharacter(self, ch, true, overwriteChar);
  if (ch == '\n') FindMaxLine(self);
  EditBox_Modified(self);
  if (ok) EditBox_SetViewToCursor(self, true);
}

void EditBox_PutS(Instance * self, const char * string) {
  if (!self) return;
  EditBox_AddS(self, string);
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

void EditBox_Printf(Instance * self, const char * format, ...) {
  if (!self || !format) return;
  va_list args;
  va_start(args, format);
  char * text = FormatText(format, args);
  va_end(args);
  if (text) EditBox_PutS(self, text);
  eSystem_Delete(text);
}

void EditBox_SetContents(Instance * self, const char * format, ...) {
  if (!self) return;
  char * text = nullptr;
  if (format) {
    va_list args;
    va_start(args, format);
    text = FormatText(format, args);
    va_end(args);
  }
  ReplaceAll(self, text);
  eSystem_Delete(text);
}

void EditBox_BackSpace(Instance * self) {
  if (!self || !D(self)->line) return;
  ClampPositions(self);
  Model * d = D(self);
  if (DelSel(self, nullptr)) {
    EditBox_Modified(self);
  } else if (d->x > 0) {
    int previous = PreviousChar(d->line, d->x);
    DelCh(self, d->line, d->y, previous, d->line, d->y, d->x, true, nullptr);
    d->x = previous;
    EditBox_Modified(self);
  } else if (d->line->prev) {
    EditLine * previous = d->line->prev;
    int join = previous->count, joinY = d->y - 1;
    DelCh(self, previous, joinY, join, d->line, d->y, 0, true, nullptr);
    d->line = previous;
    d->y = joinY;
    d->x = join;
    EditBox_Modified(self);
  }
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, true);
}

void EditBox_Delete(Instance * self, EditLine * line1, int y1, int x1, EditLine * line2, int y2, int x2) {
  if (!self || !D(self)->line) return;
  EditBox_Deselect(self);
  ClampPositions(self);
  if (y2 < y1 || (y1 == y2 && x2 < x1)) {
    std::swap(line1, line2);
    std::swap(y1, y2);
    std::swap(x1, x2);
  }
  if (!line1) line1 = LineAt(self, y1);
  if (!line2) line2 = LineAt(self, y2);
  if (line1 && line2) DelCh(self, line1, y1, x1, line2, y2, x2, false, nullptr);
  EditBox_SetViewToCursor(self, true);
  UpdateDirty(self);
  EditBox_Modified(self);
}

void EditBox_DeleteSelection(Instance * self) {
  if (!self || !D(self)->line) return;
  ClampPositions(self);
  DelSel(self, nullptr);
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

void EditBox_Clear(Instance * self) {
  if (!self || !D(self)->line) return;
  EditBox_Deselect(self);
  Model * d = D(self);
  EditLine * last = LastLine(self);
  DelCh(self, FirstLine(self), 0, 0, last, d->lineCount - 1, last->count, true, nullptr);
  EditBox_SetViewToCursor(self, true);
  UpdateDirty(self);
  EditBox_Modified(self);
}

void EditBox_ClearLine(Instance * self) {
  if (!self || !D(self)->line) return;
  ClampPositions(self);
  Model * d = D(self);
  EditLine * line = d->line;
  int y = d->y;
  if (line->next)
    DelCh(self, line, y, 0, line->next, y + 1, 0, true, nullptr);
  else
    DelCh(self, line, y, 0, line, y, line->count, true, nullptr);
  d->line = d->selLine = line;
  d->y = d->selY = y;
  d->x = d->selX = 0;
  d->col = 0;
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

void EditBox_Modified(Instance * self) {
  if (!self) return;
  D(self)->modified = true;
  NotifyMaster(EditBox::NotifyUpdate, self);
  Window::modifiedDocument.Set(self, true);
}

void EditBox_SetModified(Instance * self, bool flag) {
  if (!self) return;
  D(self)->modified = false;
  if (flag && !NotifyMaster(EditBox::NotifyModified, self)) D(self)->modified = true;
}

}  // namespace zovra::gui::controls
