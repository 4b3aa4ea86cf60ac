/* The data-access objects: data sources, drivers, databases, tables, fields and rows.
 *
 * A DataSource picks a driver class by its `name` class property and connects it to a locator;
 * the driver opens Databases, a database opens Tables, and Rows read and write a table's records
 * through a DriverRow the table makes. Driver, Database, Table, Field and DriverRow are abstract:
 * each engine derives its own classes and overrides their virtual methods (an empty slot answers
 * true, or a zero value). Ownership runs down the chain: a driver owns its databases, a database
 * its tables, a table's row list holds one reference to each Row bound to it, and destroying the
 * data source closes everything opened through it.
 *
 * Values cross the interface as a TypedObject: the class and the value as the registry passes it
 * (instances and texts by their pointer, other classes by the value's address). An out-value is
 * the class and the address where the value is stored.
 */
#pragma once

#include "object/form/runtime.h"

namespace zda {

/* typed_object: a value of any registered type. */
struct TypedObject {
  Class * type;
  void * data;
};

enum class OpenType { queryRows, tableRows, viewRows, processesList, databasesList, tablesList, fieldsList };
enum class CreateOptions { no, create, readOnly };
enum class AccessOptions { integral, random };
enum class SeekOptions { none, reset, first, last, firstEqual, lastEqual };
enum class MoveOptions { nil, first, last, next, previous, middle, here };
enum class MatchOptions { nil };
enum class ObjectType { table, view };
enum class State { none, driver, connected, opened, closed, errorDriver };
enum class IndexOrder { ascending, descending };

/* zda::OpenOptions, the argument of Database::OpenTable: type (8 bits), create (2), access (2). */
using OpenOptions = uint32;
struct OpenOptionsClass : RuntimeClass<OpenOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::OpenOptions", "uint32", bitClass, publicAccess};
  static constexpr BitField bits[] = {
      {"type", "zda::OpenType", 8, 0}, {"create", "zda::CreateOptions", 2, 8}, {"access", "zda::AccessOptions", 2, 10}};
  static constexpr const BitField & type = bits[0];
  static constexpr const BitField & create = bits[1];
  static constexpr const BitField & access = bits[2];
};
constexpr OpenOptions MakeOpenOptions(OpenType type, CreateOptions create = CreateOptions::no,
                                      AccessOptions access = AccessOptions::integral) {
  return (OpenOptions)type | (OpenOptions)create << 8 | (OpenOptions)access << 10;
}
inline OpenType OpenTypeOf(OpenOptions o) { return (OpenType)(o & 0xFF); }
inline CreateOptions CreateOf(OpenOptions o) { return (CreateOptions)((o >> 8) & 3); }

/* The two links every object of an owner's list carries first in its data. */
struct ListLinks {
  Instance * prev;
  Instance * next;
};
/* A list of instances through ListLinks found at `links` inside each. */
struct InstanceList {
  Instance * first;
  Instance * last;
  int count;
};
/* The list's record as registered: the owners' lists are members of this type. */
struct InstanceListClass : RuntimeClass<InstanceListClass> {
  static constexpr ClassDeclaration declaration{"zda::InstanceList", "", structClass, publicAccess};
  using Data = InstanceList;
  static void Describe(ClassBuilder<InstanceListClass> & c) {
    c.Member("first", "zovra::com::Instance", &Data::first);
    c.Member("last", "zovra::com::Instance", &Data::last);
    c.Member("count", "int", &Data::count);
  }
};
void InstanceList_Add(InstanceList & list, Instance * item, ListLinks * links(Instance *));
void InstanceList_Remove(InstanceList & list, Instance * item, ListLinks * links(Instance *));

/* ---- Driver ---- */

