/* FileDialog's listing of the current directory, its look-in tree and the OK buttons' state.
 *
 * A folder that cannot be listed (missing, unreadable, a dangling link) shows an empty list; the
 * names on the disk are never trusted for a length: every component shown in the look-in box is
 * cut on a character boundary to the runtime's component size.
 */
#include <cstring>
#include <strings.h>

#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/dialogs/dialogControls.h"
#include "gui/dialogs/fileDialog.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "system/fileListing.h"

namespace zovra::gui::dialogs {

namespace {

using controls::DataRow;
using controls::DropBox;
using controls::EditBox;
using controls::ListBox;
using parts::SetDisabled;
using parts::Tr;
using zovra::sys::FileAttrib;
using zovra::sys::FileAttribs;
using zovra::sys::MAX_EXTENSION;
using zovra::sys::MAX_FILENAME;

FileDialog::Data * D(Instance * self) { return FileDialog::Of(self); }

// The label of the network row, passed through Tr where it is shown. The look-in handler in the
// selection code recognises that row by comparing its name with the translated text of this same
// label, so the two must stay equal.
const char * networkRowName = "Microsoft Windows Network";

/* The kind of a drive, server or share by its attributes, the later tests winning. */
FileNameType PlaceKind(FileAttribs attribs, const char * name, FileNameType base) {
  // Each test overwrites the kind, so the last matching attribute wins. For example,
  // isShare|isRemote gives netDrive, and any removable place becomes floppy or removable. Only a
  // name starting with an uppercase 'A' or 'B' counts as a floppy.
  FileNameType kind = base;
  if (attribs & FileAttrib::isServer) kind = FileNameType::server;
  if (attribs & FileAttrib::isShare) kind = FileNameType::share;
  if (attribs & FileAttrib::isCDROM) kind = FileNameType::cdrom;
  if (attribs & FileAttrib::isRemote) kind = FileNameType::netDrive;
  if (attribs & FileAttrib::isRemovable)
    kind = name && (name[0] == 'A' || name[0] == 'B') ? FileNameType::floppy : FileNameType::removable;
  return kind;
}

// Answers null when the list cannot add a row; callers then skip filling the row's other fields.
Instance * AddFileName(Instance * list, Instance * field, const char * name, FileNameType type, int indent) {
  Instance * row = ListBox::AddRow(list);
  if (!row) return nullptr;
  FileName value{const_cast<char *>(name), type, indent};
  DataRow::SetData(row, field, &value);
  return row;
}

Instance * AddLookIn(Instance * self, const char * name, FileNameType type, int indent) {
  auto * d = D(self);
  Instance * row = DropBox::AddRow(d->lookInDropBox);
  if (!row) return nullptr;
  FileName value{const_cast<char *>(name), type, indent};
  DataRow::SetData(row, d->lookInField, &value);
  return row;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

/* One row per component of `path` (runs of separators count as one), indents from `indent`;
   `firstKinds` name the kinds of the first components, folders after them and an open folder
   last. Answers the last row, or null without a component. */
Instance * AddComponents(Instance * self, const char * path, int indent, const FileNameType * firstKinds,
                         int firstCount) {
  Instance * last = nullptr;
  int index = 0;
  for (const char * p = path; *p;) {
    while (IsSeparator(*p)) p++;
    if (!*p) break;
    const char * start = p;
    while (*p && !IsSeparator(*p)) p++;
    // Cut to MAX_FILENAME - 1 bytes on a character boundary, so the component and its terminator
    // always fit in the buffer.
    size_t length = CutOnCharacter(start, (size_t)(p - start), MAX_FILENAME - 1);
    char component[MAX_FILENAME];
    memcpy(component, start, length);
    component[length] = '\0';
    const char * rest = p;
    while (IsSeparator(*rest)) rest++;
    // Traced for a network path "\\\\srv\\docs\\a" with the kinds {server, share} at indent 1: srv
    // becomes a server at indent 1, docs a share at 2 and a an open folder at 3. Only a plain
    // folder is turned into folderOpen, so a path ending at the share leaves the share as the last
    // row.
    FileNameType kind = index < firstCount ? firstKinds[index] : FileNameType::folder;
    if (!*rest && kind == FileNameType::folder) kind = FileNameType::folderOpen;
    last = AddLookIn(self, component, kind, indent + index);
    index++;
  }
  return last;
}

/* Keeps a drive for the look-in tree. */
void KeepDrive(FileDialog::Data * d, const char * name, FileNameType kind) {
  if (!name) return;
  // The array grows by one entry per drive. If growing fails, the drive is dropped and the kept
  // ones stay valid.
  auto * grown = static_cast<FileName *>(eSystem_Renew(d->drives, (uint)(sizeof(FileName) * (d->numDrives + 1))));
  if (!grown) return;
  d->drives = grown;
  const size_t length = strlen(name);
  char * copy = static_cast<char *>(eSystem_New((uint)(length + 1)));
  if (!copy) return;
  memcpy(copy, name, length + 1);
  d->drives[d->numDrives++] = FileName{copy, kind, 1};
}

/* A drive's kind in the look-in tree: a server or share never stands among the drives. */
FileNameType DriveKind(FileAttribs attribs, const char * name) {
  // The server and share bits are masked out before classifying, so a drive row never takes those
  // kinds.
  return PlaceKind(attribs & ~(FileAttrib::isServer | FileAttrib::isShare), name, FileNameType::drive);
}

void ReadDrives(Instance * self) {
  auto * d = D(self);
  // Drops the previous list first, so reading again never appends duplicates.
  FileDialog_ForgetDrives(self);
  zovra::sys::FileListingData drives{"/", nullptr, nullptr};
  while (zovra::sys::FileListing_Find(&drives)) {
    zovra::sys::FileStatsData stats{};
    zovra::sys::FileListing_GetStats(&drives, &stats);
    const char * name = zovra::sys::FileListing_GetName(&drives);
    KeepDrive(d, name, DriveKind(stats.attribs, name));
  }
  d->drivesRead = true;
}

}  // namespace

// Frees each owned name, then the array. Clearing drivesRead makes the next look-in fill read the
// drives again.
void FileDialog_ForgetDrives(Instance * self) {
  auto * d = D(self);
  for (int i = 0; i < d->numDrives; i++) eSystem_Delete(d->drives[i].name);
  eSystem_Delete(d->drives);
  d->drives = nullptr;
  d->numDrives = 0;
  d->drivesRead = false;
}

void FileDialog_FillLookIn(Instance * self) {
  auto * d = D(self);
  if (!d->lookInDropBox) return;
  const FileDialogRefill refill(self); /* the box's select notifications must not list again */
  const char * directory = d->currentDirectory;
  DropBox::Clear(d->lookInDropBox);
  // Stays the selected row when no drive or network path matches the directory, as for "/".
  Instance * current = AddLookIn(self, Tr(self, "Entire Computer"), FileNameType::computer, 0);

  if (!d->drivesRead) ReadDrives(self);
  for (int i = 0; i < d->numDrives; i++) {
    const char * name = d->drives[i].name;
    Instance * drive = AddLookIn(self, name, d->drives[i].type, 1);
    // A drive matches when its first two characters equal the directory's, ignoring case: "C:"
    // matches "c:\\work". A "\\\\" network path never matches a drive. The directory's components
    // go under the drive row, starting at indent 2.
    if (drive && name && strlen(name) >= 2 && strlen(directory) >= 2 && !strncasecmp(name, directory, 2) &&
        !(IsSeparator(directory[0]) && IsSeparator(directory[1]))) {
      Instance * last = AddComponents(self, directory + 2, 2, nullptr, 0);
      // A directory that is just the drive, such as "C:", has no components, so the drive row
      // itself becomes current.
      current = last ? last : drive;
    }
  }

  Instance * network = AddLookIn(self, Tr(self, networkRowName), FileNameType::network, 0);
  if (IsSeparator(directory[0]) && IsSeparator(directory[1])) {
    static constexpr FileNameType networkKinds[] = {FileNameType::server, FileNameType::share};
    Instance * last = AddComponents(self, directory + 2, 1, networkKinds, 2);
    current = last ? last : network;
  }
  if (current) DropBox::SelectRow(d->lookInDropBox, current);
}

void FileDialog_ListFiles(Instance * self) {
  auto * d = D(self);
  Instance * list = d->fileList;
  if (!list) return;
  // sizeFilters counts bytes, so three filters need a sizeFilters of 3 * sizeof(FileFilter). A
  // null array or a size of 0 or less means no filters.
  const int filterCount = d->filters && d->sizeFilters > 0 ? d->sizeFilters / (int)sizeof(FileFilter) : 0;
  const char * extensions = nullptr;
  // The extensions stay null (every file is listed) when there are no filters and filter is 0. An
  // index inside the array takes that filter's list. Any other index takes customExtensions: with
  // 2 filters, the typed-pattern index 3 lists with the custom list.
  if (filterCount > 0 || d->filter != 0)
    extensions = d->filters && d->filter >= 0 && d->filter < filterCount ? d->filters[d->filter].extensions
                                                                        : d->customExtensions;

  ListBox::Clear(list);
  const bool root = !strcmp(d->currentDirectory, "/");
  /* The drives listed here are the look-in tree's too, read afresh. */
  if (root) FileDialog_ForgetDrives(self);
  zovra::sys::FileListingData listing{d->currentDirectory, extensions, nullptr};
  const bool directoriesOnly = d->type == FileDialogType::selectDir;
  while (zovra::sys::FileListing_Find(&listing)) {
    const char * name = zovra::sys::FileListing_GetName(&listing);
    zovra::sys::FileStatsData stats{};
    zovra::sys::FileListing_GetStats(&listing, &stats);
    if (root && (stats.attribs & FileAttrib::isDrive)) KeepDrive(d, name, DriveKind(stats.attribs, name));
    const bool directory = stats.attribs & FileAttrib::isDirectory;
    // A selectDir dialog lists only directories.
    if (directoriesOnly && !directory) continue;
    if (directory) {
      FileNameType base = stats.attribs & FileAttrib::isDrive ? FileNameType::drive : FileNameType::folder;
      AddFileName(list, d->nameField, name, PlaceKind(stats.attribs, name, base), 0);
    } else {
      char extension[MAX_EXTENSION];
      zovra::sys::GetExtension(name, extension);
      Instance * row = AddFileName(list, d->nameField, name, FileNameType_SelectByExtension(extension), 0);
      if (!row) continue;
      // The type column shows the extension in uppercase. The kind was already chosen from the
      // unchanged extension.
      for (char * c = extension; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
      DataRow::SetData(row, d->typeField, extension);
      DataRow::SetData(row, d->sizeField, &stats.size);
    }
  }

  // The name-first sort runs only when the user has sorted by another column with a nonzero order.
  // With no user column, the list is sorted by name, ascending.
  if (d->sortField && d->sortOrder && d->sortField != d->nameField) ListBox::Sort(list, d->nameField, 1);
  if (d->sortField)
    ListBox::Sort(list, d->sortField, d->sortOrder);
  else
    ListBox::Sort(list, d->nameField, 1);

  // The OK state is taken from the list only while the list has the focus; otherwise it is taken
  // from the name box.
  FileDialog_UpdateOkState(self, Window::Of(self)->activeChild == list);

  // The drives kept during the loop complete the list, so the look-in fill below does not read
  // them again. The network row is added after sorting, so it stays last, with an empty type.
  if (root) {
    d->drivesRead = true;
    Instance * row = AddFileName(list, d->nameField, Tr(self, networkRowName), FileNameType::network, 0);
    if (row) DataRow::SetData(row, d->typeField, "");
  }
  SetDisabled(d->upButton, root);

  // Filled after the listing, so that at the root it uses the drives just read.
  FileDialog_FillLookIn(self);
  ListBox::typingTimeout.Set(list, 0.5);
}

void FileDialog_UpdateOkState(Instance * self, bool fromList) {
  auto * d = D(self);
  bool enabled;
  if (fromList) {
    // In multiOpen any selected rows enable OK; in the other types only a current row does.
    // selectFrom records where OK takes its text from.
    const bool selected = d->fileList && (d->type == FileDialogType::multiOpen
                                              ? ListBox::numSelections.Get(d->fileList) != 0
                                              : ListBox::currentRow.Get(d->fileList) != nullptr);
    d->selectFrom = selected ? FileDialogSelectFrom::fromListBox : FileDialogSelectFrom::fromEditBox;
    enabled = selected;
  } else {
    d->selectFrom = FileDialogSelectFrom::fromEditBox;
    controls::EditLine * first = d->fileNameBox ? EditBox::firstLine.Get(d->fileNameBox) : nullptr;
    // From the name box, OK is enabled only when the box's first line holds at least one
    // character.
    enabled = first && first->count > 0;
  }
  SetDisabled(d->okButton, !enabled);
  SetDisabled(d->openButton, !enabled);
}

}  // namespace zovra::gui::dialogs
