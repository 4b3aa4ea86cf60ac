/* CalendarControl: a month calendar, as a date box's pull-down shows it. A header with previous
 * and next month buttons, a month box and a year box over a 7 x 7 grid of days that starts one to
 * seven days before the 1st of the shown month. The user picks with the mouse or the arrow keys;
 * every pick is told to the master through NotifyChanged, whose `close` says the press landed on
 * the date already selected (the pull-down may close).
 */
#pragma once

#include "gui/core/commonControl.h"
#include "system/date.h"

namespace zovra::gui::controls {

struct CalendarControl : RuntimeClass<CalendarControl> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::CalendarControl", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    zovra::sys::Date dateValue;
    zovra::sys::Month shownMonth;
    int shownYear;
    Instance * prevButton; /* RepButton, one reference each */
    Instance * nextButton;
    Instance * monthBox; /* DataBox of Month over shownMonth */
    Instance * yearBox;  /* DataBox of int over shownYear */
    Instance * daysGrid; /* plain Window drawing the days */
    Instance * font;     /* the header's and grid's font, one reference */
  };

  static inline VirtualMethod<bool(Instance *, Instance *, bool)> NotifyChanged{
      "bool zovra::gui::Window::NotifyChanged(zovra::gui::controls::CalendarControl calendar, bool close)"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<CalendarControl> & c);
};

/* Years the calendar shows and steps through: the ones a date prints and reads back. */
constexpr int calendarFirstYear = 1, calendarLastYear = 9999;

/* The date in the grid's cell `index` (0-48, row by row) for a shown month and year. */
zovra::sys::Date CalendarCellDate(zovra::sys::Month month, int year, int index);

/* A year typed into the year box as the box keeps it: one of two digits or fewer taken in the
   century nearest `currentYear` (no more than 49 years after it), then held within the calendar's
   years. */
int CalendarExpandYear(int typed, int currentYear);

/* The weekday initials, Sunday first, as the module instance holds them (translated with their
   day as context); null before the creator ran. */
Instance * CalendarWeekDayInitials();

bool RegisterCalendarControlModule(Module * module);
void CreateCalendarControlModuleInstances();
void DestroyCalendarControlModuleInstances();

}  // namespace zovra::gui::controls
