/* FileDialog's construction, controls, properties and the layout `type` and the file types drive.
 *
 * Paths are never cut: a `filePath` or a `currentDirectory` that does not fit the dialog's buffer
 * is refused and the value kept, since a cut path names another file.
 */
#include "gui/dialogs/fileDialog.h"

#include <cstring>

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/createDirectoryDialog.h"
#include "gui/dialogs/dialogControls.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "system/environment.h"
#include "system/pathForms.h"
#include "system/translations.h"

namespace zovra::gui::dialogs {

namespace {

using controls::Button;
using controls::DataField;
using controls::DataRow;
using controls::DropBox;
using controls::EditBox;
using controls::Label;
using controls::ListBox;
using namespace parts;
using zovra::sys::MAX_LOCATION;

// Every helper below reaches the dialog's fields through this accessor.
FileDialog::Data * D(Instance * self) { return FileDialog::Of(self); }

/* The number of records in a table of `size` bytes: below one record, none. */
int FilterCount(Instance * self) {
  // `sizeFilters` is a byte size, so integer division drops a partial record: 2.5 records' worth
  // of bytes gives 2. A null table gives 0 whatever the size.
  auto * d = D(self);
  return d->filters && d->sizeFilters > 0 ? d->sizeFilters / (int)sizeof(FileFilter) : 0;
}
int TypeCount(Instance * self) {
  auto * d = D(self);
  return d->types && d->sizeTypes > 0 ? d->sizeTypes / (int)sizeof(FileType) : 0;
}

// Builds the same offset anchor as MakeControl: an edge of -1 stays unset, and a null control is
// ignored.
void Place(Instance * control, int left, int top, int right, int bottom) {
  if (!control) return;
  Anchor anchor{};
  auto edge = [](AnchorValue & value, int distance) {
    if (distance >= 0) value = {AnchorValueType::offset, {distance}};
  };
  edge(anchor.left, left);
  edge(anchor.top, top);
  edge(anchor.right, right);
  edge(anchor.bottom, bottom);
  Window::anchor.Set(control, anchor);
}

void Show(Instance * control, bool visible) {
  if (control && Window::visible.Get(control) != visible) Window::visible.Set(control, visible);
}

void SetText(Instance * self, Instance * control, const char * text) {
  if (control) Window::text.Set(control, Tr(self, text));
}

// Rows carry their table index as tag (see FillFilters and LayoutTypes), so this selects the row
// for a filter or type index.
void SelectTagged(Instance * box, int tag) {
  if (box) DropBox::SelectRow(box, DropBox::FindRow(box, tag));
}

/* The layout `type` decides. */
void Layout(Instance * self) {
  // When the type box is shown, `shift` raises every bottom-anchored control by 32 to make room
  // for its row; for example, the OK button's bottom goes from 47 to 79. In selectDir the filter
  // row is hidden, the Open button becomes the default, and OK turns into "Select" with
  // DialogResult::ok as its id and Alt+S as its hot key.
  auto * d = D(self);
  const FileDialogType type = d->type;
  const bool selectDir = type == FileDialogType::selectDir;
  const bool typesShown = TypeCount(self) > 0 && !selectDir;
  const int shift = typesShown ? 32 : 0;
  Show(d->filterDropBox, !selectDir);
  Show(d->filterLabel, !selectDir);
  Show(d->typeDropBox, typesShown);
  Show(d->typeLabel, typesShown);
  Show(d->openButton, selectDir);
  if (d->openButton && selectDir) Window::isDefault.Set(d->openButton, true);
  if (d->okButton) {
    SetText(self, d->okButton, selectDir ? "Select" : "OK");
    // Outside selectDir the id goes back to 0 and the hot key is cleared.
    Window::id.Set(d->okButton, selectDir ? (int64)DialogResult::ok : 0);
    Window::hotKey.Set(d->okButton, selectDir ? (uint32)PredefinedKey::altS : 0);
    Window::isDefault.Set(d->okButton, !selectDir);
  }
  // This runs after OK has been made the default, so outside selectDir the Open button does not
  // stay a second default.
  if (d->openButton && !selectDir) Window::isDefault.Set(d->openButton, false);
  // The edit box's own text, given at creation as its caption, switches between the two prompts.
  SetText(self, d->fileNameBox, selectDir ? "Directory:" : "File Name:");
  // Several rows can be selected only in multiOpen.
  if (d->fileList) ListBox::multiSelect.Set(d->fileList, type == FileDialogType::multiOpen);
  Place(d->okButton, -1, -1, 10, 47 + shift);
  Place(d->cancelButton, -1, -1, 10, 15 + shift);
  Place(d->fileList, 8, 40, 8, 80 + shift);
  Place(d->fileNameBox, 96, -1, 104, 48 + shift);
  Place(d->fileNameLabel, 8, -1, -1, 51 + shift);
}

/* The layout the file types decide, and the type box's rows. */
void LayoutTypes(Instance * self) {
  // The shift here depends only on whether type records exist. OK and Cancel are placed only
  // outside selectDir, so in selectDir they keep the places Layout gave them.
  auto * d = D(self);
  const int count = TypeCount(self);
  const int shift = count > 0 ? 32 : 0;
  Place(d->filterDropBox, 96, -1, 104, 16 + shift);
  Place(d->filterLabel, 8, -1, -1, 19 + shift);
  if (d->type != FileDialogType::selectDir) {
    Show(d->typeDropBox, count > 0);
    Show(d->typeLabel, count > 0);
    Place(d->okButton, -1, -1, 10, 47 + shift);
    Place(d->cancelButton, -1, -1, 10, 15 + shift);
  }
  Place(d->fileList, 8, 40, 8, 80 + shift);
  Place(d->fileNameBox, 96, -1, 104, 48 + shift);
  Place(d->fileNameLabel, 8, -1, -1, 51 + shift);
  if (count > 0 && d->typeDropBox) {
    // The guard is held while the rows are cleared and refilled, as in FillFilters; FilterChosen
    // returns early while `refilling` is set.
    const FileDialogRefill refill(self);
    DropBox::Clear(d->typeDropBox);
    for (int i = 0; i < count; i++) {
      // A null type name becomes an empty row; the tag is the table index, so a selected row maps
      // back to `fileType`.
      Instance * row = DropBox::AddString(d->typeDropBox, d->types[i].name ? d->types[i].name : "");
      if (row) DataRow::tag.Set(row, i);
    }
    // An out-of-range index falls back to the first type: with 2 types, a `fileType` of 5 becomes
    // 0.
    if (d->fileType < 0 || d->fileType >= count) d->fileType = 0;
    SelectTagged(d->typeDropBox, d->fileType);
  }
}

void FillFilters(Instance * self) {
  auto * d = D(self);
  if (!d->filterDropBox) return;
  const FileDialogRefill refill(self);
  DropBox::Clear(d->filterDropBox);
  // The custom filter row was one of the rows just cleared, so the pointer to it is dropped.
  d->customFilterRow = nullptr; /* went with the rows */
  const int count = FilterCount(self);
  for (int i = 0; i < count; i++) {
    Instance * row = DropBox::AddString(d->filterDropBox, d->filters[i].name ? d->filters[i].name : "");
    if (row) DataRow::tag.Set(row, i);
  }
  // With no filter table there is one "All files" row tagged 0.
  if (!count) {
    Instance * row = DropBox::AddString(d->filterDropBox, Tr(self, "All files"));
    if (row) DataRow::tag.Set(row, 0);
  }
  // With a count of 0 every index is out of range, so `filter` always becomes 0 to match that
  // single row.
  if (d->filter < 0 || d->filter >= count) d->filter = 0;
  SelectTagged(d->filterDropBox, d->filter);
}

/* ---- Notifications ---- */

bool FilterChosen(Instance * self, Instance *, Instance * row, uint32) {
  // Selections made while the dialog refills its own rows are ignored here; only a user's choice
  // sets `filter` and lists the files again.
  if (D(self)->refilling) return true; /* the dialog's own choice: it lists itself */
  // The row's tag is the filter index; a null row falls back to filter 0.
  D(self)->filter = row ? (int)DataRow::tag.Get(row) : 0;
  FileDialog_ListFiles(self);
  return true;
}

// Selection changes in the list recheck the OK button with `true`, while edits in the name box
// pass `false`.
bool ListSelected(Instance * self, Instance *, Instance *, uint32) {
  FileDialog_UpdateOkState(self, true);
  return true;
}

bool ListActivated(Instance * self, Instance *, bool active, Instance *) {
  if (active) FileDialog_UpdateOkState(self, true);
  return true;
}

// Records the field the list was sorted by, and that field's sort order (0 when there is no
// field).
bool ListSorted(Instance * self, Instance *, Instance * field, uint32) {
  D(self)->sortField = field;
  D(self)->sortOrder = field ? DataField::sortOrder.Get(field) : 0;
  return true;
}

void NameUpdated(Instance * self, Instance *) { FileDialog_UpdateOkState(self, false); }

/* ---- Properties ---- */

void SetType(Instance * self, FileDialogType value) {
  // The layout is redone at once, so the type can be changed while the dialog is shown.
  D(self)->type = value;
  Layout(self);
}
FileDialogType GetType(Instance * self) { return D(self)->type; }

// A path of exactly maxFilePath characters would need one byte more for its terminator, so it is
// refused like any longer path and the old value is kept; null stores "".
void SetFilePath(Instance * self, const char * value) {
  const size_t length = value ? strlen(value) : 0;
  if (length >= (size_t)maxFilePath) return; /* refused: a cut path is another file */
  memcpy(D(self)->filePath, value ? value : "", length);
  D(self)->filePath[length] = '\0';
}
const char * GetFilePath(Instance * self) { return D(self)->filePath; }

// Only spaces and tabs count as blank; null is blank.
bool IsBlank(const char * text) {
  if (!text) return true;
  while (*text == ' ' || *text == '\t') text++;
  return !*text;
}

// The value is joined onto the working directory and then case-fixed. It is stored only if every
// step succeeds and the result fits; otherwise the old directory stays.
void SetCurrentDirectory(Instance * self, const char * value) {
  /* The list of drives: joined to the working directory it would name that drive's root. */
  if (value && !strcmp(value, "/")) {
    strcpy(D(self)->currentDirectory, "/");
    return;
  }
  /* No disk holds a component past the runtime's name size, and joining would cut it into
     another name: refused. */
  for (const char * p = value ? value : ""; *p;) {
    while (*p == '/' || *p == '\\') p++;
    const char * start = p;
    while (*p && *p != '/' && *p != '\\') p++;
    if (p - start > zovra::sys::MAX_FILENAME - 1) return;
  }
  char path[MAX_LOCATION];
  zovra::sys::GetWorkingDir(path, maxDirectory);
  // A blank value leaves the working directory itself; a join that fails refuses the value.
  if (!IsBlank(value) && !zovra::sys::PathCat(path, value)) return;
  zovra::sys::FileFixCase(path);
  const size_t length = strlen(path);
  // The case-fixed path can differ in length from the joined one, so the fit is checked only after
  // the fix.
  if (length >= (size_t)maxDirectory) return; /* refused, kept */
  memcpy(D(self)->currentDirectory, path, length + 1);
}
const char * GetCurrentDirectory(Instance * self) { return D(self)->currentDirectory; }

// The pointer is kept without copying and the box is not refilled; set `filters` before
// `sizeFilters`, since only the size setter rebuilds the rows.
void SetFilters(Instance * self, const FileFilter * value) { D(self)->filters = value; }
const FileFilter * GetFilters(Instance * self) { return D(self)->filters; }
void SetTypes(Instance * self, const FileType * value) { D(self)->types = value; }
const FileType * GetTypes(Instance * self) { return D(self)->types; }
// A negative size counts as 0, leaving no filter records, and the box gets the single "All files"
// row.
void SetSizeFilters(Instance * self, int value) {
  D(self)->sizeFilters = value < 0 ? 0 : value;
  FillFilters(self);
}
int GetSizeFilters(Instance * self) { return D(self)->sizeFilters; }
// As with filters, set `types` before this: only this setter rebuilds the type rows and relays the
// layout.
void SetSizeTypes(Instance * self, int value) {
  D(self)->sizeTypes = value < 0 ? 0 : value;
  LayoutTypes(self);
}
int GetSizeTypes(Instance * self) { return D(self)->sizeTypes; }
// The box is not reselected here; the next FillFilters selects the row for this index.
void SetFilter(Instance * self, int value) { D(self)->filter = value; }
int GetFilter(Instance * self) { return D(self)->filter; }
void SetFileType(Instance * self, int value) { D(self)->fileType = value; }
int GetFileType(Instance * self) { return D(self)->fileType; }
void SetMayNotExist(Instance * self, bool value) { D(self)->mayNotExist = value; }
bool GetMayNotExist(Instance * self) { return D(self)->mayNotExist; }
int GetNumSelections(Instance * self) { return D(self)->numSelections; }
char ** GetMultiFilePaths(Instance * self) { return D(self)->multiFilePaths; }

// Every one of the `numSelections` strings is deleted before the array, so the count must match
// the array. The count is zeroed even when there is no array.
void FreeMultiFilePaths(Instance * self) {
  auto * d = D(self);
  if (d->multiFilePaths) {
    for (int i = 0; i < d->numSelections; i++) eSystem_Delete(d->multiFilePaths[i]);
    eSystem_Delete(d->multiFilePaths);
    d->multiFilePaths = nullptr;
  }
  d->numSelections = 0;
}

/* ---- Controls ---- */

Instance * NewField(Instance * self, Class * type, const char * header, int width) {
  // A null data type or a missing DataField class gives null. The caller holds the one reference
  // taken, and `userData` points back at the dialog.
  Instance * field = type && DataField::_class ? DataField::New() : nullptr;
  if (!field) return nullptr;
  eInstance_IncRef(field);
  DataField::dataType.Set(field, type);
  if (header) DataField::header.Set(field, Tr(self, header));
  DataField::width.Set(field, width);
  DataField::userData.Set(field, self);
  return field;
}

// Each icon is held here and let go with the dialog's other members in Destruct.
Instance * NewIcon(const char * fileName) {
  Instance * icon = zovra::gfx::BitmapResource::_class ? zovra::gfx::BitmapResource::New() : nullptr;
  if (!icon) return nullptr;
  eInstance_IncRef(icon);
  zovra::gfx::BitmapResource::fileName.Set(icon, fileName);
  zovra::gfx::BitmapResource::alphaBlend.Set(icon, true);
  return icon;
}

// The button is anchored only at top 8 and at `right` from the right edge, with a fixed size of 24
// by 24.
Instance * MakeToolButton(Instance * self, const char * bitmapName, int right) {
  Instance * button = MakeControl(self, Button::_class, nullptr, 0, {}, {-1, 8, right, -1}, {24, 24});
  if (!button) return nullptr;
  Window::inactive.Set(button, true);
  Instance * bitmap = zovra::gfx::BitmapResource::_class ? zovra::gfx::BitmapResource::New() : nullptr;
  if (bitmap) {
    zovra::gfx::BitmapResource::fileName.Set(bitmap, bitmapName);
    zovra::gfx::BitmapResource::alphaBlend.Set(bitmap, true);
    Button::bitmap.Set(button, bitmap);
  }
  Button::symbol.Set(button, 30);
  return button;
}

// The label is placed by `position` when no edges are given, otherwise by anchors, and is tied to
// `labeled` when that exists.
Instance * MakeLabel(Instance * self, Instance * labeled, Point position, Edges edges) {
  Instance * label = MakeControl(self, Label::_class, nullptr, 0, position, edges, {});
  if (label && labeled) Label::labeledWindow.Set(label, labeled);
  return label;
}

}  // namespace

bool FileDialog::Construct(Instance * self) {
  auto * d = D(self);
  Window::text.Set(self, Tr(self, "Select a file..."));
  Window::background.Set(self, 0xE5EAF5);
  Window::hasClose.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::sizable);
  Window::tabCycle.Set(self, true);
  Window::autoCreate.Set(self, false);
  Window::nativeDecorations.Set(self, true);
  Window::minClientSize.Set(self, Size{500, 300});
  // The directory starts at the working directory, and the case-fixed form is copied into the
  // wider buffer.
  if (!zovra::sys::GetWorkingDir(d->currentDirectory, maxDirectory)[0]) d->currentDirectory[0] = '\0';
  char fixed[MAX_LOCATION];
  strcpy(fixed, d->currentDirectory);
  zovra::sys::FileFixCase(fixed);
  // The fixed form replaces the current directory only if it still fits; otherwise the un-fixed
  // directory stays.
  if (strlen(fixed) < (size_t)maxDirectory) strcpy(d->currentDirectory, fixed);

