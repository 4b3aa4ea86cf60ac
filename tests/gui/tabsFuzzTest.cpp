/* Seeded fuzz of the tab control and the pane splitter: pages added and removed, captions of
   random bytes, presses on any button, arrows and other keys, curTab and SelectTab, refused
   closes, placements and resizes, repaints between; splitters dragged anywhere in parents of any
   size, fractions and splits from the whole range. The control keeps one current page whose
   button alone is checked and shown, a drag's split stays inside its clamp, and everything goes
   with the root: the live blocks are back. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/controls/paneSplitter.h"
#include "gui/controls/tabControl.h"
#include "gui/core/keyCodes.h"
#include "tests/gui/paintFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace paint_test;
using zovra::PaneSplitter;

namespace {

// Every page's OnClose handler reads this one flag, so setting it makes the shown page refuse to
// close and any switch away from it fail. Each input clears it at its start and again before
// teardown.
bool refuse = false;
bool MaybeRefusing(Instance *, bool) { return !refuse; }

// The length is below 12 most of the time and below 300 one time in eight. A zero byte becomes 'x'
// because it would end the string handed over through c_str() and cut the caption short.
std::string RandomText(fuzz::Rng & rng) {
  std::string text;
  for (int i = 0, n = (int)rng.Below(rng.OneIn(8) ? 300 : 12); i < n; i++) {
    char c = (char)rng.Byte();
    text += c ? c : 'x';
  }
  return text;
}

class TabsFuzzTest : public PaintFixture {
 protected:
  // Builds a 500 x 360 root on the test display without native decorations and creates it. The
  // caller destroys it.
  Instance * Root() {
    Instance * root = eInstance_New(Window::_class);
    Window::displayDriver.Set(root, zovra::gui::testing::testDisplayName);
    Window::nativeDecorations.Set(root, false);
    Window::size.Set(root, {500, 360});
    EXPECT_TRUE(Window::Create(root));
    return root;
  }
};

TEST_F(TabsFuzzTest, PagesAddedRemovedPressedAndKeyed) {
  // A root is made and destroyed once before `before` is read. Whatever that first creation leaves
  // in place is then part of the baseline that each input must return to.
  Instance * warm = Root();
  Window::Destroy(warm, 0);
  const int before = LivePooledBlocks();
  const uint32 keys[] = {KeyCode::left,  KeyCode::right,  KeyCode::up,     KeyCode::down,       KeyCode::space,
                         KeyCode::enter, KeyCode::escape, KeyCode::hotKey, KeyCode::defaultKey, KeyCode::f2};
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    refuse = false;
    Instance * root = Root();
    Instance * tc = TabControl::New();
    eInstance_IncRef(tc);
    Window::parent.Set(tc, root);
    // Below gives 0 .. 479 and 0 .. 339, so the control can be zero wide or zero high.
    Window::size.Set(tc, {(int)rng.Below(480), (int)rng.Below(340)});
    TabControl::placement.Set(tc, (TabsPlacement)rng.Below(4));
    // The offset runs from -10 to 29, so negative offsets are covered.
    TabControl::buttonsOffset.Set(tc, (int)rng.Below(40) - 10);
    if (rng.OneIn(3)) Window::borderStyle.Set(tc, rng.OneIn(2) ? BorderStyle::sizable : BorderStyle::fixed);
    std::vector<Instance *> pages;
    auto add = [&] {
      Instance * page = Tab::New();
      eInstance_IncRef(page);
      pages.push_back(page);
      Window::caption.Set(page, RandomText(rng).c_str());
      Window::OnClose.SetOn(page, MaybeRefusing);
      // Pages join by parenting or by AddTab at random, so both paths must keep numTabs and the
      // current page consistent.
      if (rng.OneIn(2))
        Window::parent.Set(page, tc);
      else
        TabControl::AddTab(tc, page);
    };
    auto anyPage = [&]() -> Instance * { return pages.empty() ? nullptr : pages[rng.Below(pages.size())]; };
    // Zero to three pages exist before Create, so the control may be created with no pages at all.
    for (int i = 0, n = (int)rng.Below(4); i < n; i++) add();
    EXPECT_TRUE(Window::Create(tc));
    for (int step = 0, steps = 1 + (int)rng.Below(40); step < steps; step++) {
      switch (rng.Below(10)) {
      case 0: add(); break;
      case 1:
        if (Instance * p = anyPage()) {
          // A chosen page may go to no parent, to the root or through RemoveTab. It stays in
          // `pages` because the test holds a reference, so later steps can act on a page that is
          // outside the control.
          if (rng.OneIn(2))
            Window::parent.Set(p, rng.OneIn(2) ? nullptr : root);
          else
            TabControl::RemoveTab(tc, p);
        }
        break;
      case 2:
        if (Instance * p = anyPage())
          if (Instance * b = Tab::Of(p)->button) {
            // The press lands anywhere from -10 to 89 across and -10 to 29 down, often outside the
            // button. Only one press in three is released, so some presses are left unfinished.
            Window::OnLeftButtonDown(b, (int)rng.Below(100) - 10, (int)rng.Below(40) - 10, 0);
            if (rng.OneIn(3)) Window::OnLeftButtonUp(b, 2, 2, 0);
          }
        break;
      case 3: {
        const uint32 key = keys[rng.Below(sizeof keys / sizeof keys[0])];
        Window::KeyMessage(root, Window::OnKeyDown, key, 0);
        // The extra OnKeyHit between down and up stands for a held key's repeat.
        if (rng.OneIn(3)) Window::KeyMessage(root, Window::OnKeyHit, key, 0); /* a repeat */
        Window::KeyMessage(root, Window::OnKeyUp, key, 0);
        break;
      }
      case 4:
        if (Instance * p = anyPage()) {
          if (rng.OneIn(2))
            TabControl::curTab.Set(tc, p);
          else
            Tab::SelectTab(p);
        }
        break;
      case 5:
        if (Instance * p = anyPage()) Window::caption.Set(p, RandomText(rng).c_str());
        break;
      case 6: refuse = rng.OneIn(2); break;
      // Sizes can be negative, down to -50 in each direction.
      case 7: Window::size.Set(tc, {(int)rng.Below(600) - 50, (int)rng.Below(400) - 50}); break;
      case 8: {
        bool a, b, c, d;
        // The results are not checked. The invariant check below still runs after these calls.
        Window::IsMouseResizing(tc, (int)rng.Below(600) - 50, (int)rng.Below(400) - 50, (int)rng.Below(500),
                                (int)rng.Below(400), &a, &b, &c, &d);
        Window::WindowAtPoint(root, (int)rng.Below(520), (int)rng.Below(380), false, false, nullptr);
        break;
      }
      // Below(10) reaches the default only for 9, so one step in ten repaints.
      default: FullRepaint(root);
      }
      /* One current page of this control, its button alone checked, it alone created. */
      auto * d = TabControl::Of(tc);
      int inControl = 0, checked = 0;
      for (Instance * p : pages) {
        // Pages whose tabControl is another or none are skipped, so only this control's pages are
        // counted against numTabs.
        if (Tab::Of(p)->tabControl != tc) continue;
        inControl++;
        if (Instance * b = Tab::Of(p)->button) checked += Button::checked.Get(b);
        // Any page of the control other than curTab must not be live, even when its switch was
        // refused.
        if (p != d->curTab) {
          EXPECT_FALSE(Window::State(p, StateFlags::created) && !Window::State(p, StateFlags::destroyed));
        }
      }
      EXPECT_EQ(d->numTabs, inControl);
      // A control with pages has exactly one checked button, and an empty one has none.
      EXPECT_EQ(checked, inControl ? 1 : 0);
      EXPECT_EQ(d->curTab != nullptr, inControl > 0);
      if (d->curTab) {
        EXPECT_EQ(Tab::Of(d->curTab)->tabControl, tc);
      }
    }
    // Cleared so that the closes made while the root is destroyed are not refused.
    refuse = false;
    FullRepaint(root);
    Window::Destroy(root, 0);
    // The test's own references are dropped only after the root is destroyed.
    eInstance_DecRef(tc);
    for (Instance * p : pages) eInstance_DecRef(p);
    /* Each input gives every block back, so a leak names the input that made it. */
    ASSERT_EQ(LivePooledBlocks(), before);
  });
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* The fuzz test's input 152, cut down: a page that is not the current one is not created, yet
   moving it under the live root loads its fonts on the root's display; moving it on to no parent
   must give them back, or the display system keeps their copies after everything is gone. */
