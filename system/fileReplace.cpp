/* Replacing a file whole through a temporary file beside it. */
#include "system/fileReplace.h"

#include <cstring>

#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/wideText.h"
#include "system/win32.h"

namespace zovra::sys {

bool WriteFileBeside(const char * path, FileContentWriter write, void * context, wchar_t * temporary) {
  if (!path || !write || !temporary) return false;
  char folder[MAX_LOCATION];
  StripLastDirectory(path, folder); /* empty for a bare name: the current folder */
  /* "C:" alone would name the drive's current folder. */
  const size_t length = strlen(folder);
  if (length && folder[length - 1] == ':' && length + 1 < sizeof folder) strcpy(folder + length, "\\");
  /* The same folder, so that the rename stays on one disk and never copies. */
  WideText wideFolder(folder[0] ? folder : ".");
  if (!wideFolder || !GetTempFileNameW(wideFolder.get(), L"srs", 0, temporary)) return false;
  char temporaryName[MAX_LOCATION];
  ToUTF8(temporary, temporaryName, sizeof temporaryName);
  Instance * file = FileOpen(temporaryName, FileOpenMode::write);
  bool ok = file != nullptr;
  if (file) {
    eInstance_IncRef(file);
    ok = write(file, context) && File_FlushToDisk(file);
    ok = File_CloseChecked(file) && ok;
    eInstance_DecRef(file);
  }
  if (!ok) DeleteFileW(temporary);
  return ok;
}

bool RenameOver(const wchar_t * temporary, const char * path) {
  WideText target(path);
  const bool ok = target && MoveFileExW(temporary, target.get(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary);
  return ok;
}

bool ReplaceFileWhole(const char * path, FileContentWriter write, void * context) {
  wchar_t temporary[MAX_PATH];
  return WriteFileBeside(path, write, context, temporary) && RenameOver(temporary, path);
}

}  // namespace zovra::sys
