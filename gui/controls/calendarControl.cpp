/* CalendarControl: its header controls, the grid's drawing and picking, the arrow keys, the
 * month buttons, the two-digit years and the weekday initials it shares as a module instance.
 *
 * The month and year boxes edit `shownMonth` and `shownYear` in place. Years stay within the
 * ones a date prints and reads back (1-9999): a typed year is held there and a step past either
 * end does nothing, so no month or year arithmetic here can overflow.
 */
#include "gui/controls/calendarControl.h"

#include <algorithm>

#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/repButton.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "object/containers/array.h"
#include "object/memory/memory.h"
#include "object/registry/heldReference.h"
#include "object/text/stringUtilities.h"
#include "system/dateTime.h"

namespace zovra::gui::controls {

using zovra::sys::Date;
using zovra::sys::Month;

namespace {

constexpr uint32 headerColor = 0x000080;
constexpr uint32 controlBackground = 0xC3D9FF;
constexpr uint32 weekendColor = 0xEEEEEE;
constexpr uint32 lineColor = 0xD3D3D3;
constexpr uint32 otherMonthColor = 0x808080;
// Cells are 24 by 20 pixels. Day numbers start 25 pixels down the grid window, below the weekday
// row in rows 0-19, and the grid window itself starts 30 pixels down the control.
constexpr int cellWidth = 24, cellHeight = 20, firstCellTop = 25, gridTop = 30;

// The weekday initials shared by every calendar, built by CreateCalendarControlModuleInstances and
// freed by DestroyCalendarControlModuleInstances; this is null outside that span.
Instance * weekDayInitials;

// Sets *text to the initial of `day`, or to null when the array is missing or shorter than that.
// Returns the array itself.
Instance * WeekDayInitial(int day, const char ** text) {
  *text = nullptr;
  Instance * initials = weekDayInitials;
  if (initials && day < zovra::com::Array_GetCount(initials)) {
    auto * d = zovra::com::Array::Of(initials);
    *text = reinterpret_cast<char **>(d->array)[day];
  }
  return initials;
}

CalendarControl::Data * C(Instance * self) { return CalendarControl::Of(self); }

// The control and its grid are updated separately, and each is skipped once destroyed, because the
// grid is a child window with its own redraw.
void Redraw(Instance * self) {
  if (!Destroyed(self)) Window_Update(self, nullptr);
  if (!Destroyed(C(self)->daysGrid)) Window_Update(C(self)->daysGrid, nullptr);
}

void RefreshBox(Instance * box) {
  if (!Destroyed(box)) DataBox_Refresh(box);
}

void ActivateGrid(Instance * self) {
  Instance * grid = C(self)->daysGrid;
  if (Live(grid)) Window_Activate(grid);
}

void Notify(Instance * self, bool close) { NotifyMaster(CalendarControl::NotifyChanged, self, close); }

int ClampYear(int year) { return std::clamp(year, calendarFirstYear, calendarLastYear); }

/* The shown month and year as the grid uses them: a caller may have set anything. */
void Shown(Instance * self, Month * month, int * year) {
  // Out-of-range values are clamped rather than rejected: shownMonth 14 shows December, and a
  // shownYear below the range shows calendarFirstYear.
  const int m = (int)C(self)->shownMonth;
  *month = (Month)std::clamp(m, 0, 11);
  *year = ClampYear(C(self)->shownYear);
}

bool SameDate(const Date & a, const Date & b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

/* A date moved by `days` (at most a month's length either way), wrapping into the neighbouring
   months and years; false when that would leave the calendar's years. */
bool MoveDate(Date & date, int days) {
  // Crosses at most one month end, which is why `days` is limited to a month's length. For
  // example, 31 January plus 7 gives day 38, past 31, so 7 February. 3 March minus 7 gives day -4,
  // which becomes February and -4 + 28 = 24 in a 28-day year.
  int year = date.year, month = (int)date.month, day = date.day + days;
  if (day > zovra::sys::DaysInMonth(year, (Month)month)) {
    day -= zovra::sys::DaysInMonth(year, (Month)month);
    if (++month > 11) {
      month = 0;
      year++;
    }
  } else if (day <= 0) {
    if (--month < 0) {
      month = 11;
      year--;
    }
    day += zovra::sys::DaysInMonth(year, (Month)month);
  }
  // Past the first or last year, `date` is left as it was, so stepping back from 1 January of the
  // first year does nothing.
  if (year < calendarFirstYear || year > calendarLastYear) return false;
  date = Date{year, (Month)month, day};
  return true;
}

/* ---- The grid ---- */

void Grid_OnRedraw(Instance * grid, Instance * surface) {
  // Reads the master's date and view, so it does nothing unless the master is a CalendarControl.
  // It draws the weekday row, the shaded end columns, the edge lines and 49 numbers, 7 rows of 7,
  // starting at CalendarCellDate's first cell.
  if (!surface) return;
  Instance * self = Window::Of(grid)->master;
  if (!self || !CalendarControl::_class || !eClass_IsDerived(self->_class, CalendarControl::_class)) return;
  const int width = Window::Of(grid)->clientSize.w, height = Window::Of(grid)->clientSize.h;
  const uint32 background = Window::background.Get(self) & 0xFFFFFF;
  auto fill = [&](uint32 rgb) { zovra::gfx::Surface_SetBackground(surface, 0xFF000000u | rgb); };
  auto pen = [&](uint32 rgb) { zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | rgb); };

  fill(background);
  zovra::gfx::Surface_Area(surface, 0, 0, width - 1, 19);
  pen(0x000000);
  for (int i = 0; i < 7; i++) {
    const char * initial = nullptr;
    WeekDayInitial(i, &initial);
    if (initial) zovra::gfx::Surface_CenterTextf(surface, 12 + cellWidth * i, 0, "%s", initial);
  }

  // Columns 0 and 6 (x 0-24 and 144-168) are shaded below the header row.
  fill(weekendColor);
  zovra::gfx::Surface_Area(surface, 0, 20, 24, height - 1);
  zovra::gfx::Surface_Area(surface, 144, 20, 168, height - 1);

  pen(lineColor);
  zovra::gfx::Surface_HLine(surface, 0, width - 1, 20);
  zovra::gfx::Surface_VLine(surface, 20, height - 1, 0);
  // The right and bottom edges are drawn in the control's background colour.
  pen(background);
  zovra::gfx::Surface_VLine(surface, 20, height - 1, width - 1);
  zovra::gfx::Surface_HLine(surface, 0, width - 1, height - 1);

  Month month;
  int year;
  Shown(self, &month, &year);
  const Date selected = C(self)->dateValue;
  // The fill is set once because only the selected cell's box is filled; the pen is chosen per
  // cell.
  fill(headerColor);
  for (int index = 0; index < 49; index++) {
    const Date cell = CalendarCellDate(month, year, index);
    const int x = 12 + cellWidth * (index % 7), y = firstCellTop + cellHeight * (index / 7);
    const bool inMonth = cell.month == month && cell.year == year;
    // The selected date gets a 21 by 16 box behind its number; its text is drawn differently
    // depending on whether it lies in the shown month.
    if (SameDate(cell, selected)) {
      zovra::gfx::Surface_Area(surface, x - 10, y, x + 10, y + 15);
      pen(inMonth ? 0xFFFFFF : otherMonthColor);
    } else {
      pen(inMonth ? 0x000000 : otherMonthColor);
    }
    zovra::gfx::Surface_CenterTextf(surface, x, y, "%d", cell.day);
  }
}

/* The cell under (x, y), or -1. */
int CellAt(int x, int y) {
  // Row r covers y from 25 + 20r to 40 + 20r, and column c covers x from 2 + 24c to 22 + 24c; the
  // gaps between them return -1. For example, (50, 47) is row 1 and column 2, which is index 9.
  for (int row = 0; row < 7; row++) {
    if (y < firstCellTop + cellHeight * row || y > 40 + cellHeight * row) continue;
    for (int column = 0; column < 7; column++)
      if (x >= 2 + cellWidth * column && x <= 22 + cellWidth * column) return row * 7 + column;
  }
  return -1;
}

// A press or drag takes only days of the shown month, while a release takes any cell, so releasing
// on a neighbouring month's day moves the view there. `close` is true when a press lands on the
// date already selected.
void PickDay(Instance * grid, int x, int y, bool release) {
  Instance * self = Window::Of(grid)->master;
  if (!self) return;
  const int index = CellAt(x, y);
  if (index < 0) return;
  Month month;
  int year;
  Shown(self, &month, &year);
  const Date cell = CalendarCellDate(month, year, index);
  if (!release && (cell.month != month || cell.year != year)) return;
  // Next to January of the first year or December of the last, edge cells fall in a year outside
  // the range and are ignored.
  if (cell.year < calendarFirstYear || cell.year > calendarLastYear) return;
  HeldInstance held(self);
  auto * d = C(self);
  const bool close = !release && SameDate(cell, d->dateValue);
  d->dateValue = cell;
  d->shownMonth = cell.month;
  d->shownYear = cell.year;
  Redraw(self);
  // The boxes edit shownMonth and shownYear in place, so they are refreshed after those fields
  // change.
  RefreshBox(d->monthBox);
  RefreshBox(d->yearBox);
  Notify(self, close);
}

bool Grid_OnLeftButtonDown(Instance * grid, int x, int y, uint32) {
  PickDay(grid, x, y, false);
  return true;
}
bool Grid_OnLeftButtonUp(Instance * grid, int x, int y, uint32) {
  PickDay(grid, x, y, true);
  return true;
}
bool Grid_OnMouseMove(Instance * grid, int x, int y, uint32 mods) {
  // Moving with the left button held picks a day just as a press does; moves flagged isSideEffect
  // are ignored.
  if ((mods & ModifierFlag::left) && !(mods & ModifierFlag::isSideEffect)) PickDay(grid, x, y, false);
  return true;
}

/* ---- The header ---- */

void StepMonth(Instance * self, int step) {
  // Steps from the clamped view, so an out-of-range shownMonth is normalised first. A step back
  // from January of the first year, or forward from December of the last, does nothing. The focus
  // then returns to the grid.
  auto * d = C(self);
  Month month;
  int year;
  Shown(self, &month, &year);
  int m = (int)month + step;
  if (m < 0) {
    m = 11;
    year--;
  } else if (m > 11) {
    m = 0;
    year++;
  }
  if (year < calendarFirstYear || year > calendarLastYear) return;
  const bool yearChanged = year != d->shownYear;
  d->shownMonth = (Month)m;
  d->shownYear = year;
  if (yearChanged) RefreshBox(d->yearBox);
  RefreshBox(d->monthBox);
  Redraw(self);
  ActivateGrid(self);
}

bool PrevClicked(Instance * self, Instance *, int, int, uint32) {
  StepMonth(self, -1);
  return true;
}
bool NextClicked(Instance * self, Instance *, int, int, uint32) {
  StepMonth(self, 1);
  return true;
}

// The month box has already written shownMonth, so only a redraw is needed; the grid takes the
// focus when `closingDropDown` is set.
bool MonthChanged(Instance * self, Instance *, bool closingDropDown) {
  Redraw(self);
  if (closingDropDown) ActivateGrid(self);
  return true;
}

bool YearChanged(Instance * self, Instance *, bool) {
  auto * d = C(self);
  zovra::sys::DateTime now{};
  now.GetLocalTime();
  // A typed year is expanded around the current local year and clamped, then written back so the
  // box shows the full year.
  d->shownYear = CalendarExpandYear(d->shownYear, now.year);
  RefreshBox(d->yearBox);
  Redraw(self);
  ActivateGrid(self);
  return true;
}

/* A text the year box could not read leaves its value 0: the year shown before stays. */
void KeepYear(Instance * box, int before) {
  Instance * self = Window::Of(box)->master;
  if (!self || Destroyed(self)) return;
  auto * d = C(self);
  if (d->shownYear >= calendarFirstYear && d->shownYear <= calendarLastYear) return;
  d->shownYear = before >= calendarFirstYear && before <= calendarLastYear ? before : ClampYear(d->shownYear);
  RefreshBox(box);
  Redraw(self);
}

// Returns 0 when the box has no master, and KeepYear treats 0 as out of range.
int YearOf(Instance * box) {
  Instance * self = Window::Of(box)->master;
  return self ? C(self)->shownYear : 0;
}

bool YearBox_OnKeyDown(Instance * box, uint32 key, uint32 ch) {
  HeldInstance held(box);
  // `before` is read before DataBox's own key handling runs, so KeepYear can restore it. When
  // DataBox has no handler, the key is accepted.
  const int before = YearOf(box);
  const auto body = Window::OnKeyDown.Of(DataBox::_class);
  const bool result = body ? body(box, key, ch) : true;
  KeepYear(box, before);
  return result;
}

/* The year box saves what was typed when it loses the focus, then goes on as a data box. */
bool YearBox_OnActivate(Instance * box, bool active, Instance * previous, bool * goOn, bool direct) {
  // DataBox's activation runs first. On losing the focus with an editor present, the typed text is
  // saved, or the box is refreshed from the data when saving fails, and then the year is repaired.
  HeldInstance held(box);
  if (const auto body = Window::OnActivate.Of(DataBox::_class)) body(box, active, previous, goOn, direct);
  if (!active && Live(box) && DataBox::Of(box)->editor) {
    const int before = YearOf(box);
    if (!DataBox_SaveData(box)) DataBox_Refresh(box);
    KeepYear(box, before);
  }
  return true;
}

/* ---- The control ---- */

bool CalendarControl_OnKeyHit(Instance * self, uint32 key, uint32) {
  // Keys other than arrows return true untouched, and arrows do nothing while the grid is
  // inactive. After a move the handler returns false.
  const Key code = KeyCodeOf(key);
  if (code != KeyCode::up && code != KeyCode::left && code != KeyCode::right && code != KeyCode::down) return true;
  auto * d = C(self);
  if (Destroyed(d->daysGrid) || !Window::active.Get(d->daysGrid)) return false;
  HeldInstance held(self);
  Month month;
  int year;
  Shown(self, &month, &year);
  Date date = d->dateValue;
  // A stored date that is invalid, or not in the shown month, becomes the 1st of the shown month
  // without moving. Only a valid date in view moves: left and right by 1, up and down by 7. Up
  // from 3 March in a 28-day year gives 24 February, which becomes the shown month.
  const bool valid = date.year >= calendarFirstYear && date.year <= calendarLastYear && date.month >= 0 &&
                     date.month <= 11 && date.day >= 1 && date.day <= zovra::sys::DaysInMonth(date.year, date.month);
  if (!valid || date.month != month || date.year != year) {
    date = Date{year, month, 1};
  } else if (!ModifiersOf(key)) {
    const int step = code == KeyCode::left ? -1 : code == KeyCode::right ? 1 : code == KeyCode::up ? -7 : 7;
    // An arrow with any modifier keeps the date as it is but still notifies and redraws.
    MoveDate(date, step);
  }
  d->dateValue = date;
  d->shownMonth = date.month;
  d->shownYear = date.year;
  Notify(self, false);
  RefreshBox(d->monthBox);
  RefreshBox(d->yearBox);
  Redraw(self);
  return false;
}

bool CalendarControl_OnCreate(Instance * self) {
  auto * d = C(self);
  // A date whose fields are all zero is replaced by today, with the year clamped, and the view
  // follows it. Any other date, even an invalid one, is kept.
  if (!d->dateValue.year && !(int)d->dateValue.month && !d->dateValue.day) {
    zovra::sys::DateTime now{};
    now.GetLocalTime();
    d->dateValue = Date{ClampYear(now.year), now.month, now.day};
    d->shownMonth = d->dateValue.month;
    d->shownYear = d->dateValue.year;
  }
  return true;
}

bool CalendarControl_OnPostCreate(Instance * self) {
  auto * d = C(self);
  /* The month's editor is the drop box an enumeration is edited with. */
  if (!Destroyed(d->monthBox))
    if (Instance * editor = DataBox::Of(d->monthBox)->editor)
      if (DropBox::_class && eClass_IsDerived(editor->_class, DropBox::_class)) {
        DropBox::showButton.Set(editor, false);
        DropBox::alignment.Set(editor, zovra::gfx::Alignment::right);
      }
  if (!Destroyed(d->yearBox))
    if (Instance * editor = DataBox::Of(d->yearBox)->editor)
      if (EditBox::_class && eClass_IsDerived(editor->_class, EditBox::_class))
        EditBox::textHorzScroll.Set(editor, false);
  // When the control is created active, the focus passes to the grid so the arrow keys work at
  // once.
  if (Window::active.Get(self)) ActivateGrid(self);
  return true;
}

// Fixes only the left and top offsets; the right and bottom stay zero-initialised.
Anchor At(int left, int top) {
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {left}};
  anchor.top = {AnchorValueType::offset, {top}};
  return anchor;
}

// Takes a reference on the child, which Destruct gives back. Parent and master are both the
// control, so the notifications installed below reach handlers that receive the control as `self`.
Instance * Child(Instance * self, Instance * child, Instance * font) {
  if (!child) return nullptr;
  eInstance_IncRef(child);
  Window::parent.Set(child, self);
  Window::master.Set(child, self);
  if (font) Window::font.Set(child, font);
  Window::foreground.Set(child, 0xFF000000u | headerColor);
  return child;
}

Instance * MonthButton(Instance * self, Instance * font, const char * text, uint32 hotKey,
                       bool (*clicked)(Instance *, Instance *, int, int, uint32)) {
  // A 16 by 16 RepButton with no bevel or offset and `inactive` set; its clicks run `clicked` on
  // the control.
  Instance * button = Child(self, RepButton::New(), font);
  if (!button) return nullptr;
  Window::size.Set(button, Size{16, 16});
  Button::bevel.Set(button, false);
  Window::inactive.Set(button, true);
  Button::offset.Set(button, false);
  Window::caption.Set(button, text);
  Window::hotKey.Set(button, hotKey);
  Button::NotifyClicked.SetOn(button, clicked);
  return button;
}

// A data box 20 pixels high at (x, 5). It edits `data`, which points into the control's own
// fields, as the type `typeName` found in the control's module.
Instance * HeaderBox(Instance * self, Instance * font, const char * typeName, void * data, int x, int width) {
  Instance * box = Child(self, DataBox::New(), font);
  if (!box) return nullptr;
  Window::anchor.Set(box, At(x, 5));
  Window::size.Set(box, Size{width, 20});
  DataBox::Of(box)->type = zovra::com::eSystem_FindClass(self->_class->module, typeName);
  DataBox::Of(box)->data = data;
  return box;
}

}  // namespace

