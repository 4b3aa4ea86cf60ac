/* A scripted DICOM peer for the association and service tests.
 *
 * The socket under test is connected to a plain Winsock Peer that records everything it is sent
 * until the socket closes; the test plays the peer's side by offering PDUs to the socket's
 * receive hook, then reads the recorded bytes back as PDUs. The operator seam records every box,
 * console line and study-list call.
 */
#pragma once

#include <string>
#include <vector>

#include "dicom/dicomServices.h"
#include "dicom/myDicomSocket.h"
#include "dicom/operatorSeam.h"
#include "object/containers/map.h"
#include "tests/dicom/dicomFixture.h"
#include "tests/system/net/peer.h"

struct RecordingSeam : zovra::dicom::OperatorSeam {
  std::string console;
  std::vector<std::string> boxes; /* "caption: text" with " (waits)" when it blocks */
  std::vector<std::string> calls; /* study window and main window calls */
  std::vector<zovra::dicom::StudyRow> rows;
  zovra::dicom::StudyQuery fields;
  bool windowCreated = true;

  void ShowMessage(const char * caption, const char * text, bool wait) override {
    boxes.push_back(std::string(caption) + ": " + text + (wait ? " (waits)" : ""));
  }
  void EnableMainWindow() override { calls.push_back("enable main window"); }
  void Print(const char * text) override { console += text; }
  bool StudyWindowCreated() override { return windowCreated; }
  int StudyRowCount() override { return (int)rows.size(); }
  void AddStudyRow(const zovra::dicom::StudyRow & row) override { rows.push_back(row); }
  void SortStudyRows() override { calls.push_back("sort"); }
  void DestroyStudyWindow() override {
    windowCreated = false;
    calls.push_back("destroy study window");
  }
  void SetLookUpFlag(bool on) override { calls.push_back(on ? "look-up on" : "look-up off"); }
  zovra::dicom::StudyQuery LookUpFields() override { return fields; }
};

/* Byte builders of the upper layer. */
inline Bytes Be16(unsigned v) { return {(uint8_t)(v >> 8), (uint8_t)v}; }
inline Bytes Be32(unsigned v) { return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v}; }
inline Bytes PduOf(int type, const Bytes & body) { return Join({{type, 0}, Be32((unsigned)body.size()), body}); }
inline Bytes ItemOf(int type, const Bytes & body) { return Join({{type, 0}, Be16((unsigned)body.size()), body}); }
inline Bytes AETitle(const std::string & title) {
  std::string padded = title;
  padded.resize(16, ' ');
  return Bytes(padded.begin(), padded.end());
}

struct ProposedContext {
  int id;
  std::string abstractSyntax;
  std::vector<std::string> transferSyntaxes;
};

/* An A-ASSOCIATE-RQ as a peer sends it. */
inline Bytes AssociateRQ(const std::string & called, const std::vector<ProposedContext> & contexts,
                         unsigned maxLength = 16384, const std::string & calling = "PEER") {
  Bytes body = Join({{0, 1, 0, 0},
                     AETitle(called),
                     AETitle(calling),
                     Bytes(32, 0),
                     ItemOf(0x10, Piece("1.2.840.10008.3.1.1.1").bytes)});
  for (const auto & c : contexts) {
    Bytes inner = Join({{c.id, 0, 0, 0}, ItemOf(0x30, Piece(c.abstractSyntax).bytes)});
    for (const auto & ts : c.transferSyntaxes) inner = Join({inner, ItemOf(0x40, Piece(ts).bytes)});
    body = Join({body, ItemOf(0x20, inner)});
  }
  body = Join({body, ItemOf(0x50, Join({ItemOf(0x51, Be32(maxLength)), ItemOf(0x52, Piece("1.2.3.4").bytes),
                                        ItemOf(0x55, Piece("PEER_1").bytes)}))});
  return PduOf(1, body);
}

/* An A-ASSOCIATE-AC with (id, result, transfer syntax) items. */
struct AnsweredContext {
  int id;
  int result;
  std::string transferSyntax;
  bool operator==(const AnsweredContext &) const = default;
};
inline Bytes AssociateAC(const std::vector<AnsweredContext> & contexts, unsigned maxLength = 16384) {
  Bytes body = Join(
      {{0, 1, 0, 0}, AETitle("PACS"), AETitle("ME"), Bytes(32, 0), ItemOf(0x10, Piece("1.2.840.10008.3.1.1.1").bytes)});
  for (const auto & c : contexts)
    body = Join({body, ItemOf(0x21, Join({{c.id, 0, c.result, 0}, ItemOf(0x40, Piece(c.transferSyntax).bytes)}))});
  body = Join({body, ItemOf(0x50, ItemOf(0x51, Be32(maxLength)))});
  return PduOf(2, body);
}

