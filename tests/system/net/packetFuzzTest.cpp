/* The packet framing reads outside data: seeded fuzzing of the receive pass and the default
   OnReceive with byte streams built from valid packets, refused size fields and random bytes,
   arriving in chunks of random sizes.

   ScriptedSocket's ReceiveData hands out the stream instead of reading a connection, so the whole
   receive side runs as it does on a real socket (its handle is a real, unconnected one). An
   independent reading of the stream says which packets must arrive and how the connection must
   end; every run must also leave the allocator's live blocks where they were. Iterations:
   SHEETRELAY_FUZZ_ITERATIONS, a few hundred by default. */
#include <gtest/gtest.h>
#include "tests/common/fuzz.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/system/net/netFixture.h"
#include "tests/system/net/recordingSocket.h"

using namespace zovra::com;
using zovra::net::Socket;

namespace {

constexpr uint32_t LIMIT = 65536;

struct Feed {
  std::string bytes;
  size_t at = 0;
  std::mt19937 * random;
  int maxChunk;
};

int ScriptedSocket_ReceiveData(Instance * self, byte * buffer, int count, uint flags);

struct ScriptedSocket : RuntimeClass<ScriptedSocket> {
  static constexpr ClassDeclaration declaration{"test::ScriptedSocket", "test::RecordingSocket", normalClass,
                                                publicAccess};
  struct Data {
    Feed * feed;
  };
  static void Describe(ClassBuilder<ScriptedSocket> & c) {
    c.Member("feed", "void *", &Data::feed);
    c.Override(Socket::ReceiveData, ScriptedSocket_ReceiveData);
  }
};

int ScriptedSocket_ReceiveData(Instance * self, byte * buffer, int count, uint) {
  Feed * f = ScriptedSocket::Of(self)->feed;
  size_t left = f->bytes.size() - f->at;
  if (left == 0) return 0; /* the peer closed */
  size_t n = std::uniform_int_distribution<size_t>(1, (size_t)f->maxChunk)(*f->random);
  if (n > left) n = left;
  if (n > (size_t)count) n = (size_t)count;
  memcpy(buffer, f->bytes.data() + f->at, n);
  f->at += n;
  return (int)n;
}

/* What a correct reader makes of `stream`: the packets, then how the connection ends. */
void Expect(const std::string & stream, std::vector<std::string> & packets, int & code) {
  size_t at = 0;
  code = zovra::net::remoteClosed;
  while (stream.size() - at >= 4) {
    const unsigned char * b = reinterpret_cast<const unsigned char *>(stream.data() + at);
    uint32_t size = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    if (size < 4 || size > LIMIT) {
      code = zovra::net::protocolError;
      return;
    }
    if (stream.size() - at < size) return;
    packets.push_back(stream.substr(at, size));
    at += size;
  }
}

std::string RandomStream(std::mt19937 & random) {
  std::string stream;
  int parts = std::uniform_int_distribution<int>(0, 12)(random);
  for (int i = 0; i < parts; i++) {
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0: { /* random bytes */
      int n = std::uniform_int_distribution<int>(1, 16)(random);
      for (int k = 0; k < n; k++) stream += (char)random();
      break;
    }
    case 1: { /* a refused or extreme size field */
      const uint32_t sizes[] = {0, 1, 3, LIMIT + 1, 0xffffffffu, 0x80000000u};
      uint32_t size = sizes[random() % std::size(sizes)];
      for (int k = 0; k < 4; k++) stream += (char)(size >> (8 * k));
      break;
    }
    case 2: /* a large packet near the limit */
      stream += PacketBytes(std::string(std::uniform_int_distribution<size_t>(LIMIT - 64, LIMIT - 4)(random), 'L'));
      break;
    default: { /* a small valid packet */
      std::string body(std::uniform_int_distribution<size_t>(0, 300)(random), '\0');
      for (char & c : body) c = (char)random();
      stream += PacketBytes(body);
    }
    }
  }
  /* Sometimes a cut-off end. */
  if (!stream.empty() && random() % 4 == 0) stream.resize(random() % stream.size());
  return stream;
}

long Iterations() { return (long)fuzz::Iterations(300); }

class PacketFuzzTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<RecordingSocket>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<ScriptedSocket>(app), nullptr);
  }

  /* Runs the receive passes over `stream` until the socket is disconnected. */
  void RunStream(const std::string & stream, std::mt19937 & random, Record & record) {
    Feed feed{stream, 0, &random, std::uniform_int_distribution<int>(1, 70000)(random)};
    Instance * s = ScriptedSocket::New();
    eInstance_IncRef(s);
    RecordingSocket::Of(s)->record = &record;
    ScriptedSocket::Of(s)->feed = &feed;
    Socket::processAlone.Set(s, 1);
    Socket::receiveLimit.Set(s, LIMIT);
    Socket::Data * d = Socket::Of(s);
    d->handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    d->connectState = 1;
    d->disconnectCode = -1;
    d->disconnected = 0;
    zovra::net::SocketSet readable = {};
    zovra::net::SocketSet_Add(readable, d->handle);
    /* Each pass reads or delivers something; far more passes than bytes means a hang. */
    for (size_t pass = 0; d->connectState != 0 && pass < stream.size() + 1000; pass++)
      zovra::net::Socket_ProcessEvents(s, &readable, nullptr, nullptr);
    EXPECT_EQ(d->connectState, 0) << "still connected after all passes";
    EXPECT_LE(d->receiveBufferSize, LIMIT);
    eInstance_DecRef(s);
  }
};

TEST_F(PacketFuzzTest, EveryStreamIsFramedLikeTheReferenceReader) {
  zovra::net::Network_Initialize();
  std::mt19937 random(20261214);
  int baseline = LivePooledBlocks();
  const long iterations = Iterations();
  for (long i = 0; i < iterations; i++) {
    std::string stream = RandomStream(random);
    std::vector<std::string> expected;
    int code;
    Expect(stream, expected, code);
    Record record;
    RunStream(stream, random, record);
    /* Compared without printing: a failure names the iteration and the first difference. */
    size_t same = 0;
    while (same < expected.size() && same < record.packets.size() && record.packets[same] == expected[same]) same++;
    ASSERT_TRUE(same == expected.size() && same == record.packets.size())
        << "iteration " << i << ": " << record.packets.size() << " packets, " << expected.size()
        << " expected, first difference at " << same << ", stream of " << stream.size() << " bytes";
    ASSERT_EQ(record.disconnects.size(), 1u) << "iteration " << i;
    ASSERT_EQ(record.disconnects[0], code) << "iteration " << i;
  }
  EXPECT_EQ(LivePooledBlocks(), baseline);
}

}  // namespace
