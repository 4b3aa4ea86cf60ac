/* The data widgets' layer of the data-access library: what of it shows or edits data in the
 * toolkit's controls. The core (data/) includes no GUI code; this layer stands on both, and the
 * library's load (data/libraryLoad.cpp) registers it.
 *
 * This header: the list-box methods of rows and tables, which fill a list box from a table's
 * fields and records, and the list editors of IdList, StringList and DataList with their saving.
 */
#pragma once

#include <cstring>

#include "object/form/runtime.h"

namespace zda {

/* Reads `fld` of the row's record and stores the value in the list row `dr` under the list field
   `df`. Always true. */
bool Row_GUIDataRowSetData(Instance * self, Instance * dr, Instance * df, Instance * fld);

/* Empties the list (rows and columns), then gives it one column per field of the table. */
void Table_GUIListBoxAddFields(Instance * self, Instance * listBox);
/* Empties the list's rows, then adds one row per record, tagged with its id, each cell read from
   the table field of the same place. */
void Table_GUIListBoxAddRows(Instance * self, Instance * listBox);
/* Empties the list's rows, then adds one row per record holding the named field's text. */
void Table_GUIListBoxAddRowsField(Instance * self, Instance * listBox, const char * fieldName);

/* The pointer a 64-bit value slot holds, and a pointer put in one (read and written whole, so that
   the optimiser's aliasing rules hold). */
inline void * PointerIn(const uint64 & slot) {
  void * pointer;
  memcpy(&pointer, &slot, sizeof pointer);
  return pointer;
}
inline void PutPointer(uint64 & slot, void * pointer) {
  slot = 0;
  memcpy(&slot, &pointer, sizeof pointer);
}

/* A Row bound to `table` and held (null for no table); ReleaseRow unbinds it and lets it go. */
Instance * NewBoundRow(Instance * table);
void ReleaseRow(Instance * row);
/* Ends the open transaction of `table`'s database that is not to be committed: SQL engines take it
   back; the others write at once and have none open. */
void RollBack(Instance * table);

/* The list-box methods of rows and tables, the first entries of the data widgets' line. */
bool RegisterListBoxRowMethods(Module * module);
/* Frees the default field names' copies (the defaults hold again). */
void UnregisterDataWidgetsModule();

/* The editors and saving of IdList, StringList and DataList, and the multi-line texts' editors,
   given to the types registered on the library's data types' line. */
bool RegisterDataTypeEditors(Module * module);

}  // namespace zda