Date CalendarCellDate(Month month, int year, int index) {
  const int m = std::clamp((int)month, 0, 11);
  year = ClampYear(year);
  const int w = zovra::sys::DayOfTheWeekOf(year, (Month)m, 1);
  /* The first cell, 7 + w days before the 1st, lies in the previous month (a month has 28 days
     or more); then up to 48 days on, across at most two month ends. */
  Date date{year, (Month)m, 1};
  int back = 7 + w;
  int pm = m - 1, py = year;
  if (pm < 0) {
    pm = 11;
    py--;
  }
  // For example, if the 1st has w = 3 and the month before has 31 days, back = 10 and the first
  // cell is day 22. Cells 0-9 are then the 22nd to the 31st, and cell 10 is the 1st.
  date = Date{py, (Month)pm, zovra::sys::DaysInMonth(py, (Month)pm) + 1 - back};
  // The index is clamped to 0-48, and the loop crosses as many month ends as it needs.
  index = std::clamp(index, 0, 48);
  int day = date.day + index;
  int cm = (int)date.month, cy = date.year;
  while (day > zovra::sys::DaysInMonth(cy, (Month)cm)) {
    day -= zovra::sys::DaysInMonth(cy, (Month)cm);
    if (++cm > 11) {
      cm = 0;
      cy++;
    }
  }
  return Date{cy, (Month)cm, day};
}