  // These anchors are the unshifted ones Layout and LayoutTypes use when no type records exist.
  d->filterDropBox = MakeControl(self, DropBox::_class, "Filter:", (Key)PredefinedKey::altR, {}, {96, -1, 104, 16}, {});
  d->filterLabel = MakeLabel(self, d->filterDropBox, {}, {8, -1, -1, 19});
  d->typeDropBox = MakeControl(self, DropBox::_class, "As Type:", (Key)PredefinedKey::altT, {}, {96, -1, 104, 16}, {});
  d->typeLabel = MakeLabel(self, d->typeDropBox, {}, {8, -1, -1, 19});
  d->okButton = MakeControl(self, Button::_class, "OK", 0, {}, {-1, -1, 10, 47}, {80, 0});
  d->openButton = MakeControl(self, Button::_class, "Open", (Key)PredefinedKey::altO, {}, {-1, -1, 100, 15}, {80, 0});
  d->cancelButton = MakeControl(self, Button::_class, "Cancel", KeyCode::escape, {}, {-1, -1, 10, 15}, {80, 0});
  d->lookInDropBox = MakeControl(self, DropBox::_class, "Look in:", (Key)PredefinedKey::altL, {}, {81, 8, 109, -1}, {});
  d->lookInLabel = MakeLabel(self, d->lookInDropBox, {10, 11}, {});
  d->fileList = MakeControl(self, ListBox::_class, nullptr, 0, {}, {8, 40, 8, 80}, {});
  d->upButton = MakeToolButton(self, "<:zovra>actions/goUp.png", 79);
  d->newFolderButton = MakeToolButton(self, "<:zovra>actions/folderNew.png", 51);
  d->fileNameBox =
      MakeControl(self, EditBox::_class, "File Name:", (Key)PredefinedKey::altF, {}, {96, -1, 104, 48}, {0, 20});
  d->fileNameLabel = MakeLabel(self, d->fileNameBox, {}, {8, -1, -1, 51});

