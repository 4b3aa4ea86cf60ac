/* Tests of module loading, importing, unloading and teardown, and of class data owned per class
 * through a module's unload.
 *
 * Load and unload functions write what they see into one event log, so the tests can check which
 * entries ran, in which order and on which module. The separate-library tests use the library built
 * from testModule/ next to this program (also present as zovra.dll and zovraTestModule.bin).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/form/runtimeClass.h"
#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "object/text/textConversion.h"
#include "registryFixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace zovra::com;
using zovra::sys::MAX_LOCATION;

namespace {

// One log shared by every load and unload function below. ModuleTest::SetUp clears it before each
// test, so the expectations compare the whole sequence of a single test.
std::vector<std::string> events;
// LoadOk sets this to whether the module already appears in its application's allModules list
// while its load function runs. SetUp does not reset it, so it only means something right after a
// LoadOk call.
bool listedDuringLoad;

// Falls back to "(null)" so an unnamed module still gives a log entry, instead of building a
// std::string from a null pointer.
std::string NameOf(Module * module) { return module->module.name ? module->module.name : "(null)"; }

// Compares pointers along allModules through module.next. The application is read from the
// module's own record, so that field must already be set when this runs inside a load function.
bool IsListed(Module * module) {
  Application * app = module->module.application;
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    if (m == module) return true;
  return false;
}

// Always succeeds. The first test expects listedDuringLoad to be false here, which shows that a
// module joins allModules only after its load function returns.
bool LoadOk(Module * module) {
  events.push_back("load " + NameOf(module));
  listedDuringLoad = IsListed(module);
  return true;
}
// Registers a class and a define in the module before refusing the load.
// FailingLoadFunctionDeletesTheModule then checks that a refused load leaves neither name
// reachable and returns every pooled block.
bool LoadFails(Module * module) {
  events.push_back("load " + NameOf(module));
  eSystem_RegisterClass(normalClass, "Doomed", nullptr, 8, 0, nullptr, nullptr, module, publicAccess, publicAccess);
  eSystem_RegisterDefine("DOOMED", "1", module, publicAccess);
  return false;
}
/* Registers the registry's own record class, which makes the module the runtime's core. */
bool LoadCore(Module * module) {
  // Logs before registering, so the entry shows in the event log even when registration fails and
  // the load returns false.
  events.push_back("load " + NameOf(module));
  // The load succeeds only if registration returned a class. The teardown tests expect the module
  // that registers this name to be released after all the others.
  return eSystem_RegisterClass(normalClass, "zovra::com::Class", nullptr, 8, 0, nullptr, nullptr, module, publicAccess,
                               publicAccess) != nullptr;
}
// Registers Widget with a size of 16 and logs nothing. It serves where only the class owned by the
// module matters, not the order of events.
bool LoadWidget(Module * module) {
  return eSystem_RegisterClass(normalClass, "Widget", nullptr, 16, 0, nullptr, nullptr, module, publicAccess,
                               publicAccess) != nullptr;
}
bool UnloadLog(Module * module) {
  events.push_back("unload " + NameOf(module));
  return true;
}
// The runtime entries log with their own prefix, so a test can tell a module served by
// eModule_SetRuntimeEntries from one loaded with its own load function.
bool RuntimeLoad(Module * module) {
  events.push_back("runtime load " + NameOf(module));
  return true;
}
bool RuntimeUnload(Module * module) {
  events.push_back("runtime unload " + NameOf(module));
  return true;
}
/* Handed where an entry must not run. */
bool MustNotLoad(Module * module) {
  // Passed where an existing record must be reused: if reuse ever fell through to a fresh load,
  // this call would mark the test failed.
  ADD_FAILURE() << "load entry called for " << NameOf(module);
  return false;
}

/* The modules `from` imports, in order. */
std::vector<Module *> Imports(Module * from) {
  std::vector<Module *> modules;
  // Follows SubModule.next in import order. A module imported twice by the same importer appears
  // twice.
  for (SubModule * sub = static_cast<SubModule *>(from->module.modules.first); sub; sub = sub->next)
    modules.push_back(sub->module);
  return modules;
}

// Lists allModules in list order. The application module itself is not in this list, since the
// tests expect it to be empty when nothing has been loaded.
std::vector<std::string> LoadedNames(Application * app) {
  std::vector<std::string> names;
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next) names.push_back(NameOf(m));
  return names;
}

