/* The upper layer's state table at a running listener and at the requester: which PDU may arrive
 * when, the abort that answers any other, the association time-out, and a listener pass that
 * silent connections do not slow down. The listener is served on this thread by
 * DICOMService::Serve, as a listener processed alone is; its peers are plain Winsock threads
 * using the PDU builders of dicomPeerScript.h. */
#include <atomic>
#include <functional>
#include <thread>

#include "object/memory/memory.h"
#include "tests/dicom/dicomPeerScript.h"

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Service;
using zovra::net::Socket;

static const char * IMPLICIT = "1.2.840.10008.1.2";
static const char * VERIFICATION = "1.2.840.10008.1.1";

/* The A-ABORT every unexpected PDU gets: service provider, unexpected PDU. */
static const Bytes UNEXPECTED_ABORT = {7, 0, 0, 0, 0, 4, 0, 0, 2, 2};

static Bytes EchoRequest(uint16 id = 3) {
  Instance * c = DICOMObject::Make(true, false);
  DICOMObject::AddUI(c, 0, 0x0002, VERIFICATION);
  DICOMObject::AddUS(c, 0, 0x0100, 0x0030);
  DICOMObject::AddUS(c, 0, 0x0110, id);
  DICOMObject::AddUS(c, 0, 0x0800, 0x0101);
  return DataPDU(c);
}

static Bytes VerificationRQ() { return AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {IMPLICIT}}}); }

/* One PDU read from a Winsock connection; empty when the connection ends first. */
static Bytes ReadPDU(PeerConnection & c) {
  const std::string header = c.ReadExactly(6);
  if (header.size() < 6) return {};
  const size_t length = (size_t)(uint8_t)header[2] << 24 | (size_t)(uint8_t)header[3] << 16 |
                        (size_t)(uint8_t)header[4] << 8 | (uint8_t)header[5];
  if (length > DICOM_MAX_PDU_LENGTH) return {};
  const std::string body = c.ReadExactly(length);
  if (body.size() < length) return {};
  return Join({Piece(header), Piece(body)});
}

class AssociationStateTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    service = StartAlone(DICOMService::New());
    DICOMService::aeTitle.Set(service, "SHEETRELAY");
    port = Service::port.Get(service);
  }
  void TearDown() override {
    Service::Stop(service);
    eInstance_DecRef(service);
    ServicesFixture::TearDown();
  }

  /* Runs `client` on a thread of its own and serves the listener, each pass waiting up to
     `wait` seconds, until `done` holds (once the client has returned, unless `whileRunning`);
     false when that does not happen within the bound. */
  bool Serve(const std::function<void()> & client, const std::function<bool()> & done, double wait = 0.05,
             bool whileRunning = false) {
    std::atomic<bool> returned = false;
    std::thread peer([&] {
      client();
      returned = true;
    });
    bool finished = false;
    for (DWORD start = GetTickCount(); !finished && GetTickCount() - start < BOUND_MS;) {
      DICOMService::Serve(service, wait);
      finished = (returned || whileRunning) && done();
    }
    if (!finished)
      while (Instance * c = Service::firstClient.Get(service)) Socket::Disconnect(c, zovra::net::remoteClosed);
    peer.join();
    return finished;
  }
  bool NoClients() { return Service::firstClient.Get(service) == nullptr; }
  int Clients() {
    int n = 0;
    for (Instance * c = Service::firstClient.Get(service); c; c = Socket::next.Get(c)) n++;
    return n;
  }

  /* A proper verification: association, C-ECHO answered with success, release. */
  bool EchoSucceeds() {
    Bytes ac, rsp, rp;
    const bool served = Serve(
        [&] {
          PeerConnection c;
          if (ConnectPeer(port, c)) {
            const Bytes request = Join({VerificationRQ(), EchoRequest()});
            c.SendAll(request.data(), request.size());
            ac = ReadPDU(c);
            rsp = ReadPDU(c);
            const Bytes release = PduOf(5, {0, 0, 0, 0});
            c.SendAll(release.data(), release.size());
            rp = ReadPDU(c);
          }
          c.Close();
        },
        [&] { return NoClients(); });
    if (!served || ac.empty() || ac[0] != 2 || rsp.size() <= 12 || rsp[0] != 4) return false;
    Instance * response = ObjectOf(rsp);
    const bool success =
        DICOMObject::GetUS(response, 0, 0x0100) == 0x8030 && DICOMObject::GetUS(response, 0, 0x0900) == 0x0000;
    eInstance_DecRef(response);
    return success && rp == PduOf(6, {0, 0, 0, 0});
  }

  Instance * service = nullptr;
  int port = 0;
};

