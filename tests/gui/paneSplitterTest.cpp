/* The pane splitter on live windows: the anchors it gives itself and its panes, its fraction
   mode, the orientation's looks, drags clamped inside the parent and the master's notices. Also
   its registered record and properties. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/paneSplitter.h"
#include "gui/core/anchor.h"
#include "gui/core/cursor.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace paint_test;
using zovra::PaneSplitter;
using zovra::gui::controls::ScrollDirection;

namespace {

int notices = 0;
bool Resized(Instance *, Instance *) { return ++notices, true; }

std::string Side(const AnchorValue & v) {
  return v.type == AnchorValueType::offset ? std::to_string(v.distance) : v.type == AnchorValueType::none ? "-" : "?";
}
/* "left top right bottom" of a window's anchor. */
std::string Sides(Instance * w) {
  Anchor a = Window::anchor.Get(w);
  return Side(a.left) + " " + Side(a.top) + " " + Side(a.right) + " " + Side(a.bottom);
}

class PaneSplitterTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    notices = 0;
    root = Live(Window::_class, nullptr, "root", 0, 0, 1700, 900);
  }
  void TearDown() override {
    Window::Destroy(root, 0);
    PaintFixture::TearDown();
  }
  /* A parent of w x h with two panes and a splitter between them, master the parent. */
  void Make(int w, int h, ScrollDirection orientation, bool create = true) {
    parent = Live(Window::_class, root, "parent", 0, 0, w, h);
    first = Live(Window::_class, parent, "first", 0, 0, 50, 50);
    second = Live(Window::_class, parent, "second", 60, 0, 50, 50);
    splitter = PaneSplitter::New();
    Window::parent.Set(splitter, parent);
    PaneSplitter::NotifyResized.SetOn(splitter, Resized);
    if ((int)orientation != -1) PaneSplitter::orientation.Set(splitter, orientation);
    if (create) {
      EXPECT_TRUE(Window::Create(splitter));
    }
  }
  void Panes() {
    if (PaneSplitter::orientation.Get(splitter) == ScrollDirection::horizontal) {
      PaneSplitter::topPane.Set(splitter, first);
      PaneSplitter::bottomPane.Set(splitter, second);
    } else {
      PaneSplitter::leftPane.Set(splitter, first);
      PaneSplitter::rightPane.Set(splitter, second);
    }
  }
  Instance * root = nullptr;
  Instance * parent = nullptr;
  Instance * first = nullptr;
  Instance * second = nullptr;
  Instance * splitter = nullptr;
};

TEST_F(PaneSplitterTest, SplitAnchorsThePanesAGapAwayFromTheBar) {
  struct Case {
    ScrollDirection orientation;
    int w, h, split, gap, size;
    std::string firstSides, secondSides, barSides;
  } cases[] = {
      /* 800 wide: the left pane ends at 198, the right one starts at 208. */
      {ScrollDirection::vertical, 800, 300, 200, 2, 6, "0 0 602 -", "208 0 - -", "200 -2 - -2"},
      {ScrollDirection::vertical, 800, 300, 100, 5, 10, "0 0 705 -", "115 0 - -", "100 -2 - -2"},
      {ScrollDirection::horizontal, 300, 500, 120, 2, 6, "0 0 - 382", "60 128 - -", "-2 120 -2 -"},
      {ScrollDirection::horizontal, 300, 500, 40, 0, 4, "0 0 - 460", "60 44 - -", "-2 40 -2 -"},
  };
  for (const Case & c : cases) {
    Make(c.w, c.h, (ScrollDirection)-1);
    PaneSplitter::toolSize.Set(splitter, c.size);
    PaneSplitter::orientation.Set(splitter, c.orientation);
    PaneSplitter::toolGap.Set(splitter, c.gap);
    Panes();
    PaneSplitter::split.Set(splitter, c.split);
    EXPECT_EQ(Sides(first), c.firstSides) << c.split;
    EXPECT_EQ(Sides(second), c.secondSides) << c.split;
    EXPECT_EQ(Sides(splitter), c.barSides) << c.split;
    const Size own = Window::Of(splitter)->size;
    EXPECT_EQ(c.orientation == ScrollDirection::vertical ? own.w : own.h, c.size);
    const Point at = Window::Of(splitter)->position;
    EXPECT_EQ(c.orientation == ScrollDirection::vertical ? at.x : at.y, c.split);
    EXPECT_FALSE(PaneSplitter::Of(splitter)->scaled);
    Window::Destroy(parent, 0);
  }
  EXPECT_EQ(notices, 0); /* setters never notify */
}

