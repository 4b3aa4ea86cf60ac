/* QueueLog: the default stand-in for the queue's log window. */
#include "app/queueLog.h"

#include <cstdio>

#include "gui/core/guiApplication.h"

namespace zovra::app {

// Null tag or name is stored as an empty string and the status starts empty; the answered pointer
// stays valid because push_back on a deque never moves existing lines.
void * QueueLog::AddLine(const char * tag, const char * patientName, const zovra::sys::DateTime & time) {
  lines.push_back({tag ? tag : "", patientName ? patientName : "", "", time});
  return &lines.back();
}

void * QueueLog::FindLine(const char * tag) {
  // Linear scan from the oldest line; a null tag never matches.
  for (Line & line : lines)
    if (tag && line.tag == tag) return &line;
  return nullptr;
}

const char * QueueLog::LineTag(void * line) { return line ? static_cast<Line *>(line)->tag.c_str() : nullptr; }

void QueueLog::SetStatus(void * line, const char * status) {
  Line * l = static_cast<Line *>(line);
  // Setting the same status again prints nothing, so only changes reach the console.
  if (!l || l->status == status) return;
  l->status = status;
  // For example status "Sent" on tag "1.2" prints "Sent 1.2".
  const std::string text = l->status + " " + l->tag + "\n";
  Print(text.c_str());
}

void QueueLog::Print(const char * text) {
  fputs(text, stdout);
  fflush(stdout);
}

static QueueLog defaultLog;
static QueueLog * currentLog = &defaultLog;

QueueLog & Log() { return *currentLog; }

QueueLog * SetQueueLog(QueueLog * log) {
  QueueLog * previous = currentLog;
  // Null falls back to the default, which keeps Log() from ever dereferencing null.
  currentLog = log ? log : &defaultLog;
  return previous;
}

void LockApplication() {
  // Without an application object, locking is skipped.
  if (zovra::gui::guiApp) zovra::gui::GuiApplication::Lock(zovra::gui::guiApp);
}
void UnlockApplication() {
  if (zovra::gui::guiApp) zovra::gui::GuiApplication::Unlock(zovra::gui::guiApp);
}

}  // namespace zovra::app
