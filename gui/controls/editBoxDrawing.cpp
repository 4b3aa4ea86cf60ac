/* Painting the edit box: the visible lines in runs of one colour, the selection, trailing blanks
 * marked red while colouring, the overwrite caret as a block, a disabled box's fill, and wrapping.
 *
 * A run is painted when it ends: at a blank after words, a word after blanks, a word of another
 * colour, a wrap, or the line's end. Inside a run the painter stops at the selection's edges and at
 * the overwrite caret to change colours.
 */
#include <algorithm>
#include <cstring>

#include "graphics/surface.h"
#include "gui/controls/editBoxInternal.h"
#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"

namespace zovra::gui::controls::edit {

namespace {

using namespace zovra::gfx;

constexpr uint32 disabledText = 0x555555;       /* (85, 85, 85) */
constexpr uint32 disabledFill = 0xE5EAF5;       /* (229, 234, 245) */
constexpr uint32 trailingBlanks = 0xFF0000;     /* (255, 0, 0) */
constexpr uint32 overwriteBlock = 0xFFFF55;     /* (255, 255, 85) */
constexpr uint32 overwriteText = 0x000000;

ColorAlpha Opaque(uint32 c) { return (c & 0xFFFFFF) | 0xFF000000u; }

/* The box's scheme decides each kind's colour; without one, the default scheme's colours. */
uint32 SchemeColour(Instance * scheme, WordColor colour, uint32 text) {
  // Keyword colours come from KeywordColor even without a scheme; plain text falls through to the
  // given text colour.
  const SyntaxColorScheme::Data * s = scheme ? SyntaxColorScheme::Of(scheme) : nullptr;
  switch (colour) {
    case WordColor::comment: return s ? s->commentColor : 0x696969;        /* (105, 105, 105) */
    case WordColor::charLiteral: return s ? s->charLiteralColor : 0xDC143C; /* (220, 20, 60) */
    case WordColor::stringLiteral: return s ? s->stringLiteralColor : 0xDC143C;
    case WordColor::preprocessor: return s ? s->preprocessorColor : 0x008000; /* (0, 128, 0) */
    case WordColor::number: return s ? s->numberColor : 0x008080;             /* (0, 128, 128) */
    case WordColor::keyword0: return SyntaxColorScheme::KeywordColor(scheme, 0, 0x0000FF); /* (0, 0, 255) */
    case WordColor::keyword1: return SyntaxColorScheme::KeywordColor(scheme, 1, 0x0000FF);
    case WordColor::text: break;
  }
  return text;
}

// Holds one redraw's colours, selection edges and the row being painted; selected flips at each
// selection edge, so text between the edges takes the selection colours.
struct Painter {
  Instance * self;
  Instance * surface;
  Model * d;
  Box box;
  int clientW;
  int rowH;
  uint32 sb, st, textColour;
  bool selection, selected;
  EditLine *selEdgeLine, *caretEdgeLine;
  int selEdge, caretEdge;
  bool syntax, disabled, active;
  /* the row being painted */
  EditLine * line;
  int lineNo, rowTop, x;
  bool caretLine;
  /* the overwrite caret, once found */
  bool caretFound = false;
  int caretX = 0, caretTop = 0;
  char caretText[5] = {};
  int caretLength = 0;

  // True when the row overlaps the clip box vertically: rowTop 100 with rowH 16 shows while
  // box.top is at most 115 and box.bottom at least 100.
  bool RowShown() const { return rowTop <= box.bottom && rowTop + rowH - 1 >= box.top; }

  // Text opacity is on only while selected, with sb as the background for selected text and area
  // fills.
  void SetRunColours(uint32 runColour) {
    Surface_SetForeground(surface, Opaque(selected ? st : runColour));
    Surface_SetBackground(surface, Opaque(sb));
    Surface_TextOpacity(surface, selected);
  }

  /* Paints bytes [s, e) of the row (positions at or beyond the line's end are blanks). */
  void Flush(int s, int e, bool blank, bool markTrailing) {
    if (e <= s) return;
    if (blank) {
      int w = 0;
      int spaceW = d->space.w > 0 ? d->space.w : 1;
      int tabW = TabSize(self) * spaceW;
      // Blanks are measured, not written: a tab runs to the next multiple of tabW in unscrolled
      // coordinates, so with spaces 8 wide and tabs of 4, a tab met at 40 ends at 64.
      for (int b = s; b < e; b++) {
        if (b < line->count && line->buffer[b] == '\t') {
          int64 at = (int64)x + d->viewX + w;
          int64 stop = at < 0 ? 0 : (at / tabW + 1) * tabW;
          w = (int)std::min<int64>(stop - x - d->viewX, 1 << 30);
        } else {
          w += spaceW;
        }
      }
      // Blanks are filled only when selected or marked as trailing; otherwise x just advances.
      // Runs ending left of the client are skipped.
      if (RowShown() && (int64)x + w >= -2 && (selected || markTrailing)) {
        if (markTrailing && !selected) Surface_SetBackground(surface, Opaque(trailingBlanks));
        Surface_Area(surface, x + 2, rowTop, x + w + 3, rowTop + rowH - 1);
        if (markTrailing && !selected) Surface_SetBackground(surface, Opaque(sb));
      }
      x += w;
      return;
    }
    int w = 0, h = 0;
    Surface_TextExtent(surface, line->buffer + s, e - s, &w, &h);
    if (RowShown() && (int64)x + w >= -2) Surface_WriteText(surface, x + 3, rowTop, line->buffer + s, e - s);
    // x advances whether or not the run was drawn, keeping later runs on the row placed.
    x += w;
  }