class ModuleTest : public RegistryFixture {
 protected:
  // Clears the shared log so each test sees only its own entries.
  void SetUp() override {
    events.clear();
    RegistryFixture::SetUp();
  }
  void TearDown() override {
    RegistryFixture::TearDown();
    // The runtime entries are process-wide state that some tests set. Resetting them to null after
    // the base teardown means the next test starts with no runtime entries, which
    // RuntimeCoreNameNeedsTheRuntimeEntries relies on.
    eModule_SetRuntimeEntries(nullptr, nullptr);
  }
};

// A static load must give a record with the given name, app as its application, staticImport, the
// given unload entry, no library and one reference. It must also add one private import from app.
TEST_F(ModuleTest, LoadStaticMakesListsAndImportsTheModule) {
  Module * module = eModule_LoadStatic(app, "alpha", privateAccess, LoadOk, UnloadLog);
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(module->module.name, "alpha");
  EXPECT_EQ(module->module.application, app);
  EXPECT_EQ(module->module.origImportType, staticImport);
  EXPECT_EQ(module->module.Unload, UnloadLog);
  EXPECT_EQ(module->module.library, nullptr);
  EXPECT_FALSE(listedDuringLoad) << "listed only after its load function returned";
  EXPECT_EQ(LoadedNames(app), std::vector<std::string>{"alpha"});
  ASSERT_EQ(Imports(app), std::vector<Module *>{module});
  EXPECT_EQ(static_cast<SubModule *>(app->module.modules.first)->importMode, privateAccess);
  EXPECT_EQ(module->_refCount, 1);
  EXPECT_EQ(events, std::vector<std::string>{"load alpha"});
}

TEST_F(ModuleTest, SameModuleFromTwoModulesIsOneRecordWithTwoImports) {
  // NewModule also imports "other" into app, which is why Imports(app) below lists it before
  // shared.
  Module * other = NewModule(app, "other");
  Module * first = eModule_LoadStatic(app, "shared", publicAccess, LoadOk, UnloadLog);
  // The second importer gets the same record. Its load function must not run, and its null unload
  // entry must not replace the first one.
  Module * second = eModule_LoadStatic(other, "shared", publicAccess, MustNotLoad, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->_refCount, 2);
  EXPECT_EQ(Imports(app), (std::vector<Module *>{other, first}));
  EXPECT_EQ(Imports(other), std::vector<Module *>{first});
  EXPECT_EQ(first->module.Unload, UnloadLog) << "the first load's entries stay";

  // Unloading through one importer removes that importer's SubModule and one reference. app still
  // imports the module, so it stays in allModules and no unload entry runs.
  eModule_Unload(other, first);
  EXPECT_EQ(first->_refCount, 1);
  EXPECT_TRUE(Imports(other).empty());
  EXPECT_EQ(LoadedNames(app), (std::vector<std::string>{"other", "shared"}));
  EXPECT_EQ(events, std::vector<std::string>{"load shared"}) << "still loaded: no unload entry";

  eModule_Unload(other, first);  // no import left: nothing happens
  EXPECT_EQ(first->_refCount, 1);

  // The last reference goes: the module leaves allModules, and only now does UnloadLog run.
  eModule_Unload(app, first);
  EXPECT_EQ(LoadedNames(app), std::vector<std::string>{"other"});
  EXPECT_EQ(events, (std::vector<std::string>{"load shared", "unload shared"}));
}

TEST_F(ModuleTest, UnloadDropsOnlyTheFirstOfTwoImports) {
  Module * module = eModule_LoadStatic(app, "twice", publicAccess, LoadOk, nullptr);
  // This load passes no load function yet returns the module, because the existing record is
  // reused and a second import with staticAccess is appended.
  ASSERT_EQ(eModule_LoadStatic(app, "twice", staticAccess, nullptr, nullptr), module);
  // Removes the earlier, publicAccess import, so the staticAccess import and one reference remain.
  eModule_Unload(app, module);
  ASSERT_EQ(Imports(app), std::vector<Module *>{module});
  EXPECT_EQ(static_cast<SubModule *>(app->module.modules.first)->importMode, staticAccess);
  EXPECT_EQ(module->_refCount, 1);
}

