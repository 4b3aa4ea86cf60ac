/* Association negotiation of MyDICOMSocket, both roles, through a scripted peer: what is
 * proposed, accepted and refused, the exact console lines, the boxes, and the bounded waits. */
#include "object/memory/memory.h"
#include "system/clock.h"
#include "tests/common/tickWrap.h"
#include "tests/dicom/dicomPeerScript.h"

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Socket;

static const char * IMPLICIT = "1.2.840.10008.1.2";
static const char * EXPLICIT = "1.2.840.10008.1.2.1";
static const char * JPEG = "1.2.840.10008.1.2.4.50";
static const char * VERIFICATION = "1.2.840.10008.1.1";
static const char * SC = "1.2.840.10008.5.1.4.1.1.7";

class AssociationTest : public ServicesFixture {
 protected:
  /* A socket connected to a peer that records what it is sent; an acceptor answers the called
     title "SHEETRELAY". `processAlone` also marks a socket whose events no window sees. */
  Instance * Open(Peer & peer, bool acceptor, bool processAlone = true) {
    Instance * s = MyDICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, processAlone);
    if (acceptor) {
      MyDICOMSocket::acceptor.Set(s, true);
      MyDICOMSocket::ownAETitle.Set(s, "SHEETRELAY");
      EXPECT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    }
    return s;
  }
};

/* The acceptor's answers to proposed contexts, with the exact lines printed. */
TEST_F(AssociationTest, AcceptorJudgesEveryContext) {
  const struct {
    const char * name;
    std::vector<ProposedContext> proposed;
    std::vector<AnsweredContext> answered;
    bool explicitVR;
  } cases[] = {
      {"mixed contexts",
       {{1, VERIFICATION, {EXPLICIT}}, {3, SC, {IMPLICIT}}},
       {{1, 0, EXPLICIT}, {3, 3, IMPLICIT}},
       true},
      {"JPEG first, then a little-endian syntax", {{1, SC, {JPEG, IMPLICIT}}}, {{1, 0, IMPLICIT}}, false},
      {"JPEG only", {{1, SC, {JPEG}}, {3, VERIFICATION, {IMPLICIT}}}, {{1, 4, JPEG}, {3, 0, IMPLICIT}}, false},
      {"unknown abstract syntax", {{5, "1.2.3", {IMPLICIT}}}, {{5, 3, IMPLICIT}}, false},
      {"no transfer syntax", {{7, SC, {}}}, {{7, 4, IMPLICIT}}, false},
  };
  for (const auto & c : cases) {
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Open(peer, true);
    Feed(s, AssociateRQ("SHEETRELAY", c.proposed));
    EXPECT_TRUE(MyDICOMSocket::associated.Get(s)) << c.name;
    EXPECT_EQ((bool)DICOMSocket::explicitVR.Get(s), c.explicitVR) << c.name;
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 1u) << c.name;
    EXPECT_EQ(pdus[0][0], 2) << c.name;
    EXPECT_EQ(AnsweredContexts(pdus[0]), c.answered) << c.name;
    EXPECT_EQ(AnnouncedMaxLength(pdus[0]), 65536u) << c.name;
  }
  EXPECT_EQ(seam.boxes.size(), 0u);
}

TEST_F(AssociationTest, AcceptorPrintsTheRequest) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Open(peer, true);
  Feed(s, AssociateRQ("SHEETRELAY", {{1, VERIFICATION, {EXPLICIT}}, {3, SC, {IMPLICIT}}}));
  Finish(s, peer, wire);
  EXPECT_EQ(seam.console,
            "Association Request\n"
            "protocolVersion: 0x0001\n"
            "appContext:      1.2.840.10008.3.1.1.1\n"
            "calledAETitle:   SHEETRELAY      \n"
            "callingAETitle:  PEER            \n"
            "Context ID: 1, Abstract Syntax: 1.2.840.10008.1.1\n"
            "prcID:           1\n"
            "transferSyntax:  1.2.840.10008.1.2.1\n"
            "abstractSyntax:  1.2.840.10008.1.1\n"
            "Context ID: 3, Abstract Syntax: 1.2.840.10008.5.1.4.1.1.7\n"
            "ml:              16384\n"
            "cuid:            1.2.3.4\n"
            "version:         PEER_1\n"
            "Disconnected (remoteClosed)\n\n");
}

/* A request for another AE title is rejected: permanent, service user, called title unknown. */
TEST_F(AssociationTest, WrongCalledTitleIsRejected) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Open(peer, true);
  Feed(s, AssociateRQ("OTHER", {{1, VERIFICATION, {IMPLICIT}}}));
  EXPECT_FALSE(MyDICOMSocket::associated.Get(s));
  EXPECT_FALSE(Socket::connected.Get(s));
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 1u);
  EXPECT_EQ(pdus[0], Bytes({3, 0, 0, 0, 0, 4, 0, 1, 1, 7}));
  EXPECT_NE(seam.console.find("Called AE Title Not Recognised\n"), std::string::npos);
}

