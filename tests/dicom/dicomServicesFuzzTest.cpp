/* Seeded fuzzing of the association and service handlers: streams of association requests and
 * acknowledgements, commands, data sets, releases and aborts, mutated and cut, offered to a
 * listener connection and to the operator's socket, and sent over TCP by a plain Winsock peer
 * to a running listener, one connection per input. Nothing may crash, hang or leak, whatever
 * the peer sends, and the listener still answers a proper C-ECHO afterwards.
 * SHEETRELAY_FUZZ_ITERATIONS sets the number of inputs (tests/common/fuzz.h).
 */
#include <atomic>
#include <thread>

#include "object/memory/memory.h"
#include "tests/common/fuzz.h"
#include "tests/dicom/dicomPeerScript.h"
#include "tests/system/net/servedAlone.h"

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Service;
using zovra::net::Socket;

class DicomServicesFuzzTest : public ServicesFixture {};

static const char * IMPLICIT = "1.2.840.10008.1.2";
static const char * SC = "1.2.840.10008.5.1.4.1.1.7";
static const char * FIND = "1.2.840.10008.5.1.4.1.2.2.1";
static const char * VERIFICATION = "1.2.840.10008.1.1";

/* A command; a response (bit 15 of `field`) answers message 3, and names no SOP class when
   `sopClass` is null. */
static Bytes CommandPDU(const char * sopClass, uint16 field, uint16 dataSet, int status) {
  Instance * c = DICOMObject::Make(true, false);
  if (sopClass) DICOMObject::AddUI(c, 0, 0x0002, sopClass);
  DICOMObject::AddUS(c, 0, 0x0100, field);
  DICOMObject::AddUS(c, 0, field & 0x8000 ? 0x0120 : 0x0110, 3);
  DICOMObject::AddUS(c, 0, 0x0800, dataSet);
  if (status >= 0) DICOMObject::AddUS(c, 0, 0x0900, (uint16)status);
  DICOMObject::AddUI(c, 0, 0x1000, "1.2.3.4");
  return DataPDU(c);
}

static Bytes IdentifierPDU() {
  Instance * d = DICOMObject::Make(false, false);
  DICOMObject::AddString(d, 0x0008, 0x0020, "DA", "20240315");
  DICOMObject::AddString(d, 0x0008, 0x0030, "TM", "101010.5");
  DICOMObject::AddPN(d, 0x0010, 0x0010, "DOE^JOHN");
  DICOMObject::AddUI(d, 0x0020, 0x000D, "1.2.3");
  return DataPDU(d);
}

/* What a listener's peer sends: association requests with stores, queries, echoes, releases and
   aborts. */
static std::vector<fuzz::Bytes> ListenerCorpus() {
  return {
      Join({AssociateRQ("SHEETRELAY", {{1, SC, {"1.2.840.10008.1.2.4.50", IMPLICIT}}, {3, VERIFICATION, {IMPLICIT}}}),
            CommandPDU(SC, 0x0001, 0x0001, -1), IdentifierPDU(), PduOf(6, {0, 0, 0, 0})}),
      Join({AssociateRQ("SHEETRELAY", {{1, FIND, {IMPLICIT}}}, 0), CommandPDU(FIND, 0x0020, 0x0001, -1),
            IdentifierPDU(), PduOf(5, {0, 0, 0, 0})}),
      Join({AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {IMPLICIT}}}), CommandPDU(VERIFICATION, 0x0030, 0x0101, -1),
            PduOf(7, {0, 0, 2, 1})}),
  };
}

