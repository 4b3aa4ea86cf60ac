/* The File, BitmapResource and multi-line text editors, and the dialogs they share. */
#include "gui/controls/valueEditors.h"

#include <cstring>

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/control.h"
#include "gui/core/dialogRunner.h"
#include "gui/core/keyCodes.h"
#include "gui/dialogs/fileDialog.h"
#include "object/registry/heldReference.h"
#include "object/types/dataTypes.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/fileValues.h"
#include "system/translations.h"

namespace zovra::gui::controls {

using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileDialogType;
using zovra::gui::dialogs::FileFilter;
using zovra::gui::dialogs::FileForceExtension;
using zovra::gui::dialogs::FileType;
using zovra::sys::File;

namespace {

// Size in bytes of each chunk File_Export reads and writes.
constexpr int copyStep = 4096;
// The value RunDialog gives for a dialog ended with OK; ChosenPath treats any other result as
// cancel.
constexpr int64 dialogOk = 3;

// Created on demand by the Create*ModuleInstances functions, each holding one reference that the
// matching Destroy* call releases.
Instance * fileDialog;  /* "Select File", one reference */
Instance * imageDialog; /* "Select Image", one reference */

// Set by HookFileEditor and HookBitmapResourceEditor from the hooked class's module; the dialog
// captions and image lists are translated through them, so the hooks must run before the dialogs
// are created.
Module * fileModule;  /* where File's texts are looked up */
Module * imageModule; /* where BitmapResource's texts are looked up */

// The untranslated filter and type; only their names are translated, and the extensions are reused
// unchanged.
const FileFilter imageFilters[] = {
    {"Image Files (*.jpg, *.jpeg, *.bmp, *.pcx, *.png, *.gif)", "jpg, jpeg, bmp, pcx, png, gif"}};
const FileType imageTypes[] = {{"Image", "jpg", FileForceExtension::never}};
/* The translated copies the dialog points at while it lives. */
FileFilter shownImageFilters[1];
FileType shownImageTypes[1];

// Null-safe; false when no data box class is registered.
bool IsDataBox(Instance * window) {
  return window && DataBox::_class && eClass_IsDerived(window->_class, DataBox::_class);
}

Instance * RootOf(Instance * window) { return window ? Window::rootWindow.Get(window) : nullptr; }

/* Runs `dialog` over `master`; the path it answers, or null when it was not ended with OK. */
const char * ChosenPath(Instance * dialog, Instance * master) {
  // The dialog's master is set each time, so the same dialog runs over whichever root window asked
  // for it; the returned path is the dialog's own string.
  if (!dialog) return nullptr;
  Window::master.Set(dialog, master);
  if (RunDialog(dialog) != dialogOk) return nullptr;
  return FileDialog::filePath.Get(dialog);
}

// Pins the top and bottom at 0 and the left and right at the given offsets; InnerEditor uses it to
// leave editorSideRoom free on the right for the buttons.
Anchor Filling(int left, int right) {
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {left}};
  anchor.top = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {right}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  return anchor;
}

using ClickBody = decltype(Button::NotifyClicked)::Body;

bool File_ImportClicked(Instance * dataBox, Instance *, int, int, uint32);
bool File_ExportClicked(Instance * dataBox, Instance *, int, int, uint32);
bool Image_Clicked(Instance * dataBox, Instance * button, int, int, uint32);

/* The box's button with the handler `clicked`, left by an earlier editor of the box (a refresh
   makes the editor anew, and the button may be the one whose click asked for it). */
Instance * SideButtonOf(Instance * dataBox, ClickBody clicked) {
  // Only live buttons count: one already destroyed but still listed among the children is skipped,
  // so a new button is made instead of reusing it.
  if (!dataBox || !Button::_class) return nullptr;
  for (auto * c = static_cast<Instance *>(Window::Of(dataBox)->children.first); c; c = Window::Of(c)->next)
    if (eClass_IsDerived(c->_class, Button::_class) && !Destroyed(c) && Button::NotifyClicked.BodyOn(c) == clicked)
      return c;
  return nullptr;
}

/* A button beside an editor: inactive (it never takes the focus), F2, 24 x h at (x, y); the one
   the box has already is placed again rather than doubled. */
void SideButton(Instance * dataBox, const char * text, int x, int y, int h, ClickBody clicked) {
  // A button the box already has is only moved and resized; its caption and handler stay as they
  // are.
  if (Instance * kept = SideButtonOf(dataBox, clicked)) {
    Window::position.Set(kept, Point{x, y});
    Window::size.Set(kept, Size{editorSideRoom, h});
    return;
  }
  Instance * button = Button::New();
  if (!button) return;
  Window::parent.Set(button, dataBox);
  // The data box is both parent and master, the window the click handlers receive as `dataBox`.
  Window::master.Set(button, dataBox);
  Window::inactive.Set(button, true);
  Window::hotKey.Set(button, KeyCode::f2);
  Window::caption.Set(button, text);
  Window::position.Set(button, Point{x, y});
  Window::size.Set(button, Size{editorSideRoom, h});
  Button::NotifyClicked.SetOn(button, clicked);
  Window::Create(button);
}

/* The root type's editor, moved in by 24 pixels on each side. */
Instance * InnerEditor(Class * _class, void * value, Instance * dataBox, Instance * obsolete, int x, int y, int w,
                       int h, void * userData) {
  // Example: x 0 and w 200 give the default editor x 24 and width 152; the anchor then keeps it
  // editorSideRoom in from the right edge.
  Instance * editor = Default_OnEdit(_class, value, dataBox, obsolete, x + editorSideRoom, y, w - 2 * editorSideRoom,
                                     h, userData);
  if (editor) Window::anchor.Set(editor, Filling(x + editorSideRoom, editorSideRoom));
  return editor;
}

bool File_ImportClicked(Instance * dataBox, Instance *, int, int, uint32) { return File_Import(dataBox); }
bool File_ExportClicked(Instance * dataBox, Instance *, int, int, uint32) { return File_Export(dataBox); }

bool Image_Clicked(Instance * dataBox, Instance * button, int, int, uint32) {
  // Every path returns true; with no image class, a cancelled dialog or a failed New, the box's
  // data is left unchanged.
  if (!IsDataBox(dataBox) || !zovra::gfx::BitmapResource::_class) return true;
  const char * path = ChosenPath(imageDialog, RootOf(button));
  if (!path) return true;
  Instance * resource = zovra::gfx::BitmapResource::New();
  if (!resource) return true;
  zovra::gfx::BitmapResource::fileName.Set(resource, path);
  // The new resource is set without the third flag, and the refresh makes the editor again;
  // SideButtonOf then reuses this button instead of adding another.
  DataBox::SetData(dataBox, resource, false);
  DataBox_Refresh(dataBox);
  return true;
}

/* ---- Multi-line texts ---- */

using ActivateBody = bool (*)(Instance *, bool, Instance *, bool *, bool);
// Captured from the first non-fixed editor before its OnActivate is replaced, so that
// MultiLine_OnActivate can chain to it.
ActivateBody editBoxActivate; /* the edit box's own OnActivate */

void MultiLine_NotifyUpdate(Instance * master, Instance * editBox) {
  // Marks the data box modified and the editor changed; MultiLineString_OnSaveEdit saves only when
  // that editor flag is set.
  if (IsDataBox(master)) DataBox_Modified(master);
  if (editBox) Window::modifiedDocument.Set(editBox, true);
}

bool MultiLine_OnActivate(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  Instance * parent = Window::Of(self)->parent;
  // Unlike the single-line editor, read-only state is not checked: any focused multi-line editor
  // becomes fully opaque.
  if (active)
    Window::opacity.Set(self, 1.0f);
  else if (parent)
    Window::opacity.Set(self, Window::opacity.Get(parent));
  return editBoxActivate ? editBoxActivate(self, active, previous, goOn, direct) : true;
}

/* The value into the editor. A box that does not scroll down refuses, once on the screen, the lines
   past its last row; the fixed editor still takes every line of the value, those it cannot show
   kept below its last row, so that saving gives them back untouched. */
void ShowText(Instance * editor, const char * text, bool fixed) {
  const bool scrolls = EditBox::textVertScroll.Get(editor);
  // Vertical scrolling is turned on only while the text is loaded and then restored, so a fixed
  // editor keeps every line of the value.
  if (fixed) EditBox::textVertScroll.Set(editor, true);
  EditBox::contents.Set(editor, text ? text : "");
  if (fixed) EditBox::textVertScroll.Set(editor, scrolls);
}

Instance * MultiLineEditor(const char * text, Instance * dataBox, Instance * obsolete, bool fixed) {
  if (!EditBox::_class) return nullptr;
  Instance * editor = EditBox::New();
  if (!editor) return nullptr;
  Window::parent.Set(editor, dataBox);
  Window::master.Set(editor, obsolete);
  Window::visible.Set(editor, false);
  Window::borderStyle.Set(editor, BorderStyle::none);
  Window::modifyVirtualArea.Set(editor, false);
  // A fixed editor scrolls its text sideways with no scroll bars and keeps the edit box's own
  // activation; a free editor gets both scroll bars, auto-size from the data box and the opacity
  // hook.
  if (fixed) {
    EditBox::textHorzScroll.Set(editor, true);
  } else {
    Window::hasHorzScroll.Set(editor, true);
    Window::hasVertScroll.Set(editor, true);
    EditBox::autoSize.Set(editor, IsDataBox(dataBox) && DataBox::Of(dataBox)->autoSize);
    if (!editBoxActivate) editBoxActivate = Window::OnActivate.BodyOn(editor);
    Window::OnActivate.SetOn(editor, MultiLine_OnActivate);
  }
  EditBox::multiLine.Set(editor, true);
  Window::anchor.Set(editor, Filling(0, 0));
  EditBox::NotifyUpdate.SetOn(editor, MultiLine_NotifyUpdate);
  ShowText(editor, text, fixed);
  Window::visible.Set(editor, true);
  Window::Create(editor);
  /* Made for a box not being edited: the text shows from its start, as a fresh view. */
  if (dataBox && !Window::State(dataBox, StateFlags::active)) ShowText(editor, text, fixed);
  // Loading the text sets the editor's modified flag through NotifyUpdate; clearing it here means
  // saving does nothing until the user actually edits.
  Window::modifiedDocument.Set(editor, false);
  return editor;
}

/* The translated copies of the image dialog's filter and type. */
void TranslateImageLists() {
  // Only the names are translated, through imageModule; the extensions are copied as they are.
  shownImageFilters[0] = {GetTranslatedString(imageModule, imageFilters[0].name, nullptr), imageFilters[0].extensions};
  shownImageTypes[0] = {GetTranslatedString(imageModule, imageTypes[0].name, nullptr), imageTypes[0].typeExtension,
                        imageTypes[0].forceExtension};
}

}  // namespace

