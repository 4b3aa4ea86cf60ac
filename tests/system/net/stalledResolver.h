/* A name server that does not answer, for connect attempts: while a StalledResolver lives, every
 * name a connect resolves waits (up to 20 s) until the test lets it go, then does not resolve. The
 * destructor lets the waiting ones go, waits until they have returned, and puts the system's
 * resolver back. Its state is static and lives as long as the process, since a resolver that gave
 * up late must still find it.
 */
#pragma once

#include <windows.h>

#include <atomic>

#include "system/net/network.h"

class StalledResolver {
 public:
  StalledResolver() {
    if (!release) release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(release);
    previous = zovra::net::SetConnectResolver(Stalled);
  }
  ~StalledResolver() {
    SetEvent(release);
    for (DWORD start = GetTickCount(); waiting.load() > 0 && GetTickCount() - start < 30000;) ::Sleep(5);
    zovra::net::SetConnectResolver(previous);
  }
  StalledResolver(const StalledResolver &) = delete;
  StalledResolver & operator=(const StalledResolver &) = delete;

  /* How many resolutions wait now; how many began. */
  static int Waiting() { return waiting.load(); }
  static int Asked() { return asked.load(); }

 private:
  static bool Stalled(const char *, void *) {
    asked++;
    waiting++;
    WaitForSingleObject(release, 20000);
    waiting--;
    return false;
  }

  static inline HANDLE release = nullptr;
  static inline std::atomic<int> waiting{0};
  static inline std::atomic<int> asked{0};
  zovra::net::Resolver previous = nullptr;
};