int CalendarExpandYear(int typed, int currentYear) {
  int64 year = typed;
  // Only values up to 99 are expanded: the value joins the current century, then moves back 100
  // years when more than 49 away. In 2024, a typed 80 gives 2080, 56 away, so 1980; a typed 30
  // gives 2030. The sum is taken in int64 before the clamp.
  if (typed <= 99) {
    year = (int64)typed + currentYear - currentYear % 100;
    if (year - currentYear > 49 || currentYear - year > 49) year -= 100;
  }
  return (int)std::clamp<int64>(year, calendarFirstYear, calendarLastYear);
}

Instance * CalendarWeekDayInitials() { return weekDayInitials; }

bool CalendarControl::Construct(Instance * self) {
  auto * d = Of(self);
  Window::background.Set(self, 0xFF000000u | controlBackground);
  // The client is 168 by 198. Every child sits at a fixed offset within it, and the 168-pixel
  // width matches seven 24-pixel cells.
  Window::clientSize.Set(self, Size{168, 198});
  Window::tabCycle.Set(self, true);

  // The font exists only when FontResource is registered; without it, Child leaves each child's
  // font unset.
  if (zovra::gfx::FontResource::_class && (d->font = zovra::gfx::FontResource::New())) {
    eInstance_IncRef(d->font);
    zovra::gfx::FontResource::faceName.Set(d->font, zovra::sys::TranslateDateText("Verdana"));
    zovra::gfx::FontResource::size.Set(d->font, 8.25f);
    zovra::gfx::FontResource::bold.Set(d->font, true);
  }

  // The two step buttons also answer pageUp and pageDown as hot keys.
  d->prevButton = MonthButton(self, d->font, "\xC2\xAB", KeyCode::pageUp, PrevClicked);
  if (d->prevButton) Window::anchor.Set(d->prevButton, At(3, 8));
  d->nextButton = MonthButton(self, d->font, "\xC2\xBB", KeyCode::pageDown, NextClicked);
  if (d->nextButton) {
    Anchor anchor{};
    anchor.top = {AnchorValueType::offset, {8}};
    anchor.right = {AnchorValueType::offset, {8}};
    Window::anchor.Set(d->nextButton, anchor);
  }

  // The month box edits shownMonth as a Month, and the year box edits shownYear as an int, both in
  // place.
  d->monthBox = HeaderBox(self, d->font, "zovra::sys::Month", &d->shownMonth, 25, 75);
  if (d->monthBox) DataBox::NotifyChanged.SetOn(d->monthBox, MonthChanged);
  d->yearBox = HeaderBox(self, d->font, "int", &d->shownYear, 100, 38);
  if (d->yearBox) {
    DataBox::NotifyChanged.SetOn(d->yearBox, YearChanged);
    Window::OnActivate.SetOn(d->yearBox, YearBox_OnActivate);
    Window::OnKeyDown.SetOn(d->yearBox, YearBox_OnKeyDown);
  }

  // The grid is anchored to all four sides, starting gridTop pixels down, and its handlers are set
  // on this instance alone.
  d->daysGrid = Child(self, Window::New(), d->font);
  if (d->daysGrid) {
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {0}};
    anchor.top = {AnchorValueType::offset, {gridTop}};
    anchor.right = {AnchorValueType::offset, {0}};
    anchor.bottom = {AnchorValueType::offset, {0}};
    Window::anchor.Set(d->daysGrid, anchor);
    Window::OnRedraw.SetOn(d->daysGrid, Grid_OnRedraw);
    Window::OnLeftButtonDown.SetOn(d->daysGrid, Grid_OnLeftButtonDown);
    Window::OnLeftButtonUp.SetOn(d->daysGrid, Grid_OnLeftButtonUp);
    Window::OnMouseMove.SetOn(d->daysGrid, Grid_OnMouseMove);
  }
  // Construct fails if any child is missing; children already made stay referenced until Destruct.
  return d->prevButton && d->nextButton && d->monthBox && d->yearBox && d->daysGrid;
}

