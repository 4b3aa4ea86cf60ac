/* The tab control on live windows: its buttons' places by placement and selection, switching on
   the press (refused by the old page's OnClose), the arrows round the row, removing pages, the
   row's empty part letting clicks through, the framed mode's decorations and resize zones, the page
   frame's joint and the captions as the test display logs them. Also the registered records. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/controls/tabControl.h"
#include "gui/core/keyCodes.h"
#include "tests/gui/paintFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace paint_test;

namespace {

bool refuseClose = false;
bool RefusingClose(Instance *, bool) { return !refuseClose; }

class TabControlTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    refuseClose = false;
    root = Window::New();
    eInstance_IncRef(root);
    Window::displayDriver.Set(root, zovra::gui::testing::testDisplayName);
    Window::nativeDecorations.Set(root, false);
    Window::borderStyle.Set(root, BorderStyle::none);
    Window::size.Set(root, {600, 400});
    ASSERT_TRUE(Window::Create(root));
  }
  void TearDown() override {
    if (!Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    eInstance_DecRef(root);
    PaintFixture::TearDown();
  }
  /* A tab control of 400 x 200 at (10, 10) of the root with `count` pages "P0", "P1", ...;
     created when asked. */
  Instance * MakeControl(TabsPlacement placement, int count, bool create = true, int offset = 0) {
    Instance * tc = Hold(TabControl::New());
    Window::parent.Set(tc, root);
    Window::position.Set(tc, {10, 10});
    Window::size.Set(tc, {400, 200});
    TabControl::placement.Set(tc, placement);
    TabControl::buttonsOffset.Set(tc, offset);
    for (int i = 0; i < count; i++) AddPage(tc);
    if (create) {
      EXPECT_TRUE(Window::Create(tc));
    }
    return tc;
  }
  Instance * AddPage(Instance * tc) {
    Instance * page = Hold(Tab::New());
    Window::caption.Set(page, ("P" + std::to_string(pages.size())).c_str());
    Window::OnClose.SetOn(page, RefusingClose);
    pages.push_back(page);
    Window::parent.Set(page, tc);
    return page;
  }
  Instance * Hold(Instance * object) {
    eInstance_IncRef(object);
    held.push_back(object);
    return object;
  }
  static Instance * ButtonOf(Instance * page) { return Tab::Of(page)->button; }
  static bool Created(Instance * w) {
    return Window::State(w, StateFlags::created) && !Window::State(w, StateFlags::destroyed);
  }
  static void Press(Instance * button) {
    Window::OnLeftButtonDown(button, 3, 3, 0);
    Window::OnLeftButtonUp(button, 3, 3, 0);
  }
  /* Which pages are created, "P0 P2", and the current one after "|". */
  std::string Shown(Instance * tc) {
    std::string text;
    for (Instance * p : pages)
      if (Created(p)) text += (text.empty() ? "" : " ") + std::string(Window::Of(p)->caption);
    Instance * cur = TabControl::curTab.Get(tc);
    return text + " | " + (cur ? Window::Of(cur)->caption : "-");
  }
  Instance * root = nullptr;
  std::vector<Instance *> held, pages;
};

