/* Shared declarations of the object-system module's registration files.
 *
 * RegisterObjectSystemModule (objectSystemModule.cpp) publishes the registry's own records, its
 * enumerations, value classes and programming interface into the runtime's module, in a fixed
 * order. The record classes are declared field by field (recordClasses.cpp), the
 * value classes Class, unichar and Platform have their own conversions (valueClasses.cpp), and the
 * global functions are tables of names, prototypes and addresses (registryFunctions.cpp).
 */
#pragma once

#include <cstddef>

#include "object/memory/memory.h"
#include "object/registry/records.h"
#include "object/form/runtimeClass.h"

namespace zovra::com {

/* ---- Record classes (recordClasses.cpp) ---- */

/* The registry's records as classes. Each description lists the record's fields in their C++
   order (ORDER records.h, memory.h); the memory-guard functions are registered between
   Property's and BTNamedLink's (ORDER registration rows of RegisterObjectSystemModule). */

struct PropertyRecordClass : RuntimeClass<PropertyRecordClass> {
  // Property and Class are the only records flagged both fixed and noExpansion. BTNamedLink,
  // SelfWatcher, ClassTemplateParameter, Method, DataMember, BitMember, ClassProperty,
  // DefinedExpression, GlobalFunction, EnumClassData and Watcher carry fixed alone. SubModule,
  // ClassTemplateArgument, NameSpace, DataValue, BlockPool, ObjectInfo, MemBlock and MemPart carry
  // no flags.
  static constexpr ClassDeclaration declaration{
      "zovra::com::Property", "",           noHeadClass,
      baseSystemAccess,       publicAccess, ClassFlags::fixed | ClassFlags::noExpansion};
  using Data = Property;
  // The field list must follow Property's members in records.h order, whose sizes and offsets the
  // static_asserts there pin for both targets. A change to the struct must change this description
  // with it, or the registered offsets stop matching the memory.
  static void Describe(ClassBuilder<PropertyRecordClass> & c);
};

struct BTNamedLinkRecordClass : RuntimeClass<BTNamedLinkRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::BTNamedLink", "",           noHeadClass,
                                                baseSystemAccess,          publicAccess, ClassFlags::fixed};
  using Data = BTNamedLink;
  static void Describe(ClassBuilder<BTNamedLinkRecordClass> & c);
};

// SelfWatcher, Watcher, MemBlock and MemPart declare no Describe, so this header gives them no
// field list. SelfWatcher and Watcher are the two fixed records declared with privateAccess
// instead of baseSystemAccess.
struct SelfWatcherRecordClass : RuntimeClass<SelfWatcherRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::SelfWatcher", "", noHeadClass, privateAccess, publicAccess,
                                                ClassFlags::fixed};
  using Data = SelfWatcher;
};

// SubModule records are the imports in ModuleData::modules, kept in import order. Unlike most
// records here, this class is declared without the fixed flag.
struct SubModuleRecordClass : RuntimeClass<SubModuleRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::SubModule", "",           noHeadClass,
                                                baseSystemAccess,        publicAccess, 0};
  using Data = SubModule;
  static void Describe(ClassBuilder<SubModuleRecordClass> & c);
};

// Data is the Class struct itself, so the registry describes its own class record.
// AddClassValueMethods takes a builder of this same class type to add Class's standard-method
// overrides and its conversion property.
struct ClassRecordClass : RuntimeClass<ClassRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::Class", "",
                                                noHeadClass,         baseSystemAccess,
                                                publicAccess,        ClassFlags::fixed | ClassFlags::noExpansion};
  using Data = Class;
  static void Describe(ClassBuilder<ClassRecordClass> & c);
};

// ClassTemplateArgument is a structClass rather than noHeadClass because it is held by value, as
// ClassTemplateParameter::defaultArg and as the entries of Class::templateArgs. Its anonymous
// union overlays three cases: a type text with its class, a DataValue, or a member text with the
// member found. The union is 8 bytes on i686 and 16 on x86_64.
struct ClassTemplateArgumentRecordClass : RuntimeClass<ClassTemplateArgumentRecordClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::ClassTemplateArgument", "", structClass, baseSystemAccess, publicAccess, 0};
  using Data = ClassTemplateArgument;
  static void Describe(ClassBuilder<ClassTemplateArgumentRecordClass> & c);
};

struct ClassTemplateParameterRecordClass : RuntimeClass<ClassTemplateParameterRecordClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::ClassTemplateParameter", "", noHeadClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  using Data = ClassTemplateParameter;
  static void Describe(ClassBuilder<ClassTemplateParameterRecordClass> & c);
};

struct MethodRecordClass : RuntimeClass<MethodRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::Method", "",           noHeadClass,
                                                baseSystemAccess,     publicAccess, ClassFlags::fixed};
  using Data = Method;
  static void Describe(ClassBuilder<MethodRecordClass> & c);
};

// NameSpace is a structClass because ModuleData embeds privateNameSpace and publicNameSpace by
// value and ApplicationData embeds systemNameSpace. Child name spaces are themselves the nodes of
// their parent's nameSpaces tree.
struct NameSpaceRecordClass : RuntimeClass<NameSpaceRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::NameSpace", "",           structClass,
                                                baseSystemAccess,        publicAccess, 0};
  using Data = NameSpace;
  static void Describe(ClassBuilder<NameSpaceRecordClass> & c);
};

// DataValue is the 8-byte, 8-aligned scalar union used in ClassTemplateArgument's expression case,
// so it is also a by-value structClass.
struct DataValueRecordClass : RuntimeClass<DataValueRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::DataValue", "",           structClass,
                                                baseSystemAccess,        publicAccess, 0};
  using Data = DataValue;
  static void Describe(ClassBuilder<DataValueRecordClass> & c);
};