TEST_F(PaneSplitterTest, FractionModeAndTheUnsetOrientation) {
  /* 0.25 of 801 is 200.25, and + 0.5 cut gives 200. */
  Make(801, 300, ScrollDirection::vertical);
  Panes();
  PaneSplitter::scaleSplit.Set(splitter, 0.25);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 200);
  EXPECT_TRUE(PaneSplitter::Of(splitter)->scaled);
  /* A resize takes the fraction of the parent's new width. */
  Window::size.Set(parent, {1601, 300});
  Window::OnResize(splitter, 6, 300);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 400);
  EXPECT_TRUE(PaneSplitter::Of(splitter)->scaled);
  /* A split, or a pane, set afterwards goes back to pixels. */
  PaneSplitter::leftPane.Set(splitter, first);
  EXPECT_FALSE(PaneSplitter::Of(splitter)->scaled);
  Window::size.Set(parent, {801, 300});
  Window::OnResize(splitter, 6, 300);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 400);
  EXPECT_EQ(Sides(first), "0 0 403 -");
  Window::Destroy(parent, 0);

  /* While the orientation is unset a split moves nothing and keeps the fraction mode; the first
     resize with a pane makes the bar upright and applies the fraction. */
  Make(400, 300, (ScrollDirection)-1);
  PaneSplitter::scaleSplit.Set(splitter, 0.5);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 150); /* of the height while unset */
  PaneSplitter::leftPane.Set(splitter, first);
  EXPECT_TRUE(PaneSplitter::Of(splitter)->scaled);
  EXPECT_EQ((int)PaneSplitter::orientation.Get(splitter), -1);
  Window::OnResize(splitter, 6, 300);
  EXPECT_EQ(PaneSplitter::orientation.Get(splitter), ScrollDirection::vertical);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 200);
  EXPECT_EQ(Sides(first), "0 0 202 -");
  Window::Destroy(parent, 0);

  /* Without panes a resize does nothing, yet a split still moves the bar itself. */
  Make(400, 300, ScrollDirection::vertical);
  Window::OnResize(splitter, 6, 300);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 0);
  PaneSplitter::split.Set(splitter, 90);
  EXPECT_EQ(Sides(splitter), "90 -2 - -2");
  EXPECT_EQ(Sides(first), "0 0 - -");
  Window::Destroy(parent, 0);
}

