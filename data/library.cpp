/* The library's module and its mutex, the serialised bytes of a value and the arrays of texts
 * the library's code shares. The load and unload entries are in libraryLoad.cpp: they register
 * the data widgets' layer (data/ui/) too, so they sit above it.
 */
#include "data/library.h"

#include <cstdio>

#include "data/dataAccessInternal.h"
#include "data/dataTypes.h"
#include "data/dirFilesDriver.h"
#include "data/zdbInternal.h"
#include "object/containers/array.h"
#include "object/modules/module.h"
#include "object/serialization/serialization.h"
#include "system/translations.h"
#include "system/mutex.h"

namespace zda {

using zovra::sys::Mutex;

// Set once by SetLibraryModule and cleared by ForgetLibraryModule; the load and unload entries
// compare their module with it, so their one-time steps run only for the module kept here.
static Module * libraryModule;
// Null until CreateLibraryMutex and again after DestroyLibraryMutex; users such as Id_OnGetString
// skip the wait and release while it is null.
static void * libraryMutex;

Module * LibraryModule() { return libraryModule; }
void SetLibraryModule(Module * module) {
  // A later module is ignored while one is kept, so a second load into another module registers
  // its classes but skips the library's one-time set-up.
  if (!libraryModule) libraryModule = module;
}
void ForgetLibraryModule() { libraryModule = nullptr; }

void * LibraryMutex() { return libraryMutex; }
void CreateLibraryMutex() {
  // A second call keeps the first mutex, so holders waiting on it are not stranded.
  if (!libraryMutex) libraryMutex = Mutex::New();
}
void DestroyLibraryMutex() {
  Mutex::DeleteBlock(libraryMutex);
  // Cleared after deletion so later callers see null and lock nothing.
  libraryMutex = nullptr;
}

/* ---- Values ---- */

std::string SerializedBytes(Class * type, const void * data) {
  Instance * buffer = zovra::com::SerialBuffer::New();
  if (!buffer) return std::string();
  // The extra reference keeps the buffer alive through the serialize call; the DecRef below
  // releases it.
  eInstance_IncRef(buffer);
  zovra::com::CallOnSerialize(type, data, buffer);
  zovra::com::SerialBuffer::Data * b = zovra::com::SerialBuffer::Of(buffer);
  // The bytes are copied out before the buffer goes; a buffer that never got storage yields an
  // empty string.
  std::string bytes(reinterpret_cast<const char *>(b->_buffer), b->_buffer ? b->count : 0);
  eInstance_DecRef(buffer);
  return bytes;
}

/* ---- Arrays of texts ---- */

Instance * NewStringArray() {
  Instance * array = eInstance_New(eSystem_FindClass(LibraryModule(), "zovra::com::Array<String>"));
  // The caller holds this reference and drops it with eInstance_DecRef after StringArray_Free, as
  // SQLiteDatabase's destructor does.
  if (array) eInstance_IncRef(array);
  return array;
}

void StringArray_Add(Instance * array, char * text) {
  // The text pointer itself is the element's value, so the array holds the caller's text rather
  // than a copy of it.
  if (array) zovra::com::Container::Add(array, (zovra::com::ElementSlot)(uintptr)text);
}

void * StringArray_Find(Instance * array, const char * text) {
  if (!array || !text) return nullptr;
  // Answers the element's position for StringArray_Delete, or null when absent or when either
  // argument is null.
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
  // Out of range answers null; with 3 elements, index 3 or -1 gives null.
  if (!array || index < 0 || index >= StringArray_Count(array)) return nullptr;
  return reinterpret_cast<char **>(zovra::com::Array::Of(array)->array)[index];
}

}  // namespace zda
