/* Settings files: where a file is looked for, locking between readers and a writer, the INI text
 * (exact bytes), the JSON driver, and the reload request a watched file makes.
 *
 * Environment variables (HOME, USERPROFILE, HOMEDRIVE, HOMEPATH) are set by the tests to folders
 * of the scratch folder and restored afterwards; the settings names carry the process id, so no
 * file of another run or of the machine is found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "system/environment.h"
#include "system/fileMonitor.h"
#include "system/mutex.h"
#include "system/semaphore.h"
#include "system/settings.h"
#include "system/thread.h"
#include "tests/common/textFuzz.h"
#include "tests/system/jsonFixture.h"

using namespace zovra::com;
using namespace zovra::sys;

namespace {

/* The settings data of the JSON driver tests. */
struct AppSettings : RuntimeClass<AppSettings> {
  // The base class named here is the data class the JSON driver works with; Describe lists the
  // members it reads and writes.
  static constexpr ClassDeclaration declaration{"demo::AppSettings", "zovra::sys::GlobalSettingsData", normalClass};
  struct Data {
    char * address;
    int port;
    bool32 matching;
  };
  // The address is freed with the instance, so it must be null or a block from the object
  // allocator, as CopyString in NewData gives.
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->address); }
  static void Describe(ClassBuilder<AppSettings> & c) {
    c.Member("address", "String", &Data::address);
    c.Member("port", "int", &Data::port);
    c.Member("matching", "bool", &Data::matching);
  }
};

/* Counts the reload requests. */
int reloadRequests = 0;
// Installed by WatchedSettings as its OnAskReloadSettings; the watch test resets the count before
// it delivers a notification.
void Watched_OnAskReloadSettings(Instance *) { reloadRequests++; }

struct WatchedSettings : RuntimeClass<WatchedSettings> {
  static constexpr ClassDeclaration declaration{"demo::WatchedSettings", "zovra::sys::GlobalAppSettings", normalClass};
  struct Data {};
  // Overriding OnAskReloadSettings is what makes CloseAndMonitor start a watch, as
  // AWatchedFileAsksForAReload checks against a plain object.
  static void Describe(ClassBuilder<WatchedSettings> & c) {
    c.Override(GlobalSettings::OnAskReloadSettings, Watched_OnAskReloadSettings);
  }
};

// The home variables the file search reads; SetUp saves them in this order and TearDown restores
// them by the same index.
const char * const variables[] = {"HOME", "USERPROFILE", "HOMEDRIVE", "HOMEPATH"};

