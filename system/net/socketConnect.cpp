/* The connect thread: resolution and connection of one attempt, off the caller's thread.
 *
 * An asynchronous attempt runs SocketConnectThread_Run on a thread of its own; a synchronous one
 * runs it inline on the thread calling Connect. It resolves the address (reentrantly: attempts run
 * concurrently), connects, asks OnEstablishConnection, records the outcome in the socket's state
 * and tells the dispatch through connectEvent and the GUI thread's signal. The connect waits in
 * short slices and gives up when the socket is disconnected meanwhile, so Disconnect ends a
 * synchronous attempt too, or when the socket's connectTimeOut has passed.
 *
 * Resolution is bounded by the socket's connectTimeOut as the connect is: a name is resolved on a
 * thread of its own, which the attempt stops waiting for at the bound (or once it is no longer
 * wanted); that thread keeps only a block shared with the attempt, freed by whichever of the two
 * lets go of it last, so an answer after the attempt gave up touches nothing else. A Connect on a
 * socket whose earlier attempt still runs (a name server that has not answered) supersedes it:
 * the old thread keeps its handle, closes it itself and leaves the socket's state alone.
 *
 * The threads of running asynchronous attempts are kept in a list so that the layer's shut-down
 * can wait for them with a bound. A thread still blocked in a system call after that bound (a
 * name server that does not answer) is abandoned: the shut-down takes the handle off its socket,
 * and the thread, once the call returns, closes that handle itself and ends without touching the
 * network state, whose mutex the shut-down leaves in place for that last look. The list and the
 * abandoned marks are guarded by `gate`, the innermost lock: nothing else is taken while it is
 * held.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/mutex.h"
#include "system/net/socket.h"
#include "system/systemRecord.h"
#include "system/thread.h"

namespace zovra::net {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::sys::Mutex;

static SRWLOCK gate = SRWLOCK_INIT;
static OldList running; /* SocketConnectThreads whose thread has not ended its attempt */

/* How long the layer's shut-down waits for connect threads, all together. */
static constexpr DWORD SHUTDOWN_WAIT_MS = 3000;

/* Takes the attempt's network mutex; false (mutex not held) when the attempt was abandoned. */
static bool Enter(SocketConnectThread::Data * t) {
  Mutex::Wait(t->networkMutex);
  AcquireSRWLockShared(&gate);
  bool abandoned = t->abandoned;
  ReleaseSRWLockShared(&gate);
  if (abandoned) Mutex::Release(t->networkMutex);
  return !abandoned;
}

static void Leave(SocketConnectThread::Data * t) { Mutex::Release(t->networkMutex); }

static void Unregister(Instance * thread) {
  AcquireSRWLockExclusive(&gate);
  running.Remove(thread);
  ReleaseSRWLockExclusive(&gate);
}

/* Records the failure of the attempt; `code` 0 keeps the code there. Mutex held. */
static void Fail(Socket::Data * s, int code) {
  if (code) s->disconnectCode = code;
  s->connectState = -1;
}

/* Whether the socket still waits for this attempt: not when a newer attempt owns its state, nor
   when the socket was disconnected (taken out of connectSockets) meanwhile. Mutex held. */
static bool Current(SocketConnectThread::Data * t, Instance * thread) {
  Socket::Data * s = Socket::Of(t->socket);
  return s->connectThread == thread && (!t->ownsSocket || s->list == &network.connectSockets);
}

/* The longest sleep between two looks at a pending connect; the first looks come sooner, so a
   peer that answers at once is not kept waiting. */
static constexpr DWORD CONNECT_SLICE_MS = 100;

/* Whether the attempt should still wait for its connect: not when it was abandoned, superseded or
   disconnected. */
static bool StillWanted(SocketConnectThread::Data * t, Instance * thread) {
  if (!Enter(t)) return false;
  bool wanted = Current(t, thread) && !Socket::Of(t->socket)->destroyed;
  Leave(t);
  return wanted;
}

/* A name being resolved, shared by the attempt and the resolving thread; the last to let go frees it. */
struct Resolution {
  LONG holders = 2;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string name;
  Resolver resolve = nullptr;
  in_addr address = {};
  bool found = false;
};

static void LetGo(Resolution * r) {
  if (InterlockedDecrement(&r->holders) != 0) return;
  if (r->done) CloseHandle(r->done);
  delete r;
}

static DWORD WINAPI ResolveMain(void * argument) {
  Resolution * r = static_cast<Resolution *>(argument);
  r->found = r->resolve(r->name.c_str(), &r->address);
  SetEvent(r->done);
  LetGo(r);
  return 0;
}

