/* The table editor module: the search set-up records, the list fields and look-ups, the text
 * folding function object, the listing timer and the editor, with the module's defines.
 */
#include "data/dataAccess.h"
#include "data/library.h"
#include "data/ui/tableEditor.h"
#include "data/ui/wordIndex.h"

namespace zda {

// Registers the table editor's runtime classes and the records a table editor is set up with:
// search tables, their fields, list fields and look-ups. Each search table's searchFields setter
// counts a reference to the array it keeps, and its Destruct releases that reference. A list field
// drops its data field's reference when it is freed. RegisterTableEditorModule publishes two
// defines, then registers the plain classes, the listing and word index modules, and TableEditor
// last.
bool RegisterListingModule(Module * module);

namespace {

// A null record is ignored. After the data field's reference goes, the pointer is cleared, so the
// record never points at a released data field; the other field members are not released here.
void ListField_OnFree(Class *, ListFieldRecord * record) {
  if (!record) return;
  if (record->dataField) eInstance_DecRef(record->dataField);
  record->dataField = nullptr;
}

/* The table records hold their field arrays. */
void SetSearchFieldsOf(Instance * self, Instance * value) {
  auto * s = StringSearchTable::Of(self);
  // Assigning the array already held changes nothing and leaves its reference count as it was.
  if (value == s->searchFields) return;
  // The new array is counted before the old one is released, so swapping in the same array can
  // never free it in between.
  if (value) eInstance_IncRef(value);
  if (s->searchFields) eInstance_DecRef(s->searchFields);
  s->searchFields = value;
}
Instance * GetSearchFieldsOf(Instance * self) { return StringSearchTable::Of(self)->searchFields; }
// table and idField are stored without counting a reference, unlike searchFields, so the record
// does not keep them alive.
void SetTableOf(Instance * self, Instance * value) { StringSearchTable::Of(self)->table = value; }
Instance * GetTableOf(Instance * self) { return StringSearchTable::Of(self)->table; }
void SetIdFieldOf(Instance * self, Instance * value) { StringSearchTable::Of(self)->idField = value; }
Instance * GetIdFieldOf(Instance * self) { return StringSearchTable::Of(self)->idField; }

// The SQLite record follows the same rules as the string search record above, on its own data.
void SetSQLiteSearchFieldsOf(Instance * self, Instance * value) {
  auto * s = SQLiteSearchTable::Of(self);
  if (value == s->searchFields) return;
  if (value) eInstance_IncRef(value);
  if (s->searchFields) eInstance_DecRef(s->searchFields);
  s->searchFields = value;
}
Instance * GetSQLiteSearchFieldsOf(Instance * self) { return SQLiteSearchTable::Of(self)->searchFields; }
void SetSQLiteTableOf(Instance * self, Instance * value) { SQLiteSearchTable::Of(self)->table = value; }
Instance * GetSQLiteTableOf(Instance * self) { return SQLiteSearchTable::Of(self)->table; }
void SetSQLiteIdFieldOf(Instance * self, Instance * value) { SQLiteSearchTable::Of(self)->idField = value; }
Instance * GetSQLiteIdFieldOf(Instance * self) { return SQLiteSearchTable::Of(self)->idField; }

// The caller's pointer is set to null before the reference goes, so anything reading the field
// afterwards finds null rather than a released array.
void ReleaseFields(Instance *& fields) {
  if (!fields) return;
  Instance * held = fields;
  fields = nullptr;
  eInstance_DecRef(held);
}

}  // namespace

void StringSearchField::Describe(ClassBuilder<StringSearchField> & c) {
  c.Member("field", "zda::Field", &Data::field);
  c.Member("method", "zda::StringSearchIndexingMethod", &Data::method);
  c.Member("lookupFindField", "zda::Field", &Data::lookupFindField);
  c.Member("lookupValueField", "zda::Field", &Data::lookupValueField);
}

void SQLiteSearchField::Describe(ClassBuilder<SQLiteSearchField> & c) { c.Member("field", "zda::Field", &Data::field); }

// Only searchFields is released, because only its setter counts a reference; table and idField
// were never counted.
void StringSearchTable::Destruct(Instance * self) { ReleaseFields(Of(self)->searchFields); }
void StringSearchTable::Describe(ClassBuilder<StringSearchTable> & c) {
  // The underscore members are private storage; the public table, idField and searchFields
  // properties go through the setters above, so assigning searchFields through its property counts
  // the reference.
  c.Member("_table", "zda::Table", &Data::table, privateAccess);
  c.Member("_idField", "zda::Field", &Data::idField, privateAccess);
  c.Member("_searchFields", "zovra::com::Array<zda::StringSearchField>", &Data::searchFields, privateAccess);
  c.Property<SetTableOf, GetTableOf>(table);
  c.Property<SetIdFieldOf, GetIdFieldOf>(idField);
  c.Property<SetSearchFieldsOf, GetSearchFieldsOf>(searchFields);
}

void SQLiteSearchTable::Destruct(Instance * self) { ReleaseFields(Of(self)->searchFields); }
void SQLiteSearchTable::Describe(ClassBuilder<SQLiteSearchTable> & c) {
  c.Member("_table", "zda::Table", &Data::table, privateAccess);
  c.Member("_idField", "zda::Field", &Data::idField, privateAccess);
  c.Member("_searchFields", "zovra::com::Array<zda::SQLiteSearchField>", &Data::searchFields, privateAccess);
  c.Property<SetSQLiteTableOf, GetSQLiteTableOf>(table);
  c.Property<SetSQLiteIdFieldOf, GetSQLiteIdFieldOf>(idField);
  c.Property<SetSQLiteSearchFieldsOf, GetSQLiteSearchFieldsOf>(searchFields);
}

void ListField::Describe(ClassBuilder<ListField> & c) {
  c.Member("field", "zda::Field", &Data::field);
  c.Member("dataField", "zovra::gui::controls::DataField", &Data::dataField);
  c.Member("lookupFindField", "zda::Field", &Data::lookupFindField);
  c.Member("lookupValueField", "zda::Field", &Data::lookupValueField);
  c.Member("lookupFindIndex", "zda::Table", &Data::lookupFindIndex);
  // CustomLookup is registered as an opaque pointer; the list row code calls it with a field's
  // number and places the text it returns in the cell.
  c.Member("CustomLookup", "void *", &Data::CustomLookup);
  // The free hook releases dataField, the only member here whose reference is dropped.
  c.OnFree(ListField_OnFree);
}

// The held row is released and the pointer cleared, so a repeated Destruct releases nothing twice.
void Lookup::Destruct(Instance * self) {
  ReleaseRow(Of(self)->row);
  Of(self)->row = nullptr;
}
void Lookup::Describe(ClassBuilder<Lookup> & c) {
  c.Member("valueField", "zda::Field", &Data::valueField);
  c.Member("findField", "zda::Field", &Data::findField);
  c.Member("findIndex", "zda::Table", &Data::findIndex);
  c.Member("row", "zda::Row", &Data::row, privateAccess);
}

void LookupEditor::Describe(ClassBuilder<LookupEditor> & c) {
  c.Member("editorClass", "zovra::com::Class", &Data::editorClass);
  c.Member("parentWindow", "zovra::gui::Window", &Data::parentWindow);
  c.Member("lookupValueField", "zda::Field", &Data::lookupValueField);
  c.Member("lookupFindField", "zda::Field", &Data::lookupFindField);
  c.Member("lookupIdField", "zda::Field", &Data::lookupIdField);
  c.Member("lookupFindIndex", "zda::Table", &Data::lookupFindIndex);
}

/* ORDER table editor module: the defines, then the classes each before the ones that use it. */
bool RegisterTableEditorModule(Module * module) {
  // Both defines are published as expression text that runs GetTranslatedString in the module that
  // uses them. `&=` does not short-circuit, so every later step still runs after a failure, and
  // the result is false if any step failed.
  bool ok = zovra::com::PublishDefine("zda::newEntryString", "GetTranslatedString(__thisModule, \"New\", null)", module,
                                      publicAccess);
  ok &= zovra::com::PublishDefine("zda::newEntryStringDebug", "GetTranslatedString(__thisModule, \"New|id=\", null)",
                                  module, publicAccess);
  ok &= RegisterRuntimeClasses<StringSearchIndexingMethodClass, StringSearchField, StringSearchTable, SQLiteSearchField,
                               SQLiteSearchTable, ListField, Lookup, LookupEditor, NoCaseAccent, MemberStringSample,
                               GetMemberString>(module);
  ok &= RegisterListingModule(module);
  ok &= RegisterWordIndexModule(module);
  ok &= RegisterRuntimeClasses<TableEditor>(module);
  return ok;
}

}  // namespace zda
