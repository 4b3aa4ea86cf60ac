/* The HTTP client against Python peers on 127.0.0.1 (httpPeers.py): the exact request bytes, the
   refused names, Content-Length and chunked bodies, redirections, drained error bodies, kept-alive
   connections and their count, a body cut short or fallen silent, and a thousand fetches leaving
   nothing behind. The receive side's fuzz test feeds a connection directly, without a peer. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "object/text/pathUtilities.h"
#include "system/fileOpen.h"
#include "system/net/httpFile.h"
#include "tests/common/fuzz.h"
#include "tests/common/runCount.h"
#include "tests/system/fileFixture.h"
#include "tests/system/net/netFixture.h"

using namespace zovra::com;
using zovra::net::HTTPFile;
using zovra::sys::File;
using zovra::sys::FileSeekMode;

namespace {

// Fixture run under httpPeers.py: the raw peer answers each request with the log of every request
// it has seen, and the other peer serves fixed paths with set bodies, headers and connection
// behaviour.
class HTTPFileTest : public NetFixture {
 protected:
  // The network fixture is set up before the HTTP module instances, and TearDown undoes them in
  // the reverse order.
  void SetUp() override {
    NetFixture::SetUp();
    zovra::net::CreateHTTPFileModuleInstances();
    const char * raw = std::getenv("SHEETRELAY_HTTP_RAW_PORT");
    const char * peer = std::getenv("SHEETRELAY_HTTP_PORT");
    // The two ports come from the environment that httpPeers.py sets, and without them the test
    // stops here.
    ASSERT_TRUE(raw && peer) << "run under httpPeers.py";
    rawPort = raw;
    peerPort = peer;
  }
  void TearDown() override {
    zovra::net::DestroyHTTPFileModuleInstances();
    NetFixture::TearDown();
  }

  std::string Raw(const std::string & path) const { return "http://127.0.0.1:" + rawPort + path; }
  std::string Peer(const std::string & path) const { return "http://127.0.0.1:" + peerPort + path; }

  /* FileOpen of `url`, held with one reference; null when it did not open. */
  static Instance * Open(const std::string & url) {
    // Opened in read mode, with one reference added that the caller must drop.
    Instance * file = zovra::sys::FileOpen(url.c_str(), zovra::sys::FileOpenMode::read);
    if (file) eInstance_IncRef(file);
    return file;
  }
  // Reads 1000-byte chunks until Read returns 0 or less, so the end of the body and an error both
  // end the loop.
  static std::string ReadAll(Instance * file) {
    std::string text;
    char chunk[1000];
    int n;
    while ((n = File::Read(file, chunk, 1, sizeof chunk)) > 0) text.append(chunk, (size_t)n);
    return text;
  }
  /* The whole body of `url`, or "<not opened>". */
  static std::string Fetch(const std::string & url) {
    Instance * file = Open(url);
    if (!file) return "<not opened>";
    std::string body = ReadAll(file);
    eInstance_DecRef(file);
    return body;
  }
  static std::string Request(const char * method, const std::string & path, const char * referer = nullptr) {
    std::string r = std::string(method) + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Charset: UTF-8\r\n" +
                    "Connection: Keep-Alive\r\n";
    if (referer) r += std::string("Referer: ") + referer + "\r\n";
    return r + "\r\n";
  }
  // The number of connections the HTTP module has opened, which the tests use to tell reuse apart
  // from reconnection.
  static int Made() { return zovra::net::HTTPConnectionsMade(); }
  /* The raw peer answers with every request of the run; these are the last ones. */
  static std::string Last(const std::string & log, size_t bytes) {
    // A log shorter than the requested size comes back whole, so the comparison still fails
    // cleanly.
    return log.size() >= bytes ? log.substr(log.size() - bytes) : log;
  }

  std::string rawPort, peerPort;
};

