/* The "Windows" skin's buttons: the skin's drawing takes Button's OnRedraw slot, and the caption
   lands where the button's kind, state and alignment put it. Text is read from the driver's
   WriteText calls, with every character 6 pixels wide and 12 high. */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/displayDriver.h"
#include "gui/controls/button.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowSkin.h"
#include "gui/skins/windowsSkin.h"
#include "tests/common/slotPatch.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::controls::Button;
using zovra::gui::controls::ButtonState;

namespace {

std::vector<std::string> written;

void RecordingWriteText(Instance *, Instance *, int x, int y, const char * text, int len) {
  written.push_back(std::string(text, (size_t)len) + "@" + std::to_string(x) + "," + std::to_string(y));
}
void FixedTextExtent(Instance *, Instance *, const char *, int len, int * width, int * height) {
  if (width) *width = 6 * len;
  if (height) *height = len > 0 ? 12 : 0;
}

class WindowsSkinButtonTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    GuiApplication::Initialize(app, true);
    stage = Window::New();
    Window::SetState(stage, StateFlags::nativeDecorations, false);
    Window::borderStyle.Set(stage, BorderStyle::none);
    Window::size.Set(stage, {120, 60});
    ASSERT_TRUE(Window::Create(stage));
    Instance * system = zovra::gfx::Display::Of(Window::Of(stage)->display)->displaySystem;
    Class * driver = zovra::gfx::DisplaySystem::Of(system)->driver;
    writeText.emplace(driver, zovra::gfx::DisplayDriver::WriteText, RecordingWriteText);
    textExtent.emplace(driver, zovra::gfx::DisplayDriver::TextExtent, FixedTextExtent);
  }
  void TearDown() override {
    writeText.reset();
    textExtent.reset();
    Window::Destroy(stage, 0);
    GuiFixture::TearDown();
  }
  void Repaint() {
    Instance * display = Window::Of(stage)->display;
    zovra::gfx::Display_Lock(display, true);
    UpdateDisplay(stage);
    zovra::gfx::Display_Unlock(display);
  }
  Instance * stage = nullptr;
  std::optional<testkit::SlotPatch<decltype(zovra::gfx::DisplayDriver::WriteText)>> writeText;
  std::optional<testkit::SlotPatch<decltype(zovra::gfx::DisplayDriver::TextExtent)>> textExtent;
};

TEST_F(WindowsSkinButtonTest, TheSkinDrawsButtonsAndGivesTheSlotBack) {
  const int slot = Window::OnRedraw.Slot();
  const Function skinned = reinterpret_cast<Function>(&zovra::gui::skins::WindowsSkin_Button_OnRedraw);
  ASSERT_EQ(Button::_class->_vTbl[slot], skinned);
  const Function unskinned = reinterpret_cast<Function>(Window::ClassDataOf(Button::_class)->unskinned[slot]);
  EXPECT_NE(unskinned, skinned);
  UnapplySkin(Window::_class);
  EXPECT_EQ(Button::_class->_vTbl[slot], unskinned);
  ApplySkin(Window::_class, "Windows", nullptr);
  EXPECT_EQ(Button::_class->_vTbl[slot], skinned);
}

struct TextCase {
  const char * name;
  const char * caption;
  ButtonState state;
  zovra::gfx::Alignment alignment;
  bool checkBox, radio, ellipsis, enabled;
  std::vector<std::string> written;
};

/* An 80 x 30 button: "OK" is 12 x 12. Push buttons centre the text in a room of W - 12 from
   x = 6 and at y = (H - 12 - 1) / 2, both moved by one while pressed; check boxes put it at 21;
   a disabled caption is drawn a second time, one pixel right and down, under the first. */
TEST_F(WindowsSkinButtonTest, TextPlacement) {
  using A = zovra::gfx::Alignment;
  using S = ButtonState;
  const TextCase cases[] = {
      {"centred", "OK", S::up, A::center, false, false, false, true, {"OK@34,8"}},
      {"pressed with offset", "OK", S::down, A::center, false, false, false, true, {"OK@35,9"}},
      {"right", "OK", S::up, A::right, false, false, false, true, {"OK@61,8"}},
      {"left", "OK", S::up, A::left, false, false, false, true, {"OK@6,8"}},
      {"disabled", "OK", S::up, A::center, false, false, false, false, {"OK@35,9", "OK@34,8"}},
      {"check box", "OK", S::up, A::center, true, false, false, true, {"OK@21,7"}},
      /* 18 pixels of dots leave room for 8 characters of the 68. */
      {"cut with dots", "ABCDEFGHIJKLMNOP", S::up, A::center, false, false, true, true, {"ABCDEFGH@6,8", "...@54,8"}},
      {"wider than its room, not cut", "ABCDEFGHIJKLMNOP", S::up, A::center, false, false, false, true,
       {"ABCDEFGHIJKLMNOP@6,8"}},
      {"radio keeps Button's own drawing", "OK", S::up, A::center, false, true, false, true, {"OK@21,7"}},
  };
  for (const TextCase & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * button = eInstance_New(Button::_class);
    Window::parent.Set(button, stage);
    Window::size.Set(button, {80, 30});
    Window::caption.Set(button, c.caption);
    if (c.checkBox) Button::isCheckbox.Set(button, true);
    if (c.radio) Button::isRadio.Set(button, true);
    Button::ellipsis.Set(button, c.ellipsis);
    Button::alignment.Set(button, c.alignment);
    ASSERT_TRUE(Window::Create(button));
    Button::buttonState.Set(button, c.state);
    Window::disabled.Set(button, !c.enabled);
    Window_Update(button, nullptr);
    written.clear();
    Repaint();
    EXPECT_EQ(written, c.written);
    Window::Destroy(button, 0);
  }
}

}  // namespace
