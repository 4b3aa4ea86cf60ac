/* The queue database: schema, id classes, typed rows and InitSchema (which also gives an older
 * file's tables ids that are never given twice). */
#include "app/queueDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/studyInfo.h"
#include "data/dataTypes.h"
#include "data/sqlite/sqliteDriver.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/fileOpen.h"

namespace zovra::app {

using namespace zda;

QueueSchema queueSchema;
static bool schemaOpened; /* InitSchema ran in this process */

/* ---- typed rows ---- */

/* The module the classes were registered into, found through one of them: the registry keeps a
   class's `module` right when the application object moves (the program's Application evolving
   into a GuiApplication), where a pointer to the module kept here would be left behind. */
static Module * QueueModule() { return StudyInfo::_class ? StudyInfo::_class->module : nullptr; }

static Class * ClassOf(const char * name) {
  Module * module = QueueModule();
  return module ? eSystem_FindClass(module, name) : nullptr;
}

static char * GetText(Instance * row, Instance * field) {
  char * text = nullptr;
  TypedObject out{ClassOf("String"), &text};
  if (!Row_GetData(row, field, &out)) {
    eSystem_Delete(text);
    return nullptr;
  }
  return text;
}
static void SetText(Instance * row, Instance * field, const char * text) {
  Row_SetData(row, field, {ClassOf("String"), (void *)text});
}
static uint GetId(Instance * row, Instance * field, Class * type) {
  uint id = 0;
  TypedObject out{type, &id};
  return Row_GetData(row, field, &out) ? id : 0;
}
static void SetId(Instance * row, Instance * field, Class * type, uint id) { Row_SetData(row, field, {type, &id}); }
static void GoToId(Instance * row, Instance * field, Class * type, uint id) {
  Row_Find(row, field, MoveOptions::middle, MatchOptions::nil, {type, &id});
}

static void Study_SetGoTo(Instance * self, uint id) { GoToId(self, queueSchema.studyID, StudyEntry::_class, id); }
static uint Study_GetId(Instance * self) { return GetId(self, queueSchema.studyID, StudyEntry::_class); }
static void Study_SetId(Instance * self, uint id) { SetId(self, queueSchema.studyID, StudyEntry::_class, id); }
static Instance * Study_GetInfo(Instance * self) {
  Instance * info = nullptr;
  TypedObject out{StudyInfo::_class, &info};
  if (!Row_GetData(self, queueSchema.info, &out) && info) {
    eInstance_Delete(info);
    info = nullptr;
  }
  /* The reader gave its destination the new object's one reference; the caller takes the object
     with none, as a new instance starts. */
  if (info) info->_refCount = 0;
  return info;
}
static void Study_SetInfo(Instance * self, Instance * info) {
  Row_SetData(self, queueSchema.info, {info ? info->_class : StudyInfo::_class, info});
}
static void Study_GetAddedTime(Instance * self, zovra::sys::DateTime * time) {
  TypedObject out{ClassOf("zovra::sys::DateTime"), time};
  Row_GetData(self, queueSchema.addedTime, &out);
}
static void Study_SetAddedTime(Instance * self, const zovra::sys::DateTime * time) {
  Row_SetData(self, queueSchema.addedTime, {ClassOf("zovra::sys::DateTime"), (void *)time});
}
static int Study_GetRefusal(Instance * self) {
  int status = 0;
  TypedObject out{ClassOf("int"), &status};
  return Row_GetData(self, queueSchema.refusal, &out) ? status : 0;
}
static void Study_SetRefusal(Instance * self, int status) {
  Row_SetData(self, queueSchema.refusal, {ClassOf("int"), &status});
}
static const char * Study_GetAddedUID(Instance * self) { return GetText(self, queueSchema.addedUID); }
static void Study_SetAddedUID(Instance * self, const char * uid) { SetText(self, queueSchema.addedUID, uid); }

bool RowStudyEntries::Construct(Instance * self) {
  if (queueSchema.studyEntries) Row::tbl.Set(self, queueSchema.studyEntries);
  return true;
}

void RowStudyEntries::Describe(ClassBuilder<RowStudyEntries> & c) {
  c.Property<Study_SetGoTo, nullptr>(_id);
  c.Property<Study_SetId, Study_GetId>(id);
  c.Property<Study_SetInfo, Study_GetInfo>(info);
  c.Property<Study_SetAddedTime, Study_GetAddedTime>(addedTime);
  c.Property<Study_SetAddedUID, Study_GetAddedUID>(addedUID);
  c.Property<Study_SetRefusal, Study_GetRefusal>(refusal);
}

static void Image_SetGoTo(Instance * self, uint id) { GoToId(self, queueSchema.imageID, ImageEntry::_class, id); }
static uint Image_GetId(Instance * self) { return GetId(self, queueSchema.imageID, ImageEntry::_class); }
static void Image_SetId(Instance * self, uint id) { SetId(self, queueSchema.imageID, ImageEntry::_class, id); }
static const char * Image_GetUID(Instance * self) { return GetText(self, queueSchema.imageUID); }
static void Image_SetUID(Instance * self, const char * uid) { SetText(self, queueSchema.imageUID, uid); }
static uint Image_GetStudy(Instance * self) { return GetId(self, queueSchema.study, StudyEntry::_class); }
static void Image_SetStudy(Instance * self, uint study) { SetId(self, queueSchema.study, StudyEntry::_class, study); }
static const char * Image_GetFileName(Instance * self) { return GetText(self, queueSchema.fileName); }
static int Image_GetUnanswered(Instance * self) {
  int mark = 0;
  TypedObject out{ClassOf("int"), &mark};
  return Row_GetData(self, queueSchema.unanswered, &out) ? mark : 0;
}
static void Image_SetUnanswered(Instance * self, int mark) {
  Row_SetData(self, queueSchema.unanswered, {ClassOf("int"), &mark});
}
static void Image_SetFileName(Instance * self, const char * name) { SetText(self, queueSchema.fileName, name); }

bool RowImageEntries::Construct(Instance * self) {
  if (queueSchema.imageEntries) Row::tbl.Set(self, queueSchema.imageEntries);
  return true;
}

void RowImageEntries::Describe(ClassBuilder<RowImageEntries> & c) {
  c.Property<Image_SetGoTo, nullptr>(_id);
  c.Property<Image_SetId, Image_GetId>(id);
  c.Property<Image_SetUID, Image_GetUID>(imgUID);
  c.Property<Image_SetStudy, Image_GetStudy>(study);
  c.Property<Image_SetFileName, Image_GetFileName>(fileName);
  c.Property<Image_SetUnanswered, Image_GetUnanswered>(unanswered);
}

Instance * NewStudyRow() {
  Instance * row = RowStudyEntries::New();
  if (row) eInstance_IncRef(row);
  return row;
}
Instance * NewImageRow() {
  Instance * row = RowImageEntries::New();
  if (row) eInstance_IncRef(row);
  return row;
}
void ReleaseRow(Instance * row) {
  if (!row) return;
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
}

bool FindFirstPage(Instance * pages, uint studyID) {
  return Row_Find(pages, queueSchema.study, MoveOptions::middle, MatchOptions::nil, {StudyEntry::_class, &studyID});
}

bool FindStudy(Instance * study, const char * addedUID) {
  return addedUID && Row_Find(study, queueSchema.addedUID, MoveOptions::middle, MatchOptions::nil,
                              {ClassOf("String"), (void *)addedUID});
}

/* ---- properties of record ids ---- */

/* A new row on the record whose "ID" is `id`, positioned by the row's `_id`; null when no record
   has it. Released with ReleaseRow. */
static Instance * StudyRowAt(uint id) {
  Instance * row = NewStudyRow();
  if (row) RowStudyEntries::_id.Set(row, id);
  if (row && !Row::nil.Get(row) && Study_GetId(row) == id) return row;
  ReleaseRow(row);
  return nullptr;
}
static Instance * ImageRowAt(uint id) {
  Instance * row = NewImageRow();
  if (row) RowImageEntries::_id.Set(row, id);
  if (row && !Row::nil.Get(row) && Image_GetId(row) == id) return row;
  ReleaseRow(row);
  return nullptr;
}

/* A row getter asked of the record an id names; the value type's zero for an id no record has. */
template <Instance * (*RowAt)(uint), auto RowGet>
static auto GetAt(uint id) {
  using Value = decltype(RowGet(nullptr));
  Instance * row = RowAt(id);
  const Value value = row ? RowGet(row) : Value();
  ReleaseRow(row);
  return value;
}

template <typename Setter>
struct SetterValue;
template <typename Value>
struct SetterValue<void (*)(Instance *, Value)> {
  using Type = Value;
};

/* A row setter applied to the record an id names; nothing for an id no record has. */
template <Instance * (*RowAt)(uint), auto RowSet>
static void SetAt(uint id, typename SetterValue<decltype(RowSet)>::Type value) {
  Instance * row = RowAt(id);
  if (row) RowSet(row, value);
  ReleaseRow(row);
}

static void StudyAt_GetAddedTime(uint id, zovra::sys::DateTime * time) {
  *time = {};
  Instance * row = StudyRowAt(id);
  if (row) Study_GetAddedTime(row, time);
  ReleaseRow(row);
}

void StudyEntry::Describe(ClassBuilder<StudyEntry> & c) {
  c.ClassLevelValue(Id::table, &queueSchema.studyEntries);
  c.ClassLevelValue(Id::nameField, &queueSchema.addedUID);
  c.Property<SetAt<StudyRowAt, Study_SetId>, GetAt<StudyRowAt, Study_GetId>>(id);
  c.Property<SetAt<StudyRowAt, Study_SetInfo>, GetAt<StudyRowAt, Study_GetInfo>>(info);
  c.Property<SetAt<StudyRowAt, Study_SetAddedTime>, StudyAt_GetAddedTime>(addedTime);
  c.Property<SetAt<StudyRowAt, Study_SetAddedUID>, GetAt<StudyRowAt, Study_GetAddedUID>>(addedUID);
}

void ImageEntry::Describe(ClassBuilder<ImageEntry> & c) {
  c.ClassLevelValue(Id::table, &queueSchema.imageEntries);
  c.ClassLevelValue(Id::nameField, &queueSchema.imageUID);
  c.Property<SetAt<ImageRowAt, Image_SetId>, GetAt<ImageRowAt, Image_GetId>>(id);
  c.Property<SetAt<ImageRowAt, Image_SetUID>, GetAt<ImageRowAt, Image_GetUID>>(imgUID);
  c.Property<SetAt<ImageRowAt, Image_SetStudy>, GetAt<ImageRowAt, Image_GetStudy>>(study);
  c.Property<SetAt<ImageRowAt, Image_SetFileName>, GetAt<ImageRowAt, Image_GetFileName>>(fileName);
}

/* The rows' property setters answer nothing; a writer that must know checks each field. */
bool WriteStudyFields(Instance * study, Instance * info, const zovra::sys::DateTime & addedTime,
                      const char * addedUID) {
  Class *dateTime = ClassOf("zovra::sys::DateTime"), *string = ClassOf("String");
  return info && dateTime && string && Row_SetData(study, queueSchema.info, {info->_class, info}) &&
         Row_SetData(study, queueSchema.addedTime, {dateTime, (void *)&addedTime}) &&
         Row_SetData(study, queueSchema.addedUID, {string, (void *)addedUID});
}

bool WritePageFields(Instance * page, uint studyID, const char * fileName, const char * imageUID) {
  Class * string = ClassOf("String");
  return string && Row_SetData(page, queueSchema.study, {StudyEntry::_class, &studyID}) &&
         Row_SetData(page, queueSchema.fileName, {string, (void *)fileName}) &&
         Row_SetData(page, queueSchema.imageUID, {string, (void *)imageUID});
}

bool StudyQueued(uint studyID, const char * addedUID) {
  Instance * study = StudyRowAt(studyID);
  const char * uid = study ? Study_GetAddedUID(study) : nullptr;
  const bool queued = uid && addedUID && !strcmp(uid, addedUID);
  eSystem_Delete((void *)uid);
  ReleaseRow(study);
  return queued;
}

bool DeleteSentPage(Instance * pages, uint pageID, uint studyID, const char * imageUID) {
  RowImageEntries::_id.Set(pages, pageID);
  if (Row::nil.Get(pages) || Image_GetId(pages) != pageID || Image_GetStudy(pages) != studyID) return false;
  const char * uid = Image_GetUID(pages);
  const bool same = uid && imageUID && !strcmp(uid, imageUID);
  eSystem_Delete((void *)uid);
  return same && Row_Delete(pages);
}

bool MarkPageUnanswered(Instance * pages, uint pageID, uint studyID, const char * imageUID, int mark) {
  RowImageEntries::_id.Set(pages, pageID);
  if (Row::nil.Get(pages) || Image_GetId(pages) != pageID || Image_GetStudy(pages) != studyID) return false;
  const char * uid = Image_GetUID(pages);
  const bool same = uid && imageUID && !strcmp(uid, imageUID);
  eSystem_Delete((void *)uid);
  int value = mark;
  return same && Row_SetData(pages, queueSchema.unanswered, {ClassOf("int"), &value}) &&
         Image_GetUnanswered(pages) == mark;
}

bool MarkStudyRefused(uint studyID, int status) {
  Instance * study = StudyRowAt(studyID);
  if (!study) return false;
  int value = status;
  const bool ok =
      Row_SetData(study, queueSchema.refusal, {ClassOf("int"), &value}) && Study_GetRefusal(study) == status;
  ReleaseRow(study);
  return ok;
}

/* A new row of IssuedUIDs with one reference held by the caller (release with ReleaseRow); null
   before InitSchema. */
static Instance * NewIssuedRow() {
  Instance * row = queueSchema.issuedUIDs ? Row::New() : nullptr;
  if (!row) return nullptr;
  eInstance_IncRef(row);
  Row::tbl.Set(row, queueSchema.issuedUIDs);
  return row;
}

std::string LastAddedUID() {
  Instance * row = NewIssuedRow();
  char * text = row && Row_First(row) ? GetText(row, queueSchema.lastAddedUID) : nullptr;
  const std::string uid = text ? text : "";
  eSystem_Delete(text);
  ReleaseRow(row);
  return uid;
}

bool RecordAddedUID(const char * uid) {
  /* A UID an older program or an earlier moment of the clock issued stays the floor. */
  UIDTime stored{}, given{};
  if (AddedUIDTime(LastAddedUID().c_str(), &stored) && AddedUIDTime(uid, &given) && !UIDTimeBefore(stored, given))
    return true;
  Instance * row = NewIssuedRow();
  const bool written = row && uid && (Row_First(row) || Row_Add(row)) &&
                       Row_SetData(row, queueSchema.lastAddedUID, {ClassOf("String"), (void *)uid});
  ReleaseRow(row);
  /* What was written is read back, afresh: the caller commits only a record that holds. */
  return written && LastAddedUID() == uid;
}

bool LatestQueuedUIDTime(UIDTime * latest) {
  Instance * row = NewStudyRow();
  bool found = false;
  /* A bounded walk: one step per study row there. */
  for (bool more = row && Row_First(row); more; more = Row_Next(row)) {
    const char * uid = Study_GetAddedUID(row);
    UIDTime t{};
    if (AddedUIDTime(uid, &t) && (!found || UIDTimeBefore(*latest, t))) {
      *latest = t;
      found = true;
    }
    eSystem_Delete((void *)uid);
  }
  ReleaseRow(row);
  return found;
}

bool RollBack(Instance * db) {
  Class * sqlite = ClassOf("SQLiteDatabase");
  return db && sqlite && eClass_IsDerived(db->_class, sqlite) && RunOne(ConnectionOf(db), "ROLLBACK;");
}

bool DeleteStudyRows(Instance * db, uint studyID) {
  Instance * pages = NewImageRow();
  Instance * study = NewStudyRow();
  bool ok = pages && study && Database::Begin(db);
  if (ok) {
    /* A bounded walk: every pass deletes one row, and the table holds a finite number. */
    while (ok && FindFirstPage(pages, studyID)) ok = Row_Delete(pages);
    RowStudyEntries::_id.Set(study, studyID);
    if (ok && !Row::nil.Get(study) && RowStudyEntries::id.Get(study) == studyID) ok = Row_Delete(study);
    /* Rows that were not all deleted are all kept; so are all when the commit fails, which
       would otherwise leave the transaction open for every later change to fall into. */
    if (ok) ok = Database::Commit(db);
    if (!ok) RollBack(db);
  }
  ReleaseRow(pages);
  ReleaseRow(study);
  return ok;
}

/* ---- InitSchema ---- */

struct FieldSpec {
  Instance * QueueSchema::*table;
  Instance * QueueSchema::*field;
  const char * name;
  const char * type;
};
/* ORDER fields: table order, StudyEntries first, IssuedUIDs last. */
static const FieldSpec fieldSpecs[] = {
    {&QueueSchema::studyEntries, &QueueSchema::studyID, "ID", "StudyEntry"},
    {&QueueSchema::studyEntries, &QueueSchema::info, "Info", "StudyInfo"},
    {&QueueSchema::studyEntries, &QueueSchema::addedTime, "Added Time", "zovra::sys::DateTime"},
    {&QueueSchema::studyEntries, &QueueSchema::addedUID, "Added UID", "String"},
    {&QueueSchema::studyEntries, &QueueSchema::refusal, "Refusal", "int"},
    {&QueueSchema::imageEntries, &QueueSchema::imageID, "ID", "ImageEntry"},
    {&QueueSchema::imageEntries, &QueueSchema::imageUID, "Image UID", "String"},
    {&QueueSchema::imageEntries, &QueueSchema::study, "Study", "StudyEntry"},
    {&QueueSchema::imageEntries, &QueueSchema::fileName, "File Name", "String"},
    {&QueueSchema::imageEntries, &QueueSchema::unanswered, "Unanswered", "int"},
    {&QueueSchema::issuedUIDs, &QueueSchema::lastAddedUID, "Last Added UID", "String"},
};

/* ---- Ids never given twice ---- */

/* SQLite numbers a row of a table without AUTOINCREMENT one above the largest ROWID there, so the
   id of a study that was sent or cancelled last goes to the next study queued: a sender still
   holding the old id would find the new study under it. With AUTOINCREMENT, ids only rise. */

/* The texts of the statements answering one text column (`name` bound to the one parameter). */
static std::vector<std::string> Texts(sqlite3 * db, const char * sql, const char * name) {
  std::vector<std::string> texts;
  sqlite3_stmt * statement = PrepareOne(db, sql);
  if (!statement) return texts;
  sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const char * text = (const char *)sqlite3_column_text(statement, 0);
    texts.push_back(text ? text : "");
  }
  sqlite3_finalize(statement);
  return texts;
}

