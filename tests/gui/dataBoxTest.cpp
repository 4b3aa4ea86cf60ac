/* Data boxes on live windows: editors made by the types' default hooks, values written back by
   Enter and by a saving box's loss of focus, Escape putting the editor back, a dialog opened from
   the editor not saving, SetData's cases, read-only boxes, and the hooks module's and the boxes'
   registered records. The unit types imitate the form's year and month fields: a number that is
   empty when 0, and a month that only takes 1 to 12. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/colorNames.h"
#include "gui/controls/button.h"
#include "gui/controls/colorDropBox.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/memory/memory.h"
#include "object/types/dataTypes.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::sys::CopyString;

namespace {

char * NonZero_OnGetString(Class *, const int * data, char * text, void *, bool *) {
  text[0] = 0;
  if (*data) snprintf(text, MAX_F_STRING, "%d", *data);
  return text;
}
bool NonZero_OnGetDataFromString(Class *, int * data, const char * string) {
  char * end = nullptr;
  const long value = strtol(string, &end, 10);
  *data = end != string ? (int)value : 0;
  return end != string;
}
bool MonthInt_OnGetDataFromString(Class * cls, int * data, const char * string) {
  if (NonZero_OnGetDataFromString(cls, data, string) && *data >= 1 && *data <= 12) return true;
  *data = 0;
  return false;
}

struct NonZero : RuntimeClass<NonZero> {
  static constexpr ClassDeclaration declaration{"dataBoxTest::NonZero", "int", unitClass, publicAccess};
  static void Describe(ClassBuilder<NonZero> & c) {
    c.OnGetString(NonZero_OnGetString);
    c.OnGetDataFromString(NonZero_OnGetDataFromString);
  }
};
struct MonthInt : RuntimeClass<MonthInt> {
  static constexpr ClassDeclaration declaration{"dataBoxTest::MonthInt", "dataBoxTest::NonZero", unitClass,
                                                publicAccess};
  static void Describe(ClassBuilder<MonthInt> & c) { c.OnGetDataFromString(MonthInt_OnGetDataFromString); }
};

/* An enumeration. */
struct Weekday : RuntimeClass<Weekday> {
  static constexpr ClassDeclaration declaration{"dataBoxTest::Weekday", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"monday", 0}, {"tuesday", 1}};
};

/* A type whose editor is a button (a picker's face). */
Instance * ButtonEditor(Class *, void *, Instance * dataBox, Instance * obsolete, int, int, int, int, void *) {
  Instance * button = Button::New();
  Window::parent.Set(button, dataBox);
  Window::master.Set(button, obsolete);
  Window::size.Set(button, {40, 17});
  Window::Create(button);
  return button;
}
struct Picked : RuntimeClass<Picked> {
  static constexpr ClassDeclaration declaration{"dataBoxTest::Picked", "int", unitClass, publicAccess};
  static void Describe(ClassBuilder<Picked> & c) { c.OnEdit(ButtonEditor); }
};

/* What the boxes tell their master. */
std::vector<std::string> notices;
bool Changed(Instance *, Instance *, bool closing) {
  notices.push_back(closing ? "Changed closing" : "Changed");
  return true;
}
bool ModifiedNotice(Instance *) {
  if (notices.empty() || notices.back() != "Modified") notices.push_back("Modified");
  return true;
}

/* A value of any of the tested types, kept as the box's data. */
struct Value {
  int i = 0;
  double d = 0;
  char * s = nullptr;
};

enum class Kind { integer, real, text, nonZero, month };
const char * KindName(Kind k) {
  switch (k) {
  case Kind::integer: return "int";
  case Kind::real: return "double";
  case Kind::text: return "String";
  case Kind::nonZero: return "dataBoxTest::NonZero";
  case Kind::month: return "dataBoxTest::MonthInt";
  }
  return "";
}

class DataBoxTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    ASSERT_TRUE((RegisterRuntimeClasses<NonZero, MonthInt, Weekday, Picked>(app)));
    notices.clear();
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 300, 200, testDisplayName);
    other = Live(NamedWindow::_class, root, "other", 200, 150, 40, 20);
    Window::tabCycle.Set(root, true);
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    for (Value * v : values) {
      eSystem_Delete(v->s);
      delete v;
    }
    values.clear();
    notices.clear();
    PaintFixture::TearDown();
  }

  Class * TypeOf(Kind k) { return eSystem_FindClass(app, KindName(k)); }
  static void * Address(Kind k, Value * v) {
    return k == Kind::real ? (void *)&v->d : k == Kind::text ? (void *)&v->s : (void *)&v->i;
  }
  /* A created box of `cls` over a new value of kind `k` set from `text`. */
  Instance * Box(Kind k, const char * text, Class * cls = nullptr, bool create = true) {
    auto * v = new Value;
    values.push_back(v);
    if (text) {
      EXPECT_TRUE(CallOnGetDataFromString(TypeOf(k), Address(k, v), text) || !*text);
    }
    return BoxOver(TypeOf(k), Address(k, v), cls, create);
  }
  Instance * BoxOver(Class * type, void * data, Class * cls = nullptr, bool create = true) {
    Instance * box = eInstance_New(cls ? cls : SavingDataBox::_class);
    Window::parent.Set(box, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {10}};
    Window::anchor.Set(box, anchor);
    Window::size.Set(box, {120, 21});
    DataBox::Of(box)->type = type;
    DataBox::Of(box)->data = data;
    DataBox::NotifyChanged.SetOn(box, Changed);
    DataBox::NotifyModified.SetOn(box, ModifiedNotice);
    if (create) {
      EXPECT_TRUE(Window::Create(box));
    }
    return box;
  }
  /* The value's text as its type writes it ("(null)" for no text). */
  std::string Shown(Instance * box) {
    auto * d = DataBox::Of(box);
    char buffer[MAX_F_STRING] = {};
    const bool pointer = d->type->type == normalClass;
    const char * text = CallOnGetString(d->type, pointer ? *(void **)d->data : d->data, buffer, nullptr, nullptr);
    return text ? text : "(null)";
  }
  static std::string EditorText(Instance * box) {
    Instance * editor = DataBox::Of(box)->editor;
    if (!editor) return "(no editor)";
    EditLine * line = EditBox::Of(editor)->line;
    return line && line->buffer ? std::string(line->buffer, (size_t)line->count) : "";
  }
  void Key(uint32 key, unichar ch = 0) {
    Window::KeyMessage(root, Window::OnKeyDown, key, ch);
    Window::KeyMessage(root, Window::OnKeyUp, key, ch);
  }
  /* Text typed into the editor, as the edit box's own typing adds it. */
  static void Type(Instance * box, const std::string & text) {
    Instance * editor = DataBox::Of(box)->editor;
    ASSERT_NE(editor, nullptr);
    EditBox_SelectAll(editor);
    EditBox_DeleteSelection(editor);
    EditBox_PutS(editor, text.c_str());
  }

  Instance * root = nullptr;
  Instance * other = nullptr;
  std::vector<Value *> values;
};

enum class Act { enter, escape, focusLoss, dialog };

/* Each case: a saving box of the kind, its starting text, the text typed, what ends the edit, the
   value's text after it, what the master heard after the typing. A text the type refuses leaves
   the value as it was and the box shows it again; the master hears of no change. */
