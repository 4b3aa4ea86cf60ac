/* The list box's keyboard on the Test driver: moving the current row and the selection (Shift
   extending from the anchor, Ctrl moving without selecting, committing and reverting), pages,
   type-ahead across the typing timer's expiry, F2 and typing into a cell, Enter, Escape and focus
   loss around the in-place editor of int, double and String cells, an alwaysEdit list reopening
   its editor, and random keys and texts against random rows. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/timer.h"
#include "object/types/dataTypes.h"
#include "system/clock.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

constexpr Key shift = KeyModifier::shift, ctrl = KeyModifier::ctrl;

std::vector<std::string> heard;

std::string RowName(Instance * row) {
  if (!row) return "none";
  Instance * list = DataRow::Of(row)->listBox;
  return "r" + std::to_string(DataRow::Of(row)->index) + (list ? "" : "?");
}

bool HeardSelect(Instance *, Instance *, Instance * row, uint32) {
  heard.push_back("select " + RowName(row));
  return true;
}
bool HeardEditing(Instance *, Instance *, Instance * row) {
  heard.push_back("editing " + RowName(row));
  return true;
}
bool HeardEdited(Instance *, Instance *, Instance * row) {
  heard.push_back("edited " + RowName(row));
  return true;
}
bool HeardEditDone(Instance *, Instance *, Instance * row) {
  heard.push_back("done " + RowName(row));
  return true;
}
bool HeardChanged(Instance *, Instance *, Instance * row) {
  heard.push_back("changed " + RowName(row));
  return true;
}
bool HeardModified(Instance *, Instance *, Instance * row) {
  if (heard.empty() || heard.back() != "modified " + RowName(row)) heard.push_back("modified " + RowName(row));
  return true;
}

/* A text type that records what it frees and refuses a text starting with '!'. */
std::vector<const void *> freed;
void Tracked_OnFree(Class *, char * text) {
  freed.push_back(text);
  eSystem_Delete(text);
}
bool Tracked_OnGetDataFromString(Class *, char ** data, const char * text) {
  if (text && text[0] == '!') return false;
  *data = text && *text ? zovra::sys::CopyString(text) : nullptr;
  return true;
}
struct Tracked : RuntimeClass<Tracked> {
  static constexpr ClassDeclaration declaration{"listBoxKeysTest::Tracked", "String", normalClass, publicAccess};
  static void Describe(ClassBuilder<Tracked> & c) {
    c.OnFree(Tracked_OnFree);
    c.OnGetDataFromString(Tracked_OnGetDataFromString);
  }
};

std::string Joined(const std::vector<std::string> & items) {
  std::string s;
  for (const std::string & item : items) s += (s.empty() ? "" : "; ") + item;
  return s;
}

class ListBoxKeysTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    /* The first edit box's colour scheme sets up its array class once for the process. */
    eInstance_Delete(SyntaxColorScheme::New());
    heard.clear();
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 300, 200, testDisplayName);
    other = Live(NamedWindow::_class, root, "other", 250, 150, 40, 20);
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    heard.clear();
    PaintFixture::TearDown();
  }
  /* A list of `rows` rows at (10, 10), 200 x 100 without a border: rows 16 high, six to a page. */
  Instance * List(const std::vector<const char *> & types, int rows, bool create = true) {
    Instance * list = ListBox::New();
    Window::parent.Set(list, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {10}};
    Window::anchor.Set(list, anchor);
    Window::size.Set(list, Size{200, 100});
    Window::borderStyle.Set(list, BorderStyle::none);
    for (const char * type : types) {
      Instance * field = DataField::New();
      DataField::dataType.Set(field, eSystem_FindClass(app, type));
      DataField::width.Set(field, 50);
      ListBox::AddField(list, field);
    }
    for (int i = 0; i < rows; i++) ListBox::AddRow(list);
    ListBox::NotifySelect.SetOn(list, HeardSelect);
    ListBox::NotifyHighlight.SetOn(list, HeardSelect);
    ListBox::NotifyEditing.SetOn(list, HeardEditing);
    ListBox::NotifyEdited.SetOn(list, HeardEdited);
    ListBox::NotifyEditDone.SetOn(list, HeardEditDone);
    ListBox::NotifyChanged.SetOn(list, HeardChanged);
    ListBox::NotifyModified.SetOn(list, HeardModified);
    if (create) {
      EXPECT_TRUE(Window::Create(list));
      EXPECT_TRUE(Window_Activate(list));
      EXPECT_EQ(ListBox::rowHeight.Get(list), 16);
    }
    return list;
  }
  static Instance * Field(Instance * list, int i) {
    Instance * f = ListBox::firstField.Get(list);
    while (f && i-- > 0) f = DataField::Of(f)->next;
    return f;
  }
  static Instance * RowAt(Instance * list, int index) {
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
      if (DataRow::Of(r)->index == index) return r;
    return nullptr;
  }
  void Key(uint32 key, unichar ch = 0) {
    Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
  }
  /* Characters as an input method gives them: no key code. */
  void Type(const char * text) {
    for (const char * p = text; *p; p++) Key(0, (unsigned char)*p);
  }
  /* Each visible row's state: '.' unselected, 'S' selected, '+' tempSelected, '-' tempUnselected. */
  static std::string Selection(Instance * list) {
    std::string s;
    for (Instance * r = ListBox::firstRow.Get(list); r; r = DataRow::GetNextRow(r))
      s += ".S+-"[(int)DataRow::Of(r)->selectedFlag];
    return s;
  }
  static Instance * Editor(Instance * list) { return ListBox::Of(list)->editData; }
  static bool EditorShown(Instance * list) {
    Instance * box = Editor(list);
    return box && Window::State(box, StateFlags::created) && Window::visible.Get(box);
  }
  static std::string EditorText(Instance * list) {
    Instance * editor = Editor(list) ? DataBox::Of(Editor(list))->editor : nullptr;
    if (!editor) return "(no editor)";
    EditLine * line = EditBox::Of(editor)->line;
    return line && line->buffer ? std::string(line->buffer, (size_t)line->count) : "";
  }
  static void Retype(Instance * list, const std::string & text) {
    Instance * editor = DataBox::Of(Editor(list))->editor;
    ASSERT_NE(editor, nullptr);
    EditBox_SelectAll(editor);
    EditBox_DeleteSelection(editor);
    EditBox_PutS(editor, text.c_str());
  }
  /* The cell's text as its column's type writes it, "-" for an unset cell. */
  std::string Cell(Instance * row, Instance * field) {
    void * data = DataRow::GetData(row, field);
    if (!data) return "-";
    char buffer[MAX_F_STRING] = {};
    const char * text = CallOnGetString(DataField::Of(field)->dataType, data, buffer, nullptr, nullptr);
    return text ? text : "(null)";
  }

  Instance * root = nullptr;
  Instance * other = nullptr;
};

/* ---- Moving and selecting ---- */

/* Each case: multiSelect, the row made current first (-1: none; with `unselect` it is then left
   unselected), the keys, and then the current row, the anchor and every row's state. */
