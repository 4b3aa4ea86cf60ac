/* MyDICOMSocket: requesting and accepting associations, and the listener DICOMService.
 *
 * The requester proposes one context for its job and acts on the first accepted context of the
 * answer. The acceptor accepts at most one context per association: one whose abstract syntax
 * the application serves and whose transfer syntaxes include one of the two little-endian
 * syntaxes (the first of them in the peer's list wins). Every handler prints its diagnostic
 * lines through the operator seam.
 */
#include "dicom/myDicomSocket.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dicom/dicomServices.h"
#include "dicom/operatorSeam.h"
#include "object/containers/container.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"
#include "system/clock.h"

namespace zovra::dicom {

using zovra::com::Container;
using zovra::com::eInstance_DecRef;
using zovra::com::Element_FromPointer;
using zovra::com::Element_Pointer;
using zovra::net::Socket;

/* A received text property as a std::string, the copy freed. */
static std::string Take(const char * text) {
  std::string copy = text ? text : "";
  eSystem_Delete(const_cast<char *>(text));
  return copy;
}

static std::string Trimmed(const char * text) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool AETitlesEqual(const char * a, const char * b) { return Trimmed(a) == Trimmed(b); }

static void SendAbort(Instance * self) {
  const byte pdu[10] = {abort, 0, 0, 0, 0, 4, 0, 0, 0, 0};
  Socket::Send(self, pdu, sizeof pdu);
}

/* ---- The socket's own state ---- */

bool MyDICOMSocket::OperatorStarted(Instance * self) { return !Of(self)->acceptor && !Socket::processAlone.Get(self); }

void MyDICOMSocket::ShowError(Instance * self, const char * text) {
  if (!OperatorStarted(self)) return;
  ShowTranslatedMessage("DICOM Error", text, true);
}

static void StartWaiting(Instance * self) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  d->answerDeadline = zovra::sys::GetTimeMonotonic() + d->answerTimeOut;
}

void AwaitAnswer(Instance * self) { StartWaiting(self); }

/* Everything one association leaves on the socket, dropped when it ends: the socket lives for
   the whole run, and the next association (perhaps with another host) must start clean. */
static void ForgetAssociation(Instance * self) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  DICOMSocket::ForgetAssociation(self);
  d->associated = false;
  d->awaitingAssociation = false;
  d->contextID = 0;
  d->dropDataSet = false;
  d->lastMsgID = 0;
  eSystem_Delete(d->lastSOPInstanceUID);
  d->lastSOPInstanceUID = nullptr;
}

/* The association ends, however it ended: every end comes through here. */
static void StopWaiting(Instance * self) {
  MyDICOMSocket::Of(self)->answerDeadline = 0;
  ForgetAssociation(self);
}

/* Whether a failure of the association shows its own box. A look-up whose request went out tells
   its end itself when the connection goes (its rows kept, or its error): one box, not two. One
   whose association never stood has no rows: its list closes and the failure's box says why. */
static bool TellsOwnFailure(Instance * self) {
  const MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  if (d->lookUpOpen && d->lookUpEnds) return false;
  EndUnansweredLookUp(self, true);
  return true;
}

bool MyDICOMSocket::Release(Instance * self) {
  if (!DICOMSocket::ReleaseAssociation(self)) return false;
  StartWaiting(self);
  return true;
}

/* Closes a connection whose peer let the time-out pass, as PS3.8's ARTIM does: nothing is sent. */
static void CloseSilent(Instance * self, const char * line) {
  OperatorPrintf("%s\n", line);
  StopWaiting(self);
  MyDICOMSocket::Of(self)->partialSince = 0;
  Socket::Disconnect(self, zovra::net::remoteLost);
}

/* Ends the association at once: A-ABORT (it goes out only if the peer reads again before the
   close), the connection closed, a failure reported. */
static void AbortOverdue(Instance * self, const char * line) {
  OperatorPrintf("%s\n", line);
  const bool ownBox = TellsOwnFailure(self);
  StopWaiting(self);
  SendAbort(self);
  Socket::Disconnect(self, zovra::net::remoteLost);
  if (ownBox) MyDICOMSocket::ShowError(self, line);
}

static void TellExchangeFailed(int job);

/* An operator's echo or look-up whose response is overdue: the association is aborted and the
   operator told, where a peer that accepted and went silent would hold the study list for good. */
static void EndOverdueResponse(Instance * self) {
  const int job = MyDICOMSocket::Of(self)->whatToDo;
  OperatorPrintf("No Response from the Peer; Association Abort\n");
  MyDICOMSocket::Of(self)->lookUpOpen = false; /* told below, not by the disconnect */
  StopWaiting(self);
  DICOMSocket::Of(self)->awaitingResponse = false;
  SendAbort(self);
  const bool operatorStarted = MyDICOMSocket::OperatorStarted(self);
  Socket::Disconnect(self, zovra::net::remoteLost);
  if (operatorStarted) TellExchangeFailed(job);
}

