/* FileMonitor: starting and stopping monitors, the notification queue, the polls and the
 * monitor thread.
 *
 * Every function that touches a monitor or the list takes the file-monitor mutex (recursive), so
 * the GUI thread's delivery, callbacks starting or stopping monitors, and the monitor thread's
 * polls see one consistent state. The list holds no reference on its monitors.
 */
#include "system/fileMonitor.h"

#include <atomic>
#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/clock.h"
#include "system/fileListing.h"
#include "system/mutex.h"
#include "system/systemRecord.h"

namespace zovra::sys {

/* Monitor objects alive: the mutex must outlive the last of them. */
static std::atomic<int> liveMonitors;
/* The monitor thread's polls, begun and ended (GetFileMonitorPolls). */
static std::atomic<uint> pollsBegun, pollsEnded;

namespace {

/* Holds the file-monitor mutex for a scope. */
class MonitorLock {
 public:
  // Taken again inside already-locked scopes. For example, SetName holds it while StopMonitoring
  // and Watch each take it, which relies on the mutex being recursive.
  MonitorLock() : mutex(FileMonitorMutex()) { Mutex::Wait(mutex); }
  ~MonitorLock() { Mutex::Release(mutex); }
  MonitorLock(const MonitorLock &) = delete;
  MonitorLock & operator=(const MonitorLock &) = delete;

 private:
  void * mutex;
};

uint MonitorThread_Main(Instance * self);

// A Thread subclass whose only behaviour is its Main override, MonitorThread_Main. It carries no
// data of its own.
struct MonitorThread : RuntimeClass<MonitorThread> {
  static constexpr ClassDeclaration declaration{"FileMonitor_zc}zovra::sys::MonitorThread", "zovra::sys::Thread",
                                                normalClass, privateAccess};
  struct Data {};
  static void Describe(ClassBuilder<MonitorThread> & c) { c.Override(Thread::Main, MonitorThread_Main); }
};

struct FileEntryClass : RuntimeClass<FileEntryClass> {
  static constexpr ClassDeclaration declaration{"FileMonitor_zc}zovra::sys::FileEntry", "", noHeadClass, privateAccess};
  using Data = FileEntry;
  static void Describe(ClassBuilder<FileEntryClass> & c) {
    c.Member("prev", "FileMonitor_zc}zovra::sys::FileEntry", &Data::prev);
    c.Member("next", "FileMonitor_zc}zovra::sys::FileEntry", &Data::next);
    c.Member("size", "zovra::sys::FileSize", &Data::size);
    c.Member("attribs", "zovra::sys::FileAttribs", &Data::attribs);
    c.Member("modified", "zovra::sys::SecSince1970", &Data::modified);
    c.Member("name", "char *", &Data::name);
  }
};

struct FileNotifyClass : RuntimeClass<FileNotifyClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileNotify", "", noHeadClass, privateAccess};
  using Data = FileNotify;
  static void Describe(ClassBuilder<FileNotifyClass> & c) {
    c.Member("prev", "zovra::sys::FileNotify", &Data::prev);
    c.Member("next", "zovra::sys::FileNotify", &Data::next);
    c.Member("monitor", "zovra::sys::FileMonitor", &Data::monitor);
    c.Member("action", "zovra::sys::FileChange", &Data::action);
    c.Member("fileName", "char *", &Data::fileName);
    c.Member("param", "char *", &Data::param);
  }
};

}  // namespace

/* ---- Listings and queues ---- */

static void FreeFileEntry(void * item) { eSystem_Delete(static_cast<FileEntry *>(item)->name); }

// Frees the notification itself as well as its strings. FreeNotifyItem below frees only the
// strings, because the list's Free releases the item.
void FreeFileNotify(FileNotify * notify) {
  if (!notify) return;
  eSystem_Delete(notify->fileName);
  eSystem_Delete(notify->param);
  eSystem_Delete(notify);
}

static void FreeNotifyItem(void * item) {
  FileNotify * n = static_cast<FileNotify *>(item);
  eSystem_Delete(n->fileName);
  eSystem_Delete(n->param);
}

static void FreeListingAndQueue(FileMonitor::Data * m) {
  m->files.Free(FreeFileEntry);
  m->notifications.Free(FreeNotifyItem);
}