  // The overwrite caret shows only in an active box: at the caret's byte unless the mouse is
  // moving, or, with stuckCaret, at the last line's end.
  bool OverwriteAt(int b) const {
    if (!d->overwrite || !active) return false;
    if (caretLine && b == caretEdge && !d->mouseMove) return true;
    return Has(self, Bits::stuckCaret) && !line->next && b == line->count;
  }

  bool SelectionEdgeAt(int b) const {
    return selection && ((line == selEdgeLine && b == selEdge) || (line == caretEdgeLine && b == caretEdge));
  }

  void RememberCaret(int b) {
    caretFound = true;
    caretX = x;
    caretTop = rowTop;
    // The block repeats the character under the caret, at most 4 bytes to fit caretText; a tab or
    // a position past the text shows one space.
    if (b < line->count && line->buffer[b] != '\t') {
      caretLength = std::clamp(CharLength(line, b), 1, 4);
      memcpy(caretText, line->buffer + b, (size_t)caretLength);
    } else {
      caretText[0] = ' ';
      caretLength = 1;
    }
  }

  /* Position b: a selection edge toggles the colours, the overwrite caret is remembered. */
  void Apply(int b, uint32 runColour) {
    if (SelectionEdgeAt(b)) {
      selected = !selected;
      Surface_SetForeground(surface, Opaque(selected ? st : runColour));
      Surface_SetBackground(surface, Opaque(sb));
      Surface_TextOpacity(surface, selected);
    }
    if (OverwriteAt(b)) RememberCaret(b);
  }

