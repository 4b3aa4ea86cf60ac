/* TableEditor: its properties, life, loading, writing, selection, stepping, filtering, the
 * questions it asks, its sub-editors and the table editor module's registration. Creating and
 * removing records and filling list rows are in tableEditorRows.cpp, the listing in
 * recordListing.cpp.
 */
#include "data/ui/tableEditor.h"

#include <cstring>
#include <cstdio>

#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/texts.h"
#include "data/ui/fieldBox.h"
#include "data/ui/wordIndex.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "object/containers/array.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

#ifdef MessageBox
#undef MessageBox
#endif

namespace zda {

using zovra::gui::Created;
using zovra::gui::DialogResult;
using zovra::gui::Window;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;

/* ---- Shared helpers ---- */

bool IsTableEditor(Instance * window) {
  return window && TableEditor::_class && eClass_IsDerived(window->_class, TableEditor::_class);
}

// Ignores null and items already held, so each item appears at most once. The array doubles when
// full, starting at 4 (0 → 4 → 8 → 16). It returns false for null, a duplicate or failed growth,
// and in those cases takes no reference. A reference is taken only once the item is stored.
bool HeldList_Add(HeldList & list, Instance * item) {
  if (!item) return false;
  for (int i = 0; i < list.count; i++)
    if (list.items[i] == item) return false;
  if (list.count == list.capacity) {
    const int capacity = list.capacity ? list.capacity * 2 : 4;
    // If the renew fails, `list.items` and `list.capacity` are left as they were, so the list
    // stays usable.
    auto ** grown = static_cast<Instance **>(eSystem_Renew(list.items, (uint)sizeof(Instance *) * (uint)capacity));
    if (!grown) return false;
    list.items = grown;
    list.capacity = capacity;
  }
  list.items[list.count++] = item;
  eInstance_IncRef(item);
  return true;
}

// Removes the first match only; Add keeps items unique, so there is no second one. The tail is
// shifted down to keep the order. For example, with count 3 and a match at index 0, two pointers
// move and count becomes 2. The list's reference is dropped after the item is gone from the array.
bool HeldList_Remove(HeldList & list, Instance * item) {
  for (int i = 0; i < list.count; i++) {
    if (list.items[i] != item) continue;
    memmove(list.items + i, list.items + i + 1, sizeof(Instance *) * (size_t)(list.count - i - 1));
    list.count--;
    eInstance_DecRef(item);
    return true;
  }
  return false;
}

// The list is reset to empty before any reference is dropped. Code that runs when an item goes
// then sees an empty list rather than pointers being released. The items block is freed last.
void HeldList_Release(HeldList & list) {
  Instance ** items = list.items;
  const int count = list.count;
  list = HeldList{};
  for (int i = 0; i < count; i++) eInstance_DecRef(items[i]);
  eSystem_Delete(items);
}

// A null array counts as empty, so callers can loop over unset arrays.
int ArrayCount(Instance * array) { return array ? (int)zovra::com::Array::Of(array)->count : 0; }

// Gives null for a null array, an index outside [0, count) or a missing data block. `stride` is
// the caller's element size, so the same helper serves pointer arrays and arrays of records.
void * ArrayElement(Instance * array, int i, size_t stride) {
  if (!array || i < 0 || i >= ArrayCount(array) || !zovra::com::Array::Of(array)->array) return nullptr;
  return zovra::com::Array::Of(array)->array + (size_t)i * stride;
}

Instance * ArrayInstance(Instance * array, int i) {
  void * slot = ArrayElement(array, i, sizeof(Instance *));
  return slot ? *static_cast<Instance **>(slot) : nullptr;
}

// A look-up's own find index takes precedence. Otherwise the table of its find field is used; with
// neither, null.
Instance * LookupTable(Instance * lookup) {
  auto * l = Lookup::Of(lookup);
  if (l->findIndex) return l->findIndex;
  return l->findField ? Field::GetTable(l->findField) : nullptr;
}

// The explicit `idField` wins. Failing that, the table's field named by `DefaultIdField()` is
// used. Null when there is no table or no default name.
Instance * TableEditor_IdField(Instance * self) {
  auto * e = TableEditor::Of(self);
  if (e->idField) return e->idField;
  return e->table && DefaultIdField() ? Table::FindField(e->table, DefaultIdField()) : nullptr;
}

namespace {

// Null when the library module is not loaded or has no class of that name. Callers treat that as
// "cannot read or find".
Class * LibraryClass(const char * name) {
  Module * module = LibraryModule();
  return module ? eSystem_FindClass(module, name) : nullptr;
}

bool Modified(Instance * self) { return Window::modifiedDocument.Get(self); }

void StateChanged(Instance * self) { TableEditor::OnStateChanged(self); }

// Falls back to the default caption for a null or empty window text.
const char * Caption(Instance * self) {
  const char * text = Window::text.Get(self);
  return text && *text ? text : DataText("Table Editor");
}

// Shows a modal message box owned by `self` and returns its dialog result. If the box cannot be
// made, this returns cancel, which callers take as "do nothing". The extra reference keeps the box
// alive through `Window_Modal`.
int64 Ask(Instance * self, const char * caption, MessageBoxType type, const char * contents) {
  Instance * box = MessageBox::New();
  if (!box) return (int64)DialogResult::cancel;
  eInstance_IncRef(box);
  Window::master.Set(box, self);
  Window::text.Set(box, caption);
  MessageBox::contents.Set(box, contents);
  MessageBox::type.Set(box, type);
  const int64 answer = zovra::gui::Window_Modal(box);
  eInstance_DecRef(box);
  return answer;
}

/* Reads `field` of the row's record as a uint; false when it could not be read. */
bool ReadUInt(Instance * row, Instance * field, const char * typeName, uint * value) {
  // The type class is looked up by name on each call. A missing class, row or field makes the read
  // fail rather than crash.
  Class * type = LibraryClass(typeName);
  if (!row || !field || !type) return false;
  TypedObject out{type, value};
  return Row_GetData(row, field, &out);
}

// Moves `row` to the record whose `field` equals `id` and returns `Row_Find`'s result. The value
// is passed as 64-bit when the named type's size is 8 and as 32-bit otherwise, so the buffer
// matches what the row reads.
bool FindId(Instance * row, Instance * field, const char * typeName, uint64 id) {
  Class * type = LibraryClass(typeName);
  if (!row || !field || !type) return false;
  uint32 small = (uint32)id;
  int64 wide = (int64)id;
  void * value = type->typeSize == 8 ? static_cast<void *>(&wide) : static_cast<void *>(&small);
  return Row_Find(row, field, MoveOptions::middle, MatchOptions::nil, TypedObject{type, value});
}

bool IsIdType(Class * type) { return type && Id::_class && eClass_IsDerived(type, Id::_class); }

/* ---- Properties ---- */

void SetTable(Instance * self, Instance * value) { TableEditor::Of(self)->table = value; }
Instance * GetTable(Instance * self) { return TableEditor::Of(self)->table; }

// The index row is created on the first set only. On every later set it is rebound to the new
// index, null included, so it always walks the current index.
void SetIndex(Instance * self, Instance * value) {
  auto * e = TableEditor::Of(self);
  e->index = value;
  if (!e->indexRow) {
    e->indexRow = Row::New();
    if (e->indexRow) eInstance_IncRef(e->indexRow);
  }
  if (e->indexRow) Row::tbl.Set(e->indexRow, value);
}
Instance * GetIndex(Instance * self) { return TableEditor::Of(self)->index; }

void SetList(Instance * self, Instance * value) { TableEditor::Of(self)->list = value; }
void SetListFields(Instance * self, Instance * value) { TableEditor::Of(self)->listFields = value; }
void SetListSortOrder(Instance * self, int value) { TableEditor::Of(self)->listSortOrder = value; }
int GetListSortOrder(Instance * self) { return TableEditor::Of(self)->listSortOrder; }
void SetListSortField(Instance * self, Instance * value) { TableEditor::Of(self)->listSortField = value; }
Instance * GetListSortField(Instance * self) { return TableEditor::Of(self)->listSortField; }
void SetDisabledFullListing(Instance * self, bool value) { TableEditor::Of(self)->disabledFullListing = value; }
bool GetDisabledFullListing(Instance * self) { return TableEditor::Of(self)->disabledFullListing; }

/* An array of search tables: the editor holds the array and each of its tables; the previous one
   is emptied and let go. */
void ReplaceTables(Instance *& slot, Instance * value) {
  // References to the new array and each of its tables are taken before the old ones are dropped.
  // A table present in both arrays therefore never falls to zero: its count goes 1 → 2 → 1.
  if (value == slot) return;
  if (value) {
    eInstance_IncRef(value);
    for (int i = 0; i < ArrayCount(value); i++)
      if (Instance * t = ArrayInstance(value, i)) eInstance_IncRef(t);
  }
  Instance * old = slot;
  slot = value;
  if (old) {
    const int count = ArrayCount(old);
    for (int i = 0; i < count; i++)
      if (Instance * t = ArrayInstance(old, i)) eInstance_DecRef(t);
    // The old array is emptied before its own reference is dropped. Its elements have already had
    // their references released above.
    zovra::com::Container::RemoveAll(old);
    eInstance_DecRef(old);
  }
}

void SetSearchTables(Instance * self, Instance * value) { ReplaceTables(TableEditor::Of(self)->searchTables, value); }
void SetSQLiteSearchTables(Instance * self, Instance * value) {
  ReplaceTables(TableEditor::Of(self)->sqliteSearchTables, value);
}

/* One search table over the editor's own table and id field, searching `value`'s fields. */
void SetSearchFields(Instance * self, Instance * value) {
  // Reads `table` and `idField` as they are now, so those properties must be set before
  // `searchFields`. If either object cannot be made, both are deleted and the previous search
  // tables stay in place.
  auto * e = TableEditor::Of(self);
  Class * arrayClass = LibraryClass("zovra::com::Array<zda::StringSearchTable>");
  Instance * tables = arrayClass ? eInstance_New(arrayClass) : nullptr;
  Instance * table = StringSearchTable::New();
  if (!tables || !table) {
    if (tables) eInstance_Delete(tables);
    if (table) eInstance_Delete(table);
    return;
  }
  StringSearchTable::table.Set(table, e->table);
  StringSearchTable::idField.Set(table, e->idField);
  StringSearchTable::searchFields.Set(table, value);
  zovra::com::Container::Add(tables, zovra::com::Element_FromPointer(table));
  SetSearchTables(self, tables);
}

/* A new search text: unsaved changes are asked about first; a cancel keeps the old text. */
void SetSearchString(Instance * self, const char * value) {
  auto * e = TableEditor::Of(self);
  // With unsaved changes the user is asked first. Yes saves then reloads, and a failed save keeps
  // the old text. No reloads, dropping the changes. Any other answer returns with nothing changed.
  if (Modified(self)) {
    const int64 answer = TableEditor::OnLeavingModifiedDocument(self);
    if (answer == (int64)DialogResult::yes) {
      if (!TableEditor_Write(self)) return;
      TableEditor_Load(self);
    } else if (answer == (int64)DialogResult::no) {
      TableEditor_Load(self);
    } else {
      return;
    }
  }
  // The copy is made before the old string is freed. This keeps it correct even when `value` is
  // the editor's own `searchString`.
  char * copy = value ? zovra::sys::CopyString(value) : nullptr;
  eSystem_Delete(e->searchString);
  e->searchString = copy;
  // Listing is started only once the window exists and `OnPostCreate` has initialized the editor.
  // Before that, the text is just stored.
  if (Created(self) && e->initialized) TableEditor_Enumerate(self);
}

void SetDynamicLookupEditors(Instance * self, Instance * value) { TableEditor::Of(self)->dynamicLookupEditors = value; }
uint GetSelectedId(Instance * self) { return TableEditor::Of(self)->selectedId; }
void SetIdField(Instance * self, Instance * value) { TableEditor::Of(self)->idField = value; }
Instance * GetIdField(Instance * self) { return TableEditor::Of(self)->idField; }
void SetStringField(Instance * self, Instance * value) { TableEditor::Of(self)->stringField = value; }
Instance * GetStringField(Instance * self) { return TableEditor::Of(self)->stringField; }
void SetIndexFilterField(Instance * self, Instance * value) { TableEditor::Of(self)->indexFilterField = value; }
Instance * GetIndexFilterField(Instance * self) { return TableEditor::Of(self)->indexFilterField; }
void SetReadOnly(Instance * self, bool value) { TableEditor::Of(self)->readOnly = value; }
bool GetReadOnly(Instance * self) { return TableEditor::Of(self)->readOnly; }

/* Leaving the previous master's sub-editors for the new one's (held there once). */
void SetMasterEditor(Instance * self, Instance * value) {
  auto * e = TableEditor::Of(self);
  // Self and non-editor masters are ignored without change. The held reference keeps `self` alive
  // while it leaves the old master's list, since that list may hold its last reference. Re-setting
  // the same master skips the removal, and Add ignores the duplicate.
  if (value == self || (value && !IsTableEditor(value))) return;
  HeldInstance held(self);
  if (e->masterEditor && e->masterEditor != value) HeldList_Remove(TableEditor::Of(e->masterEditor)->subEditors, self);
  e->masterEditor = value;
  if (value) HeldList_Add(TableEditor::Of(value)->subEditors, self);
}
Instance * GetMasterEditor(Instance * self) { return TableEditor::Of(self)->masterEditor; }

void SetLookups(Instance * self, Instance * value) { ReplaceTables(TableEditor::Of(self)->lookups, value); }

void FollowParent(Instance * self) {
  Instance * parent = Window::Of(self)->parent;
  // Runs when the window's parent changes. A parent that is not a table editor leaves
  // `masterEditor` as it was.
  if (parent && IsTableEditor(parent)) TableEditor::masterEditor.Set(self, parent);
}
void FollowMaster(Instance * self) {
  Instance * master = Window::Of(self)->master;
  if (master && IsTableEditor(master)) TableEditor::masterEditor.Set(self, master);
}
void FollowModified(Instance * self) { TableEditor_NotifyModifiedDocument(self); }

/* ---- Look-ups ---- */

/* Every look-up's row goes to the record related to the edited one. */
void PositionLookups(Instance * self) {
  // Each look-up's row is made on first use from its table. A look-up is skipped unless both its
  // value and find fields are of an Id type. When the edited record's value cannot be read, the
  // look-up row is moved to nil so it shows no stale record.
  auto * e = TableEditor::Of(self);
  for (int i = 0; i < ArrayCount(e->lookups); i++) {
    Instance * lookup = ArrayInstance(e->lookups, i);
    if (!lookup) continue;
    auto * l = Lookup::Of(lookup);
    if (!l->row) l->row = NewBoundRow(LookupTable(lookup));
    if (!l->row || !l->valueField || !l->findField) continue;
    if (!IsIdType(Field::GetType(l->valueField)) || !IsIdType(Field::GetType(l->findField))) continue;
    uint value = 0;
    if (ReadUInt(e->editRow, l->valueField, "zda::Id", &value))
      FindId(l->row, l->findField, "zda::Id", value);
    else
      Row_Select(l->row, MoveOptions::nil);
  }
}

/* ---- Writing ---- */

Instance * DatabaseOf(Instance * self) {
  Instance * table = TableEditor::Of(self)->table;
  return table ? Table::Of(table)->db : nullptr;
}

/* Saves the boxes, refills the list row, and does the same for the sub-editors on this database;
   one on another database writes in its own transaction. False when a write failed. */
bool WriteRecord(Instance * self, Instance * db) {
  // `internalUpdate` is on while the boxes save. Modification notices raised by saving therefore
  // do not trigger `OnStateChanged` (see `TableEditor_NotifyModifiedDocument`). `&=` lets every
  // box save even after one fails.
  auto * e = TableEditor::Of(self);
  bool written = true;
  e->internalUpdate = true;
  for (int i = 0; i < e->fieldBoxes.count; i++) written &= FieldBox::Save(e->fieldBoxes.items[i]);
  e->internalUpdate = false;
  for (int i = 0; i < e->subEditors.count; i++) {
    Instance * sub = e->subEditors.items[i];
    // A sub-editor on the same database writes inside the caller's transaction by recursion. One
    // on another database goes through `TableEditor_Write`, which begins, commits or rolls back,
    // and reports its own failure.
    written &= DatabaseOf(sub) == db ? WriteRecord(sub, db) : TableEditor_Write(sub);
  }
  return written;
}

/* After a write: the list row shows the record again, and the editor is no longer modified. */
void Written(Instance * self) {
  // The current list row is refilled only if the edit row can be found by that row's tag as the
  // id. This keeps the list text in step with the saved record; the list is then re-sorted.
  // Clearing the modified flag is wrapped in `internalUpdate` so it raises no extra state change.
  // The same is done for each sub-editor before this editor's own state change.
  auto * e = TableEditor::Of(self);
  Instance * idField = e->idField;
  Instance * current = e->list ? ListBox::currentRow.Get(e->list) : nullptr;
  if (idField && e->list && ArrayCount(e->listFields) > 0 && current &&
      FindId(e->editRow, idField, "int64", (uint64)DataRow::tag.Get(current))) {
    TableEditor_FillListRow(self, e->editRow, current, false);
    TableEditor_SortList(self);
  }
  e->internalUpdate = true;
  Window::modifiedDocument.Set(self, false);
  e->internalUpdate = false;
  for (int i = 0; i < e->subEditors.count; i++) Written(e->subEditors.items[i]);
  StateChanged(self);
}

/* ---- Window overrides ---- */

void SetUpListFields(Instance * self) {
  // The list's fields are cleared first, so calling this again does not add them twice. With no
  // list or no list fields, the list is left untouched.
  auto * e = TableEditor::Of(self);
  if (!e->list || ArrayCount(e->listFields) == 0) return;
  ListBox::ClearFields(e->list);
  for (int i = 0; i < ArrayCount(e->listFields); i++) {
    auto * f = static_cast<ListFieldRecord *>(ArrayElement(e->listFields, i, sizeof(ListFieldRecord)));
    /* The list takes its own reference; the record keeps its one. */
    if (f && f->dataField) ListBox::AddField(e->list, f->dataField);
  }
}

bool TableEditor_OnPostCreate(Instance * self) {
  // With no table, nothing is set up and true is returned at once. Setup runs once, guarded by
  // `initialized`. Boxes are made read-only before `FieldBox_Init` when the editor is read-only.
  auto * e = TableEditor::Of(self);
  if (!e->table) return true;
  if (!e->initialized) {
    SetUpListFields(self);
    PrepareWordIndex(self);
    for (int i = 0; i < e->fieldBoxes.count; i++) {
      Instance * box = e->fieldBoxes.items[i];
      if (e->readOnly) zovra::gui::controls::DataBox::Of(box)->readOnly = true;
      FieldBox_Init(box);
    }
    if (Instance * idField = TableEditor_IdField(self)) {
      // A single ascending key on the id field, so the table is indexed by id for the id lookups
      // done by `FindId`.
      FieldIndex key{idField, IndexOrder::ascending, nullptr, nullptr, nullptr};
      Table_Index(e->table, 1, &key);
    }
    if (e->editRow) Row::tbl.Set(e->editRow, e->table);
    // `initialized` is set before `OnInitialize` runs, so `SetSearchString` called from an
    // override can already start a listing.
    e->initialized = true;
    TableEditor::OnInitialize(self);
  }
  // A listing is started only when one has not finished. If the list has no current row
  // afterwards, its first row is selected, which loads that record.
  if (!TableEditor_ListingDone(self)) TableEditor_Enumerate(self);
  if (e->list && !ListBox::currentRow.Get(e->list))
    if (Instance * first = ListBox::firstRow.Get(e->list)) ListBox::SelectRow(e->list, first);
  if (const auto base = Window::OnPostCreate.Of(Window::_class)) return base(self);
  return true;
}

bool TableEditor_OnClose(Instance * self, bool) {
  // Closing is refused when the user cancels or a save fails. Otherwise the editors are cleared,
  // selection included.
  if (!TableEditor_NotifyClosing(self)) return false;
  TableEditor_ClearEditors(self, false);
  return true;
}

int TableEditor_OnLeavingModifiedDocument(Instance * self) {
  // Default handler; returns the yes/no/cancel result of the box as an int.
  return (int)Ask(self, Caption(self), MessageBoxType::yesNoCancel,
                  DataText("You have modified this entry. Would you like to save it before proceeding?"));
}

bool TableEditor_OnRemovalRequest(Instance * self) {
  // True only when the user answers yes; closing the box counts as no.
  return Ask(self, Caption(self), MessageBoxType::yesNo,
             DataText("You are about to permanently remove an entry.\nDo you wish to continue?")) ==
         (int64)DialogResult::yes;
}

/* One editor of the look-up's class per related record, each made to show it. */
void TableEditor_OnCreateDynamicLookupEditors(Instance * self) {
  // Each record is skipped unless it names an editor class derived from TableEditor, a parent
  // window and a find field. It is also skipped when the edited record's value cannot be read.
  auto * e = TableEditor::Of(self);
  for (int i = 0; i < ArrayCount(e->dynamicLookupEditors); i++) {
    auto * l = static_cast<LookupEditorRecord *>(ArrayElement(e->dynamicLookupEditors, i, sizeof(LookupEditorRecord)));
    if (!l || !l->editorClass || !l->parentWindow || !l->lookupFindField) continue;
    if (!eClass_IsDerived(l->editorClass, TableEditor::_class)) continue;
    uint value = 0;
    if (!ReadUInt(e->editRow, l->lookupValueField, "uint", &value)) continue;
    Instance * row = NewBoundRow(l->lookupFindIndex ? l->lookupFindIndex : Field::GetTable(l->lookupFindField));
    if (!row) continue;
    // One editor is made per record matching the value, until the row reaches nil or `Row_Next`
    // fails. Failing to make an editor stops this record's loop, but the next record is still
    // tried.
    for (bool on = FindId(row, l->lookupFindField, "uint", value); on && !Row::nil.Get(row); on = Row_Next(row)) {
      Instance * editor = eInstance_New(l->editorClass);
      if (!editor) break;
      // The temporary reference keeps the editor alive during `Create` and `Select`. After it is
      // dropped, the `dynamicEditors` reference is what keeps the editor.
      eInstance_IncRef(editor);
      Window::parent.Set(editor, l->parentWindow);
      Window::master.Set(editor, self);
      HeldList_Add(e->dynamicEditors, editor);
      Window::Create(editor);
      uint id = 0;
      if (ReadUInt(row, l->lookupIdField, "uint", &id)) TableEditor_Select(editor, id);
      eInstance_DecRef(editor);
    }
    // The search row is released after each look-up record, whether or not any editor was made.
    ReleaseRow(row);
  }
}

}  // namespace

/* ---- Operations ---- */

void TableEditor_ClearEditors(Instance * self, bool keepSelection) {
  // The held reference keeps `self` alive while sub-editors are destroyed. `selectedId` is kept
  // only with `keepSelection`, as `TableEditor_Load` asks. Box clearing and the modified reset
  // happen under `internalUpdate`, so they raise a single state change at the end.
  auto * e = TableEditor::Of(self);
  HeldInstance held(self);
  if (!keepSelection) e->selectedId = 0;
  e->internalUpdate = true;
  for (int i = 0; i < e->fieldBoxes.count; i++) FieldBox_Clear(e->fieldBoxes.items[i]);
  // Both lists are taken out of the editor before any window is destroyed. Code run by a destroy
  // that reaches this editor's lists then finds them empty instead of mid-iteration.
  HeldList dynamic = e->dynamicEditors, subs = e->subEditors;
  e->dynamicEditors = HeldList{};
  e->subEditors = HeldList{};
  for (int i = 0; i < dynamic.count; i++) Window::Destroy(dynamic.items[i], 0);
  for (int i = 0; i < subs.count; i++) {
    Window::Destroy(subs.items[i], 0);
    /* No longer registered here. */
    TableEditor::Of(subs.items[i])->masterEditor = nullptr;
  }
  HeldList_Release(dynamic);
  HeldList_Release(subs);
  Window::modifiedDocument.Set(self, false);
  e->internalUpdate = false;
  StateChanged(self);
}

// Modification notices are passed on as a state change except while the editor itself is loading,
// writing or clearing.
void TableEditor_NotifyModifiedDocument(Instance * self) {
  if (!TableEditor::Of(self)->internalUpdate) StateChanged(self);
}

void TableEditor_Load(Instance * self) {
  // Order: clear the editors but keep the selection, let `OnLoad` run, position the look-ups, then
  // load the boxes and build the dynamic look-up editors. The look-ups are positioned before the
  // boxes load. The modified flag is cleared under `internalUpdate`, so loading never leaves the
  // document modified.
  auto * e = TableEditor::Of(self);
  HeldInstance held(self);
  TableEditor_ClearEditors(self, true);
  TableEditor::OnLoad(self);
  e->internalUpdate = true;
  PositionLookups(self);
  for (int i = 0; i < e->fieldBoxes.count; i++) FieldBox_Load(e->fieldBoxes.items[i]);
  TableEditor::OnCreateDynamicLookupEditors(self);
  Window::size.Set(self, Window::size.Get(self));
  Window::modifiedDocument.Set(self, false);
  e->internalUpdate = false;
  StateChanged(self);
}

/* The editors' values and the sub-editors' go into their records in one transaction. A write or
   commit that fails leaves the editor modified, renames no list row and tells the user. */
bool TableEditor_Write(Instance * self) {
  // Without a database, or when `Begin` fails, the records are written without a transaction and
  // nothing is rolled back. Commit is tried only when every write succeeded, so one failed box
  // makes the whole save fail.
  HeldInstance held(self);
  Instance * db = DatabaseOf(self);
  const bool begun = db && Database::Begin(db);
  bool written = WriteRecord(self, db);
  /* Nothing of a save that failed part way is kept: the records stay as they were. */
  if (begun && written) written = Database::Commit(db);
  // Rollback follows a failed write or a failed commit, but only when a transaction was begun.
  if (begun && !written) RollBack(TableEditor::Of(self)->table);
  // On failure the user is told and the state is refreshed. The modified flag stays set, so the
  // changes can be saved again.
  if (!written) {
    Ask(self, DataText("Table Editor"), MessageBoxType::ok, DataText("Error saving entry"));
    StateChanged(self);
    return false;
  }
  Written(self);
  return true;
}

bool TableEditor_Select(Instance * self, uint id) {
  // Needs an id field and an edit row. An id that leaves the row nil, or a row id of 0, returns
  // false without loading; `selectedId` keeps its previous value. For example, `Select(0)` always
  // fails.
  auto * e = TableEditor::Of(self);
  if (!e->idField || !e->editRow) return false;
  Row::sysID.Set(e->editRow, id);
  if (Row::nil.Get(e->editRow) || !Row::sysID.Get(e->editRow)) return false;
  e->selectedId = Row::sysID.Get(e->editRow);
  TableEditor_Load(self);
  return true;
}

void TableEditor_SelectListRow(Instance * self, Instance * row) {
  // The row's tag is the record id. The list is moved to the row if it is not already there. The
  // record is loaded only if the edit row can be found by that id; otherwise the editors keep what
  // they showed.
  auto * e = TableEditor::Of(self);
  if (!row) return;
  e->lastSelectedRow = row;
  e->selectedId = (uint)DataRow::tag.Get(row);
  if (e->list && ListBox::currentRow.Get(e->list) != row) ListBox::SetCurrentRow(e->list, row, false);
  if (e->idField && FindId(e->editRow, e->idField, "zda::Id", e->selectedId)) TableEditor_Load(self);
}

bool TableEditor_ListSelect(Instance * self, Instance * row) {
  // Reselecting the last row is accepted with no action. With unsaved changes the list is first
  // put back on the old row while the user is asked. Cancel, or a failed save, returns false and
  // leaves the old row selected.
  auto * e = TableEditor::Of(self);
  if (row == e->lastSelectedRow) return true;
  HeldInstance held(self);
  bool answer = true;
  if (Modified(self)) {
    if (row && e->list && e->lastSelectedRow) ListBox::SetCurrentRow(e->list, e->lastSelectedRow, false);
    const int64 choice = TableEditor::OnLeavingModifiedDocument(self);
    if (choice == (int64)DialogResult::yes) {
      if (!TableEditor_Write(self)) return false;
    } else if (choice != (int64)DialogResult::no) {
      return false;
    }
    // After yes or no the editors are emptied and the list is moved to the requested row. The
    // function still returns false even though the row is loaded below.
    TableEditor_ClearEditors(self, false);
    if (e->list) ListBox::SetCurrentRow(e->list, row, false);
    answer = false;
  }
  if (row && e->list && ListBox::currentRow.Get(e->list) == row) TableEditor_SelectListRow(self, row);
  return answer;
}

bool TableEditor_NotifyClosing(Instance * self) {
  // Yes saves then reloads, and a failed save refuses. No reloads the stored record. Cancel
  // refuses; any other answer goes on as if nothing was modified. Listing and word indexing stop
  // whenever this returns true. `Step` calls it, so each step stops them too.
  HeldInstance held(self);
  if (Modified(self)) {
    const int64 choice = TableEditor::OnLeavingModifiedDocument(self);
    if (choice == (int64)DialogResult::yes) {
      if (!TableEditor_Write(self)) return false;
      TableEditor_Load(self);
    } else if (choice == (int64)DialogResult::no) {
      TableEditor_Load(self);
    } else if (choice == (int64)DialogResult::cancel) {
      return false;
    }
  }
  StopWordIndexing(self);
  StopListing(self);
  return true;
}

namespace {

bool PositionIndex(Instance * self, uint id);

/* The index row one step on, back to its first matching record past the end with `loopAround`. */
void StepIndex(Instance * self, bool forward, bool loopAround) {
  // When a step falls off the end and `loopAround` is set, the row walks the other way until a
  // step fails. That walk is bounded by the index's row count + 2 so it cannot run forever. One
  // step in the asked direction then lands on the record at the far end. For example, stepping
  // forward past the last of 5 matches walks back to before the first, then steps forward onto it.
  auto * e = TableEditor::Of(self);
  Instance * row = e->indexRow;
  if (!row) return;
  const bool on = forward ? Row_Next(row) : Row_Previous(row);
  if (!on && loopAround) {
    const uint limit = e->index ? Table::rowsCount.Get(e->index) + 2 : 2;
    for (uint i = 0; i < limit && (forward ? Row_Previous(row) : Row_Next(row)); i++) {
    }
    if (forward)
      Row_Next(row);
    else
      Row_Previous(row);
  }
}

bool Step(Instance * self, bool forward, bool loopAround) {
  // Stops first if the user cancels leaving a modified record. `shown` is the record the editors
  // show now; 0 means none.
  auto * e = TableEditor::Of(self);
  if (!TableEditor_NotifyClosing(self)) return false;
  if (!e->editRow) return false;
  const uint shown = Row::sysID.Get(e->editRow);
  /* A row found by a field's value steps among the records that match it: the step goes from
     the record itself, in the table's order. */
  if (shown) Row::sysID.Set(e->editRow, shown);
  // Filter navigation steps the index row, which walks only records matching the filter, and
  // copies its record to the edit row. Without it, the edit row steps through the table itself.
  if (e->filterNavigation && e->indexRow) {
    StepIndex(self, forward, loopAround);
    if (!Row::nil.Get(e->indexRow)) {
      // When the edit row is nil and the index row has landed on the record already selected, one
      // more step is taken without looping, so the step does not stay on the same record.
      if (Row::nil.Get(e->editRow) && Row::sysID.Get(e->indexRow) == e->selectedId) StepIndex(self, forward, false);
    }
    if (!Row::nil.Get(e->indexRow))
      Row::sysID.Set(e->editRow, Row::sysID.Get(e->indexRow));
    else
      Row_Select(e->editRow, MoveOptions::nil);
  } else {
    const bool on = forward ? Row_Next(e->editRow) : Row_Previous(e->editRow);
    if (!on && loopAround) {
      if (forward)
        Row_Next(e->editRow);
      else
        Row_Previous(e->editRow);
    }
  }
  // A nil row or a zero id means the step went past the end, so false is returned. Nothing is
  // loaded, and the editors keep the record they had.
  if (Row::nil.Get(e->editRow) || !Row::sysID.Get(e->editRow)) {
    /* Past the end: the editing row (and the index row) go back to the record the editors show,
       so that a later write has its record and the other step starts from it. */
    if (shown) Row::sysID.Set(e->editRow, shown);
    // The index row is put back on the selected record within the filter, so the next step starts
    // from where the user is.
    if (e->filterNavigation) PositionIndex(self, e->filterId);
    return false;
  }
  // The new record becomes the selection and is loaded, which also clears the modified flag.
  e->selectedId = Row::sysID.Get(e->editRow);
  TableEditor_Load(self);
  return true;
}

}  // namespace

// Both wrap `Step`; the direction is the only difference.
bool TableEditor_SelectNext(Instance * self, bool loopAround) { return Step(self, true, loopAround); }
bool TableEditor_SelectPrevious(Instance * self, bool loopAround) { return Step(self, false, loopAround); }

namespace {

/* Puts the index row on the record of `selectedId` among those whose filter field equals `id`;
   false when none is. */
bool PositionIndex(Instance * self, uint id) {
  // Scans the records whose filter field equals `id`, in index order, until the selected record's
  // id is read from one. The scan also stops when the row turns nil or cannot move further; the
  // row is left on the last record scanned.
  auto * e = TableEditor::Of(self);
  Instance * idField = TableEditor_IdField(self);
  if (!idField || !e->indexRow) return false;
  for (bool on = FindId(e->indexRow, e->indexFilterField, "zda::Id", id); on && !Row::nil.Get(e->indexRow);
       on = Row_Next(e->indexRow)) {
    uint recordId = 0;
    if (ReadUInt(e->indexRow, idField, "zda::Id", &recordId) && recordId == e->selectedId) return true;
  }
  return false;
}

}  // namespace

bool TableEditor_Filter(Instance * self, uint id) {
  auto * e = TableEditor::Of(self);
  // A selected record, an index, a filter field and an index row are all needed. The filter turns
  // on only if the selected record is among those matching `id`; otherwise the current navigation
  // is kept.
  if (!e->selectedId || !e->index || !e->indexFilterField || !e->indexRow) return false;
  if (!PositionIndex(self, id)) return false;
  e->filterNavigation = true;
  e->filterId = id;
  return true;
}

/* ---- Life and registration ---- */

bool TableEditor::Construct(Instance * self) {
  // The edit row keeps its own reference. Construction fails if the edit row or either timer
  // cannot be made.
  auto * e = Of(self);
  e->editRow = Row::New();
  if (e->editRow) eInstance_IncRef(e->editRow);
  e->listTimer = NewListingTimer(self);
  e->prepTimer = NewWordListPrepTimer(self);
  return e->editRow && e->listTimer && e->prepTimer;
}

void TableEditor::Destruct(Instance * self) {
  // Back-pointers are cleared before the lists are released. Field boxes and sub-editors kept
  // alive elsewhere then no longer point at this editor. Dynamic editors are cleared only where
  // this editor is still their master.
  auto * e = Of(self);
  StopListing(self);
  if (e->masterEditor) e->masterEditor = nullptr;
  for (int i = 0; i < e->fieldBoxes.count; i++) FieldBox::Of(e->fieldBoxes.items[i])->editor = nullptr;
  for (int i = 0; i < e->subEditors.count; i++) Of(e->subEditors.items[i])->masterEditor = nullptr;
  for (int i = 0; i < e->dynamicEditors.count; i++)
    if (Of(e->dynamicEditors.items[i])->masterEditor == self) Of(e->dynamicEditors.items[i])->masterEditor = nullptr;
  HeldList_Release(e->fieldBoxes);
  HeldList_Release(e->subEditors);
  HeldList_Release(e->dynamicEditors);
  // Passing null through `ReplaceTables` drops the references to every search table, SQLite search
  // table and look-up, and empties their arrays.
  ReplaceTables(e->searchTables, nullptr);
  ReplaceTables(e->sqliteSearchTables, nullptr);
  ReplaceTables(e->lookups, nullptr);
  ReleaseRow(e->editRow);
  ReleaseRow(e->indexRow);
  e->editRow = e->indexRow = nullptr;
  if (e->listTimer) eInstance_DecRef(e->listTimer);
  e->listTimer = nullptr;
  // Word indexing stops before `prepTimer` is released.
  StopWordIndexing(self);
  if (e->prepTimer) eInstance_DecRef(e->prepTimer);
  e->prepTimer = nullptr;
  WordIndex_Delete(static_cast<WordIndex *>(e->wordIndex));
  e->wordIndex = nullptr;
  eSystem_Delete(e->searchString);
  eSystem_Delete(e->foldedSearch);
  e->searchString = e->foldedSearch = nullptr;
}

// Registers the stored fields, the virtual handlers with their defaults, the properties, the
// public methods, the window overrides and the watches. A null getter or setter makes a property
// write-only or read-only.
void TableEditor::Describe(ClassBuilder<TableEditor> & c) {
  c.Member("table", "zda::Table", &Data::table, privateAccess);
  c.Member("index", "zda::Table", &Data::index, privateAccess);
  c.Member("list", "zovra::gui::controls::ListBox", &Data::list, privateAccess);
  c.Member("listFields", "zovra::com::Array<zda::ListField>", &Data::listFields, privateAccess);
  c.Member("listSortOrder", "int", &Data::listSortOrder, privateAccess);
  c.Member("listSortField", "zovra::gui::controls::DataField", &Data::listSortField, privateAccess);
  c.Member("disabledFullListing", "bool", &Data::disabledFullListing, privateAccess);
  c.Member("searchTables", "zovra::com::Array<zda::StringSearchTable>", &Data::searchTables, privateAccess);
  c.Member("sqliteSearchTables", "zovra::com::Array<zda::SQLiteSearchTable>", &Data::sqliteSearchTables,
           privateAccess);
  c.Member("searchString", "String", &Data::searchString, privateAccess);
  c.Member("dynamicLookupEditors", "zovra::com::Array<zda::LookupEditor>", &Data::dynamicLookupEditors, privateAccess);
  c.Member("selectedId", "zda::Id", &Data::selectedId, privateAccess);
  c.Member("idField", "zda::Field", &Data::idField, privateAccess);
  c.Member("stringField", "zda::Field", &Data::stringField, privateAccess);
  c.Member("indexFilterField", "zda::Field", &Data::indexFilterField, privateAccess);
  c.Member("readOnly", "bool", &Data::readOnly, privateAccess);
  c.Member("masterEditor", "zda::TableEditor", &Data::masterEditor, privateAccess);
  // Each held list is exposed as three members (items, count, capacity) over the same `HeldList`
  // field.
  c.Member("fieldBoxesItems", "void *", &Data::fieldBoxes, &HeldList::items, privateAccess);
  c.Member("fieldBoxesCount", "int", &Data::fieldBoxes, &HeldList::count, privateAccess);
  c.Member("fieldBoxesCapacity", "int", &Data::fieldBoxes, &HeldList::capacity, privateAccess);
  c.Member("subEditorsItems", "void *", &Data::subEditors, &HeldList::items, privateAccess);
  c.Member("subEditorsCount", "int", &Data::subEditors, &HeldList::count, privateAccess);
  c.Member("subEditorsCapacity", "int", &Data::subEditors, &HeldList::capacity, privateAccess);
  c.Member("dynamicEditorsItems", "void *", &Data::dynamicEditors, &HeldList::items, privateAccess);
  c.Member("dynamicEditorsCount", "int", &Data::dynamicEditors, &HeldList::count, privateAccess);
  c.Member("dynamicEditorsCapacity", "int", &Data::dynamicEditors, &HeldList::capacity, privateAccess);
  c.Member("internalUpdate", "bool", &Data::internalUpdate, privateAccess);
  c.Member("editRow", "zda::Row", &Data::editRow, privateAccess);
  c.Member("indexRow", "zda::Row", &Data::indexRow, privateAccess);
  c.Member("lastSelectedRow", "zovra::gui::controls::DataRow", &Data::lastSelectedRow, privateAccess);
  c.Member("filterNavigation", "bool", &Data::filterNavigation, privateAccess);
  c.Member("filterId", "zda::Id", &Data::filterId, privateAccess);
  c.Member("lookups", "zovra::com::Array<zda::Lookup>", &Data::lookups, privateAccess);
  c.Member("foldedSearch", "char *", &Data::foldedSearch, privateAccess);
  c.Member("foldedSize", "uint", &Data::foldedSize, privateAccess);
  c.Member("listTimer", "zovra::gui::Timer", &Data::listTimer, privateAccess);
  c.Member("wordIndex", "void *", &Data::wordIndex, privateAccess);
  c.Member("prepTimer", "zovra::gui::Timer", &Data::prepTimer, privateAccess);
  c.Member("initialized", "bool", &Data::initialized, privateAccess);
  // These three virtuals have no default handler; the others fall back to the functions given.
  c.Virtual(OnInitialize);
  c.Virtual(OnLoad);
  c.Virtual(OnStateChanged);
  c.Virtual(OnLeavingModifiedDocument, TableEditor_OnLeavingModifiedDocument);
  c.Virtual(OnRemovalRequest, TableEditor_OnRemovalRequest);
  c.Virtual(OnList, TableEditor_DefaultOnList);
  c.Virtual(OnCreateDynamicLookupEditors, TableEditor_OnCreateDynamicLookupEditors);
  c.Property<SetTable, GetTable>(table);
  c.Property<SetIndex, GetIndex>(index);
  c.Property<SetList, nullptr>(list);
  c.Property<SetListFields, nullptr>(listFields);
  c.Property<SetListSortOrder, GetListSortOrder>(listSortOrder);
  c.Property<SetListSortField, GetListSortField>(listSortField);
  c.Property<SetDisabledFullListing, GetDisabledFullListing>(disabledFullListing);
  // `searchFields` has no stored field of its own. Setting it builds a one-table `searchTables`
  // from the table and id field set before it.
  c.Property<SetSearchFields, nullptr>(searchFields);
  c.Property<SetSearchTables, nullptr>(searchTables);
  c.Property<SetSQLiteSearchTables, nullptr>(sqliteSearchTables);
  c.Property<SetSearchString, nullptr>(searchString);
  c.Property<SetDynamicLookupEditors, nullptr>(dynamicLookupEditors);
  // `selectedId` is read-only from outside; it changes only through selection, stepping and
  // clearing.
  c.Property<nullptr, GetSelectedId>(selectedId);
  c.Property<SetIdField, GetIdField>(idField);
  c.Property<SetStringField, GetStringField>(stringField);
  c.Property<SetIndexFilterField, GetIndexFilterField>(indexFilterField);
  c.Property<SetReadOnly, GetReadOnly>(readOnly);
  c.Property<SetMasterEditor, GetMasterEditor>(masterEditor);
  c.Property<SetLookups, nullptr>(lookups);
  c.Method("void CreateRow(void)", TableEditor_CreateRow);
  c.Method("void Enumerate(void)", TableEditor_Enumerate);
  c.Method("bool Filter(zda::Id id)", TableEditor_Filter);
  c.Method("bool ListSelect(zovra::gui::controls::DataRow row)", TableEditor_ListSelect);
  c.Method("void Load(void)", TableEditor_Load);
  c.Method("bool NotifyClosing(void)", TableEditor_NotifyClosing);
  c.Method("void NotifyModifiedDocument(void)", TableEditor_NotifyModifiedDocument);
  c.Method("void Remove(void)", TableEditor_Remove);
  c.Method("bool Select(zda::Id id)", TableEditor_Select);
  c.Method("void SelectListRow(zovra::gui::controls::DataRow row)", TableEditor_SelectListRow);
  c.Method("bool SelectNext(bool loopAround)", TableEditor_SelectNext);
  c.Method("bool SelectPrevious(bool loopAround)", TableEditor_SelectPrevious);
  c.Method("bool Write(void)", TableEditor_Write);
  // Closing goes through `TableEditor_OnClose`, which asks about unsaved changes and can refuse.
  // Post-create does the one-time setup before calling the base window's handler.
  c.Override(Window::OnClose, TableEditor_OnClose);
  c.Override(Window::OnPostCreate, TableEditor_OnPostCreate);
  // Changes to parent or master make the window follow that editor as its master. Changes to the
  // modified flag become state changes unless the editor is updating itself.
  c.Watch(Window::parent, FollowParent);
  c.Watch(Window::master, FollowMaster);
  c.Watch(Window::modifiedDocument, FollowModified);
}

}  // namespace zda
