/* Records of the class registry.
 *
 * Every type of the system is described at run time by a `Class` record; its methods, properties,
 * data members, class properties and enumeration values hang off it in name trees (BinaryTree with
 * string keys) and declaration-order lists (OldList linked through the records' first two fields).
 * Name spaces hold the names of classes, defines and global functions; modules own what they
 * registered. All records are noHead blocks from the pooled allocator, zero-filled at creation, and
 * every text they hold is a private copy released with them (except where a field says otherwise).
 *
 * The field order is the registered order: the registry publishes these records as classes of its
 * own, so reordering fields here means reordering their registration too.  Pointer fields are
 * pointer-sized; `bool32` fields are 32-bit integers holding 0 or 1.
 */
#pragma once

#include <cstddef>

#include "object/core/types.h"
#include "object/containers/oldList.h"
#include "object/containers/binaryTree.h"

namespace zovra::com {

using zovra::sys::OldList;
using zovra::sys::BinaryTree;
using zovra::sys::BTNode;

struct Class;
struct Module;
struct Application;
struct Method;
struct Property;
struct DataMember;

/* An entry of a virtual table. Slots hold functions of many signatures; callers cast to the
   signature the slot was registered with. */
typedef void (*Function)();

/* ORDER AccessMode: values as registered. */
enum AccessMode : int32_t {
  defaultAccess = 0,
  publicAccess = 1,
  privateAccess = 2,
  staticAccess = 3,
  baseSystemAccess = 4,
};

/* ORDER ClassType */
enum ClassType : int32_t {
  normalClass = 0,   /* heap object behind the instance header */
  structClass = 1,   /* plain structure held by value */
  bitClass = 2,      /* integer divided into named bit fields */
  unitClass = 3,     /* a number with a type of its own */
  enumClass = 4,     /* integer with named values */
  noHeadClass = 5,   /* heap block without header */
  unionClass = 6,    /* unused by the system */
  systemClass = 1000 /* the C scalar types and the roots class, struct, enum */
};

enum DataMemberType : int32_t { normalMember = 0, unionMember = 1, structMember = 2 };
enum MethodType : int32_t { normalMethod = 0, virtualMethod = 1 };
enum ImportType : int32_t {
  normalImport = 0,
  staticImport = 1,
  remoteImport = 2,
  preDeclImport = 3,
  comCheckImport = 4
};
/* Scoped: their value names (type, method, unknown, ...) are too common to stand alone. */
enum class TemplateParameterType : int32_t { type = 0, identifier = 1, expression = 2 };
enum class TemplateMemberType : int32_t { dataMember = 0, method = 1, prop = 2 };
enum class Platform : int32_t { unknown = 0, win32 = 1, tux = 2, apple = 3 };

/* The header every instance of a normal class starts with. The data of each class of the chain
   follows at that class's `offset`. */
struct Instance {
  Function * _vTbl;  /* the class's virtual table, or a private copy (eInstance_SetMethod) */
  Class * _class;    /* the instance's class */
  int32_t _refCount; /* held references; 0 at creation */
};

/* Size of the instance header as laid out in memory: three pointer-sized slots (12 bytes on a
   32-bit target, 24 on a 64-bit one). */
constexpr int INSTANCE_HEADER_SIZE = 3 * (int)sizeof(void *);
static_assert(sizeof(Instance) == INSTANCE_HEADER_SIZE, "instance header layout");
static_assert(sizeof(void *) == 8 ? INSTANCE_HEADER_SIZE == 24 : INSTANCE_HEADER_SIZE == 12,
              "the header is 12 bytes on the 32-bit target and 24 on the 64-bit one");
static_assert(offsetof(Instance, _class) == sizeof(void *) && offsetof(Instance, _refCount) == 2 * sizeof(void *),
              "header fields in registered order");

/* An 8-byte value of any scalar type (template expression arguments). */
union DataValue {
  char c;
  byte uc;
  int16_t s;
  uint16 us;
  int32_t i;
  uint ui;
  void * p;
  float f;
  double d;
  int64 i64;
  uint64 ui64;
};

/* One template argument: a type, an identifier naming a member, or an expression value. */
struct ClassTemplateArgument {
  union {
    struct {
      char * dataTypeString; /* type text (owned) */
      Class * dataTypeClass; /* the class found for it, or null */
    };
    DataValue expression;
    struct {
      char * memberString; /* identifier text (owned) */
      union {
        DataMember * member;
        Property * prop;
        Method * method;
      };
    };
  };
};

/* A template parameter of a class. */
struct ClassTemplateParameter {
  ClassTemplateParameter *prev, *next; /* links in the class's templateParams */
  char * name;
  TemplateParameterType type;
  union {
    char * dataTypeString;         /* type and expression parameters: the type text */
    TemplateMemberType memberType; /* identifier parameters: what kind of member is named */
  };
  ClassTemplateArgument defaultArg; /* texts owned by the parameter */
  void * param;                     /* kept for tools, never read */
};

/* A name space: a node of its parent's `nameSpaces` tree, with four name trees of its own. */
struct NameSpace {
  char * name;                        /* one component */
  NameSpace *btParent, *left, *right; /* links in the parent's nameSpaces tree */
  int32_t depth;                      /* height in that tree */
  NameSpace * parent;                 /* enclosing name space; null for a root */
  BinaryTree nameSpaces;              /* child name spaces (the NameSpace records are the nodes) */
  BinaryTree classes;                 /* BTNamedLink -> Class */
  BinaryTree defines;                 /* BTNamedLink -> DefinedExpression */
  BinaryTree functions;               /* BTNamedLink -> GlobalFunction */
};

/* A tree node naming a record. Begins like a BTNode, so BinaryTree operations apply. */
struct BTNamedLink {
  char * name; /* not owned: points into the named record's own name */
  BTNamedLink *parent, *left, *right;
  int32_t depth;
  void * data; /* the named record */
};

/* A method of a class; itself the node of the class's `methods` tree. */
struct Method {
  char * name;
  Method *parent, *left, *right; /* node links in the class's methods tree */
  int32_t depth;
  Function function; /* the body; DefaultFunction when registered without one */
  int32_t vid;       /* virtual methods: the slot */
  MethodType type;
  Class * _class;        /* the class that declared it */
  void * symbol;         /* kept for tools */
  char * dataTypeString; /* the prototype text; null for an override entry */
  void * dataType;       /* kept for tools */
  AccessMode memberAccess;
};

/* A property; linked in its class's membersAndProperties (or conversions) list. */
struct Property {
  Property *prev, *next;
  char * name;       /* the key: the name, or the type text of a conversion property */
  bool32 isProperty; /* always 1: tells properties from members in mixed lists */
  AccessMode memberAccess;
  int32_t id; /* member id */
  Class * _class;
  char * dataTypeString;
  Class * dataTypeClass; /* the value's class, found by the standard methods on first use */
  void * dataType;       /* kept for tools */
  Function Set;          /* setter: (object, value) */
  Function Get;          /* getter: (object) -> value */
  Function IsSet;        /* optional: (object) -> bool */
  void * data;           /* kept for tools */
  void * symbol;         /* kept for tools */
  int32_t vid;           /* kept for tools */
  bool32 conversion;     /* no name: converts to or from dataTypeString */
  uint watcherOffset;    /* offset of its watcher list inside instances */
  char * category;       /* kept for tools */
  bool32 compiled;       /* 1 for every property registered through the registry */
  bool32 selfWatchable;
  bool32 isWatchable;
};

/* A data member, or an anonymous struct or union member holding nested members. */
struct DataMember {
  DataMember *prev, *next;
  char * name;       /* null for an anonymous struct or union member */
  bool32 isProperty; /* 0 */
  AccessMode memberAccess;
  int32_t id;
  Class * _class; /* the class it belongs to (also for nested members) */
  char * dataTypeString;
  Class * dataTypeClass; /* the value's class, found by the standard methods on first use */
  void * dataType;       /* kept for tools */
  DataMemberType type;
  int32_t offset;          /* inside the class's data, or inside the enclosing member */
  int32_t memberID;        /* struct/union members: the next id for nested members */
  OldList members;         /* nested members */
  BinaryTree membersAlpha; /* BTNamedLink names of the nested members */
  int32_t memberOffset;    /* size: running size of a struct, largest nested size of a union */
  int32_t structAlignment;
};

/* A named bit field of a bit class. Its first ten fields are those of DataMember. */
struct BitMember {
  BitMember *prev, *next;
  char * name;
  bool32 isProperty;
  AccessMode memberAccess;
  int32_t id;
  Class * _class;
  char * dataTypeString;
  Class * dataTypeClass;
  void * dataType;
  DataMemberType type;
  int32_t size; /* width in bits */
  int32_t pos;  /* position of the lowest bit */
  uint64 mask;  /* size one-bits shifted left by pos */
};

/* A property of the class itself; the node of the class's classProperties tree. */
struct ClassProperty {
  char * name;
  ClassProperty *parent, *left, *right;
  int32_t depth;
  void (*Set)(Class *, int64);
  int64 (*Get)(Class *);
  char * dataTypeString;
  void * dataType; /* kept for tools */
  bool32 constant; /* set for enum's enumSize */
};

/* A value given to a class property before the class property existed. */
struct DelayedCPValue {
  DelayedCPValue *prev, *next;
  const char * name; /* the caller's text, not a copy: it must outlive the record */
  int64 value;
};

struct DefinedExpression {
  DefinedExpression *prev, *next;
  char * name;  /* full name as registered */
  char * value; /* the define's text */
  NameSpace * nameSpace;
};

struct GlobalFunction {
  GlobalFunction *prev, *next;
  char * name; /* full name as registered */
  void * function;
  Module * module;
  NameSpace * nameSpace;
  char * dataTypeString; /* prototype text */
  void * dataType;       /* kept for tools */
  void * symbol;         /* kept for tools */
};

/* One named value of an enumeration; linked in EnumClassData::values. */
struct EnumValue {
  EnumValue *prev, *next;
  char * name;
  intptr_t data; /* the value, in the data slot of a named link */
};

/* The class data of an enum class. */
struct EnumClassData {
  OldList values;  /* EnumValue records in registration order */
  int32_t largest; /* the largest value added; -1 when none */
};

/* One import of a module. */
struct SubModule {
  SubModule *prev, *next;
  Module * module;
  AccessMode importMode;
};

/* A per-class watcher, called for every instance of the class and of its derivatives. */
struct SelfWatcher {
  SelfWatcher *prev, *next;
  void (*callback)(void * instance);
  Property * _property;
};

/* A per-instance watcher: of a property, or of the instance's destruction. */
struct Watcher {
  Watcher *prev, *next;
  void (*callback)(void * object, void * instance);
  void * object;
};

/* Objects known to a form designer; nothing in the system fills them. */
struct ObjectInfo {
  ObjectInfo *prev, *next;
  Instance * instance;
  char * name;
  void * instCode; /* kept for tools */
  bool32 deleted;
  ObjectInfo * oClass;
  OldList instances;
  void * classDefinition; /* kept for tools */
  bool32 modified;
};

/* The record of a class. */
struct Class {
  Class *prev, *next;          /* links in the owning module's classes list */
  char * name;                 /* last component of the registered name */
  int32_t offset;              /* where the class's own data starts inside an instance */
  int32_t structSize;          /* size of a whole instance, or of the structure */
  Function * _vTbl;            /* the class's virtual table */
  int32_t vTblSize;            /* number of slots of _vTbl */
  bool (*Constructor)(void *); /* the class's own construction step, or null */
  void (*Destructor)(void *);  /* the class's own destruction step, or null */
  int32_t offsetClass;         /* where the class's own part of `data` starts */
  int32_t sizeClass;           /* total class-data size, bases included */
  Class * base;
  BinaryTree methods;           /* Method records keyed by name */
  BinaryTree members;           /* BTNamedLink -> DataMember or BitMember of the class itself */
  BinaryTree prop;              /* BTNamedLink -> Property (conversions keyed by type text) */
  OldList membersAndProperties; /* members and named properties in registration order */
  BinaryTree classProperties;   /* ClassProperty records keyed by name */
  OldList derivatives;          /* OldLink items, data = a derived Class */
  int32_t memberID;             /* the next member id to give out */
  int32_t startMemberID;        /* first id of the class's own members */
  ClassType type;
  Module * module;       /* the module that registered it; null once that module is gone */
  NameSpace * nameSpace; /* the name space whose classes tree holds the name */
  char * dataTypeString; /* the type text of a value of the class */
  void * dataType;       /* kept for tools */
  int32_t typeSize;      /* size of a value held in a variable or member */
  int32_t defaultAlignment;
  void (*Initialize)(Module *);   /* run once before the first construction, then cleared; a
                                     marker stands in while it runs (other threads wait) */
  int32_t memberOffset;           /* the next free offset (bits in a bit class) for data members */
  OldList selfWatchers;           /* SelfWatcher records */
  char * designerClass;           /* name of the designer class, for form designers */
  bool32 noExpansion;             /* kept for tools */
  char * defaultProperty;         /* kept for tools */
  bool32 comRedefinition;         /* registered again with baseSystemAccess: no more additions */
  int32_t count;                  /* live instances through this class (plus fixed references);
                                     changed atomically */
  bool32 isRemote;                /* kept for tools */
  bool32 internalDecl;            /* a forward declaration made when the name was used as a base */
  void * data;                    /* class data, sizeClass bytes; EnumClassData for enum classes */
  bool32 computeSize;             /* registered with own size 0 */
  int32_t structAlignment;        /* the largest alignment of the class's own data (members, its C++
                                     Data, watcher lists); normal and noHead classes have their
                                     `offset` at a multiple of it */
  int32_t destructionWatchOffset; /* offset of the destruction-watcher list; 0 when none */
  bool32 fixed;                   /* kept for tools */
  OldList delayedCPValues;        /* DelayedCPValue records */
  AccessMode inheritanceAccess;
  char * fullName;                      /* the name as registered, with its name-space prefix */
  void * symbol;                        /* kept for tools */
  OldList conversions;                  /* conversion properties */
  OldList templateParams;               /* ClassTemplateParameter records of the class itself */
  ClassTemplateArgument * templateArgs; /* arguments of the whole chain */
  Class * templateClass;                /* for an instantiation, its template */
  OldList templatized;                  /* OldLink items, data = classes made from this template */
  int32_t numParams;                    /* entries of templateArgs */
  bool32 isInstanceClass;               /* set for zovra::com::Instance only */
  bool32 byValueSystemClass;            /* values handed to type methods by value (intptr, uintptr) */
};

/* The data of zovra::com::Module, as laid out at Module's offset inside a module instance. */
struct ModuleData {
  Application * application; /* the application the module belongs to */
  OldList classes;           /* Class records it registered */
  OldList defines;           /* DefinedExpression records */
  OldList functions;         /* GlobalFunction records */
  OldList modules;           /* SubModule imports, in import order */
  Module *prev, *next;       /* links in the application's allModules */
  char * name;               /* the module's name as loaded */
  void * library;            /* operating-system library handle; null when linked in */
  bool (*Unload)(Module *);  /* the unload entry given at load time */
  ImportType importType;
  ImportType origImportType;
  NameSpace privateNameSpace;
  NameSpace publicNameSpace;
};

/* The data of zovra::com::Application, following Module's. */
struct ApplicationData {
  int32_t argc;
  char ** argv;
  int32_t exitCode;
  bool32 isGUIApp;      /* flags given at start-up; 1 for a graphical application */
  OldList allModules;   /* every loaded module (the application itself excluded) */
  char * parsedCommand; /* UTF-8 copy of the command line that argv points into */
  NameSpace systemNameSpace;
};

/* A module or application instance: the header, then Module's data, then (for the application)
   Application's. Module and Application are fixed classes, so these offsets never move. */
struct Module : Instance {
  ModuleData module;
};

struct Application : Module {
  ApplicationData app;
};

/* Pinned layouts: sizes and key offsets of the records and module data on both targets, as
   {i686, x86_64}. The 32-bit build is compiled but never run here, so these asserts are what
   shows its layouts; a change to a record must change them knowingly (and its FIELD table, which
   registers the same offsets). Pointers are 4 or 8 bytes; double and int64 fields are 8-aligned
   on both targets, which is why DelayedCPValue, BitMember and ClassTemplateParameter have padding
   on i686. */
constexpr size_t OnTarget(size_t i686, size_t x86_64) { return sizeof(void *) == 4 ? i686 : x86_64; }

static_assert(sizeof(Class) == OnTarget(376, 624));
static_assert(offsetof(Class, offset) == OnTarget(12, 24) && offsetof(Class, structSize) == OnTarget(16, 28));
static_assert(offsetof(Class, _vTbl) == OnTarget(20, 32) && offsetof(Class, base) == OnTarget(44, 72));
static_assert(offsetof(Class, methods) == OnTarget(48, 80) && offsetof(Class, derivatives) == OnTarget(132, 240));
static_assert(offsetof(Class, type) == OnTarget(160, 280) && offsetof(Class, module) == OnTarget(164, 288));
static_assert(offsetof(Class, data) == OnTarget(244, 416) && offsetof(Class, structAlignment) == OnTarget(252, 428));
static_assert(offsetof(Class, templateArgs) == OnTarget(336, 560));
static_assert(offsetof(Class, byValueSystemClass) == OnTarget(372, 616));

static_assert(sizeof(Method) == OnTarget(52, 96));
static_assert(offsetof(Method, function) == OnTarget(20, 40) && offsetof(Method, vid) == OnTarget(24, 48));
static_assert(offsetof(Method, _class) == OnTarget(32, 56) && offsetof(Method, memberAccess) == OnTarget(48, 88));

static_assert(sizeof(Property) == OnTarget(88, 152));
static_assert(offsetof(Property, id) == OnTarget(20, 32) && offsetof(Property, _class) == OnTarget(24, 40));
static_assert(offsetof(Property, Set) == OnTarget(40, 72) && offsetof(Property, Get) == OnTarget(44, 80));
static_assert(offsetof(Property, watcherOffset) == OnTarget(68, 120));
static_assert(offsetof(Property, isWatchable) == OnTarget(84, 144));

static_assert(sizeof(DataMember) == OnTarget(96, 160));
static_assert(offsetof(DataMember, type) == OnTarget(40, 72) && offsetof(DataMember, offset) == OnTarget(44, 76));
static_assert(offsetof(DataMember, members) == OnTarget(52, 88));
static_assert(offsetof(DataMember, memberOffset) == OnTarget(88, 152));
static_assert(sizeof(BitMember) == OnTarget(64, 96));
static_assert(offsetof(BitMember, pos) == OnTarget(48, 80) && offsetof(BitMember, mask) == OnTarget(56, 88));

static_assert(sizeof(ClassProperty) == OnTarget(40, 80));
static_assert(offsetof(ClassProperty, Set) == OnTarget(20, 40) &&
              offsetof(ClassProperty, constant) == OnTarget(36, 72));
static_assert(sizeof(BTNamedLink) == OnTarget(24, 48) && offsetof(BTNamedLink, data) == OnTarget(20, 40));
static_assert(sizeof(NameSpace) == OnTarget(88, 176));
static_assert(offsetof(NameSpace, parent) == OnTarget(20, 40) && offsetof(NameSpace, classes) == OnTarget(40, 80));
static_assert(offsetof(NameSpace, functions) == OnTarget(72, 144));

static_assert(sizeof(DataValue) == 8 && alignof(DataValue) == 8);
static_assert(sizeof(ClassTemplateArgument) == OnTarget(8, 16) && alignof(ClassTemplateArgument) == 8);
static_assert(sizeof(ClassTemplateParameter) == OnTarget(40, 64));
static_assert(offsetof(ClassTemplateParameter, defaultArg) == OnTarget(24, 40));
static_assert(sizeof(DelayedCPValue) == OnTarget(24, 32) && offsetof(DelayedCPValue, value) == OnTarget(16, 24));

static_assert(sizeof(DefinedExpression) == OnTarget(20, 40));
static_assert(sizeof(GlobalFunction) == OnTarget(36, 72) && offsetof(GlobalFunction, function) == OnTarget(12, 24));
static_assert(sizeof(EnumValue) == OnTarget(16, 32) && offsetof(EnumValue, data) == OnTarget(12, 24));
static_assert(sizeof(EnumClassData) == OnTarget(24, 40) && offsetof(EnumClassData, largest) == OnTarget(20, 32));
static_assert(sizeof(SubModule) == OnTarget(16, 32));
static_assert(sizeof(SelfWatcher) == OnTarget(16, 32) && sizeof(Watcher) == OnTarget(16, 32));
static_assert(sizeof(ObjectInfo) == OnTarget(56, 104));

static_assert(sizeof(ModuleData) == OnTarget(288, 536));
static_assert(offsetof(ModuleData, name) == OnTarget(92, 152));
static_assert(offsetof(ModuleData, privateNameSpace) == OnTarget(112, 184));
static_assert(offsetof(ModuleData, publicNameSpace) == OnTarget(200, 360));
static_assert(sizeof(ApplicationData) == OnTarget(128, 240));
static_assert(offsetof(ApplicationData, systemNameSpace) == OnTarget(40, 64));
static_assert(sizeof(Module) == OnTarget(300, 560) && sizeof(Application) == OnTarget(428, 800));

}  // namespace zovra::com