void AbortExchange(Instance * self, const char * line) {
  const int job = MyDICOMSocket::Of(self)->whatToDo;
  OperatorPrintf("%s; Association Abort\n", line);
  const bool operatorStarted = MyDICOMSocket::OperatorStarted(self);
  MyDICOMSocket::Of(self)->lookUpOpen = false; /* told below, not by the disconnect */
  /* A protocol error: the rest of what the peer sent is not read. */
  DICOMSocket::Abort(self, ABORT_REASON_UNEXPECTED_PDU);
  if (operatorStarted) TellExchangeFailed(job);
}

/* The operator's echo or look-up ended without its answer. */
static void TellExchangeFailed(int job) {
  OperatorSeam & op = Operator();
  if (job == cFind) {
    op.SetLookUpFlag(false);
    if (op.StudyWindowCreated()) op.DestroyStudyWindow();
    ShowTranslatedMessage("Study Look Up", "Error Retrieving Studies", false);
  } else {
    ShowTranslatedMessage("DICOM Error", "Association Abort", true);
  }
}

bool MyDICOMSocket::CheckAnswerWait(Instance * self) {
  Data * d = Of(self);
  const double now = zovra::sys::GetTimeMonotonic();
  if (!Socket::connected.Get(self)) return false;
  /* A look-up's own limits hold however often the archive answers. */
  if (EndOverdueLookUp(self)) return true;
  if (zovra::net::Socket_OutputOverdue(self)) {
    AbortOverdue(self, "The Peer Does Not Read");
    return true;
  }
  if (d->acceptor && !d->requestSeen && d->answerDeadline && now >= d->answerDeadline) {
    CloseSilent(self, "No Association Request in Time");
    return true;
  }
  if (d->acceptor && d->partialSince && now >= d->partialSince + d->answerTimeOut) {
    CloseSilent(self, "Incomplete PDU Timed Out");
    return true;
  }
  /* Answers still waiting for the peer make it the peer's turn: that is judged above. */
  const bool idle = Socket::Of(self)->queuedBytes == 0 && now >= d->lastReceived + d->answerTimeOut;
  if (d->acceptor && d->requestSeen && !d->answerDeadline && idle) {
    /* The peer may have forgotten its association: a release is what it understands; one that
       does not answer it loses the connection below. */
    if (d->associated) {
      OperatorPrintf("Association Idle; Release Request\n");
      if (!Release(self)) AbortOverdue(self, "No Answer from the Peer");
    } else {
      CloseSilent(self, "Connection Idle; Closed");
    }
    return true;
  }
  if (!d->answerDeadline || now < d->answerDeadline) return false;
  if (!d->acceptor && d->associated && DICOMSocket::Of(self)->awaitingResponse &&
      (d->whatToDo == cEcho || d->whatToDo == cFind)) {
    EndOverdueResponse(self);
    return true;
  }
  AbortOverdue(self, "No Answer from the Peer");
  return true;
}

/* ---- Requesting ---- */

/* The one presentation context a requester proposes. */
constexpr byte PROPOSED_CONTEXT_ID = 1;

/* Ends what the socket has under way, without a word to the operator: a connect in the background
   (its request never goes out, its failure is nobody's) or a connection, its association
   aborted. */
static void GiveWay(Instance * self) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  d->connecting = false;
  if (d->pendingRequest) eInstance_DecRef(d->pendingRequest);
  d->pendingRequest = nullptr;
  if (d->associated) SendAbort(self);
  /* A look-up still open gives way to the operator's new request as to a cancel. */
  if (d->lookUpOpen) {
    d->lookUpCancel = cancelledByOperator;
    EndUnansweredLookUp(self, true);
  }
  StopWaiting(self);
  DICOMSocket::Of(self)->awaitingResponse = false;
  Socket::Disconnect(self, zovra::net::remoteClosed);
}

bool MyDICOMSocket::Connect(Instance * self, int wtd, const char * ipAddress, int port, const char * calledAETitle,
                            const char * callingAETitle) {
  Data * d = Of(self);
  /* Every request is a new exchange with the address and titles it names: what is under way, a
     connect still pending or an association made for an earlier request, gives way to it. */
  if (d->connecting || Socket::connected.Get(self)) GiveWay(self);
  d->whatToDo = wtd;
  /* A port out of range would be cut to 16 bits and reach another service. */
  if (port < 1 || port > 65535 || !Socket::Connect(self, ipAddress, port)) {
    OperatorPrintf("Connection Failed\n");
    return false;
  }

  static const char * const echoSyntaxes[] = {IMPLICIT_LITTLE_ENDIAN_UID};
  static const char * const bothSyntaxes[] = {IMPLICIT_LITTLE_ENDIAN_UID, EXPLICIT_LITTLE_ENDIAN_UID};
  Instance * context = nullptr;
  switch (wtd) {
  case cEcho: context = NewPresentationContext(PROPOSED_CONTEXT_ID, VERIFICATION_UID, echoSyntaxes, 1); break;
  case cStore: context = NewPresentationContext(PROPOSED_CONTEXT_ID, SECONDARY_CAPTURE_UID, bothSyntaxes, 2); break;
  case cFind: context = NewPresentationContext(PROPOSED_CONTEXT_ID, STUDY_ROOT_FIND_UID, bothSyntaxes, 2); break;
  default: return true;
  }
  Instance * contexts = NewPresentationContextArray();
  if (contexts && context)
    Container::Add(contexts, Element_FromPointer(context));
  else if (context)
    eInstance_DecRef(context);
  Instance * pdu = NewAssociationPDU(request, calledAETitle, callingAETitle, APPLICATION_CONTEXT_UID, contexts,
                                     DICOM_MAX_PDU_LENGTH, OUR_CLASS_UID, VERSION_NAME);
  /* A look-up is open from here until its end is told, however its association ends. */
  d->lookUpCancel = notCancelled;
  d->lookUpEnds = 0;
  if (connectInBackground.Get(self)) {
    /* Sent by OnConnect; the outcome of the connect comes through the dispatch. */
    d->pendingRequest = pdu;
    d->connecting = true;
    d->lookUpOpen = wtd == cFind;
    return true;
  }
  /* A request that never left gets no answer: waiting for one would never end. */
  if (!DICOMSocket::SendPDU(self, pdu)) {
    OperatorPrintf("Connection Failed\n");
    Socket::Disconnect(self, zovra::net::remoteClosed);
    return false;
  }
  d->lookUpOpen = wtd == cFind;
  d->awaitingAssociation = true;
  StartWaiting(self);
  return true;
}