  // Column data types are looked up by name in the dialog's own module.
  Module * module = self->_class->module;
  d->lookInField = NewField(self, FileNameClass::_class, nullptr, 0);
  d->nameField = NewField(self, FileNameClass::_class, "Name", 304);
  d->typeField = NewField(self, eSystem_FindClass(module, "char *"), "Type", 40);
  d->sizeField = NewField(self, eSystem_FindClass(module, "zovra::sys::FileSize"), "Size", 96);
  // Only the Type column has freeData set.
  if (d->typeField) DataField::freeData.Set(d->typeField, true);
  if (d->sizeField) DataField::alignment.Set(d->sizeField, zovra::gfx::Alignment::right);

  // The handler is attached before the first row is selected, but the guard makes FilterChosen
  // skip that selection, so nothing is listed before creation.
  if (d->filterDropBox) {
    const FileDialogRefill refill(self);
    DropBox::NotifySelect.SetOn(d->filterDropBox, FilterChosen);
    Instance * row = DropBox::AddString(d->filterDropBox, Tr(self, "All files"));
    if (row) DropBox::SelectRow(d->filterDropBox, row);
  }
  // The type row stays hidden until sizeTypes gives at least one record.
  Show(d->typeDropBox, false);
  Show(d->typeLabel, false);
  // The three labels are marked inactive.
  for (Instance * label : {d->filterLabel, d->typeLabel, d->fileNameLabel})
    if (label) Window::inactive.Set(label, true);
  if (d->okButton) Window::isDefault.Set(d->okButton, true);
  Show(d->openButton, false);
  // Cancel closes the dialog through the window core's close-dialog handler.
  if (d->cancelButton) Button::NotifyClicked.SetOn(d->cancelButton, Window_ButtonCloseDialog);
  if (d->lookInDropBox) {
    if (d->lookInField) DropBox::AddField(d->lookInDropBox, d->lookInField);
    DropBox::maxShown.Set(d->lookInDropBox, 12);
  }
  if (Instance * list = d->fileList) {
    Window::borderStyle.Set(list, BorderStyle::deep);
    Window::hasHorzScroll.Set(list, true);
    Window::hasVertScroll.Set(list, true);
    ListBox::hasHeader.Set(list, true);
    ListBox::moveFields.Set(list, true);
    ListBox::resizable.Set(list, true);
    ListBox::sortable.Set(list, true);
    for (Instance * field : {d->nameField, d->typeField, d->sizeField})
      if (field) ListBox::AddField(list, field);
    ListBox::NotifySelect.SetOn(list, ListSelected);
    ListBox::NotifySort.SetOn(list, ListSorted);
    Window::NotifyActivate.SetOn(list, ListActivated);
  }
  if (d->fileNameBox) EditBox::NotifyUpdate.SetOn(d->fileNameBox, NameUpdated);
  FileDialog_ConnectSelection(self);