TEST_F(ListBoxKeysTest, KeysMoveTheCurrentRowAndTheSelection) {
  struct Case {
    const char * name;
    bool multi;
    int start;
    bool unselect;
    std::vector<uint32> keys;
    int current, anchor;
    const char * states;
  } cases[] = {
      {"Down on a list without a current row picks the first", false, -1, false, {KeyCode::down}, 0, -1,
       "S........."},
      {"End without a current row picks the last", false, -1, false, {KeyCode::end}, 9, -1, ".........S"},
      {"Down moves the selection", false, 3, false, {KeyCode::down}, 4, -1, "....S....."},
      {"Down on an unselected current row only selects it", false, 3, true, {KeyCode::down}, 3, -1,
       "...S......"},
      {"the next Down moves", false, 3, true, {KeyCode::down, KeyCode::down}, 4, -1, "....S....."},
      {"Up stays at the first row", false, 0, false, {KeyCode::up}, 0, -1, "S........."},
      {"Down stays at the last row", false, 9, false, {KeyCode::down}, 9, -1, ".........S"},
      {"Home and End", false, 4, false, {KeyCode::end, KeyCode::home}, 0, -1, "S........."},
      {"keypad Down is Down", false, 4, false, {KeyCode::keyPad2}, 5, -1, ".....S...."},
      {"a page is six rows", false, 0, false, {KeyCode::pageDown}, 6, -1, "......S..."},
      {"a page stops at the end", false, 6, false, {KeyCode::pageDown}, 9, -1, ".........S"},
      {"a page up", false, 8, false, {KeyCode::pageUp}, 2, -1, "..S......."},
      {"Shift extends from the anchor", true, 2, false, {shift | KeyCode::down, shift | KeyCode::down}, 4, 2,
       "..SSS....."},
      {"Shift back over the anchor", true, 2, false, {shift | KeyCode::down, shift | KeyCode::up, shift | KeyCode::up},
       1, 2, ".SS......."},
      {"a plain move drops the range", true, 2, false, {shift | KeyCode::end, KeyCode::up}, 8, 8, "........S."},
      {"Ctrl moves without selecting, the anchor follows", true, 2, false, {ctrl | KeyCode::down, ctrl | KeyCode::down},
       4, 4, "..S......."},
      {"Ctrl+Shift toggles temporarily", true, 2, false,
       {ctrl | KeyCode::down, ctrl | shift | KeyCode::down, ctrl | shift | KeyCode::down}, 5, 3, "..S+++...."},
      {"Ctrl+Shift back reverts first", true, 2, false,
       {ctrl | KeyCode::down, ctrl | shift | KeyCode::down, ctrl | shift | KeyCode::down, ctrl | shift | KeyCode::up},
       4, 3, "..S++....."},
      {"selected rows toggle to tempUnselected", true, 2, false, {ctrl | shift | KeyCode::down}, 3, 2, "..-+......"},
      {"Ctrl alone commits", true, 2, false,
       {ctrl | KeyCode::down, ctrl | shift | KeyCode::down, ctrl | KeyCode::down}, 5, 5, "..SSS....."},
      {"a toggled selected row commits to unselected", true, 2, false,
       {ctrl | shift | KeyCode::down, ctrl | KeyCode::down}, 4, 4, "...S......"},
      {"Space selects the current row", true, 2, false, {ctrl | KeyCode::down, KeyCode::space}, 3, 3,
       "..SS......"},
      {"Ctrl+Space unselects it", true, 2, false, {ctrl | KeyCode::space}, 2, 2, ".........."},
      {"plain Space leaves a selected row", true, 2, false, {KeyCode::space}, 2, 2, "..S......."},
      {"Shift+Home selects up to the top", true, 3, false, {shift | KeyCode::home}, 0, 3, "SSSS......"},
      {"Shift+PageDown", true, 1, false, {shift | KeyCode::pageDown}, 7, 1, ".SSSSSSS.."},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = List({"String"}, 10);
    ListBox::multiSelect.Set(list, c.multi);
    if (c.start >= 0) {
      ListBox::SelectRow(list, RowAt(list, c.start));
      if (c.unselect) DataRow::selected.Set(RowAt(list, c.start), false);
    }
    for (uint32 key : c.keys) Key(key);
    EXPECT_EQ(ListBox::currentIndex.Get(list), c.current);
    if (c.anchor >= 0) {
      EXPECT_EQ(ListBox::Of(list)->selectionAnchor, RowAt(list, c.anchor));
    }
    EXPECT_EQ(Selection(list), c.states);
    Window::Destroy(list, 0);
  }
}

/* A move tells the master once; the page keys keep the current row in view. */
TEST_F(ListBoxKeysTest, MovesNotifyAndScrollTheRowIntoView) {
  Instance * list = List({"String"}, 30);
  heard.clear();
  Key(KeyCode::down);
  Key(KeyCode::pageDown);
  Key(KeyCode::pageDown);
  EXPECT_EQ(Joined(heard), "select r0; select r6; select r12");
  /* Row 12 ends at 208: six whole rows of 96 show it from 112. */
  EXPECT_EQ(Window::Of(list)->scroll.y, 13 * 16 - 96);
  Key(KeyCode::home);
  EXPECT_EQ(Window::Of(list)->scroll.y, 0);
  Key(KeyCode::end);
  EXPECT_EQ(Window::Of(list)->scroll.y, 30 * 16 - 96);
  EXPECT_EQ(ListBox::Of(list)->firstRowShown, RowAt(list, 24));
}

/* Left and Right walk the tree: Right expands a collapsed row, then enters its first sub-row;
   Left goes to the parent, then collapses it; at the top level Left does nothing more. */
