/* The Look Up command and the request socket's answer-wait check. */
#include "app/studyLookUp.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "app/mainWindow.h"
#include "app/pages.h"
#include "app/programBoxes.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "dicom/myDicomSocket.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "object/memory/memory.h"
#include "object/registry/heldReference.h"
#include "object/text/stringUtilities.h"
#include "system/net/socket.h"

namespace zovra::app {

namespace {

using zovra::gui::Timer;
using zovra::gui::Window;

Instance * answerWaitTimer; /* one reference, besides the one a started timer holds */

bool CheckAnswerWait(Instance *) {
  Instance * socket = requestSocket;
  if (!socket || !zovra::net::Socket::connected.Get(socket)) {
    if (answerWaitTimer) Timer::Stop(answerWaitTimer);
    return false;
  }
  return zovra::dicom::MyDICOMSocket::CheckAnswerWait(socket);
}

const char * Text(const char * text) { return text ? text : ""; }

}  // namespace

void StartAnswerWaitCheck() {
  if (!answerWaitTimer) {
    answerWaitTimer = Timer::_class ? NewHeld(Timer::_class) : nullptr;
    if (!answerWaitTimer) return;
    Timer::delay.Set(answerWaitTimer, ANSWER_WAIT_CHECK_SECONDS);
    Timer::DelayExpired.SetOn(answerWaitTimer, &CheckAnswerWait);
  }
  Timer::Start(answerWaitTimer);
}

void ReleaseAnswerWaitCheck() {
  if (!answerWaitTimer) return;
  Timer::Stop(answerWaitTimer);
  ReleaseHeld(answerWaitTimer);
}

void LookUp(Instance * mainWindow) {
  if (!requestSocket || !studySelection || !settings) return;
  const DICOMScanSettings::Data * s = DICOMScanSettings::Of(settings);
  /* Titles the start named unusable (its dialog cancelled) are never sent, nor cut to fit; a port
     out of range the connect refuses by itself. */
  const std::string unusable = UnusableSettings(true);
  if (!unusable.empty()) {
    ShowProgramBox(nullptr, "Study Look Up", ("The settings hold values that cannot be used:" + unusable).c_str());
    if (mainWindow) Window::disabled.Set(mainWindow, false);
    return;
  }
  if (zovra::dicom::MyDICOMSocket::Connect(requestSocket, zovra::dicom::cFind, Text(s->ipAddress), s->port,
                                           Text(s->aeTitle), Text(s->thisAETitle))) {
    StudySelection::ClearList(studySelection);
    StudySelection::Of(studySelection)->lookUpInProgress = true;
    /* Modal over the main window; the answers come through the main loop. */
    Window::Create(studySelection);
    StartAnswerWaitCheck();
    return;
  }
  if (Window::created.Get(studySelection)) Window::Destroy(studySelection, 0);
  Instance * master = dicomConfig && Window::created.Get(dicomConfig) ? dicomConfig : nullptr;
  ShowProgramBox(master, "Connection Error", "Connection to PACS Failed");
  if (mainWindow) Window::disabled.Set(mainWindow, false);
}

}  // namespace zovra::app

namespace zovra::app {

/* ---- The main window's form ---- */

namespace {

using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::EditBox;

std::string TextOf(Instance * editBox) {
  const char * text = editBox ? EditBox::contents.Get(editBox) : nullptr;
  return text ? text : "";
}

void SetTextOf(Instance * editBox, const std::string & text) {
  if (editBox) EditBox::contents.Set(editBox, text.c_str());
}

void RefreshBox(Instance * box) {
  if (box) zovra::gui::controls::DataBox_Refresh(box);
}

/* Enter in a data box still being edited starts the look-up: the typed value is read first. */
void SaveTypedValue(Instance * box) {
  Instance * editor = box ? DataBox::Of(box)->editor : nullptr;
  if (editor && Window::modifiedDocument.Get(editor)) zovra::gui::controls::DataBox_SaveData(box);
}

std::string DateText(int year, int month, int day) {
  char text[32];
  snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

bool SameIgnoringCase(const char * a, const std::string & b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); i++)
    if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i])) return false;
  return !a[i] && i == b.size();
}

}  // namespace

zovra::dicom::StudyQuery LookUpFieldsOf(Instance * mainWindow) {
  zovra::dicom::StudyQuery q;
  q.useCircumflexForCFind = UseCircumflexForCFind();
  if (!mainWindow) return q;
  Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  for (Instance * box : {d->bdMonthBox, d->bdDayBox, d->bdYearBox, d->studyDateBox, d->studyTimeBox})
    SaveTypedValue(box);
  const zovra::sys::Date & date = d->studyDate;
  if (date.year && date.day) q.studyDate = DateText(date.year, (int)date.month + 1, date.day);
  const zovra::sys::DateTime & time = d->studyTime;
  if (time.day) {
    char text[16];
    snprintf(text, sizeof text, "%02d%02d%02d", (int)time.hour, (int)time.minute, (int)time.second);
    q.studyTime = text;
  }
  q.accessionNumber = TextOf(d->accessionNumberBox);
  if (Instance * row = d->modalityBox ? DropBox::currentRow.Get(d->modalityBox) : nullptr) {
    const char * text = DataRow::Of(row)->noneRow ? nullptr : DataRow::string.Get(row);
    q.modality = text ? text : "";
  }
  q.studyDescription = TextOf(d->descriptionBox);
  q.lastName = TextOf(d->lastNameBox);
  q.firstName = TextOf(d->firstNameBox);
  q.middleName = TextOf(d->middleNameBox);
  q.patientID = TextOf(d->patientIDBox);
  /* A birth date missing its year or day would be no date at all on the wire. */
  if (d->bdMonth && d->bdYear && d->bdDay) q.birthDate = DateText(d->bdYear, d->bdMonth, d->bdDay);
  const int sex = d->sexBox ? (int)DropBox::GetTag(d->sexBox) : 0;
  if (sex > 0 && sex < 128) q.sex = std::string(1, (char)toupper(sex));
  return q;
}

void FillForm(Instance * mainWindow, const ChosenStudy & s) {
  if (!mainWindow) return;
  Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  /* Every field is the answer's: one it lacks is emptied, so that nothing of the patient shown
     before goes out with this one. */
  SetTextOf(d->lastNameBox, s.lastName);
  SetTextOf(d->firstNameBox, s.firstName);
  SetTextOf(d->middleNameBox, s.middleName);
  SetTextOf(d->accessionNumberBox, s.accessionNumber);
  SetTextOf(d->patientIDBox, s.patientID);
  SetTextOf(d->descriptionBox, s.description);
  if (d->modalityBox) {
    Instance * chosen = nullptr;
    for (Instance * row = DropBox::firstRow.Get(d->modalityBox); row && !s.modality.empty() && !chosen;
         row = DataRow::Of(row)->next) {
      const char * text = DataRow::Of(row)->noneRow ? nullptr : DataRow::string.Get(row);
      if (text && SameIgnoringCase(text, s.modality)) chosen = row;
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

/* Look Up, from its button (the form's default one: Enter in the form); nothing while a scan's
   transfer runs, as for every command of the window. */
void Sheetrelay::OnLookUp(Instance * self) {
  if (!PageTransferRunning()) LookUp(self);
}

}  // namespace zovra::app