TEST_F(DataBoxTest, EditsEndedByEnterEscapeFocusLossAndADialog) {
  struct Case {
    Kind kind;
    const char * start;
    const char * typed;
    Act act;
    const char * after;
    const char * heard;
  } cases[] = {
      {Kind::integer, "5", "42", Act::enter, "42", "Changed"},
      {Kind::integer, "5", "x", Act::enter, "5", ""},
      {Kind::integer, "5", "42", Act::escape, "5", ""},
      {Kind::integer, "5", "abc", Act::focusLoss, "5", ""},
      {Kind::integer, "5", "42", Act::focusLoss, "42", "Changed"},
      {Kind::integer, "5", "42", Act::dialog, "5", ""},
      {Kind::real, "1.5", "2.25", Act::enter, "2.25", "Changed"},
      {Kind::real, "1.5", "2.25", Act::escape, "1.5", ""},
      {Kind::real, "1.5", "two", Act::enter, "1.5", ""},
      {Kind::real, "1.5", "-0.125", Act::focusLoss, "-0.125", "Changed"},
      {Kind::text, "old", "new text", Act::enter, "new text", "Changed"},
      {Kind::text, "old", "", Act::enter, "(null)", "Changed"},
      {Kind::text, "old", "new", Act::escape, "old", ""},
      {Kind::text, "old", "new", Act::focusLoss, "new", "Changed"},
      {Kind::text, "old", "new", Act::dialog, "old", ""},
      {Kind::nonZero, "1980", " 1975abc", Act::focusLoss, "1975", "Changed"},
      {Kind::nonZero, "1980", " 1975abc", Act::enter, "1975", "Changed"},
      {Kind::nonZero, "1980", "abc", Act::enter, "1980", ""},
      {Kind::nonZero, "1980", "7", Act::escape, "1980", ""},
      {Kind::month, "3", "12", Act::enter, "12", "Changed"},
      {Kind::month, "3", "13", Act::enter, "3", ""},
      {Kind::month, "3", "0", Act::focusLoss, "3", ""},
      {Kind::month, "3", "13", Act::escape, "3", ""},
      {Kind::month, "3", "11", Act::dialog, "3", ""},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + " typed '" + c.typed + "' act " + std::to_string((int)c.act));
    Instance * box = Box(c.kind, c.start);
    ASSERT_TRUE(Window_Activate(box));
    ASSERT_NE(DataBox::Of(box)->editor, nullptr);
    EXPECT_EQ(EditorText(box), Shown(box));
    Type(box, c.typed);
    EXPECT_EQ(notices, std::vector<std::string>{"Modified"});
    notices.clear();
    Instance * dialog = nullptr;
    switch (c.act) {
    case Act::enter: Key(KeyCode::enter, '\r'); break;
    case Act::escape: Key(KeyCode::escape, 27); break;
    case Act::focusLoss: Window_Activate(other); break;
    case Act::dialog:
      dialog = eInstance_New(NamedWindow::_class);
      Window::master.Set(dialog, DataBox::Of(box)->editor);
      Window::isModal.Set(dialog, true);
      Window::size.Set(dialog, {60, 40});
      ASSERT_TRUE(Window::Create(dialog));
      EXPECT_FALSE(Window::State(box, StateFlags::active));
      break;
    }
    EXPECT_EQ(Shown(box), c.after);
    std::string heard;
    for (const std::string & n : notices) heard += (heard.empty() ? "" : "; ") + n;
    EXPECT_EQ(heard, c.heard);
    if (c.act != Act::dialog) {
      EXPECT_EQ(EditorText(box), c.after == std::string("(null)") ? "" : c.after);
    }
    if (dialog) Window::Destroy(dialog, 0);
    Window::Destroy(box, 0);
    notices.clear();
  }
}

/* A plain data box consumes Enter and keeps an unchanged value untouched: saving an editor nobody
   typed into answers false, and a saving box then puts the editor back. */
TEST_F(DataBoxTest, SavingWithoutAnEditAnswersFalse) {
  Instance * plain = Box(Kind::integer, "7", DataBox::_class);
  EXPECT_FALSE(DataBox_SaveData(plain));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(Shown(plain), "7");
  Window_Activate(plain);
  EXPECT_FALSE(Window::OnKeyDown(plain, KeyCode::enter, '\r'));
  EXPECT_TRUE(Window::OnKeyDown(plain, KeyCode::escape, 27));
  EXPECT_TRUE(Window::OnKeyDown(plain, KeyModifier::ctrl | KeyCode::enter, 0)) << "Ctrl+Enter is not Enter";

  Instance * saving = Box(Kind::month, "4");
  Window_Activate(saving);
  EditBox::contents.Set(DataBox::Of(saving)->editor, "9");  // set, not typed: not modified
  EXPECT_TRUE(Window::OnKeyDown(saving, KeyCode::keyPadEnter, '\r'));
  EXPECT_EQ(Shown(saving), "4");
  EXPECT_EQ(EditorText(saving), "4") << "refreshed";
  EXPECT_TRUE(notices.empty());
}

