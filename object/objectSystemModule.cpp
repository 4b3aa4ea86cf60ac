/* The object-system module's register and unregister functions.
 *
 * RegisterObjectSystemModule runs once per load of the runtime library, into the library's
 * module. Its registrations come in a fixed order, which decides member ids and slots and must
 * not change: the record classes come from tables of their C++ fields (recordClasses.cpp), the
 * value classes from valueClasses.cpp, the global functions from registryFunctions.cpp. Each class
 * registered is kept in a module-level reference (objectSystemClasses), as every register function
 * does; the design-time classes keep theirs in their C++ declarations.
 */
#include "object/objectSystemModule.h"

#include <initializer_list>

#include "object/objectSystemInternal.h"
#include "object/registry.h"

namespace zovra::com {

ObjectSystemClasses objectSystemClasses;

namespace {

/* A class reference takes a class only when one was registered. */
void Keep(Class *& reference, Class * _class) {
  if (_class) reference = _class;
}

struct EnumValueEntry {
  const char * name;
  int value;
};

Class * RegisterEnum(Module * module, const char * name, std::initializer_list<EnumValueEntry> values) {
  Class * _class =
      eSystem_RegisterClass(enumClass, name, nullptr, 0, 0, nullptr, nullptr, module, baseSystemAccess, publicAccess);
  if (_class)
    for (const EnumValueEntry & entry : values) eEnum_AddFixedValue(_class, entry.name, entry.value);
  return _class;
}

/* ---- Design-time classes ---- */

void DesignerBase_SetClassDesigner(Instance * self, Instance * value) {
  DesignerBase::Of(self)->classDesigner = value;
  NotifyWatchers(self, DesignerBase::classDesigner.property);
}
Instance * DesignerBase_GetClassDesigner(Instance * self) { return DesignerBase::Of(self)->classDesigner; }

void DesignerBase_SetObjectClass(Instance * self, char * value) {
  DesignerBase::Of(self)->objectClass = value;
  NotifyWatchers(self, DesignerBase::objectClass.property);
}
char * DesignerBase_GetObjectClass(Instance * self) { return DesignerBase::Of(self)->objectClass; }

void DesignerBase_SetIsDragging(Instance * self, bool32 value) {
  DesignerBase::Of(self)->isDragging = value;
  NotifyWatchers(self, DesignerBase::isDragging.property);
}
bool32 DesignerBase_GetIsDragging(Instance * self) { return DesignerBase::Of(self)->isDragging; }

}  // namespace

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
  c.Property(classDesigner, DesignerBase_SetClassDesigner, DesignerBase_GetClassDesigner);
  c.Property(objectClass, DesignerBase_SetObjectClass, DesignerBase_GetObjectClass);
  c.Property(isDragging, DesignerBase_SetIsDragging, DesignerBase_GetIsDragging);
}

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

