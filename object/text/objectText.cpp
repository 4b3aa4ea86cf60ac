/* The text form of a value of any class, and reading it back: the root type's default OnGetString
 * and OnGetDataFromString.
 *
 * Enumerations are written as the name of their value, units through their conversion to their
 * base unit, and structures and objects as the list of their members, base class first:
 *
 *     1, 2             members in order, unnamed while they follow each other
 *     y = 5            a member after one that gave no text is named
 *     pos = { 1, 2 }   a nested structure (or bit class) between braces
 *     name = "a\"b"    texts between double quotes, with backslash escapes
 *
 * The parser reads the same form: items separated by commas, each either "name = value" or a bare
 * value for the member after the previous one. Both stay inside their buffers: a text is cut at
 * MAX_F_STRING - 1 characters, an item at MAX_TEXT_ITEM - 1.
 *
 * The text comes from outside (settings, forms, files people edit), so reading it is bounded and
 * owns what it makes: values nest at most MAX_TEXT_NESTING deep, a pointer member is never given a
 * value from text (a container reads its own element list), a value replaced by a later item of
 * the same text is freed, and so is a nested value whose text does not parse.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"
#include "object/registry/memberLookup.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"

namespace zovra::com {

namespace {

/* Limits of the parser: one member name (NUL included), and the anonymous struct and union
   members a member may sit in. */
constexpr size_t MAX_MEMBER_NAME = 1024;
constexpr int MAX_SUB_MEMBERS = 256;

bool AllZero(const void * storage, int size) {
  const byte * bytes = static_cast<const byte *>(storage);
  for (int i = 0; i < size; i++)
    if (bytes[i]) return false;
  return true;
}

/* Width in bytes of a value of `valueClass` inside a member or a 64-bit slot (1 to 8). */
int ValueWidth(const Class * valueClass) {
  if (IsObjectCategory(valueClass->type) || valueClass->byValueSystemClass) return (int)sizeof(void *);
  const int size = valueClass->typeSize;
  return size > 0 && size <= 8 ? size : size > 8 ? 8 : 4;
}

/* ---- Writing ---- */

/* What one member contributes: `open` + `text` + `close`, quoted as a text when `quoted`. An
   empty `text` means the member gives no text. */
struct MemberText {
  const char * open = "";
  const char * text = nullptr;
  const char * close = "";
  bool quoted = false;
};

/* The text of a value by its class's own method, asked for the form that stands inside an
   object's text; braces go around it when the class asked for them (needClass still set). */
MemberText NestedText(Class * valueClass, const void * data, char * buffer, const char * open, const char * close,
                      bool bracesUnlessPlain) {
  MemberText result;
  bool needClass = true;
  result.text = CallOnGetString(valueClass, data, buffer, nullptr, &needClass);
  if (needClass && bracesUnlessPlain) {
    result.open = open;
    result.close = close;
  }
  result.quoted = HasTypeText(valueClass, "char *");
  return result;
}

MemberText DataMemberText(Class * valueClass, const byte * storage, char * buffer) {
  MemberText none;
  if (IsObjectCategory(valueClass->type) || valueClass->type == structClass) {
    const int size = valueClass->type == structClass ? valueClass->structSize : valueClass->typeSize;
    if (AllZero(storage, size)) return none;
    const void * value = valueClass->type == structClass ? storage : *reinterpret_cast<void * const *>(storage);
    return NestedText(valueClass, value, buffer, "{ ", " }", !HasTypeText(valueClass, "char *"));
  }
  if (valueClass->noExpansion) return none;
  /* A bit class's members are a list of their own: braced, so that its commas stay inside it. */
  const bool braced = valueClass->type == bitClass;
  if (valueClass->typeSize <= 4 || valueClass->byValueSystemClass) {
    const uint64 value = CopyOutValue(storage, ValueWidth(valueClass));
    if (!value) return none;
    return NestedText(valueClass, SlotArgument(valueClass, value), buffer, "{ ", " }", braced);
  }
  return NestedText(valueClass, storage, buffer, "{ ", " }", braced);
}

