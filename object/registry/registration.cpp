/* Registration of classes, global functions, defines and enumeration values; class removal and
 * the derivation tests.
 *
 * A class is registered by name with the name of its base. Either may be registered first: a base
 * name not yet known becomes a forward declaration (a record with `internalDecl` set), which the
 * base's own registration later completes in place, so that classes derived from it keep their
 * record and are laid out again by the fix-up (fixup.cpp). The category of a class follows its
 * base's (a normal class over a structure becomes a headerless block, a class over an enumeration
 * becomes an enumeration...), and so do its class data, virtual table and member ids. The class
 * data is handed down as a copy, but for the fields a class keeps for itself (blocks it owns),
 * which a derived class starts zeroed.
 *
 * Functions and defines are simpler: a record linked under its short name in the name space the
 * declaration access chooses, and kept in the registering module's list.
 */
#include <cstring>
#include <vector>

#include "object/core/diagnostics.h"
#include "object/memory/memory.h"
#include "object/registry/nameSpace.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"

namespace zovra::com {

using zovra::sys::BTNode;
using zovra::sys::CopyString;
using zovra::sys::OldLink;

static const char INSTANCE_CLASS_NAME[] = "zovra::com::Instance";
/* The type text of every normal class: the instance header structure. */
static const char INSTANCE_TYPE_TEXT[] = "struct __zovraNameSpace__zovra__com__Instance";

static bool IsEmptyText(const char * text) { return !text || !*text; }

/* The integer type names an enumeration, bit or unit class may be based on without a class of
   that name being registered yet. */
static bool IsIntegerTypeName(const char * name) {
  static const char * const names[] = {"unsigned int", "uint",           "unsigned int64", "uint64",
                                       "int64",        "unsigned short", "short",          "unsigned char",
                                       "byte",         "char",           "uint32",         "uint16"};
  for (const char * integer : names)
    if (!strcmp(name, integer)) return true;
  return false;
}

/* The base a class gets when none is named: the instance header for normal classes (except the
   roots themselves), the root type for everything else. */
static const char * DefaultBaseName(ClassType category, const char * name) {
  const bool root = !strcmp(name, INSTANCE_CLASS_NAME) || !strcmp(name, "enum") || !strcmp(name, "struct");
  return category == normalClass && !root ? INSTANCE_CLASS_NAME : "class";
}

/* A forward declaration of `name`: a normal class with nothing but its name, marked internalDecl
   until its own registration completes it. */
static Class * ForwardDeclare(const char * name, Module * module, AccessMode declMode) {
  Class * declared =
      eSystem_RegisterClass(normalClass, name, nullptr, 0, 0, nullptr, nullptr, module, declMode, publicAccess);
  if (declared) declared->internalDecl = 1;
  return declared;
}

/* What step "base and type text" decides for a new registration. */
struct BaseChoice {
  Class * base;             /* the base for layout and class data; null when still to be declared */
  Class * enumBase;         /* an enumeration's declared base when it is not itself an enumeration */
  const char * typeText;    /* the class's dataTypeString (not owned), or null */
  const char * defaultBase; /* the default base name for this category (virtual-table rule) */
};

static BaseChoice ChooseBase(ClassType category, const char * name, const char * shortName, const char * baseName,
                             Class * found, Module * module, AccessMode declMode) {
  BaseChoice choice = {nullptr, nullptr, nullptr, DefaultBaseName(category, name)};
  const bool named = !IsEmptyText(baseName);

  if (found && found->type != systemClass && !found->isInstanceClass) {
    choice.typeText = found->dataTypeString;
    if (category == enumClass && found->type != enumClass) {
      choice.enumBase = found;
      choice.base = eSystem_FindClass(module, "enum");
    } else {
      choice.base = found;
    }
    return choice;
  }

  if (category == enumClass) {
    if (!found && named && !IsIntegerTypeName(baseName))
      choice.enumBase = ForwardDeclare(baseName, module, declMode);
    else
      choice.typeText = named ? baseName : "int";
    choice.base = eSystem_FindClass(module, "enum");
    return choice;
  }

  if (category == structClass && !named) {
    choice.base = eSystem_FindClass(module, "struct");
    choice.typeText = shortName;
    return choice;
  }

  switch (category) {
  case structClass: choice.typeText = shortName; break;
  case noHeadClass: choice.typeText = "void *"; break;
  case bitClass: choice.typeText = named ? baseName : "unsigned int"; break;
  case unitClass: choice.typeText = named ? baseName : "int"; break;
  case normalClass: choice.typeText = INSTANCE_TYPE_TEXT; break;
  default: break;
  }
  const bool numberClass = category == bitClass || category == unitClass;
  const bool laterBase = !found && named && !(numberClass && IsIntegerTypeName(baseName));
  if (!laterBase) choice.base = eSystem_FindClass(module, choice.defaultBase);
  return choice;
}

/* Unlinks a class from the name-space tree that names it, when that link is really its own. */
static void UnlinkClassName(Class * _class) {
  if (!_class->nameSpace) return;
  BTNamedLink * link = NamedLink_FindLink(_class->nameSpace->classes, _class->name);
  if (link && link->data == _class) _class->nameSpace->classes.Delete(reinterpret_cast<BTNode *>(link));
}

/* A forward declaration about to be completed: the argument arrays its derivatives computed over
   it are dropped (the fix-up computes them again), and its name and those of its instantiations
   leave their name space. */
static void ReleaseDeclaration(Class * declared) {
  Class_DropDerivedTemplateArguments(declared);
  UnlinkClassName(declared);
  for (OldLink * link = static_cast<OldLink *>(declared->templatized.first); link; link = link->next)
    UnlinkClassName(static_cast<Class *>(link->data));
}

/* Links a class, and the instantiations made from it, into the name space's classes tree. */
static void LinkClassNames(NameSpace * nameSpace, Class * _class) {
  NamedLink_Add(nameSpace->classes, _class->name, _class);
  for (OldLink * link = static_cast<OldLink *>(_class->templatized.first); link; link = link->next) {
    Class * instance = static_cast<Class *>(link->data);
    NamedLink_Add(nameSpace->classes, instance->name, instance);
    instance->nameSpace = nameSpace;
  }
}

/* Finds the record a registration fills: an existing forward declaration to complete, or a new
   zero-filled one. Null (after the message, unless with baseSystemAccess) for a redefinition;
   `*existing` then receives the class already registered. */
static Class * RecordFor(const char * name, const char * shortName, Module * module, AccessMode declMode,
                         Class ** existing) {
  *existing = nullptr;
  Class * record = eSystem_FindClass(module, name);
  if (record && !record->internalDecl) {
    if (declMode == baseSystemAccess) {
      record->comRedefinition = 1;
      *existing = record;
    } else {
      Diagnose(message::classRedefinition, name);
    }
    return nullptr;
  }
  if (record) {
    /* Completed in place. */
    NameSpace * nameSpace = record->nameSpace;
    ReleaseDeclaration(record);
    NameSpace_PruneEmpty(nameSpace);
    record->nameSpace = nullptr;
    return record;
  }

  /* A forward declaration the application made for a name this module cannot see. */
  if (Application * app = module->module.application) {
    const struct {
      NameSpace * nameSpace;
      const char * key;
    } tries[] = {{&app->module.privateNameSpace, name},
                 {&app->module.publicNameSpace, name},
                 {&app->module.privateNameSpace, shortName},
                 {&app->module.publicNameSpace, shortName}};
    for (const auto & attempt : tries) {
      Class * declared = static_cast<Class *>(NameSpace_Search(attempt.nameSpace, attempt.key, NameTree::classes));
      if (declared && declared->internalDecl) {
        ReleaseDeclaration(declared);
        declared->nameSpace = nullptr;
        eSystem_Delete(declared->fullName);
        declared->fullName = CopyString(name);
        return declared;
      }
    }
  }

  record = static_cast<Class *>(eSystem_New0(sizeof(Class)));
  if (!record) return nullptr;
  record->name = CopyString(shortName);
  NameTree_Init(record->methods);
  NameTree_Init(record->members);
  NameTree_Init(record->prop);
  NameTree_Init(record->classProperties);
  record->fullName = CopyString(name);
  return record;
}

/* Renews the class data to `inherited` + `own` bytes: the inherited part copied from `dataBase`
   but for the fields its chain keeps for itself (zero when it is a system or enumeration class,
   whose data is not handed down), the own part zeroed. */
static void SetClassData(Class * _class, Class * dataBase, int inherited, int own) {
  const int total = inherited + own;
  if (!total) return;
  _class->data = eSystem_Renew(_class->data, (unsigned)total);
  if (!_class->data) return;
  byte * data = static_cast<byte *>(_class->data);
  const bool handedDown = dataBase && dataBase->data && dataBase->type != systemClass && dataBase->type != enumClass;
  if (handedDown) {
    memcpy(data, dataBase->data, (size_t)inherited);
    Class_ClearInheritedOwnData(_class, dataBase, inherited);
  } else {
    memset(data, 0, (size_t)inherited);
  }
  memset(data + inherited, 0, (size_t)own);
}

/* Class data fields a class keeps for itself (Class_KeepOwnClassData), by class. Registration
   is not locked, and neither is this list. */
struct OwnClassData {
  Class * owner;
  int offset; /* inside the owner's own part of the class data */
  int size;
};

static std::vector<OwnClassData> & OwnClassDataFields() {
  /* Never destroyed: classes may still go while the program exits. */
  static auto * fields = new std::vector<OwnClassData>();
  return *fields;
}

void Class_KeepOwnClassData(Class * _class, int offset, int size) {
  if (!_class || offset < 0 || size <= 0) return;
  OwnClassDataFields().push_back({_class, offset, size});
}

void Class_ClearInheritedOwnData(Class * _class, Class * dataBase, int inherited) {
  byte * data = static_cast<byte *>(_class->data);
  if (!data) return;
  for (const OwnClassData & field : OwnClassDataFields())
    for (Class * c = dataBase; c; c = c->base) {
      if (c != field.owner) continue;
      const int start = c->offsetClass + field.offset;
      if (start + field.size <= inherited) memset(data + start, 0, (size_t)field.size);
      break;
    }
}

static void ForgetOwnClassData(Class * _class) {
  std::vector<OwnClassData> & fields = OwnClassDataFields();
  for (size_t i = 0; i < fields.size();) {
    if (fields[i].owner == _class)
      fields.erase(fields.begin() + (std::ptrdiff_t)i);
    else
      i++;
  }
}

/* Takes the base's virtual slots: a slot is inherited when the class's table did not reach it or
   still holds what the previous base had there; slots the class set itself stay. */
static void InheritVirtualTable(Class * _class, Class * base, Class * previousBase) {
  const int oldSize = _class->vTblSize;
  if (base->vTblSize > oldSize) {
    Function * table =
        static_cast<Function *>(eSystem_Renew0(_class->_vTbl, (unsigned)(base->vTblSize * (int)sizeof(Function))));
    if (!table) return;
    _class->_vTbl = table;
    _class->vTblSize = base->vTblSize;
  }
  for (int slot = 0; slot < base->vTblSize; slot++) {
    const bool beyond = slot >= oldSize;
    const bool untouched =
        previousBase && slot < previousBase->vTblSize && _class->_vTbl[slot] == previousBase->_vTbl[slot];
    if (beyond || untouched) _class->_vTbl[slot] = base->_vTbl[slot];
  }
}

/* Takes a class out of its base's derivatives list. */
static void LeaveBase(Class * _class) {
  Class * base = _class->base;
  if (!base) return;
  if (OldLink * link = base->derivatives.FindLink(_class)) base->derivatives.Delete(link);
}

Class * eSystem_RegisterClass(ClassType type, const char * name, const char * baseName, int size, int sizeClass,
                              bool (*Constructor)(void *), void (*Destructor)(void *), Module * module,
                              AccessMode declMode, AccessMode inheritanceAccess) {
  if (!name || !module) return nullptr;
  const char * shortName = NameSpace_ShortName(name);
  if (!*shortName || !Module_DeclNameSpace(module, declMode)) return nullptr;

  Class * found = IsEmptyText(baseName) ? nullptr : eSystem_FindClass(module, baseName);
  const ClassType category = Class_DeriveType(type, found);
  BaseChoice choice = ChooseBase(category, name, shortName, baseName, found, module, declMode);

  Class * existing = nullptr;
  Class * _class = RecordFor(name, shortName, module, declMode, &existing);
  if (!_class) return existing;

  /* Made (or found again) only now: completing a forward declaration may have freed the name
     space it emptied. */
  NameSpace * nameSpace = NameSpace_Make(Module_DeclNameSpace(module, declMode), name);
  if (nameSpace) LinkClassNames(nameSpace, _class);

  Class * base = choice.base;
  if (!base && !IsEmptyText(baseName) && strcmp(baseName, name)) {
    if (const char * open = strchr(baseName, '<')) {
      /* The template's own name must exist before its instantiation is looked up (which makes
         the instantiation). */
      char * templateName = CopyString(baseName);
      if (templateName) {
        templateName[open - baseName] = '\0';
        if (!eSystem_FindClass(module, templateName)) ForwardDeclare(templateName, module, declMode);
        eSystem_Delete(templateName);
      }
      base = eSystem_FindClass(module, baseName);
    } else {
      base = ForwardDeclare(baseName, module, declMode);
    }
  }
  /* A class being registered is no declaration any more, whatever its base still is. */
  _class->internalDecl = 0;

  /* Class data: an enumeration inherits the EnumClassData of "enum", whatever its declared base. */
  const int inheritedClassData = base ? base->sizeClass : 0;
  SetClassData(_class, base, inheritedClassData, sizeClass);

  eSystem_Delete(_class->dataTypeString);
  _class->dataTypeString = CopyString(choice.typeText);
  _class->defaultAlignment = base ? base->defaultAlignment : 0;

  Class * previousBase = _class->base;
  if (_class->module) _class->module->module.classes.Remove(_class);
  LeaveBase(_class);
  module->module.classes.Add(_class);
  _class->nameSpace = nameSpace;
  _class->module = module;
  _class->base = base;

  Class_InheritTemplateArguments(_class);

  const bool laidOutFamily = category == normalClass || category == structClass || category == noHeadClass;
  _class->memberID = _class->startMemberID = base && laidOutFamily ? base->memberID : 0;

  /* A completed forward declaration had a size its derivatives were laid out behind. */
  const int oldStructSize = _class->structSize;
  Class_LayOut(_class, category, base, size);

  _class->Constructor = Constructor;
  _class->Destructor = Destructor;
  _class->offsetClass = inheritedClassData;
  _class->sizeClass = inheritedClassData + sizeClass;
  _class->type = type == systemClass ? systemClass : category;
  _class->computeSize = size == 0;
  _class->inheritanceAccess = inheritanceAccess;

  if (category == enumClass) {
    if (choice.enumBase) _class->base = choice.enumBase;
    Class * declared = _class->base;
    EnumClassData * values = static_cast<EnumClassData *>(_class->data);
    if (values)
      values->largest = declared && declared->type == enumClass && declared->data
                            ? static_cast<EnumClassData *>(declared->data)->largest
                            : -1;
  }

  if (_class->base) {
    if (!previousBase) previousBase = eSystem_FindClass(module, choice.defaultBase);
    InheritVirtualTable(_class, _class->base, previousBase);
    OldLink * link = static_cast<OldLink *>(eSystem_New0(sizeof(OldLink)));
    if (link) {
      link->data = _class;
      _class->base->derivatives.Add(link);
    }
  }

  Class_CheckLayout(_class);
  Class_FixDerivatives(_class, _class, oldStructSize);
  return _class;
}

/* Frees the records of a method or class-property tree (the nodes are the records). */
template <class Record>
static void FreeRecordTree(BinaryTree & tree, void (*freeRecord)(Record *)) {
  while (BTNode * node = tree.root) {
    tree.Remove(node);
    freeRecord(reinterpret_cast<Record *>(node));
  }
}

/* Frees an enumeration's named values. */
static void FreeEnumValues(Class * _class) {
  EnumClassData * data = static_cast<EnumClassData *>(_class->data);
  if (!data) return;
  for (EnumValue * value = static_cast<EnumValue *>(data->values.first); value;) {
    EnumValue * next = value->next;
    eSystem_Delete(value->name);
    eSystem_Delete(value);
    value = next;
  }
  data->values.Clear();
}

void eClass_Unregister(Class * _class) {
  if (!_class) return;
  Class_ReleaseDeclarations(_class);
  ForgetOwnClassData(_class);
  eSystem_Delete(_class->_vTbl);
  _class->_vTbl = nullptr;

  Class_ReleaseTemplates(_class);

  for (DataMember * member = static_cast<DataMember *>(_class->membersAndProperties.first); member;) {
    DataMember * next = member->next;
    DataMember_Free(member); /* a property in this list is released as one */
    member = next;
  }
  _class->membersAndProperties.Clear();
  for (Property * conversion = static_cast<Property *>(_class->conversions.first); conversion;) {
    Property * next = conversion->next;
    Property_Free(conversion);
    conversion = next;
  }
  _class->conversions.Clear();
  NamedLink_FreeAll(_class->prop);
  NamedLink_FreeAll(_class->members);
  FreeRecordTree(_class->classProperties, ClassProperty_Free);
  FreeRecordTree(_class->methods, Method_Free);
  if (_class->type == enumClass) FreeEnumValues(_class);
  _class->delayedCPValues.Free(nullptr);
  _class->selfWatchers.Free(nullptr);

  LeaveBase(_class);
  for (OldLink * link = static_cast<OldLink *>(_class->derivatives.first); link; link = link->next)
    static_cast<Class *>(link->data)->base = nullptr;
  _class->derivatives.Free(nullptr);

  UnlinkClassName(_class);
  eSystem_Delete(_class->name);
  eSystem_Delete(_class->fullName);
  eSystem_Delete(_class->dataTypeString);
  eSystem_Delete(_class->data);
  Class_FreeTemplateParameters(_class);
  eSystem_Delete(_class);
}

/* The name space a function or define goes to, and the key it is linked under there: with
   staticAccess the whole name in the private name space, otherwise the short name in the name
   space its prefix selects (made as needed). */
static NameSpace * GlobalNameSpace(Module * module, const char * name, AccessMode declMode, const char ** key) {
  if (declMode == staticAccess) {
    *key = name;
    return &module->module.privateNameSpace;
  }
  *key = NameSpace_ShortName(name);
  if (!**key) return nullptr;
  NameSpace * chosen = Module_DeclNameSpace(module, declMode);
  return chosen ? NameSpace_Make(chosen, name) : nullptr;
}

GlobalFunction * eSystem_RegisterFunction(const char * name, const char * type, void * func, Module * module,
                                          AccessMode declMode) {
  if (!name || !module) return nullptr;
  const char * key = nullptr;
  NameSpace * nameSpace = GlobalNameSpace(module, name, declMode, &key);
  if (!nameSpace || !*key || NamedLink_Find(nameSpace->functions, key)) return nullptr;

  GlobalFunction * function = static_cast<GlobalFunction *>(eSystem_New0(sizeof(GlobalFunction)));
  if (!function) return nullptr;
  function->name = CopyString(name);
  function->function = func;
  function->module = module;
  function->nameSpace = nameSpace;
  function->dataTypeString = CopyString(type);
  /* The link's key is the short name inside the record's own copy of the full name. */
  NamedLink_Add(nameSpace->functions, function->name + (key - name), function);
  module->module.functions.Add(function);
  return function;
}

DefinedExpression * eSystem_RegisterDefine(const char * name, const char * value, Module * module,
                                           AccessMode declMode) {
  if (!name || !module) return nullptr;
  const char * key = nullptr;
  NameSpace * nameSpace = GlobalNameSpace(module, name, declMode, &key);
  if (!nameSpace || !*key || NamedLink_Find(nameSpace->defines, key)) return nullptr;

  DefinedExpression * define = static_cast<DefinedExpression *>(eSystem_New0(sizeof(DefinedExpression)));
  if (!define) return nullptr;
  define->name = CopyString(name);
  define->value = CopyString(value);
  define->nameSpace = nameSpace;
  NamedLink_Add(nameSpace->defines, define->name + (key - name), define);
  module->module.defines.Add(define);
  return define;
}

/* The enumeration data of an enum class; null for any other class. */
static EnumClassData * EnumData(Class * _class) {
  return _class && _class->type == enumClass ? static_cast<EnumClassData *>(_class->data) : nullptr;
}

static bool HasValue(const EnumClassData * data, const char * string) {
  for (EnumValue * value = static_cast<EnumValue *>(data->values.first); value; value = value->next)
    if (!strcmp(value->name, string)) return true;
  return false;
}

/* Appends a named value; false when memory runs out. */
static bool AppendValue(EnumClassData * data, const char * string, int value) {
  EnumValue * record = static_cast<EnumValue *>(eSystem_New0(sizeof(EnumValue)));
  if (!record) return false;
  record->name = CopyString(string);
  record->data = value;
  data->values.Add(record);
  return true;
}

void eEnum_AddFixedValue(Class * _class, const char * string, int value) {
  EnumClassData * data = EnumData(_class);
  if (!data || !string || HasValue(data, string)) return;
  if (AppendValue(data, string, value) && value > data->largest) data->largest = value;
}

int eEnum_AddValue(Class * _class, const char * string) {
  EnumClassData * data = EnumData(_class);
  if (!data || !string || HasValue(data, string)) return -1;
  const int value = data->largest + 1;
  if (!AppendValue(data, string, value)) return -1;
  data->largest = value;
  return value;
}

bool eClass_IsDerived(Class * _class, Class * from) {
  if (!_class && !from) return true;
  if (!_class || !from) return false;
  if (_class->templateClass || from->templateClass) {
    /* The templates must derive; a bare template then stands for all its instantiations. */
    if (!eClass_IsDerived(Class_LookupClass(_class), Class_LookupClass(from))) return false;
    if (!from->templateClass) return true;
    if (_class == from->templateClass) return false;
    return Class_SameTemplateArguments(_class, from);
  }
  for (Class * c = _class; c; c = c->base) {
    if (c == from || c->templateClass == from) return true;
    /* System classes and the instance root match by name as well as by identity. */
    if ((c->type == systemClass || c->isInstanceClass) && c->name && from->name && !strcmp(c->name, from->name))
      return true;
  }
  return false;
}

bool eInstance_IsDerived(Instance * instance, Class * from) {
  if (!instance) return false;
  for (Class * c = instance->_class; c; c = c->base)
    if (c == from) return true;
  return false;
}

}  // namespace zovra::com
