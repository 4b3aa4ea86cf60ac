/* The table editor's list rows: filling a row from a record through the list fields (texts,
 * look-ups of related records, custom texts, values), sorting, and creating and removing records.
 */
#include <cstring>
#include <string>

#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/texts.h"
#include "data/ui/tableEditor.h"
#include "gui/controls/listBox.h"
#include "gui/core/window.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::CallOnFree;
using zovra::com::CallOnGetString;
using zovra::gui::Window;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

namespace {

// Null when the library module is not loaded; callers then treat the class as no match.
Class * LibraryClass(const char * name) {
  Module * module = LibraryModule();
  return module ? eSystem_FindClass(module, name) : nullptr;
}

// False when either class is missing, so a type never counts as derived from a class the library
// lacks.
bool Derives(Class * type, const char * baseName) {
  Class * base = LibraryClass(baseName);
  return type && base && eClass_IsDerived(type, base);
}

bool IsTextType(Class * type) { return IsStringType(type) || Derives(type, "char *"); }
bool IsIdType(Class * type) { return type && Id::_class && eClass_IsDerived(type, Id::_class); }

/* A field's value read in its own type, released by Release. */
struct FieldValue {
  Class * type = nullptr;
  void * block = nullptr; /* a structure's buffer */
  uint64 slot = 0;        /* the value, or an object's or structure's address */
  // The result of Row_GetData; when false, slot and block still hold zeros.
  bool read = false;

  // An object or a plain value is read into slot itself. A structure is read into a zeroed buffer
  // of structSize bytes whose address is also put in slot.
  FieldValue(Instance * row, Instance * field) {
    type = field ? HoldingClassOf(Field::GetType(field)) : nullptr;
    if (!type) return;
    if (type->type == structClass) {
      // At least one byte is allocated, so a zero-size structure still gets a buffer and block is
      // non-null.
      block = eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
      if (!block) return;
      PutPointer(slot, block);
    }
    TypedObject out{type, block ? block : static_cast<void *>(&slot)};
    read = Row_GetData(row, field, &out);
  }
  // Frees the structure's contents and buffer, or the object in slot unless take() cleared it;
  // plain values need nothing.
  ~FieldValue() {
    if (!type) return;
    if (block) {
      CallOnFree(type, block);
      eSystem_Delete(block);
    } else if (type->type == normalClass || type->type == noHeadClass) {
      if (void * object = PointerIn(slot)) CallOnFree(type, object);
    }
  }
  FieldValue(const FieldValue &) = delete;
  FieldValue & operator=(const FieldValue &) = delete;