MemberText BitMemberText(BitMember * member, Class * valueClass, const void * data, int wordSize, char * buffer) {
  const uint64 word = CopyOutValue(data, wordSize);
  const uint64 value = member->pos < 64 ? (word & member->mask) >> member->pos : 0;
  if (!value) return MemberText();
  const ClassType type = valueClass->type;
  const bool plain = type == systemClass || type == enumClass || type == unitClass;
  return NestedText(valueClass, &value, buffer, " { ", " }", !plain);
}

MemberText PropertyText(Property * property, Class * valueClass, void * object, char * buffer) {
  MemberText none;
  if (property->conversion || !property->Get || !property->Set) return none;
  if (property->IsSet && !reinterpret_cast<bool (*)(void *)>(property->IsSet)(object)) return none;
  if (valueClass->type == structClass || valueClass->type == bitClass) return none;
  if (valueClass->type == normalClass && !HasTypeText(valueClass, "char *")) return none;

  const uint64 value = Property_GetValue(property, valueClass, object);
  const bool isFloat = HasTypeText(valueClass, "float");
  if (!value && (isFloat || !property->IsSet)) return none;
  MemberText result = NestedText(valueClass, SlotArgument(valueClass, value), buffer, "", "", false);
  if (isFloat && result.text && strchr(result.text, '.')) result.close = "f";
  return result;
}

/* Writes a text between double quotes, a backslash before every quote and backslash. */
void AppendQuoted(TextWriter & out, const char * text) {
  out.AppendChar('"');
  for (; *text; text++) {
    if (*text == '"' || *text == '\\') out.AppendChar('\\');
    out.AppendChar(*text);
  }
  out.AppendChar('"');
}

/* The joining of member texts into the object's text. */
struct ObjectWriter {
  TextWriter out;
  bool positional = true; /* members so far followed each other: names may be left out */
  bool anyText = false;

  void Add(const char * name, Class * valueClass, const MemberText & member) {
    if (!member.text || !*member.text) {
      positional = false;
      return;
    }
    if (anyText) out.Append(", ");
    if (!positional || !strcmp(valueClass->name, "bool")) {
      out.Append(name);
      out.Append(" = ");
    }
    out.Append(member.open);
    if (member.quoted)
      AppendQuoted(out, member.text);
    else
      out.Append(member.text);
    out.Append(member.close);
    positional = true;
    anyText = true;
  }
};

/* Writes the members of `c` and of its bases below any system class, bases first. */
void WriteClassMembers(Class * c, const void * data, ObjectWriter & writer) {
  if (c->base && c->base->type != systemClass) WriteClassMembers(c->base, data, writer);
  Module * module = Class_LookupModule(c);
  const byte * at = static_cast<const byte *>(data) + Class_MemberBase(c);
  const int wordSize = c->typeSize == 8 ? 8 : 4;
  char buffer[MAX_F_STRING];
  OldList & members = Class_LookupClass(c)->membersAndProperties;
  for (DataMember * member = static_cast<DataMember *>(members.first); member; member = member->next) {
    if (member->id < 0) continue;
    if (!member->isProperty && (member->type == unionMember || member->type == structMember)) {
      writer.Add(member->name, nullptr, MemberText());
      continue;
    }
    Class * valueClass = Member_Class(member, module);
    MemberText text;
    if (!valueClass) {
      writer.Add(member->name, nullptr, text);
      continue;
    }
    if (member->isProperty)
      text = PropertyText(reinterpret_cast<Property *>(member), valueClass, const_cast<void *>(data), buffer);
    else if (c->type == bitClass)
      text = BitMemberText(reinterpret_cast<BitMember *>(member), valueClass, data, wordSize, buffer);
    else
      text = DataMemberText(valueClass, at + member->offset, buffer);
    writer.Add(member->name, valueClass, text);
  }
}

/* A unit's value shown in its own scale: the stored value (in the base unit's scale) goes through
   the conversion's setter and is written by the number type it works in. */
