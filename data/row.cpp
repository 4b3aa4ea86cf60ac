/* Row: the cursor programs use. It binds to a table, owns the driver row the table makes, and
 * forwards every operation to it; an unbound Row answers false, null or 0.
 *
 * A table's row list holds one reference to each Row bound to it, so a Row made and bound by a
 * caller that then lets go lives until it is unbound or its table goes.
 */
#include <cstdlib>
#include <cstring>

#include "data/dataAccess.h"
#include "object/text/stringUtilities.h"

namespace zda {

// The links live inside the Row's own data, so a Row joins its table's rows list with no separate
// node.
static ListLinks * RowLinks(Instance * row) { return &Row::Of(row)->links; }

// A null self answers null, so every forwarder below reports false, null or 0 for a null or
// unbound row alike.
static Instance * DriverOf(Instance * self) { return self ? Row::Of(self)->driverRow : nullptr; }

/* Unbinding lets go of the reference the table held: the row may go with it, after the form has
   told the watchers. */
static void Row_SetTbl(Instance * self, Instance * table) {
  Row::Data * d = Row::Of(self);
  // The old driver row goes even on a rebind, so the cursor's position is lost and the new table's
  // row starts fresh.
  eInstance_DecRef(d->driverRow);
  d->driverRow = nullptr;
  if (table) {
    d->driverRow = Table::CreateRow(table);
    if (d->driverRow) eInstance_IncRef(d->driverRow);
    // Already listed: the list's reference moves to the new table's list; otherwise the row takes
    // that reference now.
    if (d->listed)
      InstanceList_Remove(Table::Of(d->tbl)->rows, self, RowLinks);
    else
      eInstance_IncRef(self);
    d->tbl = table;
    d->listed = true;
    InstanceList_Add(Table::Of(table)->rows, self, RowLinks);
  } else if (d->listed) {
    // Leaving the list and dropping its reference may free this row, so nothing reads d after the
    // DecRef.
    InstanceList_Remove(Table::Of(d->tbl)->rows, self, RowLinks);
    d->tbl = nullptr;
    d->listed = false;
    eInstance_DecRef(self);
  }
}

static Instance * Row_GetTbl(Instance * self) { return Row::Of(self)->tbl; }

static bool Row_GetNil(Instance * self) {
  Instance * driver = DriverOf(self);
  return !driver || DriverRow::Nil(driver);
}

static void Row_SetQuery(Instance * self, const char * query) {
  Row::Data * d = Row::Of(self);
  // Setting the text it already holds (as from Row_GetQuery) would otherwise free it before the
  // copy.
  if (query != d->query) {
    eSystem_Delete(d->query);
    d->query = zovra::sys::CopyString(query);
  }
  // Unbound, the text is only kept, for Row_GetRowsCount; it reaches a driver only on the next
  // call made while bound.
  if (d->driverRow) DriverRow::Query(d->driverRow, query);
}

static const char * Row_GetQuery(Instance * self) { return Row::Of(self)->query; }

// Answers a new text the caller frees, or null when there is no query or no FROM.
char * CountQueryOf(const char * query) {
  if (!query) return nullptr;
  size_t length = strlen(query);
  char * copy = zovra::sys::CopyString(query);
  if (!copy) return nullptr;
  char * from = zovra::sys::SearchString(copy, 0, "FROM", false, true);
  char * count = nullptr;
  if (from) {
    // The prefix "SELECT COUNT(*) " is 16 chars and the tail is at most length, so 40 more always
    // fits. "SELECT a FROM t" becomes "SELECT COUNT(*) FROM t".
    count = static_cast<char *>(eSystem_New((uint)(length + 40)));
    // The offset of FROM in the copy is applied to the original, which has the same length.
    if (count) snprintf(count, length + 40, "SELECT COUNT(*) %s", query + (from - copy));
  }
  eSystem_Delete(copy);
  return count;
}

static uint Row_GetRowsCount(Instance * self) {
  Row::Data * d = Row::Of(self);
  // Without a query the table's own count is used; an unbound row counts 0.
  if (!d->query) return d->tbl ? Table::GetRowsCount(d->tbl) : 0;
  char * countQuery = CountQueryOf(d->query);
  if (!countQuery) return 0;
  uint count = 0;
  Instance * counter = Row::New();
  if (counter) {
    eInstance_IncRef(counter);
    // Without a table the counter stays unbound, its column read answers null and the count is 0.
    if (d->tbl) Row::tbl.Set(counter, d->tbl);
    Row::query.Set(counter, countQuery);
    const char * column = Row_GetColumn(counter, 0);
    // The first result column comes as text; strtoul with base 0 parses it.
    if (column) count = (uint)strtoul(column, nullptr, 0);
    // Unbinding drops the table list's reference first, so the DecRef that follows releases the
    // counter.
    Row::tbl.Set(counter, nullptr);
    eInstance_DecRef(counter);
  }
  eSystem_Delete(countQuery);
  return count;
}

static uint Row_GetSysID(Instance * self) {
  Instance * driver = DriverOf(self);
  return driver ? DriverRow::GetSysID(driver) : 0;
}

static void Row_SetSysID(Instance * self, uint id) {
  // An unbound row ignores the move.
  if (Instance * driver = DriverOf(self)) DriverRow::GoToSysID(driver, id);
}

bool Row_Select(Instance * self, MoveOptions move) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::Select(driver, move);
}
bool Row_First(Instance * self) { return Row_Select(self, MoveOptions::first); }
bool Row_Last(Instance * self) { return Row_Select(self, MoveOptions::last); }
bool Row_Next(Instance * self) { return Row_Select(self, MoveOptions::next); }
bool Row_Previous(Instance * self) { return Row_Select(self, MoveOptions::previous); }

