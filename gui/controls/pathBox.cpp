/* PathBox, DirectoriesBox and the FilePath and DirPath editing hooks.
 *
 * Paths longer than the system takes are never cut to fit a buffer: a cut path names another
 * file, and saving or browsing one would quietly point a setting somewhere else. Such a text shows
 * the missing icon, is not saved and leaves browsing to start from the program's folder.
 */
#include "gui/controls/pathBox.h"

#include <cstring>

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/picture.h"
#include "gui/controls/repButton.h"
#include "gui/core/control.h"
#include "gui/core/dialogRunner.h"
#include "gui/core/key.h"
#include "gui/dialogs/fileDialog.h"
#include "object/containers/array.h"
#include "object/modules/module.h"
#include "object/modules/objectSystemModule.h"
#include "object/registry/heldReference.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/pathForms.h"
#include "system/translations.h"

namespace zovra::gui::controls {

using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileDialogType;
using zovra::sys::FileAttribs;
using zovra::sys::MAX_LOCATION;

namespace {

// Background colour that PathBox_OnRedraw uses in place of the window's own background while the
// box is disabled. Only its low 24 bits are used, and the alpha is forced to full.
constexpr uint32 disabledBackground = 0xE5EAF5;
// The title that TitleDialog treats as untouched, either as written here or as translated in
// FileDialog's module. It is the same text MakeEditor gives a new file dialog, so such a dialog is
// later retitled from the path.
constexpr const char * defaultDialogText = "Select a file...";

// Attribute test used by UpdateIcon and IsDirectory. SetPathBoxProbe swaps it, and a null
// replacement falls back to FileExists, so the callers' null checks only matter before a swap.
PathProbe probe = zovra::sys::FileExists;
// Module-wide select-directory dialog. CreatePathBoxModuleInstances makes it and holds one
// reference, each DirectoriesBox takes its own reference at construction, and
// DestroyPathBoxModuleInstances drops the module's reference.
Instance * selectDirectoryDialog;

// Shorthands for the instance data; the caller must pass an instance of the matching class.
PathBox::Data * P(Instance * self) { return PathBox::Of(self); }
DirectoriesBox::Data * D(Instance * self) { return DirectoriesBox::Of(self); }

// False for a null object or class, so callers can walk parent chains whose links may be absent
// without checking each one.
bool Is(Instance * object, Class * cls) { return object && cls && eClass_IsDerived(object->_class, cls); }

// A negative value leaves that side unset. For example, Sides(1, 1, 1, -1) anchors left, top and
// right at 1 pixel and leaves the bottom free.
Anchor Sides(int left, int top, int right, int bottom) {
  Anchor anchor{};
  if (left >= 0) anchor.left = {AnchorValueType::offset, {left}};
  if (top >= 0) anchor.top = {AnchorValueType::offset, {top}};
  if (right >= 0) anchor.right = {AnchorValueType::offset, {right}};
  if (bottom >= 0) anchor.bottom = {AnchorValueType::offset, {bottom}};
  return anchor;
}

// Returns a bitmap carrying the one reference taken here, which the caller owns. Returns null when
// the BitmapResource class is not registered or creation fails.
Instance * Icon(const char * name) {
  if (!zovra::gfx::BitmapResource::_class) return nullptr;
  Instance * icon = zovra::gfx::BitmapResource::New();
  if (!icon) return nullptr;
  eInstance_IncRef(icon);
  zovra::gfx::BitmapResource::fileName.Set(icon, name);
  zovra::gfx::BitmapResource::transparent.Set(icon, true);
  zovra::gfx::BitmapResource::alphaBlend.Set(icon, true);
  return icon;
}

// Takes a reference and makes self both parent and master, so the child's notifications arrive
// with self as their first argument. Destruct drops the reference with ReleaseHeld. A null child
// passes through as null, which lets callers test the result directly.
Instance * Child(Instance * self, Instance * child) {
  if (!child) return nullptr;
  eInstance_IncRef(child);
  Window::parent.Set(child, self);
  Window::master.Set(child, self);
  return child;
}

/* The edit box's text; never null. */
const char * Contents(Instance * self) {
  Instance * edit = P(self)->editBox;
  const char * text = edit ? EditBox::contents.Get(edit) : nullptr;
  return text ? text : "";
}

// strnlen reads at most maxPathBoxPath + 1 bytes, so a huge text is never scanned to its end. A
// text of exactly maxPathBoxPath bytes still counts as fitting; one more byte makes it too long.
bool TooLong(const char * text) { return strnlen(text, maxPathBoxPath + 1) > (size_t)maxPathBoxPath; }

/* Copies `text` into `buffer` of `size` bytes, cut before a UTF-8 continuation byte. */
void CopyCut(char * buffer, size_t size, const char * text) {
  // n == size means the text plus its terminator does not fit. The cut then starts at size - 1 and
  // steps back while text[n] is a continuation byte, dropping the whole partial character.
  // Example: size 4 with bytes a, b, C3, A9 gives n = 3; text[3] is A9, so n becomes 2 and the
  // buffer holds "ab".
  size_t n = text ? strnlen(text, size) : 0;
  if (n >= size) {
    n = size - 1;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  }
  // With zero bytes nothing is copied, so a null text is never read, but the buffer still gets its
  // terminator; size must be at least 1.
  if (n) memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Both separators count, because texts may arrive in either slash or system form.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

/* Two separators, a name and nothing after it: a server, which only the network can answer. */
bool IsBareServer(const char * path) {
  // path[1] is read only when path[0] is a separator, so an empty string is safe. "\\srv" gives
  // true; "\\srv\share" gives false.
  if (!IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  for (const char * c = path + 2; *c; c++)
    if (IsSeparator(*c)) return false;
  return true;
}

/* The box's text in the system's form, in `buffer` (MAX_LOCATION bytes); empty when the text is
   longer than a path may be. */
char * SystemForm(Instance * self, char * buffer) {
  const char * text = Contents(self);
  // Cleared first so that a too-long text yields an empty string rather than whatever the buffer
  // held before.
  buffer[0] = 0;
  if (!TooLong(text)) zovra::sys::GetSystemPathBuffer(buffer, text);
  return buffer;
}

void UpdateIcon(Instance * self) {
  auto * d = P(self);
  // No icon work when no type is expected or the picture was never made.
  if (d->typeExpected == PathTypeExpected::none || !d->iconPicture) return;
  // attribs stays 0 for a too-long text, an empty system form, a bare server, or a missing probe.
  // In those cases a file or directory box shows its broken image and an "any" box shows no image.
  FileAttribs attribs = 0;
  const char * text = Contents(self);
  if (!TooLong(text)) {
    char path[MAX_LOCATION];
    zovra::sys::GetSystemPathBuffer(path, text);
    // A bare server is not probed, since only the network could answer.
    if (path[0] && !IsBareServer(path) && probe) attribs = probe(path);
  }
  const bool isDirectory = attribs & zovra::sys::FileAttrib::isDirectory;
  const bool isFile = attribs & zovra::sys::FileAttrib::isFile;
  Instance * image = nullptr;
  // Example: a directory box whose path names an existing file has isDirectory false, so it shows
  // brokenFolderImage. For "any", a file gets fileImage, a folder gets folderImage, and anything
  // else gets no image.
  switch (d->typeExpected) {
    case PathTypeExpected::directory: image = isDirectory ? d->folderImage : d->brokenFolderImage; break;
    case PathTypeExpected::file: image = isFile ? d->fileImage : d->brokenFileImage; break;
    default: image = isFile ? d->fileImage : isDirectory ? d->folderImage : nullptr; break;
  }
  Picture::image.Set(d->iconPicture, image);
}

/* The data box the box edits for, the list inside a directories box, and that directories box. */
Instance * DataBoxOf(Instance * self) {
  // A path box counts as a data box's editor only when its master is a DataBox.
  Instance * master = Window::Of(self)->master;
  return Is(master, DataBox::_class) ? master : nullptr;
}

Instance * DirectoriesBoxOf(Instance * self) {
  // Walks from the data box to its parent list and then to that list's parent, returning null at
  // the first link of the wrong class. This matches DirectoriesBox::Construct, which makes the
  // list a child of the box.
  Instance * dataBox = DataBoxOf(self);
  Instance * list = dataBox ? Window::Of(dataBox)->parent : nullptr;
  if (!Is(list, ListBox::_class)) return nullptr;
  Instance * box = Window::Of(list)->parent;
  return Is(box, DirectoriesBox::_class) ? box : nullptr;
}

void TellDirectoriesBox(Instance * self) {
  Instance * box = DirectoriesBoxOf(self);
  // Sends NotifyPathBoxModified to the directories box's master, passing the path box itself.
  if (box) NotifyMaster(DirectoriesBox::NotifyPathBoxModified, box, self);
}

void TellMaster(Instance * self) { NotifyMaster(PathBox::NotifyModified, self); }

/* A dialog still titled as made takes "Select <text>..." (cut on a character at the title's
   limit); a dialog given its own title keeps it. */
void TitleDialog(Instance * dialog, const char * text) {
  if (!dialog || !text || !*text) return;
  const char * title = Window::text.Get(dialog);
  const char * fresh = GetTranslatedString(FileDialog::_class ? FileDialog::_class->module : nullptr,
                                           defaultDialogText, nullptr);
  // The title counts as untouched only when it equals defaultDialogText or that text's translation
  // in FileDialog's module. A null title or any other title returns here and is kept.
  if (!title || (strcmp(title, defaultDialogText) && (!fresh || strcmp(title, fresh)))) return;
  char buffer[maxPathBoxTitle + 1];
  static const char prefix[] = "Select ", suffix[] = "...";
  // sizeof counts each terminator, hence the - 1s. The room left is the title limit less the 7
  // bytes of "Select " and the 3 bytes of "...".
  const size_t room = maxPathBoxTitle - (sizeof(prefix) - 1) - (sizeof(suffix) - 1);
  // The same character-boundary cut as CopyCut, so the title never ends inside a UTF-8 character.
  size_t length = strnlen(text, room + 1);
  if (length > room) {
    length = room;
    while (length && ((unsigned char)text[length] & 0xC0) == 0x80) length--;
  }
  memcpy(buffer, prefix, sizeof(prefix) - 1);
  memcpy(buffer + sizeof(prefix) - 1, text, length);
  // The suffix is copied with its terminator, so the buffer holds at most maxPathBoxTitle bytes
  // plus the terminator. Example: text "photos" gives "Select photos...".
  memcpy(buffer + sizeof(prefix) - 1 + length, suffix, sizeof(suffix));
  Window::text.Set(dialog, buffer);
}

void SetDialogRef(Instance *& slot, Instance * dialog) {
  // Returning on the same dialog keeps the release below from dropping the only reference to the
  // dialog being set. A new dialog is referenced before the old one is released.
  if (dialog == slot) return;
  if (dialog) eInstance_IncRef(dialog);
  ReleaseHeld(slot);
  slot = dialog;
}

void ToSelectDir(Instance * dialog) {
  // Only an open-type dialog is switched; a dialog of any other type is left alone.
  if (dialog && FileDialog::Of(dialog)->type == FileDialogType::open)
    FileDialog::type.Set(dialog, FileDialogType::selectDir);
}

// The right offset is 26 to clear the 26-pixel browse button, or 1 when the button is hidden.
void SetEditRight(Instance * self, int right) {
  Instance * edit = P(self)->editBox;
  if (!edit) return;
  Anchor anchor = Window::anchor.Get(edit);
  anchor.right = {AnchorValueType::offset, {right}};
  Window::anchor.Set(edit, anchor);
}

/* ---- PathBox properties ---- */

Instance * GetEditBox(Instance * self) { return P(self)->editBox; }

void SetTypeExpected(Instance * self, PathTypeExpected value) {
  auto * d = P(self);
  const bool wasNone = d->typeExpected == PathTypeExpected::none, isNone = value == PathTypeExpected::none;
  // Layout changes only when crossing to or from none. The edit box's left edge moves from 1 to
  // 18, leaving room for the 16-pixel icon placed at 1.
  if (wasNone != isNone) {
    if (d->iconPicture) Window::visible.Set(d->iconPicture, !isNone);
    if (Instance * edit = d->editBox) {
      Anchor anchor = Window::anchor.Get(edit);
      anchor.left = {AnchorValueType::offset, {isNone ? 1 : 18}};
      Window::anchor.Set(edit, anchor);
    }
  }
  d->typeExpected = value;
  // Switching a box back from directory does not restore the dialog's open type.
  if (value == PathTypeExpected::directory) ToSelectDir(d->browseDialog);
  UpdateIcon(self);
}

void SetBrowseDialog(Instance * self, Instance * dialog) {
  auto * d = P(self);
  // The order is: take the reference, set the dialog's type, title it from the current text, then
  // show the browse button and narrow the edit box to make room for it.
  SetDialogRef(d->browseDialog, dialog);
  if (d->typeExpected == PathTypeExpected::directory) ToSelectDir(dialog);
  TitleDialog(dialog, Contents(self));
  if (d->browseButton) Window::visible.Set(d->browseButton, dialog != nullptr);
  SetEditRight(self, dialog ? 26 : 1);
}

Instance * GetBrowseDialog(Instance * self) { return P(self)->browseDialog; }

void SetPath(Instance * self, const char * value) {
  auto * d = P(self);
  if (!d->editBox) return;
  /* A path too long for the system's form is shown as given: cutting it would change it. */
  const char * text = value ? value : "";
  char buffer[MAX_LOCATION];
  // In system form when it fits; otherwise the value stays exactly as given, per the comment
  // above.
  if (!TooLong(text)) text = zovra::sys::GetSystemPathBuffer(buffer, text);
  EditBox::contents.Set(d->editBox, text);
  // Selecting everything in an active box lets the next keystroke replace the whole path.
  if (Window::active.Get(self)) EditBox_SelectAll(d->editBox);
  UpdateIcon(self);
}

const char * GetPath(Instance * self) { return Contents(self); }

const char * GetSlashPath(Instance * self) {
  auto * d = P(self);
  const char * text = Contents(self);
  // pathBuffer is shared with GetSystemPath, so each call to either getter overwrites the result
  // the other returned. Callers that keep a result must copy it. A too-long text yields an empty
  // string.
  d->pathBuffer[0] = 0;
  if (!TooLong(text)) zovra::sys::GetSlashPathBuffer(d->pathBuffer, text);
  return d->pathBuffer;
}

const char * GetSystemPath(Instance * self) { return SystemForm(self, P(self)->pathBuffer); }

void SetSelectionColor(Instance * self, uint32 value) {
  // These forward to the edit box; the getters return 0 when there is no edit box.
  if (P(self)->editBox) EditBox::selectionColor.Set(P(self)->editBox, value);
}
uint32 GetSelectionColor(Instance * self) {
  return P(self)->editBox ? EditBox::selectionColor.Get(P(self)->editBox) : 0;
}
void SetSelectionText(Instance * self, uint32 value) {
  if (P(self)->editBox) EditBox::selectionText.Set(P(self)->editBox, value);
}
uint32 GetSelectionText(Instance * self) {
  return P(self)->editBox ? EditBox::selectionText.Get(P(self)->editBox) : 0;
}

void WatchBackground(Instance * self) {
  // The watches keep the edit box's colours and opacity in step with the box's own whenever those
  // change.
  if (P(self)->editBox) Window::background.Set(P(self)->editBox, Window::background.Get(self));
}
void WatchForeground(Instance * self) {
  if (P(self)->editBox) Window::foreground.Set(P(self)->editBox, Window::foreground.Get(self));
}
void WatchOpacity(Instance * self) {
  if (P(self)->editBox) Window::opacity.Set(P(self)->editBox, Window::opacity.Get(self));
}

/* ---- PathBox events ---- */

void Edit_NotifyUpdate(Instance * self, Instance *) {
  // The hook sits on the edit box and self is its master. The check skips a master that is not a
  // PathBox.
  if (!Is(self, PathBox::_class)) return;
  UpdateIcon(self);
  // This flag is what FilePath_OnSaveEdit checks before saving anything.
  Window::modifiedDocument.Set(self, true);
}

bool Edit_NotifyModified(Instance * self, Instance *) {
  if (!Is(self, PathBox::_class)) return true;
  // The enclosing directories box is told first, then the box's own master. The hook always
  // returns true.
  TellDirectoriesBox(self);
  TellMaster(self);
  return true;
}

bool Browse_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  if (Is(self, PathBox::_class)) PathBox_Browse(self);
  return true;
}

void PathBox_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  // Keeps the low 24 bits of the colour and forces the alpha byte to full.
  const uint32 color = Window::isEnabled.Get(self) ? Window::background.Get(self) : disabledBackground;
  zovra::gfx::Surface_SetBackground(surface, 0xFF000000u | (color & 0xFFFFFF));
  const Size client = Window::clientSize.Get(self);
  // Fills the client area from 0,0 to w-1,h-1.
  zovra::gfx::Surface_Area(surface, 0, 0, client.w - 1, client.h - 1);
}

bool PathBox_OnKeyHit(Instance * self, uint32 key, uint32 ch) {
  Instance * edit = P(self)->editBox;
  // Keys hit on the box go to the edit box. Without an edit box the hook returns true.
  return edit ? Window::OnKeyHit(edit, key, ch) : true;
}

/* The program's own folder, into `path` (MAX_LOCATION bytes). */
void ProgramFolder(char * path) {
  char module[MAX_LOCATION] = {};
  path[0] = 0;
  // Left empty when LocateModule fails. Otherwise the module path loses its last part through
  // StripLastDirectory.
  if (zovra::com::LocateModule(nullptr, module)) zovra::sys::StripLastDirectory(module, path);
}

bool IsDirectory(const char * path) {
  // An empty path or a missing probe gives false without calling the probe.
  return path[0] && probe && (probe(path) & zovra::sys::FileAttrib::isDirectory);
}

/* ---- FilePath and DirPath hooks ---- */

int FilePath_OnCompare(Class *, const char * a, const char * b) {
  // Null compares as the empty string.
  if (!a) a = "";
  if (!b) b = "";
  if (zovra::com::GetRuntimePlatform() != zovra::com::Platform::win32) return strcmp(a, b);
  // Only on win32 are ASCII letters folded; other bytes, including UTF-8, compare as they are.
  // Example: "C:\A" against "c:\a" gives 0 on win32 and nonzero elsewhere.
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : (int)c; };
  for (;; a++, b++) {
    const int x = fold((unsigned char)*a), y = fold((unsigned char)*b);
    // The loop ends at the first difference or when both strings end together, since x == y == 0
    // there.
    if (x != y || !x) return x < y ? -1 : x > y ? 1 : 0;
  }
}

Instance * MakeEditor(Class * cls, const char * value, Instance * window, bool directory) {
  if (!PathBox::_class || !window) return nullptr;
  // A borderless path box that fills the cell window, typed directory or any.
  Instance * editor = PathBox::New();
  if (!editor) return nullptr;
  Window::parent.Set(editor, window);
  Window::borderStyle.Set(editor, BorderStyle::none);
  Window::anchor.Set(editor, Sides(0, 0, 0, 0));
  PathBox::typeExpected.Set(editor, directory ? PathTypeExpected::directory : PathTypeExpected::any);
  // The path is set before the dialog, so SetBrowseDialog titles the dialog from this value.
  PathBox::path.Set(editor, value);
  Instance * dialog = nullptr;
  // Inside a directories box the cell editor reuses that box's dialog. Otherwise a new FileDialog
  // is made, and the browseDialog property then takes a reference to it through SetDialogRef.
  Instance * list = Is(window, DataBox::_class) ? Window::Of(window)->parent : nullptr;
  Instance * box = Is(list, ListBox::_class) ? Window::Of(list)->parent : nullptr;
  if (Is(box, DirectoriesBox::_class)) dialog = D(box)->browseDialog;
  if (!dialog && FileDialog::_class && (dialog = FileDialog::New())) {
    Module * module = cls ? cls->module : nullptr;
    FileDialog::type.Set(dialog, directory ? FileDialogType::selectDir : FileDialogType::open);
    Window::text.Set(dialog,
                     GetTranslatedString(module, directory ? "Select a folder..." : "Select a file...", nullptr));
  }
  PathBox::browseDialog.Set(editor, dialog);
  // Create comes last, after every property is in place.
  Window::Create(editor);
  return editor;
}

Instance * FilePath_OnEdit(Class * cls, const char * value, Instance * window, Instance *, int, int, int, int,
                           void *) {
  // Position and size arguments are unused; the editor's anchor fills the window instead.
  return MakeEditor(cls, value, window, false);
}

Instance * DirPath_OnEdit(Class * cls, const char * value, Instance * window, Instance *, int, int, int, int,
                          void *) {
  return MakeEditor(cls, value, window, true);
}

bool FilePath_OnSaveEdit(Class *, char ** value, Instance * editor, void *) {
  if (!value || !Is(editor, PathBox::_class)) return false;
  // Returning false leaves *value unchanged. That happens for a non-PathBox editor, an unmodified
  // editor, a too-long text, or a failed copy.
  if (!Window::State(editor, StateFlags::modifiedDocument)) return false;
  /* A text past the longest path stays unsaved: the value keeps what it had. */
  if (TooLong(Contents(editor))) return false;
  // The directories box hears of the change before the value is replaced.
  TellDirectoriesBox(editor);
  char * copy = zovra::sys::CopyString(PathBox::systemPath.Get(editor));
  if (!copy) return false;
  // The old string is freed and replaced by a copy of the system-form path.
  eSystem_Delete(*value);
  *value = copy;
  return true;
}

}  // namespace

