/* Random presses, moves, releases, keys, timer passes, disabling, hiding and destruction over
   buttons of every kind and repeat buttons, some of whose clicks destroy them. Whatever the
   order, once the tree is gone nothing is pressed or holds the capture, no timer runs and every
   block is back. */
#include <gtest/gtest.h>

#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/repButton.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "system/clock.h"
#include "tests/common/fuzz.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;

namespace {

// Adds nothing to InputFixture; the test below uses its Make, Gui, app and LivePooledBlocks.
class ButtonFuzzTest : public InputFixture {};

// Points at the current run's generator only while the steps run. It is cleared before the tree is
// destroyed, so with it null MaybeDestroy destroys nothing and both handlers answer true during
// teardown.
fuzz::Rng * clickRng = nullptr;
// Clicked handler. One draw in eight destroys the clicking button's tree from inside its own
// notification. A second, independent draw answers false about one time in four.
bool MaybeDestroy(Instance *, Instance * button, int, int, uint32) {
  if (clickRng && clickRng->OneIn(8)) Window::DestroyTree(button, 0);
  return !clickRng || !clickRng->OneIn(4);
}
// Pushed and Released handler on plain buttons, answering false about one time in three.
bool MaybeRefuse(Instance *, Instance *, int, int, uint32) { return !clickRng || !clickRng->OneIn(3); }

// Keys drawn for key steps: the press keys, escape, the arrows and tab, and space with shift or
// ctrl so modified keys are mixed in.
const Key keys[] = {KeyCode::space,
                    KeyCode::enter,
                    KeyCode::escape,
                    KeyCode::hotKey,
                    KeyCode::defaultKey,
                    KeyCode::right,
                    KeyCode::left,
                    KeyCode::up,
                    KeyCode::down,
                    KeyCode::tab,
                    MakeKey(KeyCode::space, ModifierFlag::shift),
                    MakeKey(KeyCode::space, ModifierFlag::ctrl)};

TEST_F(ButtonFuzzTest, PressesKeysTimersAndDestructionLeaveNothingHeld) {
  // Creating and destroying one window before the count puts whatever that first creation leaves
  // allocated into `before`, so each run's final check sees only what the run itself leaves.
  Instance * first = Window::New();
  Window::Create(first);
  Window::Destroy(first, 0);
  const int before = LivePooledBlocks();
  // Forty seeded runs, each building and tearing down its own root and six buttons.
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    clickRng = &rng;
    Instance * root = Make("root", nullptr, 10, 10, 400, 300);
    eInstance_IncRef(root);
    Window::tabCycle.Set(root, true);
    std::vector<Instance *> buttons;
    for (int i = 0; i < 6; i++) {
      // About one button in three is a repeat button.
      Instance * b = rng.OneIn(3) ? RepButton::New() : Button::New();
      eInstance_IncRef(b);
      buttons.push_back(b);
      Window::parent.Set(b, root);
      Window::master.Set(b, root);
      // Three columns of 50x30 buttons, 60 apart, in two rows 40 apart; for example i = 4 lands at
      // 70,50.
      Window::position.Set(b, {10 + 60 * (i % 3), 10 + 40 * (i / 3)});
      Window::size.Set(b, {50, 30});
      // Repeat buttons get no kind, switches or Pushed/Released handlers; only Clicked is wired on
      // them, below.
      if (!eClass_IsDerived(b->_class, RepButton::_class)) {
        switch (rng.Below(5)) {
        case 0: Button::toggle.Set(b, true); break;
        case 1: Button::isCheckbox.Set(b, true); break;
        case 2: Button::isRadio.Set(b, true); break;
        case 3: Button::bevelOver.Set(b, true); break;
        default: break;
        }
        Button::stayDown.Set(b, rng.OneIn(3));
        Button::keyRepeat.Set(b, rng.OneIn(3));
        Button::NotifyPushed.SetOn(b, &MaybeRefuse);
        Button::NotifyReleased.SetOn(b, &MaybeRefuse);
      }
      Button::NotifyClicked.SetOn(b, &MaybeDestroy);
    }
    ASSERT_TRUE(Window::Create(root));
    zovra::sys::Time now = zovra::sys::GetTimeMonotonic();
    for (int step = 0; step < 150; step++) {
      // A button may be drawn after it has been destroyed. `live` guards the input handlers, but
      // disabling, hiding, destruction and timer passes still reach destroyed buttons.
      Instance * b = buttons[rng.Below(buttons.size())];
      const bool live = !Window::State(b, StateFlags::destroyed);
      // x runs from -15 to 64 and y from -10 to 39, so points fall both inside and outside the
      // 50x30 button.
      const int x = (int)rng.Below(80) - 15, y = (int)rng.Below(50) - 10;
      switch (rng.Below(11)) {
      case 0:
        if (live) Window::OnLeftButtonDown(b, x, y, 0);
        break;
      case 1:
        if (live) Window::OnLeftButtonUp(b, x, y, 0);
        break;
      case 2:
        if (live) Window::OnMouseOver(b, x, y, 0);
        break;
      case 3:
        if (live) Window::OnMouseLeave(b, 0);
        break;
      case 4: {
        // Key up about one time in three; otherwise key hit or key down, half each.
        const Window::KeyHandler & method = rng.OneIn(3)   ? Window::OnKeyUp
                                            : rng.OneIn(2) ? Window::OnKeyHit
                                                           : Window::OnKeyDown;
        if (live) method(b, keys[rng.Below(std::size(keys))], 0);
        break;
      }
      case 5:
        // Advances the clock by 0 to 0.299 seconds in whole milliseconds, so due timers fire in
        // ProcessTimers.
        now += (double)rng.Below(300) / 1000.0;
        ProcessTimers(app, now);
        break;
      case 6: Window::disabled.Set(b, rng.OneIn(2)); break;
      case 7: Window::visible.Set(b, rng.OneIn(2)); break;
      case 8:
        // Only one draw in four destroys, so most buttons survive long enough to take several
        // steps.
        if (rng.OneIn(4)) Window::DestroyTree(b, 0);
        break;
      case 9:
        if (live) Window::OnMouseCaptureLost(b);
        break;
      default:
        if (live) Window::OnActivate(b, false, nullptr, nullptr, true);
        break;
      }
      // Stops this run at the first failure rather than piling up more on a broken state.
      if (::testing::Test::HasFailure()) return;
    }
    // Cleared first so destroying the tree triggers no further random destruction or refusals.
    clickRng = nullptr;
    Window::DestroyTree(root, 0);
    /* Timers still running would find their buttons gone: a pass ends their holds. */
    now += 1.0;
    ProcessTimers(app, now);
    // Every button, destroyed or not, must end without the capture; repeat buttons must also have
    // stopped pressing.
    for (Instance * b : buttons) {
      EXPECT_FALSE(Button::Press(b, ButtonPress::captured));
      if (eClass_IsDerived(b->_class, RepButton::_class)) {
        EXPECT_FALSE(RepButton::Of(b)->pressing);
      }
    }
    EXPECT_EQ(Gui()->windowCaptured, nullptr);
    EXPECT_EQ(Gui()->timers.first, nullptr);
    // Drops the references taken when the buttons and the root were made.
    for (Instance * b : buttons) eInstance_DecRef(b);
    eInstance_DecRef(root);
    while (Instance * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first)) eInstance_Delete(c);
    recording::log.names.clear();
    // Every pooled block the run took must have been given back.
    EXPECT_EQ(LivePooledBlocks(), before);
  });
}

}  // namespace
