/* The object-system module's register and unregister functions.
 *
 * RegisterObjectSystemModule runs once per load of the runtime library, into the library's
 * module. Its registrations come in a fixed order, which decides member ids and slots and must
 * not change: the record classes are declared field by field (recordClasses.cpp), the
 * value classes from valueClasses.cpp, the global functions from registryFunctions.cpp. Each class
 * registered is kept in a module-level reference (objectSystemClasses), as every register function
 * does; the design-time classes keep theirs in their C++ declarations.
 */
#include "object/objectSystemModule.h"

#include "object/objectSystemInternal.h"
#include "object/registry.h"

namespace zovra::com {

// Has static storage, so every reference starts null before RegisterObjectSystemModule runs;
// because Keep never writes a null, a reference whose registration was refused keeps whatever it
// held before, including a class from an earlier load of the library.
ObjectSystemClasses objectSystemClasses;

namespace {

/* A class reference takes a class only when one was registered. */
void Keep(Class *& reference, Class * _class) {
  if (_class) reference = _class;
}

/* The registry's enumerations (ORDER records.h). */
struct AccessModeClass : RuntimeClass<AccessModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::AccessMode", "", enumClass};
  // Each entry pairs the published name with the C++ enumerator, so the values the registry stores
  // in its records read back under these names; the list follows the enumerators' order in
  // records.h.
  static constexpr EnumEntry values[] = {{"defaultAccess", defaultAccess},
                                         {"publicAccess", publicAccess},
                                         {"privateAccess", privateAccess},
                                         {"staticAccess", staticAccess},
                                         {"baseSystemAccess", baseSystemAccess}};
};

struct DataMemberTypeClass : RuntimeClass<DataMemberTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::DataMemberType", "", enumClass};
  static constexpr EnumEntry values[] = {
      {"normalMember", normalMember}, {"unionMember", unionMember}, {"structMember", structMember}};
};

struct ClassTypeClass : RuntimeClass<ClassTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::ClassType", "", enumClass};
  static constexpr EnumEntry values[] = {{"normalClass", normalClass}, {"structClass", structClass},
                                         {"bitClass", bitClass},       {"unitClass", unitClass},
                                         {"enumClass", enumClass},     {"noHeadClass", noHeadClass},
                                         {"unionClass", unionClass},   {"systemClass", systemClass}};
};

struct TemplateParameterTypeClass : RuntimeClass<TemplateParameterTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::TemplateParameterType", "", enumClass};
  // TemplateParameterType is a scoped enumeration, so each value is cast to int to fit EnumEntry;
  // the published numbers are whatever the C++ enumerators hold.
  static constexpr EnumEntry values[] = {{"type", (int)TemplateParameterType::type},
                                         {"identifier", (int)TemplateParameterType::identifier},
                                         {"expression", (int)TemplateParameterType::expression}};
};

struct TemplateMemberTypeClass : RuntimeClass<TemplateMemberTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::TemplateMemberType", "", enumClass};
  // Same for the scoped TemplateMemberType: the int casts carry the C++ values unchanged.
  static constexpr EnumEntry values[] = {{"dataMember", (int)TemplateMemberType::dataMember},
                                         {"method", (int)TemplateMemberType::method},
                                         {"prop", (int)TemplateMemberType::prop}};
};

struct MethodTypeClass : RuntimeClass<MethodTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::MethodType", "", enumClass};
  static constexpr EnumEntry values[] = {{"normalMethod", normalMethod}, {"virtualMethod", virtualMethod}};
};

struct ImportTypeClass : RuntimeClass<ImportTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::ImportType", "", enumClass};
  static constexpr EnumEntry values[] = {{"normalImport", normalImport},
                                         {"staticImport", staticImport},
                                         {"remoteImport", remoteImport},
                                         {"preDeclImport", preDeclImport},
                                         {"comCheckImport", comCheckImport}};
};

/* ---- Design-time classes ---- */

