/* FileDialog's choice of a name: a typed, listed or look-in text becomes the result, a change of
 * directory or a filter; the questions before replacing a file or creating a directory; the up and
 * new-folder buttons, Backspace, double clicks and the look-in box.
 *
 * Typed texts are outside data of any length: every path is built in a MAX_LOCATION buffer by
 * PathCat, which refuses what does not fit, and a name never grows past its buffer: an extension
 * that would not fit is not given.
 */
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/createDirectoryDialog.h"
#include "gui/dialogs/dialogControls.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "object/containers/oldList.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "system/fileOpen.h"
#include "system/directories.h"
#include "system/pathForms.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

namespace zovra::gui::dialogs {

namespace {

using controls::Button;
using controls::DataRow;
using controls::DropBox;
using controls::EditBox;
using controls::ListBox;
using namespace parts;
using zovra::sys::FileAttrib;
using zovra::sys::FileAttribs;
using zovra::sys::MAX_EXTENSION;
using zovra::sys::MAX_FILENAME;
using zovra::sys::MAX_LOCATION;

FileDialog::Data * D(Instance * self) { return FileDialog::Of(self); }

const char * const networkRoot = "\\\\";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (unsigned char)c >= 0x80;
}

int FilterCount(Instance * self) {
  auto * d = D(self);
  return d->filters && d->sizeFilters > 0 ? d->sizeFilters / (int)sizeof(FileFilter) : 0;
}
int TypeCount(Instance * self) {
  auto * d = D(self);
  return d->types && d->sizeTypes > 0 ? d->sizeTypes / (int)sizeof(FileType) : 0;
}

bool AtRoot(Instance * self) { return !strcmp(D(self)->currentDirectory, "/"); }

/* Makes `path` the listed directory; false (nothing changed) when it does not fit. */
bool EnterDirectory(Instance * self, const char * path) {
  const size_t length = strlen(path);
  if (length >= (size_t)maxDirectory) return false;
  memcpy(D(self)->currentDirectory, path, length + 1);
  FileDialog_ListFiles(self);
  return true;
}

/* A yes/no question over the dialog; true for Yes. */
bool Ask(Instance * self, const char * title, const char * contents) {
  Instance * box = MessageBox::_class ? MessageBox::New() : nullptr;
  if (!box) return false;
  eInstance_IncRef(box);
  Window::master.Set(box, self);
  Window::isModal.Set(box, true);
  MessageBox::type.Set(box, MessageBoxType::yesNo);
  Window::text.Set(box, Tr(self, title));
  MessageBox::contents.Set(box, Tr(self, contents));
  const int64 answer = Window_Modal(box);
  eInstance_DecRef(box);
  return answer == (int64)DialogResult::yes;
}

/* A message over the dialog, answered by OK. */
void Tell(Instance * self, const char * title, const char * contents) {
  Instance * box = MessageBox::_class ? MessageBox::New() : nullptr;
  if (!box) return;
  eInstance_IncRef(box);
  Window::master.Set(box, self);
  Window::isModal.Set(box, true);
  MessageBox::type.Set(box, MessageBoxType::ok);
  Window::text.Set(box, Tr(self, title));
  MessageBox::contents.Set(box, Tr(self, contents));
  Window_Modal(box);
  eInstance_DecRef(box);
}

/* The name box's first line. */
std::string FirstLine(Instance * box) {
  controls::EditLine * line = box ? EditBox::firstLine.Get(box) : nullptr;
  return line && line->buffer && line->count > 0 ? std::string(line->buffer, (size_t)line->count) : std::string();
}

void SetBoxText(Instance * box, const char * text) {
  if (!box) return;
  EditBox::contents.Set(box, text);
  controls::EditBox_SelectAll(box);
}

/* ---- Names from the list ---- */

/* A row's name as OK takes it: at the root a drive gives its letter and colon, the network row
   the network root. */
std::string RowName(Instance * self, Instance * row) {
  auto * value = static_cast<FileName *>(DataRow::GetData(row, D(self)->nameField));
  const char * name = value && value->name ? value->name : "";
  if (!AtRoot(self)) return name;
  if (value && value->type == FileNameType::network) return networkRoot;
  return std::string(name, strnlen(name, 2));
}

}  // namespace

