/* File monitors on a scratch folder, their notifications delivered on a test "GUI" thread that
   waits on the GUI semaphore (at most 54 ms, like the main loop) and runs a delivery pass after
   each wait. Each change must arrive within DELIVERY_BOUND_MS: the monitor thread polls about
   once a second and wakes the GUI thread when it queued anything. */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/core/guiApplication.h"
#include "system/fileListing.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"
#include "system/thread.h"
#include "tests/gui/fileDeliveryLoop.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using zovra::gui::GuiApplication;
using zovra::sys::FileChange;
using zovra::sys::FileChanges;
using zovra::sys::FileMonitor;

namespace {

// Upper bound for each Recorder::Expect wait, about two monitor polls at roughly one a second, so
// a change that never comes fails the test after two seconds instead of blocking it.
constexpr int DELIVERY_BOUND_MS = 2000;

// One callback call as recorded. directory is true when it came through Test_OnDirNotify and false
// through Test_OnFileNotify, and thread is the caller's thread id, compared with loop.Thread() to
// check delivery on the GUI thread.
struct Delivery {
  FileChange action;
  std::string fileName;
  bool directory;
  DWORD thread;
};

/* What the monitors delivered, in order; the monitors' userData. */
struct Recorder {
  // Guards deliveries and is the mutex `arrived` waits with; Add runs on the delivery thread while
  // Expect, Count and Taken run on the test thread.
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<Delivery> deliveries;
  // Both callbacks return this; set to false, the first delivery tells the monitor to stop.
  bool answer = true; /* what the callbacks answer */

  // Appends under the lock, then wakes every waiting Expect so it rechecks its predicate.
  void Add(Delivery d) {
    std::lock_guard<std::mutex> g(lock);
    deliveries.push_back(d);
    arrived.notify_all();
  }
  /* Waits (bounded) for a delivery of `action` naming `fileName`; takes it and what came before. */
  bool Expect(FileChange action, const std::string & fileName) {
    std::unique_lock<std::mutex> g(lock);
    // The predicate runs under the lock, once before waiting and again after each wake-up. It
    // erases the first match together with everything before it: with deliveries created "a",
    // modified "b", deleted "c", Expect(modified, "b") leaves only the deletion for Count or
    // Taken.
    auto found = [&] {
      for (size_t i = 0; i < deliveries.size(); i++)
        if (deliveries[i].action == action && deliveries[i].fileName == fileName) {
          deliveries.erase(deliveries.begin(), deliveries.begin() + (ptrdiff_t)i + 1);
          return true;
        }
      return false;
    };
    // wait_for with a predicate returns the predicate's last result, so false means no matching
    // delivery within DELIVERY_BOUND_MS.
    return arrived.wait_for(g, std::chrono::milliseconds(DELIVERY_BOUND_MS), found);
  }
  // Counts what is left after the last match Expect took; tests use it to show that nothing more
  // arrived.
  size_t Count() {
    std::lock_guard<std::mutex> g(lock);
    return deliveries.size();
  }
  std::vector<Delivery> Taken() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<Delivery> all = deliveries;
    deliveries.clear();
    return all;
  }
};

bool Test_OnDirNotify(Instance * object, FileChange action, const char * fileName, const char *) {
  // The monitor's userData is &recorder (set in NewMonitor), so this cast recovers the Recorder; a
  // null file name is recorded as an empty string.
  Recorder * r = reinterpret_cast<Recorder *>(object);
  r->Add({action, fileName ? fileName : "", true, GetCurrentThreadId()});
  return r->answer;
}
bool Test_OnFileNotify(Instance * object, FileChange action, const char *) {
  Recorder * r = reinterpret_cast<Recorder *>(object);
  // A file monitor's change is recorded with an empty name, which is why the file tests expect "".
  r->Add({action, "", false, GetCurrentThreadId()});
  return r->answer;
}

// Runtime class derived from FileMonitor whose Describe routes both notification methods to the
// recording callbacks; its empty Data adds no fields, and SetUp registers it before any
// TestMonitor::New.
struct TestMonitor : RuntimeClass<TestMonitor> {
  static constexpr ClassDeclaration declaration{"test::TestMonitor", "zovra::sys::FileMonitor", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TestMonitor> & c) {
    c.Override(FileMonitor::OnDirNotify, Test_OnDirNotify);
    c.Override(FileMonitor::OnFileNotify, Test_OnFileNotify);
  }
};

class FileNotificationsTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<TestMonitor>(app), nullptr);
    // The allocator lock is installed before app is evolved and the GUI thread starts, and is
    // removed only in TearDown after the loop has stopped.
    allocatorLock = zovra::sys::Mutex::New();
    eSystem_SetAllocatorLock(zovra::sys::Mutex::CriticalSection(allocatorLock));
    Instance * instance = app;
    // eInstance_Evolve takes the pointer's address and may replace the instance, so app is
    // reassigned from it and then checked to be the GUI application.
    eInstance_Evolve(&instance, GuiApplication::_class);
    app = static_cast<Application *>(instance);
    ASSERT_EQ(zovra::gui::guiApp, app);
    // Starts the delivery loop only once app is a GuiApplication, so its passes run against the
    // evolved application.
    loop.Start(app);
  }
  void TearDown() override {
    // The loop stops first, so no delivery pass calls into monitors while they are being released.
    loop.Stop();
    for (Instance * m : monitors) eInstance_DecRef(m);
    FileFixture::TearDown();
    // Once every monitor has been released and the fixture torn down, the shared monitor thread
    // and its mutex are expected to be gone.
    EXPECT_EQ(zovra::sys::systemRecord.fileMonitorThread, nullptr);
    EXPECT_EQ(zovra::sys::systemRecord.fileMonitorMutex, nullptr);
    eSystem_SetAllocatorLock(nullptr);
    zovra::sys::Mutex::DeleteBlock(allocatorLock);
  }

  /* A monitor reporting `changes` to the recorder, held by the test. */
  Instance * NewMonitor(FileChange changes) {
    Instance * m = TestMonitor::New();
    // The test's own reference keeps the monitor alive until TearDown releases it.
    eInstance_IncRef(m);
    monitors.push_back(m);
    // userData and the change mask are set here, before each test gives a file or directory name.
    FileMonitor::userData.Set(m, &recorder);
    FileMonitor::fileChange.Set(m, changes);
    return m;
  }

  Recorder recorder;
  std::vector<Instance *> monitors;
  void * allocatorLock = nullptr;
  FileDeliveryLoop loop;
};

TEST_F(FileNotificationsTest, AFileIsCreatedModifiedAndDeleted) {
  std::string name = Path("watched.txt");
  Instance * m = NewMonitor(FileChanges::any);
  FileMonitor::fileName.Set(m, name.c_str());
  EXPECT_STREQ(FileMonitor::fileName.Get(m), name.c_str());
  ASSERT_TRUE(WriteFileBytes(name, "one"));
  // The file did not exist when the name was set, so its first write shows as a creation.
  ASSERT_TRUE(recorder.Expect(FileChanges::created, ""));
  // One more poll with no change: Count must stay zero, so the new file is not also taken as
  // modified.
  loop.NextPoll();
  EXPECT_EQ(recorder.Count(), 0u) << "a new file was reported again as modified";
  ASSERT_TRUE(WriteFileBytes(name, "one and two"));
  ASSERT_TRUE(recorder.Expect(FileChanges::modified, ""));
  ASSERT_TRUE(DeleteFileW(Wide(name).c_str()));
  ASSERT_TRUE(recorder.Expect(FileChanges::deleted, ""));
  for (const Delivery & d : recorder.Taken()) EXPECT_EQ(d.thread, loop.Thread());
}