/* A peer announcing no limit gets unfragmented answers, and is told our own limit. */
TEST_F(AssociationTest, MaximumZeroMeansUnfragmented) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Open(peer, true);
  Feed(s, AssociateRQ("SHEETRELAY", {{1, SC, {IMPLICIT}}}, 0));
  EXPECT_EQ(DICOMSocket::peerMaxLength.Get(s), 0u);
  Instance * big = DICOMObject::Make(false, false);
  const std::string text(100000, 'A');
  DICOMObject::AddLO(big, 0x0008, 0x1030, text.c_str());
  EXPECT_TRUE(DICOMSocket::TransferData(s, big, 1));
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 2u);
  EXPECT_EQ(AnnouncedMaxLength(pdus[0]), 65536u);
  EXPECT_GT(pdus[1].size(), 100000u);
}

/* Release, abort and a second request on a standing association. */
TEST_F(AssociationTest, AcceptorLeavesTheAssociation) {
  const struct {
    const char * name;
    Bytes after;
    Bytes answer;
    bool connected;
    const char * line;
  } cases[] = {
      {"release request",
       PduOf(5, {0, 0, 0, 0}),
       {6, 0, 0, 0, 0, 4, 0, 0, 0, 0},
       true,
       "Association Release Request\n"},
      {"abort", PduOf(7, {0, 0, 2, 1}), {}, false, "Association Abort; source: 2, reason: 1\n"},
      {"second request",
       AssociateRQ("SHEETRELAY", {{1, SC, {IMPLICIT}}}),
       {7, 0, 0, 0, 0, 4, 0, 0, 2, 2},
       false,
       "Association Request\n"},
  };
  for (const auto & c : cases) {
    seam.console.clear();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Open(peer, true);
    Feed(s, AssociateRQ("SHEETRELAY", {{1, SC, {IMPLICIT}}}));
    seam.console.clear();
    Feed(s, c.after);
    EXPECT_FALSE(MyDICOMSocket::associated.Get(s)) << c.name;
    EXPECT_EQ((bool)Socket::connected.Get(s), c.connected) << c.name;
    EXPECT_EQ(seam.console.rfind(c.line, 0), 0u) << c.name << ": " << seam.console;
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), c.answer.empty() ? 1u : 2u) << c.name;
    if (!c.answer.empty()) {
      EXPECT_EQ(pdus[1], c.answer) << c.name;
    }
  }
  /* Remote events on listener connections never raise boxes. */
  EXPECT_EQ(seam.boxes.size(), 0u);
}

/* The request proposed for each job: its length field and its contexts. */
TEST_F(AssociationTest, RequesterProposesOneContextPerJob) {
  const struct {
    int job;
    uint length;
  } cases[] = {{cEcho, 205}, {cStore, 236}, {cFind, 238}};
  for (const auto & c : cases) {
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Open(peer, false);
    EXPECT_TRUE(MyDICOMSocket::Connect(s, c.job, "127.0.0.1", peer.port, "PACS", "ME"));
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 1u);
    EXPECT_EQ(pdus[0][0], 1);
    EXPECT_EQ(GetBigEndian32(pdus[0].data() + 2), c.length) << c.job;
    EXPECT_EQ(AnnouncedMaxLength(pdus[0]), 65536u);
  }
}

TEST_F(AssociationTest, FailedConnectionIsReported) {
  Instance * s = MyDICOMSocket::New();
  eInstance_IncRef(s);
  Socket::processAlone.Set(s, true);
  EXPECT_FALSE(MyDICOMSocket::Connect(s, cEcho, "127.0.0.1", ClosedPort(), "PACS", "ME"));
  EXPECT_EQ(seam.console, "Connection Failed\n");
  eInstance_DecRef(s);
}

/* A socket connected but not associated connects afresh, so that a request goes out. */
TEST_F(AssociationTest, ConnectOnAnUnassociatedSocketStartsOver) {
  std::vector<std::string> wires(2);
  int n = 0;
  Peer peer([&](PeerConnection & p) { wires[n++] = p.ReadToEnd(); }, 2);
  Instance * s = Open(peer, false);
  EXPECT_TRUE(MyDICOMSocket::Connect(s, cEcho, "127.0.0.1", peer.port, "PACS", "ME"));
  EXPECT_TRUE(MyDICOMSocket::Connect(s, cStore, "127.0.0.1", peer.port, "PACS", "ME"));
  Finish(s, peer, "");
  EXPECT_EQ(peer.accepted, 2);
  for (const auto & wire : wires) {
    const auto pdus = SplitPDUs(wire);
    ASSERT_EQ(pdus.size(), 1u);
    EXPECT_EQ(pdus[0][0], 1);
  }
}