bool FileDialog_GetSelectedNames(Instance * self, std::string * names) {
  auto * d = D(self);
  names->clear();
  Instance * list = d->fileList;
  if (!list) return false;
  if (d->type != FileDialogType::multiOpen) {
    Instance * row = ListBox::currentRow.Get(list);
    if (!row) return false;
    *names = RowName(self, row);
    return true;
  }
  zovra::sys::OldList selection{};
  ListBox::GetMultiSelection(list, &selection);
  std::vector<Instance *> rows;
  for (auto * link = static_cast<zovra::sys::OldLink *>(selection.first); link;) {
    auto * next = link->next;
    rows.push_back(static_cast<Instance *>(link->data));
    eSystem_Delete(link);
    link = next;
  }
  if (rows.empty()) return false;
  if (rows.size() == 1) {
    *names = RowName(self, rows[0]);
    return true;
  }
  for (Instance * row : rows) {
    if (!names->empty()) *names += ' ';
    *names += '"' + RowName(self, row) + '"';
  }
  return true;
}

namespace {

/* ---- Typed patterns ---- */

/* The tokens of a typed pattern from its first '*': one per '*', the run of letters, digits and
   '_' after it and a following '.'. */
std::vector<std::string> PatternTokens(const char * star) {
  std::vector<std::string> tokens;
  for (const char * p = star; (p = strchr(p, '*'));) {
    p++;
    if (*p == '.') p++;
    const char * start = p;
    while (IsTokenChar(*p)) p++;
    tokens.emplace_back(start, (size_t)(p - start));
  }
  return tokens;
}

/* A list's tokens, as the filter's test walks them (empty runs left out). */
std::vector<std::string> ListTokens(const char * list) {
  std::vector<std::string> tokens;
  for (const char * p = list; *p;) {
    while (*p && !IsTokenChar(*p)) p++;
    const char * start = p;
    while (IsTokenChar(*p)) p++;
    if (p > start) tokens.emplace_back(start, (size_t)(p - start));
  }
  return tokens;
}

bool AllFiles(const char * star) { return !strcmp(star, "*") || strstr(star, "*.*"); }

/* Tokens past an extension's 16 characters match nothing. */
bool SameToken(const std::string & a, const std::string & b) {
  return a.size() < (size_t)MAX_EXTENSION && b.size() < (size_t)MAX_EXTENSION && !strcasecmp(a.c_str(), b.c_str());
}

/* The filter a typed pattern names, or -1. */
int MatchingFilter(Instance * self, const char * star, const std::vector<std::string> & typed) {
  auto * d = D(self);
  const int count = FilterCount(self);
  for (int i = 0; i < count; i++) {
    const char * extensions = d->filters[i].extensions;
    if (!extensions) {
      if (AllFiles(star)) return i;
      continue;
    }
    const std::vector<std::string> own = ListTokens(extensions);
    if (own.size() != typed.size()) continue;
    bool all = true;
    for (const std::string & token : own) {
      bool found = false;
      for (const std::string & t : typed) found = found || SameToken(token, t);
      all = all && found;
    }
    if (all) return i;
  }
  if (!count && AllFiles(star)) return 0;
  return -1;
}

/* Chooses or makes the filter of a typed pattern and lists the directory with it. */
void ApplyPattern(Instance * self, const char * star) {
  auto * d = D(self);
  const std::vector<std::string> typed = PatternTokens(star);
  int filter = MatchingFilter(self, star, typed);
  if (filter < 0) {
    eSystem_Delete(d->customExtensions);
    d->customExtensions = nullptr;
    std::string shown;
    if (AllFiles(star)) {
      shown = Tr(self, "All Files");
    } else {
      std::string extensions;
      for (const std::string & token : typed) {
        shown += (shown.empty() ? "*." : ", *.") + token;
        extensions += (extensions.empty() ? "" : ", ") + (token.empty() ? std::string(".") : token);
      }
      d->customExtensions = static_cast<char *>(eSystem_New(extensions.size() + 1));
      if (d->customExtensions) memcpy(d->customExtensions, extensions.c_str(), extensions.size() + 1);
    }
    filter = FilterCount(self) + 1;
    const FileDialogRefill refill(self);
    if (!d->customFilterRow && d->filterDropBox) {
      d->customFilterRow = DropBox::AddString(d->filterDropBox, shown.c_str());
      if (d->customFilterRow) DataRow::tag.Set(d->customFilterRow, filter);
    } else if (d->customFilterRow) {
      DataRow::SetData(d->customFilterRow, nullptr, shown.c_str());
    }
  }
  d->filter = filter;
  if (d->filterDropBox) {
    const FileDialogRefill refill(self);
    DropBox::SelectRow(d->filterDropBox, DropBox::FindRow(d->filterDropBox, filter));
  }
  FileDialog_ListFiles(self);
}

/* ---- Choosing ---- */

/* The pieces of a multiple choice: quoted names, or the whole text without quotes. */
std::vector<std::string> Pieces(const std::string & text) {
  std::vector<std::string> pieces;
  if (text.find('"') == std::string::npos) {
    pieces.push_back(text);
    return pieces;
  }
  bool quoted = false;
  std::string piece;
  for (char c : text) {
    if (c == '"') {
      if (quoted) pieces.push_back(piece);
      piece.clear();
      quoted = !quoted;
    } else if (quoted) {
      piece += c;
    }
  }
  if (quoted) pieces.push_back(piece);
  return pieces;
}

void FreeSelections(Instance * self) {
  auto * d = D(self);
  if (d->multiFilePaths) {
    for (int i = 0; i < d->numSelections; i++) eSystem_Delete(d->multiFilePaths[i]);
    eSystem_Delete(d->multiFilePaths);
    d->multiFilePaths = nullptr;
  }
  d->numSelections = 0;
}

/* `text` joined to the current directory, case fixed, into `path` (MAX_LOCATION bytes); false when
   it cannot be joined. */
bool Join(Instance * self, const char * text, char * path) {
  strcpy(path, D(self)->currentDirectory);
  if (!zovra::sys::PathCat(path, text)) return false;
  zovra::sys::FileFixCase(path);
  return true;
}

/* Several names: true keeps the dialog open. */
bool SelectMany(Instance * self, const std::string & text) {
  auto * d = D(self);
  const std::vector<std::string> pieces = Pieces(text);
  FreeSelections(self);
  d->multiFilePaths = static_cast<char **>(eSystem_New0(sizeof(char *) * (pieces.size() + 1)));
  if (!d->multiFilePaths) return true;
  bool accepted = false;
  for (const std::string & piece : pieces) {
    char path[MAX_LOCATION];
    if (!Join(self, piece.c_str(), path)) continue;
    const FileAttribs attribs = zovra::sys::FileExists(path);
    if (attribs & FileAttrib::isDirectory) {
      EnterDirectory(self, path);
      break;
    }
    if (!attribs && !d->mayNotExist) continue;
    char * copy = static_cast<char *>(eSystem_New(strlen(path) + 1));
    if (!copy) continue;
    strcpy(copy, path);
    d->multiFilePaths[d->numSelections++] = copy;
    accepted = true;
  }
  if (!accepted) FreeSelections(self);
  return !accepted;
}

/* Whether a file can have the typed path: each of its names, "." and ".." and a leading drive
   ("C:") aside, is one a file can have, and it ends in a name. Checked on the typed text, as the
   joined path no longer shows where a ':' or '>' stood. */
bool NameIsPossible(const std::string & typed) {
  std::string name;
  size_t at = typed.size() > 1 && typed[1] == ':' && isalpha((unsigned char)typed[0]) ? 2 : 0;
  for (;; at++) {
    const bool end = at >= typed.size();
    if (!end && !IsSeparator(typed[at])) {
      name += typed[at];
      continue;
    }
    if (end && name.empty()) return false;
    if (!name.empty() && name != "." && name != ".." && !FileNameIsPossible(name.c_str())) return false;
    if (end) return true;
    name.clear();
  }
}

/* The save type's extension given to `path` (MAX_LOCATION bytes) as the type asks; a name that
   could not take it whole keeps its own. */
void ForceExtension(Instance * self, char * path) {
  auto * d = D(self);
  if (d->fileType < 0 || d->fileType >= TypeCount(self)) return;
  const FileType & type = d->types[d->fileType];
  if (type.forceExtension == FileForceExtension::never || !type.typeExtension || !type.typeExtension[0]) return;
  char extension[MAX_EXTENSION];
  zovra::sys::GetExtension(path, extension);
  if (type.forceExtension == FileForceExtension::whenNoneGiven && extension[0]) return;
  const size_t stem = strlen(path) - (extension[0] ? strlen(extension) + 1 : 0);
  if (stem + 1 + strlen(type.typeExtension) >= (size_t)MAX_LOCATION) return;
  zovra::sys::ChangeExtension(path, type.typeExtension, path);
}

}  // namespace

