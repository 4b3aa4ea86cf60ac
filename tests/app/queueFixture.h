/* The queue's world in one fixture: the data-access library and the runtime loaded as start-up
 * loads them, the SQLite driver, the DICOM modules and the queue's own classes registered into the
 * program, and a data source on a scratch folder that serves as the queue folder.
 */
#pragma once

#include <string>

#include "app/queueDatabase.h"
#include "app/studyInfo.h"
#include "data/sqlite/sqliteDriver.h"
#include "tests/data/dataFixture.h"
#include "tests/data/sqliteShell.h"

class QueueDatabaseFixture : public DataFixture {
 public:
  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE(zda::RegisterSQLiteModule(zda));
    ASSERT_TRUE(zovra::app::RegisterQueueDatabaseModule(app));
    zovra::app::ForgetQueueSchema();
    OpenDataSource();
  }
  void TearDown() override {
    CloseDataSource();
    zda::DestroySQLiteInstances();
    DataFixture::TearDown();
  }

  void OpenDataSource() {
    ds = zda::DataSource::New();
    eInstance_IncRef(ds);
    zda::DataSource::driver.Set(ds, "SQLite");
    zda::DataSource::locator.Set(ds, scratch.c_str());
    if (!zda::DataSource_Connect(ds)) ADD_FAILURE() << "the scratch folder is not a locator";
  }
  /* Releases the data source (closing the database) and forgets the schema. */
  void CloseDataSource() {
    if (ds) eInstance_DecRef(ds);
    ds = nullptr;
    zovra::app::ForgetQueueSchema();
  }
  /* InitSchema on the queue, its diagnostics swallowed. */
  zovra::com::Instance * Open(const char * name = "queue") {
    zovra::com::Instance * db = nullptr;
    OutputOf([&] { db = zovra::app::InitSchema(ds, name); });
    return db;
  }
  std::string Shell(const std::string & script, const char * name = "queue") {
    return RunShell(scratch, Path(std::string(name) + ".sqlite"), script);
  }
  /* A new StudyInfo with one reference held. */
  static zovra::com::Instance * NewInfo() {
    zovra::com::Instance * info = zovra::app::StudyInfo::New();
    eInstance_IncRef(info);
    return info;
  }

  zovra::com::Instance * ds = nullptr;
};
