/* The queue database: the tables StudyEntries (one row per queued study) and ImageEntries (one row
 * per queued page), their id classes, the typed rows the image queue reads and writes them
 * through, and InitSchema, which opens or creates the database at start-up.
 *
 * A study the archive refused keeps its rows, marked with the archive's status in the study row's
 * "Refusal" (0 or empty while the study is queued): it is never sent again, and a restart lists
 * it with that status, so its page files are never left without a row that names them. The field
 * came after the first queues were made: InitSchema adds it to a file without it.
 *
 * A page row's "Unanswered" is 1 from just before its page is sent until the page is stored or its
 * study refused: an exchange that ended without an answer (a lost connection, a Stop, a crash)
 * leaves it, so that a later run knows the archive may hold the page already. It came after the
 * first queues were made too: InitSchema adds it to a file without it (read as 0).
 *
 * The table IssuedUIDs holds, in its one row, the last "Added UID" the queue issued, so that a
 * later run never issues it again whatever its clock says (queueUIDs.h). It came after the first
 * queues were made too: InitSchema adds it to a file without it.
 *
 * The schema is the contract between the queuing side on the GUI thread and the sender thread,
 * and it survives restarts: a database another program or an older run left is outside data. So
 * InitSchema answers a database only when the three tables and all eleven fields exist with their
 * classes. The data-access library is not thread-safe: every use after start-up holds the image
 * queue's mutex.
 */
#pragma once

#include <string>

#include "app/queueUIDs.h"
#include "data/dataAccess.h"
#include "object/form/runtime.h"
#include "system/dateTime.h"

namespace zovra::app {

/* The tables and fields InitSchema opened; null until then and after ForgetQueueSchema. */
struct QueueSchema {
  Instance * studyEntries;
  Instance * imageEntries;
  Instance * studyID;      /* StudyEntries."ID" */
  Instance * info;         /* StudyEntries."Info" */
  Instance * addedTime;    /* StudyEntries."Added Time" */
  Instance * addedUID;     /* StudyEntries."Added UID" */
  Instance * refusal;      /* StudyEntries."Refusal" */
  Instance * imageID;      /* ImageEntries."ID" */
  Instance * imageUID;     /* ImageEntries."Image UID" */
  Instance * study;        /* ImageEntries."Study" */
  Instance * fileName;     /* ImageEntries."File Name" */
  Instance * unanswered;   /* ImageEntries."Unanswered" */
  Instance * issuedUIDs;   /* IssuedUIDs */
  Instance * lastAddedUID; /* IssuedUIDs."Last Added UID" */
};
extern QueueSchema queueSchema;

/* Record ids. Each property of an id value works on a temporary row positioned on the record
   whose "ID" is the value, and releases it: a getter answers a new value the caller owns, as the
   rows' getters do (null, 0 or a zero DateTime for an id no record has); a setter writes the
   record's field, and nothing for an id no record has. `id`'s setter gives the record another
   "ID". */
struct StudyEntry : RuntimeClass<StudyEntry> {
  static constexpr ClassDeclaration declaration{"StudyEntry", "zda::Id", unitClass, publicAccess};
  static inline PropertyRef<uint, UnitValue<uint>> id{"id", "StudyEntry"};
  static inline PropertyRef<Instance *, UnitValue<uint>> info{"info", "StudyInfo"};
  static inline StructPropertyRef<zovra::sys::DateTime, UnitValue<uint>> addedTime{"addedTime", "zovra::sys::DateTime"};
  static inline PropertyRef<const char *, UnitValue<uint>> addedUID{"addedUID", "String"};
  static void Describe(ClassBuilder<StudyEntry> & c);
};
struct ImageEntry : RuntimeClass<ImageEntry> {
  static constexpr ClassDeclaration declaration{"ImageEntry", "zda::Id", unitClass, publicAccess};
  static inline PropertyRef<uint, UnitValue<uint>> id{"id", "ImageEntry"};
  static inline PropertyRef<const char *, UnitValue<uint>> imgUID{"imgUID", "String"};
  static inline PropertyRef<uint, UnitValue<uint>> study{"study", "StudyEntry"};
  static inline PropertyRef<const char *, UnitValue<uint>> fileName{"fileName", "String"};
  static void Describe(ClassBuilder<ImageEntry> & c);
};

/* A row of StudyEntries. Setting `_id` moves it to the study with that "ID". */
struct RowStudyEntries : RuntimeClass<RowStudyEntries> {
  static constexpr ClassDeclaration declaration{"RowStudyEntries", "zda::Row", normalClass, publicAccess};
  static inline PropertyRef<uint> _id{"_id", "StudyEntry"};
  static inline PropertyRef<uint> id{"id", "StudyEntry"};
  /* Get: a new StudyInfo (reference count 0) the caller deletes; null when unreadable. */
  static inline PropertyRef<Instance *> info{"info", "StudyInfo"};
  static inline StructPropertyRef<zovra::sys::DateTime> addedTime{"addedTime", "zovra::sys::DateTime"};
  /* Get: a new copy the caller frees; null when unreadable. */
  static inline PropertyRef<const char *> addedUID{"addedUID", "String"};
  /* The archive's status that refused the study; 0 while it is queued (or unreadable). */
  static inline PropertyRef<int> refusal{"refusal", "int"};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<RowStudyEntries> & c);
};

