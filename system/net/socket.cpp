/* Socket: construction, connecting, sending, closing and disconnecting, accepting, registration.
 *
 * The connection state (connectState, disconnectCode, disconnected, the list holding the socket,
 * the handle's place in the watch sets) changes only under the network mutex, which is released
 * around every callback. The receive side is in socketReceive.cpp, the send side in
 * socketSend.cpp, the connect thread in socketConnect.cpp.
 */
#include "system/net/socket.h"

#include <winsock2.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/mutex.h"
#include "system/net/service.h"
#include "system/thread.h"

namespace zovra::net {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::sys::Mutex;

static bool HasHandle(const Socket::Data * s) { return s->handle != 0 && s->handle != INVALID_HANDLE; }

static void Unlink(Socket::Data * s, Instance * self) {
  if (s->list) s->list->Remove(self);
  s->list = nullptr;
}

static void LinkInto(Socket::Data * s, Instance * self, OldList * list) {
  /* The layer may have come up before the class was registered. */
  if (list->offset == 0) list->offset = Socket::_class->offset + offsetof(Socket::Data, prev);
  list->Add(self);
  s->list = list;
}

static void Unwatch(SocketHandle handle) {
  SocketSet_Remove(network.readSet, handle);
  SocketSet_Remove(network.writeSet, handle);
  SocketSet_Remove(network.exceptSet, handle);
}

void Socket_WatchConnected(Instance * self) {
  Socket::Data * s = Socket::Of(self);
  /* Sends never block (socketSend.cpp); reads follow a poll that found data. */
  u_long nonBlocking = 1;
  if (s->type != (int32_t)SocketType::udp) ioctlsocket((SOCKET)s->handle, FIONBIO, &nonBlocking);
  SocketSet_Remove(network.writeSet, s->handle);
  if (s->processAlone) return;
  SocketSet_Add(network.readSet, s->handle);
  SocketSet_Add(network.exceptSet, s->handle);
  Network_RaiseMaxSocket(s->handle);
}

/* Closes the handle a disconnected socket kept (shut down but open until the socket is closed)
   before a new connection takes its place. Mutex held. */
static void DropOldHandle(Socket::Data * s) {
  if (!HasHandle(s)) return;
  Unwatch(s->handle);
  closesocket((SOCKET)s->handle);
  s->handle = INVALID_HANDLE;
}

/* A new connection starts with empty buffers: what the last one left unread (the head of a
   packet its end cut, bytes behind the one that ended it) and what it left waiting to go out (to
   a peer that stopped reading) were that connection's; the new peer must not get the old one's
   bytes first. The caller holds the socket's mutex, so that no pass or send of the old connection
   still at work sees its bytes vanish. The buffers themselves are kept for the next connection. */
static void ForgetLastConnection(Socket::Data * s) {
  s->receivedBytes = 0;
  s->leftOver = 0;
  s->queuedBytes = 0;
  s->stalledSince = 0;
}

/* Calls OnDisconnect with the network mutex released and a reference held for the call. */
static void DeliverDisconnect(Instance * self, int code) {
  eInstance_IncRef(self);
  Network_Unlock();
  Socket::OnDisconnect(self, code);
  Network_Lock();
  eInstance_DecRef(self);
}

void Socket_Close(Instance * self, bool takeMutex) {
  Socket::Data * s = Socket::Of(self);
  if (takeMutex) Network_Lock();
  if (!s->service && s->connectState != 0) {
    Unlink(s, self);
    s->connectState = 0;
  }
  if (!s->disconnected) {
    s->disconnected = 1;
    DeliverDisconnect(self, s->disconnectCode);
  }
  if (s->service) {
    Unlink(s, self);
    s->service = nullptr;
    s->connectState = 0;
  }
  SocketHandle old = s->handle;
  if (HasHandle(s)) closesocket((SOCKET)s->handle);
  if (old != 0) s->handle = INVALID_HANDLE;
  eSystem_Delete(s->address);
  eSystem_Delete(s->receiveBuffer);
  eSystem_Delete(s->outputQueue);
  s->address = nullptr;
  s->receiveBuffer = nullptr;
  s->outputQueue = nullptr;
  s->receiveBufferSize = s->receivedBytes = 0;
  s->outputQueueSize = s->queuedBytes = 0;
  s->stalledSince = 0;
  s->leftOver = 0;
  if (old != 0 && old != INVALID_HANDLE) Unwatch(old);
  s->disconnectCode = 0;
  if (takeMutex) Network_Unlock();
}

bool Socket::Construct(Instance * self) {
  Data * s = Of(self);
  s->mutex = Mutex::New();
  s->disconnected = 1;
  s->receiveLimit = DEFAULT_RECEIVE_LIMIT;
  s->sendLimit = DEFAULT_SEND_LIMIT;
  Network_Initialize();
  return s->mutex != nullptr;
}

void Socket::Destruct(Instance * self) {
  Data * s = Of(self);
  /* Callbacks run by the close may take and release references: none of them may delete the
     socket a second time. */
  eInstance_IncRef(self);
  Socket_Close(self, true);
  self->_refCount--;
  if (s->connectThread) eInstance_DecRef(s->connectThread);
  s->connectThread = nullptr;
  Mutex::DeleteBlock(s->mutex);
  s->mutex = nullptr;
}

/* Whether the instance still has Socket's own OnConnect: then a connection attempt runs on the
   caller's thread. */
static bool ConnectsSynchronously(Instance * self) {
  return Socket::OnConnect.BodyOn(self) == Socket::OnConnect.Of(Socket::_class);
}

/* Whether the socket's last attempt still runs on a thread of its own and has yet to take its
   last look at the socket. Mutex held. */
static bool AttemptStillRuns(const Socket::Data * s) {
  if (!s->connectThread || !zovra::sys::Thread::created.Get(s->connectThread)) return false;
  const SocketConnectThread::Data * t = SocketConnectThread::Of(s->connectThread);
  return t->ownsSocket && !t->finished;
}

/* A disconnected socket's attempt that still runs (waiting for a name server, say) gives way to a
   new one: it keeps its handle, which leaves the socket and the watch sets, and closes it itself.
   Mutex held. */
static void SupersedeAttempt(Socket::Data * s) {
  SocketConnectThread::Data * t = SocketConnectThread::Of(s->connectThread);
  t->superseded = 1;
  if (s->handle != t->handle) return;
  Unwatch(s->handle);
  if ((int64)s->handle == network.ns - 1) Network_DetermineMaxSocket();
  s->handle = INVALID_HANDLE;
}

/* The connection procedure of Connect and DatagramConnect, for a fresh handle that it owns. */
static bool StartConnection(Instance * self, SocketHandle handle, const char * address, int port) {
  Socket::Data * s = Socket::Of(self);
  /* The socket's mutex before the network mutex, as in a receive pass. */
  Mutex::Wait(s->mutex);
  Network_Lock();
  /* A socket that is connecting or connected already would be linked twice; a shared socket
     needs room in the watch sets. An earlier attempt still running is superseded below. */
  if (s->connectState != 0 || (!s->processAlone && !Network_CanWatch())) {
    Network_Unlock();
    Mutex::Release(s->mutex);
    closesocket((SOCKET)handle);
    return false;
  }
  ForgetLastConnection(s);
  Mutex::Release(s->mutex);
  if (AttemptStillRuns(s)) SupersedeAttempt(s);
  DropOldHandle(s);
  eSystem_Delete(s->address);
  s->destroyed = 0;
  s->address = zovra::sys::CopyString(address);
  sockaddr_in * peer = reinterpret_cast<sockaddr_in *>(s->peer.bytes);
  memset(peer, 0, sizeof *peer);
  peer->sin_family = AF_INET;
  peer->sin_port = htons((u_short)port);
  s->disconnected = 0;
  s->handle = handle;
  s->disconnectCode = -1;
  s->connectState = -2;
  s->service = nullptr;
  if (s->connectThread) eInstance_DecRef(s->connectThread);
  s->connectThread = nullptr;
  if (!s->processAlone) {
    SocketSet_Add(network.writeSet, handle);
    Network_RaiseMaxSocket(handle);
  }

  Instance * thread = SocketConnectThread::New();
  eInstance_IncRef(thread);
  SocketConnectThread::Data * t = SocketConnectThread::Of(thread);
  t->socket = self;
  t->address = zovra::sys::CopyString(address);
  t->handle = handle;
  t->networkMutex = network.mutex;
  s->connectThread = thread;

  bool result = true;
  if (ConnectsSynchronously(self)) {
    Network_Unlock();
    SocketConnectThread_Run(thread);
    Network_Lock();
    if (s->connectState == -1 || s->destroyed) {
      s->connectState = 0;
      SocketSet_Remove(network.writeSet, handle);
      closesocket((SOCKET)handle);
      s->handle = INVALID_HANDLE;
      if ((int64)handle == network.ns - 1) Network_DetermineMaxSocket();
      result = false;
    } else {
      Socket_WatchConnected(self);
      LinkInto(s, self, &network.sockets);
      eInstance_IncRef(self);
    }
    s->connectThread = nullptr;
    eInstance_DecRef(thread);
  } else {
    LinkInto(s, self, &network.connectSockets);
    eInstance_IncRef(self);
    SocketConnectThread_Start(thread);
  }
  Network_Unlock();
  return result;
}

bool Socket::Connect(Instance * self, const char * address, int port) {
  if (!self) return false;
  SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == INVALID_SOCKET) return false;
  return StartConnection(self, handle, address, port);
}

