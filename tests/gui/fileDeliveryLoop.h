/* A test "GUI" thread for file notifications: it waits on the GUI semaphore (at most 54 ms, like
 * the main loop) and runs a delivery pass after each wait. NextPoll waits for the monitor thread's
 * next whole poll and a delivery pass after it, rather than sleeping through a poll period.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/core/guiApplication.h"
#include "system/fileMonitor.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"
#include "system/win32.h"
#include "tests/common/waitFor.h"

class FileDeliveryLoop {
 public:
  ~FileDeliveryLoop() { Stop(); }

  /* Starts the thread for the GUI application `app`; returns once it runs. */
  void Start(zovra::com::Application * app) {
    loop = std::thread([this, app] {
      thread = GetCurrentThreadId();
      HANDLE semaphore = zovra::sys::Semaphore::Of(zovra::sys::systemRecord.eventSemaphore)->handle;
      while (!stop) {
        WaitForSingleObject(semaphore, 54);
        zovra::gui::GuiApplication::ProcessFileNotifications(app);
        passes++;
      }
    });
    ASSERT_TRUE(testkit::WaitFor([this] { return thread != 0; }));
  }
  void Stop() {
    stop = true;
    if (loop.joinable()) loop.join();
  }

  /* Waits for a whole poll begun after now and a delivery pass begun after that poll, so that a
     change made next is seen by a later poll than the one that recorded the state before it, and
     whatever this poll queued has been delivered. */
  void NextPoll() {
    const unsigned begun = zovra::sys::GetFileMonitorPolls().begun;
    ASSERT_TRUE(testkit::WaitFor([begun] { return (int)(zovra::sys::GetFileMonitorPolls().ended - begun) > 0; }));
    const int before = passes;
    ASSERT_TRUE(testkit::WaitFor([&] { return passes > before + 1; }));
  }

  /* The loop's thread. */
  DWORD Thread() const { return thread; }

 private:
  std::thread loop;
  std::atomic<DWORD> thread{0};
  std::atomic<int> passes{0};
  std::atomic<bool> stop{false};
};
