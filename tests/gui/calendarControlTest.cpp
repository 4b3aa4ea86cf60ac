/* The calendar on live windows: the grid's first cell of every month against Python's calendar,
   arrow keys across month and year ends and 29 February, picks by press, release and drag, the
   month buttons with their wrap, two-digit years against a fixed today, the grid's drawing (band,
   weekend columns, lines, the selected box, numbers and initials through the display's log), a
   fuzz of texts typed into the year box, and a calendar that leaves no block behind. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/calendarControl.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/memory/memory.h"
#include "tests/common/fuzz.h"
#include "tests/gui/calendarFirstCells.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/object/registryFixture.h"
#include "tests/system/fixedClock.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::sys::Date;
using zovra::sys::Month;

namespace {

// Each notice the calendar sends, in order, as Changed writes it; SetUp and TearDown empty it, and
// tests empty it again before the steps whose notices they check.
std::vector<std::string> notices;
// Handler set as each calendar's NotifyChanged: it records the calendar's date at the moment of
// the notice as year-month-day, month counted from 1, and adds " close" when `close` is set, e.g.
// a press on the already selected 14 March 2019 gives "2019-3-14 close". It always returns true.
bool Changed(Instance *, Instance * calendar, bool close) {
  const Date d = CalendarControl::Of(calendar)->dateValue;
  notices.push_back(std::to_string(d.year) + "-" + std::to_string((int)d.month + 1) + "-" + std::to_string(d.day) +
                    (close ? " close" : ""));
  return true;
}

// Month values count from 0, so march prints as 3; this is the same form Changed writes, so dates
// and notices compare as plain strings.
std::string Text(const Date & d) {
  return std::to_string(d.year) + "-" + std::to_string((int)d.month + 1) + "-" + std::to_string(d.day);
}

class CalendarTest : public PaintFixture {
 protected:
  // PaintFixture comes up first, then the calendar module's instances, so both exist before any
  // calendar is built on the 300 x 260 root.
  void SetUp() override {
    PaintFixture::SetUp();
    CreateCalendarControlModuleInstances();
    notices.clear();
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 300, 260, testDisplayName);
  }
  // Reverse of SetUp: the root goes before the module instances its calendars were built with, and
  // the fixture goes last.
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    DestroyCalendarControlModuleInstances();
    notices.clear();
    PaintFixture::TearDown();
  }
  /* A created calendar at (10, 10) of the root showing `date`, its grid active. */
  Instance * Calendar(Date date) {
    // The date and the shown month and year are set on the instance before Create; an empty Date
    // is replaced by today on creation, as AnEmptyDateOpensOnTodaysMonth checks. The grid is
    // activated last because keys reach the calendar only through an active grid.
    Instance * c = CalendarControl::New();
    Window::parent.Set(c, root);
    Window::master.Set(c, root);
    Window::position.Set(c, {10, 10});
    CalendarControl::Of(c)->dateValue = date;
    CalendarControl::Of(c)->shownMonth = date.month;
    CalendarControl::Of(c)->shownYear = date.year;
    CalendarControl::NotifyChanged.SetOn(c, Changed);
    EXPECT_TRUE(Window::Create(c));
    Window_Activate(Grid(c));
    return c;
  }
  static Instance * Grid(Instance * c) { return CalendarControl::Of(c)->daysGrid; }
  // The month on screen as year-month, month counted from 1, e.g. "2019-12".
  static std::string Shown(Instance * c) {
    auto * d = CalendarControl::Of(c);
    return std::to_string(d->shownYear) + "-" + std::to_string((int)d->shownMonth + 1);
  }
  /* A cell's centre in the grid's client coordinates. */
  static int CellX(int column) { return 12 + 24 * column; }
  // Columns are 24 wide, so column 4 centres at 12 + 96 = 108. Rows begin at y 25 in 20-pixel
  // steps and y adds 7, so row 3 is probed at 25 + 60 + 7 = 92, inside the selected box drawn from
  // 85 to 100.
  static int CellY(int row) { return 25 + 20 * row + 7; }
  Instance * root = nullptr;
};

