/* A watched settings file asks its object to reload, on the GUI thread: the settings object closes
   the file and monitors it, a test "GUI" thread runs the delivery passes (as the main loop does),
   and a change of the file must arrive as one OnAskReloadSettings call within the delivery bound
   (the monitor thread polls about once a second). */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "gui/core/guiApplication.h"
#include "system/fileListing.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/settings.h"
#include "system/systemRecord.h"
#include "system/thread.h"
#include "tests/gui/fileDeliveryLoop.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using zovra::gui::GuiApplication;
using namespace zovra::sys;

namespace {

constexpr int DELIVERY_BOUND_MS = 2000;

/* The reload requests: how many, and on which thread. */
struct Requests {
  std::mutex lock;
  std::condition_variable arrived;
  int count = 0;
  DWORD thread = 0;
} requests;

void Reloading_OnAskReloadSettings(Instance *) {
  std::lock_guard<std::mutex> g(requests.lock);
  requests.count++;
  requests.thread = GetCurrentThreadId();
  requests.arrived.notify_all();
}

struct ReloadingSettings : RuntimeClass<ReloadingSettings> {
  static constexpr ClassDeclaration declaration{"test::ReloadingSettings", "zovra::sys::GlobalAppSettings", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ReloadingSettings> & c) {
    c.Override(GlobalSettings::OnAskReloadSettings, Reloading_OnAskReloadSettings);
  }
};

class SettingsReloadTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<ReloadingSettings>(app), nullptr);
    allocatorLock = Mutex::New();
    eSystem_SetAllocatorLock(Mutex::CriticalSection(allocatorLock));
    Instance * instance = app;
    eInstance_Evolve(&instance, GuiApplication::_class);
    app = static_cast<Application *>(instance);
    loop.Start(app);
  }
  void TearDown() override {
    loop.Stop();
    if (settings) eInstance_DecRef(settings);
    FileFixture::TearDown();
    eSystem_SetAllocatorLock(nullptr);
    Mutex::DeleteBlock(allocatorLock);
  }

  /* Waits (bounded) until `count` requests have arrived. */
  static bool WaitForRequests(int count) {
    std::unique_lock<std::mutex> g(requests.lock);
    return requests.arrived.wait_for(g, std::chrono::milliseconds(DELIVERY_BOUND_MS),
                                     [&] { return requests.count >= count; });
  }

  Instance * settings = nullptr;
  void * allocatorLock = nullptr;
  FileDeliveryLoop loop;
};

TEST_F(SettingsReloadTest, AChangedFileAsksForAReloadOnTheGuiThread) {
  const std::string file = Path("reloading.ini");
  ASSERT_TRUE(WriteFileBytes(file, "[main]\r\nsize=1\r\n"));
  settings = ReloadingSettings::New();
  eInstance_IncRef(settings);
  GlobalSettings::settingsName.Set(settings, "reloading");
  GlobalSettings::settingsLocation.Set(settings, scratch.c_str());
  ASSERT_EQ(GlobalSettings::Load(settings), SettingsIOResult::success);
  requests.count = 0;
  GlobalSettings::CloseAndMonitor(settings);
  loop.NextPoll(); /* a poll records the file as it is */
  ASSERT_TRUE(WriteFileBytes(file, "[main]\r\nsize=12345\r\n"));
  ASSERT_TRUE(WaitForRequests(1));
  EXPECT_EQ(requests.thread, loop.Thread());
  /* Loading again stops the watch: a later change asks nothing. */
  ASSERT_EQ(GlobalSettings::Load(settings), SettingsIOResult::success);
  GlobalSettings::Close(settings);
  loop.NextPoll();
  ASSERT_TRUE(WriteFileBytes(file, "[main]\r\nsize=2\r\n"));
  loop.NextPoll(); /* the poll that would have seen the change, and its delivery */
  EXPECT_EQ(requests.count, 1);
}

}  // namespace
