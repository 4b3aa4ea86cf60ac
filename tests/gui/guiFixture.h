/* A fresh application made a GuiApplication on the Test interface driver: the whole runtime
 * registered, the driver registered and chosen by "ZOVRA_DRIVER" as a program would choose it,
 * its state emptied. A test that needs its own application class (Init, Cycle, Terminate)
 * registers it and passes it to MakeGuiApplication; otherwise the GuiApplication itself is used.
 */
#pragma once

#include <gtest/gtest.h>

#include "gui/core/guiApplication.h"
#include "tests/gui/testInterface.h"
#include "tests/system/fileFixture.h"

class GuiFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(zovra::gui::testing::RegisterTestInterface(app));
    zovra::gui::testing::ResetTestDriver();
    zovra::gui::testing::UseTestDriver();
  }
  void TearDown() override {
    zovra::gui::testing::ResetTestDriver();
    FileFixture::TearDown();
  }

  /* Evolves the application into `cls` (GuiApplication or a class derived from it). */
  void MakeGuiApplication(zovra::com::Class * cls = zovra::gui::GuiApplication::_class) {
    zovra::com::Instance * instance = app;
    zovra::com::eInstance_Evolve(&instance, cls);
    app = static_cast<zovra::com::Application *>(instance);
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(zovra::gui::guiApp, app);
  }
  zovra::gui::GuiApplication::Data * Gui() { return zovra::gui::GuiApplication::Of(app); }

  /* The GuiApplication started with its desktop. With `testSkin`, windows lay out with the Test
     skin's fixed decoration sizes and no painting. */
  void StartGui(bool testSkin = false) {
    MakeGuiApplication();
    zovra::gui::GuiApplication::Initialize(app, true);
    ASSERT_NE(Gui()->desktop, nullptr);
    if (testSkin) Gui()->currentSkin = zovra::gui::testing::TestSkin::_class;
  }
};
