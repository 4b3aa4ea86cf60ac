/* Object-system start-up: the Application instance and the root types of the registry.
 *
 * No class exists when a program starts, so the Application is allocated by hand and the Module
 * constructor is run on it directly; the classes registered afterwards (`class` with the standard
 * virtual methods, the instance header, `enum`, `struct`, the basic types, `bool`, `Module`,
 * `Application`) are the ground of every later registration, and the C runtime functions are
 * published next to them (cFunctions.cpp). Module and Application instances are
 * laid out as the C++ structs of records.h, and the data members registered here are checked
 * against that layout.
 *
 * The construction and destruction of Module and Application instances are in module.cpp and
 * commandLine.cpp.
 */
#include "object/modules/startup.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "object/modules/cFunctions.h"
#include "object/types/dataTypes.h"
#include "object/core/diagnostics.h"
#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/registry/nameSpace.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/form/runtimeClass.h"
#include "object/text/stringUtilities.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zovra::com {

using zovra::sys::BTNode;

static_assert(sizeof(Module) == INSTANCE_HEADER_SIZE + sizeof(ModuleData), "Module's data follows the instance header");
static_assert(sizeof(Application) == sizeof(Module) + sizeof(ApplicationData), "Application's data follows Module's");

/* A data member to register: its C++ size, alignment and offset inside the class's data. */
struct MemberLayout {
  const char * name;
  const char * type;
  unsigned size;
  unsigned alignment;
  size_t offset;
};

#define DATA_MEMBER(Data, field, type)                                                                           \
  MemberLayout {                                                                                                 \
#field, type, (unsigned)sizeof(Data::field), (unsigned)alignof(decltype(Data::field)), offsetof(Data, field) \
  }

/* ORDER ModuleData */
static const MemberLayout moduleMembers[] = {
    DATA_MEMBER(ModuleData, application, "Application"),
    DATA_MEMBER(ModuleData, classes, "OldList"),
    DATA_MEMBER(ModuleData, defines, "OldList"),
    DATA_MEMBER(ModuleData, functions, "OldList"),
    DATA_MEMBER(ModuleData, modules, "OldList"),
    DATA_MEMBER(ModuleData, prev, "Module"),
    DATA_MEMBER(ModuleData, next, "Module"),
    DATA_MEMBER(ModuleData, name, "char *"),
    DATA_MEMBER(ModuleData, library, "void *"),
    DATA_MEMBER(ModuleData, Unload, "void *"),
    DATA_MEMBER(ModuleData, importType, "ImportType"),
    DATA_MEMBER(ModuleData, origImportType, "ImportType"),
    DATA_MEMBER(ModuleData, privateNameSpace, "NameSpace"),
    DATA_MEMBER(ModuleData, publicNameSpace, "NameSpace"),
};

/* ORDER ApplicationData */
static const MemberLayout applicationMembers[] = {
    DATA_MEMBER(ApplicationData, argc, "int"),
    DATA_MEMBER(ApplicationData, argv, "char **"),
    DATA_MEMBER(ApplicationData, exitCode, "int"),
    DATA_MEMBER(ApplicationData, isGUIApp, "bool"),
    DATA_MEMBER(ApplicationData, allModules, "OldList"),
    DATA_MEMBER(ApplicationData, parsedCommand, "char *"),
    DATA_MEMBER(ApplicationData, systemNameSpace, "NameSpace"),
};

#undef DATA_MEMBER

/* Registers the members in order; each must land where the C++ struct has it. */
template <size_t N>
static void AddDataMembers(Class * _class, const MemberLayout (&members)[N]) {
  for (const MemberLayout & layout : members) {
    DataMember * member =
        eClass_AddDataMember(_class, layout.name, layout.type, layout.size, layout.alignment, publicAccess);
    ZOVRA_CHECK(member && (size_t)member->offset == layout.offset, message::rootLayoutMismatch, layout.name,
                _class->fullName, member ? member->offset : -1, (int)layout.offset);
  }
}

/* Registers a root type into the application's system name space. */
static Class * RegisterRoot(ClassType type, const char * name, const char * baseName, int size, int sizeClass,
                            bool (*Constructor)(void *), void (*Destructor)(void *), Application * app) {
  return eSystem_RegisterClass(type, name, baseName, size, sizeClass, Constructor, Destructor, app, baseSystemAccess,
                               publicAccess);
}

/* `class` and `struct` are registered as normal classes and then made the size-less system roots. */
static Class * RegisterSystemRoot(const char * name, Application * app) {
  Class * root = RegisterRoot(normalClass, name, nullptr, 0, 0, nullptr, nullptr, app);
  root->type = systemClass;
  root->offset = 0;
  root->structSize = 0;
  root->typeSize = 0;
  root->memberOffset = 0;
  return root;
}

