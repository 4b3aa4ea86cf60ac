/* Writes onto a full disk: files, queued studies and settings files.
 *
 * fullDisk.sh mounts a small tmpfs for the run and names it, as a Z: path, in SHEETRELAY_FULL_DISK,
 * and makes a profile folder whose settings file is a link to /dev/full, named in
 * SHEETRELAY_DEV_FULL_PROFILE; run alone, every test fails. Each test fills the disk with files of one memory page
 * (4 KiB) until the system refuses one, frees as much as its case needs, and checks that the refused write is reported
 * and that nothing half-written is taken for done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/programBoxes.h"
#include "app/settings.h"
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

/* The profile folder whose settings file is /dev/full, or empty. */
std::string DevFullProfile() {
  char value[MAX_LOCATION] = "";
  return GetEnvironment("SHEETRELAY_DEV_FULL_PROFILE", value, sizeof value) ? value : "";
}

/* At most `limit` bytes of a file (/dev/full reads as zeros without end). */
std::string ReadAtMost(const std::string & path, DWORD limit) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(limit, '\0');
  DWORD read = 0, total = 0;
  while (total < limit && ReadFile(file, &bytes[total], limit - total, &read, nullptr) && read) total += read;
  CloseHandle(file);
  bytes.resize(total);
  return bytes;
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
  ASSERT_FALSE(disk.empty()) << "no SHEETRELAY_FULL_DISK: fullDisk.sh mounts the disk and runs this program";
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
    ASSERT_FALSE(disk.empty()) << "no SHEETRELAY_FULL_DISK: fullDisk.sh mounts the disk and runs this program";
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
    ASSERT_FALSE(disk.empty()) << "no SHEETRELAY_FULL_DISK: fullDisk.sh mounts the disk and runs this program";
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

/* ---- The program's settings file ---- */

std::vector<std::string> programBoxes;

void RecordProgramBox(Instance *, const char * caption, const char * text, uint32, bool) {
  programBoxes.push_back(std::string(caption) + " | " + text);
}

class FullDiskProgramSettingsTest : public FileFixture {
 public:
  void SetUp() override {
    disk = Disk();
    ASSERT_FALSE(disk.empty()) << "no SHEETRELAY_FULL_DISK: fullDisk.sh mounts the disk and runs this program";
    FileFixture::SetUp();
    ASSERT_TRUE(RegisterRuntimeClasses<zovra::app::DICOMScanSettings>(app));
    zovra::app::ResetSettingsState();
    programBoxes.clear();
    zovra::app::SetProgramBoxShower(RecordProgramBox);
    folder = disk + "\\profile";
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    file = folder + "\\sheetrelay.ini";
  }
  void TearDown() override {
    if (disk.empty()) return;
    zovra::app::ResetSettingsState();
    zovra::app::SetProgramBoxShower(nullptr);
    RemoveTree(Wide(folder));
    FileFixture::TearDown();
  }
  /* The settings of `profile`'s file, read as at start. */
  void LoadFrom(const std::string & profile) {
    SetEnvironmentVariableW(L"USERPROFILE", Wide(profile).c_str());
    testing::internal::CaptureStdout();
    zovra::app::LoadSettings();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(zovra::app::settings, nullptr);
  }
  void SetAddress(const std::string & address) {
    auto * d = zovra::app::DICOMScanSettings::Of(zovra::app::settings);
    eSystem_Delete(d->ipAddress);
    d->ipAddress = CopyString(address.c_str());
  }

  std::string disk, folder, file;
};

/* A save that does not fit: refused with a box, the old file whole and no temporary file left,
   whether the disk was full before it began or filled during it. With room again it is written. */
TEST_F(FullDiskProgramSettingsTest, ASaveThatDoesNotFitKeepsTheOldFileWholeAndSaysSo) {
  const std::string old = "{\n   \"IpAddress\" : \"pacs\",\n   \"Port\" : 11112\n}\n";
  const std::string error =
      "Sheetrelay: Settings Error | Error writing settings file " + file + "\nThe file was left as it was.";
  const struct {
    const char * name;
    int pagesFree; /* pages of the disk freed after filling it */
  } cases[] = {{"a full disk", 0}, {"room for one page of five", 1}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    programBoxes.clear();
    ASSERT_TRUE(WriteFileBytes(file, old));
    LoadFrom(folder);
    SetAddress(std::string(20000, 'a'));
    DiskFiller filler(disk);
    ASSERT_TRUE(filler.Fill());
    filler.Free(c.pagesFree);
    EXPECT_FALSE(zovra::app::SaveSettingsOrSay());
    EXPECT_EQ(programBoxes, std::vector<std::string>{error});
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"sheetrelay.ini"});
    filler.FreeAll();
    EXPECT_TRUE(zovra::app::SaveSettings());
    EXPECT_NE(ReadFileBytes(file).find("\"IpAddress\" : \"" + std::string(20000, 'a') + "\""), std::string::npos);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"sheetrelay.ini"});
  }
}

/* A settings file that is /dev/full, which takes no byte: the save never answers true over a file
   that does not hold the settings. Renamed over the link, the new file holds them whole. */
TEST_F(FullDiskProgramSettingsTest, ASaveOverDevFullIsWholeOrRefused) {
  const std::string profile = DevFullProfile();
  ASSERT_FALSE(profile.empty()) << "no SHEETRELAY_DEV_FULL_PROFILE: fullDisk.sh makes it and runs this program";
  LoadFrom(folder); /* the defaults of a first run */
  SetEnvironmentVariableW(L"USERPROFILE", Wide(profile).c_str());
  const std::string devFull = profile + "\\sheetrelay.ini";
  ASSERT_EQ(ReadAtMost(devFull, 4), std::string(4, '\0')) << "the settings file is /dev/full";
  const bool saved = zovra::app::SaveSettingsOrSay();
  const std::string text = ReadAtMost(devFull, 65536);
  if (saved) {
    EXPECT_TRUE(programBoxes.empty());
    EXPECT_NE(text.find("\"IpAddress\" : \""), std::string::npos) << text.size() << " bytes";
    EXPECT_EQ(text.back(), '\n');
  } else {
    EXPECT_EQ(programBoxes, std::vector<std::string>{"Sheetrelay: Settings Error | Error writing settings file " +
                                                     devFull + "\nThe file was left as it was."});
  }
  EXPECT_EQ(FilesIn(profile), std::vector<std::string>{"sheetrelay.ini"});
}

}  // namespace
