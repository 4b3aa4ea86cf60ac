/* A scripted archive for the sender's tests: a plain Winsock peer (tests/system/net/peer.h) that
 * accepts one association, reads each C-STORE-RQ and answers it as its script says, and replies
 * to the release.
 *
 * The script is asked once per request, after the request's data set arrived: it answers the
 * status to send, `silent` (no answer at all), `reset` (no answer: the connection is reset, as
 * an archive that fails in the middle of a page), AnswerThenReset(status) (the answer, then
 * the reset, as one that fails between pages), `noStatus` (an answer to the request that carries
 * no Status), `otherInstance` (a success naming another SOP instance), `emptyInstance` (a
 * success whose Affected SOP Instance UID is empty) or `halfAnswer` (the first 12 bytes of a
 * success, then nothing more: an archive that stalls in the middle of an answer), and may act
 * meanwhile (cancel the study).
 * `afterAnswer` runs just after an answer went, `onAssociate` when an A-ASSOCIATE-RQ came, before
 * the answer to it, `onRelease` when an A-RELEASE-RQ came, before the reply to it; `onCommand`
 * when a command (counted from 1 over all connections) has arrived, before the peer reads its data
 * set. With `stopReadingAfterCommand`, the peer reads the first command and then no more bytes
 * until the connection ends, as an archive that hangs in the middle of a page.
 *
 * Every data set that arrives is recorded (`Received`) with the attributes that say whose page
 * it is.
 */
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/dicom/dicomPeerScript.h"

/* What one data set the archive received says of itself. */
struct ReceivedPage {
  std::string sopInstanceUID, seriesUID, studyUID, patientName;
  int request;   /* from 1, over all connections */
  bool answered; /* an answer was sent for it (with the script's status) */
};

class ScriptedPacs {
 public:
  static constexpr int silent = -1;
  static constexpr int reset = -2;
  static constexpr int noStatus = -3;
  static constexpr int otherInstance = -4;
  static constexpr int halfAnswer = -5;
  static constexpr int emptyInstance = -6;
  static constexpr int answerThenReset = 0x10000;
  static int AnswerThenReset(int status) { return answerThenReset | status; }
  using Answer = std::function<int(int request)>; /* request counts from 1 */
  std::function<void(int request)> afterAnswer;
  std::function<void()> onAssociate;
  std::function<void()> onRelease;
  std::function<void(int command)> onCommand;
  int resetAtCommand = 0; /* the connection is reset when this command (from 1) has arrived; 0: never */

  /* `connections`: how many associations the archive serves, one after the other. */
  explicit ScriptedPacs(Answer answer, bool stopReadingAfterCommand = false, int connections = 1)
      : answer(std::move(answer)),
        stopReading(stopReadingAfterCommand),
        connections(connections),
        peer([this](PeerConnection & c) { Serve(c); }, connections) {}
  /* Connections that never came are made empty, so that the peer's thread ends at once. */
  ~ScriptedPacs() {
    for (int i = peer.accepted; i < connections; i++) {
      PeerConnection c;
      ConnectPeer(peer.port, c);
      c.Close();
    }
    peer.Join();
  }

  int Port() const { return peer.port; }
  std::vector<int> MessageIDs() {
    std::lock_guard<std::mutex> hold(lock);
    return messageIDs;
  }
  std::vector<ReceivedPage> Received() {
    std::lock_guard<std::mutex> hold(lock);
    return received;
  }
  std::atomic<int> associations{0}, releases{0};

 private:
  void Serve(PeerConnection & c) {
    Bytes rq = ReadPDU(c);
    if (rq.empty() || rq[0] != 1) return;
    associations++;
    if (onAssociate) onAssociate();
    const Bytes ac = AssociateAC({{1, 0, zovra::dicom::IMPLICIT_LITTLE_ENDIAN_UID}}, 65536);
    c.SendAll(ac.data(), ac.size());
    Bytes command, dataSet;
    for (;;) {
      Bytes pdu = ReadPDU(c);
      if (pdu.empty()) return;
      if (pdu[0] == 5) { /* A-RELEASE-RQ */
        releases++;
        if (onRelease) onRelease();
        const Bytes rp = PduOf(6, {0, 0, 0, 0});
        c.SendAll(rp.data(), rp.size());
        c.WaitClosed();
        return;
      }
      if (pdu[0] != 4) return;
      /* Presentation data values: length, context, flags (1 command, 2 last), bytes. */
      for (size_t at = 6; at + 6 <= pdu.size();) {
        const size_t length =
            (size_t)pdu[at] << 24 | (size_t)pdu[at + 1] << 16 | (size_t)pdu[at + 2] << 8 | pdu[at + 3];
        if (length < 2 || at + 4 + length > pdu.size()) return;
        const uint8_t flags = pdu[at + 5];
        Bytes & object = flags & 1 ? command : dataSet;
        object.insert(object.end(), pdu.begin() + (long)at + 6, pdu.begin() + (long)(at + 4 + length));
        if ((flags & 3) == 3) {
          commands++;
          if (onCommand) onCommand(commands);
        }
        if ((flags & 3) == 3 && commands == resetAtCommand) {
          Reset(c);
          return;
        }
        if ((flags & 3) == 3 && stopReading) {
          c.WaitClosed(); /* reads on only to see the end; the socket fills first */
          return;
        }
        if ((flags & 3) == 2 && !Reply(c, command, dataSet)) return;
        if ((flags & 3) == 2) command.clear(), dataSet.clear();
        at += 4 + length;
      }
    }
  }