// Both are null until the matching Create*ModuleInstances call has made the dialog.
Instance * FileEditorDialog() { return fileDialog; }
Instance * ImageEditorDialog() { return imageDialog; }

/* ---- File ---- */

Instance * File_OnEdit(Class * _class, Instance * file, Instance * dataBox, Instance * obsolete, int x, int y, int w,
                       int h, void * userData) {
  Instance * editor = InnerEditor(_class, file, dataBox, obsolete, x, y, w, h, userData);
  if (!editor || !Button::_class) return editor;
  // Buttons go at the right end, but never left of x + editorSideRoom. Example: x 0, w 200 and a
  // side room of 24 put Import at 176 and Export at 152; with w 40, both clamp to 24.
  const int importX = x + w - editorSideRoom > x + editorSideRoom ? x + w - editorSideRoom : x + editorSideRoom;
  const int exportX =
      x + w - 2 * editorSideRoom > x + editorSideRoom ? x + w - 2 * editorSideRoom : x + editorSideRoom;
  Module * module = _class ? _class->module : nullptr;
  // The captions are translated through the File class's module.
  SideButton(dataBox, GetTranslatedString(module, "Imp", "Import\004Imp"), importX, y, h, File_ImportClicked);
  SideButton(dataBox, GetTranslatedString(module, "Exp", "Export\004Exp"), exportX, y, h, File_ExportClicked);
  return editor;
}

