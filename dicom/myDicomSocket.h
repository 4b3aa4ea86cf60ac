/* MyDICOMSocket and DICOMService: the application's associations, both roles.
 *
 * As requester the socket connects to the configured archive and proposes one presentation
 * context for its job (verification, storage or study look-up); as acceptor, made by the
 * listener DICOMService for each accepted connection, it answers the peer's association. What
 * happens with the commands once an association stands is in dicomServices.h.
 *
 * Peers are outside parties: the listener answers only associations addressed to its own AE
 * title, judges every transfer syntax a context offers, and the waits for an association answer
 * and for a release reply are bounded. Boxes about remote events are shown only for exchanges
 * the operator started; listener connections only print.
 */
#pragma once

#include "dicom/dicomSocket.h"
#include "system/net/service.h"

namespace zovra::dicom {

/* Why a study look-up was cut short: cancelled, or its association ended by the archive before its
   final answer. */
enum LookUpCancel : int {
  notCancelled = 0,
  cancelledAtCap = 1,
  cancelledByOperator = 2,
  cancelledAtTimeLimit = 3,
  endedByArchive = 4
};

/* ORDER WhatToDo: what an association is for. */
enum WhatToDo : int { cEcho = 0, cStore = 1, cFind = 2 };

struct WhatToDoClass : RuntimeClass<WhatToDoClass> {
  static constexpr ClassDeclaration declaration{"WhatToDo", "int", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"cEcho", cEcho}, {"cStore", cStore}, {"cFind", cFind}};
};

/* The implementation class UID sent in every association of the application. */
constexpr const char * OUR_CLASS_UID = "1.2.276.0.7230010.3.0.3.5.4";
constexpr const char * APPLICATION_CONTEXT_UID = "1.2.840.10008.3.1.1.1";
constexpr const char * SECONDARY_CAPTURE_UID = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char * STUDY_ROOT_FIND_UID = "1.2.840.10008.5.1.4.1.2.2.1";
/* The listener's AE title until the application sets its own. */
constexpr const char * DEFAULT_AE_TITLE = "SHEETRELAY";
/* How long an association answer or a release reply may take, like the ARTIM timer; also how
   long a send may make no progress, and how long a listener's association may stay idle. */
constexpr double DEFAULT_ANSWER_TIME_OUT = 30;
/* The longest a study look-up may run, however the archive paces its answers. */
constexpr double LOOK_UP_TIME_LIMIT = 90;
/* The most connections the listener holds at once; one more takes the place of the connection
   that has gone longest without an exchange, once that is LISTENER_PLACE_GRACE seconds, and is
   otherwise accepted and closed at once. Well below the 64 handles a watch set holds, which
   every shared socket of the program shares. */
constexpr int DEFAULT_MAX_LISTENER_CLIENTS = 32;
/* Seconds a listener connection keeps its place against newcomers after its acceptance or its
   last exchange (an association accepted, a request answered): a proper echo takes
   milliseconds, so strangers cannot keep every place from the next one. */
constexpr double LISTENER_PLACE_GRACE = 10;
/* The most bytes of answers a listener connection keeps for a peer that does not read them
   (each answer is a few hundred bytes). */
constexpr uint LISTENER_SEND_LIMIT = 256u << 10;
/* The most received bytes a listener connection holds: one PDU in part and one read. */
constexpr uint LISTENER_RECEIVE_LIMIT = 256u << 10;

/* A-ASSOCIATE-RJ fields the listener sends (PS3.8). */
constexpr byte REJECT_PERMANENT = 1;
constexpr byte REJECT_SOURCE_SERVICE_USER = 1;
constexpr byte REJECT_CALLED_AE_NOT_RECOGNIZED = 7;
/* A-ABORT reason for a PDU that does not belong where it came (PS3.8). */
constexpr byte ABORT_REASON_UNEXPECTED_PDU = 2;
/* Presentation context results (PS3.8). */
constexpr byte CONTEXT_ACCEPTED = 0;
constexpr byte CONTEXT_ABSTRACT_SYNTAX_REFUSED = 3;
constexpr byte CONTEXT_TRANSFER_SYNTAXES_REFUSED = 4;

