/* The data-access core over a fake driver: choosing a driver by name, locators, the ownership
 * chain from data source to rows, Row binding and its reference counts, the row count of a query,
 * and unbound Rows.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "data/dataAccessInternal.h"
#include "tests/data/dataFixture.h"

using namespace zovra::com;
using namespace zda;

namespace {

/* What the fake classes were asked, in order. */
std::vector<std::string> calls;
// Counts of fake databases, tables and driver rows constructed and not yet destructed; SetUp
// zeroes them, and tests read them to see that releasing an owner destroyed what it owned.
int liveDatabases, liveTables, liveDriverRows;

// A driver the data source can select: each override records its call in `calls`, so a test can
// check which calls were made and in what order.
struct FakeDriver : RuntimeClass<FakeDriver> {
  static constexpr ClassDeclaration declaration{"FakeDriver", "zda::DataSourceDriver", normalClass, publicAccess};
  // Succeeds only when a locator is given, so a data source with neither locator nor host shows as
  // "Connect (null)" and a false answer.
  static bool Connect(Instance *, const char * locator) {
    calls.push_back(std::string("Connect ") + (locator ? locator : "(null)"));
    return locator != nullptr;
  }
  // Builds "host:built" from the data source's host, e.g. "server:built" for host "server", as a
  // new string made by CopyString.
  static char * BuildLocator(Instance *, Instance * ds) {
    calls.push_back("BuildLocator");
    return zovra::sys::CopyString((std::string(DataSource::Of(ds)->host) + ":built").c_str());
  }
  // Defined after FakeDatabase, whose New it calls.
  static Instance * OpenDatabase(Instance *, const char * name, CreateOptions, Instance *);
  static void Describe(ClassBuilder<FakeDriver> & c) {
    c.Override(DataSourceDriver::Connect, Connect);
    c.Override(DataSourceDriver::BuildLocator, BuildLocator);
    c.Override(DataSourceDriver::OpenDatabase, OpenDatabase);
  }
};

/* A second driver derived from the first: found by its own name, depth first. */
struct FakeSubDriver : RuntimeClass<FakeSubDriver> {
  // Inherits FakeDriver's overrides and has a "name" property of its own, set in SetUp, so it can
  // be selected apart from its base.
  static constexpr ClassDeclaration declaration{"FakeSubDriver", "FakeDriver", normalClass, publicAccess};
};

// The per-driver row behind a Row: it keeps the text of its last query in a string it allocates in
// Construct and deletes in Destruct.
struct FakeDriverRow : RuntimeClass<FakeDriverRow> {
  static constexpr ClassDeclaration declaration{"FakeDriverRow", "zda::DriverRow", normalClass, publicAccess};
  struct Data {
    std::string * query;
  };
  static bool Construct(Instance * self) {
    liveDriverRows++;
    Of(self)->query = new std::string;
    return true;
  }
  static void Destruct(Instance * self) {
    liveDriverRows--;
    delete Of(self)->query;
  }
  static bool Query(Instance * self, const char * text) {
    *Of(self)->query = text ? text : "";
    calls.push_back(std::string("Query ") + (text ? text : "(null)"));
    return true;
  }
  // The prefix test (rfind at 0) makes column 0 answer "0x2A" only after a count query such as
  // "SELECT COUNT(*) from a where x = 1"; any other query or column answers null.
  static const char * GetColumn(Instance * self, int column) {
    return column == 0 && Of(self)->query->rfind("SELECT COUNT(*) ", 0) == 0 ? "0x2A" : nullptr;
  }
  // A bound fake row never reports itself nil, so only an unbound Row does.
  static bool Nil(Instance *) { return false; }
  static void Describe(ClassBuilder<FakeDriverRow> & c) {
    c.Override(DriverRow::Query, Query);
    c.Override(DriverRow::GetColumn, GetColumn);
    c.Override(DriverRow::Nil, Nil);
  }
};

/* Another driver's row class: rows of different drivers do not synchronise. */
struct OtherDriverRow : RuntimeClass<OtherDriverRow> {
  // Has no overrides; its class differs from FakeDriverRow, which is all the synchronising test
  // needs.
  static constexpr ClassDeclaration declaration{"OtherDriverRow", "zda::DriverRow", normalClass, publicAccess};
};