TEST_F(TabsFuzzTest, PageLeavingTheRootForTheDesktopGivesItsFontsBack) {
  Instance * warm = Root();
  Window::Destroy(warm, 0);
  const int before = LivePooledBlocks();
  Instance * root = Root();
  Instance * tc = TabControl::New();
  eInstance_IncRef(tc);
  Window::parent.Set(tc, root);
  Window::size.Set(tc, {398, 325});
  // Both pages join through AddTab. The first one becomes current, so pages[1] stays uncreated, as
  // asserted below.
  Instance * pages[2];
  for (Instance *& page : pages) {
    page = Tab::New();
    eInstance_IncRef(page);
    TabControl::AddTab(tc, page);
  }
  ASSERT_TRUE(Window::Create(tc));
  Instance * hidden = pages[1];
  ASSERT_NE(TabControl::Of(tc)->curTab, hidden);
  ASSERT_FALSE(Window::State(hidden, StateFlags::created));

  // Parenting the uncreated page to the live root gives it the root's display.
  Window::parent.Set(hidden, root);
  EXPECT_EQ(Window::Of(hidden)->display, Window::Of(root)->display);
  // Moving it on to no parent must clear both display and rootWindow while leaving it uncreated.
  Window::parent.Set(hidden, nullptr);
  EXPECT_FALSE(Window::State(hidden, StateFlags::created));
  EXPECT_EQ(Window::Of(hidden)->display, nullptr);
  EXPECT_EQ(Window::Of(hidden)->rootWindow, nullptr);

  Window::Destroy(root, 0);
  eInstance_DecRef(tc);
  for (Instance * page : pages) eInstance_DecRef(page);
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(TabsFuzzTest, SplittersDraggedAnywhere) {
  Instance * warm = Root();
  Window::Destroy(warm, 0);
  const int before = LivePooledBlocks();
  fuzz::Run(60, [&](fuzz::Rng & rng, uint64_t) {
    Instance * root = Root();
    // A parent holds two panes, a and b, and the splitter s. The panes are attached through
    // leftPane and bottomPane in later steps, or left detached.
    Instance * parent = eInstance_New(Window::_class);
    Window::parent.Set(parent, root);
    Window::size.Set(parent, {(int)rng.Below(480), (int)rng.Below(340)});
    Instance * a = eInstance_New(Window::_class);
    Instance * b = eInstance_New(Window::_class);
    Window::parent.Set(a, parent);
    Window::parent.Set(b, parent);
    Instance * s = PaneSplitter::New();
    Window::parent.Set(s, parent);
    // Three times in four the orientation is set from Below(2). Otherwise it keeps its default.
    if (!rng.OneIn(4)) PaneSplitter::orientation.Set(s, (zovra::gui::controls::ScrollDirection)rng.Below(2));
    EXPECT_TRUE(Window::Create(parent));
    // The whole generator value is cast to int, so it can be negative or far beyond any window
    // size.
    auto big = [&] { return (int)rng.Next(); };
    for (int step = 0, steps = 1 + (int)rng.Below(30); step < steps; step++) {
      switch (rng.Below(9)) {
      case 0: PaneSplitter::leftPane.Set(s, rng.OneIn(3) ? nullptr : a); break;
      case 1: PaneSplitter::bottomPane.Set(s, rng.OneIn(3) ? nullptr : b); break;
      case 2: PaneSplitter::split.Set(s, rng.OneIn(3) ? big() : (int)rng.Below(600) - 50); break;
      case 3: {
        // The edge fractions include NaN from 0.0 / 0.0, very large values of both signs and a
        // tiny positive one.
        const double edges[] = {0.0, 1.0, -1.0, 1e300, -1e300, 0.0 / 0.0, 1e-300};
        PaneSplitter::scaleSplit.Set(s, rng.OneIn(3) ? edges[rng.Below(7)] : (double)rng.Below(1000) / 1000);
        break;
      }
      case 4: PaneSplitter::toolSize.Set(s, (int)rng.Below(20)); break;
      case 5: Window::size.Set(parent, {(int)rng.Below(600) - 50, (int)rng.Below(400) - 50}); break;
      // The press x can be huge, so a drag may start from a point far off the splitter.
      case 6: Window::OnLeftButtonDown(s, rng.OneIn(4) ? big() : (int)rng.Below(20), (int)rng.Below(20), 0); break;
      case 7: {
        Window::OnMouseMove(s, rng.OneIn(4) ? big() : (int)rng.Below(800) - 400,
                            rng.OneIn(4) ? big() : (int)rng.Below(800) - 400, 0);
        // During a drag the split must not exceed span - 20 and must be at least 20, unless the
        // span is too small for both. A span of 100 keeps the split in 20 .. 80. A span of 30
        // allows only 10, which is span - 20.
        if (PaneSplitter::Of(s)->dragging) {
          const bool upright = PaneSplitter::Of(s)->orientation == zovra::gui::controls::ScrollDirection::vertical;
          const Size ps = Window::Of(parent)->clientSize;
          const int span = upright ? ps.w : ps.h;
          const int split = PaneSplitter::split.Get(s);
          EXPECT_LE(split, span - 20);
          EXPECT_TRUE(split >= 20 || split == span - 20) << split << " in " << span;
        }
        break;
      }
      default:
        // Releasing ends any drag, so a later move tests the non-dragging path.
        Window::OnLeftButtonUp(s, 0, 0, 0);
        if (rng.OneIn(2)) FullRepaint(root);
      }
    }
    // A last release makes sure no drag is left, so the capture must be empty before the root
    // goes.
    Window::OnLeftButtonUp(s, 0, 0, 0);
    EXPECT_EQ(Gui()->windowCaptured, nullptr);
    Window::Destroy(root, 0);
  });
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
