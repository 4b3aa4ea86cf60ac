/* The table and field bases: their virtual methods and read-only properties, and what happens to
 * the Rows still bound to a table when it goes.
 */
#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "system/mutex.h"

namespace zda {

/* A read-only property answered by the virtual method of the same name. */
template <typename Result, auto & Method>
Result FromVirtual(Instance * self) {
  // Calls the virtual with the instance, so each property reads whatever the object's class
  // answers for that method; the properties built on it get no setter and are read-only.
  return Method(self);
}

/* ---- Field ---- */

bool Field_GetData(Instance * self, Instance * row, TypedObject * data) { return Row_GetData(row, self, data); }
bool Field_SetData(Instance * self, Instance * row, TypedObject * data) {
  // A null data is refused here, before it is dereferenced for Row_SetData; GetData passes its
  // pointer on as it is.
  return data && Row_SetData(row, self, *data);
}

void Field::Describe(ClassBuilder<Field> & c) {
  c.Virtual(GetName);
  c.Virtual(GetType);
  c.Virtual(GetLength);
  c.Virtual(GetPrev);
  c.Virtual(GetNext);
  c.Virtual(GetTable);
  // Each property reads through the virtual of the same name registered above, so a derived field
  // changes the property by overriding the virtual.
  c.Property<nullptr, FromVirtual<const char *, GetName>>(name);
  c.Property<nullptr, FromVirtual<Class *, GetType>>(type);
  c.Property<nullptr, FromVirtual<int, GetLength>>(length);
  c.Property<nullptr, FromVirtual<Instance *, GetPrev>>(prev);
  c.Property<nullptr, FromVirtual<Instance *, GetNext>>(next);
  c.Property<nullptr, FromVirtual<Instance *, GetTable>>(table);
  c.Method("bool GetData(zda::Row row, typed_object * data)", Field_GetData);
  c.Method("bool SetData(zda::Row row, typed_object * data)", Field_SetData);
}

/* ---- Table ---- */

bool Table_Index(Instance * self, int count, FieldIndex * fieldIndexes) {
  // Index always passes true as GenerateIndex's last argument.
  return Table::GenerateIndex(self, count, fieldIndexes, true);
}

void Table::Destruct(Instance * self) {
  Data * d = Of(self);
  void * mutex = LibraryMutex();
  // The look-up row is released and cleared under the library mutex; when LibraryMutex gives none,
  // the same steps run unlocked.
  if (mutex) zovra::sys::Mutex::Wait(mutex);
  eInstance_DecRef(d->lookupRow);
  d->lookupRow = nullptr;
  if (mutex) zovra::sys::Mutex::Release(mutex);
  // The table leaves its database's table list through its own links, and `db` is cleared; the row
  // loop below ends only because unbinding a row takes it out of `rows`.
  if (d->db) InstanceList_Remove(Database::Of(d->db)->tables, self, [](Instance * t) { return &Of(t)->links; });
  d->db = nullptr;
  /* Unbinding may destroy a Row held by nobody else. */
  while (Instance * row = d->rows.first) Row::tbl.Set(row, nullptr);
}

void Table::Describe(ClassBuilder<Table> & c) {
  // Both prev and next are reached through the table's links record.
  c.Member("prev", "zda::Table", &Data::links, &ListLinks::prev);
  c.Member("next", "zda::Table", &Data::links, &ListLinks::next);
  c.Member("db", "zda::Database", &Data::db);
  c.Member("rows", "zda::InstanceList", &Data::rows);
  c.Member("lookupRow", "zda::Row", &Data::lookupRow);
  c.Virtual(GetName);
  c.Virtual(GetFirstField);
  c.Virtual(GetPrimaryKey);
  c.Virtual(GetFieldsCount);
  c.Virtual(GetRowsCount);
  c.Virtual(CreateRow);
  c.Virtual(AddField);
  c.Virtual(FindField);
  c.Virtual(GenerateIndex);
  c.Virtual(GetFields);
  c.Property<nullptr, FromVirtual<const char *, GetName>>(name);
  c.Property<nullptr, FromVirtual<Instance *, GetFirstField>>(firstField);
  c.Property<nullptr, FromVirtual<Instance *, GetPrimaryKey>>(primaryKey);
  c.Property<nullptr, FromVirtual<uint, GetFieldsCount>>(fieldsCount);
  c.Property<nullptr, FromVirtual<uint, GetRowsCount>>(rowsCount);
  c.Property<nullptr, FromVirtual<Instance *, GetFields>>(fields);
  c.Method("bool Index(int count, zda::FieldIndex * fieldIndexes)", Table_Index);
}

}  // namespace zda
