/* The class registry's C-level programming interface.
 *
 * These are the functions every module uses to register its classes, functions, defines and
 * enumeration values, to find them again by name, to add methods, properties and members, and to
 * create, reference, evolve and delete instances. They report failure by a null or false result,
 * never by an exception; the messages they print are those of object/core/diagnostics.h.
 *
 * The records they work on are in object/registry/records.h; the typed C++ layer over them (how a run-time
 * class is declared once and called from C++) is object/form/runtimeClass.h.
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::com {

/* Registration and lookup (registration.cpp, nameSpace.cpp) */
Class * eSystem_RegisterClass(ClassType type, const char * name, const char * baseName, int size, int sizeClass,
                              bool (*Constructor)(void *), void (*Destructor)(void *), Module * module,
                              AccessMode declMode, AccessMode inheritanceAccess);
void eClass_Unregister(Class * _class);
Class * eSystem_FindClass(Module * module, const char * name);
GlobalFunction * eSystem_RegisterFunction(const char * name, const char * type, void * func, Module * module,
                                          AccessMode declMode);
GlobalFunction * eSystem_FindFunction(Module * module, const char * name);
DefinedExpression * eSystem_RegisterDefine(const char * name, const char * value, Module * module, AccessMode declMode);
DefinedExpression * eSystem_FindDefine(Module * module, const char * name);
void eEnum_AddFixedValue(Class * _class, const char * string, int value);
int eEnum_AddValue(Class * _class, const char * string);
bool eClass_IsDerived(Class * _class, Class * from);
bool eInstance_IsDerived(Instance * instance, Class * from);

/* Methods and virtual tables (methods.cpp) */
bool DefaultFunction();
Method * eClass_AddVirtualMethod(Class * _class, const char * name, const char * type, void * function,
                                 AccessMode declMode);
Method * eClass_AddMethod(Class * _class, const char * name, const char * type, void * function, AccessMode declMode);
Method * eClass_FindMethod(Class * _class, const char * name, Module * module);

/* Properties and class properties (properties.cpp) */
Property * eClass_AddProperty(Class * _class, const char * name, const char * dataType, void * setStmt, void * getStmt,
                              AccessMode declMode);
Property * eClass_FindProperty(Class * _class, const char * name, Module * module);
ClassProperty * eClass_AddClassProperty(Class * _class, const char * name, const char * dataType, void * setStmt,
                                        void * getStmt);
ClassProperty * eClass_FindClassProperty(Class * _class, const char * name);
void eClass_SetProperty(Class * _class, const char * name, int64 value);
int64 eClass_GetProperty(Class * _class, const char * name);

/* Data members and bit members (dataMembers.cpp) */
DataMember * eClass_AddDataMember(Class * _class, const char * name, const char * type, unsigned int size,
                                  unsigned int alignment, AccessMode declMode);
BitMember * eClass_AddBitMember(Class * _class, const char * name, const char * type, int bitSize, int bitPos,
                                AccessMode declMode);
DataMember * eMember_New(DataMemberType type, AccessMode declMode);
DataMember * eMember_AddDataMember(DataMember * member, const char * name, const char * type, unsigned int size,
                                   unsigned int alignment, AccessMode declMode);
bool eMember_AddMember(DataMember * addTo, DataMember * dataMember);
bool eClass_AddMember(Class * _class, DataMember * dataMember);
/* The class's own data starts at a multiple of `alignment` (the C++ layer's alignof(Data)), even
   where no registered member asks for it; raises structAlignment like a member would. */
void eClass_AlignData(Class * _class, unsigned int alignment);
DataMember * eClass_FindDataMember(Class * _class, const char * name, Module * module, DataMember ** subMemberStack,
                                   int * subMemberStackPos);
DataMember * eClass_FindDataMemberAndOffset(Class * _class, const char * name, unsigned int * offset, Module * module,
                                            DataMember ** subMemberStack, int * subMemberStackPos);
DataMember * eClass_FindDataMemberAndId(Class * _class, const char * name, int * id, Module * module,
                                        DataMember ** subMemberStack, int * subMemberStackPos);
void eClass_FindNextMember(Class * _class, Class ** curClass, DataMember ** curMember, DataMember ** subMemberStack,
                           int * subMemberStackPos);

/* Template parameters (templates.cpp). `info` is the type text of type and expression parameters
   and the TemplateMemberType value of identifier parameters; `defaultArg` may be null. */
ClassTemplateParameter * eClass_AddTemplateParameter(Class * _class, const char * name, TemplateParameterType type,
                                                     const void * info, const ClassTemplateArgument * defaultArg);
void eClass_DoneAddingTemplateParameters(Class * base);

/* Instances (instance.cpp) */
Instance * eInstance_New(Class * _class);
void eInstance_IncRef(Instance * instance);
void eInstance_DecRef(Instance * instance);
void eInstance_Delete(Instance * instance);

/* One reference held for a scope: across a call that may release the last other one (a handler destroying its own
   window). Null holds nothing, and so does an instance nobody holds yet (one being set up): dropping its only reference
   would delete it under its owner. One being deleted is held and given back without a second deletion (its count stays
   far above any hold during the deletion); a reference still held when its block is freed stops debug builds. */
struct HeldInstance {
  Instance * instance;
  explicit HeldInstance(Instance * held) : instance(held && held->_refCount > 0 ? held : nullptr) {
    if (instance) eInstance_IncRef(instance);
  }
  ~HeldInstance() {
    if (instance) eInstance_DecRef(instance);
  }
  HeldInstance(const HeldInstance &) = delete;
  HeldInstance & operator=(const HeldInstance &) = delete;
};
void eInstance_SetMethod(Instance * instance, const char * name, void * function);
void eInstance_Evolve(Instance ** instancePtr, Class * _class);
void eClass_Resize(Class * _class, int newSize);

/* Watchers (watchers.cpp) */
void eProperty_Watchable(Property * _property);
void eClass_DestructionWatchable(Class * _class);
void eProperty_SelfWatch(Class * _class, const char * name, void (*callback)(void *));
void eInstance_Watch(void * instance, Property * _property, void * object, void (*callback)(void *, void *));
void eInstance_WatchDestruction(Instance * instance, Instance * object, void (*callback)(void *, void *));
void eInstance_StopWatching(Instance * instance, Property * _property, Instance * object);
void eInstance_FireWatchers(Instance * instance, Property * _property);
void eInstance_FireSelfWatchers(Instance * instance, Property * _property);

/* Design-time hooks (designer.cpp) */
Class * eClass_GetDesigner(Class * _class);
Class * eInstance_GetDesigner(Instance * instance);

}  // namespace zovra::com
