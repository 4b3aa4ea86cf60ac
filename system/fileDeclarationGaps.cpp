/* Hand registrations of the file modules: enumeration values, bit members and class-level
 * operations, until the declaration form can state them.
 *
 * The tables below follow the C++ enumerations and constants of file.h and fileOpen.h (ORDER
 * comments there); static_asserts tie the values together.
 */
#include "system/fileDeclarationGaps.h"

#include "object/registry.h"
#include "system/fileListing.h"

namespace zovra::sys {

using zovra::com::Class;

struct EnumTable {
  const char * className;
  struct Value {
    const char * name;
    int value;
  } values[6];
  int count;
};

/* ORDER FileOpenMode, FileSeekMode, FileLock */
static const EnumTable enumerations[] = {
    {"zovra::sys::FileOpenMode",
     {{"read", 1}, {"write", 2}, {"append", 3}, {"readWrite", 4}, {"writeRead", 5}, {"appendRead", 6}},
     6},
    {"zovra::sys::FileSeekMode", {{"start", 0}, {"current", 1}, {"end", 2}}, 3},
    {"zovra::sys::FileLock", {{"unlocked", 0}, {"shared", 1}, {"exclusive", 2}}, 3},
};
static_assert((int)FileOpenMode::appendRead == 6 && (int)FileSeekMode::end == 2 && (int)FileLock::exclusive == 2,
              "the registered values are the C++ ones");

bool RegisterFileEnumerations(zovra::com::Module * module) {
  bool ok = true;
  for (const EnumTable & table : enumerations) {
    Class * _class =
        zovra::com::eSystem_RegisterClass(zovra::com::enumClass, table.className, nullptr, 0, 0, nullptr, nullptr,
                                          module, zovra::com::publicAccess, zovra::com::publicAccess);
    if (!_class) {
      ok = false;
      continue;
    }
    for (int i = 0; i < table.count; i++)
      zovra::com::eEnum_AddFixedValue(_class, table.values[i].name, table.values[i].value);
  }
  return ok;
}

/* ORDER FileAttribs: bit positions 0 to 12. */
static const char * const attribNames[] = {
    "isFile",  "isArchive", "isHidden", "isReadOnly",  "isSystem", "isTemporary", "isDirectory",
    "isDrive", "isCDROM",   "isRemote", "isRemovable", "isServer", "isShare",
};
static_assert(FileAttrib::isShare == 1u << 12 && FileAttrib::isDirectory == 1u << 6, "bit positions as registered");

bool RegisterFileAttribs(zovra::com::Module * module) {
  Class * attribs = zovra::com::RegisterRuntimeClass<FileAttribsClass>(module);
  if (!attribs) return false;
  bool ok = true;
  for (int bit = 0; bit < (int)(sizeof(attribNames) / sizeof(attribNames[0])); bit++)
    ok = zovra::com::eClass_AddBitMember(attribs, attribNames[bit], "bool", 1, bit, zovra::com::publicAccess) !=
             nullptr &&
         ok;
  return ok;
}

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
static_assert(sizeof(fileSystemOperations) / sizeof(fileSystemOperations[0]) == (size_t)FileSystemSlot::count,
              "one registered operation per slot");

static int fileSystemSlots[(int)FileSystemSlot::count] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

bool RegisterFileSystemSlots(Class * fileSystem) {
  if (!fileSystem) return false;
  bool ok = true;
  for (int i = 0; i < (int)FileSystemSlot::count; i++) {
    zovra::com::Method * method = zovra::com::eClass_AddVirtualMethod(
        fileSystem, fileSystemOperations[i].name, fileSystemOperations[i].prototype, nullptr, zovra::com::publicAccess);
    fileSystemSlots[i] = method ? method->vid : -1;
    ok = method != nullptr && ok;
  }
  return ok;
}

int FileSystemSlotOf(FileSystemSlot slot) {
  int index = (int)slot;
  return index >= 0 && index < (int)FileSystemSlot::count ? fileSystemSlots[index] : -1;
}

/* Properties of a struct class take the structure first; a structure value is answered through
   a pointer. */
bool RegisterFileListingProperties(Class * fileListing) {
  using zovra::com::AsEntry;
  using zovra::com::eClass_AddProperty;
  using zovra::com::publicAccess;
  bool name =
      eClass_AddProperty(fileListing, "name", "char *", nullptr, AsEntry(FileListing_GetName), publicAccess) != nullptr;
  bool path =
      eClass_AddProperty(fileListing, "path", "char *", nullptr, AsEntry(FileListing_GetPath), publicAccess) != nullptr;
  bool stats = eClass_AddProperty(fileListing, "stats", "zovra::sys::FileStats", nullptr, AsEntry(FileListing_GetStats),
                                  publicAccess) != nullptr;
  return name && path && stats;
}

}  // namespace zovra::sys
