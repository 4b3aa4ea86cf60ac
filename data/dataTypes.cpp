/* zda::Id with its four class properties, the text classes, and the data-types module's register
 * function. The text form of ids is in idText.cpp, the list types in idList.cpp, stringList.cpp
 * and dataList.cpp; the editors come with the GUI controls.
 */
#include "data/dataTypes.h"

#include <cstring>

#include "data/dataAccessInternal.h"
#include "data/dataTypesInternal.h"
#include "data/library.h"

namespace zda {

static void SetTable(Class * cls, int64 value) { Id::ClassDataOf(cls)->table = (Instance **)(uintptr)value; }
static int64 GetTable(Class * cls) { return (int64)(uintptr)Id::ClassDataOf(cls)->table; }
static void SetNameField(Class * cls, int64 value) { Id::ClassDataOf(cls)->nameField = (Instance **)(uintptr)value; }
static int64 GetNameField(Class * cls) { return (int64)(uintptr)Id::ClassDataOf(cls)->nameField; }
static void SetAddText(Class * cls, int64 value) { Id::ClassDataOf(cls)->addText = (const char *)(uintptr)value; }
static void SetRefill(Class * cls, int64 value) { Id::ClassDataOf(cls)->refill = Id::refill.FromStored(value); }

void Id::Describe(ClassBuilder<Id> & c) {
  c.ClassDataProperty(table, SetTable, GetTable);
  c.ClassDataProperty(nameField, SetNameField, GetNameField);
  c.ClassDataProperty(addText, SetAddText, nullptr);
  c.ClassDataProperty(refill, SetRefill, nullptr);
  c.OnGetString(Id_OnGetString);
}

Instance * IdTableOf(Class * idClass) {
  if (!idClass || !Id::_class || !eClass_IsDerived(idClass, Id::_class)) return nullptr;
  Instance ** table = Id::table.Get(idClass);
  return table ? *table : nullptr;
}

/* ---- How values are held ---- */

bool IsByValueType(const Class * type) {
  if (!type) return false;
  const ClassType category = type->templateClass ? type->templateClass->type : type->type;
  return category == bitClass || category == unitClass || category == enumClass || category == systemClass;
}

bool IsStringType(const Class * type) {
  if (!type || type->type != normalClass) return false;
  for (const Class * c = type; c; c = c->base)
    if (c->dataTypeString && !strcmp(c->dataTypeString, "char *")) return true;
  return false;
}

Class * HoldingClassOf(Class * type) {
  if (!type || type->type != unitClass || type->typeSize > 0 || !type->dataTypeString) return type;
  Module * module = type->module ? type->module : LibraryModule();
  Class * named = module ? eSystem_FindClass(module, type->dataTypeString) : nullptr;
  return named && named != type ? named : type;
}

const void * HeldArgument(const Class * type, void * const * held) {
  if (!type) return *held;
  if (!IsByValueType(type) || type->byValueSystemClass) return *held;
  return held;
}

/* ---- Registration ---- */

/* ORDER data types: the library's registration order of the seven types. */
bool RegisterDataTypesModule(Module * module) {
  return zovra::com::RegisterRuntimeClasses<Id, IdList, StringList, FixedMultiLineString, CIString, MultiLineString,
                                            DataList>(module);
}

}  // namespace zda