/* Directories first, then names in byte order: the order both listings of a comparison share. */
static int CompareEntries(const FileEntry * a, const FileEntry * b) {
  // Directories sort before files, and entries of the same kind sort by strcmp. ReadListing's sort
  // and CompareListings' walk both depend on this one order.
  bool aDir = a->attribs & FileAttrib::isDirectory, bDir = b->attribs & FileAttrib::isDirectory;
  if (aDir != bDir) return aDir ? -1 : 1;
  return strcmp(a->name, b->name);
}

static int CompareEntryItems(void * a, void * b, void *) {
  return CompareEntries(static_cast<FileEntry *>(a), static_cast<FileEntry *>(b));
}

/* The directory's entries into `files` (emptied first), sorted. */
static void ReadListing(const char * directory, OldList & files) {
  // The list is emptied first, so a reread never mixes old entries with new ones.
  files.Free(FreeFileEntry);
  // No extension filter is given, so every entry except "." and ".." is recorded.
  FileListingData listing = {directory, nullptr, nullptr};
  while (FileListing_Find(&listing)) {
    FileEntry * entry = static_cast<FileEntry *>(eSystem_New0(sizeof(FileEntry)));
    // If an allocation fails, the entries gathered so far are kept; the listing is stopped and
    // sorted below.
    if (!entry) break;
    FileStatsData stats = {};
    FileListing_GetStats(&listing, &stats);
    entry->size = stats.size;
    entry->attribs = stats.attribs;
    entry->modified = stats.modified;
    entry->name = CopyString(FileListing_GetName(&listing));
    files.Add(entry);
  }
  // Needed after an early break. After a normal end Find has already closed the listing, and Stop
  // on a null current does nothing.
  FileListing_Stop(&listing);
  // Sorting lets CompareListings find created and deleted entries in one merge walk.
  files.Sort(CompareEntryItems, nullptr);
}

/* Queues a notification when `action` is among the monitor's kinds; answers whether it did. */
static bool QueueNotification(Instance * monitor, FileChange action, const char * fileName, const char * param) {
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  // Kinds missing from the mask are dropped. A monitor that asks only for deletions never queues a
  // creation.
  if (!(m->fileChange & action)) return false;
  FileNotify * n = static_cast<FileNotify *>(eSystem_New0(sizeof(FileNotify)));
  if (!n) return false;
  n->monitor = monitor;
  n->action = action;
  n->fileName = CopyString(fileName);
  n->param = CopyString(param);
  m->notifications.Add(n);
  return true;
}

/* ---- Starting and stopping ---- */

static void LeaveList(Instance * monitor) {
  // Links are cleared after removal, so a later Watch can link the monitor again without stale
  // pointers.
  systemRecord.fileMonitors.Remove(monitor);
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  m->prev = m->next = nullptr;
}

/* Starts the monitor thread when none runs. Called under the mutex. */
static void StartMonitorThread() {
  // Only one monitor thread ever runs, and only when the MonitorThread class was registered.
  if (systemRecord.fileMonitorThread || !MonitorThread::_class) return;
  Instance * thread = MonitorThread::New();
  if (!thread) return;
  // The extra reference is held through systemRecord.fileMonitorThread. ShutDownFileMonitors
  // releases it once the thread has ended.
  eInstance_IncRef(thread);
  systemRecord.fileMonitorThread = thread;
  Thread::Create(thread);
}

// Leaves the previous values unchanged when the stats cannot be read.
static void RecordFileStats(FileMonitor::Data * m) {
  FileStatsData stats = {};
  if (FileGetStats(m->name, &stats)) {
    m->modified = stats.modified;
    m->size = stats.size;
    m->attribs = stats.attribs;
  }
}

/* Starts watching `name` (copied unless it is the monitor's own name already). */
static void Watch(Instance * monitor, const char * name, bool directory) {
  {
    MonitorLock lock;
    FileMonitor::Data * m = FileMonitor::Of(monitor);
    // The old listing and any pending notifications are dropped before a new baseline is taken.
    FreeListingAndQueue(m);
    // A monitor joins the list only when it is not already linked. Active monitors and those
    // marked toBeReleased are still in it.
    if (!m->active && !m->toBeReleased) {
      OldList & list = systemRecord.fileMonitors;
      // When the list is empty, its link offset is set to the prev field inside the FileMonitor
      // data, so the list chains monitors through their own prev and next.
      if (!list.count) list.offset = (uint32_t)(FileMonitor::_class->offset + offsetof(FileMonitor::Data, prev));
      list.Add(monitor);
    }
    FileAttribs attribs = FileExists(name);
    // StartMonitoring passes m->name itself. The copy is taken only for a different name, and
    // before the old one is freed.
    if (name != m->name) {
      char * copy = CopyString(name);
      eSystem_Delete(m->name);
      m->name = copy;
    }
    m->watchDirectory = directory;
    // The baseline is a sorted listing for a directory, or the file's stats for a file. Later
    // polls compare against it.
    if (directory) {
      m->exists = (attribs & FileAttrib::isDirectory) != 0;
      ReadListing(m->name, m->files);
    } else {
      m->exists = attribs && !(attribs & FileAttrib::isDirectory);
      m->modified = 0;
      m->size = 0;
      m->attribs = 0;
      RecordFileStats(m);
    }
    m->active = true;
    m->toBeReleased = false;
    StartMonitorThread();
  }
}

