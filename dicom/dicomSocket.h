/* DICOMSocket: one DICOM upper-layer endpoint over a TCP connection.
 *
 * The socket cuts the received byte stream into whole PDUs and hands each to one virtual handler
 * per PDU type; it assembles the fragments of P-DATA-TF PDUs into command and data-set objects,
 * and sends PDUs and whole objects (cut into fragments the peer accepts). It knows nothing of what
 * an association is for: the application's socket overrides the handlers.
 *
 * A peer is outside data. A PDU of an unknown type, a PDU announcing more than the most we offer
 * (DICOM_MAX_PDU_LENGTH), a presentation data value whose length is below 2 or runs past its
 * PDU, a command set that grows past DICOM_MAX_COMMAND_SIZE and a data set past
 * DICOM_MAX_OBJECT_SIZE, and a fragment whose context or kind (command or data) differs from the
 * earlier fragments of its object are protocol errors: the socket sends an A-ABORT and closes
 * the connection with `protocolError`. So what one connection holds is bounded by one PDU plus
 * one object being assembled. A socket that discards data sets holds no data set at all, and
 * takes one only after a command that announced it.
 */
#pragma once

#include "dicom/dicomObject.h"
#include "dicom/pdu.h"
#include "system/net/socket.h"

namespace zovra::dicom {

/* The maximum PDU length the system offers in every association it requests or accepts; a
   received PDU may be no longer than this plus its 6-byte header. */
constexpr uint32 DICOM_MAX_PDU_LENGTH = 65536;
/* The most bytes one received command or data set may gather (scanned pages are a few tens of
   megabytes at most). */
constexpr uint32 DICOM_MAX_OBJECT_SIZE = 64u << 20;
/* The most bytes one received command set may gather: a command is a few elements of a few
   bytes each, so a longer one is no command of a service here. */
constexpr uint32 DICOM_MAX_COMMAND_SIZE = 16u << 10;

/* A-ABORT source and reasons (PS3.8) the socket sends. */
constexpr byte ABORT_SOURCE_PROVIDER = 2;
constexpr byte ABORT_REASON_UNRECOGNIZED_PDU = 1;
constexpr byte ABORT_REASON_UNEXPECTED_PARAMETER = 5;
constexpr byte ABORT_REASON_INVALID_PARAMETER = 6;

/* The implementation class UID and version name of the library's own association forms. */
constexpr const char * LIBRARY_CLASS_UID = "1.2.276.0.723001";
constexpr const char * VERSION_NAME = "ZOVRA_DICOM_101";
constexpr const char * VERIFICATION_UID = "1.2.840.10008.1.1";
constexpr const char * IMPLICIT_LITTLE_ENDIAN_UID = "1.2.840.10008.1.2";
constexpr const char * EXPLICIT_LITTLE_ENDIAN_UID = "1.2.840.10008.1.2.1";

/* The value of an element that is produced while its data set is sent, so that it is never
   whole in memory (a page's pixels, read from its file as they go). */
struct ProducedValue {
  uint16 group, element;
  const char * vr; /* the two VR letters */
  uint32 length;   /* the value's bytes, even as every value's */
  /* Writes the value's next `count` bytes into `buffer`; false when they cannot be had. Called
     in order, until `length` bytes were asked for. */
  bool (*produce)(void * context, byte * buffer, uint count);
  void * context;
};

struct DICOMSocket : RuntimeClass<DICOMSocket> {
  static constexpr ClassDeclaration declaration{"DICOMSocket", "zovra::net::Socket", normalClass, publicAccess};
  struct Data {
    Instance * pendingObject; /* the object whose fragments are arriving; owned, null between objects */
    bool32 explicitVR;        /* the association's transfer syntax is Explicit VR Little Endian */
    uint32 peerMaxLength;     /* the peer's maximum PDU length; 0: no limit */
    uint16 requestMessageID;  /* (0000,0110) of the last request command sent */
    bool32 awaitingResponse;  /* that request's final response has not come yet */
    bool32 discardDataSets;   /* received data sets are thrown away as they arrive; each is
                                 delivered empty once its last fragment came */
    bool32 dataSetDue;        /* the last command received announced a data set */
    bool32 discarding;        /* a data set being thrown away has more fragments to come */
    uint32 responsesSent;     /* response command sets sent on the connection */
    uint16 requestField;      /* (0000,0100) of that request */
    char * requestInstance;   /* its (0000,1000); owned, null when it named none */
    byte pendingContextID;    /* the presentation context of the object in assembly */
  };