TEST_F(ModuleTest, NoModuleWithoutALoadFunction) {
  // With no load function and no loaded module of that name, nothing is made: the result is null,
  // with no import and no list entry.
  EXPECT_EQ(eModule_LoadStatic(app, "ghost", publicAccess, nullptr, nullptr), nullptr);
  EXPECT_TRUE(Imports(app).empty());
  EXPECT_TRUE(LoadedNames(app).empty());
}

TEST_F(ModuleTest, FailingLoadFunctionDeletesTheModule) {
  // Counted before the load; after the refused load the count must come back to this value.
  const int blocks = LivePooledBlocks();
  EXPECT_EQ(eModule_LoadStatic(app, "doomed", publicAccess, LoadFails, UnloadLog), nullptr);
  EXPECT_TRUE(Imports(app).empty());
  EXPECT_TRUE(LoadedNames(app).empty());
  // What LoadFails registered must not be reachable from the application after the failure.
  EXPECT_EQ(eSystem_FindClass(app, "Doomed"), nullptr);
  EXPECT_EQ(eSystem_FindDefine(app, "DOOMED"), nullptr);
  // Deleting the module runs its destructor, unload entry included.
  EXPECT_EQ(events, (std::vector<std::string>{"load doomed", "unload doomed"}));
  EXPECT_EQ(LivePooledBlocks(), blocks) << "the module and what it registered are freed";
}

TEST_F(ModuleTest, TeardownReleasesImportsLastFirstAndTheCoreModuleLast) {
  // Imported in the order first, core, last: last to first alone would release core second.
  ASSERT_NE(eModule_LoadStatic(app, "first", publicAccess, LoadOk, UnloadLog), nullptr);
  ASSERT_NE(eModule_LoadStatic(app, "core", publicAccess, LoadCore, UnloadLog), nullptr);
  ASSERT_NE(eModule_LoadStatic(app, "last", publicAccess, LoadOk, UnloadLog), nullptr);
  // Only the unload order during teardown is checked, so the load entries are dropped from the
  // log.
  events.clear();
  // ReleaseApplication frees app. The pointer is nulled right away because it no longer refers to
  // a live application.
  ReleaseApplication(app);
  app = nullptr;
  // last and first are released in reverse import order, while core is held back to the very end
  // although it was imported in the middle.
  EXPECT_EQ(events, (std::vector<std::string>{"unload last", "unload first", "unload core"}));
}

TEST_F(ModuleTest, ModuleImportsAreReleasedBeforeItsCoreImport) {
  Module * core = eModule_LoadStatic(app, "core", publicAccess, LoadCore, UnloadLog);
  Module * user = eModule_LoadStatic(app, "user", publicAccess, LoadOk, UnloadLog);
  ASSERT_NE(core, nullptr);
  ASSERT_NE(user, nullptr);
  // user imports helperA, then core, then helperB, so core sits between the two helpers in user's
  // import list.
  ASSERT_NE(eModule_LoadStatic(user, "helperA", publicAccess, LoadOk, UnloadLog), nullptr);
  ASSERT_EQ(eModule_LoadStatic(user, "core", publicAccess, nullptr, nullptr), core);
  ASSERT_NE(eModule_LoadStatic(user, "helperB", publicAccess, LoadOk, UnloadLog), nullptr);
  eModule_Unload(app, core);  // only user holds the core now
  events.clear();
  // Expected order: user's own unload entry first, then its imports from last to first with core
  // skipped, and core last of all.
  eModule_Unload(app, user);
  EXPECT_EQ(events, (std::vector<std::string>{"unload user", "unload helperB", "unload helperA", "unload core"}));
  EXPECT_TRUE(LoadedNames(app).empty());
}

TEST_F(ModuleTest, DestroyedModuleDropsTheImportsOthersHoldOfIt) {
  Module * holder = NewModule(app, "holder");
  Module * module = eModule_LoadStatic(holder, "target", publicAccess, LoadOk, nullptr);
  ASSERT_NE(module, nullptr);
  // target now has two holders: holder, through which it was loaded, and app.
  ASSERT_EQ(eModule_LoadStatic(app, "target", publicAccess, nullptr, nullptr), module);
  eInstance_Delete(module);  // deleted under its holders
  // Both import records of the deleted module must be gone, as well as its allModules entry, so no
  // holder keeps a pointer to it.
  EXPECT_TRUE(Imports(holder).empty());
  EXPECT_EQ(Imports(app), std::vector<Module *>{holder});
  EXPECT_EQ(LoadedNames(app), std::vector<std::string>{"holder"});
}

