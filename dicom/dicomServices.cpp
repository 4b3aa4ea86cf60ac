/* C-Echo, C-Store and C-Find: the command sets on the wire, each service's reactions, the study
 * look-up request and the study rows.
 *
 * Outcomes that concern the operator go through the operator seam; boxes only for exchanges the
 * operator started. Every response's status is recorded on the socket (lastCommandField,
 * lastStatus), so that a caller serving its own socket sees the outcome too.
 */
#include "dicom/dicomServices.h"

#include <cstdio>
#include <cstring>

#include <utility>
#include <vector>

#include "dicom/characterSet.h"
#include "dicom/characterSetDecoding.h"
#include "object/containers/container.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "system/clock.h"
#include "system/unicode.h"

namespace zovra::dicom {

using zovra::com::Container;
using zovra::com::eInstance_DecRef;
using zovra::com::Element_FromPointer;
using zovra::com::Element_Pointer;
using zovra::com::IteratorPointer;

/* ---- The SOP-class map ---- */

Instance * sopClassMap = nullptr;

/* The SOP classes served, with their service classes. */
static std::vector<std::pair<const char *, Class *>> ServedSOPClasses() {
  return {
      {VERIFICATION_UID, CEcho::_class}, {SECONDARY_CAPTURE_UID, CStore::_class}, {STUDY_ROOT_FIND_UID, CFind::_class}};
}

static Instance * NewSOPClassMap() {
  Class * mapClass =
      CEcho::_class ? zovra::com::eSystem_FindClass(CEcho::_class->module, "zovra::com::Map<String, zovra::com::Class>")
                    : nullptr;
  Instance * map = mapClass ? zovra::com::eInstance_New(mapClass) : nullptr;
  if (!map) return nullptr;
  zovra::com::eInstance_IncRef(map);
  for (const auto & [uid, service] : ServedSOPClasses()) {
    IteratorPointer * node = Container::GetAtPosition(map, Element_FromPointer(uid), true);
    if (!node) {
      eInstance_DecRef(map);
      return nullptr;
    }
    Container::SetData(map, node, Element_FromPointer(service));
  }
  return map;
}

Class * FindServiceClass(const char * sopClassUID) {
  if (!sopClassUID || !sopClassMap) return nullptr;
  /* A UID may come padded: the map's keys are the bare UIDs. */
  std::string uid = sopClassUID;
  while (!uid.empty() && uid.back() == ' ') uid.pop_back();
  IteratorPointer * node = Container::GetAtPosition(sopClassMap, Element_FromPointer(uid.c_str()), false);
  return node ? static_cast<Class *>(Element_Pointer(Container::GetData(sopClassMap, node))) : nullptr;
}

/* ---- Helpers ---- */

static std::string Take(char * text) {
  std::string copy = text ? text : "";
  eSystem_Delete(text);
  return copy;
}

static bool ShowsBoxes(Instance * socket) { return MyDICOMSocket::OperatorStarted(socket); }

/* Whether the socket asked for its association (the study list is fed only then). */
static bool Requester(Instance * socket) { return !MyDICOMSocket::Of(socket)->acceptor; }

/* Whether the socket asked for its association to look up studies. */
static bool LookUpSocket(Instance * socket) {
  return Requester(socket) && MyDICOMSocket::Of(socket)->whatToDo == cFind;
}

/* A response command set: SOP class, command field, the request's message id, no data set,
   status, and the affected instance when there is one. */
static bool SendResponse(Instance * socket, const char * sopClass, uint16 field, uint16 messageID, uint16 status,
                         const char * instance) {
  Instance * command = DICOMObject::Make(true, false);
  if (!command) return false;
  DICOMObject::AddUI(command, 0x0000, 0x0002, sopClass);
  DICOMObject::AddUS(command, 0x0000, 0x0100, field);
  DICOMObject::AddUS(command, 0x0000, 0x0120, messageID);
  DICOMObject::AddUS(command, 0x0000, 0x0800, NO_DATA_SET);
  DICOMObject::AddUS(command, 0x0000, 0x0900, status);
  if (instance) DICOMObject::AddUI(command, 0x0000, 0x1000, instance);
  return DICOMSocket::TransferData(socket, command, MyDICOMSocket::Of(socket)->contextID);
}

/* The lines printed for a command a service does not expect. */
static void DiagnosticPrint(Instance * command) {
  OperatorPrintf("Group Length: %u\n", DICOMObject::GetUL(command, 0x0000, 0x0000));
  OperatorPrintf("Command Field: 0x%04x\n", DICOMObject::GetUS(command, 0x0000, 0x0100));
  OperatorPrintf("Message ID being responded to: 0x%04x\n", DICOMObject::GetUS(command, 0x0000, 0x0120));
  OperatorPrintf("Data Set Type: 0x%04x\n", DICOMObject::GetUS(command, 0x0000, 0x0800));
  OperatorPrintf("Status: 0x%04x\n", DICOMObject::GetUS(command, 0x0000, 0x0900));
}

/* A-ABORT from our side (the service user), for a look-up the archive does not end. */
static void SendUserAbort(Instance * socket) {
  const byte pdu[10] = {abort, 0, 0, 0, 0, 4, 0, 0, 0, 0};
  zovra::net::Socket::Send(socket, pdu, sizeof pdu);
}

static void RecordResponse(Instance * socket, Instance * command) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(socket);
  d->lastStatus = DICOMObject::GetUS(command, 0x0000, 0x0900);
  d->lastCommandField = DICOMObject::GetUS(command, 0x0000, 0x0100);
}