class SettingsTest : public JSONFixture {
 protected:
  void SetUp() override {
    JSONFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<AppSettings>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<WatchedSettings>(app), nullptr);
    // Each variable is unset for the test, so only folders a test names itself are searched.
    for (const char * name : variables) {
      char value[MAX_LOCATION];
      // An empty saved value is restored as an unset variable in TearDown.
      saved.push_back(GetEnvironment(name, value, sizeof value));
      UnsetEnvironment(name);
    }
    name = "srsettings" + std::to_string(GetCurrentProcessId());
    /* The file monitors' thread allocates too. */
    allocatorLock = Mutex::New();
    // The lock is installed before any settings object exists and removed only after
    // ShutDownFileMonitors in TearDown, since the monitors' thread allocates until then.
    eSystem_SetAllocatorLock(Mutex::CriticalSection(allocatorLock));
  }
  void TearDown() override {
    // References are dropped before the monitors shut down and the environment is restored; the
    // allocator lock goes last, after everything that may allocate on another thread.
    for (Instance * s : objects) eInstance_DecRef(s);
    ShutDownFileMonitors();
    for (size_t i = 0; i < saved.size(); i++) {
      if (saved[i].empty())
        UnsetEnvironment(variables[i]);
      else
        SetEnvironment(variables[i], saved[i].c_str());
    }
    JSONFixture::TearDown();
    // The lock is cleared before its Mutex is deleted, so the allocator never refers to a freed
    // section.
    eSystem_SetAllocatorLock(nullptr);
    Mutex::DeleteBlock(allocatorLock);
  }

  /* A settings object of `className` named `name`, in `location` when given; released at the end. */
  Instance * Make(const char * location = nullptr, const char * className = "zovra::sys::GlobalAppSettings") {
    // The extra reference is kept in objects and dropped in TearDown, so tests never release
    // settings objects themselves.
    Instance * s = eInstance_New(Find(className));
    eInstance_IncRef(s);
    objects.push_back(s);
    GlobalSettings::settingsName.Set(s, name.c_str());
    if (location) GlobalSettings::settingsLocation.Set(s, location);
    return s;
  }
  std::string Folder(const std::string & folder) {
    const std::string path = Path(folder);
    // An existing folder makes CreateDirectoryW fail, which is ignored; the path is returned
    // either way.
    CreateDirectoryW(Wide(path).c_str(), nullptr);
    return path;
  }
  static std::string FilePath(Instance * s) {
    const char * path = GlobalSettings::settingsFilePath.Get(s);
    // An object with no file path yet answers an empty string, so tests compare it with "".
    return path ? path : "";
  }
  static void Put(Instance * s, const char * section, const char * key, int value) {
    // The integer travels in the pointer argument, widened through intptr.
    EXPECT_TRUE(GlobalAppSettings_PutGlobalValue(s, section, key, GlobalSettingType::integer, (void *)(intptr)value));
  }

  std::string name;
  std::vector<std::string> saved;
  std::vector<Instance *> objects;
  void * allocatorLock = nullptr;
};

TEST_F(SettingsTest, AnEntryInAnEmptyFile) {
  Instance * s = Make(scratch.c_str());
  // Save creates the missing file in the given location under the name plus ".ini" and keeps it
  // open, so Put writes into it until Close.
  ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  EXPECT_EQ(FilePath(s), Path(name + ".ini"));
  Put(s, "main", "size", 5);
  GlobalSettings::Close(s);
  // A new section in an empty file starts with a line end before its header.
  EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), "\r\n[main]\r\nsize=5\r\n");
}

TEST_F(SettingsTest, EntriesAreReplacedAndInserted) {
  struct Case {
    const char * before;
    const char * section;
    const char * key;
    int value;
    const char * after;
  };
  // Each case gives the file before, the entry written, and the exact bytes expected after Close.
  const Case cases[] = {
      /* 12345 by 5: four bytes shorter, every later line kept */
      {"[main]\r\nsize=12345\r\nother=1\r\n\r\n[next]\r\nsize=7\r\n", "main", "size", 5,
       "[main]\r\nsize=5\r\nother=1\r\n\r\n[next]\r\nsize=7\r\n"},
      {"[main]\r\nsize=1\r\n", "main", "size", 123456, "[main]\r\nsize=123456\r\n"},
      /* a new key goes before the blank line that ends its section */
      {"[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "z", 3, "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
      {"[a]\r\nx=1\r\n[b]\r\ny=2\r\n", "b", "z", -4, "[a]\r\nx=1\r\n[b]\r\ny=2\r\nz=-4\r\n"},
      /* a last line without its line end keeps its own line */
      {"[a]\r\nx=1", "a", "z", 3, "[a]\r\nx=1\r\nz=3\r\n"},
      {"[a]\r\nx=1", "new", "z", 3, "[a]\r\nx=1\r\n\r\n[new]\r\nz=3\r\n"},
      /* names are compared whole and exactly */
      {"[main]\r\nsizes=1\r\nSize=2\r\n", "main", "size", 3, "[main]\r\nsizes=1\r\nSize=2\r\nsize=3\r\n"},
  };
  for (const Case & c : cases) {
    // The file is rewritten for each case and a fresh object opens it; the objects pile up in
    // objects until TearDown.
    ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"), c.before));
    Instance * s = Make(scratch.c_str());
    ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
    Put(s, c.section, c.key, c.value);
    GlobalSettings::Close(s);
    EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), c.after) << c.before;
  }
}