/* A saving box given no size takes one from its font: " " is 10 high on the test display, so 12
   high and 10 * 80 / 14 wide. Typing marks the box's document modified. */
TEST_F(DataBoxTest, SavingBoxSizeAndModifiedFlag) {
  Instance * box = eInstance_New(SavingDataBox::_class);
  Window::parent.Set(box, root);
  DataBox::Of(box)->type = TypeOf(Kind::integer);
  auto * v = new Value;
  values.push_back(v);
  DataBox::Of(box)->data = &v->i;
  ASSERT_TRUE(Window::Create(box));
  EXPECT_EQ(Window::Of(box)->clientSize.w, 10 * 80 / 14);
  EXPECT_EQ(Window::Of(box)->clientSize.h, 10 + 2);
  EXPECT_FALSE(Window::modifiedDocument.Get(box));
  Type(box, "1");
  EXPECT_TRUE(Window::modifiedDocument.Get(box));
}

/* SetData replaces the value in place and tells the master only of a live box; with no place for
   the value it writes and tells nothing, and a handed-over text is freed. */
TEST_F(DataBoxTest, SetDataCases) {
  /* The first edit box's colour scheme sets up its array class once for the process. */
  eInstance_Delete(zovra::gui::controls::SyntaxColorScheme::New());
  const int liveBefore = LivePooledBlocks();
  Instance * number = Box(Kind::integer, "1", DataBox::_class, false);
  int nine = 9;
  DataBox::SetData(number, &nine, false);
  EXPECT_EQ(Shown(number), "9");
  EXPECT_TRUE(notices.empty());
  ASSERT_TRUE(Window::Create(number));
  int ten = 10;
  DataBox::SetData(number, &ten, true);
  EXPECT_EQ(Shown(number), "10");
  EXPECT_EQ(notices, std::vector<std::string>{"Changed closing"});
  EXPECT_EQ(EditorText(number), "9") << "the editor is rebuilt only by Refresh";
  DataBox_Refresh(number);
  EXPECT_EQ(EditorText(number), "10");

  notices.clear();
  Instance * text = Box(Kind::text, "first", DataBox::_class);
  DataBox::SetData(text, CopyString("second"), false);
  EXPECT_EQ(Shown(text), "second");
  char * kept = *(char **)DataBox::Of(text)->data;
  DataBox::SetData(text, kept, false);
  EXPECT_EQ(Shown(text), "second") << "the same object handed back stays";
  EXPECT_EQ(notices, (std::vector<std::string>{"Changed", "Changed"}));

  notices.clear();
  Instance * nowhere = BoxOver(TypeOf(Kind::text), nullptr, DataBox::_class, false);
  DataBox::SetData(nowhere, CopyString("lost"), false);
  ASSERT_TRUE(Window::Create(nowhere));
  DataBox::SetData(nowhere, CopyString("lost again"), false);
  EXPECT_TRUE(notices.empty());
  for (Instance * box : {number, text, nowhere}) Window::Destroy(box, 0);
  for (Value * v : values) {
    eSystem_Delete(v->s);
    v->s = nullptr;
  }
  EXPECT_EQ(LivePooledBlocks(), liveBefore) << "blocks left by the boxes or the handed texts";
}

/* An enumeration is edited in a drop box of its values. A type whose editor is a button gives an
   auto-sized box the button's size. */