/* ---- PathBox ---- */

PathProbe SetPathBoxProbe(PathProbe newProbe) {
  // Returns the previous probe so a caller can restore it; a null argument restores FileExists.
  PathProbe old = probe;
  probe = newProbe ? newProbe : zovra::sys::FileExists;
  return old;
}

void PathBox_SelectAll(Instance * self) {
  if (self && P(self)->editBox) EditBox_SelectAll(P(self)->editBox);
}
void PathBox_Deselect(Instance * self) {
  if (self && P(self)->editBox) EditBox_Deselect(P(self)->editBox);
}
void PathBox_Home(Instance * self) {
  if (self && P(self)->editBox) EditBox_Home(P(self)->editBox);
}
void PathBox_End(Instance * self) {
  if (!self || !P(self)->editBox) return;
  EditBox_End(P(self)->editBox);
  // Also scrolls the view to the cursor, so the end of a long path is visible.
  EditBox_SetViewToCursor(P(self)->editBox, true);
}

void PathBox_Browse(Instance * self) {
  if (!self) return;
  Instance * dialog = P(self)->browseDialog;
  if (!dialog) return;
  Instance * dataBox = DataBoxOf(self);
  Instance * dirsBox = DirectoriesBoxOf(self);
  auto * fd = FileDialog::Of(dialog);

  // The dialog's previous file path. It is restored on cancel, and it decides below whether the
  // base path is joined.
  char kept[MAX_LOCATION];
  CopyCut(kept, sizeof(kept), fd->filePath);
  char path[MAX_LOCATION];
  CopyCut(path, sizeof(path), kept);

  const char * typed = Contents(self);
  if (TooLong(typed)) typed = ""; /* never browse from a cut path */
  const char * base = dirsBox ? D(dirsBox)->baseBrowsePath : nullptr;
  // The typed text is joined onto the kept path. Inside a directories box, its baseBrowsePath is
  // joined first when the box has text or nothing was kept.
  if (base && *base && (*typed || !*kept)) zovra::sys::PathCat(path, base);
  zovra::sys::PathCat(path, typed);
  // The dialog opens on the joined path only when something was typed; otherwise its file path is
  // cleared.
  FileDialog::filePath.Set(dialog, *typed ? path : "");

  const bool directory = P(self)->typeExpected == PathTypeExpected::directory;
  char current[MAX_LOCATION];
  CopyCut(current, sizeof(current), *typed ? path : "");
  char parent[MAX_LOCATION];
  // A directory box whose joined path already is a folder, with a previous path kept, starts one
  // level up, in what StripLastDirectory leaves (or nothing when that fails).
  if (directory && IsDirectory(current) && *kept) {
    if (!zovra::sys::StripLastDirectory(current, parent)) parent[0] = 0;
    CopyCut(current, sizeof(current), parent);
  }
  // Walks up until the probe finds a folder. When stripping no longer changes the path, it is
  // cleared, which ends the loop instead of repeating forever.
  while (current[0] && !IsDirectory(current)) {
    if (!zovra::sys::StripLastDirectory(current, parent)) parent[0] = 0;
    if (!strcmp(parent, current)) parent[0] = 0;
    CopyCut(current, sizeof(current), parent);
  }
  // With no folder found, browsing starts from the program's folder.
  if (!current[0]) ProgramFolder(current);
  CopyCut(fd->currentDirectory, sizeof(fd->currentDirectory), current);
  // The dialog runs over the box's root window.
  Window::master.Set(dialog, Window::rootWindow.Get(self));

  HeldInstance held(self);
  // The extra reference and HeldInstance span the modal run and are dropped at the end, so the
  // dialog stays referenced while RunDialog uses it.
  eInstance_IncRef(dialog);
  // While browsing is set, List_NotifyChanged also runs the browse hooks, and
  // DirectoriesBox_OnActivate skips its flush when the dialog takes activation.
  if (dirsBox) D(dirsBox)->browsing = true;
  const int64 result = RunDialog(dialog);
  if (result) {
    // Inside a data box the result goes to its current editor, which may not be self. The
    // Destroyed check skips an editor that ended during the run.
    Instance * target = dataBox ? DataBox::Of(dataBox)->editor : self;
    if (Is(target, PathBox::_class) && !Destroyed(target)) {
      Window::modifiedDocument.Set(target, true);
      PathBox::path.Set(target, fd->filePath);
      // The flag is set again after the path change, so it is still set when the save below checks
      // it.
      Window::modifiedDocument.Set(target, true);
      TellMaster(target);
      // A data box saves the cell. A standalone box selects its text instead.
      if (dataBox)
        DataBox_SaveData(dataBox);
      else
        PathBox_SelectAll(target);
      Instance * targetMaster = Window::Of(target)->master;
      Instance * list = Is(targetMaster, DataBox::_class) ? Window::Of(targetMaster)->parent : nullptr;
      // A cell editor inside a list also ends the list's editing.
      if (Is(list, ListBox::_class)) ListBox::StopEditing(list, true);
    }
  } else {
    // On cancel the dialog gets back its previous file path, so the next browse starts as this one
    // did.
    FileDialog::filePath.Set(dialog, kept);
  }
  if (dirsBox) D(dirsBox)->browsing = false;
  eInstance_DecRef(dialog);
}

