/* Socket: the system's TCP and UDP endpoint.
 *
 * A socket connects by host name or dotted address, sends bytes or framed packets, and receives
 * into a buffer that it offers to its virtual OnReceive until the data is consumed. Shared
 * sockets are watched by the network thread and their callbacks run on the GUI thread's dispatch
 * pass; a socket with processAlone set is processed only by its owner's Process/ProcessTimeOut
 * calls, on the owner's thread. A socket accepted by a listening service is made by setting its
 * `service` property from the service's OnAccept.
 *
 * Connect is synchronous unless the class (or the instance) overrides OnConnect: then a
 * SocketConnectThread resolves and connects, and OnConnect or OnDisconnect reports the outcome
 * from the dispatch. A peer that never answers the connect (its host gone, a firewall dropping
 * the request), or a name server that never answers, fails it after connectTimeOut seconds, or
 * when the system gives up without one. A Connect after a Disconnect does not wait for the last
 * attempt's thread to end.
 *
 * Received bytes are outside data: the receive buffer never grows beyond the socket's
 * receiveLimit, and a packet whose size field is below 4 or beyond that limit ends the
 * connection with `protocolError`. What a connection leaves unread (the head of a packet its end
 * cut, bytes behind the packet whose handler ended it) goes with it, however it ended, and so
 * does what it left waiting to go out: a new connection, made by Connect or by an accept, is read
 * from its peer's first byte, and its peer gets only what is sent on it.
 *
 * A connected handle is non-blocking, so that a peer that stops reading holds up nobody. A shared
 * socket's Send never waits: what the system does not take at once waits in the socket's output
 * queue (at most sendLimit bytes; a Send that would pass it fails), and the dispatch pass writes
 * it whenever the handle is writable. A socket processed alone waits in Send itself, in slices,
 * and gives up when nothing went out for sendTimeOut seconds or when another thread shut it down
 * (Socket_ShutDown). sendTimeOut also judges a shared socket's queue: Socket_OutputOverdue.
 *
 * References: a socket in connectSockets, in `sockets` or in a service's client list holds one
 * reference for that list; a running connect thread holds one on its socket.
 */
#pragma once

#include "system/net/network.h"

namespace zovra::net {

enum class SocketType : int32_t { tcp = 0, udp = 1 };

/* Why a connection ended. A socket's code is also -1 while a connection runs and 0 when it was
   closed or never connected. */
enum DisconnectCode : int32_t {
  remoteLost = 1,    /* the receive call failed, or the handle reported an error */
  remoteClosed = 2,  /* the peer closed the connection */
  resolveFailed = 3, /* the host name did not resolve */
  connectFailed = 4, /* the TCP connection or OnEstablishConnection failed */
  protocolError = 5, /* the peer sent what the framing refuses, or more than the buffer holds */
};

/* The largest receive buffer a new socket may grow to (its receiveLimit property). */
constexpr uint DEFAULT_RECEIVE_LIMIT = 64u << 20;
/* The most bytes a new shared socket keeps waiting to go out (its sendLimit property). */
constexpr uint DEFAULT_SEND_LIMIT = 64u << 20;

/* The run-time enumerations. ORDER SocketType, DisconnectCode. */
struct SocketTypeClass : RuntimeClass<SocketTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::net::SocketType", "", zovra::com::enumClass,
                                                zovra::com::publicAccess};
  static constexpr zovra::com::EnumEntry values[] = {{"tcp", 0}, {"udp", 1}};
};
struct DisconnectCodeClass : RuntimeClass<DisconnectCodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::net::DisconnectCode", "", zovra::com::enumClass,
                                                zovra::com::publicAccess};
  static constexpr zovra::com::EnumEntry values[] = {{"remoteLost", remoteLost},
                                                     {"remoteClosed", remoteClosed},
                                                     {"resolveFailed", resolveFailed},
                                                     {"connectFailed", connectFailed},
                                                     {"protocolError", protocolError}};
};

/* A framed packet: a plain block starting with its total size (size field included), sent
   little-endian. Packet types add their data after it. */
struct Packet : RuntimeClass<Packet> {
  static constexpr ClassDeclaration declaration{"zovra::net::Packet", "", zovra::com::noHeadClass,
                                                zovra::com::publicAccess};
  struct Data {
    uint32 size;
  };
  static void Describe(ClassBuilder<Packet> & c);
};

/* An IPv4 socket address (sockaddr_in): family, port and address in network order, padding. */
struct PeerAddress {
  alignas(4) byte bytes[16];
};

