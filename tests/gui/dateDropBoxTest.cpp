/* The date drop box as the main form's study date: a 192 x 19 SavingDataBox of Date on the Test
   driver, with a fixed today (14 March 2019). Keys go to the root that has the focus as the
   interface driver sends them (the calendar while it is open), presses to the calendar's grid.
   Covered: Date's editor and its set-up, an empty date opening on today's month, walking with the
   arrows, typed dates against the highlighted day, an emptied text, presses on the selected day,
   Escape and focus loss, dates the calendar cannot show, and a seeded fuzz of typed texts among
   Enter, Escape, openings and picks. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/calendarControl.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dateDropBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/keyCodes.h"
#include "object/types/dataTypes.h"
#include "system/date.h"
#include "tests/common/textFuzz.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testInterface.h"
#include "tests/object/registryFixture.h"
#include "tests/system/fixedClock.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace paint_test;
using zovra::sys::Date;
using zovra::sys::Month;

namespace {

std::string Text(const Date & d) {
  if (!d.year && !(int)d.month && !d.day) return "none";
  return std::to_string(d.year) + "-" + std::to_string((int)d.month + 1) + "-" + std::to_string(d.day);
}

/* What the form hears: each date the box stores. */
std::vector<std::string> stored;
Date * watched = nullptr;
bool NoteChanged(Instance *, Instance *, bool) {
  stored.push_back(watched ? Text(*watched) : "?");
  return true;
}

std::string Printed(const Date & d) {
  char buffer[MAX_F_STRING] = {};
  zovra::sys::PrintDate(d, buffer, (int)sizeof buffer);
  return buffer;
}

class DateDropBoxTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    CreateCalendarControlModuleInstances();
    stored.clear();
    /* The desktop as large as the Test driver's screen: the calendar goes below the box. */
    Instance * desktop = DesktopWindow();
    ASSERT_NE(desktop, nullptr);
    const auto & screen = zovra::gui::testing::TestDriver().screen;
    Window::Of(desktop)->clientSize.w = screen.right + 1;
    Window::Of(desktop)->clientSize.h = screen.bottom + 1;
    root = Live(NamedWindow::_class, nullptr, "root", 20, 20, 400, 300);
    Window::tabCycle.Set(root, true);
    dateClass = eSystem_FindClass(app, "zovra::sys::Date");
    ASSERT_NE(dateClass, nullptr);
  }
  void TearDown() override {
    if (box) eInstance_DecRef(box);
    box = nullptr;
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    watched = nullptr;
    DestroyCalendarControlModuleInstances();
    stored.clear();
    PaintFixture::TearDown();
  }

  /* The study date box at (10, 10) of the root over `value`, made and focused, plus a window
     that can take the focus from it. */
  void MakeBox(Date start) {
    value = start;
    watched = &value;
    box = SavingDataBox::New();
    eInstance_IncRef(box);
    Window::parent.Set(box, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {10}};
    Window::anchor.Set(box, anchor);
    Window::size.Set(box, {192, 19});
    DataBox::Of(box)->type = dateClass;
    DataBox::Of(box)->data = &value;
    DataBox::NotifyChanged.SetOn(box, NoteChanged);
    ASSERT_TRUE(Window::Create(box));
    other = Live(SavingDataBox::_class, root, "other", 10, 60, 100, 19);
    DataBox::Of(other)->type = eSystem_FindClass(app, "int");
    DataBox::Of(other)->data = &otherValue;
    DataBox_Refresh(other);
    Focus();
    stored.clear();
  }
  Instance * Editor() const { return box ? DataBox::Of(box)->editor : nullptr; }
  Instance * Edit() const { return Editor() ? DropBox::editBox.Get(Editor()) : nullptr; }
  Instance * Calendar() const { return Editor() ? DateDropBox::Of(Editor())->calendar : nullptr; }
  bool Open() const { return Editor() && DropBox::pullDown.Get(Editor()) != nullptr; }
  std::string Shown() const { return Editor() ? DropBox::contents.Get(Editor()) : "(no editor)"; }
  Date Highlighted() const { return CalendarControl::Of(Calendar())->dateValue; }
  void Focus() {
    ASSERT_NE(Edit(), nullptr);
    Window_Activate(Edit());
  }

  /* A key as the driver sends it to the root with the focus: the open calendar, else the form. */
  bool Press(uint32 key, unichar ch = 0) {
    Instance * interim = GuiApplication::Of(app)->interimWindow;
    Instance * target = interim ? interim : root;
    HeldInstance held(target);
    const bool down = Window::KeyMessage(target, Window::OnKeyDown, key, ch);
    if (!Window::State(target, StateFlags::destroyed)) Window::KeyMessage(target, Window::OnKeyUp, key, ch);
    return down;
  }
  void Type(const std::string & text) {
    for (unsigned char c : text) Press(0, c);
  }
  void SelectAll() { Press(KeyCode::a | KeyModifier::ctrl); }
  /* A press and release on the open calendar's cell (column, row) through the calendar root. */
  void PressCell(int column, int row, bool release = true) {
    Instance * calendar = Calendar();
    ASSERT_TRUE(Open());
    Instance * grid = CalendarControl::Of(calendar)->daysGrid;
    const Point at = Window::Of(grid)->absPosition;
    const int x = at.x + 12 + 24 * column, y = at.y + 25 + 20 * row + 7;
    HeldInstance held(calendar);
    Modifiers mods = ModifierFlag::left;
    Window::MouseMessage(calendar, Window::OnLeftButtonDown, x, y, &mods, false, true);
    if (!release) return;
    mods = 0;
    Window::MouseMessage(calendar, Window::OnLeftButtonUp, x, y, &mods, false, true);
  }

  Instance * root = nullptr;
  Instance * box = nullptr;
  Instance * other = nullptr;
  Class * dateClass = nullptr;
  Date value{};
  int otherValue = 0;
  FixedClock clock{2019, zovra::sys::march, 14};
};

