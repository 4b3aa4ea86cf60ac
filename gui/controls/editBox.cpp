/* EditBox's construction and destruction, its properties, its registered methods and the module's
 * registration.
 */
#include "gui/controls/editBox.h"

#include <cstring>

#include "gui/controls/editBoxInternal.h"
#include "gui/controls/oldArray.h"
#include "object/containers/container.h"
#include "gui/core/control.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"

namespace zovra::gui::controls {

using namespace edit;

namespace {

/* The line's text is copied before the box is cleared: Clear may free the line, or empty it. */
void SetLineText(EditLine * line, const char * value) {
  // Setting one line's text replaces the whole box's text, since it clears the box that the line
  // belongs to. A line with no box does nothing.
  Instance * box = line ? line->editBox : nullptr;
  if (!box) return;
  char * copy = value ? zovra::sys::CopyString(value) : nullptr;
  EditBox_Clear(box);
  EditBox_PutS(box, copy);
  eSystem_Delete(copy);
}
// Each accessor takes a null line and then gives null, or 0 for the count.
const char * GetLineText(EditLine * line) { return line ? line->buffer : nullptr; }
EditLine * GetLinePrev(EditLine * line) { return line ? line->prev : nullptr; }
EditLine * GetLineNext(EditLine * line) { return line ? line->next : nullptr; }
int GetLineCount(EditLine * line) { return line ? line->count : 0; }

// Both wrappers ignore a null location and otherwise forward to the location's own adjusting.
void BufferLocation_AdjustAdd(BufferLocation * self, BufferLocation start, BufferLocation end) {
  if (self) self->AdjustAdd(start, end);
}
void BufferLocation_AdjustDelete(BufferLocation * self, BufferLocation start, BufferLocation end) {
  if (self) self->AdjustDelete(start, end);
}

}  // namespace

void EditLineClass::Describe(ClassBuilder<EditLineClass> & c) {
  c.Member("prev", "zovra::gui::controls::EditLine", &Data::prev);
  c.Member("next", "zovra::gui::controls::EditLine", &Data::next);
  c.Member("buffer", "char *", &Data::buffer);
  c.Member("size", "int", &Data::size);
  c.Member("count", "int", &Data::count);
  c.Member("length", "int", &Data::length);
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox);
  // Only text can be written; prev, next and count have no setter and are read-only properties.
  c.Property<SetLineText, GetLineText>(text);
  c.Property<nullptr, GetLinePrev>(prev);
  c.Property<nullptr, GetLineNext>(next);
  c.Property<nullptr, GetLineCount>(count);
}

// A buffer location is a line with its row y and character position x, plus the two methods that
// shift it for an insert or a delete.
void BufferLocationClass::Describe(ClassBuilder<BufferLocationClass> & c) {
  c.Member("line", "zovra::gui::controls::EditLine", &Data::line);
  c.Member("y", "int", &Data::y);
  c.Member("x", "int", &Data::x);
  c.Method("void AdjustAdd(zovra::gui::controls::BufferLocation start, zovra::gui::controls::BufferLocation end)",
           BufferLocation_AdjustAdd);
  c.Method("void AdjustDelete(zovra::gui::controls::BufferLocation start, zovra::gui::controls::BufferLocation end)",
           BufferLocation_AdjustDelete);
}

/* ---- SyntaxColorScheme ---- */

using zovra::com::Container;
using zovra::com::ElementSlot;
using zovra::com::IteratorPointer;

// Gives the colour of keyword list `list`, or `fallback` when there is no scheme or array, or the
// index is outside it. After Construct there are two lists, so list 2 or -1 gives the fallback.
uint32 SyntaxColorScheme::KeywordColor(Instance * self, int list, uint32 fallback) {
  Instance * colours = self ? Of(self)->keywordColors : nullptr;
  if (!colours || list < 0 || list >= Container::GetCount(colours)) return fallback;
  IteratorPointer * at = Container::GetAtPosition(colours, (ElementSlot)list, false);
  return at ? (uint32)Container::GetData(colours, at) : fallback;
}