char * Unit_OnGetString(Class * _class, const void * data, char * tempString, void * fieldData, bool * needClass) {
  Class * base = nullptr;
  Property * conversion = Unit_FindBaseConversion(_class, &base);
  if (conversion && conversion->Set && conversion->Get) {
    uint64 slot = 0;
    const char * number = "int";
    switch (Unit_NumberOf(base)) {
    case UnitNumber::doubleNumber: {
      double value = reinterpret_cast<double (*)(double)>(conversion->Set)(*static_cast<const double *>(data));
      memcpy(&slot, &value, sizeof value);
      number = "double";
      break;
    }
    case UnitNumber::floatNumber: {
      float value = reinterpret_cast<float (*)(float)>(conversion->Set)(*static_cast<const float *>(data));
      memcpy(&slot, &value, sizeof value);
      number = "float";
      break;
    }
    case UnitNumber::int64Number:
      slot = (uint64) reinterpret_cast<int64 (*)(int64)>(conversion->Set)(*static_cast<const int64 *>(data));
      number = "int64";
      break;
    case UnitNumber::intNumber:
      slot = (uint32_t) reinterpret_cast<int (*)(int)>(conversion->Set)(*static_cast<const int *>(data));
      break;
    }
    return CallOnGetString(FindTypeClass(_class, number), &slot, tempString, fieldData, needClass);
  }
  Class * dataType = FindTypeClass(_class, _class->dataTypeString);
  return dataType && dataType != _class ? CallOnGetString(dataType, data, tempString, fieldData, needClass) : nullptr;
}

/* ---- Reading ---- */

/* One item of a list: an optional member name and the value text. */
struct Item {
  char name[MAX_MEMBER_NAME];
  bool named;
  char value[MAX_TEXT_ITEM];
};

/* Drops the spaces ending text[0, length), down to `kept` at most (what a quote protected). */
void TrimTrailingSpaces(char * text, size_t & length, size_t kept = 0) {
  while (length > kept && text[length - 1] == ' ') length--;
  text[length] = '\0';
}

/* Scans one item from `p` into `value` (MAX_TEXT_ITEM bytes) and answers where the next one
   starts. With a `name` buffer (MAX_MEMBER_NAME bytes), a "name =" in front is taken apart.
   Inside braces, quotes and backslashes are kept, so that the nested value is read by its own
   class with its texts intact; they still protect commas and braces inside quoted texts. A
   character between apostrophes ('A', ',') is taken as it stands, separators included. */
const char * ScanValue(const char * p, char * value, char * name, bool & named) {
  size_t length = 0;
  size_t kept = 0; /* the value's characters up to here came from quotes: no trimming of them */
  bool quoted = false, escaped = false;
  int depth = 0;
  named = false;
  if (name) name[0] = '\0';
  auto collect = [&](char c) { value[length++] = c; };
  for (; *p; p++) {
    if (length >= MAX_TEXT_ITEM - 1) break; /* the rest is read as the next item */
    const char c = *p;
    if (quoted && escaped) {
      escaped = false;
      collect(c);
      kept = length;
    } else if (c == '"') {
      quoted = !quoted;
      if (depth > 0) collect(c);
    } else if (quoted) {
      if (c == '\\') {
        escaped = true;
        if (depth > 0) collect(c);
      } else {
        collect(c);
        kept = length;
      }
    } else if (c == '\'' && p[1] && p[2] == '\'' && length + 3 < MAX_TEXT_ITEM) {
      collect(c);
      collect(p[1]);
      collect(p[2]);
      p += 2;
    } else if (c == ' ') {
      if (length) collect(c);
    } else if (c == ',' && depth == 0) {
      p++;
      break;
    } else if (c == '{') {
      if (depth == 0)
        length = kept = 0; /* a class name written before the braces */
      else
        collect(c);
      depth++;
    } else if (c == '}' && depth > 0) {
      if (--depth > 0) collect(c);
    } else if (c == '=' && depth == 0 && name) {
      TrimTrailingSpaces(value, length);
      const size_t nameLength = length < MAX_MEMBER_NAME - 1 ? length : MAX_MEMBER_NAME - 1;
      memcpy(name, value, nameLength);
      name[nameLength] = '\0';
      named = true;
      length = kept = 0;
    } else {
      collect(c);
    }
  }
  TrimTrailingSpaces(value, length, kept);
  return p;
}

