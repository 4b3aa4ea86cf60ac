/* Choosing the interface driver, the graphics driver and the skin by name, on two test
   interfaces (the graphical Test driver hosting "LFB", and a console-like one hosting a
   text-mode graphics driver) with graphical and text-mode test skins. Logged texts are read
   from the error log's buffer. */
#include <gtest/gtest.h>

#include <string>

#include "graphics/displayDriver.h"
#include "gui/core/skin.h"
#include "system/environment.h"
#include "system/errorLog.h"
#include "system/systemRecord.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"

#include <windows.h>

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::gfx::PixelFormat;
using zovra::gfx::Resolution;

namespace {

/* The console-like interface: its own calls counted apart from the Test driver's. */
struct Console {
  bool initializeAnswer = true;
  int initializes = 0, terminates = 0;
} console;

bool Console_Initialize() {
  console.initializes++;
  return console.initializeAnswer;
}
void Console_Terminate() { console.terminates++; }
const char * consoleDrivers[] = {"TestText"};
const char ** Console_GraphicsDrivers(int * count) {
  *count = 1;
  return consoleDrivers;
}
void Console_EnsureFullScreen(bool * fullScreen) { *fullScreen = true; }
bool Console_ScreenMode(bool, Resolution, PixelFormat, int, bool * textMode) {
  *textMode = true;
  return true;
}

struct ConsoleInterface : RuntimeClass<ConsoleInterface> {
  static constexpr ClassDeclaration declaration{"test::ConsoleInterface", "zovra::gui::Interface", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ConsoleInterface> & c) {
    c.ClassLevelValue(Interface::name, "TestConsole");
    c.Override(Interface::Initialize, Console_Initialize);
    c.Override(Interface::Terminate, Console_Terminate);
    c.Override(Interface::GraphicsDrivers, Console_GraphicsDrivers);
    c.Override(Interface::EnsureFullScreen, Console_EnsureFullScreen);
    c.Override(Interface::ScreenMode, Console_ScreenMode);
  }
};

/* A graphics driver that draws character cells. */
struct TextDisplayDriver : RuntimeClass<TextDisplayDriver> {
  static constexpr ClassDeclaration declaration{"test::TextDisplayDriver", "zovra::gfx::DisplayDriver", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TextDisplayDriver> & c) {
    c.ClassLevelValue(zovra::gfx::DisplayDriver::name, "TestText");
  }
};

struct TextSkin : RuntimeClass<TextSkin> {
  static constexpr ClassDeclaration declaration{"test::TextSkin", "zovra::gui::Skin", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<TextSkin> & c) {
    c.ClassLevelValue(Skin::name, "Text");
    c.ClassLevelValue(Skin::textMode, 1);
  }
};

struct OtherSkin : RuntimeClass<OtherSkin> {
  static constexpr ClassDeclaration declaration{"test::OtherSkin", "zovra::gui::Skin", normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<OtherSkin> & c) { c.ClassLevelValue(Skin::name, "Other"); }
};

class SwitchModeTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    console = Console();
    ASSERT_NE(RegisterRuntimeClass<ConsoleInterface>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<TextDisplayDriver>(app), nullptr);
    zovra::gfx::DisplayDriver::ClassDataOf(TextDisplayDriver::_class)->textMode = true;
    ASSERT_NE(RegisterRuntimeClass<TextSkin>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<OtherSkin>(app), nullptr);
    zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::buffer, nullptr);
  }
  void TearDown() override {
    zovra::sys::SetLoggingMode(zovra::sys::LoggingMode::noLogging, nullptr);
    GuiFixture::TearDown();
  }
  /* The application on the Test driver with the Test skin; trace and log emptied. */
  void Start() {
    MakeGuiApplication();
    GuiApplication::Initialize(app, true);
    ASSERT_EQ(Gui()->interfaceDriver, TestInterface::_class);
    /* The first graphical skin registered is the runtime's own; these tests start from the Test skin. */
    ASSERT_TRUE(GuiApplication::ApplySkinByName(app, "Test"));
    ASSERT_EQ(Gui()->currentSkin, TestSkin::_class);
    TestDriver().trace.clear();
    Logged();
  }
  /* What was logged since the last call. */
  std::string Logged() {
    const char * buffer = zovra::sys::systemRecord.errorBuffer;
    std::string text = buffer ? buffer : "";
    if (buffer) zovra::sys::systemRecord.errorBuffer[0] = 0;
    return text;
  }
  bool Switch(const char * driverName, const char * skinName, bool fallBack, bool fullScreen = false) {
    const bool answer =
        GuiApplication::SwitchMode(app, fullScreen, driverName, (Resolution)0, (PixelFormat)0, 0, skinName, fallBack);
    EXPECT_FALSE(Gui()->modeSwitching);
    return answer;
  }
};