// A space, 0x7F and high bytes in the path are sent percent-encoded in lowercase hex, the query is
// sent unchanged, and the Referer goes only on the HEAD request that comes before the GET.
TEST_F(HTTPFileTest, TheRequestBytesAreExact) {
  Instance * file = HTTPFile::New();
  eInstance_IncRef(file);
  std::string url = Raw("/a b\x7F\x80\x81\xABz?q=1");
  ASSERT_TRUE(HTTPFile::OpenURL(file, url.c_str(), "http://ref.example/page", nullptr));
  const std::string expected =
      Request("HEAD", "/a%20b%7f%80%81%abz?q=1", "http://ref.example/page") + Request("GET", "/a%20b%7f%80%81%abz?q=1");
  EXPECT_EQ(Last(ReadAll(file), expected.size()), expected);
  EXPECT_TRUE(File::Eof(file));
  eInstance_DecRef(file);
}

// An empty path is opened as "/", and the relocation reports the URL with the slash added.
TEST_F(HTTPFileTest, ANameWithoutAPathIsCanonicalised) {
  Instance * file = HTTPFile::New();
  eInstance_IncRef(file);
  char relocation[zovra::sys::MAX_LOCATION];
  std::string url = Raw("");
  ASSERT_TRUE(HTTPFile::OpenURL(file, url.c_str(), nullptr, relocation));
  EXPECT_EQ(std::string(relocation), url + "/");
  const std::string expected = Request("HEAD", "/") + Request("GET", "/");
  EXPECT_EQ(Last(ReadAll(file), expected.size()), expected);
  eInstance_DecRef(file);
}

// Each of these URLs must fail to open. The refused cases are https, ftp, an empty host, a space
// in the host, a CR LF in the host or after the port, a port above 65535, an empty port, user
// info, and a path 1100 bytes long.
TEST_F(HTTPFileTest, RefusedNamesSendNothing) {
  const std::string tooLong = Raw("/" + std::string(1100, 'x'));
  const std::string cases[] = {
      "https://127.0.0.1:" + rawPort + "/secure",
      "ftp://127.0.0.1/x",
      "http://",
      "http://bad host/x",
      "http://127.0.0.1\r\nX-Injected: 1/x",
      "http://127.0.0.1:" + rawPort + "\r\nX: y/x",
      "http://127.0.0.1:99999/x",
      "http://127.0.0.1:/x",
      "http://user@127.0.0.1:" + rawPort + "/x",
      tooLong,
  };
  for (const std::string & url : cases) {
    Instance * file = HTTPFile::New();
    eInstance_IncRef(file);
    EXPECT_FALSE(HTTPFile::OpenURL(file, url.c_str(), nullptr, nullptr)) << url;
    eInstance_DecRef(file);
  }
  Instance * file = HTTPFile::New();
  eInstance_IncRef(file);
  // A Referer that holds a CR LF is refused just as a bad URL is.
  EXPECT_FALSE(HTTPFile::OpenURL(file, Raw("/r").c_str(), "http://ref\r\nX-Injected: 1", nullptr));
  eInstance_DecRef(file);
  // The raw peer's log, fetched afterwards, shows what actually reached the peer.
  const std::string log = Fetch(Raw("/after"));
  const std::string expected = Request("HEAD", "/after") + Request("GET", "/after");
  EXPECT_EQ(Last(log, expected.size()), expected);
  // "/r " and "/x " with a trailing space match only request lines, so a refused request leaves no
  // trace in the log.
  for (const char * sent : {"/secure", "X-Injected", "X: y", "/r ", "/x ", "xxxxxxxxxx"})
    EXPECT_EQ(log.find(sent), std::string::npos) << sent;
}

