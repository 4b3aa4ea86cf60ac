/* The network state shared by every socket and service, and the network thread.
 *
 * All sockets and listening services of the process share one NetworkData record: the lists of
 * connected sockets, started services and sockets whose connection attempt runs on a thread of
 * its own, the three watch sets, and the locks and semaphores of the hand-shake with the GUI
 * thread. The network thread polls the watch sets; when something is ready it wakes the GUI
 * thread and waits until the GUI thread's dispatch pass (GuiApplication::ProcessNetworkEvents)
 * has run, so that callbacks of shared sockets run on the GUI thread. It never reads data and
 * never calls a callback itself.
 *
 * Only handles served that way are in the watch sets: a socket or service that processes itself
 * (processAlone) is polled by its owner alone, so data waiting on it cannot make the network
 * thread report activity that nobody dispatches. A set holds at most 64 handles; a registration
 * that would need a 65th is refused by the caller (Network_CanWatch).
 *
 * Locks: `processMutex` (held by the GUI thread for a whole dispatch pass) is always taken before
 * `mutex` (the lists, the sets, `ns`, the event flags and every socket's connection state); a
 * socket's own mutex is taken with `mutex` released. Both are recursive.
 */
#pragma once

#include <cstdint>

#include "object/form/runtime.h"

namespace zovra::net {

/* The most handles one watch set holds (Winsock's FD_SETSIZE). */
constexpr int SOCKET_SET_SIZE = 64;

/* A platform socket handle (a SOCKET); INVALID_HANDLE after it was closed. */
using SocketHandle = uintptr;
constexpr SocketHandle INVALID_HANDLE = ~(SocketHandle)0;

/* Laid out as Winsock's fd_set (network.cpp checks it): a count, then the handles in order. */
struct SocketSet {
  uint32 count;
  SocketHandle handles[SOCKET_SET_SIZE];
};

/* Appends `handle` when the set has room; false (nothing added) when it holds 64 already. */
bool SocketSet_Add(SocketSet & set, SocketHandle handle);
/* Takes out the first place holding `handle`, later entries moving down; absent: unchanged. */
void SocketSet_Remove(SocketSet & set, SocketHandle handle);
/* Whether `handle` is in the set (as select leaves it). */
bool SocketSet_Has(const SocketSet & set, SocketHandle handle);

struct NetworkData : RuntimeClass<NetworkData> {
  static constexpr ClassDeclaration declaration{"zovra::net::NetworkData", "", zovra::com::structClass,
                                                zovra::com::privateAccess};
  struct Data {
    OldList sockets;        /* connected sockets that connected themselves, datagram sockets */
    OldList services;       /* started services */
    OldList connectSockets; /* sockets whose attempt runs on a connect thread, until dispatched */
    SocketSet readSet;      /* handles watched for data and accepts */
    SocketSet writeSet;     /* handles of sockets still connecting, and of shared ones with output waiting */
    SocketSet exceptSet;    /* handles watched for errors */
    SocketSet selectRS;     /* the network thread's working copies of the three sets */
    SocketSet selectWS;
    SocketSet selectES;
    int32_t ns; /* one more than the highest watched handle; 0 when none is watched */
    Instance * networkThread;
    void * socketsSemaphore; /* Semaphore: wakes the network thread when ns grows */
    void * selectSemaphore;  /* Semaphore: the dispatch pass lets the network thread poll again */
    bool32 networkEvent;     /* the network thread saw activity and waits for a dispatch pass */
    bool32 connectEvent;     /* a connect thread finished; the dispatch takes its socket over */
    bool32 networkInitialized;
    bool32 networkTerminated; /* shutting down: the network thread leaves its loop */
    uint errorLevel;          /* 2 once up; informational */
    uint lastErrorCode;       /* informational, 0 */
    bool32 leftOverBytes;     /* a shared socket holds bytes to offer again without new data */
    void * processMutex;      /* Mutex held by the GUI thread for a whole dispatch pass */
    void * mutex;             /* Mutex guarding lists, sets, ns, flags, connection states */
    int64 mainThreadID;       /* the thread that brought the layer up */
    OldList mtSemaphores;     /* WaitNetworkEvent waiters of other threads (NetworkWaiter) */
  };
  static void Describe(ClassBuilder<NetworkData> & c);
};

/* An entry of mtSemaphores: a thread blocked in WaitNetworkEvent and what it waits on. */
struct NetworkWaiter {
  NetworkWaiter * prev;
  NetworkWaiter * next;
  void * semaphore;
};

/* The one network state. */
extern NetworkData::Data network;

/* The thread that polls the watch sets. */
struct NetworkThread : RuntimeClass<NetworkThread> {
  static constexpr ClassDeclaration declaration{"network_zc}zovra::net::NetworkThread", "zovra::sys::Thread",
                                                zovra::com::normalClass, zovra::com::privateAccess};
  struct Data {};
  static void Describe(ClassBuilder<NetworkThread> & c);
};

/* Brings the layer up once (Winsock, lists, sets, locks, semaphores, the network thread); later
   calls answer true at once. The calling thread becomes mainThreadID. */
bool Network_Initialize();
/* Shuts the layer down: no dispatch runs meanwhile; connect threads get a bounded time to end
   (one still resolving a name after it is abandoned: it closes its own handle when it returns and
   touches nothing else); the network thread ends; every socket and service still registered is
   closed or stopped; locks and semaphores are destroyed. Nothing when the layer is down. */
void Network_Terminate();
/* Recomputes ns from every watched socket and service, under `mutex`. */
void Network_DetermineMaxSocket();

/* Whether one more handle fits in the watch sets (a handle is in the read or the write set). */
bool Network_CanWatch();
/* Raises ns to handle + 1 when handle is at or above it, waking the network thread. The caller
   holds `mutex`. */
void Network_RaiseMaxSocket(SocketHandle handle);
/* Takes and releases `mutex` (nothing when the layer is down). */
void Network_Lock();
void Network_Unlock();

/* Resolves `hostName` (a name or a dotted address) to its first IPv4 address, 4 bytes in network
   order. Reentrant: connect threads resolve concurrently. */
bool ResolveInetAddress(const char * hostName, void * address);
/* What connect attempts resolve names with: ResolveInetAddress unless replaced. */
using Resolver = bool (*)(const char * hostName, void * address);
/* Replaces the resolver of connect attempts (null: ResolveInetAddress again) and answers the one
   it replaces; tests play a name server with it. */
Resolver SetConnectResolver(Resolver resolver);
/* The resolver connect attempts use now. */
Resolver ConnectResolver();
/* The dotted form of a 4-byte IPv4 address (network order), into at least 16 bytes. */
void FormatInetAddress(const void * address, char * text);

/* The local host name, at most `size` bytes with its terminator. */
bool GetHostName(char * hostName, int size);
/* The first IPv4 address of `hostName` in dotted form, into at least 16 bytes; false and
   `inetAddress` unchanged when the name does not resolve. Reentrant. */
bool GetAddressFromName(const char * hostName, char * inetAddress);
/* The host name of a dotted IPv4 address into `hostName` (size bytes with the terminator); false
   when nothing is found. */
bool GetNameFromAddress(const char * inetAddress, char * hostName, int size);

/* Registers NetworkData, NetworkThread and the host-name and layer functions into `module`. */
bool RegisterNetworkModule(Module * module);

}  // namespace zovra::net
