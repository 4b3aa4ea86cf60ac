/* DateDropBox: Date's editor, its calendar pull-down, the typed text and what reaches the data box.
 *
 * The drop box's master is the data box it edits for; every store goes through the data box's
 * SetData and Refresh, and Refresh makes a new editor, so a handler that stores holds the box and
 * touches nothing of it afterwards but through checks that it still lives.
 */
#include "gui/controls/dateDropBox.h"

#include <string>

#include "gui/controls/button.h"
#include "gui/controls/calendarControl.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBoxInternal.h"
#include "gui/controls/editBox.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/keyCodes.h"
#include "object/form/classEntries.h"
#include "object/registry/heldReference.h"
#include "object/types/dataTypes.h"
#include "system/dateTime.h"

namespace zovra::gui::controls {

using zovra::com::MAX_F_STRING;
using zovra::sys::Date;

namespace {

auto * D(Instance * self) { return DateDropBox::Of(self); }

bool IsZero(const Date & d) { return !d.year && !(int)d.month && !d.day; }
bool Same(const Date & a, const Date & b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

/* A date a text may give: none, or one the calendar shows. */
bool Acceptable(const Date & d) { return IsZero(d) || (d.year >= calendarFirstYear && d.year <= calendarLastYear); }

/* The text read as a date the box takes; false, `date` untouched, for anything else. */
bool ReadDate(const char * text, Date & date) {
  Date parsed{};
  if (!text || !zovra::sys::ParseDate(parsed, text) || !Acceptable(parsed)) return false;
  date = parsed;
  return true;
}

bool IsDataBox(Instance * w) { return w && DataBox::_class && eClass_IsDerived(w->_class, DataBox::_class); }
bool IsDateDropBox(Instance * w) {
  return w && DateDropBox::_class && eClass_IsDerived(w->_class, DateDropBox::_class);
}

/* The data box the drop box edits for: its master. */
Instance * DataBoxOf(Instance * self) {
  Instance * master = Window::Of(self)->master;
  return IsDataBox(master) && !Destroyed(master) ? master : nullptr;
}

/* The value the data box holds, or null. */
const Date * ValueOf(Instance * dataBox) {
  if (!dataBox) return nullptr;
  auto * d = DataBox::Of(dataBox);
  return d->type && d->data && d->type->typeSize >= (int)sizeof(Date) ? static_cast<const Date *>(d->data) : nullptr;
}

Date CalendarDate(Instance * self) {
  Instance * calendar = D(self)->calendar;
  return calendar ? CalendarControl::Of(calendar)->dateValue : Date{};
}

/* The edit text as it is now, copied: handlers that run on the way may replace the text. */
std::string TextOf(Instance * self) {
  const char * text = DropBox::contents.Get(self);
  return text ? text : "";
}

/* The text of a date, as the data box's type writes it. */
void SetText(Instance * self, Instance * dataBox, const Date & date) {
  char buffer[MAX_F_STRING] = {};
  const char * text = nullptr;
  Class * type = dataBox ? DataBox::Of(dataBox)->type : nullptr;
  if (type) {
    Date value = date;
    bool needClass = false;
    text = zovra::com::CallOnGetString(type, &value, buffer, DataBox::Of(dataBox)->fieldData, &needClass);
  } else {
    text = zovra::sys::PrintDate(date, buffer, (int)sizeof buffer);
  }
  DropBox::contents.Set(self, text ? text : "");
  /* Set by the box, not typed: nothing to hand over. Selected, so that typing replaces it. */
  dropbox::ClearModified(self);
  Instance * edit = DropBox::Of(self)->editBox;
  if (edit && Window::State(edit, StateFlags::active)) EditBox_SelectAll(edit);
}

/* The calendar shows `date` (its month and year too), redrawn when it is up. */
void ShowOnCalendar(Instance * self, const Date & date) {
  Instance * calendar = D(self)->calendar;
  if (!calendar) return;
  auto * c = CalendarControl::Of(calendar);
  c->dateValue = date;
  c->shownMonth = date.month;
  c->shownYear = date.year;
  if (Destroyed(calendar) || !Created(calendar)) return;
  for (Instance * box : {c->monthBox, c->yearBox})
    if (!Destroyed(box)) DataBox_Refresh(box);
  Window_Update(calendar, nullptr);
  if (!Destroyed(c->daysGrid)) Window_Update(c->daysGrid, nullptr);
}

void StoreInto(Instance * dataBox, const Date & date) {
  if (!dataBox || Destroyed(dataBox)) return;
  Date value = date;
  DataBox::SetData(dataBox, &value, false);
}

/* The pull-down closed without telling the master: a store follows, which rebuilds the editor. */
void CloseQuietly(Instance * self) {
  auto * d = DropBox::Of(self);
  Instance * pullDown = d->pullDown;
  d->pullDown = nullptr;
  if (pullDown) DropBox::OnCloseDropDown(self, pullDown);
  if (d->button && !Destroyed(d->button)) Button::checked.Set(d->button, false);
}

/* ---- The drop box's slots ---- */

/* A confirmed text that reads as a date is stored when it differs from the calendar's date or the
   data box's value, and the calendar takes it unless it is no date; in every case the text shows
   the resulting date. */
bool DateDropBox_NotifyTextEntry(Instance * dataBox, Instance * self, const char * string, bool confirmed) {
  if (!IsDateDropBox(self)) return true;
  HeldInstance held(self);
  if (!IsDataBox(dataBox)) dataBox = nullptr;
  HeldInstance heldBox(dataBox);
  Date date = CalendarDate(self);
  Date typed{};
  if (confirmed && ReadDate(string, typed)) {
    const Date * value = ValueOf(dataBox);
    if (!Same(typed, date) || !value || !Same(typed, *value)) StoreInto(dataBox, typed);
    if (Destroyed(self)) return true;
    if (!IsZero(typed)) ShowOnCalendar(self, typed);
    date = typed;
  }
  if (!Destroyed(self)) SetText(self, dataBox && !Destroyed(dataBox) ? dataBox : nullptr, date);
  return true;
}

Instance * DateDropBox_OnDropDown(Instance * self) {
  auto * d = D(self);
  HeldInstance held(self);
  d->changed = false;
  Instance * edit = DropBox::Of(self)->editBox;
  if (edit && !Destroyed(edit)) Window_Activate(edit);
  const std::string text = TextOf(self);
  if (!text.empty()) NotifyMaster(DropBox::NotifyTextEntry, self, text.c_str(), true);
  Instance * calendar = d->calendar;
  if (Destroyed(self) || !calendar) return nullptr;
  d->changed = false;
  if (!Created(calendar) && !Window::Create(calendar)) return nullptr;
  return !Destroyed(self) ? calendar : nullptr;
}

void DateDropBox_OnCloseDropDown(Instance * self, Instance * pullDown) {
  D(self)->changed = false;
  Instance * master = Window::Of(self)->master;
  if (master && !Destroyed(master)) Window_Update(master, nullptr);
  Instance * calendar = pullDown ? pullDown : D(self)->calendar;
  if (calendar && !Destroyed(calendar)) {
    HeldInstance heldCalendar(calendar);
    Window::Destroy(calendar, 0);
  }
}

bool IsEnter(uint32 key) {
  const Key code = KeyCodeOf(key);
  return code == KeyCode::enter || code == KeyCode::keyPadEnter;
}

/* Enter with the calendar open stores: the typed text when it reads as a date, else the calendar's
   date. A text emptied by typing stores no date, as it does with the calendar closed. Escape
   closes the calendar and puts the box back to its value: the day walked to or the text typed is
   dropped, not left showing a date the box does not hold. */
bool DateDropBox_OnKeyDown(Instance * self, uint32 key, uint32 ch) {
  auto * d = D(self);
  const bool escape = KeyCodeOf(key) == KeyCode::escape;
  if (!DropBox::Of(self)->pullDown || (!IsEnter(key) && !escape)) return DropBox_OnKeyDown(self, key, ch);
  HeldInstance held(self);
  Instance * dataBox = DataBoxOf(self);
  HeldInstance heldBox(dataBox);
  if (escape) {
    CloseQuietly(self);
    if (dataBox && !Destroyed(dataBox)) DataBox_Refresh(dataBox);
    return false;
  }
  const std::string text = TextOf(self);
  Date typed{};
  const bool emptied = d->changed && ReadDate(text.c_str(), typed) && IsZero(typed);
  NotifyMaster(DropBox::NotifyTextEntry, self, text.c_str(), true);
  if (!Destroyed(self)) {
    StoreInto(dataBox, emptied ? Date{} : CalendarDate(self));
    if (!Destroyed(self)) CloseQuietly(self);
  }
  if (dataBox && !Destroyed(dataBox)) DataBox_Refresh(dataBox);
  return false;
}

/* Typing while the calendar is open is remembered: that text wins over the picks after it. */
void Edit_NotifyUpdate(Instance * self, Instance *) {
  if (IsDateDropBox(self) && DropBox::Of(self)->pullDown) D(self)->changed = true;
}

bool DateDropBox_OnPostCreate(Instance * self) {
  const auto base = Window::OnPostCreate.Of(DropBox::_class);
  const bool result = base ? base(self) : true;
  if (Instance * edit = DropBox::Of(self)->editBox) EditBox::NotifyUpdate.SetOn(edit, Edit_NotifyUpdate);
  return result;
}

/* ---- The calendar's handlers ---- */

/* Every change of the calendar's date by the user. A pick writes the calendar's date into the
   text, unless text was typed since the last one: then that text, when it reads as a date, is the
   calendar's date again. A press on the selected day stores and closes. */
bool Calendar_NotifyChanged(Instance * self, Instance *, bool close) {
  if (!IsDateDropBox(self) || Destroyed(self)) return true;
  HeldInstance held(self);
  auto * d = D(self);
  if (d->changed) {
    d->changed = false;
    Date typed{};
    if (ReadDate(TextOf(self).c_str(), typed) && !IsZero(typed)) {
      ShowOnCalendar(self, typed);
      d->changed = true;
    }
  } else {
    NotifyMaster(DropBox::NotifyTextEntry, self, nullptr, false);
    d->changed = false;
  }
  if (close && !Destroyed(self)) {
    Instance * dataBox = DataBoxOf(self);
    HeldInstance heldBox(dataBox);
    Window::OnKeyDown(self, KeyCode::enter, '\r');
    if (dataBox && !Destroyed(dataBox)) DataBox_Refresh(dataBox);
  }
  return true;
}

/* The open calendar losing the focus (a click elsewhere, another field's hot key) closes it and
   confirms a text typed since it opened, as a list's drop box confirms its text; a day only
   walked to or picked is dropped, and the box shows what the data box holds. The activation stops
   there. A calendar closed by the box itself is left alone. */
bool Calendar_OnActivate(Instance * calendar, bool active, Instance *, bool * goOn, bool) {
  if (active) return true;
  Instance * self = Window::Of(calendar)->master;
  if (!IsDateDropBox(self) || Destroyed(self) || DropBox::Of(self)->pullDown != calendar) return true;
  HeldInstance held(self);
  HeldInstance heldCalendar(calendar);
  Instance * dataBox = DataBoxOf(self);
  HeldInstance heldBox(dataBox);
  const bool typed = D(self)->changed;
  const std::string text = TextOf(self);
  CloseQuietly(self);
  if (typed && !Destroyed(self)) NotifyMaster(DropBox::NotifyTextEntry, self, text.c_str(), true);
  if (dataBox && !Destroyed(dataBox)) DataBox_Refresh(dataBox);
  if (goOn) *goOn = false;
  return true;
}

bool IsTab(uint32 key) { return key == KeyCode::tab || key == (KeyModifier::shift | KeyCode::tab); }

/* Tab and Shift+Tab reach the open calendar first (it has the focus), which would move its own
   focus mark while typing still goes to the text. They close it instead, leaving the typed text
   in the box, and go on to the form as with the calendar closed: the form moves on, and the box
   losing the focus takes its text. */
bool PassTabToForm(Instance * calendar, const Window::KeyHandler & method, uint32 key, uint32 ch) {
  if (!IsTab(key)) return true;
  Instance * self = Window::Of(calendar)->master;
  if (!IsDateDropBox(self) || Destroyed(self) || DropBox::Of(self)->pullDown != calendar) return true;
  HeldInstance held(self);
  CloseQuietly(self);
  Instance * form = !Destroyed(self) ? Window::Of(self)->rootWindow : nullptr;
  HeldInstance heldForm(form);
  if (form && !Destroyed(form)) Window::KeyMessage(form, method, key, ch);
  return false;
}
bool Calendar_OnSysKeyDown(Instance * calendar, uint32 key, uint32 ch) {
  return PassTabToForm(calendar, Window::OnKeyDown, key, ch);
}
bool Calendar_OnSysKeyHit(Instance * calendar, uint32 key, uint32 ch) {
  return PassTabToForm(calendar, Window::OnKeyHit, key, ch);
}

}  // namespace

/* ---- Date's hooks ---- */

Instance * Date_OnEdit(Class * _class, Date * data, Instance * dataBox, Instance *, int, int, int, int,
                       void * userData) {
  if (!DateDropBox::_class) return nullptr;
  Instance * box = DateDropBox::New();
  if (!box) return nullptr;
  Window::parent.Set(box, dataBox);
  DropBox::editText.Set(box, true);
  Anchor anchor{};
  anchor.left = anchor.top = anchor.right = anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(box, anchor);
  Window::borderStyle.Set(box, BorderStyle::none);
  Window::hotKey.Set(box, KeyCode::f2);

  char buffer[MAX_F_STRING] = {};
  const char * text = "";
  Date shown{};
  if (data && !IsZero(*data)) {
    bool needClass = false;
    const char * own = _class ? zovra::com::CallOnGetString(_class, data, buffer, userData, &needClass) : nullptr;
    text = own ? own : "";
    shown = *data;
  } else {
    zovra::sys::DateTime now{};
    now.GetLocalTime();
    shown = Date{now.year < calendarFirstYear  ? calendarFirstYear
                 : now.year > calendarLastYear ? calendarLastYear
                                               : now.year,
                 now.month, now.day};
  }
  if (Instance * calendar = D(box)->calendar) {
    auto * c = CalendarControl::Of(calendar);
    c->dateValue = shown;
    c->shownMonth = shown.month;
    c->shownYear = shown.year;
  }
  const std::string kept = text;
  DropBox::contents.Set(box, kept.c_str());
  dropbox::ClearModified(box);
  Window::Create(box);
  if (dataBox && !Window::State(dataBox, StateFlags::active)) {
    DropBox::contents.Set(box, kept.c_str());
    dropbox::ClearModified(box);
  }
  return box;
}

bool Date_OnSaveEdit(Class *, Date *, Instance * editor, void *) {
  if (!IsDateDropBox(editor)) return false;
  return DropBox::Save(editor);
}

/* ---- The class ---- */

bool DateDropBox::Construct(Instance * self) {
  auto * d = Of(self);
  if (!CalendarControl::_class) return false;
  d->calendar = NewHeld(CalendarControl::_class);
  if (!d->calendar) return false;
  Window::master.Set(d->calendar, self);
  Window::autoCreate.Set(d->calendar, false);
  Window::interim.Set(d->calendar, true);
  Window::OnActivate.SetOn(d->calendar, Calendar_OnActivate);
  Window::OnSysKeyDown.SetOn(d->calendar, Calendar_OnSysKeyDown);
  Window::OnSysKeyHit.SetOn(d->calendar, Calendar_OnSysKeyHit);
  CalendarControl::NotifyChanged.SetOn(d->calendar, Calendar_NotifyChanged);
  return true;
}

void DateDropBox::Destruct(Instance * self) {
  auto * d = Of(self);
  if (Instance * calendar = d->calendar)
    if (!Destroyed(calendar)) Window::Destroy(calendar, 0);
  ReleaseHeld(d->calendar);
}

void DateDropBox::Describe(ClassBuilder<DateDropBox> & c) {
  c.Member("changed", "bool", &Data::changed, privateAccess);
  c.Member("calendar", "zovra::gui::controls::CalendarControl", &Data::calendar, privateAccess);
  c.Override(Window::OnPostCreate, DateDropBox_OnPostCreate);
  c.Override(Window::OnKeyDown, DateDropBox_OnKeyDown);
  c.Override(DropBox::NotifyTextEntry, DateDropBox_NotifyTextEntry);
  c.Override(DropBox::OnDropDown, DateDropBox_OnDropDown);
  c.Override(DropBox::OnCloseDropDown, DateDropBox_OnCloseDropDown);
}

bool RegisterDateDropBoxModule(Module * module) {
  bool ok = RegisterRuntimeClasses<DateDropBox>(module);
  Class * date = eSystem_FindClass(module, "zovra::sys::Date");
  if (!date) return false;
  zovra::com::ClassEntries hooks(date, module);
  hooks.OnEdit(Date_OnEdit);
  hooks.OnSaveEdit(Date_OnSaveEdit);
  return hooks.Succeeded() && ok;
}

}  // namespace zovra::gui::controls