/* The answer items of a received A-ASSOCIATE-AC. */
inline std::vector<AnsweredContext> AnsweredContexts(const Bytes & ac) {
  std::vector<AnsweredContext> found;
  for (size_t at = 74; at + 4 <= ac.size();) {
    const size_t length = (size_t)ac[at + 2] << 8 | ac[at + 3];
    if (at + 4 + length > ac.size()) break;
    if (ac[at] == 0x21 && length >= 8) {
      const size_t tsLength = (size_t)ac[at + 10] << 8 | ac[at + 11];
      std::string ts(ac.begin() + (long)at + 12, ac.begin() + (long)(at + 12 + tsLength));
      found.push_back({ac[at + 4], ac[at + 6], ts});
    }
    at += 4 + length;
  }
  return found;
}

/* The maximum length announced in a received A-ASSOCIATE-RQ or -AC. */
inline unsigned AnnouncedMaxLength(const Bytes & pdu) {
  for (size_t at = 74; at + 4 <= pdu.size();) {
    const size_t length = (size_t)pdu[at + 2] << 8 | pdu[at + 3];
    if (pdu[at] == 0x50 && at + 12 <= pdu.size())
      return (unsigned)pdu[at + 8] << 24 | (unsigned)pdu[at + 9] << 16 | (unsigned)pdu[at + 10] << 8 | pdu[at + 11];
    at += 4 + length;
  }
  return 0;
}

/* The PDUs in a recorded byte stream. */
inline std::vector<Bytes> SplitPDUs(const std::string & wire) {
  std::vector<Bytes> pdus;
  for (size_t at = 0; at + 6 <= wire.size();) {
    const Bytes header(wire.begin() + (long)at, wire.begin() + (long)at + 6);
    const size_t length = (size_t)header[2] << 24 | (size_t)header[3] << 16 | (size_t)header[4] << 8 | header[5];
    if (at + 6 + length > wire.size()) break;
    pdus.emplace_back(wire.begin() + (long)at, wire.begin() + (long)(at + 6 + length));
    at += 6 + length;
  }
  return pdus;
}

/* One PDU read whole from a peer's connection; empty when the connection ended first, or when
   its length passes the most we announce (nothing of ours is longer). */
inline Bytes ReadPDU(PeerConnection & c) {
  const std::string header = c.ReadExactly(6);
  if (header.size() < 6) return {};
  const size_t length = (size_t)(uint8_t)header[2] << 24 | (size_t)(uint8_t)header[3] << 16 |
                        (size_t)(uint8_t)header[4] << 8 | (uint8_t)header[5];
  if (length > zovra::dicom::DICOM_MAX_PDU_LENGTH) return {};
  const std::string body = c.ReadExactly(length);
  if (body.size() < length) return {};
  return Join({Piece(header), Piece(body)});
}

/* A P-DATA-TF PDU carrying one whole object on context `id`. */
inline Bytes DataPDU(zovra::com::Instance * object, int id = 1) {
  using zovra::dicom::DICOMObject;
  const bool command = DICOMObject::Of(object)->commandSet;
  const Bytes bytes(DICOMObject::Bytes(object), DICOMObject::Bytes(object) + DICOMObject::Count(object));
  zovra::com::eInstance_DecRef(object);
  return PduOf(4, Join({Be32((unsigned)bytes.size() + 2), {id, command ? 3 : 2}, bytes}));
}

/* The object inside a received single-fragment P-DATA-TF PDU, as an object to read. */
inline zovra::com::Instance * ObjectOf(const Bytes & pdu, bool explicitVR = false) {
  using zovra::dicom::DICOMObject;
  zovra::com::Instance * object = DICOMObject::Make((pdu[11] & 1) != 0, explicitVR);
  zovra::com::eInstance_IncRef(object);
  zovra::com::SerialBuffer_WriteData(object, pdu.data() + 12, (unsigned)(pdu.size() - 12));
  return object;
}

/* The services registered, with the operator's reactions recorded in `seam`. */
class ServicesFixture : public DicomFixture {
 protected:
  void SetUp() override {
    DicomFixture::SetUp();
    ASSERT_TRUE(zovra::dicom::RegisterMyDICOMSocketModule(app));
    ASSERT_TRUE(zovra::dicom::RegisterDICOMServicesModule(app));
    ASSERT_TRUE(zovra::dicom::CreateDICOMServicesModuleInstances());
    zovra::dicom::SetOperatorSeam(&seam);
  }
  void TearDown() override {
    zovra::dicom::SetOperatorSeam(nullptr);
    zovra::dicom::DestroyDICOMServicesModuleInstances();
    DicomFixture::TearDown();
  }
  /* Offers `bytes` to the socket's receive hook as received, as far as it takes them. */
  static void Feed(zovra::com::Instance * s, const Bytes & bytes) {
    for (unsigned at = 0; at < bytes.size();) {
      const unsigned n = zovra::net::Socket::OnReceive(s, bytes.data() + at, (unsigned)bytes.size() - at);
      if (!n) break;
      at += n;
    }
  }
  /* Closes the socket (when still connected), waits for the peer and answers what it got. */
  static std::vector<Bytes> Finish(zovra::com::Instance * s, Peer & peer, const std::string & wire) {
    if (zovra::net::Socket::connected.Get(s)) zovra::net::Socket::Disconnect(s, zovra::net::remoteClosed);
    peer.Join();
    zovra::com::eInstance_DecRef(s);
    return SplitPDUs(wire);
  }

  RecordingSeam seam;
};