// Cell 0 always lies in the month before the one shown, so for January the expected year is the
// year before and the month December. The table gives that cell's day, one entry per month in
// order.
TEST(CalendarCells, FirstCellOfEveryMonthFrom1900To2100IsPythons) {
  int i = 0;
  for (int year = calendarFirstCellYear; year <= calendarLastCellYear; year++)
    for (int month = 0; month < 12; month++, i++) {
      const Date first = CalendarCellDate((Month)month, year, 0);
      const Date expected{month ? year : year - 1, (Month)(month ? month - 1 : 11), calendarFirstCells[i]};
      ASSERT_EQ(Text(first), Text(expected)) << year << "-" << month + 1;
      /* The cells run on one day each, the 1st in the second row's column of its weekday. */
      const Date firstOfMonth = CalendarCellDate((Month)month, year, 7 + zovra::sys::DayOfTheWeekOf(year, (Month)month, 1));
      ASSERT_EQ(Text(firstOfMonth), Text(Date{year, (Month)month, 1}));
    }
  // i counts the months checked; it must equal the table's size, so the loop and the table cover
  // the same months.
  EXPECT_EQ(i, (int)sizeof calendarFirstCells);
  // Worked numbers: 1 March 2019 is cell 12, so cell 0 is 12 days back, 17 February, and cell 48
  // is 36 days on, 6 April.
  EXPECT_EQ(Text(CalendarCellDate(zovra::sys::march, 2019, 0)), "2019-2-17");
  EXPECT_EQ(Text(CalendarCellDate(zovra::sys::march, 2019, 48)), "2019-4-6");
}

// Rows are typed value, today's year and expected year: 0 to 99 become a year near today (in 2019,
// 68 is 2068 and 69 is 1969), 100 and up stay as typed, and everything ends in 1..9999, the int
// extremes included.
TEST(CalendarCells, TwoDigitYearsTakeTheNearestCenturyAndStayWithinTheDatesYears) {
  struct Case {
    int typed, now, year;
  } cases[] = {
      {20, 2019, 2020}, {70, 2019, 1970}, {68, 2019, 2068}, {69, 2019, 1969}, {0, 2019, 2000},
      {99, 2051, 2099}, {0, 2051, 1900}, {2019, 2019, 2019}, {100, 2019, 100}, {5, 1, 5},
      {12000, 2019, 9999}, {-5, 2019, 1995}, {-3000, 2019, 1}, {2147483647, 2019, 9999},
      {-2147483647 - 1, 2019, 1}, {99, 9990, 9999},
  };
  for (const Case & c : cases) EXPECT_EQ(CalendarExpandYear(c.typed, c.now), c.year) << c.typed << " in " << c.now;
}

// Right and left move one day, up and down seven, across month and year ends and into 29 February
// of 2020 only; the last cases hold the date at 9999-12-31 and 1-1-1.
TEST_F(CalendarTest, ArrowKeysMoveAcrossMonthAndYearEnds) {
  using zovra::sys::december;
  using zovra::sys::february;
  using zovra::sys::january;
  using zovra::sys::march;
  struct Case {
    Date from;
    Month shownMonth;
    int shownYear;
    Key key;
    const char * date;
  } cases[] = {
      {{2019, december, 31}, december, 2019, KeyCode::right, "2020-1-1"},
      {{2020, march, 3}, march, 2020, KeyCode::up, "2020-2-25"},
      {{2020, january, 1}, january, 2020, KeyCode::left, "2019-12-31"},
      {{2019, february, 26}, february, 2019, KeyCode::down, "2019-3-5"},
      {{2020, february, 28}, february, 2020, KeyCode::right, "2020-2-29"},
      {{2020, february, 29}, february, 2020, KeyCode::right, "2020-3-1"},
      {{2019, february, 28}, february, 2019, KeyCode::right, "2019-3-1"},
      {{2019, december, 28}, december, 2019, KeyCode::down, "2020-1-4"},
      {{2020, january, 3}, january, 2020, KeyCode::up, "2019-12-27"},
      /* Another month shown: the 1st of it, whatever the arrow. */
      {{2020, january, 15}, march, 2021, KeyCode::left, "2021-3-1"},
      /* With a modifier nothing moves, but the notice goes. */
      {{2020, january, 15}, january, 2020, KeyCode::right | KeyModifier::ctrl, "2020-1-15"},
      /* The last day the calendar shows stays. */
      {{9999, december, 31}, december, 9999, KeyCode::right, "9999-12-31"},
      {{1, january, 1}, january, 1, KeyCode::up, "1-1-1"},
  };
  // Each case builds a new calendar and then overrides the shown month to stage its screen.
  // OnKeyHit returns false for a key it takes; afterwards the shown month must follow the new date
  // and exactly one notice, without close, must have been sent.
  for (const Case & c : cases) {
    SCOPED_TRACE(Text(c.from) + " key " + std::to_string(c.key));
    Instance * cal = Calendar(c.from);
    CalendarControl::Of(cal)->shownMonth = c.shownMonth;
    CalendarControl::Of(cal)->shownYear = c.shownYear;
    notices.clear();
    EXPECT_FALSE(Window::OnKeyHit(cal, c.key, 0));
    EXPECT_EQ(Text(CalendarControl::Of(cal)->dateValue), c.date);
    const Date now = CalendarControl::Of(cal)->dateValue;
    EXPECT_EQ(Shown(cal), std::to_string(now.year) + "-" + std::to_string((int)now.month + 1));
    EXPECT_EQ(notices, (std::vector<std::string>{c.date}));
    Window::Destroy(cal, 0);
  }
}

