/* Waiting for something another thread (or the system) does: the condition is polled until it
 * holds or the bound has passed, never a fixed sleep that hopes the other side was quick enough.
 *
 * The bound only keeps a lost event from hanging the test: it is long (a loaded machine may be
 * seconds late) and says nothing about speed. A wait that reaches it answers false, so the test
 * fails with its own message rather than by the harness's time-out.
 *
 *   ASSERT_TRUE(testkit::WaitFor([&] { return loopThread != 0; }));
 */
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "system/clock.h"

namespace testkit {

/* Seconds a test waits for an event before it calls the event lost. */
inline constexpr double waitBound = 30.0;

/* Polls `condition` until it holds (true) or `boundSeconds` have passed (false). */
template <typename Condition>
bool WaitFor(Condition condition, double boundSeconds = waitBound) {
  const double end = zovra::sys::GetTimeMonotonic() + boundSeconds;
  for (;;) {
    if (condition()) return true;
    if (zovra::sys::GetTimeMonotonic() >= end) return condition();
    zovra::sys::Sleep(0.002);
  }
}

/* Runs `work` on a thread of its own and answers whether it returned within `boundSeconds`: a
   call that should return at once fails its test instead of hanging it. A thread that does not
   return is left behind, blocked, so `work` must own what it uses. */
template <typename Work>
bool ReturnsWithin(Work work, double boundSeconds = waitBound) {
  auto returned = std::make_shared<std::atomic<bool>>(false);
  std::thread([work, returned] {
    work();
    *returned = true;
  }).detach();
  return WaitFor([&] { return returned->load(); }, boundSeconds);
}

}  // namespace testkit
