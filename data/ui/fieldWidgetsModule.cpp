/* The data widgets' module line: its defines, the default field names, the name formatter, and the
 * registration of the widgets in their fixed order after the row and table list-box methods.
 */
#include <cstring>

#include "data/dataAccess.h"
#include "data/dataTypes.h"
#include "data/dataTypesInternal.h"
#include "data/ui/dataWidgets.h"
#include "data/ui/fieldWidgets.h"
#include "object/form/classEntries.h"
#include "object/text/stringUtilities.h"
#include "object/types/dataTypes.h"

namespace zda {

using zovra::com::PublishDefine;
using zovra::com::PublishFunction;

/* ---- Default field names ---- */

namespace {

/* Copies of the names set; null while the default holds. */
char * defaultNameField;

void SetDefaultNameFieldEntry(const char * name) { SetDefaultNameField(name); }
void SetDefaultIdFieldEntry(const char * name) { SetDefaultIdField(name); }

}  // namespace

void SetDefaultNameField(const char * name) {
  char * copy = name ? zovra::sys::CopyString(name) : nullptr;
  eSystem_Delete(defaultNameField);
  defaultNameField = copy;
}
const char * DefaultNameField() { return defaultNameField ? defaultNameField : "Name"; }
const char * DefaultActiveField() { return "Active"; }

/* ---- The name of a record ---- */

char * GetNameString(Instance * row, Instance * nameField) {
  if (!row || !nameField) return nullptr;
  Class * type = HoldingClassOf(Field::GetType(nameField));
  if (!type) return nullptr;
  if (IsStringType(type)) {
    char * text = nullptr;
    TypedObject out{type, &text};
    if (!Row_GetData(row, nameField, &out)) {
      eSystem_Delete(text);
      return nullptr;
    }
    return text;
  }
  /* Room for one value: a structure's own block, else a slot that fits any value. */
  const bool structure = type->type == structClass;
  void * block = structure ? eSystem_New0((uint)(type->structSize > 0 ? type->structSize : 1)) : nullptr;
  if (structure && !block) return nullptr;
  alignas(8) uint64 slot = 0;
  void * room = structure ? block : static_cast<void *>(&slot);
  TypedObject out{type, room};
  char * result = nullptr;
  if (Row_GetData(row, nameField, &out)) {
    void * held = block;
    if (!structure) memcpy(&held, &slot, sizeof held);
    const void * argument = structure ? block : HeldArgument(type, (void * const *)&slot);
    char buffer[zovra::com::MAX_F_STRING] = {};
    const char * text = zovra::com::CallOnGetString(type, argument, buffer, nullptr, nullptr);
    result = zovra::sys::CopyString(text ? text : "");
    if (!IsByValueType(type)) zovra::com::CallOnFree(type, held);
  }
  eSystem_Delete(block);
  return result;
}

/* ---- Registration ---- */

bool RegisterListBoxRowMethods(Module * module);

/* ORDER data widgets: the defines, the default names' setters, the visual pieces, the name
   formatter, then the boxes and the sections. The classes of one line register in that order
   whatever file holds them. */
bool RegisterDataWidgetsModule(Module * module) {
  bool ok = RegisterListBoxRowMethods(module);
  ok &= PublishDefine("zda::sgs", "3", module, publicAccess);
  ok &= PublishDefine("zda::shadowS", "4", module, publicAccess);
  ok &= PublishFunction("zda::SetDefaultIdField", "void zda::SetDefaultIdField(char * value)",
                        zovra::com::AsEntry(SetDefaultIdFieldEntry), module, publicAccess);
  ok &= PublishFunction("zda::SetDefaultNameField", "void zda::SetDefaultNameField(char * value)",
                        zovra::com::AsEntry(SetDefaultNameFieldEntry), module, publicAccess);
  ok &= zovra::com::RegisterRuntimeClasses<ButtonStyle, Group, CheckBool>(module);
  ok &= PublishFunction("zda::GetNameString", "String zda::GetNameString(zda::Row r, zda::Field nameField)",
                        zovra::com::AsEntry(GetNameString), module, publicAccess);
  ok &= zovra::com::RegisterRuntimeClasses<TableDropBox, DropDataBox, EditDropDataBox, FieldDataBox, FieldCheckButton,
                               FieldDropDataBox, EditFieldDropDataBox, ListSection, EditSection>(module);
  return ok;
}

void UnregisterDataWidgetsModule() {
  SetDefaultNameField(nullptr);
  SetDefaultIdField(nullptr);
}

}  // namespace zda