/* ---- C-Echo ---- */

static void CEcho_ProcessObject(Instance * command, Instance * socket) {
  const uint16 field = DICOMObject::GetUS(command, 0x0000, 0x0100);
  if (field == C_ECHO_RQ) {
    OperatorPrintf("C-Echo Request\n");
    SendResponse(socket, VERIFICATION_UID, C_ECHO_RSP, DICOMObject::GetUS(command, 0x0000, 0x0110), STATUS_SUCCESS,
                 nullptr);
  } else if (field == C_ECHO_RSP) {
    OperatorPrintf("C-Echo Reply\n");
    RecordResponse(socket, command);
    MyDICOMSocket::Release(socket);
    if (!ShowsBoxes(socket)) return;
    if (MyDICOMSocket::Of(socket)->lastStatus == STATUS_SUCCESS)
      ShowTranslatedMessage("C-Echo Reply", "C-Echo Successful", false);
    else
      ShowTranslatedMessage("DICOM Error", "C-Echo Failed", false);
  } else {
    DiagnosticPrint(command);
  }
}

/* ---- C-Store ---- */

static void CStore_ProcessObject(Instance * command, Instance * socket) {
  const uint16 field = DICOMObject::GetUS(command, 0x0000, 0x0100);
  MyDICOMSocket::Of(socket)->lastCommandField = field;
  if (field == C_STORE_RQ) {
    OperatorPrintf("C-Store Request\n");
    MyDICOMSocket::Of(socket)->whatToDo = cStore;
  } else if (field == C_STORE_RSP) {
    MyDICOMSocket::Of(socket)->lastStatus = DICOMObject::GetUS(command, 0x0000, 0x0900);
    OperatorPrintf("C-Store Reply\n");
  } else {
    DiagnosticPrint(command);
  }
}

/* ---- C-Find ---- */

/* The listener serves no queries: a final failure, so that the peer is not left waiting. */
static void RefuseQuery(Instance * socket) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(socket);
  SendResponse(socket, STUDY_ROOT_FIND_UID, C_FIND_RSP, d->lastMsgID, STATUS_UNABLE_TO_PROCESS, nullptr);
}

static bool LookUpCancelled(Instance * socket) { return MyDICOMSocket::Of(socket)->lookUpCancel != notCancelled; }