// Needs a stored name. It rewatches that name in the stored mode and does nothing when already
// active.
void FileMonitor::StartMonitoring(Instance * self) {
  MonitorLock lock;
  Data * m = Of(self);
  if (!m->name || m->active) return;
  // Once active is true, Watch's membership test sees the monitor as linked and does not add it a
  // second time.
  if (m->delivering) {
    /* Still in the list, marked to leave it: it stays. */
    m->toBeReleased = false;
    m->active = true;
  }
  Watch(self, m->name, m->watchDirectory);
}

// While delivering, the monitor stays linked and is marked toBeReleased; only its queue is
// dropped. Otherwise both the listing and the queue are freed and the monitor is unlinked.
void FileMonitor::StopMonitoring(Instance * self) {
  MonitorLock lock;
  Data * m = Of(self);
  if (!m->active) return;
  if (m->delivering) {
    m->toBeReleased = true;
    m->notifications.Free(FreeNotifyItem);
  } else {
    FreeListingAndQueue(m);
    LeaveList(self);
  }
  m->active = false;
}

void FileMonitor_FreeData(Instance * monitor) {
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  FreeListingAndQueue(m);
  LeaveList(monitor);
  m->toBeReleased = false;
}

// Stops the monitor, drops its name and watches the new one. A null name leaves the monitor
// stopped and nameless.
static void SetName(Instance * self, const char * name, bool directory) {
  MonitorLock lock;
  FileMonitor::StopMonitoring(self);
  FileMonitor::Data * m = FileMonitor::Of(self);
  eSystem_Delete(m->name);
  m->name = nullptr;
  if (name) Watch(self, name, directory);
}

static void FileMonitor_SetFileName(Instance * self, const char * name) { SetName(self, name, false); }
static void FileMonitor_SetDirectoryName(Instance * self, const char * name) { SetName(self, name, true); }
static const char * FileMonitor_GetName(Instance * self) { return FileMonitor::Of(self)->name; }

static void FileMonitor_SetUserData(Instance * self, void * data) {
  {
    MonitorLock lock;
    FileMonitor::Of(self)->userData = data;
  }
}
static void FileMonitor_SetFileChange(Instance * self, FileChange change) {
  {
    MonitorLock lock;
    FileMonitor::Of(self)->fileChange = change;
  }
}

// liveMonitors is counted so that ShutDownFileMonitors deletes the mutex only when no monitor
// object remains.
bool FileMonitor::Construct(Instance *) {
  liveMonitors++;
  return true;
}

void FileMonitor::Destruct(Instance * self) {
  {
    MonitorLock lock;
    Data * m = Of(self);
    eSystem_Delete(m->name);
    m->name = nullptr;
    FreeListingAndQueue(m);
    // Only active monitors, or monitors marked toBeReleased, are still linked and need removing.
    if (m->active || m->toBeReleased) LeaveList(self);
    m->active = m->toBeReleased = false;
  }
  // Decremented after the lock is released, because ShutDownFileMonitors may delete the mutex once
  // the count reaches zero.
  liveMonitors--;
}

/* ---- Polls ---- */

