/* Object-system start-up: the Application instance and the root types of the registry.
 *
 * No class exists when a program starts, so the Application is allocated by hand and the Module
 * constructor is run on it directly; the classes registered afterwards (`class` with the standard
 * virtual methods, the instance header, `enum`, `struct`, `bool`, `Module`, `Application`) are the
 * ground of every later registration. Module and Application instances are laid out as the C++
 * structs of records.h, and the data members registered here are checked against that layout.
 *
 * This file also holds the construction and destruction of Module and Application instances.
 */
#include "object/startup.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "object/memory.h"
#include "object/nameSpace.h"
#include "object/registry.h"
#include "object/registryInternal.h"
#include "object/stringUtilities.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zovra::com {

using zovra::sys::BTNode;

static_assert(sizeof(Module) == INSTANCE_HEADER_SIZE + sizeof(ModuleData),
              "Module's data follows the instance header");
static_assert(sizeof(Application) == sizeof(Module) + sizeof(ApplicationData),
              "Application's data follows Module's");

/* The standard methods of every type, in slot order 0 to 9 (ORDER standard slots). */
static const struct {
  const char * name;
  const char * prototype;
} standardMethods[] = {
    {"OnDisplay", "void typed_object::OnDisplay(Surface surface, int x, int y, int width, void * fieldData, "
                  "Alignment alignment, DataDisplayFlags displayFlags)"},
    {"OnCompare", "int typed_object::OnCompare(any_object object)"},
    {"OnCopy", "void typed_object&::OnCopy(any_object newData)"},
    {"OnFree", "void typed_object::OnFree(void)"},
    {"OnGetString", "char * typed_object::OnGetString(char * tempString, void * fieldData, bool * needClass)"},
    {"OnGetDataFromString", "bool typed_object&::OnGetDataFromString(char * string)"},
    {"OnEdit", "Window typed_object::OnEdit(DataBox dataBox, DataBox obsolete, int x, int y, int w, int h, "
               "void * userData)"},
    {"OnSerialize", "void typed_object::OnSerialize(IOChannel channel)"},
    {"OnUnserialize", "void typed_object&::OnUnserialize(IOChannel channel)"},
    {"OnSaveEdit", "bool typed_object&::OnSaveEdit(Window window, void * object)"},
};

/* A data member to register: its C++ size, alignment and offset inside the class's data. */
struct MemberLayout {
  const char * name;
  const char * type;
  unsigned size;
  unsigned alignment;
  size_t offset;
};

#define DATA_MEMBER(Data, field, type) \
  MemberLayout { #field, type, (unsigned)sizeof(Data::field), (unsigned)alignof(decltype(Data::field)), offsetof(Data, field) }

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
    DataMember * member = eClass_AddDataMember(_class, layout.name, layout.type, layout.size, layout.alignment, publicAccess);
    (void)member;
    assert(member && (size_t)member->offset == layout.offset);
  }
}

/* Registers a root type into the application's system name space. */
static Class * RegisterRoot(ClassType type, const char * name, const char * baseName, int size, int sizeClass,
                            bool (*Constructor)(void *), void (*Destructor)(void *), Application * app) {
  return eSystem_RegisterClass(type, name, baseName, size, sizeClass, Constructor, Destructor, app,
                               baseSystemAccess, publicAccess);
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
  /* Bound to eModule_Load and eModule_Unload once module loading exists; a call answers true. */
  eClass_AddMethod(module, "Load", "Module(char * name, AccessMode importAccess)", nullptr, publicAccess);
  eClass_AddMethod(module, "Unload", "void(Module module)", nullptr, publicAccess);
  AddDataMembers(module, moduleMembers);
  assert(module->offset == INSTANCE_HEADER_SIZE);
  /* The Application was made before the class: it counts as one live instance. */
  module->count++;
  module->fixed = 1;
}

static void RegisterApplicationClass(Application * app) {
  Class * application = RegisterRoot(normalClass, "zovra::com::Application", "Module", (int)sizeof(ApplicationData),
                                     0, nullptr, Application_Destructor, app);
  eClass_AddVirtualMethod(application, "Main", "void()", nullptr, publicAccess);
  AddDataMembers(application, applicationMembers);
  assert(application->offset == (int)sizeof(Module));
  application->count++;
  application->fixed = 1;
}

Application * __zovra_COM_Initialize(bool32 guiApp, int argc, char * argv[]) {
  /* The process command line is read by the system itself, never from these arguments. */
  (void)argc;
  (void)argv;
  Application * app = static_cast<Application *>(eSystem_New0(sizeof(Application)));
  if (!app) return nullptr;
  Module_Constructor(app);
  NameSpace_Init(app->app.systemNameSpace);
  /* argc, argv and parsedCommand stay empty until the command line is split at start-up, which
     comes with module loading. */

  app->app.isGUIApp = guiApp;
  app->module.application = app;
  app->app.allModules.offset =
      (uint32_t)(reinterpret_cast<char *>(&app->module.prev) - reinterpret_cast<char *>(app));

  Class * root = RegisterSystemRoot("class", app);
  RegisterInstanceClass(app);
  for (const auto & method : standardMethods)
    eClass_AddVirtualMethod(root, method.name, method.prototype, nullptr, publicAccess);
  RegisterEnumRoot(app);
  RegisterSystemRoot("struct", app);
  /* The basic types and their standard methods are registered here once they exist. */
  Class * boolClass = RegisterRoot(enumClass, "bool", "uint", 0, 0, nullptr, nullptr, app);
  eEnum_AddFixedValue(boolClass, "true", 1);
  eEnum_AddFixedValue(boolClass, "false", 0);
  RegisterModuleClass(app);
  RegisterApplicationClass(app);
  /* The C runtime functions and their three defines are registered here once they exist. */

  app->_class = eSystem_FindClass(app, "Application");
  return app;
}