bool PathBox::Construct(Instance * self) {
  auto * d = Of(self);
  Window::borderStyle.Set(self, BorderStyle::deep);
  Window::clientSize.Set(self, Size{64, 18});
  // Each image carries its own reference from Icon, and Destruct releases all four.
  d->fileImage = Icon("<:zovra>mimeTypes/file.png");
  d->brokenFileImage = Icon("<:zovra>mimeTypes/brokenFile.png");
  d->folderImage = Icon("<:zovra>places/folder.png");
  d->brokenFolderImage = Icon("<:zovra>places/brokenFolder.png");

  // The picture starts hidden; SetTypeExpected shows it once the expected type leaves none.
  if (Picture::_class && (d->iconPicture = Child(self, Picture::New()))) {
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {1}};
    anchor.vert = {AnchorValueType::none, {0}};
    Window::anchor.Set(d->iconPicture, anchor);
    Window::size.Set(d->iconPicture, Size{16, 16});
    Picture::image.Set(d->iconPicture, d->brokenFolderImage);
    Window::visible.Set(d->iconPicture, false);
    Window::opacity.Set(d->iconPicture, 0);
    Window::alphaBlend.Set(d->iconPicture, true);
  }
  // The edit box is anchored left, top and right at 1. SetTypeExpected and SetEditRight later move
  // its left and right edges.
  if (EditBox::_class && (d->editBox = Child(self, EditBox::New()))) {
    Window::position.Set(d->editBox, Point{1, 1});
    Window::anchor.Set(d->editBox, Sides(1, 1, 1, -1));
    Window::borderStyle.Set(d->editBox, BorderStyle::none);
    EditBox::NotifyUpdate.SetOn(d->editBox, Edit_NotifyUpdate);
    EditBox::NotifyModified.SetOn(d->editBox, Edit_NotifyModified);
  }
  // The browse button is 26 wide, anchored to the top, right and bottom, and shows only once a
  // dialog is set. F2 is its hot key.
  if (Button::_class && (d->browseButton = Child(self, Button::New()))) {
    Window::size.Set(d->browseButton, Size{26, 0});
    Window::anchor.Set(d->browseButton, Sides(-1, 0, 0, 0));
    Window::caption.Set(d->browseButton, "...");
    Window::hotKey.Set(d->browseButton, KeyCode::f2);
    Window::visible.Set(d->browseButton, false);
    Window::inactive.Set(d->browseButton, true);
    Button::NotifyClicked.SetOn(d->browseButton, Browse_NotifyClicked);
  }
  // Construction fails when any of the three children could not be made.
  return d->iconPicture && d->editBox && d->browseButton;
}