static size_t FindWord(const std::string & text, const char * word) {
  std::string upper = text;
  for (char & c : upper) c = (char)toupper((unsigned char)c);
  return upper.find(word);
}

/* The CREATE text of `table` given AUTOINCREMENT under the name `newName`; empty when it has
   it already or is not of the shape the driver writes: "CREATE TABLE <name>(" and one column
   "INTEGER PRIMARY KEY" followed by a comma or the closing parenthesis. */
static std::string AutoIncrementCreate(const std::string & create, const std::string & newName) {
  const char * const key = "INTEGER PRIMARY KEY";
  const size_t at = FindWord(create, key), open = create.find('(');
  if (FindWord(create, "AUTOINCREMENT") != std::string::npos || FindWord(create, "CREATE TABLE ") != 0 ||
      at == std::string::npos || open == std::string::npos || open > at)
    return "";
  const size_t end = at + strlen(key);
  if (end >= create.size() || (create[end] != ',' && create[end] != ')')) return "";
  if (FindWord(create.substr(end), "PRIMARY KEY") != std::string::npos) return "";
  return "CREATE TABLE " + newName + create.substr(open, end - open) + " AUTOINCREMENT" + create.substr(end);
}

/* Rebuilds `table` with AUTOINCREMENT inside the open transaction, all or nothing (a savepoint):
   a new table from the old CREATE text, the rows copied with their ids, the old one dropped,
   the new one renamed, the indexes made again. The meta rows name the table, so they stay
   right. True when the table has AUTOINCREMENT now. */