TEST_F(SettingsTest, ValuesReadBack) {
  ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"),
                             "[main]\r\nhex=0x10\r\noctal=010\r\nplain=-12\r\ntext=a b=c\r\n"
                             "[later]\r\nonlyHere=1\r\n"));
  Instance * s = Make(scratch.c_str());
  ASSERT_EQ(GlobalSettings::Load(s), SettingsIOResult::success);
  int number = 0;
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "hex", GlobalSettingType::integer, &number));
  // 0x10 reads as 16 and 010 as 8: hex and octal prefixes are honoured.
  EXPECT_EQ(number, 16);
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "octal", GlobalSettingType::integer, &number));
  EXPECT_EQ(number, 8);
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "plain", GlobalSettingType::integer, &number));
  EXPECT_EQ(number, -12);
  char * text = nullptr;
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "text", GlobalSettingType::singleString, &text));
  // The value is everything after the first '=', spaces and later '=' signs included.
  EXPECT_STREQ(text, "a b=c");
  eSystem_Delete(text);
  /* A key of a later section is not this section's. */
  number = 99;
  EXPECT_FALSE(GlobalAppSettings_GetGlobalValue(s, "main", "onlyHere", GlobalSettingType::integer, &number));
  // A failed lookup leaves the output as it was.
  EXPECT_EQ(number, 99);
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "later", "onlyHere", GlobalSettingType::integer, &number));
  EXPECT_FALSE(GlobalAppSettings_GetGlobalValue(s, "missing", "x", GlobalSettingType::integer, &number));
  GlobalSettings::Close(s);
  // After Close the values are no longer readable.
  EXPECT_FALSE(GlobalAppSettings_GetGlobalValue(s, "main", "hex", GlobalSettingType::integer, &number));
}

TEST_F(SettingsTest, AStringListRoundTrips) {
  Instance * list = eInstance_New(Find("zovra::com::Array<String>"));
  eInstance_IncRef(list);
  // The null entry checks how a missing string is written: as an empty quoted string.
  for (const char * text : {"a", "b c", (const char *)nullptr})
    Container::Add(list, Element_FromPointer(text ? CopyString(text) : nullptr));
  Instance * s = Make(scratch.c_str());
  ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  EXPECT_TRUE(GlobalAppSettings_PutGlobalValue(s, "main", "names", GlobalSettingType::stringList, list));
  GlobalSettings::Close(s);
  // Each string is quoted and the entries are comma-separated on one line.
  EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), "\r\n[main]\r\nnames=\"a\",\"b c\",\"\"\r\n");

  Instance * back = eInstance_New(Find("zovra::com::Array<String>"));
  eInstance_IncRef(back);
  // The old entry must be gone after the read: the list read replaces what the array held.
  Container::Add(back, Element_FromPointer(CopyString("old")));
  ASSERT_EQ(GlobalSettings::Load(s), SettingsIOResult::success);
  EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "names", GlobalSettingType::stringList, back));
  std::vector<std::string> texts;
  for (IteratorPointer * i = Container::GetFirst(back); i; i = Container::GetNext(back, i))
    texts.push_back((const char *)Element_Pointer(Container::GetData(back, i)));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b c", ""}));
  GlobalSettings::Close(s);
  Container::Free(list);
  eInstance_DecRef(list);
  Container::Free(back);
  eInstance_DecRef(back);
}