/* C-CANCEL-RQ for the look-up under way. The archive then has the answer time-out to end it,
   however many pending answers it still sends: those make no rows and restart no wait. */
static void SendLookUpCancel(Instance * socket, int why) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(socket);
  d->lookUpCancel = why;
  d->cancelWaitEnds = zovra::sys::GetTimeMonotonic() + d->answerTimeOut;
  d->answerDeadline = 0; /* the cancel's own wait replaces the wait for the next answer */
  OperatorPrintf("C-Find Cancel Request\n");
  Instance * command = DICOMObject::Make(true, false);
  if (!command) return;
  DICOMObject::AddUS(command, 0x0000, 0x0100, C_CANCEL_RQ);
  DICOMObject::AddUS(command, 0x0000, 0x0120, DICOMSocket::Of(socket)->requestMessageID);
  DICOMObject::AddUS(command, 0x0000, 0x0800, NO_DATA_SET);
  DICOMSocket::TransferData(socket, command, d->contextID);
}

/* The box that says why the list of a look-up cut short is not whole. */
static const char * CutText(int why) {
  switch (why) {
  case cancelledAtCap: return "The look-up found more studies than the list holds: the list was cut.";
  case cancelledAtTimeLimit: return "The look-up took too long: the list was cut.";
  default: return "The archive ended the look-up before its last answer: the list was cut.";
  }
}

/* The end of a look-up cut short: one the operator cancelled ends without a word (its window is
   gone); otherwise the rows so far stay, sorted, and a box says the list is not whole. Without
   rows the list closes, with "Error Retrieving Studies" unless the caller says why itself. */
static void EndCutLookUp(Instance * socket, int why, bool failureTold = false) {
  MyDICOMSocket::Of(socket)->lookUpOpen = false;
  OperatorSeam & op = Operator();
  op.SetLookUpFlag(false);
  if (why == cancelledByOperator) return;
  const bool boxes = ShowsBoxes(socket);
  if (op.StudyRowCount() == 0) {
    op.DestroyStudyWindow();
    if (boxes && !failureTold) ShowTranslatedMessage("Study Look Up", "Error Retrieving Studies", false);
    return;
  }
  op.SortStudyRows();
  const char * text = CutText(why);
  OperatorPrintf("%s\n", text);
  if (boxes) ShowTranslatedMessage("Study Look Up", text, false);
}

void EndUnansweredLookUp(Instance * self, bool failureTold) {
  if (!self) return;
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  if (!d->lookUpOpen) return;
  /* A look-up cancelled (at the cap or by the operator) whose cancel the archive answered by ending
     the association keeps its own reason. */
  EndCutLookUp(self, d->lookUpCancel != notCancelled ? d->lookUpCancel : endedByArchive, failureTold);
}

