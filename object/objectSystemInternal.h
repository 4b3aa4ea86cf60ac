/* Shared declarations of the object-system module's registration files.
 *
 * RegisterObjectSystemModule (objectSystemModule.cpp) publishes the registry's own records, its
 * enumerations, value classes and programming interface into the runtime's module, in a fixed
 * order. The record classes are described by tables of their C++ fields (recordClasses.cpp), the
 * value classes Class, unichar and Platform have their own conversions (valueClasses.cpp), and the
 * global functions are tables of names, prototypes and addresses (registryFunctions.cpp).
 */
#pragma once

#include <cstddef>

#include "object/records.h"

namespace zovra::com {

/* ---- Record classes (recordClasses.cpp) ---- */

enum class MemberKind {
  field,       /* a data member */
  unionBegin,  /* an anonymous union member: the entries up to its groupEnd are its members */
  structBegin, /* an anonymous struct member, likewise */
  groupEnd
};

/* One entry of a record's member table, taken from the C++ field. */
struct RecordMember {
  MemberKind kind;
  const char * name;   /* fields only */
  const char * type;   /* the registered type text */
  unsigned size;       /* sizeof the field */
  unsigned alignment;  /* alignof the field */
  size_t offset;       /* offsetof the field in its record; checked after registration */
};

/* A record type registered as a class: its category, size and members in registration order. */
struct RecordClass {
  const char * name;
  ClassType type;            /* noHeadClass or structClass */
  AccessMode declMode;       /* baseSystemAccess, or privateAccess for the private ones */
  int size;                  /* sizeof the record */
  const RecordMember * members;
  size_t memberCount;
  bool fixed;
  bool noExpansion;
  void (*decorate)(Class *); /* methods registered before the members, or null */
};

/* Registers `record` into `module`: the class, then `decorate`, then the members, each checked
   against the C++ layout. Null when the registry refused the class or a member landed elsewhere
   than its C++ field (a message says which). */
Class * RegisterRecordClass(Module * module, const RecordClass & record);

/* ORDER registration rows of RegisterObjectSystemModule */
extern const RecordClass propertyRecord;
extern const RecordClass btNamedLinkRecord;
extern const RecordClass selfWatcherRecord;
extern const RecordClass subModuleRecord;
extern const RecordClass classRecord;             /* decorated with Class's value methods */
extern const RecordClass classTemplateArgumentRecord;
extern const RecordClass classTemplateParameterRecord;
extern const RecordClass methodRecord;
extern const RecordClass nameSpaceRecord;
extern const RecordClass dataValueRecord;
extern const RecordClass dataMemberRecord;
extern const RecordClass bitMemberRecord;
extern const RecordClass classPropertyRecord;
extern const RecordClass definedExpressionRecord;
extern const RecordClass globalFunctionRecord;
extern const RecordClass enumClassDataRecord;
extern const RecordClass watcherRecord;
extern const RecordClass memBlockRecord;
extern const RecordClass memPartRecord;
extern const RecordClass blockPoolRecord;         /* decorated with the pool's methods */
extern const RecordClass objectInfoRecord;

/* ---- Value classes (valueClasses.cpp) ---- */

/* Class's overrides of the standard methods and its "char *" conversion property. */
void AddClassValueMethods(Class * classClass);
/* Registers zovra::com::unichar with its text conversions. */
Class * RegisterUnicharClass(Module * module);
/* Registers zovra::com::Platform with its conversions, its values and GetRuntimePlatform. */
Class * RegisterPlatformClass(Module * module);

/* ---- Global functions (registryFunctions.cpp) ---- */

/* The memory-guard entries, which do nothing. */
void RegisterMemoryGuardFunctions(Module * module);
/* The registry's programming interface under zovra::com (DefaultFunction private). */
void RegisterRegistryFunctions(Module * module);
/* SetActiveDesigner, GetActiveDesigner and eSystem_SetPoolingDisabled. */
void RegisterDesignerFunctions(Module * module);
/* The core text conversions under zovra::sys. */
void RegisterTextConversionFunctions(Module * module);

/* ---- Module-level class references (objectSystemModule.cpp) ---- */

/* The classes RegisterObjectSystemModule registered, each stored when it was created. */
struct ObjectSystemClasses {
  Class * unichar;
  Class * property;
  Class * btNamedLink;
  Class * selfWatcher;
  Class * accessMode;
  Class * subModule;
  Class * dataMemberType;
  Class * classType;
  Class * classRecord;   /* zovra::com::Class: its module is the runtime's own */
  Class * templateParameterType;
  Class * templateMemberType;
  Class * classTemplateArgument;
  Class * classTemplateParameter;
  Class * methodType;
  Class * method;
  Class * importType;
  Class * nameSpace;
  Class * dataValue;
  Class * dataMember;
  Class * bitMember;
  Class * classProperty;
  Class * definedExpression;
  Class * globalFunction;
  Class * enumClassData;
  Class * watcher;
  Class * memBlock;
  Class * memPart;
  Class * blockPool;
  Class * platform;
  Class * objectInfo;
};

extern ObjectSystemClasses objectSystemClasses;

}  // namespace zovra::com