/* The user information's maximum length; 0 when the item or sub-item is missing. */
static uint32 MaxLengthOf(Instance * pdu, std::string * classUID, std::string * version) {
  Instance * user = AssociationRequest::userInformation.Get(pdu);
  if (!user) return 0;
  uint32 maxLength = 0;
  if (Instance * item = FindPDUItem(user, zovra::dicom::maxLength, PDUSubObject::_class, nullptr)) {
    maxLength = PDUSubObject::ul.Get(item);
    eInstance_DecRef(item);
  }
  if (classUID) *classUID = Take(UserInformation::classUID.Get(user));
  if (version) *version = Take(UserInformation::versionName.Get(user));
  eInstance_DecRef(user);
  return maxLength;
}

/* The context items of `array` in wire order, each with a reference taken by the walk's caller
   through the array (freed with it). */
static std::vector<Instance *> Items(Instance * array) {
  std::vector<Instance *> items;
  for (auto * i = Container::GetFirst(array); i; i = Container::GetNext(array, i))
    items.push_back(static_cast<Instance *>(Element_Pointer(Container::GetData(array, i))));
  return items;
}

static void FreeArray(Instance * array) {
  if (!array) return;
  Container::Free(array);
  eInstance_DecRef(array);
}

/* Whether `ts` is one of the transfer syntaxes Connect proposes for `job`. */
static bool ProposedSyntax(int job, const std::string & ts) {
  if (UIDsEqual(ts.c_str(), IMPLICIT_LITTLE_ENDIAN_UID)) return true;
  return job != cEcho && UIDsEqual(ts.c_str(), EXPLICIT_LITTLE_ENDIAN_UID);
}

static void MyDICOMSocket_OnAcknowledgement(Instance * self, Instance * ac) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  d->awaitingAssociation = false;
  DICOMSocket::Of(self)->peerMaxLength = MaxLengthOf(ac, nullptr, nullptr);
  Instance * contexts = AssociationRequest::presentationContextsAC.Get(ac);
  bool accepted = false;
  if (contexts) {
    for (Instance * context : Items(contexts)) {
      if (PresentationContext::reason.Get(context) != CONTEXT_ACCEPTED) continue;
      const std::string ts = Take(PresentationContext::transferSyntax.Get(context));
      /* Only the context we proposed, with a syntax we offered: anything else would be sent in
         an encoding the peer never agreed to, or read in one we cannot. */
      if (PresentationContext::id.Get(context) != PROPOSED_CONTEXT_ID || !ProposedSyntax(d->whatToDo, ts)) continue;
      DICOMSocket::Of(self)->explicitVR = UIDsEqual(ts.c_str(), EXPLICIT_LITTLE_ENDIAN_UID);
      d->contextID = PresentationContext::id.Get(context);
      d->associated = true;
      d->answerDeadline = 0;
      accepted = true;
      break;
    }
  }
  FreeArray(contexts);
  if (accepted) {
    OperatorPrintf("Association Acknowledgement\n");
    if (d->whatToDo == cEcho)
      DICOMSocket::CEchoReq(self);
    else if (d->whatToDo == cFind)
      SendStudyLookUp(self);
    /* The response may never come: its wait is bounded like the association's. */
    if (d->whatToDo == cEcho || d->whatToDo == cFind) StartWaiting(self);
    return;
  }
  d->answerDeadline = 0;
  OperatorPrintf("No Acceptable Presentation Context\n");
  MyDICOMSocket::Release(self);
  if (d->whatToDo == cStore || !MyDICOMSocket::OperatorStarted(self)) return;
  /* The operator's box waits: released and closed first, so that nothing of the association
     stays open meanwhile, nor is served by the box's own loop. */
  EndUnansweredLookUp(self, true);
  StopWaiting(self);
  Socket::Disconnect(self, zovra::net::remoteClosed);
  ShowTranslatedMessage("DICOM Error", "No Acceptable Presentation Context", true);
  Operator().EnableMainWindow();
}

