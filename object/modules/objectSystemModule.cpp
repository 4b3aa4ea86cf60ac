/* The object-system module's register and unregister functions.
 *
 * RegisterObjectSystemModule runs once per load of the runtime library, into the library's
 * module. Its registrations come in a fixed order, which decides member ids and slots and must
 * not change: the record classes are declared field by field (recordClasses.cpp), the
 * value classes from valueClasses.cpp, the global functions from registryFunctions.cpp. Each class
 * registered is kept in a module-level reference (objectSystemClasses), as every register function
 * does; the design-time classes keep theirs in their C++ declarations.
 */
#include "object/modules/objectSystemModule.h"

#include "object/registry/objectSystemInternal.h"
#include "object/registry/registry.h"

namespace zovra::com {

// Holds one reference per class this module registers. It is filled only through Keep in
// RegisterObjectSystemModule. A registration that fails leaves its field with whatever it held
// before.
ObjectSystemClasses objectSystemClasses;

namespace {

/* A class reference takes a class only when one was registered; false when none was. */
bool Keep(Class *& reference, Class * _class) {
  // The reference is assigned only on a non-null class, so a failed registration never overwrites
  // an earlier value with null. The bool result lets the caller fold the outcome into its running
  // result with &=.
  if (_class) reference = _class;
  return _class != nullptr;
}

/* The registry's enumerations (ORDER records.h). */
struct AccessModeClass : RuntimeClass<AccessModeClass> {
  // Each entry pairs the enumerator's spelling with its C++ value, in the enumerators' declaration
  // order, so the published enumeration matches records.h. The empty base text gives the class no
  // base.
  static constexpr ClassDeclaration declaration{"zovra::com::AccessMode", "", enumClass};
  static constexpr EnumEntry values[] = {{"defaultAccess", defaultAccess},
                                         {"publicAccess", publicAccess},
                                         {"privateAccess", privateAccess},
                                         {"staticAccess", staticAccess},
                                         {"baseSystemAccess", baseSystemAccess}};
};

// Same pattern as AccessModeClass: the three data-member kinds, named as in C++ and in declaration
// order.
struct DataMemberTypeClass : RuntimeClass<DataMemberTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::DataMemberType", "", enumClass};
  static constexpr EnumEntry values[] = {
      {"normalMember", normalMember}, {"unionMember", unionMember}, {"structMember", structMember}};
};

struct ClassTypeClass : RuntimeClass<ClassTypeClass> {
  // Eight entries, one per class type. Each value is the C++ enumerator, so the registry's numbers
  // and the published ones cannot drift apart.
  static constexpr ClassDeclaration declaration{"zovra::com::ClassType", "", enumClass};
  static constexpr EnumEntry values[] = {{"normalClass", normalClass}, {"structClass", structClass},
                                         {"bitClass", bitClass},       {"unitClass", unitClass},
                                         {"enumClass", enumClass},     {"noHeadClass", noHeadClass},
                                         {"unionClass", unionClass},   {"systemClass", systemClass}};
};

struct TemplateParameterTypeClass : RuntimeClass<TemplateParameterTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::TemplateParameterType", "", enumClass};
  // The casts to int are needed because these are scoped enumerators, which do not convert to int
  // implicitly. The unscoped enumerations above need no cast.
  static constexpr EnumEntry values[] = {{"type", (int)TemplateParameterType::type},
                                         {"identifier", (int)TemplateParameterType::identifier},
                                         {"expression", (int)TemplateParameterType::expression}};
};

struct TemplateMemberTypeClass : RuntimeClass<TemplateMemberTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::com::TemplateMemberType", "", enumClass};
  // Scoped like TemplateParameterType, hence the casts.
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

void DesignerBase_SetClassDesigner(Instance * self, Instance * value) { DesignerBase::Of(self)->classDesigner = value; }
// These six functions are the property setters and getters handed to c.Property below. Each one
// stores or loads the field through DesignerBase::Of(self) and does nothing else.
Instance * DesignerBase_GetClassDesigner(Instance * self) { return DesignerBase::Of(self)->classDesigner; }

// Stores the caller's pointer itself; the text is not copied, so it must outlive its use here.
void DesignerBase_SetObjectClass(Instance * self, char * value) { DesignerBase::Of(self)->objectClass = value; }
char * DesignerBase_GetObjectClass(Instance * self) { return DesignerBase::Of(self)->objectClass; }

// The value is kept as a bool32 although the member is published with the type text "bool".
void DesignerBase_SetIsDragging(Instance * self, bool32 value) { DesignerBase::Of(self)->isDragging = value; }
bool32 DesignerBase_GetIsDragging(Instance * self) { return DesignerBase::Of(self)->isDragging; }

}  // namespace

// The virtual methods are declared in the same order as the header's ORDER list. Reordering these
// calls would give the methods different slots.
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
  // The three properties bind to the same PropertyRef statics whose property records
  // UnregisterObjectSystemModule clears.
  c.Property<DesignerBase_SetClassDesigner, DesignerBase_GetClassDesigner>(classDesigner);
  c.Property<DesignerBase_SetObjectClass, DesignerBase_GetObjectClass>(objectClass);
  c.Property<DesignerBase_SetIsDragging, DesignerBase_GetIsDragging>(isDragging);
}

// Only virtual methods are declared, because Data is empty and there are no members or properties
// to publish.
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