TEST_F(ListBoxKeysTest, LeftAndRightWalkTheTree) {
  Instance * list = List({"String"}, 0, false);
  ListBox::collapseControl.Set(list, true);
  Instance * a = ListBox::AddString(list, "a");
  DataRow::AddString(a, "a1");
  DataRow::AddString(a, "a2");
  ListBox::AddString(list, "b");
  DataRow::collapsed.Set(a, true);
  ASSERT_TRUE(Window::Create(list));
  ASSERT_TRUE(Window_Activate(list));
  ListBox::SelectRow(list, a);
  const struct {
    uint32 key;
    const char * current;
    bool collapsed;
  } steps[] = {{KeyCode::right, "a", false}, {KeyCode::right, "a1", false}, {KeyCode::left, "a", false},
               {KeyCode::left, "a", true},   {KeyCode::left, "a", true},   {KeyCode::keyPad6, "a", false}};
  for (const auto & step : steps) {
    Key(step.key);
    EXPECT_STREQ(DataRow::string.Get(ListBox::currentRow.Get(list)), step.current);
    EXPECT_EQ(DataRow::collapsed.Get(a), step.collapsed);
  }
}

/* Escape undoes a column resize in progress and drops a row drag. */
TEST_F(ListBoxKeysTest, EscapeUndoesAResizeAndADrag) {
  Instance * list = List({"String", "String"}, 3);
  auto * d = ListBox::Of(list);
  Instance * field = Field(list, 0);
  d->resizingField = field;
  d->resizeWidth = 50;
  DataField::width.Set(field, 90);
  d->dragRow = RowAt(list, 1);
  EXPECT_FALSE(Window::OnKeyDown(list, KeyCode::escape, 27));
  EXPECT_EQ(DataField::width.Get(field), 50);
  EXPECT_EQ(d->resizingField, nullptr);
  EXPECT_EQ(d->dragRow, nullptr);
  EXPECT_TRUE(Window::OnKeyDown(list, KeyCode::escape, 27)) << "nothing in progress: the key goes on";
}

/* ---- Type-ahead ---- */

/* The first column's codes never match: every column is tried with the whole typed string. A
   longer prefix that finds nothing is tried as its last letter alone, after the current row (and
   a letter that finds nothing alone empties the typed string); the typing pause starts a new
   word, where without it the letters go on the word. */
TEST_F(ListBoxKeysTest, TypeAheadAcrossTheTypingPause) {
  Instance * list = List({"String", "String"}, 0);
  const char * names[] = {"Apple", "apricot", "Pear", "Plum", "peach"};
  for (int i = 0; i < 5; i++) {
    Instance * row = ListBox::AddRow(list);
    DataRow::SetData(row, Field(list, 0), ("#" + std::to_string(i)).c_str());
    DataRow::SetData(row, Field(list, 1), names[i]);
  }
  struct Step {
    const char * typed;
    bool pause; /* the typing timer expires first */
    int current;
    const char * typedString;
  } steps[] = {
      {"a", false, 0, "a"},  {"p", false, 0, "ap"},  {"r", false, 1, "apr"},  {"l", false, 1, ""},
      {"z", true, 1, ""},    {"p", false, 2, "p"},   {"l", false, 3, "pl"},   {"e", false, 3, ""},
      {"P", true, 4, "p"},   {"e", false, 4, "pe"},  {"a", false, 4, "pea"},  {"r", false, 2, "pear"},
      {"p", true, 3, "p"},
  };
  for (const Step & s : steps) {
    SCOPED_TRACE(std::string("typed ") + s.typed);
    if (s.pause) {
      ProcessTimers(app, zovra::sys::GetTimeMonotonic() + 2);
      EXPECT_STREQ(ListBox::Of(list)->typedString, "");
    }
    Type(s.typed);
    EXPECT_EQ(ListBox::currentIndex.Get(list), s.current);
    EXPECT_STREQ(ListBox::Of(list)->typedString, s.typedString);
  }
}

/* ---- In-place editing ---- */

enum class End { enter, escape, focusLoss, dialog };

/* Each case: the column's type, the cell's text, how editing starts (F2, or typing a character,
   which the editor takes), the editor's text then retyped, what ends it, and the cell after it. */
