/* The image queue's sender thread: Main and the sending of one study.
 *
 * The thread serves its socket alone (processAlone), in polls of at most 0.2 s, so it looks at
 * `terminate` between polls: Stop never waits for the archive. Everything of the association,
 * its end included, runs on this thread: Stop only shuts the socket down, and the connection's
 * end is taken here, where a release reply frees what the association left too. The waits for
 * the association and the release end after the socket's answer time-out; a page's answer is
 * awaited as long as the association stands, up to the queue's storeAnswerTimeOut, since an
 * archive may take long to store a page and sending it again would only start its work over. A
 * page exchange that fails (a send, or an answer that does not come) ends the association and the
 * connection; the study is taken again on a fresh one after the pause, which doubles with each
 * further failure of the same page.
 *
 * A page goes from its file into the PDUs as they fill (pageStream.h): the data set holds the
 * page's attributes, and its Pixel Data is read from the file a slice of rows at a time and
 * converted to RGB on the way, so no page is ever whole in memory. A file that ends or fails to
 * read in the middle of a page ends that page as a failed send does.
 *
 * A stored page's row is deleted as soon as its answer came; its file, which no row names any
 * more, is deleted while the archive takes the next page (after that page's data was handed to the
 * system, before its answer is awaited), so that the deletion of a large file costs the sending
 * no time. Whatever way the study ends, the last such file is deleted before SendStudy returns.
 *
 * The queue mutex is released while a page is read and sent, and the operator may cancel the
 * study meanwhile and queue another. So the sender holds its study by its "Added UID": before
 * each page, before deleting a sent page's row and before each status it checks, under the
 * mutex, that the row it started from still has that UID, and it sends only pages whose Image
 * UID is one of that study's. Ids are never given twice either (queueDatabase.h), but the UID is
 * what is checked. A cancelled study keeps "CANCELLED".
 *
 * What the archive's refusals and the queue's own failures do to a study:
 * - a refusal that says "try later" (out of resources, TransientStatus) keeps the study whole; it
 *   is taken again after the connect pause, on the same association;
 * - any other refusal ends the study: "FAILED" and the status; its rows stay, marked with the
 *   status (queueDatabase.h), never sent again and listed as refused after a restart;
 * - "duplicate SOP instance" for a page whose earlier exchange ended without an answer, in this
 *   run or one before it, is no refusal: the archive stored the page then (its UID is ours alone),
 *   so the page counts as stored and the study goes on. The page row keeps that mark
 *   ("Unanswered", queueDatabase.h), committed before the page is sent: a Stop or a crash while the
 *   answer is awaited leaves it, and an answer that asks for a later try does not clear it;
 * - a page file that cannot be opened now is tried again after the page pause, at most
 *   UNAVAILABLE_PAGE_TRIES times; then, as a page file that is missing or damaged, it drops the
 *   study ("LOADERR", its rows deleted, its files kept) and the studies behind it go on;
 * - a query or write of the queue database that fails is never taken for "no page left": the
 *   study ends "LOADERR", its rows left as they are, and is not taken again in this run of the
 *   sender (the next Start tries it again, when the database may be whole again). SUCCESS is
 *   shown only once a count of the study's pages answered 0;
 * - a study row whose "Added UID" cannot be read cannot be checked page by page, nor shown: its
 *   rows stay, marked (UNREADABLE_STUDY), and the studies behind it go on.
 */
#include <map>
#include <set>
#include <string>

#include "app/imageQueue.h"
#include "app/pageFile.h"
#include "app/pageStream.h"
#include "app/queueDatabase.h"
#include "app/queueLog.h"
#include "app/queueUIDs.h"
#include "app/secondaryCapture.h"
#include "app/studyInfo.h"
#include "dicom/dicomObject.h"
#include "dicom/dicomServices.h"
#include "dicom/dicomSocket.h"
#include "dicom/myDicomSocket.h"
#include "object/memory/memory.h"
#include "system/clock.h"
#include "system/directories.h"
#include "system/mutex.h"
#include "system/net/servedAlone.h"
#include "system/semaphore.h"

/* Last: Windows' macros must not rename the names above. */
#include "system/win32.h"

