/* The data types table fields use that the drivers read: zda::Id, a record id tied to the table
 * it names, and zda::CIString, text compared without regard to case.
 *
 * An Id class carries in its class data the addresses of the variables holding its table and its
 * name field (read at each use, so they may be opened after the property is set), an "add" text
 * and a refill function. Applications derive their record-id types from zda::Id and set these
 * with eClass_SetProperty.
 */
#pragma once

#include "object/runtime.h"

namespace zda {

struct Id : RuntimeClass<Id> {
  static constexpr ClassDeclaration declaration{"zda::Id", "uint", unitClass, publicAccess};
  struct ClassData {
    Instance ** table;     /* the variable holding the table whose records the ids name */
    Instance ** nameField; /* the variable holding the field shown for a record */
    const char * addText;
    void * refill;
  };
  static void Describe(ClassBuilder<Id> & c);
};

/* The table an Id class names (through its `table` class property), or null. */
Instance * IdTableOf(Class * idClass);

struct CIString : RuntimeClass<CIString> {
  static constexpr ClassDeclaration declaration{"zda::CIString", "String", normalClass, publicAccess};
};

}  // namespace zda