/* Whether `bound` milliseconds (~0: none) have passed since `start`. */
static bool Overdue(ULONGLONG start, ULONGLONG bound) { return GetTickCount64() - start >= bound; }

/* Resolves the attempt's address into `address`: a dotted address at once, a name on a thread of
   its own, waited for in slices until it answers, the attempt is no longer wanted or the bound
   passes. False when the name did not resolve in time. */
static bool ResolveInTime(SocketConnectThread::Data * t, Instance * thread, in_addr * address, ULONGLONG start,
                          ULONGLONG bound) {
  if (t->address && inet_pton(AF_INET, t->address, address) == 1) return true;
  if (!t->address) return false;
  Resolution * r = new Resolution;
  r->name = t->address;
  r->resolve = ConnectResolver();
  HANDLE worker = r->done ? CreateThread(nullptr, 0, ResolveMain, r, 0, nullptr) : nullptr;
  if (!worker) {
    r->holders = 1;
    LetGo(r);
    return false;
  }
  CloseHandle(worker);
  bool found = false;
  for (;;) {
    if (WaitForSingleObject(r->done, 50) == WAIT_OBJECT_0) {
      found = r->found;
      if (found) *address = r->address;
      break;
    }
    if (Overdue(start, bound) || !StillWanted(t, thread)) break;
  }
  LetGo(r);
  return found;
}

/* Looks once, without waiting, at a pending connect: 1 connected, -1 failed, 0 still pending.
   Waits of zero only: Wine's server mishandles a select time-out that lists one handle in two
   sets. */
static int ConnectOutcome(SOCKET handle) {
  fd_set written, failed;
  FD_ZERO(&written);
  FD_ZERO(&failed);
  FD_SET(handle, &written);
  FD_SET(handle, &failed);
  timeval none = {0, 0};
  int ready = select(0, nullptr, &written, &failed, &none);
  if (ready == 0) return 0;
  if (ready < 0) return -1;
  int error = 0;
  int size = sizeof error;
  if (getsockopt(handle, SOL_SOCKET, SO_ERROR, (char *)&error, &size) != 0) return -1;
  return error == 0 && FD_ISSET(handle, &written) && !FD_ISSET(handle, &failed) ? 1 : -1;
}

/* Connects the attempt's handle without blocking in the system: the handle is non-blocking while
   the connect is pending, and the wait goes in short slices, giving up when the socket is
   disconnected (a blocking connect to a host that never answers outlasts any shutdown) or once
   `bound` milliseconds have passed since `start` (~0: as long as the system tries). The handle is
   blocking again after. */
static bool ConnectUnlessDisconnected(SocketConnectThread::Data * t, Instance * thread, const sockaddr_in & peer,
                                      ULONGLONG start, ULONGLONG bound) {
  const SOCKET handle = (SOCKET)t->handle;
  u_long nonBlocking = 1;
  if (ioctlsocket(handle, FIONBIO, &nonBlocking) != 0) return false;
  int outcome = connect(handle, (const sockaddr *)&peer, sizeof peer) == 0 ? 1 : -1;
  if (outcome < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
    DWORD pause = 1;
    while ((outcome = ConnectOutcome(handle)) == 0 && StillWanted(t, thread)) {
      if (Overdue(start, bound)) {
        outcome = -1;
        break;
      }
      ::Sleep(pause);
      if (pause < CONNECT_SLICE_MS) pause = pause * 2 < CONNECT_SLICE_MS ? pause * 2 : CONNECT_SLICE_MS;
    }
  }
  u_long blocking = 0;
  if (ioctlsocket(handle, FIONBIO, &blocking) != 0) return false;
  return outcome > 0;
}