struct DataSourceDriver : RuntimeClass<DataSourceDriver> {
  static constexpr ClassDeclaration declaration{"zda::DataSourceDriver", "", normalClass, publicAccess};
  struct Data {
    InstanceList databases; /* owned */
  };
  /* One value per driver class; the texts are the class's, never copied. */
  struct ClassData {
    const char * name;
    const char * databaseFileExtension;
    const char * tableFileExtension;
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};
  static inline ClassPropertyRef<const char *> databaseFileExtension{"databaseFileExtension", "char *"};
  static inline ClassPropertyRef<const char *> tableFileExtension{"tableFileExtension", "char *"};
  static inline VirtualMethod<char *(Instance *, Instance *)> BuildLocator{"BuildLocator",
                                                                           "String BuildLocator(zda::DataSource ds)"};
  static inline VirtualMethod<uint(Instance *)> GetDatabasesCount{"GetDatabasesCount", "uint GetDatabasesCount()"};
  static inline VirtualMethod<bool(Instance *, const char *)> Connect{"Connect", "bool Connect(const String locator)"};
  static inline VirtualMethod<void(Instance *)> Status{"Status", "void Status()"};
  static inline VirtualMethod<bool(Instance *, const char *, const char *)> RenameDatabase{
      "RenameDatabase", "bool RenameDatabase(const String name, const String rename)"};
  static inline VirtualMethod<bool(Instance *, const char *)> DeleteDatabase{"DeleteDatabase",
                                                                             "bool DeleteDatabase(const String name)"};
  static inline VirtualMethod<Instance *(Instance *, const char *, CreateOptions, Instance *)> OpenDatabase{
      "OpenDatabase", "zda::Database OpenDatabase(const String name, zda::CreateOptions create, zda::DataSource ds)"};
  static inline VirtualMethod<Instance *(Instance *)> GetDatabases{"GetDatabases", "Array<String> GetDatabases()"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DataSourceDriver> & c);
};

/* A driver class's class property by name; null when unset. */
const char * DriverName(Class * driverClass);

/* ---- Data source ---- */

struct DataSource : RuntimeClass<DataSource> {
  static constexpr ClassDeclaration declaration{"zda::DataSource", "", normalClass, publicAccess};
  struct Data {
    Instance * driver; /* owned */
    char * host;
    char * port;
    char * user;
    char * pass;
    char * locator;
  };
  static inline PropertyRef<const char *> driver{"driver", "String"};
  static inline PropertyRef<const char *> host{"host", "String"};
  static inline PropertyRef<const char *> port{"port", "String"};
  static inline PropertyRef<const char *> user{"user", "String"};
  static inline PropertyRef<const char *> pass{"pass", "String"};
  static inline PropertyRef<const char *> locator{"locator", "String"};
  static inline PropertyRef<uint> databasesCount{"databasesCount", "uint"};
  static inline PropertyRef<Instance *> databases{"databases", "Array<String>"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DataSource> & c);
};

bool DataSource_Connect(Instance * self);
Instance * DataSource_OpenDatabase(Instance * self, const char * name, CreateOptions create);
bool DataSource_RenameDatabase(Instance * self, const char * name, const char * rename);
bool DataSource_DeleteDatabase(Instance * self, const char * name);
void DataSource_Status(Instance * self);

/* ---- Database ---- */

struct Database : RuntimeClass<Database> {
  static constexpr ClassDeclaration declaration{"zda::Database", "", normalClass, publicAccess};
  struct Data {
    ListLinks links;     /* in the driver's list */
    Instance * driver;   /* back pointer */
    InstanceList tables; /* owned */
  };
  static inline VirtualMethod<char *(Instance *)> GetName{"GetName", "String GetName()"};
  static inline VirtualMethod<Instance *(Instance *)> GetTables{"GetTables", "Array<String> GetTables()"};
  static inline VirtualMethod<uint(Instance *, ObjectType)> ObjectsCount{"ObjectsCount",
                                                                         "uint ObjectsCount(zda::ObjectType type)"};
  static inline VirtualMethod<bool(Instance *, ObjectType, const char *, const char *)> RenameObject{
      "RenameObject", "bool RenameObject(zda::ObjectType type, const String name, const String rename)"};
  static inline VirtualMethod<bool(Instance *, ObjectType, const char *)> DeleteObject{
      "DeleteObject", "bool DeleteObject(zda::ObjectType type, const String name)"};
  static inline VirtualMethod<Instance *(Instance *, const char *, OpenOptions)> OpenTable{
      "OpenTable", "zda::Table OpenTable(const String name, zda::OpenOptions open)"};
  static inline VirtualMethod<bool(Instance *)> Begin{"Begin", "bool Begin()"};
  static inline VirtualMethod<bool(Instance *)> Commit{"Commit", "bool Commit()"};
  static inline VirtualMethod<bool(Instance *, const char *, Instance *)> CreateCustomFunction{
      "CreateCustomFunction", "bool CreateCustomFunction(char * name, zda::SQLCustomFunction customFunction)"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Database> & c);
};

