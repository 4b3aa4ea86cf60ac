/* Writes onto a full disk: files, queued studies and settings files.
 *
 * fullDisk.sh mounts a small tmpfs for the run and names it, as a Z: path, in SHEETRELAY_FULL_DISK;
 * run alone, every test skips. Each test fills the disk with files of one memory page (4 KiB)
 * until the system refuses one, frees as much as its case needs, and checks that the refused
 * write is reported and that nothing half-written is taken for done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/environment.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/settings.h"
#include "tests/app/imageQueueFixture.h"
#include "tests/system/jsonFixture.h"

using namespace zovra::com;
using namespace zovra::sys;
using zovra::app::ImageQueue;
using zovra::app::StudyInfo;

namespace {

/* The mounted disk, or empty when the tests run without fullDisk.sh. */
std::string Disk() {
  char value[MAX_LOCATION] = "";
  return GetEnvironment("SHEETRELAY_FULL_DISK", value, sizeof value) ? value : "";
}

/* The names in `folder`, sorted. */
std::vector<std::string> FilesIn(const std::string & folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

/* The disk's free space, taken by files of one page each in a folder of its own. */
class DiskFiller {
 public:
  explicit DiskFiller(const std::string & disk) : folder(disk + "\\filler") {
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
  }
  ~DiskFiller() { RemoveTree(Wide(folder)); }

  /* Writes pages until the system refuses one (the refused one is deleted); false when the disk
     never filled, or was full already. Bounded by a disk far larger than the test's. */
  bool Fill() {
    const std::string page(4096, 'f');
    for (int i = 0; i < 65536; i++) {
      const std::string path = folder + "\\" + std::to_string(files.size());
      if (!WriteFileBytes(path, page)) {
        DeleteFileW(Wide(path).c_str());
        return !files.empty();
      }
      files.push_back(path);
    }
    return false;
  }
  /* Deletes `count` of the pages. */
  void Free(size_t count) {
    for (; count && !files.empty(); count--) {
      DeleteFileW(Wide(files.back()).c_str());
      files.pop_back();
    }
  }
  void FreeAll() { Free(files.size()); }

 private:
  std::string folder;
  std::vector<std::string> files;
};

/* ---- File ---- */

class FullDiskFileTest : public FileFixture {};

TEST_F(FullDiskFileTest, FlushAndCloseReportTheRefusedBytes) {
  const std::string disk = Disk();
  if (disk.empty()) GTEST_SKIP() << "needs a small disk mounted by fullDisk.sh";
  DiskFiller filler(disk);
  ASSERT_TRUE(filler.Fill());
  const struct {
    const char * name;
    uint size; /* within stdio's buffer, the write itself is answered whole */
  } cases[] = {{"a few bytes", 100}, {"more than a buffer", 65536}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = disk + "\\refused.bin";
    Instance * file = FileOpen(path.c_str(), FileOpenMode::write);
    ASSERT_NE(file, nullptr);
    eInstance_IncRef(file);
    const std::string bytes(c.size, 'x');
    const int written = File::Write(file, bytes.data(), 1, c.size);
    EXPECT_FALSE(File_Flush(file)) << written << " bytes answered";
    EXPECT_FALSE(File_FlushToDisk(file));
    EXPECT_FALSE(File_CloseChecked(file));
    eInstance_DecRef(file);
    EXPECT_LT(ReadFileBytes(path).size(), (size_t)c.size);
    DeleteFileW(Wide(path).c_str());
  }
}

/* ---- AddImages ---- */

class FullDiskQueueTest : public ImageQueueFixture {
 public:
  void SetUp() override {
    disk = Disk();
    if (disk.empty()) GTEST_SKIP() << "needs a small disk mounted by fullDisk.sh";
    ImageQueueFixture::SetUp();
    /* The page files go to the small disk; the database stays in the scratch folder, so that
       only the page writes meet the full disk. */
    folder = disk + "\\queue";
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    strcpy(ImageQueue::Of(queue)->folder, folder.c_str());
  }
  void TearDown() override {
    if (disk.empty()) return;
    ImageQueueFixture::TearDown();
    RemoveTree(Wide(folder));
  }
  std::string disk, folder;
};

TEST_F(FullDiskQueueTest, AddImagesAnswersFalseAndQueuesNothing) {
  const struct {
    const char * name;
    int pagesFree; /* pages of the disk freed after filling it */
    int width, height;
  } cases[] = {
      {"a full disk, pages within stdio's buffer", 0, 2, 2},
      {"room for the first page only", 1, 2, 2},
      {"a full disk, pages larger than a buffer", 0, 100, 100},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    DiskFiller filler(disk);
    ASSERT_TRUE(filler.Fill());
    filler.Free(c.pagesFree);
    Instance * list = NewPageList();
    AddPage(list, 1, c.width, c.height);
    AddPage(list, 2, c.width, c.height);
    Instance * info = NewStudyInfo();
    EXPECT_FALSE(ImageQueue::AddImages(queue, list, info));
    EXPECT_EQ(Container_GetCount(list), 2) << "the caller keeps its pages";
    EXPECT_EQ(StudyInfo::Of(info)->studyUID, nullptr);
    EXPECT_EQ(RowCounts(), "0/0");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>()) << "no page file of the failed add";
    EXPECT_TRUE(log.changes.empty());
    eInstance_DecRef(info);
    Container_Free(list);
    eInstance_DecRef(list);
  }
  /* With room again, the same add is queued. */
  Instance * list = NewPageList();
  AddPage(list, 1, 2, 2);
  AddPage(list, 2, 2, 2);
  Instance * info = NewStudyInfo();
  EXPECT_TRUE(ImageQueue::AddImages(queue, list, info));
  EXPECT_EQ(RowCounts(), "1/2");
  EXPECT_EQ(FilesIn(folder).size(), 2u);
  eInstance_DecRef(info);
  eInstance_DecRef(list);
}

