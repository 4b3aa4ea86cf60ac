/* The receive side of a socket: the receive pass, packet framing, and processing on the owner's
 * thread.
 *
 * A receive pass reads what the handle has into the receive buffer and offers the buffer to
 * OnReceive, from the oldest byte, until it is consumed or OnReceive answers 0 (it waits for more
 * data). Whenever less than 64 KiB is free before a read the buffer grows, by half its size but at
 * least 64 KiB, so that one read can always take up to 64 KiB and a large transfer is read in few,
 * large reads (in 64 KiB steps a 10 MB packet took eight times as long under Wine); it never grows
 * beyond the socket's receiveLimit: a peer that fills it with bytes nobody consumes is cut
 * off with `protocolError`. A pass that ends with unconsumed bytes offers them again on the next
 * pass without new data only when its last offer made progress (the framing delivers one packet
 * per pass and moves the rest down itself); an offer that changed nothing would change nothing
 * again, and repeating it would only spin the thread that processes the socket.
 *
 * Once the connection is over (the peer closed it or the read failed) the bytes that came before
 * the end are still offered while the handler takes them; then whatever is left is dropped and
 * the socket is disconnected with that code. Data the framing refuses ends it at once. A
 * connection ended by Disconnect (from a handler, or from another thread while a pass runs) has
 * nothing more offered, and the pass drops what is left; one ended outside a pass leaves its
 * bytes to the next connection's start, which drops them (socket.cpp).
 *
 * A pass never runs inside another pass of the same socket: a handler that opens a loop of its
 * own (a modal box) holds the socket's read events until it returns.
 */
#include <winsock2.h>

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/mutex.h"
#include "system/net/socket.h"