bool Socket::DatagramConnect(Instance * self, const char * sendAddress, int port) {
  if (!self) return false;
  SOCKET handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (handle == INVALID_SOCKET) return false;
  /* A datagram socket has nothing to connect: the attempt resolves the address and is done. */
  Of(self)->type = (int32_t)SocketType::udp;
  return StartConnection(self, handle, sendAddress, port);
}

bool Socket::DatagramHost(Instance * self, int port) {
  if (!self) return false;
  Data * s = Of(self);
  SOCKET handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (handle == INVALID_SOCKET) return false;
  BOOL reuse = TRUE;
  setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, (const char *)&reuse, sizeof reuse);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons((u_short)port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  Network_Lock();
  bool refused = s->connectState != 0 || (!s->processAlone && !Network_CanWatch()) ||
                 bind(handle, (sockaddr *)&local, sizeof local) != 0;
  if (refused) {
    Network_Unlock();
    closesocket(handle);
    return false;
  }
  DropOldHandle(s);
  s->type = (int32_t)SocketType::udp;
  s->handle = handle;
  LinkInto(s, self, &network.sockets);
  eInstance_IncRef(self);
  s->disconnectCode = -1;
  s->connectState = 1;
  Socket_WatchConnected(self);
  Network_Unlock();
  return true;
}

