/* DataSource, the driver base and the database base: choosing a driver by name, connecting,
 * opening databases, and the ownership chain that closes everything a data source opened.
 *
 * A driver is found among the classes derived from DataSourceDriver, depth first in the order
 * they were derived, by its `name` class property. A name never loads a module: every driver is
 * registered by the program's own modules at start-up.
 */
#include <cstring>

#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "data/texts.h"
#include "object/containers/oldList.h"

namespace zda {

/* A read-only property answered by the virtual method of the same name. */
template <typename Result, auto & Method>
Result FromVirtual(Instance * self) {
  // Calls the virtual method on the instance, so a property bound through this template answers
  // whatever the engine's derived class put in that slot.
  return Method(self);
}

using zovra::sys::CopyString;

// The generic list functions take these accessors to find each member's links inside its own data:
// a database's links are in Database data, a table's in Table data.
static ListLinks * DatabaseLinks(Instance * db) { return &Database::Of(db)->links; }
static ListLinks * TableLinks(Instance * table) { return &Table::Of(table)->links; }

/* ---- Driver ---- */

static void SetDriverName(Class * cls, int64 value) {
  // The class property arrives as an int64; the text pointer is stored as given, not copied, so
  // the text has to live as long as the class does.
  DataSourceDriver::ClassDataOf(cls)->name = (const char *)(uintptr)value;
}
static int64 GetDriverName(Class * cls) { return (int64)(uintptr)DataSourceDriver::ClassDataOf(cls)->name; }
static void SetDatabaseExtension(Class * cls, int64 value) {
  DataSourceDriver::ClassDataOf(cls)->databaseFileExtension = (const char *)(uintptr)value;
}
static int64 GetDatabaseExtension(Class * cls) {
  return (int64)(uintptr)DataSourceDriver::ClassDataOf(cls)->databaseFileExtension;
}
static void SetTableExtension(Class * cls, int64 value) {
  DataSourceDriver::ClassDataOf(cls)->tableFileExtension = (const char *)(uintptr)value;
}
static int64 GetTableExtension(Class * cls) {
  return (int64)(uintptr)DataSourceDriver::ClassDataOf(cls)->tableFileExtension;
}

const char * DriverName(Class * driverClass) { return driverClass ? DataSourceDriver::name.Get(driverClass) : nullptr; }

// The list's `first` is read again on each pass, because the removal moves it on. Each database's
// back pointer is cleared before its reference is dropped, so Database::Destruct, if the drop runs
// it, skips removing itself from this list a second time.
void DataSourceDriver::Destruct(Instance * self) {
  InstanceList & dbs = Of(self)->databases;
  while (Instance * db = dbs.first) {
    InstanceList_Remove(dbs, db, DatabaseLinks);
    Database::Of(db)->driver = nullptr;
    eInstance_DecRef(db);
  }
}

// The base body makes the `databases` property answer null for an engine that does not override
// GetDatabases; the other virtual methods are registered without a base body.
static Instance * BaseGetDatabases(Instance *) { return nullptr; }

void DataSourceDriver::Describe(ClassBuilder<DataSourceDriver> & c) {
  c.Member("databases", "zda::InstanceList", &Data::databases);
  c.Virtual(BuildLocator);
  c.Virtual(GetDatabasesCount);
  c.Virtual(Connect);
  c.Virtual(Status);
  c.Virtual(RenameDatabase);
  c.Virtual(DeleteDatabase);
  c.Virtual(OpenDatabase);
  c.Virtual(GetDatabases, BaseGetDatabases);
  c.ClassDataProperty(name, SetDriverName, GetDriverName);
  c.ClassDataProperty(databaseFileExtension, SetDatabaseExtension, GetDatabaseExtension);
  c.ClassDataProperty(tableFileExtension, SetTableExtension, GetTableExtension);
}

/* ---- Data source ---- */

/* The driver class named `name` among `base`'s derivatives, depth first. */
static Class * FindDriverClass(Class * base, const char * name) {
  // Each link of `derivatives` holds a derived class in its data. A class's own name is checked
  // before its derivatives are searched, so the first class found in derivation order wins when
  // two share a name.
  for (zovra::sys::OldLink * link = static_cast<zovra::sys::OldLink *>(base->derivatives.first); link;
       link = static_cast<zovra::sys::OldLink *>(link->next)) {
    Class * derived = static_cast<Class *>(link->data);
    const char * driverName = DriverName(derived);
    // A class whose name is unset gives null and is skipped, but its own derivatives are still
    // searched.
    if (driverName && !strcmp(driverName, name)) return derived;
    if (Class * found = FindDriverClass(derived, name)) return found;
  }
  return nullptr;
}

static void DataSource_SetDriver(Instance * self, const char * name) {
  DataSource::Data * d = DataSource::Of(self);
  // The old driver is released before the new name is looked up, so an empty or unknown name
  // leaves the data source without a driver.
  eInstance_DecRef(d->driver);
  d->driver = nullptr;
  if (name && name[0]) {
    Class * driverClass = FindDriverClass(DataSourceDriver::_class, name);
    if (driverClass) {
      d->driver = eInstance_New(driverClass);
      // This is the data source's reference; it is dropped by the next set of the driver or by
      // DataSource::Destruct.
      eInstance_IncRef(d->driver);
    } else
      PrintDataText("ZDA: Unable to find a driver named %s\n", name);
  }
}

static const char * DataSource_GetDriver(Instance * self) {
  Instance * driver = DataSource::Of(self)->driver;
  // The answer is the driver class's own name text, not the text the caller passed; the two are
  // equal because the class was found by comparing them.
  return driver ? DriverName(driver->_class) : nullptr;
}

/* Replaces one of the owned texts by a copy of `value`. */
static void StoreCopy(char *& field, const char * value) {
  // Without this check, setting a property to its current text would free that text before it is
  // copied.
  if (field == value) return;
  eSystem_Delete(field);
  field = CopyString(value);
}

static void DataSource_SetHost(Instance * self, const char * value) { StoreCopy(DataSource::Of(self)->host, value); }
static const char * DataSource_GetHost(Instance * self) { return DataSource::Of(self)->host; }
static void DataSource_SetPort(Instance * self, const char * value) { StoreCopy(DataSource::Of(self)->port, value); }
static const char * DataSource_GetPort(Instance * self) { return DataSource::Of(self)->port; }
static void DataSource_SetUser(Instance * self, const char * value) { StoreCopy(DataSource::Of(self)->user, value); }
static const char * DataSource_GetUser(Instance * self) { return DataSource::Of(self)->user; }
static void DataSource_SetPass(Instance * self, const char * value) { StoreCopy(DataSource::Of(self)->pass, value); }
static const char * DataSource_GetPass(Instance * self) { return DataSource::Of(self)->pass; }

/* A locator replaces the parts it is built from. */
static void DataSource_SetLocator(Instance * self, const char * value) {
  // Setting a locator clears host, port, user and pass. Parts set afterwards do not clear the
  // locator, and Connect keeps using it.
  DataSource::Data * d = DataSource::Of(self);
  for (char ** part : {&d->host, &d->port, &d->user, &d->pass}) {
    eSystem_Delete(*part);
    *part = nullptr;
  }
  StoreCopy(d->locator, value);
}
static const char * DataSource_GetLocator(Instance * self) { return DataSource::Of(self)->locator; }

static uint DataSource_GetDatabasesCount(Instance * self) {
  Instance * driver = DataSource::Of(self)->driver;
  return driver ? DataSourceDriver::GetDatabasesCount(driver) : 0;
}
static Instance * DataSource_GetDatabases(Instance * self) {
  Instance * driver = DataSource::Of(self)->driver;
  return driver ? DataSourceDriver::GetDatabases(driver) : nullptr;
}

bool DataSource_Connect(Instance * self) {
  DataSource::Data * d = DataSource::Of(self);
  if (!d->driver) return false;
  // A locator is built only when none is set and at least one part is. For example, with host "db"
  // set and no locator, BuildLocator's text is stored in `locator`, and later Connect calls reuse
  // it even if the parts change. With nothing set, Connect receives null.
  if (!d->locator && (d->host || d->port || d->user || d->pass))
    d->locator = DataSourceDriver::BuildLocator(d->driver, self);
  return DataSourceDriver::Connect(d->driver, d->locator);
}

Instance * DataSource_OpenDatabase(Instance * self, const char * name, CreateOptions create) {
  Instance * driver = DataSource::Of(self)->driver;
  if (!driver) return nullptr;
  // The new database goes into the driver's list, which owns it. Its back pointer lets
  // Database::Destruct unlink it again.
  Instance * db = DataSourceDriver::OpenDatabase(driver, name, create, self);
  if (db) {
    InstanceList_Add(DataSourceDriver::Of(driver)->databases, db, DatabaseLinks);
    Database::Of(db)->driver = driver;
  }
  return db;
}

bool DataSource_RenameDatabase(Instance * self, const char * name, const char * rename) {
  Instance * driver = DataSource::Of(self)->driver;
  // Without a driver, the answer is false and nothing is called; the same holds for
  // DeleteDatabase.
  return driver && DataSourceDriver::RenameDatabase(driver, name, rename);
}

bool DataSource_DeleteDatabase(Instance * self, const char * name) {
  Instance * driver = DataSource::Of(self)->driver;
  return driver && DataSourceDriver::DeleteDatabase(driver, name);
}

void DataSource_Status(Instance * self) {
  if (Instance * driver = DataSource::Of(self)->driver) DataSourceDriver::Status(driver);
}

void DataSource::Destruct(Instance * self) {
  Data * d = Of(self);
  eSystem_Delete(d->locator);
  // Dropping the driver's reference can run the driver's Destruct, which releases every database
  // it opened and, through them, their tables.
  eInstance_DecRef(d->driver);
  for (char * part : {d->host, d->port, d->user, d->pass}) eSystem_Delete(part);
}

void DataSource::Describe(ClassBuilder<DataSource> & c) {
  c.Member("driver", "zda::DataSourceDriver", &Data::driver);
  c.Member("host", "String", &Data::host);
  c.Member("port", "String", &Data::port);
  c.Member("user", "String", &Data::user);
  c.Member("pass", "String", &Data::pass);
  c.Member("locator", "String", &Data::locator);
  // The data members above describe the Data layout; these properties bind the setters and
  // getters. databasesCount and databases have no setter, so they are read-only.
  c.Property<DataSource_SetDriver, DataSource_GetDriver>(driver);
  c.Property<DataSource_SetHost, DataSource_GetHost>(host);
  c.Property<DataSource_SetPort, DataSource_GetPort>(port);
  c.Property<DataSource_SetUser, DataSource_GetUser>(user);
  c.Property<DataSource_SetPass, DataSource_GetPass>(pass);
  c.Property<DataSource_SetLocator, DataSource_GetLocator>(locator);
  c.Property<nullptr, DataSource_GetDatabasesCount>(databasesCount);
  c.Property<nullptr, DataSource_GetDatabases>(databases);
  c.Method("bool Connect()", DataSource_Connect);
  c.Method("zda::Database OpenDatabase(const String name, zda::CreateOptions create)", DataSource_OpenDatabase);
  c.Method("bool RenameDatabase(const String name, const String rename)", DataSource_RenameDatabase);
  c.Method("bool DeleteDatabase(const String name)", DataSource_DeleteDatabase);
  c.Method("void Status()", DataSource_Status);
}

/* ---- Database ---- */

void Database_LinkTable(Instance * self, Instance * table) {
  // The database's list takes over the caller's reference to the table; Database::Destruct drops
  // it.
  InstanceList_Add(Database::Of(self)->tables, table, TableLinks);
  Table::Of(table)->db = self;
}

// Both counts ask ObjectsCount with a different ObjectType; an engine that leaves it empty answers
// zero.
static uint Database_GetTablesCount(Instance * self) { return Database::ObjectsCount(self, ObjectType::table); }
static uint Database_GetViewsCount(Instance * self) { return Database::ObjectsCount(self, ObjectType::view); }

void Database::Destruct(Instance * self) {
  Data * d = Of(self);
  // The driver's Destruct clears this pointer before it drops its reference, so this removal
  // happens only when the database is released while still in the driver's list.
  if (d->driver) InstanceList_Remove(DataSourceDriver::Of(d->driver)->databases, self, DatabaseLinks);
  d->driver = nullptr;
  // The tables are released the way the driver releases databases: each back pointer is cleared
  // before the reference is dropped.
  while (Instance * table = d->tables.first) {
    InstanceList_Remove(d->tables, table, TableLinks);
    Table::Of(table)->db = nullptr;
    eInstance_DecRef(table);
  }
}

void Database::Describe(ClassBuilder<Database> & c) {
  c.Member("prev", "zda::Database", &Data::links, &ListLinks::prev);
  c.Member("next", "zda::Database", &Data::links, &ListLinks::next);
  c.Member("driver", "zda::DataSourceDriver", &Data::driver);
  c.Member("tables", "zda::InstanceList", &Data::tables);
  c.Virtual(GetName);
  c.Virtual(GetTables);
  c.Virtual(ObjectsCount);
  c.Virtual(RenameObject);
  c.Virtual(DeleteObject);
  c.Virtual(OpenTable);
  c.Virtual(Begin);
  c.Virtual(Commit);
  c.Virtual(CreateCustomFunction);
  c.Method("void LinkTable(zda::Table tbl)", Database_LinkTable);
  // These properties are local to Database. name and tables are answered by the GetName and
  // GetTables overrides through FromVirtual.
  static PropertyRef<const char *> name{"name", "String"};
  static PropertyRef<uint> tablesCount{"tablesCount", "uint"};
  static PropertyRef<uint> viewsCount{"viewsCount", "uint"};
  static PropertyRef<Instance *> tables{"tables", "Array<String>"};
  c.Property<nullptr, FromVirtual<const char *, GetName>>(name);
  c.Property<nullptr, Database_GetTablesCount>(tablesCount);
  c.Property<nullptr, Database_GetViewsCount>(viewsCount);
  c.Property<nullptr, FromVirtual<Instance *, GetTables>>(tables);
}

}  // namespace zda