/* The candidates are tried in order: each file found hides the ones after it. */
TEST_F(SettingsTest, CandidateFoldersInOrder) {
  // HOMEDRIVE takes the drive letter and colon of the scratch folder and HOMEPATH the rest, so
  // together they name the "drive" folder.
  const std::string home = Folder("home"), profile = Folder("profile"), drive = Folder("drive");
  SetEnvironment("HOME", home.c_str());
  SetEnvironment("USERPROFILE", profile.c_str());
  SetEnvironment("HOMEDRIVE", drive.substr(0, 2).c_str());
  SetEnvironment("HOMEPATH", drive.substr(2).c_str());
  // The list runs from the last candidate searched to the first: each newly written file must be
  // the one found, so home's name.ini comes before home's .rc file, that before the profile
  // folder, and the profile folder before HOMEDRIVE plus HOMEPATH.
  const std::string files[] = {drive + "\\" + name + ".ini", profile + "\\" + name + ".ini", home + "\\." + name + "rc",
                               home + "\\" + name + ".ini"};
  Instance * first = Make();
  // With none of the files on disk, Load reports fileNotFound and records no path.
  EXPECT_EQ(GlobalSettings::Load(first), SettingsIOResult::fileNotFound);
  EXPECT_EQ(FilePath(first), "");
  for (const std::string & file : files) {
    ASSERT_TRUE(WriteFileBytes(file, "[main]\r\n"));
    Instance * s = Make();
    EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::success) << file;
    EXPECT_EQ(FilePath(s), file);
    EXPECT_FALSE(GlobalSettings::Of(s)->portable);
    GlobalSettings::Close(s);
  }
  /* Saving takes the first folder that exists: home. */
  for (const std::string & file : files) DeleteFileW(Wide(file).c_str());
  Instance * s = Make();
  EXPECT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  EXPECT_EQ(FilePath(s), home + "\\" + name + ".ini");
  GlobalSettings::Close(s);
  /* A location that exists comes first, the others only with allowDefaultLocations. */
  const std::string location = Folder("location");
  Instance * located = Make(location.c_str());
  // With a location given, a file missing there is not looked for elsewhere until
  // allowDefaultLocations is set, which then finds the file the save above left in home.
  EXPECT_EQ(GlobalSettings::Load(located), SettingsIOResult::fileNotFound);
  GlobalSettings::allowDefaultLocations.Set(located, true);
  EXPECT_EQ(GlobalSettings::Load(located), SettingsIOResult::success);
  EXPECT_EQ(FilePath(located), home + "\\" + name + ".ini");
}

TEST_F(SettingsTest, AFileNextToTheExecutableIsPortable) {
  char executable[MAX_LOCATION], folder[MAX_LOCATION];
  ASSERT_TRUE(LocateModule(nullptr, executable));
  // StripLastDirectory leaves the executable's folder, which is searched before home and marks the
  // file found there portable.
  ASSERT_NE(StripLastDirectory(executable, folder), nullptr);
  const std::string file = std::string(folder) + "\\" + name + ".ini";
  ASSERT_TRUE(WriteFileBytes(file, "[main]\r\n"));
  SetEnvironment("HOME", Folder("home").c_str());
  ASSERT_TRUE(WriteFileBytes(Path("home\\" + name + ".ini"), "[main]\r\n"));
  Instance * s = Make();
  EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::success);
  EXPECT_TRUE(GlobalSettings::Of(s)->portable);
  EXPECT_EQ(FilePath(s), file);
  GlobalSettings::Close(s);
  // The file lies outside the scratch folder, so the test deletes it itself.
  DeleteFileW(Wide(file).c_str());
}

TEST_F(SettingsTest, AMissingLocationFindsNothing) {
  Instance * s = Make(Path("nowhere").c_str());
  EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::fileNotFound);
  // Save does not create a missing location folder; it reports an error.
  EXPECT_EQ(GlobalSettings::Save(s), SettingsIOResult::error);
}

TEST_F(SettingsTest, LoadAndSaveRefuseWhileOpen) {
  ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"), "[main]\r\n"));
  Instance * s = Make(scratch.c_str());
  EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::success);
  // A second Load on an object still open is refused as fileNotFound, and Save as error.
  EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::fileNotFound);
  EXPECT_EQ(GlobalSettings::Save(s), SettingsIOResult::error);
  GlobalSettings::Close(s);
  /* The path found survives Close. */
  EXPECT_EQ(FilePath(s), Path(name + ".ini"));
  EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::success);
}