void Socket::Disconnect(Instance * self, DisconnectCode code) {
  if (!self) return;
  Data * s = Of(self);
  /* What still waits to go out gets one more chance without waiting (an A-ABORT behind an
     answer, say); the rest goes with the connection. */
  if (s->queuedBytes > 0 && HasHandle(s)) Socket_FlushOutput(self);
  Network_Lock();
  bool wasDisconnected = s->disconnected;
  bool listed = s->list != nullptr;
  s->destroyed = 1;
  s->disconnectCode = code;
  if (!wasDisconnected) {
    s->disconnected = 1;
    Unlink(s, self);
    s->service = nullptr;
    s->connectState = 0;
    DeliverDisconnect(self, s->disconnectCode);
  }
  if (HasHandle(s)) {
    Unwatch(s->handle);
    if ((int64)s->handle == network.ns - 1) Network_DetermineMaxSocket();
    shutdown((SOCKET)s->handle, SD_BOTH);
  }
  /* Only a reference that a list really held goes: a socket whose synchronous attempt failed
     was in no list. */
  if (!wasDisconnected && listed) eInstance_DecRef(self);
  Network_Unlock();
}

bool Socket::SendString(Instance * self, const char * string) {
  return string && Send(self, string, (int)strlen(string));
}

bool Socket::Sendf(Instance * self, const char * format, ...) {
  if (!format) return false;
  char text[1025];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  text[1024] = 0;
  return Send(self, text, (int)strlen(text));
}

static void PutLittleEndian(void * to, uint32 value) {
  byte * b = static_cast<byte *>(to);
  for (int i = 0; i < 4; i++) b[i] = (byte)(value >> (8 * i));
}

bool Socket::SendPacket(Instance * self, void * packet) {
  if (!self || !packet) return false;
  uint32 size = Packet::Of(packet)->size;
  if (size < sizeof(uint32) || size > 0x7fffffffu) return false;
  PutLittleEndian(packet, size);
  bool sent = Send(self, packet, (int)size);
  Packet::Of(packet)->size = size;
  return sent;
}

static int Socket_ReceiveData(Instance * self, byte * buffer, int count, uint flags) {
  return recv((SOCKET)Socket::Of(self)->handle, (char *)buffer, count, (int)flags);
}

static int Socket_SendData(Instance * self, byte * buffer, int count, uint flags) {
  return send((SOCKET)Socket::Of(self)->handle, (const char *)buffer, count, (int)flags);
}