void PathBox::Destruct(Instance * self) {
  auto * d = Of(self);
  // Releases the dialog, the three children and the four images the box holds.
  ReleaseHeld(d->browseDialog);
  ReleaseHeld(d->iconPicture);
  ReleaseHeld(d->editBox);
  ReleaseHeld(d->browseButton);
  ReleaseHeld(d->fileImage);
  ReleaseHeld(d->brokenFileImage);
  ReleaseHeld(d->folderImage);
  ReleaseHeld(d->brokenFolderImage);
}

void PathBox::Describe(ClassBuilder<PathBox> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/pathBox.png");
  c.Member("typeExpected", "zovra::gui::controls::PathTypeExpected", &Data::typeExpected, privateAccess);
  c.Member("browseDialog", "zovra::gui::dialogs::FileDialog", &Data::browseDialog, privateAccess);
  c.Member("pathBuffer", "char[797]", &Data::pathBuffer, privateAccess);
  c.Member("fileImage", "zovra::gfx::BitmapResource", &Data::fileImage, privateAccess);
  c.Member("brokenFileImage", "zovra::gfx::BitmapResource", &Data::brokenFileImage, privateAccess);
  c.Member("folderImage", "zovra::gfx::BitmapResource", &Data::folderImage, privateAccess);
  c.Member("brokenFolderImage", "zovra::gfx::BitmapResource", &Data::brokenFolderImage, privateAccess);
  c.Member("iconPicture", "zovra::gui::controls::Picture", &Data::iconPicture, privateAccess);
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox, privateAccess);
  c.Member("browseButton", "zovra::gui::controls::Button", &Data::browseButton, privateAccess);
  c.Virtual(NotifyModified);
  c.Override(Window::OnRedraw, PathBox_OnRedraw);
  c.Override(Window::OnKeyHit, PathBox_OnKeyHit);
  // editBox, slashPath and systemPath are read-only; typeExpected is write-only.
  c.Property<nullptr, GetEditBox>(editBox);
  c.Property<SetTypeExpected, nullptr>(typeExpected);
  c.Property<SetBrowseDialog, GetBrowseDialog>(browseDialog);
  c.Property<SetPath, GetPath>(path);
  c.Property<nullptr, GetSlashPath>(slashPath);
  c.Property<nullptr, GetSystemPath>(systemPath);
  c.Property<SetSelectionColor, GetSelectionColor>(selectionColor);
  c.Property<SetSelectionText, GetSelectionText>(selectionText);
  c.Method("void SelectAll(void)", PathBox_SelectAll);
  c.Method("void Deselect(void)", PathBox_Deselect);
  c.Method("void Home(void)", PathBox_Home);
  c.Method("void End(void)", PathBox_End);
  c.Watch(Window::background, WatchBackground);
  c.Watch(Window::foreground, WatchForeground);
  c.Watch(Window::opacity, WatchOpacity);
}

