/* Seeded menu fuzz: random keys, characters, clicks, moves and timer passes on a frame with a menu
   bar, pop-ups and a tool bar whose buttons carry tips of random bytes, whose item handlers rebuild menus, give the frame another menu, drop and bring
   back its bar and destroy windows while the choice is made. After each event at most one chain
   of pop-ups is open; at the end the frame's menu, cleaned, holds its own entries and no block is
   left behind. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/controls/toolBar.h"
#include "gui/controls/toolTip.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "system/clock.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;

namespace {

// The current seed's generator, shared with Chosen and BuildMenu so that their choices are
// repeatable.
fuzz::Rng * events = nullptr;
Instance * frame = nullptr;
// Each entry is held by a reference that is released only at the end of the seed, even after case
// 4 has destroyed it.
std::vector<Instance *> extras; /* windows handlers made, held */

// Declared ahead because Chosen builds menus and BuildMenu installs Chosen, so each one calls the
// other.
Instance * BuildMenu(int depth);

// Every plain item's select handler, fired while the choice is still being made. Below(6) picks
// one of six cases, of which 5 falls to default and does nothing, so about one choice in six
// leaves the frame alone. It returns true in every case. It returns at once when no seed is
// running or the frame is gone, which covers handlers reached during teardown.
bool Chosen(Instance * window, Instance *, uint32) {
  if (!events || !frame || Window::destroyed.Get(frame)) return true;
  switch (events->Below(6)) {
  case 0: {
    // Gives the frame a whole new menu tree while one of its items is being chosen.
    Instance * menu = BuildMenu(0);
    Window::menu.Set(frame, menu);
    break;
  }
  case 1: Window::hasMenuBar.Set(frame, events->OneIn(2)); break;
  case 2:
    // The frame is spared so that the step loop goes on, and a window that is already destroyed is
    // not destroyed again.
    if (window != frame && !Window::destroyed.Get(window)) Window::Destroy(window, 0);
    break;
  case 3:
    // Adds a child of the frame with its own depth-1 menu. Because the frame merges menus, the
    // child's entries can join the frame's bar. The cap of 8 keeps the growth bounded.
    if (extras.size() < 8) {
      Instance * w = Window::New();
      eInstance_IncRef(w);
      extras.push_back(w);
      Window::parent.Set(w, frame);
      Window::size.Set(w, {80, 60});
      Window::menu.Set(w, BuildMenu(1));
      Window::isActiveClient.Set(w, true);
      Window::Create(w);
    }
    break;
  case 4:
    if (!extras.empty()) Window::Destroy(extras[events->Below(extras.size())], 0);
    break;
  default: break;
  }
  return true;
}

// Besides plain words, this holds non-ASCII bytes, an empty text and a text with a tab.
const char * labels[] = {"File", "Edit", "Window", "Help", "Open", "Save", "\xC3\xA9t\xC3\xA9", "", "x\ty"};
// The trailing 0 leaves some items and submenus with no hot key. Accelerators draw only from the
// first six, so they never get 0.
const Key hotKeys[] = {KeyCode::f, KeyCode::e, KeyCode::w, KeyCode::h, KeyCode::o, KeyCode::s, 0};

// Builds a menu of 1 to 5 entries. Below 5 gives 0 for a divider, 1 for a placement, 2 for a plain
// item, and 3 or 4 for a submenu. From depth 2 on, Below 3 allows no submenus, so a tree started
// at depth 0 is at most three levels deep.
Instance * BuildMenu(int depth) {
  Instance * menu = Menu::New();
  const int n = 1 + (int)events->Below(5);
  for (int i = 0; i < n; i++) {
    switch (events->Below(depth < 2 ? 5 : 3)) {
    case 0: MenuItem::parent.Set(MenuDivider::New(), menu); break;
    case 1: {
      Instance * p = MenuPlacement::New();
      MenuItem::text.Set(p, labels[events->Below(std::size(labels))]);
      MenuItem::parent.Set(p, menu);
      break;
    }
    case 3:
    case 4: {
      Instance * sub = BuildMenu(depth + 1);
      // Submenu captions come only from the first four labels.
      Menu::text.Set(sub, labels[events->Below(4)]);
      Menu::hotKey.Set(sub, hotKeys[events->Below(std::size(hotKeys))]);
      Menu::parent.Set(sub, menu);
      break;
    }
    default: {
      Instance * item = MenuItem::New();
      MenuItem::copyText.Set(item, true);
      MenuItem::text.Set(item, labels[events->Below(std::size(labels))]);
      MenuItem::hotKey.Set(item, hotKeys[events->Below(std::size(hotKeys))]);
      // Below(6) keeps the accelerator from being ctrl with no key.
      if (events->OneIn(3)) MenuItem::accelerator.Set(item, KeyModifier::ctrl | hotKeys[events->Below(6)]);
      MenuItem::checkable.Set(item, events->OneIn(4));
      MenuItem::isRadio.Set(item, events->OneIn(4));
      MenuItem::disabled.Set(item, events->OneIn(5));
      MenuItem::NotifySelect.SetOn(item, Chosen);
      MenuItem::parent.Set(item, menu);
    }
    }
  }
  return menu;
}

class MenuFuzzTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui();
  }
  // Walks the desktop's direct children and keeps the pop-up menus that are not destroyed. It is
  // read before each event, to pick a target, and after it, to count chains.
  std::vector<Instance *> Popups() {
    std::vector<Instance *> open;
    for (auto * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, PopupMenu::_class) && !Window::destroyed.Get(c)) open.push_back(c);
    return open;
  }
};

const Key keys[] = {KeyCode::leftAlt,
                    KeyCode::rightAlt,
                    KeyCode::left,
                    KeyCode::right,
                    KeyCode::up,
                    KeyCode::down,
                    KeyCode::home,
                    KeyCode::end,
                    KeyCode::enter,
                    KeyCode::space,
                    KeyCode::escape,
                    KeyCode::f,
                    KeyCode::e,
                    KeyCode::s,
                    KeyModifier::alt | KeyCode::f,
                    KeyModifier::alt | KeyCode::e,
                    KeyModifier::alt | KeyCode::w,
                    KeyModifier::ctrl | KeyCode::s,
                    KeyModifier::alt | KeyCode::space,
                    KeyModifier::alt | KeyCode::down};

TEST_F(MenuFuzzTest, RandomInputOnAFrameWhoseMenuHandlersChangeIt) {
  // Warm-up: a window made and destroyed and a tool bar made and released, so that blocks kept
  // once for good are already counted in before.
  Instance * warm = Window::New();
  Window::Create(warm);
  Window::Destroy(warm, 0);
  Instance * warmBar = zovra::ToolBar::New(); /* its list's class is made once, at the first bar */
  eInstance_IncRef(warmBar);
  eInstance_DecRef(warmBar);
  const int before = LivePooledBlocks();
  // Twenty seeds, each with a fresh frame, and each checked against before at its end.
  fuzz::Run(20, [&](fuzz::Rng & rng, uint64_t) {
    events = &rng;
    frame = Window::New();
    eInstance_IncRef(frame);
    Window::borderStyle.Set(frame, BorderStyle::sizable);
    Window::position.Set(frame, {10, (int)rng.Below(700)});
    Window::size.Set(frame, {400, 300});
    Window::mergeMenus.Set(frame, true);
    Window::menu.Set(frame, BuildMenu(0));
    Window::hasMenuBar.Set(frame, true);
    ASSERT_TRUE(Window::Create(frame));
    /* A tool bar of buttons and separators; the buttons name no item the frame has (positions
       past its instance, misaligned or none) and carry tips of random bytes. */
    Instance * bar = zovra::ToolBar::New();
    Window::parent.Set(bar, frame);
    Stacker::scrollable.Set(bar, rng.OneIn(2));
    // Adds 1 to 8 children, one in four of them a separator; separators get no item or tip.
    for (int i = 0, n = 1 + (int)rng.Below(8); i < n; i++) {
      Instance * b = rng.OneIn(4) ? zovra::ToolSeparator::New() : zovra::ToolButton::New();
      Window::parent.Set(b, bar);
      if (!eInstance_IsDerived(b, zovra::ToolButton::_class)) continue;
      const uintptr size = (uintptr)frame->_class->structSize;
      // For example, 1 + 2 * k gives odd offsets from 1 to 127.
      const uintptr positions[] = {0, size + rng.Below(4096), 1 + 2 * (uintptr)rng.Below(64)};
      zovra::ToolButton::menuItemPtr.Set(b, positions[rng.Below(3)]);
      char text[40];
      // The length runs from 0 to 39, so the terminator at text[length] stays inside the 40 bytes.
      // Bytes 1 to 255 put no zero inside the tip.
      const size_t length = rng.Below(sizeof text);
      for (size_t k = 0; k < length; k++) text[k] = (char)(1 + rng.Below(255));
      text[length] = '\0';
      CommonControl::toolTip.Set(b, text);
    }
    Window::master.Set(bar, frame);
    Window::Create(bar);
    for (int step = 0; step < 150 && !Window::destroyed.Get(frame); step++) {
      std::vector<Instance *> open = Popups();
      // The target is the frame when nothing is open, and one time in three otherwise; else it is
      // a random open pop-up.
      Instance * to = open.empty() || rng.OneIn(3) ? frame : open[rng.Below(open.size())];
      // Keys take half of the steps, mouse messages a quarter and timers a quarter.
      switch (rng.Below(4)) {
      case 0:
      case 1: {
        // Each of up, hit and down comes a third of the time: 1/3, then 2/3 × 1/2, then the rest.
        const Window::KeyHandler & method = rng.OneIn(3)   ? Window::OnKeyUp
                                            : rng.OneIn(2) ? Window::OnKeyHit
                                                           : Window::OnKeyDown;
        // One key in ten is a raw random value; the character ranges from 0 to 299.
        Key key = rng.OneIn(10) ? (Key)rng.Next() : keys[rng.Below(std::size(keys))];
        Window::KeyMessage(to, method, key, (unichar)rng.Below(300));
        break;
      }
      case 2: {
        const Window::MouseHandler * methods[] = {&Window::OnMouseMove,     &Window::OnLeftButtonDown,
                                                  &Window::OnLeftButtonUp,  &Window::OnRightButtonDown,
                                                  &Window::OnRightButtonUp, &Window::OnLeftDoubleClick};
        Instance * root = to;
        const auto * r = Window::Of(root);
        // Below(w + 40) - 20 spans from 20 pixels before the window to 19 past its far edge, so
        // clicks also land just outside it.
        int x = r->absPosition.x + (int)rng.Below(r->size.w + 40) - 20;
        int y = r->absPosition.y + (int)rng.Below(r->size.h + 40) - 20;
        // The driver's pointer is set to the same point the message carries.
        TestDriver().pointerX = x;
        TestDriver().pointerY = y;
        Modifiers mods = (Modifiers)rng.Below(8);
        Window::MouseMessage(root, *methods[rng.Below(std::size(methods))], x, y, &mods, false, rng.OneIn(4) != 0);
        break;
      }
      // Runs timers as if 0, 1 or 2 seconds have passed.
      default: ProcessTimers(app, zovra::sys::GetTimeMonotonic() + (double)rng.Below(3)); break;
      }
      /* One chain: every open pop-up's master is a pop-up menu but for one at most. */
      int heads = 0;
      for (Instance * p : Popups()) {
        // A pop-up heads a chain when its master is missing, is not a pop-up menu, or is the menu
        // bar.
        Instance * m = Window::Of(p)->master;
        if (!m || !eClass_IsDerived(m->_class, PopupMenu::_class) || PopupMenu::Of(m)->isMenuBar) heads++;
      }
      ASSERT_LE(heads, 1) << "step " << step;
    }
    if (!Window::destroyed.Get(frame)) {
      if (Instance * menu = Window::Of(frame)->menu) {
        // The low three bits of an entry's inserted value mark it as merged in; after Clean no
        // entry may keep them.
        Menu::Clean(menu, frame);
        for (auto * l = static_cast<ItemPtr *>(Menu::Of(menu)->items.first); l; l = l->next)
          EXPECT_EQ(l->inserted & 7u, 0u) << "an entry left from a merge";
      }
      Window::Destroy(frame, 0);
    }
    // Cleared first so that handlers reached while windows are destroyed return at once.
    events = nullptr;
    for (Instance * p : Popups()) Window::Destroy(p, 0);
    for (Instance * w : extras) eInstance_DecRef(w);
    extras.clear();
    eInstance_DecRef(frame);
    frame = nullptr;
    while (Instance * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first)) eInstance_Delete(c);
    EXPECT_EQ(LivePooledBlocks(), before);
  });
}

}  // namespace
