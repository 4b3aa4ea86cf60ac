/* The edit box's keys: the key-down hook (a master's veto, Escape ending a drag) and every key
 * binding of OnKeyHit: movement with and without Shift, word steps, deletions, Tab and block
 * indentation, Enter with automatic indentation, the closing brace's alignment, overwrite and the
 * Ctrl combinations. A handler answers false when it took the key and true to let it travel on.
 */
#include <cstring>
#include <string>

#include "gui/controls/editBoxInternal.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/text/textConversion.h"
#include "system/unicode.h"

namespace zovra::gui::controls::edit {

// Turns key presses into caret moves and edits on the box's list of lines. EditBox_OnKeyDown runs
// first and can end a mouse drag with Escape. EditBox_OnKeyHit then normalises the key, handles
// the Ctrl combinations, sends named keys to the Key helpers and finally types printable
// characters. The helpers share the caret (line, y, x) and the selection anchor (selLine, selY,
// selX); a selection exists only while both lines are set and the two positions differ. The
// editing helpers run after ClampPositions, change text through DelCh, DelSel, EditBox_AddS or
// EditBox_PutCh, then set the anchor, recompute the column and scroll the view to the caret.
bool Selected(Instance * self) {
  Model * d = D(self);
  return d->line && d->selLine && !(d->selY == d->y && d->selX == d->x);
}

// Letters, marks, numbers and connector punctuation count as word characters for Ctrl+Left and
// Ctrl+Right; the byte-wise deletions use WordByte instead.
bool IsWordCharacter(unichar ch) {
  return zovra::sys::CharMatchCategories(ch, zovra::sys::letters | zovra::sys::marks | zovra::sys::numbers |
                                     zovra::sys::connector);
}

/* The character at `pos` (0 at or past the end, or for an invalid byte, which counts as no word). */
unichar CharAt(const EditLine * line, int pos) {
  if (!line || pos < 0 || pos >= line->count) return 0;
  int n = 0;
  unichar ch = zovra::sys::UTF8GetChar(line->buffer + pos, &n);
  // A decoded length that runs past count means the sequence is cut off at the line's end, so it
  // yields 0 and word steps treat it as a separator.
  return n >= 1 && pos + n <= line->count ? ch : 0;
}

bool WordAt(const EditLine * line, int pos) {
  unichar ch = CharAt(line, pos);
  return ch && IsWordCharacter(ch);
}

// Puts the caret and the anchor together after the last byte of the last line, which clears any
// selection, and does nothing when there are no lines. KeyBackSpace and KeyEnter call it when
// stuckCaret is set, so those edits land at the end of the text.
void CaretToTextEnd(Instance * self) {
  Model * d = D(self);
  EditLine * last = LastLine(self);
  if (!last) return;
  d->line = d->selLine = last;
  d->y = d->selY = d->lineCount - 1;
  d->x = d->selX = last->count;
  ComputeColumn(self);
}

}  // namespace zovra::gui::controls::edit