/* Readers share the file; a writer is refused while they hold it, and readers while it does. */
TEST_F(SettingsTest, ReadersAndAWriterOnTwoHandles) {
  const std::string content = "[main]\r\nsize=12345\r\n";
  ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"), content));
  Instance * reader1 = Make(scratch.c_str());
  Instance * reader2 = Make(scratch.c_str());
  Instance * writer = Make(scratch.c_str());
  EXPECT_EQ(GlobalSettings::Load(reader1), SettingsIOResult::success);
  EXPECT_EQ(GlobalSettings::Load(reader2), SettingsIOResult::success);
  // Save needs the file to itself, so it fails while two readers hold it; the failed object is
  // closed before the file is checked unchanged.
  EXPECT_EQ(GlobalSettings::Save(writer), SettingsIOResult::error);
  GlobalSettings::Close(writer);
  EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), content);
  GlobalSettings::Close(reader1);
  GlobalSettings::Close(reader2);

  EXPECT_EQ(GlobalSettings::Save(writer), SettingsIOResult::success);
  // The writer, now holding the file, makes a reader's Load fail with fileNotFound.
  EXPECT_EQ(GlobalSettings::Load(reader1), SettingsIOResult::fileNotFound);
  GlobalSettings::Close(reader1);
  GlobalSettings::Close(writer);
}

class JSONSettingsTest : public SettingsTest {
 protected:
  // dataOwner points at the caller's variable, so a Load can store a new data instance there; data
  // starts as whatever the variable holds, null for a reader.
  Instance * MakeJSON(Instance ** owner) {
    Instance * s = Make(scratch.c_str(), "zovra::sys::GlobalSettings");
    GlobalSettings::driver.Set(s, "JSON");
    GlobalSettings::Of(s)->dataOwner = owner;
    GlobalSettings::Of(s)->dataClass = AppSettings::_class;
    GlobalSettings::Of(s)->data = *owner;
    return s;
  }
  static Instance * NewData(const char * address, int port) {
    Instance * data = AppSettings::New();
    // The caller owns this reference and drops it at the end; the address is a copy, so Destruct
    // may free it.
    eInstance_IncRef(data);
    AppSettings::Of(data)->address = CopyString(address);
    AppSettings::Of(data)->port = port;
    return data;
  }
};

TEST_F(JSONSettingsTest, TheDriverIsFoundByName) {
  Instance * s = Make();
  EXPECT_EQ(GlobalSettings::driver.Get(s), nullptr);
  GlobalSettings::driver.Set(s, "JSON");
  EXPECT_STREQ(GlobalSettings::driver.Get(s), "JSON");
  // Naming the driver records its class; an unknown name such as "XML" clears it, so driver then
  // reads null.
  EXPECT_EQ(GlobalSettings::Of(s)->driverClass, JSONGlobalSettings::_class);
  GlobalSettings::driver.Set(s, "XML");
  EXPECT_EQ(GlobalSettings::driver.Get(s), nullptr);
}

TEST_F(JSONSettingsTest, SavedSettingsLoadBack) {
  Instance * owner = NewData("pacs.example", 104);
  Instance * s = MakeJSON(&owner);
  ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  GlobalSettings::Close(s);
  // Exact bytes: the members under capitalised keys, a three-space indent and bare line feeds.
  EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), "{\n   \"Address\" : \"pacs.example\",\n   \"Port\" : 104\n}\n");

  Instance * loaded = nullptr;
  Instance * reader = MakeJSON(&loaded);
  ASSERT_EQ(GlobalSettings::Load(reader), SettingsIOResult::success);
  ASSERT_NE(loaded, nullptr);
  // Load made a new data instance, stored it through dataOwner and made it the object's data.
  EXPECT_EQ(GlobalSettings::Of(reader)->data, loaded);
  EXPECT_STREQ(AppSettings::Of(loaded)->address, "pacs.example");
  EXPECT_EQ(AppSettings::Of(loaded)->port, 104);
  GlobalSettings::Close(reader);

  /* A shorter save leaves nothing of the longer one behind. */
  AppSettings::Of(owner)->port = 5;
  eSystem_Delete(AppSettings::Of(owner)->address);
  AppSettings::Of(owner)->address = nullptr;
  ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
  GlobalSettings::Close(s);
  EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), "{\n   \"Port\" : 5\n}\n");
  eInstance_DecRef(owner);
  eInstance_DecRef(loaded);
}