void RegisterObjectSystemModule(Module * module) {
  ObjectSystemClasses & k = objectSystemClasses;
  eSystem_RegisterDefine("zovra::com::null", "((void *)0)", module, baseSystemAccess);
  Keep(k.unichar, RegisterUnicharClass(module));
  Keep(k.property, RegisterRecordClass(module, propertyRecord));
  RegisterMemoryGuardFunctions(module);
  Keep(k.btNamedLink, RegisterRecordClass(module, btNamedLinkRecord));
  Keep(k.selfWatcher, RegisterRecordClass(module, selfWatcherRecord));
  Keep(k.accessMode, RegisterEnum(module, "zovra::com::AccessMode",
                                  {{"defaultAccess", defaultAccess},
                                   {"publicAccess", publicAccess},
                                   {"privateAccess", privateAccess},
                                   {"staticAccess", staticAccess},
                                   {"baseSystemAccess", baseSystemAccess}}));
  Keep(k.subModule, RegisterRecordClass(module, subModuleRecord));
  Keep(k.dataMemberType, RegisterEnum(module, "zovra::com::DataMemberType",
                                      {{"normalMember", normalMember},
                                       {"unionMember", unionMember},
                                       {"structMember", structMember}}));
  Keep(k.classType, RegisterEnum(module, "zovra::com::ClassType",
                                 {{"normalClass", normalClass},
                                  {"structClass", structClass},
                                  {"bitClass", bitClass},
                                  {"unitClass", unitClass},
                                  {"enumClass", enumClass},
                                  {"noHeadClass", noHeadClass},
                                  {"unionClass", unionClass},
                                  {"systemClass", systemClass}}));
  Keep(k.classRecord, RegisterRecordClass(module, classRecord));
  Keep(k.templateParameterType, RegisterEnum(module, "zovra::com::TemplateParameterType",
                                             {{"type", (int)TemplateParameterType::type},
                                              {"identifier", (int)TemplateParameterType::identifier},
                                              {"expression", (int)TemplateParameterType::expression}}));
  Keep(k.templateMemberType, RegisterEnum(module, "zovra::com::TemplateMemberType",
                                          {{"dataMember", (int)TemplateMemberType::dataMember},
                                           {"method", (int)TemplateMemberType::method},
                                           {"prop", (int)TemplateMemberType::prop}}));
  Keep(k.classTemplateArgument, RegisterRecordClass(module, classTemplateArgumentRecord));
  Keep(k.classTemplateParameter, RegisterRecordClass(module, classTemplateParameterRecord));
  Keep(k.methodType, RegisterEnum(module, "zovra::com::MethodType",
                                  {{"normalMethod", normalMethod}, {"virtualMethod", virtualMethod}}));
  Keep(k.method, RegisterRecordClass(module, methodRecord));
  Keep(k.importType, RegisterEnum(module, "zovra::com::ImportType",
                                  {{"normalImport", normalImport},
                                   {"staticImport", staticImport},
                                   {"remoteImport", remoteImport},
                                   {"preDeclImport", preDeclImport},
                                   {"comCheckImport", comCheckImport}}));
  Keep(k.nameSpace, RegisterRecordClass(module, nameSpaceRecord));
  Keep(k.dataValue, RegisterRecordClass(module, dataValueRecord));
  Keep(k.dataMember, RegisterRecordClass(module, dataMemberRecord));
  Keep(k.bitMember, RegisterRecordClass(module, bitMemberRecord));
  Keep(k.classProperty, RegisterRecordClass(module, classPropertyRecord));
  Keep(k.definedExpression, RegisterRecordClass(module, definedExpressionRecord));
  Keep(k.globalFunction, RegisterRecordClass(module, globalFunctionRecord));
  Keep(k.enumClassData, RegisterRecordClass(module, enumClassDataRecord));
  Keep(k.watcher, RegisterRecordClass(module, watcherRecord));
  Keep(k.memBlock, RegisterRecordClass(module, memBlockRecord));
  Keep(k.memPart, RegisterRecordClass(module, memPartRecord));
  Keep(k.blockPool, RegisterRecordClass(module, blockPoolRecord));
  RegisterRegistryFunctions(module);
  Keep(k.platform, RegisterPlatformClass(module));
  Keep(k.objectInfo, RegisterRecordClass(module, objectInfoRecord));
  RegisterRuntimeClass<DesignerBase>(module);
  RegisterRuntimeClass<ClassDesignerBase>(module);
  RegisterDesignerFunctions(module);
  eSystem_RegisterDefine("zovra::sys::LEAD_OFFSET", "0xD800 - (0x10000 >> 10)", module, privateAccess);
  eSystem_RegisterDefine("zovra::sys::SURROGATE_OFFSET", "0x10000 - (0xD800 << 10) - 0xDC00", module, privateAccess);
  RegisterTextConversionFunctions(module);
}

void UnregisterObjectSystemModule() {
  DesignerBase::classDesigner.property = nullptr;
  DesignerBase::objectClass.property = nullptr;
  DesignerBase::isDragging.property = nullptr;
}

}  // namespace zovra::com