/* Accepting: the `service` setter, called from the service's OnAccept. */
static void Socket_SetService(Instance * self, Instance * svc) {
  if (!self || !svc) return;
  Socket::Data * s = Socket::Of(self);
  Service::Data * v = Service::Of(svc);
  v->accepted = 1;
  sockaddr_in from = {};
  int length = sizeof from;
  SOCKET handle = accept((SOCKET)v->handle, (sockaddr *)&from, &length);
  Mutex::Wait(s->mutex);
  Network_Lock();
  /* Not into a socket that is connected, or whose last attempt still runs on its handle. */
  bool busy = s->connectState != 0 || (s->connectThread && zovra::sys::Thread::created.Get(s->connectThread));
  bool ok = handle != INVALID_SOCKET && !busy && (s->processAlone || Network_CanWatch());
  if (ok) {
    int size = 65536;
    setsockopt(handle, SOL_SOCKET, SO_SNDBUF, (const char *)&size, sizeof size);
    setsockopt(handle, SOL_SOCKET, SO_RCVBUF, (const char *)&size, sizeof size);
    DropOldHandle(s);
    ForgetLastConnection(s);
    s->destroyed = 0;
    s->connectState = 1;
    eSystem_Delete(s->address);
    s->address = nullptr;
    memcpy(s->peer.bytes, &from, sizeof from);
    FormatInetAddress(&from.sin_addr, s->inetAddress);
    s->inetPort = ntohs(from.sin_port);
    s->handle = handle;
    if (s->connectThread) eInstance_DecRef(s->connectThread);
    s->connectThread = nullptr;
    s->disconnectCode = -1;
    s->service = svc;
    s->disconnected = 0;
    LinkInto(s, self, &v->clients);
    eInstance_IncRef(self);
    Socket_WatchConnected(self);
  } else if (handle != INVALID_SOCKET) {
    closesocket(handle);
  }
  Network_Unlock();
  Mutex::Release(s->mutex);
  /* Nobody holds a socket whose accept failed: it goes. */
  if (!ok && self->_refCount == 0) {
    eInstance_IncRef(self);
    eInstance_DecRef(self);
  }
}

static Instance * Socket_GetService(Instance * self) { return Socket::Of(self)->service; }
static const char * Socket_GetInetAddress(Instance * self) { return Socket::Of(self)->inetAddress; }
static int Socket_GetInetPort(Instance * self) { return Socket::Of(self)->inetPort; }
static Instance * Socket_GetNext(Instance * self) { return Socket::Of(self)->next; }
static bool32 Socket_GetConnected(Instance * self) {
  int state = Socket::Of(self)->connectState;
  return state == -2 || state == 1;
}
static bool32 Socket_GetProcessAlone(Instance * self) { return Socket::Of(self)->processAlone; }
static uint Socket_GetReceiveLimit(Instance * self) { return Socket::Of(self)->receiveLimit; }
static uint Socket_GetQueuedBytes(Instance * self) { return Socket::Of(self)->queuedBytes; }

/* Moves the handle into or out of the watch sets: only shared sockets are watched. */
static void Socket_SetProcessAlone(Instance * self, bool32 value) {
  Socket::Data * s = Socket::Of(self);
  Network_Lock();
  bool changed = (bool)s->processAlone != (bool)value;
  s->processAlone = value ? 1 : 0;
  if (changed && HasHandle(s) && !s->destroyed) {
    if (value) {
      Unwatch(s->handle);
      if ((int64)s->handle == network.ns - 1) Network_DetermineMaxSocket();
    } else if (s->connectState == -2 || (s->connectState == 1 && s->list == &network.connectSockets)) {
      SocketSet_Add(network.writeSet, s->handle);
      Network_RaiseMaxSocket(s->handle);
    } else if (s->connectState == 1) {
      Socket_WatchConnected(self);
    }
  }
  Network_Unlock();
}

/* The limit cannot go below what the queue holds already. */
static void Socket_SetSendLimit(Instance * self, uint value) {
  Socket::Data * s = Socket::Of(self);
  s->sendLimit = value < s->queuedBytes ? s->queuedBytes : value;
}
static uint Socket_GetSendLimit(Instance * self) { return Socket::Of(self)->sendLimit; }

/* The limit cannot go below one read's worth, nor below what the buffer holds already. */
static void Socket_SetReceiveLimit(Instance * self, uint value) {
  Socket::Data * s = Socket::Of(self);
  uint floor = s->receiveBufferSize > 65536 ? s->receiveBufferSize : 65536;
  s->receiveLimit = value < floor ? floor : value;
}

void Packet::Describe(ClassBuilder<Packet> & c) { c.Member("size", "uint", &Data::size); }