TEST_F(TabControlTest, ButtonsArePlacedByPlacementAndSelection) {
  struct Case {
    TabsPlacement placement;
    int offset;
    bool selected; /* the second page's button */
    Point at;      /* in the row */
    Size size;
    Size row;
  } cases[] = {
      /* The second tab sits at 70 + 2 when not selected, at 70 and 4 wider and 3 taller when it is. */
      {TabsPlacement::top, 0, false, {72, 3}, {70, 22}, {395, 25}},
      {TabsPlacement::top, 0, true, {70, 0}, {74, 25}, {395, 25}},
      {TabsPlacement::top, 10, false, {82, 3}, {70, 22}, {395, 25}},
      {TabsPlacement::bottom, 0, false, {72, 0}, {70, 22}, {395, 25}},
      {TabsPlacement::bottom, 0, true, {70, 0}, {74, 25}, {395, 25}},
      {TabsPlacement::left, 0, false, {5, 24}, {70, 22}, {75, 195}},
      {TabsPlacement::left, 0, true, {2, 22}, {73, 26}, {75, 195}},
      {TabsPlacement::right, 4, false, {0, 28}, {70, 22}, {75, 195}},
      {TabsPlacement::right, 0, true, {0, 22}, {73, 26}, {75, 195}},
  };
  for (const Case & c : cases) {
    pages.clear();
    Instance * tc = MakeControl(c.placement, 3, true, c.offset);
    if (c.selected) Press(ButtonOf(pages[1]));
    Instance * b = ButtonOf(pages[1]);
    const std::string what = std::to_string((int)c.placement) + (c.selected ? " selected" : "");
    EXPECT_EQ(Window::Of(b)->position.x, c.at.x) << what;
    EXPECT_EQ(Window::Of(b)->position.y, c.at.y) << what;
    EXPECT_EQ(Window::Of(b)->size.w, c.size.w) << what;
    EXPECT_EQ(Window::Of(b)->size.h, c.size.h) << what;
    Instance * row = TabControl::Of(tc)->buttons;
    EXPECT_EQ(Window::Of(row)->size.w, c.row.w) << what;
    EXPECT_EQ(Window::Of(row)->size.h, c.row.h) << what;
    EXPECT_EQ(Button::checked.Get(b), c.selected) << what;
    Window::Destroy(tc, 0);
  }
}

TEST_F(TabControlTest, PagesAreAnchoredBesideTheirTabs) {
  struct Case {
    TabsPlacement placement;
    Point at;
    Size size;
  } cases[] = {
      {TabsPlacement::top, {2, 32}, {396, 166}},
      {TabsPlacement::bottom, {2, 2}, {396, 166}},
      {TabsPlacement::left, {82, 2}, {316, 196}},
      {TabsPlacement::right, {2, 2}, {316, 196}},
  };
  for (const Case & c : cases) {
    pages.clear();
    Instance * tc = MakeControl(c.placement, 2);
    Instance * page = pages[0];
    EXPECT_EQ(Window::Of(page)->position.x, c.at.x);
    EXPECT_EQ(Window::Of(page)->position.y, c.at.y);
    EXPECT_EQ(Window::Of(page)->size.w, c.size.w);
    EXPECT_EQ(Window::Of(page)->size.h, c.size.h);
    Window::Destroy(tc, 0);
  }
}

TEST_F(TabControlTest, SwitchingShowsOnePageAndARefusalStopsIt) {
  Instance * tc = MakeControl(TabsPlacement::top, 3);
  /* The first page is shown, the others wait. */
  EXPECT_EQ(Shown(tc), "P0 | P0");
  EXPECT_EQ(TabControl::Of(tc)->numTabs, 3);
  Press(ButtonOf(pages[2]));
  EXPECT_EQ(Shown(tc), "P2 | P2");
  EXPECT_TRUE(Button::checked.Get(ButtonOf(pages[2])));
  /* The tab keeps the focus from the page made after it, so that the arrows go on. */
  EXPECT_TRUE(Window::State(ButtonOf(pages[2]), StateFlags::active));
  EXPECT_TRUE(Window::State(TabControl::Of(tc)->buttons, StateFlags::active));
  EXPECT_FALSE(Button::checked.Get(ButtonOf(pages[0])));
  /* The current tab again: nothing happens, and the switch answers true. */
  EXPECT_TRUE(Button::NotifyClicked.Through(ButtonOf(pages[2]), tc, ButtonOf(pages[2]), 0, 0, 0u));
  EXPECT_EQ(Shown(tc), "P2 | P2");
  /* The shown page refuses to close: no switch. */
  refuseClose = true;
  Press(ButtonOf(pages[1]));
  EXPECT_EQ(Shown(tc), "P2 | P2");
  EXPECT_TRUE(Button::checked.Get(ButtonOf(pages[2])));
  EXPECT_FALSE(Button::checked.Get(ButtonOf(pages[1])));
  refuseClose = false;
  /* curTab and SelectTab switch as the press does; a page comes back rebuilt. */
  TabControl::curTab.Set(tc, pages[0]);
  EXPECT_EQ(Shown(tc), "P0 | P0");
  Tab::SelectTab(pages[1]);
  EXPECT_EQ(Shown(tc), "P1 | P1");
  EXPECT_EQ(Window::Of(ButtonOf(pages[1]))->position.x, 70);
  EXPECT_EQ(Window::Of(ButtonOf(pages[0]))->position.x, 2);
  /* A caption set on the page goes to its button. */
  Window::caption.Set(pages[1], "Licence");
  EXPECT_STREQ(Window::Of(ButtonOf(pages[1]))->caption, "Licence");
  EXPECT_EQ(Tab::tabControl.Get(pages[1]), tc);
}

