/* The network state, its watch sets, the network thread, and bringing the layer up and down.
 *
 * The network thread only detects activity: it polls copies of the watch sets with a zero
 * time-out, sleeps one 54 ms period when nothing is ready, and on activity sets networkEvent,
 * wakes the GUI thread and waits on selectSemaphore until a dispatch pass has looked at the
 * sockets again with its own poll. A failed poll (a handle closed between the copy and the poll)
 * counts as nothing ready: the dispatch would find nothing to do, and reporting it would only make
 * the two threads spin.
 */
#include "system/net/network.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#include "object/registry/registry.h"
#include "system/clock.h"
#include "system/mutex.h"
#include "system/net/service.h"
#include "system/net/socket.h"
#include "system/semaphore.h"
#include "system/systemRecord.h"
#include "system/thread.h"

namespace zovra::net {

using zovra::sys::Mutex;
using zovra::sys::Semaphore;
using zovra::sys::Thread;

static_assert(sizeof(SocketSet) == sizeof(fd_set) && offsetof(SocketSet, handles) == offsetof(fd_set, fd_array) &&
                  SOCKET_SET_SIZE == FD_SETSIZE,
              "SocketSet is laid out as Winsock's fd_set");
static_assert(INVALID_HANDLE == INVALID_SOCKET, "the closed-handle value is Winsock's");

NetworkData::Data network = {};

/* Bringing the layer up or down is not thread-safe by itself: the first sockets may be made on
   two threads at once. */
static SRWLOCK layerLock = SRWLOCK_INIT;

/* One period of the network thread's poll: 1/18.2 s, truncated to milliseconds. */
static constexpr DWORD POLL_PERIOD_MS = 54;

bool SocketSet_Add(SocketSet & set, SocketHandle handle) {
  if (set.count >= SOCKET_SET_SIZE) return false;
  set.handles[set.count++] = handle;
  return true;
}

void SocketSet_Remove(SocketSet & set, SocketHandle handle) {
  for (uint32 i = 0; i < set.count && i < SOCKET_SET_SIZE; i++) {
    if (set.handles[i] != handle) continue;
    memmove(&set.handles[i], &set.handles[i + 1], (set.count - i - 1) * sizeof(SocketHandle));
    set.count--;
    return;
  }
}

bool SocketSet_Has(const SocketSet & set, SocketHandle handle) {
  return __WSAFDIsSet((SOCKET)handle, (fd_set *)&set) != 0;
}

void Network_Lock() { Mutex::Wait(network.mutex); }
void Network_Unlock() { Mutex::Release(network.mutex); }

/* A connected socket with output waiting is in the read and the write set: counted once. */
bool Network_CanWatch() {
  uint32 handles = network.readSet.count;
  for (uint32 i = 0; i < network.writeSet.count && i < SOCKET_SET_SIZE; i++)
    if (!SocketSet_Has(network.readSet, network.writeSet.handles[i])) handles++;
  return handles < SOCKET_SET_SIZE;
}

void Network_RaiseMaxSocket(SocketHandle handle) {
  if ((int64)handle < network.ns) return;
  network.ns = (int32_t)handle + 1;
  Semaphore::Release(network.socketsSemaphore);
}

static void RaiseTo(int32_t & ns, SocketHandle handle) {
  if (handle != INVALID_HANDLE && handle != 0 && (int64)handle >= ns) ns = (int32_t)handle + 1;
}

void Network_DetermineMaxSocket() {
  Network_Lock();
  int32_t ns = 0;
  for (Instance * s = (Instance *)network.sockets.first; s; s = Socket::Of(s)->next)
    if (!Socket::Of(s)->processAlone && !Socket::Of(s)->destroyed) RaiseTo(ns, Socket::Of(s)->handle);
  for (Instance * s = (Instance *)network.connectSockets.first; s; s = Socket::Of(s)->next)
    if (!Socket::Of(s)->processAlone && !Socket::Of(s)->destroyed) RaiseTo(ns, Socket::Of(s)->handle);
  for (Instance * v = (Instance *)network.services.first; v; v = Service::Of(v)->next) {
    if (Service::Of(v)->processAlone) continue;
    RaiseTo(ns, Service::Of(v)->handle);
    for (Instance * c = (Instance *)Service::Of(v)->clients.first; c; c = Socket::Of(c)->next)
      if (!Socket::Of(c)->processAlone && !Socket::Of(c)->destroyed) RaiseTo(ns, Socket::Of(c)->handle);
  }
  network.ns = ns;
  Network_Unlock();
}

static zovra::com::uint NetworkThread_Main(Instance *) {
  for (;;) {
    Network_Lock();
    if (network.networkTerminated) {
      Network_Unlock();
      return 0;
    }
    if (network.ns == 0) {
      Network_Unlock();
      Semaphore::Wait(network.socketsSemaphore);
      continue;
    }
    network.selectRS = network.readSet;
    network.selectWS = network.writeSet;
    network.selectES = network.exceptSet;
    bool anything = network.selectRS.count || network.selectWS.count || network.selectES.count;
    Network_Unlock();

    /* Winsock refuses a poll of three empty sets; ns can stay above a handle that left them. */
    int ready = 0;
    if (anything) {
      timeval now = {0, 0};
      ready = select(network.ns, (fd_set *)&network.selectRS, (fd_set *)&network.selectWS, (fd_set *)&network.selectES,
                     &now);
    }
    if (ready <= 0) {
      ::Sleep(POLL_PERIOD_MS);
      continue;
    }
    Network_Lock();
    network.networkEvent = 1;
    zovra::sys::SignalSystemEvent();
    Network_Unlock();
    Semaphore::Wait(network.selectSemaphore);
  }
}

template <typename T>
static uint32 LinkOffset(zovra::com::Class * cls) {
  return cls ? (uint32)(cls->offset + offsetof(typename T::Data, prev)) : 0;
}

static void ResetList(OldList & list, uint32 offset) {
  list.Clear();
  list.offset = offset;
}

bool Network_Initialize() {
  AcquireSRWLockExclusive(&layerLock);
  if (network.networkInitialized) {
    ReleaseSRWLockExclusive(&layerLock);
    return true;
  }
  network.networkInitialized = 1;
  network.networkTerminated = 0;
  WSADATA data;
  WSAStartup(MAKEWORD(2, 0), &data);
  ResetList(network.sockets, LinkOffset<Socket>(Socket::_class));
  ResetList(network.connectSockets, LinkOffset<Socket>(Socket::_class));
  ResetList(network.services, LinkOffset<Service>(Service::_class));
  ResetList(network.mtSemaphores, 0);
  network.readSet = network.writeSet = network.exceptSet = SocketSet{};
  network.ns = 0;
  network.networkEvent = network.connectEvent = network.leftOverBytes = 0;
  network.socketsSemaphore = Semaphore::New();
  network.selectSemaphore = Semaphore::New();
  network.networkThread = NetworkThread::New();
  zovra::com::eInstance_IncRef(network.networkThread);
  network.errorLevel = 2;
  network.processMutex = Mutex::New();
  network.mutex = Mutex::New();
  network.mainThreadID = zovra::sys::GetCurrentThreadID();
  Thread::Create(network.networkThread);
  ReleaseSRWLockExclusive(&layerLock);
  return true;
}

/* Closes every socket of `list` (delivering OnDisconnect where owed) and drops the list's
   reference on each. */
static void CloseAll(OldList & list) {
  while (Instance * s = (Instance *)list.first) {
    Socket_Close(s, true);
    if (list.first == s) list.Remove(s); /* not linked by its state: take it out all the same */
    Socket::Of(s)->list = nullptr;
    zovra::com::eInstance_DecRef(s);
  }
}

void Network_Terminate() {
  AcquireSRWLockExclusive(&layerLock);
  if (!network.networkInitialized) {
    ReleaseSRWLockExclusive(&layerLock);
    return;
  }
  Mutex::Wait(network.processMutex); /* no dispatch pass from here on */
  Network_Lock();
  network.networkTerminated = 1;
  Network_Unlock();

  bool abandoned = !SocketConnectThread_WaitAll();

  Semaphore::Release(network.socketsSemaphore);
  Semaphore::Release(network.selectSemaphore);
  Thread::Wait(network.networkThread);
  zovra::com::eInstance_DecRef(network.networkThread);
  network.networkThread = nullptr;

  CloseAll(network.sockets);
  CloseAll(network.connectSockets);
  while (Instance * v = (Instance *)network.services.first) {
    Service::Stop(v);
    if (network.services.first == v) network.services.Remove(v);
  }
  network.ns = 0;
  WSACleanup();

  Semaphore::DeleteBlock(network.socketsSemaphore);
  Semaphore::DeleteBlock(network.selectSemaphore);
  network.socketsSemaphore = network.selectSemaphore = nullptr;
  void * processMutex = network.processMutex;
  network.processMutex = nullptr;
  Mutex::Release(processMutex);
  Mutex::DeleteBlock(processMutex);
  /* An abandoned connect thread still takes the mutex it started with, once, to learn that it
     was abandoned: that mutex stays. */
  if (!abandoned) Mutex::DeleteBlock(network.mutex);
  network.mutex = nullptr;
  network.networkInitialized = 0;
  ReleaseSRWLockExclusive(&layerLock);
}

bool GetHostName(char * hostName, int size) {
  Network_Initialize();
  if (!hostName || size <= 0) return false;
  return gethostname(hostName, size) == 0;
}

/* Writes the dotted form of an IPv4 address (network order) into at least 16 bytes. */
void FormatInetAddress(const void * address, char * text) {
  const byte * b = static_cast<const byte *>(address);
  snprintf(text, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

bool ResolveInetAddress(const char * hostName, void * address) {
  if (!hostName) return false;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo * result = nullptr;
  if (getaddrinfo(hostName, nullptr, &hints, &result) != 0 || !result) return false;
  bool found = false;
  for (addrinfo * a = result; a && !found; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < (int)sizeof(sockaddr_in)) continue;
    memcpy(address, &((sockaddr_in *)a->ai_addr)->sin_addr, 4);
    found = true;
  }
  freeaddrinfo(result);
  return found;
}

static std::atomic<Resolver> connectResolver{ResolveInetAddress};

Resolver SetConnectResolver(Resolver resolver) {
  return connectResolver.exchange(resolver ? resolver : ResolveInetAddress);
}

Resolver ConnectResolver() { return connectResolver.load(); }

bool GetAddressFromName(const char * hostName, char * inetAddress) {
  Network_Initialize();
  byte address[4];
  if (!inetAddress || !ResolveInetAddress(hostName, address)) return false;
  FormatInetAddress(address, inetAddress);
  return true;
}

bool GetNameFromAddress(const char * inetAddress, char * hostName, int size) {
  Network_Initialize();
  if (!inetAddress || !hostName || size <= 0) return false;
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  if (inet_pton(AF_INET, inetAddress, &a.sin_addr) != 1) return false;
  return getnameinfo((sockaddr *)&a, sizeof a, hostName, (DWORD)size, nullptr, 0, NI_NAMEREQD) == 0;
}

void NetworkData::Describe(ClassBuilder<NetworkData> & c) {
  c.Member("sockets", "OldList", &Data::sockets);
  c.Member("services", "OldList", &Data::services);
  c.Member("connectSockets", "OldList", &Data::connectSockets);
  c.Member("readSet", "fd_set", &Data::readSet);
  c.Member("writeSet", "fd_set", &Data::writeSet);
  c.Member("exceptSet", "fd_set", &Data::exceptSet);
  c.Member("selectRS", "fd_set", &Data::selectRS);
  c.Member("selectWS", "fd_set", &Data::selectWS);
  c.Member("selectES", "fd_set", &Data::selectES);
  c.Member("ns", "int", &Data::ns);
  c.Member("networkThread", "zovra::sys::Thread", &Data::networkThread);
  c.Member("socketsSemaphore", "zovra::sys::Semaphore", &Data::socketsSemaphore);
  c.Member("selectSemaphore", "zovra::sys::Semaphore", &Data::selectSemaphore);
  c.Member("networkEvent", "bool", &Data::networkEvent);
  c.Member("connectEvent", "bool", &Data::connectEvent);
  c.Member("networkInitialized", "bool", &Data::networkInitialized);
  c.Member("networkTerminated", "bool", &Data::networkTerminated);
  c.Member("errorLevel", "uint", &Data::errorLevel);
  c.Member("lastErrorCode", "uint", &Data::lastErrorCode);
  c.Member("leftOverBytes", "bool", &Data::leftOverBytes);
  c.Member("processMutex", "zovra::sys::Mutex", &Data::processMutex);
  c.Member("mutex", "zovra::sys::Mutex", &Data::mutex);
  c.Member("mainThreadID", "int64", &Data::mainThreadID);
  c.Member("mtSemaphores", "OldList", &Data::mtSemaphores);
}

void NetworkThread::Describe(ClassBuilder<NetworkThread> & c) { c.Override(Thread::Main, NetworkThread_Main); }

bool RegisterNetworkModule(Module * module) {
  using namespace zovra::com;
  bool ok = RegisterRuntimeClass<NetworkData>(module) && RegisterRuntimeClass<NetworkThread>(module);
  struct Entry {
    const char * name;
    const char * prototype;
    void * function;
    AccessMode access;
  } functions[] = {
      {"Network_Initialize", "bool Network_Initialize(void)", AsEntry(Network_Initialize), privateAccess},
      {"Network_Terminate", "void Network_Terminate(void)", AsEntry(Network_Terminate), privateAccess},
      {"Network_DetermineMaxSocket", "void Network_DetermineMaxSocket(void)", AsEntry(Network_DetermineMaxSocket),
       privateAccess},
      {"GetHostName", "bool GetHostName(char * hostName, int size)", AsEntry(GetHostName), publicAccess},
      {"GetAddressFromName", "bool GetAddressFromName(const char * hostName, char * inetAddress)",
       AsEntry(GetAddressFromName), publicAccess},
      {"GetNameFromAddress", "bool GetNameFromAddress(const char * inetAddress, char * hostName, int size)",
       AsEntry(GetNameFromAddress), publicAccess},
  };
  for (const Entry & f : functions) ok = PublishFunction(f.name, f.prototype, f.function, module, f.access) && ok;
  return ok;
}

}  // namespace zovra::net