namespace zovra::net {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::sys::Mutex;

static constexpr uint READ_STEP = 65536;

static bool HasHandle(const Socket::Data * s) { return s->handle != 0 && s->handle != INVALID_HANDLE; }

static uint32 GetLittleEndian(const byte * b) {
  return (uint32)b[0] | (uint32)b[1] << 8 | (uint32)b[2] << 16 | (uint32)b[3] << 24;
}

/* Ends the connection at the end of this pass: the peer sent what cannot be taken. That is the
   reason given even when the peer has closed meanwhile. */
static void MarkProtocolError(Socket::Data * s) {
  Network_Lock();
  int code = s->disconnectCode;
  if (code == -1 || code == remoteClosed || code == remoteLost) s->disconnectCode = protocolError;
  Network_Unlock();
}

uint Socket_OnReceive(Instance * self, const byte * buffer, uint count) {
  Socket::Data * s = Socket::Of(self);
  if (count < 4 || buffer != s->receiveBuffer) return 0;
  uint32 size = GetLittleEndian(buffer);
  /* The size field counts itself: below 4 it cannot be a packet, and beyond the limit it could
     never arrive whole. */
  if (size < 4 || size > s->receiveLimit) {
    MarkProtocolError(s);
    return 0;
  }
  if (count < size) return 0;
  if (size == s->receivedBytes) {
    s->receivedBytes = 0;
    Socket::OnReceivePacket(self, s->receiveBuffer);
    return 0;
  }
  byte * packet = static_cast<byte *>(eSystem_New(size));
  if (!packet) {
    MarkProtocolError(s);
    return 0;
  }
  memcpy(packet, s->receiveBuffer, size);
  memmove(s->receiveBuffer, s->receiveBuffer + size, s->receivedBytes - size);
  s->receivedBytes -= size;
  Socket::OnReceivePacket(self, packet);
  eSystem_Delete(packet);
  return 0;
}

/* Makes room for one read when less than 64 KiB is free, within the limit. */
static void GrowBuffer(Socket::Data * s) {
  if (s->receiveBufferSize - s->receivedBytes >= READ_STEP || s->receiveBufferSize >= s->receiveLimit) return;
  uint step = s->receiveBufferSize / 2 > READ_STEP ? s->receiveBufferSize / 2 : READ_STEP;
  uint size = s->receiveLimit - s->receiveBufferSize < step ? s->receiveLimit : s->receiveBufferSize + step;
  if (byte * grown = static_cast<byte *>(eSystem_Renew(s->receiveBuffer, size))) {
    s->receiveBuffer = grown;
    s->receiveBufferSize = size;
  }
}

/* Reads what the handle has into the free part of the buffer; the count read, 0 when nothing
   was (the code then tells why). */
static int ReadInto(Instance * self, Socket::Data * s) {
  uint room = s->receiveBufferSize - s->receivedBytes;
  if (room == 0) {
    /* Full of bytes the handler still takes, one packet a pass: read once they are gone. Full of
       bytes it refused: the peer sent more than the limit without letting any of it be used. */
    if (!s->leftOver) MarkProtocolError(s);
    return 0;
  }
  byte * free = s->receiveBuffer + s->receivedBytes;
  int count;
  if (s->type == (int32_t)SocketType::udp) {
    sockaddr_in from = {};
    int length = sizeof from;
    count = recvfrom((SOCKET)s->handle, (char *)free, (int)room, 0, (sockaddr *)&from, &length);
    if (count >= 0) {
      memcpy(s->peer.bytes, &from, sizeof from);
      FormatInetAddress(&from.sin_addr, s->inetAddress);
      s->inetPort = ntohs(from.sin_port);
    }
  } else {
    WSASetLastError(0);
    count = Socket::ReceiveData(self, free, (int)room, 0);
    /* The handle is non-blocking: a poll's word that went stale reads nothing, and ends nothing. */
    if (count < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  }
  if (count < 0 || count > (int)room) {
    Network_Lock();
    if (s->disconnectCode == -1) s->disconnectCode = remoteLost;
    Network_Unlock();
    return 0;
  }
  if (count == 0 && s->type != (int32_t)SocketType::udp) {
    Network_Lock();
    if (s->disconnectCode == -1) s->disconnectCode = remoteClosed;
    Network_Unlock();
  }
  return count;
}

/* Offers the buffer to OnReceive until it is consumed or refused, or the handler closed the
   socket: what followed belongs to a connection that is over. */
static void OfferReceived(Instance * self, Socket::Data * s) {
  uint offset = 0;
  while (offset < s->receivedBytes && s->disconnectCode != protocolError && !s->destroyed) {
    uint before = s->receivedBytes;
    uint used = Socket::OnReceive(self, s->receiveBuffer + offset, s->receivedBytes - offset);
    if (used == 0) {
      bool progress = s->receivedBytes != before;
      s->leftOver = progress && s->receivedBytes > 0 ? 1 : 0;
      if (s->leftOver && !s->processAlone) network.leftOverBytes = 1;
      break;
    }
    offset = used > s->receivedBytes - offset ? s->receivedBytes : offset + used;
  }
  if (offset >= s->receivedBytes) {
    s->receivedBytes = 0;
  } else if (offset > 0) {
    memmove(s->receiveBuffer, s->receiveBuffer + offset, s->receivedBytes - offset);
    s->receivedBytes -= offset;
  }
}

/* Disconnects a TCP socket from the receive pass with `code`, dropping the list's reference. */
static void DisconnectFromPass(Instance * self, int code) {
  Socket::Data * s = Socket::Of(self);
  Network_Lock();
  s->disconnectCode = code;
  bool listed = s->list != nullptr;
  SocketHandle handle = s->handle;
  Socket_Close(self, false);
  if (listed) eInstance_DecRef(self);
  if ((int64)handle == network.ns - 1) Network_DetermineMaxSocket();
  Network_Unlock();
}

/* A handler may run a loop of its own before it returns (a modal box does); the network passes
   of that loop must not offer this socket's buffer again, whose bytes the handler is still
   taking, nor wake the network thread for data nobody reads meanwhile. So a shared socket's
   read events are taken out of the watch sets while its pass runs, and put back after it when
   the same connection still stands. Answers the handle held; 0 when none was. */
static SocketHandle HoldReadEvents(Socket::Data * s) {
  if (s->processAlone || !HasHandle(s) || s->connectState != 1) return 0;
  Network_Lock();
  const SocketHandle held = s->handle;
  SocketSet_Remove(network.readSet, held);
  SocketSet_Remove(network.exceptSet, held);
  Network_Unlock();
  return held;
}

static void ReleaseReadEvents(Socket::Data * s, SocketHandle held) {
  if (!held) return;
  Network_Lock();
  if (s->handle == held && s->connectState == 1 && !s->destroyed && !s->processAlone) {
    if (!SocketSet_Has(network.readSet, held)) SocketSet_Add(network.readSet, held);
    if (!SocketSet_Has(network.exceptSet, held)) SocketSet_Add(network.exceptSet, held);
    Network_RaiseMaxSocket(held);
  }
  Network_Unlock();
}

bool Socket_ProcessEvents(Instance * self, const SocketSet * rs, const SocketSet * ws, const SocketSet * es) {
  Socket::Data * s = Socket::Of(self);
  eInstance_IncRef(self);
  Mutex::Wait(s->mutex);
  bool processed = false;
  bool tcp = s->type != (int32_t)SocketType::udp;
  /* Output waiting for room goes first: answers to what arrived before are older. A handle
     writable with nothing queued (a send raced a pass) leaves the write set here. */
  if (s->connectState == 1 && HasHandle(s) && ws && SocketSet_Has(*ws, s->handle)) {
    Socket_FlushOutput(self);
    processed = true;
  }
  /* A pass nested in one of this socket's own handlers only lets output go. */
  if (s->inPass) {
    Mutex::Release(s->mutex);
    eInstance_DecRef(self);
    return processed;
  }
  s->inPass = 1;
  const SocketHandle held = HoldReadEvents(s);
  bool readable = HasHandle(s) && rs && SocketSet_Has(*rs, s->handle);
  if (readable || s->leftOver) {
    GrowBuffer(s);
    int count = readable && s->disconnectCode == -1 ? ReadInto(self, s) : 0;
    if (count > 0 || s->leftOver) {
      s->leftOver = 0;
      s->receivedBytes += (uint)count;
      OfferReceived(self, s);
    }
    processed = true;
  } else if (HasHandle(s) && es && SocketSet_Has(*es, s->handle)) {
    processed = true;
    if (tcp) {
      /* Dropped below with the rest: the connection is over. */
      Network_Lock();
      if (s->disconnectCode == -1) s->disconnectCode = remoteLost;
      Network_Unlock();
    }
  }
  /* Disconnect, from the handler or from another thread meanwhile, ended the connection: the
     bytes behind those taken were that connection's, and none is offered again. */
  if (s->destroyed) {
    s->receivedBytes = 0;
    s->leftOver = 0;
  }
  /* Bytes that arrived before the end of the connection are still offered while the handler
     makes progress on them (one packet a pass); once it does not, nothing left will be taken. */
  bool draining = s->leftOver && s->disconnectCode != protocolError;
  if (s->disconnectCode >= 0 && s->connectState != 0 && tcp && !draining) {
    s->receivedBytes = 0;
    s->leftOver = 0;
    processed = true;
    DisconnectFromPass(self, s->disconnectCode);
  }
  ReleaseReadEvents(s, held);
  s->inPass = 0;
  Mutex::Release(s->mutex);
  eInstance_DecRef(self);
  return processed;
}

bool Socket::ProcessTimeOut(Instance * self, double timeOut) {
  if (!self) return false;
  Data * s = Of(self);
  if (s->disconnectCode > 0 && !s->leftOver) return false;
  /* Called from a loop inside one of its own handlers: the pass under way has the buffer. */
  if (s->inPass) return false;
  eInstance_IncRef(self);
  SocketSet rs = {}, ws = {}, es = {};
  int ready = 0;
  if (HasHandle(s)) {
    SocketSet_Add(rs, s->handle);
    SocketSet_Add(es, s->handle);
    timeval wait = {0, 0};
    timeval * limit = &wait;
    if (!s->leftOver && timeOut > 0) {
      wait.tv_sec = (long)timeOut;
      wait.tv_usec = (long)((timeOut - (double)wait.tv_sec) * 1000000.0);
    } else if (!s->leftOver) {
      limit = nullptr;
    }
    ready = select(0, (fd_set *)&rs, (fd_set *)&ws, (fd_set *)&es, limit);
    /* A failed poll says nothing about the handle: read nothing on its word. */
    if (ready < 0) rs = ws = es = SocketSet{};
  }
  bool processed = false;
  Mutex::Wait(s->mutex);
  if (HasHandle(s) && self->_refCount > 1 && (s->leftOver || ready != 0))
    processed = Socket_ProcessEvents(self, &rs, &ws, &es);
  Mutex::Release(s->mutex);
  eInstance_DecRef(self);
  return processed;
}

bool Socket::Process(Instance * self) { return ProcessTimeOut(self, 0); }

}  // namespace zovra::net