TEST_F(ModuleTest, ClassOfADestroyedModuleStaysWhileAnInstanceLives) {
  // First pass: with no instance, the unload frees the class at once. Second pass: a live instance
  // keeps the class record until the instance's last reference drops.
  for (bool withInstance : {false, true}) {
    SCOPED_TRACE(withInstance ? "with a live instance" : "without instances");
    // Measured on each pass, so each pass only checks its own allocations.
    const int blocks = LivePooledBlocks();
    Module * owner = eModule_LoadStatic(app, "owner", publicAccess, LoadWidget, nullptr);
    ASSERT_NE(owner, nullptr);
    Class * widget = eSystem_FindClass(app, "Widget");
    ASSERT_NE(widget, nullptr);
    Instance * instance = nullptr;
    if (withInstance) {
      instance = eInstance_New(widget);
      // Gives the instance one reference, so the single DecRef below is its last.
      eInstance_IncRef(instance);
    }
    eModule_Unload(app, owner);
    EXPECT_EQ(eSystem_FindClass(app, "Widget"), nullptr) << "its name is gone with the module";
    if (withInstance) {
      // The orphaned class keeps its name but has no module and no name space, while the instance
      // still points at it.
      EXPECT_EQ(widget->module, nullptr);
      EXPECT_EQ(widget->nameSpace, nullptr);
      EXPECT_STREQ(widget->name, "Widget");
      EXPECT_EQ(instance->_class, widget);
      // The class and the instance are still allocated at this point.
      EXPECT_GT(LivePooledBlocks(), blocks);
      eInstance_DecRef(instance);  // the last instance takes the class with it
    }
    EXPECT_EQ(LivePooledBlocks(), blocks);
  }
}

/* ---- The runtime's own names ---- */

TEST_F(ModuleTest, RuntimeCoreNameNeedsTheRuntimeEntries) {
  // With no runtime entries set, the core runtime name gives no module and adds no import.
  EXPECT_EQ(eModule_Load(app, "zovraCOM", publicAccess), nullptr);
  EXPECT_TRUE(Imports(app).empty());
}

TEST_F(ModuleTest, RuntimeCoreIsServedByTheRuntimeEntriesAndReused) {
  eModule_SetRuntimeEntries(RuntimeLoad, RuntimeUnload);
  // Served by RuntimeLoad: the record has no library, normalImport, and RuntimeUnload as its
  // unload entry.
  Module * com = eModule_Load(app, "zovraCOM", publicAccess);
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->module.library, nullptr);
  EXPECT_EQ(com->module.origImportType, normalImport);
  EXPECT_EQ(com->module.Unload, RuntimeUnload);
  // A second load reuses the record: the reference count becomes 2 and only one runtime load is
  // logged.
  EXPECT_EQ(eModule_Load(app, "zovraCOM", publicAccess), com);
  EXPECT_EQ(com->_refCount, 2);
  EXPECT_EQ(events, std::vector<std::string>{"runtime load zovraCOM"});
}

TEST_F(ModuleTest, AskingForTheRuntimeWhileOnlyTheCoreIsLoadedImportsBoth) {
  eModule_SetRuntimeEntries(RuntimeLoad, RuntimeUnload);
  Module * com = eModule_Load(app, "zovraCOM", publicAccess);
  Module * other = NewModule(app, "other");
  // Only zovraCOM is loaded, so asking for "zovra" makes a partner named zovra through the runtime
  // entries. It imports the partner first and zovraCOM second, and the call returns the zovraCOM
  // record.
  Module * answer = eModule_Load(other, "zovra", publicAccess);
  EXPECT_EQ(answer, com) << "either runtime name reuses the loaded one";
  ASSERT_EQ(Imports(other).size(), 2u);
  Module * partner = Imports(other)[0];
  EXPECT_STREQ(partner->module.name, "zovra") << "the partner is imported first";
  EXPECT_EQ(partner->module.Unload, RuntimeUnload);
  EXPECT_EQ(Imports(other)[1], com);
  EXPECT_EQ(events, (std::vector<std::string>{"runtime load zovraCOM", "runtime load zovra"}));

  // Now both are loaded: the partner is found, not made again.
  Module * third = NewModule(app, "third");
  EXPECT_EQ(eModule_Load(third, "zovra", publicAccess), com);
  // The third module gets the same two imports in the same order, partner first.
  EXPECT_EQ(Imports(third), (std::vector<Module *>{partner, com}));
  // Still two entries: the third module's import made neither runtime name load again.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ModuleTest, RuntimeNamedZovraIsReusedWithoutPartner) {
  eModule_SetRuntimeEntries(RuntimeLoad, RuntimeUnload);
  // A module loaded statically under the name "zovra" answers both runtime names by itself.
  // "other" imports the same record twice, and no partner or further runtime load appears.
  Module * runtime = eModule_LoadStatic(app, "zovra", publicAccess, RuntimeLoad, RuntimeUnload);
  Module * other = NewModule(app, "other");
  EXPECT_EQ(eModule_Load(other, "zovra", publicAccess), runtime);
  EXPECT_EQ(eModule_Load(other, "zovraCOM", publicAccess), runtime);
  EXPECT_EQ(Imports(other), (std::vector<Module *>{runtime, runtime}));
  EXPECT_EQ(events, std::vector<std::string>{"runtime load zovra"});
}