// A table whose CreateRow makes FakeDriverRows, or OtherDriverRows when `otherRows` is set, and
// whose row count is always 7, the answer a Row gives when it has no query.
struct FakeTable : RuntimeClass<FakeTable> {
  static constexpr ClassDeclaration declaration{"FakeTable", "zda::Table", normalClass, publicAccess};
  struct Data {
    bool otherRows;
  };
  // The comma operator counts the table and answers true.
  static bool Construct(Instance *) { return ++liveTables, true; }
  static void Destruct(Instance *) { liveTables--; }
  static Instance * CreateRow(Instance * self) {
    return Of(self)->otherRows ? OtherDriverRow::New() : FakeDriverRow::New();
  }
  static uint GetRowsCount(Instance *) { return 7; }
  static void Describe(ClassBuilder<FakeTable> & c) {
    c.Override(Table::CreateRow, CreateRow);
    c.Override(Table::GetRowsCount, GetRowsCount);
  }
};

struct FakeDatabase : RuntimeClass<FakeDatabase> {
  static constexpr ClassDeclaration declaration{"FakeDatabase", "zda::Database", normalClass, publicAccess};
  static bool Construct(Instance *) { return ++liveDatabases, true; }
  static void Destruct(Instance *) { liveDatabases--; }
  // Logs the name with the options as a number, e.g. "OpenTable StudyEntries 257", then takes a
  // reference on the new table and links it to this database, so the database's going can close
  // it.
  static Instance * OpenTable(Instance * self, const char * name, OpenOptions open) {
    calls.push_back(std::string("OpenTable ") + name + " " + std::to_string(open));
    Instance * table = FakeTable::New();
    eInstance_IncRef(table);
    Database_LinkTable(self, table);
    return table;
  }
  static void Describe(ClassBuilder<FakeDatabase> & c) { c.Override(Database::OpenTable, OpenTable); }
};

// The name "missing" answers null, which stands for a database that cannot be opened; any other
// name gives a new FakeDatabase with one reference taken.
Instance * FakeDriver::OpenDatabase(Instance *, const char * name, CreateOptions, Instance *) {
  calls.push_back(std::string("OpenDatabase ") + name);
  if (std::string(name) == "missing") return nullptr;
  Instance * db = FakeDatabase::New();
  eInstance_IncRef(db);
  return db;
}

// Each test starts with fresh counters, the fake classes registered, and a data source `ds`
// holding one reference that TearDown releases.
class DataSourceTest : public DataFixture {
 public:
  void SetUp() override {
    DataFixture::SetUp();
    calls.clear();
    liveDatabases = liveTables = liveDriverRows = 0;
    ASSERT_TRUE(
        (RegisterRuntimeClasses<FakeDriver, FakeSubDriver, FakeDriverRow, OtherDriverRow, FakeTable, FakeDatabase>(
            app)));
    // The "name" class property is what the driver setter matches against; the pointer to the
    // literal is carried in the int64 value through uintptr.
    eClass_SetProperty(FakeDriver::_class, "name", (int64)(uintptr) "Fake");
    eClass_SetProperty(FakeSubDriver::_class, "name", (int64)(uintptr) "FakeSub");
    ds = DataSource::New();
    eInstance_IncRef(ds);
  }
  void TearDown() override {
    // A test that releases `ds` itself sets it to null first, as DestroyingTheDataSource does.
    eInstance_DecRef(ds);
    DataFixture::TearDown();
  }
  Instance * ds = nullptr;
};

// "FakeSub" selects the derived class, though its base FakeDriver is also searched, and the getter
// answers the selected name.
TEST_F(DataSourceTest, DriversAreFoundByTheirNameClassPropertyDepthFirst) {
  DataSource::driver.Set(ds, "Fake");
  ASSERT_NE(DataSource::Of(ds)->driver, nullptr);
  EXPECT_EQ(DataSource::Of(ds)->driver->_class, FakeDriver::_class);
  EXPECT_STREQ(DataSource::driver.Get(ds), "Fake");
  DataSource::driver.Set(ds, "FakeSub");
  EXPECT_EQ(DataSource::Of(ds)->driver->_class, FakeSubDriver::_class);
}

