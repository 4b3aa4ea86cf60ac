/* The study look-up: the Look Up command, the fields its request is built from, the form filled
 * from a chosen study, and the check that ends the request socket's overdue answer waits.
 *
 * The main loop checks only listeners' time-outs; the request socket's waits (an association
 * answer, each C-ECHO-RSP and C-FIND-RSP, a release reply) are checked by a timer that runs while
 * the socket is connected, so a PACS that accepts and goes silent cannot hold the modal study list
 * or the echo for good.
 */
#pragma once

#include "app/studySelection.h"
#include "dicom/operatorSeam.h"
#include "object/form/runtime.h"

namespace zovra::app {

/* How long the look-up's and the echo's connect waits for a PACS host that does not answer; the
   window goes on meanwhile. */
constexpr double PACS_CONNECT_SECONDS = 5;
/* How often the request socket's wait is checked. */
constexpr double ANSWER_WAIT_CHECK_SECONDS = 0.5;

/* Look Up: connects `requestSocket` for a study look-up with the saved settings and opens the
   study list; a connection that fails, at once or in the background, closes the list and shows
   "Connection to PACS Failed". */
void LookUp(Instance * mainWindow);

/* The main window's look-up fields, as the request takes them. */
zovra::dicom::StudyQuery LookUpFieldsOf(Instance * mainWindow);

/* Starts checking the request socket's answer wait (nothing when it runs already); it stops by
   itself once the socket is closed. */
void StartAnswerWaitCheck();
/* Stops and lets go of the check (at the end of the run). */
void ReleaseAnswerWaitCheck();

}  // namespace zovra::app