void FilePath::Describe(ClassBuilder<FilePath> & c) {
  // FilePath gets a comparer, an editor and a saver.
  c.OnCompare(FilePath_OnCompare);
  c.OnEdit(FilePath_OnEdit);
  c.OnSaveEdit(FilePath_OnSaveEdit);
}

void DirPath::Describe(ClassBuilder<DirPath> & c) {
  // DirPath has its own editor but shares the saver, and registers no comparer of its own.
  c.OnEdit(DirPath_OnEdit);
  c.OnSaveEdit(FilePath_OnSaveEdit);
}

/* ---- DirectoriesBox ---- */

namespace {

Instance * LastRow(Instance * list) { return list ? ListBox::lastRow.Get(list) : nullptr; }

const char * RowText(Instance * self, Instance * row) {
  // The row's dirField text, or "" for a null row or null data.
  const char * text = row ? (const char *)DataRow::GetData(row, D(self)->dirField) : nullptr;
  return text ? text : "";
}

void MarkModified(Instance * self) {
  // Marks the list rather than the box; DirectoriesBox_OnActivate moves the flag to the box on
  // deactivation.
  if (D(self)->list) Window::modifiedDocument.Set(D(self)->list, true);
}

bool List_NotifyChanged(Instance * self, Instance * list, Instance * row) {
  if (!Is(self, DirectoriesBox::_class) || !row) return true;
  auto * d = D(self);
  const char * text = RowText(self, row);
  // A row emptied by editing is deleted unless it is the last row, which stays as the one empty
  // row to type into.
  if (!*text) {
    if (row != LastRow(list)) {
      ListBox::DeleteRow(list, row);
      MarkModified(self);
    }
    return true;
  }
  char * copy = zovra::sys::CopyString(text);
  if (!copy) return true;
  // The copy goes to OnChangedDir, which may replace it; a false result leaves the row as it is.
  // While browsing, the prepare and browsed hooks also see it. A hook that nulls the copy leaves
  // the row empty.
  if (DirectoriesBox::OnChangedDir(self, &copy)) {
    if (d->browsing) {
      DirectoriesBox::OnPrepareBrowseDir(self, &copy);
      DirectoriesBox::OnBrowsedDir(self, &copy);
    }
    DataRow::SetData(row, d->dirField, copy ? copy : "");
    MarkModified(self);
    // When the current last row has just gained text, a fresh empty row is added and made current,
    // so the list keeps exactly one empty row at its end.
    if (ListBox::currentRow.Get(list) == row && row == LastRow(list) && *RowText(self, row)) {
      Instance * added = ListBox::AddRow(list);
      if (added) {
        DataRow::SetData(added, d->dirField, "");
        ListBox::SetCurrentRow(list, added, true);
      }
    }
  }
  eSystem_Delete(copy);
  return true;
}

/* The empty row stays the last one: a row dropped below it goes just before it. */
void KeepEmptyRowLast(Instance * self) {
  Instance * list = D(self)->list;
  Instance * last = LastRow(list);
  // Nothing to do when the last row is already the empty one.
  if (!last || !*RowText(self, last)) return;
  // Only the first empty row found is moved.
  for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::GetNextRow(row))
    if (!*RowText(self, row)) {
      DataRow::Move(row, last);
      return;
    }
}

