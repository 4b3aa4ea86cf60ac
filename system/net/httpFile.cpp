/* HTTPFile: opening (the request and the wait for the response headers), reading the body, and
 * letting go of the connection.
 *
 * Every wait on the peer is bounded: the socket is processed in steps of at most a second, and
 * five seconds without a byte end the wait. A file lets go of its connection when it opens again
 * or is destroyed; a connection whose body was not read to its end (or whose response said
 * "Connection: close") is closed then, so that the next file never reads the rest of this body
 * as its response.
 */
#include <cctype>
#include <cstring>

#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/clock.h"
#include "system/net/httpInternal.h"

namespace zovra::net {

using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::sys::File;
using zovra::sys::FileSeekMode;
using zovra::sys::MAX_LOCATION;

/* The request is built in this many bytes; a longer one is refused. */
constexpr size_t REQUEST_SIZE = 1024;
/* Seconds without a byte that end a wait on the peer. */
constexpr double SILENCE_LIMIT = 5.0;
/* The most bytes of an error response's body drained to keep its connection; beyond, it closes. */
constexpr uint DRAIN_LIMIT = 16 * HTTPFILE_BUFFERSIZE;

/* ---- Letting go and waiting ---- */

/* The file stops using its connection; one left in the middle of a body, or told to close, is
   closed. Takes the connections mutex. */
static void LetGo(Instance * self) {
  HTTPFile::Data * f = HTTPFile::Of(self);
  http::LockConnections();
  Instance * c = f->connection;
  if (c) {
    HTTPConnection::Of(c)->file = nullptr;
    f->connection = nullptr;
    bool unfinished = (f->readingBody && !f->bodyComplete) || !f->headersDone;
    if (unfinished || f->closeAfter) Socket::Disconnect(c, (DisconnectCode)0);
    eInstance_DecRef(c);
  }
  f->readingBody = false;
  http::UnlockConnections();
}

/* Processes the connection once, waiting at most a second; answers whether it is still up. */
static bool ProcessOnce(Instance * connection) {
  eInstance_IncRef(connection);
  Socket::ProcessTimeOut(connection, 1.0);
  bool up = http::IsConnected(connection);
  eInstance_DecRef(connection);
  return up;
}

/* Waits until the headers are done, the connection ends, or the peer stays silent too long. */
static void WaitForHeaders(HTTPFile::Data * f) {
  zovra::sys::Time start = zovra::sys::GetTimeMonotonic();
  while (f->connection && !f->headersDone && http::IsConnected(f->connection)) {
    ProcessOnce(f->connection);
    if (!f->headersDone && zovra::sys::GetTimeMonotonic() - start > SILENCE_LIMIT) break;
  }
}

/* Reads and drops an error response's body, so that the connection can serve the next request;
   false when it did not end in time or in DRAIN_LIMIT bytes. */
static bool Drain(HTTPFile::Data * f) {
  if (!f->chunked && !f->hasContentLength) return false; /* it ends with the connection */
  uint drained = 0;
  zovra::sys::Time lastData = zovra::sys::GetTimeMonotonic();
  while (!f->bodyComplete && f->connection && http::IsConnected(f->connection) && drained <= DRAIN_LIMIT) {
    ProcessOnce(f->connection);
    if (f->bufferCount) lastData = zovra::sys::GetTimeMonotonic();
    drained += f->bufferCount;
    f->bufferCount = f->bufferPos = 0;
    if (zovra::sys::GetTimeMonotonic() - lastData > SILENCE_LIMIT) break;
  }
  return f->bodyComplete;
}

static void ResetResponse(HTTPFile::Data * f) {
  f->status = 0;
  f->totalSize = 0;
  f->hasContentLength = false;
  f->headersDone = false;
  f->eof = false;
  f->position = 0;
  f->bufferPos = f->bufferCount = 0;
  f->chunked = false;
  f->chunkLeft = 0;
  f->bodyLeft = 0;
  f->bodyComplete = false;
  f->readingBody = false;
  f->truncated = false;
  f->closeAfter = false;
}

/* ---- The request ---- */

/* A host part of letters, digits, "-" and "." with an optional ":port" (1 to 65535): the host
   into `host` (REQUEST_SIZE bytes), the port into *port. False for anything else. */
static bool SplitHost(const char * part, size_t length, char * host, int * port) {
  size_t i = 0;
  while (i < length && (isalnum((unsigned char)part[i]) || part[i] == '-' || part[i] == '.')) i++;
  if (i == 0 || i >= REQUEST_SIZE) return false;
  memcpy(host, part, i);
  host[i] = 0;
  *port = 80;
  if (i == length) return true;
  if (part[i] != ':' || i + 1 == length || length - i - 1 > 5) return false;
  int value = 0;
  for (size_t j = i + 1; j < length; j++) {
    if (part[j] < '0' || part[j] > '9') return false;
    value = value * 10 + (part[j] - '0');
  }
  if (value < 1 || value > 65535) return false;
  *port = value;
  return true;
}

/* Appends `text` to the request; false when it does not fit. */
static bool Append(char * request, size_t * used, const char * text, size_t length) {
  if (*used + length >= REQUEST_SIZE) return false;
  memcpy(request + *used, text, length);
  *used += length;
  request[*used] = 0;
  return true;
}
static bool Append(char * request, size_t * used, const char * text) {
  return Append(request, used, text, strlen(text));
}

/* The request for `path` into `request` (REQUEST_SIZE bytes); every byte of the path outside
   0x21..0x7E goes as "%" and two lower-case digits. False when it does not fit. */
static bool BuildRequest(char * request, bool get, const char * path, const char * host, const char * referer) {
  size_t used = 0;
  request[0] = 0;
  if (!Append(request, &used, get ? "GET /" : "HEAD /")) return false;
  static const char digits[] = "0123456789abcdef";
  for (const unsigned char * p = (const unsigned char *)path; *p; p++) {
    if (*p >= 0x21 && *p <= 0x7E) {
      if (!Append(request, &used, (const char *)p, 1)) return false;
    } else {
      const char escaped[3] = {'%', digits[*p >> 4], digits[*p & 15]};
      if (!Append(request, &used, escaped, 3)) return false;
    }
  }
  return Append(request, &used, " HTTP/1.1\r\nHost: ") && Append(request, &used, host) &&
         Append(request, &used, "\r\nAccept-Charset: UTF-8\r\nConnection: Keep-Alive\r\n") &&
         (!referer ||
          (Append(request, &used, "Referer: ") && Append(request, &used, referer) && Append(request, &used, "\r\n"))) &&
         Append(request, &used, "\r\n");
}

static bool HasControlCharacters(const char * text) {
  for (; text && *text; text++)
    if ((unsigned char)*text < 0x20 || *text == 0x7F) return true;
  return false;
}

/* ---- Opening ---- */

static bool Open(Instance * self, const char * name, const char * referer, char * relocation, bool get) {
  HTTPFile::Data * f = HTTPFile::Of(self);
  if (!name || strncmp(name, "http://", 7) != 0) return false; /* "https://": no TLS here */
  if (HasControlCharacters(referer)) return false;
  const char * hostPart = name + 7;
  const char * slash = strchr(hostPart, '/');
  size_t hostLength = slash ? (size_t)(slash - hostPart) : strlen(hostPart);
  const char * path = slash ? slash + 1 : "";
  char host[REQUEST_SIZE];
  int port;
  if (!SplitHost(hostPart, hostLength, host, &port)) return false;
  char request[REQUEST_SIZE];
  if (!BuildRequest(request, get, path, host, referer)) return false;
  if (!slash && relocation) {
    /* The canonical form of a name without a path; "http://" + host part + "/" fits, the host
       part being shorter than the request. */
    if (7 + hostLength + 1 < (size_t)MAX_LOCATION)
      zovra::com::Snprintf(relocation, MAX_LOCATION, "http://%.*s/", (int)hostLength, hostPart);
    else
      relocation[0] = 0;
  }

  LetGo(self);
  eSystem_Delete(f->contentType);
  eSystem_Delete(f->contentDisposition);
  f->contentType = f->contentDisposition = nullptr;
  bool mayReuse = f->reuseConnection;
  for (int attempt = 0; attempt < 2; attempt++) {
    ResetResponse(f);
    f->getSent = get;
    http::LockConnections();
    Instance * c = mayReuse ? http::TakeIdleConnection(self, host, port) : nullptr;
    http::UnlockConnections();
    bool reused = c != nullptr;
    if (!c) c = http::NewConnection(self, host, port);
    if (!c) return false;
    f->connection = c;
    f->relocation = relocation;
    if (Socket::Send(c, request, (int)strlen(request))) WaitForHeaders(f);
    if (f->connection && f->headersDone && (f->status == 200 || (f->status == 0 && f->hasContentLength))) {
      if (f->location != name) {
        char * copy = zovra::sys::CopyString(name);
        eSystem_Delete(f->location);
        f->location = copy;
      }
      f->relocation = nullptr;
      return true;
    }
    bool answered = f->headersDone;
    if (answered && get) Drain(f);
    LetGo(self);
    int status = f->status;
    ResetResponse(f);
    f->relocation = nullptr;
    /* A kept-alive connection the server closed meanwhile gives no answer: once more, anew. */
    if (!(reused && !answered && status == 0)) return false;
    mayReuse = false;
  }
  return false;
}

bool HTTPFile::OpenURL(Instance * self, const char * name, const char * referer, char * relocation) {
  return Open(self, name, referer, relocation, false);
}

Instance * FileOpenURL(const char * name) {
  if (!HTTPFile::_class) return nullptr;
  Instance * file = HTTPFile::New(); /* uncounted, as FileOpen's files are */
  if (file && !HTTPFile::OpenURL(file, name, nullptr, nullptr)) {
    eInstance_IncRef(file);
    eInstance_DecRef(file);
    return nullptr;
  }
  return file;
}

/* ---- Reading ---- */

/* Marks the end of the body: cut short unless the whole of it arrived (or it ends with the
   connection, having neither a length nor chunks). */
static void EndOfBody(HTTPFile::Data * f) {
  f->eof = true;
  bool endsWithConnection = !f->hasContentLength && !f->chunked;
  if (!f->bodyComplete && !endsWithConnection) f->truncated = true;
}

static int HTTPFile_Read(Instance * self, void * buffer, uint size, uint count) {
  HTTPFile::Data * f = HTTPFile::Of(self);
  if (!f->getSent) {
    f->getSent = true;
    if (!f->location || !Open(self, f->location, nullptr, nullptr, true)) return 0;
  }
  if (!size || !count || !buffer) return 0;
  uint64 wanted = (uint64)size * count;
  if (wanted > 0x7FFFFFFF) wanted = 0x7FFFFFFF - 0x7FFFFFFF % size;
  if (f->hasContentLength && f->position >= f->totalSize) f->eof = true;
  uint64 delivered = 0;
  zovra::sys::Time lastData = zovra::sys::GetTimeMonotonic();
  bool firstWait = true;
  while (!f->eof && delivered < wanted) {
    uint64 n = f->bufferCount - f->bufferPos;
    if (n > wanted - delivered) n = wanted - delivered;
    if (f->hasContentLength && n > (uint64)(f->totalSize - f->position)) n = f->totalSize - f->position;
    if (n) {
      memcpy(static_cast<byte *>(buffer) + delivered, f->buffer + f->bufferPos, (size_t)n);
      f->bufferPos += (uint)n;
      f->position += (uint)n;
      delivered += n;
      lastData = zovra::sys::GetTimeMonotonic();
      if (f->bufferPos > HTTPFILE_BUFFERSIZE / 2) {
        memmove(f->buffer, f->buffer + f->bufferPos, f->bufferCount - f->bufferPos);
        f->bufferCount -= f->bufferPos;
        f->bufferPos = 0;
      }
    } else if (f->bodyComplete) {
      EndOfBody(f);
    } else if (!f->connection || !http::IsConnected(f->connection)) {
      EndOfBody(f);
    } else {
      if (f->bufferPos == f->bufferCount) f->bufferPos = f->bufferCount = 0;
      ProcessOnce(f->connection);
      if (!firstWait && f->bufferPos == f->bufferCount && !f->bodyComplete &&
          zovra::sys::GetTimeMonotonic() - lastData > SILENCE_LIMIT)
        EndOfBody(f);
      firstWait = false;
    }
    if (f->hasContentLength && f->position >= f->totalSize) f->eof = true;
  }
  /* A body read to its end leaves the connection idle for the next file. */
  if (f->bodyComplete && f->bufferPos == f->bufferCount && f->connection) LetGo(self);
  return (int)(delivered / size);
}

static bool HTTPFile_Getc(Instance * self, char * ch) {
  char c;
  if (HTTPFile_Read(self, &c, 1, 1) != 1) return false;
  if (ch) *ch = c;
  return true;
}

static int HTTPFile_Write(Instance *, const void *, uint, uint) { return 0; }
static bool HTTPFile_Putc(Instance *, char) { return false; }
static bool HTTPFile_Puts(Instance *, const char *) { return false; }
static bool HTTPFile_Eof(Instance * self) { return HTTPFile::Of(self)->eof; }
static uint HTTPFile_Tell(Instance * self) { return HTTPFile::Of(self)->position; }
static uint HTTPFile_GetSize(Instance * self) { return HTTPFile::Of(self)->totalSize; }

/* Only within the buffer, and only while it still holds the body from its first byte (reading
   on moves the buffer's bytes down, and bufferPos alone does not say whether that happened). */
static bool HTTPFile_Seek(Instance * self, int pos, FileSeekMode mode) {
  HTTPFile::Data * f = HTTPFile::Of(self);
  if (f->position != f->bufferPos) return false;
  int64 target;
  switch (mode) {
  case FileSeekMode::start: target = pos; break;
  case FileSeekMode::current: target = (int64)f->position + pos; break;
  case FileSeekMode::end:
    if (!f->hasContentLength || f->bufferCount != f->totalSize) return false;
    target = (int64)f->totalSize - pos;
    break;
  default: return false;
  }
  if (target < 0 || target > (int64)f->bufferCount) return false;
  f->bufferPos = f->position = (uint)target;
  f->eof = f->hasContentLength && f->position >= f->totalSize;
  return true;
}

static void HTTPFile_SetReuseConnection(Instance * self, bool32 reuse) { HTTPFile::Of(self)->reuseConnection = reuse; }
static bool32 HTTPFile_GetReuseConnection(Instance * self) { return HTTPFile::Of(self)->reuseConnection; }
static const char * HTTPFile_GetContentType(Instance * self) { return HTTPFile::Of(self)->contentType; }
static const char * HTTPFile_GetContentDisposition(Instance * self) { return HTTPFile::Of(self)->contentDisposition; }
static bool32 HTTPFile_GetTruncated(Instance * self) { return HTTPFile::Of(self)->truncated; }

bool HTTPFile::Construct(Instance * self) {
  Of(self)->reuseConnection = true;
  return true;
}

void HTTPFile::Destruct(Instance * self) {
  Data * f = Of(self);
  LetGo(self);
  eSystem_Delete(f->location);
  eSystem_Delete(f->contentType);
  eSystem_Delete(f->contentDisposition);
  f->location = f->contentType = f->contentDisposition = nullptr;
}

void HTTPFile::Describe(ClassBuilder<HTTPFile> & c) {
  using zovra::com::privateAccess;
  c.Member("reuseConnection", "bool", &Data::reuseConnection, privateAccess);
  c.Member("getSent", "bool", &Data::getSent, privateAccess);
  c.Member("connection", "zovra::net::HTTPConnection", &Data::connection, privateAccess);
  c.Member("position", "uint", &Data::position, privateAccess);
  c.Member("headersDone", "bool", &Data::headersDone, privateAccess);
  c.Member("eof", "bool", &Data::eof, privateAccess);
  c.Member("status", "int", &Data::status, privateAccess);
  c.Member("totalSize", "uint", &Data::totalSize, privateAccess);
  c.Member("chunked", "bool", &Data::chunked, privateAccess);
  c.Member("closeAfter", "bool", &Data::closeAfter, privateAccess);
  c.Member("chunkLeft", "uint", &Data::chunkLeft, privateAccess);
  c.Member("relocation", "char *", &Data::relocation, privateAccess);
  c.Member("location", "char *", &Data::location, privateAccess);
  c.Member("buffer", "byte[65536]", &Data::buffer, privateAccess);
  c.Member("bufferPos", "uint", &Data::bufferPos, privateAccess);
  c.Member("bufferCount", "uint", &Data::bufferCount, privateAccess);
  c.Member("hasContentLength", "bool", &Data::hasContentLength, privateAccess);
  c.Member("contentType", "char *", &Data::contentType, privateAccess);
  c.Member("contentDisposition", "char *", &Data::contentDisposition, privateAccess);
  c.Member("truncated", "bool", &Data::truncated, privateAccess);
  c.Member("readingBody", "bool", &Data::readingBody, privateAccess);
  c.Member("bodyComplete", "bool", &Data::bodyComplete, privateAccess);
  c.Member("bodyLeft", "uint", &Data::bodyLeft, privateAccess);
  c.Override(File::Seek, HTTPFile_Seek);
  c.Override(File::Tell, HTTPFile_Tell);
  c.Override(File::Read, HTTPFile_Read);
  c.Override(File::Write, HTTPFile_Write);
  c.Override(File::Getc, HTTPFile_Getc);
  c.Override(File::Putc, HTTPFile_Putc);
  c.Override(File::Puts, HTTPFile_Puts);
  c.Override(File::Eof, HTTPFile_Eof);
  c.Override(File::GetSize, HTTPFile_GetSize);
  c.Property<HTTPFile_SetReuseConnection, HTTPFile_GetReuseConnection>(reuseConnection);
  c.Property<nullptr, HTTPFile_GetContentType>(contentType);
  c.Property<nullptr, HTTPFile_GetContentDisposition>(contentDisposition);
  c.Property<nullptr, HTTPFile_GetTruncated>(truncated);
  c.Method("bool OpenURL(char * name, char * referer, char * relocation)", OpenURL);
}

bool RegisterHTTPFileModule(Module * module) {
  /* ORDER HTTPFile module */
  bool ok = zovra::com::PublishDefine("HTTPFILE_BUFFERSIZE", "65536", module, zovra::com::publicAccess);
  ok = RegisterRuntimeClass<HTTPConnection>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<HTTPFile>(module) != nullptr && ok;
  ok = zovra::com::PublishFunction("zovra::net::FileOpenURL", "zovra::net::HTTPFile FileOpenURL(char * name)",
                                   zovra::com::AsEntry(FileOpenURL), module, zovra::com::baseSystemAccess) &&
       ok;
  return ok;
}

}  // namespace zovra::net