/* Every PDU that does not belong where it arrives gets an A-ABORT (2, 2), the connection closed,
   a console line, and nothing else; a proper C-ECHO right after still succeeds. */
TEST_F(AssociationStateTest, ListenerAbortsUnexpectedPDUs) {
  const struct {
    const char * name;
    Bytes sent;                 /* what the peer sends */
    std::vector<Bytes> answers; /* what the listener sends back before its abort */
    const char * line;
  } cases[] = {
      {"A-ASSOCIATE-AC first", AssociateAC({{1, 0, IMPLICIT}}), {}, "Unexpected A-ASSOCIATE-AC; Association Abort\n"},
      {"A-ASSOCIATE-RJ first", PduOf(3, {0, 1, 1, 7}), {}, "Unexpected A-ASSOCIATE-RJ; Association Abort\n"},
      {"P-DATA-TF first", EchoRequest(), {}, "Unexpected P-DATA-TF; Association Abort\n"},
      {"A-RELEASE-RQ first", PduOf(5, {0, 0, 0, 0}), {}, "Unexpected A-RELEASE-RQ; Association Abort\n"},
      {"A-RELEASE-RP first", PduOf(6, {0, 0, 0, 0}), {}, "Unexpected A-RELEASE-RP; Association Abort\n"},
      {"the header of an A-ASSOCIATE-AC alone", {2, 0, 0, 0}, {}, "Unexpected A-ASSOCIATE-AC; Association Abort\n"},
      {"A-ASSOCIATE-AC on a standing association",
       Join({VerificationRQ(), AssociateAC({{1, 0, IMPLICIT}})}),
       {{2}},
       "Unexpected A-ASSOCIATE-AC; Association Abort\n"},
      {"a second A-ASSOCIATE-RQ",
       Join({VerificationRQ(), VerificationRQ()}),
       {{2}},
       "Unexpected A-ASSOCIATE-RQ; Association Abort\n"},
      {"an A-ASSOCIATE-RQ after the release",
       Join({VerificationRQ(), PduOf(5, {0, 0, 0, 0}), VerificationRQ()}),
       {{2}, {6}},
       "Unexpected A-ASSOCIATE-RQ; Association Abort\n"},
  };
  for (const auto & c : cases) {
    seam = RecordingSeam();
    std::string wire;
    ASSERT_TRUE(Serve(
        [&] {
          PeerConnection p;
          if (ConnectPeer(port, p)) {
            p.SendAll(c.sent.data(), c.sent.size());
            wire = p.ReadToEnd();
          }
          p.Close();
        },
        [&] { return NoClients(); }))
        << c.name;
    const auto pdus = SplitPDUs(wire);
    ASSERT_EQ(pdus.size(), c.answers.size() + 1) << c.name;
    for (size_t i = 0; i < c.answers.size(); i++) EXPECT_EQ(pdus[i][0], c.answers[i][0]) << c.name;
    EXPECT_EQ(pdus.back(), UNEXPECTED_ABORT) << c.name;
    EXPECT_NE(seam.console.find(c.line), std::string::npos) << c.name << ": " << seam.console;
    EXPECT_TRUE(seam.boxes.empty()) << c.name;
    EXPECT_TRUE(EchoSucceeds()) << c.name;
  }
}

/* The requester, given an A-ASSOCIATE-RQ in place of an answer: an A-ABORT, the connection
   closed, and the operator's failure box (none for a socket served on its own thread). */
TEST_F(AssociationStateTest, RequesterAbortsARequest) {
  for (const bool processAlone : {false, true}) {
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, processAlone);
    ASSERT_TRUE(MyDICOMSocket::Connect(s, cEcho, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, VerificationRQ());
    EXPECT_FALSE(Socket::connected.Get(s));
    EXPECT_FALSE(MyDICOMSocket::associated.Get(s));
    EXPECT_EQ(seam.console.rfind("Unexpected A-ASSOCIATE-RQ; Association Abort\n", 0), 0u) << seam.console;
    EXPECT_EQ(seam.boxes, processAlone ? std::vector<std::string>{}
                                       : std::vector<std::string>{"DICOM Error: Association Abort (waits)"});
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 2u);
    EXPECT_EQ(pdus[0][0], 1);
    EXPECT_EQ(pdus[1], UNEXPECTED_ABORT);
  }
}

/* With the association time-out made short: a connection silent from its start, one that stops
   inside its A-ASSOCIATE-RQ and one that stops inside a PDU of its association are closed
   without a word; an association idle between PDUs stays. */
