/* The send side of a socket: sends that never block the thread serving shared sockets, and sends
 * with a deadline on a socket processed alone.
 *
 * Connected handles are non-blocking (Socket_WatchConnected). A shared socket is served by the
 * GUI thread, which must never wait for a peer: Send hands the system what it takes now and keeps
 * the rest in the socket's output queue, bounded by sendLimit; while the queue holds anything the
 * handle is in the write set, and the dispatch pass writes more whenever it is writable. The
 * queue's owner judges a peer that stopped reading by Socket_OutputOverdue (the DICOM listener
 * aborts such an association).
 *
 * A socket processed alone belongs to a thread that may wait: Send waits for room in slices of
 * at most 0.1 s, and gives up when nothing went out for sendTimeOut seconds or when Disconnect
 * or Socket_ShutDown was called (the latter from any thread: the queue's Stop relies on it).
 */
#include <winsock2.h>

#include <cstring>

#include "object/memory/memory.h"
#include "system/clock.h"
#include "system/mutex.h"
#include "system/net/socket.h"

namespace zovra::net {

using zovra::sys::Mutex;

/* The longest single wait for room of a socket processed alone: Disconnect is noticed by then. */
static constexpr double SEND_SLICE = 0.1;

static bool HasHandle(const Socket::Data * s) { return s->handle != 0 && s->handle != INVALID_HANDLE; }

/* One call of SendData: the count sent, 0 when the system has no room now, -1 on failure. An
   overriding SendData that answers 0 refuses the bytes: that is a failure too. */
static int SendSome(Instance * self, const byte * bytes, int count) {
  WSASetLastError(0);
  const int n = Socket::SendData(self, const_cast<byte *>(bytes), count, 0);
  if (n > 0) return n > count ? count : n;
  return n < 0 && WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

/* Waits up to `seconds` for room to send on the handle. The handle is in the write set alone:
   Wine's trouble with a wait that lists one handle in two sets (servedAlone.h) cannot arise. */
static void WaitWritable(SocketHandle handle, double seconds) {
  fd_set written;
  FD_ZERO(&written);
  FD_SET((SOCKET)handle, &written);
  timeval wait = {(long)seconds, (long)((seconds - (double)(long)seconds) * 1000000.0)};
  select(0, nullptr, &written, nullptr, &wait);
}

static bool DisconnectCalled(Socket::Data * s) {
  Network_Lock();
  const bool called = s->destroyed != 0;
  Network_Unlock();
  return called;
}

void Socket_ShutDown(Instance * self) {
  if (!self) return;
  Socket::Data * s = Socket::Of(self);
  /* The handle changes only under the network mutex: it is not closed under this shutdown. */
  Network_Lock();
  s->destroyed = 1;
  if (HasHandle(s)) shutdown((SOCKET)s->handle, SD_BOTH);
  Network_Unlock();
}

bool Socket_ShutDownCalled(Instance * self) { return self && DisconnectCalled(Socket::Of(self)); }

/* Send on a socket processed alone: waits for room, within the deadline. */
static bool SendWaiting(Instance * self, Socket::Data * s, const byte * bytes, int size) {
  double lastProgress = zovra::sys::GetTimeMonotonic();
  for (int sent = 0; sent < size;) {
    const int n = SendSome(self, bytes + sent, size - sent);
    if (n < 0) return false;
    const double now = zovra::sys::GetTimeMonotonic();
    if (n > 0) {
      sent += n;
      lastProgress = now;
      continue;
    }
    if (DisconnectCalled(s) || !HasHandle(s)) return false;
    double wait = SEND_SLICE;
    if (s->sendTimeOut > 0) {
      const double left = lastProgress + s->sendTimeOut - now;
      if (left <= 0) return false;
      if (left < wait) wait = left;
    }
    WaitWritable(s->handle, wait);
  }
  return true;
}

/* Puts the handle into the write set or takes it out, as the queue needs it. */
static void WatchOutput(Socket::Data * s, bool pending) {
  Network_Lock();
  if (HasHandle(s) && !s->destroyed && !s->processAlone) {
    const bool watched = SocketSet_Has(network.writeSet, s->handle);
    if (pending && !watched) {
      SocketSet_Add(network.writeSet, s->handle);
      Network_RaiseMaxSocket(s->handle);
    } else if (!pending && watched && s->connectState == 1) {
      SocketSet_Remove(network.writeSet, s->handle);
    }
  }
  Network_Unlock();
}

/* Writes from the front of the queue until it is empty or the system has no room; false when a
   write failed. The socket's mutex is held. */
static bool WriteQueued(Instance * self, Socket::Data * s) {
  uint written = 0;
  bool ok = true;
  while (written < s->queuedBytes) {
    const int n = SendSome(self, s->outputQueue + written, (int)(s->queuedBytes - written));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    written += (uint)n;
  }
  if (written > 0) {
    memmove(s->outputQueue, s->outputQueue + written, s->queuedBytes - written);
    s->queuedBytes -= written;
    s->stalledSince = zovra::sys::GetTimeMonotonic();
  }
  if (s->queuedBytes == 0) s->stalledSince = 0;
  return ok;
}

/* Appends to the queue within sendLimit; false when it would pass it. */
static bool Enqueue(Socket::Data * s, const byte * bytes, uint count) {
  if (count > s->sendLimit || s->queuedBytes > s->sendLimit - count) return false;
  const uint needed = s->queuedBytes + count;
  if (needed > s->outputQueueSize) {
    uint size = s->outputQueueSize ? s->outputQueueSize : 4096;
    while (size < needed) size = size > s->sendLimit / 2 ? s->sendLimit : size * 2;
    byte * grown = static_cast<byte *>(eSystem_Renew(s->outputQueue, size));
    if (!grown) return false;
    s->outputQueue = grown;
    s->outputQueueSize = size;
  }
  memcpy(s->outputQueue + s->queuedBytes, bytes, count);
  if (s->queuedBytes == 0) s->stalledSince = zovra::sys::GetTimeMonotonic();
  s->queuedBytes = needed;
  return true;
}

/* Send on a shared socket: never waits. */
static bool SendQueued(Instance * self, Socket::Data * s, const byte * bytes, int size) {
  Mutex::Wait(s->mutex);
  bool ok = WriteQueued(self, s);
  int sent = 0;
  /* Bytes go out in order: nothing passes what waits in the queue. */
  while (ok && s->queuedBytes == 0 && sent < size) {
    const int n = SendSome(self, bytes + sent, size - sent);
    if (n < 0) ok = false;
    if (n <= 0) break;
    sent += n;
  }
  if (ok && sent < size) ok = Enqueue(s, bytes + sent, (uint)(size - sent));
  const bool pending = s->queuedBytes > 0;
  Mutex::Release(s->mutex);
  WatchOutput(s, pending);
  return ok;
}

bool Socket::Send(Instance * self, const void * buffer, int size) {
  if (!self || !HasHandle(Of(self)) || size < 0 || (!buffer && size)) return false;
  Data * s = Of(self);
  const byte * bytes = static_cast<const byte *>(buffer);
  if (s->type == (int32_t)SocketType::udp) {
    int sent =
        sendto((SOCKET)s->handle, (const char *)bytes, size, 0, (const sockaddr *)s->peer.bytes, sizeof(sockaddr_in));
    return sent == size;
  }
  return s->processAlone ? SendWaiting(self, s, bytes, size) : SendQueued(self, s, bytes, size);
}

void Socket_FlushOutput(Instance * self) {
  Socket::Data * s = Socket::Of(self);
  Mutex::Wait(s->mutex);
  const bool ok = !HasHandle(s) || WriteQueued(self, s);
  const bool pending = s->queuedBytes > 0;
  Mutex::Release(s->mutex);
  if (!ok) {
    Network_Lock();
    if (s->disconnectCode == -1) s->disconnectCode = remoteLost;
    Network_Unlock();
  }
  WatchOutput(s, pending);
}

bool Socket_OutputOverdue(Instance * self) {
  const Socket::Data * s = Socket::Of(self);
  return s->queuedBytes > 0 && s->sendTimeOut > 0 && s->stalledSince > 0 &&
         zovra::sys::GetTimeMonotonic() >= s->stalledSince + s->sendTimeOut;
}

}  // namespace zovra::net