const char * ScanItem(const char * p, Item & item) { return ScanValue(p, item.value, item.name, item.named); }

/* The member an item goes to, with the place of its storage. */
struct Target {
  DataMember * member = nullptr; /* a data member, bit member or (isProperty) property */
  Class * owner = nullptr;       /* the class whose list holds it */
  uint offset = 0;               /* storage offset inside the owner's data, anonymous members included */
};

/* The cursor of positional items: the member last filled, as eClass_FindNextMember walks. */
struct Cursor {
  Class * _class = nullptr;
  DataMember * member = nullptr;
  DataMember * stack[MAX_SUB_MEMBERS];
  int pos = 0;
};

bool FindNamed(Class * _class, Module * module, const char * name, Cursor & cursor, Target & target) {
  DataMember * stack[MAX_SUB_MEMBERS];
  int pos = 0;
  uint offset = 0;
  DataMember * member = eClass_FindDataMemberAndOffset(_class, name, &offset, module, stack, &pos);
  Class * owner = member ? member->_class : nullptr;
  if (!member) {
    Property * property = eClass_FindProperty(_class, name, module);
    if (!property) return false;
    member = reinterpret_cast<DataMember *>(property);
    owner = property->_class;
    offset = 0;
    pos = 0;
  }
  if (member->memberAccess == publicAccess) {
    cursor._class = owner;
    cursor.member = member;
    cursor.pos = pos;
    memcpy(cursor.stack, stack, sizeof(DataMember *) * (size_t)pos);
  }
  target.member = member;
  target.owner = owner;
  target.offset = owner && owner->type == bitClass ? 0 : offset;
  return true;
}

bool FindNext(Class * _class, Cursor & cursor, Target & target) {
  eClass_FindNextMember(_class, &cursor._class, &cursor.member, cursor.stack, &cursor.pos);
  if (!cursor.member) return false;
  target.member = cursor.member;
  target.owner = cursor._class;
  target.offset = 0;
  if (cursor.member->isProperty || cursor._class->type == bitClass) return true;
  for (int i = 0; i < cursor.pos; i++) target.offset += (uint)cursor.stack[i]->offset;
  target.offset += (uint)cursor.member->offset;
  return true;
}

/* Whether `name` is a type parameter of `_class` or of one of its bases. */
bool IsTypeParameter(Class * _class, const char * name) {
  for (Class * c = _class; c; c = c->base)
    for (auto * p = static_cast<ClassTemplateParameter *>(Class_LookupClass(c)->templateParams.first); p; p = p->next)
      if (p->type == TemplateParameterType::type && p->name && !strcmp(p->name, name)) return true;
  return false;
}

/* The class a member's value is read with. A type without a class of its own is read as an `int`,
   except a pointer ("T *", "void *") or a template parameter ("T"): no text gives a pointer its
   value, so those members are refused (null). */
Class * ReadingClass(const Target & target, Module * module) {
  if (Class * valueClass = Member_Class(target.member, module)) return valueClass;
  const char * type = target.member->dataTypeString;
  if (!type || strchr(type, '*') || IsTypeParameter(target.owner, type)) return nullptr;
  return FindTypeClass(target.owner, "int");
}

/* Hands a parsed value to a property's setter, typed as the property's class. */
void SetProperty(Property * property, Class * valueClass, void * object, const uint64 & slot) {
  if (!property->Set) return;
  if (HasTypeText(valueClass, "float")) {
    float value;
    memcpy(&value, &slot, sizeof value);
    reinterpret_cast<void (*)(void *, float)>(property->Set)(object, value);
  } else if (HasTypeText(valueClass, "double")) {
    double value;
    memcpy(&value, &slot, sizeof value);
    reinterpret_cast<void (*)(void *, double)>(property->Set)(object, value);
  } else if (IsObjectCategory(valueClass->type) || valueClass->byValueSystemClass) {
    reinterpret_cast<void (*)(void *, void *)>(property->Set)(object, reinterpret_cast<void *>((uintptr_t)slot));
  } else if (valueClass->typeSize == 8) {
    reinterpret_cast<void (*)(void *, int64)>(property->Set)(object, (int64)slot);
  } else {
    reinterpret_cast<void (*)(void *, int)>(property->Set)(object, (int)(uint32_t)slot);
  }
}