// Names are matched with case, so "fake" does not find "Fake"; an unknown name prints a message,
// while empty and null names print nothing.
TEST_F(DataSourceTest, AnUnknownNameIsPrintedAndLeavesNoDriver) {
  struct Case {
    const char * name;
    const char * output;
  } cases[] = {{"Nothing", "ZDA: Unable to find a driver named Nothing\n"},
               {"fake", "ZDA: Unable to find a driver named fake\n"},
               {"", ""},
               {nullptr, ""}};
  for (const Case & c : cases) {
    // Each case starts with a driver selected, so the checks below show that a failed or empty
    // name also drops the earlier driver.
    DataSource::driver.Set(ds, "Fake");
    EXPECT_EQ(OutputOf([&] { DataSource::driver.Set(ds, c.name); }), c.output) << (c.name ? c.name : "null");
    EXPECT_EQ(DataSource::Of(ds)->driver, nullptr);
    EXPECT_EQ(DataSource::driver.Get(ds), nullptr);
    EXPECT_FALSE(DataSource_Connect(ds));
  }
}

// Re-selecting "Fake" does not keep the old driver: the database the first driver opened is
// destroyed, taking liveDatabases from 1 to 0.
TEST_F(DataSourceTest, SelectingTheSameNameAgainMakesAFreshDriverAndClosesWhatTheFirstOpened) {
  DataSource::driver.Set(ds, "Fake");
  Instance * first = DataSource::Of(ds)->driver;
  ASSERT_NE(DataSource_OpenDatabase(ds, "queue", CreateOptions::create), nullptr);
  EXPECT_EQ(liveDatabases, 1);
  DataSource::driver.Set(ds, "Fake");
  EXPECT_NE(DataSource::Of(ds)->driver, nullptr);
  (void)first;
  EXPECT_EQ(liveDatabases, 0);
}

// With no locator and no host, Connect gets null and fails; with a host, BuildLocator runs first
// and its result is passed on.
TEST_F(DataSourceTest, ConnectUsesTheLocatorOrBuildsOneFromTheParts) {
  DataSource::driver.Set(ds, "Fake");
  EXPECT_FALSE(DataSource_Connect(ds));
  EXPECT_EQ(calls, std::vector<std::string>{"Connect (null)"});

  calls.clear();
  DataSource::host.Set(ds, "server");
  EXPECT_TRUE(DataSource_Connect(ds));
  EXPECT_EQ(calls, (std::vector<std::string>{"BuildLocator", "Connect server:built"}));

  calls.clear();
  DataSource::user.Set(ds, "me");
  // Setting a locator clears host and user, while setting a host afterwards leaves the locator,
  // and Connect then uses it without building one.
  DataSource::locator.Set(ds, "folder");
  EXPECT_EQ(DataSource::host.Get(ds), nullptr);
  EXPECT_EQ(DataSource::user.Get(ds), nullptr);
  DataSource::host.Set(ds, "other");
  EXPECT_STREQ(DataSource::locator.Get(ds), "folder");
  EXPECT_TRUE(DataSource_Connect(ds));
  EXPECT_EQ(calls, std::vector<std::string>{"Connect folder"});
}

TEST_F(DataSourceTest, OpenOptionsForTheRowsOfATableCreatedWhenMissingAre257) {
  // The packed value is checked field by field through OpenOptionsClass's getters: type, create
  // and access read back as tableRows, create and integral.
  EXPECT_EQ(MakeOpenOptions(OpenType::tableRows, CreateOptions::create), 257u);
  EXPECT_EQ(OpenOptionsClass::type.Get(257), (uint64)OpenType::tableRows);
  EXPECT_EQ(OpenOptionsClass::create.Get(257), (uint64)CreateOptions::create);
  EXPECT_EQ(OpenOptionsClass::access.Get(257), (uint64)AccessOptions::integral);
  DataSource::driver.Set(ds, "Fake");
  Instance * db = DataSource_OpenDatabase(ds, "queue", CreateOptions::no);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(Database::Of(db)->driver, DataSource::Of(ds)->driver);
  // The options reach the driver as the same number, 257.
  Database::OpenTable(db, "StudyEntries", 257);
  EXPECT_EQ(calls.back(), "OpenTable StudyEntries 257");
  // A database the driver cannot open answers null and is not added to the driver's list, whose
  // count stays at the one database "queue".
  EXPECT_EQ(DataSource_OpenDatabase(ds, "missing", CreateOptions::no), nullptr);
  EXPECT_EQ(DataSourceDriver::Of(DataSource::Of(ds)->driver)->databases.count, 1);
}