  /* A run from s to e of one colour, split at the selection's edges and the overwrite caret. */
  void PaintRun(int s, int e, bool blank, uint32 runColour, bool markTrailing) {
    SetRunColours(runColour);
    int from = s;
    // Each edge or caret inside the run ends the piece before it in the old colours; a position
    // equal to e is left to the next run, which starts there, or to Apply at the line's end.
    for (int b = s; b < e; b++) {
      if (!SelectionEdgeAt(b) && !OverwriteAt(b)) continue;
      Flush(from, b, blank, markTrailing);
      Apply(b, runColour);
      from = b;
    }
    Flush(from, e, blank, markTrailing);
  }
};

}  // namespace

void OnRedraw(Instance * self, Instance * surface) {
  Model * d = D(self);
  auto * w = Window::Of(self);
  if (!d->line || !d->viewLine) return;
  // Syntax flagged for recomputation, as DelCh does, is redone before the stored state is read
  // below.
  if (Has(self, Bits::recomputeSyntax)) {
    UpdateSyntaxState(self, nullptr, true);
    EditBox::SetBit(self, Bits::recomputeSyntax, false);
  }
  Painter p{};
  p.self = self;
  p.surface = surface;
  p.d = d;
  p.clientW = w->clientSize.w;
  p.rowH = d->space.h > 0 ? d->space.h : 1;
  Surface_GetBox(surface, &p.box);

  /* Selection colours: the box's own, else the skin's. */
  Class * skin = guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr;
  // A nonzero colour of the box wins, then the skin's, then a fixed default.
  uint32 selColour = d->selectionColor ? d->selectionColor : skin ? Skin::selectionColor.Get(skin) : 0x0A246A;
  uint32 selText = d->selectionText ? d->selectionText : skin ? Skin::selectionText.Get(skin) : 0xFFFFFF;
  selColour &= 0xFFFFFF;
  selText &= 0xFFFFFF;
  p.disabled = !Window::IsEnabled(self);
  p.textColour = p.disabled ? disabledText : (w->foreground & 0xFFFFFF);
  p.sb = selColour;
  p.st = selText;
  uint32 bg = w->background & 0xFFFFFF;
  int distance = 0;
  // Sums each channel's difference modulo 256: the default selection on a white background gives
  // 11 + 37 + 107 = 155 and is kept; equal colours give 0 and swap to disabledFill with the
  // selection colour as text.
  for (int shift = 0; shift < 24; shift += 8)
    distance += (int)(((selColour >> shift) - (bg >> shift)) & 0xFF);
  if (distance <= 91) {
    /* Too close to the background to be seen. */
    p.sb = disabledFill;
    p.st = selColour;
  }
  Surface_TextFont(surface, d->font);
  if (p.disabled) {
    Surface_SetBackground(surface, Opaque(disabledFill));
    Surface_Area(surface, 0, 0, w->clientSize.w, w->clientSize.h);
  }

  bool free = Has(self, Bits::freeCaret);
  p.selection = d->selLine != d->line || d->selX != d->x;
  p.selEdgeLine = d->selLine;
  p.caretEdgeLine = d->line;
  // Without a free caret the edges are clamped to their lines' lengths, the furthest positions
  // painting reaches.
  p.selEdge = d->selLine && !free ? std::min(d->selX, d->selLine->count) : d->selX;
  p.caretEdge = !free ? std::min(d->x, d->line->count) : d->x;
  p.selected = p.selection && ((d->y < d->viewY) != (d->selY < d->viewY));
  p.syntax = Has(self, Bits::syntax);
  p.active = Window::State(self, StateFlags::active);
  SyntaxState state = StoredSyntaxState(self);
  bool wrap = Has(self, Bits::wrap);

  p.rowTop = RowOffset(self);
  p.lineNo = d->viewY;
  // Stops at the first line whose row starts below the clip box; wrapped rows advance rowTop
  // within a line.
  for (EditLine * line = d->viewLine; line && p.rowTop <= p.box.bottom; line = line->next, p.lineNo++) {
    p.line = line;
    p.caretLine = line == d->line;
    p.x = -d->viewX;
    StartSyntaxLine(state);
    // The row is walked to its text's end, or further to a caret or selection edge beyond it, so
    // that edge is still applied.
    int end = line->count;
    if (line == d->line && p.caretEdge > end) end = p.caretEdge;
    if (p.selection && line == d->selLine && p.selEdge > end) end = p.selEdge;
    bool lastIsSpace = line->count > 0 && line->buffer[line->count - 1] == ' ';

    int runStart = 0, runEnd = 0;
    bool runBlank = false, runHasText = false;
    uint32 runColour = p.textColour;
    // Paints the pending run and starts the next where it ended; blanks are marked as trailing
    // only for the blank run closing a line that is not the caret's, with colouring on and the
    // text ending in a space.
    auto paint = [&](bool atLineEnd) {
      if (runEnd > runStart) {
        bool mark = runBlank && atLineEnd && p.syntax && !p.caretLine && lastIsSpace;
        p.PaintRun(runStart, runEnd, runBlank, runColour, mark);
      }
      runStart = runEnd;
      runHasText = false;
      runBlank = false;
    };
    for (int pos = 0; pos < end;) {
      if (pos >= line->count) {
        /* Beyond the text (free caret): blanks only, which change no colouring state. */
        if (runHasText) paint(false);
        runBlank = true;
        runEnd = end;
        pos = end;
        break;
      }
      int tokenEnd = TokenEnd(line, pos);
      byte c = (byte)line->buffer[pos];
      // A blank token ends any word run and clears the escape and first-word flags of the
      // colouring state.
      if (c == ' ' || c == '\t') {
        if (runHasText) paint(false);
        runBlank = true;
        runEnd = tokenEnd;
        state.escaped = false;
        state.firstWord = false;
        pos = tokenEnd;
        continue;
      }
      if (runBlank) paint(false);
      SyntaxState after;
      int wordEnd = tokenEnd;
      // ClassifyWord gives the word's colour, its end and the state after it; that state is taken
      // only once the word joins a run.
      WordColor kind = ClassifyWord(state, line, pos, tokenEnd, p.syntax, after, wordEnd);
      uint32 colour = p.disabled ? p.textColour : SchemeColour(d->colorScheme, kind, p.textColour) & 0xFFFFFF;
      // A word of another colour closes the run; the first word of a run sets its colour.
      if (runHasText && colour != runColour) paint(false);
      if (!runHasText) runColour = colour;
      // With wrapping, when adding this word would pass the client width, the run before it is
      // painted and the word starts the next row at the left edge.
      if (wrap && runHasText && CanMeasure(self)) {
        int ww = 0, wh = 0;
        d->FontExtent(w->display, d->font, line->buffer + runStart, wordEnd - runStart, &ww, &wh);
        if ((int64)p.x + d->viewX + ww > p.clientW) {
          paint(false);
          p.x = -d->viewX;
          p.rowTop += p.rowH;
          runColour = colour;
        }
      }
      state = after;
      runHasText = true;
      runEnd = wordEnd;
      pos = wordEnd > pos ? wordEnd : pos + 1;
    }
    paint(true);
    /* The line's end: a selection edge or the overwrite caret there. */
    p.Apply(end, p.textColour);
    // With a free caret, a selection running on past the line fills the rest of the row.
    if (free && p.selected && p.RowShown()) {
      Surface_SetBackground(surface, Opaque(p.sb));
      Surface_Area(surface, p.x + 2, p.rowTop, p.clientW - 1, p.rowTop + p.rowH - 1);
    }
    EndSyntaxLine(state, line);
    p.rowTop += p.rowH;
  }

  // The overwrite block is drawn after all rows, opaque over the text already painted.
  if (p.caretFound) {
    Surface_TextOpacity(surface, true);
    Surface_SetForeground(surface, Opaque(overwriteText));
    Surface_SetBackground(surface, Opaque(overwriteBlock));
    Surface_WriteText(surface, p.caretX + 3, p.caretTop, p.caretText, p.caretLength);
  }
}

}  // namespace zovra::gui::controls::edit