namespace zovra::app {

using zovra::dicom::DICOMObject;
using zovra::dicom::DICOMSocket;
using zovra::dicom::MyDICOMSocket;
using zovra::net::Socket;
using zovra::sys::Mutex;

/* The longest single poll of the socket. */
constexpr double POLL = 0.2;
/* How often a page file that exists but cannot be opened is tried before its study is dropped. */
constexpr int UNAVAILABLE_PAGE_TRIES = 5;
/* A reason of A-ABORT: not specified (PS3.8). */
constexpr byte ABORT_REASON_NOT_SPECIFIED = 0;
/* The C-Store status of an instance the archive holds already. */
constexpr uint16 DUPLICATE_SOP_INSTANCE = 0x0111;

/* One message ID counter for the whole program, from 1, wrapping after 65535. */
static uint16 nextMessageID = 1;

static uint16 NextMessageID() {
  const uint16 id = nextMessageID;
  nextMessageID = nextMessageID == 0xFFFF ? 1 : nextMessageID + 1;
  return id;
}

/* The studies ("Added UID"s) this run of the sender gave up after a failure of the queue
   database, left in the tables as they were. The sender thread's own. */
static std::set<std::string> givenUp;
/* The same for study rows whose "Added UID" cannot be read and whose mark could not be written,
   by their ids (never given twice). The sender thread's own. */
static std::set<uint> givenUpRows;
/* The pages ("Image UID"s) whose last exchanges ended without an answer, and how many in a row:
   the pause before the next try. Whether the archive may hold a page is the page row's mark. The
   sender thread's own. */
static std::map<std::string, int> unanswered;

double RetryPagePause(int failures) {
  double pause = RETRY_PAGE_PAUSE;
  for (int i = 1; i < failures && pause < MAX_RETRY_PAGE_PAUSE; i++) pause *= 2;
  return pause < MAX_RETRY_PAGE_PAUSE ? pause : MAX_RETRY_PAGE_PAUSE;
}

bool TransientStatus(uint16 status) {
  /* Out of resources (PS3.4's A7xx) and a resource limitation (PS3.7's 0213H). */
  return (status & 0xFF00) == 0xA700 || status == 0x0213;
}

static bool Terminating(Instance * self) { return ImageQueue::Of(self)->terminate.load() != 0; }

/* Sleeps `seconds`, ending early when the thread must end. */
static void Pause(Instance * self, double seconds) {
  for (const double end = zovra::sys::GetTimeMonotonic() + seconds;
       !Terminating(self) && zovra::sys::GetTimeMonotonic() < end;)
    Sleep(50);
}

static bool Associated(Instance * socket) {
  return Socket::connected.Get(socket) && MyDICOMSocket::Of(socket)->associated;
}

/* Serves the socket until `done`, the thread must end (unless `evenWhenEnding`), the connection
   ends or Stop shut it down, or `seconds` passed (the socket's answer time when negative). Answers
   `done()`. */
template <typename Done>
static bool Serve(Instance * self, Done done, bool evenWhenEnding = false, double seconds = -1) {
  Instance * s = ImageQueue::Of(self)->socket;
  const double end = zovra::sys::GetTimeMonotonic() + (seconds < 0 ? MyDICOMSocket::answerTimeOut.Get(s) : seconds);
  while (!done() && (evenWhenEnding || !Terminating(self)) && Socket::connected.Get(s) &&
         !zovra::net::Socket_ShutDownCalled(s) && zovra::sys::GetTimeMonotonic() < end) {
    ProcessWhenReadable(s, POLL);
    MyDICOMSocket::CheckAnswerWait(s);
  }
  return done();
}

/* Releases the association and closes the connection. The wait for the reply goes on while
   the thread is ending: it is bounded by the answer time, and ends when Stop shuts the socket
   down after its grace; the connection is then closed here, on this thread. */
static void EndAssociation(Instance * self) {
  Instance * s = ImageQueue::Of(self)->socket;
  if (Associated(s) && MyDICOMSocket::Release(s)) {
    Serve(
        self, [&] { return !Socket::connected.Get(s); }, true);
  }
  if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
}

/* Ends the association after a failed exchange and closes the connection, so that the study is
   taken again on a fresh association after the pause, never on one whose state nobody knows.
   After a send that failed, the stream may stop inside a PDU, where an A-ABORT would be read as
   part of it (and a peer that stopped reading would not take it): the connection is closed
   without one, which the peer sees as the abort (PS3.8). After an answer that did not come, the
   stream is whole and an A-ABORT goes first. */
static void AbortAssociation(Instance * self, bool streamWhole) {
  Instance * s = ImageQueue::Of(self)->socket;
  if (streamWhole && Associated(s)) DICOMSocket::Abort(s, ABORT_REASON_NOT_SPECIFIED);
  if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
  MyDICOMSocket::Of(s)->associated = false;
}

/* What one call of SendStudy knows of its study. Its values were read from the row of `studyID`
   together with `addedUID`; they are used only while that row still has that "Added UID". */
struct StudySend {
  Instance * self;
  uint studyID;
  std::string addedUID;
  void * line; /* the log line, or null */