void DesignerBase_SetClassDesigner(Instance * self, Instance * value) {
  // Of(self) reaches the DesignerBase data inside the instance; the field is written before
  // NotifyWatchers runs, so a watcher that reads the property back sees the new value.
  DesignerBase::Of(self)->classDesigner = value;
  // The watcher lookup uses the Property pointer kept in the static DesignerBase::classDesigner,
  // which UnregisterObjectSystemModule resets to null.
  NotifyWatchers(self, DesignerBase::classDesigner.property);
}
// Reads the field directly; the getters fire no watchers.
Instance * DesignerBase_GetClassDesigner(Instance * self) { return DesignerBase::Of(self)->classDesigner; }

void DesignerBase_SetObjectClass(Instance * self, char * value) {
  // The pointer itself is stored; no copy of the text is made here, so the caller keeps ownership
  // of it.
  DesignerBase::Of(self)->objectClass = value;
  NotifyWatchers(self, DesignerBase::objectClass.property);
}
char * DesignerBase_GetObjectClass(Instance * self) { return DesignerBase::Of(self)->objectClass; }

void DesignerBase_SetIsDragging(Instance * self, bool32 value) {
  // Same order as the other two setters: write the field, then notify.
  DesignerBase::Of(self)->isDragging = value;
  NotifyWatchers(self, DesignerBase::isDragging.property);
}
bool32 DesignerBase_GetIsDragging(Instance * self) { return DesignerBase::Of(self)->isDragging; }

}  // namespace

// The order of the Virtual calls fixes the order of DesignerBase's virtual methods, and with it
// their slots, so reordering them changes every later slot; the members and properties are
// registered after all of them.
void DesignerBase::Describe(ClassBuilder<DesignerBase> & c) {
  c.Virtual(FindObject);
  c.Virtual(RenameObject);
  c.Virtual(SelectObjectFromDesigner);
  c.Virtual(CodeAddObject);
  c.Virtual(SheetAddObject);
  c.Virtual(AddToolBoxClass);
  c.Virtual(AddDefaultMethod);
  c.Virtual(DeleteObject);
  c.Virtual(ObjectContainsCode);
  c.Virtual(ModifyCode);
  c.Virtual(UpdateProperties);
  /* The fields are reached through their properties, which fire the watchers. */
  c.Member("classDesigner", "zovra::com::ClassDesignerBase", &Data::classDesigner, privateAccess);
  c.Member("objectClass", "char *", &Data::objectClass, privateAccess);
  c.Member("isDragging", "bool", &Data::isDragging, privateAccess);
  // Each property is bound to the matching setter and getter above; the setters are what fire the
  // watchers, so code that writes the data fields directly bypasses them.
  c.Property(classDesigner, DesignerBase_SetClassDesigner, DesignerBase_GetClassDesigner);
  c.Property(objectClass, DesignerBase_SetObjectClass, DesignerBase_GetObjectClass);
  c.Property(isDragging, DesignerBase_SetIsDragging, DesignerBase_GetIsDragging);
}

// Eleven virtual methods and nothing else; as with DesignerBase, the call order fixes their order
// in the class.
void ClassDesignerBase::Describe(ClassBuilder<ClassDesignerBase> & c) {
  c.Virtual(Reset);
  c.Virtual(AddObject);
  c.Virtual(SelectObject);
  c.Virtual(ListToolBoxClasses);
  c.Virtual(PrepareTestObject);
  c.Virtual(CreateObject);
  c.Virtual(PostCreateObject);
  c.Virtual(DroppedObject);
  c.Virtual(DestroyObject);
  c.Virtual(FixProperty);
  c.Virtual(CreateNew);
}

