/* The standard methods of the root type `class`: their slots, and the defaults of compare, copy
 * and free for every class category.
 *
 * InitializeDataTypes1 gives `class` its ten virtual methods at start-up, so every class inherits
 * them. The defaults here work from what the registry knows of a class: its category, its data
 * type text, its members and properties. Structures and objects compare member by member; numbers
 * of the bit, enumeration and system categories compare as unsigned values; a unit class hands
 * every operation to the number type it is made of, showing its value through its conversion to
 * its base unit. The text forms live in objectText.cpp, the basic types in basicTypes.cpp.
 */
#include "object/types/dataTypes.h"

#include <cctype>
#include <cstring>

#include "object/types/dataTypesInternal.h"
#include "object/registry/memberLookup.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/serialization/serialization.h"

namespace zovra::com {

/* ---- Calls through the standard slots ---- */

Function StandardBody(const Class * _class, StandardSlot slot) {
  if (!_class || !_class->_vTbl || _class->vTblSize <= slot) return nullptr;
  return _class->_vTbl[slot];
}

static Function SlotOf(Class * _class, StandardSlot slot) { return StandardBody(_class, slot); }

int CallOnCompare(Class * _class, const void * data1, const void * data2) {
  Function f = SlotOf(_class, onCompareSlot);
  return f ? reinterpret_cast<OnCompareFunction>(f)(_class, data1, data2) : 0;
}

void CallOnCopy(Class * _class, void * destination, const void * source) {
  if (Function f = SlotOf(_class, onCopySlot)) reinterpret_cast<OnCopyFunction>(f)(_class, destination, source);
}

void CallOnFree(Class * _class, void * data) {
  if (Function f = SlotOf(_class, onFreeSlot)) reinterpret_cast<OnFreeFunction>(f)(_class, data);
}

char * CallOnGetString(Class * _class, const void * data, char * tempString, void * fieldData, bool * needClass) {
  Function f = SlotOf(_class, onGetStringSlot);
  return f ? reinterpret_cast<OnGetStringFunction>(f)(_class, data, tempString, fieldData, needClass) : nullptr;
}

bool CallOnGetDataFromString(Class * _class, void * data, const char * string) {
  Function f = SlotOf(_class, onGetDataFromStringSlot);
  return f && reinterpret_cast<OnGetDataFromStringFunction>(f)(_class, data, string);
}

/* ---- Shared helpers ---- */

Module * Class_LookupModule(Class * _class) {
  return _class->templateClass ? _class->templateClass->module : _class->module;
}

int Class_MemberBase(const Class * _class) {
  return _class->type == normalClass || _class->type == noHeadClass ? _class->offset : 0;
}

Class * FindTypeClass(Class * from, const char * name) {
  if (!from || !name) return nullptr;
  Module * module = Class_LookupModule(from);
  return module ? eSystem_FindClass(module, name) : nullptr;
}

Class * Member_Class(DataMember * member, Module * module) {
  if (!member->dataTypeClass && module && member->dataTypeString)
    member->dataTypeClass = eSystem_FindClass(module, member->dataTypeString);
  return member->dataTypeClass;
}

int CompareNoCase(const char * a, const char * b) {
  for (;; a++, b++) {
    const int ca = tolower((unsigned char)*a);
    const int cb = tolower((unsigned char)*b);
    if (ca != cb || !ca) return ca - cb;
  }
}

void TextWriter::Append(const char * string) {
  if (!string) return;
  while (*string && length + 1 < size) text[length++] = *string++;
  text[length] = '\0';
}

void TextWriter::AppendChar(char c) {
  if (length + 1 >= size) return;
  text[length++] = c;
  text[length] = '\0';
}

uint64 CopyOutValue(const void * storage, int size) {
  uint64 slot = 0;
  if (size > 8) size = 8;
  if (size > 0) memcpy(&slot, storage, (size_t)size);
  return slot;
}

uint64 Property_GetValue(Property * property, Class * valueClass, void * object) {
  uint64 slot = 0;
  if (HasTypeText(valueClass, "float")) {
    float value = reinterpret_cast<float (*)(void *)>(property->Get)(object);
    memcpy(&slot, &value, sizeof value);
  } else if (HasTypeText(valueClass, "double")) {
    double value = reinterpret_cast<double (*)(void *)>(property->Get)(object);
    memcpy(&slot, &value, sizeof value);
  } else if (IsObjectCategory(valueClass->type) || valueClass->byValueSystemClass) {
    slot = (uint64)(uintptr_t) reinterpret_cast<void * (*)(void *)>(property->Get)(object);
  } else if (valueClass->typeSize == 8) {
    slot = (uint64) reinterpret_cast<int64 (*)(void *)>(property->Get)(object);
  } else {
    /* A getter of a narrower type leaves the upper bits of its 32-bit result undefined. */
    const uint32_t value = (uint32_t) reinterpret_cast<int (*)(void *)>(property->Get)(object);
    slot = valueClass->typeSize == 1 ? (value & 0xFF) : valueClass->typeSize == 2 ? (value & 0xFFFF) : value;
  }
  return slot;
}

const void * SlotArgument(Class * valueClass, const uint64 & slot) {
  if (IsObjectCategory(valueClass->type) || valueClass->byValueSystemClass)
    return reinterpret_cast<const void *>((uintptr_t)slot);
  return &slot;
}

/* ---- Units ---- */

Property * Unit_FindBaseConversion(Class * unit, Class ** baseType) {
  Class * base = unit->base;
  if (!base || !base->fullName) return nullptr;
  for (Property * p = static_cast<Property *>(unit->conversions.first); p; p = p->next) {
    if (!p->name) continue;
    bool toBase = !strcmp(p->name, base->fullName);
    if (!toBase) {
      /* An alias of the base converts to it without functions of its own. */
      Class * alias = FindTypeClass(unit, p->name);
      for (Property * q = alias ? static_cast<Property *>(alias->conversions.first) : nullptr; q && !toBase;
           q = q->next)
        toBase = q->name && !strcmp(q->name, base->fullName) && !q->Set && !q->Get;
    }
    if (toBase) {
      *baseType = base;
      return p;
    }
  }
  return nullptr;
}

UnitNumber Unit_NumberOf(const Class * base) {
  if (HasTypeText(base, "double")) return UnitNumber::doubleNumber;
  if (HasTypeText(base, "float")) return UnitNumber::floatNumber;
  if (HasTypeText(base, "int64")) return UnitNumber::int64Number;
  return UnitNumber::intNumber;
}

/* The class named by a number-like class's data type text, unless that is the class itself. */
static Class * DataTypeClass(Class * _class) {
  Class * dataType = FindTypeClass(_class, _class->dataTypeString);
  return dataType != _class ? dataType : nullptr;
}

/* ---- Generic compare ---- */

static int CompareUnsigned(uint64 a, uint64 b) { return a > b ? 1 : a < b ? -1 : 0; }

/* One data member, at `at1` and `at2` (the start of the level holding it). */
static int CompareDataMember(DataMember * member, Module * module, const byte * at1, const byte * at2) {
  const byte * s1 = at1 + member->offset;
  const byte * s2 = at2 + member->offset;
  if (member->type == unionMember || member->type == structMember) {
    for (DataMember * nested = static_cast<DataMember *>(member->members.first); nested; nested = nested->next)
      if (int result = CompareDataMember(nested, module, s1, s2)) return result;
    return 0;
  }
  Class * memberClass = Member_Class(member, module);
  if (!memberClass) return 0;
  if (IsObjectCategory(memberClass->type))
    return CallOnCompare(memberClass, *reinterpret_cast<void * const *>(s1), *reinterpret_cast<void * const *>(s2));
  if (memberClass->type == structClass) return CallOnCompare(memberClass, s1, s2);
  /* Numbers, enumerations, units and bit classes: copies of their own width only, so that a
     narrow last member is not read past. */
  const int size = memberClass->byValueSystemClass ? (int)sizeof(void *)
                   : memberClass->typeSize > 0     ? memberClass->typeSize
                                                   : 4;
  const uint64 v1 = CopyOutValue(s1, size);
  const uint64 v2 = CopyOutValue(s2, size);
  return CallOnCompare(memberClass, SlotArgument(memberClass, v1), SlotArgument(memberClass, v2));
}

/* A property takes part when it converts nothing and has both functions; object-like values only
   when they are texts. */
static int CompareProperty(Property * property, Module * module, void * object1, void * object2) {
  if (property->conversion || !property->Get || !property->Set) return 0;
  Class * valueClass = Member_Class(reinterpret_cast<DataMember *>(property), module);
  if (!valueClass) return 0;
  const bool objectLike = IsObjectCategory(valueClass->type) || valueClass->type == structClass;
  if (objectLike && !HasTypeText(valueClass, "char *")) return 0;
  const uint64 v1 = Property_GetValue(property, valueClass, object1);
  const uint64 v2 = Property_GetValue(property, valueClass, object2);
  return CallOnCompare(valueClass, SlotArgument(valueClass, v1), SlotArgument(valueClass, v2));
}

static int Generic_OnCompare(Class * _class, const void * data1, const void * data2) {
  if (_class->type == unitClass) {
    Class * dataType = DataTypeClass(_class);
    return dataType ? CallOnCompare(dataType, data1, data2) : 0;
  }
  /* A missing object sorts after any present one. */
  if (!data1 && !data2) return 0;
  if (!data1) return 1;
  if (!data2) return -1;

  if (IsObjectCategory(_class->type) || _class->type == structClass) {
    for (Class * c = _class; c && c->type != systemClass; c = c->base) {
      if (c->noExpansion) return CompareUnsigned((uintptr_t)data1, (uintptr_t)data2);
      Module * module = Class_LookupModule(c);
      const byte * at1 = static_cast<const byte *>(data1) + Class_MemberBase(c);
      const byte * at2 = static_cast<const byte *>(data2) + Class_MemberBase(c);
      OldList & members = Class_LookupClass(c)->membersAndProperties;
      for (DataMember * member = static_cast<DataMember *>(members.first); member; member = member->next) {
        if (member->id < 0) continue;
        const int result = member->isProperty ? CompareProperty(reinterpret_cast<Property *>(member), module,
                                                                const_cast<void *>(data1), const_cast<void *>(data2))
                                              : CompareDataMember(member, module, at1, at2);
        if (result) return result;
      }
    }
    return 0;
  }
  if (_class->byValueSystemClass) return CompareUnsigned((uintptr_t)data1, (uintptr_t)data2);
  if (_class->typeSize == 8)
    return CompareUnsigned(*static_cast<const uint64 *>(data1), *static_cast<const uint64 *>(data2));
  return CompareUnsigned(*static_cast<const uint32_t *>(data1), *static_cast<const uint32_t *>(data2));
}

/* ---- Generic copy and free ---- */

static void Generic_OnCopy(Class * _class, void * destination, const void * source) {
  const ClassType type = _class->type;
  if (type == bitClass || type == unitClass || type == enumClass) {
    if (Class * dataType = DataTypeClass(_class)) CallOnCopy(dataType, destination, source);
    return;
  }
  if (type == structClass || (type == systemClass && !_class->byValueSystemClass)) {
    if (_class->typeSize <= 0) return;
    if (source)
      memcpy(destination, source, (size_t)_class->typeSize);
    else
      memset(destination, 0, (size_t)_class->typeSize);
    return;
  }
  /* Objects and by-value numbers: the pointer or value itself, no reference taken. */
  *static_cast<const void **>(destination) = source;
}

static void Generic_OnFree(Class * _class, void * data) {
  if (!data) return;
  Class * category = _class->templateClass ? _class->templateClass : _class;
  if (category->type == normalClass) {
    eInstance_DecRef(static_cast<Instance *>(data));
  } else if (category->type == noHeadClass) {
    for (Class * c = _class; c && c->type == noHeadClass; c = c->base)
      if (c->Destructor) c->Destructor(data);
    eSystem_Delete(data);
  }
}

/* ---- Enumerations ---- */

char * Enum_OnGetString(Class * _class, const int * data, char * tempString, void * fieldData, bool * needClass) {
  (void)fieldData;
  if (!data) return nullptr;
  for (Class * c = _class; c && c->type == enumClass; c = c->base) {
    const EnumClassData * values = static_cast<const EnumClassData *>(c->data);
    for (EnumValue * value = values ? static_cast<EnumValue *>(values->values.first) : nullptr; value;
         value = value->next) {
      if ((int)value->data != *data) continue;
      TextWriter writer(tempString, MAX_F_STRING);
      writer.Append(value->name);
      if ((!needClass || !*needClass) && tempString[0]) tempString[0] = (char)toupper((unsigned char)tempString[0]);
      return tempString;
    }
  }
  return nullptr;
}

/* ---- Registration ---- */

/* ORDER standard slots */
static const struct {
  const char * name;
  const char * prototype;
  void * body; /* the root's default; null: empty until another module installs one */
} standardMethods[standardSlotCount] = {
    {"OnDisplay",
     "void typed_object::OnDisplay(Surface surface, int x, int y, int width, void * fieldData, "
     "Alignment alignment, DataDisplayFlags displayFlags)",
     nullptr},
    {"OnCompare", "int typed_object::OnCompare(any_object object)", reinterpret_cast<void *>(Generic_OnCompare)},
    {"OnCopy", "void typed_object&::OnCopy(any_object newData)", reinterpret_cast<void *>(Generic_OnCopy)},
    {"OnFree", "void typed_object::OnFree(void)", reinterpret_cast<void *>(Generic_OnFree)},
    {"OnGetString", "char * typed_object::OnGetString(char * tempString, void * fieldData, bool * needClass)",
     reinterpret_cast<void *>(Generic_OnGetString)},
    {"OnGetDataFromString", "bool typed_object&::OnGetDataFromString(char * string)",
     reinterpret_cast<void *>(Generic_OnGetDataFromString)},
    {"OnEdit",
     "Window typed_object::OnEdit(DataBox dataBox, DataBox obsolete, int x, int y, int w, int h, "
     "void * userData)",
     nullptr},
    /* The serialisation defaults come with typed serialisation. */
    {"OnSerialize", "void typed_object::OnSerialize(IOChannel channel)", nullptr},
    {"OnUnserialize", "void typed_object&::OnUnserialize(IOChannel channel)", nullptr},
    {"OnSaveEdit", "bool typed_object&::OnSaveEdit(Window window, void * object)", nullptr},
};

bool InitializeDataTypes1(Module * module) {
  Class * root = eSystem_FindClass(module, "class");
  if (!root) return false;
  bool ok = true;
  for (const auto & method : standardMethods)
    ok &= eClass_AddVirtualMethod(root, method.name, method.prototype, method.body, publicAccess) != nullptr;
  InstallGenericSerialization(root);
  return ok;
}

}  // namespace zovra::com