  bool byPointer() const { return type && (type->type == normalClass || type->type == noHeadClass); }
  /* The value as a list cell takes it: the object, the structure, or the value's address. */
  const void * cell() const {
    if (block) return block;
    return byPointer() ? PointerIn(slot) : static_cast<const void *>(&slot);
  }
  /* The value as the type's standard methods take it. */
  const void * argument() const { return HeldArgument(type, (void * const *)&slot); }
  /* The object, handed over to the caller (the value no longer frees it). */
  void * take() {
    // With slot at zero the destructor finds no object to free, so ownership passes to the caller.
    void * object = PointerIn(slot);
    slot = 0;
    return object;
  }
  // Objects and structures give 0, and an unread value gives 0 from its zeroed slot. A 2-byte
  // value of 0x1234 gives 0x1234; sizes other than 1, 2 and 8 are cut to 32 bits.
  uint64 number() const {
    if (!type || byPointer() || block) return 0;
    switch (type->typeSize) {
    case 1: return *(const uint8_t *)&slot;
    case 2: return (uint16)slot; /* the value's bytes lie first: little-endian */
    case 8: return slot;
    default: return (uint32)slot;
    }
  }
};

/* A text for the cell; freed here unless the list kept the pointer. */
void PutText(Instance * listRow, Instance * dataField, char * text) {
  // Takes ownership of the text. It is deleted here when SetData returned null, or when the data
  // field has freeData set and a text type; otherwise the list keeps the pointer.
  if (!text) return;
  void * stored = DataRow::SetData(listRow, dataField, text);
  const bool copied = DataField::freeData.Get(dataField) && IsTextType(DataField::dataType.Get(dataField));
  if (!stored || copied) eSystem_Delete(text);
}

char * TextOf(const FieldValue & value) {
  char buffer[zovra::sys::MAX_F_STRING] = {};
  // An unread value gives an empty text rather than null, so the cell is still set.
  if (!value.read) return zovra::sys::CopyString("");
  const char * text = CallOnGetString(value.type, value.argument(), buffer, nullptr, nullptr);
  return zovra::sys::CopyString(text ? text : "");
}

/* The related record's text of an id through a list field's look-up, or null. */
char * LookedUpText(const ListFieldRecord & f, uint64 id) {
  if (!f.lookupFindField || !f.lookupValueField) return nullptr;
  // The look-up index is used when set, otherwise the find field's own table. Only id-typed find
  // fields with text value fields are looked up.
  Instance * table = f.lookupFindIndex ? f.lookupFindIndex : Field::GetTable(f.lookupFindField);
  if (!table || !IsIdType(Field::GetType(f.lookupFindField)) || !IsTextType(Field::GetType(f.lookupValueField)))
    return nullptr;
  Instance * row = NewBoundRow(table);
  if (!row) return nullptr;
  char * text = nullptr;
  // The id is cut to 32 bits to match the Id value it is compared with.
  uint32 value = (uint32)id;
  if (Row_Find(row, f.lookupFindField, MoveOptions::middle, MatchOptions::nil, TypedObject{Id::_class, &value})) {
    FieldValue shown(row, f.lookupValueField);
    // The text is taken out of the value, so it survives ReleaseRow and belongs to the caller.
    if (shown.read) text = static_cast<char *>(shown.take());
  }
  ReleaseRow(row);
  return text;
}

// Text fields pass their own text. Id fields go through CustomLookup or the related record's text.
// Other values become CustomLookup's text, their own text form when the cell takes text, or else
// the raw cell value.
void FillCell(Instance * row, Instance * listRow, const ListFieldRecord & f) {
  Class * fieldType = Field::GetType(f.field);
  if (IsTextType(fieldType)) {
    FieldValue value(row, f.field);
    if (value.read) PutText(listRow, f.dataField, static_cast<char *>(value.take()));
    return;
  }
  if (IsIdType(fieldType)) {
    FieldValue value(row, f.field);
    if (!value.read) return;
    char * text = f.CustomLookup ? f.CustomLookup(value.number()) : LookedUpText(f, value.number());
    PutText(listRow, f.dataField, text);
    return;
  }
  FieldValue value(row, f.field);
  if (!value.read) return;
  if (f.CustomLookup) {
    PutText(listRow, f.dataField, f.CustomLookup(value.number()));
  } else if (IsTextType(DataField::dataType.Get(f.dataField))) {
    PutText(listRow, f.dataField, TextOf(value));
  } else {
    void * stored = DataRow::SetData(listRow, f.dataField, value.cell());
    /* An object the list kept is the list's now. */
    if (stored && value.byPointer() && *(void **)stored == value.cell()) value.take();
  }
}

}  // namespace

// Fills each list field that has both a field and a data field; a null record or list row does
// nothing. With select, and no row current, the row tagged with selectedId is found and selected.
void TableEditor_FillListRow(Instance * self, Instance * row, Instance * listRow, bool select) {
  auto * e = TableEditor::Of(self);
  if (!row || !listRow) return;
  for (int i = 0; i < ArrayCount(e->listFields); i++) {
    auto * f = static_cast<ListFieldRecord *>(ArrayElement(e->listFields, i, sizeof(ListFieldRecord)));
    if (f && f->field && f->dataField) FillCell(row, listRow, *f);
  }
  if (select && e->list && !ListBox::currentRow.Get(e->list))
    if (Instance * shown = ListBox::FindRow(e->list, (int64)e->selectedId)) TableEditor_SelectListRow(self, shown);
}

void TableEditor_SortList(Instance * self) {
  auto * e = TableEditor::Of(self);
  if (e->list) ListBox::Sort(e->list, e->listSortField, e->listSortOrder);
}