TEST_F(DateDropBoxTest, DateIsEditedInADropBoxFillingTheDataBox) {
  using Body = Instance * (*)(Class *, Date *, Instance *, Instance *, int, int, int, int, void *);
  EXPECT_EQ(reinterpret_cast<Body>(dateClass->_vTbl[onEditSlot]), &Date_OnEdit);
  EXPECT_EQ(reinterpret_cast<void *>(dateClass->_vTbl[onSaveEditSlot]), reinterpret_cast<void *>(&Date_OnSaveEdit));
  Class * cls = DateDropBox::_class;
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->fullName, "zovra::sys::DateDropBox");
  EXPECT_EQ(cls->base, DropBox::_class);
  DataMember * changed = eClass_FindDataMember(cls, "changed", app, nullptr, nullptr);
  DataMember * calendar = eClass_FindDataMember(cls, "calendar", app, nullptr, nullptr);
  ASSERT_NE(changed, nullptr);
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(changed->memberAccess, privateAccess);
  EXPECT_EQ(calendar->memberAccess, privateAccess);
  EXPECT_LT(changed->offset, calendar->offset);

  MakeBox({2020, zovra::sys::february, 29});
  Instance * editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(eClass_IsDerived(editor->_class, DateDropBox::_class));
  EXPECT_EQ(Window::Of(editor)->parent, box);
  EXPECT_TRUE(DropBox::editText.Get(editor));
  EXPECT_EQ(Window::hotKey.Get(editor), (uint32)KeyCode::f2);
  EXPECT_EQ(Window::borderStyle.Get(editor), BorderStyle::none);
  EXPECT_EQ(Window::Of(editor)->size.w, Window::Of(box)->clientSize.w);
  EXPECT_EQ(Window::Of(editor)->size.h, Window::Of(box)->clientSize.h);
  EXPECT_EQ(Shown(), Printed({2020, zovra::sys::february, 29}));
  EXPECT_EQ(Text(Highlighted()), "2020-2-29");
  EXPECT_FALSE(Window::State(Calendar(), StateFlags::created));
  EXPECT_TRUE(Window::interim.Get(Calendar()));
  EXPECT_EQ(Window::Of(Calendar())->master, editor);
}

TEST_F(DateDropBoxTest, AnEmptyDateOpensOnTodaysMonthWithAnEmptyText) {
  MakeBox({});
  EXPECT_EQ(Shown(), "");
  for (bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "the arrow button" : "F2");
    if (byButton)
      Window::OnLeftButtonDown(DropBox::Of(Editor())->button, 1, 1, 0u);
    else
      Press(KeyCode::f2);
    ASSERT_TRUE(Open());
    EXPECT_EQ(DropBox::pullDown.Get(Editor()), Calendar());
    EXPECT_TRUE(Window::State(Calendar(), StateFlags::created));
    auto * c = CalendarControl::Of(Calendar());
    EXPECT_EQ(Text(c->dateValue), "2019-3-14");
    EXPECT_EQ(c->shownMonth, zovra::sys::march);
    EXPECT_EQ(c->shownYear, 2019);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(stored.empty());
    Press(KeyCode::escape);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Window::State(Calendar(), StateFlags::created));
    EXPECT_EQ(Text(value), "none");
  }
}

