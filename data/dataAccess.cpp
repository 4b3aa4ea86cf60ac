/* Registration of the data-access core: the enumerations, OpenOptions, the index and search
 * records, the abstract driver, database, table, field and driver-row classes with their virtual
 * methods in slot order, the data source, the Row cursor and the custom-function base; and the
 * intrusive lists the owners keep.
 */
#include "data/dataAccess.h"

#include "data/dataAccessInternal.h"

namespace zda {

// Appends item at the tail in constant time. links maps an instance to the ListLinks stored in it,
// so this one routine serves any owner whose items carry links. item must not already be in a
// list, because its old prev and next are overwritten without being unlinked.
void InstanceList_Add(InstanceList & list, Instance * item, ListLinks * links(Instance *)) {
  ListLinks * l = links(item);
  l->prev = list.last;
  l->next = nullptr;
  // On an empty list (last is null) the new item also becomes first. Otherwise the old tail's next
  // is pointed at it.
  if (list.last)
    links(list.last)->next = item;
  else
    list.first = item;
  list.last = item;
  list.count++;
}

// Unlinks in constant time by joining the item's neighbours. item must be in this very list, since
// first and last are rewritten from its prev and next alone. For example, removing the only item
// sets first and last to null and count to 0.
void InstanceList_Remove(InstanceList & list, Instance * item, ListLinks * links(Instance *)) {
  ListLinks * l = links(item);
  if (l->prev)
    links(l->prev)->next = l->next;
  else
    list.first = l->next;
  if (l->next)
    links(l->next)->prev = l->prev;
  else
    list.last = l->prev;
  // Clears the item's links so that it can later be added to a list again.
  l->prev = l->next = nullptr;
  list.count--;
}

/* ---- Enumerations ---- */

struct OpenTypeClass : RuntimeClass<OpenTypeClass> {
  static constexpr ClassDeclaration declaration{"zda::OpenType", "", enumClass, publicAccess};
  // Each entry pairs a name with an explicit number, counting up from 0. Callers such as the
  // benchmarks name these values (OpenType::tableRows, CreateOptions::create).
  static constexpr EnumEntry values[] = {{"queryRows", 0},     {"tableRows", 1},     {"viewRows", 2},
                                         {"processesList", 3}, {"databasesList", 4}, {"tablesList", 5},
                                         {"fieldsList", 6}};
};
struct CreateOptionsClass : RuntimeClass<CreateOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::CreateOptions", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"no", 0}, {"create", 1}, {"readOnly", 2}};
};
struct AccessOptionsClass : RuntimeClass<AccessOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::AccessOptions", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"integral", 0}, {"random", 1}};
};
struct SeekOptionsClass : RuntimeClass<SeekOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::SeekOptions", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"none", 0}, {"reset", 1},      {"first", 2},
                                         {"last", 3}, {"firstEqual", 4}, {"lastEqual", 5}};
};
struct MoveOptionsClass : RuntimeClass<MoveOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::MoveOptions", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"nil", 0},      {"first", 1},  {"last", 2}, {"next", 3},
                                         {"previous", 4}, {"middle", 5}, {"here", 6}};
};
struct MatchOptionsClass : RuntimeClass<MatchOptionsClass> {
  static constexpr ClassDeclaration declaration{"zda::MatchOptions", "", enumClass, publicAccess};
  // MatchOptions has the single value nil; it is the value Row_Find is given in the queue
  // benchmark.
  static constexpr EnumEntry values[] = {{"nil", 0}};
};
struct ObjectTypeClass : RuntimeClass<ObjectTypeClass> {
  static constexpr ClassDeclaration declaration{"zda::ObjectType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"table", 0}, {"view", 1}};
};
struct StateClass : RuntimeClass<StateClass> {
  static constexpr ClassDeclaration declaration{"zda::State", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"none", 0},   {"driver", 1}, {"connected", 2},
                                         {"opened", 3}, {"closed", 4}, {"errorDriver", 5}};
};
struct IndexOrderClass : RuntimeClass<IndexOrderClass> {
  static constexpr ClassDeclaration declaration{"zda::IndexOrder", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"ascending", 0}, {"descending", 1}};
};