/* ---- Accepting ---- */

static void SendRejection(Instance * self) {
  const byte pdu[10] = {
      rejected, 0, 0, 0, 0, 4, 0, REJECT_PERMANENT, REJECT_SOURCE_SERVICE_USER, REJECT_CALLED_AE_NOT_RECOGNIZED};
  Socket::Send(self, pdu, sizeof pdu);
}

static bool ServedAbstractSyntax(const std::string & as) {
  return UIDsEqual(as.c_str(), SECONDARY_CAPTURE_UID) || UIDsEqual(as.c_str(), VERIFICATION_UID) ||
         UIDsEqual(as.c_str(), STUDY_ROOT_FIND_UID);
}

/* The first little-endian syntax among the context's transfer syntaxes; empty when none. The
   first syntax of all goes to `first`. */
static std::string ChosenTransferSyntax(Instance * context, std::string * first) {
  std::string chosen;
  Instance * syntaxes = zovra::com::eInstance_New(
      zovra::com::eSystem_FindClass(PDUSubObject::_class->module, "zovra::com::Array<PDUSubObject>"));
  if (!syntaxes) return chosen;
  FindPDUItem(context, transferSyntax, PDUSubObject::_class, syntaxes);
  for (Instance * item : Items(syntaxes)) {
    const std::string ts = Take(PDUSubObject::string.Get(item));
    if (first->empty()) *first = ts;
    if (chosen.empty() &&
        (UIDsEqual(ts.c_str(), IMPLICIT_LITTLE_ENDIAN_UID) || UIDsEqual(ts.c_str(), EXPLICIT_LITTLE_ENDIAN_UID)))
      chosen = ts;
  }
  FreeArray(syntaxes);
  return chosen;
}

static void MyDICOMSocket_OnAssociationRequest(Instance * self, Instance * rq) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  if (d->acceptor && !d->requestSeen) {
    d->requestSeen = true;
    d->answerDeadline = 0;
  }
  const uint16 version = AssociationRequest::protocolVersion.Get(rq);
  const std::string appContext = Take(AssociationRequest::applicationContext.Get(rq));
  const std::string called = Take(AssociationRequest::calledAETitle.Get(rq));
  const std::string calling = Take(AssociationRequest::callingAETitle.Get(rq));
  OperatorPrintf("Association Request\n");
  OperatorPrintf("protocolVersion: 0x%04x\n", version);
  OperatorPrintf("appContext:      %s\n", appContext.c_str());
  OperatorPrintf("calledAETitle:   %s\n", called.c_str());
  OperatorPrintf("callingAETitle:  %s\n", calling.c_str());

  /* A second request on a standing association is a protocol error. */
  if (d->associated) {
    OperatorPrintf("Unexpected A-ASSOCIATE-RQ; Association Abort\n");
    DICOMSocket::Abort(self, ABORT_REASON_UNEXPECTED_PDU);
    return;
  }
  if (d->acceptor && !AETitlesEqual(called.c_str(), d->ownAETitle)) {
    OperatorPrintf("Called AE Title Not Recognised\n");
    SendRejection(self);
    Socket::Disconnect(self, zovra::net::remoteClosed);
    return;
  }

  d->contextID = 0;
  Instance * answers = NewPresentationContextArray();
  Instance * proposed = AssociationRequest::presentationContexts.Get(rq);
  if (proposed) {
    for (Instance * context : Items(proposed)) {
      const byte id = PresentationContext::id.Get(context);
      const std::string as = Take(PresentationContext::abstractSyntax.Get(context));
      std::string first;
      const std::string ts = ChosenTransferSyntax(context, &first);
      OperatorPrintf("Context ID: %d, Abstract Syntax: %s\n", id, as.c_str());
      byte result = CONTEXT_ABSTRACT_SYNTAX_REFUSED;
      if (!ServedAbstractSyntax(as)) {
        result = CONTEXT_ABSTRACT_SYNTAX_REFUSED;
      } else if (ts.empty()) {
        result = CONTEXT_TRANSFER_SYNTAXES_REFUSED;
      } else if (d->contextID == 0) {
        DICOMSocket::Of(self)->explicitVR = UIDsEqual(ts.c_str(), EXPLICIT_LITTLE_ENDIAN_UID);
        d->contextID = id;
        OperatorPrintf("prcID:           %d\n", id);
        OperatorPrintf("transferSyntax:  %s\n", ts.c_str());
        OperatorPrintf("abstractSyntax:  %s\n", as.c_str());
        result = CONTEXT_ACCEPTED;
      }
      Instance * answer = PresentationContext::New();
      if (!answer) continue;
      PDUSubObject::type.Set(answer, presentationContextAC);
      PresentationContext::id.Set(answer, id);
      PresentationContext::reason.Set(answer, result);
      /* A refused context's syntax means nothing, but a peer's text of any length is not sent back. */
      const bool firstIsUID = !first.empty() && first.size() <= MAX_UID_LENGTH;
      PresentationContext::transferSyntax.Set(answer, !ts.empty() ? ts.c_str()
                                                      : firstIsUID ? first.c_str()
                                                                   : IMPLICIT_LITTLE_ENDIAN_UID);
      if (answers)
        Container::Add(answers, Element_FromPointer(answer));
      else
        eInstance_DecRef(answer);
    }
  }
  FreeArray(proposed);

  std::string classUID, versionName;
  const uint32 maxLength = MaxLengthOf(rq, &classUID, &versionName);
  DICOMSocket::Of(self)->peerMaxLength = maxLength;
  OperatorPrintf("ml:              %u\n", maxLength);
  OperatorPrintf("cuid:            %s\n", classUID.c_str());
  OperatorPrintf("version:         %s\n", versionName.c_str());

  /* We announce what we can receive ourselves: echoing the peer's maximum would invite PDUs
     longer than the socket accepts. */
  const char * context = appContext.size() <= MAX_UID_LENGTH ? appContext.c_str() : APPLICATION_CONTEXT_UID;
  Instance * ac = NewAssociationPDU(acknowledgement, called.c_str(), calling.c_str(), context, answers,
                                    DICOM_MAX_PDU_LENGTH, OUR_CLASS_UID, VERSION_NAME);
  if (ac) {
    /* The answer carries the request's protocol version. */
    byte * bytes = const_cast<byte *>(PDUObject::Bytes(ac));
    PutBigEndian16(bytes + 6, version);
  }
  /* Associated only once the peer has the acceptance. */
  d->associated = DICOMSocket::SendPDU(self, ac);
}

