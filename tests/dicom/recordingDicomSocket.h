/* A DICOMSocket that records every handler call, for the socket and fuzz tests.
 *
 * Each call becomes one line of text in the Events the socket points at ("request", "data
 * command 68", "abort 2 6", ...); an A-ASSOCIATE PDU's properties are all read on the way, so that
 * a fuzz test reaches every reader of a received PDU, and a received object keeps its bytes.
 */
#pragma once

#include <string>
#include <vector>

#include "dicom/dicomSocket.h"
#include "object/containers/container.h"
#include "object/memory/memory.h"

/* Where a RecordingDicomSocket writes what it saw. The socket stores only a pointer, so an Events
   must outlive every socket made with it. */
struct Events {
  /* One text line per handler call, in the order the socket made the calls. */
  std::vector<std::string> calls;
  std::vector<std::vector<uint8_t>> objects; /* the bytes of each object delivered */
};

/* Declared ahead so that Describe can install these handlers before their inline definitions
   further down. */
void RecordingDicomSocket_OnAssociation(zovra::com::Instance * self, zovra::com::Instance * pdu);
void RecordingDicomSocket_OnRejected(zovra::com::Instance * self, int result, int source, int reason);
void RecordingDicomSocket_OnDataTransfer(zovra::com::Instance * self, zovra::com::Instance * object);
void RecordingDicomSocket_OnReleaseRequest(zovra::com::Instance * self);
void RecordingDicomSocket_OnReleaseReply(zovra::com::Instance * self);
void RecordingDicomSocket_OnAbort(zovra::com::Instance * self, int source, int reason);

/* Registered under the name "test::RecordingDicomSocket" with "DICOMSocket" as its base class, so
   each override below replaces the base handler for instances of this class. */
struct RecordingDicomSocket : zovra::com::RuntimeClass<RecordingDicomSocket> {
  static constexpr zovra::com::ClassDeclaration declaration{"test::RecordingDicomSocket", "DICOMSocket",
                                                            zovra::com::normalClass, zovra::com::publicAccess};
  /* Per-instance data. The events pointer is not owned and is set only by Make. */
  struct Data {
    Events * events;
  };
  static void Describe(zovra::com::ClassBuilder<RecordingDicomSocket> & c) {
    using zovra::dicom::DICOMSocket;
    c.Member("events", "void *", &Data::events);
    /* The request and the acknowledgement share one handler, which tells them apart by the PDU's
       first byte. */
    c.Override(DICOMSocket::OnAssociationRequest, RecordingDicomSocket_OnAssociation);
    c.Override(DICOMSocket::OnAcknowledgement, RecordingDicomSocket_OnAssociation);
    c.Override(DICOMSocket::OnRejected, RecordingDicomSocket_OnRejected);
    c.Override(DICOMSocket::OnDataTransfer, RecordingDicomSocket_OnDataTransfer);
    c.Override(DICOMSocket::OnReleaseRequest, RecordingDicomSocket_OnReleaseRequest);
    c.Override(DICOMSocket::OnReleaseReply, RecordingDicomSocket_OnReleaseReply);
    c.Override(DICOMSocket::OnAbort, RecordingDicomSocket_OnAbort);
  }
  /* A new socket recording into `events`, with one reference held by the caller. */
  static zovra::com::Instance * Make(Events & events) {
    zovra::com::Instance * s = New();
    zovra::com::eInstance_IncRef(s);
    /* Must be set before any bytes are fed, because every handler writes through this pointer. */
    Of(s)->events = &events;
    return s;
  }
};

/* Requires a socket made by Make, since it dereferences the events pointer unchecked. */
inline void Note(zovra::com::Instance * self, const std::string & call) {
  RecordingDicomSocket::Of(self)->events->calls.push_back(call);
}

/* A text property read and freed. */
inline std::string TakeText(const char * text) {
  /* A null text is recorded as "(null)" so that a missing property still shows up in the recorded
     line. */
  std::string copy = text ? text : "(null)";
  eSystem_Delete(const_cast<char *>(text));
  return copy;
}

inline void RecordingDicomSocket_OnAssociation(zovra::com::Instance * self, zovra::com::Instance * pdu) {
  using namespace zovra::dicom;
  using zovra::com::Container;
  /* Byte 0 is the PDU type. Anything other than a request is labelled an acknowledgement. */
  std::string call = zovra::dicom::PDUObject::Bytes(pdu)[0] == request ? "request" : "acknowledgement";
  /* Only the called title enters the line, and it keeps its padding: "PACS" reads as "PACS"
     followed by 12 spaces. */
  call += " " + TakeText(AssociationRequest::calledAETitle.Get(pdu));
  TakeText(AssociationRequest::callingAETitle.Get(pdu));
  TakeText(AssociationRequest::applicationContext.Get(pdu));
  AssociationRequest::protocolVersion.Get(pdu);
  /* Each context in either list appends " context <id> <transfer syntax>", giving for example "
     context 1 1.2.840.10008.1.2". */
  for (auto * property : {&AssociationRequest::presentationContexts, &AssociationRequest::presentationContextsAC}) {
    zovra::com::Instance * contexts = property->Get(pdu);
    for (auto * i = Container::GetFirst(contexts); i; i = Container::GetNext(contexts, i)) {
      auto * context =
          static_cast<zovra::com::Instance *>(zovra::com::Element_Pointer(Container::GetData(contexts, i)));
      call += " context " + std::to_string(PresentationContext::id.Get(context));
      PresentationContext::reason.Get(context);
      TakeText(PresentationContext::abstractSyntax.Get(context));
      call += " " + TakeText(PresentationContext::transferSyntax.Get(context));
    }
    /* Both the contents and the container are released on each pass, once for each of the two
       lists. */
    Container::Free(contexts);
    zovra::com::eInstance_DecRef(contexts);
  }
  /* A PDU without user information adds no " max" part to the line. */
  if (zovra::com::Instance * user = AssociationRequest::userInformation.Get(pdu)) {
    call += " max " + std::to_string(UserInformation::maxLength.Get(user));
    TakeText(UserInformation::classUID.Get(user));
    TakeText(UserInformation::versionName.Get(user));
    zovra::com::eInstance_DecRef(user);
  }
  Note(self, call);
}

inline void RecordingDicomSocket_OnRejected(zovra::com::Instance * self, int result, int source, int reason) {
  Note(self, "rejected " + std::to_string(result) + " " + std::to_string(source) + " " + std::to_string(reason));
}

inline void RecordingDicomSocket_OnDataTransfer(zovra::com::Instance * self, zovra::com::Instance * object) {
  using zovra::dicom::DICOMObject;
  const uint8_t * bytes = DICOMObject::Bytes(object);
  /* The count both labels the line ("data dataset 5") and bounds the copy of the object's bytes
     into objects. */
  const unsigned count = DICOMObject::Count(object);
  Note(self,
       std::string("data ") + (DICOMObject::Of(object)->commandSet ? "command " : "dataset ") + std::to_string(count));
  RecordingDicomSocket::Of(self)->events->objects.emplace_back(bytes, bytes + count);
}

inline void RecordingDicomSocket_OnReleaseRequest(zovra::com::Instance * self) { Note(self, "release request"); }
inline void RecordingDicomSocket_OnReleaseReply(zovra::com::Instance * self) { Note(self, "release reply"); }
inline void RecordingDicomSocket_OnAbort(zovra::com::Instance * self, int source, int reason) {
  Note(self, "abort " + std::to_string(source) + " " + std::to_string(reason));
}