// A key sent to the root reaches the calendar because its grid is active; a key that is not an
// arrow comes back true, not handled.
TEST_F(CalendarTest, KeysReachTheCalendarOnlyThroughItsActiveGrid) {
  Instance * cal = Calendar({2019, zovra::sys::december, 31});
  /* Routed from the root as the interface driver sends it. */
  Window::KeyMessage(root, Window::OnKeyHit, KeyCode::right, 0);
  EXPECT_EQ(notices, (std::vector<std::string>{"2020-1-1"}));
  EXPECT_TRUE(Window::OnKeyHit(cal, KeyCode::pageUp + 1000, 0)); /* not an arrow: not handled */
  Window_Activate(CalendarControl::Of(cal)->yearBox);
  notices.clear();
  // With the year box active instead, an arrow is still swallowed but neither moves the date nor
  // sends a notice.
  EXPECT_FALSE(Window::OnKeyHit(cal, KeyCode::left, 0)); /* swallowed */
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(Text(CalendarControl::Of(cal)->dateValue), "2020-1-1");
}

// 14 March is cell 12 + 13 = 25, row 3 column 4; cell 48, row 6 column 6, is 6 April.
TEST_F(CalendarTest, PicksByPressReleaseAndDrag) {
  /* March 2019: the grid starts on Sunday 17 February; 14 March is row 3, column 4. */
  Instance * cal = Calendar({2019, zovra::sys::march, 14});
  Instance * grid = Grid(cal);
  struct Step {
    const char * what;
    int kind; /* 0 press, 1 release, 2 move with the left button, 3 the same as a side effect */
    int column, row;
    const char * notice; /* null: nothing picked */
    const char * shown;
  } steps[] = {
      {"press on the selected date closes", 0, 4, 3, "2019-3-14 close", "2019-3"},
      {"press on another date", 0, 5, 3, "2019-3-15", "2019-3"},
      {"press on a grey day of February: nothing", 0, 0, 0, nullptr, "2019-3"},
      {"drag onto the 16th", 2, 6, 3, "2019-3-16", "2019-3"},
      {"a side-effect move picks nothing", 3, 0, 4, nullptr, "2019-3"},
      {"release on the 16th: no close", 1, 6, 3, "2019-3-16", "2019-3"},
      {"release on a grey day of April shows April", 1, 6, 6, "2019-4-6", "2019-4"},
  };
  // Steps share one calendar and run in order, so each starts where the last left off: after the
  // drag has selected the 16th, a release on it still sends no close, where a press on the
  // selected day does.
  for (const Step & s : steps) {
    SCOPED_TRACE(s.what);
    notices.clear();
    const int x = CellX(s.column), y = CellY(s.row);
    switch (s.kind) {
    // A press or move carries the left button in its flags; a release passes none.
    case 0: Window::OnLeftButtonDown(grid, x, y, ModifierFlag::left); break;
    case 1: Window::OnLeftButtonUp(grid, x, y, 0); break;
    case 2: Window::OnMouseMove(grid, x, y, ModifierFlag::left); break;
    default: Window::OnMouseMove(grid, x, y, ModifierFlag::left | ModifierFlag::isSideEffect);
    }
    EXPECT_EQ(notices, s.notice ? std::vector<std::string>{s.notice} : std::vector<std::string>{});
    EXPECT_EQ(Shown(cal), s.shown);
  }
  /* Between cells and beyond the grid nothing is hit. */
  notices.clear();
  // Three releases that must miss: x 23 at the right end of column 0's stride, y 24 one pixel
  // above where rows begin at 25, and y 161, 16 pixels into row 6.
  Window::OnLeftButtonUp(grid, 23, CellY(2), 0);
  Window::OnLeftButtonUp(grid, CellX(2), 24, 0);
  Window::OnLeftButtonUp(grid, CellX(2), 25 + 20 * 6 + 16, 0);
  EXPECT_TRUE(notices.empty());
}

