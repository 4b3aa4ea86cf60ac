/* The list box's drawing on the "TestDisplay" driver (glyphs 7 x 10, so rows 16 high): each cell's
   text at its column's place and clipped to it, header rows spanning the row in grey text on the
   colour of their depth, the selection, focus, collapse boxes, the drop and column-move
   indicators and the sort arrow in the back buffer's pixels, and random rows drawn without harm. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/controls/listBox.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;
using namespace paint_test;
using zovra::gfx::Alignment;

namespace {

class ListBoxDrawingTest : public PaintFixture {
 protected:
  void TearDown() override {
    for (auto it = made.rbegin(); it != made.rend(); ++it) Window::Destroy(*it, 0);
    PaintFixture::TearDown();
  }
  Instance * Root(int w, int h) {
    Instance * root = Live(NamedWindow::_class, nullptr, "root", 0, 0, w, h, testDisplayName);
    made.push_back(root);
    return root;
  }
  /* A list child of `root` at (x, y), w x h, not yet created. */
  static Instance * List(Instance * root, int x, int y, int w, int h) {
    Instance * list = ListBox::New();
    Window::parent.Set(list, root);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(list, anchor);
    Window::size.Set(list, Size{w, h});
    Window::borderStyle.Set(list, BorderStyle::none);
    Window::foreground.Set(list, 0x102030);
    Window::background.Set(list, 0xFFFFFF);
    return list;
  }
  Instance * TextField(Instance * list, const char * header, int width) {
    Instance * field = DataField::New();
    DataField::dataType.Set(field, eSystem_FindClass(app, "char *"));
    DataField::header.Set(field, header);
    DataField::width.Set(field, width);
    return ListBox::AddField(list, field);
  }
  static Instance * Row(Instance * parentRow, Instance * list, std::vector<const char *> texts) {
    Instance * row = parentRow ? DataRow::AddRow(parentRow) : ListBox::AddRow(list);
    Instance * field = ListBox::firstField.Get(list);
    for (const char * text : texts) {
      DataRow::SetData(row, field, text);
      field = DataField::Of(field)->next;
    }
    return row;
  }
  std::vector<Instance *> made;
};

TEST_F(ListBoxDrawingTest, CellTextsAreWrittenInTheirColumnsAndHeaderRowsSpanTheRow) {
  Instance * root = Root(300, 200);
  Instance * list = List(root, 10, 20, 200, 100);
  ListBox::hasHeader.Set(list, true);
  Instance * name = TextField(list, "Name", 50);  /* x 0, 58 across */
  Instance * value = TextField(list, "Value", 40); /* x 58, 48 across */
  Row(nullptr, list, {"alpha", "one"});
  Instance * beta = Row(nullptr, list, {"beta", "two"});
  Row(beta, list, {"gamma", "three"});
  Instance * group = Row(nullptr, list, {"Group", "hidden"});
  DataRow::isHeader.Set(group, true);
  Row(group, list, {"delta", "four"});
  ASSERT_TRUE(Window::Create(list));
  ASSERT_EQ(ListBox::rowHeight.Get(list), 16);
  ASSERT_EQ(DataField::Of(value)->x, 58);
  (void)name;
  FullRepaint(root);

  std::vector<std::string> texts;
  for (const TextCall & t : TestDisplayCalls().texts) {
    if (t.text == "root" || t.text == "Name" || t.text == "Value") continue;
    char line[200];
    snprintf(line, sizeof line, " at %d,%d clip %d..%d,%d..%d in %06x", t.x, t.y, t.clip.left, t.clip.right,
             t.clip.top, t.clip.bottom, t.foreground & 0xFFFFFF);
    texts.push_back(t.text + line);
  }
  /* Rows from under the 16-pixel header, the text 3 in and 3 down (centred 10 in 16, less 1,
     then the text's own pixel); a sub-row 15 further in, its first column that much narrower; a
     header row's sub-row not indented; the header row to the right edge, its second column
     not drawn. */
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "alpha at 3,19 clip 0..57,16..31 in 102030",
                       "one at 61,19 clip 58..199,16..31 in 102030",
                       "beta at 3,35 clip 0..57,32..47 in 102030",
                       "two at 61,35 clip 58..199,32..47 in 102030",
                       "gamma at 18,51 clip 15..57,48..63 in 102030",
                       "three at 61,51 clip 58..199,48..63 in 102030",
                       "Group at 3,67 clip 0..199,64..79 in 555555",
                       "delta at 3,83 clip 0..57,80..95 in 102030",
                       "four at 61,83 clip 58..199,80..95 in 102030",
                   }));
}

/* A created list with no notice of its own: selecting tells its master (the root) through the
   list's empty slot, which answers true. */