TEST_F(DataBoxTest, EditorsOfOtherKinds) {
  int day = 1;
  Instance * enumeration = BoxOver(eSystem_FindClass(app, "dataBoxTest::Weekday"), &day, DataBox::_class, false);
  ASSERT_TRUE(Window::Create(enumeration));
  Instance * dropBox = DataBox::Of(enumeration)->editor;
  ASSERT_NE(dropBox, nullptr);
  EXPECT_TRUE(eClass_IsDerived(dropBox->_class, DropBox::_class));

  int picked = 0;
  Instance * box = BoxOver(eSystem_FindClass(app, "dataBoxTest::Picked"), &picked, DataBox::_class, false);
  DataBox::Of(box)->autoSize = true;
  ASSERT_TRUE(Window::Create(box));
  Instance * editor = DataBox::Of(box)->editor;
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(eClass_IsDerived(editor->_class, Button::_class));
  EXPECT_EQ(Window::Of(box)->size.w, Window::Of(editor)->size.w);
  EXPECT_EQ(Window::Of(box)->size.h, Window::Of(editor)->size.h);
  EXPECT_EQ(Window::Of(editor)->master, box);
}

/* Read-only: without autoSize no editor and the value's text drawn at (3, 1) of the box; with it a
   read-only edit box that sizes the box to the text. The default display writes a text one pixel
   below the place it is given. */
TEST_F(DataBoxTest, ReadOnlyBoxes) {
  Instance * drawn = Box(Kind::nonZero, "1975", DataBox::_class, false);
  DataBox::Of(drawn)->readOnly = true;
  ASSERT_TRUE(Window::Create(drawn));
  EXPECT_EQ(DataBox::Of(drawn)->editor, nullptr);
  FullRepaint(root);
  bool found = false;
  const Point at = Window::Of(drawn)->absPosition;
  const Point client = Window::Of(drawn)->clientStart;
  for (const TextCall & t : TestDisplayCalls().texts)
    if (t.text == "1975") {
      found = true;
      EXPECT_EQ(t.displayX, at.x + client.x + 3);
      EXPECT_EQ(t.displayY, at.y + client.y + 1 + 1) << "the text one below the value's place";
    }
  EXPECT_TRUE(found);
  if (!found)
    for (const TextCall & t : TestDisplayCalls().texts) printf("TEXT '%s' %d,%d\n", t.text.c_str(), t.displayX, t.displayY);
  EXPECT_STREQ(DataBox::Of(drawn)->stringValue, "1975");
  int zero = 0;
  DataBox::SetData(drawn, &zero, false);
  FullRepaint(root);
  for (const TextCall & t : TestDisplayCalls().texts) EXPECT_NE(t.text, "1975") << "redrawn from the new value";
  EXPECT_STREQ(DataBox::Of(drawn)->stringValue, "");

  Instance * sized = Box(Kind::text, "read only text", DataBox::_class, false);
  DataBox::Of(sized)->readOnly = true;
  DataBox::Of(sized)->autoSize = true;
  ASSERT_TRUE(Window::Create(sized));
  Instance * editor = DataBox::Of(sized)->editor;
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(EditBox::readOnly.Get(editor));
  EXPECT_TRUE(EditBox::autoSize.Get(editor));
  EXPECT_TRUE(Window::clickThrough.Get(editor));
  EXPECT_EQ(EditorText(sized), "read only text");
}

/* The box's colours and opacity reach its editor, when made and when changed. */
TEST_F(DataBoxTest, EditorFollowsTheBoxsLooks) {
  Instance * box = Box(Kind::integer, "3", DataBox::_class, false);
  Window::background.Set(box, 0xFF123456u);
  ASSERT_TRUE(Window::Create(box));
  Instance * editor = DataBox::Of(box)->editor;
  EXPECT_EQ(Window::background.Get(editor) & 0xFFFFFF, 0x123456u);
  Window::foreground.Set(box, 0xFF654321u);
  EXPECT_EQ(Window::foreground.Get(editor) & 0xFFFFFF, 0x654321u);
  Window::opacity.Set(box, 0.5f);
  EXPECT_FLOAT_EQ(Window::opacity.Get(editor), Window::opacity.Get(box));
  EXPECT_EQ(Window::Of(editor)->parent, box);
  EXPECT_EQ(Window::Of(editor)->master, box);
  EXPECT_EQ(Window::borderStyle.Get(editor), BorderStyle::none);
}

