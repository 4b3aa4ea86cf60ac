/* DateDropBox: the editor a data box makes for a Date (Date's OnEdit). Its edit text takes a typed
 * date; its pull-down is a month calendar. A pick in the calendar only writes the calendar's date
 * into the text; Enter, or a press on the day already selected, stores the date into the data box:
 * the typed text when it reads as a date, else the calendar's. Text typed while the calendar is
 * open wins over the picks that follow it. Closing the calendar by a click elsewhere puts the
 * data box back to its value.
 *
 * Only dates the calendar shows are taken from a text: years 1-9999, as the calendar's own; a
 * text with any other year is refused like one that reads as no date.
 */
#pragma once

#include "gui/controls/dropBox.h"
#include "system/date.h"

namespace zovra::gui::controls {

struct DateDropBox : RuntimeClass<DateDropBox> {
  static constexpr ClassDeclaration declaration{"zovra::sys::DateDropBox", "zovra::gui::controls::DropBox",
                                                normalClass, privateAccess};
  struct Data {
    bool32 changed;     /* the text was typed into while the calendar was open */
    Instance * calendar; /* CalendarControl, the pull-down, one reference */
  };

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DateDropBox> & c);
};

/* Date's editing hooks: the drop box over the data box, and saving what was typed into it. */
Instance * Date_OnEdit(Class * _class, zovra::sys::Date * data, Instance * dataBox, Instance * obsolete, int x, int y,
                       int w, int h, void * userData);
bool Date_OnSaveEdit(Class * _class, zovra::sys::Date * data, Instance * editor, void * object);

/* Registers DateDropBox and gives Date its editing hooks; runs on Date's own line of the load,
   after Date. */
bool RegisterDateDropBoxModule(Module * module);

}  // namespace zovra::gui::controls
