/* The library's load and unload entries, and the look-ups checked at load.
 *
 * The library's code reaches other modules' classes through their declarations (handles filled
 * when those modules registered), so the look-up table here is a check: each name the library
 * depends on is looked up on the library module's behalf, and one that cannot be found is
 * printed, so that a missing dependency shows at start-up rather than as a feature that quietly
 * does nothing.
 *
 * The load registers the data widgets' layer (data/ui/), which uses the toolkit's controls, so
 * this file is built as a target of its own above it; the core (the rest of data/) includes no
 * GUI code.
 */
#include <cstdio>

#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dirFilesDriver.h"
#include "data/library.h"
#include "data/ui/dataWidgets.h"
#include "data/ui/reports.h"
#include "data/zdbInternal.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "system/translations.h"

namespace zda {

/* ---- Load and unload ---- */

/* What the library's code uses from other modules. */
static const char * const neededClasses[] = {"String",
                                             "bool",
                                             "char *",
                                             "class",
                                             "zovra::com::Instance",
                                             "zovra::com::Module",
                                             "int",
                                             "int64",
                                             "uint",
                                             "uint64",
                                             "zovra::com::Array<String>",
                                             "zovra::com::Array<zovra::com::Class>",
                                             "zovra::com::Class",
                                             "zovra::com::SerialBuffer",
                                             "zovra::com::Method",
                                             "zovra::com::DataValue",
                                             "zovra::sys::Mutex"};

static void CheckLookUps(Module * module) {
  for (const char * name : neededClasses)
    if (!eSystem_FindClass(module, name)) printf("ZDA: no class %s\n", name);
  fflush(stdout);
}

bool LoadZDALibrary(Module * module) {
  SetLibraryModule(module);
  /* The runtime comes up whole before any class of ours registers: our classes derive from its
     classes and our code calls through their handles. When it is loaded already this only adds
     the import. */
  if (!zovra::com::eModule_LoadStatic(module, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule))
    return false;
  /* The core goes first: every other module derives from its classes, and a base registered
     after its derivatives would move their slots. */
  bool registered = RegisterDataAccessModule(module);
  registered &= RegisterDirFilesModule(module);
  registered &= RegisterZDBModule(module);
  registered &= RegisterMemoryZDBModule(module);
  registered &= RegisterFieldBoxModule(module);
  registered &= RegisterTableEditorModule(module);
  registered &= RegisterReportsModule(module);
  registered &= RegisterDataWidgetsModule(module);
  registered &= RegisterDataTypesModule(module);
  /* The list editors of the data types: on the types' line, once the types exist. */
  registered &= RegisterDataTypeEditors(module);
  if (module == LibraryModule()) {
    CheckLookUps(module);
    /* The library's own catalogue, kept under its module; its texts are looked up in the
       program's (DataText), so this one is there for code that asks the library module. */
    zovra::LoadTranslatedStrings(module, "ZDA");
    SetZDBIndexOptions(ZDBIndexOption::saveIndex);
    CreateLibraryMutex();
  }
  return registered;
}

bool UnloadZDALibrary(Module * module) {
  if (module == LibraryModule()) {
    UnregisterReportsModule();
    UnregisterDataWidgetsModule();
    DestroyLibraryMutex();
    zovra::UnloadTranslatedStrings(module);
    ForgetLibraryModule();
  }
  return true;
}

}  // namespace zda
