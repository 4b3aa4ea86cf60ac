/* QueueStatus: the log window of the image queue, the operator's only view of it.
 *
 * One list row per queued study: the patient's name, the time it was queued and its status, the
 * status drawn in its colour by ColoredString. A row's tag is a heap copy of the study's "Added
 * UID", owned by the window; rows are never removed, so a finished study keeps its last status.
 * The Delete key on a row asks "Cancel this queued study?" and cancels it through the program's
 * image queue.
 *
 * QueueStatusLog makes the window the program's QueueLog (SetQueueLog): the queue's lines are the
 * list's rows, and queuing a study shows the PleaseWait window, one step per page.
 */
#pragma once

#include "app/queueLog.h"
#include "object/form/runtime.h"

namespace zovra::app {

/* A status text drawn in its status's colour (a highlighted row keeps the list's highlight text). */
struct ColoredString : RuntimeClass<ColoredString> {
  static constexpr ClassDeclaration declaration{"ColoredString", "String", normalClass, publicAccess};
  static void Describe(ClassBuilder<ColoredString> & c);
};

/* The colour (0xAARRGGBB) of a status text: "QUEUED" purple, "PENDING" and any n/m count blue,
   "SUCCESS" green, anything else red. */
uint32 StatusColor(const char * status);

/* The body of ColoredString's OnDisplay; `fieldData` is the QueueStatus window whose font the
   text takes. */
void ColoredString_OnDisplay(Class * _class, const char * text, Instance * surface, int x, int y, int width,
                             void * fieldData, int alignment, uint displayFlags);

struct QueueStatus : RuntimeClass<QueueStatus> {
  static constexpr ClassDeclaration declaration{"QueueStatus", "zovra::gui::Window", normalClass, publicAccess};
  struct Data {
    Instance * list;        /* ListBox; one reference */
    Instance * font;        /* FontResource of the status texts; one reference */
    Instance * nameField;   /* DataField "Patient Name"; one reference */
    Instance * timeField;   /* DataField "Sent Time"; one reference */
    Instance * statusField; /* DataField "Status"; one reference */
  };

  /* A new row for the study `tag`, its status not yet set. */
  static Instance * AddRow(Instance * self, const char * tag, const char * patientName,
                           const zovra::sys::DateTime & time);
  /* The first row from the top whose tag equals `tag` (byte comparison), or null. */
  static Instance * FindRow(Instance * self, const char * tag);
  /* The study tag of a row of the log, or null. */
  static const char * RowTag(Instance * row);
  static void SetStatus(Instance * self, Instance * row, const char * status);
  /* The status a row shows, or null. */
  static const char * Status(Instance * self, Instance * row);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<QueueStatus> & c);
};

/* The image queue whose studies the Delete key cancels; none cancels nothing. Set by the main
   window when it gives the queue its log. */
void SetCancellingQueue(Instance * imageQueue);

/* The log window as the queue's log. Each call holds the application lock, as QueueLog's do. */
struct QueueStatusLog : QueueLog {
  explicit QueueStatusLog(Instance * window) : window(window) {}
  ~QueueStatusLog() override;
  void * AddLine(const char * tag, const char * patientName, const zovra::sys::DateTime & time) override;
  void * FindLine(const char * tag) override;
  const char * LineTag(void * line) override;
  void SetStatus(void * line, const char * status) override;
  void MakeCurrent(void * line) override;
  void Redraw() override;
  /* The PleaseWait window: its progress bar's range is the page count, one step per page. */
  void QueuingStarted(int pages) override;
  void QueuingProgress(int done) override;
  void QueuingEnded() override;

  Instance * window;            /* QueueStatus; not owned */
  Instance * pleaseWait = nullptr; /* while a study is being queued; one reference */
};

/* Registers ColoredString and QueueStatus into `module` (after the runtime's controls). */
bool RegisterQueueStatusModule(Module * module);

}  // namespace zovra::app
