/* The network dispatch pass: callbacks of shared sockets and services, run on the GUI thread.
 *
 * The network thread only notices activity; a pass polls the watch sets again itself, runs a
 * receive pass for every shared socket and client, OnAccept for every shared service with a
 * pending connection, and takes over the sockets whose connect thread has finished (OnConnect or
 * OnDisconnect). At its end it lets the network thread poll again and wakes the other threads
 * that wait for a dispatch.
 *
 * Callbacks may connect, disconnect or release any socket, including the ones the pass has yet to
 * visit, so each walk works on a snapshot of its list with a reference held on every entry.
 */
#include <winsock2.h>

#include "gui/core/guiApplication.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "system/mutex.h"
#include "system/net/service.h"
#include "system/net/socket.h"
#include "system/semaphore.h"
#include "system/thread.h"

namespace zovra::gui {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::net::network;
using zovra::net::Service;
using zovra::net::Socket;
using zovra::net::SocketConnectThread;
using zovra::net::SocketSet;
using zovra::net::SocketSet_Has;
using zovra::sys::Mutex;
using zovra::sys::Semaphore;
using zovra::sys::Thread;

namespace {

/* The entries of a list at one moment, each with a reference held until the snapshot goes. */
class Snapshot {
 public:
  Snapshot(const zovra::sys::OldList & list, bool (*wanted)(Instance *)) {
    items = static_cast<Instance **>(eSystem_New(sizeof(Instance *) * (list.count + 1)));
    if (!items) return;
    for (void * i = list.first; i && count < list.count;
         i = reinterpret_cast<zovra::sys::ListLinks *>(static_cast<char *>(i) + list.offset)->next) {
      Instance * item = static_cast<Instance *>(i);
      if (!wanted(item)) continue;
      eInstance_IncRef(item);
      items[count++] = item;
    }
  }
  ~Snapshot() {
    for (int i = 0; i < count; i++) eInstance_DecRef(items[i]);
    eSystem_Delete(items);
  }
  Snapshot(const Snapshot &) = delete;
  Snapshot & operator=(const Snapshot &) = delete;