static void CFind_ProcessObject(Instance * command, Instance * socket) {
  const uint16 field = DICOMObject::GetUS(command, 0x0000, 0x0100);
  if (field == C_FIND_RQ) {
    OperatorPrintf("C-Find Request\n");
    MyDICOMSocket::Of(socket)->whatToDo = cFind;
    if (DICOMObject::GetUS(command, 0x0000, 0x0800) == NO_DATA_SET) {
      MyDICOMSocket::Of(socket)->lastMsgID = DICOMObject::GetUS(command, 0x0000, 0x0110);
      RefuseQuery(socket);
    }
    return;
  }
  if (field != C_FIND_RSP) {
    DiagnosticPrint(command);
    return;
  }
  OperatorPrintf("C-Find Reply\n");
  RecordResponse(socket, command);
  /* Answers belong to a look-up we asked for only: no other socket reaches the study list (the
     queue's is served on its own thread, where no window may be touched). */
  if (!LookUpSocket(socket)) return;
  const uint16 status = MyDICOMSocket::Of(socket)->lastStatus;
  /* Each answer restarts the wait for the next one, within the look-up's own limits. */
  if (status == STATUS_PENDING || status == STATUS_PENDING_WARNING) {
    if (!LookUpCancelled(socket)) AwaitAnswer(socket);
    return;
  }
  /* The final answer tells the look-up's end, whatever then becomes of the connection. */
  MyDICOMSocket::Of(socket)->lookUpOpen = false;
  if (LookUpCancelled(socket)) {
    MyDICOMSocket::Release(socket);
    EndCutLookUp(socket, MyDICOMSocket::Of(socket)->lookUpCancel);
    return;
  }
  OperatorSeam & op = Operator();
  const bool boxes = !zovra::net::Socket::processAlone.Get(socket);
  if (status == STATUS_SUCCESS) {
    MyDICOMSocket::Release(socket);
    op.SetLookUpFlag(false);
    if (op.StudyRowCount() > 0) {
      op.SortStudyRows();
    } else {
      op.DestroyStudyWindow();
      if (boxes) ShowTranslatedMessage("Study Look Up", "No study found", false);
    }
  } else {
    op.SetLookUpFlag(false);
    MyDICOMSocket::Release(socket);
    op.DestroyStudyWindow();
    if (boxes) ShowTranslatedMessage("Study Look Up", "Error Retrieving Studies", false);
  }
}

void CancelStudyLookUp(Instance * self) {
  if (!self) return;
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  if (d->acceptor || d->whatToDo != cFind) return;
  if (d->associated && DICOMSocket::Of(self)->awaitingResponse) {
    if (LookUpCancelled(self))
      d->lookUpCancel = cancelledByOperator;
    else
      SendLookUpCancel(self, cancelledByOperator);
    return;
  }
  /* Before its request went out there is nothing to cancel but the connection under way. */
  if (d->associated) return;
  if (!d->connecting && !zovra::net::Socket::connected.Get(self)) return;
  d->lookUpCancel = cancelledByOperator;
  OperatorPrintf("Look-Up Given Up\n");
  if (!d->connecting) SendUserAbort(self);
  zovra::net::Socket::Disconnect(self, zovra::net::remoteClosed);
}

bool EndOverdueLookUp(Instance * self) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  if (d->acceptor || d->whatToDo != cFind || !d->associated || !d->lookUpEnds ||
      !DICOMSocket::Of(self)->awaitingResponse)
    return false;
  const double now = zovra::sys::GetTimeMonotonic();
  const bool pastLimit = now >= d->lookUpEnds;
  const bool cancelUnanswered = LookUpCancelled(self) && now >= d->cancelWaitEnds;
  if (!pastLimit && !cancelUnanswered) return false;
  d->lookUpOpen = false; /* told below, not by the disconnect, whatever the cancel's send meets */
  /* The archive hears why before the association goes. */
  if (!LookUpCancelled(self)) SendLookUpCancel(self, cancelledAtTimeLimit);
  const int why = d->lookUpCancel;
  OperatorPrintf("C-Find Not Ended in Time; Association Abort\n");
  DICOMSocket::Of(self)->awaitingResponse = false;
  d->answerDeadline = 0;
  d->associated = false;
  SendUserAbort(self);
  zovra::net::Socket::Disconnect(self, zovra::net::remoteLost);
  EndCutLookUp(self, why);
  return true;
}

/* ---- Study rows ---- */

/* Whole, whatever its bytes: the conversion has room for the three-byte dash the runtime makes
   of 0x96 (twice the length cut texts of such bytes short). */
std::string ConvertToUTF8(const std::string & text) { return TextAsUTF8(text); }

