/* zda::Id with its four class properties, and zda::CIString. The text forms, editors and the
 * other list types of the data-types module come with the forms that use them.
 */
#include "data/dataTypes.h"

#include "data/library.h"

namespace zda {

static void SetTable(Class * cls, int64 value) { Id::ClassDataOf(cls)->table = (Instance **)(uintptr)value; }
static int64 GetTable(Class * cls) { return (int64)(uintptr)Id::ClassDataOf(cls)->table; }
static void SetNameField(Class * cls, int64 value) { Id::ClassDataOf(cls)->nameField = (Instance **)(uintptr)value; }
static int64 GetNameField(Class * cls) { return (int64)(uintptr)Id::ClassDataOf(cls)->nameField; }
static void SetAddText(Class * cls, int64 value) { Id::ClassDataOf(cls)->addText = (const char *)(uintptr)value; }
static void SetRefill(Class * cls, int64 value) { Id::ClassDataOf(cls)->refill = (void *)(uintptr)value; }

void Id::Describe(ClassBuilder<Id> & c) {
  c.ClassDataProperty("table", "zda::Table *", SetTable, GetTable);
  c.ClassDataProperty("nameField", "zda::Field *", SetNameField, GetNameField);
  c.ClassDataProperty("addText", "char *", SetAddText, nullptr);
  c.ClassDataProperty("Refill", "bool (*)(void)", SetRefill, nullptr);
}

Instance * IdTableOf(Class * idClass) {
  if (!idClass || !Id::_class || !eClass_IsDerived(idClass, Id::_class)) return nullptr;
  Instance ** table = (Instance **)(uintptr)eClass_GetProperty(idClass, "table");
  return table ? *table : nullptr;
}

bool RegisterDataTypesModule(Module * module) { return zovra::com::RegisterRuntimeClasses<Id, CIString>(module); }

}  // namespace zda
