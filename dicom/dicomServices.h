/* The DICOM services: C-Echo, C-Store and C-Find on a MyDICOMSocket.
 *
 * Every whole object received on an association reaches MyDICOMSocket_OnDataTransfer. A request
 * goes to the service class of its Affected SOP Class UID, a response to that of its command
 * field (0000,0100) (a response need not name its SOP class); ProcessObject answers requests
 * (the listener's role) or records and shows responses (the requester's). A response counts only
 * when its (0000,0120) names the request the socket awaits; any other is logged and ignored. A
 * data set goes where the association's job says. The listener keeps nothing a peer sends: a stored image is refused,
 * a query is answered with a failure, and no peer identifier reaches the study list.
 */
#pragma once

#include <string>

#include "dicom/myDicomSocket.h"
#include "dicom/operatorSeam.h"

namespace zovra::dicom {

/* DIMSE statuses the services send or look for. */
constexpr uint16 STATUS_SUCCESS = 0x0000;
constexpr uint16 STATUS_PENDING = 0xFF00;
constexpr uint16 STATUS_PENDING_WARNING = 0xFF01;
constexpr uint16 STATUS_REFUSED_NOT_AUTHORIZED = 0x0124;
constexpr uint16 STATUS_UNABLE_TO_PROCESS = 0xC000;
constexpr uint16 STATUS_CANCEL = 0xFE00;

/* Command fields. */
constexpr uint16 C_STORE_RQ = 0x0001, C_STORE_RSP = 0x8001;
constexpr uint16 C_FIND_RQ = 0x0020, C_FIND_RSP = 0x8020;
constexpr uint16 C_ECHO_RQ = 0x0030, C_ECHO_RSP = 0x8030;
constexpr uint16 C_CANCEL_RQ = 0x0FFF;
constexpr uint16 NO_DATA_SET = 0x0101, DATA_SET_FOLLOWS = 0x0001;

/* A study look-up ends whatever the archive does: past this many answers it is cancelled and the
   list keeps the rows so far; past MyDICOMSocket's lookUpTimeLimit (LOOK_UP_TIME_LIMIT) it is
   aborted. A cancel the archive does not answer within the answer time-out is aborted too. */
constexpr int MAX_LOOK_UP_ANSWERS = 1000;

/* The handler of one SOP class; the derived classes below override ProcessObject and name
   themselves in the class property `name`. */
struct DICOMServiceClass : RuntimeClass<DICOMServiceClass> {
  static constexpr ClassDeclaration declaration{"DICOMServiceClass", "", normalClass, publicAccess};
  struct Data {};
  struct ClassData {
    const char * name; /* "C-Echo", ...; a declaration's text, not owned */
  };
  static inline ClassPropertyRef<const char *> name{"name", "String"};
  /* Handles a received command set on the socket it came on. */
  static inline ClassVirtual<void(Instance *, Instance *)> ProcessObject{
      "void ::ProcessObject(DICOMObject command, DICOMSocket socket)"};
  /* The `name` of a service class; null for any other class. */
  static const char * NameOf(Class * service);
  static void Describe(ClassBuilder<DICOMServiceClass> & c);
};
struct CEcho : RuntimeClass<CEcho> {
  static constexpr ClassDeclaration declaration{"CEcho", "DICOMServiceClass", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<CEcho> & c);
};
struct CStore : RuntimeClass<CStore> {
  static constexpr ClassDeclaration declaration{"CStore", "DICOMServiceClass", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<CStore> & c);
};
struct CFind : RuntimeClass<CFind> {
  static constexpr ClassDeclaration declaration{"CFind", "DICOMServiceClass", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<CFind> & c);
};

/* The service class serving `sopClassUID`, looked up in the SOP-class map (trailing spaces and
   NULs of the UID ignored); null for any other SOP class and while the map does not exist. */
Class * FindServiceClass(const char * sopClassUID);

/* MyDICOMSocket's OnDataTransfer: the dispatch of every whole object received. */
void MyDICOMSocket_OnDataTransfer(Instance * self, Instance * object);

/* Sends the C-FIND-RQ and its identifier, built from the operator's look-up fields; the look-up's
   time limit starts. */
bool SendStudyLookUp(Instance * self);
/* The operator gave up the look-up (the study window closed): C-CANCEL-RQ, and the archive's
   final answer ends it without a box; before the request went out, the connection is given up.
   Nothing when no look-up runs on the socket. */
void CancelStudyLookUp(Instance * self);
/* Ends a look-up past its time limit, or whose cancel the archive left unanswered: A-ABORT, the
   connection closed, the rows so far kept with a box that says the list was cut. True when it
   ended one. Called from MyDICOMSocket::CheckAnswerWait. */
bool EndOverdueLookUp(Instance * self);
/* Ends, once, the look-up asked for on the socket whose association ended (or never stood) before
   its final answer; nothing when its end was told already. The look-up flag goes off first. One
   the operator cancelled ends without a word; otherwise the rows so far stay, sorted, with a box
   that says the list was cut, and without rows the list closes with "Error Retrieving Studies",
   or, `failureTold`, without a box of its own: the caller's box says why the association failed. */
void EndUnansweredLookUp(Instance * self, bool failureTold);

/* The Patient's Name key of a study look-up. */
std::string NameKey(const StudyQuery & query);

/* Leaves a valid UTF-8 text alone and converts any other from ISO 8859-1. */
std::string ConvertToUTF8(const std::string & text);
/* A UTF-8 text with bytes of 0x80 and above in ISO 8859-1 (characters beyond it become '?'); a
   plain ASCII text, and one that is not valid UTF-8 (taken to be ISO 8859-1 already), are left
   alone. Objects we send do not use it: their texts follow characterSet.h, which never loses a
   letter. */
std::string ConvertToISO8859_1(const std::string & text);

/* The module's instances: the listener, a DICOMService on port 11112 until the application sets
   its own port and AE title and starts it; and the SOP-class map, a Map<String, Class> from each
   served SOP class UID to its service class, read by every socket and never changed. Null
   outside Create/Destroy. */
extern Instance * dicomListener;
extern Instance * sopClassMap;
bool CreateDICOMServicesModuleInstances();
void DestroyDICOMServicesModuleInstances();

/* Registers the service classes into `module` (after the MyDICOMSocket module and the Map
   module). False when the registry refused something. */
bool RegisterDICOMServicesModule(Module * module);

}  // namespace zovra::dicom