/* ---- Separate libraries ---- */

#ifdef _WIN32

/* The folder of the test program, with its final separator, in UTF-8. */
std::string ProgramFolder() {
  char path[MAX_LOCATION];
  // An empty result makes LibraryFileNames fail its first assertion.
  if (!LocateModule(nullptr, path)) return "";
  std::string folder = path;
  // Keeps everything up to and including the last slash or backslash. If there were no separator,
  // npos + 1 wraps to 0 and the result is empty too.
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// Converts the UTF-16 path that Module_LibraryPath builds into UTF-8 and frees the converted
// buffer with eSystem_Delete. A refusal becomes the text "(refused)", so it compares against the
// case table like any path.
std::string LibraryPath(const char * name) {
  uint16 path[MAX_LOCATION];
  if (!Module_LibraryPath(name, path)) return "(refused)";
  char * utf8 = zovra::sys::UTF16toUTF8(path);
  std::string result = utf8;
  eSystem_Delete(utf8);
  return result;
}

// Tells whether a library file is loaded in this process right now. The tests use it to see that a
// library was really loaded and later released.
bool IsInProcess(const wchar_t * file) { return GetModuleHandleW(file) != nullptr; }

std::vector<Module *> unloadedModules;
// The test library is expected to call the function registered under TestHost_ModuleUnloaded from
// its unload entry, with its module; this records those calls.
void NoteUnloaded(Module * module) { unloadedModules.push_back(module); }

TEST_F(ModuleTest, LibraryFileNames) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  // longName alone fills MAX_LOCATION, so any path built from it must be refused.
  const std::string longName(MAX_LOCATION, 'a');
  // With a limit of L and a folder of F characters, fitting has L-1-F-4 characters. folder +
  // fitting + ".dll" is then L-1 long, leaving room for the terminating zero; one more 'b' is
  // refused.
  const std::string fitting = std::string(MAX_LOCATION - 1 - folder.size() - 4, 'b');
  // A bare name resolves in the program folder, with ".dll" added only when it has no extension.
  // Absolute drive paths and UNC paths are used as given. Empty names, names with a folder part,
  // names starting with "..", drive-relative and root-relative names are refused.
  const struct {
    std::string name;
    std::string path;
  } cases[] = {
      {"mydriver", folder + "mydriver.dll"},
      {"mydriver.bin", folder + "mydriver.bin"},
      {"my.driver.dll", folder + "my.driver.dll"},
      {"C:\\lib\\mydriver", "C:\\lib\\mydriver.dll"},
      {"c:/lib/dir.d/file", "c:/lib/dir.d/file.dll"},
      {"\\\\server\\share\\mydriver.dll", "\\\\server\\share\\mydriver.dll"},
      {"", "(refused)"},
      {"sub\\mydriver", "(refused)"},
      {"sub/mydriver", "(refused)"},
      {"..", "(refused)"},
      {"..mydriver", "(refused)"},
      {"C:mydriver", "(refused)"},
      {"\\mydriver", "(refused)"},
      {fitting, folder + fitting + ".dll"},
      {fitting + "b", "(refused)"},
      {"C:\\" + longName, "(refused)"},
  };
  for (const auto & c : cases) {
    // Names longer than 40 characters are cut in the trace so failure output stays readable.
    std::string shown = c.name.substr(0, 40);
    if (c.name.size() > 40) shown += "...";
    SCOPED_TRACE(shown);
    EXPECT_EQ(LibraryPath(c.name.c_str()), c.path);
  }
}

