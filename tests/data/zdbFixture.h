/* The archive-based engine at hand: a "ZDB" data source on the scratch folder, a "MemoryZDB" one,
 * tables with a text and a number field, rows bound to them, and the bytes of the archive's files
 * read through the database's own archive.
 */
#pragma once

#include <string>
#include <vector>

#include "data/dataAccessInternal.h"
#include "data/zdbInternal.h"
#include "object/text/stringUtilities.h"
#include "system/archive.h"
#include "tests/data/dataFixture.h"

class ZDBFixture : public DataFixture {
 public:
  void SetUp() override {
    DataFixture::SetUp();
    zda::SetZDBIndexOptions(zda::ZDBIndexOption::saveIndex);
    ds = NewDataSource("ZDB", scratch.c_str());
    memory = NewDataSource("MemoryZDB", nullptr);
  }
  void TearDown() override {
    zovra::com::eInstance_DecRef(ds);
    zovra::com::eInstance_DecRef(memory);
    zda::SetZDBIndexOptions(zda::ZDBIndexOption::saveIndex);
    DataFixture::TearDown();
  }

  static zovra::com::Instance * NewDataSource(const char * driver, const char * locator) {
    zovra::com::Instance * source = zda::DataSource::New();
    zovra::com::eInstance_IncRef(source);
    zda::DataSource::driver.Set(source, driver);
    if (locator) {
      zda::DataSource::locator.Set(source, locator);
      EXPECT_TRUE(zda::DataSource_Connect(source));
    }
    return source;
  }

  /* Closes every database of the file data source (they pack their archives). */
  void CloseAll() {
    zovra::com::eInstance_DecRef(ds);
    ds = NewDataSource("ZDB", scratch.c_str());
  }

  zovra::com::Instance * Create(const char * name = "db") {
    return zda::DataSource_OpenDatabase(ds, name, zda::CreateOptions::create);
  }
  zovra::com::Instance * Open(const char * name = "db") {
    return zda::DataSource_OpenDatabase(ds, name, zda::CreateOptions::no);
  }
  zovra::com::Instance * Memory() { return zda::DataSource_OpenDatabase(memory, "any", zda::CreateOptions::create); }

  static zovra::com::Instance * OpenTable(zovra::com::Instance * db, const char * name, bool create = true) {
    return zda::Database::OpenTable(
        db, name,
        zda::MakeOpenOptions(zda::OpenType::tableRows, create ? zda::CreateOptions::create : zda::CreateOptions::no));
  }

  zovra::com::Class * ClassNamed(const char * name) { return eSystem_FindClass(app, name); }

  /* A row bound to `table`, held by the caller too; Drop lets it go. */
  static zovra::com::Instance * NewRow(zovra::com::Instance * table) {
    zovra::com::Instance * row = zda::Row::New();
    zovra::com::eInstance_IncRef(row);
    zda::Row::tbl.Set(row, table);
    return row;
  }
  static void Drop(zovra::com::Instance * row) {
    zda::Row::tbl.Set(row, nullptr);
    zovra::com::eInstance_DecRef(row);
  }

  bool SetText(zovra::com::Instance * row, zovra::com::Instance * field, const char * text) {
    return zda::Row_SetData(row, field, {ClassNamed("String"), (void *)text});
  }
  bool SetInt(zovra::com::Instance * row, zovra::com::Instance * field, int value) {
    return zda::Row_SetData(row, field, {ClassNamed("int"), &value});
  }
  /* The text of the field on the row's record, "-" when it has none. */
  std::string Text(zovra::com::Instance * row, zovra::com::Instance * field) {
    char * text = nullptr;
    zda::TypedObject out{ClassNamed("String"), &text};
    if (!zda::Row_GetData(row, field, &out)) return "-";
    std::string value = text ? text : "(null)";
    eSystem_Delete(text);
    return value;
  }
  int Int(zovra::com::Instance * row, zovra::com::Instance * field) {
    int value = -999;
    zda::TypedObject out{ClassNamed("int"), &value};
    return zda::Row_GetData(row, field, &out) ? value : -999;
  }
  /* The row numbers met walking the row from `first` to its end. */
  static std::vector<int> Walk(zovra::com::Instance * row, zda::MoveOptions from = zda::MoveOptions::first) {
    std::vector<int> numbers;
    const zda::MoveOptions step = from == zda::MoveOptions::last ? zda::MoveOptions::previous : zda::MoveOptions::next;
    for (bool on = zda::Row_Select(row, from); on && numbers.size() < 1000; on = zda::Row_Select(row, step))
      numbers.push_back((int)zda::Row::sysID.Get(row));
    return numbers;
  }

  /* The content of the file at `path` in the database's archive, or "<none>". */
  static std::string Bytes(zovra::com::Instance * db, const char * path) {
    std::string bytes;
    return zda::ReadArchiveFile(zda::ZDBDatabase::Of(db)->archive, path, &bytes) ? bytes : "<none>";
  }
  /* The names of the folder's entries in chain order. */
  static std::vector<std::string> Entries(zovra::com::Instance * db, const char * path) {
    std::vector<std::string> names;
    zda::WalkFolder(zda::ZDBDatabase::Of(db)->archive, path,
                    [&](const zda::ArchiveEntryInfo & entry) { names.push_back(entry.name); });
    return names;
  }
  static std::string Hex(const std::string & bytes) {
    std::string hex;
    char two[4];
    for (unsigned char c : bytes) {
      snprintf(two, sizeof two, hex.empty() ? "%02x" : " %02x", c);
      hex += two;
    }
    return hex;
  }

  zovra::com::Instance * ds = nullptr;
  zovra::com::Instance * memory = nullptr;
};