TEST_F(SwitchModeTest, TheCurrentModeAgainIsNothingToDo) {
  Start();
  const struct {
    const char * driver;
    const char * skin;
  } cases[] = {{nullptr, nullptr}, {"LFB", nullptr}, {nullptr, "Test"}, {"LFB", "Test"}};
  for (const auto & c : cases) {
    EXPECT_TRUE(Switch(c.driver, c.skin, true));
    EXPECT_TRUE(TestDriver().trace.empty()) << TestDriver().trace.front();
    EXPECT_EQ(TestDriver().terminateCalls, 0);
  }
  EXPECT_EQ(Logged(), "");
}

TEST_F(SwitchModeTest, AnUnknownDriverIsLoggedWithTheGuiTextAndTheOldOneStays) {
  Start();
  EXPECT_FALSE(Switch("Nope", nullptr, true));
  EXPECT_EQ(Logged(), "System Error [0]: Graphics driver not supported by any user interface system (Nope).\n");
  EXPECT_EQ(zovra::sys::GetLastErrorCode(), (uint)driverNotSupported);
  EXPECT_EQ(Gui()->interfaceDriver, TestInterface::_class);
  EXPECT_STREQ(Gui()->driver, "LFB");
  EXPECT_EQ(Gui()->currentSkin, TestSkin::_class);
}

TEST_F(SwitchModeTest, SkinsFollowTheDriversTextMode) {
  Start();
  /* A text skin does not go on a graphical driver. */
  EXPECT_FALSE(GuiApplication::ApplySkinByName(app, "Text"));
  EXPECT_EQ(Gui()->currentSkin, TestSkin::_class);
  EXPECT_FALSE(Switch("LFB", "Text", false));
  EXPECT_EQ(Gui()->currentSkin, TestSkin::_class);
  EXPECT_EQ(Logged(), "System Error [0]: Graphics driver not supported by any user interface system (LFB).\n");
  /* A graphical skin by name. */
  EXPECT_TRUE(GuiApplication::ApplySkinByName(app, "Other"));
  EXPECT_STREQ(GuiApplication::skin.Get(app), "Other");
  GuiApplication::skin.Set(app, "Test");
  EXPECT_STREQ(GuiApplication::skin.Get(app), "Test");
  /* To the text driver: the current skin does not fit, so the first that does is taken. */
  EXPECT_FALSE(Switch("TestText", "Other", false)); /* no text driver serves a graphical skin */
  EXPECT_EQ(Logged(), "System Error [0]: Graphics driver not supported by any user interface system (TestText).\n");
  EXPECT_TRUE(Switch("TestText", nullptr, false));
  EXPECT_EQ(Gui()->interfaceDriver, ConsoleInterface::_class);
  EXPECT_TRUE(Gui()->textMode);
  EXPECT_TRUE(Gui()->fullScreenMode);
  EXPECT_EQ(Gui()->currentSkin, TextSkin::_class);
  EXPECT_STREQ(Gui()->driver, "TestText");
  EXPECT_EQ(TestDriver().terminateCalls, 1);
  /* A text skin asked for with no driver name keeps the text driver. */
  EXPECT_TRUE(Switch(nullptr, "Text", false, true));
  EXPECT_EQ(console.initializes, 1);
  /* A graphical skin with no driver name searches for a graphical driver: the first registered,
     the runtime's Win32 driver. */
  EXPECT_TRUE(Switch(nullptr, "Other", false));
  EXPECT_STREQ(InterfaceDriverName(Gui()->interfaceDriver), "Win32");
  EXPECT_EQ(Gui()->currentSkin, OtherSkin::_class);
  EXPECT_FALSE(Gui()->textMode);
  EXPECT_EQ(console.terminates, 1);
}

TEST_F(SwitchModeTest, AFailedSwitchLeavesNothingHalfSetAndFallsBack) {
  Start();
  console.initializeAnswer = false;
  EXPECT_FALSE(Switch("TestText", nullptr, true));
  EXPECT_EQ(console.terminates, 1); /* the driver that failed is undone */
  EXPECT_EQ(Logged(), "System Error [0]: Driver/Mode switch failed (TestText).\n");
  EXPECT_EQ(Gui()->interfaceDriver, TestInterface::_class); /* the fall-back */
  /* It names no skin: the first graphical one, the runtime's own. */
  EXPECT_EQ(Gui()->currentSkin, FindSkin("Windows"));
  ASSERT_NE(Gui()->currentSkin, nullptr);
  EXPECT_STREQ(Gui()->driver, "LFB");

  TestDriver().initializeAnswer = false;
  EXPECT_FALSE(Switch("TestText", nullptr, true));
  EXPECT_EQ(Logged(),
            "System Error [0]: Driver/Mode switch failed (TestText).\n"
            "System Error [0]: Driver/Mode switch failed (LFB).\n"
            "Error falling back to previous video mode.\n");
  EXPECT_EQ(Gui()->interfaceDriver, nullptr);
  EXPECT_EQ(Gui()->currentSkin, nullptr);
  EXPECT_EQ(TestDriver().terminateCalls, 3); /* left, then failed twice */
}