bool List_NotifyEditDone(Instance *, Instance *, Instance *) { return true; }

/* A repeat button clicks on its hot key's hit: one click for the press, one per repeat. */
bool PressHotKey(Instance * button) {
  if (!button) return false;
  // Sends the hot-key code to the button's own OnKeyHit. Returning true whenever the button exists
  // makes ListKey return false for that key.
  Window::OnKeyHit(button, KeyCode::hotKey, 0);
  return true;
}

/* Ctrl+Up and Ctrl+Down press their buttons and stop there; Del removes. */
bool ListKey(Instance * self, uint32 key, bool hit) {
  // The low 16 bits hold the key code. Bit 17 is the one the code reads as Ctrl, the same bit
  // DirectoriesBox::Construct puts in the up and down hot keys.
  const uint32 code = key & 0xFFFF;
  const bool ctrl = key & (1u << 17);
  // Ctrl+Up and Ctrl+Down act on both key down and key hit, matching one click for the press and
  // one per repeat. Without the button, the key passes on.
  if (ctrl && code == KeyCode::up) return !PressHotKey(D(self)->up);
  if (ctrl && code == KeyCode::down) return !PressHotKey(D(self)->down);
  // Del acts only on a hit, ends editing first, never deletes the empty last row, and returns
  // false even when nothing was deleted.
  if (hit && !ctrl && code == KeyCode::del) {
    ListBox::StopEditing(D(self)->list, true);
    Instance * row = ListBox::currentRow.Get(D(self)->list);
    if (row && row != LastRow(D(self)->list)) ListBox::DeleteRow(D(self)->list, row);
    return false;
  }
  return true;
}

bool List_NotifyKeyHit(Instance * self, Instance *, Instance *, uint32 key, unichar) {
  return Is(self, DirectoriesBox::_class) ? ListKey(self, key, true) : true;
}
bool List_NotifyKeyDown(Instance * self, Instance *, Instance *, uint32 key, unichar) {
  return Is(self, DirectoriesBox::_class) ? ListKey(self, key, false) : true;
}

bool List_NotifyMove(Instance * self, Instance * list, Instance * row, uint32) {
  if (!Is(self, DirectoriesBox::_class) || !row) return true;
  Instance * last = LastRow(list);
  // Returning false refuses to move the empty last row.
  if (row == last && !*RowText(self, row)) return false;
  KeepEmptyRowLast(self);
  return true;
}

/* A second click on the current row edits it. */
bool List_NotifyReclick(Instance * self, Instance *, Instance * row, uint32) {
  // DataRow::Edit opens the dirField editor, which is the DirPath editor built by MakeEditor.
  if (Is(self, DirectoriesBox::_class) && row) DataRow::Edit(row, D(self)->dirField);
  return true;
}

bool List_OnRightButtonDown(Instance * list, int x, int y, uint32 mods) {
  Instance * self = Window::Of(list)->parent;
  if (!Is(self, DirectoriesBox::_class)) return true;
  const Point at = Window::position.Get(list);
  const Point start = Window::clientStart.Get(self);
  // Converts list-client coordinates into the box's: list position plus box client start. Example:
  // a click at 5,5 in a list placed at 0,22, with client start 0,0, arrives as 5,27.
  return Window::OnRightButtonDown(self, x + at.x + start.x, y + at.y + start.y, mods);
}

bool Add_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  if (Is(self, DirectoriesBox::_class)) DirectoriesBox_Add(self);
  return true;
}
bool Remove_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  if (Is(self, DirectoriesBox::_class)) DirectoriesBox_Remove(self);
  return true;
}
bool Up_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  if (Is(self, DirectoriesBox::_class)) DirectoriesBox_MoveUp(self);
  return true;
}
bool Down_NotifyClicked(Instance * self, Instance *, int, int, uint32) {
  if (Is(self, DirectoriesBox::_class)) DirectoriesBox_MoveDown(self);
  return true;
}