/* One step of a script: a key, a text typed, a cell pressed on the calendar, or the focus taken. */
struct Step {
  enum Kind { key, type, cell, leave } kind;
  uint32 code = 0;
  const char * text = nullptr;
  int column = 0, row = 0;
};
Step K(uint32 code) { return {Step::key, code}; }
Step T(const char * text) { return {Step::type, 0, text}; }
Step C(int column, int row) { return {Step::cell, 0, nullptr, column, row}; }
Step L() { return {Step::leave}; }

TEST_F(DateDropBoxTest, KeysTextsAndPicksStoreTheRightDate) {
  using zovra::sys::january;
  using zovra::sys::march;
  const uint32 f2 = KeyCode::f2, enter = KeyCode::enter, escape = KeyCode::escape, right = KeyCode::right,
               down = KeyCode::down, backSpace = KeyCode::backSpace, ctrlA = KeyCode::a | KeyModifier::ctrl,
               tab = KeyCode::tab, shiftTab = KeyCode::tab | KeyModifier::shift;
  /* March 2019 starts the grid on Sunday 17 February: the 14th is row 3, column 4. */
  struct Case {
    const char * name;
    Date start;
    std::vector<Step> steps;
    const char * value; /* the date held at the end */
    bool open;          /* the calendar still open */
  } cases[] = {
      {"arrows walk, Enter stores the day reached",
       {},
       {K(f2), K(right), K(right), K(down), K(enter)},
       "2019-3-23",
       false},
      {"a pick only writes the text", {}, {K(f2), C(5, 3)}, "none", true},
      {"after a store the new editor takes the keys",
       {},
       {K(f2), K(right), K(enter), K(ctrlA), T("7/4/2021"), K(enter)},
       "2021-7-4",
       false},
      {"a date typed in the open box wins over the highlighted day",
       {},
       {K(f2), K(right), T("7/4/2021"), K(enter)},
       "2021-7-4",
       false},
      {"typed text wins over a pick after it", {}, {K(f2), T("7/4/2021"), C(5, 3), K(enter)}, "2021-7-4", false},
      {"a typed date and Enter in the closed box",
       {2020, january, 5},
       {K(ctrlA), T("7/4/2021"), K(enter)},
       "2021-7-4",
       false},
      {"a typed date opens the calendar on it", {}, {T("2021-07-04"), K(f2), K(right), K(enter)}, "2021-7-5", false},
      {"a press on the selected day stores and closes", {2019, march, 14}, {K(f2), C(4, 3)}, "2019-3-14", false},
      {"a press on another day, then on it", {}, {K(f2), C(5, 3), C(5, 3)}, "2019-3-15", false},
      {"a two-digit year in today's century", {}, {T("8 March 20"), K(enter)}, "2020-3-8", false},
      {"a two-digit year after numbers", {}, {T("1/2/20"), K(enter)}, "2020-1-2", false},
      {"a two-digit year of the last century", {}, {T("1/2/70"), K(enter)}, "1970-1-2", false},
      {"an emptied text stores no date", {2020, january, 5}, {K(ctrlA), K(backSpace), K(enter)}, "none", false},
      {"an emptied text in the open box stores no date",
       {2020, january, 5},
       {K(f2), K(ctrlA), K(backSpace), K(enter)},
       "none",
       false},
      {"Enter on an opened empty date stores the highlighted day", {}, {K(f2), K(enter)}, "2019-3-14", false},
      {"an unreadable text keeps the date", {2020, january, 5}, {K(ctrlA), T("soon"), K(enter)}, "2020-1-5", false},
      {"a year the calendar cannot show keeps the date",
       {2020, january, 5},
       {K(ctrlA), T("1/2/12345"), K(enter)},
       "2020-1-5",
       false},
      {"Escape discards a typed date", {2020, january, 5}, {K(ctrlA), T("7/4/2021"), K(escape)}, "2020-1-5", false},
      {"Escape closes the calendar, storing nothing",
       {2020, january, 5},
       {K(f2), K(right), K(escape)},
       "2020-1-5",
       false},
      {"Escape closes the calendar, discarding a typed date",
       {2020, january, 5},
       {K(f2), T("7/4/2021"), K(escape)},
       "2020-1-5",
       false},
      {"leaving the box saves a typed date", {2020, january, 5}, {K(ctrlA), T("7/4/2021"), L()}, "2021-7-4", false},
      {"Tab in the open box takes the typed date",
       {2020, january, 5},
       {K(f2), T("7/4/2021"), K(tab)},
       "2021-7-4",
       false},
      {"Shift+Tab in the open box takes the typed date",
       {2020, january, 5},
       {K(f2), T("7/4/2021"), K(shiftTab)},
       "2021-7-4",
       false},
      {"Tab in the open box keeps the date when nothing was typed",
       {2020, january, 5},
       {K(f2), K(right), K(tab)},
       "2020-1-5",
       false},
      {"leaving the open box takes the typed date", {2020, january, 5}, {K(f2), T("7/4/2021"), L()}, "2021-7-4", false},
      {"leaving the open box with an emptied text stores no date",
       {2020, january, 5},
       {K(f2), K(ctrlA), K(backSpace), L()},
       "none",
       false},
      {"leaving the open box with an unreadable text keeps the date",
       {2020, january, 5},
       {K(f2), T("soon"), L()},
       "2020-1-5",
       false},
      {"leaving an unreadable text keeps the date",
       {2020, january, 5},
       {K(ctrlA), T("31/31/31"), L()},
       "2020-1-5",
       false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.name);
    MakeBox(c.start);
    for (const Step & s : c.steps) {
      switch (s.kind) {
      case Step::key: Press(s.code); break;
      case Step::type: Type(s.text); break;
      case Step::cell: PressCell(s.column, s.row); break;
      case Step::leave: Window_Activate(other); break;
      }
    }
    EXPECT_EQ(Text(value), c.value);
    EXPECT_EQ(Open(), c.open);
    if (!c.open) {
      /* The box shows what it holds, and the form heard of every date it stored, the last the held one. */
      EXPECT_EQ(Shown(), Printed(value));
      if (strcmp(c.value, Text(c.start).c_str())) {
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.back(), c.value);
      }
    }
    for (const std::string & s : stored) EXPECT_TRUE(s == c.value || s == "none" || s.size() > 4) << s;
    if (Open()) Press(KeyCode::escape);
    Window::Destroy(other, 0);
    Window::Destroy(box, 0);
    eInstance_DecRef(box);
    box = nullptr;
    stored.clear();
  }
}