namespace zovra::gui::controls {

using namespace edit;

namespace {

/* Word bytes for the byte-wise deletions: ASCII letters, digits and '_'; every byte of 128 or
   above counts as a non-word byte there. */
bool WordByte(char c) {
  unsigned char b = (unsigned char)c;
  // The cast to unsigned char keeps negative char values out of isalnum's domain.
  return b < 128 && (isalnum(b) || b == '_');
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool ReadOnly(Instance * self) { return Has(self, Bits::readOnly); }

/* The end of a caret move: without Shift the anchor joins the caret; the view follows. */
bool Moved(Instance * self, bool shift) {
  Model * d = D(self);
  if (!shift) {
    // The old anchor line is redrawn because the selection highlight it carried goes away.
    DirtyLine(self, d->selY);
    d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  }
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, true);
  // Answers false, so the key counts as taken.
  return false;
}

/* A move to another line: the band covers what the selection shown may have spanned. */
void MoveTo(Instance * self, EditLine * line, int y, int x) {
  Model * d = D(self);
  // Changing lines, or a selection that spans lines, can leave highlight on many rows, so
  // everything is redrawn. A move within the line with the anchor on that same line redraws only
  // the old and new caret lines.
  if (y != d->y || d->selY != d->y) DirtyAll(self);
  DirtyLine(self, d->y);
  d->line = line, d->y = y, d->x = x;
  DirtyLine(self, y);
}

void KeyBackSpace(Instance * self, bool ctrl) {
  Model * d = D(self);
  if (Has(self, Bits::stuckCaret)) CaretToTextEnd(self);
  ClampPositions(self);
  // Plain Backspace, and any Backspace over a selection, goes to EditBox_BackSpace; only Ctrl
  // without a selection does the word deletion below.
  if (!ctrl || Selected(self)) {
    EditBox_BackSpace(self);
    return;
  }
  EditLine * line = d->line;
  int y = d->y, x = d->x;
  int i = x;
  while (i > 0 && !WordByte(line->buffer[i - 1])) i--;
  while (i > 0 && WordByte(line->buffer[i - 1])) i--;
  EditLine * from = line;
  int fromY = y, fromX = i;
  if (i == 0) {
    /* The word ran to the line's start: the line break before it goes too. */
    if (line->prev)
      from = line->prev, fromY = y - 1, fromX = line->prev->count;
  }
  // Nothing to delete: this is reached only when x was already 0 on the first line.
  if (from == line && fromX == x) return;
  DelCh(self, from, fromY, fromX, line, y, x, true, nullptr);
  // Caret and anchor both move to the start of the deleted span, leaving no selection.
  d->line = d->selLine = from;
  d->y = d->selY = fromY;
  d->x = d->selX = fromX;
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

/* Ctrl+Del: the rest of the word's bytes and the non-word bytes after them, or the line break. */
void KeyDeleteWord(Instance * self) {
  Model * d = D(self);
  EditLine * line = d->line;
  int x = d->x;
  // At or past the line's end, the next line is joined onto this one; on the last line nothing
  // happens.
  if (x >= line->count) {
    if (line->next) DelCh(self, line, d->y, x, line->next, d->y + 1, 0, false, nullptr);
    return;
  }
  int i = x;
  while (i < line->count && WordByte(line->buffer[i])) i++;
  while (i < line->count && !WordByte(line->buffer[i])) i++;
  DelCh(self, line, d->y, x, line, d->y, i, false, nullptr);
}

void KeyDelete(Instance * self, bool ctrl) {
  Model * d = D(self);
  ClampPositions(self);
  // A selection wins over Ctrl, so Ctrl+Del with a selection deletes only the selection.
  if (Selected(self)) {
    DelSel(self, nullptr);
  } else if (ctrl) {
    KeyDeleteWord(self);
  } else if (d->x < d->line->count) {
    // CharLength spans a whole UTF-8 sequence, or one stray byte, so no partial character is left
    // behind.
    DelCh(self, d->line, d->y, d->x, d->line, d->y, d->x + CharLength(d->line, d->x), false, nullptr);
  } else if (d->line->next) {
    DelCh(self, d->line, d->y, d->x, d->line->next, d->y + 1, 0, false, nullptr);
  }
  // Whatever branch ran, the anchor is set to the caret, which clears the selection.
  d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

/* Tab over several lines with tabSel: indent (or with Shift unindent) each line of the range, one
   step of the history per line. */
void BlockIndent(Instance * self, bool unindent) {
  Model * d = D(self);
  ClampPositions(self);
  // Caret and anchor are tracked in copies, because each indent step below moves the model's
  // caret. AdjustAdd and AdjustDelete shift the copies past every edit, and the copies are written
  // back at the end.
  BufferLocation caret{d->line, d->y, d->x}, anchor{d->selLine, d->selY, d->selX};
  BufferLocation first = anchor.y < caret.y ? anchor : caret, last = anchor.y < caret.y ? caret : anchor;
  // A range that ends at column 0 of its last line leaves that line out: with first.y=2 and
  // last.y=5 at x=0, lastY is 4.
  int lastY = last.x == 0 ? last.y - 1 : last.y;
  int tab = TabSize(self);
  bool useTab = Has(self, Bits::useTab);
  EditLine * line = first.line;
  for (int y = first.y; line && y <= lastY; y++, line = line->next) {
    if (!unindent) {
      // Empty lines get no indentation.
      if (!line->count) continue;
      std::string text = useTab ? std::string("\t") : std::string((size_t)tab, ' ');
      // A line that would grow past maxLineSize is skipped rather than cut.
      if (useTab ? line->count >= d->maxLineSize : (int64_t)line->count + tab > d->maxLineSize) continue;
      // Caret and anchor are put together at this line's start, so the insert happens at column 0
      // with nothing selected.
      d->line = d->selLine = line, d->y = d->selY = y, d->x = d->selX = 0;
      BufferLocation start{line, y, 0}, end{line, y, (int)text.size()};
      bool ok = useTab ? EditBox_AddCh(self, '\t') : EditBox_AddS(self, text.c_str());
      // The copies are shifted only when the insert succeeded.
      if (ok) {
        caret.AdjustAdd(start, end);
        anchor.AdjustAdd(start, end);
      }
    } else {
      int count = 0;
      while (count < line->count && count < tab && line->buffer[count] == ' ') count++;
      if (count < tab && count < line->count && line->buffer[count] == '\t') count++;
      if (!count) continue;
      BufferLocation start{line, y, 0}, end{line, y, count};
      DelCh(self, line, y, 0, line, y, count, true, nullptr);
      caret.AdjustDelete(start, end);
      anchor.AdjustDelete(start, end);
    }
    DirtyLine(self, y);
  }
  // Restores caret and anchor from the shifted copies, so the same lines stay selected after the
  // text moved.
  d->line = caret.line, d->y = caret.y, d->x = caret.x;
  d->selLine = anchor.line, d->selY = anchor.y, d->selX = anchor.x;
  FindMaxLine(self);
  EditBox_Modified(self);
  EditBox_SetViewToCursor(self, true);
}

void KeyTab(Instance * self, bool shift) {
  Model * d = D(self);
  ClampPositions(self);
  // With tabSel and a selection that spans lines, Tab indents the whole block.
  if (Has(self, Bits::tabSel) && d->selY != d->y) {
    BlockIndent(self, shift);
    return;
  }
  if (Has(self, Bits::useTab)) {
    EditBox_AddCh(self, '\t');
  } else {
    // Spaces reach the next tab stop, counted from the left end of a same-line selection or else
    // from the caret. With tab 4, start 6 gives 2 spaces and start 8 a full 4.
    int start = d->selY == d->y ? (d->selX < d->x ? d->selX : d->x) : d->x;
    int tab = TabSize(self);
    std::string spaces((size_t)(tab - start % tab), ' ');
    EditBox_AddS(self, spaces.c_str());
  }
  EditBox_Modified(self);
  EditBox_SetViewToCursor(self, true);
}

void KeyEnter(Instance * self) {
  Model * d = D(self);
  if (Has(self, Bits::stuckCaret)) CaretToTextEnd(self);
  ClampPositions(self);
  EditLine * line = d->line;
  int tab = TabSize(self);
  int x = d->x;
  int width = 0;
  // On an empty line, for instance with a free caret standing past its end, the caret's x itself
  // is the indentation.
  if (!line->count) {
    width = x;
  } else {
    // Width of the leading blanks before the caret, with each tab rounding up to the next stop.
    // "\t  x" with tab 4 gives 6.
    for (int i = 0; i < x && i < line->count && Blank(line->buffer[i]); i++)
      width = line->buffer[i] == '\t' ? (width / tab + 1) * tab : width + 1;
  }
  // After a '{', one more level is added, unless only blanks and then a '}' follow, as with the
  // caret between "{}".
  if (x > 0 && x <= line->count && line->buffer[x - 1] == '{') {
    int i = x;
    while (i < line->count && Blank(line->buffer[i])) i++;
    if (i >= line->count || line->buffer[i] != '}') width += tab;
  }
  bool pastEnd = x >= line->count;
  bool free = Has(self, Bits::freeCaret);
  std::string text = "\n";
  // A free caret past the line's end gets no written indentation: the new line stays empty and the
  // caret is placed at width instead.
  if (!pastEnd || !free) {
    int filled = 0;
    if (Has(self, Bits::useTab))
      for (; filled + tab <= width; filled += tab) text += '\t';
    text.append((size_t)(width - filled), ' ');
  }
  // If the insert fails, nothing else changes.
  if (!EditBox_AddS(self, text.c_str())) return;
  if (free && pastEnd) {
    d->x = d->selX = width;
    ComputeColumn(self);
  }
  FindMaxLine(self);
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

/* Shift+']' typing '}' on a line of blanks: the line becomes the indentation of the line holding
   the matching '{', then the brace. */
void AlignClosingBrace(Instance * self, unichar ch) {
  Model * d = D(self);
  int tab = TabSize(self);
  // Scans back from the current line, reading each line right to left: every '}' adds a level and
  // every '{' removes one. The scan stops on the line where depth reaches 0, or on the first line
  // if it never does.
  int depth = 1;
  EditLine * line = d->line;
  for (; line; line = line->prev) {
    for (int i = line->count - 1; i >= 0; i--) {
      if (line->buffer[i] == '}')
        depth++;
      else if (line->buffer[i] == '{')
        depth--;
    }
    if (depth <= 0 || !line->prev) break;
  }
  int width = 0;
  // Here a tab counts as a full tab width wherever it stands, unlike the tab stops KeyEnter uses.
  for (int i = 0; line && i < line->count && Blank(line->buffer[i]); i++) width += line->buffer[i] == '\t' ? tab : 1;
  // The typed character is put first. Then the anchor goes to column 0 and the caret to the line's
  // end before the rebuilt indentation and brace are added.
  EditBox_PutCh(self, ch);
  std::string text;
  if (Has(self, Bits::useTab)) {
    // Width 6 with tab 4 gives one tab and two spaces.
    text.append((size_t)(width / tab), '\t');
    text.append((size_t)(width % tab), ' ');
  } else {
    text.append((size_t)width, ' ');
  }
  text += '}';
  d->selLine = d->line, d->selY = d->y, d->selX = 0;
  d->x = d->line->count;
  EditBox_AddS(self, text.c_str());
  EditBox_SetViewToCursor(self, true);
  EditBox_Modified(self);
}

// True also for an empty line.
bool OnlyBlanks(const EditLine * line) {
  for (int i = 0; i < line->count; i++)
    if (!Blank(line->buffer[i])) return false;
  return true;
}

bool KeyHome(Instance * self, bool ctrl, bool shift) {
  Model * d = D(self);
  // Answers true (key not taken) for a stuck caret, and for Ctrl+Home in a single-line box.
  if (Has(self, Bits::stuckCaret) || (ctrl && !Has(self, Bits::multiLine))) return true;
  if (ctrl) {
    MoveTo(self, FirstLine(self), 0, 0);
  } else {
    int to = 0;
    // smartHome toggles between the first non-blank and column 0. On "    x", a press from x=2
    // goes to 4 and a second press goes to 0.
    if (Has(self, Bits::smartHome)) {
      int first = 0;
      while (first < d->line->count && Blank(d->line->buffer[first])) first++;
      to = d->x == first ? 0 : first;
    }
    d->x = to;
  }
  return Moved(self, shift);
}

bool KeyEnd(Instance * self, bool ctrl, bool shift) {
  Model * d = D(self);
  if (Has(self, Bits::stuckCaret) || (ctrl && !Has(self, Bits::multiLine))) return true;
  if (ctrl) {
    EditLine * last = LastLine(self);
    MoveTo(self, last, d->lineCount - 1, last->count);
  } else if (d->x != d->line->count) {
    d->x = d->line->count;
  }
  return Moved(self, shift);
}

bool KeyLeft(Instance * self, bool ctrl, bool shift) {
  Model * d = D(self);
  if (Has(self, Bits::stuckCaret)) return true;
  ClampPositions(self);
  EditLine * line = d->line;
  // At column 0 the caret wraps to the previous line's end; on the first line it stays where it
  // is.
  if (d->x == 0) {
    if (line->prev) MoveTo(self, line->prev, d->y - 1, line->prev->count);
  } else if (!ctrl) {
    // Past the line's end (a free caret) it moves one column at a time; inside the text it moves
    // back one whole character.
    d->x = d->x > line->count ? d->x - 1 : PreviousChar(line, d->x);
  } else {
    int x = d->x > line->count ? line->count : d->x;
    while (x > 0 && !WordAt(line, PreviousChar(line, x))) x = PreviousChar(line, x);
    while (x > 0 && WordAt(line, PreviousChar(line, x))) x = PreviousChar(line, x);
    d->x = x;
  }
  DirtyLine(self, d->y);
  return Moved(self, shift);
}

/* From `x`: past word characters, then past non-word ones (skipWordFirst), or the other way. */
int SkipRun(const EditLine * line, int x, bool word) {
  while (x < line->count && WordAt(line, x) == word) {
    int n = CharLength(line, x);
    x += n > 0 ? n : 1;
  }
  return x;
}

bool KeyRight(Instance * self, bool ctrl, bool shift) {
  Model * d = D(self);
  if (Has(self, Bits::stuckCaret)) return true;
  ClampPositions(self);
  // A plain Right with a selection only collapses the selection and leaves the caret where it is.
  if (!shift && Selected(self)) return Moved(self, false);
  EditLine * line = d->line;
  if (!ctrl) {
    // Cases are tried in order: step one character inside the text, else move a free caret one
    // column past the end while x+1 stays below maxLineSize, else wrap to the next line's start.
    if (d->x < line->count)
      d->x += CharLength(line, d->x);
    else if (Has(self, Bits::freeCaret) && d->x + 1 < d->maxLineSize)
      d->x++;
    else if (line->next)
      MoveTo(self, line->next, d->y + 1, 0);
  } else {
    bool forward = d->y > d->selY || (d->y == d->selY && d->x >= d->selX);
    // When Shift extends a forward selection, or starts one on a non-blank, Ctrl+Right stops at
    // the end of the next word instead of the start of the word after it.
    bool toWordEnd = shift && forward && (Selected(self) || (d->x < line->count && !Blank(line->buffer[d->x])));
    if (d->x >= line->count) {
      if (line->next) {
        MoveTo(self, line->next, d->y + 1, 0);
        // After wrapping, the next line's leading non-word characters are skipped as well.
        d->x = toWordEnd ? SkipRun(d->line, SkipRun(d->line, 0, false), true) : SkipRun(d->line, 0, false);
      }
    } else if (toWordEnd) {
      d->x = SkipRun(line, SkipRun(line, d->x, false), true);
    } else {
      // On "foo bar" from x=0 this gives 4, past "foo" and the space; the toWordEnd branch gives
      // 3.
      d->x = SkipRun(line, SkipRun(line, d->x, true), false);
    }
  }
  DirtyLine(self, d->y);
  return Moved(self, shift);
}

bool KeyUpDown(Instance * self, bool down, bool ctrl, bool shift) {
  Model * d = D(self);
  if (ctrl) {
    // Ctrl+Up/Down scrolls by a line only when vScroll is set and sbv is not; otherwise the key
    // travels on.
    if (!Has(self, Bits::vScroll) || Window::Of(self)->sbv) return true;
    if (down)
      EditBox_LineDown(self);
    else
      EditBox_LineUp(self);
    return false;
  }
  if (Has(self, Bits::stuckCaret)) return true;
  // With wrap set nothing here moves the caret; only the anchor update, column and view steps
  // below run.
  if (!Has(self, Bits::wrap)) {
    EditLine * to = down ? d->line->next : d->line->prev;
    if (to) {
      MoveTo(self, to, down ? d->y + 1 : d->y - 1, 0);
      // caretX is what AdjustXPosition uses to pick x on the new line.
      d->x = AdjustXPosition(self, to, d->caretX, true, nullptr, d->maxLineSize, 0);
    }
  }
  if (!shift) {
    DirtyLine(self, d->selY);
    d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  }
  ComputeColumn(self);
  EditBox_SetViewToCursor(self, false);
  // In a single-line box the key is passed on even after the anchor update.
  return !Has(self, Bits::multiLine);
}

bool KeyPage(Instance * self, bool down, bool ctrl, bool shift) {
  Model * d = D(self);
  if (!Has(self, Bits::multiLine)) return true;
  if (ctrl) {
    if (!Has(self, Bits::hScroll) || Window::Of(self)->sbh) return true;
    // Ctrl+PageUp/Down scrolls sideways by TabSize space widths: with 4 and space.w 8, that is 32
    // pixels. The left edge clamps at 0, and moving right stops once viewX reaches maxLength.
    int step = TabSize(self) * d->space.w;
    int x = down ? d->viewX + step : d->viewX - step;
    if (x < 0) x = 0;
    if (down && d->viewX >= d->maxLength) x = d->viewX;
    Window::scroll.Set(self, Point{x, d->viewY * d->space.h});
    return false;
  }
  if (down)
    EditBox_PageDown(self);
  else
    EditBox_PageUp(self);
  DirtyAll(self);
  KeepCaretInViewX(self);
  KeepCaretInViewY(self);
  // The anchor follows the caret only without Shift, and only after the page move has run.
  if (!shift) d->selLine = d->line, d->selY = d->y, d->selX = d->x;
  UpdateDirty(self);
  return false;
}

bool KeyInsert(Instance * self, bool ctrl, bool shift) {
  Model * d = D(self);
  if (ctrl) {
    EditBox_Copy(self);
    return false;
  }
  if (shift) {
    // Shift+Insert pastes, but not in a read-only box; Ctrl+Insert copies even there.
    if (ReadOnly(self)) return true;
    EditBox_Paste(self);
    return false;
  }
  // Plain Insert toggles overwrite, tells the master, and still answers true so the key travels
  // on.
  d->overwrite = !d->overwrite;
  UpdateCaretPosition(self, true);
  DirtyLine(self, d->y);
  UpdateDirty(self);
  NotifyMaster(EditBox::NotifyOvrToggle, self, (bool)d->overwrite);
  return true;
}

bool KeySelectAll(Instance * self) {
  if (Has(self, Bits::noSelect)) return true;
  Model * d = D(self);
  EditLine * last = LastLine(self);
  // The anchor goes to the start of the text and the caret to its end.
  d->selLine = FirstLine(self), d->selY = 0, d->selX = 0;
  d->line = last, d->y = d->lineCount - 1, d->x = last->count;
  ComputeColumn(self);
  DirtyAll(self);
  UpdateCaretPosition(self, true);
  UpdateDirty(self);
  return false;
}

}  // namespace

bool EditBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  Model * d = D(self);
  // A box with no current line takes no keys.
  if (!d->line) return true;
  if (!ch) {
    // For a key with no character: with Alt the low 16 bits of key are cleared; without Ctrl the
    // key goes through SmartKeyOf.
    if (key & KeyModifier::alt)
      key &= ~0xFFFFu;
    else if (!(key & KeyModifier::ctrl))
      key = SmartKeyOf(key);
  }
  Key code = KeyCodeOf(key);
  bool shift = key & KeyModifier::shift, ctrl = key & KeyModifier::ctrl, alt = key & KeyModifier::alt;
  bool readOnly = ReadOnly(self);

  // Ctrl combinations come first; with Alt also held they fall through to the named keys below.
  if (ctrl && !alt) {
    switch (code) {
    case KeyCode::z:
    case KeyCode::y:
      if (readOnly) return true;
      if (code == KeyCode::z)
        EditBox_Undo(self);
      else
        EditBox_Redo(self);
      return false;
    case KeyCode::x:
    case KeyCode::v:
      if (readOnly) return true;
      if (code == KeyCode::x)
        EditBox_Cut(self);
      else
        EditBox_Paste(self);
      return false;
    // Copy works in a read-only box too.
    case KeyCode::c: EditBox_Copy(self); return false;
    case KeyCode::a: return KeySelectAll(self);
    case KeyCode::l:
      if (readOnly) return true;
      EditBox_ClearLine(self);
      return false;
    default: break;
    }
  }

  switch (code) {
  case KeyCode::backSpace:
    if (readOnly) return true;
    KeyBackSpace(self, ctrl);
    return false;
  case KeyCode::tab:
    /* A read-only box lets Tab travel on: inserting there would change a text the box must keep. */
    if (!Has(self, Bits::tabKey) || ctrl || readOnly) return true;
    KeyTab(self, shift);
    return false;
  case KeyCode::enter:
  case KeyCode::keyPadEnter:
    if (alt || ctrl || readOnly || !Has(self, Bits::multiLine)) return true;
    KeyEnter(self);
    return false;
  case KeyCode::home: return KeyHome(self, ctrl, shift);
  case KeyCode::end: return KeyEnd(self, ctrl, shift);
  case KeyCode::left: return KeyLeft(self, ctrl, shift);
  case KeyCode::right: return KeyRight(self, ctrl, shift);
  case KeyCode::up:
  case KeyCode::down: return KeyUpDown(self, code == KeyCode::down, ctrl, shift);
  case KeyCode::pageUp:
  case KeyCode::pageDown: return KeyPage(self, code == KeyCode::pageDown, ctrl, shift);
  case KeyCode::insert: return KeyInsert(self, ctrl, shift);
  case KeyCode::del:
    // Del is refused with a stuck caret as well as in a read-only box; Shift+Del cuts.
    if (readOnly || Has(self, Bits::stuckCaret)) return true;
    if (shift) {
      EditBox_Cut(self);
      return false;
    }
    KeyDelete(self, ctrl);
    return false;
  case KeyCode::hotKey: return true;
  default: break;
  }

  // Only plain printable characters are typed; control codes below 32 and 128 travel on.
  if (readOnly || ctrl || alt || ch < 32 || ch == 128) return true;
  ClampPositions(self);
  // Shift+']' typing '}' on a line of only blanks aligns the brace with its matching '{' instead
  // of just inserting it.
  if (shift && code == KeyCode::rightBracket && ch == '}' && OnlyBlanks(d->line)) {
    AlignClosingBrace(self, ch);
    return false;
  }
  EditBox_PutCh(self, ch);
  return false;
}

bool EditBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  // The master sees each key first; its false answer stops the key here and reports it as taken.
  if (!NotifyMaster(EditBox::NotifyKeyDown, self, (uint32)key, (unichar)ch)) return false;
  Model * d = D(self);
  // Escape during a mouse drag ends the drag as if the button were released, then scrolls the view
  // to the caret.
  if (KeyCodeOf(key) == KeyCode::escape && d->mouseMove) {
    d->mouseMove = false;
    EditBox_OnLeftButtonUp(self, 0, 0, 0);
    EditBox_SetViewToCursor(self, true);
    return false;
  }
  return true;
}

}  // namespace zovra::gui::controls
