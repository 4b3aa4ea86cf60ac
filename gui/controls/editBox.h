/* EditBox: the text-entry control, a single-line field or a multi-line editor over a list of
 * UTF-8 lines, with a caret, a selection anchor, limits on line length and line count, a free
 * caret beyond line ends and tab filling.
 *
 * Its parts: the text model (lines, positions, reading text back), the editing operations with
 * their limits, the undo and redo history, loading from and saving to a File, EditBoxStream,
 * which shows a box's text as a File, the text in pixels (measuring, the window caret, points to
 * positions, the view following the caret, scrolling, paging, the automatic size and the repaint
 * band: editBoxView.cpp) and the painting with its C-like colouring (editBoxDrawing.cpp,
 * editBoxSyntax.cpp), the keys (editBoxKeys.cpp), the mouse with dragging of the selection
 * (editBoxMouse.cpp), and the clipboard, the focus, the "Edit" menu merged into the bar of the
 * window holding the box and the right-click menu (editBoxMenus.cpp), whose find, replace and
 * go-to items open their dialogs (gui/dialogs), and the search itself (editBoxFind.cpp). The
 * colouring's colours come from the box's SyntaxColorScheme.
 *
 * Every position is a byte offset into a line. Outside free-caret mode every editing operation
 * first brings caret, anchor and drag target back onto their lines; invalid UTF-8 (loaded text)
 * is kept, a step over it never passing the end of its line.
 */
#pragma once

#include "graphics/display.h"
#include "gui/core/commonControl.h"
#include "object/containers/oldList.h"
#include "system/file.h"

namespace zovra::gui::controls {

#define ZOVRA_EDIT_BOX_BITS(X)                 \
  X(autoEmpty, "bool", 1, 0)                   \
  X(readOnly, "bool", 1, 1)                    \
  X(multiLine, "bool", 1, 2)                   \
  X(stuckCaret, "bool", 1, 3)                  \
  X(freeCaret, "bool", 1, 4)                   \
  X(select, "bool", 1, 5)                      \
  X(hScroll, "bool", 1, 6)                     \
  X(vScroll, "bool", 1, 7)                     \
  X(smartHome, "bool", 1, 8)                   \
  X(noCaret, "bool", 1, 9)                     \
  X(noSelect, "bool", 1, 10)                   \
  X(tabKey, "bool", 1, 11)                     \
  X(useTab, "bool", 1, 12)                     \
  X(tabSel, "bool", 1, 13)                     \
  X(allCaps, "bool", 1, 14)                    \
  X(syntax, "bool", 1, 15)                     \
  X(wrap, "bool", 1, 16)                       \
  X(inMultiLineComment, "bool", 1, 17)         \
  X(inPrep, "bool", 1, 18)                     \
  X(escaped, "bool", 1, 19)                    \
  X(continuedSingleLineComment, "bool", 1, 20) \
  X(wasInMultiLine, "bool", 1, 21)             \
  X(recomputeSyntax, "bool", 1, 22)            \
  X(cursorFollowsView, "bool", 1, 23)          \
  X(autoSize, "bool", 1, 24)

struct EditBoxBits : RuntimeClass<EditBoxBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::EditBoxBits", "", bitClass, publicAccess};
  ZOVRA_EDIT_BOX_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_EDIT_BOX_BITS(ZOVRA_BIT_FIELD_NAME)};
};

#define ZOVRA_EDIT_BOX_FIND_RESULTS(X) \
  X(notFound, 0)                       \
  X(found, 1)                          \
  X(wrapped, 2)
enum class EditBoxFindResult : int { ZOVRA_EDIT_BOX_FIND_RESULTS(ZOVRA_ENUMERATOR) };

struct EditBoxFindResultClass : RuntimeClass<EditBoxFindResultClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::EditBoxFindResult", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_EDIT_BOX_FIND_RESULTS(ZOVRA_ENUM_ENTRY)};
};

/* One line of text: a block of its own, owned by its box. */
struct EditLine {
  EditLine *prev, *next;
  char * buffer;      /* the bytes, NUL-terminated; null until the first resize */
  int size;           /* bytes allocated */
  int count;          /* bytes of text, without the NUL */
  int length;         /* width in pixels */
  Instance * editBox; /* the owner */
};