TEST_F(DateDropBoxTest, PicksWriteTheTextAndTheSelectedDayClosesTheCalendar) {
  MakeBox({2019, zovra::sys::march, 14});
  Press(KeyCode::f2);
  ASSERT_TRUE(Open());
  PressCell(6, 3); /* Saturday 16 March */
  EXPECT_EQ(Text(Highlighted()), "2019-3-16");
  EXPECT_EQ(Shown(), Printed({2019, zovra::sys::march, 16}));
  EXPECT_EQ(Text(value), "2019-3-14");
  EXPECT_TRUE(stored.empty());
  Press(KeyCode::up);
  EXPECT_EQ(Shown(), Printed({2019, zovra::sys::march, 9}));
  /* A release on a grey day of April shows April and writes that day. */
  PressCell(6, 6, false);
  Modifiers mods = 0;
  const Point at = Window::Of(CalendarControl::Of(Calendar())->daysGrid)->absPosition;
  Window::MouseMessage(Calendar(), Window::OnLeftButtonUp, at.x + 12 + 24 * 6, at.y + 25 + 20 * 6 + 7, &mods, false,
                       true);
  EXPECT_EQ(Text(Highlighted()), "2019-4-6");
  EXPECT_EQ(CalendarControl::Of(Calendar())->shownMonth, zovra::sys::april);
  EXPECT_EQ(Shown(), Printed({2019, zovra::sys::april, 6}));
  EXPECT_TRUE(Open());
  /* 6 April sits in row 1, column 6 of April 2019's grid (which starts on 24 March). */
  PressCell(6, 1);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Text(value), "2019-4-6");
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), "2019-4-6");
  EXPECT_EQ(Shown(), Printed(value));
}