/* ---- Leaving ---- */

/* The connection is closed before the box: the box's own loop must find nothing of it to serve. */
static void MyDICOMSocket_OnRejected(Instance * self, int, int, int) {
  OperatorPrintf("Association Rejected\n");
  EndUnansweredLookUp(self, true);
  StopWaiting(self);
  Socket::Disconnect(self, zovra::net::remoteClosed);
  MyDICOMSocket::ShowError(self, "Association Rejected");
}

static void MyDICOMSocket_OnAbort(Instance * self, int source, int reason) {
  OperatorPrintf("Association Abort; source: %d, reason: %d\n", source, reason);
  const bool ownBox = TellsOwnFailure(self);
  StopWaiting(self);
  Socket::Disconnect(self, zovra::net::remoteClosed);
  if (ownBox) MyDICOMSocket::ShowError(self, "Association Abort");
}

static void MyDICOMSocket_OnReleaseRequest(Instance * self) {
  OperatorPrintf("Association Release Request\n");
  Instance * unit = PDUMainObject::New();
  if (unit) {
    PDUMainObject::type.Set(unit, releaseReply);
    PDUMainObject::releasePad.Set(unit, 0);
    DICOMSocket::SendPDU(self, unit);
  }
  StopWaiting(self);
  /* The archive ends the association of a look-up still answering. */
  EndUnansweredLookUp(self, false);
}

static void MyDICOMSocket_OnReleaseReply(Instance * self) {
  OperatorPrintf("Association Release Reply\n");
  StopWaiting(self);
  Socket::Disconnect(self, zovra::net::remoteClosed);
}

static const char * DisconnectCodeName(int code) {
  for (const auto & v : zovra::net::DisconnectCodeClass::values)
    if (v.value == code) return v.name;
  return "unknown";
}

/* The connection a connect in the background opened: its association request goes out. */
static void MyDICOMSocket_OnConnected(Instance * self) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  Instance * pdu = d->pendingRequest;
  d->pendingRequest = nullptr;
  /* A request that never left gets no answer: waiting for one would never end. */
  if (!DICOMSocket::SendPDU(self, pdu)) {
    Socket::Disconnect(self, zovra::net::connectFailed);
    return;
  }
  d->connecting = false;
  d->awaitingAssociation = true;
  StartWaiting(self);
}

/* The end of a connect in the background that did not connect, or whose request could not go
   out: told as a connection that fails at once is. */
static void EndFailedConnect(Instance * self, int code) {
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(self);
  d->connecting = false;
  if (d->pendingRequest) eInstance_DecRef(d->pendingRequest);
  d->pendingRequest = nullptr;
  StopWaiting(self);
  OperatorPrintf("Connection Failed\n");
  /* A look-up's end is told here, or (ended from this side) by nobody. */
  d->lookUpOpen = false;
  /* Ended from this side (the program closing): nobody waits for a box. */
  if (code != zovra::net::connectFailed && code != zovra::net::resolveFailed) return;
  if (!MyDICOMSocket::OperatorStarted(self)) return;
  OperatorSeam & op = Operator();
  op.SetLookUpFlag(false);
  op.DestroyStudyWindow();
  ShowTranslatedMessage("Connection Error", "Connection to PACS Failed", true);
  op.EnableMainWindow();
}