Instance * BoxButton(Instance * self, Instance * button, int x, int right, uint32 hotKey, const char * bitmap,
                     bool (*clicked)(Instance *, Instance *, int, int, uint32)) {
  // A null button fails here, and Construct then returns false.
  if (!Child(self, button)) return nullptr;
  Button::bevelOver.Set(button, true);
  Window::inactive.Set(button, true);
  Window::size.Set(button, Size{22, 22});
  Window::position.Set(button, Point{x, 0});
  Anchor anchor{};
  anchor.top = {AnchorValueType::offset, {0}};
  // Anchored to top and right, so the buttons stay at the box's right edge. The right offsets used
  // are 77, 54, 31 and 8: 22 pixels of button plus a 1-pixel gap each.
  anchor.right = {AnchorValueType::offset, {right}};
  Window::anchor.Set(button, anchor);
  Window::hotKey.Set(button, hotKey);
  if (Instance * icon = Icon(bitmap)) {
    Button::bitmap.Set(button, icon);
    // The reference Icon took is dropped once the button has been given the bitmap.
    eInstance_DecRef(icon);
  }
  Button::NotifyClicked.SetOn(button, clicked);
  return button;
}

void SetStrings(Instance * self, Instance * array) {
  auto * d = D(self);
  Instance * list = d->list;
  if (!list) return;
  // Loading replaces every row, including the empty last row, which is added back below.
  ListBox::Clear(list);
  if (array) {
    const int count = zovra::com::Array_GetCount(array);
    auto ** items = reinterpret_cast<char **>(zovra::com::Array::Of(array)->array);
    char buffer[MAX_LOCATION];
    for (int i = 0; i < count; i++) {
      /* An empty string would be a second empty row, which the last one's rules mistake for it;
         the box's strings never hold one anyway. */
      const char * text = items[i] ? items[i] : "";
      /* A path too long for the system's form is kept as given. */
      const char * form = TooLong(text) ? text : zovra::sys::GetSystemPathBuffer(buffer, text);
      // Empty strings are skipped, so the only empty row is the one appended after the loop.
      if (!*form) continue;
      Instance * row = ListBox::AddRow(list);
      // Stops adding strings at the first failed row; the empty last row is still attempted after
      // the loop.
      if (!row) break;
      DataRow::SetData(row, d->dirField, form);
    }
  }
  if (Instance * row = ListBox::AddRow(list)) DataRow::SetData(row, d->dirField, "");
  ListBox::SetCurrentRow(list, ListBox::firstRow.Get(list), false);
  // Cleared so that loading the strings does not count as a user change.
  Window::modifiedDocument.Set(list, false);
}

Instance * GetStrings(Instance * self) {
  auto * d = D(self);
  // A new Array<String> on each call. It is null when that class is not found, and empty when
  // there is no list.
  Class * arrayClass =
      zovra::com::eSystem_FindClass(DirectoriesBox::_class->module, "zovra::com::Array<String>");
  Instance * array = arrayClass ? zovra::com::eInstance_New(arrayClass) : nullptr;
  if (!array || !d->list) return array;
  for (Instance * row = ListBox::firstRow.Get(d->list); row; row = DataRow::GetNextRow(row)) {
    const char * text = RowText(self, row);
    // Only rows with text are added, so the empty last row never appears. Each entry is a
    // Unix-form copy.
    if (*text) zovra::com::Array_Add(array, zovra::com::Element_FromPointer(zovra::sys::CopyUnixPath(text)));
  }
  return array;
}

void SetDirsDialog(Instance * self, Instance * dialog) {
  SetDialogRef(D(self)->browseDialog, dialog);
  // Unlike SetBrowseDialog, this switches any open-type dialog to select-directory whatever was
  // set.
  ToSelectDir(dialog);
}
Instance * GetDirsDialog(Instance * self) { return D(self)->browseDialog; }

void SetBaseBrowsePath(Instance * self, const char * value) {
  // The copy is made before the old string is freed, so passing back the pointer GetBaseBrowsePath
  // returned still works.
  char * copy = value ? zovra::sys::CopyString(value) : nullptr;
  eSystem_Delete(D(self)->baseBrowsePath);
  D(self)->baseBrowsePath = copy;
}
const char * GetBaseBrowsePath(Instance * self) { return D(self)->baseBrowsePath; }

void WatchDirsForeground(Instance * self) {
  if (D(self)->list) Window::foreground.Set(D(self)->list, Window::foreground.Get(self));
}
void WatchDirsBackground(Instance * self) {
  if (D(self)->list) Window::background.Set(D(self)->list, Window::background.Get(self));
}
void WatchDirsOpacity(Instance * self) {
  if (D(self)->list) Window::opacity.Set(D(self)->list, Window::opacity.Get(self));
}

bool DirectoriesBox_OnActivate(Instance * self, bool active, Instance *, bool *, bool) {
  auto * d = D(self);
  // Acts only on losing activation, and never while the browse dialog holds it.
  if (active || d->browsing || !d->list) return true;
  ListBox::StopEditing(d->list, true);
  // A modified list notifies the master once, and the flag moves from the list to the box.
  if (Window::modifiedDocument.Get(d->list)) {
    NotifyMaster(DirectoriesBox::NotifyModified, self);
    Window::modifiedDocument.Set(d->list, false);
    Window::modifiedDocument.Set(self, true);
  }
  return true;
}

}  // namespace

void DirectoriesBox_Add(Instance * self) {
  auto * d = D(self);
  if (!d->list) return;
  ListBox::StopEditing(d->list, true);
  // Ends any edit, then opens the empty last row for typing.
  if (Instance * last = LastRow(d->list)) DataRow::Edit(last, d->dirField);
  MarkModified(self);
}

void DirectoriesBox_Remove(Instance * self) {
  auto * d = D(self);
  if (!d->list) return;
  ListBox::StopEditing(d->list, true);
  Instance * row = ListBox::currentRow.Get(d->list);
  // The empty last row is never removed.
  if (row && row != LastRow(d->list)) ListBox::DeleteRow(d->list, row);
  MarkModified(self);
}

void DirectoriesBox_MoveUp(Instance * self) {
  Instance * list = D(self)->list;
  Instance * row = list ? ListBox::currentRow.Get(list) : nullptr;
  // The empty last row and the first row cannot move up.
  if (!row || row == LastRow(list)) return;
  Instance * previous = DataRow::GetPrevRow(row);
  if (!previous) return;
  // The reference row is the one before previous, which is null when previous is the first row.
  DataRow::Move(row, DataRow::GetPrevRow(previous));
  MarkModified(self);
}

void DirectoriesBox_MoveDown(Instance * self) {
  Instance * list = D(self)->list;
  Instance * row = list ? ListBox::currentRow.Get(list) : nullptr;
  Instance * next = row ? DataRow::GetNextRow(row) : nullptr;
  // A row just above the empty last row stays put, so the empty row remains last.
  if (!next || next == LastRow(list)) return;
  DataRow::Move(row, next);
  MarkModified(self);
}