bool File_Import(Instance * dataBox) {
  if (!IsDataBox(dataBox) || !fileDialog) return true;
  // The path is cleared and open mode is chosen before every run, so an earlier choice or save
  // mode does not carry over.
  FileDialog::filePath.Set(fileDialog, "");
  FileDialog::type.Set(fileDialog, FileDialogType::open);
  const char * path = ChosenPath(fileDialog, RootOf(dataBox));
  if (!path) return true;
  Instance * read = nullptr;
  // The path is parsed the way typed File text would be; a failed parse or a null file leaves the
  // box unchanged.
  if (!zovra::sys::File_OnGetDataFromString(File::_class, &read, path) || !read) return true;
  DataBox::SetData(dataBox, read, false);
  DataBox_Refresh(dataBox);
  return true;
}

// Every path returns true; a cancelled dialog or a file that cannot be opened for writing does
// nothing.
bool File_Export(Instance * dataBox) {
  if (!IsDataBox(dataBox) || !fileDialog) return true;
  FileDialog::type.Set(fileDialog, FileDialogType::save);
  FileDialog::filePath.Set(fileDialog, "");
  const char * path = ChosenPath(fileDialog, RootOf(dataBox));
  if (!path) return true;
  void * slot = DataBox::Of(dataBox)->data;
  // The box's data holds a pointer to the File; with none stored, the target is still opened for
  // writing, but nothing is copied into it.
  Instance * source = slot ? *(Instance **)slot : nullptr;
  Instance * target = zovra::sys::FileOpen(path, zovra::sys::FileOpenMode::write);
  if (!target) return true;
  // The target is held by one extra reference during the copy and released when the copy ends.
  eInstance_IncRef(target);
  if (source) {
    // The copy starts from the beginning of the source whatever its current position, and runs
    // until end of file or a read that returns nothing.
    File::Seek(source, 0, zovra::sys::FileSeekMode::start);
    byte chunk[copyStep];
    while (!File::Eof(source)) {
      const int count = File::Read(source, chunk, 1, copyStep);
      if (count <= 0) break;
      File::Write(target, chunk, 1, (uint)count);
    }
  }
  eInstance_DecRef(target);
  return true;
}