/* Walks the old and the new listing together; answers whether anything was queued. */
static bool CompareListings(Instance * monitor, const OldList & oldFiles, const OldList & newFiles) {
  // A merge walk over two listings sorted by CompareEntries. Example: old [dir "a", "x.txt"] and
  // new [dir "a", "y.txt"]. The two "a" entries are equal and unchanged. "x.txt" sorts first, so
  // it is reported deleted. Then the old side is empty, so "y.txt" is reported created.
  bool queued = false;
  FileEntry * o = static_cast<FileEntry *>(oldFiles.first);
  FileEntry * n = static_cast<FileEntry *>(newFiles.first);
  while (o || n) {
    // When one side is exhausted, the order is forced so the rest of the other side is all created
    // or all deleted.
    int order = !o ? 1 : !n ? -1 : CompareEntries(o, n);
    if (order > 0) {
      queued |= QueueNotification(monitor, FileChanges::created, n->name, nullptr);
      n = n->next;
    } else if (order < 0) {
      queued |= QueueNotification(monitor, FileChanges::deleted, o->name, nullptr);
      o = o->next;
    } else {
      // A changed time or size wins over changed attributes, so each matched pair queues at most
      // one notification.
      if (o->modified != n->modified || o->size != n->size)
        queued |= QueueNotification(monitor, FileChanges::modified, n->name, nullptr);
      else if (o->attribs != n->attribs)
        queued |= QueueNotification(monitor, FileChanges::attribs, n->name, nullptr);
      o = o->next;
      n = n->next;
    }
  }
  return queued;
}

static bool PollDirectory(Instance * monitor) {
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  bool queued = false;
  // The directory's own appearance or disappearance is reported under its name. Its entries are
  // compared only when it existed both before and now, and the mask wants any entry change.
  if (FileExists(m->name) & FileAttrib::isDirectory) {
    if (!m->exists) {
      queued = QueueNotification(monitor, FileChanges::created, m->name, nullptr);
      m->exists = true;
    } else if (m->fileChange &
               (FileChanges::created | FileChanges::modified | FileChanges::deleted | FileChanges::attribs)) {
      OldList newFiles = {};
      ReadListing(m->name, newFiles);
      queued = CompareListings(monitor, m->files, newFiles);
      // The old listing is freed, and the new list header is then taken over by m->files.
      m->files.Free(FreeFileEntry);
      m->files = newFiles;
    }
  } else if (m->exists) {
    queued = QueueNotification(monitor, FileChanges::deleted, m->name, nullptr);
    m->exists = false;
  }
  return queued;
}

static bool PollFile(Instance * monitor) {
  FileMonitor::Data * m = FileMonitor::Of(monitor);
  if (!m->name) return false;
  FileAttribs attribs = FileExists(m->name);
  // A path that now exists as a directory counts as no file, and is reported deleted if a file was
  // there before.
  bool isFile = attribs && !(attribs & FileAttrib::isDirectory);
  if (isFile && !m->exists) {
    m->exists = true;
    /* Recorded now, so that the next poll does not report the new file as modified. */
    RecordFileStats(m);
    return QueueNotification(monitor, FileChanges::created, m->name, nullptr);
  }
  if (!isFile) {
    if (!m->exists) return false;
    m->exists = false;
    return QueueNotification(monitor, FileChanges::deleted, m->name, nullptr);
  }
  FileStatsData stats = {};
  if (!FileGetStats(m->name, &stats)) return false;
  bool queued = false;
  // Modified means the time moved forward, moved back by more than 2 seconds, or stayed the same
  // with a different size. Example: recorded 1000 and now 999 is not reported, but the stored time
  // becomes 999. Recorded 1000 and now 997 is reported, because 997 < 998.
  if (stats.modified > m->modified || stats.modified < m->modified - 2 ||
      (stats.modified == m->modified && stats.size != m->size))
    queued = QueueNotification(monitor, FileChanges::modified, m->name, nullptr);
  else if (stats.modified == m->modified && stats.attribs != m->attribs) {
    m->attribs = stats.attribs;
    return QueueNotification(monitor, FileChanges::attribs, m->name, nullptr);
  }
  m->modified = stats.modified;
  m->size = stats.size;
  return queued;
}

/* One poll of every active monitor; wakes the GUI thread when anything was queued. */
static void PollMonitors() {
  // The whole poll runs under the lock, so monitors cannot be started, stopped or freed in the
  // middle of a walk.
  MonitorLock lock;
  pollsBegun++;
  bool queued = false;
  OldList & list = systemRecord.fileMonitors;
  for (Instance * monitor = static_cast<Instance *>(list.first); monitor; monitor = FileMonitor::Of(monitor)->next) {
    FileMonitor::Data * m = FileMonitor::Of(monitor);
    if (!m->active) continue;
    queued |= m->watchDirectory ? PollDirectory(monitor) : PollFile(monitor);
  }
  pollsEnded++;
  // The GUI thread is woken only when at least one notification was queued.
  if (queued) SignalSystemEvent();
}