/* Appends the table to the database's list (which owns it) and points it at the database. */
void Database_LinkTable(Instance * self, Instance * table);

/* ---- Fields and tables ---- */

/* One key of an index. The members are references or the order, each one pointer-sized word. */
struct FieldIndex {
  Instance * field;
  IndexOrder order;
  Instance * memberField;
  Instance * memberTable;
  Instance * memberIdField;
};
struct FieldIndexClass : RuntimeClass<FieldIndexClass> {
  static constexpr ClassDeclaration declaration{"zda::FieldIndex", "", structClass, publicAccess};
  using Data = FieldIndex;
  static void Describe(ClassBuilder<FieldIndexClass> & c);
};

/* One condition of a search over several fields: the field must equal the value (a pointer for
   instances, structures, noHead values and texts; the value itself otherwise). */
struct FieldFindData {
  Instance * field;
  zovra::com::DataValue value;
};
struct FieldFindDataClass : RuntimeClass<FieldFindDataClass> {
  static constexpr ClassDeclaration declaration{"zda::FieldFindData", "", structClass, publicAccess};
  using Data = FieldFindData;
  static void Describe(ClassBuilder<FieldFindDataClass> & c);
};

struct Field : RuntimeClass<Field> {
  static constexpr ClassDeclaration declaration{"zda::Field", "", normalClass, publicAccess};
  static inline VirtualMethod<const char *(Instance *)> GetName{"GetName", "String GetName()"};
  static inline VirtualMethod<Class *(Instance *)> GetType{"GetType", "zovra::com::Class GetType()"};
  static inline VirtualMethod<int(Instance *)> GetLength{"GetLength", "int GetLength()"};
  static inline VirtualMethod<Instance *(Instance *)> GetPrev{"GetPrev", "zda::Field GetPrev()"};
  static inline VirtualMethod<Instance *(Instance *)> GetNext{"GetNext", "zda::Field GetNext()"};
  static inline VirtualMethod<Instance *(Instance *)> GetTable{"GetTable", "zda::Table GetTable()"};
  static inline PropertyRef<const char *> name{"name", "String"};
  static inline PropertyRef<Class *> type{"type", "zovra::com::Class"};
  static inline PropertyRef<int> length{"length", "int"};
  static inline PropertyRef<Instance *> prev{"prev", "zda::Field"};
  static inline PropertyRef<Instance *> next{"next", "zda::Field"};
  static inline PropertyRef<Instance *> table{"table", "zda::Table"};
  static void Describe(ClassBuilder<Field> & c);
};

bool Field_GetData(Instance * self, Instance * row, TypedObject * data);
bool Field_SetData(Instance * self, Instance * row, TypedObject * data);