static void MyDICOMSocket_OnDisconnect(Instance * self, int code) {
  if (MyDICOMSocket::Of(self)->connecting) {
    EndFailedConnect(self, code);
    return;
  }
  OperatorPrintf("Disconnected (%s)\n\n", DisconnectCodeName(code));
  StopWaiting(self);
  /* However the association ended (closed, reset, aborted, unreadable), a look-up whose end
     nothing told yet ends here. */
  EndUnansweredLookUp(self, false);
}

/* ---- The state table ---- */

bool MyDICOMSocket::Expected(Instance * self, byte type) {
  const Data * d = Of(self);
  if (!d->acceptor) {
    if (type == acknowledgement || type == rejected) return d->awaitingAssociation;
    return type != request;
  }
  switch (type) {
  case acknowledgement:
  case rejected: return false; /* an answer to a request the listener never made */
  case request:
    return !d->requestSeen || d->associated; /* a second one on a standing association
                                                is refused by its handler */
  /* One after a release is dropped, as the state table wants, and keeps no connection alive. */
  case dataTransfer:
  case releaseRequest:
  case releaseReply: return d->requestSeen;
  default: return true;
  }
}

/* Names of the PDU types in console lines. ORDER PDUType */
static const char * const pduNames[] = {"unknown",   "A-ASSOCIATE-RQ", "A-ASSOCIATE-AC", "A-ASSOCIATE-RJ",
                                        "P-DATA-TF", "A-RELEASE-RQ",   "A-RELEASE-RP",   "A-ABORT"};

uint MyDICOMSocket::OnReceive(Instance * self, const byte * buffer, uint count) {
  Data * d = Of(self);
  if (count >= 1 && !Expected(self, buffer[0])) {
    /* Nothing of it is read: the type alone decides, and the only answer is an abort. */
    OperatorPrintf("Unexpected %s; Association Abort\n", pduNames[buffer[0] <= abort ? buffer[0] : 0]);
    const bool ownBox = TellsOwnFailure(self);
    StopWaiting(self);
    d->partialSince = 0;
    DICOMSocket::Abort(self, ABORT_REASON_UNEXPECTED_PDU);
    if (ownBox) ShowError(self, "Association Abort");
    return count;
  }
  const bool wasAssociated = d->associated;
  const uint32 responses = DICOMSocket::Of(self)->responsesSent;
  const uint used = DICOMSocket::OnReceive(self, buffer, count);
  /* Fragments that came after the association ended belong to none: kept, they would be glued
     to the next association's first object. */
  if (!d->associated && DICOMSocket::Of(self)->pendingObject) DICOMSocket::ForgetAssociation(self);
  /* Any whole PDU of the association shows a peer still there, a data set's fragments too; only an
     exchange keeps its place against newcomers: PDUs that come to nothing do not. */
  const bool exchanged = (d->associated && !wasAssociated) || DICOMSocket::Of(self)->responsesSent != responses;
  if (exchanged) d->lastActivity = zovra::sys::GetTimeMonotonic();
  if (used > 0 && d->associated) d->lastReceived = zovra::sys::GetTimeMonotonic();
  if (used == 0 && count > 0) {
    /* An incomplete PDU waits for its rest; its clock restarts whenever more of it came. */
    if (count != d->partialBytes) {
      d->partialBytes = count;
      d->partialSince = zovra::sys::GetTimeMonotonic();
    }
  } else if (used >= count) {
    d->partialBytes = 0;
    d->partialSince = 0;
  }
  return used;
}

/* ---- Class ---- */

static void MyDICOMSocket_SetOwnAETitle(Instance * self, const char * title) {
  eSystem_Delete(MyDICOMSocket::Of(self)->ownAETitle);
  MyDICOMSocket::Of(self)->ownAETitle = title ? zovra::sys::CopyString(title) : nullptr;
}

static const char * MyDICOMSocket_GetOwnAETitle(Instance * self) { return MyDICOMSocket::Of(self)->ownAETitle; }

/* The answer time-out is also the send deadline: a peer that takes nothing for that long is as
   gone as one that does not answer. */
static void MyDICOMSocket_SetAnswerTimeOut(Instance * self, double seconds) {
  MyDICOMSocket::Of(self)->answerTimeOut = seconds;
  Socket::Of(self)->sendTimeOut = seconds;
}
static double MyDICOMSocket_GetAnswerTimeOut(Instance * self) { return MyDICOMSocket::Of(self)->answerTimeOut; }

bool MyDICOMSocket::Construct(Instance * self) {
  MyDICOMSocket_SetAnswerTimeOut(self, DEFAULT_ANSWER_TIME_OUT);
  Of(self)->lookUpTimeLimit = LOOK_UP_TIME_LIMIT;
  return true;
}

static void MyDICOMSocket_SetConnectInBackground(Instance * self, bool32 on) {
  Socket::OnConnect.SetOn(self, on ? &MyDICOMSocket_OnConnected : nullptr);
}

static bool32 MyDICOMSocket_GetConnectInBackground(Instance * self) {
  return Socket::OnConnect.BodyOn(self) == &MyDICOMSocket_OnConnected;
}

static bool32 MyDICOMSocket_GetConnecting(Instance * self) { return MyDICOMSocket::Of(self)->connecting; }