TEST_F(ListBoxKeysTest, EditingCellsOfIntDoubleAndString) {
  struct Case {
    const char * type;
    const char * start;
    bool byTyping;
    const char * typed;
    End end;
    const char * after;
    const char * heard;
  } cases[] = {
      {"int", "5", false, "42", End::enter, "42", "modified r1; changed r1; done r1"},
      {"int", "5", false, "42", End::escape, "5", "modified r1; done r1"},
      {"int", "5", false, "42", End::focusLoss, "42", "modified r1; changed r1; done r1"},
      {"int", "5", false, "x", End::enter, "5", "modified r1; done r1"},
      {"int", "5", true, nullptr, End::enter, "7", "changed r1; done r1"},
      {"double", "1.5", false, "2.25", End::enter, "2.25", "modified r1; changed r1; done r1"},
      {"double", "1.5", false, "-0.125", End::focusLoss, "-0.125", "modified r1; changed r1; done r1"},
      {"double", "1.5", true, nullptr, End::escape, "1.5", "done r1"},
      {"String", "old", false, "new text", End::enter, "new text", "modified r1; changed r1; done r1"},
      {"String", "old", false, "new", End::escape, "old", "modified r1; done r1"},
      {"String", "old", true, nullptr, End::focusLoss, "7", "changed r1; done r1"},
      {"int", "5", false, "42", End::dialog, "5", "modified r1"},
      {"String", "old", false, "new", End::dialog, "old", "modified r1"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string(c.type) + " from " + c.start + (c.byTyping ? " typed" : " F2") + " end " +
                 std::to_string((int)c.end));
    Instance * list = List({"String", c.type}, 3);
    Instance * field = Field(list, 1);
    DataField::editable.Set(field, true);
    Instance * row = RowAt(list, 1);
    Class * type = eSystem_FindClass(app, c.type);
    char value[16] = {};
    ASSERT_TRUE(CallOnGetDataFromString(type, value, c.start));
    DataRow::SetData(row, field, DataField::Of(field)->dataType->type == normalClass ? *(void **)value : value);
    if (type->type == normalClass) CallOnFree(type, *(void **)value);
    ListBox::SelectRow(list, row);
    heard.clear();
    if (c.byTyping) {
      Key(KeyCode::k7, '7');
    } else {
      Key(KeyCode::f2);
    }
    ASSERT_TRUE(EditorShown(list));
    EXPECT_EQ(Joined(heard), "editing r1; edited r1" + std::string(c.byTyping ? "; modified r1" : ""));
    EXPECT_EQ(ListBox::currentField.Get(list), field) << "the first editable column";
    /* Laid over the cell: x 58, row 1 at y 16, its border outside the cell. */
    const int border = Window::Of(Editor(list))->clientStart.y;
    EXPECT_EQ(Window::position.Get(Editor(list)).x, 58);
    EXPECT_EQ(Window::position.Get(Editor(list)).y, 16 - border);
    EXPECT_EQ(Window::size.Get(Editor(list)).h, 16 + 2 * border);
    EXPECT_EQ(EditorText(list), c.byTyping ? "7" : c.start);
    heard.clear();
    if (c.typed) Retype(list, c.typed);
    Instance * dialog = nullptr;
    switch (c.end) {
    case End::enter: Key(KeyCode::enter, '\r'); break;
    case End::escape: Key(KeyCode::escape, 27); break;
    case End::focusLoss: Window_Activate(other); break;
    case End::dialog:
      /* A picker opened from the editor takes the focus without ending the edit. */
      dialog = eInstance_New(NamedWindow::_class);
      Window::master.Set(dialog, DataBox::Of(Editor(list))->editor);
      Window::isModal.Set(dialog, true);
      Window::size.Set(dialog, {60, 40});
      ASSERT_TRUE(Window::Create(dialog));
      break;
    }
    EXPECT_EQ(EditorShown(list), c.end == End::dialog);
    EXPECT_EQ(Cell(row, field), c.after);
    EXPECT_EQ(Joined(heard), c.heard);
    EXPECT_EQ(Cell(RowAt(list, 0), field), "-") << "the other rows untouched";
    if (dialog) Window::Destroy(dialog, 0);
    Window::Destroy(list, 0);
  }
}

/* A column that does not own its values holds the caller's text: an edit stores a new value and
   never frees the caller's; a refused or abandoned edit leaves the caller's in the cell. A column
   that owns its values frees the old one. */