TEST_F(TabControlTest, ArrowsMoveRoundTheRow) {
  struct Case {
    TabsPlacement placement;
    uint32 key;
    std::vector<std::string> shown; /* after each press of the key */
  } cases[] = {
      {TabsPlacement::top, KeyCode::right, {"P1", "P2", "P0", "P1"}},
      {TabsPlacement::top, KeyCode::left, {"P2", "P1", "P0", "P2"}},
      {TabsPlacement::left, KeyCode::right, {"P1", "P2", "P0"}},
      {TabsPlacement::right, KeyCode::left, {"P2", "P1"}},
  };
  for (const Case & c : cases) {
    pages.clear();
    Instance * tc = MakeControl(c.placement, 3);
    Press(ButtonOf(pages[0]));
    ASSERT_TRUE(Window::State(TabControl::Of(tc)->buttons, StateFlags::active));
    for (const std::string & expected : c.shown) {
      Window::KeyMessage(root, Window::OnKeyDown, c.key, 0); /* the press's OnKeyHit follows */
      Window::KeyMessage(root, Window::OnKeyUp, c.key, 0);
      Instance * cur = TabControl::curTab.Get(tc);
      ASSERT_NE(cur, nullptr);
      EXPECT_EQ(std::string(Window::Of(cur)->caption), expected) << (int)c.placement;
      EXPECT_TRUE(Window::State(ButtonOf(cur), StateFlags::active)) << expected;
    }
    Window::Destroy(tc, 0);
  }
  /* Other keys go on; the arrows stop at the control, found or not. */
  pages.clear();
  Instance * tc = MakeControl(TabsPlacement::top, 2);
  EXPECT_TRUE(Window::OnKeyHit(tc, KeyCode::down, 0));
  EXPECT_FALSE(Window::OnKeyHit(tc, KeyCode::right, 0));
  EXPECT_EQ(Shown(tc), "P1 | P1");
}

TEST_F(TabControlTest, RemovingPagesSelectsANeighbourAndKeepsPlaces) {
  Instance * tc = MakeControl(TabsPlacement::top, 4);
  Press(ButtonOf(pages[2]));
  /* The current page leaves: the one before it is shown. */
  Window::parent.Set(pages[2], nullptr);
  EXPECT_EQ(Shown(tc), "P1 | P1");
  EXPECT_EQ(Tab::Of(pages[2])->tabControl, nullptr);
  EXPECT_FALSE(Created(pages[2])); /* taken down, not shown as a window of its own */
  EXPECT_EQ(TabControl::Of(tc)->numTabs, 3);
  /* The first one leaves while shown: the new first is shown. */
  Press(ButtonOf(pages[0]));
  TabControl::RemoveTab(tc, pages[0]);
  EXPECT_EQ(Shown(tc), "P1 | P1");
  /* A page that is not shown leaves: nothing else changes, the others keep their places. */
  TabControl::RemoveTab(tc, pages[3]);
  EXPECT_EQ(Shown(tc), "P1 | P1");
  EXPECT_EQ(Window::Of(ButtonOf(pages[1]))->position.x, 70);
  /* A page added now takes the place after the highest in use. */
  Instance * added = AddPage(tc);
  EXPECT_EQ(Window::Of(added)->id, 2);
  EXPECT_EQ(Window::Of(ButtonOf(added))->position.x, 142);
  std::vector<int> lefts;
  for (auto * b = static_cast<Instance *>(Window::Of(TabControl::Of(tc)->buttons)->children.first); b;
       b = Window::Of(b)->next)
    lefts.push_back(Window::Of(b)->position.x);
  std::sort(lefts.begin(), lefts.end()); /* the row's order is the z-order */
  EXPECT_EQ(lefts, (std::vector<int>{70, 142}));
  /* Every page gone: nothing is current; a new one is shown at once. */
  TabControl::RemoveTab(tc, pages[1]);
  TabControl::RemoveTab(tc, added);
  EXPECT_EQ(Shown(tc), " | -");
  EXPECT_EQ(TabControl::Of(tc)->numTabs, 0);
  Instance * again = AddPage(tc);
  EXPECT_TRUE(Created(again));
  EXPECT_EQ(TabControl::curTab.Get(tc), again);
}