void Socket::Describe(ClassBuilder<Socket> & c) {
  using zovra::com::privateAccess;
  c.Member("service", "zovra::net::Service", &Data::service, privateAccess);
  c.Member("leftOver", "bool", &Data::leftOver, privateAccess);
  c.Member("inetAddress", "char[20]", &Data::inetAddress, privateAccess);
  c.Member("inetPort", "int", &Data::inetPort, privateAccess);
  c.Member("prev", "zovra::net::Socket", &Data::prev, privateAccess);
  c.Member("next", "zovra::net::Socket", &Data::next, privateAccess);
  c.Member("handle", "uintptr", &Data::handle, privateAccess);
  c.Member("address", "char *", &Data::address, privateAccess);
  c.Member("connectThread", "Socket_zc}zovra::net::SocketConnectThread", &Data::connectThread, privateAccess);
  c.Member("disconnectCode", "int", &Data::disconnectCode, privateAccess);
  c.Member("destroyed", "bool", &Data::destroyed, privateAccess);
  c.Member("connectState", "int", &Data::connectState, privateAccess);
  c.Member("disconnected", "bool", &Data::disconnected, privateAccess);
  c.Member("receiveBuffer", "byte *", &Data::receiveBuffer, privateAccess);
  c.Member("receivedBytes", "uint", &Data::receivedBytes, privateAccess);
  c.Member("receiveBufferSize", "uint", &Data::receiveBufferSize, privateAccess);
  c.Member("type", "zovra::net::SocketType", &Data::type, privateAccess);
  c.Member("processAlone", "bool", &Data::processAlone, privateAccess);
  c.Member("peer", "byte[16]", &Data::peer, privateAccess);
  c.Member("mutex", "zovra::sys::Mutex", &Data::mutex, privateAccess);
  c.Member("receiveLimit", "uint", &Data::receiveLimit, privateAccess);
  c.Member("list", "OldList *", &Data::list, privateAccess);
  c.Member("sendTimeOut", "double", &Data::sendTimeOut, privateAccess);
  c.Member("sendLimit", "uint", &Data::sendLimit, privateAccess);
  c.Member("outputQueue", "byte *", &Data::outputQueue, privateAccess);
  c.Member("queuedBytes", "uint", &Data::queuedBytes, privateAccess);
  c.Member("outputQueueSize", "uint", &Data::outputQueueSize, privateAccess);
  c.Member("stalledSince", "double", &Data::stalledSince, privateAccess);
  c.Member("connectTimeOut", "double", &Data::connectTimeOut, privateAccess);
  c.Member("inPass", "bool", &Data::inPass, privateAccess);

  c.Virtual(OnConnect);
  c.Virtual(OnReceive, Socket_OnReceive);
  c.Virtual(OnDisconnect);
  c.Virtual(OnReceivePacket);
  c.Virtual(ReceiveData, Socket_ReceiveData);
  c.Virtual(SendData, Socket_SendData);
  c.Virtual(OnEstablishConnection);

  c.Method("bool Connect(const char * address, int port)", Connect);
  c.Method("bool DatagramConnect(const char * sendAddress, int port)", DatagramConnect);
  c.Method("bool DatagramHost(int port)", DatagramHost);
  c.Method("void Disconnect(zovra::net::DisconnectCode code)", Disconnect);
  c.Method("bool Process()", Process);
  c.Method("bool ProcessTimeOut(zovra::sys::Seconds timeOut)", ProcessTimeOut);
  c.Method("bool Send(void * buffer, int size)", Send);
  c.Method("bool SendPacket(zovra::net::Packet packet)", SendPacket);
  c.Method("bool SendString(const char * string)", SendString);
  c.Method("bool Sendf(const char * format, ...)", Sendf);

  c.Property<Socket_SetService, Socket_GetService>(service);
  c.Property<nullptr, Socket_GetInetAddress>(inetAddress);
  c.Property<nullptr, Socket_GetInetPort>(inetPort);
  c.Property<nullptr, Socket_GetNext>(next);
  c.Property<nullptr, Socket_GetConnected>(connected);
  c.Property<Socket_SetProcessAlone, Socket_GetProcessAlone>(processAlone);
  c.Property<Socket_SetReceiveLimit, Socket_GetReceiveLimit>(receiveLimit);
  c.Property<&Data::sendTimeOut>(sendTimeOut);
  c.Property<Socket_SetSendLimit, Socket_GetSendLimit>(sendLimit);
  c.Property<nullptr, Socket_GetQueuedBytes>(queuedBytes);
  c.Property<&Data::connectTimeOut>(connectTimeOut);
}

bool RegisterSocketModule(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<SocketTypeClass>(module) != nullptr;
  ok = RegisterRuntimeClass<DisconnectCodeClass>(module) && ok;
  ok = RegisterRuntimeClass<Packet>(module) && ok;
  ok = RegisterRuntimeClass<SocketConnectThread>(module) && ok;
  ok = RegisterRuntimeClass<Socket>(module) && ok;
  return ok;
}

}  // namespace zovra::net