// Adds a selected driver, the database "queue" and two of its tables, "a" and "b", opened with
// 257, as fixtures for the Row tests.
class RowTest : public DataSourceTest {
 public:
  void SetUp() override {
    DataSourceTest::SetUp();
    DataSource::driver.Set(ds, "Fake");
    db = DataSource_OpenDatabase(ds, "queue", CreateOptions::create);
    ASSERT_NE(db, nullptr);
    table = Database::OpenTable(db, "a", 257);
    other = Database::OpenTable(db, "b", 257);
  }
  Instance * db = nullptr;
  Instance * table = nullptr;
  Instance * other = nullptr;
};

// The count goes 1 (the test's) plus 1 (the table's row list) = 2; rebinding moves the row from
// one list to the other, keeping 2, and unbinding drops it to 1 and destroys the driver row.
TEST_F(RowTest, TheTablesRowListHoldsOneReferenceAcrossRebinding) {
  Instance * row = Row::New();
  eInstance_IncRef(row);
  Row::tbl.Set(row, table);
  EXPECT_EQ(row->_refCount, 2);
  EXPECT_EQ(Table::Of(table)->rows.count, 1);
  EXPECT_EQ(liveDriverRows, 1);
  Row::tbl.Set(row, other);
  EXPECT_EQ(row->_refCount, 2);
  EXPECT_EQ(Table::Of(table)->rows.count, 0);
  EXPECT_EQ(Table::Of(other)->rows.count, 1);
  EXPECT_EQ(liveDriverRows, 1);
  Row::tbl.Set(row, nullptr);
  EXPECT_EQ(row->_refCount, 1);
  EXPECT_EQ(liveDriverRows, 0);
  EXPECT_TRUE(Row::nil.Get(row));
  eInstance_DecRef(row);
}

// Releasing the database destroys its tables; each table unbinds its rows, destroying the row held
// only by its list and leaving `kept` unbound with the test's one reference.
TEST_F(RowTest, ATableGoingUnbindsItsRowsAndDestroysThoseHeldByNobodyElse) {
  Instance * kept = Row::New();
  eInstance_IncRef(kept);
  Row::tbl.Set(kept, table);
  Row::tbl.Set(Row::New(), table); /* held by the list alone */
  EXPECT_EQ(liveDriverRows, 2);
  EXPECT_EQ(OutputOf([&] { eInstance_DecRef(db); }), "");
  EXPECT_EQ(liveTables, 0);
  EXPECT_EQ(liveDriverRows, 0);
  EXPECT_EQ(Row::tbl.Get(kept), nullptr);
  EXPECT_EQ(kept->_refCount, 1);
  eInstance_DecRef(kept);
}

// Releasing the data source destroys the chain below it: database, table and the row held only by
// the table's list.
TEST_F(RowTest, DestroyingTheDataSourceClosesDatabasesTablesAndRows) {
  Row::tbl.Set(Row::New(), table);
  eInstance_DecRef(ds);
  ds = nullptr;
  EXPECT_EQ(liveDatabases, 0);
  EXPECT_EQ(liveTables, 0);
  EXPECT_EQ(liveDriverRows, 0);
}