bool FileDialog_SelectFile(Instance * self, const char * given, FileDialogSelectFrom from, bool confirm) {
  auto * d = D(self);
  std::string text = given ? given : "";
  const size_t star = text.find('*');
  if (star != std::string::npos) {
    if (d->type != FileDialogType::selectDir) ApplyPattern(self, text.c_str() + star);
    text.resize(star);
  }

  bool accepted = false, keptOnExisting = false, keptOnMissing = false, directory = false;
  if (d->type == FileDialogType::multiOpen) {
    accepted = !SelectMany(self, text);
  } else {
    char path[MAX_LOCATION];
    if (!Join(self, text.c_str(), path)) return true;
    const bool selectDir = d->type == FileDialogType::selectDir;
    FileAttribs attribs = zovra::sys::FileExists(path);
    directory = attribs & FileAttrib::isDirectory;
    if (directory && !(selectDir && confirm)) {
      EnterDirectory(self, path);
      keptOnExisting = true;
    } else if (d->type == FileDialogType::save && !NameIsPossible(text)) {
      /* Refused before an extension is given: "??." must not become "??.png". */
      Tell(self, "Invalid File Name",
           "A file name cannot contain any of the characters < > : \" / \\ | ? *, end with a dot or a blank, or "
           "be a device name such as CON, NUL, COM1 or LPT1.");
    } else if (d->type == FileDialogType::save) {
      ForceExtension(self, path);
      attribs = zovra::sys::FileExists(path);
      if (attribs) {
        accepted = Ask(self, "File Already Exists", "Replace existing file?");
        keptOnExisting = !accepted;
      } else {
        accepted = true;
      }
    } else if (selectDir && confirm && !attribs) {
      accepted = Ask(self, "Directory doesn't exist", "Create directory?") && zovra::sys::MakeDir(path);
      keptOnMissing = !accepted;
    } else if (attribs || d->mayNotExist) {
      const bool network = !strcmp(path, networkRoot) || (attribs & FileAttrib::isServer);
      accepted = !(selectDir && network);
      keptOnExisting = !accepted;
    } else {
      keptOnMissing = true;
    }
    if (accepted || keptOnExisting) strcpy(d->filePath, path);
    if (keptOnExisting && from == FileDialogSelectFrom::fromListBox && d->fileNameBox) {
      controls::EditBox_Clear(d->fileNameBox);
      if (!directory) {
        char last[MAX_FILENAME];
        zovra::sys::GetLastDirectory(text.c_str(), last);
        EditBox::contents.Set(d->fileNameBox, last);
      }
    }
  }
  if (accepted) {
    Window::Destroy(self, (int64)DialogResult::ok);
    return false;
  }
  if (keptOnMissing && from == FileDialogSelectFrom::fromDropBox) FileDialog_FillLookIn(self);
  return true;
}

