/* QueueLog: what the image queue shows the operator.
 *
 * The log has one line per queued study (found by its "Added UID"), whose status the
 * queue changes as the study moves, and a progress window while a study is being queued. Every
 * call is made holding the application lock, in the queue's lock order (the queue mutex first).
 * The default one keeps its lines in memory and prints each status change as "<status> <uid>";
 * the program's is its log window (app/queueStatus.h).
 */
#pragma once

#include <deque>
#include <string>

#include "system/dateTime.h"

namespace zovra::app {

struct QueueLog {
  /* One line of the default log. */
  struct Line {
    std::string tag, patientName, status;
    zovra::sys::DateTime time;
  };

  virtual ~QueueLog() = default;
  /* A new line for the study `tag` with its patient's name and queuing time; answers it. */
  virtual void * AddLine(const char * tag, const char * patientName, const zovra::sys::DateTime & time);
  /* The first line whose tag equals `tag` (byte comparison), or null. */
  virtual void * FindLine(const char * tag);
  /* The study tag of a line, or null for none. */
  virtual const char * LineTag(void * line);
  virtual void SetStatus(void * line, const char * status);
  /* The line becomes the current one and the list scrolls to the bottom. */
  virtual void MakeCurrent(void *) {}
  virtual void Redraw() {}
  /* The progress window while `pages` pages are queued; `done` pages so far. */
  virtual void QueuingStarted(int) {}
  virtual void QueuingProgress(int) {}
  virtual void QueuingEnded() {}
  /* One console line, its line end included. */
  virtual void Print(const char * text);

  std::deque<Line> lines; /* the default log's lines; a deque keeps their addresses */
};

/* The log in use; never null. */
QueueLog & Log();
/* Replaces the log (null restores the default); answers the one it replaces. */
QueueLog * SetQueueLog(QueueLog * log);

/* The application lock, when there is an application to lock. */
void LockApplication();
void UnlockApplication();

}  // namespace zovra::app