TEST_F(CalendarTest, MonthButtonsStepTheShownMonthWithWrap) {
  Instance * cal = Calendar({2020, zovra::sys::january, 15});
  // Each click delivers the button's NotifyClicked with the calendar as target.
  auto click = [&](Instance * button) {
    Button::NotifyClicked.Through(button, cal, button, 0, 0, 0u);
  };
  auto * d = CalendarControl::Of(cal);
  click(d->prevButton);
  EXPECT_EQ(Shown(cal), "2019-12");
  click(d->nextButton);
  click(d->nextButton);
  EXPECT_EQ(Shown(cal), "2020-2");
  // February 2020 plus 11 months is January 2021; the selected date and the notices stay untouched
  // and the grid stays active, since only the shown month moves.
  for (int i = 0; i < 11; i++) click(d->nextButton);
  EXPECT_EQ(Shown(cal), "2021-1");
  EXPECT_EQ(Text(d->dateValue), "2020-1-15");
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(Window::active.Get(Grid(cal)));
  // At the first and last months the buttons leave the shown month as it is instead of wrapping
  // beyond years 1 and 9999.
  d->shownYear = 1;
  d->shownMonth = zovra::sys::january;
  click(d->prevButton);
  EXPECT_EQ(Shown(cal), "1-1");
  d->shownYear = 9999;
  d->shownMonth = zovra::sys::december;
  click(d->nextButton);
  EXPECT_EQ(Shown(cal), "9999-12");
  /* The hot keys are the page keys. */
  EXPECT_EQ(Window::hotKey.Get(d->prevButton), (uint32)KeyCode::pageUp);
  EXPECT_EQ(Window::hotKey.Get(d->nextButton), (uint32)KeyCode::pageDown);
}

/* A year typed into the year box, as its edit box takes it, then Enter. */
void TypeYear(Instance * cal, const std::string & text) {
  // The editor's whole text is selected and deleted so the typed text replaces it, then Enter sent
  // to the data box takes the value in.
  Instance * box = CalendarControl::Of(cal)->yearBox;
  Instance * editor = DataBox::Of(box)->editor;
  ASSERT_NE(editor, nullptr);
  EditBox_SelectAll(editor);
  EditBox_DeleteSelection(editor);
  EditBox_PutS(editor, text.c_str());
  Window::OnKeyDown(box, KeyCode::enter, '\r');
}

// With today fixed in 2019, "20" gives 2020, "70" 1970, "1492" stays, "12000" stops at 9999 and
// "-7" gives 1993; only the shown year changes, the date stays 10 June and the grid is active
// again.
TEST_F(CalendarTest, TwoDigitYearsTypedInTheYearBox) {
  FixedClock clock(2019, zovra::sys::june, 10);
  Instance * cal = Calendar({2019, zovra::sys::june, 10});
  struct Case {
    const char * typed;
    int year;
  } cases[] = {{"20", 2020}, {"70", 1970}, {"1492", 1492}, {"12000", 9999}, {"-7", 1993}};
  for (const Case & c : cases) {
    TypeYear(cal, c.typed);
    EXPECT_EQ(CalendarControl::Of(cal)->shownYear, c.year) << c.typed;
  }
  EXPECT_TRUE(Window::active.Get(Grid(cal)));
  EXPECT_EQ(Text(CalendarControl::Of(cal)->dateValue), "2019-6-10");
}