zovra::com::uint SocketConnectThread_Run(Instance * thread) {
  SocketConnectThread::Data * t = SocketConnectThread::Of(thread);
  Instance * self = t->socket;
  Socket::Data * s = Socket::Of(self);
  /* One bound for the whole attempt, resolution and connect; set before Connect, read once. */
  const ULONGLONG start = GetTickCount64();
  const double timeOut = s->connectTimeOut;
  const ULONGLONG bound = timeOut > 0 ? (ULONGLONG)(timeOut * 1000) : ~0ULL;
  sockaddr_in peer = {};
  bool resolved = ResolveInTime(t, thread, &peer.sin_addr, start, bound);

  bool entered = Enter(t);
  bool current = entered && Current(t, thread);
  if (current) {
    if (!resolved)
      Fail(s, resolveFailed);
    else if (s->destroyed)
      Fail(s, 0);
    else {
      sockaddr_in * socketPeer = reinterpret_cast<sockaddr_in *>(s->peer.bytes);
      socketPeer->sin_addr = peer.sin_addr;
      peer = *socketPeer;
    }
  }
  if (entered && current && s->connectState == -2) {
    bool udp = s->type == (int32_t)SocketType::udp;
    Leave(t);
    bool connected = udp || ConnectUnlessDisconnected(t, thread, peer, start, bound);
    entered = Enter(t);
    current = entered && Current(t, thread);
    if (current && !connected) Fail(s, connectFailed);
    if (current && connected) {
      FormatInetAddress(&peer.sin_addr, s->inetAddress);
      s->inetPort = ntohs(peer.sin_port);
      Leave(t);
      bool established = Socket::OnEstablishConnection(self, (int)t->handle);
      entered = Enter(t);
      current = entered && Current(t, thread);
      if (current && !established)
        Fail(s, connectFailed);
      else if (current)
        s->connectState = s->destroyed ? -1 : 1;
    }
  }
  if (entered) {
    if (t->superseded) closesocket((SOCKET)t->handle);
    t->finished = 1;
    network.connectEvent = 1;
    zovra::sys::SignalSystemEvent();
    Leave(t);
  }
  if (!t->ownsSocket) return 0;
  if (!entered) {
    /* Abandoned (and out of the running list already): the handle is ours now, and the socket,
       with our reference on it, is left as it is. */
    closesocket((SOCKET)t->handle);
    return 0;
  }
  eInstance_DecRef(self);
  Unregister(thread);
  return 0;
}

void SocketConnectThread_Start(Instance * thread) {
  SocketConnectThread::Data * t = SocketConnectThread::Of(thread);
  t->ownsSocket = 1;
  eInstance_IncRef(t->socket);
  AcquireSRWLockExclusive(&gate);
  if (running.offset == 0)
    running.offset = SocketConnectThread::_class->offset + offsetof(SocketConnectThread::Data, prev);
  running.Add(thread);
  ReleaseSRWLockExclusive(&gate);
  zovra::sys::Thread::Create(thread);
  if (zovra::sys::Thread::created.Get(thread) || SocketConnectThread::Of(thread)->abandoned) return;
  /* No thread could be made: the attempt fails as if it had run (the caller holds the mutex). */
  Unregister(thread);
  Socket::Data * s = Socket::Of(t->socket);
  if (s->connectThread == thread) Fail(s, connectFailed);
  network.connectEvent = 1;
  zovra::sys::SignalSystemEvent();
  eInstance_DecRef(t->socket);
}

bool SocketConnectThread_WaitAll() {
  DWORD start = GetTickCount();
  for (;;) {
    AcquireSRWLockShared(&gate);
    int left = running.count;
    ReleaseSRWLockShared(&gate);
    if (left == 0) return true;
    if (GetTickCount() - start >= SHUTDOWN_WAIT_MS) break;
    ::Sleep(5);
  }
  Network_Lock();
  AcquireSRWLockExclusive(&gate);
  for (Instance * i = (Instance *)running.first; i; i = SocketConnectThread::Of(i)->next) {
    SocketConnectThread::Data * t = SocketConnectThread::Of(i);
    t->abandoned = 1;
    /* A superseded attempt's handle is no longer the socket's. */
    if (!t->superseded) Socket::Of(t->socket)->handle = INVALID_HANDLE;
  }
  running.Clear();
  ReleaseSRWLockExclusive(&gate);
  Network_Unlock();
  return false;
}

static zovra::com::uint SocketConnectThread_Main(Instance * thread) { return SocketConnectThread_Run(thread); }

void SocketConnectThread::Destruct(Instance * self) {
  eSystem_Delete(Of(self)->address);
  Of(self)->address = nullptr;
}

void SocketConnectThread::Describe(ClassBuilder<SocketConnectThread> & c) {
  using zovra::com::privateAccess;
  c.Member("socket", "zovra::net::Socket", &Data::socket);
  c.Member("address", "char *", &Data::address, privateAccess);
  c.Member("handle", "uintptr", &Data::handle, privateAccess);
  c.Member("networkMutex", "zovra::sys::Mutex", &Data::networkMutex, privateAccess);
  c.Member("ownsSocket", "bool", &Data::ownsSocket, privateAccess);
  c.Member("abandoned", "bool", &Data::abandoned, privateAccess);
  c.Member("superseded", "bool", &Data::superseded, privateAccess);
  c.Member("finished", "bool", &Data::finished, privateAccess);
  c.Member("prev", "thisclass", &Data::prev, privateAccess);
  c.Member("next", "thisclass", &Data::next, privateAccess);
  c.Override(zovra::sys::Thread::Main, SocketConnectThread_Main);
}

}  // namespace zovra::net
