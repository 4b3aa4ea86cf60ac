/* HTTPFile: a resource named by an "http://" URL, read as a read-only File.
 *
 * Opening sends a HEAD request; the first Read sends the same request as GET and streams the
 * body, plain or chunked. Connections (HTTPConnection, sockets processed alone by the thread that
 * reads the file) stay alive after a body read to its end and are reused by later files for the
 * same host and port; host names are resolved once per run through a cache.
 *
 * Everything from the peer is outside data: header lines are bounded, status and length fields
 * saturate, a Location longer than MAX_LOCATION arrives empty, and a silent peer ends a wait after
 * five seconds. The request is built only from a host of letters, digits, "-" and "." with an
 * optional ":port", a path escaped byte by byte and a referer without control characters, in at
 * most 1024 bytes; anything else is refused before a byte is sent, so a name cannot inject a
 * header. There is no TLS: "https://" names are refused rather than sent in clear. A body that
 * ends early (the peer closed, or fell silent) reads as far as it came and sets `truncated`; a
 * connection left with its body unfinished is closed, never reused.
 */
#pragma once

#include "system/file.h"
#include "system/net/socket.h"

namespace zovra::net {

using zovra::com::byte;

/* The body buffer of one file. */
constexpr uint HTTPFILE_BUFFERSIZE = 65536;

struct HTTPFile : RuntimeClass<HTTPFile> {
  static constexpr ClassDeclaration declaration{"zovra::net::HTTPFile", "zovra::sys::File", zovra::com::normalClass,
                                                zovra::com::publicAccess};
  struct Data {
    bool32 reuseConnection;           /* may take an idle kept-alive connection; true after construction */
    bool32 getSent;                   /* the GET request has been sent (opening sends HEAD) */
    Instance * connection;            /* the HTTPConnection in use, one reference; null when none */
    uint position;                    /* body bytes delivered by Read so far */
    bool32 headersDone;               /* the blank line ending the response headers has arrived */
    bool32 eof;                       /* no more body bytes will come */
    int32_t status;                   /* status code of the last response; 0 when none was parsed */
    uint totalSize;                   /* the last Content-Length */
    bool32 chunked;                   /* the response uses chunked transfer coding */
    bool32 closeAfter;                /* the response said "Connection: close" */
    uint chunkLeft;                   /* bytes left in the current chunk */
    char * relocation;                /* caller's MAX_LOCATION buffer for a Location value; null when none */
    char * location;                  /* the URL last opened, owned */
    byte buffer[HTTPFILE_BUFFERSIZE]; /* body bytes received and not yet read */
    uint bufferPos;                   /* read position in buffer */
    uint bufferCount;                 /* bytes held in buffer */
    bool32 hasContentLength;          /* the last response had a Content-Length */
    char * contentType;               /* owned; null when absent */
    char * contentDisposition;        /* owned; null when absent */
    bool32 truncated;                 /* the body ended before its announced end */
    bool32 readingBody;               /* the connection's bytes go to the body reader */
    bool32 bodyComplete;              /* the whole body has been received */
    uint bodyLeft;                    /* bytes of a Content-Length body not received yet */
  };

  static inline PropertyRef<bool32> reuseConnection{"reuseConnection", "bool"};
  static inline PropertyRef<const char *> contentType{"contentType", "String"};
  static inline PropertyRef<const char *> contentDisposition{"contentDisposition", "String"};
  /* Get only: the body ended before its announced end (the peer closed or fell silent). */
  static inline PropertyRef<bool32> truncated{"truncated", "bool"};

  /* Opens the URL with a HEAD request; true for status 200 (or no status line but a
     Content-Length). `referer` is sent when given; `relocation`, a caller's MAX_LOCATION buffer,
     receives a Location value, or the canonical "http://host/" of a name without a path. */
  static bool OpenURL(Instance * self, const char * name, const char * referer, char * relocation);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<HTTPFile> & c);
};

struct HTTPConnection : RuntimeClass<HTTPConnection> {
  static constexpr ClassDeclaration declaration{"zovra::net::HTTPConnection", "zovra::net::Socket",
                                                zovra::com::normalClass,      zovra::com::privateAccess,
                                                zovra::com::publicAccess,     zovra::com::ClassFlags::noExpansion};
  struct Data {
    char * server;   /* host name connected to, owned */
    int32_t port;    /* port connected to */
    Instance * file; /* the HTTPFile using the connection; null when idle */
    bool32 secure;   /* opened for an "https://" name (never: https is refused) */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<HTTPConnection> & c);
};

/* A new HTTPFile opened on `name` (reference count 0), or null. */
Instance * FileOpenURL(const char * name);

/* Makes the kept-alive connection list, its mutex and the host-name cache, and installs
   FileOpenURL as FileOpen's opener of "http(s)://" names; Destroy closes and releases them. */
void CreateHTTPFileModuleInstances();
void DestroyHTTPFileModuleInstances();
/* Connections made since the module instances were created: a test's count of TCP connections. */
int HTTPConnectionsMade();

/* Registers ConnectionsHolder, HTTPFILE_BUFFERSIZE, the cache classes, HTTPConnection, HTTPFile
   and FileOpenURL. File and Socket must be registered. */
bool RegisterHTTPFileModule(Module * module);

}  // namespace zovra::net