TEST_F(ModuleTest, LibraryModuleLoadsRegistersAndUnloads) {
  unloadedModules.clear();
  eSystem_RegisterFunction("TestHost_ModuleUnloaded", "void(Module)", reinterpret_cast<void *>(NoteUnloaded), app,
                           baseSystemAccess);
  // The library must not be loaded yet, so the later checks see the load and release done by this
  // test.
  ASSERT_FALSE(IsInProcess(L"zovraTestModule.dll"));
  Module * module = eModule_LoadStrict(app, "zovraTestModule", publicAccess);
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(module->module.name, "zovraTestModule");
  EXPECT_NE(module->module.library, nullptr);
  EXPECT_EQ(module->module.origImportType, normalImport);
  EXPECT_NE(module->module.Unload, nullptr);
  EXPECT_EQ(Imports(app), std::vector<Module *>{module});
  Class * gadget = eSystem_FindClass(app, "TestModuleGadget");
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->module, module);
  EXPECT_TRUE(IsInProcess(L"zovraTestModule.dll"));

  char path[MAX_LOCATION];
  // The loaded library is found in the program folder.
  ASSERT_TRUE(LocateModule("zovraTestModule.dll", path));
  EXPECT_EQ(std::string(path), ProgramFolder() + "zovraTestModule.dll");

  // Reusing the record by name adds a second import, so two unloads are needed before the library
  // goes.
  EXPECT_EQ(eModule_LoadStrict(app, "zovraTestModule", publicAccess), module) << "reused by name";
  eModule_Unload(app, module);
  eModule_Unload(app, module);
  EXPECT_EQ(unloadedModules, std::vector<Module *>{module}) << "the library's unload entry ran";
  EXPECT_EQ(eSystem_FindClass(app, "TestModuleGadget"), nullptr);
  EXPECT_FALSE(IsInProcess(L"zovraTestModule.dll")) << "the library was released";
  // Once the library is released, LocateModule no longer finds it.
  EXPECT_FALSE(LocateModule("zovraTestModule.dll", path));
}

TEST_F(ModuleTest, LibraryNameWithAnExtensionIsUsedUnchanged) {
  // A name that already has an extension is loaded as given: the .bin copy, not the .dll, is what
  // appears in the process.
  Module * module = eModule_LoadStrict(app, "zovraTestModule.bin", publicAccess);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(eSystem_FindClass(app, "TestModuleGadget"), nullptr);
  EXPECT_TRUE(IsInProcess(L"zovraTestModule.bin"));
  eModule_Unload(app, module);
  EXPECT_FALSE(IsInProcess(L"zovraTestModule.bin"));
}

TEST_F(ModuleTest, LibraryThatRefusesToLoadIsReleased) {
  // With this function registered, the test library's load is expected to fail. The library must
  // then be released, leaving no import and no list entry.
  eSystem_RegisterFunction("TestHost_RefuseLoad", "void()", reinterpret_cast<void *>(NoteUnloaded), app,
                           baseSystemAccess);
  EXPECT_EQ(eModule_LoadStrict(app, "zovraTestModule", publicAccess), nullptr);
  EXPECT_TRUE(Imports(app).empty());
  EXPECT_TRUE(LoadedNames(app).empty());
  EXPECT_FALSE(IsInProcess(L"zovraTestModule.dll"));
}

TEST_F(ModuleTest, NoModuleFromAMissingLibraryOrOneWithoutLoadEntry) {
  EXPECT_EQ(eModule_LoadStrict(app, "mydriver", publicAccess), nullptr);
  EXPECT_EQ(eModule_Load(app, "mydriver", publicAccess), nullptr);
  // A name with a parent-folder part gives no module.
  EXPECT_EQ(eModule_LoadStrict(app, "..\\mydriver", publicAccess), nullptr);

  // A system library given by absolute path loads, but exports no load entry.
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  char * systemFolder = zovra::sys::UTF16toUTF8(reinterpret_cast<uint16 *>(system));
  const std::string versionDll = std::string(systemFolder) + "\\version.dll";
  eSystem_Delete(systemFolder);
  // version.dll may already be loaded by something else in the process, so the release check runs
  // only when this test caused the load.
  const bool wasLoaded = IsInProcess(L"version.dll");
  EXPECT_EQ(eModule_LoadStrict(app, versionDll.c_str(), publicAccess), nullptr);
  if (!wasLoaded) {
    EXPECT_FALSE(IsInProcess(L"version.dll")) << "released again";
  }
  EXPECT_TRUE(Imports(app).empty());
  EXPECT_TRUE(LoadedNames(app).empty());
}

