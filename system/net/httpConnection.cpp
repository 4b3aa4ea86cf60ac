/* HTTPConnection: the kept-alive connections, the host-name cache, and the receive side of a
 * connection (the response header parser and the body reader).
 *
 * A connection's OnReceive hands its bytes to the file using it: to the header parser until the
 * headers are done, to the body reader once a body is being read; an idle connection's stray
 * bytes are discarded. The callbacks never take the connections mutex: they run inside the
 * socket's processing, and only touch the file that is processing the connection. A connection
 * that closes leaves the list lazily, the next time the list is walked under the mutex.
 */
#include <cctype>
#include <cstring>

#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/fileOpen.h"
#include "system/mutex.h"
#include "system/net/httpInternal.h"

namespace zovra::net {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::sys::Mutex;
using zovra::sys::OldLink;

namespace {

/* One cached host name. */
struct ServerNode {
  ServerNode * prev;
  ServerNode * next;
  char * name;      /* the host name, owned; the list's sort key */
  char address[24]; /* dotted IPv4 address */
  bool32 resolved;  /* the name resolved */
};

/* The module instances. */
struct HTTPState {
  OldList connections; /* OldLinks to HTTPConnections, each holding a reference */
  void * mutex;        /* the connections mutex */
  OldList names;       /* ServerNodes, by name */
  void * namesMutex;   /* guards names */
  int made;            /* connections made */
};
HTTPState state;

}  // namespace

namespace http {

void LockConnections() { Mutex::Wait(state.mutex); }
void UnlockConnections() { Mutex::Release(state.mutex); }

bool IsConnected(Instance * connection) {
  return connection && Socket::Of(connection)->disconnectCode == -1 && !Socket::Of(connection)->disconnected;
}

/* Drops the list's entries of connections that have closed. Called under the mutex. */
static void DropClosed() {
  OldLink * link = static_cast<OldLink *>(state.connections.first);
  while (link) {
    OldLink * next = link->next;
    Instance * c = static_cast<Instance *>(link->data);
    if (!IsConnected(c) && !HTTPConnection::Of(c)->file) {
      state.connections.Delete(link);
      eInstance_DecRef(c);
    }
    link = next;
  }
}

Instance * TakeIdleConnection(Instance * file, const char * host, int port) {
  for (;;) {
    DropClosed();
    Instance * candidate = nullptr;
    for (OldLink * link = static_cast<OldLink *>(state.connections.first); link; link = link->next) {
      Instance * c = static_cast<Instance *>(link->data);
      HTTPConnection::Data * d = HTTPConnection::Of(c);
      if (!d->file && d->port == port && d->server && !strcasecmp(d->server, host) && IsConnected(c)) {
        candidate = c;
        break;
      }
    }
    if (!candidate) return nullptr;
    eInstance_IncRef(candidate);
    UnlockConnections();
    Socket::ProcessTimeOut(candidate, 0.000001);
    LockConnections();
    if (IsConnected(candidate) && !HTTPConnection::Of(candidate)->file) {
      HTTPConnection::Of(candidate)->file = file;
      return candidate;
    }
    eInstance_DecRef(candidate);
  }
}

/* The cached address of `host`, resolved on first use; false when it does not resolve. */
static bool LookUp(const char * host, char * address) {
  Mutex::Wait(state.namesMutex);
  ServerNode * node = static_cast<ServerNode *>(state.names.FindName(host, false));
  if (!node) {
    node = static_cast<ServerNode *>(eSystem_New0(sizeof(ServerNode)));
    if (node) {
      node->name = zovra::sys::CopyString(host);
      node->resolved = GetAddressFromName(host, node->address);
      if (node->name)
        state.names.AddName(node);
      else
        eSystem_Delete(node);
    }
  }
  bool resolved = node && node->resolved;
  if (resolved) strcpy(address, node->address);
  Mutex::Release(state.namesMutex);
  return resolved;
}

Instance * NewConnection(Instance * file, const char * host, int port) {
  char address[24];
  if (!state.mutex || !LookUp(host, address)) return nullptr;
  Instance * c = HTTPConnection::New();
  if (!c) return nullptr;
  eInstance_IncRef(c);
  if (!Socket::Connect(c, address, port)) {
    eInstance_DecRef(c);
    return nullptr;
  }
  OldLink * link = static_cast<OldLink *>(eSystem_New0(sizeof(OldLink)));
  if (!link) {
    Socket::Disconnect(c, (DisconnectCode)0);
    eInstance_DecRef(c);
    return nullptr;
  }
  LockConnections();
  HTTPConnection::Data * d = HTTPConnection::Of(c);
  d->server = zovra::sys::CopyString(host);
  d->port = port;
  d->file = file;
  link->data = c;
  eInstance_IncRef(c); /* the list's */
  state.connections.Add(link);
  state.made++;
  UnlockConnections();
  return c;
}

}  // namespace http

/* ---- Receiving ---- */

/* The value of a header line after its name, when the line begins with `name` (any case). */
static const char * HeaderValue(const char * line, const char * name) {
  size_t length = strlen(name);
  return strncasecmp(line, name, length) ? nullptr : line + length;
}

/* A decimal number, saturating at 0xFFFFFFFF. */
static uint DecimalValue(const char * text) {
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    value = value * 10 + (uint64_t)(*text - '0');
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return (uint)value;
}

static void HeaderLine(HTTPFile::Data * f, const char * line) {
  const char * value;
  if ((value = HeaderValue(line, "HTTP/1.1 ")) || (value = HeaderValue(line, "HTTP/1.0 "))) {
    uint status = DecimalValue(value);
    f->status = status > 999 ? 999 : (int32_t)status;
  } else if ((value = HeaderValue(line, "Transfer-Encoding: "))) {
    f->chunked = !strncasecmp(value, "chunked", 7);
  } else if ((value = HeaderValue(line, "Content-Length: "))) {
    f->totalSize = DecimalValue(value);
    f->hasContentLength = true;
  } else if ((value = HeaderValue(line, "Content-Type: "))) {
    eSystem_Delete(f->contentType);
    f->contentType = zovra::sys::CopyString(value);
  } else if ((value = HeaderValue(line, "Content-disposition: "))) {
    eSystem_Delete(f->contentDisposition);
    f->contentDisposition = zovra::sys::CopyString(value);
  } else if ((value = HeaderValue(line, "Connection: "))) {
    f->closeAfter = !strncasecmp(value, "close", 5);
  } else if ((value = HeaderValue(line, "Location: "))) {
    if (f->relocation) {
      /* A value that does not fit would name another place: it arrives empty. */
      size_t length = strlen(value);
      if (length < (size_t)zovra::sys::MAX_LOCATION)
        memcpy(f->relocation, value, length + 1);
      else
        f->relocation[0] = 0;
    }
  }
}

/* Finds the CR LF ending the line at `from`; the offset of the CR, or `count` when none. */
static uint LineEnd(const byte * buffer, uint from, uint count) {
  for (uint i = from; i + 1 < count; i++)
    if (buffer[i] == '\r' && buffer[i + 1] == '\n') return i;
  return count;
}

static uint ParseHeaders(Instance * connection, HTTPFile::Data * f, const byte * buffer, uint count) {
  uint consumed = 0;
  while (!f->headersDone) {
    uint end = LineEnd(buffer, consumed, count);
    if (end == count) {
      if (count - consumed > http::MAX_HEADER_LINE) Socket::Disconnect(connection, protocolError);
      break;
    }
    uint length = end - consumed;
    if (length == 0) {
      f->headersDone = true;
      /* A GET's body follows at once, often in the same bytes. */
      if (f->getSent) {
        f->readingBody = true;
        f->bodyLeft = f->totalSize;
        if (f->hasContentLength && !f->chunked && !f->totalSize) f->bodyComplete = true;
      }
    } else if (length <= http::MAX_HEADER_LINE) {
      char line[http::MAX_HEADER_LINE + 1];
      memcpy(line, buffer + consumed, length);
      line[length] = 0;
      HeaderLine(f, line);
    } else {
      Socket::Disconnect(connection, protocolError);
      return count;
    }
    consumed = end + 2;
  }
  return consumed;
}

/* Copies body bytes into the file's buffer, as many as fit and (chunked) the chunk holds. */
static uint TakeBodyBytes(HTTPFile::Data * f, const byte * buffer, uint count) {
  uint room = HTTPFILE_BUFFERSIZE - f->bufferCount;
  uint n = count < room ? count : room;
  if (f->chunked && n > f->chunkLeft) n = f->chunkLeft;
  if (f->hasContentLength && !f->chunked && n > f->bodyLeft) n = f->bodyLeft;
  memcpy(f->buffer + f->bufferCount, buffer, n);
  f->bufferCount += n;
  if (f->chunked) f->chunkLeft -= n;
  if (f->hasContentLength && !f->chunked) {
    f->bodyLeft -= n;
    if (!f->bodyLeft) f->bodyComplete = true;
  }
  return n;
}

/* The hexadecimal chunk size at the start of a line, or false when there is none or it passes
   32 bits. */
static bool ChunkSize(const byte * line, uint length, uint * size) {
  uint64_t value = 0;
  uint digits = 0;
  for (; digits < length && isxdigit(line[digits]); digits++) {
    value = value * 16 + (uint64_t)(isdigit(line[digits]) ? line[digits] - '0' : (tolower(line[digits]) - 'a' + 10));
    if (value > 0xFFFFFFFFu) return false;
  }
  *size = (uint)value;
  return digits > 0;
}

static uint ReadBody(Instance * connection, HTTPFile::Data * f, const byte * buffer, uint count) {
  uint consumed = 0;
  while (consumed < count && !f->bodyComplete) {
    if (!f->chunked || f->chunkLeft > 0) {
      uint n = TakeBodyBytes(f, buffer + consumed, count - consumed);
      if (!n) break; /* the buffer is full until Read empties it */
      consumed += n;
      continue;
    }
    uint end = LineEnd(buffer, consumed, count);
    if (end == count) {
      if (count - consumed > http::MAX_HEADER_LINE) {
        Socket::Disconnect(connection, protocolError);
        return count;
      }
      break;
    }
    if (end == consumed) { /* the CR LF after the previous chunk's data */
      consumed += 2;
      continue;
    }
    uint size;
    if (!ChunkSize(buffer + consumed, end - consumed, &size)) {
      Socket::Disconnect(connection, protocolError);
      return count;
    }
    consumed = end + 2;
    f->chunkLeft = size;
    if (size == 0) {
      /* The last chunk: an empty line may end the (empty) trailer. */
      if (consumed + 1 < count && buffer[consumed] == '\r' && buffer[consumed + 1] == '\n') consumed += 2;
      f->bodyComplete = true;
    }
  }
  return consumed;
}

static uint HTTPConnection_OnReceive(Instance * self, const byte * buffer, uint count) {
  Instance * file = HTTPConnection::Of(self)->file;
  if (!file) return count; /* stray bytes on an idle connection */
  HTTPFile::Data * f = HTTPFile::Of(file);
  if (f->readingBody) return ReadBody(self, f, buffer, count);
  if (f->headersDone) return 0;
  uint used = ParseHeaders(self, f, buffer, count);
  if (f->readingBody && used < count) used += ReadBody(self, f, buffer + used, count - used);
  return used;
}

/* ---- The class and the module instances ---- */

/* The largest receive buffer of a connection: a body waits in the file's buffer, not here. */
constexpr uint CONNECTION_RECEIVE_LIMIT = 4 * HTTPFILE_BUFFERSIZE;

bool HTTPConnection::Construct(Instance * self) {
  Socket::Data * s = Socket::Of(self);
  s->processAlone = true;
  s->receiveLimit = CONNECTION_RECEIVE_LIMIT;
  return true;
}

void HTTPConnection::Destruct(Instance * self) {
  eSystem_Delete(Of(self)->server);
  Of(self)->server = nullptr;
}

void HTTPConnection::Describe(ClassBuilder<HTTPConnection> & c) {
  using zovra::com::privateAccess;
  c.Member("server", "char *", &Data::server, privateAccess);
  c.Member("port", "int", &Data::port, privateAccess);
  c.Member("file", "zovra::net::HTTPFile", &Data::file, privateAccess);
  c.Member("secure", "bool", &Data::secure, privateAccess);
  c.Override(Socket::OnReceive, HTTPConnection_OnReceive);
}

Instance * FileOpenURL(const char * name);

void CreateHTTPFileModuleInstances() {
  state.connections.Clear();
  state.names.Clear();
  state.names.offset = 0;
  state.mutex = Mutex::New();
  state.namesMutex = Mutex::New();
  state.made = 0;
  zovra::sys::SetURLOpener(FileOpenURL);
}

static void FreeNode(void * item) { eSystem_Delete(static_cast<ServerNode *>(item)->name); }

void DestroyHTTPFileModuleInstances() {
  zovra::sys::SetURLOpener(nullptr);
  if (!state.mutex) return;
  http::LockConnections();
  while (OldLink * link = static_cast<OldLink *>(state.connections.first)) {
    Instance * c = static_cast<Instance *>(link->data);
    state.connections.Delete(link);
    Socket::Disconnect(c, (DisconnectCode)0);
    eInstance_DecRef(c);
  }
  http::UnlockConnections();
  state.names.Free(FreeNode);
  Mutex::DeleteBlock(state.mutex);
  Mutex::DeleteBlock(state.namesMutex);
  state.mutex = state.namesMutex = nullptr;
}

int HTTPConnectionsMade() { return state.made; }

}  // namespace zovra::net