TEST_F(PaneSplitterTest, OrientationGivesThicknessAnchorAndCursor) {
  Make(400, 300, (ScrollDirection)-1, false);
  /* The constructor's looks: an upright bar 6 wide overlapping both ends by 2. */
  EXPECT_EQ(Sides(splitter), "- -2 - -2");
  EXPECT_EQ(Window::Of(splitter)->cursor, GuiApplication::GetCursor(app, (int)SystemCursor::sizeWE));
  EXPECT_EQ(PaneSplitter::toolSize.Get(splitter), 6);
  EXPECT_EQ(PaneSplitter::toolGap.Get(splitter), 2);
  EXPECT_TRUE(Window::stayOnTop.Get(splitter));
  EXPECT_TRUE(Window::inactive.Get(splitter));
  ASSERT_TRUE(Window::Create(splitter));
  PaneSplitter::toolSize.Set(splitter, 9);
  EXPECT_EQ(Window::Of(splitter)->size.w, 6); /* not until the orientation is set again */
  PaneSplitter::orientation.Set(splitter, ScrollDirection::horizontal);
  EXPECT_EQ(Window::Of(splitter)->size.h, 9);
  EXPECT_EQ(Window::Of(splitter)->size.w, 404);
  EXPECT_EQ(Sides(splitter), "-2 - -2 -");
  EXPECT_EQ(Window::Of(splitter)->cursor, GuiApplication::GetCursor(app, (int)SystemCursor::sizeNS));
  PaneSplitter::orientation.Set(splitter, ScrollDirection::vertical);
  EXPECT_EQ(Window::Of(splitter)->size.w, 9);
  EXPECT_EQ(Window::Of(splitter)->size.h, 304);
  EXPECT_EQ(Window::Of(splitter)->cursor, GuiApplication::GetCursor(app, (int)SystemCursor::sizeWE));
  Window::Destroy(parent, 0);
}

TEST_F(PaneSplitterTest, DragsStayInsideTheParentAndNotifyEachStep) {
  struct Case {
    const char * what;
    ScrollDirection orientation;
    int span;        /* the parent's extent along the axis */
    bool scaled;     /* the mode before the drag */
    int start;       /* the split before */
    std::vector<int> moves; /* pointer offsets from the press, along the axis */
    std::vector<int> splits;
  } cases[] = {
      {"follows the pointer", ScrollDirection::vertical, 400, false, 200, {10, -50}, {210, 150}},
      {"stops 20 from the near edge", ScrollDirection::vertical, 400, false, 100, {-95, -300}, {20, 20}},
      {"stops 20 from the far edge", ScrollDirection::vertical, 400, false, 300, {70, 1000}, {370, 380}},
      {"a lying bar moves along y", ScrollDirection::horizontal, 300, true, 100, {5, 500}, {105, 280}},
      {"a 30 pixel parent gives 10 every step", ScrollDirection::vertical, 30, false, 15, {0, -40, 40}, {10, 10, 10}},
  };
  for (const Case & c : cases) {
    const bool upright = c.orientation == ScrollDirection::vertical;
    Make(upright ? c.span : 500, upright ? 300 : c.span, c.orientation);
    Panes();
    if (c.scaled)
      PaneSplitter::scaleSplit.Set(splitter, (double)c.start / c.span);
    else
      PaneSplitter::split.Set(splitter, c.start);
    ASSERT_EQ(PaneSplitter::split.Get(splitter), c.start) << c.what;
    notices = 0;
    Window::OnLeftButtonDown(splitter, 2, 2, 0);
    for (size_t i = 0; i < c.moves.size(); i++) {
      Window::OnMouseMove(splitter, upright ? 2 + c.moves[i] - (PaneSplitter::split.Get(splitter) - c.start) : 2,
                          upright ? 2 : 2 + c.moves[i] - (PaneSplitter::split.Get(splitter) - c.start), 0);
      EXPECT_EQ(PaneSplitter::split.Get(splitter), c.splits[i]) << c.what << " step " << i;
      EXPECT_DOUBLE_EQ(PaneSplitter::scaleSplit.Get(splitter), (double)c.splits[i] / c.span) << c.what;
      EXPECT_EQ((bool)PaneSplitter::Of(splitter)->scaled, c.scaled) << c.what;
      EXPECT_EQ(Window::Of(parent)->cursor, Window::Of(splitter)->cursor) << c.what;
    }
    EXPECT_EQ(notices, (int)c.moves.size()) << c.what;
    Window::OnLeftButtonUp(splitter, 0, 0, 0);
    EXPECT_EQ(notices, (int)c.moves.size() + 1) << c.what;
    EXPECT_EQ(Gui()->windowCaptured, nullptr) << c.what;
    EXPECT_EQ(Window::Of(parent)->cursor, nullptr) << c.what;
    /* Moves and a release after the drag change nothing and tell nobody. */
    const int split = PaneSplitter::split.Get(splitter);
    Window::OnMouseMove(splitter, 300, 300, 0);
    Window::OnLeftButtonUp(splitter, 0, 0, 0);
    EXPECT_EQ(PaneSplitter::split.Get(splitter), split) << c.what;
    EXPECT_EQ(notices, (int)c.moves.size() + 1) << c.what;
    /* A split set after the drag stays, in pixels, though the drag kept the fraction mode. */
    PaneSplitter::split.Set(splitter, c.start);
    EXPECT_EQ(PaneSplitter::split.Get(splitter), c.start) << c.what;
    EXPECT_FALSE(PaneSplitter::Of(splitter)->scaled) << c.what;
    const Point at = Window::Of(splitter)->position;
    EXPECT_EQ(upright ? at.x : at.y, c.start) << c.what;
    Window::Destroy(parent, 0);
  }
}

