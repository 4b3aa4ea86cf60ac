/* One pass of a listener processed alone: every connection in one wait.
 *
 * Serving each client with a wait of its own makes every silent connection cost a wait per pass,
 * so a peer that opens many connections and sends nothing slows every proper association down.
 * Here the listening handle and all clients are polled together (the read set alone: see
 * tests/system/net/servedAlone.h for why a handle is never listed in the exception set with a
 * time-out), and only those with something to read are processed.
 */
#include <winsock2.h>

#include <vector>

#include "dicom/myDicomSocket.h"

namespace zovra::dicom {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::net::Service;
using zovra::net::Socket;

/* The most handles one pass waits for; clients beyond it are still timed out, and served once
   others have gone. */
constexpr u_int LISTENER_WAIT_SIZE = 1024;

/* A read set of any size up to LISTENER_WAIT_SIZE, laid out as Winsock's fd_set. */
struct WaitSet {
  u_int count;
  SOCKET handles[LISTENER_WAIT_SIZE];
};

static bool Has(const WaitSet & set, SOCKET handle) {
  for (u_int i = 0; i < set.count; i++)
    if (set.handles[i] == handle) return true;
  return false;
}

static SOCKET HandleOf(Instance * socket) {
  const zovra::net::SocketHandle h = Socket::Of(socket)->handle;
  return h == 0 || h == zovra::net::INVALID_HANDLE ? INVALID_SOCKET : (SOCKET)h;
}

bool DICOMService::Serve(Instance * self, double seconds) {
  const zovra::net::SocketHandle listening = Service::Of(self)->handle;
  if (listening == 0 || listening == zovra::net::INVALID_HANDLE) return false;
  /* The clients as they are now, each held: a pass may close any of them. */
  std::vector<Instance *> clients;
  for (Instance * c = Service::firstClient.Get(self); c; c = Socket::next.Get(c)) {
    eInstance_IncRef(c);
    clients.push_back(c);
  }
  WaitSet set{};
  WaitSet * wait = &set;
  wait->handles[wait->count++] = (SOCKET)listening;
  bool leftOver = false;
  for (Instance * c : clients) {
    leftOver = leftOver || Socket::Of(c)->leftOver;
    const SOCKET h = HandleOf(c);
    if (h != INVALID_SOCKET && wait->count < LISTENER_WAIT_SIZE) wait->handles[wait->count++] = h;
  }
  /* Bytes left from the last pass are processed without waiting for more. */
  const double limit = leftOver ? 0 : seconds;
  timeval time = {(long)limit, (long)((limit - (double)(long)limit) * 1000000)};
  if (select(0, (fd_set *)wait, nullptr, nullptr, &time) < 0) wait->count = 0;

  bool handled = false;
  if (Has(*wait, (SOCKET)listening)) {
    zovra::net::Service_AcceptPending(self);
    handled = true;
  }
  for (Instance * c : clients) {
    const SOCKET h = HandleOf(c);
    if (Socket::Of(c)->leftOver || (h != INVALID_SOCKET && Has(*wait, h))) handled |= Socket::ProcessTimeOut(c, 0.01);
    eInstance_DecRef(c);
  }
  handled |= CheckTimeOuts(self) > 0;
  return handled;
}

}  // namespace zovra::dicom
