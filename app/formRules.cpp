/* The form's field rules: the checks, the edit boxes' refusal before what is typed goes in, the
   date boxes' refusal when they read a date, and Send's last check. */
#include "app/formRules.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/formFields.h"
#include "app/mainWindow.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "object/text/textConversion.h"

namespace zovra::app {

namespace {

using zovra::gui::controls::BufferLocation;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::EditBox;

/* Characters of valid UTF-8 `text`; -1 when it is not. */
int Characters(const char * text) {
  int count = 0;
  // Steps through the text one UTF-8 sequence at a time, so a two-byte character counts once; a
  // length of zero or less marks bytes that are not valid UTF-8, and the whole text then counts as
  // -1.
  for (const char * p = text; *p; count++) {
    int length = 0;
    zovra::sys::UTF8GetChar(p, &length);
    if (length <= 0) return -1;
    p += length;
  }
  return count;
}

const FieldRule * RuleOf(Instance * mainWindow, Instance * box) {
  const Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  // The three name parts share one rule; a box not listed here gets null, which leaves its typing
  // unchecked.
  if (box == d->lastNameBox || box == d->firstNameBox || box == d->middleNameBox) return &NAME_PART_RULE;
  if (box == d->patientIDBox) return &PATIENT_ID_RULE;
  if (box == d->accessionNumberBox) return &ACCESSION_NUMBER_RULE;
  if (box == d->descriptionBox) return &DESCRIPTION_RULE;
  return nullptr;
}

/* What is typed or pasted goes in only when the box's text keeps its rule with it: refused, nothing
   goes in, so there is nothing to take out again (and nothing for Undo to replay). The boxes hold
   one line. */
bool Form_NotifyCharsAdding(Instance * mainWindow, Instance * box, BufferLocation start, BufferLocation end,
                            const char * text, bool) {
  const FieldRule * rule = box ? RuleOf(mainWindow, box) : nullptr;
  if (!rule) return true;
  const std::string now = TextOf(box);
  // Builds the text as it would be after the edit: the span from start.x to end.x is replaced by
  // `text`, both ends clamped to 0 and the current length. For "ABCD", start 1, end 3 and "x", the
  // candidate is "AxD".
  const size_t from = std::min((size_t)std::max(start.x, 0), now.size());
  const size_t to = std::max(from, std::min((size_t)std::max(end.x, 0), now.size()));
  return KeepsRule((now.substr(0, from) + (text ? text : "") + now.substr(to)).c_str(), *rule);
}

/* A date box that read a value the form does not keep (a year out of range) shows none instead. */
bool Form_NotifyChanged(Instance * mainWindow, Instance * box, bool) {
  DataBox::Data * b = DataBox::Of(box);
  // Zeroing the value stores "none" (year 0, day 0 or birth year 0), which the form's checks all
  // accept, so the refused value never stays in the box.
  if (b->data && b->type && b->type->typeSize > 0 && !KeepsTypedValue(mainWindow, box, b->data)) {
    memset(b->data, 0, (size_t)b->type->typeSize);
    zovra::gui::controls::DataBox_Refresh(box);
  }
  return true;
}

}  // namespace

bool KeepsRule(const char * text, const FieldRule & rule) {
  const int characters = Characters(text);
  // Characters is -1 for text that is not valid UTF-8, so such text fails here before its length
  // is compared.
  if (characters < 0 || characters > rule.maxCharacters) return false;
  for (const char * p = text; *p; p++)
    if ((unsigned char)*p < 0x20 || *p == 0x7F || strchr(rule.refused, *p)) return false;
  return true;
}

bool IsFormDate(const zovra::sys::Date & date) {
  // Year 0 means no date, whatever the month and day hold.
  if (!date.year) return true;
  // The month here is 0-11. The day's upper bound comes from the month and year, so a day past the
  // month's end is refused.
  return date.year >= 1 && date.year <= 9999 && date.month >= 0 && date.month <= 11 && date.day >= 1 &&
         date.day <= zovra::sys::DaysInMonth(date.year, date.month);
}

bool IsFormBirthDate(int year, int month, int day) {
  if (!year && !month && !day) return true;
  // The form's month (1-12) is turned into the Date's 0-11. A partial date fails: year 0 with a
  // month or day set is refused by `year &&`.
  return year && month >= 1 && month <= 12 && IsFormDate({year, (zovra::sys::Month)(month - 1), day});
}

bool IsFormTime(const zovra::sys::DateTime & time) {
  // Day 0 marks no time, so its hour, minute and second go unchecked.
  return !time.day || (time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
                       time.second <= 59);
}

bool IsValidUID(const std::string & uid) {
  if (uid.empty() || uid.size() > (size_t)MAX_UID) return false;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < uid.size() && uid[end] >= '0' && uid[end] <= '9') end++;
    const size_t digits = end - start;
    // An empty component, as in "1..2" or a trailing dot in "1.", fails here, as does a leading
    // zero such as "1.02"; "0" alone passes.
    if (!digits || (digits > 1 && uid[start] == '0')) return false;
    if (end == uid.size()) return true;
    if (uid[end] != '.') return false;
    start = end + 1;
  }
}