void CalendarControl::Destruct(Instance * self) {
  auto * d = Of(self);
  // Gives back the reference that each child, and the font, took in Construct.
  ReleaseHeld(d->prevButton);
  ReleaseHeld(d->nextButton);
  ReleaseHeld(d->monthBox);
  ReleaseHeld(d->yearBox);
  ReleaseHeld(d->daysGrid);
  ReleaseHeld(d->font);
}

void CalendarControl::Describe(ClassBuilder<CalendarControl> & c) {
  // The date and view fields are public. The children and font are private. Only three window
  // methods are overridden at class level, because the children's handlers were set per instance
  // in Construct.
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/calendar.png");
  c.Member("dateValue", "zovra::sys::Date", &Data::dateValue);
  c.Member("shownMonth", "zovra::sys::Month", &Data::shownMonth);
  c.Member("shownYear", "int", &Data::shownYear);
  c.Member("prevButton", "zovra::sys::RepButton", &Data::prevButton, privateAccess);
  c.Member("nextButton", "zovra::sys::RepButton", &Data::nextButton, privateAccess);
  c.Member("monthBox", "zovra::gui::controls::DataBox", &Data::monthBox, privateAccess);
  c.Member("yearBox", "zovra::gui::controls::DataBox", &Data::yearBox, privateAccess);
  c.Member("daysGrid", "zovra::gui::Window", &Data::daysGrid, privateAccess);
  c.Member("font", "zovra::gfx::FontResource", &Data::font, privateAccess);
  c.Virtual(NotifyChanged);
  c.Override(Window::OnCreate, CalendarControl_OnCreate);
  c.Override(Window::OnPostCreate, CalendarControl_OnPostCreate);
  c.Override(Window::OnKeyHit, CalendarControl_OnKeyHit);
}