// From the Content-Length peer: the size and both headers are exposed, a Read of 10 bytes leaves
// Tell at 10, and Getc returns the last byte before Eof. Writing and Puts fail on this read-only
// file.
TEST_F(HTTPFileTest, AContentLengthBodyAndItsHeaders) {
  Instance * file = Open(Peer("/length"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(File::GetSize(file), 11u);
  EXPECT_STREQ(HTTPFile::contentType.Get(file), "text/plain; charset=UTF-8");
  EXPECT_STREQ(HTTPFile::contentDisposition.Get(file), "inline; filename=a.txt");
  char text[16] = {};
  EXPECT_EQ(File::Read(file, text, 1, 10), 10);
  EXPECT_STREQ(text, "hello worl");
  EXPECT_EQ(File::Tell(file), 10u);
  char last = 0;
  EXPECT_TRUE(File::Getc(file, &last)) << "the last byte is a byte read";
  EXPECT_EQ(last, 'd');
  EXPECT_TRUE(File::Eof(file));
  EXPECT_FALSE(File::Getc(file, &last));
  EXPECT_FALSE(HTTPFile::truncated.Get(file));
  EXPECT_EQ(File::Write(file, "x", 1, 1), 0);
  EXPECT_FALSE(File::Puts(file, "x"));
  eInstance_DecRef(file);
}

/* Seeking stays within the buffer while it holds the body from its first byte, and moves both
   what Read gives next and what Tell says. */
TEST_F(HTTPFileTest, SeekingWithinTheBufferedBody) {
  // Traced on the 11-byte body: after a read of 5, Seek to 6 and a read of 5 give "world" and Eof;
  // -11 from current goes back to 0; 5 from the end lands at 6; 12 from the start and -7 from 6
  // both fail and leave the position at 6.
  Instance * file = Open(Peer("/length"));
  ASSERT_NE(file, nullptr);
  char text[16] = {};
  ASSERT_EQ(File::Read(file, text, 1, 5), 5);
  EXPECT_TRUE(File::Seek(file, 6, FileSeekMode::start));
  EXPECT_EQ(File::Tell(file), 6u);
  memset(text, 0, sizeof text);
  EXPECT_EQ(File::Read(file, text, 1, 5), 5);
  EXPECT_STREQ(text, "world");
  EXPECT_TRUE(File::Eof(file));
  EXPECT_TRUE(File::Seek(file, -11, FileSeekMode::current));
  EXPECT_FALSE(File::Eof(file));
  EXPECT_TRUE(File::Seek(file, 5, FileSeekMode::end));
  EXPECT_EQ(File::Tell(file), 6u);
  EXPECT_FALSE(File::Seek(file, 12, FileSeekMode::start));
  EXPECT_FALSE(File::Seek(file, -7, FileSeekMode::current));
  memset(text, 0, sizeof text);
  // After the failed seeks the position is still 6, so a read asking for 10 bytes gets only the 5
  // that remain.
  EXPECT_EQ(File::Read(file, text, 1, 10), 5);
  EXPECT_STREQ(text, "world");
  eInstance_DecRef(file);
}

TEST_F(HTTPFileTest, BodiesOfEveryForm) {
  std::string big;
  // The 200000-byte pattern covers every byte value and shifts every 251 bytes, so it does not
  // repeat every 256.
  for (int i = 0; i < 200000; i++) big += (char)((i * 7 + i / 251) & 0xFF);
  const struct {
    const char * path;
    std::string body;
  } cases[] = {{"/length", "hello world"}, {"/chunked", "hello world"}, {"/empty", ""}, {"/big", big}};
  for (const auto & c : cases) {
    Instance * file = Open(Peer(c.path));
    ASSERT_NE(file, nullptr) << c.path;
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing the 200000-byte bodies.
    EXPECT_TRUE(ReadAll(file) == c.body) << c.path;
    EXPECT_TRUE(File::Eof(file)) << c.path;
    EXPECT_FALSE(HTTPFile::truncated.Get(file)) << c.path;
    eInstance_DecRef(file);
  }
  Instance * chunked = Open(Peer("/chunked"));
  ASSERT_NE(chunked, nullptr);
  // A chunked body has no Content-Length, so its size reads as 0.
  EXPECT_EQ(File::GetSize(chunked), 0u);
  eInstance_DecRef(chunked);
}

// A redirection fails OpenURL and hands over the Location. A Location too long to fit overwrites
// "junk" with an empty text, and a missing page opens nothing.
TEST_F(HTTPFileTest, ARedirectionHandsOverItsLocation) {
  Instance * file = HTTPFile::New();
  eInstance_IncRef(file);
  char relocation[zovra::sys::MAX_LOCATION] = "";
  EXPECT_FALSE(HTTPFile::OpenURL(file, Peer("/moved").c_str(), nullptr, relocation));
  EXPECT_STREQ(relocation, "http://127.0.0.1/elsewhere");
  strcpy(relocation, "junk");
  EXPECT_FALSE(HTTPFile::OpenURL(file, Peer("/longlocation").c_str(), nullptr, relocation));
  EXPECT_STREQ(relocation, "") << "a Location that does not fit arrives empty";
  eInstance_DecRef(file);
  EXPECT_EQ(Open(Peer("/missing")), nullptr);
}

TEST_F(HTTPFileTest, AnOverlongHeaderLineEndsTheConnection) {
  // The overlong header line fails the open, and the next fetch needs a second connection.
  EXPECT_EQ(Open(Peer("/longheader")), nullptr);
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Made(), 2);
}

TEST_F(HTTPFileTest, TwoFilesShareOneConnection) {
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Fetch(Peer("/chunked")), "hello world");
  // Both bodies come over one kept-alive connection.
  EXPECT_EQ(Made(), 1);
}