  /* A text attribute of `object` as a string; empty when absent. */
  static std::string Text(char * value) {
    std::string text = value ? value : "";
    eSystem_Delete(value);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  }

  /* Answers one request as the script says; false when the connection was reset. */
  bool Reply(PeerConnection & c, const Bytes & commandBytes, const Bytes & dataSetBytes) {
    using zovra::dicom::DICOMObject;
    zovra::com::Instance * rq = DICOMObject::Make(true, false);
    zovra::com::eInstance_IncRef(rq);
    zovra::com::SerialBuffer_WriteData(rq, commandBytes.data(), (unsigned)commandBytes.size());
    const uint16_t id = DICOMObject::GetUS(rq, 0x0000, 0x0110);
    char * uid = DICOMObject::GetUI(rq, 0x0000, 0x1000);
    zovra::com::eInstance_DecRef(rq);
    zovra::com::Instance * ds = DICOMObject::Make(false, false);
    zovra::com::eInstance_IncRef(ds);
    zovra::com::SerialBuffer_WriteData(ds, dataSetBytes.data(), (unsigned)dataSetBytes.size());
    ReceivedPage page{Text(DICOMObject::GetUI(ds, 0x0008, 0x0018)),
                      Text(DICOMObject::GetUI(ds, 0x0020, 0x000E)),
                      Text(DICOMObject::GetUI(ds, 0x0020, 0x000D)),
                      Text(DICOMObject::GetPN(ds, 0x0010, 0x0010)),
                      0,
                      false};
    zovra::com::eInstance_DecRef(ds);
    int request;
    {
      std::lock_guard<std::mutex> hold(lock);
      messageIDs.push_back(id);
      request = page.request = (int)messageIDs.size();
      received.push_back(page);
    }
    const int script = answer(request);
    const bool thenReset = script >= 0 && (script & answerThenReset);
    const int status = thenReset ? script & 0xFFFF : script;
    if (status == reset) {
      eSystem_Delete(uid);
      Reset(c);
      return false;
    }
    if (status == halfAnswer) {
      zovra::com::Instance * rsp = DICOMObject::Make(true, false);
      DICOMObject::AddUS(rsp, 0x0000, 0x0100, zovra::dicom::C_STORE_RSP);
      DICOMObject::AddUS(rsp, 0x0000, 0x0120, id);
      const Bytes pdu = DataPDU(rsp);
      c.SendAll(pdu.data(), 12);
      c.WaitClosed();
    } else if (status != silent) {
      zovra::com::Instance * rsp = DICOMObject::Make(true, false);
      DICOMObject::AddUI(rsp, 0x0000, 0x0002, zovra::dicom::SECONDARY_CAPTURE_UID);
      DICOMObject::AddUS(rsp, 0x0000, 0x0100, zovra::dicom::C_STORE_RSP);
      DICOMObject::AddUS(rsp, 0x0000, 0x0120, id);
      DICOMObject::AddUS(rsp, 0x0000, 0x0800, zovra::dicom::NO_DATA_SET);
      const bool shaped = status == otherInstance || status == emptyInstance;
      if (status != noStatus) DICOMObject::AddUS(rsp, 0x0000, 0x0900, shaped ? 0 : (uint16_t)status);
      DICOMObject::AddUI(rsp, 0x0000, 0x1000,
                         status == otherInstance   ? "1.2.3.999"
                         : status == emptyInstance ? ""
                         : uid                     ? uid
                                                   : "");
      const Bytes pdu = DataPDU(rsp);
      c.SendAll(pdu.data(), pdu.size());
      {
        std::lock_guard<std::mutex> hold(lock);
        received.back().answered = true;
      }
      if (afterAnswer) afterAnswer(request);
    } else
      c.WaitClosed();
    eSystem_Delete(uid);
    if (thenReset) Reset(c);
    return !thenReset;
  }

  /* Ends the connection with a reset (RST), not an orderly close. */
  static void Reset(PeerConnection & c) {
    const linger abrupt{1, 0};
    setsockopt(c.handle, SOL_SOCKET, SO_LINGER, (const char *)&abrupt, sizeof abrupt);
    c.Close();
  }

  Answer answer;
  bool stopReading;
  int connections;
  std::mutex lock;
  std::vector<int> messageIDs;
  std::vector<ReceivedPage> received;
  int commands = 0; /* commands arrived, over all connections */
  Peer peer;        /* last: its thread starts once the rest is made */
};