/* The texts the editor starts from are cut at 1024 bytes on a character's start. */
TEST_F(DataBoxTest, LongTextsStartCutOnACharacter) {
  for (size_t lead : {0, 1, 2, 3}) {
    std::string text(lead, 'a');
    while (text.size() < 1100) text += "\xE2\x82\xAC";  // three bytes each
    Instance * box = Box(Kind::text, text.c_str(), DataBox::_class);
    const std::string shown = EditorText(box);
    EXPECT_LE(shown.size(), 1024u);
    EXPECT_GT(shown.size(), 1020u);
    EXPECT_EQ(shown, text.substr(0, shown.size()));
    EXPECT_NE((unsigned char)text[shown.size()] & 0xC0, 0x80u) << "the cut splits no character";
    Window::Destroy(box, 0);
  }
}

/* The default display: text, the first column's highlight and the focus rectangles, each drawn
   only for its flags; a value with no text still gets a 16-pixel focus rectangle. */
TEST_F(DataBoxTest, DefaultDisplayDrawsForItsFlags) {
  Instance * bitmap = zovra::gfx::Bitmap::New();
  eInstance_IncRef(bitmap);
  ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(bitmap, nullptr, 60, 30, 0, zovra::gfx::PixelFormat::pixelFormat888, false));
  Instance * surface = zovra::gfx::Bitmap_GetSurface(bitmap, 0, 0, nullptr);
  ASSERT_NE(surface, nullptr);
  auto pixel = [&](int x, int y) { return zovra::gfx::Surface_GetPixel(surface, x, y) & 0xFFFFFF; };
  auto clear = [&]() {
    zovra::gfx::Surface_SetBackground(surface, 0xFF0000FFu);
    zovra::gfx::Surface_Area(surface, 0, 0, 59, 29);
    zovra::gfx::Surface_SetBackground(surface, 0xFF00FF00u);
    zovra::gfx::Surface_SetForeground(surface, 0xFFFF0000u);
  };
  int none = 0;  // NonZero's 0 has the empty text
  Class * nonZero = TypeOf(Kind::nonZero);
  using F = DataDisplayFlags;
  const uint selected = (uint)F::selected.Mask(), firstField = (uint)F::firstField.Mask(),
             current = (uint)F::current.Mask(), active = (uint)F::active.Mask(), fullRow = (uint)F::fullRow.Mask(),
             header = (uint)F::header.Mask();
  /* The box of an empty text at (10, 5): x from 7 to 11, y from 5 to 20. Each case counts the
     pixels of its colour along the top edge and down the left one. */
  struct Case {
    uint flags;
    uint32 color;
    int top, left;
  } cases[] = {
      {0, 0x00FF00, 0, 0},
      {selected | firstField, 0x00FF00, 5, 16},                     // highlighted in the background
      {current | firstField | active, 0x000000, 2, 8},              // dotted black
      {current | firstField | active | selected, 0xFFFF80, 2, 8},   // dotted pale yellow
      {current | firstField | fullRow, 0x000000, 0, 0},             // a full row draws no rectangle
      {header | current | fullRow, 0x000000, -1, -1},               // the header's dots, one lower
  };
  for (const Case & c : cases) {
    clear();
    Default_OnDisplay(nonZero, &none, surface, 10, 5, 40, nullptr, zovra::gfx::Alignment::left, c.flags);
    int top = 0, left = 0;
    for (int x = 0; x < 60; x++) top += pixel(x, (c.flags & header) ? 6 : 5) == c.color;
    for (int y = 0; y < 30; y++) left += pixel((c.flags & header) ? 8 : 7, y) == c.color;
    if (c.top >= 0) {
      EXPECT_EQ(top, c.top) << c.flags;
      EXPECT_EQ(left, c.left) << c.flags;
    } else {
      EXPECT_GT(top, 0);
      EXPECT_GT(left, 0);
      for (int x = 0; x < 60; x++) EXPECT_NE(pixel(x, 5), c.color) << x;
    }
    EXPECT_EQ(pixel(7, 21), 0x0000FFu) << "16 high at most";
  }
  eInstance_DecRef(surface);
  eInstance_DecRef(bitmap);
}