// An empty Date is replaced by the fixed today, and that month is shown.
TEST_F(CalendarTest, AnEmptyDateOpensOnTodaysMonth) {
  FixedClock clock(2019, zovra::sys::march, 14);
  Instance * cal = Calendar({});
  EXPECT_EQ(Text(CalendarControl::Of(cal)->dateValue), "2019-3-14");
  EXPECT_EQ(Shown(cal), "2019-3");
}

/* The month is chosen from a drop box without its button, its name on the right; the year box
   does not scroll its text. */
TEST_F(CalendarTest, TheMonthAndYearEditorsAreSetUp) {
  Instance * cal = Calendar({2019, zovra::sys::march, 14});
  Instance * month = DataBox::Of(CalendarControl::Of(cal)->monthBox)->editor;
  ASSERT_TRUE(month && eClass_IsDerived(month->_class, DropBox::_class));
  EXPECT_FALSE(DropBox::showButton.Get(month));
  EXPECT_EQ(DropBox::alignment.Get(month), zovra::gfx::Alignment::right);
  Instance * year = DataBox::Of(CalendarControl::Of(cal)->yearBox)->editor;
  ASSERT_TRUE(year && eClass_IsDerived(year->_class, EditBox::_class));
  EXPECT_FALSE(EditBox::textHorzScroll.Get(year));
}

// 14 March 2019 is row 3, column 4; 1 March is row 1, column 5.
TEST_F(CalendarTest, GridDrawsItsBandWeekendsLinesAndTheSelectedDay) {
  /* 14 March 2019: row 3, column 4; 1 March is row 1, column 5. */
  Instance * cal = Calendar({2019, zovra::sys::march, 14});
  FullRepaint(root);
  const std::vector<uint> pixels = GrabbedPixels(root);
  const int width = 300;
  // The grid lies 30 pixels below the calendar's top, which is at (10, 10) of the root.
  const int gx = 10, gy = 10 + 30; /* the grid's origin in the root */
  // Pixels run row by row, 300 to a row as the root is wide; the top byte is masked off before
  // comparing.
  auto at = [&](int x, int y) { return pixels[(size_t)(gy + y) * width + gx + x] & 0xFFFFFF; };
  // The grid is 7 x 24 = 168 wide, so x or y 167 is its last pixel, painted in the band's colour;
  // Sunday and Saturday columns are grey, other days white.
  struct Probe {
    const char * what;
    int x, y;
    uint colour;
  } probes[] = {
      {"band", 100, 10, 0xC3D9FF},          {"line under the band", 80, 20, 0xD3D3D3},
      {"left line", 0, 100, 0xD3D3D3},      {"Sunday column", 10, 150, 0xEEEEEE},
      {"Sunday's right edge", 24, 150, 0xEEEEEE}, {"Monday", 25, 150, 0xFFFFFF},
      {"Saturday column", 150, 150, 0xEEEEEE}, {"right edge", 167, 100, 0xC3D9FF},
      {"bottom edge", 80, 167, 0xC3D9FF},     {"selected box top left", CellX(4) - 10, 25 + 60, 0x000080},
      {"selected box bottom right", CellX(4) + 10, 25 + 60 + 15, 0x000080},
      {"past the box", CellX(4) + 11, 25 + 60 + 7, 0xFFFFFF},
  };
  for (const Probe & p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.what;

  /* Texts: the seven initials in black on the band, then the 49 numbers centred on their cells
     (the test display measures 7 pixels a byte). */
  std::vector<TextCall> texts;
  // Only texts at or below the grid's top and within its 168-pixel width are kept, which drops the
  // root's caption and anything left of or above the grid; they stay in drawing order, 7 initials,
  // then 49 numbers by cell.
  for (const TextCall & t : TestDisplayCalls().texts)
    if (t.displayY >= gy && t.displayX >= gx && t.displayX < gx + 168) texts.push_back(t);
  ASSERT_EQ(texts.size(), 7u + 49u);
  const char * initials[] = {"S", "M", "T", "W", "T", "F", "S"};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(texts[i].text, initials[i]);
    // Each initial is centred on its column: 12 + 24i less half a 7-pixel glyph, 3 by integer
    // division.
    EXPECT_EQ(texts[i].displayX, gx + 12 + 24 * i - 3);
    EXPECT_EQ(texts[i].displayY, gy);
    EXPECT_EQ(texts[i].foreground & 0xFFFFFF, 0u);
  }
  for (int index = 0; index < 49; index++) {
    const TextCall & t = texts[7 + index];
    const Date cell = CalendarCellDate(zovra::sys::march, 2019, index);
    const std::string number = std::to_string(cell.day);
    SCOPED_TRACE(Text(cell));
    EXPECT_EQ(t.text, number);
    // 7 * size is divided by 2 after multiplying: "17" gives 14 / 2 = 7, so column 0 writes at 12
    // - 7 = 5, and "6" gives 3.
    EXPECT_EQ(t.displayX, gx + 12 + 24 * (index % 7) - 7 * (int)number.size() / 2);
    EXPECT_EQ(t.displayY, gy + 25 + 20 * (index / 7));
    // White on the navy box of the selected day, black for other March days, grey for February's
    // and April's.
    const uint expected = cell.day == 14 && cell.month == zovra::sys::march ? 0xFFFFFF
                          : cell.month == zovra::sys::march                 ? 0x000000
                                                                            : 0x808080;
    EXPECT_EQ(t.foreground & 0xFFFFFF, expected);
  }
  (void)cal;
}