  /* Whether the study is still queued (not sent, dropped or cancelled meanwhile). Holding the
     queue mutex. */
  bool Queued() const { return StudyQueued(studyID, addedUID.c_str()); }
  /* Shows `status` when the study is still queued; takes the queue mutex for the check. */
  void Status(const char * status) const {
    Mutex::Wait(ImageQueue::Of(self)->mutex);
    if (Queued()) {
      LockApplication();
      if (line) Log().SetStatus(line, status);
      Log().Redraw();
      UnlockApplication();
    }
    Mutex::Release(ImageQueue::Of(self)->mutex);
  }
};

/* The number of page rows of the study; -1 when the query failed. Holding the queue mutex. */
static int CountPages(uint studyID) {
  Instance * counter = NewImageRow();
  int count = -1;
  if (counter && zda::Row_Query(counter, "SELECT COUNT(ROWID) FROM ImageEntries WHERE Study = ?") &&
      zda::Row_SetQueryParam64(counter, 1, studyID) && zda::Row_Select(counter, zda::MoveOptions::first)) {
    const char * column = zda::Row_GetColumn(counter, 0);
    if (column && *column >= '0' && *column <= '9') count = atoi(column);
  }
  ReleaseRow(counter);
  return count;
}

/* How the exchange of one page ended. */
enum class PageSent { answered, sendFailed, noAnswer };

/* The file of the page last stored, whose row is gone: deleted while the next page is taken, or
   when the study's sending ends. */
struct StoredPageFile {
  std::string name;

