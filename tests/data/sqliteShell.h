/* The sqlite3 shell of the build machine, run from a test under Wine, as an independent reader and
 * writer of the driver's files.
 *
 * Wine starts a Unix program given by its Z: path, but answers its process handle at once, so the
 * shell's output goes to a file that is renamed into place when the shell is done, and the test
 * waits for that name. The script is handed over in a file too, so no SQL passes through a command
 * line.
 */
#pragma once

#include <string>

#include "tests/system/fileFixture.h"

/* The Unix path of a Windows one; empty when Wine cannot tell. */
inline std::string UnixPath(const std::string & path) {
  typedef char * (*UnixFileName)(const wchar_t *);
  auto convert = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!convert) return std::string();
  char * unix = convert(Wide(path).c_str());
  if (!unix) return std::string();
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

/* Runs `script` with the shell on the database file `database` (a Windows path), in the folder
   `scratch`; answers what the shell wrote on standard output and error. "<no shell>" when it
   could not be started or did not finish within a minute. */
inline std::string RunShell(const std::string & scratch, const std::string & database, const std::string & script) {
  static int serial;
  const std::string stem = scratch + "\\shell" + std::to_string(++serial);
  if (!WriteFileBytes(stem + ".sql", script)) return "<no shell>";
  const std::string db = UnixPath(database), in = UnixPath(stem + ".sql"), out = UnixPath(stem + ".out");
  if (db.empty() || in.empty() || out.empty()) return "<no shell>";
  const std::string command = "Z:\\bin\\sh -c \"sqlite3 -batch '" + db + "' < '" + in + "' > '" + out +
                              ".tmp' 2>&1; mv '" + out + ".tmp' '" + out + "'\"";
  std::wstring line = Wide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return "<no shell>";
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; waited < 6000; waited++) {
    std::string output = ReadFileBytes(stem + ".out");
    if (output != "<missing>") return output;
    Sleep(10);
  }
  return "<no shell>";
}