// Every registration runs even after an earlier one fails. The right side of ok &= is always
// evaluated, and the call answers false if any single step answered false. Because member ids and
// slots follow the call order, a new registration belongs at the end.
bool RegisterObjectSystemModule(Module * module) {
  ObjectSystemClasses & k = objectSystemClasses;
  bool ok = true;
  // The null define comes first and uses baseSystemAccess, while the two surrogate defines at the
  // end are published with privateAccess.
  ok &= PublishDefine("zovra::com::null", "((void *)0)", module, baseSystemAccess);
  // unichar and Platform have their own register functions; every other class goes through the
  // RegisterRuntimeClass template.
  ok &= Keep(k.unichar, RegisterUnicharClass(module));
  ok &= Keep(k.property, RegisterRuntimeClass<PropertyRecordClass>(module));
  // Function groups answer a bool directly, with no class reference to keep.
  ok &= RegisterMemoryGuardFunctions(module);
  ok &= Keep(k.btNamedLink, RegisterRuntimeClass<BTNamedLinkRecordClass>(module));
  ok &= Keep(k.selfWatcher, RegisterRuntimeClass<SelfWatcherRecordClass>(module));
  ok &= Keep(k.accessMode, RegisterRuntimeClass<AccessModeClass>(module));
  ok &= Keep(k.subModule, RegisterRuntimeClass<SubModuleRecordClass>(module));
  ok &= Keep(k.dataMemberType, RegisterRuntimeClass<DataMemberTypeClass>(module));
  ok &= Keep(k.classType, RegisterRuntimeClass<ClassTypeClass>(module));
  ok &= Keep(k.classRecord, RegisterRuntimeClass<ClassRecordClass>(module));
  ok &= Keep(k.templateParameterType, RegisterRuntimeClass<TemplateParameterTypeClass>(module));
  ok &= Keep(k.templateMemberType, RegisterRuntimeClass<TemplateMemberTypeClass>(module));
  ok &= Keep(k.classTemplateArgument, RegisterRuntimeClass<ClassTemplateArgumentRecordClass>(module));
  ok &= Keep(k.classTemplateParameter, RegisterRuntimeClass<ClassTemplateParameterRecordClass>(module));
  ok &= Keep(k.methodType, RegisterRuntimeClass<MethodTypeClass>(module));
  ok &= Keep(k.method, RegisterRuntimeClass<MethodRecordClass>(module));
  ok &= Keep(k.importType, RegisterRuntimeClass<ImportTypeClass>(module));
  ok &= Keep(k.nameSpace, RegisterRuntimeClass<NameSpaceRecordClass>(module));
  ok &= Keep(k.dataValue, RegisterRuntimeClass<DataValueRecordClass>(module));
  ok &= Keep(k.dataMember, RegisterRuntimeClass<DataMemberRecordClass>(module));
  ok &= Keep(k.bitMember, RegisterRuntimeClass<BitMemberRecordClass>(module));
  ok &= Keep(k.classProperty, RegisterRuntimeClass<ClassPropertyRecordClass>(module));
  ok &= Keep(k.definedExpression, RegisterRuntimeClass<DefinedExpressionRecordClass>(module));
  ok &= Keep(k.globalFunction, RegisterRuntimeClass<GlobalFunctionRecordClass>(module));
  ok &= Keep(k.enumClassData, RegisterRuntimeClass<EnumClassDataRecordClass>(module));
  ok &= Keep(k.watcher, RegisterRuntimeClass<WatcherRecordClass>(module));
  ok &= Keep(k.memBlock, RegisterRuntimeClass<MemBlockRecordClass>(module));
  ok &= Keep(k.memPart, RegisterRuntimeClass<MemPartRecordClass>(module));
  ok &= Keep(k.blockPool, RegisterRuntimeClass<BlockPoolRecordClass>(module));
  // The registry's global functions sit between the record classes and Platform, so their position
  // also counts in the fixed order.
  ok &= RegisterRegistryFunctions(module);
  ok &= Keep(k.platform, RegisterPlatformClass(module));
  ok &= Keep(k.objectInfo, RegisterRuntimeClass<ObjectInfoRecordClass>(module));
  // The design-time classes are only checked for success; no reference to them is stored in
  // objectSystemClasses.
  ok &= RegisterRuntimeClass<DesignerBase>(module) != nullptr;
  ok &= RegisterRuntimeClass<ClassDesignerBase>(module) != nullptr;
  ok &= RegisterDesignerFunctions(module);
  // These are the usual UTF-16 surrogate offsets. A lead unit is LEAD_OFFSET + (cp >> 10): for
  // U+1F600 that is 0xD7C0 + 0x7D = 0xD83D. The reverse is cp = (lead << 10) + trail +
  // SURROGATE_OFFSET: for D83D DE00 that is 0x361D200 - 0x35FDC00 = 0x1F600.
  ok &= PublishDefine("zovra::sys::LEAD_OFFSET", "0xD800 - (0x10000 >> 10)", module, privateAccess);
  ok &= PublishDefine("zovra::sys::SURROGATE_OFFSET", "0x10000 - (0xD800 << 10) - 0xDC00", module, privateAccess);
  // Text conversions are registered last, after the classes they convert.
  ok &= RegisterTextConversionFunctions(module);
  return ok;
}

// Only the three property pointers are cleared. The VirtualMethod statics and the
// objectSystemClasses references are left as they are.
void UnregisterObjectSystemModule() {
  DesignerBase::classDesigner.property = nullptr;
  DesignerBase::objectClass.property = nullptr;
  DesignerBase::isDragging.property = nullptr;
}

}  // namespace zovra::com
