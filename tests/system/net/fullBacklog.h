/* A listening socket on 127.0.0.1 that never accepts, with its accept queue filled: the system
 * drops the SYNs of any further connection, so a blocking connect to it waits as for a host that
 * does not answer (until the system's own SYN retries give up, minutes later).
 *
 * The queue is filled by non-blocking connections that complete at once; the first one still
 * pending after a moment shows the queue is full.
 */
#pragma once

#include <winsock2.h>

#include <vector>

class FullBacklog {
 public:
  FullBacklog() {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (listener == INVALID_SOCKET || bind(listener, (sockaddr *)&address, sizeof address) || listen(listener, 1) ||
        getsockname(listener, (sockaddr *)&address, &length))
      return;
    port = ntohs(address.sin_port);
    for (int i = 0; i < maxFillers && !full; i++) {
      SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      if (filler == INVALID_SOCKET) return;
      fillers.push_back(filler);
      u_long nonBlocking = 1;
      ioctlsocket(filler, FIONBIO, &nonBlocking);
      connect(filler, (sockaddr *)&address, sizeof address);
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(filler, &writable);
      timeval moment = {0, 300000};
      full = select(0, nullptr, &writable, nullptr, &moment) == 0;
    }
  }
  ~FullBacklog() {
    for (SOCKET filler : fillers) closesocket(filler);
    if (listener != INVALID_SOCKET) closesocket(listener);
    if (started) WSACleanup();
  }
  FullBacklog(const FullBacklog &) = delete;
  FullBacklog & operator=(const FullBacklog &) = delete;

  /* Whether a further connect now waits; the port to connect to. */
  bool Full() const { return full; }
  int Port() const { return port; }

 private:
  static constexpr int maxFillers = 16;
  SOCKET listener = INVALID_SOCKET;
  std::vector<SOCKET> fillers;
  int port = 0;
  bool full = false;
  bool started = false; /* Winsock is ours to clean up: the network layer may not be up yet */
};