/* The instance header: at offset 0 of every instance, with the member ids -3, -2 and -1. */
static void RegisterInstanceClass(Application * app) {
  Class * instance = RegisterRoot(normalClass, "zovra::com::Instance", nullptr, 0, 0, nullptr, nullptr, app);
  instance->isInstanceClass = 1;
  instance->fixed = 1;
  instance->offset = 0;
  instance->memberOffset = 0;
  instance->memberID = instance->startMemberID = -3;
  const unsigned pointer = (unsigned)sizeof(void *);
  eClass_AddDataMember(instance, "_vTbl", "int (**)()", pointer, pointer, publicAccess);
  eClass_AddDataMember(instance, "_class", "zovra::com::Class", pointer, pointer, publicAccess);
  eClass_AddDataMember(instance, "_refCount", "int", sizeof(int32_t), alignof(int32_t), publicAccess);
}

/* enumSize of an enumeration: one past its largest value. */
static int64 GetEnumSize(Class * _class) {
  const EnumClassData * data = static_cast<const EnumClassData *>(_class->data);
  return data ? (int64)data->largest + 1 : 0;
}

static void RegisterEnumRoot(Application * app) {
  Class * root = RegisterRoot(normalClass, "enum", nullptr, 0, (int)sizeof(EnumClassData), nullptr, nullptr, app);
  ClassProperty * enumSize =
      eClass_AddClassProperty(root, "enumSize", "int", nullptr, reinterpret_cast<void *>(GetEnumSize));
  if (enumSize) enumSize->constant = 1;
  root->type = systemClass;
  eSystem_Delete(root->dataTypeString);
  root->dataTypeString = zovra::sys::CopyString("int");
}

static void RegisterModuleClass(Application * app) {
  Class * module = RegisterRoot(normalClass, "zovra::com::Module", nullptr, (int)sizeof(ModuleData), 0,
                                Module_Constructor, Module_Destructor, app);
  eClass_AddVirtualMethod(module, "OnLoad", "bool()", nullptr, publicAccess);
  eClass_AddVirtualMethod(module, "OnUnload", "void()", nullptr, publicAccess);
  eClass_AddMethod(module, "Load", "Module(char * name, AccessMode importAccess)",
                   reinterpret_cast<void *>(eModule_Load), publicAccess);
  eClass_AddMethod(module, "Unload", "void(Module module)", reinterpret_cast<void *>(eModule_Unload), publicAccess);
  AddDataMembers(module, moduleMembers);
  ZOVRA_CHECK(module->offset == INSTANCE_HEADER_SIZE, message::rootLayoutMismatch, "data", module->fullName,
              module->offset, INSTANCE_HEADER_SIZE);
  /* The Application was made before the class: it counts as one live instance. */
  module->count++;
  module->fixed = 1;
}

void RunApplicationMain(Application * app) {
  Class * cls = app ? app->_class : nullptr;
  Method * main = cls ? eClass_FindMethod(cls, "Main", app) : nullptr;
  if (!main || main->type != virtualMethod || main->vid < 0 || main->vid >= cls->vTblSize) return;
  Function body = app->_vTbl[main->vid];
  if (body && body != reinterpret_cast<Function>(&DefaultFunction))
    reinterpret_cast<void (*)(Instance *)>(body)(reinterpret_cast<Instance *>(app));
}

static void RegisterApplicationClass(Application * app) {
  Class * application = RegisterRoot(normalClass, "zovra::com::Application", "Module", (int)sizeof(ApplicationData), 0,
                                     nullptr, Application_Destructor, app);
  eClass_AddVirtualMethod(application, "Main", "void()", nullptr, publicAccess);
  AddDataMembers(application, applicationMembers);
  ZOVRA_CHECK(application->offset == (int)sizeof(Module), message::rootLayoutMismatch, "data", application->fullName,
              application->offset, (int)sizeof(Module));
  application->count++;
  application->fixed = 1;
}

namespace {

/* `bool`: an enumeration over uint. */
struct BoolClass : RuntimeClass<BoolClass> {
  static constexpr ClassDeclaration declaration{"bool", "uint", enumClass};
  static constexpr EnumEntry values[] = {{"true", 1}, {"false", 0}};
};

}  // namespace

Application * __zovra_COM_Initialize(bool32 guiApp, int argc, char * argv[]) {
  /* The process command line is read by the system itself, never from these arguments. */
  (void)argc;
  (void)argv;
  Application * app = static_cast<Application *>(eSystem_New0(sizeof(Application)));
  if (!app) return nullptr;
  Module_Constructor(app);
  NameSpace_Init(app->app.systemNameSpace);
  ParseCommandLine(app);

  app->app.isGUIApp = guiApp;
  app->module.application = app;
  app->app.allModules.offset = (uint32_t)(reinterpret_cast<char *>(&app->module.prev) - reinterpret_cast<char *>(app));

  RegisterSystemRoot("class", app);
  RegisterInstanceClass(app);
  bool registered = InitializeDataTypes1(app);
  RegisterEnumRoot(app);
  RegisterSystemRoot("struct", app);
  registered &= InitializeDataTypes(app);
  registered &= RegisterRuntimeClass<BoolClass>(app) != nullptr;
  RegisterModuleClass(app);
  RegisterApplicationClass(app);
  registered &= RegisterCRuntimeFunctions(app);
  if (!registered) {
    /* Nothing can run without the root types; what was made stays, as the program ends. */
    Diagnose(message::startupFailed);
    return nullptr;
  }

  app->_class = eSystem_FindClass(app, "Application");
  return app;
}

}  // namespace zovra::com