bool SyntaxColorScheme::Construct(Instance * self) {
  auto * d = Of(self);
  // The colour array's class is looked up by name in the scheme's own module. If the lookup or the
  // instance fails, construction fails.
  Class * arrayClass = eSystem_FindClass(self->_class->module, "zovra::com::Array<zovra::gfx::Color>");
  d->keywordColors = arrayClass ? eInstance_New(arrayClass) : nullptr;
  if (!d->keywordColors) return false;
  eInstance_IncRef(d->keywordColors);
  d->commentColor = 0x696969;                                                                   /* (105, 105, 105) */
  d->charLiteralColor = d->stringLiteralColor = 0xDC143C;                                       /* (220, 20, 60) */
  d->preprocessorColor = 0x008000;                                                              /* (0, 128, 0) */
  d->numberColor = 0x008080;                                                                    /* (0, 128, 128) */
  // Two keyword lists are set up, both in the same colour.
  for (int list = 0; list < 2; list++) Container::Add(d->keywordColors, (ElementSlot)0x0000FF); /* (0, 0, 255) */
  return true;
}

void SyntaxColorScheme::Destruct(Instance * self) {
  auto * d = Of(self);
  // The field is cleared before the release, so nothing reaches the array through the scheme while
  // it goes.
  if (Instance * a = d->keywordColors) {
    d->keywordColors = nullptr;
    eInstance_DecRef(a);
  }
}

namespace {

/* Copies the colours: the scheme keeps its own array, whatever container is given. */
void SetKeywordColors(Instance * self, Instance * value) {
  Instance * colours = SyntaxColorScheme::Of(self)->keywordColors;
  // Giving the scheme its own array changes nothing; RemoveAll would otherwise empty it before the
  // copy. A null value just empties the colours.
  if (!colours || value == colours) return;
  Container::RemoveAll(colours);
  if (!value) return;
  for (IteratorPointer * i = Container::GetFirst(value); i; i = Container::GetNext(value, i))
    Container::Add(colours, (ElementSlot)((uint32)Container::GetData(value, i) & 0xFFFFFF));
}
// Gives the scheme's own array, not a copy: changes made through it go straight into the scheme.
Instance * GetKeywordColors(Instance * self) { return SyntaxColorScheme::Of(self)->keywordColors; }

}  // namespace

void SyntaxColorScheme::Describe(ClassBuilder<SyntaxColorScheme> & c) {
  c.Member("commentColor", "zovra::gfx::Color", &Data::commentColor);
  c.Member("charLiteralColor", "zovra::gfx::Color", &Data::charLiteralColor);
  c.Member("stringLiteralColor", "zovra::gfx::Color", &Data::stringLiteralColor);
  c.Member("preprocessorColor", "zovra::gfx::Color", &Data::preprocessorColor);
  c.Member("numberColor", "zovra::gfx::Color", &Data::numberColor);
  // The array member is private; the keywordColors property, which copies on set, is how it is
  // reached.
  c.Member("keywordColors", "zovra::com::Array<zovra::gfx::Color>", &Data::keywordColors, privateAccess);
  c.Property<SetKeywordColors, GetKeywordColors>(keywordColors);
}

bool EditBox::Construct(Instance * self) {
  Model * d = Of(self);
  // The undo buffer comes first and points back at the box through its data. Each object is held
  // with one reference, which Destruct releases.
  d->undoBuffer = UndoBuffer::New();
  if (!d->undoBuffer) return false;
  eInstance_IncRef(d->undoBuffer);
  UndoBuffer::Of(d->undoBuffer)->data = self;
  d->colorScheme = SyntaxColorScheme::New();
  if (!d->colorScheme) return false;
  eInstance_IncRef(d->colorScheme);
  Window::borderStyle.Set(self, BorderStyle::deep);
  Window::snapVertScroll.Set(self, true);
  Window::snapHorzScroll.Set(self, true);
  d->FontExtent = zovra::gfx::Display_FontExtent;
  d->font = Window::fontObject.Get(self);
  d->style = 0;
  SetBit(self, EditBoxBits::hScroll, true);
  // Both limits start at the largest int value.
  d->maxLineSize = 2147483647;
  d->maxLines = 2147483647;
  d->tabSize = 3;
  // y starts at -1, before the first line is made.
  d->y = -1;
  d->space = {8, 8};
  d->startY = 0;
  // The view starts at the top and spans the client height.
  d->endY = Window::Of(self)->clientSize.h;
  // Recording is suspended around BreakLine, so making the first line is not recorded as an
  // undoable action. A failed BreakLine fails construction.
  SuspendRecording(self);
  bool made = BreakLine(self);
  ResumeRecording(self);
  if (!made) return false;
  SetBit(self, EditBoxBits::recomputeSyntax, true);
  // The view starts on the first line, and the longest line is found before any text is added.
  d->viewLine = FirstLine(self);
  FindMaxLine(self);
  // Construction succeeds only if both the timer and the edit menu are made; the menu is not built
  // when the timer fails.
  return MakeTimer(self) && BuildEditMenu(self);
}