namespace {

/* ---- Handlers ---- */

bool OkClicked(Instance * self, Instance * button, int, int, uint32) {
  auto * d = D(self);
  const FileDialogSelectFrom from = d->selectFrom;
  std::string text;
  if (from == FileDialogSelectFrom::fromListBox) {
    if (!FileDialog_GetSelectedNames(self, &text)) return true;
  } else {
    text = FirstLine(d->fileNameBox);
  }
  Instance * giver = from == FileDialogSelectFrom::fromListBox ? d->fileList : d->fileNameBox;
  HeldInstance held(self);
  const bool open = FileDialog_SelectFile(self, text.c_str(), from, Window::id.Get(button) == (int64)DialogResult::ok);
  if (open && d->type == FileDialogType::selectDir && giver && !Destroyed(self)) Window_Activate(giver);
  return true;
}

bool ListDoubleClicked(Instance * self, Instance *, int, int, uint32) {
  std::string names;
  if (!FileDialog_GetSelectedNames(self, &names)) return true;
  HeldInstance held(self); /* a chosen file ends the dialog under the list's notification */
  FileDialog_SelectFile(self, names.c_str(), FileDialogSelectFrom::fromEditBox, false);
  return true;
}

void GoUp(Instance * self) {
  auto * d = D(self);
  char parent[MAX_LOCATION];
  if (!zovra::sys::StripLastDirectory(d->currentDirectory, parent)) strcpy(parent, "/");
  EnterDirectory(self, parent);
}

bool UpClicked(Instance * self, Instance *, int, int, uint32) {
  GoUp(self);
  return true;
}

/* Backspace in the list goes up, but from the drives. */
bool ListKeyDown(Instance * self, Instance *, Instance *, uint32 key, unichar) {
  if ((Key)key != KeyCode::backSpace || AtRoot(self)) return true;
  GoUp(self);
  return false;
}

bool NewFolderClicked(Instance * self, Instance *, int, int, uint32) {
  Instance * dialog = CreateDirectoryDialog::_class ? CreateDirectoryDialog::New() : nullptr;
  if (!dialog) return true;
  eInstance_IncRef(dialog);
  Window::master.Set(dialog, self);
  Window::parent.Set(dialog, Window::Of(self)->parent);
  CreateDirectoryDialog::currentDirectory.Set(dialog, D(self)->currentDirectory);
  if (Window_Modal(dialog) == (int64)DialogResult::ok) FileDialog_ListFiles(self);
  eInstance_DecRef(dialog);
  return true;
}

/* The box takes the names chosen in the list when it gets the focus. */
bool NameBoxActivated(Instance * self, Instance *, bool active, Instance *) {
  auto * d = D(self);
  if (!active) return true;
  std::string names;
  if (d->selectFrom != FileDialogSelectFrom::fromEditBox && FileDialog_GetSelectedNames(self, &names)) {
    SetBoxText(d->fileNameBox, names.c_str());
    FileDialog_UpdateOkState(self, false);
  }
  SetDisabled(d->okButton, FirstLine(d->fileNameBox).empty());
  return true;
}

/* A save type's extension goes onto the name shown. */
bool TypeChosen(Instance * self, Instance *, Instance * row, uint32) {
  auto * d = D(self);
  if (d->refilling) return true; /* the dialog refilling the box, not a choice */
  d->fileType = row ? (int)DataRow::tag.Get(row) : 0;
  if (d->type != FileDialogType::save || d->fileType < 0 || d->fileType >= TypeCount(self)) return true;
  const char * extension = d->types[d->fileType].typeExtension;
  if (!extension) return true;
  std::string name;
  if (d->selectFrom == FileDialogSelectFrom::fromEditBox) {
    name = FirstLine(d->fileNameBox);
  } else if (FileDialog_GetSelectedNames(self, &name) && d->fileNameBox) {
    controls::EditBox_Clear(d->fileNameBox);
  }
  if (name.empty()) return true;
  /* a name too long to take the extension keeps its own */
  if (name.size() < (size_t)MAX_FILENAME) {
    char changed[MAX_LOCATION];
    zovra::sys::ChangeExtension(name.c_str(), extension, changed);
    if (strlen(changed) < (size_t)MAX_FILENAME) name = changed;
  }
  SetBoxText(d->fileNameBox, name.c_str());
  FileDialog_UpdateOkState(self, false);
  return true;
}

/* The path a look-in row stands for. */
std::string LookInPath(Instance * self, Instance * row) {
  auto * d = D(self);
  auto * value = static_cast<FileName *>(DataRow::GetData(row, d->lookInField));
  if (!value || !value->name) return std::string();
  const char * name = value->name;
  const char * directory = d->currentDirectory;
  const bool network = IsSeparator(directory[0]) && IsSeparator(directory[1]);
  const std::string networkName = Tr(self, "Microsoft Windows Network");
  if (value->type == FileNameType::computer && value->indent == 0) return "/";
  if (name == networkName && value->indent == 0) return networkRoot;
  const bool local = !network || (name[0] && name[1] == ':');
  char path[MAX_LOCATION];
  int count;
  const char * rest;
  if (local) {
    if (value->indent <= 1) return std::string(1, name[0]) + ":";
    if (!directory[0] || directory[1] != ':') return std::string();
    path[0] = directory[0];
    path[1] = ':';
    path[2] = '\0';
    count = value->indent - 1;
    rest = directory + 2;
  } else {
    strcpy(path, networkRoot);
    count = value->indent;
    rest = directory + 2;
  }
  for (int i = 0; i < count; i++) {
    char component[MAX_FILENAME];
    while (IsSeparator(*rest)) rest++;
    const char * start = rest;
    while (*rest && !IsSeparator(*rest)) rest++;
    if (rest == start || rest - start >= MAX_FILENAME) break;
    memcpy(component, start, (size_t)(rest - start));
    component[rest - start] = '\0';
    if (!zovra::sys::PathCat(path, component)) return std::string();
  }
  return path;
}

bool LookInChosen(Instance * self, Instance *, Instance * row, uint32) {
  /* The tree rebuilt by the listing selects its current row: entering it again would list
     again, and rebuild again, without end. */
  if (!row || D(self)->refilling) return true;
  const std::string path = LookInPath(self, row);
  if (!path.empty()) FileDialog_SelectFile(self, path.c_str(), FileDialogSelectFrom::fromDropBox, false);
  return true;
}

Window::KeyHandler::Body dropBoxKeyHit = nullptr;

/* The wheel over the look-in box scrolls the list. */
bool LookInKeyHit(Instance * box, uint32 key, uint32 ch) {
  const Key code = KeyCodeOf((Key)key);
  Instance * dialog = Window::Of(box)->master;
  if ((code == KeyCode::wheelUp || code == KeyCode::wheelDown) && dialog && eClass_IsDerived(dialog->_class, FileDialog::_class)) {
    if (Instance * list = D(dialog)->fileList) Window::OnKeyHit(list, key, ch);
    return false;
  }
  return dropBoxKeyHit ? dropBoxKeyHit(box, key, ch) : true;
}

}  // namespace