std::string ConvertToISO8859_1(const std::string & text) {
  bool high = false;
  for (unsigned char c : text) high = high || c >= 0x80;
  /* Converting text that is not UTF-8 would stop at its first such byte and lose the rest. */
  if (!high || !zovra::sys::UTF8Validate(text.c_str())) return text;
  /* Every byte of 0x80 or above belongs to a sequence of two bytes or more that becomes one, so
     the text's own length, terminator included, has room for all of it. */
  std::string out(text.size(), '\0');
  const int n = zovra::sys::UTF8toISO8859_1(text.c_str(), out.data(), (int)out.size());
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

static std::string DateText(const zovra::sys::Date & date) {
  if (!date.year || !date.day) return "";
  char text[32];
  snprintf(text, sizeof text, "%04d%02d%02d", (int)date.year, (int)date.month + 1, (int)date.day);
  return text;
}

/* The most bytes of an answer's text read: a name's three groups of 64 characters, each of up to
   four bytes, and their escape sequences. */
constexpr uint MAX_ANSWER_TEXT = 1024;

static std::string AnswerText(Instance * dataSet, uint16 group, uint16 element) {
  return Take(DICOMObject::GetWholeText(dataSet, group, element, MAX_ANSWER_TEXT));
}

/* The texts of an answer are read whole, by its own Specific Character Set; one that cannot be
   read is empty rather than wrong, and marked so that the operator hears of it; one too long for
   its field is refused by the form. */
static void AddStudyRow(Instance * dataSet) {
  StudyRow row;
  const std::string charset = AnswerText(dataSet, 0x0008, 0x0005);
  row.characterSet = charset;
  row.birthDate = DateText(DICOMObject::GetDA(dataSet, 0x0010, 0x0030));
  row.unreadName = !DecodeReceivedText(charset, AnswerText(dataSet, 0x0010, 0x0010), true, &row.name);
  row.unreadAccessionNumber =
      !DecodeReceivedText(charset, AnswerText(dataSet, 0x0008, 0x0050), false, &row.accessionNumber);
  row.date = DateText(DICOMObject::GetDA(dataSet, 0x0008, 0x0020));
  row.unreadDescription = !DecodeReceivedText(charset, AnswerText(dataSet, 0x0008, 0x1030), false, &row.description);
  row.modality = Take(DICOMObject::GetCS(dataSet, 0x0008, 0x0061));
  row.unreadPatientID = !DecodeReceivedText(charset, AnswerText(dataSet, 0x0010, 0x0020), false, &row.patientID);
  /* Only a study time that is there and not empty gives a time text. */
  if (!Take(DICOMObject::GetCS(dataSet, 0x0008, 0x0030)).empty()) {
    const zovra::sys::DateTime time = DICOMObject::GetTM(dataSet, 0x0008, 0x0030);
    char text[16];
    snprintf(text, sizeof text, "%02d%02d%02d", (int)time.hour, (int)time.minute, (int)time.second);
    row.time = text;
  }
  row.sex = Take(DICOMObject::GetCS(dataSet, 0x0010, 0x0040));
  if (char * uid = DICOMObject::GetUI(dataSet, 0x0020, 0x000D)) {
    row.tag = Take(uid);
    row.hasTag = true;
  }
  Operator().AddStudyRow(row);
}

/* One answer's identifier becomes a row; the answer that fills the list cancels the look-up. */
static void TakeStudyAnswer(Instance * socket, Instance * identifier) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(socket);
  if (d->lookUpCancel != notCancelled) return;
  AddStudyRow(identifier);
  if (++d->lookUpAnswers >= MAX_LOOK_UP_ANSWERS) SendLookUpCancel(socket, cancelledAtCap);
}

/* ---- Dispatch ---- */

/* The service class of a response's command field (its request's field with bit 15 set); null
   for a field no service here handles. The field decides, not (0000,0002): a response need not
   carry its SOP class. */
static Class * ServiceOfField(uint16 field) {
  switch (field & 0x7FFF) {
  case C_ECHO_RQ: return CEcho::_class;
  case C_STORE_RQ: return CStore::_class;
  case C_FIND_RQ: return CFind::_class;
  default: return nullptr;
  }
}

/* The service class of a request's Affected SOP Class UID, which a request always carries:
   a request for a SOP class not served here goes unanswered. */