bool Row_Find(Instance * self, Instance * field, MoveOptions move, MatchOptions match, TypedObject data) {
  Instance * driver = DriverOf(self);
  return driver && field && DriverRow::Find(driver, field, move, match, data);
}

bool Row_FindMultiple(Instance * self, FieldFindData * findData, MoveOptions move, int numFields) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::FindMultiple(driver, findData, move, numFields);
}

bool Row_Synch(Instance * self, Instance * to) {
  Instance * driver = DriverOf(self);
  Instance * other = DriverOf(to);
  // Rows of different drivers are never synched: both must be bound with driver rows of one class.
  return driver && other && other->_class == driver->_class && DriverRow::Synch(driver, other);
}

// 0 leaves the choice of the new record's id to the driver.
bool Row_Add(Instance * self) { return Row_AddID(self, 0); }
bool Row_AddID(Instance * self, uint64 id) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::Add(driver, id);
}

bool Row_Delete(Instance * self) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::Delete(driver);
}

bool Row_GetData(Instance * self, Instance * field, TypedObject * data) {
  Instance * driver = DriverOf(self);
  return driver && field && DriverRow::GetData(driver, field, data);
}

bool Row_SetData(Instance * self, Instance * field, TypedObject data) {
  Instance * driver = DriverOf(self);
  return driver && field && DriverRow::SetData(driver, field, data);
}

bool Row_Query(Instance * self, const char * query) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::Query(driver, query);
}

bool Row_SetQueryParam(Instance * self, int paramID, int value) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::SetQueryParam(driver, paramID, value);
}
bool Row_SetQueryParam64(Instance * self, int paramID, int64 value) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::SetQueryParam64(driver, paramID, value);
}
bool Row_SetQueryParamText(Instance * self, int paramID, const char * value) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::SetQueryParamText(driver, paramID, value);
}
bool Row_SetQueryParamObject(Instance * self, int paramID, void * value, Class * type) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::SetQueryParamObject(driver, paramID, value, type);
}
bool Row_BindQueryData(Instance * self, int paramID, Instance * field, TypedObject value) {
  Instance * driver = DriverOf(self);
  return driver && DriverRow::BindQueryData(driver, paramID, field, value);
}
const char * Row_GetColumn(Instance * self, int paramID) {
  Instance * driver = DriverOf(self);
  return driver ? DriverRow::GetColumn(driver, paramID) : nullptr;
}

void Row::Destruct(Instance * self) {
  Data * d = Of(self);
  // Removal from the list still holding it keeps the table's list from pointing at a freed row.
  if (d->listed) InstanceList_Remove(Table::Of(d->tbl)->rows, self, RowLinks);
  d->listed = false;
  d->tbl = nullptr;
  eInstance_DecRef(d->driverRow);
  eSystem_Delete(d->query);
}

void Row::Describe(ClassBuilder<Row> & c) {
  c.Member("driverRow", "zda::DriverRow", &Data::driverRow);
  c.Member("prev", "zda::Row", &Data::links, &ListLinks::prev);
  c.Member("next", "zda::Row", &Data::links, &ListLinks::next);
  c.Member("tbl", "zda::Table", &Data::tbl);
  c.Member("query", "char *", &Data::query);
  // Setting tbl runs Row_SetTbl, the only way to bind; nil and rowsCount have no setter and are
  // read only.
  c.Property<Row_SetTbl, Row_GetTbl>(tbl);
  c.Property<nullptr, Row_GetNil>(nil);
  c.Property<Row_SetQuery, Row_GetQuery>(query);
  c.Property<nullptr, Row_GetRowsCount>(rowsCount);
  c.Property<Row_SetSysID, Row_GetSysID>(sysID);
  c.Method("bool Select(zda::MoveOptions move)", Row_Select);
  c.Method("bool First()", Row_First);
  c.Method("bool Last()", Row_Last);
  c.Method("bool Next()", Row_Next);
  c.Method("bool Previous()", Row_Previous);
  c.Method("bool Find(zda::Field field, zda::MoveOptions move, zda::MatchOptions match, typed_object data)", Row_Find);
  c.Method("bool FindMultiple(zda::FieldFindData * findData, zda::MoveOptions move, int numFields)", Row_FindMultiple);
  c.Method("bool Synch(zda::Row to)", Row_Synch);
  c.Method("bool Add()", Row_Add);
  c.Method("bool AddID(uint64 id)", Row_AddID);
  c.Method("bool Delete()", Row_Delete);
  c.Method("bool GetData(zda::Field field, typed_object * data)", Row_GetData);
  c.Method("bool SetData(zda::Field field, typed_object data)", Row_SetData);
  c.Method("bool Query(char * query)", Row_Query);
  c.Method("bool SetQueryParam(int paramID, int value)", Row_SetQueryParam);
  c.Method("bool SetQueryParam64(int paramID, long long value)", Row_SetQueryParam64);
  c.Method("bool SetQueryParamText(int paramID, char * value)", Row_SetQueryParamText);
  c.Method("bool SetQueryParamObject(int paramID, void * value, zovra::com::Class type)", Row_SetQueryParamObject);
  c.Method("bool BindQueryData(int paramID, zda::Field fld, typed_object value)", Row_BindQueryData);
  c.Method("char * GetColumn(int paramID)", Row_GetColumn);
}

}  // namespace zda
