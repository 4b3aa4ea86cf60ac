/* Modules: loading and importing them, unloading, and the teardown of a module.
 *
 * Three ways lead to a module: a library linked into the program hands its load function to
 * eModule_LoadStatic, a separate library file exports its entries by name (eModule_LoadStrict), and
 * eModule_Load adds the runtime's own two names on top of the latter. All of them reuse a module
 * already loaded under the name, and all end with the import that gives fromModule its reference.
 *
 * The destructor of a Module is the only place a module is taken apart: it runs when the last
 * reference goes (or when a load function fails on a new module) and releases, in a fixed order,
 * what the module holds. The Application is a Module too; its destructor releases every module
 * of the program, the runtime's core module last.
 */
#include "object/modules/module.h"

#include <cstring>

#include "object/memory/memory.h"
#include "object/registry/nameSpace.h"
#include "object/containers/oldList.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "object/registry/registryInternal.h"
#include "object/text/stringUtilities.h"
#include "object/text/textConversion.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zovra::com {

using zovra::sys::CopyString;
using zovra::sys::GetExtension;
using zovra::sys::MAX_EXTENSION;
using zovra::sys::MAX_LOCATION;
using zovra::sys::OldLink;

/* The runtime library's own entries (eModule_SetRuntimeEntries), and the first module they served
   successfully: the "runtime's own module" eModule_Load asks about. Cleared when that module is
   destroyed, which makes it missing. */
static ModuleLoadEntry runtimeLoad;
static ModuleUnloadEntry runtimeUnload;
static Module * runtimeOwnModule;

void eModule_SetRuntimeEntries(ModuleLoadEntry load, ModuleUnloadEntry unload) {
  runtimeLoad = load;
  runtimeUnload = unload;
  runtimeOwnModule = nullptr;
}

/* The loaded module named exactly `name`, or null. */
static Module * FindLoaded(Application * app, const char * name) {
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    if (m->module.name && !strcmp(m->module.name, name)) return m;
  return nullptr;
}

static bool IsRuntimeName(const char * name) { return !strcmp(name, "zovra") || !strcmp(name, "zovraCOM"); }

/* The first loaded module named "zovra" or "zovraCOM". */
static Module * FindRuntimeModule(Application * app) {
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    if (m->module.name && IsRuntimeName(m->module.name)) return m;
  return nullptr;
}

/* fromModule imports `module`: a SubModule at the end of its imports and one more reference. */
static Module * Import(Module * fromModule, Module * module, AccessMode importAccess) {
  SubModule * sub = static_cast<SubModule *>(eSystem_New0(sizeof(SubModule)));
  if (!sub) {
    /* A module nobody holds yet would be lost: take it apart again. */
    if (module->_refCount <= 0) eInstance_Delete(module);
    return nullptr;
  }
  sub->module = module;
  sub->importMode = importAccess;
  fromModule->module.modules.Add(sub);
  eInstance_IncRef(module);
  return module;
}

/* A new Module of fromModule's application, made through the class fromModule knows as "Module",
   not yet handed to its load function nor listed. */
static Module * NewModule(Module * fromModule, const char * name, ImportType origImportType, void * library,
                          ModuleUnloadEntry Unload) {
  Class * moduleClass = eSystem_FindClass(fromModule, "Module");
  Module * module = moduleClass ? static_cast<Module *>(eInstance_New(moduleClass)) : nullptr;
  if (!module) return nullptr;
  module->module.application = fromModule->module.application;
  module->module.library = library;
  module->module.name = CopyString(name);
  module->module.origImportType = origImportType;
  module->module.Unload = Unload;
  return module;
}

/* The end of a load: a module whose load function failed is deleted (its destructor undoes what
   the function did and frees its library); a loaded one joins the application's modules. */
static Module * Admit(Module * module, bool loaded) {
  if (!loaded) {
    eInstance_Delete(module);
    return nullptr;
  }
  module->module.application->app.allModules.Add(module);
  return module;
}

/* A new module served by the load function `Load`, linked into the program. */
static Module * LoadLinked(Module * fromModule, const char * name, ImportType origImportType, ModuleLoadEntry Load,
                           ModuleUnloadEntry Unload) {
  Module * module = NewModule(fromModule, name, origImportType, nullptr, Unload);
  if (!module) return nullptr;
  module = Admit(module, Load(module));
  if (module && Load == runtimeLoad && !runtimeOwnModule) runtimeOwnModule = module;
  return module;
}

#ifdef _WIN32
/* The entries as a library exports them: stdcall, which only matters on i686. */
typedef bool(__stdcall * LibraryEntry)(Module * module);

static LibraryEntry FindLibraryEntry(void * library, const char * name) {
  FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
  /* Through the generic function type, which converts to and from any other. */
  return reinterpret_cast<LibraryEntry>(reinterpret_cast<void (*)()>(entry));
}

/* What a library module keeps as its Unload: the module's own field holds functions of the
   default calling convention, so the library's stdcall entry is called from here. */
static bool UnloadFromLibrary(Module * module) {
  LibraryEntry unload = FindLibraryEntry(module->module.library, LIBRARY_UNLOAD_ENTRY);
  return unload ? unload(module) : true;
}
#endif

