/* Texts as they reach the display and the system: the caption the "Windows" skin writes in a
   frame (its place, its cut, its colours) through the "TestDisplay" driver's log, a caption a
   window writes with its hot key, the captions a root's system window is given, and a font
   change reaching the windows that follow it. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphicsResources.h"
#include "tests/common/utf8.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::sys::Box;

namespace {

class WindowTextTest : public PaintFixture {
 protected:
  void TearDown() override {
    for (auto it = made.rbegin(); it != made.rend(); ++it) Window::Destroy(*it, 0);
    PaintFixture::TearDown();
  }
  Instance * Root(const char * caption, BorderStyle border, int w, int h, const char * driver = testDisplayName) {
    Instance * window = eInstance_New(NamedWindow::_class);
    if (driver) Window::displayDriver.Set(window, driver);
    if (caption) Window::caption.Set(window, caption);
    Window::borderStyle.Set(window, border);
    Window::nativeDecorations.Set(window, false); /* the skin draws the frame */
    Window::size.Set(window, {w, h});
    made.push_back(window);
    return window;
  }
  static Instance * Child(Instance * parent, const char * caption, int x = 0, int y = 0, int w = 50, int h = 40) {
    return Live(NamedWindow::_class, parent, caption, x, y, w, h);
  }
  static void Repaint(Instance * root) { RepaintRoot(root); }
  std::vector<Instance *> made;
};

/* The frame's caption: written at (d + 4, d + 2) of the window in black when active and in
   0x28323C when not, in a width of W - r - 2d - 4 (r = 52 with a maximize or minimize button,
   18 without); a caption that does not fit is cut and followed by "..." within that width. */
TEST_F(WindowTextTest, TheFramesCaptionIsPlacedAndCut) {
  ASSERT_TRUE(GuiApplication::ApplySkinByName(app, "Windows"));
  const struct {
    const char * name;
    BorderStyle border;
    WindowState state;
    bool maximizeButton, active;
    int d, r;
  } cases[] = {
      {"sizable", BorderStyle::sizable, WindowState::normal, false, true, 4, 18},
      {"sizable, inactive", BorderStyle::sizable, WindowState::normal, false, false, 4, 18},
      {"fixed", BorderStyle::fixed, WindowState::normal, false, true, 3, 18},
      {"with a maximize button", BorderStyle::sizable, WindowState::normal, true, true, 4, 52},
      {"maximized", BorderStyle::sizable, WindowState::maximized, true, true, 0, 52},
  };
  for (const auto & c : cases) {
    for (const std::string & caption : {std::string("Scan 12"), std::string(60, 'w')}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(caption.size()) + " bytes");
      Instance * root = Root(caption.c_str(), c.border, 240, 160);
      Window::hasMaximize.Set(root, c.maximizeButton);
      ASSERT_TRUE(Window::Create(root));
      if (c.state == WindowState::maximized) Window::state.Set(root, WindowState::maximized);
      ASSERT_EQ(Window::Of(root)->state, c.state);
      Window::SetState(root, StateFlags::active, c.active);
      FullRepaint(root);
      const int W = Window::Of(root)->size.w;
      const int room = W - c.r - 2 * c.d - 4;
      std::vector<TextCall> texts;
      for (const TextCall & t : TestDisplayCalls().texts)
        if (t.display == Window::Of(root)->display && !t.text.empty()) texts.push_back(t);
      ASSERT_FALSE(texts.empty());
      const TextCall & first = texts[0];
      EXPECT_EQ(first.displayX, c.d + 4);
      EXPECT_EQ(first.displayY, c.d + 2);
      EXPECT_EQ(first.foreground, c.active ? 0xFF000000u : 0xFF28323Cu);
      if ((int)caption.size() * testGlyphWidth < room) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(first.text, caption);
      } else {
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(caption.compare(0, first.text.size(), first.text), 0) << first.text;
        EXPECT_LT(first.text.size(), caption.size());
        EXPECT_EQ(texts[1].text, "...");
        EXPECT_EQ(texts[1].displayX, first.displayX + (int)first.text.size() * testGlyphWidth);
        EXPECT_LE((int)(first.text.size() + 3) * testGlyphWidth, room);
        EXPECT_GT((int)(first.text.size() + 4) * testGlyphWidth, room); /* no shorter than it must be */
      }
      Window::Destroy(root, 0);
      made.pop_back();
    }
  }
}

