/* The data-access library's load and unload as start-up runs them: the library's load brings the
 * runtime up whole before its own classes, the program's later import of the runtime only adds an
 * import, and the unload leaves nothing behind, so that load, unload, load works.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dataAccessInternal.h"
#include "data/library.h"
#include "data/texts.h"
#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "runtime/runtimeLibrary.h"
#include "system/translations.h"
#include "system/environment.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;

namespace {

class LibraryLoadTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseApplication(app); }

  /* The Application, then the library, then the program's own import of the runtime. */
  void StartUp() {
    app = __zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(app, nullptr);
    testing::internal::CaptureStdout();
    library = eModule_LoadStatic(app, "ZDA", publicAccess, zda::LoadZDALibrary, zda::UnloadZDALibrary);
    runtimeBeforeImport = zovra::GetRuntimeLibraryModule();
    runtime = eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(library, nullptr);
    ASSERT_NE(runtime, nullptr);
  }

  static bool Imports(Module * importer, Module * module) {
    for (auto * sub = static_cast<SubModule *>(importer->module.modules.first); sub; sub = sub->next)
      if (sub->module == module) return true;
    return false;
  }

  Application * app = nullptr;
  Module * library = nullptr;
  Module * runtime = nullptr;
  Module * runtimeBeforeImport = nullptr;
};

TEST_F(LibraryLoadTest, TheRuntimeIsLoadedWholeByTheLibraryAndOnlyImportedByTheProgram) {
  StartUp();
  /* The library's load made the runtime; the program's import reused it. */
  EXPECT_EQ(runtimeBeforeImport, runtime);
  EXPECT_EQ(zovra::GetRuntimeLibraryModule(), runtime);
  EXPECT_TRUE(Imports(library, runtime));
  EXPECT_TRUE(Imports(app, runtime));
  /* The runtime finished its load, and joined the application's modules, before the library. */
  std::vector<std::string> order;
  for (Module * m = static_cast<Module *>(app->app.allModules.first); m; m = m->module.next)
    order.push_back(m->module.name ? m->module.name : "");
  EXPECT_EQ(order, (std::vector<std::string>{"zovra", "ZDA"}));
  /* The library's classes stand on the runtime's, seen from the library and from the program. */
  for (Module * seenFrom : {library, static_cast<Module *>(app)}) {
    for (const char * name : {"zda::DataSource", "zda::Table", "zda::Id", "zovra::sys::DateTime", "zovra::sys::Mutex",
                              "zovra::com::Array<String>"})
      EXPECT_NE(eSystem_FindClass(seenFrom, name), nullptr) << name;
  }
  EXPECT_EQ(zda::LibraryModule(), library);
  EXPECT_NE(zda::LibraryMutex(), nullptr);
}

TEST_F(LibraryLoadTest, UnloadEmptiesTheModuleReferenceAndTheMutexAndLoadWorksAgain) {
  StartUp();
  ReleaseApplication(app);
  app = nullptr;
  EXPECT_EQ(zda::LibraryModule(), nullptr);
  EXPECT_EQ(zda::LibraryMutex(), nullptr);
  EXPECT_EQ(zovra::GetRuntimeLibraryModule(), nullptr);
  const int live = LivePooledBlocks();
  StartUp();
  EXPECT_EQ(zda::LibraryModule(), library);
  EXPECT_NE(eSystem_FindClass(library, "zda::DataSource"), nullptr);
  ReleaseApplication(app);
  app = nullptr;
  EXPECT_EQ(LivePooledBlocks(), live);
}

TEST_F(LibraryLoadTest, TheLibrarysCatalogueIsItsModulesWhileItsTextsComeFromTheProgramsCatalogue) {
  char saved[zovra::sys::MAX_LOCATION] = "";
  zovra::sys::GetWorkingDir(saved, sizeof saved);
  char program[zovra::sys::MAX_LOCATION];
  ASSERT_TRUE(LocateModule(nullptr, program));
  std::string folder = program;
  folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "translationFixtures";
  ASSERT_TRUE(zovra::sys::ChangeWorkingDir(folder.c_str()));
  zovra::sys::SetEnvironment("LANGUAGE", "de");
  StartUp();
  EXPECT_STREQ(zovra::GetTranslatedString(library, "BEGIN FAILED!\n", nullptr), "BEGIN FEHLGESCHLAGEN!\n");
  /* The program has loaded no catalogue of its own. */
  EXPECT_STREQ(zda::DataText("BEGIN FAILED!\n"), "BEGIN FAILED!\n");
  ReleaseApplication(app);
  app = nullptr;
  zovra::sys::UnsetEnvironment("LANGUAGE");
  zovra::sys::ChangeWorkingDir(saved);
}

}  // namespace