/* A new module from a separate library: no module when the file cannot be loaded or has no load
   entry. */
static Module * LoadFromLibrary(Module * fromModule, const char * name) {
#ifdef _WIN32
  uint16 path[MAX_LOCATION];
  if (!Module_LibraryPath(name, path)) return nullptr;
  HMODULE library = LoadLibraryExW(reinterpret_cast<wchar_t *>(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return nullptr;
  LibraryEntry Load = FindLibraryEntry(library, LIBRARY_LOAD_ENTRY);
  const bool hasUnload = FindLibraryEntry(library, LIBRARY_UNLOAD_ENTRY) != nullptr;
  Module * module =
      Load ? NewModule(fromModule, name, normalImport, library, hasUnload ? UnloadFromLibrary : nullptr) : nullptr;
  if (!module) {
    FreeLibrary(library);
    return nullptr;
  }
  return Admit(module, Load(module));
#else
  (void)fromModule;
  (void)name;
  return nullptr;
#endif
}

Module * eModule_LoadStatic(Module * fromModule, const char * name, AccessMode importAccess, ModuleLoadEntry Load,
                            ModuleUnloadEntry Unload) {
  if (!fromModule || !name || !fromModule->module.application) return nullptr;
  Module * module = FindLoaded(fromModule->module.application, name);
  if (!module && Load) module = LoadLinked(fromModule, name, staticImport, Load, Unload);
  return module ? Import(fromModule, module, importAccess) : nullptr;
}

Module * eModule_LoadStrict(Module * fromModule, const char * name, AccessMode importAccess) {
  if (!fromModule || !name || !fromModule->module.application) return nullptr;
  Module * module = FindLoaded(fromModule->module.application, name);
  if (!module) module = LoadFromLibrary(fromModule, name);
  return module ? Import(fromModule, module, importAccess) : nullptr;
}

/* The runtime module named `name`: the loaded one, or a new one served by the runtime's own
   entries. Null when neither can be had. */
static Module * RuntimePartner(Module * fromModule, const char * name) {
  Module * partner = FindLoaded(fromModule->module.application, name);
  if (!partner && runtimeLoad) partner = LoadLinked(fromModule, name, normalImport, runtimeLoad, runtimeUnload);
  return partner;
}

Module * eModule_Load(Module * fromModule, const char * name, AccessMode importAccess) {
  if (!fromModule || !name || !fromModule->module.application) return nullptr;
  Application * app = fromModule->module.application;
  Module * module = IsRuntimeName(name) ? FindRuntimeModule(app) : FindLoaded(app, name);
  const bool reused = module != nullptr;
  if (!module) {
    if (!strcmp(name, "zovraCOM"))
      module = runtimeLoad ? LoadLinked(fromModule, name, normalImport, runtimeLoad, runtimeUnload) : nullptr;
    else
      module = LoadFromLibrary(fromModule, name);
  }
  if (!module) return nullptr;

  if (!strcmp(name, "zovra")) {
    /* "zovra" from a library stands on the runtime's core; asking for "zovra" while only the core
       is loaded gives the library part too. */
    const char * partnerName = nullptr;
    if (reused) {
      if (!strcmp(module->module.name, "zovraCOM")) partnerName = "zovra";
    } else if (!runtimeOwnModule || !runtimeOwnModule->module.name ||
               !strcmp(runtimeOwnModule->module.name, "zovraCOM")) {
      partnerName = "zovraCOM";
    }
    if (partnerName)
      if (Module * partner = RuntimePartner(fromModule, partnerName)) Import(fromModule, partner, importAccess);
  }
  return Import(fromModule, module, importAccess);
}

void eModule_Unload(Module * fromModule, Module * module) {
  if (!fromModule || !module) return;
  OldList & imports = fromModule->module.modules;
  for (SubModule * sub = static_cast<SubModule *>(imports.first); sub; sub = sub->next) {
    if (sub->module == module) {
      imports.Delete(sub);
      eInstance_DecRef(module);
      return;
    }
  }
}

/* ---- The library file of a module ---- */

/* True for "X:\..." and "X:/..." and for network paths "\\server\...". */
static bool IsAbsolutePath(const char * name) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  const bool drive = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':' &&
                     separator(name[2]);
  return drive || (separator(name[0]) && separator(name[1]));
}

/* True when the last component of `name` has an extension. */
static bool HasExtension(const char * name) {
  char extension[MAX_EXTENSION];
  return GetExtension(name, extension)[0] != '\0';
}

/* The executable's folder with its final separator into `path`; its length in units, 0 when it
   cannot be had whole. */
static int ProgramFolder(uint16 * path) {
#ifdef _WIN32
  const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t *>(path), MAX_LOCATION);
  if (!length || length >= (DWORD)MAX_LOCATION) return 0;
  int end = (int)length;
  while (end > 0 && path[end - 1] != '\\' && path[end - 1] != '/') end--;
  path[end] = 0;
  return end;
#else
  (void)path;
  return 0;
#endif
}

