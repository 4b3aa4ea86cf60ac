/* DICOMSocket: cutting the stream into PDUs, dispatching them, assembling and sending objects.
 *
 * Every length a peer sends is checked before it is used: against the bytes received, against
 * the PDU it lies in, and against the limits of dicomSocket.h. Whatever breaks them ends the
 * association with an A-ABORT; nothing a peer sends makes the socket wait for, or keep, more
 * than one PDU and one object in assembly.
 */
#include "dicom/dicomSocket.h"

#include <cstdio>
#include <cstring>

#include "object/containers/container.h"
#include "object/memory/memory.h"

namespace zovra::dicom {

using zovra::com::Element_FromPointer;
using zovra::com::eInstance_DecRef;
using zovra::com::eInstance_IncRef;
using zovra::net::Socket;

/* The C-ECHO message counter; used from the thread that processes the sockets. */
static uint16 echoMessageID = 1;

/* ---- Sending ---- */

/* Sends bytes of whole PDUs. A send that failed may have cut a PDU short, so nothing more can be
   understood on the connection, an A-ABORT included: it is closed. */
static bool SendBytes(Instance * self, const void * bytes, uint count) {
  if (Socket::Send(self, bytes, (int)count)) return true;
  if (Socket::connected.Get(self)) Socket::Disconnect(self, zovra::net::remoteLost);
  return false;
}

bool DICOMSocket::SendPDU(Instance * self, Instance * unit) {
  if (!unit) return false;
  const bool sent = SendBytes(self, PDUObject::Bytes(unit), PDUObject::Size(unit));
  eInstance_DecRef(unit);
  return sent;
}

/* Bytes of whole PDUs gathered before one send: every send is a system call (under Wine a
   server round trip too), and peers that take 16 KiB PDUs would otherwise cost one per 16 KiB. */
constexpr uint TRANSFER_BATCH_SIZE = 1u << 20;

/* C-CANCEL-RQ answers nothing, so it is no request awaiting a response. */
constexpr uint16 C_CANCEL_RQ = 0x0FFF;

/* Notes a request command about to go out: responses are matched against its Message ID. */
static void NoteRequest(Instance * self, Instance * command) {
  const uint16 field = DICOMObject::GetUS(command, 0x0000, 0x0100);
  if (field & 0x8000 || field == C_CANCEL_RQ || !HasElement(command, 0x0000, 0x0110)) return;
  DICOMSocket::Data * d = DICOMSocket::Of(self);
  d->requestMessageID = DICOMObject::GetUS(command, 0x0000, 0x0110);
  d->requestField = field;
  eSystem_Delete(d->requestInstance);
  d->requestInstance = DICOMObject::GetUI(command, 0x0000, 0x1000);
  d->awaitingResponse = true;
}

/* What one transfer sends: the object's bytes, then (when a value is produced) the element's
   header and the value's bytes, taken in order. */
struct TransferSource {
  const byte * object;
  uint objectCount;
  byte header[MAX_ELEMENT_HEADER];
  uint headerSize;
  const ProducedValue * value;
  uint64 taken;

  uint64 Total() const { return (uint64)objectCount + headerSize + (value ? value->length : 0); }
  /* The next `count` bytes into `out`; false when the value could not be produced. */
  bool Take(byte * out, uint count) {
    while (count) {
      uint n;
      if (taken < objectCount) {
        n = (uint)(objectCount - taken < count ? objectCount - taken : count);
        memcpy(out, object + taken, n);
      } else if (taken < (uint64)objectCount + headerSize) {
        const uint at = (uint)(taken - objectCount);
        n = headerSize - at < count ? headerSize - at : count;
        memcpy(out, header + at, n);
      } else {
        n = count;
        if (!value->produce(value->context, out, n)) return false;
      }
      out += n, count -= n, taken += n;
    }
    return true;
  }
};

/* The batch of PDU bytes gathered before one send. */
struct TransferBatch {
  Instance * self;
  byte * bytes;
  uint capacity, held;