struct EditLineClass : RuntimeClass<EditLineClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::EditLine", "", noHeadClass, publicAccess};
  using Data = EditLine;
  /* ORDER EditLine properties; each answers null or 0 for a null line. Setting `text` replaces
     the whole text of the line's box (Clear, then PutS). */
  static inline PropertyRef<const char *, EditLine> text{"text", "char *"};
  static inline PropertyRef<EditLine *, EditLine> prev{"prev", "zovra::gui::controls::EditLine"};
  static inline PropertyRef<EditLine *, EditLine> next{"next", "zovra::gui::controls::EditLine"};
  static inline PropertyRef<int, EditLine> count{"count", "int"};
  static void Describe(ClassBuilder<EditLineClass> & c);
};

/* A place in the text: line element, line number, byte offset. */
struct BufferLocation {
  EditLine * line;
  int y, x;

  /* Keep a stored location on the same text across an insertion from `start` to `end`, or the
     deletion of the range from `start` to `end`. */
  void AdjustAdd(const BufferLocation & start, const BufferLocation & end);
  void AdjustDelete(const BufferLocation & start, const BufferLocation & end);
};

struct BufferLocationClass : RuntimeClass<BufferLocationClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::BufferLocation", "", structClass, publicAccess};
  using Data = BufferLocation;
  static void Describe(ClassBuilder<BufferLocationClass> & c);
};

/* One recorded change: a block without a header whose `type` names its concrete class (the four
   steps of editBoxUndo.cpp). Undo and Redo run on the box given as `data`; UndoAction_Undo,
   UndoAction_Redo and UndoAction_Delete call them and the destructors of that class. */
struct UndoAction : RuntimeClass<UndoAction> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::UndoAction", "", noHeadClass, publicAccess};
  struct Data {
    Class * type; /* the concrete step's class, set by its constructor */
  };
  /* ORDER UndoAction slots */
  static inline VirtualMethod<void(Instance *, void *)> Undo{"void Undo(void * data)"};
  static inline VirtualMethod<void(Instance *, void *)> Redo{"void Redo(void * data)"};
  static void Describe(ClassBuilder<UndoAction> & c);
};
void UndoAction_Undo(void * action, void * data);
void UndoAction_Redo(void * action, void * data);
void UndoAction_Delete(void * action);

/* The history of one box: its steps, oldest first. */
struct UndoBuffer : RuntimeClass<UndoBuffer> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::UndoBuffer", "", normalClass, publicAccess};
  struct Data {
    int count;      /* steps held */
    int curAction;  /* steps applied; from here to count - 1 they can be redone */
    void * data;    /* the owning EditBox */
    int dontRecord; /* recording suspended while non-zero */
    bool32 insideRedo;
    /* Private to the box's own files. */
    void ** actions; /* UndoActions, owned: `slots` entries, `count` of them used */
    int slots;
    int resets;          /* times the history was emptied: a step made across an emptying is dropped */
    bool32 replaying;    /* a step is being undone or redone */
    bool32 resetPending; /* an emptying asked for while replaying, done after the step */
    int pendingSaved;
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<UndoBuffer> & c);
};

/* The colours of the C-like colouring: one per kind of token, and one per keyword list in
   `keywordColors`, an Array of Color created with the scheme (setting the property copies the
   given container's colours into it; getting answers it). */
struct SyntaxColorScheme : RuntimeClass<SyntaxColorScheme> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::SyntaxColorScheme", "", normalClass,
                                                publicAccess};
  struct Data {
    uint32 commentColor;
    uint32 charLiteralColor;
    uint32 stringLiteralColor;
    uint32 preprocessorColor;
    uint32 numberColor;
    Instance * keywordColors; /* Array<Color>, owned */
  };
  static inline PropertyRef<Instance *> keywordColors{"keywordColors", "zovra::com::Container<zovra::gfx::Color>"};

  /* The colour of keyword list `list`, or `fallback` when the array has no such entry. */
  static uint32 KeywordColor(Instance * self, int list, uint32 fallback);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SyntaxColorScheme> & c);
};

/* Measures `length` bytes of `text` in `font` on `display`. */
using FontExtentFunction = void (*)(Instance * display, zovra::gfx::Font font, const char * text, int length,
                                    int * width, int * height);

