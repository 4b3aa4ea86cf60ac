/* Serving a socket on its owner's thread under Wine: ProcessTimeOut only once there is
 * something to read.
 *
 * Wine's server (8.0) checks a handle that select lists in both the read and the exception set
 * one entry after the other; a hang-up arriving between the two is recorded for the read entry
 * but not reported, and when the wait's time-out then comes the server stops on a failed
 * assertion (every program of the prefix loses it), or, without a time-out, the wait never ends.
 * ProcessTimeOut lists its handle in both sets, so a poll of the read set alone goes first: once
 * it says yes, ProcessTimeOut's own poll finds the event at once. The network thread and the
 * dispatch pass poll with a wait of zero, which the server answers at once; only sockets served
 * alone (the image queue's sender, the tests and the test tools) are exposed, and they poll here.
 */
#pragma once

#include <winsock2.h>

#include "system/net/socket.h"

/* Waits up to `seconds` for the socket to have something to read (data, its end or a reset) and
   then lets it process that; bytes left over from its last pass are processed at once. True when
   something was processed. */
inline bool ProcessWhenReadable(zovra::com::Instance * socket, double seconds) {
  using zovra::net::Socket;
  if (!Socket::Of(socket)->leftOver) {
    const SOCKET handle = (SOCKET)Socket::Of(socket)->handle;
    if (handle == INVALID_SOCKET || handle == 0) return false;
    fd_set read;
    FD_ZERO(&read);
    FD_SET(handle, &read);
    timeval wait = {(long)seconds, (long)((seconds - (long)seconds) * 1000000)};
    if (select(0, &read, nullptr, nullptr, &wait) <= 0) return false;
  }
  return Socket::ProcessTimeOut(socket, seconds);
}