// The count query keeps everything from the first whole word FROM, in any case, and puts "SELECT
// COUNT(*) " in front; "fromage" and "a_from" are not that word, and a query without it has no
// count query.
TEST(CountQuery, TheQueryFromItsWordFromOnFollowsSelectCount) {
  struct Case {
    const char * query;
    const char * count; /* null: no count query */
  } cases[] = {
      {"SELECT ROWID, * FROM ImageEntries WHERE Study = 3", "SELECT COUNT(*) FROM ImageEntries WHERE Study = 3"},
      {"select a from t", "SELECT COUNT(*) from t"},
      {"SELECT fromage FROM t", "SELECT COUNT(*) FROM t"},
      {"SELECT 1", nullptr},
      {"SELECT a_from FROMt", nullptr},
      {"", nullptr},
  };
  for (const Case & c : cases) {
    // A count query comes back as a new string; each result, including null, is handed to
    // eSystem_Delete.
    char * count = CountQueryOf(c.query);
    if (c.count)
      EXPECT_STREQ(count, c.count) << c.query;
    else
      EXPECT_EQ(count, nullptr) << c.query;
    eSystem_Delete(count);
  }
}

TEST_F(RowTest, RowsCountRunsTheCountQueryOrAsksTheTable) {
  Instance * row = Row::New();
  eInstance_IncRef(row);
  Row::tbl.Set(row, table);
  EXPECT_EQ(Row::rowsCount.Get(row), 7u);
  Row::query.Set(row, "select * from a where x = 1");
  calls.clear();
  EXPECT_EQ(Row::rowsCount.Get(row), 42u); /* "0x2A", read with base detection */
  EXPECT_EQ(calls, std::vector<std::string>{"Query SELECT COUNT(*) from a where x = 1"});
  Row::query.Set(row, "PRAGMA x");
  EXPECT_EQ(Row::rowsCount.Get(row), 0u);
  EXPECT_STREQ(Row::query.Get(row), "PRAGMA x");
  // Unbinding first drops the table list's reference before the test's own is released.
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
}

// A row that was never bound to a table fails every operation, answers null for its column, and
// counts zero.
TEST_F(RowTest, AnUnboundRowAnswersFalseNullAndZero) {
  Instance * row = Row::New();
  eInstance_IncRef(row);
  TypedObject value{eSystem_FindClass(app, "int"), nullptr};
  Instance * field = nullptr;
  EXPECT_TRUE(Row::nil.Get(row));
  EXPECT_EQ(Row::sysID.Get(row), 0u);
  EXPECT_EQ(Row::rowsCount.Get(row), 0u);
  EXPECT_FALSE(Row_First(row));
  EXPECT_FALSE(Row_Next(row));
  EXPECT_FALSE(Row_Add(row));
  EXPECT_FALSE(Row_Delete(row));
  EXPECT_FALSE(Row_GetData(row, field, &value));
  EXPECT_FALSE(Row_SetData(row, field, value));
  EXPECT_FALSE(Row_Query(row, "SELECT 1"));
  EXPECT_FALSE(Row_SetQueryParam(row, 1, 1));
  EXPECT_EQ(Row_GetColumn(row, 0), nullptr);
  EXPECT_FALSE(Row_Synch(row, row));
  eInstance_DecRef(row);
}

// Table "b" makes OtherDriverRows, so `a` and `b` have driver rows of different classes.
TEST_F(RowTest, RowsOfDifferentDriversDoNotSynchronise) {
  FakeTable::Of(other)->otherRows = true;
  Instance * a = Row::New();
  Instance * b = Row::New();
  Row::tbl.Set(a, table);
  Row::tbl.Set(b, other);
  EXPECT_FALSE(Row_Synch(a, b));
  EXPECT_FALSE(Row_Synch(a, nullptr));
  EXPECT_TRUE(Row_Synch(a, a)); /* the fake's empty slot answers true */
}

/* The value of the pointer member `name` of `object`, read through the registry's description. */
Instance * MemberPointer(Instance * object, const char * name, Module * module) {
  // Finds the member through the registry, then reads the pointer at the object's address plus the
  // offset of the member's class plus the member's offset; memcpy reads it at any alignment, and
  // an unknown member answers null.
  unsigned offset = 0;
  DataMember * member = eClass_FindDataMemberAndOffset(object->_class, name, &offset, module, nullptr, nullptr);
  if (!member) return nullptr;
  Instance * value = nullptr;
  memcpy(&value, reinterpret_cast<byte *>(object) + member->_class->offset + offset, sizeof value);
  return value;
}

