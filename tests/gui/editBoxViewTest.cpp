/* The edit box's text in pixels, on a measuring function with a width of its own per character
 * ('m' 11, 'i' 3, 'W' 12, 'ü' 8, a space 5, anything else 7; rows 13 high): clicks on halves of
 * characters, runs and tabs, the window caret, the caret's pixel column kept across lines, the
 * view following the caret, scrolling, paging and the automatic size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/controls/editBox.h"
#include "gui/controls/editBoxInternal.h"
#include "gui/controls/scrollBar.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

constexpr int rowHeight = 13;

void PerCharacterExtent(Instance *, zovra::gfx::Font, const char * text, int length, int * width, int * height) {
  int w = 0;
  for (int i = 0; i < length;) {
    if (!memcmp(text + i, "\xC3\xBC", length - i >= 2 ? 2 : 0) && length - i >= 2) {
      w += 8, i += 2;
      continue;
    }
    char c = text[i++];
    w += c == 'm' ? 11 : c == 'i' ? 3 : c == 'W' ? 12 : c == ' ' ? 5 : 7;
  }
  *width = w;
  *height = rowHeight;
}

class EditBoxViewTest : public PaintFixture {
 protected:
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }

  /* A box w x h (client size) at (10, 20) of a root on "TestDisplay", measured per character. */
  Instance * NewBox(int w, int h, bool multiLine, void (*setUp)(Instance *) = nullptr) {
    if (!root) root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 400, 300, testDisplayName);
    Instance * box = EditBox::New();
    Window::parent.Set(box, root);
    Window::borderStyle.Set(box, BorderStyle::none);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {10}};
    anchor.top = {AnchorValueType::offset, {20}};
    Window::anchor.Set(box, anchor);
    Window::size.Set(box, Size{w, h});
    EditBox::multiLine.Set(box, multiLine);
    if (setUp) setUp(box);
    EXPECT_TRUE(Window::Create(box));
    EditBox::Of(box)->FontExtent = PerCharacterExtent;
    edit::ComputeFont(box);
    return box;
  }
  static EditBox::Data * D(Instance * box) { return EditBox::Of(box); }
  static EditLine * Line(Instance * box, int y) { return edit::LineAt(box, y); }
  static void Put(Instance * box, const char * text) {
    EditBox_PutS(box, text);
  }

  Instance * root = nullptr;
};

/* "mim\tWü x": boundaries at 0, 11, 14, 25, then the tab to 30 (tab stops every 3 x 5 pixels),
   42, 50 (ü, two bytes), 55, 62. With halves a point goes to the nearer boundary, a point on a
   middle to the left; without, to the start of the character under it. A free caret counts 5
   pixels a position beyond the text. */
TEST_F(EditBoxViewTest, PointsFallOnCharacterBoundaries) {
  Instance * box = NewBox(200, 60, true);
  Put(box, "mim\tW\xC3\xBC x");
  const struct {
    int position;
    bool half, free;
    int offset, pixel;
  } cases[] = {
      {-5, true, false, 0, 0},   {5, true, false, 0, 0},     {6, true, false, 1, 11},   {12, true, false, 1, 11},
      {13, true, false, 2, 14},  {27, true, false, 3, 25},   {28, true, false, 4, 30},  {46, true, false, 5, 42},
      {47, true, false, 7, 50},  {58, true, false, 8, 55},   {59, true, false, 9, 62},  {100, true, false, 9, 62},
      {10, false, false, 0, 0},  {11, false, false, 1, 11},  {30, false, false, 4, 30}, {29, false, false, 3, 25},
      {49, false, false, 5, 42}, {50, false, false, 7, 50},  {64, true, true, 9, 62},   {65, true, true, 10, 67},
      {80, true, true, 13, 82},  {100, false, false, 9, 62}, {70, false, true, 10, 67},
  };
  for (const auto & c : cases) {
    EditBox::freeCaret.Set(box, c.free);
    int pixel = 0;
    int offset = edit::AdjustXPosition(box, Line(box, 0), c.position, c.half, &pixel, 1000, 0);
    EXPECT_EQ(offset, c.offset) << c.position << (c.half ? " half" : "") << (c.free ? " free" : "");
    EXPECT_EQ(pixel, c.pixel) << c.position << (c.half ? " half" : "") << (c.free ? " free" : "");
  }
  EXPECT_EQ(Line(box, 0)->length, 62);
  EXPECT_EQ(edit::PixelOf(box, Line(box, 0), 7), 50);
}

/* Points of the client area: rows of 13 from the top, a point below the last line on the last
   line, left of the text at offset 0, above the view on the line above it. */
