/* FileDialog: the dialog that chooses a file to open or save, a directory, or several files.
 *
 * Run with Modal it answers `ok` when a file was chosen (`filePath` holds it) and `cancel`
 * otherwise. Its parts: the vocabulary of names, kinds, filters and types (fileNames.cpp), the
 * construction with its controls, the properties and the layout they drive (fileDialog.cpp), the
 * listing of the current directory, the look-in tree and the OK button's state
 * (fileDialogListing.cpp), choosing a name, navigating and the questions
 * (fileDialogSelection.cpp). Cancel and the close box end the dialog with `cancel`.
 */
#pragma once

#include <string>

#include "gui/core/window.h"

namespace zovra::gui::dialogs {

#define ZOVRA_FILE_DIALOG_TYPES(X) \
  X(open, 0)                       \
  X(save, 1)                       \
  X(selectDir, 2)                  \
  X(multiOpen, 3)
enum class FileDialogType : int { ZOVRA_FILE_DIALOG_TYPES(ZOVRA_ENUMERATOR) };

/* Where OK takes the selection from. */
#define ZOVRA_FILE_DIALOG_SELECT_FROM(X) \
  X(fromEditBox, 0)                      \
  X(fromListBox, 1)                      \
  X(fromDropBox, 2)
enum class FileDialogSelectFrom : int { ZOVRA_FILE_DIALOG_SELECT_FROM(ZOVRA_ENUMERATOR) };

/* ORDER FileNameType: the kind of an entry of the list or of the look-in box; 0-10 are places,
   11-26 files. Each has an icon (fileDialogIconNames). */
#define ZOVRA_FILE_NAME_TYPES(X) \
  X(folder, 0)                   \
  X(folderOpen, 1)               \
  X(computer, 2)                 \
  X(drive, 3)                    \
  X(netDrive, 4)                 \
  X(cdrom, 5)                    \
  X(removable, 6)                \
  X(floppy, 7)                   \
  X(network, 8)                  \
  X(server, 9)                   \
  X(share, 10)                   \
  X(normalFile, 11)              \
  X(zwsFile, 12)                 \
  X(zpjFile, 13)                 \
  X(zcFile, 14)                  \
  X(zhFile, 15)                  \
  X(cFile, 16)                   \
  X(hFile, 17)                   \
  X(cppFile, 18)                 \
  X(hppFile, 19)                 \
  X(textFile, 20)                \
  X(webFile, 21)                 \
  X(pictureFile, 22)             \
  X(soundFile, 23)               \
  X(archiveFile, 24)             \
  X(packageFile, 25)             \
  X(opticalMediaImageFile, 26)
enum class FileNameType : int { ZOVRA_FILE_NAME_TYPES(ZOVRA_ENUMERATOR) };

#define ZOVRA_FILE_FORCE_EXTENSIONS(X) \
  X(never, 0)                          \
  X(always, 1)                         \
  X(whenNoneGiven, 2)
enum class FileForceExtension : int { ZOVRA_FILE_FORCE_EXTENSIONS(ZOVRA_ENUMERATOR) };

constexpr int fileDialogIconCount = 27;
/* The icon of each FileNameType, in value order, from the runtime's resource archive. */
extern const char * const fileDialogIconNames[fileDialogIconCount];
constexpr int maxDirectory = 534; /* the longest directory the dialog lists */
constexpr int maxFilePath = 797;  /* the longest path it answers */

struct FileDialogTypeClass : RuntimeClass<FileDialogTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileDialogType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_FILE_DIALOG_TYPES(ZOVRA_ENUM_ENTRY)};
};

struct FileDialogSelectFromClass : RuntimeClass<FileDialogSelectFromClass> {
  static constexpr ClassDeclaration declaration{"FileDialog_zc}zovra::gui::dialogs::FileDialogSelectFrom", "",
                                                enumClass, privateAccess};
  static constexpr EnumEntry values[] = {ZOVRA_FILE_DIALOG_SELECT_FROM(ZOVRA_ENUM_ENTRY)};
};

struct FileNameTypeClass : RuntimeClass<FileNameTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileNameType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_FILE_NAME_TYPES(ZOVRA_ENUM_ENTRY)};
  /* Read only. */
  static inline PropertyRef<bool, FileNameType> isFolderType{"isFolderType", "bool"};
  static inline PropertyRef<bool, FileNameType> isFileType{"isFileType", "bool"};
  static void Describe(ClassBuilder<FileNameTypeClass> & c);
};

/* The kind of a file from its extension (no dot), without case; normalFile for any other. */
FileNameType FileNameType_SelectByExtension(const char * extension);
inline bool IsFolderType(FileNameType type) { return (uint)type <= (uint)FileNameType::share; }
inline bool IsFileType(FileNameType type) {
  return type >= FileNameType::normalFile && type <= FileNameType::opticalMediaImageFile;
}

/* An entry of the list or the look-in box: an owned name, its kind and its depth in the tree. */
struct FileName {
  char * name;
  FileNameType type;
  int indent;
};

struct FileNameClass : RuntimeClass<FileNameClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileName", "", structClass, publicAccess};
  using Data = FileName;
  static void Describe(ClassBuilder<FileNameClass> & c);
};

/* A filter of the filter box: a description and an extension list (null: every file). */
struct FileFilter {
  const char * name;
  const char * extensions;
};

