/* The whole runtime registered (FileFixture), the archive module among it, and the archives the
 * Python implementation made at build time (tests/system/archiveFixtures.py) at hand.
 *
 * The archive file system is installed globally while a test runs and removed after it, so tests
 * of the file layer without archives see none.
 */
#pragma once

#include <string>

#include "object/modules/module.h"
#include "system/archive.h"
#include "system/archiveFileSystem.h"
#include "system/fileListing.h"
#include "system/pathForms.h"
#include "tests/system/fileFixture.h"

class ArchiveFixture : public FileFixture {
 public:
  void SetUp() override { FileFixture::SetUp(); }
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

/* Helpers of the writer tests: inputs in memory, archives opened and closed, and the copies of
   closed archives that the Python implementation checks after the tests (ArchiveWriterOracle). */
class ArchiveWriterFixture : public ArchiveFixture {
 public:
  /* A File of `bytes` in memory at its start, with one reference; Drop releases it. */
  static zovra::com::Instance * Input(const std::string & bytes) {
    zovra::com::Instance * file = zovra::sys::TempFile::New();
    zovra::com::eInstance_IncRef(file);
    zovra::sys::File::Write(file, bytes.data(), 1, (zovra::uint)bytes.size());
    zovra::sys::File::Seek(file, 0, zovra::sys::FileSeekMode::start);
    return file;
  }
  static void Drop(zovra::com::Instance * instance) {
    if (instance) zovra::com::eInstance_DecRef(instance);
  }
  /* Adds `bytes` as `name` to `folder` with these times (size from the bytes). */
  static bool Add(zovra::com::Instance * folder, const char * name, const std::string & bytes, int level = 0,
                  zovra::sys::ArchiveAddMode mode = zovra::sys::ArchiveAddMode::replace, int64_t modified = 0,
                  int * ratio = nullptr, zovra::uint * newPosition = nullptr) {
    zovra::com::Instance * input = Input(bytes);
    zovra::sys::FileStatsData stats{};
    stats.size = (zovra::sys::FileSize)bytes.size();
    stats.modified = modified;
    bool added = zovra::sys::ArchiveDir::AddFromFile(folder, name, input, &stats, mode, level, ratio, newPosition);
    Drop(input);
    return added;
  }
  /* ArchiveOpen with one reference taken. */
  static zovra::com::Instance * Open(const std::string & name, zovra::sys::ArchiveOpenFlags flags) {
    zovra::com::Instance * archive = zovra::sys::ArchiveOpen(name.c_str(), flags);
    if (archive) zovra::com::eInstance_IncRef(archive);
    return archive;
  }
  /* A folder of `archive` with one reference taken. */
  static zovra::com::Instance * Folder(zovra::com::Instance * archive, const char * path,
                                       zovra::sys::ArchiveAddMode mode = zovra::sys::ArchiveAddMode::replace) {
    zovra::com::Instance * folder = zovra::sys::Archive::OpenDirectory(archive, path, nullptr, mode);
    if (folder) zovra::com::eInstance_IncRef(folder);
    return folder;
  }
  static zovra::sys::FileSize Total(zovra::com::Instance * archive) {
    return zovra::sys::Archive::Of(archive)->totalSize;
  }

  /* Leaves a copy of the closed archive `name` for the Python check, as
     archiveOutput\<test>-<n>.zar beside the program. */
  void Keep(const std::string & name) {
    const ::testing::TestInfo * info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder = ProgramFolder() + "archiveOutput";
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    const std::string copy =
        folder + "\\" + info->test_suite_name() + "." + info->name() + "-" + std::to_string(kept++) + ".zar";
    EXPECT_TRUE(WriteFileBytes(copy, ReadFileBytes(name))) << copy;
  }

 private:
  int kept = 0;
};