  Instance ** items = nullptr;
  int count = 0;
};

bool SharedSocket(Instance * s) { return !Socket::Of(s)->processAlone; }
bool SharedService(Instance * v) { return !Service::Of(v)->processAlone; }

/* Receive passes for the shared sockets of `list`, the network mutex released around each. */
bool ReceivePasses(const zovra::sys::OldList & list, const SocketSet & rs, const SocketSet & ws, const SocketSet & es) {
  bool processed = false;
  Snapshot sockets(list, SharedSocket);
  for (int i = 0; i < sockets.count; i++) {
    zovra::net::Network_Unlock();
    processed |= zovra::net::Socket_ProcessEvents(sockets.items[i], &rs, &ws, &es);
    zovra::net::Network_Lock();
  }
  return processed;
}

/* Lets connect threads whose handle became writable finish, so that their sockets are taken
   over in this pass. */
void WaitForConnectThreads(const SocketSet & ws) {
  Snapshot sockets(network.connectSockets, [](Instance * s) {
    return !Socket::Of(s)->processAlone && Socket::Of(s)->connectThread != nullptr;
  });
  for (int i = 0; i < sockets.count; i++) {
    Socket::Data * s = Socket::Of(sockets.items[i]);
    if (!s->connectThread || !SocketSet_Has(ws, s->handle)) continue;
    Instance * thread = s->connectThread;
    eInstance_IncRef(thread);
    zovra::net::Network_Unlock();
    Thread::Wait(thread);
    zovra::net::Network_Lock();
    eInstance_DecRef(thread);
  }
}

/* Takes over every socket whose connect thread has finished; true when there was one. */
bool TakeOverConnections() {
  bool processed = false;
  for (;;) {
    Instance * self = nullptr;
    for (Instance * s = (Instance *)network.connectSockets.first; s && !self; s = Socket::Of(s)->next)
      if (Socket::Of(s)->connectState == -1 || Socket::Of(s)->connectState == 1) self = s;
    if (!self) break;
    processed = true;
    Socket::Data * s = Socket::Of(self);
    network.connectSockets.Remove(self);
    s->list = nullptr;
    if (s->connectThread) eInstance_DecRef(s->connectThread);
    s->connectThread = nullptr;
    if (s->connectState == -1) {
      zovra::net::SocketHandle handle = s->handle;
      zovra::net::Socket_Close(self, false);
      if ((int64)handle == network.ns - 1) zovra::net::Network_DetermineMaxSocket();
      eInstance_DecRef(self); /* the reference connectSockets held */
      continue;
    }
    zovra::net::Socket_WatchConnected(self);
    zovra::net::Network_Unlock();
    Socket::OnConnect(self);
    zovra::net::Network_Lock();
    /* The reference connectSockets held moves to `sockets`, unless OnConnect ended the
       connection (or started another one, which holds its own). */
    if (s->connectState == 1 && !s->list) {
      network.sockets.Add(self);
      s->list = &network.sockets;
    } else {
      eInstance_DecRef(self);
    }
  }
  network.connectEvent = 0;
  return processed;
}

}  // namespace

bool GuiApplication::ProcessNetworkEvents(Instance *) {
  if (!network.networkInitialized) return false;
  Mutex::Wait(network.processMutex);
  zovra::net::Network_Lock();
  SocketSet rs = network.readSet, ws = network.writeSet, es = network.exceptSet;
  int ready = 0;
  if (network.ns != 0 && (rs.count || ws.count || es.count)) {
    timeval now = {0, 0};
    ready = select(network.ns, (fd_set *)&rs, (fd_set *)&ws, (fd_set *)&es, &now);
  }
  /* A failed poll leaves the sets unreliable: nothing in them is read. */
  if (ready < 0) rs = ws = es = SocketSet{};
  bool processed = false;
  if (ready != 0 || network.leftOverBytes) {
    network.leftOverBytes = 0;
    WaitForConnectThreads(ws);
    processed |= ReceivePasses(network.sockets, rs, ws, es);
    Snapshot services(network.services, SharedService);
    for (int i = 0; i < services.count; i++) {
      Instance * service = services.items[i];
      Service::Data * v = Service::Of(service);
      if (v->handle != zovra::net::INVALID_HANDLE && SocketSet_Has(rs, v->handle)) {
        zovra::net::Service_AcceptPending(service);
        processed = true;
      }
      processed |= ReceivePasses(v->clients, rs, ws, es);
    }
  }
  if (network.connectEvent) processed |= TakeOverConnections();
  if (network.networkEvent) {
    network.networkEvent = 0;
    Semaphore::Release(network.selectSemaphore);
  }
  if (processed)
    for (auto * w = (zovra::net::NetworkWaiter *)network.mtSemaphores.first; w; w = w->next)
      Semaphore::Release(w->semaphore);
  zovra::net::Network_Unlock();
  Mutex::Release(network.processMutex);
  return processed;
}

void GuiApplication::WaitNetworkEvent(Instance * self) {
  if (!network.networkInitialized) return;
  if (zovra::sys::GetCurrentThreadID() == network.mainThreadID) {
    WaitEvent(self);
    return;
  }
  auto * waiter = static_cast<zovra::net::NetworkWaiter *>(eSystem_New0(sizeof(zovra::net::NetworkWaiter)));
  void * semaphore = Semaphore::New();
  if (!waiter || !semaphore) {
    eSystem_Delete(waiter);
    Semaphore::DeleteBlock(semaphore);
    return;
  }
  waiter->semaphore = semaphore;
  zovra::net::Network_Lock();
  network.mtSemaphores.Add(waiter);
  zovra::net::Network_Unlock();
  ResumeNetworkEvents(self);
  Semaphore::Wait(semaphore);
  PauseNetworkEvents(self);
  zovra::net::Network_Lock();
  network.mtSemaphores.Remove(waiter);
  zovra::net::Network_Unlock();
  eSystem_Delete(waiter);
  Semaphore::DeleteBlock(semaphore);
}

}  // namespace zovra::gui
