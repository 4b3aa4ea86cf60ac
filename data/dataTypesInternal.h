/* What the data types' source files share: how a value of a class is held and handed to the
 * class's standard methods.
 */
#pragma once

#include "object/form/runtime.h"

namespace zda {

/* Bit, unit, enumeration and system classes: their values are held themselves, not pointed to. */
bool IsByValueType(const Class * type);

/* A normal class whose values are texts (its data type text, or a base's, is "char *"). */
bool IsStringType(const Class * type);

/* The class a value of `type` is held as: a unit class without a size of its own stands for the
   class its data type text names; any other class for itself. */
Class * HoldingClassOf(Class * type);

/* The `data` argument for a standard method of `type` (not OnCopy, OnGetDataFromString or
   OnUnserialize, which take a destination) given `held`, the pointer-sized storage of the
   value: what is stored there for normal, noHead and struct classes (the object or structure's
   address) and for by-value system classes (the value), else `held` itself. */
const void * HeldArgument(const Class * type, void * const * held);

}  // namespace zda
