/* ImageQueue: the application's persistent outbox and its sender thread.
 *
 * AddImages (GUI thread) stores a study: its page files in the queue folder first, then the
 * study row and all page rows in one transaction, all or nothing, and wakes the sender. The
 * sender thread (Main) takes the oldest study, associates with the PACS, sends each page as a
 * Secondary Capture image with C-Store, deletes what was stored and reports every step in the
 * study's log line; it releases the association when the queue is empty.
 *
 * What a crash may leave: rows go before files (a stored page's row is deleted before its file,
 * a dropped or cancelled study's rows in one transaction before anything else), so a crash
 * leaves at most a spare page file, never a row naming a missing one. Files no row names are
 * never deleted: a dropped study's page files may be the only copy of the scan.
 *
 * Locks, always in this order: the queue mutex (the database and the page files), then the
 * application lock (the log). Nothing waits while holding the queue mutex: the pauses, the
 * connection, the page reads and sends, and the release of an idle association run without it.
 * Stop never hangs: every wait of the sender is bounded or ends on `terminate`, and after a grace
 * Stop shuts the socket down under a send that a silent peer blocks. The socket is the sender
 * thread's alone: Stop only shuts it down, and the association ends on the sender's thread.
 */
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "object/text/pathUtilities.h"
#include "object/form/runtime.h"
#include "system/thread.h"

namespace zovra::app {

/* The pauses after a failed connection or association, and after a failed page. */
constexpr double RETRY_CONNECT_PAUSE = 5;
constexpr double RETRY_PAGE_PAUSE = 1;
/* Each further exchange of one page that ends without its answer doubles the pause, up to this. */
constexpr double MAX_RETRY_PAGE_PAUSE = 300;
/* How long the sender waits for a page's answer while its association stands: far longer than an
   archive needs to store a page, so that a slow one is never taken for a failed one. Stop does not
   wait for it: it ends the association. */
constexpr double STORE_ANSWER_TIME_OUT = 600;
/* How long Stop lets the sender end on its own before it shuts the socket down, and how often it
   shuts it down again after that until the sender has ended. */
constexpr double STOP_GRACE = 1.5;
constexpr double STOP_POLL = 0.1;

struct ImageQueue : RuntimeClass<ImageQueue> {
  static constexpr ClassDeclaration declaration{"ImageQueue", "zovra::sys::Thread", normalClass, publicAccess};
  struct Data {
    char * ipAddress;                      /* host of the PACS; owned */
    int32_t port;                          /* TCP port of the PACS */
    char * aeTitle;                        /* the PACS's (called) AE title; owned */
    char * thisAETitle;                    /* our (calling) AE title; owned */
    Instance * socket;                     /* the sender's MyDICOMSocket, processed alone; owned */
    std::atomic<int32_t> terminate;        /* the sender must end: written by Stop, read by the sender */
    void * semaphore;                      /* Semaphore (0, max 1): work arrived or the sender must end */
    void * mutex;                          /* Mutex: the queue database and the page files */
    void * ended;                          /* Win32 manual-reset event: the sender's Main has returned */
    Instance * dataSet;                    /* the last page's attributes, its storage reused; owned */
    char folder[zovra::sys::MAX_LOCATION]; /* the queue folder */
    double storeAnswerTimeOut;             /* seconds a page's answer may take: STORE_ANSWER_TIME_OUT */
  };
  static inline PropertyRef<const char *> ipAddress{"ipAddress", "String"};
  static inline PropertyRef<const char *> aeTitle{"aeTitle", "String"};
  static inline PropertyRef<const char *> thisAETitle{"thisAETitle", "String"};

  /* Queues the bitmaps of `pages` (a Container of zovra::gfx::Bitmap, in page order) as one study
     with the record `info`. Called on the GUI thread holding the application lock; returns
     holding it. True when the study and all its pages are queued: the pages are then removed
     from the container and released, and `info`'s null studyUID becomes the "Added UID". False
     when nothing was queued: the container and `info` are as they were, no file is left. No
     page, or a page over 65535 pixels a side, queues nothing. A null or empty modality is
     stored as UNKNOWN_MODALITY; `info` keeps its own. */
  static bool AddImages(Instance * self, Instance * pages, Instance * info);
  /* Lists the queued studies in the log, then starts the sender; nothing without a folder.
     Called holding the application lock; returns holding it. */
  static void Start(Instance * self);
  /* Ends the sender and waits for it; the association is ended and the socket closed. */
  static void Stop(Instance * self);
  /* Removes the study of the log line `row` (its rows in one transaction, then its page files);
     the line shows "CANCELLED". False when its study is no longer queued, or for no line. Called
     holding the application lock; returns holding it. */
  static bool CancelStudy(Instance * self, void * row);
  /* The first log line (from the top) of the study, or null. Called holding the application lock. */
  static void * FindLogRow(Instance * self, const char * addedUID);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ImageQueue> & c);
};

/* The modality a study queued without one is stored and sent with: Other. */
constexpr const char * UNKNOWN_MODALITY = "OT";

/* Whether a C-Store status means the archive stored the page: success and the PS3.7 warnings. */
bool StoredStatus(uint16 status);
/* A refusal's status text in the log: `word` ("FAILED", or "ERROR" for a refusal that asks for
   a later try), a space and the archive's status, as "FAILED 0xC000". */
std::string RefusalText(const char * word, uint16 status);
/* The pause after the `failures`-th exchange in a row of one page that ended without its answer
   (from 1): RETRY_PAGE_PAUSE, doubled with each further one, at most MAX_RETRY_PAGE_PAUSE. */
double RetryPagePause(int failures);
/* Whether a C-Store refusal asks for a later try (the archive is out of resources now): the
   study is kept whole and sent again after the pause. */
bool TransientStatus(uint16 status);

/* Registers ImageQueue into `module` (after the queue database module, the DICOM modules and the
   bitmaps). False when the registry refused something. */
bool RegisterImageQueueModule(Module * module);

}  // namespace zovra::app