TEST_F(HTTPFileTest, ADrainedErrorBodyKeepsTheConnection) {
  // The /headonly answer opens, but a Read returns 0 bytes; closing it keeps the connection usable
  // for the next fetch.
  Instance * file = Open(Peer("/headonly"));
  ASSERT_NE(file, nullptr);
  char c;
  EXPECT_EQ(File::Read(file, &c, 1, 1), 0);
  eInstance_DecRef(file);
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Made(), 1);
}

TEST_F(HTTPFileTest, AConnectionTheServerClosedIsReplaced) {
  /* Closed at the next request, unanswered: the request is sent once more, on a new connection. */
  EXPECT_EQ(Fetch(Peer("/dropnext")), "dropnext");
  EXPECT_EQ(Made(), 1);
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Made(), 2);
  /* Closed right after the body: seen before a request goes out. */
  EXPECT_EQ(Fetch(Peer("/dropped")), "dropped");
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Made(), 3);
  /* "Connection: close", on the HEAD answer too: this side closes after each answer, so the HEAD
     (on the idle connection) and the GET each leave one closed. */
  EXPECT_EQ(Fetch(Peer("/close")), "closing");
  EXPECT_EQ(Made(), 4);
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Made(), 5);
}

// Dropping the file after 100 of the 200000 bytes closes its connection, so the next fetch has to
// make a new one.
TEST_F(HTTPFileTest, AConnectionLeftMidBodyCloses) {
  Instance * file = Open(Peer("/big"));
  ASSERT_NE(file, nullptr);
  char some[100];
  EXPECT_EQ(File::Read(file, some, 1, sizeof some), (int)sizeof some);
  eInstance_DecRef(file);
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  EXPECT_EQ(Made(), 2);
}

// A body cut short and a body fallen silent both read as the 10 bytes that came, then Eof, with
// truncated set.
TEST_F(HTTPFileTest, ABodyCutShortIsTruncated) {
  for (const char * path : {"/cut", "/silent"}) {
    Instance * file = Open(Peer(path));
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(ReadAll(file), "0123456789") << path;
    EXPECT_TRUE(File::Eof(file)) << path;
    EXPECT_TRUE(HTTPFile::truncated.Get(file)) << path;
    eInstance_DecRef(file);
  }
}

TEST_F(HTTPFileTest, ARefusedConnectionOpensNothing) {
  EXPECT_EQ(Open("http://127.0.0.1:1/x"), nullptr); /* nothing listens on port 1 */
  // A refused connect does not count as a connection made.
  EXPECT_EQ(Made(), 0);
}