/* Frees what a structure read from text owns: the objects and texts of its members, and those of
   its nested structures, each member then cleared. Anonymous struct and union members are left
   alone (a union's bytes may hold a number where another member's pointer would be). */
void FreeStructureValues(Class * _class, byte * data, int depth = 0) {
  if (depth >= MAX_TEXT_NESTING) return;
  for (Class * c = _class; c && c->type == structClass; c = c->base) {
    Module * module = Class_LookupModule(c);
    for (auto * member = static_cast<DataMember *>(c->membersAndProperties.first); member; member = member->next) {
      if (member->isProperty || member->type != normalMember || member->id < 0) continue;
      Class * valueClass = Member_Class(member, module);
      if (!valueClass) continue;
      byte * storage = data + member->offset;
      if (valueClass->type == structClass) {
        FreeStructureValues(valueClass, storage, depth + 1);
      } else if (IsObjectCategory(valueClass->type)) {
        void * value = nullptr;
        memcpy(&value, storage, sizeof value);
        CallOnFree(valueClass, value);
        memset(storage, 0, sizeof value);
      }
    }
  }
}

/* The values one read has stored into data members: a member given again frees the value it
   replaces, and any value whose bytes a later member overwrites (a union) goes first. */
class StoredValues {
 public:
  ~StoredValues() { eSystem_Delete(values); }

  /* Frees every stored value overlapping [storage, storage + size) and forgets it. */
  void FreeOverlapping(byte * storage, int size) {
    for (int i = 0; i < count;) {
      Value & v = values[i];
      if (v.storage < storage + size && storage < v.storage + v.size) {
        Free(v);
        v = values[--count];
      } else {
        i++;
      }
    }
  }

  /* Remembers a value of `valueClass` now owned at `storage`. Under memory exhaustion the value
     is not remembered, so a repetition would leave it behind rather than free it twice. */
  void Add(Class * valueClass, byte * storage, int size) {
    if (count == capacity) {
      const int grown = capacity ? capacity * 2 : 8;
      auto * more = static_cast<Value *>(eSystem_Renew(values, (uint)(sizeof(Value) * (size_t)grown)));
      if (!more) return;
      values = more;
      capacity = grown;
    }
    values[count++] = {valueClass, storage, size};
  }

 private:
  struct Value {
    Class * valueClass; /* an object class (the storage holds the pointer) or a struct class */
    byte * storage;
    int size;
  };

  static void Free(const Value & v) {
    if (v.valueClass->type == structClass) {
      FreeStructureValues(v.valueClass, v.storage);
      return;
    }
    void * value = nullptr;
    memcpy(&value, v.storage, sizeof value);
    CallOnFree(v.valueClass, value);
    memset(v.storage, 0, sizeof value);
  }

  Value * values = nullptr;
  int count = 0, capacity = 0;
};

/* A struct-class property: the value is read into a scratch structure handed to the setter. */
bool StoreStructProperty(Property * property, Class * valueClass, void * object, const char * value) {
  void * structure = eSystem_New0((uint)(valueClass->structSize > 0 ? valueClass->structSize : 1));
  if (!structure) return false;
  const bool parsed = CallOnGetDataFromString(valueClass, structure, value);
  if (parsed && property->Set) reinterpret_cast<void (*)(void *, void *)>(property->Set)(object, structure);
  eSystem_Delete(structure);
  return parsed;
}

/* Parses one item's value into its member; false when the value does not parse (a value made on
   the way is then freed, and the member keeps what it held). */