/* What the system window of a root is told: a document's name and marker, an untitled document,
   a frame's maximized document; a caption of 3000 bytes whose cut falls inside a character
   arrives as whole characters, at most 2047 bytes. */
TEST_F(WindowTextTest, RootsSystemWindowsGetTheShownCaption) {
  /* The document's state is pushed with the next caption. */
  Instance * editor = Root("Editor", BorderStyle::sizable, 200, 100);
  ASSERT_TRUE(Window::Create(editor));
  Window::fileName.Set(editor, "a.txt");
  Window::modifiedDocument.Set(editor, true);
  Window::caption.Set(editor, "Editor");
  EXPECT_EQ(TestDriver().roots[editor].caption, "Editor - a.txt *");

  Instance * untitled = Root(nullptr, BorderStyle::sizable, 200, 100);
  Window::isDocument.Set(untitled, true);
  ASSERT_TRUE(Window::Create(untitled));
  Window::Of(untitled)->documentID = 3;
  Window::caption.Set(untitled, nullptr);
  EXPECT_EQ(TestDriver().roots[untitled].caption, "Untitled 3");

  /* A frame with a menu bar whose active client is a maximized, fixed-border document: the
     document's caption reaches the frame's system window. */
  Instance * frame = Root("Frame", BorderStyle::sizable, 300, 200);
  ASSERT_TRUE(Window::Create(frame));
  Instance * bar = Window::New();
  eInstance_IncRef(bar);
  Instance * doc = Child(frame, "Doc");
  Window::borderStyle.Set(doc, BorderStyle::sizable);
  Window::Of(doc)->state = WindowState::maximized;
  Window::fileName.Set(doc, "b.txt");
  Window::Of(frame)->menuBar = bar;
  Window::Of(frame)->activeClient = doc;
  Window::caption.Set(doc, "Doc");
  EXPECT_EQ(TestDriver().roots[frame].caption, "Frame - Doc - [b.txt]");
  Window::Of(frame)->menuBar = nullptr;
  Window::Of(frame)->activeClient = nullptr;
  eInstance_DecRef(bar);

  for (const char * character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x93\x84"}) {
    for (size_t before : {2044u, 2045u, 2046u}) {
      SCOPED_TRACE(std::to_string(before) + " + " + std::to_string(strlen(character)));
      std::string text(before, 'a');
      while (text.size() < 3000) text += character;
      Window::caption.Set(editor, text.c_str());
      const std::string shown = TestDriver().roots[editor].caption;
      EXPECT_LE(shown.size(), 2047u);
      EXPECT_GE(shown.size(), 2044u);
      EXPECT_TRUE(testutf8::WholeCharacters(shown));
      EXPECT_EQ(shown, text.substr(0, shown.size()));
    }
  }
}

/* A window writes its caption where it is told, its hot key's letter underlined in the text's
   colour at the text's last row; greyed when it or an ancestor is disabled: the skin's white
   shadow one pixel right and down first, then its grey, for the text and the line alike. A
   window without a caption writes nothing. */
