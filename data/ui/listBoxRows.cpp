/* The list-box methods of rows and tables: a table's fields become a list's columns and its
 * records the list's rows, each value read through the row's driver and stored in the cell
 * through the column type's own methods.
 */
#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"
#include "data/ui/dataWidgets.h"
#include "gui/controls/listBox.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::CallOnFree;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

Instance * NewBoundRow(Instance * table) {
  if (!table) return nullptr;
  Instance * row = Row::New();
  if (!row) return nullptr;
  eInstance_IncRef(row);
  Row::tbl.Set(row, table);
  return row;
}

void ReleaseRow(Instance * row) {
  if (!row) return;
  Row::tbl.Set(row, nullptr);
  eInstance_DecRef(row);
}

void RollBack(Instance * table) {
  Instance * row = NewBoundRow(table);
  if (!row) return;
  Row_Query(row, "ROLLBACK;");
  Row_Query(row, nullptr);
  ReleaseRow(row);
}

bool Row_GUIDataRowSetData(Instance * self, Instance * dr, Instance * df, Instance * fld) {
  if (!self || !dr || !df || !fld) return true;
  Class * type = HoldingClassOf(Field::GetType(fld));
  if (!type) return true;
  /* A structure is read into a zeroed block of its size; anything else into a zeroed 64-bit
     slot (a value, or the pointer of an object or a text). */
  void * block = nullptr;
  uint64 slot = 0;
  if (type->type == structClass) {
    block = eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1));
    if (!block) return true;
  }
  void * storage = block ? block : static_cast<void *>(&slot);
  TypedObject out{type, storage};
  Row_GetData(self, fld, &out);
  const bool byValue = IsByValueType(type);
  void * value = byValue || block ? storage : *static_cast<void **>(storage);
  void * stored = DataRow::SetData(dr, df, value);
  if (block) {
    eSystem_Delete(block);
  } else if (!byValue && value) {
    /* The list copies a text only into a column that owns its values; it keeps any other
       pointer. What it did not keep is freed here, never what it holds. */
    const bool copied = IsStringType(type) && DataField::freeData.Get(df);
    if (!stored || copied) CallOnFree(type, value);
  }
  return true;
}

void Table_GUIListBoxAddFields(Instance * self, Instance * listBox) {
  if (!self || !listBox) return;
  ListBox::ClearFields(listBox);
  for (Instance * f = Table::GetFirstField(self); f; f = Field::GetNext(f)) {
    Instance * column = DataField::New();
    if (!column) break;
    DataField::alignment.Set(column, zovra::gfx::Alignment::left);
    DataField::dataType.Set(column, Field::GetType(f));
    DataField::editable.Set(column, true);
    DataField::header.Set(column, Field::GetName(f));
    DataField::width.Set(column, 100);
    if (!ListBox::AddField(listBox, column)) eInstance_Delete(column);
  }
}

void Table_GUIListBoxAddRows(Instance * self, Instance * listBox) {
  if (!listBox) return;
  ListBox::Clear(listBox);
  if (!self || Table::rowsCount.Get(self) == 0) return;
  Instance * row = NewBoundRow(self);
  if (!row) return;
  while (Row_Next(row)) {
    Instance * listRow = nullptr;
    Instance * column = ListBox::firstField.Get(listBox);
    for (Instance * f = Table::GetFirstField(self); f && column; f = Field::GetNext(f), column = DataField::Of(column)->next) {
      if (!listRow) {
        listRow = ListBox::AddRow(listBox);
        if (!listRow) break;
        DataRow::tag.Set(listRow, (int64)Row::sysID.Get(row));
      }
      Row_GUIDataRowSetData(row, listRow, column, f);
    }
    if (!listRow) break;
  }
  ReleaseRow(row);
}

/* The field is read in its own type and shown in its text form: a text as it is (whole), any other
   value through its type, so that a number field's rows read as its numbers. (Asking a driver for a
   number as a text would hand back the number's bytes as a text's pointer.) */
void Table_GUIListBoxAddRowsField(Instance * self, Instance * listBox, const char * fieldName) {
  if (!listBox) return;
  ListBox::Clear(listBox);
  if (!self || !fieldName) return;
  Instance * field = Table::FindField(self, fieldName);
  Class * type = field ? HoldingClassOf(Field::GetType(field)) : nullptr;
  if (!type) return;
  Instance * row = NewBoundRow(self);
  if (!row) return;
  const uint blockSize = (uint)(type->type == structClass && type->structSize > 0 ? type->structSize : 1);
  while (Row_Next(row)) {
    void * block = type->type == structClass ? eSystem_New0(blockSize) : nullptr;
    if (type->type == structClass && !block) break;
    uint64 slot = 0;
    void * storage = block ? block : static_cast<void *>(&slot);
    TypedObject out{type, storage};
    Row_GetData(row, field, &out);
    const bool byValue = IsByValueType(type);
    void * value = byValue || block ? storage : *static_cast<void **>(storage);
    Instance * listRow = nullptr;
    if (IsStringType(type)) {
      listRow = ListBox::AddString(listBox, static_cast<const char *>(value));
    } else {
      char text[zovra::sys::MAX_F_STRING] = {};
      const char * shown = value || byValue ? zovra::com::CallOnGetString(type, value, text, nullptr, nullptr) : "";
      listRow = ListBox::AddString(listBox, shown ? shown : "");
    }
    if (block)
      eSystem_Delete(block);
    else if (!byValue && value)
      CallOnFree(type, value);
    if (!listRow) break;
  }
  ReleaseRow(row);
}

/* The methods join the classes of the core, which registered before this line. */
bool RegisterListBoxRowMethods(Module * module) {
  Class * rowClass = zovra::com::eSystem_FindClass(module, "zda::Row");
  Class * tableClass = zovra::com::eSystem_FindClass(module, "zda::Table");
  zovra::com::ClassEntries row(rowClass, module);
  row.Method(
      "bool GUIDataRowSetData(zovra::gui::controls::DataRow dr, zovra::gui::controls::DataField df, zda::Field fld)",
      Row_GUIDataRowSetData);
  zovra::com::ClassEntries table(tableClass, module);
  table.Method("void GUIListBoxAddFields(zovra::gui::controls::ListBox listBox)", Table_GUIListBoxAddFields);
  table.Method("void GUIListBoxAddRows(zovra::gui::controls::ListBox listBox)", Table_GUIListBoxAddRows);
  table.Method("void GUIListBoxAddRowsField(zovra::gui::controls::ListBox listBox, const String name)",
               Table_GUIListBoxAddRowsField);
  return rowClass && tableClass && row.Succeeded() && table.Succeeded();
}

}  // namespace zda
