/* The file modules, the listing and the archive module registered, and the archives the Python
 * implementation made at build time (tests/system/archiveFixtures.py) at hand.
 *
 * The archive file system is installed globally while a test runs and removed after it, so tests
 * of the file layer without archives see none.
 */
#pragma once

#include <string>

#include "object/module.h"
#include "system/archiveFileSystem.h"
#include "system/fileListing.h"
#include "system/pathForms.h"
#include "tests/system/fileFixture.h"

class ArchiveFixture : public FileFixture {
 public:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(zovra::sys::RegisterFileListingModule(app));
    ASSERT_TRUE(zovra::sys::RegisterArchiveFileSystemModule(app));
  }
  void TearDown() override {
    zovra::sys::SetArchiveFileSystem(nullptr);
    FileFixture::TearDown();
  }

  /* The folder of this test program, with a trailing separator. */
  static std::string ProgramFolder() {
    char path[zovra::sys::MAX_LOCATION];
    if (!zovra::com::LocateModule(nullptr, path)) return "";
    std::string program = path;
    return program.substr(0, program.find_last_of("\\/") + 1);
  }
  /* An archive made by the Python implementation. */
  static std::string Made(const std::string & name) { return ProgramFolder() + "archiveFixtures\\" + name; }

  /* The rest of `file` from its position, read in small pieces. */
  static std::string ReadAll(zovra::com::Instance * file) {
    std::string bytes;
    char chunk[777];
    int n;
    while ((n = zovra::sys::File::Read(file, chunk, 1, sizeof chunk)) > 0) bytes.append(chunk, (size_t)n);
    return bytes;
  }
  /* The content FileOpen gives for `name`, or "<null>". */
  static std::string Content(const std::string & name) {
    zovra::com::Instance * file = zovra::sys::FileOpen(name.c_str(), zovra::sys::FileOpenMode::read);
    if (!file) return "<null>";
    zovra::com::eInstance_IncRef(file);
    std::string bytes = ReadAll(file);
    zovra::com::eInstance_DecRef(file);
    return bytes;
  }
  /* Bytes i * step mod 251, as archiveFixtures.py makes them. */
  static std::string Pattern(size_t count, int step) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; i++) bytes[i] = (char)((i * step) % 251);
    return bytes;
  }
};
