/* FileDialog: the dialog that chooses a file to open or save, or a directory.
 *
 * Run with Modal it answers `ok` when a file was chosen (`filePath` holds it) and `cancel`
 * otherwise. Built so far: the record, the construction values and the properties; the dialog
 * has no contents yet, so only its close box ends it (with `cancel`).
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::dialogs {

#define ZOVRA_FILE_DIALOG_TYPES(X) \
  X(open, 0)                       \
  X(save, 1)                       \
  X(selectDir, 2)
enum class FileDialogType : int { ZOVRA_FILE_DIALOG_TYPES(ZOVRA_ENUMERATOR) };
enum class FileDialogSelectFrom : int { fromEditBox = 0, fromListBox = 1 };

constexpr int fileDialogIconCount = 27;
constexpr int maxDirectory = 534; /* the longest directory the dialog lists */
constexpr int maxFilePath = 797;  /* the longest path it answers */

struct FileDialogTypeClass : RuntimeClass<FileDialogTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileDialogType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_FILE_DIALOG_TYPES(ZOVRA_ENUM_ENTRY)};
};

/* A filter of the filter box: a description and a comma-separated extension list. */
struct FileFilter {
  const char * name;
  const char * extensions;
};

/* A file type of the type box: a name, its extension and whether the extension is added. */
struct FileType {
  const char * name;
  const char * typeExtension;
  bool32 includeExtension;
};

struct FileDialog : RuntimeClass<FileDialog> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileDialog", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    FileDialogType type;
    char * customExtensions; /* owned, or null */
    void * customFilterRow;  /* the filter box's row for a typed pattern, or null */
    FileDialogSelectFrom selectFrom;
    Instance * icons[fileDialogIconCount];
    char currentDirectory[maxDirectory];
    char filePath[maxFilePath];
    const FileFilter * filters; /* not owned */
    int sizeFilters;            /* bytes */
    const FileType * types;     /* not owned */
    int sizeTypes;              /* bytes */
    int filter;
    int fileType;
    int numSelections;
    char ** multiFilePaths; /* owned, each path owned */
    bool32 mayNotExist;
    void * sortField;
    int sortOrder;
  };

  /* ORDER FileDialog properties */
  static inline PropertyRef<FileDialogType> type{"type", "zovra::gui::dialogs::FileDialogType"};
  static inline PropertyRef<const FileFilter *> filters{"filters", "zovra::gui::dialogs::FileFilter *"};
  static inline PropertyRef<int> sizeFilters{"sizeFilters", "int"};
  static inline PropertyRef<const FileType *> types{"types", "zovra::gui::dialogs::FileType *"};
  static inline PropertyRef<int> sizeTypes{"sizeTypes", "int"};
  static inline PropertyRef<const char *> filePath{"filePath", "char *"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FileDialog> & c);
};

bool RegisterFileDialogModule(Module * module);

}  // namespace zovra::gui::dialogs
