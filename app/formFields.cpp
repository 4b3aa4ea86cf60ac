/* The main window's form: its boxes' texts, the values still being typed, a record shown in it. */
#include "app/formFields.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/formRules.h"
#include "app/mainWindow.h"
#include "app/studyInfo.h"
#include "app/studySelection.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "object/types/dataTypes.h"

namespace zovra::app {

namespace {

using zovra::gui::Window;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::EditBox;

/* The value typed into a data box still being edited, read as leaving the box reads it (a hot key
   does not take the activation away from the box); false when its type or the form refuses the
   text, which then stays in the box for the operator to mend. A drop-down editor (the date's) is
   typed into through its own edit box. */
bool ReadTypedValue(Instance * mainWindow, Instance * box) {
  DataBox::Data * b = box ? DataBox::Of(box) : nullptr;
  Instance * editor = b ? b->editor : nullptr;
  if (!editor || !b->type || !b->data) return true;
  Instance * typedInto = eClass_IsDerived(editor->_class, DropBox::_class) ? DropBox::editBox.Get(editor) : editor;
  if (!typedInto || !Window::modifiedDocument.Get(typedInto)) return true;
  const std::string typed = TextOf(typedInto);
  /* A text emptied is no value; a text typed that reads as none (the time type's answer to an hour
     out of range) is refused. */
  if (typed.find_first_not_of(" \t") != std::string::npos) {
    if (b->type->typeSize <= 0) return false;
    std::vector<unsigned char> value((size_t)b->type->typeSize);
    if (!zovra::com::CallOnGetDataFromString(b->type, value.data(), typed.c_str()) ||
        std::all_of(value.begin(), value.end(), [](unsigned char byte) { return !byte; }) ||
        !KeepsTypedValue(mainWindow, box, value.data()))
      return false;
  }
  if (!zovra::gui::controls::DataBox_SaveData(box)) RefreshBox(box);
  return true;
}

/* Letters compared without their case (the modalities are ASCII). */
bool EqualIgnoringCase(const char * a, const std::string & b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); i++) {
    const char x = (a[i] >= 'a' && a[i] <= 'z') ? (char)(a[i] - 32) : a[i];
    const char y = (b[i] >= 'a' && b[i] <= 'z') ? (char)(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return !a[i] && i == b.size();
}

std::string TextOrEmpty(const char * text) { return text ? text : ""; }

}  // namespace

const char * TextOf(Instance * editBox) {
  const char * text = editBox ? EditBox::contents.Get(editBox) : nullptr;
  return text ? text : "";
}

void SetTextOf(Instance * editBox, const char * text) {
  if (editBox) EditBox::contents.Set(editBox, text ? text : "");
}

void RefreshBox(Instance * box) {
  if (box) zovra::gui::controls::DataBox_Refresh(box);
}

const char * Sheetrelay::ReadTypedValues(Instance * self) {
  Data * d = Of(self);
  for (Instance * box : {d->bdMonthBox, d->bdDayBox, d->bdYearBox, d->studyDateBox, d->studyTimeBox})
    if (!ReadTypedValue(self, box)) return TypedFieldName(self, box);
  return nullptr;
}

void FillForm(Instance * mainWindow, const ChosenStudy & s) {
  if (!mainWindow) return;
  Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  /* Every field is the record's: one it lacks is emptied, so that nothing of the patient shown
     before goes out with this one. */
  SetTextOf(d->lastNameBox, s.lastName.c_str());
  SetTextOf(d->firstNameBox, s.firstName.c_str());
  SetTextOf(d->middleNameBox, s.middleName.c_str());
  SetTextOf(d->accessionNumberBox, s.accessionNumber.c_str());
  SetTextOf(d->patientIDBox, s.patientID.c_str());
  SetTextOf(d->descriptionBox, s.description.c_str());
  if (d->modalityBox) {
    Instance * chosen = nullptr;
    for (Instance * row = DropBox::firstRow.Get(d->modalityBox); row && !s.modality.empty() && !chosen;
         row = DataRow::Of(row)->next) {
      const char * text = DataRow::Of(row)->noneRow ? nullptr : DataRow::string.Get(row);
      if (text && EqualIgnoringCase(text, s.modality)) chosen = row;
    }
    DropBox::SelectRow(d->modalityBox, chosen);
  }
  if (d->sexBox) DropBox::SelectRow(d->sexBox, s.sex ? DropBox::FindRow(d->sexBox, s.sex) : nullptr);
  d->studyDate = s.hasDate ? zovra::sys::Date{s.year, (zovra::sys::Month)s.month, s.day} : zovra::sys::Date{};
  RefreshBox(d->studyDateBox);
  d->studyTime = {};
  if (s.hasTime) {
    d->studyTime.day = 1;
    d->studyTime.hour = s.hour;
    d->studyTime.minute = s.minute;
    d->studyTime.second = s.second;
  }
  RefreshBox(d->studyTimeBox);
  d->bdYear = s.hasBirthDate ? s.bdYear : 0;
  d->bdMonth = s.hasBirthDate ? s.bdMonth : 0;
  d->bdDay = s.hasBirthDate ? s.bdDay : 0;
  RefreshBox(d->bdYearBox);
  RefreshBox(d->bdMonthBox);
  RefreshBox(d->bdDayBox);
  /* Once the patient is shown: editing that patient lets go of the study. */
  Sheetrelay::ChooseStudy(mainWindow, s.hasUID ? s.uid.c_str() : nullptr);
}

void Sheetrelay::StudyInfoToForm(Instance * self, Instance * info) {
  if (!info) return;
  const StudyInfo::Data * r = StudyInfo::Of(info);
  ChosenStudy s;
  s.hasUID = r->studyUID != nullptr;
  s.uid = TextOrEmpty(r->studyUID);
  s.hasName = true;
  s.lastName = TextOrEmpty(r->lastName);
  s.firstName = TextOrEmpty(r->firstName);
  s.middleName = TextOrEmpty(r->middleName);
  s.accessionNumber = TextOrEmpty(r->accessionNumber);
  s.patientID = TextOrEmpty(r->patientID);
  s.description = TextOrEmpty(r->description);
  s.modality = TextOrEmpty(r->modality);
  s.sex = r->sex;
  /* A record keeps no date as year 0, and always a time. */
  s.hasDate = r->year != 0;
  s.year = r->year, s.month = r->month, s.day = r->day;
  s.hasTime = true;
  s.hour = r->hour, s.minute = r->minute, s.second = r->second;
  s.hasBirthDate = true;
  s.bdYear = r->bdYear, s.bdMonth = r->bdMonth, s.bdDay = r->bdDay;
  FillForm(self, s);
}

}  // namespace zovra::app