bool Module_Constructor(void * instance) {
  Module * module = static_cast<Module *>(instance);
  NameSpace_Init(module->module.privateNameSpace);
  NameSpace_Init(module->module.publicNameSpace);
  return true;
}

/* Unlinks a record from a name tree of its name space: under its short name, or under its whole
   name when it was registered with staticAccess. */
static void UnlinkGlobal(BinaryTree & tree, const char * name, void * record) {
  const char * keys[] = {NameSpace_ShortName(name), name};
  for (const char * key : keys) {
    BTNamedLink * link = NamedLink_FindLink(tree, key);
    if (link && link->data == record) {
      tree.Delete(reinterpret_cast<BTNode *>(link));
      return;
    }
  }
}

/* Drops every import of `module` held by the loaded modules (without releasing references). */
static void DropImportsOf(Module * module, Application * app) {
  for (Module * holder = static_cast<Module *>(app->app.allModules.first); holder; holder = holder->module.next) {
    OldList & imports = holder->module.modules;
    for (SubModule * sub = static_cast<SubModule *>(imports.first); sub;) {
      SubModule * next = sub->next;
      if (sub->module == module) imports.Delete(sub);
      sub = next;
    }
  }
}

/* Releases the module's imports, last first; the import of the runtime's core module goes last
   of all, so that the registry outlives every module that registered through it. */
static void ReleaseImports(Module * module, Module * core) {
  OldList & imports = module->module.modules;
  SubModule * coreImport = nullptr;
  for (SubModule * sub = static_cast<SubModule *>(imports.last); sub;) {
    SubModule * prev = sub->prev;
    imports.Remove(sub);
    if (core && sub->module == core && !coreImport) {
      coreImport = sub;
    } else {
      Module * imported = sub->module;
      eSystem_Delete(sub);
      eInstance_DecRef(imported);
    }
    sub = prev;
  }
  if (coreImport) {
    eSystem_Delete(coreImport);
    eInstance_DecRef(core);
  }
}

/* The module's classes leave it; those without live instances (or not counted by instances) are
   unregistered now, the others when their last instance goes. */
static void ReleaseClasses(Module * module) {
  OldList & classes = module->module.classes;
  while (Class * _class = static_cast<Class *>(classes.first)) {
    if (_class->nameSpace) {
      BTNamedLink * link = NamedLink_FindLink(_class->nameSpace->classes, _class->name);
      if (link && link->data == _class) _class->nameSpace->classes.Delete(reinterpret_cast<BTNode *>(link));
    }
    _class->nameSpace = nullptr;
    _class->module = nullptr;
    classes.Remove(_class);
    if (_class->count <= 0 || _class->type != normalClass || _class->isInstanceClass) eClass_Unregister(_class);
  }
}

static void ReleaseGlobals(Module * module) {
  OldList & defines = module->module.defines;
  while (DefinedExpression * define = static_cast<DefinedExpression *>(defines.first)) {
    defines.Remove(define);
    if (define->nameSpace) UnlinkGlobal(define->nameSpace->defines, define->name, define);
    eSystem_Delete(define->name);
    eSystem_Delete(define->value);
    eSystem_Delete(define);
  }
  OldList & functions = module->module.functions;
  while (GlobalFunction * function = static_cast<GlobalFunction *>(functions.first)) {
    functions.Remove(function);
    if (function->nameSpace) UnlinkGlobal(function->nameSpace->functions, function->name, function);
    eSystem_Delete(function->name);
    eSystem_Delete(function->dataTypeString);
    eSystem_Delete(function);
  }
}

static bool IsLoaded(Application * app, Module * module) {
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    if (m == module) return true;
  return false;
}

void Module_Destructor(void * instance) {
  Module * module = static_cast<Module *>(instance);
  Application * app = module->module.application;
  /* The core module registered the registry's own records; found before anything is released. */
  Class * coreClass = eSystem_FindClass(module, "zovra::com::Class");
  Module * core = coreClass ? coreClass->module : nullptr;

  if (app) DropImportsOf(module, app);
  if (module->module.Unload) module->module.Unload(module);
  ReleaseImports(module, core);
  ReleaseClasses(module);
  ReleaseGlobals(module);

  eSystem_Delete(module->module.name);
  module->module.name = nullptr;
  NameSpace_Free(&module->module.privateNameSpace);
  NameSpace_Free(&module->module.publicNameSpace);
  if (app == module)
    NameSpace_Free(&app->app.systemNameSpace);
  else if (app && IsLoaded(app, module))
    app->app.allModules.Remove(module);

#ifdef _WIN32
  if (module->module.library) FreeLibrary(static_cast<HMODULE>(module->module.library));
#endif
  module->module.library = nullptr;
}

void Application_Destructor(void * instance) {
  Application * app = static_cast<Application *>(instance);
  if (!app->app.parsedCommand) return;
  eSystem_Delete(app->app.argv);
  eSystem_Delete(app->app.parsedCommand);
  app->app.argv = nullptr;
  app->app.parsedCommand = nullptr;
}

}  // namespace zovra::com