void MyDICOMSocket::Destruct(Instance * self) {
  if (Of(self)->pendingRequest) eInstance_DecRef(Of(self)->pendingRequest);
  Of(self)->pendingRequest = nullptr;
  eSystem_Delete(Of(self)->lastSOPInstanceUID);
  Of(self)->lastSOPInstanceUID = nullptr;
  eSystem_Delete(Of(self)->ownAETitle);
  Of(self)->ownAETitle = nullptr;
}

void MyDICOMSocket::Describe(ClassBuilder<MyDICOMSocket> & c) {
  c.Member("associated", "bool", &Data::associated);
  c.Member("whatToDo", "WhatToDo", &Data::whatToDo);
  c.Member("contextID", "byte", &Data::contextID);
  c.Member("lastCommandField", "uint16", &Data::lastCommandField);
  c.Member("lastStatus", "uint16", &Data::lastStatus);
  c.Member("lastSOPInstanceUID", "String", &Data::lastSOPInstanceUID);
  c.Member("lastMsgID", "uint16", &Data::lastMsgID);
  c.Member("answerTimeOut", "double", &Data::answerTimeOut);
  c.Member("answerDeadline", "double", &Data::answerDeadline);
  c.Member("acceptor", "bool", &Data::acceptor);
  c.Member("ownAETitle", "String", &Data::ownAETitle);
  c.Member("requestSeen", "bool", &Data::requestSeen);
  c.Member("partialSince", "double", &Data::partialSince);
  c.Member("partialBytes", "uint", &Data::partialBytes);
  c.Member("lastActivity", "double", &Data::lastActivity);
  c.Member("lastReceived", "double", &Data::lastReceived);
  c.Member("dropDataSet", "bool", &Data::dropDataSet);
  c.Member("pendingRequest", "PDUObject", &Data::pendingRequest);
  c.Member("connecting", "bool", &Data::connecting);
  c.Member("lookUpTimeLimit", "double", &Data::lookUpTimeLimit);
  c.Member("lookUpEnds", "double", &Data::lookUpEnds);
  c.Member("lookUpAnswers", "int", &Data::lookUpAnswers);
  c.Member("lookUpCancel", "int", &Data::lookUpCancel);
  c.Member("cancelWaitEnds", "double", &Data::cancelWaitEnds);
  c.Member("lookUpOpen", "bool", &Data::lookUpOpen);
  c.Member("awaitingAssociation", "bool", &Data::awaitingAssociation);
  c.Override(Socket::OnReceive, OnReceive);
  c.Override(Socket::OnDisconnect, MyDICOMSocket_OnDisconnect);
  c.Override(DICOMSocket::OnAssociationRequest, MyDICOMSocket_OnAssociationRequest);
  c.Override(DICOMSocket::OnAcknowledgement, MyDICOMSocket_OnAcknowledgement);
  c.Override(DICOMSocket::OnRejected, MyDICOMSocket_OnRejected);
  c.Override(DICOMSocket::OnDataTransfer, MyDICOMSocket_OnDataTransfer);
  c.Override(DICOMSocket::OnReleaseRequest, MyDICOMSocket_OnReleaseRequest);
  c.Override(DICOMSocket::OnReleaseReply, MyDICOMSocket_OnReleaseReply);
  c.Override(DICOMSocket::OnAbort, MyDICOMSocket_OnAbort);
  c.Property<&Data::associated>(associated);
  c.Property<&Data::whatToDo>(whatToDo);
  c.Property<&Data::contextID>(contextID);
  c.Property<MyDICOMSocket_SetAnswerTimeOut, MyDICOMSocket_GetAnswerTimeOut>(answerTimeOut);
  c.Property<&Data::acceptor>(acceptor);
  c.Property<MyDICOMSocket_SetOwnAETitle, MyDICOMSocket_GetOwnAETitle>(ownAETitle);
  c.Property<MyDICOMSocket_SetConnectInBackground, MyDICOMSocket_GetConnectInBackground>(connectInBackground);
  c.Property<nullptr, MyDICOMSocket_GetConnecting>(connecting);
  c.Property<&Data::lookUpTimeLimit>(lookUpTimeLimit);
  c.Method("bool Connect(WhatToDo wtd, char * ipAddress, int port, char * calledAETitle, char * callingAETitle)",
           Connect);
}

/* ---- The listener ---- */

static int ClientCount(Instance * self) {
  int count = 0;
  for (Instance * c = zovra::net::Service::firstClient.Get(self); c; c = Socket::next.Get(c)) count++;
  return count;
}

/* The client that has gone longest without an exchange, once that is LISTENER_PLACE_GRACE;
   null when every one had one more recently. */
static Instance * PlaceToFree(Instance * self, double now) {
  Instance * oldest = nullptr;
  for (Instance * c = zovra::net::Service::firstClient.Get(self); c; c = Socket::next.Get(c)) {
    if (!MyDICOMSocket::_class || !zovra::com::eClass_IsDerived(c->_class, MyDICOMSocket::_class)) continue;
    const double since = MyDICOMSocket::Of(c)->lastActivity;
    if (now - since >= LISTENER_PLACE_GRACE && (!oldest || since < MyDICOMSocket::Of(oldest)->lastActivity))
      oldest = c;
  }
  return oldest;
}