TEST_F(ListBoxKeysTest, EditingAColumnThatDoesNotOwnItsValues) {
  ASSERT_TRUE(RegisterRuntimeClasses<Tracked>(app));
  struct Case {
    bool owns;
    const char * typed;
    End end;
    const char * after;
    bool callersFreed;
  } cases[] = {
      {false, "new", End::enter, "new", false},    {false, "new", End::focusLoss, "new", false},
      {false, "!no", End::enter, "old", false},    {false, "new", End::escape, "old", false},
      {false, "", End::enter, "-", false},         {true, "new", End::enter, "new", true},
      {true, "!no", End::focusLoss, "old", false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string(c.owns ? "owned" : "caller's") + " typed '" + c.typed + "' end " +
                 std::to_string((int)c.end));
    Instance * list = List({"listBoxKeysTest::Tracked"}, 2);
    Instance * field = Field(list, 0);
    DataField::editable.Set(field, true);
    DataField::freeData.Set(field, c.owns);
    char * callers = zovra::sys::CopyString("old");
    Instance * row = RowAt(list, 1);
    DataRow::SetData(row, field, callers);
    if (c.owns) {
      /* An owning column stored a copy of its own. */
      eSystem_Delete(callers);
      callers = static_cast<char *>(DataRow::GetData(row, field));
    }
    ListBox::SelectRow(list, row);
    Key(KeyCode::f2);
    ASSERT_TRUE(EditorShown(list));
    Retype(list, c.typed);
    freed.clear();
    if (c.end == End::enter) Key(KeyCode::enter, '\r');
    if (c.end == End::escape) Key(KeyCode::escape, 27);
    if (c.end == End::focusLoss) Window_Activate(other);
    EXPECT_FALSE(EditorShown(list));
    EXPECT_EQ(Cell(row, field), c.after);
    const bool callersFreed = std::find(freed.begin(), freed.end(), callers) != freed.end();
    EXPECT_EQ(callersFreed, c.callersFreed);
    char * stored = static_cast<char *>(DataRow::GetData(row, field));
    if (!c.owns) {
      EXPECT_STREQ(callers, "old") << "the caller's text untouched";
    }
    Window::Destroy(list, 0);
    if (!c.owns) {
      if (stored != callers) eSystem_Delete(stored);
      eSystem_Delete(callers);
    }
  }
  freed.clear();
}

/* An alwaysEdit list keeps an inactive editor on the current row's cell: Enter reopens it on the
   same column, a move takes it along, Left and Right go through the editable columns, Escape on
   the inactive editor goes on, and activating the list again edits the current row. */
TEST_F(ListBoxKeysTest, AlwaysEditReopensTheEditor) {
  Instance * list = List({"String", "int", "String"}, 0, false);
  ListBox::alwaysEdit.Set(list, true);
  for (int i = 0; i < 3; i++) {
    Instance * row = ListBox::AddRow(list);
    int n = 10 + i;
    DataRow::SetData(row, Field(list, 1), &n);
    DataRow::SetData(row, Field(list, 2), "t");
  }
  DataField::editable.Set(Field(list, 1), true);
  DataField::editable.Set(Field(list, 2), true);
  ASSERT_TRUE(Window::Create(list));
  ASSERT_TRUE(Window_Activate(list));
  ASSERT_EQ(ListBox::rowHeight.Get(list), 17) << "a row higher for the editor";
  Key(KeyCode::down);
  ASSERT_TRUE(EditorShown(list));
  EXPECT_FALSE(Window::active.Get(Editor(list))) << "shown without the focus";
  EXPECT_EQ(ListBox::currentField.Get(list), Field(list, 1));
  EXPECT_EQ(Window::position.Get(Editor(list)).x, 58);
  EXPECT_EQ(Window::position.Get(Editor(list)).y, 0);
  EXPECT_EQ(Window::size.Get(Editor(list)).w, 58);
  EXPECT_EQ(Window::size.Get(Editor(list)).h, 16);

  Key(KeyCode::f2);
  ASSERT_TRUE(Window::active.Get(Editor(list)));
  Retype(list, "99");
  heard.clear();
  Key(KeyCode::enter, '\r');
  EXPECT_EQ(Cell(RowAt(list, 0), Field(list, 1)), "99");
  EXPECT_EQ(Joined(heard), "changed r0; done r0; editing r0; edited r0") << "reopened";
  ASSERT_TRUE(EditorShown(list)) << "reopened";
  EXPECT_EQ(ListBox::currentField.Get(list), Field(list, 1));
  EXPECT_EQ(EditorText(list), "99");

  Key(KeyCode::down);
  EXPECT_EQ(ListBox::currentIndex.Get(list), 1);
  ASSERT_TRUE(EditorShown(list));
  EXPECT_EQ(Window::position.Get(Editor(list)).y, 17);
  EXPECT_EQ(EditorText(list), "11");

  Key(KeyCode::right);
  EXPECT_EQ(ListBox::currentField.Get(list), Field(list, 2));
  EXPECT_EQ(EditorText(list), "t");
  Key(KeyCode::left);
  EXPECT_EQ(ListBox::currentField.Get(list), Field(list, 1));
  Key(KeyCode::left);
  EXPECT_EQ(ListBox::currentField.Get(list), Field(list, 1)) << "no editable column before";

  EXPECT_TRUE(Window::OnKeyDown(list, KeyCode::escape, 27)) << "an inactive alwaysEdit editor lets Escape go on";
  EXPECT_TRUE(EditorShown(list));

  Window_Activate(other);
  EXPECT_FALSE(EditorShown(list)) << "closed on losing the focus";
  Window_Activate(list);
  EXPECT_TRUE(EditorShown(list)) << "and back with it";
  EXPECT_EQ(ListBox::currentIndex.Get(list), 1);
}

