/* The class-level operations of FileSystem, registered by hand until the declaration form can
 * state an operation without an object.
 */
#include "system/fileDeclarationGaps.h"

#include "object/registry.h"
#include "system/fileOpen.h"

namespace zovra::sys {

using zovra::com::Class;

/* ORDER FileSystemSlot */
static const struct {
  const char * name;
  const char * prototype;
} fileSystemOperations[] = {
    {"Open", "zovra::sys::File ::Open(char * archive, char * name, zovra::sys::FileOpenMode mode)"},
    {"Exists", "zovra::sys::FileAttribs ::Exists(char * archive, char * fileName)"},
    {"GetSize", "bool ::GetSize(char * archive, char * fileName, zovra::sys::FileSize * size)"},
    {"Stats", "bool ::Stats(char * archive, char * fileName, zovra::sys::FileStats stats)"},
    {"FixCase", "void ::FixCase(char * archive, char * fileName)"},
    {"Find", "bool ::Find(zovra::sys::FileDesc file, char * archive, char * name)"},
    {"FindNext", "bool ::FindNext(zovra::sys::FileDesc file)"},
    {"CloseDir", "void ::CloseDir(zovra::sys::FileDesc file)"},
    {"OpenArchive", "zovra::sys::Archive ::OpenArchive(char * fileName, zovra::sys::ArchiveOpenFlags create)"},
    {"QuerySize", "bool ::QuerySize(char * fileName, zovra::sys::FileSize * size)"},
};
// Row i of the table becomes slot i, so the rows must follow FileSystemSlot's order; this
// assertion catches only a difference in count, not rows out of order.
static_assert(sizeof(fileSystemOperations) / sizeof(fileSystemOperations[0]) == (size_t)FileSystemSlot::count,
              "one registered operation per slot");

// Each slot starts at -1, so FileSystemSlotOf answers -1 before RegisterFileSystemSlots has run,
// and also for any slot whose method could not be added.
static int fileSystemSlots[(int)FileSystemSlot::count] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

bool RegisterFileSystemSlots(Class * fileSystem) {
  if (!fileSystem) return false;
  bool ok = true;
  for (int i = 0; i < (int)FileSystemSlot::count; i++) {
    // Each operation is added as a virtual method with no body (nullptr), and its vid is kept
    // under the slot's index.
    zovra::com::Method * method = zovra::com::eClass_AddVirtualMethod(
        fileSystem, fileSystemOperations[i].name, fileSystemOperations[i].prototype, nullptr, zovra::com::publicAccess);
    fileSystemSlots[i] = method ? method->vid : -1;
    // Failures are collected after each call, so one failed slot does not stop the remaining slots
    // from being registered.
    ok = method != nullptr && ok;
  }
  return ok;
}

int FileSystemSlotOf(FileSystemSlot slot) {
  int index = (int)slot;
  // An index outside the table, FileSystemSlot::count itself for example, answers -1, the same as
  // an unregistered slot.
  return index >= 0 && index < (int)FileSystemSlot::count ? fileSystemSlots[index] : -1;
}

}  // namespace zovra::sys