static void DICOMService_OnAccept(Instance * self) {
  const double now = zovra::sys::GetTimeMonotonic();
  /* Past the limit a connection that came to nothing gives its place. Otherwise the new one is
     accepted and closed at once (by the service, as nobody takes it): a rejection would have to
     wait for the peer's request, holding a handle that a flood of silent connections would take
     too. */
  if (ClientCount(self) >= DICOMService::Of(self)->maxClients) {
    Instance * idle = PlaceToFree(self, now);
    if (!idle) {
      OperatorPrintf("Too Many Connections; Connection Closed\n");
      return;
    }
    OperatorPrintf("Too Many Connections; Connection Without an Exchange Ended\n");
    zovra::com::eInstance_IncRef(idle);
    StopWaiting(idle);
    if (MyDICOMSocket::Of(idle)->requestSeen)
      DICOMSocket::Abort(idle, 0);
    else
      Socket::Disconnect(idle, zovra::net::remoteLost);
    eInstance_DecRef(idle);
  }
  Instance * socket = MyDICOMSocket::New();
  if (!socket) return;
  MyDICOMSocket::Of(socket)->lastActivity = MyDICOMSocket::Of(socket)->lastReceived = now;
  /* The listener serves echoes only: whatever data set a stranger sends is refused unread. */
  DICOMSocket::Of(socket)->discardDataSets = true;
  Socket::receiveLimit.Set(socket, LISTENER_RECEIVE_LIMIT);
  MyDICOMSocket::acceptor.Set(socket, true);
  MyDICOMSocket::ownAETitle.Set(socket, DICOMService::Of(self)->aeTitle);
  /* The association time-out runs from the acceptance until the A-ASSOCIATE-RQ. */
  MyDICOMSocket::answerTimeOut.Set(socket, DICOMService::Of(self)->answerTimeOut);
  Socket::sendLimit.Set(socket, LISTENER_SEND_LIMIT);
  StartWaiting(socket);
  /* A listener served by its owner's thread has its connections served there too. */
  Socket::processAlone.Set(socket, zovra::net::Service::processAlone.Get(self));
  Socket::service.Set(socket, self);
}

static void DICOMService_SetAETitle(Instance * self, const char * title) {
  eSystem_Delete(DICOMService::Of(self)->aeTitle);
  DICOMService::Of(self)->aeTitle = zovra::sys::CopyString(title ? title : "");
}

static const char * DICOMService_GetAETitle(Instance * self) { return DICOMService::Of(self)->aeTitle; }

int DICOMService::CheckTimeOuts(Instance * self) {
  int ended = 0;
  for (Instance * c = zovra::net::Service::firstClient.Get(self); c;) {
    /* The successor is taken first: a client that is closed leaves the list, and with it the
       list's reference, so it is held until its check is over. */
    Instance * next = Socket::next.Get(c);
    if (MyDICOMSocket::_class && zovra::com::eClass_IsDerived(c->_class, MyDICOMSocket::_class)) {
      zovra::com::eInstance_IncRef(c);
      if (MyDICOMSocket::CheckAnswerWait(c)) ended++;
      eInstance_DecRef(c);
    }
    c = next;
  }
  return ended;
}

bool DICOMService::Construct(Instance * self) {
  zovra::net::Service::Of(self)->port = 104;
  Of(self)->answerTimeOut = DEFAULT_ANSWER_TIME_OUT;
  Of(self)->maxClients = DEFAULT_MAX_LISTENER_CLIENTS;
  Of(self)->aeTitle = zovra::sys::CopyString(DEFAULT_AE_TITLE);
  return Of(self)->aeTitle != nullptr;
}

void DICOMService::Destruct(Instance * self) {
  eSystem_Delete(Of(self)->aeTitle);
  Of(self)->aeTitle = nullptr;
}

void DICOMService::Describe(ClassBuilder<DICOMService> & c) {
  c.Member("aeTitle", "String", &Data::aeTitle);
  c.Member("answerTimeOut", "double", &Data::answerTimeOut);
  c.Member("maxClients", "int", &Data::maxClients);
  c.Override(zovra::net::Service::OnAccept, DICOMService_OnAccept);
  /* Published by name: the GUI's main loop, which sits below this layer, calls it between its
     waits for a listener it serves. */
  c.Method("int CheckTimeOuts(void)", CheckTimeOuts);
  c.Property<DICOMService_SetAETitle, DICOMService_GetAETitle>(aeTitle);
  c.Property<&Data::answerTimeOut>(answerTimeOut);
  c.Property<&Data::maxClients>(maxClients);
}

bool RegisterMyDICOMSocketModule(Module * module) {
  if (!zovra::com::RegisterRuntimeClasses<WhatToDoClass, MyDICOMSocket, DICOMService>(module)) return false;
  return zovra::com::PublishDefine("ourClassUID", "\"1.2.276.0.7230010.3.0.3.5.4\"", module, publicAccess);
}

}  // namespace zovra::dicom