void EditBox::Destruct(Instance * self) {
  Model * d = Of(self);
  // The timer is freed before the lines it could touch.
  FreeTimer(self);
  for (EditLine * line = FirstLine(self); line;) {
    // The next line is read first, since FreeLine frees the current one.
    EditLine * next = line->next;
    FreeLine(line);
    line = next;
  }
  d->lines = {};
  // Every line pointer is cleared, so none points at a freed line.
  d->line = d->selLine = d->dropLine = d->viewLine = d->maxLine = nullptr;
  if (d->undoBuffer) eInstance_DecRef(d->undoBuffer);
  d->undoBuffer = nullptr;
  if (Instance * scheme = d->colorScheme) {
    d->colorScheme = nullptr;
    eInstance_DecRef(scheme);
  }
}

namespace {

// Loading graphics fetches the font again and measures it again.
bool EditBox_OnLoadGraphics(Instance * self) {
  Model * d = D(self);
  d->FontExtent = zovra::gfx::Display_FontExtent;
  d->font = Window::fontObject.Get(self);
  ComputeFont(self);
  return true;
}

/* A new font: measured again when there is one, and the requested size applied again. */
void OnOwnFontChanged(Instance * self) {
  Model * d = D(self);
  d->font = Window::fontObject.Get(self);
  if (d->font) ComputeFont(self);
  // The size is applied again whether or not there is a font.
  Window_ApplySize(self);
}

void OnOwnHorzScrollChanged(Instance * self) {
  // The watch only turns hScroll on when the window gets a horizontal bar; losing the bar leaves
  // it on. The vertical watch below works the same way.
  if (Window::hasHorzScroll.Get(self)) EditBox::SetBit(self, EditBoxBits::hScroll, true);
}

void OnOwnVertScrollChanged(Instance * self) {
  if (Window::hasVertScroll.Get(self)) EditBox::SetBit(self, EditBoxBits::vScroll, true);
}

// Unloading only drops the font; OnLoadGraphics fetches it again.
void EditBox_OnUnloadGraphics(Instance * self) { D(self)->font = nullptr; }

// One setter and getter per style bit, chosen by the template argument, for styles that need no
// further step.
template <const BitField & Bit>
void SetStyle(Instance * self, bool value) {
  EditBox::SetBit(self, Bit, value);
}
template <const BitField & Bit>
bool GetStyle(Instance * self) {
  return EditBox::Bit(self, Bit);
}

void SetReadOnly(Instance * self, bool value) {
  // Besides the bit, the read-only menu items are refreshed through UpdateReadOnlyItems.
  EditBox::SetBit(self, EditBoxBits::readOnly, value);
  UpdateReadOnlyItems(self);
}

void SetUseTab(Instance * self, bool value) {
  EditBox::SetBit(self, EditBoxBits::useTab, value);
  UpdateInsertTabsItem(self);
}

void SetTabSelection(Instance * self, bool value) {
  EditBox::SetBit(self, EditBoxBits::tabSel, value);
  // Turning tabSelection on also turns tabKey on; turning it off leaves tabKey as it is.
  if (value) EditBox::SetBit(self, EditBoxBits::tabKey, true);
}

void SetNoCaret(Instance * self, bool value) {
  EditBox::SetBit(self, EditBoxBits::noCaret, value);
  // noCaret on also sets readOnly and stuckCaret through their bits. Turning it off clears only
  // noCaret.
  if (!value) return;
  EditBox::SetBit(self, EditBoxBits::readOnly, true);
  EditBox::SetBit(self, EditBoxBits::stuckCaret, true);
}

void SetWrap(Instance * self, bool value) {
  EditBox::SetBit(self, EditBoxBits::wrap, value);
  // Redrawing waits until the window is created; before that only the bit changes.
  if (Created(self)) Window_Update(self, nullptr);
}

int GetNumLines(Instance * self) { return D(self)->lineCount; }
int GetLineNumber(Instance * self) { return D(self)->y; }
int GetColumn(Instance * self) { return D(self)->col; }
int GetCharPos(Instance * self) { return D(self)->x; }
EditLine * GetFirstLine(Instance * self) { return FirstLine(self); }
EditLine * GetLastLine(Instance * self) { return LastLine(self); }
EditLine * GetLine(Instance * self) { return D(self)->line; }
bool GetOverwrite(Instance * self) { return D(self)->overwrite; }

// contents reads only the current line's buffer, or null with no current line. Setting it replaces
// all the text.
const char * GetContents(Instance * self) { return D(self)->line ? D(self)->line->buffer : nullptr; }
void SetContents(Instance * self, const char * value) { ReplaceAll(self, value); }

/* All lines joined by line feeds, in a new block the caller frees; null unless multi-line. */
char * GetMultiLineContents(Instance * self) {
  if (!EditBox::Bit(self, EditBoxBits::multiLine)) return nullptr;
  EditLine *first = FirstLine(self), *last = LastLine(self);
  if (!first) return nullptr;
  // A first pass with a null buffer gives the size, then a second pass fills the new block. If the
  // allocation fails, null is returned.
  int size = EditBox_GetText(self, nullptr, first, 0, 0, last, D(self)->lineCount - 1, last->count, false, false);
  char * text = (char *)eSystem_New((size_t)size);
  if (text) EditBox_GetText(self, text, first, 0, 0, last, D(self)->lineCount - 1, last->count, false, false);
  return text;
}

// A nonzero colour is made opaque, so 0x336699 becomes 0xFF336699. Zero stays zero.
void SetSelectionColor(Instance * self, uint32 value) { D(self)->selectionColor = value ? value | 0xFF000000u : 0; }
uint32 GetSelectionColor(Instance * self) { return D(self)->selectionColor; }
void SetSelectionText(Instance * self, uint32 value) { D(self)->selectionText = value ? value | 0xFF000000u : 0; }
uint32 GetSelectionText(Instance * self) { return D(self)->selectionText; }

/* The new scheme is held before the old one goes: it may be the same. */
void SetSyntaxColorScheme(Instance * self, Instance * value) {
  Model * d = D(self);
  if (value) eInstance_IncRef(value);
  Instance * old = d->colorScheme;
  d->colorScheme = value;
  if (old) eInstance_DecRef(old);
  // Every change redraws the whole box.
  Window_Update(self, nullptr);
}

}  // namespace

