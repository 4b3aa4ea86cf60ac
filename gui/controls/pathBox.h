/* PathBox: a one-line editor of a file or directory path, with an icon telling whether the typed
 * path exists as the expected kind and a "..." button that browses for it with a file dialog.
 * DirectoriesBox: an editable, reorderable list of directories, each row edited in place by a
 * PathBox. FilePath and DirPath are strings that forms and lists edit through a PathBox.
 *
 * A path box never cuts a path: a text longer than the longest path the system takes
 * (maxPathBoxPath bytes) counts as missing, is never saved and browsing ignores it.
 */
#pragma once

#include "gui/core/commonControl.h"
#include "system/fileOpen.h"

namespace zovra::gui::controls {

#define ZOVRA_PATH_TYPES_EXPECTED(X) \
  X(none, 0)                         \
  X(any, 1)                          \
  X(directory, 2)                    \
  X(file, 3)
enum class PathTypeExpected : int { ZOVRA_PATH_TYPES_EXPECTED(ZOVRA_ENUMERATOR) };

struct PathTypeExpectedClass : RuntimeClass<PathTypeExpectedClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::PathTypeExpected", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_PATH_TYPES_EXPECTED(ZOVRA_ENUM_ENTRY)};
};

/* The longest path a box keeps, in bytes (its buffer holds one more, the NUL). */
constexpr int maxPathBoxPath = 796;
/* The longest browse-dialog title made from a box's text, in bytes. */
constexpr int maxPathBoxTitle = 255;

struct FilePath : RuntimeClass<FilePath> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::FilePath", "String", normalClass, publicAccess};
  static void Describe(ClassBuilder<FilePath> & c);
};

struct DirPath : RuntimeClass<DirPath> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DirPath", "zovra::gui::controls::FilePath",
                                                normalClass, publicAccess};
  static void Describe(ClassBuilder<DirPath> & c);
};

struct PathBox : RuntimeClass<PathBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::PathBox", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    PathTypeExpected typeExpected;
    Instance * browseDialog; /* FileDialog, one reference, or null */
    char pathBuffer[maxPathBoxPath + 1];
    Instance * fileImage; /* BitmapResources, one reference each */
    Instance * brokenFileImage;
    Instance * folderImage;
    Instance * brokenFolderImage;
    Instance * iconPicture; /* Picture */
    Instance * editBox;     /* EditBox */
    Instance * browseButton; /* Button */
  };

  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyModified{
      "bool zovra::gui::Window::NotifyModified(zovra::gui::controls::PathBox pathBox)"};

  /* ORDER PathBox properties */
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};
  static inline PropertyRef<PathTypeExpected> typeExpected{"typeExpected", "zovra::gui::controls::PathTypeExpected"};
  static inline PropertyRef<Instance *> browseDialog{"browseDialog", "zovra::gui::dialogs::FileDialog"};
  static inline PropertyRef<const char *> path{"path", "String"};
  static inline PropertyRef<const char *> slashPath{"slashPath", "String"};
  static inline PropertyRef<const char *> systemPath{"systemPath", "String"};
  static inline PropertyRef<uint32> selectionColor{"selectionColor", "zovra::gfx::Color"};
  static inline PropertyRef<uint32> selectionText{"selectionText", "zovra::gfx::Color"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<PathBox> & c);
};

struct DirectoriesBox : RuntimeClass<DirectoriesBox> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DirectoriesBox", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    Instance * browseDialog; /* FileDialog, one reference */
    char * baseBrowsePath;   /* owned, or null */
    bool32 browsing;
    Instance * add;    /* Button */
    Instance * remove; /* Button */
    Instance * up;     /* RepButton */
    Instance * down;   /* RepButton */
    Instance * list;   /* ListBox */
    Instance * dirField; /* DataField */
  };

  /* ORDER DirectoriesBox slots */
  static inline VirtualMethod<bool(Instance *, Instance *)> NotifyModified{
      "bool zovra::gui::Window::NotifyModified(zovra::gui::controls::DirectoriesBox dirsBox)"};
  static inline VirtualMethod<bool(Instance *, Instance *, Instance *)> NotifyPathBoxModified{
      "bool zovra::gui::Window::NotifyPathBoxModified(zovra::gui::controls::DirectoriesBox dirsBox, "
      "zovra::gui::controls::PathBox pathBox)"};
  static inline VirtualMethod<bool(Instance *, char **)> OnChangedDir{"bool OnChangedDir(char ** directory)"};
  static inline VirtualMethod<bool(Instance *, char **)> OnPrepareBrowseDir{"bool OnPrepareBrowseDir(char ** directory)"};
  static inline VirtualMethod<bool(Instance *, char **)> OnBrowsedDir{"bool OnBrowsedDir(char ** directory)"};

  /* ORDER DirectoriesBox properties */
  static inline PropertyRef<Instance *> strings{"strings", "zovra::com::Array<String>"};
  static inline PropertyRef<Instance *> browseDialog{"browseDialog", "zovra::gui::dialogs::FileDialog"};
  static inline PropertyRef<const char *> baseBrowsePath{"baseBrowsePath", "String"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DirectoriesBox> & c);
};

/* The registered methods. */
void PathBox_SelectAll(Instance * self);
void PathBox_Deselect(Instance * self);
void PathBox_Home(Instance * self);
void PathBox_End(Instance * self);
/* The "..." button's work: runs the browse dialog as the box's kind asks. */
void PathBox_Browse(Instance * self);

/* The directories box's button and key work, each as its button does it. */
void DirectoriesBox_Add(Instance * self);
void DirectoriesBox_Remove(Instance * self);
void DirectoriesBox_MoveUp(Instance * self);
void DirectoriesBox_MoveDown(Instance * self);

/* What tells a path box whether a path exists; FileExists unless a test counts the probes. */
using PathProbe = zovra::sys::FileAttribs (*)(const char * path);
PathProbe SetPathBoxProbe(PathProbe probe);

/* The shared "Select directory" dialog every directories box browses with; null before the
   module instances are made. */
Instance * PathBoxSelectDirectoryDialog();

bool RegisterPathBoxModule(Module * module);
void CreatePathBoxModuleInstances();
void DestroyPathBoxModuleInstances();

}  // namespace zovra::gui::controls
