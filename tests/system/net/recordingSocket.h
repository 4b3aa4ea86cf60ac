/* Socket classes for the tests that record what their callbacks received.
 *
 * RecordingSocket overrides OnReceivePacket and OnDisconnect; AsyncSocket also overrides
 * OnConnect, which makes its Connect asynchronous. Each instance points at a Record (owned by the
 * test) that keeps every packet, every disconnect code and the thread each callback ran on, and
 * signals an event after each callback so that tests can wait for one with a bound.
 */
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "system/net/socket.h"

struct Record {
  std::mutex lock;
  std::vector<std::string> packets;
  std::vector<int> disconnects;
  int connects = 0;
  std::vector<DWORD> threads; /* the thread of every callback */
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  ~Record() { CloseHandle(event); }
  void Note(DWORD thread) {
    threads.push_back(thread);
    SetEvent(event);
  }
  size_t Packets() {
    std::lock_guard<std::mutex> g(lock);
    return packets.size();
  }
  size_t Disconnects() {
    std::lock_guard<std::mutex> g(lock);
    return disconnects.size();
  }
};

void RecordingSocket_OnReceivePacket(zovra::com::Instance * self, void * packet);
void RecordingSocket_OnDisconnect(zovra::com::Instance * self, int code);
void AsyncSocket_OnConnect(zovra::com::Instance * self);

struct RecordingSocket : zovra::com::RuntimeClass<RecordingSocket> {
  static constexpr zovra::com::ClassDeclaration declaration{"test::RecordingSocket", "zovra::net::Socket",
                                                            zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {
    Record * record;
  };
  static void Describe(zovra::com::ClassBuilder<RecordingSocket> & c) {
    c.Member("record", "void *", &Data::record);
    c.Override(zovra::net::Socket::OnReceivePacket, RecordingSocket_OnReceivePacket);
    c.Override(zovra::net::Socket::OnDisconnect, RecordingSocket_OnDisconnect);
  }
  /* A new socket recording into `record`, with one reference held by the caller. */
  static zovra::com::Instance * Make(Record & record) {
    zovra::com::Instance * s = New();
    zovra::com::eInstance_IncRef(s);
    Of(s)->record = &record;
    return s;
  }
};

struct AsyncSocket : zovra::com::RuntimeClass<AsyncSocket> {
  static constexpr zovra::com::ClassDeclaration declaration{"test::AsyncSocket", "test::RecordingSocket",
                                                            zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {};
  static void Describe(zovra::com::ClassBuilder<AsyncSocket> & c) {
    c.Override(zovra::net::Socket::OnConnect, AsyncSocket_OnConnect);
  }
  static zovra::com::Instance * Make(Record & record) {
    zovra::com::Instance * s = New();
    zovra::com::eInstance_IncRef(s);
    RecordingSocket::Of(s)->record = &record;
    return s;
  }
};

inline void RecordingSocket_OnReceivePacket(zovra::com::Instance * self, void * packet) {
  Record * r = RecordingSocket::Of(self)->record;
  const unsigned char * b = static_cast<const unsigned char *>(packet);
  uint32_t size = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  std::lock_guard<std::mutex> g(r->lock);
  r->packets.emplace_back(reinterpret_cast<const char *>(b), size);
  r->Note(GetCurrentThreadId());
}

inline void RecordingSocket_OnDisconnect(zovra::com::Instance * self, int code) {
  Record * r = RecordingSocket::Of(self)->record;
  std::lock_guard<std::mutex> g(r->lock);
  r->disconnects.push_back(code);
  r->Note(GetCurrentThreadId());
}

inline void AsyncSocket_OnConnect(zovra::com::Instance * self) {
  Record * r = RecordingSocket::Of(self)->record;
  std::lock_guard<std::mutex> g(r->lock);
  r->connects++;
  r->Note(GetCurrentThreadId());
}

/* The wire form of a packet: its size (4 bytes included), little-endian, then `body`. */
inline std::string PacketBytes(const std::string & body) {
  uint32_t size = (uint32_t)body.size() + 4;
  std::string p(4, '\0');
  for (int i = 0; i < 4; i++) p[i] = (char)(size >> (8 * i));
  return p + body;
}