TEST_F(ListBoxDrawingTest, SelectingInACreatedListWithoutNoticesIsHarmless) {
  Instance * root = Root(200, 100);
  Instance * list = List(root, 0, 0, 200, 100);
  TextField(list, "Name", 50);
  Instance * a = Row(nullptr, list, {"a"});
  Instance * b = Row(nullptr, list, {"b"});
  ASSERT_TRUE(Window::Create(list));
  ListBox::SelectRow(list, b);
  EXPECT_EQ(ListBox::currentRow.Get(list), b);
  ListBox::SelectRow(list, a);
  EXPECT_EQ(ListBox::currentRow.Get(list), a);
  FullRepaint(root);
}

TEST_F(ListBoxDrawingTest, SelectionFocusHeaderRowsCollapseBoxesAndTheDropIndicator) {
  Instance * root = Root(120, 100);
  Instance * list = List(root, 0, 0, 120, 100);
  ListBox::fullRowSelect.Set(list, true);
  ListBox::collapseControl.Set(list, true);
  ListBox::selectionColor.Set(list, 0xFF0000);
  ListBox::stippleColor.Set(list, 0x00FF00);
  TextField(list, "Name", 50);
  Instance * a = Row(nullptr, list, {"a"});
  Instance * b = Row(a, list, {"b"});
  DataRow::isHeader.Set(b, true);
  Instance * c = Row(nullptr, list, {"c"});
  Row(c, list, {"d"});
  DataRow::collapsed.Set(c, true);
  Instance * e = Row(nullptr, list, {"e"});
  DataRow::isHeader.Set(e, true);
  ListBox::currentRow.Set(list, a);
  ASSERT_TRUE(Window::Create(list));
  Window::SetState(list, StateFlags::active, true);
  FullRepaint(root);
  std::vector<uint> pixels = BackBufferOf(root);
  auto at = [&](int x, int y) { return pixels[(size_t)y * 120 + x] & 0xFFFFFF; };

  struct {
    const char * what;
    int x, y;
    uint colour;
  } cases[] = {
      {"the selected row filled right of the gutter", 60, 8, 0xFF0000},
      {"the gutter stays the window's", 13, 8, 0xFFFFFF},
      {"collapse box outline", 3, 4, 0x102030},
      {"collapse box outline, far corner", 11, 12, 0x102030},
      {"inside the box", 4, 5, 0xFFFFFF},
      {"the minus sign", 5, 8, 0x102030},
      {"an expanded row has no plus bar", 7, 6, 0xFFFFFF},
      {"a header row at depth 1", 60, 24, 0xF0FFFF},
      {"a collapsed row's plus bar", 7, 32 + 6, 0x102030},
      {"a plain row", 60, 40, 0xFFFFFF},
      {"a header row at depth 0", 60, 56, 0xE5EAF5},
      {"below the rows", 60, 70, 0xFFFFFF},
  };
  for (const auto & k : cases) EXPECT_EQ(at(k.x, k.y), k.colour) << k.what;
  /* The focus rectangle around the current (selected) row: dotted in the stipple colour. */
  int dotted = 0;
  for (int x = 20; x < 28; x++) dotted += at(x, 0) == 0x00FF00;
  EXPECT_GT(dotted, 0);
  EXPECT_LT(dotted, 8);

  /* Dragging with the drop after the current row: the two lines one row further down. */
  ListBox::Of(list)->dragRow = a;
  ListBox::Of(list)->dropIndex = 2;
  FullRepaint(root);
  pixels = BackBufferOf(root);
  EXPECT_EQ(at(60, 48), 0x5555FFu);
  EXPECT_EQ(at(60, 49), 0x5555FFu);
  EXPECT_EQ(at(60, 50), 0xE5EAF5u);
  ListBox::Of(list)->dragRow = nullptr;

  /* Inactive, the selection shows only with alwaysHighLight. */
  Window::SetState(list, StateFlags::active, false);
  FullRepaint(root);
  pixels = BackBufferOf(root);
  EXPECT_EQ(at(60, 8), 0xFFFFFFu);
  ListBox::alwaysHighLight.Set(list, true);
  FullRepaint(root);
  pixels = BackBufferOf(root);
  EXPECT_EQ(at(60, 8), 0xFF0000u);
}