TEST_F(WindowTextTest, WriteCaptionMarksTheHotKeyAndGreysWhenDisabled) {
  Instance * root = Root("root", BorderStyle::none, 200, 100);
  ASSERT_TRUE(Window::Create(root));
  Instance * panel = Child(root, "panel", 10, 10, 180, 80);
  Instance * label = Child(panel, "Open file", 5, 5, 150, 40);
  Window::hotKey.Set(label, KeyModifier::alt | KeyCode::f);
  Window::Of(label)->background = 0xFF336699u;
  /* The label's client starts at (15, 15) of the display; the caption goes to (8, 9) of it, and
     the letter f is the sixth: 35 pixels in, 7 wide, over a text 10 high. */
  const int x = 15 + 8, y = 15 + 9, lineLeft = x + 35, lineRight = lineLeft + 6;
  constexpr uint ink = 0xFF112233u, grey = 0xFF808080u, shadow = 0xFFFFFFFFu;
  const struct {
    const char * name;
    const char * caption;
    bool labelDisabled, panelDisabled;
    std::vector<std::string> texts;
  } cases[] = {
      {"enabled", "Open file", false, false, {"Open file at 23,24 in ff112233"}},
      {"disabled", "Open file", true, false, {"Open file at 24,25 in ffffffff", "Open file at 23,24 in ff808080"}},
      {"parent disabled", "Open file", false, true, {"Open file at 24,25 in ffffffff", "Open file at 23,24 in ff808080"}},
      {"no caption", nullptr, false, false, {}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Window::caption.Set(label, c.caption);
    Window::disabled.Set(label, c.labelDisabled);
    Window::disabled.Set(panel, c.panelDisabled);
    FullRepaint(root);
    ClearTestDisplayLog();
    Instance * surface = Window_GetClientSurface(label, nullptr);
    ASSERT_NE(surface, nullptr);
    zovra::gfx::Surface_SetForeground(surface, ink);
    Window::WriteCaption(label, surface, 8, 9);
    eInstance_DecRef(surface);

    std::vector<std::string> texts;
    for (const TextCall & t : TestDisplayCalls().texts) {
      char colour[16];
      snprintf(colour, sizeof colour, "%08x", t.foreground);
      texts.push_back(t.text + " at " + std::to_string(t.displayX) + "," + std::to_string(t.displayY) + " in " + colour);
    }
    EXPECT_EQ(texts, c.texts);
    const std::vector<uint> pixels = BackBufferOf(root);
    auto at = [&](int px, int py) { return pixels[(size_t)py * 200 + px]; };
    const bool disabled = c.labelDisabled || c.panelDisabled;
    const uint line = !c.caption ? 0xFF336699u : disabled ? grey : ink;
    for (int px = lineLeft - 1; px <= lineRight + 2; px++) {
      const bool under = px >= lineLeft && px <= lineRight;
      EXPECT_EQ(at(px, y + 9), under ? line : 0xFF336699u) << px;
      const bool shaded = c.caption && disabled && px >= lineLeft + 1 && px <= lineRight + 1;
      EXPECT_EQ(at(px, y + 10), shaded ? shadow : 0xFF336699u) << px;
    }
  }
}

/* A font set on a window reaches the descendants without a font of their own (their used font
   follows, and they are redrawn), not one that has its own; taking it away again goes back to
   the parent's. */
TEST_F(WindowTextTest, AFontChangeReachesChildrenWithoutAFontOfTheirOwn) {
  Instance * root = Root("root", BorderStyle::none, 300, 200);
  ASSERT_TRUE(Window::Create(root));
  Instance * panel = Child(root, "panel", 10, 10, 200, 150);
  Instance * follower = Child(panel, "follower", 0, 0, 50, 40);
  Instance * own = Child(panel, "own", 60, 0, 50, 40);
  Instance * ownFont = zovra::gfx::FontResource::New();
  zovra::gfx::FontResource::faceName.Set(ownFont, "Courier");
  Window::font.Set(own, ownFont);
  Repaint(root);
  Instance * before = Window::Of(follower)->usedFont;
  EXPECT_EQ(before, Window::Of(panel)->usedFont);

  Instance * font = zovra::gfx::FontResource::New();
  zovra::gfx::FontResource::faceName.Set(font, "Verdana");
  zovra::gfx::FontResource::size.Set(font, 12);
  Window::font.Set(panel, font);
  EXPECT_EQ(Window::Of(panel)->usedFont, font);
  EXPECT_EQ(Window::Of(follower)->usedFont, font);
  EXPECT_EQ(Window::Of(own)->usedFont, ownFont);
  EXPECT_TRUE(Window::State(root, StateFlags::needsUpdate));
  Repaint(root);
  EXPECT_EQ(redraws, (std::vector<std::string>{"panel", "follower", "own"}));

  Window::font.Set(panel, nullptr);
  EXPECT_EQ(Window::Of(follower)->usedFont, Window::Of(panel)->usedFont);
  EXPECT_NE(Window::Of(panel)->usedFont, font);
}

}  // namespace