TEST_F(TabControlTest, TheRowsEmptyPartLetsClicksThrough) {
  Instance * below = Live(Window::_class, root, "below", 0, 0, 500, 300);
  Instance * tc = MakeControl(TabsPlacement::top, 2);
  const Point start = Window::Of(tc)->absPosition, client = Window::Of(tc)->clientStart;
  struct Case {
    int x, y; /* in the control's client area */
    bool inside;
  } cases[] = {
      {5, 15, true},    /* the first tab */
      {100, 20, true},  /* the second */
      {300, 15, false}, /* the row beyond the tabs */
      {100, 6, false},  /* above the second tab, which is not selected */
      {300, 2, true},   /* above the row */
      {200, 100, true}, /* the page */
  };
  for (const Case & c : cases) {
    const int x = start.x + client.x + c.x, y = start.y + client.y + c.y;
    Instance * hit = Window::WindowAtPoint(root, x, y, false, false, nullptr);
    EXPECT_EQ(hit == below, !c.inside) << c.x << "," << c.y;
  }
}

TEST_F(TabControlTest, FramedModeDecorationsAndZones) {
  Instance * tc = MakeControl(TabsPlacement::bottom, 3, false);
  Window::borderStyle.Set(tc, BorderStyle::sizable);
  int w = 0, h = 0;
  Window::GetDecorationsSize(tc, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 14);
  int x = -1, y = -1, ow = 300, oh = 200, cw = 0, ch = 0;
  Window::SetWindowArea(tc, &x, &y, &ow, &oh, &cw, &ch);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 14);
  EXPECT_EQ(cw, 300);
  EXPECT_EQ(ch, 186);
  struct Zone {
    int x, y;
    std::string flags; /* resizeX, resizeY, resizeEndX, resizeEndY */
  } zones[] = {
      {1, 1, "XY.."},    {298, 1, ".YE."},  {0, 199, "X..E"}, {299, 170, "..EE"}, {299, 174, "..EE"},
      {299, 176, "..E."}, {1, 100, "X..."}, {150, 1, ".Y.."}, {210, 168, "...E"}, {209, 170, "...."},
      {150, 100, "...."}, {298, 175, "..EE"},
  };
  for (const Zone & z : zones) {
    bool rx = false, ry = false, rex = false, rey = false;
    const bool any = Window::IsMouseResizing(tc, z.x, z.y, 300, 200, &rx, &ry, &rex, &rey);
    std::string flags = std::string(rx ? "X" : ".") + (ry ? "Y" : ".") + (rex ? "E" : ".") + (rey ? "E" : ".");
    EXPECT_EQ(flags, z.flags) << z.x << "," << z.y;
    EXPECT_EQ(any, z.flags != "....") << z.x << "," << z.y;
  }
  /* Not sizable: no zones; tabs on top: the window's own frame. */
  Window::borderStyle.Set(tc, BorderStyle::fixed);
  bool rx = false, ry = false, rex = false, rey = false;
  EXPECT_FALSE(Window::IsMouseResizing(tc, 1, 1, 300, 200, &rx, &ry, &rex, &rey));
  Window::borderStyle.Set(tc, BorderStyle::none);
  w = h = 0;
  Window::GetDecorationsSize(tc, &w, &h);
  EXPECT_EQ(h, 0);
}