// Every call registers into `module`, interleaving defines, classes and function tables; the order
// is the fixed one the file's header describes, so inserting a row moves the ids and slots of
// everything after it. A refused class leaves its reference untouched and registration goes on
// with the next row.
void RegisterObjectSystemModule(Module * module) {
  ObjectSystemClasses & k = objectSystemClasses;
  eSystem_RegisterDefine("zovra::com::null", "((void *)0)", module, baseSystemAccess);
  Keep(k.unichar, RegisterUnicharClass(module));
  Keep(k.property, RegisterRuntimeClass<PropertyRecordClass>(module));
  // Function tables sit at fixed points between the classes; the memory-guard entries come right
  // after Property.
  RegisterMemoryGuardFunctions(module);
  Keep(k.btNamedLink, RegisterRuntimeClass<BTNamedLinkRecordClass>(module));
  Keep(k.selfWatcher, RegisterRuntimeClass<SelfWatcherRecordClass>(module));
  Keep(k.accessMode, RegisterRuntimeClass<AccessModeClass>(module));
  Keep(k.subModule, RegisterRuntimeClass<SubModuleRecordClass>(module));
  Keep(k.dataMemberType, RegisterRuntimeClass<DataMemberTypeClass>(module));
  Keep(k.classType, RegisterRuntimeClass<ClassTypeClass>(module));
  Keep(k.classRecord, RegisterRuntimeClass<ClassRecordClass>(module));
  Keep(k.templateParameterType, RegisterRuntimeClass<TemplateParameterTypeClass>(module));
  Keep(k.templateMemberType, RegisterRuntimeClass<TemplateMemberTypeClass>(module));
  Keep(k.classTemplateArgument, RegisterRuntimeClass<ClassTemplateArgumentRecordClass>(module));
  Keep(k.classTemplateParameter, RegisterRuntimeClass<ClassTemplateParameterRecordClass>(module));
  Keep(k.methodType, RegisterRuntimeClass<MethodTypeClass>(module));
  Keep(k.method, RegisterRuntimeClass<MethodRecordClass>(module));
  Keep(k.importType, RegisterRuntimeClass<ImportTypeClass>(module));
  Keep(k.nameSpace, RegisterRuntimeClass<NameSpaceRecordClass>(module));
  Keep(k.dataValue, RegisterRuntimeClass<DataValueRecordClass>(module));
  Keep(k.dataMember, RegisterRuntimeClass<DataMemberRecordClass>(module));
  Keep(k.bitMember, RegisterRuntimeClass<BitMemberRecordClass>(module));
  Keep(k.classProperty, RegisterRuntimeClass<ClassPropertyRecordClass>(module));
  Keep(k.definedExpression, RegisterRuntimeClass<DefinedExpressionRecordClass>(module));
  Keep(k.globalFunction, RegisterRuntimeClass<GlobalFunctionRecordClass>(module));
  Keep(k.enumClassData, RegisterRuntimeClass<EnumClassDataRecordClass>(module));
  Keep(k.watcher, RegisterRuntimeClass<WatcherRecordClass>(module));
  Keep(k.memBlock, RegisterRuntimeClass<MemBlockRecordClass>(module));
  Keep(k.memPart, RegisterRuntimeClass<MemPartRecordClass>(module));
  Keep(k.blockPool, RegisterRuntimeClass<BlockPoolRecordClass>(module));
  // The registry's programming interface is registered after BlockPool and before Platform, whose
  // own registration also adds GetRuntimePlatform.
  RegisterRegistryFunctions(module);
  Keep(k.platform, RegisterPlatformClass(module));
  Keep(k.objectInfo, RegisterRuntimeClass<ObjectInfoRecordClass>(module));
  // The two design-time classes are not kept in objectSystemClasses; the returned pointers are
  // discarded here.
  RegisterRuntimeClass<DesignerBase>(module);
  RegisterRuntimeClass<ClassDesignerBase>(module);
  RegisterDesignerFunctions(module);
  // Defines are stored as expression text, private to the module; this one evaluates to 0xD800 -
  // 0x40 = 0xD7C0.
  eSystem_RegisterDefine("zovra::sys::LEAD_OFFSET", "0xD800 - (0x10000 >> 10)", module, privateAccess);
  // Evaluates to 0x10000 - 0x3600000 - 0xDC00 = -0x35FDC00, a negative value in plain int
  // arithmetic.
  eSystem_RegisterDefine("zovra::sys::SURROGATE_OFFSET", "0x10000 - (0xD800 << 10) - 0xDC00", module, privateAccess);
  // The core text conversions come last in the order.
  RegisterTextConversionFunctions(module);
}

// Only the three design-time property pointers are reset; nothing registered by
// RegisterObjectSystemModule is removed here, and objectSystemClasses keeps its references.
void UnregisterObjectSystemModule() {
  DesignerBase::classDesigner.property = nullptr;
  DesignerBase::objectClass.property = nullptr;
  DesignerBase::isDragging.property = nullptr;
}

}  // namespace zovra::com
