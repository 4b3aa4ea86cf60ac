/* The library's module, its mutex, its load and unload, and the look-ups checked at load.
 *
 * The library's code reaches other modules' classes through their declarations (handles filled
 * when those modules registered), so the look-up table here is a check: each name the library
 * depends on is looked up on the library module's behalf, and one that cannot be found is
 * printed, so that a missing dependency shows at start-up rather than as a feature that quietly
 * does nothing.
 */
#include "data/library.h"

#include <cstdio>

#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dirFilesDriver.h"
#include "data/zdbInternal.h"
#include "object/containers/array.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "object/serialization/serialization.h"
#include "system/translations.h"
#include "system/mutex.h"

namespace zda {

using zovra::sys::Mutex;

static Module * libraryModule;
static void * libraryMutex;

Module * LibraryModule() { return libraryModule; }
void SetLibraryModule(Module * module) {
  if (!libraryModule) libraryModule = module;
}

void * LibraryMutex() { return libraryMutex; }
void CreateLibraryMutex() {
  if (!libraryMutex) libraryMutex = Mutex::New();
}
void DestroyLibraryMutex() {
  Mutex::DeleteBlock(libraryMutex);
  libraryMutex = nullptr;
}

/* ---- Values ---- */

std::string SerializedBytes(Class * type, const void * data) {
  Instance * buffer = zovra::com::SerialBuffer::New();
  if (!buffer) return std::string();
  eInstance_IncRef(buffer);
  zovra::com::CallOnSerialize(type, data, buffer);
  zovra::com::SerialBuffer::Data * b = zovra::com::SerialBuffer::Of(buffer);
  std::string bytes(reinterpret_cast<const char *>(b->_buffer), b->_buffer ? b->count : 0);
  eInstance_DecRef(buffer);
  return bytes;
}

/* ---- Arrays of texts ---- */

Instance * NewStringArray() {
  Instance * array = eInstance_New(eSystem_FindClass(LibraryModule(), "zovra::com::Array<String>"));
  if (array) eInstance_IncRef(array);
  return array;
}

void StringArray_Add(Instance * array, char * text) {
  if (array) zovra::com::Container::Add(array, (zovra::com::ElementSlot)(uintptr)text);
}

void * StringArray_Find(Instance * array, const char * text) {
  if (!array || !text) return nullptr;
  return zovra::com::Container::Find(array, (zovra::com::ElementSlot)(uintptr)text);
}

void StringArray_Delete(Instance * array, void * position) {
  if (array && position) zovra::com::Container::Delete(array, static_cast<zovra::com::IteratorPointer *>(position));
}

void StringArray_Free(Instance * array) {
  if (array) zovra::com::Container::Free(array);
}

int StringArray_Count(Instance * array) { return array ? zovra::com::Container::GetCount(array) : 0; }

const char * StringArray_At(Instance * array, int index) {
  if (!array || index < 0 || index >= StringArray_Count(array)) return nullptr;
  return reinterpret_cast<char **>(zovra::com::Array::Of(array)->array)[index];
}

/* ---- Modules still to come ---- */

bool RegisterFieldBoxModule(Module *) { return true; }
bool RegisterTableEditorModule(Module *) { return true; }
bool RegisterReportsModule(Module *) { return true; }
bool RegisterDataWidgetsModule(Module *) { return true; }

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
  if (module == libraryModule) {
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
  if (module == libraryModule) {
    DestroyLibraryMutex();
    zovra::UnloadTranslatedStrings(module);
    libraryModule = nullptr;
  }
  return true;
}

}  // namespace zda