/* Only a whole parse counts: a broken or cut file keeps the data it had. */
TEST_F(JSONSettingsTest, ABrokenFileKeepsTheData) {
  // A string cut short, an object without its closing brace, text that is not JSON, and an empty
  // file.
  for (const char * text : {"{\"Port\": 7, \"Address\": \"cut", "{\"Port\": 7", "not JSON", ""}) {
    ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"), text));
    Instance * owner = NewData("kept", 1);
    Instance * s = MakeJSON(&owner);
    EXPECT_EQ(GlobalSettings::Load(s), SettingsIOResult::fileNotCompatibleWithDriver) << text;
    EXPECT_STREQ(AppSettings::Of(owner)->address, "kept");
    EXPECT_EQ(AppSettings::Of(owner)->port, 1);
    // The data instance is neither changed nor replaced when the parse fails.
    EXPECT_EQ(GlobalSettings::Of(s)->data, owner);
    GlobalSettings::Close(s);
    eInstance_DecRef(owner);
  }
}

/* A save refused by a reader's lock leaves the file as it was. */
TEST_F(JSONSettingsTest, ARefusedLockLeavesTheFileIntact) {
  const std::string content = "{\n   \"Port\" : 9\n}\n";
  ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"), content));
  Instance * readData = nullptr;
  Instance * reader = MakeJSON(&readData);
  ASSERT_EQ(GlobalSettings::Load(reader), SettingsIOResult::success);
  Instance * owner = NewData("new", 2);
  Instance * writer = MakeJSON(&owner);
  // The reader's open file refuses the writer's save, so the bytes checked afterwards must be the
  // ones written before.
  EXPECT_EQ(GlobalSettings::Save(writer), SettingsIOResult::error);
  GlobalSettings::Close(writer);
  EXPECT_EQ(ReadFileBytes(Path(name + ".ini")), content);
  GlobalSettings::Close(reader);
  eInstance_DecRef(owner);
  eInstance_DecRef(readData);
}

/* A watched file: the monitor names the file, and its notification asks the object to reload. */
TEST_F(SettingsTest, AWatchedFileAsksForAReload) {
  ASSERT_TRUE(WriteFileBytes(Path(name + ".ini"), "[main]\r\n"));
  Instance * plain = Make(scratch.c_str());
  ASSERT_EQ(GlobalSettings::Load(plain), SettingsIOResult::success);
  // CloseAndMonitor closes the file and leaves a monitor on the object, whether it then watches or
  // not.
  GlobalSettings::CloseAndMonitor(plain);
  /* Without an OnAskReloadSettings of its own, nothing is watched. */
  EXPECT_FALSE(FileMonitor::Of(GlobalSettings::Of(plain)->settingsMonitor)->active);

  Instance * watched = Make(scratch.c_str(), "demo::WatchedSettings");
  ASSERT_EQ(GlobalSettings::Load(watched), SettingsIOResult::success);
  GlobalSettings::CloseAndMonitor(watched);
  Instance * monitor = GlobalSettings::Of(watched)->settingsMonitor;
  EXPECT_TRUE(FileMonitor::Of(monitor)->active);
  // The monitor watches the exact path Load found, for modifications, with the settings object as
  // its user data.
  EXPECT_STREQ(FileMonitor::Of(monitor)->name, Path(name + ".ini").c_str());
  EXPECT_EQ(FileMonitor::Of(monitor)->fileChange, FileChanges::modified);
  EXPECT_EQ(FileMonitor::Of(monitor)->userData, watched);
  /* What the GUI thread's delivery calls: the monitor's notification method on its user data. */
  reloadRequests = 0;
  // One notification must give exactly one reload request.
  EXPECT_TRUE(FileMonitor::OnFileNotify.Through(monitor, watched, FileChanges::modified, nullptr));
  EXPECT_EQ(reloadRequests, 1);
  /* Loading again stops the watch. */
  ASSERT_EQ(GlobalSettings::Load(watched), SettingsIOResult::success);
  EXPECT_FALSE(FileMonitor::Of(monitor)->active);
  GlobalSettings::Close(watched);
}

