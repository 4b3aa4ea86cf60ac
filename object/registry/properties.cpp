/* Properties and class properties.
 *
 * A property is a named pair of setter and getter on instances of a class; a conversion property
 * has no name and converts values of the class to or from another type, keyed by that type's
 * text. Named properties take member ids from the class's counter, so a property added to a base
 * after classes were derived from it shifts the ids of every derivative. A class property is a
 * setter and getter on the class itself; a value set before the class property exists waits in
 * the class's `delayedCPValues` until a class property of that name is added to the class or to a
 * base, and is then handed to the setter once.
 */
#include <cstring>

#include "object/registry/memberLookup.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::CopyString;
using zovra::sys::OldLink;

/* Properties and data members share their first fields, so mixed lists are walked through either. */
static_assert(offsetof(Property, id) == offsetof(DataMember, id) &&
                  offsetof(Property, isProperty) == offsetof(DataMember, isProperty),
              "properties and data members begin alike");

void Property_Free(Property * property) {
  if (!property) return;
  eSystem_Delete(property->name);
  eSystem_Delete(property->dataTypeString);
  eSystem_Delete(property);
}

void ClassProperty_Free(ClassProperty * classProperty) {
  if (!classProperty) return;
  eSystem_Delete(classProperty->name);
  eSystem_Delete(classProperty->dataTypeString);
  eSystem_Delete(classProperty);
}

/* A placeholder is what eProperty_SelfWatch adds for a property the class does not know yet. */
static bool IsPlaceholder(const Property * property) {
  return !property->Set && !property->Get && property->memberAccess == baseSystemAccess;
}

void Property_ReplacePlaceholder(Class * derived, Property * property) {
  if (!derived || !property || !property->name) return;
  Property * placeholder = static_cast<Property *>(NamedLink_Find(derived->prop, property->name));
  if (!placeholder || placeholder == property || !IsPlaceholder(placeholder)) return;

  for (SelfWatcher * watcher = static_cast<SelfWatcher *>(derived->selfWatchers.first); watcher;
       watcher = watcher->next)
    if (watcher->_property == placeholder) watcher->_property = property;
  property->selfWatchable = 1;

  NamedLink_Remove(derived->prop, placeholder->name);
  if (placeholder->conversion)
    derived->conversions.Remove(placeholder);
  else
    derived->membersAndProperties.Remove(placeholder);
  Property_Free(placeholder);
}

/* After `property` joined a class: in every class derived from it, recursively, a placeholder of
   that name gives way to it, and every member id moves up by one. */
static void AdjustDerivatives(Class * _class, Property * property) {
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next) {
    Class * derived = static_cast<Class *>(link->data);
    Property_ReplacePlaceholder(derived, property);
    for (DataMember * entry = static_cast<DataMember *>(derived->membersAndProperties.first); entry;
         entry = entry->next)
      entry->id++;
    derived->memberID++;
    derived->startMemberID++;
    AdjustDerivatives(derived, property);
  }
}

Property * eClass_AddProperty(Class * _class, const char * name, const char * dataType, void * setStmt, void * getStmt,
                              AccessMode declMode) {
  if (!_class) return nullptr;
  const char * key = name ? name : dataType;
  if (!key) return nullptr; /* a conversion needs its type text as the key */
  if (Property * existing = static_cast<Property *>(NamedLink_Find(_class->prop, key))) return existing;

  Property * property = static_cast<Property *>(eSystem_New0(sizeof(Property)));
  if (!property) return nullptr;
  property->name = CopyString(key);
  property->dataTypeString = CopyString(dataType);
  if (!property->name || (dataType && !property->dataTypeString)) {
    Property_Free(property);
    return nullptr;
  }
  property->isProperty = 1;
  property->id = (name && (setStmt || getStmt || dataType)) ? _class->memberID++ : 0;
  property->Set = reinterpret_cast<Function>(setStmt);
  property->Get = reinterpret_cast<Function>(getStmt);
  property->_class = _class;
  property->compiled = 1;
  property->conversion = name ? 0 : 1;
  property->memberAccess = declMode;

  if (name)
    _class->membersAndProperties.Add(property);
  else
    _class->conversions.Add(property);
  NamedLink_Add(_class->prop, property->name, property);

  if (name) AdjustDerivatives(_class, property);
  return property;
}