/* The page frame and the joint under the current tab, read back from the picture. */
TEST_F(TabControlTest, PageFrameAndJoints) {
  struct Case {
    TabsPlacement placement;
    std::vector<std::pair<Point, uint>> pixels; /* in the control's client area */
  } cases[] = {
      /* Current button at (0, 0) of a row at (0, 5), 74 x 25: the frame's top line at y 30 and the
         white one below it are cleared from x 1 to 72, with the white line at x 1. */
      {TabsPlacement::top,
       {{{0, 30}, 0xFF808080}, {{73, 30}, 0xFF808080}, {{2, 30}, 0xFFF0F0F0}, {{2, 31}, 0xFFF0F0F0},
        {{1, 30}, 0xFFFFFFFF}, {{1, 31}, 0xFFFFFFFF}, {{74, 31}, 0xFFFFFFFF}, {{399, 100}, 0xFF808080},
        {{398, 100}, 0xFFFFFFFF}, {{5, 199}, 0xFF808080}}},
      /* Tabs on the left: the frame's line at x 80 is cleared from y 1 to 24 (a 26 high button). */
      {TabsPlacement::left,
       {{{80, 10}, 0xFFF0F0F0}, {{81, 10}, 0xFFF0F0F0}, {{80, 30}, 0xFF808080}, {{78, 1}, 0xFFFFFFFF},
        {{81, 1}, 0xFFFFFFFF}, {{399, 100}, 0xFF808080}}},
      /* Tabs on the right: the joint is x cw - 80 .. cw - 77, the white line along its top. */
      {TabsPlacement::right,
       {{{319, 10}, 0xFF808080}, {{320, 10}, 0xFFF0F0F0}, {{323, 24}, 0xFFF0F0F0}, {{320, 1}, 0xFFFFFFFF},
        {{323, 1}, 0xFFFFFFFF}, {{0, 100}, 0xFF808080}}},
      {TabsPlacement::bottom,
       {{{0, 169}, 0xFF808080}, {{2, 169}, 0xFFF0F0F0}, {{2, 173}, 0xFFF0F0F0}, {{1, 169}, 0xFFFFFFFF},
        {{1, 173}, 0xFFFFFFFF}, {{0, 0}, 0xFF808080}}},
  };
  for (const Case & c : cases) {
    pages.clear();
    Instance * tc = MakeControl(c.placement, 2);
    Window::background.Set(tc, 0xF0F0F0);
    const std::vector<uint> picture = FullRenderOf(root);
    const int W = Window::Of(root)->size.w;
    const Point at = Window::Of(tc)->absPosition, client = Window::Of(tc)->clientStart;
    const Point rootAt = Window::Of(root)->absPosition;
    for (const auto & [p, color] : c.pixels) {
      const int x = at.x - rootAt.x + client.x + p.x, y = at.y - rootAt.y + client.y + p.y;
      EXPECT_EQ(picture[(size_t)y * W + x], color) << (int)c.placement << " at " << p.x << "," << p.y;
    }
    Window::Destroy(tc, 0);
  }
}

/* Captions as the test display logs them (7 pixels a byte, 10 high): centred in the room left by
   6-pixel margins, 2 pixels higher when not selected. */
TEST_F(TabControlTest, CaptionsAreWrittenInTheirPlaces) {
  Instance * tc = MakeControl(TabsPlacement::top, 2);
  FullRepaint(root);
  struct Expected {
    std::string text;
    int x, y;
  } expected[] = {{"P0", (62 - 14) / 2 + 6, (25 - 10 - 1) / 2}, {"P1", (58 - 14) / 2 + 6, (22 - 10 - 1) / 2 - 2}};
  for (const Expected & e : expected) {
    bool found = false;
    for (const auto & call : zovra::gui::testing::TestDisplayCalls().texts)
      if (call.text == e.text) {
        found = true;
        EXPECT_EQ(call.x, e.x) << e.text;
        EXPECT_EQ(call.y, e.y) << e.text;
        EXPECT_EQ(call.foreground, 0xFF000000u) << e.text;
      }
    EXPECT_TRUE(found) << e.text;
  }
  (void)tc;
}

