/* Texts as they reach the display and the system: the caption the "Windows" skin writes in a
   frame (its place, its cut, its colours) through the "TestDisplay" driver's log, the captions
   a root's system window is given, and a font change reaching the windows that follow it. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "gui/core/windowInternal.h"
#include "tests/common/utf8.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/testDisplay.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::sys::Box;

namespace {

std::vector<std::string> redraws;

void NamedRedraw(Instance * self, Instance * surface) {
  const char * name = Window::Of(self)->caption;
  redraws.push_back(std::string(name ? name : "?") + (surface ? "" : ":-"));
}

struct NamedWindow : RuntimeClass<NamedWindow> {
  static constexpr ClassDeclaration declaration{"NamedWindow", "zovra::gui::Window", normalClass, publicAccess};
  static void Describe(ClassBuilder<NamedWindow> & c) { c.Override(Window::OnRedraw, NamedRedraw); }
};

class WindowTextTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    ASSERT_TRUE((RegisterRuntimeClasses<NamedWindow>(app)));
    GuiApplication::Initialize(app, true);
  }
  void TearDown() override {
    for (auto it = made.rbegin(); it != made.rend(); ++it) Window::Destroy(*it, 0);
    GuiFixture::TearDown();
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
  Instance * Child(Instance * parent, const char * caption, int x = 0, int y = 0, int w = 50, int h = 40) {
    Instance * window = eInstance_New(NamedWindow::_class);
    Window::parent.Set(window, parent);
    Window::caption.Set(window, caption);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
    EXPECT_TRUE(Window::Create(window));
    return window;
  }
  void FullRepaint(Instance * root) {
    redraws.clear();
    ClearTestDisplayLog();
    Window::SetState(root, StateFlags::fullRender, true);
    zovra::gfx::Display_Lock(Window::Of(root)->display, true);
    UpdateDisplay(root);
    zovra::gfx::Display_Unlock(Window::Of(root)->display);
    Window::SetState(root, StateFlags::fullRender, false);
  }
  void Repaint(Instance * root) {
    redraws.clear();
    zovra::gfx::Display_Lock(Window::Of(root)->display, true);
    UpdateDisplay(root);
    zovra::gfx::Display_Unlock(Window::Of(root)->display);
  }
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