struct Table : RuntimeClass<Table> {
  static constexpr ClassDeclaration declaration{"zda::Table", "", normalClass, publicAccess};
  struct Data {
    ListLinks links;      /* in the database's list */
    Instance * db;        /* back pointer */
    InstanceList rows;    /* Rows bound to the table; the list holds one reference to each */
    Instance * lookupRow; /* shared row for ids' text forms, made on demand, under the library mutex */
  };
  static inline VirtualMethod<const char *(Instance *)> GetName{"GetName", "String GetName()"};
  static inline VirtualMethod<Instance *(Instance *)> GetFirstField{"GetFirstField", "zda::Field GetFirstField()"};
  static inline VirtualMethod<Instance *(Instance *)> GetPrimaryKey{"GetPrimaryKey", "zda::Field GetPrimaryKey()"};
  static inline VirtualMethod<uint(Instance *)> GetFieldsCount{"GetFieldsCount", "uint GetFieldsCount()"};
  static inline VirtualMethod<uint(Instance *)> GetRowsCount{"GetRowsCount", "uint GetRowsCount()"};
  static inline VirtualMethod<Instance *(Instance *)> CreateRow{"CreateRow", "zda::DriverRow CreateRow()"};
  static inline VirtualMethod<Instance *(Instance *, const char *, Class *, int)> AddField{
      "AddField", "zda::Field AddField(const String name, zovra::com::Class type, int length)"};
  static inline VirtualMethod<Instance *(Instance *, const char *)> FindField{
      "FindField", "zda::Field FindField(const String name)"};
  static inline VirtualMethod<bool(Instance *, int, FieldIndex *, bool)> GenerateIndex{
      "GenerateIndex", "bool GenerateIndex(int count, zda::FieldIndex * fieldIndexes, bool init)"};
  static inline VirtualMethod<Instance *(Instance *)> GetFields{"GetFields", "Container<zda::Field> GetFields()"};
  static inline PropertyRef<const char *> name{"name", "String"};
  static inline PropertyRef<Instance *> firstField{"firstField", "zda::Field"};
  static inline PropertyRef<Instance *> primaryKey{"primaryKey", "zda::Field"};
  static inline PropertyRef<uint> fieldsCount{"fieldsCount", "uint"};
  static inline PropertyRef<uint> rowsCount{"rowsCount", "uint"};
  static inline PropertyRef<Instance *> fields{"fields", "Container<zda::Field>"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Table> & c);
};

bool Table_Index(Instance * self, int count, FieldIndex * fieldIndexes);

/* ---- Rows ---- */

struct DriverRow : RuntimeClass<DriverRow> {
  static constexpr ClassDeclaration declaration{"zda::DriverRow", "", normalClass, publicAccess};
  static inline VirtualMethod<bool(Instance *)> Nil{"Nil", "bool Nil()"};
  static inline VirtualMethod<bool(Instance *, MoveOptions)> Select{"Select", "bool Select(zda::MoveOptions move)"};
  static inline VirtualMethod<bool(Instance *, Instance *, MoveOptions, MatchOptions, TypedObject)> Find{
      "Find", "bool Find(zda::Field fld, zda::MoveOptions move, zda::MatchOptions match, typed_object data)"};
  static inline VirtualMethod<bool(Instance *, FieldFindData *, MoveOptions, int)> FindMultiple{
      "FindMultiple", "bool FindMultiple(zda::FieldFindData * findData, zda::MoveOptions move, int numFields)"};
  static inline VirtualMethod<bool(Instance *, Instance *)> Synch{"Synch", "bool Synch(zda::DriverRow to)"};
  static inline VirtualMethod<bool(Instance *, uint64)> Add{"Add", "bool Add(uint64 id)"};
  static inline VirtualMethod<bool(Instance *)> Delete{"Delete", "bool Delete()"};
  static inline VirtualMethod<bool(Instance *, Instance *, TypedObject *)> GetData{
      "GetData", "bool GetData(zda::Field fld, typed_object * data)"};
  static inline VirtualMethod<bool(Instance *, Instance *, TypedObject)> SetData{
      "SetData", "bool SetData(zda::Field fld, typed_object data)"};
  static inline VirtualMethod<uint(Instance *)> GetSysID{"GetSysID", "uint GetSysID()"};
  static inline VirtualMethod<bool(Instance *, uint)> GoToSysID{"GoToSysID", "bool GoToSysID(unsigned int id)"};
  static inline VirtualMethod<bool(Instance *, const char *)> Query{"Query", "bool Query(char * queryString)"};
  static inline VirtualMethod<bool(Instance *, int, int)> SetQueryParam{"SetQueryParam",
                                                                        "bool SetQueryParam(int paramID, int value)"};
  static inline VirtualMethod<bool(Instance *, int, int64)> SetQueryParam64{
      "SetQueryParam64", "bool SetQueryParam64(int paramID, long long value)"};
  static inline VirtualMethod<bool(Instance *, int, const char *)> SetQueryParamText{
      "SetQueryParamText", "bool SetQueryParamText(int paramID, char * value)"};
  static inline VirtualMethod<bool(Instance *, int, void *, Class *)> SetQueryParamObject{
      "SetQueryParamObject", "bool SetQueryParamObject(int paramID, void * data, zovra::com::Class type)"};
  static inline VirtualMethod<const char *(Instance *, int)> GetColumn{"GetColumn", "char * GetColumn(int paramID)"};
  static inline VirtualMethod<bool(Instance *, int, Instance *, TypedObject)> BindQueryData{
      "BindQueryData", "bool BindQueryData(int paramID, zda::Field fld, typed_object value)"};
  static void Describe(ClassBuilder<DriverRow> & c);
};