/* A row of ImageEntries. */
struct RowImageEntries : RuntimeClass<RowImageEntries> {
  static constexpr ClassDeclaration declaration{"RowImageEntries", "zda::Row", normalClass, publicAccess};
  static inline PropertyRef<uint> _id{"_id", "ImageEntry"};
  static inline PropertyRef<uint> id{"id", "ImageEntry"};
  static inline PropertyRef<const char *> imgUID{"imgUID", "String"};
  static inline PropertyRef<uint> study{"study", "StudyEntry"};
  static inline PropertyRef<const char *> fileName{"fileName", "String"};
  /* 1 while the page was sent and its answer not seen; 0 otherwise (or unreadable). */
  static inline PropertyRef<int> unanswered{"unanswered", "int"};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<RowImageEntries> & c);
};

/* A new row of its class with one reference held by the caller (release with ReleaseRow). */
Instance * NewStudyRow();
Instance * NewImageRow();
/* Unbinds the row from its table and drops the caller's reference. */
void ReleaseRow(Instance * row);

/* The fields of a new study row (Info, Added Time, Added UID) and of a new page row (Study,
   File Name, Image UID) written into the row's record; false when any write failed. */
bool WriteStudyFields(Instance * study, Instance * info, const zovra::sys::DateTime & addedTime, const char * addedUID);
bool WritePageFields(Instance * page, uint studyID, const char * fileName, const char * imageUID);
/* Moves `pages` to the first page row of study `studyID`; false when it has none. */
bool FindFirstPage(Instance * pages, uint studyID);
/* Moves `study` to the study whose "Added UID" is `addedUID`; false when there is none. */
bool FindStudy(Instance * study, const char * addedUID);
/* Whether the study `studyID` is still queued as the study `addedUID` (not sent, dropped or
   cancelled meanwhile). The "Added UID" is what names a study; the id only finds its row. */
bool StudyQueued(uint studyID, const char * addedUID);
/* Deletes the page row `pageID` when it is still the page `imageUID` of study `studyID`; false
   (nothing deleted) otherwise. */
bool DeleteSentPage(Instance * pages, uint pageID, uint studyID, const char * imageUID);
/* Writes `mark` (1 or 0) as the "Unanswered" of the page row `pageID` when it is still the page
   `imageUID` of study `studyID`, moving `pages` there; false when it is not, or when the write
   did not hold. Holding the queue mutex. */
bool MarkPageUnanswered(Instance * pages, uint pageID, uint studyID, const char * imageUID, int mark);
/* The "Refusal" of a study the sender gave up because its "Added UID" cannot be read: no archive
   status has it. */
constexpr int UNREADABLE_STUDY = -1;
/* Marks the study `studyID` refused with the archive's `status` (not 0), or UNREADABLE_STUDY;
   false when the write failed. */
bool MarkStudyRefused(uint studyID, int status);
/* The last "Added UID" the queue issued; empty when none was recorded or it cannot be read.
   Holding the queue mutex. */
std::string LastAddedUID();
/* Records `uid` as the last "Added UID" issued, inside the transaction that stores its study;
   false when the write failed. A recorded UID never goes back: a `uid` whose moment is not later
   than the stored one's leaves the stored one (and answers true). Holding the queue mutex. */
bool RecordAddedUID(const char * uid);
/* The latest moment among the "Added UID"s of the study rows, by AddedUIDTime (rows whose UID it
   refuses are passed over); false when no row has one. Holding the queue mutex. */
bool LatestQueuedUIDTime(UIDTime * latest);
/* Undoes the open transaction of `db`; false when the engine cannot (the queue's is SQLite). */
bool RollBack(Instance * db);
/* Deletes every page row of the study, then the study row, in one transaction; false when any
   delete or the commit failed. */
bool DeleteStudyRows(Instance * db, uint studyID);

/* Opens or creates the queue database `dbName` of `ds` with both tables, their fields and their
   "ID" indexes, and IssuedUIDs, in one transaction. Null when no database can be had, when a
   table or one of the eleven fields cannot be had or is of another class (a missing field or table
   is added), and on every call after the first.
   Record ids are never given twice: both tables number their rows with AUTOINCREMENT. A table of
   an older file, numbered without it, is rebuilt with it in the same transaction (rows,
   indexes and the file's meta rows kept); one of a shape the rebuild does not know stays as it
   is and is used as it is. */
Instance * InitSchema(Instance * ds, const char * dbName);
/* Forgets the tables and fields and the run-once mark (the data source that owned them is being
   released; tests start over with it). */
void ForgetQueueSchema();

/* Registers StudyInfo, StudyEntry, ImageEntry, the two row classes and InitSchema into `module`,
   after the data-access library. False when the registry refused something. */
bool RegisterQueueDatabaseModule(Module * module);

}  // namespace zovra::app
