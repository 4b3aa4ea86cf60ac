/* The Look Up command and the request socket's answer-wait check. */
#include "app/studyLookUp.h"

#include "app/programBoxes.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "dicom/myDicomSocket.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "object/registry/heldReference.h"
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

zovra::dicom::StudyQuery LookUpFieldsOf(Instance *) {
  zovra::dicom::StudyQuery q;
  q.useCircumflexForCFind = UseCircumflexForCFind();
  return q;
}

void FillForm(Instance *, const ChosenStudy &) {}

}  // namespace zovra::app