bool KeepsTypedValue(Instance * mainWindow, Instance * box, const void * value) {
  const Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  if (box == d->studyDateBox) return IsFormDate(*static_cast<const zovra::sys::Date *>(value));
  if (box == d->studyTimeBox) return IsFormTime(*static_cast<const zovra::sys::DateTime *>(value));
  if (box == d->bdYearBox) {
    // Year 0 stands for no birth year and is kept.
    const int32_t year = *static_cast<const int32_t *>(value);
    return year >= 0 && year <= 9999;
  }
  return true;
}

const char * TypedFieldName(Instance * mainWindow, Instance * box) {
  const Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  if (box == d->studyDateBox) return "Study Date";
  if (box == d->studyTimeBox) return "Study Time";
  // Every other box, the birth year box among them, is named "Birth Date".
  return "Birth Date";
}

void LimitFormFields(Instance * mainWindow) {
  Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  for (Instance * box :
       {d->lastNameBox, d->firstNameBox, d->middleNameBox, d->patientIDBox, d->accessionNumberBox, d->descriptionBox})
    if (box) EditBox::NotifyCharsAdding.SetOn(box, &Form_NotifyCharsAdding);
  for (Instance * box : {d->studyDateBox, d->bdYearBox, d->studyTimeBox})
    if (box) DataBox::NotifyChanged.SetOn(box, &Form_NotifyChanged);
}

const char * FieldThatDoesNotFit(Instance * mainWindow) {
  const Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  /* The name goes out as last^first, ^middle when there is one: one component group. */
  const char * last = TextOf(d->lastNameBox);
  const char * first = TextOf(d->firstNameBox);
  const char * middle = TextOf(d->middleNameBox);
  for (const char * part : {last, first, middle})
    if (!KeepsRule(part, NAME_PART_RULE)) return NAME_PART_RULE.name;
  // The name is sent as last, "^", first, and "^" with middle only when there is one. Last 30,
  // first 20 and middle 10 give 30+1+20+1+10 = 62, within 64. Every part has passed KeepsRule
  // above, so no count here is -1.
  const int group = Characters(last) + 1 + Characters(first) + (*middle ? 1 + Characters(middle) : 0);
  if (group > MAX_NAME_GROUP) return NAME_PART_RULE.name;
  // The checks run in the form's order, so Send names the first field that fails.
  if (!KeepsRule(TextOf(d->patientIDBox), PATIENT_ID_RULE)) return PATIENT_ID_RULE.name;
  if (!IsFormBirthDate(d->bdYear, d->bdMonth, d->bdDay)) return "Birth Date";
  if (!KeepsRule(TextOf(d->accessionNumberBox), ACCESSION_NUMBER_RULE)) return ACCESSION_NUMBER_RULE.name;
  if (!IsFormDate(d->studyDate)) return "Study Date";
  if (!IsFormTime(d->studyTime)) return "Study Time";
  if (!KeepsRule(TextOf(d->descriptionBox), DESCRIPTION_RULE)) return DESCRIPTION_RULE.name;
  return nullptr;
}

std::string PatientShown(Instance * mainWindow) {
  const Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  std::string shown;
  // Each text field ends with a newline, so an empty field still changes the string, and text
  // moved from one field to another changes it too.
  for (Instance * box : {d->lastNameBox, d->firstNameBox, d->middleNameBox, d->patientIDBox}) {
    shown += TextOf(box);
    shown += '\n';
  }
  // A missing sex box counts as tag 0.
  const int sex = d->sexBox ? (int)DropBox::GetTag(d->sexBox) : 0;
  shown += std::to_string(d->bdYear) + "-" + std::to_string(d->bdMonth) + "-" + std::to_string(d->bdDay) + " " +
           std::to_string(sex);
  return shown;
}

}  // namespace zovra::app