/* Any file content: reading and writing entries stays inside the file and keeps its promise (the
   value written reads back, the other sections' lines stay). */
TEST_F(SettingsTest, AnyFileContentIsSafeToReadAndWrite) {
  const std::vector<std::string> corpus = {"[main]\r\nsize=5\r\nname=a\r\n\r\n[next]\r\nsize=7\r\n",
                                           "\r\n[main]\r\nsize=12345"};
  // The pieces include a NUL byte, lone CR and LF, and a run of 100 characters, so the generated
  // files have odd line ends and long lines.
  const std::vector<std::string> pieces = {"[",
                                           "]",
                                           "main",
                                           "next",
                                           "size",
                                           "=",
                                           "\r\n",
                                           "\n",
                                           "\r",
                                           " ",
                                           "\"",
                                           ",",
                                           "0x",
                                           "-",
                                           "9",
                                           std::string(1, '\0'),
                                           std::string(100, 'x')};
  const std::string file = Path(name + ".ini");
  // Each of the 200 generated files is written, opened for writing, read, updated and closed by a
  // fresh settings object.
  fuzz::Run(200, [&](fuzz::Rng & rng, uint64_t) {
    const std::string before = fuzz::TextInput(rng, corpus, pieces, 120);
    ASSERT_TRUE(WriteFileBytes(file, before));
    Instance * s = Make(scratch.c_str());
    // Save must succeed whatever the file holds.
    ASSERT_EQ(GlobalSettings::Save(s), SettingsIOResult::success);
    int number = 0;
    char * text = nullptr;
    // These reads run on arbitrary content and their answers are ignored; only a string returned
    // is freed.
    GlobalAppSettings_GetGlobalValue(s, "main", "size", GlobalSettingType::integer, &number);
    if (GlobalAppSettings_GetGlobalValue(s, "main", "name", GlobalSettingType::singleString, &text))
      eSystem_Delete(text);
    const int value = (int)rng.Below(100000);
    Put(s, "main", "size", value);
    number = -1;
    // The value just put must read back through the same open object, whatever the file held
    // before.
    EXPECT_TRUE(GlobalAppSettings_GetGlobalValue(s, "main", "size", GlobalSettingType::integer, &number));
    EXPECT_EQ(number, value) << fuzz::Hex(fuzz::BytesOf(before));
    GlobalSettings::Close(s);
    const std::string after = ReadFileBytes(file);
    /* A later section (its header starting a line) is kept whole. */
    const size_t main = before.find("[main]");
    // The later section is searched from "[main]" onward and must follow a line feed, so only a
    // header at the start of a line counts.
    const size_t next = before.find("\n[next]", main == std::string::npos ? 0 : main);
    // The check applies only when "[main]" starts a line: at offset 0, or after a line feed;
    // testing main == 0 first keeps main - 1 from being read at offset 0.
    if (main == 0 || (main != std::string::npos && before[main - 1] == '\n')) {
      if (next != std::string::npos) {
        // Everything from "[next]" to the end must appear intact; for the first corpus text that
        // is "[next]\r\nsize=7\r\n".
        EXPECT_NE(after.find(before.substr(next + 1)), std::string::npos) << fuzz::Hex(fuzz::BytesOf(before));
      }
    }
  });
}

}  // namespace
