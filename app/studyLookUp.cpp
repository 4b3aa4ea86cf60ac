/* The Look Up command and the request socket's answer-wait check. */
#include "app/studyLookUp.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "app/formFields.h"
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
  /* Titles the start named unusable (its dialog cancelled) are never sent, nor cut to fit, nor
     defaults standing in for values it could not read; a port out of range the connect refuses by
     itself. */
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

using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;

std::string DateText(int year, int month, int day) {
  char text[32];
  snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

}  // namespace

zovra::dicom::StudyQuery LookUpFieldsOf(Instance * mainWindow) {
  zovra::dicom::StudyQuery q;
  q.useCircumflexForCFind = UseCircumflexForCFind();
  if (!mainWindow) return q;
  Sheetrelay::Data * d = Sheetrelay::Of(mainWindow);
  Sheetrelay::ReadTypedValues(mainWindow);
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

/* Look Up, from its button (the form's default one: Enter in the form); nothing while a scan's
   transfer runs, as for every command of the window. */
void Sheetrelay::OnLookUp(Instance * self) {
  if (PageTransferRunning()) return;
  /* A typed value the request could not take is named, not left out of it. */
  if (const char * field = ReadTypedValues(self)) {
    ShowProgramBox(self, "Study Look Up", (std::string("This value cannot be looked up: ") + field).c_str());
    return;
  }
  LookUp(self);
}

}  // namespace zovra::app