/* The module's three steps: the private Enumeration class, Enum_OnEdit, and the defaults given to
   the root type, which types with empty slots inherit and Color does not. */
TEST_F(DataBoxTest, HooksModuleReflection) {
  Class * enumeration = eSystem_FindClass(app, "zovra::gui::Enumeration");
  ASSERT_NE(enumeration, nullptr);
  EXPECT_EQ(enumeration->type, noHeadClass);
  EXPECT_EQ(enumeration->structSize, 24);
  EXPECT_EQ(enumeration->Constructor, nullptr);
  GlobalFunction * edit = eSystem_FindFunction(app, "zovra::gui::Enum_OnEdit");
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->dataTypeString,
               "zovra::gui::Window zovra::gui::Enum_OnEdit(zovra::com::Class _class, int * data, zovra::gui::Window "
               "window, zovra::gui::Window master, int x, int y, int w, int h, void * userData)");
  for (const char * name : {"class", "int", "double", "String", "dataBoxTest::NonZero", "zovra::gui::Window"}) {
    Class * cls = eSystem_FindClass(app, name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(cls->_vTbl[onDisplaySlot], (Function)Default_OnDisplay) << name;
    EXPECT_EQ(cls->_vTbl[onEditSlot], (Function)Default_OnEdit) << name;
    EXPECT_EQ(cls->_vTbl[onSaveEditSlot], (Function)Default_OnSaveEdit) << name;
  }
  Class * color = eSystem_FindClass(app, "zovra::gfx::Color");
  EXPECT_EQ(color->_vTbl[onDisplaySlot], (Function)zovra::gfx::Color_OnDisplay);
  EXPECT_EQ(color->_vTbl[onEditSlot], (Function)zovra::gui::controls::Color_OnEdit) << "the colour drop box";
  Method * picked = eClass_FindMethod(eSystem_FindClass(app, "class"), "OnEdit", app);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->vid, onEditSlot) << "an override, not a new slot";
}

/* DataBox's members (pointers pointer-sized), slots after CommonControl's, methods; SavingDataBox's
   icon. */
TEST_F(DataBoxTest, DataBoxReflection) {
  std::vector<std::string> members;
  for (auto * m = static_cast<DataMember *>(DataBox::_class->membersAndProperties.first); m; m = m->next)
    if (!m->isProperty)
      members.push_back(std::string(m->name) + " " + m->dataTypeString + (m->memberAccess == privateAccess ? " private" : ""));
  EXPECT_EQ(members, (std::vector<std::string>{"type zovra::com::Class", "data void *", "fieldData void *",
                                               "editor zovra::gui::Window", "readOnly bool", "keepEditor bool",
                                               "autoSize bool", "needUpdate bool", "stringValue String",
                                               "inAutoSize bool private"}));
  const int p = (int)sizeof(void *);
  struct Offset {
    const char * name;
    int offset;
  } offsets[] = {{"type", 0},       {"data", p},           {"fieldData", 2 * p},  {"editor", 3 * p},
                 {"readOnly", 4 * p}, {"keepEditor", 4 * p + 4}, {"autoSize", 4 * p + 8}, {"needUpdate", 4 * p + 12},
                 {"stringValue", 4 * p + 16}, {"inAutoSize", 5 * p + 16}};
  for (const Offset & o : offsets) {
    DataMember * m = eClass_FindDataMember(DataBox::_class, o.name, app, nullptr, nullptr);
    ASSERT_NE(m, nullptr) << o.name;
    EXPECT_EQ(m->offset, o.offset) << o.name;
  }
  const int base = CommonControl::_class->vTblSize;
  const char * slots[] = {"SetData", "NotifyModified", "NotifyChanged", "OnConfigure"};
  for (int i = 0; i < 4; i++) {
    Method * m = eClass_FindMethod(DataBox::_class, slots[i], app);
    ASSERT_NE(m, nullptr) << slots[i];
    EXPECT_EQ(m->vid, base + i) << slots[i];
  }
  EXPECT_STREQ(eClass_FindMethod(DataBox::_class, "NotifyChanged", app)->dataTypeString,
               "bool zovra::gui::Window::NotifyChanged(zovra::gui::controls::DataBox dataBox, bool closingDropDown)");
  for (const char * name : {"Modified", "Refresh", "SaveData"}) EXPECT_NE(eClass_FindMethod(DataBox::_class, name, app), nullptr);
  EXPECT_EQ(SavingDataBox::_class->base, DataBox::_class);
  EXPECT_STREQ(Window::classIcon.Get(SavingDataBox::_class), "<:zovra>controls/dataBox.png");
  Instance * box = SavingDataBox::New();
  eInstance_IncRef(box);
  EXPECT_EQ(Window::borderStyle.Get(box), BorderStyle::deep);
  EXPECT_TRUE(DataBox::Of(box)->needUpdate);
  eInstance_DecRef(box);
}