  /* ORDER DICOMSocket slots, after the socket's. None has a body here. */
  static inline VirtualMethod<void(Instance *, Instance *)> OnAssociationRequest{
      "void OnAssociationRequest(AssociationRequest ascReq)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnAcknowledgement{
      "void OnAcknowledgement(AssociationRequest ascAck)"};
  static inline VirtualMethod<void(Instance *, int, int, int)> OnRejected{
      "void OnRejected(int result, int source, int reason)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnDataTransfer{"void OnDataTransfer(DICOMObject object)"};
  static inline VirtualMethod<void(Instance *)> OnReleaseRequest{"void OnReleaseRequest()"};
  static inline VirtualMethod<void(Instance *)> OnReleaseReply{"void OnReleaseReply()"};
  static inline VirtualMethod<void(Instance *, int, int)> OnAbort{"void OnAbort(int source, int reason)"};

  static inline PropertyRef<bool32> explicitVR{"explicitVR", "bool"};
  static inline PropertyRef<uint32> peerMaxLength{"peerMaxLength", "uint32"};

  /* The socket layer's receive hook: consumes one whole PDU and answers its size, or 0 while the
     PDU is incomplete. */
  static uint OnReceive(Instance * self, const byte * buffer, uint count);
  /* Sends the unit's bytes and releases the unit; false when the send failed. A failed send
     (TransferData's too) closes the connection with `remoteLost`: part of a PDU may have gone. */
  static bool SendPDU(Instance * self, Instance * unit);
  /* Sends `object` on context `prcID` as P-DATA-TF PDUs of one fragment each, no longer than the
     peer's maximum, and releases the object. False when a send failed, or when the peer's
     maximum (1 to 12) leaves no room for a fragment; nothing more is sent then. A request
     command set (a command field below 0x8000 with a Message ID) becomes the request whose
     response the socket awaits (requestMessageID). */
  static bool TransferData(Instance * self, Instance * object, byte prcID);
  /* Sends the data set `object` followed by the element of `value`, in the very PDUs TransferData
     sends for the object with that element added, and releases the object. The element is the
     data set's last, so its tag follows every other's. False as TransferData, and when the
     element cannot be encoded (a length its VR cannot hold) or its value could not be produced:
     the connection is closed then, as after a failed send, and the data set never ends. */
  static bool TransferDataWithValue(Instance * self, Instance * object, byte prcID, const ProducedValue & value);
  /* Sends an A-RELEASE-RQ. */
  static bool ReleaseAssociation(Instance * self);
  /* Sends a C-ECHO-RQ command on context 1, with the module's next message id. */
  static bool CEchoReq(Instance * self);
  /* Forgets everything of the association that ended: the object in assembly, the request
     awaited, the transfer syntax and the peer's maximum. Called at every end, however it came. */
  static void ForgetAssociation(Instance * self);
  /* Drops the object in assembly, sends an A-ABORT from the service provider with `reason` and
     closes the connection with `protocolError`. */
  static void Abort(Instance * self, byte reason);
  /* The library's fixed association forms: one context, Implicit VR Little Endian only, maximum
     length 16384, class UID LIBRARY_CLASS_UID. */
  static bool RequestAssociation(Instance * self, const char * calledAETitle, const char * callingAETitle,
                                 const char * appContext, const char * abstractSyntax, byte prcID);
  static bool AcceptAssociation(Instance * self, const char * calledAETitle, const char * callingAETitle,
                                const char * appContext, const char * abstractSyntax, byte prcID);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DICOMSocket> & c);
};

/* A new A-ASSOCIATE-RQ (or, with `type` acknowledgement, -AC) with protocol version 1, the AE
   titles, the application context, the presentation contexts of `contexts` (an
   Array<PresentationContext>, taken with its items) and user information with `maxLength`,
   `classUID` and `versionName`. No reference is held on it. */
Instance * NewAssociationPDU(PDUType type, const char * calledAETitle, const char * callingAETitle,
                             const char * appContext, Instance * contexts, uint32 maxLength, const char * classUID,
                             const char * versionName);
/* A new request-form presentation context with its abstract syntax and transfer syntaxes. */
Instance * NewPresentationContext(byte id, const char * abstractSyntax, const char * const * transferSyntaxes,
                                  int count);
/* A new, empty Array<PresentationContext>. */
Instance * NewPresentationContextArray();

/* Registers DICOMSocket into `module` (after the socket and PDU modules). False when the
   registry refused something. */
bool RegisterDICOMSocketModule(Module * module);

}  // namespace zovra::dicom