TEST_F(DateDropBoxTest, AClickElsewhereClosesTheCalendarAndKeepsTheDate) {
  MakeBox({2020, zovra::sys::january, 5});
  Press(KeyCode::f2);
  Press(KeyCode::right);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Shown(), Printed({2020, zovra::sys::january, 6}));
  /* The first activation elsewhere only closes the calendar; the box shows its date again. */
  Window_Activate(other);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Text(value), "2020-1-5");
  EXPECT_EQ(Shown(), Printed(value));
  EXPECT_TRUE(stored.empty());
  EXPECT_FALSE(Window::active.Get(other));
  /* The next one moves the focus. */
  Window_Activate(other);
  EXPECT_TRUE(Window::active.Get(other));
  EXPECT_EQ(Text(value), "2020-1-5");
}

/* The study date's hot key opens the calendar with the focus: a typed date and Tab close it, store
   the date and move on, so what is typed next goes to the next field, not into the date. */
TEST_F(DateDropBoxTest, TabInTheOpenCalendarStoresTheTypedDateAndMovesOn) {
  MakeBox({2020, zovra::sys::january, 5});
  Press(KeyCode::f2);
  ASSERT_TRUE(Open());
  Type("7/4/2021");
  Press(KeyCode::tab);
  EXPECT_FALSE(Open());
  EXPECT_EQ(Text(value), "2021-7-4");
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), "2021-7-4");
  EXPECT_TRUE(Window::active.Get(other));
  EXPECT_EQ(GuiApplication::Of(app)->interimWindow, nullptr);
  Type("42");
  EXPECT_EQ(Text(value), "2021-7-4");
  EXPECT_EQ(Shown(), Printed(value));
}

TEST_F(DateDropBoxTest, ADateEditorFreesEveryBlock) {
  MakeBox({2020, zovra::sys::january, 5});
  Press(KeyCode::f2);
  Press(KeyCode::escape);
  Window_Activate(other);
  Focus();
  const int before = LivePooledBlocks();
  Press(KeyCode::f2);
  Press(KeyCode::right);
  Press(KeyCode::enter);
  Type("7/4/2021");
  Press(KeyCode::enter);
  Window::Destroy(box, 0);
  eInstance_DecRef(box);
  box = nullptr;
  MakeBox({2020, zovra::sys::january, 5});
  Window::Destroy(other, 0);
  Window::Destroy(box, 0);
  eInstance_DecRef(box);
  box = nullptr;
  EXPECT_LE(LivePooledBlocks(), before);
}

/* Texts typed into the box among Enter, Escape, openings, arrows, picks and focus changes: the
   date held is always the one before or a date the calendar shows (or none). */
TEST_F(DateDropBoxTest, FuzzTypedTextsEnterEscapeAndPicks) {
  const std::vector<std::string> corpus = {"7/4/2021",  "2021-07-04", "March 8, 2024", "8 March 2024", "today",
                                           "yesterday", "1/2/20",     "29/2/2019",     "2/29/2020",    ""};
  const std::vector<std::string> pieces = {"1",        "2",  "12",         "31", "2020",  "99999", "0",        "/",
                                           "-",        ".",  ", ",         " ",  "March", "feb",   "tomorrow", "now",
                                           "\xC3\xA9", "\t", "1234567890", "-5", "9999",  "10000", "Dec"};
  MakeBox({});
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    for (int step = 0; step < 16; step++) {
      const Date before = value;
      switch (rng.Below(9)) {
      case 0:
      case 1: Type(fuzz::TextInput(rng, corpus, pieces, 40)); break;
      case 2: Press(KeyCode::enter); break;
      case 3: Press(KeyCode::escape); break;
      case 4: Press(KeyCode::f2); break;
      case 5: {
        const uint32 arrows[] = {KeyCode::up, KeyCode::down, KeyCode::left, KeyCode::right};
        Press(arrows[rng.Below(4)]);
        break;
      }
      case 6:
        if (Open()) PressCell((int)rng.Below(7), (int)rng.Below(7), !rng.OneIn(4));
        break;
      case 7:
        if (rng.OneIn(2))
          SelectAll();
        else
          Press(KeyCode::backSpace);
        break;
      case 8:
        Window_Activate(other);
        if (Edit()) Focus();
        break;
      }
      const bool unchanged = value.year == before.year && value.month == before.month && value.day == before.day;
      const bool none = !value.year && !(int)value.month && !value.day;
      const bool valid = value.year >= 1 && value.year <= 9999 && value.month >= 0 && value.month <= 11 &&
                         value.day >= 1 && value.day <= zovra::sys::DaysInMonth(value.year, value.month);
      ASSERT_TRUE(unchanged || none || valid) << Text(value);
      ASSERT_NE(Editor(), nullptr);
    }
  });
}

}  // namespace