struct FileFilterClass : RuntimeClass<FileFilterClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileFilter", "", structClass, publicAccess};
  using Data = FileFilter;
  static void Describe(ClassBuilder<FileFilterClass> & c);
};

/* Whether `name` passes the filter: tokens of the list are runs of letters, digits and '_'
   compared without case to the name's extension; a list ending in separators passes names
   without an extension; a token or an extension past 16 characters matches nothing. */
bool FileFilter_ValidateFileName(const FileFilter * filter, const char * name);

/* Whether a Windows file can have the name `name` (one component, no directory): none of
   `<>:"/\|?*` nor a control character, no dot or blank at its end, and not a device name (CON,
   PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, with or without an extension). */
bool FileNameIsPossible(const char * name);

struct FileForceExtensionClass : RuntimeClass<FileForceExtensionClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileForceExtension", "", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_FILE_FORCE_EXTENSIONS(ZOVRA_ENUM_ENTRY)};
};

/* A file type of the type box: a name, its extension (no dot) and when a saved name gets it. */
struct FileType {
  const char * name;
  const char * typeExtension;
  FileForceExtension forceExtension;
};

struct FileTypeClass : RuntimeClass<FileTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileType", "", structClass, publicAccess};
  using Data = FileType;
  static void Describe(ClassBuilder<FileTypeClass> & c);
};

struct FileDialog : RuntimeClass<FileDialog> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FileDialog", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    FileDialogType type;
    char * customExtensions;    /* owned, or null */
    Instance * customFilterRow; /* the filter box's row for a typed pattern, or null */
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
    Instance * sortField; /* the list's column last sorted by the user, or null */
    int sortOrder;
    /* Member controls, each made by the constructor and held until the destructor. */
    Instance * filterDropBox;
    Instance * filterLabel;
    Instance * typeDropBox;
    Instance * typeLabel;
    Instance * okButton;
    Instance * openButton;
    Instance * cancelButton;
    Instance * lookInDropBox;
    Instance * lookInField;
    Instance * lookInLabel;
    Instance * fileList;
    Instance * nameField;
    Instance * typeField;
    Instance * sizeField;
    Instance * upButton;
    Instance * newFolderButton;
    Instance * fileNameBox;
    Instance * fileNameLabel;
    /* Above 0 while the dialog itself refills or selects in its boxes: their select
       notifications then come from the dialog, not the user, and must not list again. */
    int refilling;
    /* The drives of the look-in tree as last read, each name owned with its kind: asking every
       drive for its label at each listing is slow, so they are read once per run and again when
       the drives themselves are listed. */
    FileName * drives;
    int numDrives;
    bool32 drivesRead;
  };

  /* ORDER FileDialog properties */
  static inline PropertyRef<FileDialogType> type{"type", "zovra::gui::dialogs::FileDialogType"};
  static inline PropertyRef<const char *> filePath{"filePath", "char *"};
  static inline PropertyRef<const char *> currentDirectory{"currentDirectory", "char *"};
  static inline PropertyRef<const FileFilter *> filters{"filters", "zovra::gui::dialogs::FileFilter *"};
  static inline PropertyRef<const FileType *> types{"types", "zovra::gui::dialogs::FileType *"};
  static inline PropertyRef<int> sizeFilters{"sizeFilters", "int"};
  static inline PropertyRef<int> sizeTypes{"sizeTypes", "int"};
  static inline PropertyRef<int> filter{"filter", "int"};
  static inline PropertyRef<int> fileType{"fileType", "int"};
  static inline PropertyRef<bool> mayNotExist{"mayNotExist", "bool"};
  static inline PropertyRef<int> numSelections{"numSelections", "int"};
  static inline PropertyRef<char **> multiFilePaths{"multiFilePaths", "char **"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FileDialog> & c);
};

/* Marks the dialog's own refilling or selecting in its boxes for the lifetime of the value. */
struct FileDialogRefill {
  explicit FileDialogRefill(Instance * self) : data(FileDialog::Of(self)) { data->refilling++; }
  ~FileDialogRefill() { data->refilling--; }
  FileDialogRefill(const FileDialogRefill &) = delete;
  FileDialogRefill & operator=(const FileDialogRefill &) = delete;
  FileDialog::Data * data;
};

/* The listing and the look-in tree of the current directory, and the OK buttons' state from the
   list (`fromList`) or from the name box (fileDialogListing.cpp). */
void FileDialog_ListFiles(Instance * self);
void FileDialog_FillLookIn(Instance * self);
void FileDialog_UpdateOkState(Instance * self, bool fromList);
/* Forgets the drives read for the look-in tree: the next tree reads them again. */
void FileDialog_ForgetDrives(Instance * self);

/* The names chosen in the list: one name, or for several in `multiOpen` each in double quotes
   separated by a blank; false when nothing is chosen (fileDialogSelection.cpp). */
bool FileDialog_GetSelectedNames(Instance * self, std::string * names);
/* Makes `text` the dialog's choice, a change of directory or a filter; true keeps the dialog open,
   false when it ended with `ok`. `confirm` is the "Select" button of a `selectDir` dialog. */
bool FileDialog_SelectFile(Instance * self, const char * text, FileDialogSelectFrom from, bool confirm);
/* Hooks the OK, navigation, name box, type and look-in handlers to the dialog's controls. */
void FileDialog_ConnectSelection(Instance * self);

bool RegisterFileDialogModule(Module * module);

}  // namespace zovra::gui::dialogs