/* Typed and pasted texts of any bytes into boxes of each kind, ended by Enter, Escape or focus
   loss: the value is what the type's parser makes of the editor's text, or unchanged. */
TEST_F(DataBoxTest, FuzzedTexts) {
  /* The first edit box's colour scheme sets up its array class once for the process. */
  eInstance_Delete(zovra::gui::controls::SyntaxColorScheme::New());
  const int liveBefore = LivePooledBlocks();
  const Kind kinds[] = {Kind::integer, Kind::real, Kind::text, Kind::nonZero, Kind::month};
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    const Kind kind = kinds[rng.Below(5)];
    Instance * box = Box(kind, nullptr, rng.OneIn(2) ? DataBox::_class : SavingDataBox::_class);
    Window_Activate(box);
    std::string text;
    const size_t length = rng.OneIn(8) ? 4096 : rng.Below(40);
    const char * digits = " -+.0123456789e";
    for (size_t i = 0; i < length; i++)
      text += rng.OneIn(3) ? (char)rng.Byte() : digits[rng.Below(strlen(digits))];
    Instance * editor = DataBox::Of(box)->editor;
    ASSERT_NE(editor, nullptr);
    if (rng.OneIn(2)) {
      EditBox_PutS(editor, text.c_str());  // pasted
    } else {
      for (unsigned char ch : text.substr(0, 64)) EditBox_PutCh(editor, ch);  // typed
    }
    const std::string edited = EditorText(box);
    Class * type = TypeOf(kind);
    Value expected;
    CallOnGetDataFromString(type, Address(kind, &expected), edited.c_str());
    const std::string before = Shown(box);
    const bool saving = box->_class == SavingDataBox::_class;
    const int act = (int)rng.Below(3);
    if (act == 0)
      Key(KeyCode::enter, '\r');
    else if (act == 1)
      Key(KeyCode::escape, 27);
    else
      Window_Activate(other);
    if (act == 1 || (act == 2 && !saving)) {
      EXPECT_EQ(Shown(box), before);
    } else {
      auto * v = values.back();
      switch (kind) {
      case Kind::real:
        EXPECT_TRUE(v->d == expected.d || (std::isnan(v->d) && std::isnan(expected.d))) << edited;
        break;
      case Kind::text: EXPECT_STREQ(v->s ? v->s : "", expected.s ? expected.s : "") << edited; break;
      default: EXPECT_EQ(v->i, expected.i) << edited;
      }
    }
    eSystem_Delete(expected.s);
    Window::Destroy(box, 0);
    Value * v = values.back();
    eSystem_Delete(v->s);
    delete v;
    values.pop_back();
  });
  EXPECT_EQ(LivePooledBlocks(), liveBefore);
}

}  // namespace