TEST_F(ModuleTest, RuntimeFromALibraryBringsTheCoreWhenTheRuntimeIsNotLoaded) {
  eModule_SetRuntimeEntries(RuntimeLoad, RuntimeUnload);
  // Loading "zovra" from the library also brings zovraCOM through RuntimeLoad, imported first.
  // Only that runtime load is logged, because zovra itself comes from the library.
  Module * runtime = eModule_Load(app, "zovra", publicAccess);  // zovra.dll next to the program
  ASSERT_NE(runtime, nullptr);
  EXPECT_NE(runtime->module.library, nullptr);
  ASSERT_EQ(Imports(app).size(), 2u);
  EXPECT_STREQ(Imports(app)[0]->module.name, "zovraCOM");
  EXPECT_EQ(Imports(app)[1], runtime);
  EXPECT_EQ(events, std::vector<std::string>{"runtime load zovraCOM"});
}

TEST_F(ModuleTest, RuntimeFromALibraryAloneWhenTheRuntimeServesAnotherModule) {
  eModule_SetRuntimeEntries(RuntimeLoad, RuntimeUnload);
  ASSERT_NE(eModule_LoadStatic(app, "embedded", publicAccess, RuntimeLoad, RuntimeUnload), nullptr);
  Module * other = NewModule(app, "other");
  // A module served by the runtime entries already exists, under the name "embedded", so the
  // library runtime is imported alone, without a zovraCOM partner.
  Module * runtime = eModule_Load(other, "zovra", publicAccess);
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(Imports(other), std::vector<Module *>{runtime});
}

TEST_F(ModuleTest, LocateModule) {
  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  char * exePath = zovra::sys::UTF16toUTF8(reinterpret_cast<uint16 *>(exe));
  const std::string executable = exePath;
  eSystem_Delete(exePath);
  std::string exeName = executable.substr(executable.find_last_of("\\/") + 1);
  // The lookup below must therefore add the extension itself to find the program.
  exeName = exeName.substr(0, exeName.size() - 4);  // without ".exe"

  char path[MAX_LOCATION];
  ASSERT_TRUE(LocateModule(nullptr, path));
  EXPECT_EQ(std::string(path), executable);
  // An empty name is treated like null and gives the program itself.
  ASSERT_TRUE(LocateModule("", path));
  EXPECT_EQ(std::string(path), executable);
  ASSERT_TRUE(LocateModule(exeName.c_str(), path)) << "found with .exe added";
  EXPECT_EQ(std::string(path), executable);

  ASSERT_TRUE(LocateModule("kernel32", path));
  std::string kernel = path;
  // Lowercased so the check does not depend on how the system cases the file name. The final 13
  // characters are "\kernel32.dll" with its separator.
  for (char & c : kernel) c = (char)tolower((unsigned char)c);
  EXPECT_EQ(kernel.substr(kernel.size() - 13), "\\kernel32.dll");

  // longName is longer than MAX_LOCATION; the lookup must fail without writing into path.
  const std::string longName(MAX_LOCATION + 10, 'k');
  for (const char * missing : {"notLoadedAnywhere", "notLoadedAnywhere.dll", longName.c_str()}) {
    // Filling the buffer with 'x' shows that a failed lookup writes nothing, not even a zero at
    // the start.
    memset(path, 'x', sizeof(path));
    EXPECT_FALSE(LocateModule(missing, path));
    EXPECT_EQ(path[0], 'x') << "left untouched";
  }
}

#endif  // _WIN32

}  // namespace

/* ---- Class data a class owns, through the unload ----

   A block each class of a family owns in its class data, made by the module that registered the
   family's base and freed by that module's unload, while a class derived from the base is
   registered by the program's own module. The program's module is the Application: it releases
   the modules it imported before its own classes, so the base's module frees the blocks of the
   derived class too. A derived class must never start with its base's block. */