TEST_F(SwitchModeTest, AGraphicalProgramWithoutAChoiceGetsTheWin32Driver) {
  MakeGuiApplication();
  zovra::sys::SetEnvironment("ZOVRA_DRIVER", "");
  app->app.isGUIApp = true;
  GuiApplication::Initialize(app, true);
  EXPECT_STREQ(InterfaceDriverName(Gui()->interfaceDriver), "Win32");
  EXPECT_STREQ(Gui()->driver, "GDI");
  EXPECT_EQ(Logged(), "");
  EXPECT_FALSE(Gui()->modeSwitching);
}

TEST_F(SwitchModeTest, TheFirstDriverComesFromTheEnvironmentOrTheKindOfApplication) {
  /* The console driver makes a console of its own only for a process without one. Wine starts
     this program with a console that has no screen buffer, and a console test before may have
     let it go, which no call gets back: the test lets it go itself, so that every run starts
     without one. */
  FreeConsole();
  ASSERT_EQ(GetConsoleWindow(), nullptr);
  ASSERT_FALSE(AttachConsole(ATTACH_PARENT_PROCESS));
  /* A start that finds no driver lets the next one try again, so the rows run in one
     application, the one that succeeds last. The console driver's own console takes its
     screen mode, so its name is recorded before the display fails; "Nope" then falls back to
     it, and the console driver writes what was logged so far to standard output as it goes. */
  const struct {
    const char * environment;
    bool graphical;
    Class ** interface;
    const char * printed;
    const char * logged;
  } cases[] = {
      /* The console driver is found, but no text-mode display driver serves it. */
      {"", false, nullptr, "", "System Error [0]: Driver/Mode switch failed (Win32Console).\n"},
      {"Nope", true, nullptr, "System Error [0]: Graphics driver not supported by any user interface system (Nope).\n",
       "System Error [0]: Driver/Mode switch failed (Win32Console).\nError falling back to previous video mode.\n"},
      {"TestText", true, &ConsoleInterface::_class, "", ""},
  };
  MakeGuiApplication();
  for (const auto & c : cases) {
    zovra::sys::SetEnvironment("ZOVRA_DRIVER", c.environment);
    app->app.isGUIApp = c.graphical;
    ::testing::internal::CaptureStdout();
    GuiApplication::Initialize(app, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.environment;
    EXPECT_EQ(Gui()->interfaceDriver, c.interface ? *c.interface : nullptr) << c.environment;
    EXPECT_EQ(Logged(), c.logged) << c.environment;
    EXPECT_FALSE(Gui()->modeSwitching);
  }
  EXPECT_TRUE(Gui()->textMode);
  EXPECT_EQ(Gui()->currentSkin, TextSkin::_class);
  EXPECT_EQ(GetConsoleWindow(), nullptr) << "the console driver's console went with it";
}

/* Driver and skin names come from the environment and from settings: any bytes at any length
   choose nothing unknown, log what they name, and leave the mode as it was. */
TEST_F(SwitchModeTest, AnyNamesLeaveTheModeAsItWas) {
  Start();
  const std::vector<fuzz::Bytes> names = {{'L', 'F', 'B'}, {'T', 'e', 's', 't'}, {'O', 't', 'h', 'e', 'r'}};
  fuzz::Run(500, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes driver = fuzz::Input(rng, names, rng.OneIn(8) ? 3000 : 64);
    fuzz::Bytes skin = fuzz::Input(rng, names);
    const std::string driverName(driver.begin(), driver.end()), skinName(skin.begin(), skin.end());
    const bool answer = Switch(driverName.c_str(), rng.OneIn(2) ? skinName.c_str() : nullptr, true);
    Logged();
    /* Whatever happened, a graphical mode on the Test driver is what is left. */
    ASSERT_EQ(Gui()->interfaceDriver, TestInterface::_class) << fuzz::Hex(driver);
    ASSERT_FALSE(Gui()->modeSwitching);
    ASSERT_STREQ(Gui()->driver, "LFB");
    ASSERT_NE(Gui()->currentSkin, nullptr);
    if (answer) {
      ASSERT_STREQ(driverName.c_str(), "LFB") << fuzz::Hex(driver);
    }
  });
}

}  // namespace
