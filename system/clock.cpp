/* The clock, sleeping and random numbers.
 *
 * Thin layers over the operating system (the multimedia tick count, the performance counter,
 * Sleep) and the C runtime's rand and srand. The random source is cut to 15 bits whatever the C
 * runtime's RAND_MAX, so that GetRandom's arithmetic (made for 0-32767) keeps its results in range.
 */
#include "system/clock.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h> /* timeGetTime, left out by WIN32_LEAN_AND_MEAN */
#else
#include <ctime>
#include <unistd.h>
#endif

namespace zovra::sys {

using namespace zovra::com;

/* How far both clocks run ahead of the system's: only SkipClocksAhead moves it, and only forward. */
static std::atomic<uint64_t> skippedMilliseconds{0};

Time GetTime() {
  const uint64_t skipped = skippedMilliseconds.load();
#ifdef _WIN32
  return (uint32_t)(timeGetTime() + skipped) / 1000.0;
#else
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = (uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000;
  return (uint32_t)(ms + skipped) / 1000.0;
#endif
}

Time GetTimeMonotonic() {
#ifdef _WIN32
  /* The frequency is fixed at boot; splitting off whole seconds keeps the double exact. */
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const long long whole = counter.QuadPart / frequency.QuadPart;
  const long long rest = counter.QuadPart % frequency.QuadPart;
  const double skipped = skippedMilliseconds.load() / 1000.0;
  return (double)whole + skipped + (double)rest / (double)frequency.QuadPart;
#else
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + skippedMilliseconds.load() / 1000.0 + now.tv_nsec / 1e9;
#endif
}

void SkipClocksAhead(uint32_t milliseconds) { skippedMilliseconds += milliseconds; }

void Sleep(Seconds seconds) {
  /* A negative wait returns at once (as an unsigned count it would be endless); zero still gives
     up the rest of the time slice, as Win32's Sleep(0) does. NaN counts as nothing to wait for. */
  if (!(seconds >= 0)) return;
  /* INFINITE (0xFFFFFFFF) would never return: longer waits stop just short of it. */
  const double ms = std::trunc(seconds * 1000.0);
  const uint32_t wait = ms >= 4294967294.0 ? 4294967294u : (uint32_t)ms;
#ifdef _WIN32
  ::Sleep(wait);
#else
  usleep((useconds_t)wait * 1000);
#endif
}

void RandomSeed(uint seed) { srand(seed); }

int RandomInRange(int lo, int hi, int r) {
  if (hi < lo) return lo;
  const double count = (double)(uint32_t)((uint32_t)hi - (uint32_t)lo) + 1.0;
  /* r < 32768 keeps the offset below count, so the result never passes hi. */
  const int64_t offset = (int64_t)std::floor(count * r / 32768.0);
  return (int)((int64_t)lo + offset);
}

int GetRandom(int lo, int hi) {
  if (hi < lo) return lo;
  return RandomInRange(lo, hi, rand() & 0x7FFF);
}

bool RegisterClockModule(Module * module) {
  bool ok = true;
  ok &= PublishFunction("zovra::sys::GetTime", "zovra::sys::Time zovra::sys::GetTime(void)", AsEntry(GetTime), module,
                        publicAccess);
  ok &= PublishFunction("zovra::sys::GetTimeMonotonic", "zovra::sys::Time zovra::sys::GetTimeMonotonic(void)",
                        AsEntry(GetTimeMonotonic), module, publicAccess);
  ok &= PublishFunction("zovra::sys::Sleep", "void zovra::sys::Sleep(zovra::sys::Seconds seconds)",
                        AsEntry(static_cast<void (*)(Seconds)>(Sleep)), module, publicAccess);
  ok &= PublishFunction("zovra::sys::RandomSeed", "void zovra::sys::RandomSeed(uint seed)", AsEntry(RandomSeed), module,
                        publicAccess);
  ok &= PublishFunction("zovra::sys::GetRandom", "int zovra::sys::GetRandom(int lo, int hi)", AsEntry(GetRandom),
                        module, publicAccess);
  return ok;
}

}  // namespace zovra::sys