struct EditBox : RuntimeClass<EditBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::EditBox", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    zovra::gfx::Font font; /* the window's font object while graphics are loaded */
    uint32 style;          /* EditBoxBits */
    int tabSize;
    int maxLineSize;
    int maxLines;
    zovra::sys::OldList lines; /* EditLines, never empty once constructed */
    int lineCount;
    Size space; /* one space in `font`; its height is the row height */
    int x, y, col;
    int selX, selY;
    EditLine *line, *selLine;
    EditLine * dropLine;
    int dropX, dropY;
    bool32 itemsEnabled;
    int viewX, viewY;
    EditLine * viewLine;
    int startY, endY; /* rows to repaint, in client pixels; none while endY < startY */
    EditLine * maxLine;
    int maxLength;
    bool32 mouseSelect, mouseMove, overwrite, wordSelect;
    Instance * timer;
    int mouseX, mouseY;
    bool32 modified;
    FontExtentFunction FontExtent;
    bool32 rightButtonDown;
    bool32 pasteOperation;
    int caretX;
    Instance * undoBuffer; /* UndoBuffer, owned */
    int savedAction;       /* curAction when last saved; -1 when no position is the saved one */
    uint32 selectionColor, selectionText;
    Instance * colorScheme; /* SyntaxColorScheme, one reference held */
    Instance *editMenu, *itemEditCut, *itemEditCopy, *itemEditPaste, *itemEditDelete, *itemEditSelectAll, *itemEditUndo,
        *itemEditRedo, *itemEditFind, *itemEditInsertTab;
  };

  /* ORDER EditBox slots: each declared as a window's method and run on the box's master. */
  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyModified{
      "bool zovra::gui::Window::NotifyModified(zovra::gui::controls::EditBox editBox)"};
  static inline VirtualMethod<void(Instance *, Instance *, int, int)> NotifyCaretMove{
      "void zovra::gui::Window::NotifyCaretMove(zovra::gui::controls::EditBox editBox, int line, int charPos)"};
  static inline VirtualMethod<void(Instance *, Instance *)> NotifyUpdate{
      "void zovra::gui::Window::NotifyUpdate(zovra::gui::controls::EditBox editBox)"};
  static inline VirtualMethod<bool(Instance *, Instance *, EditLine *, uint32)> NotifyDoubleClick{
      "bool zovra::gui::Window::NotifyDoubleClick(zovra::gui::controls::EditBox editBox, "
      "zovra::gui::controls::EditLine line, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<void(Instance *, Instance *, bool)> NotifyOvrToggle{
      "void zovra::gui::Window::NotifyOvrToggle(zovra::gui::controls::EditBox editBox, bool overwrite)"};
  static inline VirtualMethod<bool(Instance *, Instance *, uint32, unichar)> NotifyKeyDown{
      "bool zovra::gui::Window::NotifyKeyDown(zovra::gui::controls::EditBox editBox, zovra::gui::Key key, "
      "unichar ch)"};
  static inline VirtualMethod<bool(Instance *, Instance *, BufferLocation, BufferLocation, bool)> NotifyCharsAdded{
      "bool zovra::gui::Window::NotifyCharsAdded(zovra::gui::controls::EditBox editBox, "
      "zovra::gui::controls::BufferLocation before, zovra::gui::controls::BufferLocation after, "
      "bool pasteOperation)"};
  static inline VirtualMethod<bool(Instance *, Instance *, BufferLocation, BufferLocation, bool)> NotifyCharsDeleted{
      "bool zovra::gui::Window::NotifyCharsDeleted(zovra::gui::controls::EditBox editBox, "
      "zovra::gui::controls::BufferLocation beforeLoc, "
      "zovra::gui::controls::BufferLocation after, bool pasteOperation)"};
  static inline VirtualMethod<bool(Instance *, Instance *, int, int)> NotifyDropped{
      "bool zovra::gui::Window::NotifyDropped(zovra::gui::controls::EditBox editBox, int x, int y)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyUnsetModified{
      "bool zovra::gui::Window::NotifyUnsetModified(zovra::gui::controls::EditBox editBox)"};
  /* Asked before text typed or inserted goes in at `start`, replacing the text up to `end` (the
     selection, or the character typed over): false refuses it and nothing changes. `text` is what
     the lines would get: carriage returns dropped, in a single-line box up to the first line feed.
     Not asked while a step is replayed or recording is suspended (the whole text replaced). */
  static inline VirtualMethod<bool(Instance *, Instance *, BufferLocation, BufferLocation, const char *, bool)>
      NotifyCharsAdding{
          "bool zovra::gui::Window::NotifyCharsAdding(zovra::gui::controls::EditBox editBox, "
          "zovra::gui::controls::BufferLocation start, zovra::gui::controls::BufferLocation end, char * text, "
          "bool pasteOperation)"};

  /* ORDER EditBox properties */
  static inline PropertyRef<bool> textHorzScroll{"textHorzScroll", "bool"};
  static inline PropertyRef<bool> textVertScroll{"textVertScroll", "bool"};
  static inline PropertyRef<bool> readOnly{"readOnly", "bool"};
  static inline PropertyRef<bool> multiLine{"multiLine", "bool"};
  static inline PropertyRef<bool> freeCaret{"freeCaret", "bool"};
  static inline PropertyRef<bool> tabKey{"tabKey", "bool"};
  static inline PropertyRef<int> tabSize{"tabSize", "int"};
  static inline PropertyRef<bool> tabSelection{"tabSelection", "bool"};
  static inline PropertyRef<bool> smartHome{"smartHome", "bool"};
  static inline PropertyRef<bool> autoEmpty{"autoEmpty", "bool"};
  static inline PropertyRef<bool> noCaret{"noCaret", "bool"};
  static inline PropertyRef<int> maxLineSize{"maxLineSize", "int"};
  static inline PropertyRef<int> maxNumLines{"maxNumLines", "int"};
  static inline PropertyRef<bool> useTab{"useTab", "bool"};
  static inline PropertyRef<bool> syntaxHighlighting{"syntaxHighlighting", "bool"};
  static inline PropertyRef<bool> noSelect{"noSelect", "bool"};
  static inline PropertyRef<bool> allCaps{"allCaps", "bool"};
  static inline PropertyRef<bool> autoSize{"autoSize", "bool"};
  static inline PropertyRef<bool> wrap{"wrap", "bool"};
  static inline PropertyRef<int> numLines{"numLines", "int"};
  static inline PropertyRef<int> lineNumber{"lineNumber", "int"};
  static inline PropertyRef<int> column{"column", "int"};
  static inline PropertyRef<int> charPos{"charPos", "int"};
  static inline PropertyRef<EditLine *> firstLine{"firstLine", "zovra::gui::controls::EditLine"};
  static inline PropertyRef<EditLine *> lastLine{"lastLine", "zovra::gui::controls::EditLine"};
  static inline PropertyRef<EditLine *> line{"line", "zovra::gui::controls::EditLine"};
  static inline PropertyRef<const char *> contents{"contents", "char *"};
  static inline PropertyRef<bool> overwrite{"overwrite", "bool"};
  static inline PropertyRef<bool> caretFollowsScrolling{"caretFollowsScrolling", "bool"};
  static inline PropertyRef<char *> multiLineContents{"multiLineContents", "char *"};
  static inline PropertyRef<uint32> selectionColor{"selectionColor", "zovra::gfx::Color"};
  static inline PropertyRef<uint32> selectionText{"selectionText", "zovra::gfx::Color"};
  /* Set only: replaces the box's scheme, the old one released, a reference held on the new one. */
  static inline PropertyRef<Instance *> syntaxColorScheme{"syntaxColorScheme",
                                                          "zovra::gui::controls::SyntaxColorScheme"};

  static bool Bit(Instance * self, const BitField & bit) { return bit.Get(Of(self)->style); }
  static void SetBit(Instance * self, const BitField & bit, bool on) {
    Of(self)->style = (uint32)bit.Set(Of(self)->style, on);
  }

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<EditBox> & c);
};