bool DirectoriesBox::Construct(Instance * self) {
  auto * d = Of(self);
  Window::opacity.Set(self, 0);
  // Shares the module's select-directory dialog. A box built before CreatePathBoxModuleInstances
  // runs gets null here.
  SetDialogRef(d->browseDialog, selectDirectoryDialog);

  d->add = BoxButton(self, Button::_class ? Button::New() : nullptr, 265, 77, KeyCode::equal,
                     "<:zovra>actions/listAdd.png", Add_NotifyClicked);
  d->remove = BoxButton(self, Button::_class ? Button::New() : nullptr, 290, 54, KeyCode::del,
                        "<:zovra>actions/listRemove.png", Remove_NotifyClicked);
  // Up and Down are repeat buttons whose hot keys carry bit 17, the bit ListKey reads as Ctrl.
  d->up = BoxButton(self, RepButton::_class ? RepButton::New() : nullptr, 315, 31, KeyCode::up | (1u << 17),
                    "<:zovra>actions/goUp.png", Up_NotifyClicked);
  d->down = BoxButton(self, RepButton::_class ? RepButton::New() : nullptr, 340, 8, KeyCode::down | (1u << 17),
                      "<:zovra>actions/goDown.png", Down_NotifyClicked);

  if (ListBox::_class && (d->list = Child(self, ListBox::New()))) {
    Instance * list = d->list;
    ListBox::moveRows.Set(list, true);
    Window::hasVertScroll.Set(list, true);
    Window::dontHideScroll.Set(list, true);
    Window::borderStyle.Set(list, BorderStyle::deep);
    // The list sits below the 22-pixel button row and is anchored to fill the rest of the box.
    Window::position.Set(list, Point{0, 22});
    Window::size.Set(list, Size{300, 60});
    Window::anchor.Set(list, Sides(0, 22, 0, 0));
    if (DataField::_class && (d->dirField = DataField::New())) {
      eInstance_IncRef(d->dirField);
      // Typing the field as DirPath makes cells edit through DirPath_OnEdit and save through
      // FilePath_OnSaveEdit.
      DataField::dataType.Set(d->dirField, DirPath::_class);
      DataField::editable.Set(d->dirField, true);
      DataField::freeData.Set(d->dirField, true);
      ListBox::AddField(list, d->dirField);
    }
    // Starts with the single empty row, unmodified.
    if (Instance * row = ListBox::AddRow(list)) DataRow::SetData(row, d->dirField, "");
    Window::modifiedDocument.Set(list, false);
    Window::OnRightButtonDown.SetOn(list, List_OnRightButtonDown);
    ListBox::NotifyChanged.SetOn(list, List_NotifyChanged);
    ListBox::NotifyEditDone.SetOn(list, List_NotifyEditDone);
    ListBox::NotifyKeyHit.SetOn(list, List_NotifyKeyHit);
    ListBox::NotifyKeyDown.SetOn(list, List_NotifyKeyDown);
    ListBox::NotifyMove.SetOn(list, List_NotifyMove);
    ListBox::NotifyReclick.SetOn(list, List_NotifyReclick);
  }
  // Fails when any button, the list or the field is missing.
  return d->add && d->remove && d->up && d->down && d->list && d->dirField;
}

void DirectoriesBox::Destruct(Instance * self) {
  auto * d = Of(self);
  ReleaseHeld(d->browseDialog);
  // Pointer cleared after the free.
  eSystem_Delete(d->baseBrowsePath);
  d->baseBrowsePath = nullptr;
  ReleaseHeld(d->add);
  ReleaseHeld(d->remove);
  ReleaseHeld(d->up);
  ReleaseHeld(d->down);
  ReleaseHeld(d->list);
  ReleaseHeld(d->dirField);
}

void DirectoriesBox::Describe(ClassBuilder<DirectoriesBox> & c) {
  c.ClassLevelValue(Window::classIcon, "<:zovra>controls/directoriesBox.png");
  c.Member("browseDialog", "zovra::gui::dialogs::FileDialog", &Data::browseDialog, privateAccess);
  c.Member("baseBrowsePath", "char *", &Data::baseBrowsePath, privateAccess);
  c.Member("browsing", "bool", &Data::browsing);
  c.Member("add", "zovra::gui::controls::Button", &Data::add);
  c.Member("remove", "zovra::gui::controls::Button", &Data::remove);
  c.Member("up", "zovra::sys::RepButton", &Data::up);
  c.Member("down", "zovra::sys::RepButton", &Data::down);
  c.Member("list", "zovra::gui::controls::ListBox", &Data::list);
  c.Member("dirField", "zovra::gui::controls::DataField", &Data::dirField);
  c.Virtual(NotifyModified);
  c.Virtual(NotifyPathBoxModified);
  c.Virtual(OnChangedDir);
  c.Virtual(OnPrepareBrowseDir);
  c.Virtual(OnBrowsedDir);
  c.Override(Window::OnActivate, DirectoriesBox_OnActivate);
  c.Property<SetStrings, GetStrings>(strings);
  c.Property<SetDirsDialog, GetDirsDialog>(browseDialog);
  c.Property<SetBaseBrowsePath, GetBaseBrowsePath>(baseBrowsePath);
  c.Watch(Window::foreground, WatchDirsForeground);
  c.Watch(Window::background, WatchDirsBackground);
  c.Watch(Window::opacity, WatchDirsOpacity);
}

/* ---- The module ---- */

Instance * PathBoxSelectDirectoryDialog() { return selectDirectoryDialog; }

bool RegisterPathBoxModule(Module * module) {
  // Registers the expected-type enum, the two path types and both controls in one call.
  return RegisterRuntimeClasses<PathTypeExpectedClass, FilePath, DirPath, PathBox, DirectoriesBox>(module);
}

void CreatePathBoxModuleInstances() {
  // Runs once: an existing dialog or an unregistered FileDialog class makes it a no-op.
  if (selectDirectoryDialog || !FileDialog::_class) return;
  Instance * dialog = FileDialog::New();
  if (!dialog) return;
  eInstance_IncRef(dialog);
  FileDialog::type.Set(dialog, FileDialogType::selectDir);
  Window::text.Set(dialog, GetTranslatedString(PathBox::_class ? PathBox::_class->module : nullptr,
                                               "Select directory", nullptr));
  selectDirectoryDialog = dialog;
}

// Boxes that took the dialog keep their own references after the module's is released.
void DestroyPathBoxModuleInstances() { ReleaseHeld(selectDirectoryDialog); }

}  // namespace zovra::gui::controls