namespace ownClassDataTest {

/* The base of the family, registered by the module "shelves". */
struct Shelf : RuntimeClass<Shelf> {
  static constexpr ClassDeclaration declaration{"demo::Shelf", "", normalClass};
  struct ClassData {
    const char * label; /* handed down */
    int * cache;        /* each class's own block */
  };
  // Declares cache as owned, so a derived class's copy starts null instead of taking the base's
  // pointer. label is not declared this way and is handed down.
  static void Describe(ClassBuilder<Shelf> & c) { c.OwnClassData<&ClassData::cache>(); }
};

/* Registered by the program's module, from a base of another module. */
struct BookShelf : RuntimeClass<BookShelf> {
  static constexpr ClassDeclaration declaration{"demo::BookShelf", "demo::Shelf", normalClass};
  struct ClassData {
    int shelves;
  };
};

/* Gives `cls` and every class derived from it a block of its own where it has none. */
void MakeCaches(Class * cls) {
  // Taken by reference so the new block is stored in the class's own data. An existing block is
  // kept, so calling this again only fills classes that have none yet.
  int *& cache = Shelf::ClassDataOf(cls)->cache;
  // A zeroed block of four ints.
  if (!cache) cache = static_cast<int *>(eSystem_New0(4 * sizeof(int)));
  // Each derivatives link carries the derived Class in data; the recursion covers the whole family
  // below cls.
  for (auto * link = static_cast<zovra::sys::OldLink *>(cls->derivatives.first); link; link = link->next)
    MakeCaches(static_cast<Class *>(link->data));
}

/* Frees the blocks of `cls` and of every class derived from it, as the module's unload does. */
void FreeCaches(Class * cls) {
  int *& cache = Shelf::ClassDataOf(cls)->cache;
  eSystem_Delete(cache);
  // Nulled after freeing so the field never keeps a freed pointer, and a later MakeCaches makes a
  // fresh block.
  cache = nullptr;
  for (auto * link = static_cast<zovra::sys::OldLink *>(cls->derivatives.first); link; link = link->next)
    FreeCaches(static_cast<Class *>(link->data));
}

bool LoadShelves(Module * module) {
  // If registration fails, the module's load fails.
  if (!RegisterRuntimeClass<Shelf>(module)) return false;
  // ClassDataOf() with no argument addresses Shelf's own class data. BookShelf is expected to
  // inherit the label set here.
  Shelf::ClassDataOf()->label = "shelf";
  return true;
}

bool UnloadShelves(Module *) {
  // Guarded because Shelf::_class stays null if registration failed.
  if (Shelf::_class) FreeCaches(Shelf::_class);
  return true;
}

TEST(OwnClassData, ADerivedClassOfAnotherModuleKeepsItsOwnBlockThroughTheUnload) {
  const struct {
    const char * name;
    bool cachedBeforeDerived; /* the base's block exists when the derived class is registered */
  } cases[] = {{"derived class registered after the base made its block", true},
               {"derived class registered before the blocks were made", false}};
  // Run twice, with Shelf's block made before or after BookShelf is registered. Either way
  // BookShelf must start with a null block.
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    const int blocks = LivePooledBlocks();
    // Each case makes its own application, so the block count can come back to what it was before
    // the case.
    Application * app = __zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(app, nullptr);
    ASSERT_NE(eModule_LoadStatic(app, "shelves", publicAccess, LoadShelves, UnloadShelves), nullptr);
    if (c.cachedBeforeDerived) MakeCaches(Shelf::_class);
    ASSERT_NE(RegisterRuntimeClass<BookShelf>(app), nullptr);
    // Reads the Shelf part of BookShelf's class data.
    Shelf::ClassData * own = Shelf::ClassDataOf(BookShelf::_class);
    EXPECT_STREQ(own->label, "shelf") << "a value is handed down";
    EXPECT_EQ(own->cache, nullptr) << "a block is not";
    // Keeps Shelf's existing block and gives BookShelf a block of its own.
    MakeCaches(Shelf::_class);
    ASSERT_NE(own->cache, nullptr);
    EXPECT_NE(own->cache, Shelf::ClassDataOf()->cache);
    // Unloads "shelves", whose FreeCaches frees both blocks. A shared pointer would be freed
    // twice, or one block would be left alive.
    ReleaseApplication(app);
    EXPECT_EQ(LivePooledBlocks(), blocks) << "each block freed once, nothing left";
  }
}

}  // namespace ownClassDataTest