bool RegisterCalendarControlModule(Module * module) { return RegisterRuntimeClasses<CalendarControl>(module); }

void CreateCalendarControlModuleInstances() {
  static const char * const initials[7][2] = {
      {"S", "Sunday\004S"},   {"M", "Monday\004M"}, {"T", "Tuesday\004T"},  {"W", "Wednesday\004W"},
      {"T", "Thursday\004T"}, {"F", "Friday\004F"}, {"S", "Saturday\004S"},
  };
  // Builds the array only once, and only after the class is registered; a second call does
  // nothing.
  if (weekDayInitials || !CalendarControl::_class) return;
  Class * arrayClass = zovra::com::eSystem_FindClass(CalendarControl::_class->module, "zovra::com::Array<String>");
  Instance * array = arrayClass ? zovra::com::eInstance_New(arrayClass) : nullptr;
  if (!array) return;
  eInstance_IncRef(array);
  // Each initial is translated together with its paired string, then copied into the array.
  for (const auto & initial : initials)
    zovra::com::Array_Add(array, zovra::com::Element_FromPointer(zovra::sys::CopyString(
                                     zovra::sys::TranslateDateText(initial[0], initial[1]))));
  weekDayInitials = array;
}

void DestroyCalendarControlModuleInstances() {
  Instance * array = weekDayInitials;
  // The shared pointer is cleared before freeing, so WeekDayInitial sees null rather than a freed
  // array.
  weekDayInitials = nullptr;
  if (!array) return;
  zovra::com::Array_Free(array);
  eInstance_DecRef(array);
}

}  // namespace zovra::gui::controls