TEST_F(TabControlTest, Reflection) {
  auto membersOf = [](Class * cls) {
    std::vector<std::string> members;
    for (auto * m = static_cast<DataMember *>(cls->membersAndProperties.first); m; m = m->next)
      if (!m->isProperty) members.push_back(std::string(m->name) + " " + m->dataTypeString);
    return members;
  };
  auto propertiesOf = [](Class * cls) {
    std::vector<std::string> properties;
    for (auto * p = static_cast<Property *>(cls->membersAndProperties.first); p; p = p->next)
      if (p->isProperty) properties.push_back(std::string(p->name) + " " + p->dataTypeString);
    return properties;
  };
  EXPECT_EQ(membersOf(TabControl::_class),
            (std::vector<std::string>{"placement zovra::gui::controls::TabsPlacement", "numTabs int",
                                      "buttons zovra::gui::Window", "curTab zovra::gui::controls::Tab",
                                      "curButton zovra::gui::controls::TabButton", "buttonsOffset int"}));
  EXPECT_EQ(propertiesOf(TabControl::_class),
            (std::vector<std::string>{"placement zovra::gui::controls::TabsPlacement", "buttonsOffset int",
                                      "curTab zovra::gui::controls::Tab"}));
  EXPECT_EQ(membersOf(Tab::_class), (std::vector<std::string>{"button zovra::gui::controls::TabButton",
                                                             "tabControl zovra::gui::controls::TabControl"}));
  EXPECT_EQ(propertiesOf(Tab::_class), (std::vector<std::string>{"tabControl zovra::gui::controls::TabControl"}));
  EXPECT_EQ(membersOf(TabButton::_class), (std::vector<std::string>{"tab zovra::gui::controls::Tab"}));
  EXPECT_EQ(propertiesOf(TabButton::_class), (std::vector<std::string>{}));
  EXPECT_STREQ(TabControl::_class->base->fullName, "zovra::gui::Window");
  EXPECT_STREQ(Tab::_class->base->fullName, "zovra::gui::Window");
  EXPECT_STREQ(TabButton::_class->base->fullName, "zovra::gui::controls::Button");
  /* No slots of their own. */
  EXPECT_EQ(TabControl::_class->vTblSize, Window::_class->vTblSize);
  EXPECT_EQ(TabButton::_class->vTblSize, Button::_class->vTblSize);
  EXPECT_NE(eClass_FindMethod(TabControl::_class, "AddTab", app), nullptr);
  EXPECT_NE(eClass_FindMethod(TabControl::_class, "RemoveTab", app), nullptr);
  EXPECT_NE(eClass_FindMethod(Tab::_class, "SelectTab", app), nullptr);
  std::vector<std::pair<std::string, int>> values;
  for (auto * v = static_cast<EnumValue *>(static_cast<EnumClassData *>(TabsPlacementClass::_class->data)->values.first);
       v; v = v->next)
    values.emplace_back(v->name, (int)v->data);
  EXPECT_EQ(values, (std::vector<std::pair<std::string, int>>{{"top", 0}, {"bottom", 1}, {"left", 2}, {"right", 3}}));
  /* The defaults. */
  Instance * tc = Hold(TabControl::New());
  EXPECT_EQ(TabControl::placement.Get(tc), TabsPlacement::top);
  EXPECT_EQ(Window::Of(tc)->background & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(Window::tabCycle.Get(tc));
  Instance * row = TabControl::Of(tc)->buttons;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Window::Of(row)->parent, tc);
  EXPECT_TRUE(Window::drawBehind.Get(row));
  Instance * page = Hold(Tab::New());
  EXPECT_TRUE(Window::tabCycle.Get(page));
}

}  // namespace