TEST_F(CalendarTest, TextsTypedIntoTheYearBoxKeepTheCalendarValid) {
  FixedClock clock(2019, zovra::sys::june, 10);
  Instance * cal = Calendar({2019, zovra::sys::june, 10});
  // Bytes are drawn one at a time, so the two bytes of the accented letter can turn up alone;
  // sizeof - 1 leaves out the closing zero, and a text holds up to 13 bytes.
  const char alphabet[] = "0123456789-+ x\t\xC3\xA9";
  fuzz::Run(200, [&](fuzz::Rng & rng, uint64_t) {
    std::string text;
    for (size_t n = rng.Below(14); n; n--) text += alphabet[rng.Below(sizeof alphabet - 1)];
    TypeYear(cal, text);
    auto * d = CalendarControl::Of(cal);
    ASSERT_GE(d->shownYear, calendarFirstYear) << text;
    ASSERT_LE(d->shownYear, calendarLastYear) << text;
    const Key arrows[] = {KeyCode::up, KeyCode::down, KeyCode::left, KeyCode::right};
    // The grid is activated before the arrows so they move the date; after up to three of them the
    // date must still be a real day within the calendar's years.
    Window_Activate(Grid(cal));
    for (size_t n = rng.Below(4); n; n--) Window::OnKeyHit(cal, arrows[rng.Below(4)], 0);
    const Date v = d->dateValue;
    ASSERT_GE(v.year, calendarFirstYear);
    ASSERT_LE(v.year, calendarLastYear);
    ASSERT_GE(v.day, 1);
    ASSERT_LE(v.day, zovra::sys::DaysInMonth(v.year, v.month));
  });
}

// A first calendar is built, painted and destroyed before counting, so blocks the pool keeps after
// a first use are already in the baseline; the second also takes a press on 5 March (cell 16) and
// must leave the count where it was.
TEST_F(CalendarTest, ACalendarFreesEveryBlock) {
  Instance * warm = Calendar({2019, zovra::sys::march, 14});
  FullRepaint(root);
  Window::Destroy(warm, 0);
  RepaintRoot(root);
  const int before = LivePooledBlocks();
  Instance * cal = Calendar({2019, zovra::sys::march, 14});
  FullRepaint(root);
  Window::OnLeftButtonDown(Grid(cal), CellX(2), CellY(2), ModifierFlag::left);
  Window::Destroy(cal, 0);
  RepaintRoot(root);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