  void Delete() {
    if (!name.empty()) zovra::sys::DeleteFile(name.c_str());
    name.clear();
  }
  ~StoredPageFile() { Delete(); }
};

/* Sends the C-STORE-RQ of the page open in `page`, deletes `stored` once the page's data is
   handed to the system, and waits for the page's answer. The data set holds the page's attributes
   only: its pixels go from the file into the PDUs as they fill. */
static PageSent SendPage(Instance * self, const StudyValues & values, const char * imageUID, int instanceNumber,
                         PageStream & page, StoredPageFile & stored) {
  ImageQueue::Data * d = ImageQueue::Of(self);
  Instance * s = d->socket;
  MyDICOMSocket::Data * sd = MyDICOMSocket::Of(s);
  if (!d->dataSet) {
    d->dataSet = DICOMObject::Make(false, false);
    if (!d->dataSet) return PageSent::sendFailed;
    eInstance_IncRef(d->dataSet);
  }
  FillPageAttributes(d->dataSet, DICOMSocket::explicitVR.Get(s), values, imageUID, instanceNumber, page.header.width,
                     page.header.height);
  const zovra::dicom::ProducedValue pixels{PIXEL_DATA_GROUP,    PIXEL_DATA_ELEMENT, PIXEL_DATA_VR,
                                           (uint32)page.length, ProducePagePixels,  &page};
  sd->lastCommandField = sd->lastStatus = 0;
  Instance * command = DICOMObject::Make(true, false);
  DICOMObject::AddUI(command, 0x0000, 0x0002, SECONDARY_CAPTURE_SOP_CLASS);
  DICOMObject::AddUS(command, 0x0000, 0x0100, zovra::dicom::C_STORE_RQ);
  DICOMObject::AddUS(command, 0x0000, 0x0110, NextMessageID());
  DICOMObject::AddUS(command, 0x0000, 0x0700, 2);
  DICOMObject::AddUS(command, 0x0000, 0x0800, zovra::dicom::DATA_SET_FOLLOWS);
  DICOMObject::AddUI(command, 0x0000, 0x1000, imageUID);
  /* TransferData releases what it sends: the data set keeps the queue's reference. */
  eInstance_IncRef(d->dataSet);
  const bool sent = DICOMSocket::TransferData(s, command, sd->contextID) &&
                    DICOMSocket::TransferDataWithValue(s, d->dataSet, sd->contextID, pixels);
  if (!sent) return PageSent::sendFailed;
  stored.Delete();
  Serve(
      self, [&] { return sd->lastCommandField != 0 || !sd->associated; }, false, d->storeAnswerTimeOut);
  return sd->lastCommandField != 0 ? PageSent::answered : PageSent::noAnswer;
}

/* Drops the study after an unreadable page: all its rows in one transaction; its page files
   stay in the folder. A study whose rows cannot be deleted is given up for this run instead, so
   that it is not taken again at once. Holding the queue mutex. */
static void DropStudy(const StudySend & study) {
  if (!queueSchema.studyEntries || !DeleteStudyRows(zda::Table::Of(queueSchema.studyEntries)->db, study.studyID))
    givenUp.insert(study.addedUID);
}

/* Ends the study the archive refused with `status`: its rows stay, marked with the status. A
   study whose mark cannot be written is given up for this run. Holding the queue mutex. */
static void RefuseStudy(const StudySend & study, uint16 status) {
  if (!MarkStudyRefused(study.studyID, status)) givenUp.insert(study.addedUID);
}

/* Ends the study after a failed query or write of the queue database: "LOADERR", its rows left
   as they are, not taken again in this run. Holding the queue mutex. */
static void GiveUpStudy(const StudySend & study) {
  if (study.line) {
    LockApplication();
    Log().SetStatus(study.line, "LOADERR");
    Log().Redraw();
    UnlockApplication();
  }
  givenUp.insert(study.addedUID);
}

/* Gives up the study row `studyID`, whose "Added UID" cannot be read: its rows stay, marked so
   that no run takes it again, or passed over in this run when the mark cannot be written.
   Holding the queue mutex. */
static void GiveUpUnnamedStudy(uint studyID) {
  LockApplication();
  Log().Print("Queued Study Without a Readable Added UID; Left in the Queue\n");
  UnlockApplication();
  if (!MarkStudyRefused(studyID, UNREADABLE_STUDY)) givenUpRows.insert(studyID);
}

/* Sends the study `row` is on. Called and returns holding the queue mutex. */
static void SendStudy(Instance * self, Instance * row) {
  ImageQueue::Data * d = ImageQueue::Of(self);
  Instance * s = d->socket;
  StudySend study{self, RowStudyEntries::id.Get(row), "", nullptr};
  const char * uid = RowStudyEntries::addedUID.Get(row);
  study.addedUID = uid ? uid : "";
  ::eSystem_Delete((void *)uid);
  if (study.addedUID.empty()) {
    GiveUpUnnamedStudy(study.studyID);
    return;
  }
  Instance * info = RowStudyEntries::info.Get(row);
  const int total = CountPages(study.studyID);
  LockApplication();
  study.line = Log().FindLine(study.addedUID.c_str());
  UnlockApplication();

  if (info && total < 0) {
    eInstance_Delete(info);
    GiveUpStudy(study);
    return;
  }
  if (!info || total == 0) {
    /* No page left (a crash after the last one), or a record nobody can read: nothing to send. */
    if (info) {
      if (study.line) {
        LockApplication();
        Log().SetStatus(study.line, "SUCCESS");
        UnlockApplication();
      }
    } else {
      LockApplication();
      if (study.line) Log().SetStatus(study.line, "LOADERR");
      UnlockApplication();
    }
    DropStudy(study);
    if (info) eInstance_Delete(info);
    return;
  }
  const StudyValues values = StudyValuesOf(info, study.addedUID.c_str());
  eInstance_Delete(info);
  Mutex::Release(d->mutex);

  study.Status("PENDING");
  if (!Associated(s)) {
    if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
    if (!MyDICOMSocket::Connect(s, zovra::dicom::cStore, d->ipAddress, d->port, d->aeTitle, d->thisAETitle)) {
      /* A connect that Stop ended is no failure of the archive's. */
      if (!Terminating(self)) {
        study.Status("ERRCONN");
        Pause(self, RETRY_CONNECT_PAUSE);
      }
      Mutex::Wait(d->mutex);
      return;
    }
    if (!Serve(self, [&] { return (bool)MyDICOMSocket::Of(s)->associated; })) {
      if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
      if (!Terminating(self)) {
        study.Status("ERRASSC");
        Pause(self, RETRY_CONNECT_PAUSE);
      }
      Mutex::Wait(d->mutex);
      return;
    }
  }

  PageStream stream;
  StoredPageFile stored;
  int sent = 1, unavailable = 0;
  bool noPageFound = false, databaseFailed = false;
  Mutex::Wait(d->mutex);
  /* Rows are made and used holding the mutex: the data-access library is not thread-safe. */
  Instance * page = NewImageRow();
  /* Each page is taken only while the study is still the one whose values are held, and only
     when its Image UID is one of that study's. */
  while (!Terminating(self) && Associated(s) && study.Queued()) {
    if (!FindFirstPage(page, study.studyID)) {
      noPageFound = true;
      break;
    }
    const uint pageID = RowImageEntries::id.Get(page);
    const char * fileName = RowImageEntries::fileName.Get(page);
    const char * imageUID = RowImageEntries::imgUID.Get(page);
    const std::string name = fileName ? fileName : "", imageText = imageUID ? imageUID : "";
    /* The instance number is the page's number, the last component of its UID. */
    const int instanceNumber = PageNumberOf(imageUID, study.addedUID.c_str());
    const bool plausible = instanceNumber > 0 && IsQueuePageName(d->folder, imageUID, fileName);
    ::eSystem_Delete((void *)fileName);
    ::eSystem_Delete((void *)imageUID);
    /* Whether an earlier exchange of the page ended without its answer. */
    const bool unansweredBefore = RowImageEntries::unanswered.Get(page) != 0;
    Mutex::Release(d->mutex);

    const PageRead read = plausible ? stream.Open(name.c_str()) : PageRead::damaged;
    if (read == PageRead::unavailable && ++unavailable < UNAVAILABLE_PAGE_TRIES) {
      /* Held by another program, or no memory for it now: the same page after the pause. */
      if (!Terminating(self)) {
        study.Status("ERROR");
        Pause(self, RETRY_PAGE_PAUSE);
      }
      Mutex::Wait(d->mutex);
      continue;
    }
    if (read != PageRead::ok) {
      /* Dropped before the pause, so that a stop meanwhile does not leave it to be taken again. */
      study.Status("LOADERR");
      Mutex::Wait(d->mutex);
      if (study.Queued()) DropStudy(study);
      Mutex::Release(d->mutex);
      Pause(self, RETRY_PAGE_PAUSE);
      Mutex::Wait(d->mutex);
      break;
    }
    /* Marked before it goes: should its answer never be seen, a later run knows the archive may
       hold it. A page that cannot be marked is not sent. */
    Mutex::Wait(d->mutex);
    if (!unansweredBefore && !MarkPageUnanswered(page, pageID, study.studyID, imageText.c_str(), 1)) {
      stream.Close();
      if (study.Queued()) databaseFailed = true;
      break;
    }
    Mutex::Release(d->mutex);
    /* A page whose file ends or fails to read while it is sent ends as a failed send: the
       association is given up and the study taken again. */
    const PageSent outcome = SendPage(self, values, imageText.c_str(), instanceNumber, stream, stored);
    stream.Close();
    const MyDICOMSocket::Data * sd = MyDICOMSocket::Of(s);
    if (outcome != PageSent::answered || sd->lastCommandField != zovra::dicom::C_STORE_RSP) {
      const int failures = ++unanswered[imageText];
      AbortAssociation(self, outcome != PageSent::sendFailed);
      if (!Terminating(self)) {
        study.Status("ERROR");
        Pause(self, RetryPagePause(failures));
      }
      Mutex::Wait(d->mutex);
      break; /* the study is taken again, on a fresh association */
    }
    const uint16 status = sd->lastStatus;
    /* An exchange cut off after the archive stored the page: this is that page's answer. */
    const bool storedBefore = status == DUPLICATE_SOP_INSTANCE && unansweredBefore;
    unanswered.erase(imageText);
    if (storedBefore) {
      const std::string line = "Duplicate SOP Instance " + imageText + ": Stored Before, Counted as Stored\n";
      LockApplication();
      Log().Print(line.c_str());
      UnlockApplication();
    }
    if (!storedBefore && !StoredStatus(status) && TransientStatus(status)) {
      /* The archive asks for a later try: the study stays whole, taken again after the pause. The
         page keeps the mark an earlier lost answer left; this exchange's own goes, as it was
         answered. */
      if (!unansweredBefore) {
        Mutex::Wait(d->mutex);
        MarkPageUnanswered(page, pageID, study.studyID, imageText.c_str(), 0);
        Mutex::Release(d->mutex);
      }
      if (!Terminating(self)) {
        study.Status(RefusalText("ERROR", status).c_str());
        Pause(self, RETRY_CONNECT_PAUSE);
      }
      Mutex::Wait(d->mutex);
      break;
    }
    if (!storedBefore && !StoredStatus(status)) {
      study.Status(RefusalText("FAILED", status).c_str());
      Mutex::Wait(d->mutex);
      if (study.Queued()) {
        RefuseStudy(study, status);
        MarkPageUnanswered(page, pageID, study.studyID, imageText.c_str(), 0);
      }
      Mutex::Release(d->mutex);
      Pause(self, RETRY_PAGE_PAUSE);
      Mutex::Wait(d->mutex);
      break;
    }
    Mutex::Wait(d->mutex);
    if (!study.Queued()) break; /* cancelled meanwhile: it keeps "CANCELLED" */
    char progress[32];
    snprintf(progress, sizeof progress, "%d/%d", sent++, total);
    study.Status(progress);
    /* The row goes before the file: a crash between them leaves a spare file, not a row
       naming a missing one. A row that cannot be deleted would have its page sent again and
       again: the study is given up. */
    stored.Delete();
    if (!DeleteSentPage(page, pageID, study.studyID, imageText.c_str())) {
      if (study.Queued()) databaseFailed = true;
      break;
    }
    stored.name = name;
  }
  /* Holding the mutex. A study is done when no page of it is found and a count says none is
     left; one whose association was lost, or that the thread left on `terminate`, stays queued. */
  if (!Terminating(self) && study.Queued() && (noPageFound || databaseFailed)) {
    if (!databaseFailed && CountPages(study.studyID) == 0) {
      study.Status("SUCCESS");
      DropStudy(study);
    } else
      GiveUpStudy(study);
  }
  ReleaseRow(page);
}

/* Moves `row` to the first study to send: neither refused nor given up in this run. Holding the
   queue mutex. */
static bool FirstToSend(Instance * row) {
  for (bool more = zda::Row_First(row); more; more = zda::Row_Next(row)) {
    if (RowStudyEntries::refusal.Get(row) != 0 || givenUpRows.count(RowStudyEntries::id.Get(row))) continue;
    const char * uid = RowStudyEntries::addedUID.Get(row);
    const bool skip = uid && givenUp.count(uid);
    ::eSystem_Delete((void *)uid);
    if (!skip) return true;
  }
  return false;
}

uint ImageQueue_Main(Instance * self) {
  ImageQueue::Data * d = ImageQueue::Of(self);
  givenUp.clear(); /* a new run tries them again */
  givenUpRows.clear();
  Mutex::Wait(d->mutex);
  Instance * row = NewStudyRow();
  Mutex::Release(d->mutex);
  while (row && !Terminating(self)) {
    Mutex::Wait(d->mutex);
    if (FirstToSend(row)) {
      SendStudy(self, row);
      Mutex::Release(d->mutex);
      continue;
    }
    Mutex::Release(d->mutex);
    EndAssociation(self); /* the queue is empty */
    if (!Terminating(self)) zovra::sys::Semaphore::Wait(d->semaphore);
  }
  Mutex::Wait(d->mutex);
  ReleaseRow(row);
  Mutex::Release(d->mutex);
  /* New settings never reuse the old archive's association. */
  EndAssociation(self);
  SetEvent(d->ended);
  return 0;
}

}  // namespace zovra::app