static Class * RequestedService(Instance * command) {
  char * sopClass = DICOMObject::GetUI(command, 0x0000, 0x0002);
  Class * service = FindServiceClass(sopClass);
  eSystem_Delete(sopClass);
  return service;
}

/* Whether the top-level element of a command set is there with a value of exactly two bytes:
   a missing or short one would read as 0, which for a status is success. */
static bool HasTwoByteValue(Instance * command, uint16 group, uint16 element) {
  const byte * at = DICOMObject::FindElement(command, DICOMObject::Bytes(command), group, element);
  const byte * end = DICOMObject::Bytes(command) + DICOMObject::Count(command);
  /* Command sets are implicit VR little endian: tag, 32-bit length, value. */
  if (!at || end - at < 10) return false;
  return (at[4] | at[5] << 8 | at[6] << 16 | (uint32)at[7] << 24) == 2;
}

/* Whether the top-level element of a command set is there with a value that is more than its
   padding (spaces, NULs): an empty value names nothing. */
static bool HasUnpaddedValue(Instance * command, uint16 group, uint16 element) {
  const byte * at = DICOMObject::FindElement(command, DICOMObject::Bytes(command), group, element);
  const byte * end = DICOMObject::Bytes(command) + DICOMObject::Count(command);
  if (!at || end - at < 8) return false;
  const uint32 declared = at[4] | at[5] << 8 | at[6] << 16 | (uint32)at[7] << 24;
  const byte * value = at + 8;
  uint64 length = declared < (uint64)(end - value) ? declared : (uint64)(end - value);
  while (length && (value[length - 1] == ' ' || value[length - 1] == '\0')) length--;
  return length > 0;
}

/* Why a response does not answer the request the socket awaits; null when it does. It must carry
   that request's command field with the response bit, its Message ID in (0000,0120) and a
   two-byte Status; a C-STORE-RSP's Affected SOP Instance UID, when present and not empty, must be
   the request's (the element is optional in the response, and an empty one names no instance). */
static std::string NotTheAnswer(Instance * self, Instance * command) {
  DICOMSocket::Data * d = DICOMSocket::Of(self);
  char text[96];
  const uint16 field = DICOMObject::GetUS(command, 0x0000, 0x0100);
  const uint16 answered = DICOMObject::GetUS(command, 0x0000, 0x0120);
  if (!d->awaitingResponse) {
    snprintf(text, sizeof text, "Response to No Request (Message ID 0x%04x)", answered);
  } else if (field != (d->requestField | 0x8000)) {
    snprintf(text, sizeof text, "Response 0x%04x to Request 0x%04x", field, d->requestField);
  } else if (!HasTwoByteValue(command, 0x0000, 0x0120)) {
    snprintf(text, sizeof text, "Response Without a Message ID (awaiting 0x%04x)", d->requestMessageID);
  } else if (answered != d->requestMessageID) {
    snprintf(text, sizeof text, "Response to Message ID 0x%04x (awaiting 0x%04x)", answered, d->requestMessageID);
  } else if (!HasTwoByteValue(command, 0x0000, 0x0900)) {
    snprintf(text, sizeof text, "Response Without a Status");
  } else if (field == C_STORE_RSP && d->requestInstance && HasUnpaddedValue(command, 0x0000, 0x1000)) {
    const std::string uid = Take(DICOMObject::GetUI(command, 0x0000, 0x1000));
    if (UIDsEqual(uid.c_str(), d->requestInstance)) return "";
    snprintf(text, sizeof text, "Response for Another Instance");
  } else {
    return "";
  }
  return text;
}

/* Takes a response that answers the awaited request; a final one (any status but pending) ends
   the wait. Any other response ends the association: nothing it says can be trusted, and its
   status must never count for the request. */
static bool AnswersOurRequest(Instance * self, Instance * command) {
  const std::string refusal = NotTheAnswer(self, command);
  if (!refusal.empty()) {
    AbortExchange(self, refusal.c_str());
    return false;
  }
  const uint16 status = DICOMObject::GetUS(command, 0x0000, 0x0900);
  if (status != STATUS_PENDING && status != STATUS_PENDING_WARNING) DICOMSocket::Of(self)->awaitingResponse = false;
  return true;
}