void TableEditor_CreateRow(Instance * self) {
  auto * e = TableEditor::Of(self);
  // Nothing happens without a table, an edit row bound to a table, or while the editor reports a
  // modified document.
  if (!e->table || !e->editRow || !Row::tbl.Get(e->editRow) || Window::modifiedDocument.Get(self)) return;
  HeldInstance held(self);
  Instance * idField = e->idField;
  Class * uintClass = LibraryClass("uint");
  Class * intClass = LibraryClass("int");
  // The proposed id is the last record's id plus one, or 1 when there is no id field, the table is
  // empty or the id cannot be read: a last id of 41 proposes 42.
  uint proposed = 1;
  if (idField && uintClass) {
    if (Instance * last = NewBoundRow(e->table)) {
      uint lastId = 0;
      TypedObject out{uintClass, &lastId};
      if (Row_Last(last) && Row_GetData(last, idField, &out)) proposed = lastId + 1;
      ReleaseRow(last);
    }
  }
  TableEditor_ClearEditors(self, false);
  if (!Row_Add(e->editRow)) return;
  uint id = proposed;
  int assigned = 0;
  TypedObject asInt{intClass, &assigned};
  // An id that Row_Add already gave the record, read as a nonzero int, is kept; otherwise the
  // proposed id is written. With 0 read and 42 proposed, 42 is written and selected.
  if (idField && intClass && Row_GetData(e->editRow, idField, &asInt) && assigned)
    id = (uint)assigned;
  else if (idField && uintClass)
    Row_SetData(e->editRow, idField, TypedObject{uintClass, &proposed});
  e->selectedId = id;
  const std::string placeholder = std::string("[") + DataText("New") + "]";
  Instance * added = nullptr;
  if (ArrayCount(e->listFields) > 0) {
    if (idField)
      for (int i = 0; i < ArrayCount(e->listFields); i++) {
        auto * f = static_cast<ListFieldRecord *>(ArrayElement(e->listFields, i, sizeof(ListFieldRecord)));
        // Only text fields get the placeholder, and only when there is an id field.
        if (f && f->field && f->dataField && IsTextType(Field::GetType(f->field)))
          Row_SetData(e->editRow, f->field, TypedObject{Field::GetType(f->field), (void *)placeholder.c_str()});
      }
    // The list row is tagged with the id, then filled from the record found again by that id. If
    // none is found, the row stays tagged but empty.
    if (e->list && (added = ListBox::AddRow(e->list))) {
      DataRow::tag.Set(added, (int64)id);
      Instance * found = NewBoundRow(e->table);
      uint value = id;
      if (found && idField && uintClass &&
          Row_Find(found, idField, MoveOptions::middle, MatchOptions::nil, TypedObject{uintClass, &value}))
        TableEditor_FillListRow(self, found, added, false);
      ReleaseRow(found);
    }
  } else if (idField && e->stringField) {
    Row_SetData(e->editRow, e->stringField, TypedObject{Field::GetType(e->stringField), (void *)placeholder.c_str()});
    if (e->list && (added = ListBox::AddString(e->list, placeholder.c_str()))) DataRow::tag.Set(added, (int64)id);
  }
  if (e->list) {
    // Sorting comes before selecting, so the added row is selected in its sorted place.
    TableEditor_SortList(self);
    if (added) TableEditor_SelectListRow(self, added);
  }
  TableEditor::OnStateChanged(self);
}

void TableEditor_Remove(Instance * self) {
  auto * e = TableEditor::Of(self);
  // Only a stored record (one with a system id) is removed, and only when OnRemovalRequest agrees.
  if (!e->editRow || !Row::sysID.Get(e->editRow) || !TableEditor::OnRemovalRequest(self)) return;
  HeldInstance held(self);
  Row_Delete(e->editRow);
  if (e->list)
    if (Instance * current = ListBox::currentRow.Get(e->list)) {
      // lastSelectedRow is cleared first when it is the row being deleted, so it never points at a
      // deleted list row.
      if (current == e->lastSelectedRow) e->lastSelectedRow = nullptr;
      ListBox::DeleteRow(e->list, current);
    }
  TableEditor_ClearEditors(self, false);
  if (e->list)
    if (Instance * current = ListBox::currentRow.Get(e->list)) TableEditor_SelectListRow(self, current);
  TableEditor::OnStateChanged(self);
}

}  // namespace zda
