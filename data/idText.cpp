/* The text form of record ids: the value of the record's name field, read through the table's
 * shared look-up row.
 *
 * The look-up row is made on the first use and kept by the table (which releases it when it
 * goes); the library mutex guards its making and every use, since ids are shown from more than
 * one thread. The mutex is recursive, so a name field that is itself an id may be shown inside.
 * Every text is written into the caller's buffer and cut to fit it.
 */
#include <cstdio>
#include <cstring>

#include "data/dataAccess.h"
#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/texts.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"
#include "system/mutex.h"

namespace zda {

using zovra::com::MAX_F_STRING;
using zovra::sys::Mutex;

/* A copy of the name set, so the caller's text may go; null while the default holds. */
static char * defaultIdField;

void SetDefaultIdField(const char * name) {
  char * copy = name ? zovra::sys::CopyString(name) : nullptr;
  eSystem_Delete(defaultIdField);
  defaultIdField = copy;
}
const char * DefaultIdField() { return defaultIdField ? defaultIdField : "Id"; }

/* The table's look-up row, made and kept by the table on first use. Called under the mutex. */
static Instance * LookupRowOf(Instance * table) {
  Table::Data * t = Table::Of(table);
  if (!t->lookupRow) {
    Instance * row = Row::New();
    if (!row) return nullptr;
    eInstance_IncRef(row);
    Row::tbl.Set(row, table);
    t->lookupRow = row;
  }
  return t->lookupRow;
}

/* Writes the name field's value of the record the row is on into `tempString`. */
static void WriteNameOf(Instance * row, Instance * nameField, char * tempString) {
  Class * type = HoldingClassOf(Field::GetType(nameField));
  if (!type) return;
  /* Room for one value: a structure's own block, else a slot that fits any value. */
  const bool structure = type->type == structClass;
  void * block = structure ? eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1)) : nullptr;
  if (structure && !block) return;
  alignas(8) uint64 slot = 0;
  void * room = structure ? block : (void *)&slot;
  TypedObject value{type, room};
  if (Row_GetData(row, nameField, &value)) {
    void * held = block;
    if (!structure) memcpy(&held, &slot, sizeof held); /* the pointer the slot holds */
    const void * argument = structure ? block : HeldArgument(type, (void * const *)&slot);
    const char * text = zovra::com::CallOnGetString(type, argument, tempString, nullptr, nullptr);
    if (text && text != tempString) snprintf(tempString, MAX_F_STRING, "%s", text);
    /* A structure's OnFree releases what it holds; its block goes below. */
    if (!IsByValueType(type)) zovra::com::CallOnFree(type, held);
  }
  eSystem_Delete(block);
}

char * Id_OnGetString(Class * idClass, const uint * data, char * tempString, void *, bool *) {
  if (!data) return tempString;
  Instance * table = IdTableOf(idClass);
  if (!table) {
    snprintf(tempString, MAX_F_STRING, "%u", *data);
    return tempString;
  }
  Instance * idField = Table::FindField(table, DefaultIdField());
  void * mutex = LibraryMutex();
  if (mutex) Mutex::Wait(mutex);
  Instance * row = LookupRowOf(table);
  if (!*data) {
    snprintf(tempString, MAX_F_STRING, "%s", DataTextf("(Click to add a new %s...)", DataText("item")).c_str());
  } else if (row &&
             Row_Find(row, idField, MoveOptions::middle, MatchOptions::nil, TypedObject{Id::_class, (void *)data})) {
    Instance ** nameField = Id::ClassDataOf(idClass)->nameField;
    if (nameField && *nameField)
      WriteNameOf(row, *nameField, tempString);
    else
      PrintDataText("Id::OnGetString -- data type has no class_data(nameField)\n");
  } else {
    const char * name = Table::GetName(table);
    snprintf(tempString, MAX_F_STRING, "%s", DataTextf("(Invalid %s entry: %u)", name ? name : "", *data).c_str());
  }
  if (mutex) Mutex::Release(mutex);
  return tempString;
}

}  // namespace zda
