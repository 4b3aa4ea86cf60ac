/* The data widgets' pictures for the golden comparison: a Group built on the Test driver over the
 * test display (whose 7 x 10 glyphs give every text a known extent and are only logged), repainted
 * as the main loop repaints it, taken with Grab and saved as PNG into the folder
 * SHEETRELAY_GOLDEN_FOLDER names (goldenOutput beside this program otherwise).
 * tests/gui/goldens.py draws the same scenes from the Group's numbers and compares them (the
 * DataWidgetGoldens test); the scenes' names, sizes and colours here are the ones it draws.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/ui/fieldWidgets.h"
#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "gui/core/guiApplication.h"
#include "gui/core/windowInternal.h"
#include "object/text/pathUtilities.h"
#include "tests/data/dataFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"

#include <windows.h>

namespace groupGoldenTest {

using namespace zovra::com;
using namespace zovra::gui;
namespace driver = zovra::gui::testing;

constexpr uint stageColor = 0xFF6A7B8Cu;  /* the stage the group stands on */
constexpr uint clientColor = 0xFFD8E4F0u; /* the group's own background */

class DataWidgetGoldens : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE(driver::RegisterTestInterface(app));
    driver::ResetTestDriver();
    driver::UseTestDriver();
    Instance * instance = app;
    eInstance_Evolve(&instance, GuiApplication::_class);
    app = static_cast<Application *>(instance);
    GuiApplication::Initialize(app, true);
    const char * named = getenv("SHEETRELAY_GOLDEN_FOLDER");
    folder = named && *named ? std::string(named) : ProgramFolder() + "goldenOutput";
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    if (stage) Window::Destroy(stage, 0);
    stage = nullptr;
    driver::ResetTestDriver();
    DataFixture::TearDown();
  }
  static std::string ProgramFolder() {
    char path[zovra::sys::MAX_LOCATION];
    if (!LocateModule(nullptr, path)) return "";
    std::string program = path;
    return program.substr(0, program.find_last_of("\\/") + 1);
  }
  static void Place(Instance * window, int x, int y, int w, int h) {
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
  }
  /* A borderless root of `w` x `h` on the test display, painted once alone. */
  void Stage(int w, int h) {
    stage = Window::New();
    Window::displayDriver.Set(stage, driver::testDisplayName);
    Window::SetState(stage, StateFlags::nativeDecorations, false);
    Window::borderStyle.Set(stage, BorderStyle::none);
    Place(stage, 0, 0, w, h);
    Window::Of(stage)->background = stageColor;
    ASSERT_TRUE(Window::Create(stage));
    Repaint();
  }
  void Repaint() {
    Instance * display = Window::Of(stage)->display;
    ASSERT_NE(display, nullptr);
    zovra::gfx::Display_Lock(display, true);
    UpdateDisplay(stage);
    zovra::gfx::Display_Unlock(display);
  }
  void Save(const char * name, Instance * window) {
    Repaint();
    Instance * bitmap = zovra::gfx::Bitmap::New();
    eInstance_IncRef(bitmap);
    EXPECT_TRUE(Grab(window, bitmap, nullptr, true)) << name;
    const std::string file = folder + "\\" + name + ".png";
    DeleteFileA(file.c_str());
    EXPECT_TRUE(zovra::gfx::Bitmap_Save(bitmap, file.c_str(), "png", nullptr)) << name;
    eInstance_DecRef(bitmap);
  }

  std::string folder;
  Instance * stage = nullptr;
};

/* Groups of 120 x 50 and 120 x 40 in black ink over their own background, titled "Data" and
   untitled: the outline from (0, 10) to (W - 5, H - 5), the grey shadow below and to the right,
   and the white plate behind the title label, which measures 4 x 7 by 10 on the test display (a
   label without a text is 80 wide). Only a title is written. */
TEST_F(DataWidgetGoldens, GroupFrameShadowAndTitlePlate) {
  const struct {
    const char * name;
    const char * title;
    int w, h;
    Size titleSize;
  } scenes[] = {{"groupTitled", "Data", 120, 50, {28, 10}}, {"groupUntitled", "", 120, 40, {80, 10}}};
  for (const auto & scene : scenes) {
    SCOPED_TRACE(scene.name);
    Stage(scene.w + 20, scene.h + 20);
    Instance * group = zda::Group::New();
    Window::parent.Set(group, stage);
    Place(group, 10, 10, scene.w, scene.h);
    Window::caption.Set(group, scene.title);
    Window::Of(group)->background = clientColor;
    Window::Of(group)->foreground = 0xFF000000u;
    ASSERT_TRUE(Window::Create(group));
    ASSERT_EQ(Window::Of(group)->clientSize.w, scene.w);
    ASSERT_EQ(Window::Of(group)->clientSize.h, scene.h);
    Instance * title = zda::Group::Of(group)->title;
    ASSERT_NE(title, nullptr);
    driver::ClearTestDisplayLog();
    Window::SetState(stage, StateFlags::fullRender, true);
    Save(scene.name, group);
    Window::SetState(stage, StateFlags::fullRender, false);
    EXPECT_EQ(Window::Of(title)->size.w, scene.titleSize.w);
    EXPECT_EQ(Window::Of(title)->size.h, scene.titleSize.h);
    std::vector<std::string> written;
    for (const auto & t : driver::TestDisplayCalls().texts)
      if (!t.text.empty()) written.push_back(t.text);
    EXPECT_EQ(written, *scene.title ? std::vector<std::string>{scene.title} : std::vector<std::string>{});
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

}  // namespace groupGoldenTest