/* ---- Records ---- */

void FieldIndexClass::Describe(ClassBuilder<FieldIndexClass> & c) {
  // Member types are named by runtime class name, such as "zda::Field", so these records refer to
  // classes registered in the same call at the end of the file.
  c.Member("field", "zda::Field", &FieldIndex::field);
  c.Member("order", "zda::IndexOrder", &FieldIndex::order);
  c.Member("memberField", "zda::Field", &FieldIndex::memberField);
  c.Member("memberTable", "zda::Table", &FieldIndex::memberTable);
  c.Member("memberIdField", "zda::Field", &FieldIndex::memberIdField);
}

void FieldFindDataClass::Describe(ClassBuilder<FieldFindDataClass> & c) {
  c.Member("field", "zda::Field", &FieldFindData::field);
  c.Member("value", "zovra::com::DataValue", &FieldFindData::value);
}

void DriverRow::Describe(ClassBuilder<DriverRow> & c) {
  // The virtuals are declared in slot order, so moving or inserting a line here changes the slot
  // of every method after it.
  c.Virtual(Nil);
  c.Virtual(Select);
  c.Virtual(Find);
  c.Virtual(FindMultiple);
  c.Virtual(Synch);
  c.Virtual(Add);
  c.Virtual(Delete);
  c.Virtual(GetData);
  c.Virtual(SetData);
  c.Virtual(GetSysID);
  c.Virtual(GoToSysID);
  c.Virtual(Query);
  c.Virtual(SetQueryParam);
  c.Virtual(SetQueryParam64);
  c.Virtual(SetQueryParamText);
  c.Virtual(SetQueryParamObject);
  c.Virtual(GetColumn);
  c.Virtual(BindQueryData);
}

/* ---- Custom functions ---- */

static Instance * NewArrayOf(const char * elementType) {
  char name[128];
  snprintf(name, sizeof name, "zovra::com::Array<%s>", elementType);
  // Finds the template instance class by its full name, e.g. "zovra::com::Array<String>", through
  // the library module. If the class is missing or creation fails, it returns null without taking
  // a reference.
  Instance * array = eInstance_New(eSystem_FindClass(LibraryModule(), name));
  // The owner keeps this reference; Destruct gives it up.
  if (array) eInstance_IncRef(array);
  return array;
}

bool SQLCustomFunction::Construct(Instance * self) {
  Data * d = Of(self);
  d->args = NewArrayOf("zovra::com::Class");
  d->argTypes = NewArrayOf("String");
  // Construction reports failure unless both arrays were made.
  return d->args && d->argTypes;
}

void SQLCustomFunction::Destruct(Instance * self) {
  Data * d = Of(self);
  // Gives up the references NewArrayOf took for Construct.
  eInstance_DecRef(d->args);
  eInstance_DecRef(d->argTypes);
}

void SQLCustomFunction::Describe(ClassBuilder<SQLCustomFunction> & c) {
  c.Member("method", "zovra::com::Method", &Data::method);
  c.Member("returnType", "zovra::com::Class", &Data::returnType);
  c.Member("args", "Array<zovra::com::Class>", &Data::args);
  c.Member("rType", "void *", &Data::rType);
  c.Member("argTypes", "Array<String>", &Data::argTypes);
  // cif is registered as an opaque 64-byte block.
  c.Member("cif", "byte[64]", &Data::cif);
}

bool RegisterDataAccessModule(Module * module) {
  // Must come before any SQLCustomFunction is constructed, because NewArrayOf looks its array
  // classes up through LibraryModule().
  SetLibraryModule(module);
  // Registers every enumeration, record and class of the core in a single call and returns its
  // result as this module's success.
  return zovra::com::RegisterRuntimeClasses<
      OpenTypeClass, CreateOptionsClass, AccessOptionsClass, SeekOptionsClass, MoveOptionsClass, MatchOptionsClass,
      ObjectTypeClass, StateClass, IndexOrderClass, OpenOptionsClass, DataSourceDriver, DataSource, Database,
      FieldIndexClass, Table, Field, Row, DriverRow, SQLCustomFunction, FieldFindDataClass, InstanceListClass>(module);
}

}  // namespace zda