struct MyDICOMSocket : RuntimeClass<MyDICOMSocket> {
  static constexpr ClassDeclaration declaration{"MyDICOMSocket", "DICOMSocket", normalClass, publicAccess};
  struct Data {
    bool32 associated;         /* an association stands on this socket */
    int32_t whatToDo;          /* WhatToDo */
    byte contextID;            /* the accepted presentation context; 0 when none */
    uint16 lastCommandField;   /* of the last C-STORE command received */
    uint16 lastStatus;         /* of the last C-STORE-RSP */
    char * lastSOPInstanceUID; /* of the last command received; owned */
    uint16 lastMsgID;          /* of the last command received */
    double answerTimeOut;      /* seconds an association answer or release reply may take */
    double answerDeadline;     /* GetTimeMonotonic by which the awaited answer must come; 0: none awaited */
    bool32 acceptor;           /* made by the listener for a peer's connection */
    char * ownAETitle;         /* an acceptor's AE title, the only called title it answers; owned */
    bool32 requestSeen;        /* an acceptor received its A-ASSOCIATE-RQ; it may come only once */
    double partialSince;       /* GetTimeMonotonic when an acceptor's incomplete PDU last grew; 0: none held */
    uint partialBytes;         /* the bytes of that incomplete PDU held then */
    double lastActivity;       /* GetTimeMonotonic of an acceptor's acceptance or last exchange (its association
                                  accepted, a response sent): who gives a place to a newcomer */
    double lastReceived;       /* GetTimeMonotonic of an acceptor's acceptance or the last whole PDU its
                                  association received: whether it is idle */
    bool32 dropDataSet;        /* the data set that follows belongs to an ignored response */
    Instance * pendingRequest; /* the A-ASSOCIATE-RQ a connect in the background sends once
                                  connected; owned */
    bool32 connecting;         /* a connect in the background is under way */
    /* The study look-up under way (dicomServices.cpp). */
    double lookUpTimeLimit;    /* seconds a look-up may run, from its request */
    double lookUpEnds;         /* GetTimeMonotonic by which it must be over; 0: none sent */
    int32_t lookUpAnswers;     /* answers taken as rows */
    int32_t lookUpCancel;      /* LookUpCancel: why it was cancelled */
    double cancelWaitEnds;     /* GetTimeMonotonic by which the archive must end a cancelled one */
    bool32 lookUpOpen;         /* a look-up was asked for (Connect) and its end is still to be told */
    /* our A-ASSOCIATE-RQ went out and its answer has not come */
    bool32 awaitingAssociation;
  };

  static inline PropertyRef<bool32> associated{"associated", "bool"};
  static inline PropertyRef<int> whatToDo{"whatToDo", "WhatToDo"};
  static inline PropertyRef<byte> contextID{"contextID", "byte"};
  static inline PropertyRef<double> answerTimeOut{"answerTimeOut", "double"};
  static inline PropertyRef<bool32> acceptor{"acceptor", "bool"};
  static inline PropertyRef<const char *> ownAETitle{"ownAETitle", "String"};
  /* Connect opens the TCP connection in the background (the socket's connect thread) and returns
     at once; the association request goes out once the connection stands. A connection that
     fails, or that the peer leaves unanswered for the socket's connectTimeOut, is told as
     Connect's false would be: "Connection Failed", and for an operator's exchange the study
     window closed and the "Connection Error" box. For a shared socket only. */
  static inline PropertyRef<bool32> connectInBackground{"connectInBackground", "bool"};
  /* A connect in the background is under way. */
  static inline PropertyRef<bool32> connecting{"connecting", "bool"};
  static inline PropertyRef<double> lookUpTimeLimit{"lookUpTimeLimit", "double"};