void EditBox::Describe(ClassBuilder<EditBox> & c) {
  // The notices are declared here for masters to implement, then the window handlers are
  // overridden.
  c.Virtual(NotifyModified);
  c.Virtual(NotifyCaretMove);
  c.Virtual(NotifyUpdate);
  c.Virtual(NotifyDoubleClick);
  c.Virtual(NotifyOvrToggle);
  c.Virtual(NotifyKeyDown);
  c.Virtual(NotifyCharsAdded);
  c.Virtual(NotifyCharsDeleted);
  c.Virtual(NotifyDropped);
  c.Virtual(NotifyUnsetModified);
  c.Virtual(NotifyCharsAdding);
  c.Override(Window::OnLoadGraphics, EditBox_OnLoadGraphics);
  c.Override(Window::OnUnloadGraphics, EditBox_OnUnloadGraphics);
  c.Override(Window::OnActivate, EditBox_OnActivate);
  c.Override(Window::OnKeyDown, EditBox_OnKeyDown);
  c.Override(Window::OnKeyHit, EditBox_OnKeyHit);
  c.Override(Window::OnMouseMove, EditBox_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, EditBox_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, EditBox_OnLeftButtonUp);
  c.Override(Window::OnLeftDoubleClick, EditBox_OnLeftDoubleClick);
  c.Override(Window::OnRightButtonDown, EditBox_OnRightButtonDown);
  c.Override(Window::OnRightButtonUp, EditBox_OnRightButtonUp);
  c.Override(Window::OnMiddleButtonDown, EditBox_OnMiddleButtonDown);
  c.Override(Window::OnPostCreate, OnPostCreate);
  c.Override(Window::OnResizing, OnResizing);
  c.Override(Window::OnResize, OnResize);
  c.Override(Window::OnHScroll, OnHScroll);
  c.Override(Window::OnVScroll, OnVScroll);
  c.Override(Window::OnRedraw, OnRedraw);
  // The watches follow the box's own font and scroll bar properties.
  c.Watch(Window::font, OnOwnFontChanged);
  c.Watch(Window::hasHorzScroll, OnOwnHorzScrollChanged);
  c.Watch(Window::hasVertScroll, OnOwnVertScrollChanged);

  c.Property<SetStyle<EditBoxBits::hScroll>, GetStyle<EditBoxBits::hScroll>>(textHorzScroll).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::vScroll>, GetStyle<EditBoxBits::vScroll>>(textVertScroll).Category("Behavior");
  c.Property<SetReadOnly, GetStyle<EditBoxBits::readOnly>>(readOnly).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::multiLine>, GetStyle<EditBoxBits::multiLine>>(multiLine).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::freeCaret>, GetStyle<EditBoxBits::freeCaret>>(freeCaret).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::tabKey>, GetStyle<EditBoxBits::tabKey>>(tabKey).Category("Behavior");
  // tabSize, maxLineSize and maxNumLines read and write their fields directly, with no further
  // step.
  c.Property<&Data::tabSize>(tabSize).Category("Behavior");
  c.Property<SetTabSelection, GetStyle<EditBoxBits::tabSel>>(tabSelection).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::smartHome>, GetStyle<EditBoxBits::smartHome>>(smartHome).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::autoEmpty>, GetStyle<EditBoxBits::autoEmpty>>(autoEmpty).Category("Behavior");
  c.Property<SetNoCaret, GetStyle<EditBoxBits::noCaret>>(noCaret).Category("Behavior");
  c.Property<&Data::maxLineSize>(maxLineSize).Category("Behavior");
  c.Property<&Data::maxLines>(maxNumLines).Category("Behavior");
  c.Property<SetUseTab, GetStyle<EditBoxBits::useTab>>(useTab).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::syntax>, GetStyle<EditBoxBits::syntax>>(syntaxHighlighting).Category("Appearance");
  c.Property<SetStyle<EditBoxBits::noSelect>, GetStyle<EditBoxBits::noSelect>>(noSelect).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::allCaps>, GetStyle<EditBoxBits::allCaps>>(allCaps).Category("Behavior");
  c.Property<SetStyle<EditBoxBits::autoSize>, GetStyle<EditBoxBits::autoSize>>(autoSize).Category("Behavior");
  c.Property<SetWrap, GetStyle<EditBoxBits::wrap>>(wrap).Category("Behavior");
  // These properties have no setter: line count, caret position, lines and overwrite state can
  // only be read.
  c.Property<nullptr, GetNumLines>(numLines);
  c.Property<nullptr, GetLineNumber>(lineNumber);
  c.Property<nullptr, GetColumn>(column);
  c.Property<nullptr, GetCharPos>(charPos);
  c.Property<nullptr, GetFirstLine>(firstLine);
  c.Property<nullptr, GetLastLine>(lastLine);
  c.Property<nullptr, GetLine>(line);
  c.Property<SetContents, GetContents>(contents).Category("Data");
  c.Property<nullptr, GetOverwrite>(overwrite);
  c.Property<SetStyle<EditBoxBits::cursorFollowsView>, GetStyle<EditBoxBits::cursorFollowsView>>(caretFollowsScrolling);
  c.Property<nullptr, GetMultiLineContents>(multiLineContents);
  c.Property<SetSelectionColor, GetSelectionColor>(selectionColor);
  c.Property<SetSelectionText, GetSelectionText>(selectionText);
  // The colour scheme can be set but not read through this property.
  c.Property<SetSyntaxColorScheme, nullptr>(syntaxColorScheme);

  // Each method is registered under its declared signature and bound to its handler.
  c.Method("bool AddCh(unichar ch)", EditBox_AddCh);
  c.Method("bool AddS(char * string)", EditBox_AddS);
  c.Method("void PutCh(unichar ch)", EditBox_PutCh);
  c.Method("void PutS(char * string)", EditBox_PutS);
  c.Method("void Printf(char * format, ...)", EditBox_Printf);
  c.Method("void SetContents(char * format, ...)", EditBox_SetContents);
  c.Method("void BackSpace(void)", EditBox_BackSpace);
  c.Method(
      "void Delete(zovra::gui::controls::EditLine line1, int y1, int x1, zovra::gui::controls::EditLine line2, "
      "int y2, int x2)",
      EditBox_Delete);
  c.Method("void DeleteSelection(void)", EditBox_DeleteSelection);
  c.Method("void Clear(void)", EditBox_Clear);
  c.Method("void ClearLine(void)", EditBox_ClearLine);
  c.Method("void Deselect(void)", EditBox_Deselect);
  c.Method(
      "void Select(zovra::gui::controls::EditLine line1, int y1, int x1, zovra::gui::controls::EditLine line2, "
      "int y2, int x2)",
      EditBox_Select);
  c.Method("void SelectAll(void)", EditBox_SelectAll);
  c.Method(
      "void SetSelPos(zovra::gui::controls::EditLine l1, int y1, int x1, zovra::gui::controls::EditLine l2, "
      "int y2, int x2)",
      EditBox_SetSelPos);
  c.Method(
      "void GetSelPos(zovra::gui::controls::EditLine * l1, int * y1, int * x1, "
      "zovra::gui::controls::EditLine * l2, int * y2, int * x2, bool reorder)",
      EditBox_GetSelPos);
  c.Method("uint SelSize(void)", EditBox_SelSize);
  c.Method(
      "int GetText(char * text, zovra::gui::controls::EditLine _l1, int _y1, int _x1, "
      "zovra::gui::controls::EditLine _l2, int _y2, int _x2, bool addCr, bool addSpaces)",
      EditBox_GetText);
  c.Method("void GetSel(char * text, bool addCr)", EditBox_GetSel);
  c.Method("bool GoToPosition(zovra::gui::controls::EditLine line, int y, int x)", EditBox_GoToPosition);
  c.Method("bool GoToLineNum(int lineNum)", EditBox_GoToLineNum);
  c.Method("void Home(void)", EditBox_Home);
  c.Method("void End(void)", EditBox_End);
  c.Method("void Modified(void)", EditBox_Modified);
  c.Method("void SetModified(bool flag)", EditBox_SetModified);
  c.Method("void Record(zovra::gui::controls::UndoAction action)", EditBox_Record);
  c.Method("void Undo(void)", EditBox_Undo);
  c.Method("void Redo(void)", EditBox_Redo);
  c.Method("void Load(zovra::sys::File f)", EditBox_Load);
  c.Method("bool Save(zovra::sys::File f, bool cr)", EditBox_Save);
  c.Method(
      "zovra::gui::controls::EditBoxFindResult Find(char * text, bool matchWord, bool matchCase, "
      "bool isSearchDown)",
      EditBox_Find);
  c.Method(
      "zovra::gui::controls::EditBoxFindResult FindInSelection(char * text, bool matchWord, bool matchCase, "
      "zovra::gui::controls::EditLine l2, int y2, int x2)",
      EditBox_FindInSelection);
  c.Method("void SetViewToCursor(bool setCaret)", EditBox_SetViewToCursor);
  c.Method("void CenterOnCursor(void)", EditBox_CenterOnCursor);
  c.Method("void SetCursorToView(void)", EditBox_SetCursorToView);
  c.Method("void PageUp(void)", EditBox_PageUp);
  c.Method("void PageDown(void)", EditBox_PageDown);
  c.Method("void LineUp(void)", EditBox_LineUp);
  c.Method("void LineDown(void)", EditBox_LineDown);
  c.Method("void Copy(void)", EditBox_Copy);
  c.Method("void Cut(void)", EditBox_Cut);
  c.Method("void Paste(void)", EditBox_Paste);
}

bool RegisterEditBoxModule(Module * module) {
  // Registers the box's bits, lines, locations, undo actions, colour scheme, stream and arrays
  // together with EditBox, and returns what RegisterRuntimeClasses gives.
  return RegisterRuntimeClasses<EditBoxBits, EditBoxFindResultClass, EditLineClass, BufferLocationClass, UndoAction,
                                AddCharAction, AddTextAction, DelTextAction, ReplaceTextAction, UndoBuffer,
                                SyntaxColorScheme, EditBox, EditBoxStream, ArrayImpl, OldArray>(module);
}

}  // namespace zovra::gui::controls
