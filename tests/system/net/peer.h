/* An independent TCP peer for the network tests: plain Winsock on a thread of its own.
 *
 * A Peer listens on 127.0.0.1 at a port of the system's choosing. Its script runs on its thread
 * once a connection is accepted (or, for a connecting peer, made): send bytes, pause, read
 * everything until the other side closes, close. Nothing of the runtime is used, so the peer
 * checks the sockets from outside. Every wait is bounded; a peer that is never connected to gives
 * up after BOUND_MS.
 */
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <functional>
#include <string>
#include <thread>

/* A connected Winsock handle with blocking helpers for scripts. */
struct PeerConnection {
  SOCKET handle = INVALID_SOCKET;

  bool SendAll(const void * data, size_t size) const {
    const char * p = static_cast<const char *>(data);
    while (size) {
      int n = send(handle, p, (int)(size > 1 << 20 ? 1 << 20 : size), 0);
      if (n <= 0) return false;
      p += n;
      size -= (size_t)n;
    }
    return true;
  }
  bool SendText(const std::string & text) const { return SendAll(text.data(), text.size()); }
  /* Reads until the other side closes (or `limit` bytes, or 20 s pass). */
  std::string ReadToEnd(size_t limit = (size_t)64 << 20) const {
    DWORD timeout = 20000;
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, (const char *)&timeout, sizeof timeout);
    std::string all;
    char buffer[65536];
    while (all.size() < limit) {
      int n = recv(handle, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      all.append(buffer, (size_t)n);
    }
    return all;
  }
  /* Reads exactly `size` bytes (fewer when the other side closes or 20 s pass). */
  std::string ReadExactly(size_t size) const {
    DWORD timeout = 20000;
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, (const char *)&timeout, sizeof timeout);
    std::string all(size, '\0');
    size_t got = 0;
    while (got < size) {
      int n = recv(handle, &all[got], (int)(size - got > 65536 ? 65536 : size - got), 0);
      if (n <= 0) break;
      got += (size_t)n;
    }
    all.resize(got);
    return all;
  }
  /* Waits until the other side ends the connection, skipping what it still sends; true when it
     closed it (or, having left data unread, reset it) within 20 s. */
  bool WaitClosed() const {
    DWORD timeout = 20000;
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, (const char *)&timeout, sizeof timeout);
    char buffer[4096];
    for (;;) {
      int n = recv(handle, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return WSAGetLastError() != WSAETIMEDOUT;
    }
  }
  void Close() {
    if (handle != INVALID_SOCKET) closesocket(handle);
    handle = INVALID_SOCKET;
  }
};

class Peer {
 public:
  using Script = std::function<void(PeerConnection &)>;

  /* Listens, then runs `script` on the first accepted connection (and closes it after). */
  explicit Peer(Script script, int connections = 1) : script(std::move(script)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, (sockaddr *)&a, sizeof a);
    listen(listener, SOMAXCONN);
    int length = sizeof a;
    getsockname(listener, (sockaddr *)&a, &length);
    port = ntohs(a.sin_port);
    thread = std::thread([this, connections] { Run(connections); });
  }
  ~Peer() {
    Join();
    closesocket(listener);
    WSACleanup();
  }
  void Join() {
    if (thread.joinable()) thread.join();
  }

  int port = 0;
  int accepted = 0;

 private:
  void Run(int connections) {
    for (int i = 0; i < connections; i++) {
      fd_set rs;
      FD_ZERO(&rs);
      FD_SET(listener, &rs);
      timeval wait = {20, 0};
      if (select(0, &rs, nullptr, nullptr, &wait) <= 0) return;
      PeerConnection c;
      c.handle = accept(listener, nullptr, nullptr);
      if (c.handle == INVALID_SOCKET) return;
      accepted++;
      script(c);
      c.Close();
    }
  }

  SOCKET listener = INVALID_SOCKET;
  Script script;
  std::thread thread;
};

/* A port on 127.0.0.1 where nothing listens (bound, then closed again). */
inline int ClosedPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, (sockaddr *)&a, sizeof a);
  int length = sizeof a;
  getsockname(s, (sockaddr *)&a, &length);
  closesocket(s);
  WSACleanup();
  return ntohs(a.sin_port);
}

/* A connecting peer: connects to 127.0.0.1:port and runs `script`. */
inline bool ConnectPeer(int port, PeerConnection & c) {
  c.handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((u_short)port);
  return connect(c.handle, (sockaddr *)&a, sizeof a) == 0;
}
