/* What the edit box's own files share: the line store, the insertion and deletion cores, the
 * history's recording, measuring and the view, the repaint band and the notifications. Nothing
 * outside editBox*.cpp and the box's tests includes it.
 */
#pragma once

#include <type_traits>

#include "gui/controls/editBox.h"
#include "gui/core/control.h" /* NotifyMaster */

namespace zovra::gui::controls {

enum class StepKind { addChar, addText, delText, replaceText };

/* A change as the editing operations gather it: its end and its filling are known only once the
   edit is done, and a replacement that inserted nothing becomes a deletion. Record then makes it
   the step of its kind. Positions are line numbers and byte offsets. For insertions, x1 is where
   the caret stood (Redo fills the same free-caret gap from there) and landX where the text landed,
   after the tabs and spaces that filled that gap. */
struct UndoStep {
  StepKind kind;
  int y1, x1, y2, x2, y3, x3;
  int landX;
  unichar ch;
  char * string;    /* addText: the text; delText: the removed text; replaceText: the old text */
  char * newString; /* replaceText: the new text */
  bool32 placeAfter;
  int addedSpaces, addedTabs;
  /* addText, replaceText: text put at a line's end may finish the unfinished character the line
     ended with; these first bytes of it stood before the text (up to 3, NUL-terminated). */
  int joined;
  char joinedBytes[4];
};

/* The four steps of the history (editBoxUndo.cpp), each an UndoAction whose constructor names its
   class. Positions are line numbers and byte offsets; the strings are owned. The members after
   the registered ones are the replay's own: where an insertion landed after a free caret's
   filling, and the bytes of an unfinished character the inserted text completed. */
struct AddCharAction : RuntimeClass<AddCharAction> {
  static constexpr ClassDeclaration declaration{"EditBox_zc}zovra::gui::controls::AddCharAction",
                                                "zovra::gui::controls::UndoAction", noHeadClass, privateAccess};
  struct Data {
    int y, x; /* the caret before the insertion */
    unichar ch;
    int addedSpaces, addedTabs;
    int landX;
  };
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<AddCharAction> & c);
};

struct AddTextAction : RuntimeClass<AddTextAction> {
  static constexpr ClassDeclaration declaration{"EditBox_zc}zovra::gui::controls::AddTextAction",
                                                "zovra::gui::controls::UndoAction", noHeadClass, privateAccess};
  struct Data {
    int y1, x1, y2, x2;
    char * string;
    int addedSpaces, addedTabs;
    int landX;
    int joined;
    char joinedBytes[4];
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<AddTextAction> & c);
};

struct DelTextAction : RuntimeClass<DelTextAction> {
  static constexpr ClassDeclaration declaration{"EditBox_zc}zovra::gui::controls::DelTextAction",
                                                "zovra::gui::controls::UndoAction", noHeadClass, privateAccess};
  struct Data {
    int y1, x1, y2, x2;
    char * string; /* the removed text */
    bool32 placeAfter;
    int addedSpaces;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DelTextAction> & c);
};

struct ReplaceTextAction : RuntimeClass<ReplaceTextAction> {
  static constexpr ClassDeclaration declaration{"EditBox_zc}zovra::gui::controls::ReplaceTextAction",
                                                "zovra::gui::controls::UndoAction", noHeadClass, privateAccess};
  struct Data {
    int y1, x1, y2, x2, y3, x3;
    char *oldString, *newString;
    bool32 placeAfter;
    int addedSpaces, addedTabs;
    int joined;
    char joinedBytes[4];
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ReplaceTextAction> & c);
};

}  // namespace zovra::gui::controls