TEST_F(FileNotificationsTest, ASizeChangeUnderTheSameTimeIsModified) {
  std::string name = Path("sized.txt");
  // The file's last-write time is read here and written back after it grows from 5 to 9 bytes, so
  // only its size differs from what the monitor saw.
  ASSERT_TRUE(WriteFileBytes(name, "12345"));
  HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
  FILETIME written;
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  Instance * m = NewMonitor(FileChanges::any);
  FileMonitor::fileName.Set(m, name.c_str());
  // Lets the monitor take its first look at the 5-byte file before it changes.
  loop.NextPoll();
  ASSERT_TRUE(WriteFileBytes(name, "123456789"));
  h = CreateFileW(Wide(name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  0, nullptr);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  ASSERT_TRUE(recorder.Expect(FileChanges::modified, ""));
}

TEST_F(FileNotificationsTest, ADirectoryReportsItsEntriesByName) {
  std::string existing = Path("existing.txt");
  ASSERT_TRUE(WriteFileBytes(existing, "x"));
  Instance * m = NewMonitor(FileChanges::any);
  // Entries under a watched directory are reported by names relative to it, such as "new.txt".
  FileMonitor::directoryName.Set(m, scratch.c_str());
  EXPECT_STREQ(FileMonitor::directoryName.Get(m), scratch.c_str());

  ASSERT_TRUE(WriteFileBytes(Path("new.txt"), "new"));
  ASSERT_TRUE(recorder.Expect(FileChanges::created, "new.txt"));
  ASSERT_TRUE(CreateDirectoryW(Wide(Path("sub folder")).c_str(), nullptr));
  ASSERT_TRUE(recorder.Expect(FileChanges::created, "sub folder"));
  ASSERT_TRUE(WriteFileBytes(existing, "longer now"));
  ASSERT_TRUE(recorder.Expect(FileChanges::modified, "existing.txt"));
  // Setting and then clearing read-only each count as an attribute change.
  ASSERT_TRUE(SetFileAttributesW(Wide(Path("new.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(recorder.Expect(FileChanges::attribs, "new.txt"));
  SetFileAttributesW(Wide(Path("new.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(recorder.Expect(FileChanges::attribs, "new.txt"));
  ASSERT_TRUE(DeleteFileW(Wide(existing).c_str()));
  ASSERT_TRUE(recorder.Expect(FileChanges::deleted, "existing.txt"));
  for (const Delivery & d : recorder.Taken()) EXPECT_TRUE(d.directory);
}

TEST_F(FileNotificationsTest, OnlyTheAskedChangesAreReported) {
  // Only deletions are asked for: the creation of a.txt passes a full poll, and once the deletion
  // is matched Count must show nothing further.
  Instance * m = NewMonitor(FileChanges::deleted);
  FileMonitor::directoryName.Set(m, scratch.c_str());
  ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "a"));
  loop.NextPoll();
  ASSERT_TRUE(DeleteFileW(Wide(Path("a.txt")).c_str()));
  ASSERT_TRUE(recorder.Expect(FileChanges::deleted, "a.txt"));
  EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(FileNotificationsTest, AFalseAnswerStopsTheMonitor) {
  recorder.answer = false;
  Instance * m = NewMonitor(FileChanges::any);
  FileMonitor::directoryName.Set(m, scratch.c_str());
  ASSERT_TRUE(WriteFileBytes(Path("one.txt"), "1"));
  ASSERT_TRUE(WriteFileBytes(Path("two.txt"), "2"));
  ASSERT_TRUE(recorder.Expect(FileChanges::created, "one.txt"));
  // After the creation of one.txt is matched, two more polls, one of them after three.txt is
  // written, must bring nothing.
  loop.NextPoll();
  ASSERT_TRUE(WriteFileBytes(Path("three.txt"), "3"));
  loop.NextPoll();
  EXPECT_EQ(recorder.Count(), 0u) << "a stopped monitor went on reporting";
  EXPECT_FALSE(FileMonitor::Of(m)->active);
  EXPECT_EQ(zovra::sys::systemRecord.fileMonitors.count, 0);
  /* Started again, it reports from the state it finds. */
  recorder.answer = true;
  FileMonitor::StartMonitoring(m);
  ASSERT_TRUE(WriteFileBytes(Path("four.txt"), "4"));
  ASSERT_TRUE(recorder.Expect(FileChanges::created, "four.txt"));
}

TEST_F(FileNotificationsTest, ADeletedAndRecreatedDirectoryIsReported) {
  std::string folder = Path("inner");
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  Instance * m = NewMonitor(FileChanges::any);
  // The directory itself is watched, so its removal and recreation are reported under the full
  // path that was set, not a relative name.
  FileMonitor::directoryName.Set(m, folder.c_str());
  ASSERT_TRUE(RemoveDirectoryW(Wide(folder).c_str()));
  ASSERT_TRUE(recorder.Expect(FileChanges::deleted, folder));
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  ASSERT_TRUE(recorder.Expect(FileChanges::created, folder));
}

TEST_F(FileNotificationsTest, StartingAndStoppingLeavesNoBlocks) {
  Instance * m = NewMonitor(FileChanges::any);
  ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "a"));
  FileMonitor::directoryName.Set(m, scratch.c_str());
  // One full start and stop runs before counting, so the count taken into `before` already
  // includes whatever a first start and stop leave.
  FileMonitor::StopMonitoring(m);
  int before = LivePooledBlocks();
  // Each set of a name starts monitoring again; 200 set-and-stop rounds must leave the pooled
  // block count unchanged.
  for (int i = 0; i < 200; i++) {
    FileMonitor::directoryName.Set(m, scratch.c_str());
    FileMonitor::fileName.Set(m, Path("a.txt").c_str());
    FileMonitor::StopMonitoring(m);
  }
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
