/* The message box's size and drawing on the "TestDisplay" driver (7 pixels a byte, 10 a line):
   at least (max(widest line, 144) + 24) x (max(lines' height, 33) + 40), 208 in place of 144
   for three buttons; the lines left-aligned in a block centred above the buttons' 33-pixel
   strip; a width that never shrinks; no buttons for a type outside the table. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/dialogs/messageBox.h"
#include "tests/common/fuzz.h"
#include "tests/gui/paintFixture.h"

/* windows.h names its own MessageBox macro. */
#undef MessageBox

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::gui::dialogs::MessageBox;
using zovra::gui::dialogs::MessageBoxType;

namespace {

class MessageBoxTest : public PaintFixture {
 protected:
  void TearDown() override {
    for (Instance * box : boxes) {
      if (!Window::State(box, StateFlags::destroyed)) Window::Destroy(box, 0);
      eInstance_DecRef(box);
    }
    PaintFixture::TearDown();
  }
  /* A box of `type` showing `contents`, asked for a client area of w x h, created on the
     "TestDisplay" driver. */
  Instance * Box(MessageBoxType type, const char * contents, int w = 1, int h = 1) {
    Instance * box = MessageBox::New();
    eInstance_IncRef(box);
    boxes.push_back(box);
    Window::displayDriver.Set(box, testDisplayName);
    MessageBox::type.Set(box, type);
    MessageBox::contents.Set(box, contents);
    Window::clientSize.Set(box, {w, h});
    EXPECT_TRUE(Window::Create(box));
    return box;
  }
  static Size Client(Instance * box) { return Window::Of(box)->clientSize; }
  /* The window's client area as drawn. */
  static std::vector<uint> ClientPixels(Instance * window) {
    Instance * bitmap = zovra::gfx::Bitmap::New();
    EXPECT_TRUE(zovra::gui::Grab(window, bitmap, nullptr, false));
    std::vector<uint> pixels = PixelsOf(bitmap);
    eInstance_DecRef(bitmap);
    return pixels;
  }
  /* The box's own buttons: its decorations' close box is no answer. */
  static int Buttons(Instance * box) {
    int n = 0;
    for (Instance * c = static_cast<Instance *>(Window::Of(box)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, zovra::gui::controls::Button::_class) && c != Window::Of(box)->closeButton) n++;
    return n;
  }
  std::vector<Instance *> boxes;
};

TEST_F(MessageBoxTest, TheClientAreaFitsTheLinesAndTheButtons) {
  const std::string line43(43, 'w'); /* 43 * 7 = 301 pixels */
  const std::string five = "1\n2\n3\n4\n5"; /* 50 pixels high */
  const struct {
    const char * what;
    MessageBoxType type;
    const char * contents;
    int asked;
    Size expected;
  } cases[] = {
      {"one short line, two buttons", MessageBoxType::yesNo, "Send Image(s)?", 1, {144 + 24, 33 + 40}},
      {"no lines at all", MessageBoxType::ok, nullptr, 1, {144 + 24, 33 + 40}},
      {"three buttons", MessageBoxType::yesNoCancel, "Save changes?", 1, {208 + 24, 33 + 40}},
      {"a 301-pixel line", MessageBoxType::ok, line43.c_str(), 1, {301 + 24, 33 + 40}},
      {"a 301-pixel line beside three buttons", MessageBoxType::yesNoCancel, line43.c_str(), 1, {301 + 24, 73}},
      {"five lines", MessageBoxType::okCancel, five.c_str(), 1, {168, 50 + 40}},
      {"three lines, the middle one empty", MessageBoxType::ok, "a\n\nb", 1, {168, 73}},
      {"asked larger: kept", MessageBoxType::ok, "a", 400, {400, 400}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = Box(c.type, c.contents, c.asked, c.asked);
    EXPECT_EQ(Client(box).w, c.expected.w);
    EXPECT_EQ(Client(box).h, c.expected.h);
  }
}

/* Each line at x = (cw - widest) / 2, the first at y = (ch - 33 - 10 * lines) / 2, one line
   height apart: a block centred as a whole, its lines left-aligned. */
TEST_F(MessageBoxTest, TheLinesAreLeftAlignedInACentredBlock) {
  const struct {
    const char * what;
    const char * contents;
    Size asked;
    std::vector<std::string> lines;
    int widest, x, y;
  } cases[] = {
      {"odd room on both axes", "ab\nabcdef\n\nxyz", {301, 140}, {"ab", "abcdef", "", "xyz"}, 42, (301 - 42) / 2,
       (140 - 33 - 40) / 2},
      {"the box's own minimum", "one line", {1, 1}, {"one line"}, 56, (168 - 56) / 2, (73 - 33 - 10) / 2},
      {"a line ending in a line feed", "tail\n", {200, 100}, {"tail", ""}, 28, (200 - 28) / 2, (100 - 33 - 20) / 2},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = Box(MessageBoxType::ok, c.contents, c.asked.w, c.asked.h);
    EXPECT_EQ(MessageBox::Of(box)->textWidth, c.widest);
    FullRepaint(box);
    std::vector<TextCall> drawn;
    for (const TextCall & t : TestDisplayCalls().texts)
      if (t.text != "OK") drawn.push_back(t); /* the button's caption is its own */
    std::vector<std::string> texts;
    for (const TextCall & t : drawn) texts.push_back(t.text);
    ASSERT_EQ(texts, c.lines);
    const Point client = Window::Of(box)->clientStart;
    for (size_t i = 0; i < drawn.size(); i++) {
      SCOPED_TRACE(drawn[i].text);
      EXPECT_EQ(drawn[i].displayX, client.x + c.x);
      EXPECT_EQ(drawn[i].displayY, client.y + c.y + 10 * (int)i);
    }
  }
}

/* The widest line measured stays the box's width when its contents narrow and its graphics load
   again; the height follows the new lines. */
TEST_F(MessageBoxTest, ABoxsWidthNeverShrinks) {
  const std::string wide(43, 'w');
  Instance * box = Box(MessageBoxType::ok, wide.c_str());
  ASSERT_EQ(Client(box).w, 325);
  MessageBox::contents.Set(box, "1\n2\n3\n4\n5");
  ASSERT_TRUE(Window::OnLoadGraphics(box));
  EXPECT_EQ(MessageBox::Of(box)->textWidth, 301);
  EXPECT_EQ(MessageBox::Of(box)->textHeight, 50);
  Window::clientSize.Set(box, {1, 1});
  EXPECT_EQ(Client(box).w, 325);
  EXPECT_EQ(Client(box).h, 90);
}

/* Each button 64 wide and a line + 8 (18) high, its bottom 7 pixels above the client area's,
   centred on the middle line with its type's offset: x = cw / 2 + offset - 32. The golden is the
   client area in the box's colour outside those rectangles (the Test display draws no text), and
   each rectangle's side columns drawn by its button. */
TEST_F(MessageBoxTest, TheButtonsSitOnTheCentreLineAtTheirOffsets) {
  struct Expected {
    const char * caption;
    int offset;
  };
  const struct {
    MessageBoxType type;
    Size asked;
    std::vector<Expected> buttons; /* in the order they are created */
  } cases[] = {
      {MessageBoxType::ok, {1, 1}, {{"OK", 0}}},
      {MessageBoxType::yesNo, {1, 1}, {{"No", 40}, {"Yes", -40}}},
      {MessageBoxType::okCancel, {1, 1}, {{"Cancel", 40}, {"OK", -40}}},
      {MessageBoxType::yesNoCancel, {1, 1}, {{"No", 0}, {"Cancel", 72}, {"Yes", -72}}},
      {MessageBoxType::okCancel, {301, 120}, {{"Cancel", 40}, {"OK", -40}}},
      {MessageBoxType::yesNoCancel, {255, 91}, {{"No", 0}, {"Cancel", 72}, {"Yes", -72}}},
  };
  constexpr int width = 64, height = 10 + 8, bottom = 7;
  constexpr uint background = 0xFFE5EAF5u;
  for (const auto & c : cases) {
    SCOPED_TRACE(std::to_string((int)c.type) + " in " + std::to_string(c.asked.w));
    Instance * box = Box(c.type, "Send Image(s)?", c.asked.w, c.asked.h);
    const Size client = Client(box);
    std::vector<Instance *> made;
    for (Instance * b = static_cast<Instance *>(Window::Of(box)->children.first); b; b = Window::Of(b)->next)
      if (eClass_IsDerived(b->_class, zovra::gui::controls::Button::_class) && b != Window::Of(box)->closeButton)
        made.push_back(b);
    ASSERT_EQ(made.size(), c.buttons.size());
    std::vector<zovra::sys::Box> places;
    for (size_t i = 0; i < made.size(); i++) {
      SCOPED_TRACE(c.buttons[i].caption);
      const int x = client.w / 2 + c.buttons[i].offset - width / 2, y = client.h - bottom - height;
      places.push_back({x, y, x + width - 1, y + height - 1});
      EXPECT_STREQ(Window::text.Get(made[i]), c.buttons[i].caption);
      EXPECT_EQ(Window::Of(made[i])->position.x, x);
      EXPECT_EQ(Window::Of(made[i])->position.y, y);
      EXPECT_EQ(Window::Of(made[i])->size.w, width);
      EXPECT_EQ(Window::Of(made[i])->size.h, height);
    }
    FullRepaint(box);
    const std::vector<uint> drawn = ClientPixels(box);
    ASSERT_EQ(drawn.size(), (size_t)client.w * client.h);
    auto at = [&](int x, int y) { return drawn[(size_t)y * client.w + x]; };
    int outside = 0;
    for (int y = 0; y < client.h; y++)
      for (int x = 0; x < client.w; x++) {
        bool in = false;
        for (const zovra::sys::Box & p : places)
          in = in || (x >= p.left && x <= p.right && y >= p.top && y <= p.bottom);
        if (!in && at(x, y) != background && outside++ == 0)
          ADD_FAILURE() << "drawn outside the buttons at " << x << "," << y;
      }
    for (const zovra::sys::Box & p : places) {
      const int middle = (p.top + p.bottom) / 2;
      EXPECT_NE(at(p.left, middle), background) << "left side at " << p.left;
      EXPECT_NE(at(p.right, middle), background) << "right side at " << p.right;
    }
  }
}

TEST_F(MessageBoxTest, OnlyTheFourTypesHaveButtons) {
  const struct {
    int type, buttons, width;
  } cases[] = {{0, 1, 168}, {1, 2, 168}, {2, 2, 168}, {3, 3, 232}, {4, 0, 168}, {-1, 0, 168}, {1000, 0, 168}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.type);
    Instance * box = Box((MessageBoxType)c.type, "?");
    EXPECT_EQ(Buttons(box), c.buttons);
    EXPECT_EQ(Client(box).w, c.width);
  }
}

/* Contents from outside (a server's error text, a file's name): any bytes but NUL, line feeds
   and carriage returns among them, set once or twice. The lines joined by line feeds give the
   text back; the box is as wide as its widest line (a space for an empty one) and as high as
   its lines, never below the buttons' minimum; every line is drawn, in order. */
TEST_F(MessageBoxTest, FuzzedContents) {
  const std::vector<fuzz::Bytes> corpus = {
      {'S', 'e', 'n', 'd', '?'}, {'a', '\n', '\n', 'b'}, {'\n'}, {'x', '\r', '\n'}, {}};
  fuzz::Run(200, [&](fuzz::Rng & rng, uint64_t) {
    std::string text;
    for (int round = 0, rounds = 1 + (int)rng.Below(2); round < rounds; round++) {
      fuzz::Bytes input = fuzz::Input(rng, corpus, 300);
      text.clear();
      for (uint8_t b : input) text += b ? (char)b : '\n';
    }
    Instance * box = Box((MessageBoxType)rng.Below(5), text.c_str());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++)
      if (i == text.size() || text[i] == '\n') {
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    std::string joined;
    int widest = 0;
    for (auto * l = static_cast<zovra::gui::dialogs::MsgLine *>(MessageBox::Of(box)->lines.first); l; l = l->next) {
      if (!joined.empty() || l != MessageBox::Of(box)->lines.first) joined += '\n';
      joined.append(l->text, (size_t)l->len);
    }
    ASSERT_EQ(joined, text);
    for (const std::string & line : lines) widest = std::max(widest, 7 * std::max(1, (int)line.size()));
    const int floor = MessageBox::Of(box)->type == MessageBoxType::yesNoCancel ? 208 : 144;
    ASSERT_EQ(Client(box).w, std::max(widest, floor) + 24);
    ASSERT_EQ(Client(box).h, std::max(10 * (int)lines.size(), 33) + 40);
    /* The box paints before its buttons: its lines come first. */
    FullRepaint(box);
    const auto & texts = TestDisplayCalls().texts;
    ASSERT_GE(texts.size(), lines.size());
    for (size_t i = 0; i < lines.size(); i++) ASSERT_EQ(texts[i].text, lines[i]) << i;
    Window::Destroy(box, 0);
  });
}

}  // namespace