/* ---- Settings ---- */

struct DiskSettings : RuntimeClass<DiskSettings> {
  static constexpr ClassDeclaration declaration{"demo::DiskSettings", "zovra::sys::GlobalSettingsData", normalClass};
  struct Data {
    char * address;
    int port;
  };
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->address); }
  static void Describe(ClassBuilder<DiskSettings> & c) {
    c.Member("address", "String", &Data::address);
    c.Member("port", "int", &Data::port);
  }
};

class FullDiskSettingsTest : public JSONFixture {
 public:
  void SetUp() override {
    disk = Disk();
    if (disk.empty()) GTEST_SKIP() << "needs a small disk mounted by fullDisk.sh";
    JSONFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<DiskSettings>(app), nullptr);
    allocatorLock = Mutex::New();
    eSystem_SetAllocatorLock(Mutex::CriticalSection(allocatorLock));
    folder = disk + "\\settings";
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    file = folder + "\\srsettings.ini";
  }
  void TearDown() override {
    if (disk.empty()) return;
    for (Instance * s : objects) eInstance_DecRef(s);
    ShutDownFileMonitors();
    RemoveTree(Wide(folder));
    JSONFixture::TearDown();
    eSystem_SetAllocatorLock(nullptr);
    Mutex::DeleteBlock(allocatorLock);
  }
  Instance * Make(const char * className) {
    Instance * s = eInstance_New(Find(className));
    eInstance_IncRef(s);
    objects.push_back(s);
    GlobalSettings::settingsName.Set(s, "srsettings");
    GlobalSettings::settingsLocation.Set(s, folder.c_str());
    return s;
  }

  std::string disk, folder, file;
  std::vector<Instance *> objects;
  void * allocatorLock = nullptr;
};

/* A save larger than the old file's page: the old file stays whole, and no temporary file is
   left. */
TEST_F(FullDiskSettingsTest, AJSONSaveKeepsTheOldFileWhole) {
  const std::string old = "{\n   \"Port\" : 9\n}\n";
  ASSERT_TRUE(WriteFileBytes(file, old));
  Instance * data = DiskSettings::New();
  eInstance_IncRef(data);
  DiskSettings::Of(data)->address = CopyString(std::string(20000, 'a').c_str());
  DiskSettings::Of(data)->port = 104;
  Instance * s = Make("zovra::sys::GlobalSettings");
  GlobalSettings::driver.Set(s, "JSON");
  GlobalSettings::Of(s)->data = data;
  DiskFiller filler(disk);
  ASSERT_TRUE(filler.Fill());
  EXPECT_EQ(GlobalSettings::Save(s), SettingsIOResult::error);
  GlobalSettings::Close(s);
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"srsettings.ini"});
  /* With room again, the save replaces the file. */
  filler.FreeAll();
  EXPECT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  GlobalSettings::Close(s);
  EXPECT_EQ(ReadFileBytes(file), "{\n   \"Address\" : \"" + std::string(20000, 'a') + "\",\n   \"Port\" : 104\n}\n");
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"srsettings.ini"});
  eInstance_DecRef(data);
}

TEST_F(FullDiskSettingsTest, AnINIEntryKeepsTheOldFileWhole) {
  const std::string old = "[main]\r\nsize=1\r\n\r\n[next]\r\nsize=7\r\n";
  ASSERT_TRUE(WriteFileBytes(file, old));
  const std::string value(20000, 'v');
  Instance * s = Make("zovra::sys::GlobalAppSettings");
  ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  DiskFiller filler(disk);
  ASSERT_TRUE(filler.Fill());
  EXPECT_FALSE(
      GlobalAppSettings_PutGlobalValue(s, "main", "name", GlobalSettingType::singleString, (void *)value.c_str()));
  /* The open file still reads as it was. */
  int size = 0;
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "next", "size", GlobalSettingType::integer, &size));
  EXPECT_EQ(size, 7);
  GlobalSettings::Close(s);
  EXPECT_EQ(ReadFileBytes(file), old);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"srsettings.ini"});
  /* With room again, the entry is written and reads back. */
  filler.FreeAll();
  ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  EXPECT_TRUE(
      GlobalAppSettings_PutGlobalValue(s, "main", "name", GlobalSettingType::singleString, (void *)value.c_str()));
  char * text = nullptr;
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "name", GlobalSettingType::singleString, &text));
  EXPECT_EQ(text ? std::string(text) : "", value);
  eSystem_Delete(text);
  GlobalSettings::Close(s);
  EXPECT_EQ(ReadFileBytes(file), "[main]\r\nsize=1\r\nname=" + value + "\r\n\r\n[next]\r\nsize=7\r\n");
}

}  // namespace
