/* A fresh Application with the whole runtime registered through the load's own table, and a
 * scratch folder of its own (or the folder alone, for tests that bring the runtime up through a
 * library load).
 *
 * The scratch folder is made and emptied with Win32 calls directly, not with the code under test,
 * so that a fault there cannot hide itself. Bytes written or read "by hand" (WriteFileBytes,
 * ReadFileBytes) go through Win32 too: they are the oracle the File operations are checked against.
 */
#pragma once

#include <string>

#include "system/bufferedFile.h"
#include "system/dateTime.h"
#include "system/directories.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/fileValues.h"
#include "system/tempFile.h"
#include "system/wideText.h"
#include "system/win32.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

inline std::wstring Wide(const std::string & utf8) {
  zovra::sys::WideText wide(utf8.c_str());
  return wide ? std::wstring(wide.get()) : std::wstring();
}

inline std::string Narrow(const std::wstring & wide) {
  char buffer[4 * 1024];
  zovra::sys::ToUTF8(wide.c_str(), buffer, sizeof(buffer));
  return buffer;
}

/* Deletes a folder and everything in it. */
inline void RemoveTree(const std::wstring & folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

inline bool WriteFileBytes(const std::string & path, const std::string & bytes) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() || WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

/* The whole file, or "<missing>" when it cannot be opened. */
inline std::string ReadFileBytes(const std::string & path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

/* A fresh Application with nothing registered beyond start-up's own, and a scratch folder. */
class ScratchFolderFixture : public RegistryFixture {
 public:
  void SetUp() override {
    RegistryFixture::SetUp();
    wchar_t folder[MAX_PATH + 1];
    ASSERT_TRUE(GetTempPathW(MAX_PATH + 1, folder));
    static int serial;
    scratch = Narrow(folder) + "srfiles-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    RemoveTree(Wide(scratch));
    ASSERT_TRUE(CreateDirectoryW(Wide(scratch).c_str(), nullptr));
  }
  void TearDown() override {
    RemoveTree(Wide(scratch));
    RegistryFixture::TearDown();
  }

  /* A name in the scratch folder. */
  std::string Path(const std::string & name) const { return scratch + "\\" + name; }

  std::string scratch;
};

class FileFixture : public ScratchFolderFixture {
 public:
  void SetUp() override {
    ScratchFolderFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
  }
  void TearDown() override {
    StopRuntime();
    ScratchFolderFixture::TearDown();
  }

  /* A file of `bytes` in the scratch folder, opened in `mode` and held with one reference. */
  zovra::com::Instance * OpenWith(const std::string & name, const std::string & bytes, zovra::sys::FileOpenMode mode) {
    EXPECT_TRUE(WriteFileBytes(Path(name), bytes));
    zovra::com::Instance * file = zovra::sys::FileOpen(Path(name).c_str(), mode);
    if (file) zovra::com::eInstance_IncRef(file);
    return file;
  }
};