struct Socket : RuntimeClass<Socket> {
  static constexpr ClassDeclaration declaration{"zovra::net::Socket", "", zovra::com::normalClass,
                                                zovra::com::publicAccess};
  struct Data {
    Instance * service;   /* the service that accepted this socket; null otherwise */
    bool32 leftOver;      /* the last pass left bytes to offer again without new data */
    char inetAddress[20]; /* the peer's IPv4 address, dotted */
    int32_t inetPort;     /* the peer's port, host order */
    Instance * prev;      /* links in the network list or service client list holding it */
    Instance * next;
    SocketHandle handle;      /* INVALID_HANDLE after closing; 0 when it never had one */
    char * address;           /* private copy of the address given to Connect */
    Instance * connectThread; /* the running or finished, not yet dispatched, attempt */
    int32_t disconnectCode;   /* a DisconnectCode, -1 while connected, 0 closed */
    bool32 destroyed;         /* Disconnect was called; a running attempt gives up */
    int32_t connectState;     /* 0 none, -2 connecting, 1 connected, -1 attempt failed */
    bool32 disconnected;      /* no connection is owed its OnDisconnect */
    byte * receiveBuffer;     /* received bytes not consumed yet */
    uint receivedBytes;       /* bytes held in receiveBuffer */
    uint receiveBufferSize;   /* allocated size of receiveBuffer */
    int32_t type;             /* SocketType */
    bool32 processAlone;      /* processed only by its own Process/ProcessTimeOut */
    PeerAddress peer;         /* host connected to, peer accepted from, last datagram's sender */
    void * mutex;             /* Mutex held while received data is processed */
    uint receiveLimit;        /* the most receiveBuffer may hold; beyond it the peer is cut off */
    OldList * list;           /* the list holding the socket and its reference for it; null: none */
    double sendTimeOut;       /* seconds a send may go without progress; 0: no limit */
    uint sendLimit;           /* the most outputQueue may hold */
    byte * outputQueue;       /* a shared socket's bytes that the system did not take yet */
    uint queuedBytes;         /* bytes held in outputQueue */
    uint outputQueueSize;     /* allocated size of outputQueue */
    double stalledSince;      /* GetTimeMonotonic of the queue's last progress, or of its start; 0: empty */
    double connectTimeOut;    /* seconds an attempt may take, resolution and connect; 0: the system's */
    bool32 inPass;            /* its receive pass runs: a loop nested in a handler may not start another */
  };

  /* Virtual operations, in slot order. */
  static inline VirtualMethod<void(Instance *)> OnConnect{"void OnConnect(void)"};
  static inline VirtualMethod<uint(Instance *, const byte *, uint)> OnReceive{
      "uint OnReceive(const byte * buffer, unsigned int count)"};
  static inline VirtualMethod<void(Instance *, int)> OnDisconnect{"void OnDisconnect(int code)"};
  static inline VirtualMethod<void(Instance *, void *)> OnReceivePacket{
      "void OnReceivePacket(zovra::net::Packet packet)"};
  static inline VirtualMethod<int(Instance *, byte *, int, uint)> ReceiveData{
      "int ReceiveData(byte * buffer, int count, unsigned int flags)"};
  static inline VirtualMethod<int(Instance *, byte *, int, uint)> SendData{
      "int SendData(byte * buffer, int count, unsigned int flags)"};
  static inline VirtualMethod<bool(Instance *, int)> OnEstablishConnection{"bool OnEstablishConnection(int s)"};

  static inline PropertyRef<Instance *> service{"service", "zovra::net::Service"};
  static inline PropertyRef<const char *> inetAddress{"inetAddress", "char *"};
  static inline PropertyRef<int> inetPort{"inetPort", "int"};
  static inline PropertyRef<Instance *> next{"next", "zovra::net::Socket"};
  static inline PropertyRef<bool32> connected{"connected", "bool"};
  static inline PropertyRef<bool32> processAlone{"processAlone", "bool"};
  static inline PropertyRef<uint> receiveLimit{"receiveLimit", "uint"};
  static inline PropertyRef<double> sendTimeOut{"sendTimeOut", "double"};
  static inline PropertyRef<uint> sendLimit{"sendLimit", "uint"};
  static inline PropertyRef<uint> queuedBytes{"queuedBytes", "uint"};
  static inline PropertyRef<double> connectTimeOut{"connectTimeOut", "double"};