static bool NumberWithAutoIncrement(sqlite3 * db, const char * table) {
  const std::vector<std::string> creates =
      Texts(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?;", table);
  if (creates.size() != 1) return false;
  if (FindWord(creates[0], "AUTOINCREMENT") != std::string::npos) return true;
  const std::string T = QuoteName(table), rebuilt = QuoteName((std::string("zda_rebuilt_") + table).c_str());
  const std::string create = AutoIncrementCreate(creates[0], rebuilt);
  if (create.empty()) return false;
  const std::vector<std::string> indexes =
      Texts(db, "SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL;", table);
  if (!RunOne(db, "SAVEPOINT numbering;")) return false;
  bool ok = RunOne(db, create) && RunOne(db, "INSERT INTO " + rebuilt + " SELECT * FROM " + T + ";") &&
            RunOne(db, "DROP TABLE " + T + ";") && RunOne(db, "ALTER TABLE " + rebuilt + " RENAME TO " + T + ";");
  for (size_t i = 0; ok && i < indexes.size(); i++) ok = RunOne(db, indexes[i]);
  if (!ok) RunOne(db, "ROLLBACK TO numbering;");
  RunOne(db, "RELEASE numbering;");
  return ok;
}

Instance * InitSchema(Instance * ds, const char * dbName) {
  if (schemaOpened) return nullptr;
  schemaOpened = true;
  /* Opening a file that is not there would print the driver's complaint on every first run. */
  char file[zovra::sys::MAX_LOCATION];
  const char * folder = DataSource::locator.Get(ds);
  snprintf(file, sizeof file, "%s", folder ? folder : "");
  const std::string name = std::string(dbName ? dbName : "") + ".sqlite";
  zovra::sys::PathCat(file, name.c_str());
  Instance * db = zovra::sys::FileExists(file) ? DataSource_OpenDatabase(ds, dbName, CreateOptions::no) : nullptr;
  if (!db) db = DataSource_OpenDatabase(ds, dbName, CreateOptions::create);
  if (!db) return nullptr;
  QueueSchema s{};
  Database::Begin(db);
  const OpenOptions open = MakeOpenOptions(OpenType::tableRows, CreateOptions::create, AccessOptions::integral);
  s.studyEntries = Database::OpenTable(db, "StudyEntries", open);
  s.imageEntries = Database::OpenTable(db, "ImageEntries", open);
  s.issuedUIDs = Database::OpenTable(db, "IssuedUIDs", open);
  /* The id classes name the tables before the fields are read, so that the "ID" fields are
     recognised as the primary keys. */
  queueSchema.studyEntries = s.studyEntries;
  queueSchema.imageEntries = s.imageEntries;
  bool complete = s.studyEntries && s.imageEntries && s.issuedUIDs;
  for (const FieldSpec & f : fieldSpecs) {
    if (!complete) break;
    Instance * table = s.*f.table;
    Class * type = ClassOf(f.type);
    Instance * field = Table::FindField(table, f.name);
    if (!field) field = Table::AddField(table, f.name, type, 0);
    complete = field && type && Field::GetType(field) == type;
    s.*f.field = field;
  }
  if (complete) {
    FieldIndex studyKey{s.studyID, IndexOrder::ascending, nullptr, nullptr, nullptr};
    FieldIndex imageKey{s.imageID, IndexOrder::ascending, nullptr, nullptr, nullptr};
    Table_Index(s.studyEntries, 1, &studyKey);
    Table_Index(s.imageEntries, 1, &imageKey);
    /* A table left without AUTOINCREMENT is still used: the sender names studies and pages by
       their UIDs, never by their ids alone. */
    for (const char * table : {"StudyEntries", "ImageEntries"}) NumberWithAutoIncrement(ConnectionOf(db), table);
    complete = Database::Commit(db);
  }
  if (!complete) RollBack(db);
  queueSchema = complete ? s : QueueSchema{};
  return complete ? db : nullptr;
}

void ForgetQueueSchema() {
  queueSchema = QueueSchema{};
  schemaOpened = false;
}

bool RegisterQueueDatabaseModule(Module * module) {
  if (!RegisterRuntimeClasses<StudyInfo, StudyEntry, ImageEntry, RowStudyEntries, RowImageEntries>(module))
    return false;
  return PublishFunction("InitSchema", "zda::Database InitSchema(zda::DataSource ds, char * dbName)",
                         AsEntry(InitSchema), module, publicAccess);
}

}  // namespace zovra::app