TEST_F(ListBoxDrawingTest, SortArrowSitsByAlignmentAndColumnMovesShowTwoLines) {
  /* "Ab" is 14 wide in a column 68 across: left 0 + 14 + 12; centre 14 + 12 + (76 - 14) / 2;
     right 68 - 14 - 20. */
  struct {
    Alignment alignment;
    int order, ax;
  } cases[] = {
      {Alignment::left, 1, 26}, {Alignment::center, 1, 57}, {Alignment::right, 1, 34}, {Alignment::left, -1, 26}};
  for (const auto & k : cases) {
    Instance * root = Root(200, 60);
    Instance * list = List(root, 0, 0, 200, 60);
    ListBox::hasHeader.Set(list, true);
    Instance * field = TextField(list, "Ab", 60);
    DataField::alignment.Set(field, k.alignment);
    Instance * other = TextField(list, "Cd", 40);
    Row(nullptr, list, {"x", "y"});
    ASSERT_TRUE(Window::Create(list));
    ListBox::Sort(list, field, k.order);
    FullRepaint(root);
    std::vector<uint> pixels = BackBufferOf(root);
    auto at = [&](int x, int y) { return pixels[(size_t)y * 200 + x] & 0xFFFFFF; };
    const int apex = k.order == 1 ? 4 : 10, base = k.order == 1 ? 10 : 4;
    EXPECT_EQ(at(k.ax + 3, apex), 0x808080u) << k.ax;
    EXPECT_EQ(at(k.ax + 4, apex), 0xFFFFFFu) << k.ax;
    EXPECT_EQ(at(k.ax, base), 0xFFFFFFu) << k.ax;
    EXPECT_EQ(at(k.ax + 7, base), 0xFFFFFFu) << k.ax;
    EXPECT_EQ(at(k.ax + 1, 7), 0x808080u) << k.ax;
    EXPECT_EQ(at(k.ax + 6, 7), 0xFFFFFFu) << k.ax;

    /* The first column held over the second: lines at the second's right edge, 68 + 48, and 2
       before. */
    ListBox::Of(list)->movingField = field;
    ListBox::Of(list)->dropField = other;
    FullRepaint(root);
    pixels = BackBufferOf(root);
    for (int y : {0, 15}) {
      EXPECT_EQ(at(116, y), 0x5555FFu);
      EXPECT_EQ(at(114, y), 0x5555FFu);
      EXPECT_NE(at(115, y), 0x5555FFu);
    }
    ListBox::Of(list)->movingField = ListBox::Of(list)->dropField = nullptr;
  }
}

/* Rows of random bytes with random switches, scroll positions and states: every text is
   written inside the list and clipped to it. */
TEST_F(ListBoxDrawingTest, FuzzRandomRowsAreDrawnInsideTheList) {
  Instance * root = Root(220, 140);
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    Instance * list = List(root, 5, 5, 200, 120);
    const BitField * switches[] = {&ListBoxBits::header,      &ListBoxBits::fullRowSelect, &ListBoxBits::collapse,
                                   &ListBoxBits::treeBranch,  &ListBoxBits::rootCollapse,  &ListBoxBits::alwaysEdit,
                                   &ListBoxBits::alwaysHL,    &ListBoxBits::fillLastField, &ListBoxBits::multiSelect};
    for (const BitField * bit : switches) ListBox::SetBit(list, *bit, rng.OneIn(2));
    if (ListBox::Bit(list, ListBoxBits::header)) ListBox::hasHeader.Set(list, true);
    const int columns = 1 + (int)rng.Below(3);
    for (int i = 0; i < columns; i++) TextField(list, "H", (int)rng.Below(90));
    std::vector<Instance *> rows;
    for (int i = 0, n = (int)rng.Below(30); i < n; i++) {
      std::vector<std::string> texts;
      std::vector<const char *> pointers;
      for (int j = 0; j < columns; j++) {
        fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(8) ? 2048 : 20);
        texts.push_back(std::string(bytes.begin(), bytes.end()).c_str());
      }
      for (const std::string & t : texts) pointers.push_back(t.c_str());
      Instance * parent = !rows.empty() && rng.OneIn(3) ? rows[rng.Below(rows.size())] : nullptr;
      Instance * row = Row(parent, list, pointers);
      if (rng.OneIn(5)) DataRow::isHeader.Set(row, true);
      if (rng.OneIn(6)) DataRow::collapsed.Set(row, true);
      rows.push_back(row);
    }
    if (rng.OneIn(3)) ListBox::AddRowNone(list);
    if (!rows.empty() && rng.OneIn(2)) ListBox::currentRow.Set(list, rows[rng.Below(rows.size())]);
    ASSERT_TRUE(Window::Create(list));
    Window::SetState(list, StateFlags::active, rng.OneIn(2));
    if (rng.OneIn(2)) ListBox::Sort(list, ListBox::firstField.Get(list), rng.OneIn(2) ? 1 : -1);
    if (!rows.empty() && rng.OneIn(3)) {
      ListBox::Of(list)->dragRow = rows[0];
      ListBox::Of(list)->dropIndex = (int)rng.Below(40);
    }
    Window::Of(list)->scroll = {(int)rng.Below(100), (int)rng.Below(5) * 16};
    ListBox::ScrollTo(list, Window::Of(list)->scroll.y);
    FullRepaint(root);
    for (const TextCall & t : TestDisplayCalls().texts) {
      if (t.text == "root" || t.text == "H") continue;
      EXPECT_GE(t.clip.left, 0);
      EXPECT_GE(t.clip.top, 0);
      EXPECT_LE(t.clip.right, 199);
      EXPECT_LE(t.clip.bottom, 119);
    }
    ListBox::Of(list)->dragRow = nullptr;
    Window::Destroy(list, 0);
  });
}

}  // namespace