// The two counters are loaded separately. While a poll is under way, pollsBegun is ahead of
// pollsEnded.
FileMonitorPolls GetFileMonitorPolls() { return {pollsBegun.load(), pollsEnded.load()}; }

namespace {

uint MonitorThread_Main(Instance *) {
  // Starting two seconds back makes the first pass poll at once. After that it polls whenever more
  // than one second has passed, checking every 1/18.2 s (about 55 ms) so systemTerminate is
  // noticed quickly.
  Time lastPoll = GetTimeMonotonic() - 2;
  while (!systemRecord.systemTerminate) {
    Time now = GetTimeMonotonic();
    if (now - lastPoll > 1.0) {
      PollMonitors();
      lastPoll = now;
    }
    zovra::sys::Sleep(1 / 18.2);
  }
  return 0;
}

}  // namespace

void ShutDownFileMonitors() {
  Instance * thread;
  {
    // The thread is taken and cleared under the lock. The lock is released before waiting, so a
    // poll that is still running can finish.
    MonitorLock lock;
    thread = systemRecord.fileMonitorThread;
    systemRecord.fileMonitorThread = nullptr;
  }
  if (thread) {
    // The flag is raised only for the wait and then cleared, so a later StartMonitorThread gets a
    // thread that keeps running.
    systemRecord.systemTerminate = true;
    Thread::Wait(thread);
    eInstance_DecRef(thread);
    systemRecord.systemTerminate = false;
  }
  // The mutex is deleted only when no monitor object is still alive.
  if (liveMonitors == 0 && systemRecord.fileMonitorMutex) {
    Mutex::DeleteBlock(systemRecord.fileMonitorMutex);
    systemRecord.fileMonitorMutex = nullptr;
  }
}

void FileMonitor::Describe(ClassBuilder<FileMonitor> & c) {
  using zovra::com::privateAccess;
  c.Member("prev", "zovra::sys::FileMonitor", &Data::prev, privateAccess);
  c.Member("next", "zovra::sys::FileMonitor", &Data::next, privateAccess);
  c.Member("name", "char *", &Data::name, privateAccess);
  c.Member("fileChange", "zovra::sys::FileChange", &Data::fileChange, privateAccess);
  c.Member("userData", "void *", &Data::userData, privateAccess);
  c.Member("delivering", "bool", &Data::delivering, privateAccess);
  c.Member("toBeReleased", "bool", &Data::toBeReleased, privateAccess);
  c.Member("notifications", "zovra::sys::OldList", &Data::notifications, privateAccess);
  c.Member("active", "bool", &Data::active, privateAccess);
  c.Member("exists", "bool", &Data::exists, privateAccess);
  c.Member("modified", "zovra::sys::SecSince1970", &Data::modified, privateAccess);
  c.Member("size", "zovra::sys::FileSize", &Data::size, privateAccess);
  c.Member("attribs", "zovra::sys::FileAttribs", &Data::attribs, privateAccess);
  c.Member("watchDirectory", "bool", &Data::watchDirectory, privateAccess);
  c.Member("files", "zovra::sys::OldList", &Data::files, privateAccess);
  // OnDirNotify and OnFileNotify are registered as virtual slots with no default body.
  c.Virtual(OnDirNotify, nullptr);
  c.Virtual(OnFileNotify, nullptr);
  c.Method("void StartMonitoring()", StartMonitoring);
  c.Method("void StopMonitoring()", StopMonitoring);
  c.Property<FileMonitor_SetUserData, nullptr>(userData);
  c.Property<FileMonitor_SetFileChange, nullptr>(fileChange);
  c.Property<FileMonitor_SetFileName, FileMonitor_GetName>(fileName);
  c.Property<FileMonitor_SetDirectoryName, FileMonitor_GetName>(directoryName);
}

bool RegisterFileMonitorModule(Module * module) {
  /* ORDER FileMonitor module */
  bool ok = RegisterRuntimeClass<FileChangeClass>(module) != nullptr;
  // The registration call is written first, so it runs even when an earlier registration failed.
  // Every class is attempted, and ok reports whether all succeeded.
  ok = zovra::com::PublishDefine("zovra::sys::AnyFileChange", "zovra::sys::FileChange { true, true, true, true, true }",
                                 module, zovra::com::publicAccess) &&
       ok;
  ok = RegisterRuntimeClass<FileEntryClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<FileMonitor>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<FileNotifyClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<MonitorThread>(module) != nullptr && ok;
  return ok;
}

}  // namespace zovra::sys