  /* Connects over TCP (synchronously unless OnConnect is overridden). False when no handle can be
     made, the watch sets are full, the socket is connecting or connected already, or (when
     synchronous) the name does not resolve or the connection fails. */
  static bool Connect(Instance * self, const char * address, int port);
  /* The same for a UDP socket sending to `sendAddress`. */
  static bool DatagramConnect(Instance * self, const char * sendAddress, int port);
  /* Binds a UDP socket to `port` on any local address and watches it. */
  static bool DatagramHost(Instance * self, int port);
  /* Ends the connection from this side: OnDisconnect(code) when one is owed, the handle shut
     down and no longer watched. Nothing the connection left unread is offered after it: a pass
     under way drops it, and the next connection starts without it. It never waits for a pass,
     so that another thread may call it to end a Send that waits. */
  static void Disconnect(Instance * self, DisconnectCode code);
  /* ProcessTimeOut(0): waits without limit for activity. */
  static bool Process(Instance * self);
  /* Processes this socket's input on the calling thread, waiting at most `timeOut` seconds
     (0: without limit); true when anything was processed. */
  static bool ProcessTimeOut(Instance * self, double timeOut);
  /* Sends all `size` bytes, or answers false. A shared socket queues what the system does not
     take at once (false when the queue would pass sendLimit); one processed alone waits for
     room, at most sendTimeOut seconds without progress, and answers false once Disconnect was
     called. After a false the stream may hold part of the buffer: the connection is good only
     for closing. */
  static bool Send(Instance * self, const void * buffer, int size);
  static bool SendPacket(Instance * self, void * packet);
  static bool SendString(Instance * self, const char * string);
  /* Formats at most 1024 characters (longer output is cut) and sends them. */
  static bool Sendf(Instance * self, const char * format, ...);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Socket> & c);
};

/* The connect thread of one asynchronous (or, run inline, synchronous) connection attempt. */
struct SocketConnectThread : RuntimeClass<SocketConnectThread> {
  static constexpr ClassDeclaration declaration{"Socket_zc}zovra::net::SocketConnectThread", "zovra::sys::Thread",
                                                zovra::com::normalClass, zovra::com::privateAccess};
  struct Data {
    Instance * socket;   /* the socket whose attempt this is */
    char * address;      /* private copy of the address to resolve */
    SocketHandle handle; /* the handle being connected */
    void * networkMutex; /* the network mutex of the layer the attempt started in */
    bool32 ownsSocket;   /* running on a thread of its own: holds a reference on the socket */
    bool32 abandoned;    /* the layer shut down without it: it owns its handle, touches nothing */
    bool32 superseded;   /* a newer attempt took the socket while this one ran: its handle is its
                            own to close */
    bool32 finished;     /* its last look at the socket is over: it touches neither again */
    Instance * prev;     /* links in the list of running connect threads */
    Instance * next;
  };
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SocketConnectThread> & c);
};

/* Runs the attempt of `thread` on the calling thread (the connect thread's Main). */
zovra::com::uint SocketConnectThread_Run(Instance * thread);
/* Starts the attempt on a thread of its own, which holds a reference on the socket while it
   runs. The caller holds the network mutex. */
void SocketConnectThread_Start(Instance * thread);
/* Network_Terminate's use: waits a bounded time for every running connect thread to end. True
   when all did; otherwise each one left is abandoned (it keeps its handle, which it closes itself,
   and its socket reference, and touches nothing shared when its system call returns) and the
   answer is false. The caller holds `processMutex`, not `mutex`. */
bool SocketConnectThread_WaitAll();

/* One receive pass after a select (the three result sets); true when anything was processed. */
bool Socket_ProcessEvents(Instance * self, const SocketSet * rs, const SocketSet * ws, const SocketSet * es);
/* Leaves the list holding the socket, delivers OnDisconnect when owed, closes the handle and
   stops watching it. `takeMutex`: whether to take the network mutex (false when held). */
void Socket_Close(Instance * self, bool takeMutex);
/* Writes what a shared socket's output queue holds, as far as the system takes it; the handle
   leaves the write set once the queue is empty. A failed write ends the connection (remoteLost)
   at the socket's next receive pass. Called with the socket's mutex available. */
void Socket_FlushOutput(Instance * self);
/* Whether the socket's output queue has made no progress for its sendTimeOut (never when the
   time-out is 0 or nothing waits). */
bool Socket_OutputOverdue(Instance * self);
/* Stops the traffic of a socket processed alone from another thread, and leaves the end to the
   thread that serves it: the handle is shut down, a Send that waits for room and a connect
   attempt give up as after Disconnect, and received bytes are offered no more; but the
   connection stands, and its end (OnDisconnect, what the connection leaves) comes on the serving
   thread, at its next pass that reads the end or at its own Disconnect. */
void Socket_ShutDown(Instance * self);
/* Whether Socket_ShutDown or Disconnect was called since the connection started. */
bool Socket_ShutDownCalled(Instance * self);
/* The default OnReceive: packet framing. */
uint Socket_OnReceive(Instance * self, const byte * buffer, uint count);

/* Moves a socket whose attempt succeeded from the write set to the read and exception sets.
   The caller holds the network mutex. */
void Socket_WatchConnected(Instance * self);

/* Registers SocketType, DisconnectCode, Packet, SocketConnectThread and Socket into `module`. */
bool RegisterSocketModule(Module * module);

}  // namespace zovra::net
