/* What the HTTP client's two halves share: the connection list and its lock, the host-name
 * cache, and the receive side of a connection (header parser and body reader). Internal to
 * system/net/.
 */
#pragma once

#include "system/net/httpFile.h"

namespace zovra::net::http {

/* The connections mutex: guards the list and the pairing of files with connections. Recursive. */
void LockConnections();
void UnlockConnections();

/* An idle, connected connection to host:port, now used by `file`, with one reference for it; null
   when none. Called with the connections mutex held; releases it while it lets each candidate
   take in what arrived meanwhile (a close, typically). */
Instance * TakeIdleConnection(Instance * file, const char * host, int port);
/* A new connection to host:port, used by `file`, with one reference for it and one for the list;
   null when the name does not resolve or the connection fails. Called without the mutex. */
Instance * NewConnection(Instance * file, const char * host, int port);
/* Whether the connection is up. */
bool IsConnected(Instance * connection);

/* The header lines the parser takes at most; a longer line ends the connection. */
constexpr uint MAX_HEADER_LINE = 8192;

}  // namespace zovra::net::http