TEST_F(PaneSplitterTest, NoDragWithoutTheCaptureOrAFraction) {
  Make(400, 300, ScrollDirection::vertical);
  Panes();
  PaneSplitter::split.Set(splitter, 200);
  /* Another window holds the capture: the press starts nothing. */
  ASSERT_TRUE(Window::Capture(first));
  Window::OnLeftButtonDown(splitter, 2, 2, 0);
  Window::OnMouseMove(splitter, 50, 2, 0);
  Window::OnLeftButtonUp(splitter, 50, 2, 0);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), 200);
  EXPECT_EQ(notices, 0);
  Window::ReleaseCapture(first);

  /* A parent with no width keeps the fraction it had. */
  PaneSplitter::scaleSplit.Set(splitter, 0.5);
  Window::OnLeftButtonDown(splitter, 2, 2, 0);
  Window::size.Set(parent, {0, 300});
  Window::OnMouseMove(splitter, 12, 2, 0);
  EXPECT_EQ(PaneSplitter::split.Get(splitter), -20);
  EXPECT_DOUBLE_EQ(PaneSplitter::scaleSplit.Get(splitter), 0.5);
  Window::OnLeftButtonUp(splitter, 12, 2, 0);
  Window::Destroy(parent, 0);
}

TEST_F(PaneSplitterTest, Reflection) {
  Class * cls = PaneSplitter::_class;
  std::vector<std::string> members, properties;
  for (auto * m = static_cast<DataMember *>(cls->membersAndProperties.first); m; m = m->next)
    if (!m->isProperty) members.push_back(std::string(m->name) + " " + m->dataTypeString);
  for (auto * p = static_cast<Property *>(cls->membersAndProperties.first); p; p = p->next)
    if (p->isProperty)
      properties.push_back(std::string(p->name) + " " + p->dataTypeString + " " + (p->category ? p->category : "-"));
  EXPECT_EQ(members, (std::vector<std::string>{"dragging bool", "dragScreenStart int", "dragBarStart int",
                                               "firstPane zovra::gui::Window", "secondPane zovra::gui::Window",
                                               "scaleSplit double", "split int", "scaled bool",
                                               "orientation zovra::gui::controls::ScrollDirection", "toolSize int",
                                               "toolGap int"}));
  EXPECT_EQ(properties, (std::vector<std::string>{
                            "toolSize int -", "toolGap int -", "leftPane zovra::gui::Window -",
                            "rightPane zovra::gui::Window -", "topPane zovra::gui::Window -",
                            "bottomPane zovra::gui::Window -", "scaleSplit double -",
                            "orientation zovra::gui::controls::ScrollDirection -", "split int -"}));
  Method * m = eClass_FindMethod(cls, "NotifyResized", app);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->vid, Window::_class->vTblSize);
  EXPECT_EQ(cls->vTblSize, Window::_class->vTblSize + 1);
  EXPECT_STREQ(cls->base->fullName, "zovra::gui::Window");
}

}  // namespace
