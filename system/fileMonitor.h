/* FileMonitor: watches one file or one directory and reports creations, modifications, deletions
 * and attribute changes.
 *
 * One monitor thread polls every active monitor about once a second (attributes, statistics and
 * directory listings: no system change notifications) and queues FileNotify records on the
 * monitor; the GUI thread delivers them (GuiApplication::ProcessFileNotifications) by calling the
 * monitor's OnFileNotify or OnDirNotify with the monitor's userData as the object. A false answer
 * stops the monitor.
 *
 * The list of active monitors, every monitor's fields and queue are guarded by the system
 * record's recursive file-monitor mutex, which the first monitor to start makes when no GUI
 * application has; callbacks run with it held, so they may start and stop monitors. The list
 * holds no reference: a monitor leaves it when it stops or is destroyed.
 *
 * Times have one-second resolution, so a file monitor also reports a size change under an
 * unchanged time as `modified`; a file reported `created` has its statistics recorded, so the
 * next poll does not report it again as modified.
 */
#pragma once

#include "object/containers/oldList.h"
#include "system/fileOpen.h"
#include "system/thread.h"

namespace zovra::sys {

/* What changed: a bit class; a notification carries one bit. ORDER FileChange. */
typedef uint32 FileChange;
struct FileChanges {
  static constexpr FileChange created = 1u << 0;
  static constexpr FileChange renamed = 1u << 1; /* never reported: a rename shows as deleted and created */
  static constexpr FileChange modified = 1u << 2;
  static constexpr FileChange deleted = 1u << 3;
  static constexpr FileChange attribs = 1u << 4;
  static constexpr FileChange any = 0x1F;
};

struct FileChangeClass : RuntimeClass<FileChangeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileChange", "bool", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"created", "bool", 1, 0},
                                      {"renamed", "bool", 1, 1},
                                      {"modified", "bool", 1, 2},
                                      {"deleted", "bool", 1, 3},
                                      {"attribs", "bool", 1, 4}};
};

/* One entry of a directory listing. */
struct FileEntry {
  FileEntry * prev;
  FileEntry * next;
  FileSize size;
  FileAttribs attribs;
  SecSince1970 modified;
  char * name; /* the entry's name, owned */
};

/* One queued notification: a noHead block. */
struct FileNotify {
  FileNotify * prev;
  FileNotify * next;
  Instance * monitor; /* the monitor it is queued on; no reference */
  FileChange action;  /* one bit */
  char * fileName;    /* owned */
  char * param;       /* owned; null when none */
};

struct FileMonitor : RuntimeClass<FileMonitor> {
  static constexpr ClassDeclaration declaration{"zovra::sys::FileMonitor", "", normalClass, publicAccess};
  struct Data {
    Instance * prev; /* links in the system's fileMonitors list */
    Instance * next;
    char * name;           /* the watched path, owned */
    FileChange fileChange; /* the kinds of change to report */
    void * userData;       /* the object the notification methods run on */
    bool32 delivering;     /* the GUI thread is delivering this monitor's notifications */
    bool32 toBeReleased;   /* stopped during delivery: leaves the list when delivery ends */
    OldList notifications; /* queued FileNotify records, oldest first */
    bool32 active;         /* in the list and polled */
    bool32 exists;         /* at the last poll the path existed as what is watched */
    SecSince1970 modified; /* last modification time seen (file monitors) */
    FileSize size;         /* last size seen (file monitors) */
    FileAttribs attribs;   /* last attributes seen (file monitors) */
    bool32 watchDirectory; /* watches a directory's entries */
    OldList files;         /* FileEntry listing of the last poll (directory monitors) */
  };

  /* ORDER FileMonitor slots. Both run on userData; neither has a body (an empty slot answers
     true). */
  static inline VirtualMethod<bool(Instance *, FileChange, const char *, const char *)> OnDirNotify{
      "OnDirNotify", "bool any_object::OnDirNotify(zovra::sys::FileChange action, char * fileName, char * param)"};
  static inline VirtualMethod<bool(Instance *, FileChange, const char *)> OnFileNotify{
      "OnFileNotify", "bool any_object::OnFileNotify(zovra::sys::FileChange action, char * param)"};

  static inline PropertyRef<void *> userData{"userData", "void *"};
  static inline PropertyRef<FileChange> fileChange{"fileChange", "zovra::sys::FileChange"};
  static inline PropertyRef<const char *> fileName{"fileName", "char *"};
  static inline PropertyRef<const char *> directoryName{"directoryName", "char *"};

  /* Starts watching the name again (as a file or a directory, as last set); nothing without a
     name or while active. */
  static void StartMonitoring(Instance * self);
  /* Stops watching: leaves the list (or, during delivery, is marked to leave it when delivery
     ends); queued notifications are dropped. Nothing while inactive. */
  static void StopMonitoring(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FileMonitor> & c);
};

/* Frees a notification and its texts. */
void FreeFileNotify(FileNotify * notify);
/* Unlinks a monitor whose delivery has ended from the list, frees its listing and queue and clears
   toBeReleased. Called under the mutex. */
void FileMonitor_FreeData(Instance * monitor);

/* The polls of every active monitor the monitor thread has begun and ended since the program
   started: a poll counted in `ended` after `begun` was read began after that reading, so what was
   on disk then has been seen. Lets a caller wait for the next poll instead of sleeping through a
   poll period. */
struct FileMonitorPolls {
  uint begun, ended;
};
FileMonitorPolls GetFileMonitorPolls();

/* Ends the monitor thread and waits for it; then, when no monitor object is left, destroys the
   file-monitor mutex. The GUI application calls it at its end; a monitor started later starts a
   new thread. */
void ShutDownFileMonitors();

/* Registers FileChange, AnyFileChange, FileEntry, FileMonitor, FileNotify and the monitor thread
   into `module`. Thread must be registered. */
bool RegisterFileMonitorModule(Module * module);

}  // namespace zovra::sys