  // One icon is made for each name in fileDialogIconNames, and each is added to the window as a
  // resource.
  for (int i = 0; i < fileDialogIconCount; i++) {
    d->icons[i] = NewIcon(fileDialogIconNames[i]);
    if (d->icons[i]) Window_AddResource(self, d->icons[i]);
  }
  // Construction fails if any control or field could not be made; icons are not checked.
  return d->filterDropBox && d->filterLabel && d->typeDropBox && d->typeLabel && d->okButton && d->openButton &&
         d->cancelButton && d->lookInDropBox && d->lookInField && d->lookInLabel && d->fileList && d->nameField &&
         d->typeField && d->sizeField && d->upButton && d->newFolderButton && d->fileNameBox && d->fileNameLabel;
}

void FileDialog::Destruct(Instance * self) {
  auto * d = D(self);
  // The owned custom extensions, selections and drive list are freed first, then every member
  // control and field, then each icon, is let go.
  eSystem_Delete(d->customExtensions);
  d->customExtensions = nullptr;
  FreeMultiFilePaths(self);
  FileDialog_ForgetDrives(self);
  for (Instance ** control :
       {&d->filterDropBox, &d->filterLabel, &d->typeDropBox, &d->typeLabel, &d->okButton, &d->openButton,
        &d->cancelButton, &d->lookInDropBox, &d->lookInField, &d->lookInLabel, &d->fileList, &d->nameField,
        &d->typeField, &d->sizeField, &d->upButton, &d->newFolderButton, &d->fileNameBox, &d->fileNameLabel})
    ReleaseHeld(*control);
  for (Instance *& icon : d->icons) ReleaseHeld(icon);
}