/* ---- BitmapResource ---- */

Instance * BitmapResource_OnEdit(Class * _class, Instance * resource, Instance * dataBox, Instance * obsolete, int x,
                                 int y, int w, int h, void * userData) {
  // Same layout as File_OnEdit, with one "..." button that picks an image.
  Instance * editor = InnerEditor(_class, resource, dataBox, obsolete, x, y, w, h, userData);
  if (!editor || !Button::_class) return editor;
  const int buttonX = x + w - editorSideRoom > x + editorSideRoom ? x + w - editorSideRoom : x + editorSideRoom;
  SideButton(dataBox, "...", buttonX, y, h, Image_Clicked);
  return editor;
}

/* ---- Multi-line texts ---- */

Instance * MultiLineString_OnEdit(Class *, const char * text, Instance * dataBox, Instance * obsolete, int, int, int,
                                  int, void *) {
  return MultiLineEditor(text, dataBox, obsolete, false);
}

Instance * FixedMultiLineString_OnEdit(Class *, const char * text, Instance * dataBox, Instance * obsolete, int, int,
                                       int, int, void *) {
  return MultiLineEditor(text, dataBox, obsolete, true);
}

bool MultiLineString_OnSaveEdit(Class *, char ** value, Instance * editor, void *) {
  if (!value || !editor || !EditBox::_class || !eClass_IsDerived(editor->_class, EditBox::_class)) return false;
  if (!Window::State(editor, StateFlags::modifiedDocument)) return false;
  // Buffer size is one byte for the NUL plus each line's length and one byte for a newline.
  // Example: lines "ab" and "c" give 1+3+2=6, and 5 of those bytes hold "ab\nc" and its NUL.
  size_t size = 1;
  for (EditLine * line = EditBox::firstLine.Get(editor); line; line = line->next)
    size += (size_t)(line->count > 0 ? line->count : 0) + 1;
  char * joined = (char *)eSystem_New(size);
  if (!joined) return false;
  size_t at = 0;
  for (EditLine * line = EditBox::firstLine.Get(editor); line; line = line->next) {
    // Newlines go between lines only, so the joined text has no trailing newline.
    if (line != EditBox::firstLine.Get(editor)) joined[at++] = '\n';
    if (line->count > 0 && line->buffer) {
      memcpy(joined + at, line->buffer, (size_t)line->count);
      at += (size_t)line->count;
    }
  }
  joined[at] = 0;
  // The old string is freed only after the new one has been built, and the field then takes
  // ownership of the new one.
  eSystem_Delete(*value);
  *value = joined;
  return true;
}