void MyDICOMSocket_OnDataTransfer(Instance * self, Instance * object) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  /* Objects belong to an association; one sent before it or after it is dropped. */
  if (!d->associated) return;
  if (DICOMObject::Of(object)->commandSet) {
    d->dropDataSet = false;
    const uint16 field = DICOMObject::GetUS(object, 0x0000, 0x0100);
    const bool response = (field & 0x8000) != 0;
    /* We asked for this association: the peer answers, it never asks. */
    if (!response && Requester(self)) {
      char line[64];
      snprintf(line, sizeof line, "Request 0x%04x from the Peer", field);
      AbortExchange(self, line);
      return;
    }
    if (response && !AnswersOurRequest(self, object)) return;
    d->lastMsgID = DICOMObject::GetUS(object, 0x0000, 0x0110);
    eSystem_Delete(d->lastSOPInstanceUID);
    d->lastSOPInstanceUID = DICOMObject::GetUI(object, 0x0000, 0x1000);
    Class * service = response ? ServiceOfField(field) : RequestedService(object);
    if (service) DICOMServiceClass::ProcessObject(service, object, self);
    return;
  }
  if (d->dropDataSet) {
    d->dropDataSet = false;
    return;
  }
  if (d->whatToDo == cStore && !Requester(self)) {
    /* Nothing is kept here, so nothing may be acknowledged as stored. */
    SendResponse(self, SECONDARY_CAPTURE_UID, C_STORE_RSP, d->lastMsgID, STATUS_REFUSED_NOT_AUTHORIZED,
                 d->lastSOPInstanceUID);
    MyDICOMSocket::Release(self);
  } else if (d->whatToDo == cFind) {
    if (Requester(self)) {
      if (LookUpSocket(self)) TakeStudyAnswer(self, object);
    } else {
      RefuseQuery(self);
    }
  }
}

/* ---- The study look-up request ---- */

/* The C-FIND message counter; used from the GUI thread only. */
static uint16 findMessageID = 1;

std::string NameKey(const StudyQuery & q) {
  if (!q.useCircumflexForCFind) {
    if (!q.lastName.empty()) return q.lastName + "*";
    if (!q.firstName.empty()) return "*" + q.firstName + "*";
    return "";
  }
  if (q.lastName.empty() && q.firstName.empty() && q.middleName.empty()) return "";
  std::string key = q.lastName + "*^" + q.firstName + "*";
  if (!q.middleName.empty()) key += "^" + q.middleName + "*";
  return key;
}