/* A column of a type the list cannot edit, a list with no editable column, a deleted row under
   the editor and a removed column under it: nothing is written where it should not be. */
TEST_F(ListBoxKeysTest, EditingEdgeCases) {
  Instance * list = List({"String", "String"}, 3);
  Key(KeyCode::down);
  Key(KeyCode::f2);
  EXPECT_FALSE(EditorShown(list)) << "no editable column";
  EXPECT_EQ(ListBox::Of(list)->editData, nullptr);

  Instance * field = Field(list, 1);
  DataField::editable.Set(field, true);
  DataRow::SetData(RowAt(list, 0), field, "kept");
  DataRow::Edit(RowAt(list, 2), nullptr);
  ASSERT_TRUE(EditorShown(list));
  EXPECT_EQ(ListBox::currentIndex.Get(list), 2);
  Retype(list, "lost");
  ListBox::DeleteRow(list, RowAt(list, 2));
  EXPECT_FALSE(EditorShown(list));
  EXPECT_EQ(ListBox::currentIndex.Get(list), 1);

  DataRow::Edit(RowAt(list, 0), field);
  ASSERT_TRUE(EditorShown(list));
  Retype(list, "lost too");
  ListBox::RemoveField(list, field);
  EXPECT_FALSE(EditorShown(list));
  EXPECT_EQ(ListBox::currentField.Get(list), nullptr);

  ListBox::StopEditing(list, true);
  EXPECT_FALSE(EditorShown(list));

  /* Tab typed into an active editor goes on to the list, which tells its master. */
  Instance * second = Field(list, 0);
  DataField::editable.Set(second, true);
  ListBox::NotifyKeyHit.SetOn(list, [](Instance *, Instance *, Instance *, uint32 key, unichar) {
    heard.push_back("key hit " + std::to_string(KeyCodeOf(key)));
    return true;
  });
  Key(KeyCode::f2);
  ASSERT_TRUE(EditorShown(list));
  ASSERT_TRUE(Window::active.Get(Editor(list)));
  heard.clear();
  Key(KeyCode::tab, '\t');
  EXPECT_EQ(Joined(heard), "key hit " + std::to_string(KeyCode::tab));
}

/* A sort moves the edited row; the open editor goes with it and edits that row's cell still. */
TEST_F(ListBoxKeysTest, AnOpenEditorFollowsItsRowThroughASort) {
  const struct {
    int order;
    int index; /* of the edited row "c" after the sort */
  } cases[] = {{1, 2}, {-1, 0}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.order);
    Instance * list = List({"String", "String"}, 0);
    Instance * names = Field(list, 0);
    Instance * notes = Field(list, 1);
    DataField::editable.Set(notes, true);
    for (const char * name : {"b", "c", "a"}) DataRow::SetData(ListBox::AddRow(list), names, name);
    Instance * edited = RowAt(list, 1);
    DataRow::Edit(edited, notes);
    ASSERT_TRUE(EditorShown(list));
    ListBox::Sort(list, names, c.order);
    ASSERT_EQ(DataRow::Of(edited)->index, c.index);
    ASSERT_TRUE(EditorShown(list));
    const int border = Window::Of(Editor(list))->clientStart.y;
    EXPECT_EQ(Window::position.Get(Editor(list)).y, c.index * 16 - border);
    Retype(list, "noted");
    Key(KeyCode::enter, '\r');
    EXPECT_EQ(Cell(edited, notes), "noted");
    Window::Destroy(list, 0);
  }
}

/* ---- Fuzz ---- */

/* Random keys and typed texts against random rows of random columns: no crash, the current row
   and the anchor stay visible rows of the list, an open editor sits on the current row, and the
   blocks come back with the list. */