/* ---- Hooks ---- */

bool HookFileEditor(Module * module) {
  // Only OnEdit is replaced, so a File's typed text is still saved by the root's
  // Default_OnSaveEdit.
  Class * file = module ? eSystem_FindClass(module, "zovra::sys::File") : nullptr;
  if (!file) return false;
  fileModule = file->module;
  zovra::com::ClassEntries hooks(file, module);
  hooks.OnEdit(File_OnEdit);
  return hooks.Succeeded();
}

bool HookBitmapResourceEditor(Module * module) {
  Class * resource = module ? eSystem_FindClass(module, "zovra::gfx::BitmapResource") : nullptr;
  if (!resource) return false;
  imageModule = resource->module;
  zovra::com::ClassEntries hooks(resource, module);
  hooks.OnEdit(BitmapResource_OnEdit);
  return hooks.Succeeded();
}

bool HookMultiLineEditors(Module * module) {
  // Both string classes must be found; when either one is missing, neither is hooked. Both share
  // the same save, which joins the lines.
  Class * multi = module ? eSystem_FindClass(module, "zda::MultiLineString") : nullptr;
  Class * fixed = module ? eSystem_FindClass(module, "zda::FixedMultiLineString") : nullptr;
  if (!multi || !fixed) return false;
  zovra::com::ClassEntries multiHooks(multi, module);
  multiHooks.OnEdit(MultiLineString_OnEdit);
  multiHooks.OnSaveEdit(MultiLineString_OnSaveEdit);
  zovra::com::ClassEntries fixedHooks(fixed, module);
  fixedHooks.OnEdit(FixedMultiLineString_OnEdit);
  fixedHooks.OnSaveEdit(MultiLineString_OnSaveEdit);
  return multiHooks.Succeeded() && fixedHooks.Succeeded();
}

/* ---- Module instances ---- */

void CreateFileModuleInstances() {
  // Does nothing when the dialog already exists or no file dialog class is registered, so repeated
  // calls make one dialog.
  if (fileDialog || !FileDialog::_class) return;
  Instance * dialog = FileDialog::New();
  if (!dialog) return;
  eInstance_IncRef(dialog);
  Window::caption.Set(dialog, GetTranslatedString(fileModule, "Select File", nullptr));
  fileDialog = dialog;
}

void DestroyFileModuleInstances() { ReleaseHeld(fileDialog); }

void CreateBitmapResourceModuleInstances() {
  if (imageDialog || !FileDialog::_class) return;
  Instance * dialog = FileDialog::New();
  if (!dialog) return;
  eInstance_IncRef(dialog);
  // The image dialog is kept from being created automatically; the file dialog leaves autoCreate
  // as it is.
  Window::autoCreate.Set(dialog, false);
  Window::caption.Set(dialog, GetTranslatedString(imageModule, "Select Image", nullptr));
  // The lists are translated before they are handed over, because the dialog keeps pointers to
  // these arrays for as long as it lives.
  TranslateImageLists();
  FileDialog::filters.Set(dialog, shownImageFilters);
  FileDialog::sizeFilters.Set(dialog, (int)sizeof(shownImageFilters));
  FileDialog::types.Set(dialog, shownImageTypes);
  FileDialog::sizeTypes.Set(dialog, (int)sizeof(shownImageTypes));
  imageDialog = dialog;
}

void DestroyBitmapResourceModuleInstances() { ReleaseHeld(imageDialog); }

}  // namespace zovra::gui::controls