/* The links of the driver's, the database's and the table's lists are the members "prev" and
   "next" of the linked class, pointer-sized, where the C++ links lie: read through the registry
   they walk the lists. */
TEST_F(RowTest, ListLinksAreTheMembersPrevAndNext) {
  // A second database gives the Database list two entries; both rows are bound to the same table,
  // `row` first.
  Instance * secondDb = DataSource_OpenDatabase(ds, "second", CreateOptions::create);
  ASSERT_NE(secondDb, nullptr);
  Instance * row = Row::New();
  Instance * nextRow = Row::New();
  Row::tbl.Set(row, table);
  Row::tbl.Set(nextRow, table);
  // Each entry gives a linked class, where its ListLinks lie in its C++ Data, and two instances
  // added in that order, the first expected at the head.
  const struct {
    Class * linked;
    size_t links;
    Instance * first;
    Instance * second;
  } lists[] = {
      {Database::_class, offsetof(Database::Data, links), db, secondDb},
      {Table::_class, offsetof(Table::Data, links), table, other},
      {Row::_class, offsetof(Row::Data, links), row, nextRow},
  };
  for (const auto & list : lists) {
    const struct {
      const char * name;
      size_t offset;
    } links[] = {{"prev", list.links + offsetof(ListLinks, prev)}, {"next", list.links + offsetof(ListLinks, next)}};
    for (const auto & link : links) {
      unsigned offset = 0;
      DataMember * member = eClass_FindDataMemberAndOffset(list.linked, link.name, &offset, app, nullptr, nullptr);
      ASSERT_NE(member, nullptr) << list.linked->name << "::" << link.name;
      EXPECT_EQ(offset, link.offset) << list.linked->name << "::" << link.name;
      // The registered size of each link is that of a pointer, and its type is the linked class
      // itself, so a link reads as a pointer to the neighbouring instance.
      EXPECT_EQ(member->memberOffset, (int)sizeof(void *)) << list.linked->name << "::" << link.name;
      EXPECT_STREQ(member->dataTypeString, list.linked->fullName) << list.linked->name << "::" << link.name;
    }
    // Lists keep the order of adding: the first's next is the second, the second's prev is the
    // first, and the head has no prev.
    EXPECT_EQ(MemberPointer(list.first, "next", app), list.second) << list.linked->name;
    EXPECT_EQ(MemberPointer(list.second, "prev", app), list.first) << list.linked->name;
    EXPECT_EQ(MemberPointer(list.first, "prev", app), nullptr) << list.linked->name;
  }
}

/* The owners' lists are InstanceLists and are registered as such: each member's registered size
   is its C++ field's, and its type names the list's own record. */
TEST_F(RowTest, OwnerListsAreRegisteredAsTheInstanceListsTheyAre) {
  // Each owner class with the name and C++ offset of the list it keeps: a driver's databases, a
  // database's tables, a table's rows.
  const struct {
    Class * owner;
    const char * name;
    size_t offset;
  } lists[] = {
      {DataSourceDriver::_class, "databases", offsetof(DataSourceDriver::Data, databases)},
      {Database::_class, "tables", offsetof(Database::Data, tables)},
      {Table::_class, "rows", offsetof(Table::Data, rows)},
  };
  for (const auto & list : lists) {
    unsigned offset = 0;
    DataMember * member = eClass_FindDataMemberAndOffset(list.owner, list.name, &offset, app, nullptr, nullptr);
    ASSERT_NE(member, nullptr) << list.name;
    EXPECT_EQ(offset, list.offset) << list.name;
    // The member's registered size, its type's name and that type's structSize all match the C++
    // InstanceList.
    EXPECT_EQ(member->memberOffset, (int)sizeof(InstanceList)) << list.name;
    EXPECT_STREQ(member->dataTypeString, "zda::InstanceList") << list.name;
    Class * type = eSystem_FindClass(app, member->dataTypeString);
    ASSERT_NE(type, nullptr) << list.name;
    EXPECT_EQ(type->structSize, (int)sizeof(InstanceList)) << list.name;
  }
}

}  // namespace
