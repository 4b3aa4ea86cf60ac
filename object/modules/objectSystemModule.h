/* The object-system module: the registry published to the rest of the program.
 *
 * RegisterObjectSystemModule is the register function of the object system's own module, run
 * when the runtime library is loaded. It publishes, into the module it is given, the registry's
 * record types as classes (with members laid out as the C++ records), its enumerations, the value
 * classes unichar, Class and Platform with their text conversions, the design-time base classes,
 * and the registry's programming interface and text conversions as global functions. The
 * allocator lock that the runtime installs last is made in system/objectSystemInstances.h, where
 * the Mutex class is visible.
 */
#pragma once

#include "object/registry/records.h"
#include "object/form/runtimeClass.h"

namespace zovra::com {

/* The platform the program runs on: always win32 here. */
Platform GetRuntimePlatform();

/* Base of form designers (a window of the designer tool); nothing in the program derives from it
   or calls its virtual methods. Its base zovra::gui::Window is a forward declaration until the GUI
   registers it. */
struct DesignerBase : RuntimeClass<DesignerBase> {
  static constexpr ClassDeclaration declaration{"zovra::com::DesignerBase", "zovra::gui::Window", normalClass};
  struct Data {
    Instance * classDesigner; /* the ClassDesignerBase of the class being designed */
    char * objectClass;       /* name of the class of the selected object; not owned */
    bool32 isDragging;        /* an object is being dragged from the tool box */
  };

  /* ORDER designer slots, after the window's */
  static inline VirtualMethod<bool(Instance *, Instance **, const char *)> FindObject{
      "FindObject", "bool FindObject(zovra::com::Instance * instance, const char * string)"};
  static inline VirtualMethod<void(Instance *, ObjectInfo *, const char *)> RenameObject{
      "RenameObject", "void RenameObject(zovra::com::ObjectInfo object, const char * name)"};
  static inline VirtualMethod<void(Instance *, ObjectInfo *)> SelectObjectFromDesigner{
      "SelectObjectFromDesigner", "void SelectObjectFromDesigner(zovra::com::ObjectInfo object)"};
  static inline VirtualMethod<void(Instance *, Instance *, ObjectInfo **)> CodeAddObject{
      "CodeAddObject", "void CodeAddObject(zovra::com::Instance instance, zovra::com::ObjectInfo * object)"};
  static inline VirtualMethod<void(Instance *, ObjectInfo *)> SheetAddObject{
      "SheetAddObject", "void SheetAddObject(zovra::com::ObjectInfo object)"};
  static inline VirtualMethod<void(Instance *, Class *)> AddToolBoxClass{
      "AddToolBoxClass", "void AddToolBoxClass(zovra::com::Class _class)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> AddDefaultMethod{
      "AddDefaultMethod", "void AddDefaultMethod(zovra::com::Instance instance, zovra::com::Instance classInstance)"};
  static inline VirtualMethod<void(Instance *, ObjectInfo *)> DeleteObject{
      "DeleteObject", "void DeleteObject(zovra::com::ObjectInfo object)"};
  static inline VirtualMethod<bool(Instance *, ObjectInfo *)> ObjectContainsCode{
      "ObjectContainsCode", "bool ObjectContainsCode(zovra::com::ObjectInfo object)"};
  static inline VirtualMethod<void(Instance *)> ModifyCode{"ModifyCode", "void ModifyCode(void)"};
  static inline VirtualMethod<void(Instance *)> UpdateProperties{"UpdateProperties", "void UpdateProperties(void)"};

  static inline PropertyRef<Instance *> classDesigner{"classDesigner", "zovra::com::ClassDesignerBase"};
  static inline PropertyRef<char *> objectClass{"objectClass", "char *"};
  static inline PropertyRef<bool32> isDragging{"isDragging", "bool"};

  static void Describe(ClassBuilder<DesignerBase> & c);
};

/* Base of the designers of one kind of class (the designer tool's side); no data. */
struct ClassDesignerBase : RuntimeClass<ClassDesignerBase> {
  static constexpr ClassDeclaration declaration{"zovra::com::ClassDesignerBase", "zovra::gui::Window", normalClass};
  struct Data {};

  /* ORDER class designer slots, after the window's */
  static inline VirtualMethod<void(Instance *)> Reset{"Reset", "void Reset(void)"};
  static inline VirtualMethod<void(Instance *)> AddObject{"AddObject", "void AddObject(void)"};
  static inline VirtualMethod<void(Instance *, ObjectInfo *, Instance *)> SelectObject{
      "SelectObject", "void SelectObject(zovra::com::ObjectInfo object, zovra::com::Instance control)"};
  static inline VirtualMethod<void(Instance *, Instance *)> ListToolBoxClasses{
      "ListToolBoxClasses", "void ListToolBoxClasses(zovra::com::DesignerBase designer)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> PrepareTestObject{
      "PrepareTestObject", "void PrepareTestObject(zovra::com::DesignerBase designer, zovra::com::Instance test)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *, ObjectInfo *, bool32, Instance *)> CreateObject{
      "CreateObject",
      "void CreateObject(zovra::com::DesignerBase designer, zovra::com::Instance instance, "
      "zovra::com::ObjectInfo object, bool isClass, zovra::com::Instance _class)"};
  static inline VirtualMethod<void(Instance *, Instance *, ObjectInfo *, bool32, Instance *)> PostCreateObject{
      "PostCreateObject",
      "void PostCreateObject(zovra::com::Instance instance, zovra::com::ObjectInfo object, "
      "bool isClass, zovra::com::Instance _class)"};
  static inline VirtualMethod<void(Instance *, Instance *, ObjectInfo *, bool32, Instance *)> DroppedObject{
      "DroppedObject",
      "void DroppedObject(zovra::com::Instance instance, zovra::com::ObjectInfo object, "
      "bool isClass, zovra::com::Instance _class)"};
  static inline VirtualMethod<void(Instance *, Instance *)> DestroyObject{
      "DestroyObject", "void DestroyObject(zovra::com::Instance object)"};
  static inline VirtualMethod<void(Instance *, Property *, Instance *)> FixProperty{
      "FixProperty", "void FixProperty(zovra::com::Property prop, zovra::com::Instance object)"};
  static inline VirtualMethod<void(Instance *, Instance *, void *, const char *, const char *)> CreateNew{
      "CreateNew",
      "void CreateNew(zovra::gui::controls::EditBox editBox, zovra::gui::Size clientSize, "
      "const char * name, const char * inherit)"};

  static void Describe(ClassBuilder<ClassDesignerBase> & c);
};

/* Registers the object-system module's classes, defines and functions into `module` (the runtime
   library's module), in their fixed order. */
bool RegisterObjectSystemModule(Module * module);

/* Forgets DesignerBase's property records, which go with the module. A second call does nothing. */
void UnregisterObjectSystemModule();

}  // namespace zovra::com
