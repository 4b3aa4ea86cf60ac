/* Service: starting and stopping a listening socket, and accepting what is pending on it.
 *
 * A started service is in the network's services list (which takes no reference); a shared one
 * also has its listening handle in the read and exception sets, so that the dispatch pass runs
 * OnAccept on the GUI thread. One processed alone is polled by its own Process calls only.
 */
#include "system/net/service.h"

#include <winsock2.h>

#include <cstddef>

#include "object/registry/registry.h"
#include "system/net/socket.h"

namespace zovra::net {

using zovra::com::eInstance_DecRef;

static bool Listening(const Service::Data * v) { return v->handle != INVALID_HANDLE && v->handle != 0; }

bool Service::Construct(Instance * self) {
  Of(self)->handle = INVALID_HANDLE;
  Network_Initialize();
  return true;
}

void Service::Destruct(Instance * self) { Stop(self); }

bool Service::Start(Instance * self) {
  if (!self) return false;
  Data * v = Of(self);
  /* A second listening socket would link the service into the network list twice. */
  if (Listening(v)) return false;
  SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == INVALID_SOCKET) return false;
  /* The port is ours alone: no other socket, of this process or another, may bind it too and
     take connections meant for this service (SO_REUSEADDR would let one). */
  BOOL exclusive = TRUE;
  setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, (const char *)&exclusive, sizeof exclusive);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons((u_short)v->port);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(handle, (sockaddr *)&local, sizeof local) != 0 || listen(handle, 5) != 0) {
    closesocket(handle);
    return false;
  }
  Network_Lock();
  if (!v->processAlone && !Network_CanWatch()) {
    Network_Unlock();
    closesocket(handle);
    return false;
  }
  if (network.services.offset == 0) network.services.offset = Service::_class->offset + offsetof(Service::Data, prev);
  network.services.Add(self);
  v->handle = handle;
  v->clients.Clear();
  v->clients.offset = Socket::_class->offset + offsetof(Socket::Data, prev);
  if (!v->processAlone) {
    SocketSet_Add(network.readSet, handle);
    SocketSet_Add(network.exceptSet, handle);
    Network_RaiseMaxSocket(handle);
  }
  Network_Unlock();
  return true;
}

bool Service::Stop(Instance * self) {
  if (!self) return false;
  Data * v = Of(self);
  Network_Lock();
  while (Instance * client = (Instance *)v->clients.first) {
    Socket_Close(client, false);
    if (v->clients.first == client) v->clients.Remove(client);
    Socket::Of(client)->list = nullptr;
    eInstance_DecRef(client);
  }
  SocketHandle handle = v->handle;
  if (Listening(v)) {
    v->handle = INVALID_HANDLE;
    network.services.Remove(self);
    SocketSet_Remove(network.readSet, handle);
    SocketSet_Remove(network.exceptSet, handle);
  }
  Network_Unlock();
  if (handle != INVALID_HANDLE && handle != 0) closesocket((SOCKET)handle);
  Network_DetermineMaxSocket();
  return true;
}

void Service_AcceptPending(Instance * self) {
  Service::Data * v = Service::Of(self);
  v->accepted = 0;
  Service::OnAccept(self);
  if (v->accepted || !Listening(v)) return;
  SOCKET handle = accept((SOCKET)v->handle, nullptr, nullptr);
  if (handle != INVALID_SOCKET) closesocket(handle);
}

bool Service::Process(Instance * self) {
  if (!self || !Listening(Of(self))) return false;
  SocketHandle handle = Of(self)->handle;
  SocketSet rs = {}, es = {};
  SocketSet_Add(rs, handle);
  SocketSet_Add(es, handle);
  timeval wait = {0, 200000};
  if (select(0, (fd_set *)&rs, nullptr, (fd_set *)&es, &wait) <= 0 || !SocketSet_Has(rs, handle)) return false;
  Service_AcceptPending(self);
  return true;
}

static Instance * Service_GetFirstClient(Instance * self) { return (Instance *)Service::Of(self)->clients.first; }
static bool32 Service_GetProcessAlone(Instance * self) { return Service::Of(self)->processAlone; }

/* Moves a listening handle into or out of the watch sets: only shared services are watched. */
static void Service_SetProcessAlone(Instance * self, bool32 value) {
  Service::Data * v = Service::Of(self);
  Network_Lock();
  bool changed = (bool)v->processAlone != (bool)value;
  v->processAlone = value ? 1 : 0;
  if (changed && Listening(v)) {
    if (value) {
      SocketSet_Remove(network.readSet, v->handle);
      SocketSet_Remove(network.exceptSet, v->handle);
      if ((int64)v->handle == network.ns - 1) Network_DetermineMaxSocket();
    } else {
      SocketSet_Add(network.readSet, v->handle);
      SocketSet_Add(network.exceptSet, v->handle);
      Network_RaiseMaxSocket(v->handle);
    }
  }
  Network_Unlock();
}

void Service::Describe(ClassBuilder<Service> & c) {
  using zovra::com::privateAccess;
  c.Member("port", "int", &Data::port, privateAccess);
  c.Member("prev", "zovra::net::Service", &Data::prev, privateAccess);
  c.Member("next", "zovra::net::Service", &Data::next, privateAccess);
  c.Member("handle", "uintptr", &Data::handle, privateAccess);
  c.Member("clients", "OldList", &Data::clients, privateAccess);
  c.Member("accepted", "bool", &Data::accepted, privateAccess);
  c.Member("processAlone", "bool", &Data::processAlone, privateAccess);
  c.Virtual(OnAccept);
  c.Method("bool Start()", Start);
  c.Method("bool Stop(void)", Stop);
  c.Method("bool Process()", Process);
  c.Property<&Data::port>(port);
  c.Property<nullptr, Service_GetFirstClient>(firstClient);
  c.Property<Service_SetProcessAlone, Service_GetProcessAlone>(processAlone);
}

bool RegisterServiceModule(Module * module) { return zovra::com::RegisterRuntimeClass<Service>(module) != nullptr; }

}  // namespace zovra::net
