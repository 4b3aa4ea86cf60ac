/* The captions of push buttons, check boxes and radio buttons as the "TestDisplay" driver logs
 * them (7 pixels a glyph, 10 high): where each is written, the box it is clipped to and its
 * colour, a push button's moved by the offset while held and cut at its own edge when too wide.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testInterface.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

class ButtonTextTest : public PaintFixture {
 protected:
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  /* A mouse event at (5, 5) of `window`, sent to its root as the driver sends it. */
  static void Mouse(Instance * window, const Window::MouseHandler & method) {
    const Point p = Window::Of(window)->absPosition;
    TestDriver().pointerX = p.x + 5;
    TestDriver().pointerY = p.y + 5;
    Modifiers mods = 0;
    Window::MouseMessage(Window::Of(window)->rootWindow, method, p.x + 5, p.y + 5, &mods, false, false);
  }
  /* Each text written on the root's display after a full repaint but the root's own caption, as
     "text at x,y clip left..right,top..bottom in rrggbb", in display coordinates. */
  std::vector<std::string> Texts() {
    FullRepaint(root);
    std::vector<std::string> texts;
    for (const TextCall & t : TestDisplayCalls().texts) {
      if (t.text.empty() || t.text == "root") continue;
      char line[200];
      snprintf(line, sizeof line, " at %d,%d clip %d..%d,%d..%d in %06x", t.displayX, t.displayY,
               t.clip.left + t.displayX - t.x, t.clip.right + t.displayX - t.x, t.clip.top + t.displayY - t.y,
               t.clip.bottom + t.displayY - t.y, t.foreground & 0xFFFFFF);
      texts.push_back(t.text + line);
    }
    return texts;
  }
  Instance * root = nullptr;
};

/* The button lies at (10, 20) of the root. A push button of 60 x 25 centres "OK" (14 wide) in
   its room of 60 - 12 from x 6: 6 + (48 - 14) / 2 = 23, at y (25 - 10 - 1) / 2 = 7, one further
   right and down while held; right-aligned 6 + 48 - 14 - 1 = 39, left-aligned 6. A caption wider
   than the room starts at 6 and is cut at the button's edge. A check box or radio button writes
   at (21, (20 - 10 - 4) / 2). Every text is clipped to the button's client box. */
TEST_F(ButtonTextTest, CaptionsArePlacedClippedAndColouredByKind) {
  enum class Kind { push, checkBox, radio };
  const struct {
    const char * what;
    Kind kind;
    int w, h;
    const char * caption;
    std::function<void(Instance *)> setUp, reach;
    const char * expected;
  } cases[] = {
      {"centred", Kind::push, 60, 25, "OK", nullptr, nullptr, "OK at 33,27 clip 10..69,20..44 in 000000"},
      {"held", Kind::push, 60, 25, "OK", nullptr, [](Instance * b) { Mouse(b, Window::OnLeftButtonDown); },
       "OK at 34,28 clip 10..69,20..44 in 000000"},
      {"right", Kind::push, 60, 25, "OK", [](Instance * b) { Button::alignment.Set(b, zovra::gfx::Alignment::right); },
       nullptr, "OK at 49,27 clip 10..69,20..44 in 000000"},
      {"left", Kind::push, 60, 25, "OK", [](Instance * b) { Button::alignment.Set(b, zovra::gfx::Alignment::left); },
       nullptr, "OK at 16,27 clip 10..69,20..44 in 000000"},
      {"too wide", Kind::push, 40, 25, "Cancel all", nullptr, nullptr,
       "Cancel all at 16,27 clip 10..49,20..44 in 000000"},
      {"coloured", Kind::push, 60, 25, "OK", [](Instance * b) { Window::foreground.Set(b, 0xAA0000); }, nullptr,
       "OK at 33,27 clip 10..69,20..44 in aa0000"},
      {"check box", Kind::checkBox, 80, 20, "Yes", nullptr, nullptr, "Yes at 31,23 clip 10..89,20..39 in 000000"},
      {"check box checked", Kind::checkBox, 80, 20, "Yes", nullptr,
       [](Instance * b) {
         Mouse(b, Window::OnLeftButtonDown);
         Mouse(b, Window::OnLeftButtonUp);
       },
       "Yes at 31,23 clip 10..89,20..39 in 000000"},
      {"radio", Kind::radio, 80, 20, "No", nullptr, nullptr, "No at 31,23 clip 10..89,20..39 in 000000"},
      {"radio coloured", Kind::radio, 80, 20, "No", [](Instance * b) { Window::foreground.Set(b, 0x0000AA); }, nullptr,
       "No at 31,23 clip 10..89,20..39 in 0000aa"},
  };
  for (const auto & c : cases) {
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 200, 80, testDisplayName);
    Instance * button = Button::New();
    Window::parent.Set(button, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {20}};
    Window::anchor.Set(button, anchor);
    Window::size.Set(button, Size{c.w, c.h});
    Window::caption.Set(button, c.caption);
    if (c.kind == Kind::checkBox) Button::isCheckbox.Set(button, true);
    if (c.kind == Kind::radio) Button::isRadio.Set(button, true);
    if (c.setUp) c.setUp(button);
    ASSERT_TRUE(Window::Create(button)) << c.what;
    ASSERT_EQ(Window::Of(button)->clientSize.w, c.w) << c.what;
    ASSERT_EQ(Window::Of(button)->clientSize.h, c.h) << c.what;
    if (c.reach) c.reach(button);
    EXPECT_EQ(Texts(), std::vector<std::string>{c.expected}) << c.what;
    if (c.kind == Kind::checkBox && c.reach) {
      EXPECT_TRUE(Button::checked.Get(button)) << c.what;
    }
    Window::Destroy(root, 0);
    root = nullptr;
  }
}

}  // namespace
