/* What the main loop serves besides windows, through Main alone: a shared listening service,
   whose passes count as idle, and file monitors, whose change reaches its handler once, both on
   the loop's own thread. The monitor and network threads allocate, so the allocator is locked. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/core/window.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/net/service.h"
#include "tests/gui/guiFixture.h"
#include "tests/system/net/peer.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::sys::FileChange;
using zovra::sys::FileChanges;
using zovra::sys::FileMonitor;

namespace {

/* A pass bound: far beyond what the served event needs, so that a loop that never sees it ends
   the test with a failure rather than its time-out. */
constexpr DWORD BOUND_MS = 10000;

struct Seen {
  std::function<bool(int pass, bool idle)> cycle;
  int passes = 0;
  std::atomic<int> accepts{0}, notifications{0};
  DWORD acceptThread = 0, notifyThread = 0;
} * seen = nullptr;

bool ServingApp_Cycle(Instance *, bool idle) { return seen->cycle(++seen->passes, idle); }

struct ServingApp : RuntimeClass<ServingApp> {
  static constexpr ClassDeclaration declaration{"test::ServingApp", "zovra::gui::GuiApplication", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ServingApp> & c) { c.Override(GuiApplication::Cycle, ServingApp_Cycle); }
};

/* Leaves the pending connection to the service, which accepts and closes it. */
void Counting_OnAccept(Instance *) {
  seen->accepts++;
  seen->acceptThread = GetCurrentThreadId();
}

struct CountingService : RuntimeClass<CountingService> {
  static constexpr ClassDeclaration declaration{"test::CountingService", "zovra::net::Service", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<CountingService> & c) {
    c.Override(zovra::net::Service::OnAccept, Counting_OnAccept);
  }
};

bool Counting_OnFileNotify(Instance *, FileChange, const char *) {
  seen->notifications++;
  seen->notifyThread = GetCurrentThreadId();
  return true;
}

struct CountingMonitor : RuntimeClass<CountingMonitor> {
  static constexpr ClassDeclaration declaration{"test::CountingMonitor", "zovra::sys::FileMonitor", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<CountingMonitor> & c) {
    c.Override(FileMonitor::OnFileNotify, Counting_OnFileNotify);
  }
};

class MainLoopServingTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    allocatorLock = zovra::sys::Mutex::New();
    eSystem_SetAllocatorLock(zovra::sys::Mutex::CriticalSection(allocatorLock));
    ASSERT_NE(RegisterRuntimeClass<ServingApp>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<CountingService>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<CountingMonitor>(app), nullptr);
    seen = &s;
    MakeGuiApplication(ServingApp::_class);
    TestDriver().waitBoundMs = 54;
    window = Window::New();
    eInstance_IncRef(window);
  }
  void TearDown() override {
    eInstance_DecRef(window);
    seen = nullptr;
    GuiFixture::TearDown();
    eSystem_SetAllocatorLock(nullptr);
    zovra::sys::Mutex::DeleteBlock(allocatorLock);
  }
  /* Runs Main until `done` holds or the bound passes; the window goes then. */
  void RunUntil(std::function<bool(bool idle)> done) {
    const DWORD start = GetTickCount();
    s.cycle = [&, start](int, bool idle) {
      if (done(idle) || GetTickCount() - start > BOUND_MS) Window::visible.Set(window, false);
      return true;
    };
    GuiApplication::Main(app);
  }

  Seen s;
  Instance * window = nullptr;
  void * allocatorLock = nullptr;
};

TEST_F(MainLoopServingTest, APassThatOnlyServedTheNetworkIsIdle) {
  Instance * service = CountingService::New();
  eInstance_IncRef(service);
  const int port = ClosedPort();
  zovra::net::Service::port.Set(service, port);
  ASSERT_TRUE(zovra::net::Service::Start(service));
  std::thread peer([port] {
    PeerConnection c;
    if (ConnectPeer(port, c)) {
      ::Sleep(200);
      closesocket(c.handle);
    }
  });
  bool idleWhenAccepted = false;
  RunUntil([&](bool idle) {
    if (s.accepts == 0) return false;
    idleWhenAccepted = idle;
    return true;
  });
  peer.join();
  EXPECT_EQ(s.accepts, 1);
  EXPECT_TRUE(idleWhenAccepted);
  EXPECT_EQ(s.acceptThread, GetCurrentThreadId());
  zovra::net::Service::Stop(service);
  eInstance_DecRef(service);
}

TEST_F(MainLoopServingTest, AFileChangeReachesItsHandlerOnceOnTheLoop) {
  const std::string name = Path("watched.txt");
  Instance * monitor = CountingMonitor::New();
  eInstance_IncRef(monitor);
  FileMonitor::fileChange.Set(monitor, FileChanges::created);
  FileMonitor::fileName.Set(monitor, name.c_str());
  ASSERT_TRUE(WriteFileBytes(name, "one"));
  /* After the first delivery, two more poll periods in which nothing may arrive again. */
  DWORD delivered = 0;
  RunUntil([&](bool) {
    if (!s.notifications) return false;
    if (!delivered) delivered = GetTickCount();
    return GetTickCount() - delivered > 2500;
  });
  EXPECT_EQ(s.notifications, 1);
  EXPECT_EQ(s.notifyThread, GetCurrentThreadId());
  FileMonitor::StopMonitoring(monitor);
  eInstance_DecRef(monitor);
}

}  // namespace