namespace {

// Each run starts with no selections and a fresh drive list before the files are listed.
bool FileDialog_OnPostCreate(Instance * self) {
  auto * d = D(self);
  FreeMultiFilePaths(self);
  FileDialog_ForgetDrives(self); /* a drive may have come or gone since the last run */
  FileDialog_ListFiles(self);
  if (d->fileNameBox) {
    /* Relative only when the directory holds the path by whole components: a prefix of a
       component ("C:\a" of "C:\ab\c.png") would join into another file. */
    const char * shown = d->filePath;
    // Example: with the directory "/home/a" and the path "/home/a/b/c.png", there are 2 components
    // ("home" and "a"). Skipping them in the path leaves "/b/c.png", and dropping the separator
    // shows "b/c.png". A path outside the directory is shown whole.
    if (d->currentDirectory[0] && zovra::sys::IsPathInsideOf(d->filePath, d->currentDirectory)) {
      auto separator = [](char c) { return c == '/' || c == '\\'; };
      int components = 0;
      for (const char * p = d->currentDirectory; *p;) {
        while (separator(*p)) p++;
        if (!*p) break;
        components++;
        while (*p && !separator(*p)) p++;
      }
      const char * p = d->filePath;
      for (int i = 0; i < components && *p; i++) {
        while (separator(*p)) p++;
        while (*p && !separator(*p)) p++;
      }
      while (separator(*p)) p++;
      shown = p;
    }
    EditBox::contents.Set(d->fileNameBox, shown);
  }
  // After the name box is filled, the OK state is checked against it, and the box gets the focus.
  FileDialog_UpdateOkState(self, false);
  if (d->fileNameBox) Window_Activate(d->fileNameBox);
  return true;
}

}  // namespace