bool StoreItem(const Target & target, Class * valueClass, void * object, const char * value, StoredValues & stored) {
  DataMember * member = target.member;
  byte * storage = static_cast<byte *>(object) + Class_MemberBase(target.owner) + target.offset;

  if (valueClass->type == structClass) {
    if (member->isProperty) return StoreStructProperty(reinterpret_cast<Property *>(member), valueClass, object, value);
    const int size = valueClass->structSize > 0 ? valueClass->structSize : 0;
    stored.FreeOverlapping(storage, size);
    const bool parsed = CallOnGetDataFromString(valueClass, storage, value);
    stored.Add(valueClass, storage, size);
    return parsed;
  }

  uint64 slot = 0;
  if (!CallOnGetDataFromString(valueClass, &slot, value)) {
    if (IsObjectCategory(valueClass->type)) CallOnFree(valueClass, reinterpret_cast<void *>((uintptr_t)slot));
    return false;
  }
  if (member->isProperty) {
    SetProperty(reinterpret_cast<Property *>(member), valueClass, object, slot);
  } else if (target.owner->type == bitClass) {
    const BitMember * bit = reinterpret_cast<const BitMember *>(member);
    const int wordSize = target.owner->typeSize == 8 ? 8 : 4;
    uint64 word = CopyOutValue(object, wordSize);
    word &= ~bit->mask;
    if (bit->pos < wordSize * 8) word |= (slot << bit->pos) & bit->mask;
    memcpy(object, &word, (size_t)wordSize);
  } else {
    int width = ValueWidth(valueClass);
    if (member->memberOffset > 0 && member->memberOffset < width) width = member->memberOffset;
    stored.FreeOverlapping(storage, width);
    memcpy(storage, &slot, (size_t)width);
    if (IsObjectCategory(valueClass->type) && width == (int)sizeof(void *)) stored.Add(valueClass, storage, width);
  }
  return true;
}

/* The object the items are read into: a new instance for objects, the cleared structure, or the
   bit-class value as it was. Null when no instance can be made. */
void * PrepareObject(Class * _class, void * data) {
  if (IsObjectCategory(_class->type)) {
    Instance * instance = eInstance_New(_class);
    *static_cast<void **>(data) = instance;
    if (instance && _class->type == normalClass) eInstance_IncRef(instance);
    return instance;
  }
  if (_class->type == structClass && _class->structSize > 0) memset(data, 0, (size_t)_class->structSize);
  return data;
}

bool ReadMembers(Class * _class, void * data, const char * string) {
  TextNesting nesting;
  if (!nesting.allowed) return false;
  void * object = PrepareObject(_class, data);
  if (!object) return false;
  Item * item = static_cast<Item *>(eSystem_New(sizeof(Item)));
  Cursor * cursor = static_cast<Cursor *>(eSystem_New0(sizeof(Cursor)));
  if (!item || !cursor) {
    eSystem_Delete(item);
    eSystem_Delete(cursor);
    return false;
  }
  Module * module = Class_LookupModule(_class);
  StoredValues stored;
  bool result = true;
  for (const char * p = string; *p;) {
    p = ScanItem(p, *item);
    Target target;
    const bool found =
        item->named ? FindNamed(_class, module, item->name, *cursor, target) : FindNext(_class, *cursor, target);
    if (!found) {
      result = false;
      continue;
    }
    Class * valueClass = ReadingClass(target, module);
    if (!valueClass || !StoreItem(target, valueClass, object, item->value, stored)) result = false;
  }
  eSystem_Delete(item);
  eSystem_Delete(cursor);
  return result;
}

/* Parses an integer the way `int` does: C library, base from the prefix; true when anything was
   taken. */
bool ParseInt(const char * string, int & value) {
  char * end = nullptr;
  value = (int)strtol(string, &end, 0);
  return end > string;
}

