/* The program in process on the Test driver, as the tests of its start-up and windows need it:
 * a scratch folder as the user's profile, the data library and the runtime loaded, the program's
 * boxes recorded (as "caption | text") instead of shown, and the settings' and the queue schema's
 * state forgotten before and after each test. StartProgram goes as far as the main loop would.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/programBoxes.h"
#include "app/queueDatabase.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "data/library.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "tests/gui/testInterface.h"
#include "tests/system/fileFixture.h"

class ProgramFixture : public ScratchFolderFixture {
 protected:
  void SetUp() override {
    using namespace zovra::com;
    ScratchFolderFixture::SetUp();
    SetEnvironmentVariableW(L"USERPROFILE", Wide(scratch).c_str());
    /* The libraries' loads print nothing a test looks at. */
    ::testing::internal::CaptureStdout();
    zda = eModule_LoadStatic(app, "ZDA", publicAccess, zda::LoadZDALibrary, zda::UnloadZDALibrary);
    runtime = eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule);
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(runtime, nullptr);
    ASSERT_TRUE(zovra::gui::testing::RegisterTestInterface(app));
    zovra::gui::testing::ResetTestDriver();
    zovra::gui::testing::UseTestDriver();
    Boxes().clear();
    zovra::app::SetProgramBoxShower(RecordBox);
    zovra::app::ForgetQueueSchema();
    zovra::app::ResetSettingsState();
  }
  void TearDown() override {
    if (created) zovra::app::DestroyProgramInstances();
    zovra::app::SetProgramBoxShower(nullptr);
    zovra::app::ResetSettingsState();
    zovra::app::ForgetQueueSchema();
    zovra::gui::testing::ResetTestDriver();
    ScratchFolderFixture::TearDown();
  }

  /* The start-up up to the main loop: registrations, look-ups, the application object, the
     globals; answers what was printed. */
  std::string StartProgram() {
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(zovra::app::RegisterProgramModules(app, zda));
    EXPECT_TRUE(zovra::app::ResolveProgramNames(app));
    zovra::com::Instance * instance = app;
    zovra::com::eInstance_Evolve(&instance, zovra::app::SheetrelayApp::_class);
    app = static_cast<zovra::com::Application *>(instance);
    created = zovra::app::CreateProgramInstances();
    EXPECT_TRUE(created);
    return ::testing::internal::GetCapturedStdout();
  }
  /* The settings file a former run left. */
  void WriteSettings(const char * json) { ASSERT_TRUE(WriteFileBytes(scratch + "\\sheetrelay.ini", json)); }

  /* The boxes the program showed since the test began, "caption | text" each. */
  static std::vector<std::string> & Boxes() {
    static std::vector<std::string> shown;
    return shown;
  }

  zovra::com::Module * zda = nullptr;
  zovra::com::Module * runtime = nullptr;
  bool created = false;

 private:
  static void RecordBox(zovra::com::Instance *, const char * caption, const char * text, zovra::com::uint32,
                        bool) {
    Boxes().push_back(std::string(caption) + " | " + text);
  }
};