/* The requester takes the context it proposed, accepted with a syntax it offered (an accepted
   context it never proposed is passed over), and starts its job. */
TEST_F(AssociationTest, RequesterActsOnTheAcknowledgement) {
  std::string wire;
  Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
  Instance * s = Open(peer, false, false);
  ASSERT_TRUE(MyDICOMSocket::Connect(s, cFind, "127.0.0.1", peer.port, "PACS", "ME"));
  Feed(s, AssociateAC({{3, 0, IMPLICIT}, {1, 0, EXPLICIT}}, 4096));
  EXPECT_TRUE(MyDICOMSocket::associated.Get(s));
  EXPECT_EQ(MyDICOMSocket::contextID.Get(s), 1);
  EXPECT_TRUE(DICOMSocket::explicitVR.Get(s));
  EXPECT_EQ(DICOMSocket::peerMaxLength.Get(s), 4096u);
  const auto pdus = Finish(s, peer, wire);
  ASSERT_EQ(pdus.size(), 3u);
  EXPECT_EQ(pdus[1][0], 4); /* the C-FIND-RQ, then its identifier */
  EXPECT_EQ(seam.console, "Association Acknowledgement\nDisconnected (remoteClosed)\n\n");
}

/* Answers without an accepted context, rejections and aborts: lines, boxes, what is sent. */
TEST_F(AssociationTest, RequesterReportsRefusals) {
  const struct {
    const char * name;
    int job;
    bool processAlone;
    Bytes answer;
    std::vector<std::string> boxes;
    int lastSent;
    const char * line;
  } cases[] = {
      {"no context, echo",
       cEcho,
       false,
       AssociateAC({{1, 3, IMPLICIT}}),
       {"DICOM Error: No Acceptable Presentation Context (waits)"},
       5,
       "No Acceptable Presentation Context\n"},
      {"no context, storage",
       cStore,
       false,
       AssociateAC({{1, 4, IMPLICIT}}),
       {},
       5,
       "No Acceptable Presentation Context\n"},
      {"rejected",
       cEcho,
       false,
       PduOf(3, {0, 1, 1, 7}),
       {"DICOM Error: Association Rejected (waits)"},
       1,
       "Association Rejected\n"},
      {"rejected, own thread", cStore, true, PduOf(3, {0, 1, 1, 7}), {}, 1, "Association Rejected\n"},
      {"aborted",
       cFind,
       false,
       PduOf(7, {0, 0, 0, 0}),
       {"DICOM Error: Association Abort (waits)"},
       1,
       "Association Abort; source: 0, reason: 0\n"},
  };
  for (const auto & c : cases) {
    seam = RecordingSeam();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Open(peer, false, c.processAlone);
    ASSERT_TRUE(MyDICOMSocket::Connect(s, c.job, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, c.answer);
    EXPECT_FALSE(MyDICOMSocket::associated.Get(s)) << c.name;
    EXPECT_EQ(seam.boxes, c.boxes) << c.name;
    EXPECT_EQ(seam.console.rfind(c.line, 0), 0u) << c.name << ": " << seam.console;
    const auto pdus = Finish(s, peer, wire);
    ASSERT_FALSE(pdus.empty()) << c.name;
    EXPECT_EQ(pdus.back()[0], c.lastSent) << c.name;
  }
}

/* An answer that accepts none of the proposed contexts: the association is released and the
   connection closed before the operator's box, which waits and would otherwise hold it open
   without end; a look-up's empty list closes first, the box saying why. */
TEST_F(AssociationTest, NoAcceptableContextClosesBeforeItsBox) {
  struct OrderSeam : RecordingSeam {
    Instance * socket = nullptr;
    std::vector<std::string> events;
    void ShowMessage(const char * caption, const char * text, bool wait) override {
      RecordingSeam::ShowMessage(caption, text, wait);
      events.push_back(Socket::connected.Get(socket) ? "box, connection open" : "box, connection closed");
    }
    void DestroyStudyWindow() override {
      RecordingSeam::DestroyStudyWindow();
      events.push_back("destroy study window");
    }
    void SetLookUpFlag(bool on) override {
      RecordingSeam::SetLookUpFlag(on);
      events.push_back(on ? "look-up on" : "look-up off");
    }
  };
  const struct {
    const char * name;
    int job;
    std::vector<std::string> events;
  } cases[] = {
      {"echo", cEcho, {"box, connection closed"}},
      {"look-up", cFind, {"look-up off", "destroy study window", "box, connection closed"}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    OrderSeam order;
    SetOperatorSeam(&order);
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Open(peer, false, false);
    order.socket = s;
    ASSERT_TRUE(MyDICOMSocket::Connect(s, c.job, "127.0.0.1", peer.port, "PACS", "ME"));
    Feed(s, AssociateAC({{1, 3, IMPLICIT}}));
    EXPECT_EQ(order.events, c.events);
    EXPECT_EQ(order.boxes, std::vector<std::string>{"DICOM Error: No Acceptable Presentation Context (waits)"});
    EXPECT_FALSE(Socket::connected.Get(s));
    /* The release request is the last the peer got. */
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 2u);
    EXPECT_EQ(pdus[1], Bytes({5, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
    SetOperatorSeam(&seam);
  }
}

/* An answer that does not come in time ends the connection with an A-ABORT and a failure, also
   when the system's tick count wraps while the answer is awaited. */
TEST_F(AssociationTest, AnswerWaitIsBounded) {
  const struct {
    const char * name;
    double wrapIn; /* seconds until the tick count wraps; negative: no wrap near */
    double answerTimeOut;
  } cases[] = {
      {"no wrap", -1, 0.05},
      {"the tick count wraps during the wait", 0.4, 1.0},
  };
  for (const auto & c : cases) {
    seam.boxes.clear();
    std::string wire;
    Peer peer([&](PeerConnection & p) { wire = p.ReadToEnd(); });
    Instance * s = Open(peer, false, false);
    MyDICOMSocket::answerTimeOut.Set(s, c.answerTimeOut);
    if (c.wrapIn >= 0) testkit::WrapTickIn(c.wrapIn);
    const double start = zovra::sys::GetTimeMonotonic();
    ASSERT_TRUE(MyDICOMSocket::Connect(s, cEcho, "127.0.0.1", peer.port, "PACS", "ME")) << c.name;
    while (!MyDICOMSocket::CheckAnswerWait(s) && zovra::sys::GetTimeMonotonic() - start < 20) Sleep(10);
    EXPECT_FALSE(Socket::connected.Get(s)) << c.name;
    EXPECT_GE(zovra::sys::GetTimeMonotonic() - start, c.answerTimeOut) << c.name;
    EXPECT_EQ(seam.boxes, std::vector<std::string>{"DICOM Error: No Answer from the Peer (waits)"}) << c.name;
    const auto pdus = Finish(s, peer, wire);
    ASSERT_EQ(pdus.size(), 2u) << c.name;
    EXPECT_EQ(pdus[1], Bytes({7, 0, 0, 0, 0, 4, 0, 0, 0, 0})) << c.name;
  }
}

/* A box about the peer runs a loop of its own, as a modal box does, whose passes serve the
   network meanwhile. The PDU that opened it is never handled again in that loop, however much
   more the peer sends: one box, never one inside another. */
TEST_F(AssociationTest, ABoxDoesNotHandleItsPDUAgain) {
  struct ModalSeam : RecordingSeam {
    Instance * socket = nullptr;
    int depth = 0, deepest = 0;
    void ShowMessage(const char * caption, const char * text, bool wait) override {
      RecordingSeam::ShowMessage(caption, text, wait);
      deepest = std::max(deepest, ++depth);
      /* Past two the fault is shown; going on would only overflow the stack. */
      for (int i = 0; wait && depth < 3 && i < 25; i++) Socket::ProcessTimeOut(socket, 0.02);
      depth--;
    }
  };
  const struct {
    const char * name;
    Bytes answer;
    const char * box;
  } cases[] = {
      {"aborted", PduOf(7, {0, 0, 0, 0}), "DICOM Error: Association Abort (waits)"},
      {"rejected", PduOf(3, {0, 1, 1, 7}), "DICOM Error: Association Rejected (waits)"},
      {"no context", AssociateAC({{1, 3, IMPLICIT}}), "DICOM Error: No Acceptable Presentation Context (waits)"},
  };
  for (const auto & c : cases) {
    ModalSeam modal;
    SetOperatorSeam(&modal);
    /* The answer, then a byte at a time while the box is open. */
    Peer peer([&](PeerConnection & p) {
      p.SendAll(c.answer.data(), c.answer.size());
      for (int i = 0; i < 40; i++) {
        Sleep(10);
        const char trailing = 6;
        if (!p.SendAll(&trailing, 1)) break;
      }
      p.ReadToEnd();
    });
    Instance * s = Open(peer, false, false);
    modal.socket = s;
    ASSERT_TRUE(MyDICOMSocket::Connect(s, cEcho, "127.0.0.1", peer.port, "PACS", "ME"));
    for (DWORD start = GetTickCount(); modal.boxes.empty() && GetTickCount() - start < BOUND_MS;)
      Socket::ProcessTimeOut(s, 0.05);
    EXPECT_EQ(modal.boxes, std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(modal.deepest, 1) << c.name;
    if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
    peer.Join();
    eInstance_DecRef(s);
    SetOperatorSeam(&seam);
  }
}