bool SendStudyLookUp(Instance * self) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  const StudyQuery q = Operator().LookUpFields();
  Instance * command = DICOMObject::Make(true, false);
  Instance * identifier = DICOMObject::Make(false, DICOMSocket::Of(self)->explicitVR);
  if (!command || !identifier) {
    if (command) eInstance_DecRef(command);
    if (identifier) eInstance_DecRef(identifier);
    return false;
  }
  DICOMObject::AddUI(command, 0x0000, 0x0002, STUDY_ROOT_FIND_UID);
  DICOMObject::AddUS(command, 0x0000, 0x0100, C_FIND_RQ);
  DICOMObject::AddUS(command, 0x0000, 0x0110, findMessageID++);
  DICOMObject::AddUS(command, 0x0000, 0x0700, 2);
  DICOMObject::AddUS(command, 0x0000, 0x0800, DATA_SET_FOLLOWS);
  d->lookUpAnswers = 0;
  d->lookUpCancel = notCancelled;
  d->lookUpEnds = zovra::sys::GetTimeMonotonic() + d->lookUpTimeLimit;

  /* The operator's texts travel in the one character set that carries all of them. */
  const std::string nameKey = NameKey(q);
  const CharacterSet set =
      ChooseCharacterSet({q.accessionNumber, q.modality, q.studyDescription, nameKey, q.patientID, q.sex});
  auto text = [set](const std::string & t) { return EncodeText(t, set); };
  AddSpecificCharacterSet(identifier, set);
  DICOMObject::AddString(identifier, 0x0008, 0x0020, "DA", q.studyDate.c_str());
  DICOMObject::AddString(identifier, 0x0008, 0x0030, "TM", q.studyTime.c_str());
  DICOMObject::AddSH(identifier, 0x0008, 0x0050, text(q.accessionNumber).c_str());
  DICOMObject::AddCS(identifier, 0x0008, 0x0052, "STUDY");
  DICOMObject::AddCS(identifier, 0x0008, 0x0061, text(q.modality).c_str());
  DICOMObject::AddLO(identifier, 0x0008, 0x1030, text(q.studyDescription).c_str());
  DICOMObject::AddPN(identifier, 0x0010, 0x0010, text(nameKey).c_str());
  DICOMObject::AddLO(identifier, 0x0010, 0x0020, text(q.patientID).c_str());
  DICOMObject::AddString(identifier, 0x0010, 0x0030, "DA", q.birthDate.c_str());
  DICOMObject::AddCS(identifier, 0x0010, 0x0040, text(q.sex).c_str());
  DICOMObject::AddUI(identifier, 0x0020, 0x000D, "");
  DICOMObject::AddSH(identifier, 0x0020, 0x0010, "");
  const bool sent = DICOMSocket::TransferData(self, command, d->contextID);
  if (!sent) {
    eInstance_DecRef(identifier);
    return false;
  }
  return DICOMSocket::TransferData(self, identifier, d->contextID);
}

/* ---- Classes ---- */

const char * DICOMServiceClass::NameOf(Class * service) {
  return service && _class && zovra::com::eClass_IsDerived(service, _class) ? ClassDataOf(service)->name : nullptr;
}

void DICOMServiceClass::Describe(ClassBuilder<DICOMServiceClass> & c) {
  c.ClassDataProperty<&ClassData::name>(name);
  c.Virtual(ProcessObject);
}
void CEcho::Describe(ClassBuilder<CEcho> & c) {
  c.ClassLevelValue(DICOMServiceClass::name, "C-Echo");
  c.Override(DICOMServiceClass::ProcessObject, CEcho_ProcessObject);
}
void CStore::Describe(ClassBuilder<CStore> & c) {
  c.ClassLevelValue(DICOMServiceClass::name, "C-Store");
  c.Override(DICOMServiceClass::ProcessObject, CStore_ProcessObject);
}
void CFind::Describe(ClassBuilder<CFind> & c) {
  c.ClassLevelValue(DICOMServiceClass::name, "C-Find");
  c.Override(DICOMServiceClass::ProcessObject, CFind_ProcessObject);
}

bool RegisterDICOMServicesModule(Module * module) {
  SetTranslationModule(module);
  return zovra::com::RegisterRuntimeClasses<DICOMServiceClass, CEcho, CStore, CFind>(module);
}

/* ---- Module instances ---- */

Instance * dicomListener = nullptr;

bool CreateDICOMServicesModuleInstances() {
  dicomListener = DICOMService::New();
  if (!dicomListener) return false;
  zovra::com::eInstance_IncRef(dicomListener);
  zovra::net::Service::port.Set(dicomListener, 11112);
  sopClassMap = NewSOPClassMap();
  return sopClassMap != nullptr;
}

void DestroyDICOMServicesModuleInstances() {
  if (dicomListener) {
    zovra::net::Service::Stop(dicomListener);
    eInstance_DecRef(dicomListener);
  }
  dicomListener = nullptr;
  /* The map holds its keys' copies; its values are classes, which it leaves alone. */
  if (sopClassMap) eInstance_DecRef(sopClassMap);
  sopClassMap = nullptr;
}

}  // namespace zovra::dicom