/* The history's own operations: Record keeps a step (or destroys it while recording is
   suspended or a step is replayed), dropping the redo tail; Undo and Redo replay one step with
   recording suspended. The box's Record, Undo and Redo add the menu and saved-state bookkeeping. */
void UndoBuffer_Record(Instance * self, void * action);
void UndoBuffer_Undo(Instance * self);
void UndoBuffer_Redo(Instance * self);

/* A box's text as a File: reads, writes, seeks and deletions at the box's caret, a line break
   counting one byte. The user's caret and anchor are put back when the stream goes. */
struct EditBoxStream : RuntimeClass<EditBoxStream> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::EditBoxStream", "zovra::sys::File", normalClass,
                                                publicAccess};
  struct Data {
    Instance * editBox; /* not held */
    BufferLocation savedCaret, savedAnchor;
    int pos;
    char pending[5]; /* an incomplete UTF-8 sequence written byte by byte */
    int pendingCount;
  };
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<EditBoxStream> & c);
};

/* The box's registered methods, callable from C++. Positions are (line, line number, offset); a
   null line is found from its number. */
bool EditBox_AddCh(Instance * self, unichar ch);
bool EditBox_AddS(Instance * self, const char * string);
void EditBox_PutCh(Instance * self, unichar ch);
void EditBox_PutS(Instance * self, const char * string);
void EditBox_Printf(Instance * self, const char * format, ...);
void EditBox_SetContents(Instance * self, const char * format, ...);
void EditBox_BackSpace(Instance * self);
void EditBox_Delete(Instance * self, EditLine * line1, int y1, int x1, EditLine * line2, int y2, int x2);
void EditBox_DeleteSelection(Instance * self);
void EditBox_Clear(Instance * self);
void EditBox_ClearLine(Instance * self);
void EditBox_Deselect(Instance * self);
void EditBox_Select(Instance * self, EditLine * line1, int y1, int x1, EditLine * line2, int y2, int x2);
void EditBox_SelectAll(Instance * self);
void EditBox_SetSelPos(Instance * self, EditLine * l1, int y1, int x1, EditLine * l2, int y2, int x2);
void EditBox_GetSelPos(Instance * self, EditLine ** l1, int * y1, int * x1, EditLine ** l2, int * y2, int * x2,
                       bool reorder);