TEST_F(AssociationStateTest, SilentConnectionsAreClosedAfterTheTimeOut) {
  DICOMService::answerTimeOut.Set(service, 0.3);
  const Bytes rq = VerificationRQ(), echo = EchoRequest();
  const std::vector<Bytes> scripts = {
      {},
      Bytes(rq.begin(), rq.begin() + 20),
      Join({rq, Bytes(echo.begin(), echo.begin() + 9)}),
  };
  std::atomic<int> closed = 0;
  std::vector<std::string> wires(scripts.size());
  PeerConnection idle;
  std::string idleWire;
  std::atomic<bool> idleAssociated = false;
  ASSERT_TRUE(Serve(
      [&] {
        std::vector<std::thread> peers;
        for (size_t i = 0; i < scripts.size(); i++)
          peers.emplace_back([&, i] {
            PeerConnection p;
            if (ConnectPeer(port, p)) {
              p.SendAll(scripts[i].data(), scripts[i].size());
              wires[i] = p.ReadToEnd();
            }
            p.Close();
            closed++;
          });
        if (ConnectPeer(port, idle)) {
          idle.SendAll(rq.data(), rq.size());
          idleAssociated = ReadPDU(idle).size() > 0;
        }
        for (auto & t : peers) t.join();
      },
      [&] { return closed == 3 && Clients() == 1; }));
  /* Only the standing association is left, and it still stands. */
  ASSERT_EQ(Clients(), 1);
  EXPECT_TRUE(idleAssociated);
  EXPECT_TRUE(MyDICOMSocket::associated.Get(Service::firstClient.Get(service)));
  /* The timed-out ones got no answer (the one inside its association only its A-ASSOCIATE-AC). */
  EXPECT_EQ(wires[0], "");
  EXPECT_EQ(wires[1], "");
  ASSERT_EQ(SplitPDUs(wires[2]).size(), 1u);
  EXPECT_EQ(SplitPDUs(wires[2])[0][0], 2);
  /* The request cut short is no request: its time-out runs from the acceptance. */
  auto count = [&](const std::string & line) {
    int n = 0;
    for (size_t at = seam.console.find(line); at != std::string::npos; at = seam.console.find(line, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("No Association Request in Time\n"), 2) << seam.console;
  EXPECT_EQ(count("Incomplete PDU Timed Out\n"), 1) << seam.console;
  idle.Close();
  ASSERT_TRUE(Serve([] {}, [&] { return NoClients(); }));
}

/* Sixty connections that never associate cost a listener pass nothing: with passes that may wait
   for as long as a peer's read does, a proper C-ECHO is answered as soon as it arrives. */
TEST_F(AssociationStateTest, HeldConnectionsDoNotDelayAnEcho) {
  constexpr int HELD = 60;
  /* The listener would close those past its limit at once: here they are to be held. */
  DICOMService::maxClients.Set(service, HELD + 1);
  std::vector<PeerConnection> held(HELD);
  std::atomic<int> opened = 0;
  ASSERT_TRUE(Serve(
      [&] {
        for (auto & h : held) opened += ConnectPeer(port, h) ? 1 : 0;
      },
      [&] { return Clients() == opened; }, 0.05));
  ASSERT_EQ(Clients(), HELD);
  /* Each pass may wait 60 s: an echo that had to wait a pass would fail the peer's reads, which
     give up after 20 s. The peer's close, after its answer, ends the last pass. */
  Bytes ac, rsp;
  std::atomic<bool> answered = false;
  EXPECT_TRUE(Serve(
      [&] {
        PeerConnection c;
        if (ConnectPeer(port, c)) {
          const Bytes request = Join({VerificationRQ(), EchoRequest()});
          c.SendAll(request.data(), request.size());
          ac = ReadPDU(c);
          rsp = ReadPDU(c);
        }
        answered = true;
        c.Close();
      },
      [&] { return answered && Clients() == HELD; }, 60, true));
  ASSERT_FALSE(ac.empty());
  EXPECT_EQ(ac[0], 2);
  ASSERT_GT(rsp.size(), 12u);
  Instance * response = ObjectOf(rsp);
  EXPECT_EQ(DICOMObject::GetUS(response, 0, 0x0900), 0x0000);
  eInstance_DecRef(response);
  for (auto & h : held) h.Close();
  EXPECT_TRUE(Serve([] {}, [&] { return NoClients(); }));
}

/* Past its limit the listener accepts a connection and closes it at once; those it holds are
   served as before, and once they are gone new ones are taken again. */
TEST_F(AssociationStateTest, ListenerHoldsAtMostItsLimit) {
  EXPECT_EQ(DICOMService::maxClients.Get(service), DEFAULT_MAX_LISTENER_CLIENTS);
  DICOMService::maxClients.Set(service, 3);
  std::vector<PeerConnection> held(5);
  std::atomic<int> closedAtOnce = 0;
  ASSERT_TRUE(Serve(
      [&] {
        for (auto & h : held) ConnectPeer(port, h);
        /* The two beyond the limit are closed; the three held get nothing within the time-out. */
        for (size_t i = 3; i < held.size(); i++) closedAtOnce += held[i].WaitClosed() ? 1 : 0;
      },
      [&] { return Clients() == 3; }));
  EXPECT_EQ(closedAtOnce, 2);
  EXPECT_NE(seam.console.find("Too Many Connections; Connection Closed\n"), std::string::npos) << seam.console;
  for (auto & h : held) h.Close();
  ASSERT_TRUE(Serve([] {}, [&] { return NoClients(); }));
  EXPECT_TRUE(EchoSucceeds());
}

/* An association that stays idle past the time-out is released: a peer that answers the
   A-RELEASE-RQ is closed after its A-RELEASE-RP; one that does not is aborted after another
   time-out. */
TEST_F(AssociationStateTest, IdleAssociationsAreReleased) {
  DICOMService::answerTimeOut.Set(service, 1);
  const Bytes rq = VerificationRQ();
  Bytes toAnswering, toSilent;
  std::atomic<bool> answeringClosed = false, silentClosed = false;
  ASSERT_TRUE(Serve(
      [&] {
        std::thread silent([&] {
          PeerConnection p;
          if (ConnectPeer(port, p)) {
            p.SendAll(rq.data(), rq.size());
            ReadPDU(p); /* the A-ASSOCIATE-AC */
            toSilent = ReadPDU(p);
            const Bytes abort = ReadPDU(p);
            toSilent.insert(toSilent.end(), abort.begin(), abort.end());
            silentClosed = p.WaitClosed();
          }
          p.Close();
        });
        PeerConnection p;
        if (ConnectPeer(port, p)) {
          p.SendAll(rq.data(), rq.size());
          ReadPDU(p);
          toAnswering = ReadPDU(p);
          const Bytes rp = PduOf(6, {0, 0, 0, 0});
          p.SendAll(rp.data(), rp.size());
          answeringClosed = p.WaitClosed();
        }
        p.Close();
        silent.join();
      },
      [&] { return NoClients(); }));
  const Bytes releaseRQ = PduOf(5, {0, 0, 0, 0});
  EXPECT_EQ(toAnswering, releaseRQ);
  EXPECT_TRUE(answeringClosed);
  EXPECT_EQ(toSilent, Join({releaseRQ, Bytes{7, 0, 0, 0, 0, 4, 0, 0, 0, 0}}));
  EXPECT_TRUE(silentClosed);
  auto count = [&](const std::string & line) {
    int n = 0;
    for (size_t at = seam.console.find(line); at != std::string::npos; at = seam.console.find(line, at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count("Association Idle; Release Request\n"), 2) << seam.console;
  EXPECT_EQ(count("No Answer from the Peer\n"), 1) << seam.console;
  EXPECT_TRUE(EchoSucceeds());
}

/* A peer that sends C-ECHO-RQs and never reads their answers: the listener's send gives up by
   the time-out and the connection goes; the listener then answers others. The peer reads nothing
   until its connection is gone (or the bound passes, which fails the test). */
TEST_F(AssociationStateTest, APeerThatDoesNotReadLosesItsConnection) {
  DICOMService::answerTimeOut.Set(service, 1);
  /* Made before connecting: the association time-out runs from the acceptance. */
  Bytes many = VerificationRQ();
  for (int i = 0; i < 20000; i++) {
    const Bytes echo = EchoRequest((uint16)(i + 1));
    many.insert(many.end(), echo.begin(), echo.end());
  }
  HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> peerGaveUp = false, closed = false;
  std::thread flood([&] {
    PeerConnection p;
    if (ConnectPeer(port, p)) {
      /* Its own sends are bounded too: the connection may end while they wait. */
      DWORD bound = BOUND_MS;
      setsockopt(p.handle, SOL_SOCKET, SO_SNDTIMEO, (const char *)&bound, sizeof bound);
      p.SendAll(many.data(), many.size());
      peerGaveUp = WaitForSingleObject(gone, BOUND_MS) != WAIT_OBJECT_0;
      closed = p.WaitClosed();
    }
    p.Close();
  });
  bool ended = false;
  for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < BOUND_MS;) {
    DICOMService::Serve(service, 0.05);
    ended = seam.console.find("C-Echo Request\n") != std::string::npos && NoClients();
  }
  SetEvent(gone);
  flood.join();
  CloseHandle(gone);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(peerGaveUp);
  EXPECT_TRUE(closed);
  EXPECT_NE(seam.console.find("Disconnected (remoteLost)\n"), std::string::npos);
  EXPECT_TRUE(EchoSucceeds());
}