bool Enum_OnGetDataFromString(Class * _class, void * data, const char * string) {
  const int width = _class->typeSize > 0 && _class->typeSize <= 8 ? _class->typeSize : 4;
  for (Class * c = _class; c && c->type == enumClass; c = c->base) {
    const EnumClassData * values = static_cast<const EnumClassData *>(c->data);
    for (EnumValue * v = values ? static_cast<EnumValue *>(values->values.first) : nullptr; v; v = v->next) {
      if (CompareNoCase(v->name, string)) continue;
      const int64 number = (int64)v->data;
      memcpy(data, &number, (size_t)width);
      return true;
    }
  }
  int number = 0;
  if (!ParseInt(string, number)) return false;
  const int64 wide = number;
  memcpy(data, &wide, (size_t)width);
  return true;
}

/* A unit's text is in its own scale: parsed by the number type its conversion works in, then
   taken back to the base unit's scale through the conversion's getter. */
bool Unit_OnGetDataFromString(Class * _class, void * data, const char * string) {
  Class * base = nullptr;
  Property * conversion = Unit_FindBaseConversion(_class, &base);
  if (conversion && conversion->Set && conversion->Get) {
    const UnitNumber number = Unit_NumberOf(base);
    const char * names[] = {"int", "int64", "float", "double"}; /* ORDER UnitNumber */
    uint64 slot = 0;
    if (!CallOnGetDataFromString(FindTypeClass(_class, names[(int)number]), &slot, string)) return false;
    switch (number) {
    case UnitNumber::doubleNumber: {
      double value;
      memcpy(&value, &slot, sizeof value);
      *static_cast<double *>(data) = reinterpret_cast<double (*)(double)>(conversion->Get)(value);
      break;
    }
    case UnitNumber::floatNumber: {
      float value;
      memcpy(&value, &slot, sizeof value);
      *static_cast<float *>(data) = reinterpret_cast<float (*)(float)>(conversion->Get)(value);
      break;
    }
    case UnitNumber::int64Number:
      *static_cast<int64 *>(data) = reinterpret_cast<int64 (*)(int64)>(conversion->Get)((int64)slot);
      break;
    case UnitNumber::intNumber:
      *static_cast<int *>(data) = reinterpret_cast<int (*)(int)>(conversion->Get)((int)(uint32_t)slot);
      break;
    }
    return true;
  }
  Class * dataType = FindTypeClass(_class, _class->dataTypeString);
  return dataType && dataType != _class && CallOnGetDataFromString(dataType, data, string);
}

}  // namespace

char * Generic_OnGetString(Class * _class, const void * data, char * tempString, void * fieldData, bool * needClass) {
  if (_class->type == enumClass)
    return Enum_OnGetString(_class, static_cast<const int *>(data), tempString, fieldData, needClass);
  if (_class->type == unitClass) return Unit_OnGetString(_class, data, tempString, fieldData, needClass);

  /* A direct child of the instance root shows where the object is. */
  if (_class->type == normalClass && _class->base && (_class->base->isInstanceClass || !_class->base->base)) {
    TextWriter out(tempString, MAX_F_STRING);
    char hex[2 * sizeof(void *) + 1];
    int length = 0;
    uintptr_t address = (uintptr_t)data;
    do {
      hex[length++] = "0123456789abcdef"[address & 0xF];
      address >>= 4;
    } while (address);
    while (length) out.AppendChar(hex[--length]);
    return tempString;
  }

  ObjectWriter writer{TextWriter(tempString, MAX_F_STRING)};
  if (!data && IsObjectCategory(_class->type)) return tempString;
  /* A cycle of references ends here instead of exhausting the stack. */
  TextNesting nesting;
  if (nesting.allowed) WriteClassMembers(_class, data, writer);
  return tempString;
}

thread_local int TextNesting::depth = 0;

const char * ScanListElement(const char * p, char * value) {
  bool named = false;
  return ScanValue(p, value, nullptr, named);
}

bool Generic_OnGetDataFromString(Class * _class, void * data, const char * string) {
  if (!string) return false;
  if (_class->type == enumClass) return Enum_OnGetDataFromString(_class, data, string);
  if (_class->type == unitClass) return Unit_OnGetDataFromString(_class, data, string);
  if (_class->type == normalClass && !*string) {
    *static_cast<void **>(data) = nullptr;
    return true;
  }
  return ReadMembers(_class, data, string);
}

}  // namespace zovra::com