namespace zovra::gui::controls::edit {

using Model = EditBox::Data;
using Bits = EditBoxBits;

inline Model * D(Instance * self) { return EditBox::Of(self); }
inline bool Has(Instance * self, const BitField & bit) { return EditBox::Bit(self, bit); }
inline int TabSize(Instance * self) { return D(self)->tabSize < 1 ? 1 : D(self)->tabSize; }

/* ---- editBoxLines.cpp: the line store and character steps ---- */

/* Bytes of the character starting at `pos` of `line`: a valid UTF-8 sequence's length, else 1;
   never past the line's end (0 at it). */
int CharLength(const EditLine * line, int pos);
/* The start of the character holding byte `pos` (pos itself when it starts one or lies at or
   beyond the end). */
int CharStart(const EditLine * line, int pos);
/* The offset of the character before `pos` (0 at the start). */
int PreviousChar(const EditLine * line, int pos);
bool ResizeLine(EditLine * line, int n);
EditLine * NewLine(Instance * self);
void FreeLine(EditLine * line);
EditLine * LineAt(Instance * self, int y);
EditLine * FirstLine(Instance * self);
EditLine * LastLine(Instance * self);
/* Display columns of the first `bytes` bytes of `line` (tabs to tab stops). */
int Columns(Instance * self, const EditLine * line, int bytes);
void ComputeColumn(Instance * self);
/* Caret, anchor and drag target back onto their lines (outside free-caret mode) and onto the
   starts of their characters. */
void ClampPositions(Instance * self);
/* Can the line change the colouring state of the lines below it: a comment bracket (a star and a
   slash may have blanks between them) or a backslash at its end? */
bool NeedsSyntaxUpdate(const EditLine * line);

/* ---- editBoxInsert.cpp: the insertion core ---- */

/* `text` into the caret's line. With `lineFeedFollows` the width limit leaves out the line's rest;
   with `restMoves` a line break will move the rest to a new line, so the text's bytes do not join
   it. */
bool AddToLine(Instance * self, const char * text, int count, bool lineFeedFollows, bool restMoves, int * addedSpaces,
               int * addedTabs);
/* Whether BreakLine would break the line now: a multi-line box within its line-count limit (with
   autoEmpty the first line makes room) and, when it neither scrolls nor grows, its height. Only an
   allocation can still fail it. */
bool BreakAllowed(Instance * self);
bool BreakLine(Instance * self);

/* ---- editBoxEditing.cpp: strings and the whole text ---- */

bool InsertString(Instance * self, const char * string);
/* Replaces all text without history (which is emptied, `savedAction` 0); caret at the start. */
void ReplaceAll(Instance * self, const char * text);

/* ---- editBoxDelete.cpp: the deletion core ---- */

int DelCh(Instance * self, EditLine * l1, int y1, int c1, EditLine * l2, int y2, int c2, bool placeAfter,
          int * addedSpaces);
bool DelSel(Instance * self, int * addedSpaces);

/* ---- editBoxView.cpp: measuring, the caret in pixels, the view and the repaint band ---- */

/* The top of the first row: 1 in a multi-line box, centred in a single-line one. */
int RowOffset(Instance * self);
/* A measuring function and a display are there. */
bool CanMeasure(Instance * self);
/* Width of `length` bytes of text without blanks (a space's width a character without a font). */
int TextWidth(Instance * self, const char * text, int length);
/* Pixel x reached from pixel `x` at byte `from` after the bytes up to `to` (at most the line's end):
   runs without blanks measured whole, a space its width, a tab to the next stop from the line's
   start. */
int MeasureRange(Instance * self, const EditLine * line, int from, int to, int x);
/* Pixel x of offset `pos` (a space's width a position beyond the end); 0 without a font or display. */
int PixelOf(Instance * self, const EditLine * line, int pos);
void ComputeLength(Instance * self, EditLine * line);
void FindMaxLine(Instance * self);
void ComputeFont(Instance * self);
void AutoSize(Instance * self);
void UpdateScrollArea(Instance * self);
void UpdateCaretPosition(Instance * self, bool setCaret);
/* The offset of `line` at pixel `position`, walking from byte `start` at pixel *pixel (0 when
   null) and never past `max` bytes; with `half` the nearest boundary (a character is passed only
   when `position` lies beyond its middle), without it the start of the character holding
   `position` (a boundary at or left of it). *pixel receives the answer's x. */
int AdjustXPosition(Instance * self, EditLine * line, int position, bool half, int * pixel, int max, int start);
/* The text position under client point (px, py), px already without the text's 3-pixel margin;
   true when the point lies outside the view. */
bool PositionFromPoint(Instance * self, int px, int py, int * x, int * lineNumber, EditLine ** line, bool half);
bool IsMouseOnSelection(Instance * self);
void UpdateCursor(Instance * self);
void SelectionEnables(Instance * self);
void DirtyAll(Instance * self);
void DirtyEnd(Instance * self, int y);
void DirtyLine(Instance * self, int y);
void DirtySelection(Instance * self);
void UpdateDirty(Instance * self);
void KeepCaretInViewX(Instance * self);
void KeepCaretInViewY(Instance * self);
bool OnResizing(Instance * self, int * width, int * height);
void OnResize(Instance * self, int width, int height);
bool OnPostCreate(Instance * self);
void OnHScroll(Instance * self, int action, int position, uint32 key);
void OnVScroll(Instance * self, int action, int position, uint32 key);

/* ---- editBoxDrawing.cpp ---- */

void OnRedraw(Instance * self, Instance * surface);

/* ---- editBoxSyntax.cpp: the colouring state ---- */

/* The colouring state: the first five are carried from line to line (and stored in the box's
   bits for the first visible line), the others live within a line. */
struct SyntaxState {
  bool inMultiLineComment, inPrep, escaped, continuedSingleLineComment, wasInMultiLine;
  bool inSingleLineComment, inQuotes, inString, lastWasStar, firstWord;
};
enum class WordColor { text, comment, charLiteral, stringLiteral, preprocessor, number, keyword0, keyword1 };

SyntaxState StoredSyntaxState(Instance * self);
void StoreSyntaxState(Instance * self, const SyntaxState & state);
void StartSyntaxLine(SyntaxState & state);
void EndSyntaxLine(SyntaxState & state, const EditLine * line);
/* The end of the token starting at `pos` (inside the line): a run of blanks, a run of word bytes
   (ASCII letters, digits, '_', '#') or one other byte. */
int TokenEnd(const EditLine * line, int pos);
/* The colour of the word from `start` to `end` in `state`, the state once it is added (`after`)
   and where it ends (a number may take in a fraction and an 'f'). Without `colouring` every word
   is text. */
WordColor ClassifyWord(const SyntaxState & state, const EditLine * line, int start, int end, bool colouring,
                       SyntaxState & after, int & wordEnd);
/* One whole line through the machine, as the painter takes it. */
void RunSyntaxLine(SyntaxState & state, const EditLine * line);

/* Brings the colouring state bits up to the first visible line: from the first line with every
   state off (`reset`), or on from line `from` with the stored state. */
void UpdateSyntaxState(Instance * self, EditLine * from, bool reset);

/* ---- editBoxUndo.cpp: the history ---- */

UndoStep * NewStep(StepKind kind);
void FreeStep(UndoStep * step);
/* Makes the step of the draft's kind and hands it to the box's Record (which destroys it when
   recording is suspended); the draft goes. */
void Record(Instance * self, UndoStep * step);
bool Recording(Instance * self);
void SuspendRecording(Instance * self);
void ResumeRecording(Instance * self);
bool InsideRedo(Instance * self);
/* Undo or Redo is replaying a step: it goes back to a text the box held, so the limits on line
   length, line count and size that the text already passed are not asked again. */
bool Replaying(Instance * self);
/* Empties the history; `savedAction` becomes `saved`. */
void ForgetHistory(Instance * self, int saved);
/* A copy of the text between two ordered positions, without carriage returns or filling. */
char * CopyRange(Instance * self, int y1, int x1, int y2, int x2);

/* Notices on the master go through NotifyMaster (gui/core/control.h). */

/* ---- editBoxKeys.cpp, editBoxMouse.cpp, editBoxMenus.cpp: keys, mouse, menus ---- */

/* Do caret and anchor differ? */
bool Selected(Instance * self);
/* Letters, marks, numbers and connector punctuation ('_'), as double clicks and word steps see them. */
bool IsWordCharacter(unichar ch);
/* The whole character at `pos` is a word character. */
bool WordAt(const EditLine * line, int pos);
/* The "Edit" menu as the box's window menu; its items' states. */
bool BuildEditMenu(Instance * self);
void UpdateHistoryItems(Instance * self);
void UpdateReadOnlyItems(Instance * self);
void UpdateInsertTabsItem(Instance * self);
/* The auto-scroll timer, replaying the pointer every 0.1 s while it is outside the view. */
bool MakeTimer(Instance * self);
void FreeTimer(Instance * self);

}  // namespace zovra::gui::controls::edit