TEST_F(DicomServicesFuzzTest, HandlersTakeAnyStream) {
  std::vector<fuzz::Bytes> corpus = ListenerCorpus();
  corpus.push_back(Join({AssociateAC({{1, 0, IMPLICIT}}), CommandPDU(FIND, 0x8020, 0x0001, 0xFF00), IdentifierPDU(),
                         CommandPDU(FIND, 0x8020, 0x0101, 0), PduOf(6, {0, 0, 0, 0})}));
  corpus.push_back(
      Join({AssociateAC({{1, 3, IMPLICIT}, {3, 0, "1.2.840.10008.1.2.1"}}), CommandPDU(VERIFICATION, 0x8030, 0x0101, 0),
            CommandPDU(SC, 0x8001, 0x0101, 0xA700), CommandPDU(nullptr, 0x8001, 0x0101, 0), PduOf(3, {0, 1, 1, 7})}));
  /* The template classes the handlers use are made before counting blocks. */
  ASSERT_NE(eSystem_FindClass(app, "zovra::com::Array<PDUSubObject>"), nullptr);
  ASSERT_NE(eSystem_FindClass(app, "zovra::com::Array<PresentationContext>"), nullptr);
  Instance * first = MyDICOMSocket::New();
  eInstance_IncRef(first);
  MyDICOMSocket::ownAETitle.Set(first, "SHEETRELAY");
  eInstance_DecRef(first);
  const int baseline = LivePooledBlocks();
  fuzz::Run(2000, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 128);
    seam = RecordingSeam();
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    const bool acceptor = rng.OneIn(2);
    MyDICOMSocket::acceptor.Set(s, acceptor);
    MyDICOMSocket::ownAETitle.Set(s, "SHEETRELAY");
    MyDICOMSocket::Of(s)->whatToDo = (int)rng.Below(4);
    /* Awaiting message 3 (the corpus's responses answer it), another one, or none. */
    DICOMSocket::Of(s)->awaitingResponse = !rng.OneIn(4);
    DICOMSocket::Of(s)->requestMessageID = rng.OneIn(4) ? (uint16)rng.Below(65536) : 3;
    uint at = 0;
    for (uint used; at < input.size() && (used = Socket::OnReceive(s, input.data() + at, (uint)input.size() - at));)
      at = used > input.size() - at ? (uint)input.size() : at + used;
    if (acceptor) {
      ASSERT_TRUE(seam.rows.empty()) << fuzz::Hex(input);
    }
    ASSERT_LE(seam.rows.size(), input.size());
    eInstance_DecRef(s);
    ASSERT_EQ(LivePooledBlocks(), baseline) << fuzz::Hex(input);
  });
}

/* A listener served on this thread, as the program's own thread would serve it. */
class ListenerUnderFire {
 public:
  explicit ListenerUnderFire(Instance * service) : service(service) {}

  /* Runs `client` on a thread of its own and serves the listener until the client is done and
     its connection is gone; false when that does not happen within the bound (a hang). */
  template <typename Client>
  bool Serve(Client client) {
    std::atomic<bool> done = false;
    std::thread peer([&] {
      client();
      done = true;
    });
    bool accepted = false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < BOUND_MS;) {
      if (!accepted) {
        accepted = Service::Process(service);
        continue;
      }
      Instance * first = Service::firstClient.Get(service);
      if (!first && done) break;
      for (Instance * c = first; c;) {
        /* The successor is taken first: a client that disconnects leaves the list. */
        Instance * next = Socket::next.Get(c);
        ProcessWhenReadable(c, 0.01);
        c = next;
      }
    }
    const bool finished = done && !Service::firstClient.Get(service);
    if (!finished) {
      /* The peer's reads give up on their own; the listener's connections are ended here. */
      while (Instance * c = Service::firstClient.Get(service)) Socket::Disconnect(c, zovra::net::remoteClosed);
    }
    peer.join();
    return finished;
  }

 private:
  Instance * service;
};

/* Still standing: a proper association, a C-ECHO answered with success, a release. */
static void ExpectEchoAnswered(ListenerUnderFire & listener, int port) {
  Bytes ac, rsp, rp;
  const bool served = listener.Serve([&] {
    PeerConnection c;
    if (ConnectPeer(port, c)) {
      const Bytes request = Join(
          {AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {IMPLICIT}}}), CommandPDU(VERIFICATION, 0x0030, 0x0101, -1)});
      c.SendAll(request.data(), request.size());
      ac = ReadPDU(c);
      rsp = ReadPDU(c);
      const Bytes release = PduOf(5, {0, 0, 0, 0});
      c.SendAll(release.data(), release.size());
      rp = ReadPDU(c);
    }
    c.Close();
  });
  EXPECT_TRUE(served);
  ASSERT_FALSE(ac.empty());
  EXPECT_EQ(ac[0], 2);
  EXPECT_EQ(AnsweredContexts(ac), (std::vector<AnsweredContext>{{1, 0, IMPLICIT}}));
  ASSERT_GT(rsp.size(), 12u);
  EXPECT_EQ(rsp[0], 4);
  Instance * response = ObjectOf(rsp);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0100), 0x8030);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0120), 3);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0900), 0x0000);
  eInstance_DecRef(response);
  EXPECT_EQ(rp, PduOf(6, {0, 0, 0, 0}));
}