Property * eClass_FindProperty(Class * _class, const char * name, Module * module) {
  if (!name) return nullptr;
  return FindVisibleEntry<Property>(
      _class, module, [name](Class * c, bool) { return static_cast<Property *>(NamedLink_Find(c->prop, name)); });
}

/* ---- Class properties ---- */

static ClassProperty * FindOwnClassProperty(Class * _class, const char * name) {
  return reinterpret_cast<ClassProperty *>(Class_LookupClass(_class)->classProperties.FindString(name));
}

/* Whether a value for `name` waits in `_class` or in any class derived from it. */
static bool HasDelayedValue(Class * _class, const char * name) {
  for (DelayedCPValue * value = static_cast<DelayedCPValue *>(_class->delayedCPValues.first); value;
       value = value->next)
    if (value->name && !strcmp(value->name, name)) return true;
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next)
    if (HasDelayedValue(static_cast<Class *>(link->data), name)) return true;
  return false;
}

void ClassProperty_ApplyDelayed(Class * derived, ClassProperty * classProperty) {
  if (!derived || !classProperty || !classProperty->Set) return; /* without a setter they keep waiting */
  DelayedCPValue * value = static_cast<DelayedCPValue *>(derived->delayedCPValues.first);
  while (value) {
    DelayedCPValue * next = value->next;
    if (value->name && !strcmp(value->name, classProperty->name)) {
      const int64 delayed = value->value;
      derived->delayedCPValues.Delete(value);
      classProperty->Set(derived, delayed);
    }
    value = next;
  }
}

static void ApplyDelayedToChain(Class * _class, ClassProperty * classProperty) {
  ClassProperty_ApplyDelayed(_class, classProperty);
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next)
    ApplyDelayedToChain(static_cast<Class *>(link->data), classProperty);
}

ClassProperty * eClass_AddClassProperty(Class * _class, const char * name, const char * dataType, void * setStmt,
                                        void * getStmt) {
  if (!_class || !name || FindOwnClassProperty(_class, name)) return nullptr;
  /* Waiting values need a setter to reach; refusing keeps them for a class property that has one. */
  if (!setStmt && HasDelayedValue(_class, name)) return nullptr;

  ClassProperty * classProperty = static_cast<ClassProperty *>(eSystem_New0(sizeof(ClassProperty)));
  if (!classProperty) return nullptr;
  classProperty->name = CopyString(name);
  classProperty->dataTypeString = CopyString(dataType);
  if (!classProperty->name || (dataType && !classProperty->dataTypeString)) {
    ClassProperty_Free(classProperty);
    return nullptr;
  }
  classProperty->Set = reinterpret_cast<void (*)(Class *, int64)>(setStmt);
  classProperty->Get = reinterpret_cast<int64 (*)(Class *)>(getStmt);
  _class->classProperties.Add(reinterpret_cast<BTNode *>(classProperty));

  ApplyDelayedToChain(_class, classProperty);
  return classProperty;
}

static ClassProperty * FindClassPropertyInChain(Class * _class, const char * name) {
  for (Class * c = _class; c; c = c->base)
    if (ClassProperty * found = FindOwnClassProperty(c, name)) return found;
  return nullptr;
}

ClassProperty * eClass_FindClassProperty(Class * _class, const char * name) {
  if (!_class || !name) return nullptr;
  if (ClassProperty * found = FindClassPropertyInChain(_class, name)) return found;
  /* Enum classes whose chain does not reach the root `enum` (an enum over another type) still
     see its class properties, such as enumSize. */
  if (_class->type == enumClass) {
    Class * enumRoot = eSystem_FindClass(_class->module, "enum");
    if (enumRoot && enumRoot != _class) return FindClassPropertyInChain(enumRoot, name);
  }
  return nullptr;
}

void eClass_SetProperty(Class * _class, const char * name, int64 value) {
  if (!_class || !name) return;
  if (ClassProperty * classProperty = eClass_FindClassProperty(_class, name)) {
    if (classProperty->Set) classProperty->Set(_class, value);
    return;
  }
  DelayedCPValue * delayed = static_cast<DelayedCPValue *>(eSystem_New0(sizeof(DelayedCPValue)));
  if (!delayed) return;
  delayed->name = name;
  delayed->value = value;
  _class->delayedCPValues.Add(delayed);
}

int64 eClass_GetProperty(Class * _class, const char * name) {
  ClassProperty * classProperty = eClass_FindClassProperty(_class, name);
  return classProperty && classProperty->Get ? classProperty->Get(_class) : 0;
}

}  // namespace zovra::com