  /* Opens the TCP connection and requests an association for `wtd`; false only when the
     connection cannot be made (or, connecting in the background, started). Whatever the socket
     has under way gives way first, without a box: a connect in the background still pending, or a
     connection (its association aborted), so that the request goes to the address and with the
     titles it names. */
  static bool Connect(Instance * self, int wtd, const char * ipAddress, int port, const char * calledAETitle,
                      const char * callingAETitle);
  /* Sends an A-RELEASE-RQ and starts waiting for the reply. */
  static bool Release(Instance * self);
  /* Ends an awaited answer that is overdue: A-ABORT, the connection closed, a failure reported;
     the same for a peer that took none of the output waiting for it for `answerTimeOut`.
     Closes an acceptor's connection that sent no A-ASSOCIATE-RQ within `answerTimeOut` of its
     acceptance, or that holds an incomplete PDU with nothing more for that long. An acceptor's
     association that received no whole PDU for `answerTimeOut` (a peer streaming a data set is
     still sending) is released (A-RELEASE-RQ, then the wait for the reply above); a connection
     left without an association that long is closed.
     True when it ended or released something. Called by whoever serves the socket, between its
     waits. An operator's echo or look-up whose response does not come in time is aborted the
     same way and told as its own failure: the echo as an abort, the look-up as an error
     retrieving studies, its list closed. A look-up past its time limit, or whose cancel goes
     unanswered, ends first (EndOverdueLookUp, dicomServices.h). */
  static bool CheckAnswerWait(Instance * self);
  /* Whether the operator started this socket's exchanges (boxes are shown for them only). */
  static bool OperatorStarted(Instance * self);
  /* A "DICOM Error" box with `text`, for exchanges the operator started. */
  static void ShowError(Instance * self, const char * text);

  /* The receive hook: refuses a PDU that the socket's role and state do not allow (below), then
     cuts the stream as DICOMSocket does. */
  static uint OnReceive(Instance * self, const byte * buffer, uint count);
  /* Whether a PDU of `type` may arrive now. A listener connection takes only an A-ASSOCIATE-RQ
     (or an A-ABORT) before its association and never a second one, nor ever an A-ASSOCIATE-AC
     or -RJ; a connection we requested never takes an A-ASSOCIATE-RQ, and takes an A-ASSOCIATE-AC
     or -RJ only while its own request awaits one. PDUs of unknown types are left to the stream,
     which aborts them. */
  static bool Expected(Instance * self, byte type);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<MyDICOMSocket> & c);
};

struct DICOMService : RuntimeClass<DICOMService> {
  static constexpr ClassDeclaration declaration{"DICOMService", "zovra::net::Service", normalClass, publicAccess};
  struct Data {
    char * aeTitle;       /* the only called AE title answered; owned */
    double answerTimeOut; /* given to every accepted connection: its association time-out */
    int32_t maxClients;   /* the most connections held at once */
  };
  static inline PropertyRef<const char *> aeTitle{"aeTitle", "String"};
  static inline PropertyRef<double> answerTimeOut{"answerTimeOut", "double"};
  static inline PropertyRef<int> maxClients{"maxClients", "int"};

  /* Ends the connections whose wait is overdue (MyDICOMSocket::CheckAnswerWait); answers how
     many it ended. Called by whoever serves the listener, between its waits. */
  static int CheckTimeOuts(Instance * self);
  /* One pass of a listener processed alone: waits up to `seconds` for a pending connection or a
     client with something to read, all of them in one wait, then handles every one that has,
     and ends overdue connections. Silent connections cost nothing but their place in the wait.
     True when anything was handled. */
  static bool Serve(Instance * self, double seconds);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DICOMService> & c);
};

/* Ends the association over a response or request that has no place in the exchange: A-ABORT,
   the connection closed, `line` printed, and the exchange told as failed as an overdue answer is
   (the echo as an abort, the look-up as an error retrieving studies). Boxes only for the
   operator's exchanges. */
void AbortExchange(Instance * self, const char * line);

/* Starts (or restarts) the wait for the peer's next answer: CheckAnswerWait ends it after
   `answerTimeOut`. The requester waits so for each C-ECHO-RSP and C-FIND-RSP. */
void AwaitAnswer(Instance * self);

/* Whether two AE titles are the same, ignoring the spaces that pad them. */
bool AETitlesEqual(const char * a, const char * b);

/* Registers WhatToDo, MyDICOMSocket and DICOMService into `module` (after the DICOM socket
   module). False when the registry refused something. */
bool RegisterMyDICOMSocketModule(Module * module);

}  // namespace zovra::dicom