struct DataMemberRecordClass : RuntimeClass<DataMemberRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::DataMember", "",           noHeadClass,
                                                baseSystemAccess,         publicAccess, ClassFlags::fixed};
  using Data = DataMember;
  static void Describe(ClassBuilder<DataMemberRecordClass> & c);
};

// BitMember repeats DataMember's first ten fields, so the two descriptions begin with the same
// list. BitMember then continues with size, pos and mask instead of offset and the nested-member
// fields.
struct BitMemberRecordClass : RuntimeClass<BitMemberRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::BitMember", "",           noHeadClass,
                                                baseSystemAccess,        publicAccess, ClassFlags::fixed};
  using Data = BitMember;
  static void Describe(ClassBuilder<BitMemberRecordClass> & c);
};

struct ClassPropertyRecordClass : RuntimeClass<ClassPropertyRecordClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::ClassProperty", "", noHeadClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  using Data = ClassProperty;
  static void Describe(ClassBuilder<ClassPropertyRecordClass> & c);
};

struct DefinedExpressionRecordClass : RuntimeClass<DefinedExpressionRecordClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::DefinedExpression", "", noHeadClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  using Data = DefinedExpression;
  static void Describe(ClassBuilder<DefinedExpressionRecordClass> & c);
};

struct GlobalFunctionRecordClass : RuntimeClass<GlobalFunctionRecordClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::GlobalFunction", "", noHeadClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  using Data = GlobalFunction;
  static void Describe(ClassBuilder<GlobalFunctionRecordClass> & c);
};

// EnumClassData is what Class::data holds for an enum class: the EnumValue list in registration
// order, and largest, which is -1 until a value is added.
struct EnumClassDataRecordClass : RuntimeClass<EnumClassDataRecordClass> {
  static constexpr ClassDeclaration declaration{
      "zovra::com::EnumClassData", "", noHeadClass, baseSystemAccess, publicAccess, ClassFlags::fixed};
  using Data = EnumClassData;
  static void Describe(ClassBuilder<EnumClassDataRecordClass> & c);
};

// BlockPool is the only structClass here declared with privateAccess. Its Data type comes from
// memory.h rather than records.h.
struct BlockPoolRecordClass : RuntimeClass<BlockPoolRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::BlockPool", "",           structClass,
                                                privateAccess,           publicAccess, 0};
  using Data = BlockPool;
  static void Describe(ClassBuilder<BlockPoolRecordClass> & c);
};

// ObjectInfo records are never filled by the system, so this class only describes their layout for
// form designers.
struct ObjectInfoRecordClass : RuntimeClass<ObjectInfoRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::ObjectInfo", "",           noHeadClass,
                                                baseSystemAccess,         publicAccess, 0};
  using Data = ObjectInfo;
  static void Describe(ClassBuilder<ObjectInfoRecordClass> & c);
};

struct WatcherRecordClass : RuntimeClass<WatcherRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::Watcher", "",           noHeadClass,
                                                privateAccess,         publicAccess, ClassFlags::fixed};
  using Data = Watcher;
};

// MemBlock and MemPart, like BlockPool, take their Data types from memory.h, so the layout asserts
// in records.h do not cover them.
struct MemBlockRecordClass : RuntimeClass<MemBlockRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::MemBlock", "",           noHeadClass,
                                                privateAccess,          publicAccess, 0};
  using Data = MemBlock;
};

struct MemPartRecordClass : RuntimeClass<MemPartRecordClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::MemPart", "", noHeadClass, privateAccess, publicAccess, 0};
  using Data = MemPart;
};

/* ---- Value classes (valueClasses.cpp) ---- */

/* Class's overrides of the standard methods and its "char *" conversion property. */
void AddClassValueMethods(ClassBuilder<ClassRecordClass> & c);
/* Registers zovra::com::unichar with its text conversions. */
Class * RegisterUnicharClass(Module * module);
/* Registers zovra::com::Platform with its conversions, its values and GetRuntimePlatform. */
Class * RegisterPlatformClass(Module * module);

/* ---- Global functions (registryFunctions.cpp) ---- */

/* The memory-guard entries, which do nothing. */
bool RegisterMemoryGuardFunctions(Module * module);
/* The registry's programming interface under zovra::com (DefaultFunction private). */
bool RegisterRegistryFunctions(Module * module);
/* SetActiveDesigner, GetActiveDesigner and eSystem_SetPoolingDisabled. */
bool RegisterDesignerFunctions(Module * module);
/* The core text conversions under zovra::sys. */
bool RegisterTextConversionFunctions(Module * module);

/* ---- Module-level class references (objectSystemModule.cpp) ---- */

/* The classes RegisterObjectSystemModule registered, each stored when it was created. */
struct ObjectSystemClasses {
  Class * unichar;
  Class * property;
  Class * btNamedLink;
  Class * selfWatcher;
  // accessMode, dataMemberType, classType, templateParameterType, templateMemberType, methodType
  // and importType share their names with enumerations in records.h, not with the record classes
  // declared above.
  Class * accessMode;
  Class * subModule;
  Class * dataMemberType;
  Class * classType;
  Class * classRecord; /* zovra::com::Class: its module is the runtime's own */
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

// A single instance is shared by all the registration files. A field holds its class only once
// RegisterObjectSystemModule has created that class, so code reading these fields must run after
// that registration step.
extern ObjectSystemClasses objectSystemClasses;

}  // namespace zovra::com