uint EditBox_SelSize(Instance * self);
int EditBox_GetText(Instance * self, char * text, EditLine * l1, int y1, int x1, EditLine * l2, int y2, int x2,
                    bool addCr, bool addSpaces);
void EditBox_GetSel(Instance * self, char * text, bool addCr);
bool EditBox_GoToPosition(Instance * self, EditLine * line, int y, int x);
bool EditBox_GoToLineNum(Instance * self, int lineNum);
void EditBox_Home(Instance * self);
void EditBox_End(Instance * self);
void EditBox_Modified(Instance * self);
void EditBox_SetModified(Instance * self, bool flag);
void EditBox_Record(Instance * self, void * action);
void EditBox_Undo(Instance * self);
void EditBox_Redo(Instance * self);
void EditBox_Load(Instance * self, Instance * file);
bool EditBox_Save(Instance * self, Instance * file, bool cr);
void EditBox_SetViewToCursor(Instance * self, bool setCaret);
void EditBox_CenterOnCursor(Instance * self);
void EditBox_SetCursorToView(Instance * self);
void EditBox_PageUp(Instance * self);
void EditBox_PageDown(Instance * self);
void EditBox_LineUp(Instance * self);
void EditBox_LineDown(Instance * self);
void EditBox_Copy(Instance * self);
void EditBox_Cut(Instance * self);
void EditBox_Paste(Instance * self);

/* The box's window events (editBoxKeys.cpp, editBoxMouse.cpp, editBoxMenus.cpp). */
bool EditBox_OnKeyDown(Instance * self, uint32 key, uint32 ch);
bool EditBox_OnKeyHit(Instance * self, uint32 key, uint32 ch);
bool EditBox_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnLeftButtonUp(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnLeftDoubleClick(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnMouseMove(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnRightButtonDown(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnRightButtonUp(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnMiddleButtonDown(Instance * self, int x, int y, uint32 mods);
bool EditBox_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct);

/* Searching (editBoxFind.cpp). Find selects the next match from the caret, down or up, wrapping
   around the text; FindInSelection selects the next match down to one ending by (y2, x2), never
   wrapping. The match is selected with the anchor at its start. An empty text matches nothing. */
EditBoxFindResult EditBox_Find(Instance * self, const char * text, bool matchWord, bool matchCase, bool isSearchDown);
EditBoxFindResult EditBox_FindInSelection(Instance * self, const char * text, bool matchWord, bool matchCase,
                                          EditLine * l2, int y2, int x2);

/* The search text and options every box of the process shares: read when a find or replace
   dialog opens and by Find Next and Find Previous, written back when such a dialog goes. */
constexpr size_t searchStringSize = 1028; /* terminator included */
struct EditBoxSearchSettings {
  char lastSearchString[searchStringSize];
  char lastReplaceString[searchStringSize];
  bool lastMatchCase;
  bool lastWholeWord;
  bool lastSearchUp;
};
extern EditBoxSearchSettings editBoxSearch;
/* Copies `text` into one of the shared buffers, cut to fit on a character boundary. */
void CopySearchString(char (&buffer)[searchStringSize], const char * text);

/* The one Go To dialog every box reuses, made with the module's instances. */
Instance * EditBoxGoToDialog();
void CreateEditBoxModuleInstances();
void DestroyEditBoxModuleInstances();

/* Stream operations beyond File's. */
void EditBoxStream_DeleteBytes(Instance * self, uint count);

bool RegisterEditBoxModule(Module * module);

}  // namespace zovra::gui::controls