struct Row : RuntimeClass<Row> {
  static constexpr ClassDeclaration declaration{"zda::Row", "", normalClass, publicAccess};
  struct Data {
    Instance * driverRow; /* owned */
    ListLinks links;      /* in the bound table's list */
    Instance * tbl;       /* the bound table, not a reference */
    char * query;         /* the text last set through `query` */
    bool listed;          /* in a table's list (which holds a reference) */
  };
  static inline PropertyRef<Instance *> tbl{"tbl", "zda::Table"};
  static inline PropertyRef<bool> nil{"nil", "bool"};
  static inline PropertyRef<const char *> query{"query", "char *"};
  static inline PropertyRef<uint> rowsCount{"rowsCount", "uint"};
  static inline PropertyRef<uint> sysID{"sysID", "uint"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Row> & c);
};

bool Row_Select(Instance * self, MoveOptions move);
bool Row_First(Instance * self);
bool Row_Last(Instance * self);
bool Row_Next(Instance * self);
bool Row_Previous(Instance * self);
bool Row_Find(Instance * self, Instance * field, MoveOptions move, MatchOptions match, TypedObject data);
bool Row_FindMultiple(Instance * self, FieldFindData * findData, MoveOptions move, int numFields);
bool Row_Synch(Instance * self, Instance * to);
bool Row_Add(Instance * self);
bool Row_AddID(Instance * self, uint64 id);
bool Row_Delete(Instance * self);
bool Row_GetData(Instance * self, Instance * field, TypedObject * data);
bool Row_SetData(Instance * self, Instance * field, TypedObject data);
bool Row_Query(Instance * self, const char * query);
bool Row_SetQueryParam(Instance * self, int paramID, int value);
bool Row_SetQueryParam64(Instance * self, int paramID, int64 value);
bool Row_SetQueryParamText(Instance * self, int paramID, const char * value);
bool Row_SetQueryParamObject(Instance * self, int paramID, void * value, Class * type);
bool Row_BindQueryData(Instance * self, int paramID, Instance * field, TypedObject value);
const char * Row_GetColumn(Instance * self, int paramID);

/* "SELECT COUNT(*) " and the query from its whole word FROM on (case kept), as a new text; null
   when the query has no such word. */
char * CountQueryOf(const char * query);

/* ---- Custom SQL functions ---- */

/* The base of objects exposing their method `function` to SQL. `args` holds classes and
   `argTypes` libffi type descriptors; neither owns what it holds. */
struct SQLCustomFunction : RuntimeClass<SQLCustomFunction> {
  static constexpr ClassDeclaration declaration{"zda::SQLCustomFunction", "", normalClass, publicAccess};
  struct CallInterface; /* ffi_cif, kept opaque here */
  struct Data {
    zovra::com::Method * method;
    Class * returnType;
    Instance * args;         /* Array<zovra::com::Class> */
    void * rType;            /* ffi_type * */
    Instance * argTypes;     /* Array<String> holding ffi_type * values */
    alignas(8) byte cif[64]; /* ffi_cif */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SQLCustomFunction> & c);
};

/* Registers the core classes: the enumerations, OpenOptions, the driver, data source, database,
   field index, table, field, row, driver row, custom function and find data. */
bool RegisterDataAccessModule(Module * module);

}  // namespace zda