TEST_F(EditBoxViewTest, PointsMapToLinesAndOffsets) {
  Instance * box = NewBox(200, 60, true);
  Put(box, "mmm\nii\nW");
  const struct {
    int px, py;
    int line, offset;
  } cases[] = {
      {16, 0, 0, 1}, {17, 5, 0, 2}, {-20, 14, 1, 0}, {4, 26, 2, 0}, {7, 26, 2, 1}, {200, 59, 2, 1}, {5, -4, 0, 0},
  };
  for (const auto & c : cases) {
    int x = -1, y = -1;
    EditLine * line = nullptr;
    edit::PositionFromPoint(box, c.px, c.py, &x, &y, &line, true);
    EXPECT_EQ(y, c.line) << c.px << "," << c.py;
    EXPECT_EQ(x, c.offset) << c.px << "," << c.py;
    EXPECT_EQ(line, Line(box, c.line)) << c.px << "," << c.py;
  }
}

/* The window caret stands at the caret's pixel + 1, its row's top: the row offset is 1 in a
   multi-line box and (h - 13 + 1) / 2 in a single-line field (3 in the main form's 158 x 19 field,
   4 in a field 20 high). */
TEST_F(EditBoxViewTest, TheWindowCaretFollowsTheCaret) {
  const struct {
    int w, h;
    bool multiLine;
    const char * text;
    int y, x;
    Point expected;
  } cases[] = {
      {158, 19, false, "mim", 0, 2, {15, 3}},      {158, 20, false, "mim", 0, 3, {26, 4}},
      {200, 60, true, "ii\nmW", 1, 1, {12, 14}},   {200, 60, true, "a\tb", 0, 2, {16, 1}},
      {200, 60, true, "W\xC3\xBCx", 0, 3, {21, 1}},
  };
  for (const auto & c : cases) {
    Instance * box = NewBox(c.w, c.h, c.multiLine);
    Put(box, c.text);
    EditBox_GoToPosition(box, nullptr, c.y, c.x);
    EXPECT_EQ(Window::Of(box)->caretPosition.x, c.expected.x) << c.text;
    EXPECT_EQ(Window::Of(box)->caretPosition.y, c.expected.y) << c.text;
    EXPECT_EQ(Window::Of(box)->caretSize, rowHeight) << c.text;
    EXPECT_EQ(D(box)->caretX, c.expected.x - 1) << c.text;
    EXPECT_EQ(edit::RowOffset(box), c.multiLine ? 1 : (c.h - rowHeight + 1) / 2) << c.text;
    Window::Destroy(box, 0);
  }
}

/* Paging keeps the pixel column: from offset 3 of "mmmm" (33) down onto "ii" the caret ends at
   that line's end, and back up it finds offset 3 again. On a text shorter than the view,
   PageDown reaches the last line. */
TEST_F(EditBoxViewTest, PagingKeepsThePixelColumn) {
  auto vertical = [](Instance * b) { EditBox::textVertScroll.Set(b, true); };
  Instance * box = NewBox(200, 2 * rowHeight, true, vertical);
  Put(box, "mmmm\nx\nii\nmmmmmm");
  EditBox_GoToPosition(box, nullptr, 0, 3);
  EXPECT_EQ(D(box)->caretX, 33);
  EditBox_PageDown(box);
  EXPECT_EQ(D(box)->y, 2);
  EXPECT_EQ(D(box)->x, 2);
  EXPECT_EQ(D(box)->caretX, 33);
  EditBox_PageDown(box);
  EXPECT_EQ(D(box)->y, 3);
  EXPECT_EQ(D(box)->x, 3);
  EditBox_PageUp(box);
  EditBox_PageUp(box);
  EXPECT_EQ(D(box)->y, 0);
  EXPECT_EQ(D(box)->x, 3);

  Instance * tall = NewBox(200, 10 * rowHeight, true, vertical);
  Put(tall, "a\nbb\nc");
  EditBox_GoToPosition(tall, nullptr, 0, 0);
  EditBox_PageDown(tall);
  EXPECT_EQ(D(tall)->y, 2);
}

/* The view follows the caret: past the right edge it scrolls so that the caret and a space show
   (snapped up to 8 pixels), back left of the middle it pulls the view left; a caret below the
   last row brings that row into view. */