void FileDialog_ConnectSelection(Instance * self) {
  auto * d = D(self);
  for (Instance * button : {d->okButton, d->openButton})
    if (button) Button::NotifyClicked.SetOn(button, OkClicked);
  if (d->upButton) Button::NotifyClicked.SetOn(d->upButton, UpClicked);
  if (d->newFolderButton) Button::NotifyClicked.SetOn(d->newFolderButton, NewFolderClicked);
  if (d->fileList) {
    ListBox::NotifyDoubleClick.SetOn(d->fileList, ListDoubleClicked);
    ListBox::NotifyKeyDown.SetOn(d->fileList, ListKeyDown);
  }
  if (d->fileNameBox) Window::NotifyActivate.SetOn(d->fileNameBox, NameBoxActivated);
  if (d->typeDropBox) DropBox::NotifySelect.SetOn(d->typeDropBox, TypeChosen);
  if (d->lookInDropBox) {
    DropBox::NotifySelect.SetOn(d->lookInDropBox, LookInChosen);
    if (!dropBoxKeyHit) dropBoxKeyHit = Window::OnKeyHit.BodyOn(d->lookInDropBox);
    Window::OnKeyHit.SetOn(d->lookInDropBox, LookInKeyHit);
  }
}

}  // namespace zovra::gui::dialogs
