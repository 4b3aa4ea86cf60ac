/* ImageQueue: the object, queuing a study (AddImages), starting and stopping the sender, and
 * cancelling a study. The sender thread's body is in queueSender.cpp.
 */
#include "app/imageQueue.h"

#include <string>

#include "app/pageFile.h"
#include "app/pagePaper.h"
#include "app/pleaseWait.h"
#include "app/queueDatabase.h"
#include "app/queueLog.h"
#include "app/queueUIDs.h"
#include "app/studyInfo.h"
#include "dicom/myDicomSocket.h"
#include "graphics/bitmap.h"
#include "object/containers/container.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"
#include "system/directories.h"
#include "system/fileOpen.h"
#include "system/mutex.h"
#include "system/net/socket.h"
#include "system/semaphore.h"

/* Last: Windows' macros must not rename the names above. */
#include <winsock2.h>

#include "system/win32.h"

namespace zovra::app {

using zovra::com::Container;
using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;
using zovra::sys::Mutex;
using zovra::sys::Semaphore;

uint ImageQueue_Main(Instance * self); /* queueSender.cpp */

static void SetCopy(char *& text, const char * value) {
  char * copy = zovra::sys::CopyString(value);
  ::eSystem_Delete(text);
  text = copy;
}
static void ImageQueue_SetIpAddress(Instance * self, const char * value) {
  SetCopy(ImageQueue::Of(self)->ipAddress, value);
}
static void ImageQueue_SetAETitle(Instance * self, const char * value) {
  SetCopy(ImageQueue::Of(self)->aeTitle, value);
}
static void ImageQueue_SetThisAETitle(Instance * self, const char * value) {
  SetCopy(ImageQueue::Of(self)->thisAETitle, value);
}

bool ImageQueue::Construct(Instance * self) {
  Data * d = Of(self);
  d->socket = zovra::dicom::MyDICOMSocket::New();
  if (!d->socket) return false;
  eInstance_IncRef(d->socket);
  zovra::net::Socket::processAlone.Set(d->socket, true);
  d->semaphore = Semaphore::New();
  d->mutex = Mutex::New();
  d->ended = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  d->storeAnswerTimeOut = STORE_ANSWER_TIME_OUT;
  return d->semaphore && d->mutex && d->ended;
}

void ImageQueue::Destruct(Instance * self) {
  Data * d = Of(self);
  for (char * text : {d->ipAddress, d->aeTitle, d->thisAETitle}) ::eSystem_Delete(text);
  if (d->dataSet) eInstance_DecRef(d->dataSet);
  if (d->socket) eInstance_DecRef(d->socket);
  if (d->semaphore) Semaphore::DeleteBlock(static_cast<Instance *>(d->semaphore));
  if (d->mutex) Mutex::DeleteBlock(static_cast<Instance *>(d->mutex));
  if (d->ended) CloseHandle(d->ended);
}

std::string RefusalText(const char * word, uint16 status) {
  char text[32];
  snprintf(text, sizeof text, "%s 0x%04X", word, status);
  return text;
}

bool StoredStatus(uint16 status) {
  return status == 0x0000 || status == 0x0001 || (status & 0xF000) == 0xB000 || status == 0x0107 || status == 0x0116;
}

/* ---- AddImages ---- */

/* The pages of the container, in order; empty when one is not a bitmap of a size Rows and
   Columns can carry. */
static std::vector<Instance *> PagesOf(Instance * pages, bool * acceptable) {
  std::vector<Instance *> list;
  *acceptable = pages != nullptr;
  if (!pages) return list;
  for (zovra::com::IteratorPointer * it = Container::GetFirst(pages); it; it = Container::GetNext(pages, it)) {
    Instance * bitmap = (Instance *)zovra::com::Element_Pointer(Container::GetData(pages, it));
    const Bitmap::Data * b = bitmap ? Bitmap::Of(bitmap) : nullptr;
    if (!b || !b->picture || b->width < 1 || b->height < 1 || b->width > MAX_PAGE_SIDE || b->height > MAX_PAGE_SIDE)
      *acceptable = false;
    list.push_back(bitmap);
  }
  return list;
}

/* Writes the new page file of `bitmap` in pixelFormat888, opaque: a copy is converted and laid
   on white when the page is not that already. */
static bool WritePage(const char * path, Instance * bitmap, bool * existed) {
  *existed = false;
  if (Opaque(bitmap)) return WritePageFile(path, bitmap, existed);
  Instance * copy = Bitmap::New();
  if (!copy) return false;
  eInstance_IncRef(copy);
  const bool ok = zovra::gfx::Bitmap_Copy(copy, bitmap) && LayOnPaper(copy) && WritePageFile(path, copy, existed);
  eInstance_DecRef(copy);
  return ok;
}

/* How many "Added UID"s AddImages tries when a page file of the one it took is there already (a
   file another run or a crash left under the same time). */
constexpr int ADDED_UID_TRIES = 3;

/* Whether the folder has a file of the name of any of the `pages` page files of `addedUID`. */
static bool AnyPageFileThere(const char * folder, const char * addedUID, size_t pages) {
  for (size_t v = 1; v <= pages; v++) {
    char uid[UID_SIZE], path[zovra::sys::MAX_LOCATION];
    FormatImageUID(uid, addedUID, (int)v);
    if (PageFileName(path, folder, uid) && zovra::sys::FileExists(path)) return true;
  }
  return false;
}

/* Writes the page files of the study `addedUID`, each a new file, holding the queue mutex (the
   application lock is taken only to show the progress). Every file it made is named in `paths`
   with its page's UID in `uids`, so the caller can delete them; a file that was there already
   is not. False when a page could not be written. */
static bool WritePages(const char * folder, const char * addedUID, const std::vector<Instance *> & bitmaps,
                       std::vector<std::string> & uids, std::vector<std::string> & paths) {
  for (size_t v = 1; v <= bitmaps.size(); v++) {
    char uid[UID_SIZE], path[zovra::sys::MAX_LOCATION];
    FormatImageUID(uid, addedUID, (int)v);
    if (!PageFileName(path, folder, uid)) return false;
    bool existed = false;
    const bool written = WritePage(path, bitmaps[v - 1], &existed);
    if (!existed) {
      uids.push_back(uid);
      paths.push_back(path);
    }
    LockApplication();
    Log().QueuingProgress((int)v);
    UnlockApplication();
    if (!written) return false;
  }
  return true;
}

/* The study row, its page rows and the record of its "Added UID" as the last issued, in one
   transaction; false (nothing stored) on any failure. */
static bool StoreRows(Instance * info, const zovra::sys::DateTime & now, const char * addedUID,
                      const std::vector<std::string> & uids, const std::vector<std::string> & paths) {
  if (!queueSchema.studyEntries) return false;
  Instance * db = zda::Table::Of(queueSchema.studyEntries)->db;
  Instance * study = NewStudyRow();
  Instance * page = NewImageRow();
  bool ok = study && page && zda::Database::Begin(db);
  const bool began = ok;
  ok = ok && zda::Row_Add(study);
  const uint studyID = ok ? zda::Row::sysID.Get(study) : 0;
  ok = ok && WriteStudyFields(study, info, now, addedUID) && RecordAddedUID(addedUID);
  for (size_t i = 0; ok && i < uids.size(); i++)
    ok = zda::Row_Add(page) && WritePageFields(page, studyID, paths[i].c_str(), uids[i].c_str());
  /* What was written is checked by reading it back before the commit. */
  if (ok) {
    RowStudyEntries::_id.Set(study, studyID);
    const char * stored = RowStudyEntries::addedUID.Get(study);
    ok = stored && !strcmp(stored, addedUID);
    ::eSystem_Delete((void *)stored);
  }
  if (ok) ok = zda::Database::Commit(db);
  if (!ok && began) RollBack(db);
  ReleaseRow(study);
  ReleaseRow(page);
  return ok;
}

bool ImageQueue::AddImages(Instance * self, Instance * pages, Instance * info) {
  Data * d = Of(self);
  zovra::sys::DateTime now{};
  now.GetLocalTime();
  bool acceptable = false;
  const std::vector<Instance *> bitmaps = PagesOf(pages, &acceptable);
  if (bitmaps.empty() || !acceptable || !info || !d->folder[0]) return false;

  Log().QueuingStarted((int)bitmaps.size());
  UnlockApplication();
  Mutex::Wait(d->mutex);

  char computer[256], addedUID[UID_SIZE];
  ComputerName(computer, sizeof computer);
  const uint32_t node = QueueNodeNumber(computer, d->folder);
  /* After the last one this queue issued, in this run or an earlier one, and after every study
     still queued: a file an older program left holds no record of the last one, only its studies. */
  UIDTime last{}, queued{};
  bool issued = AddedUIDTime(LastAddedUID().c_str(), &last);
  if (LatestQueuedUIDTime(&queued) && (!issued || UIDTimeBefore(last, queued))) {
    last = queued;
    issued = true;
  }
  for (int attempt = 0; attempt < ADDED_UID_TRIES; attempt++) {
    last = NextUIDTime(uidClock(), issued ? &last : nullptr);
    issued = true;
    FormatAddedUID(addedUID, node, last.time, last.milliseconds);
    if (!AnyPageFileThere(d->folder, addedUID, bitmaps.size())) break;
  }
  /* Should a file appear meanwhile under one of the names, its page fails: it is never written over. */
  std::vector<std::string> uids, paths;
  bool ok = WritePages(d->folder, addedUID, bitmaps, uids, paths);
  StudyInfo::Data * record = StudyInfo::Of(info);
  const bool hadStudyUID = record->studyUID != nullptr;
  if (!hadStudyUID) record->studyUID = zovra::sys::CopyString(addedUID);
  /* Modality is required in every image: a study without one is stored, and so sent, as "OT"
     (Other); the caller's record keeps what the operator chose. */
  char * chosenModality = record->modality;
  const bool noModality = !chosenModality || !*chosenModality;
  if (noModality) record->modality = zovra::sys::CopyString(UNKNOWN_MODALITY);
  ok = ok && StoreRows(info, now, addedUID, uids, paths);
  if (noModality) {
    ::eSystem_Delete(record->modality);
    record->modality = chosenModality;
  }
  if (!ok) {
    for (const std::string & path : paths) zovra::sys::DeleteFile(path.c_str());
    if (!hadStudyUID) {
      ::eSystem_Delete(record->studyUID);
      record->studyUID = nullptr;
    }
  } else {
    for (Instance * bitmap : bitmaps) {
      zovra::com::IteratorPointer * it = Container::Find(pages, zovra::com::Element_FromPointer(bitmap));
      if (it) Container::Remove(pages, it);
      eInstance_DecRef(bitmap);
    }
    Semaphore::Release(d->semaphore);
  }

  LockApplication();
  if (ok) {
    char name[PATIENT_NAME_SIZE];
    StudyInfo::GetPatientName(info, name);
    void * line = Log().AddLine(addedUID, name, now);
    Log().SetStatus(line, "QUEUED");
    Log().MakeCurrent(line);
  }
  Log().QueuingEnded();
  Mutex::Release(d->mutex);
  return ok;
}

/* ---- Start, Stop ---- */

/* Adds or refreshes the log line of every study in the queue: "QUEUED", or for a study the
   archive refused, "FAILED" and the archive's status. Holding both locks. */
static void ListQueue() {
  Instance * row = NewStudyRow();
  for (bool more = row && zda::Row_First(row); more; more = zda::Row_Next(row)) {
    const char * uid = RowStudyEntries::addedUID.Get(row);
    Instance * info = RowStudyEntries::info.Get(row);
    const zovra::sys::DateTime time = RowStudyEntries::addedTime.Get(row);
    if (uid) {
      char name[PATIENT_NAME_SIZE] = "";
      if (info) StudyInfo::GetPatientName(info, name);
      void * line = Log().FindLine(uid);
      if (!line) line = Log().AddLine(uid, name, time);
      const int refusal = RowStudyEntries::refusal.Get(row);
      Log().SetStatus(line, refusal == UNREADABLE_STUDY ? "LOADERR"
                            : refusal                   ? RefusalText("FAILED", (uint16)refusal).c_str()
                                                        : "QUEUED");
      Log().MakeCurrent(line);
    }
    if (info) eInstance_Delete(info);
    ::eSystem_Delete((void *)uid);
  }
  ReleaseRow(row);
}

void ImageQueue::Start(Instance * self) {
  Data * d = Of(self);
  if (!d->folder[0] || zovra::sys::Thread::created.Get(self)) return;
  UnlockApplication();
  Mutex::Wait(d->mutex);
  LockApplication();
  ListQueue();
  UnlockApplication();
  Mutex::Release(d->mutex);
  d->terminate.store(0);
  ResetEvent(d->ended);
  zovra::sys::Thread::Create(self);
  /* No thread was made: none will say it ended. (One that ended already has said so.) */
  if (!zovra::sys::Thread::created.Get(self)) SetEvent(d->ended);
  LockApplication();
}

void ImageQueue::Stop(Instance * self) {
  Data * d = Of(self);
  d->terminate.store(1);
  Semaphore::Release(d->semaphore);
  UnlockApplication();
  /* After the grace the socket is shut down: a send that a peer which stopped reading blocks
     ends, and so do a connect nobody answers and the wait for a reply. Only shut down: the
     association's end runs on the sender's thread, which alone touches what the association left
     (a reply being taken there frees it too). Again at each poll, for a connect the sender began
     just after a shutdown. */
  DWORD waitMs = (DWORD)(STOP_GRACE * 1000);
  /* Only a thread that runs is waited for: without one, nothing would ever set `ended`. */
  while (zovra::sys::Thread::created.Get(self) && WaitForSingleObject(d->ended, waitMs) == WAIT_TIMEOUT) {
    zovra::net::Socket_ShutDown(d->socket);
    waitMs = (DWORD)(STOP_POLL * 1000);
  }
  zovra::sys::Thread::Wait(self);
  LockApplication();
}

/* ---- CancelStudy, FindLogRow ---- */

void * ImageQueue::FindLogRow(Instance *, const char * addedUID) { return Log().FindLine(addedUID); }

bool ImageQueue::CancelStudy(Instance * self, void * row) {
  Data * d = Of(self);
  /* The line belongs to the GUI thread: its tag is read before the lock is let go. */
  const char * tag = row ? Log().LineTag(row) : nullptr;
  const std::string addedUID = tag ? tag : "";
  UnlockApplication();
  Mutex::Wait(d->mutex);
  bool found = false;
  Instance * study = NewStudyRow();
  if (study && tag && FindStudy(study, addedUID.c_str())) {
    const uint studyID = RowStudyEntries::id.Get(study);
    std::vector<std::string> files;
    Instance * page = NewImageRow();
    for (bool more = page && FindFirstPage(page, studyID); more; more = zda::Row_Next(page)) {
      const char * uid = RowImageEntries::imgUID.Get(page);
      const char * name = RowImageEntries::fileName.Get(page);
      if (IsQueuePageName(d->folder, uid, name)) files.push_back(name);
      ::eSystem_Delete((void *)uid);
      ::eSystem_Delete((void *)name);
    }
    ReleaseRow(page);
    found = DeleteStudyRows(zda::Table::Of(queueSchema.studyEntries)->db, studyID);
    if (found)
      for (const std::string & file : files) zovra::sys::DeleteFile(file.c_str());
  }
  ReleaseRow(study);
  LockApplication();
  if (found) {
    Log().SetStatus(row, "CANCELLED");
    Log().Redraw();
  }
  Mutex::Release(d->mutex);
  return found;
}

void ImageQueue::Describe(ClassBuilder<ImageQueue> & c) {
  c.Member("ipAddress", "String", &Data::ipAddress);
  c.Member("port", "int", &Data::port);
  c.Member("aeTitle", "String", &Data::aeTitle);
  c.Member("thisAETitle", "String", &Data::thisAETitle);
  c.Member("socket", "MyDICOMSocket", &Data::socket);
  c.Member("terminate", "int", &Data::terminate);
  c.Member("semaphore", "void *", &Data::semaphore);
  c.Member("mutex", "void *", &Data::mutex);
  c.Member("ended", "void *", &Data::ended);
  c.Member("dataSet", "DICOMObject", &Data::dataSet);
  c.Member("folder", "char[797]", &Data::folder);
  c.Member("storeAnswerTimeOut", "double", &Data::storeAnswerTimeOut);
  c.Override(zovra::sys::Thread::Main, ImageQueue_Main);
  c.Property<ImageQueue_SetIpAddress, nullptr>(ipAddress);
  c.Property<ImageQueue_SetAETitle, nullptr>(aeTitle);
  c.Property<ImageQueue_SetThisAETitle, nullptr>(thisAETitle);
  c.Method("bool AddImages(zovra::com::Container pages, StudyInfo info)", AddImages);
  c.Method("void Start(void)", Start);
  c.Method("void Stop(void)", Stop);
  c.Method("bool CancelStudy(void * row)", CancelStudy);
  c.Method("void * FindLogRow(const char * addedUID)", FindLogRow);
}

bool RegisterImageQueueModule(Module * module) { return RegisterRuntimeClasses<ImageQueue, PleaseWait>(module); }

}  // namespace zovra::app