TEST_F(HTTPFileTest, AThousandFetchesLeaveNothingBehind) {
  // The run count comes from SHEETRELAY_STRESS_RUNS and defaults to 300.
  const int runs = (int)runCount::Runs("SHEETRELAY_STRESS_RUNS", 300); /* about 50 ms each under Wine */
  // This first fetch sets up the connection and pooled blocks before the baseline counts are
  // taken.
  EXPECT_EQ(Fetch(Peer("/length")), "hello world");
  DWORD handlesBefore = 0, handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  int blocksBefore = LivePooledBlocks();
  // The loop alternates chunked and Content-Length bodies.
  for (int i = 0; i < runs; i++) ASSERT_EQ(Fetch(Peer(i % 2 ? "/length" : "/chunked")), "hello world") << i;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(LivePooledBlocks(), blocksBefore);
  // All the fetches, the first included, share a single connection.
  EXPECT_EQ(Made(), 1);
}

/* The receive side fed directly: a connection without a socket, paired with a file, offered
   mutated responses in random pieces the way a receive pass offers them. */
TEST_F(HTTPFileTest, FuzzedResponsesStayInBounds) {
  using zovra::net::HTTPConnection;
  using zovra::net::Socket;
  // Three seeds for mutation: a Content-Length body, a chunked body, and a 301 redirection with a
  // Location and Connection: close.
  const std::vector<fuzz::Bytes> corpus = {
      [] {
        std::string s = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n\r\nhello world";
        return fuzz::Bytes(s.begin(), s.end());
      }(),
      [] {
        std::string s = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
        return fuzz::Bytes(s.begin(), s.end());
      }(),
      [] {
        std::string s = "HTTP/1.0 301 Moved\r\nLocation: http://x/y\r\nConnection: close\r\n\r\n";
        return fuzz::Bytes(s.begin(), s.end());
      }(),
  };
  // 3000 runs, each on one input mutated from the corpus to at most 256 bytes.
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus, 256);
    Instance * file = HTTPFile::New();
    eInstance_IncRef(file);
    Instance * connection = HTTPConnection::New();
    eInstance_IncRef(connection);
    // The connection is tied to the file directly, with no socket behind it.
    HTTPConnection::Of(connection)->file = file;
    HTTPFile::Data * f = HTTPFile::Of(file);
    // Eight guard bytes past MAX_LOCATION are filled with '#', so a write past the limit shows at
    // index MAX_LOCATION.
    char relocation[zovra::sys::MAX_LOCATION + 8];
    memset(relocation, '#', sizeof relocation);
    relocation[0] = 0;
    f->relocation = relocation;
    size_t at = 0;
    int stalls = 0;
    while (at < input.size() && stalls < 3) {
      // Each piece is between 1 and 64 bytes, capped at what remains of the input.
      uint piece = (uint)std::min<size_t>(input.size() - at, 1 + rng.Below(64));
      uint used = Socket::OnReceive(connection, input.data() + at, piece);
      ASSERT_LE(used, piece);
      at += used;
      // This does what a reader does when the body starts: once the headers are done, readingBody
      // is set and bodyLeft is taken from totalSize.
      if (f->headersDone && !f->readingBody) f->readingBody = true, f->bodyLeft = f->totalSize;
      ASSERT_LE(f->bufferCount, zovra::net::HTTPFILE_BUFFERSIZE);
      f->bufferCount = f->bufferPos = 0; /* a reader empties the buffer between passes */
      // Three passes in a row that take nothing end the loop, so input the connection will not
      // take cannot spin it forever.
      stalls = used ? 0 : stalls + 1;
    }
    // The status stays within three decimal digits.
    ASSERT_TRUE(f->status >= 0 && f->status <= 999);
    ASSERT_LT(strlen(relocation), (size_t)zovra::sys::MAX_LOCATION);
    ASSERT_EQ(relocation[zovra::sys::MAX_LOCATION], '#');
    // The links are cleared before release, so neither instance keeps a pointer into this run's
    // stack buffer or to the other.
    f->relocation = nullptr;
    HTTPConnection::Of(connection)->file = nullptr;
    eInstance_DecRef(connection);
    eInstance_DecRef(file);
  });
}

}  // namespace