// The members are registered as private members with the runtime under the given type names. The
// three properties with a null setter can be read but not set.
void FileDialog::Describe(ClassBuilder<FileDialog> & c) {
  c.Member("type", "zovra::gui::dialogs::FileDialogType", &Data::type, privateAccess);
  c.Member("customExtensions", "char *", &Data::customExtensions, privateAccess);
  c.Member("customFilterRow", "zovra::gui::controls::DataRow", &Data::customFilterRow, privateAccess);
  c.Member("selectFrom", "FileDialog_zc}zovra::gui::dialogs::FileDialogSelectFrom", &Data::selectFrom, privateAccess);
  c.Member("icons", "zovra::gfx::BitmapResource[27]", &Data::icons, privateAccess);
  c.Member("currentDirectory", "char[534]", &Data::currentDirectory, privateAccess);
  c.Member("filePath", "char[797]", &Data::filePath, privateAccess);
  c.Member("filters", "zovra::gui::dialogs::FileFilter *", &Data::filters, privateAccess);
  c.Member("sizeFilters", "int", &Data::sizeFilters, privateAccess);
  c.Member("types", "zovra::gui::dialogs::FileType *", &Data::types, privateAccess);
  c.Member("sizeTypes", "int", &Data::sizeTypes, privateAccess);
  c.Member("filter", "int", &Data::filter, privateAccess);
  c.Member("fileType", "int", &Data::fileType, privateAccess);
  c.Member("numSelections", "int", &Data::numSelections, privateAccess);
  c.Member("multiFilePaths", "char **", &Data::multiFilePaths, privateAccess);
  c.Member("mayNotExist", "bool", &Data::mayNotExist, privateAccess);
  c.Member("sortField", "zovra::gui::controls::DataField", &Data::sortField, privateAccess);
  c.Member("sortOrder", "int", &Data::sortOrder, privateAccess);
  /* ORDER FileDialog controls: the construction's table. */
  c.Member("filterDropBox", "zovra::gui::controls::DropBox", &Data::filterDropBox, privateAccess);
  c.Member("filterLabel", "zovra::gui::controls::Label", &Data::filterLabel, privateAccess);
  c.Member("typeDropBox", "zovra::gui::controls::DropBox", &Data::typeDropBox, privateAccess);
  c.Member("typeLabel", "zovra::gui::controls::Label", &Data::typeLabel, privateAccess);
  c.Member("okButton", "zovra::gui::controls::Button", &Data::okButton, privateAccess);
  c.Member("openButton", "zovra::gui::controls::Button", &Data::openButton, privateAccess);
  c.Member("cancelButton", "zovra::gui::controls::Button", &Data::cancelButton, privateAccess);
  c.Member("lookInDropBox", "zovra::gui::controls::DropBox", &Data::lookInDropBox, privateAccess);
  c.Member("lookInField", "zovra::gui::controls::DataField", &Data::lookInField, privateAccess);
  c.Member("lookInLabel", "zovra::gui::controls::Label", &Data::lookInLabel, privateAccess);
  c.Member("fileList", "zovra::gui::controls::ListBox", &Data::fileList, privateAccess);
  c.Member("nameField", "zovra::gui::controls::DataField", &Data::nameField, privateAccess);
  c.Member("typeField", "zovra::gui::controls::DataField", &Data::typeField, privateAccess);
  c.Member("sizeField", "zovra::gui::controls::DataField", &Data::sizeField, privateAccess);
  c.Member("upButton", "zovra::gui::controls::Button", &Data::upButton, privateAccess);
  c.Member("newFolderButton", "zovra::gui::controls::Button", &Data::newFolderButton, privateAccess);
  c.Member("fileNameBox", "zovra::gui::controls::EditBox", &Data::fileNameBox, privateAccess);
  c.Member("fileNameLabel", "zovra::gui::controls::Label", &Data::fileNameLabel, privateAccess);
  // The file list and the name box are filled after creation, by FileDialog_OnPostCreate.
  c.Override(Window::OnPostCreate, FileDialog_OnPostCreate);
  c.Property<SetType, GetType>(type);
  c.Property<SetFilePath, GetFilePath>(filePath);
  c.Property<SetCurrentDirectory, GetCurrentDirectory>(currentDirectory);
  c.Property<SetFilters, GetFilters>(filters);
  c.Property<SetTypes, GetTypes>(types);
  c.Property<SetSizeFilters, GetSizeFilters>(sizeFilters);
  c.Property<SetSizeTypes, GetSizeTypes>(sizeTypes);
  c.Property<SetFilter, GetFilter>(filter);
  c.Property<SetFileType, GetFileType>(fileType);
  c.Property<SetMayNotExist, GetMayNotExist>(mayNotExist);
  c.Property<nullptr, GetNumSelections>(numSelections);
  c.Property<nullptr, GetMultiFilePaths>(multiFilePaths);
}

namespace {

/* The window core's save dialog (gui/core/windowControls.h). */
Instance * NewFileDialog() { return FileDialog::_class ? FileDialog::New() : nullptr; }
void SetSaving(Instance * dialog) { FileDialog::type.Set(dialog, FileDialogType::save); }
void SetSavePath(Instance * dialog, const char * path) { FileDialog::filePath.Set(dialog, path); }
const char * FilePath(Instance * dialog) { return FileDialog::filePath.Get(dialog); }

// Through these four calls the window core makes, sets up and reads a save dialog.
constexpr FileDialogCalls fileDialogCalls{NewFileDialog, SetSaving, SetSavePath, FilePath};

}  // namespace

bool RegisterFileDialogModule(Module * module) {
  // The call table is published before the classes are registered; the result is the
  // registration's success.
  windowControls.fileDialogs = &fileDialogCalls;
  return RegisterRuntimeClasses<FileNameTypeClass, FileNameClass, FileFilterClass, FileForceExtensionClass,
                                FileTypeClass, FileDialogTypeClass, FileDialogSelectFromClass, FileDialog,
                                CreateDirectoryDialog>(module);
}

}  // namespace zovra::gui::dialogs
