/* The SQLite driver registered into the data-access library's module, a data source on the
 * scratch folder, and the queue's schema: StudyEntries and ImageEntries with their id classes
 * and a StudyInfo record, opened or created the way start-up does it.
 */
#pragma once

#include <string>

#include "data/dataTypes.h"
#include "data/sqlite/sqliteDriver.h"
#include "system/dateTime.h"
#include "tests/data/dataFixture.h"
#include "tests/data/sqliteShell.h"

/* A study's record, stored serialized: a few members of each kind. */
struct StudyInfo : zovra::com::RuntimeClass<StudyInfo> {
  static constexpr zovra::com::ClassDeclaration declaration{"StudyInfo", "", zovra::com::normalClass};
  struct Data {
    char * studyUID;
    int year;
    char * lastName;
    char sex;
  };
  static void Destruct(zovra::com::Instance * self) {
    eSystem_Delete(Of(self)->studyUID);
    eSystem_Delete(Of(self)->lastName);
  }
  static void Describe(zovra::com::ClassBuilder<StudyInfo> & c) {
    c.Member("studyUID", "String", &Data::studyUID);
    c.Member("year", "int", &Data::year);
    c.Member("lastName", "String", &Data::lastName);
    c.Member("sex", "char", &Data::sex);
  }
};

struct StudyEntry : zovra::com::RuntimeClass<StudyEntry> {
  static constexpr zovra::com::ClassDeclaration declaration{"StudyEntry", "zda::Id", zovra::com::unitClass};
};
struct ImageEntry : zovra::com::RuntimeClass<ImageEntry> {
  static constexpr zovra::com::ClassDeclaration declaration{"ImageEntry", "zda::Id", zovra::com::unitClass};
};

class SQLiteFixture : public DataFixture {
 public:
  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE(zda::RegisterSQLiteModule(zda));
    ASSERT_TRUE((zovra::com::RegisterRuntimeClasses<StudyInfo, StudyEntry, ImageEntry>(app)));
    studyTable = imageTable = nullptr;
    eClass_SetProperty(StudyEntry::_class, "table", (zovra::com::int64)(zovra::com::uintptr)&studyTable);
    eClass_SetProperty(ImageEntry::_class, "table", (zovra::com::int64)(zovra::com::uintptr)&imageTable);
    SetUpDataSourceAgain();
    ASSERT_NE(ds, nullptr);
  }

  /* A new data source on the scratch folder, in `ds` (the caller released the previous one). */
  void SetUpDataSourceAgain() {
    ds = zda::DataSource::New();
    eInstance_IncRef(ds);
    zda::DataSource::driver.Set(ds, driver);
    zda::DataSource::locator.Set(ds, scratch.c_str());
    if (!zda::DataSource_Connect(ds)) ADD_FAILURE() << "the scratch folder is not a locator";
  }
  void TearDown() override {
    eInstance_DecRef(ds);
    zda::DestroySQLiteInstances();
    DataFixture::TearDown();
  }

  zovra::com::Class * ClassNamed(const char * name) { return eSystem_FindClass(app, name); }

  /* Opens or creates the queue with both tables, their fields and their "ID" indexes, in one
     transaction; null when no database can be had. */
  zovra::com::Instance * InitSchema(const char * name = "queue") {
    using namespace zda;
    /* As the program does: a file that is not there is created without being opened first. */
    const bool exists = GetFileAttributesW(Wide(Path(std::string(name) + ".sqlite")).c_str()) != INVALID_FILE_ATTRIBUTES;
    zovra::com::Instance * db = exists ? DataSource_OpenDatabase(ds, name, CreateOptions::no) : nullptr;
    if (!db) db = DataSource_OpenDatabase(ds, name, CreateOptions::create);
    if (!db) return nullptr;
    Database::Begin(db);
    studyTable = Database::OpenTable(db, "StudyEntries", 257);
    imageTable = Database::OpenTable(db, "ImageEntries", 257);
    if (!studyTable || !imageTable) return nullptr;
    const struct {
      zovra::com::Instance * table;
      zovra::com::Instance ** field;
      const char * name;
      zovra::com::Class * type;
    } fields[] = {{studyTable, &studyID, "ID", StudyEntry::_class},
                  {studyTable, &studyInfo, "Info", StudyInfo::_class},
                  {studyTable, &addedTime, "Added Time", ClassNamed("zovra::sys::DateTime")},
                  {studyTable, &addedUID, "Added UID", ClassNamed("String")},
                  {imageTable, &imageID, "ID", ImageEntry::_class},
                  {imageTable, &imageUID, "Image UID", ClassNamed("String")},
                  {imageTable, &imageStudy, "Study", StudyEntry::_class},
                  {imageTable, &fileName, "File Name", ClassNamed("String")}};
    for (const auto & f : fields) {
      *f.field = Table::FindField(f.table, f.name);
      if (!*f.field) *f.field = Table::AddField(f.table, f.name, f.type, 0);
    }
    FieldIndex studyKey{studyID, IndexOrder::ascending, nullptr, nullptr, nullptr};
    FieldIndex imageKey{imageID, IndexOrder::ascending, nullptr, nullptr, nullptr};
    Table_Index(studyTable, 1, &studyKey);
    Table_Index(imageTable, 1, &imageKey);
    Database::Commit(db);
    return db;
  }

  /* A row bound to `table`, held by the caller as well as by the table. */
  zovra::com::Instance * NewRow(zovra::com::Instance * table) {
    zovra::com::Instance * row = zda::Row::New();
    eInstance_IncRef(row);
    zda::Row::tbl.Set(row, table);
    return row;
  }

  std::string Shell(const std::string & script, const char * name = "queue") {
    return RunShell(scratch, Path(std::string(name) + ".sqlite"), script);
  }

  const char * driver = "SQLite"; /* the queue's schema builds on the other engines too */
  zovra::com::Instance * ds = nullptr;
  static inline zovra::com::Instance * studyTable = nullptr;
  static inline zovra::com::Instance * imageTable = nullptr;
  zovra::com::Instance *studyID = nullptr, *studyInfo = nullptr, *addedTime = nullptr, *addedUID = nullptr;
  zovra::com::Instance *imageID = nullptr, *imageUID = nullptr, *imageStudy = nullptr, *fileName = nullptr;
};