TEST_F(ListBoxKeysTest, FuzzKeysAndTextsAgainstRandomRows) {
  const uint32 keys[] = {KeyCode::up,     KeyCode::down,   KeyCode::home,  KeyCode::end,      KeyCode::pageUp,
                         KeyCode::pageDown, KeyCode::left, KeyCode::right, KeyCode::space,    KeyCode::f2,
                         KeyCode::enter,  KeyCode::escape, KeyCode::tab,   KeyCode::keyPadEnter, KeyCode::keyPad8};
  const Modifiers mods[] = {0, 0, 0, ModifierFlag::shift, ModifierFlag::ctrl, ModifierFlag::shift | ModifierFlag::ctrl,
                            ModifierFlag::alt};
  const char * types[] = {"String", "int", "double"};
  const int liveBefore = LivePooledBlocks();
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    std::vector<const char *> columns;
    const int nColumns = 1 + (int)rng.Below(3);
    for (int i = 0; i < nColumns; i++) columns.push_back(types[rng.Below(3)]);
    Instance * list = List(columns, 0, false);
    ListBox::multiSelect.Set(list, rng.OneIn(2));
    ListBox::alwaysEdit.Set(list, rng.OneIn(3));
    ListBox::collapseControl.Set(list, rng.OneIn(2));
    ListBox::freeSelect.Set(list, rng.OneIn(4));
    ListBox::hasHeader.Set(list, rng.OneIn(2));
    ListBox::typingTimeout.Set(list, rng.OneIn(4) ? 0 : 0.5);
    for (int i = 0; i < nColumns; i++) DataField::editable.Set(Field(list, i), rng.OneIn(2));
    std::vector<Instance *> rows;
    const int nRows = (int)rng.Below(30);
    for (int i = 0; i < nRows; i++) {
      Instance * row = !rows.empty() && rng.OneIn(4) ? DataRow::AddRow(rows[rng.Below(rows.size())]) : ListBox::AddRow(list);
      rows.push_back(row);
      if (rng.OneIn(6)) continue;
      fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(10) ? 2048 : 12);
      std::string text(bytes.begin(), bytes.end());
      text = text.c_str();
      Instance * field = Field(list, (int)rng.Below(nColumns));
      if (!strcmp(columns[DataField::Of(field)->index], "String")) {
        DataRow::SetData(row, field, text.c_str());
      } else {
        char value[16] = {};
        CallOnGetDataFromString(DataField::Of(field)->dataType, value, text.c_str());
        DataRow::SetData(row, field, value);
      }
      if (rng.OneIn(5)) DataRow::collapsed.Set(row, true);
    }
    ASSERT_TRUE(Window::Create(list));
    Window_Activate(list);
    for (int step = 0; step < 40; step++) {
      switch (rng.Below(6)) {
      case 0:
      case 1: Key(keys[rng.Below(sizeof keys / sizeof *keys)] | (mods[rng.Below(7)] << 16)); break;
      case 2: {
        const unichar ch = rng.OneIn(4) ? (unichar)rng.Below(0x110000) : (unichar)(32 + rng.Below(95));
        Key(rng.OneIn(2) ? 0 : KeyCode::space, ch);
        break;
      }
      case 3:
        if (EditorShown(list) && DataBox::Of(Editor(list))->editor) {
          fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(8) ? 4096 : 20);
          std::string text(bytes.begin(), bytes.end());
          Retype(list, text.c_str());
        }
        break;
      case 4:
        if (rng.OneIn(2))
          ProcessTimers(app, zovra::sys::GetTimeMonotonic() + 1);
        else
          Window_Activate(rng.OneIn(2) ? other : list);
        break;
      case 5:
        if (!rows.empty() && rng.OneIn(3)) DataRow::Edit(rows[rng.Below(rows.size())], Field(list, (int)rng.Below(nColumns)));
        break;
      }
      auto * d = ListBox::Of(list);
      for (Instance * kept : {d->currentRow, d->selectionAnchor}) {
        if (!kept) continue;
        ASSERT_EQ(DataRow::Of(kept)->listBox, list);
        ASSERT_GE(DataRow::VisibleIndex(kept), 0);
        ASSERT_EQ(RowAt(list, DataRow::Of(kept)->index), kept);
      }
      if (EditorShown(list)) {
        ASSERT_NE(d->currentRow, nullptr);
        ASSERT_NE(d->currentField, nullptr);
      }
      ASSERT_LE(strlen(d->typedString), 1024u);
    }
    Window::Destroy(list, 0);
  });
  EXPECT_EQ(LivePooledBlocks(), liveBefore);
}

}  // namespace