bool Module_LibraryPath(const char * name, uint16 * path) {
  if (!name || !*name) return false;
  const bool absolute = IsAbsolutePath(name);
  /* Only a bare file name is looked for next to the program: no folder part, no drive, no way up. */
  if (!absolute && (strpbrk(name, "/\\:") || strstr(name, ".."))) return false;

  /* Converted with room to spare: a name that needs the whole buffer is one unit too long. */
  uint16 wideName[MAX_LOCATION + 2];
  const int nameLength = zovra::sys::UTF8toUTF16Buffer(name, wideName, MAX_LOCATION + 2);
  static const char dll[] = ".dll";
  const int extension = HasExtension(name) ? 0 : (int)strlen(dll);

  int folder = 0;
  if (!absolute && !(folder = ProgramFolder(path))) return false;
  if (folder + nameLength + extension > MAX_LOCATION - 1) return false;
  memcpy(path + folder, wideName, nameLength * sizeof(uint16));
  for (int c = 0; c < extension; c++) path[folder + nameLength + c] = (uint16)dll[c];
  path[folder + nameLength + extension] = 0;
  return true;
}

bool LocateModule(const char * name, char * fileName) {
#ifdef _WIN32
  HMODULE handle = nullptr;
  if (name && *name) {
    uint16 wide[MAX_LOCATION + 2];
    int length = zovra::sys::UTF8toUTF16Buffer(name, wide, MAX_LOCATION + 2);
    if (length > MAX_LOCATION - 1) return false;
    handle = GetModuleHandleW(reinterpret_cast<wchar_t *>(wide));
    if (!handle) {
      static const char exe[] = ".exe";
      if (length + (int)strlen(exe) > MAX_LOCATION - 1) return false;
      for (const char * c = exe; *c; c++) wide[length++] = (uint16)*c;
      wide[length] = 0;
      handle = GetModuleHandleW(reinterpret_cast<wchar_t *>(wide));
    }
    if (!handle) return false;
  }
  uint16 path[MAX_LOCATION];
  const DWORD length = GetModuleFileNameW(handle, reinterpret_cast<wchar_t *>(path), MAX_LOCATION);
  if (!length || length >= (DWORD)MAX_LOCATION) return false;
  /* As for names: a path whose UTF-8 form needs the whole buffer is refused rather than cut. */
  byte utf8[MAX_LOCATION + 4];
  const int bytes = zovra::sys::UTF16toUTF8Buffer(path, utf8, (int)sizeof(utf8));
  if (bytes > MAX_LOCATION - 1) return false;
  memcpy(fileName, utf8, bytes + 1);
  return true;
#else
  (void)name;
  (void)fileName;
  return false;
#endif
}

/* ---- Construction and destruction ---- */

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

/* Drops every import of `module` held by the loaded modules and by the application (without
   releasing references: the module is going already). */
static void DropImportsOf(Module * module, Application * app) {
  auto drop = [module](Module * holder) {
    OldList & imports = holder->module.modules;
    for (SubModule * sub = static_cast<SubModule *>(imports.first); sub;) {
      SubModule * next = sub->next;
      if (sub->module == module) imports.Delete(sub);
      sub = next;
    }
  };
  for (Module * holder = static_cast<Module *>(app->app.allModules.first); holder; holder = holder->module.next)
    drop(holder);
  if (app != module) drop(app);
}

/* Releases the module's imports, last first; the imports of the runtime's core module are set
   aside and released after all others, so that the registry outlives every module that
   registered through it. */
static void ReleaseImports(Module * module, Module * core) {
  OldList & imports = module->module.modules;
  OldList coreImports{};
  for (SubModule * sub = static_cast<SubModule *>(imports.last); sub;) {
    SubModule * prev = sub->prev;
    imports.Remove(sub);
    if (core && sub->module == core) {
      coreImports.Add(sub);
    } else {
      Module * imported = sub->module;
      eSystem_Delete(sub);
      eInstance_DecRef(imported);
    }
    sub = prev;
  }
  while (SubModule * sub = static_cast<SubModule *>(coreImports.first)) {
    coreImports.Delete(sub);
    eInstance_DecRef(core);
  }
}

/* Removes the class's name link from its name space and clears the class's name space. */
static void UnlinkClass(Class * _class) {
  if (_class->nameSpace) {
    BTNamedLink * link = NamedLink_FindLink(_class->nameSpace->classes, _class->name);
    if (link && link->data == _class) _class->nameSpace->classes.Delete(reinterpret_cast<BTNode *>(link));
  }
  _class->nameSpace = nullptr;
}

/* The module's classes leave it, first to last, with the names of their template instantiations;
   those without live instances (or not counted by instances) are unregistered now, the others
   when their last instance goes. */
static void ReleaseClasses(Module * module) {
  OldList & classes = module->module.classes;
  while (Class * _class = static_cast<Class *>(classes.first)) {
    UnlinkClass(_class);
    for (OldLink * link = static_cast<OldLink *>(_class->templatized.first); link; link = link->next)
      UnlinkClass(static_cast<Class *>(link->data));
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
  if (module == runtimeOwnModule) runtimeOwnModule = nullptr;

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

}  // namespace zovra::com