TEST_F(DicomServicesFuzzTest, ListenerOverTcpTakesAnyPeer) {
  Instance * service = StartAlone(DICOMService::New());
  DICOMService::aeTitle.Set(service, "SHEETRELAY");
  const int port = Service::port.Get(service);
  ListenerUnderFire listener(service);
  const std::vector<fuzz::Bytes> corpus = ListenerCorpus();

  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 256);
    /* Sent in up to three pieces; then the peer either half-closes and reads what comes back
       until the listener closes, or drops the connection at once with a reset. */
    const size_t cut1 = (size_t)rng.Below(input.size() + 1), cut2 = cut1 + (size_t)rng.Below(input.size() - cut1 + 1);
    const bool reset = rng.OneIn(4);
    const bool served = listener.Serve([&] {
      PeerConnection c;
      if (ConnectPeer(port, c)) {
        c.SendAll(input.data(), cut1);
        c.SendAll(input.data() + cut1, cut2 - cut1);
        c.SendAll(input.data() + cut2, input.size() - cut2);
        if (reset) {
          const linger abortive = {1, 0};
          setsockopt(c.handle, SOL_SOCKET, SO_LINGER, (const char *)&abortive, sizeof abortive);
        } else {
          shutdown(c.handle, SD_SEND);
          c.WaitClosed();
        }
      }
      c.Close();
    });
    ASSERT_TRUE(served) << "the listener hung on " << fuzz::Hex(input);
    ASSERT_TRUE(seam.rows.empty()) << fuzz::Hex(input);
  });

  ExpectEchoAnswered(listener, port);
  Service::Stop(service);
  eInstance_DecRef(service);
}

/* PDUs of every type in random orders, some mutated, to both roles. */
static fuzz::Bytes RandomOrder(fuzz::Rng & rng) {
  static const std::vector<fuzz::Bytes> pool = {
      AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {IMPLICIT}}}),
      AssociateAC({{1, 0, IMPLICIT}}),
      PduOf(3, {0, 1, 1, 7}),
      CommandPDU(VERIFICATION, 0x0030, 0x0101, -1),
      CommandPDU(FIND, 0x8020, 0x0101, 0),
      IdentifierPDU(),
      PduOf(5, {0, 0, 0, 0}),
      PduOf(6, {0, 0, 0, 0}),
      PduOf(7, {0, 0, 2, 1}),
      PduOf(9, {0, 0, 0, 0}),
  };
  fuzz::Bytes input;
  for (uint64_t i = 0, n = 1 + rng.Below(6); i < n; i++) {
    const fuzz::Bytes & pdu = pool[rng.Below(pool.size())];
    input.insert(input.end(), pdu.begin(), pdu.end());
  }
  if (rng.OneIn(4)) fuzz::Mutate(rng, input, pool);
  if (rng.OneIn(4)) input.resize(rng.Below(input.size() + 1));
  return input;
}

/* What one side sent may be: an acceptor, nothing before its A-ASSOCIATE-AC but an abort or a
   rejection (of a request); a requester, its request and never an acceptor's answer; either,
   nothing after an abort. Empty when it holds, else what broke. */
static std::string StateViolation(const std::vector<Bytes> & sent, bool acceptor) {
  bool associated = false;
  for (size_t i = 0; i < sent.size(); i++) {
    const int type = sent[i][0];
    if (type == 7 && i + 1 < sent.size()) return "a PDU after an abort";
    if (acceptor && type == 2) associated = true;
    if (acceptor && !associated && type != 3 && type != 7) return "a reply before the association";
    if (!acceptor && (i == 0) != (type == 1)) return "a requester sent a request out of place";
    if (!acceptor && (type == 2 || type == 3)) return "a requester answered as an acceptor";
  }
  return "";
}

TEST_F(DicomServicesFuzzTest, StateTableHoldsForAnyOrder) {
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = RandomOrder(rng);
    const bool acceptor = rng.OneIn(2);
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, true);
    if (acceptor) {
      MyDICOMSocket::acceptor.Set(s, true);
      MyDICOMSocket::ownAETitle.Set(s, "SHEETRELAY");
      ASSERT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    } else {
      ASSERT_TRUE(MyDICOMSocket::Connect(s, (int)rng.Below(3), "127.0.0.1", peer.port, "PACS", "ME"));
    }
    Feed(s, input);
    const std::string broken = StateViolation(Finish(s, peer, wire), acceptor);
    ASSERT_EQ(broken, "") << (acceptor ? "acceptor: " : "requester: ") << fuzz::Hex(input);
  });

  /* The same orders over TCP to a running listener, which answers a proper C-ECHO afterwards. */
  Instance * service = StartAlone(DICOMService::New());
  DICOMService::aeTitle.Set(service, "SHEETRELAY");
  const int port = Service::port.Get(service);
  ListenerUnderFire listener(service);
  fuzz::Run(100, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = RandomOrder(rng);
    std::string wire;
    const bool served = listener.Serve([&] {
      PeerConnection c;
      if (ConnectPeer(port, c)) {
        c.SendAll(input.data(), input.size());
        shutdown(c.handle, SD_SEND);
        wire = c.ReadToEnd();
      }
      c.Close();
    });
    ASSERT_TRUE(served) << "the listener hung on " << fuzz::Hex(input);
    ASSERT_EQ(StateViolation(SplitPDUs(wire), true), "") << fuzz::Hex(input);
  });
  ExpectEchoAnswered(listener, port);
  Service::Stop(service);
  eInstance_DecRef(service);
}