  bool Flush() {
    const bool ok = !held || SendBytes(self, bytes, held);
    held = 0;
    return ok;
  }
  /* Appends `count` bytes that `fill(out, n)` writes `n` at a time, sending each full batch. */
  template <typename Fill>
  bool Append(uint64 count, Fill fill) {
    while (count) {
      if (held == capacity && !Flush()) return false;
      const uint n = (uint)(capacity - held < count ? capacity - held : count);
      if (!fill(bytes + held, n)) return false;
      held += n, count -= n;
    }
    return true;
  }
};

/* Sends `object` and, with `value`, the element it produces after the object's bytes; see
   TransferData and TransferDataWithValue. */
static bool Transfer(Instance * self, Instance * object, byte prcID, const ProducedValue * value) {
  if (!object) return false;
  const bool command = DICOMObject::Of(object)->commandSet;
  if (command) NoteRequest(self, object);
  const bool response = command && (DICOMObject::GetUS(object, 0x0000, 0x0100) & 0x8000) != 0;
  TransferSource source{DICOMObject::Bytes(object), DICOMObject::Count(object), {}, 0, value, 0};
  bool ok = true;
  if (value) {
    source.headerSize =
        EncodeElementHeader(object, value->group, value->element, value->vr, value->length, source.header);
    ok = source.headerSize && value->produce;
  }
  const uint64 n = source.Total();
  const uint32 peerMax = DICOMSocket::Of(self)->peerMaxLength;
  /* A fragment takes the PDU's maximum less the PDU header and the item header. */
  const uint headers = PDU_HEADER_SIZE + PDV_HEADER_SIZE;
  ok = ok && (peerMax == 0 || peerMax > headers);
  /* A PDU's length is 32-bit: with no maximum, the whole object must fit one. */
  ok = ok && (peerMax != 0 || n <= UINT32_MAX - PDV_HEADER_SIZE);
  const uint64 limit = peerMax == 0 ? n : peerMax - headers;
  /* No more than the whole transfer takes: a command set of a hundred bytes gets no megabyte. */
  const uint64 fragments = limit ? (n + limit - 1) / limit : 0;
  const uint64 whole = n + fragments * headers;
  TransferBatch batch{self, nullptr, (uint)(whole < TRANSFER_BATCH_SIZE ? whole : TRANSFER_BATCH_SIZE), 0};
  batch.bytes = ok && n ? static_cast<byte *>(eSystem_New(batch.capacity)) : nullptr;
  if (n && !batch.bytes) ok = false;
  bool produced = true;
  for (uint64 sent = 0; ok && sent < n;) {
    const uint fragment = (uint)(n - sent < limit ? n - sent : limit);
    /* A PDU that fits the batch never straddles two sends; a larger one goes in several. */
    if (batch.held + headers + fragment > batch.capacity && !batch.Flush()) {
      ok = false;
      break;
    }
    byte pdu[headers];
    pdu[0] = dataTransfer;
    pdu[1] = 0;
    PutBigEndian32(pdu + 2, fragment + PDV_HEADER_SIZE);
    PutBigEndian32(pdu + PDU_HEADER_SIZE, fragment + 2);
    pdu[PDU_HEADER_SIZE + 4] = prcID;
    pdu[PDU_HEADER_SIZE + 5] = (byte)((sent + fragment == n ? MSG_LAST_FRAGMENT : 0) | (command ? MSG_COMMAND : 0));
    const byte * at = pdu;
    ok = batch.Append(headers, [&](byte * out, uint k) {
      memcpy(out, at, k);
      at += k;
      return true;
    });
    ok = ok && batch.Append(fragment, [&](byte * out, uint k) { return produced = source.Take(out, k); });
    sent += fragment;
  }
  if (ok) ok = batch.Flush();
  if (ok && response) DICOMSocket::Of(self)->responsesSent++;
  eSystem_Delete(batch.bytes);
  eInstance_DecRef(object);
  /* A value that could not be produced leaves its data set cut short, perhaps inside a PDU that
     went out in part: nothing more can be understood on the connection. */
  if (!produced && Socket::connected.Get(self)) Socket::Disconnect(self, zovra::net::remoteLost);
  return ok;
}

bool DICOMSocket::TransferData(Instance * self, Instance * object, byte prcID) {
  return Transfer(self, object, prcID, nullptr);
}

bool DICOMSocket::TransferDataWithValue(Instance * self, Instance * object, byte prcID, const ProducedValue & value) {
  return Transfer(self, object, prcID, &value);
}

bool DICOMSocket::ReleaseAssociation(Instance * self) {
  Instance * unit = PDUMainObject::New();
  if (!unit) return false;
  PDUMainObject::type.Set(unit, releaseRequest);
  PDUMainObject::releasePad.Set(unit, 0);
  return SendPDU(self, unit);
}

bool DICOMSocket::CEchoReq(Instance * self) {
  Instance * command = DICOMObject::Make(true, false);
  if (!command) return false;
  DICOMObject::AddUI(command, 0x0000, 0x0002, VERIFICATION_UID);
  DICOMObject::AddUS(command, 0x0000, 0x0100, 0x0030);
  DICOMObject::AddUS(command, 0x0000, 0x0110, echoMessageID++);
  DICOMObject::AddUS(command, 0x0000, 0x0800, 0x0101);
  return TransferData(self, command, 1);
}

void DICOMSocket::ForgetAssociation(Instance * self) {
  Data * d = Of(self);
  if (d->pendingObject) eInstance_DecRef(d->pendingObject);
  d->pendingObject = nullptr;
  d->discarding = d->dataSetDue = false;
  d->pendingContextID = 0;
  d->awaitingResponse = false;
  d->requestMessageID = 0;
  d->requestField = 0;
  eSystem_Delete(d->requestInstance);
  d->requestInstance = nullptr;
  d->explicitVR = false;
  d->peerMaxLength = DICOM_MAX_PDU_LENGTH;
}

void DICOMSocket::Abort(Instance * self, byte reason) {
  /* Nothing of the association is delivered any more: what was gathered goes now. */
  ForgetAssociation(self);
  const byte pdu[10] = {abort, 0, 0, 0, 0, 4, 0, 0, ABORT_SOURCE_PROVIDER, reason};
  Socket::Send(self, pdu, sizeof pdu);
  Socket::Disconnect(self, zovra::net::protocolError);
}

/* ---- Association forms ---- */

Instance * NewPresentationContextArray() {
  Class * arrayClass =
      zovra::com::eSystem_FindClass(PresentationContext::_class->module, "zovra::com::Array<PresentationContext>");
  return arrayClass ? zovra::com::eInstance_New(arrayClass) : nullptr;
}

Instance * NewPresentationContext(byte id, const char * abstractSyntax, const char * const * transferSyntaxes,
                                  int count) {
  Instance * context = PresentationContext::New();
  if (!context) return nullptr;
  PresentationContext::id.Set(context, id);
  PresentationContext::abstractSyntax.Set(context, abstractSyntax);
  for (int i = 0; i < count; i++) PresentationContext::transferSyntax.Set(context, transferSyntaxes[i]);
  return context;
}

Instance * NewAssociationPDU(PDUType type, const char * calledAETitle, const char * callingAETitle,
                             const char * appContext, Instance * contexts, uint32 maxLength, const char * classUID,
                             const char * versionName) {
  Instance * pdu = AssociationRequest::New();
  Instance * user = UserInformation::New();
  if (!pdu || !user) {
    if (pdu) eInstance_DecRef(pdu);
    if (user) eInstance_DecRef(user);
    if (contexts) {
      zovra::com::Container::Free(contexts);
      eInstance_DecRef(contexts);
    }
    return nullptr;
  }
  PDUMainObject::type.Set(pdu, type);
  AssociationRequest::protocolVersion.Set(pdu, 1);
  AssociationRequest::calledAETitle.Set(pdu, calledAETitle);
  AssociationRequest::callingAETitle.Set(pdu, callingAETitle);
  AssociationRequest::applicationContext.Set(pdu, appContext);
  AssociationRequest::presentationContexts.Set(pdu, contexts);
  UserInformation::maxLength.Set(user, maxLength);
  UserInformation::classUID.Set(user, classUID);
  UserInformation::versionName.Set(user, versionName);
  AssociationRequest::userInformation.Set(pdu, user);
  return pdu;
}

/* The library form: one context, Implicit VR Little Endian, as a request or an acknowledgement. */
static bool SendLibraryAssociation(Instance * self, PDUType type, const char * called, const char * calling,
                                   const char * appContext, const char * abstractSyntax, byte prcID) {
  Instance * contexts = NewPresentationContextArray();
  Instance * context = nullptr;
  if (type == request) {
    context = NewPresentationContext(prcID, abstractSyntax, &IMPLICIT_LITTLE_ENDIAN_UID, 1);
  } else if ((context = PresentationContext::New())) {
    PDUSubObject::type.Set(context, presentationContextAC);
    PresentationContext::id.Set(context, prcID);
    PresentationContext::reason.Set(context, 0);
    PresentationContext::transferSyntax.Set(context, IMPLICIT_LITTLE_ENDIAN_UID);
  }
  if (contexts && context)
    zovra::com::Container::Add(contexts, Element_FromPointer(context));
  else if (context)
    eInstance_DecRef(context);
  Instance * pdu =
      NewAssociationPDU(type, called, calling, appContext, contexts, 16384, LIBRARY_CLASS_UID, VERSION_NAME);
  return DICOMSocket::SendPDU(self, pdu);
}

bool DICOMSocket::RequestAssociation(Instance * self, const char * calledAETitle, const char * callingAETitle,
                                     const char * appContext, const char * abstractSyntax, byte prcID) {
  return SendLibraryAssociation(self, request, calledAETitle, callingAETitle, appContext, abstractSyntax, prcID);
}

bool DICOMSocket::AcceptAssociation(Instance * self, const char * calledAETitle, const char * callingAETitle,
                                    const char * appContext, const char * abstractSyntax, byte prcID) {
  return SendLibraryAssociation(self, acknowledgement, calledAETitle, callingAETitle, appContext, abstractSyntax,
                                prcID);
}

/* ---- Receiving ---- */

/* Whether the P-DATA-TF PDU at `pdu` (`total` bytes) is made of whole items, each with a length
   of at least 2. Every byte must belong to an item: a header cut short is a lie about a length. */
static bool DataValuesWellFormed(const byte * pdu, uint total) {
  for (uint at = PDU_HEADER_SIZE; at < total;) {
    if (total - at < PDV_HEADER_SIZE) return false;
    const uint32 length = GetBigEndian32(pdu + at);
    if (length < 2 || length > total - at - 4) return false;
    at += 4 + length;
  }
  return true;
}

/* (0000,0800) Command Data Set Type of a command that announces no data set. */
constexpr uint16 NO_DATA_SET_TYPE = 0x0101;

/* Hands a whole object to the socket's handler; true when the handler ended the connection. */
static bool Deliver(Instance * self, Instance * object) {
  const bool wasConnected = Socket::connected.Get(self);
  DICOMSocket::OnDataTransfer(self, object);
  eInstance_DecRef(object);
  return wasConnected && !Socket::connected.Get(self);
}

/* Appends the presentation data values of a well-formed P-DATA-TF PDU to the pending object,
   delivering each object whose last fragment arrives. Answers 0, or the A-ABORT reason when a
   fragment breaks the message's order, changes its object's context or kind, or the object would
   grow past its limit. A delivery that ended the connection ends the PDU too: what follows
   belongs to no association. */
static byte AssembleDataValues(Instance * self, const byte * pdu, uint total) {
  DICOMSocket::Data * d = DICOMSocket::Of(self);
  for (uint at = PDU_HEADER_SIZE; at < total; at += 4 + GetBigEndian32(pdu + at)) {
    const uint32 length = GetBigEndian32(pdu + at);
    const byte context = pdu[at + 4];
    const byte control = pdu[at + 5];
    const bool command = (control & MSG_COMMAND) != 0, last = (control & MSG_LAST_FRAGMENT) != 0;
    const uint fragment = length - 2;
    /* A message is its command, then the data set that command announced, each whole and in one
       context: a command's fragments glued to a data set's (or another context's) would be read
       as one. */
    Instance * pending = d->pendingObject;
    if (pending && ((DICOMObject::Of(pending)->commandSet != 0) != command || context != d->pendingContextID))
      return ABORT_REASON_INVALID_PARAMETER;
    if (command && d->discarding) return ABORT_REASON_INVALID_PARAMETER;
    if (!command && d->discardDataSets) {
      /* Taken only after the command that announced it, and refused whatever it holds: nothing
         of it is kept, however long it is. */
      if (!d->discarding && !d->dataSetDue) return ABORT_REASON_UNEXPECTED_PARAMETER;
      d->discarding = !last;
      if (!last) continue;
      d->dataSetDue = false;
      Instance * empty = DICOMObject::Make(false, d->explicitVR);
      if (!empty) return ABORT_REASON_INVALID_PARAMETER;
      eInstance_IncRef(empty);
      if (Deliver(self, empty)) return 0;
      continue;
    }
    if (!pending) {
      pending = d->pendingObject = DICOMObject::Make(command, d->explicitVR);
      if (!pending) return ABORT_REASON_INVALID_PARAMETER;
      eInstance_IncRef(pending);
      d->pendingContextID = context;
    }
    const uint32 limit = command ? DICOM_MAX_COMMAND_SIZE : DICOM_MAX_OBJECT_SIZE;
    if ((uint64)DICOMObject::Count(pending) + fragment > limit) return ABORT_REASON_INVALID_PARAMETER;
    if (fragment && zovra::com::SerialBuffer_WriteData(pending, pdu + at + PDV_HEADER_SIZE, fragment) != fragment)
      return ABORT_REASON_INVALID_PARAMETER;
    if (last) {
      d->pendingObject = nullptr;
      d->dataSetDue = command && DICOMObject::GetUS(pending, 0x0000, 0x0800) != NO_DATA_SET_TYPE;
      if (Deliver(self, pending)) return 0;
    }
  }
  return 0;
}

/* Byte `offset` of a PDU of `total` bytes; 0 past its end. */
static int ByteAt(const byte * pdu, uint total, uint offset) { return offset < total ? pdu[offset] : 0; }

uint DICOMSocket::OnReceive(Instance * self, const byte * buffer, uint count) {
  /* A type we do not know is refused on its first byte: nothing of what it announces is read. */
  if (count >= 1 && (buffer[0] < request || buffer[0] > abort)) {
    printf("Warning: Unknown PDU type 0x%02x; Association Abort\n", buffer[0]);
    Abort(self, ABORT_REASON_UNRECOGNIZED_PDU);
    return count;
  }
  if (count < PDU_HEADER_SIZE) return 0;
  const uint32 length = GetBigEndian32(buffer + 2);
  /* Longer than we offered: refused before waiting for it, so it never fills memory. */
  if (length > DICOM_MAX_PDU_LENGTH) {
    Abort(self, ABORT_REASON_INVALID_PARAMETER);
    return count;
  }
  const uint total = PDU_HEADER_SIZE + length;
  if (count < total) return 0;
  switch (buffer[0]) {
  case request:
  case acknowledgement: {
    Instance * pdu = PDUObject::View(AssociationRequest::_class, buffer, total);
    eInstance_IncRef(pdu);
    if (buffer[0] == request)
      OnAssociationRequest(self, pdu);
    else
      OnAcknowledgement(self, pdu);
    eInstance_DecRef(pdu);
    break;
  }
  case rejected: OnRejected(self, ByteAt(buffer, total, 7), ByteAt(buffer, total, 8), ByteAt(buffer, total, 9)); break;
  case dataTransfer: {
    const byte refused = DataValuesWellFormed(buffer, total) ? AssembleDataValues(self, buffer, total)
                                                             : ABORT_REASON_INVALID_PARAMETER;
    if (refused) {
      Abort(self, refused);
      return count;
    }
    break;
  }
  case releaseRequest: OnReleaseRequest(self); break;
  case releaseReply: OnReleaseReply(self); break;
  case abort: OnAbort(self, ByteAt(buffer, total, 8), ByteAt(buffer, total, 9)); break;
  default: break;
  }
  return total;
}

/* ---- Class ---- */

bool DICOMSocket::Construct(Instance * self) {
  Of(self)->peerMaxLength = DICOM_MAX_PDU_LENGTH;
  return true;
}

void DICOMSocket::Destruct(Instance * self) { ForgetAssociation(self); }

void DICOMSocket::Describe(ClassBuilder<DICOMSocket> & c) {
  c.Member("pendingObject", "DICOMObject", &Data::pendingObject);
  c.Member("explicitVR", "bool", &Data::explicitVR);
  c.Member("peerMaxLength", "uint32", &Data::peerMaxLength);
  c.Member("requestMessageID", "uint16", &Data::requestMessageID);
  c.Member("awaitingResponse", "bool", &Data::awaitingResponse);
  c.Member("discardDataSets", "bool", &Data::discardDataSets);
  c.Member("dataSetDue", "bool", &Data::dataSetDue);
  c.Member("discarding", "bool", &Data::discarding);
  c.Member("responsesSent", "uint32", &Data::responsesSent);
  c.Member("requestField", "uint16", &Data::requestField);
  c.Member("requestInstance", "String", &Data::requestInstance);
  c.Member("pendingContextID", "byte", &Data::pendingContextID);
  c.Virtual(OnAssociationRequest);
  c.Virtual(OnAcknowledgement);
  c.Virtual(OnRejected);
  c.Virtual(OnDataTransfer);
  c.Virtual(OnReleaseRequest);
  c.Virtual(OnReleaseReply);
  c.Virtual(OnAbort);
  c.Override(Socket::OnReceive, OnReceive);
  c.Property<&Data::explicitVR>(explicitVR);
  c.Property<&Data::peerMaxLength>(peerMaxLength);
  c.Method("bool SendPDU(PDUMainObject unit)", SendPDU);
  c.Method("bool TransferData(DICOMObject object, byte prcID)", TransferData);
  c.Method("bool ReleaseAssociation()", ReleaseAssociation);
  c.Method("bool CEchoReq()", CEchoReq);
  c.Method(
      "bool RequestAssociation(String calledAETitle, String callingAETitle, String appContext, String abstractSyntax, "
      "byte prcID)",
      RequestAssociation);
  c.Method(
      "bool AcceptAssociation(String calledAETitle, String callingAETitle, String appContext, String abstractSyntax, "
      "byte prcID)",
      AcceptAssociation);
}

bool RegisterDICOMSocketModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<DICOMSocket>(module) != nullptr;
}

}  // namespace zovra::dicom
