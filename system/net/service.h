/* Service: a listening TCP socket.
 *
 * When a peer connects, the service's OnAccept creates a socket and sets that socket's `service`
 * property, which accepts the connection; the accepted sockets are the service's clients, held
 * in its client list with one reference each. A connection that OnAccept leaves unaccepted is
 * accepted and closed at once. A shared service is served by the GUI thread's dispatch pass; one
 * with processAlone set by its owner's calls to Process.
 */
#pragma once

#include "system/net/network.h"

namespace zovra::net {

struct Service : RuntimeClass<Service> {
  static constexpr ClassDeclaration declaration{"zovra::net::Service", "", zovra::com::normalClass,
                                                zovra::com::publicAccess};
  struct Data {
    int32_t port;    /* TCP port to listen on */
    Instance * prev; /* links in the network's services list */
    Instance * next;
    SocketHandle handle; /* the listening socket; INVALID_HANDLE when not started */
    OldList clients;     /* accepted sockets, linked through their own links */
    bool32 accepted;     /* a socket took the pending connection during OnAccept */
    bool32 processAlone; /* processed only by its own Process calls */
  };

  /* Called when a connection is pending. No default body. */
  static inline VirtualMethod<void(Instance *)> OnAccept{"void OnAccept()"};

  static inline PropertyRef<int> port{"port", "int"};
  static inline PropertyRef<Instance *> firstClient{"firstClient", "zovra::net::Socket"};
  static inline PropertyRef<bool32> processAlone{"processAlone", "bool"};

  /* Listens on `port` (backlog 5), bound exclusively (SO_EXCLUSIVEADDRUSE). False when the
     service listens already, when no handle, bind or listen succeeds (another socket holds the
     port), or when the watch sets are full. */
  static bool Start(Instance * self);
  /* Closes every client (each gets OnDisconnect), then the listening handle. Always true. */
  static bool Stop(Instance * self);
  /* For a service processed alone: waits up to 200 ms for a pending connection and runs
     OnAccept for it; true when one was handled. */
  static bool Process(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Service> & c);
};

/* Handles the connection pending on `self` (listening handle readable): OnAccept, then accepts
   and closes the connection when no socket took it. */
void Service_AcceptPending(Instance * self);

/* Registers zovra::net::Service into `module`. */
bool RegisterServiceModule(Module * module);

}  // namespace zovra::net