TEST_F(EditBoxViewTest, TheViewFollowsTheCaret) {
  Instance * box = NewBox(100, 3 * rowHeight, true, [](Instance * b) { EditBox::textVertScroll.Set(b, true); });
  Put(box, "mmmmmmmmmmmmmmmmmmmm\n1\n2\n3\n4");
  EditBox_GoToPosition(box, nullptr, 0, 20); /* 220 */
  int expected = (220 + 5 - 100 + 7) / 8 * 8;
  EXPECT_EQ(D(box)->viewX, expected);
  EXPECT_EQ(Window::Of(box)->scroll.x, expected);
  EditBox_GoToPosition(box, nullptr, 0, 2); /* 22 < 128 + 50 - 5 */
  EXPECT_EQ(D(box)->viewX, 0);
  EditBox_GoToPosition(box, nullptr, 4, 0);
  EXPECT_EQ(D(box)->viewY, 2);
  EXPECT_EQ(D(box)->viewLine, Line(box, 2));
  EXPECT_EQ(Window::Of(box)->scroll.y, 2 * rowHeight);
  EXPECT_EQ(Window::Of(box)->caretPosition.y, 4 * rowHeight + 1);
  EditBox_GoToPosition(box, nullptr, 1, 0);
  EXPECT_EQ(D(box)->viewY, 1);
  /* The scroll area: the widest line + 3 + a space, snapped to 8; the lines' rows. */
  EXPECT_EQ(Window::Of(box)->virtualArea.w, (220 + 3 + 5 + 7) / 8 * 8);
  EXPECT_EQ(Window::Of(box)->virtualArea.h, 5 * rowHeight);
}

/* Scrolling across: with caretFollowsScrolling the caret moves to the first character in view,
   without it it stays; scrolling down by lines moves the caret onto the last visible row only
   when it follows. */
TEST_F(EditBoxViewTest, ScrollingDragsTheCaretOnlyWhenAsked) {
  for (bool follows : {false, true}) {
    Instance * box = NewBox(100, 3 * rowHeight, true, [](Instance * b) { EditBox::textVertScroll.Set(b, true); });
    EditBox::caretFollowsScrolling.Set(box, follows);
    Put(box, "mmmmmmmmmmmmmmmmmmmm\n1\n2\n3\n4");
    EditBox_GoToPosition(box, nullptr, 0, 0);
    Window::scroll.Set(box, Point{88, 0}); /* 88 = 8 x 11: the ninth "m" is the first in view */
    EXPECT_EQ(D(box)->viewX, 88) << follows;
    EXPECT_EQ(D(box)->x, follows ? 8 : 0) << follows;
    Window::scroll.Set(box, Point{0, 0});
    EditBox_GoToPosition(box, nullptr, 0, 0);
    EditBox_LineDown(box);
    EXPECT_EQ(D(box)->viewY, 1) << follows;
    EXPECT_EQ(D(box)->y, follows ? 1 : 0) << follows;
    Window::Destroy(box, 0);
  }
}

/* The window's own bars carry the view: the vertical bar's total is the lines' height, and a
   position given to it moves the first visible line. */
TEST_F(EditBoxViewTest, ScrollBarsCarryTheView) {
  Instance * box = NewBox(100, 3 * rowHeight + 20, true, [](Instance * b) {
    Window::hasVertScroll.Set(b, true);
    Window::hasHorzScroll.Set(b, true);
  });
  EXPECT_TRUE(EditBox::textVertScroll.Get(box));
  Put(box, "0\n1\n2\n3\n4\n5\n6\n7");
  Instance * bar = Window::Of(box)->sbv;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ScrollBar::total.Get(bar), 8 * rowHeight);
  ScrollBar::Action(bar, ScrollBarAction::setPosition, 3 * rowHeight, 0);
  EXPECT_EQ(D(box)->viewY, 3);
  EXPECT_EQ(D(box)->viewLine, Line(box, 3));
  ScrollBar::Action(bar, ScrollBarAction::setPosition, rowHeight, 0);
  EXPECT_EQ(D(box)->viewY, 1);
  EXPECT_EQ(D(box)->viewLine, Line(box, 1));
}

/* An automatic size: the widest line + 12 across, the lines' rows + 2 down, raised to the least
   and lowered to the greatest size. */
TEST_F(EditBoxViewTest, AutoSizeGrowsWithTheTextUpToItsBound) {
  Instance * box = NewBox(50, 20, false, [](Instance * b) {
    EditBox::autoSize.Set(b, true);
    Window::minClientSize.Set(b, Size{40, 0});
    Window::maxClientSize.Set(b, Size{120, 0});
  });
  Put(box, "mm");
  EXPECT_EQ(Window::Of(box)->clientSize.w, 40);
  EXPECT_EQ(Window::Of(box)->clientSize.h, rowHeight + 2);
  Put(box, "mmmmm");
  EXPECT_EQ(Window::Of(box)->clientSize.w, 77 + 12);
  Put(box, "mmmmm");
  EXPECT_EQ(Window::Of(box)->clientSize.w, 120);
}

}  // namespace
