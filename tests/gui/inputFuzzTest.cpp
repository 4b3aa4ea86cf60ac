/* Seeded input fuzz: random keys, moves, presses and releases at random points over a tree of
   windows whose handlers create, hide, disable, restack and destroy windows while the event is
   routed. After each event at most one window holds the capture, it is live and the system's
   capture is its root's, the window last under the pointer is live, and every active child is a
   created child of its parent; at the end no block is left behind. */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/core/guiApplication.h"
#include "tests/common/fuzz.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using recording::log;

namespace {

// Adds invariant checks over the live window tree to the recording-window setup; the checks report
// through EXPECT, so a fuzz case can stop at the first step where one fails.
class InputFuzzTest : public InputFixture {
 protected:
  Instance * Desktop() { return Gui()->desktop; }

  /* Every created window's active child is a created child of it. */
  void CheckActiveChildren(Instance * w, int depth = 0) {
    // ASSERT returns only from this call, so a cycle in the parent and child links ends the walk
    // instead of recursing forever.
    ASSERT_LT(depth, 64);
    auto * d = Window::Of(w);
    // Catches an active-child link left pointing at a window that a handler destroyed or moved
    // during routing.
    if (Instance * child = d->activeChild) {
      EXPECT_EQ(Window::Of(child)->parent, w);
      EXPECT_TRUE(Window::created.Get(child));
      EXPECT_FALSE(Window::destroyed.Get(child));
    }
    // Only created children are descended into, matching the rule that an active child must itself
    // be created.
    for (Instance * c = static_cast<Instance *>(d->children.first); c; c = Window::Of(c)->next)
      if (Window::created.Get(c)) CheckActiveChildren(c, depth + 1);
  }
  void CheckInvariants() {
    /* One capture: the system's is the capturing window's root, or none without one. */
    if (Instance * captured = Gui()->windowCaptured) {
      EXPECT_FALSE(Window::destroyed.Get(captured));
      // The driver holds capture per root window, so a capture held by any descendant must show up
      // as that descendant's root.
      EXPECT_EQ(TestDriver().mouseCapture, Window::Of(captured)->rootWindow);
    } else {
      EXPECT_EQ(TestDriver().mouseCapture, nullptr);
    }
    // The window last under the pointer must not be one that a handler's DestroyTree has already
    // destroyed.
    if (Instance * previous = Gui()->prevWindow) {
      EXPECT_FALSE(Window::destroyed.Get(previous));
    }
    CheckActiveChildren(Desktop());
  }
};

// Plain, tab, shift-tab, function, arrow, modified and wheel codes; the modified ones can match
// the hot keys the fuzz loop gives windows.
const Key keys[] = {KeyCode::a,
                    KeyCode::tab,
                    KeyModifier::shift | KeyCode::tab,
                    KeyCode::enter,
                    KeyCode::escape,
                    KeyCode::f6,
                    KeyCode::up,
                    KeyCode::left,
                    KeyModifier::alt | KeyCode::space,
                    KeyModifier::alt | KeyCode::minus,
                    KeyModifier::alt | KeyCode::x,
                    KeyModifier::ctrl | KeyCode::up,
                    KeyCode::wheelDown,
                    KeyCode::alt};

TEST_F(InputFuzzTest, RandomInputOverChangingTrees) {
  // Creating and destroying one window first means the block count taken next comes after any
  // one-time allocations, so a clean case can match it exactly.
  Instance * first = Window::New();
  Window::Create(first);
  Window::Destroy(first, 0);
  int before = LivePooledBlocks();
  // Runs 30 seeded cases; each builds its own tree and must give back every pooled block it takes.
  fuzz::Run(30, [&](fuzz::Rng & rng, uint64_t) {
    std::vector<Instance *> held;
    // The extra reference keeps each instance alive after a handler's DestroyTree, so it can still
    // be picked as a target or parent.
    auto Hold = [&](Instance * w) {
      eInstance_IncRef(w);
      held.push_back(w);
      return w;
    };
    Instance * frame = Hold(Make("frame", nullptr, 10, 10, 400, 300));
    Window::tabCycle.Set(frame, rng.OneIn(2));
    for (int i = 0; i < 8; i++) {
      // Parents come only from windows already made, so the windows form a random tree rooted at
      // the frame; on the first pass Below(1) always picks the frame.
      Instance * parent = held[rng.Below(held.size())];
      Instance * w = Hold(Make("w", parent, (int)rng.Below(300), (int)rng.Below(200), 1 + (int)rng.Below(150),
                               1 + (int)rng.Below(120)));
      Window::clickThrough.Set(w, rng.OneIn(3));
      Window::tabCycle.Set(w, rng.OneIn(3));
      Window::isDefault.Set(w, rng.OneIn(5));
      if (rng.OneIn(3)) Window::hotKey.Set(w, keys[rng.Below(std::size(keys))]);
      if (rng.OneIn(3)) log.titles.insert(w);
      if (rng.OneIn(3)) log.edges.insert(w);
    }
    ASSERT_TRUE(Window::Create(frame));
    /* Handlers change the tree under the routing. */
    log.onEvery = [&](Instance *, const char *) {
      if (!rng.OneIn(6)) return;
      Instance * target = held[rng.Below(held.size())];
      switch (rng.Below(6)) {
      case 0:
        // Growth stops at 40 held windows so a case stays bounded, and no child is added under a
        // destroyed window.
        if (held.size() < 40 && !Window::destroyed.Get(target)) {
          Instance * w = Hold(Make("new", target, (int)rng.Below(200), (int)rng.Below(200), 60, 40));
          Window::Create(w);
        }
        break;
      case 1: Window::visible.Set(target, rng.OneIn(2)); break;
      case 2: Window::disabled.Set(target, rng.OneIn(2)); break;
      case 3:
        // The frame is kept because every event is sent through it.
        if (target != frame) Window::DestroyTree(target, 0);
        break;
      case 4:
        if (!Window::destroyed.Get(target)) Window::Capture(target);
        break;
      case 5: Window::stayOnTop.Set(target, rng.OneIn(2)); break;
      }
    };
    for (int step = 0; step < 120; step++) {
      if (rng.OneIn(2)) {
        // The split is one third key-up, then the remaining two thirds divided evenly between hit
        // and down.
        const Window::KeyHandler & method = rng.OneIn(3)   ? Window::OnKeyUp
                                            : rng.OneIn(2) ? Window::OnKeyHit
                                                           : Window::OnKeyDown;
        Key key = rng.OneIn(8) ? (Key)rng.Next() : keys[rng.Below(std::size(keys))];
        Window::KeyMessage(frame, method, key, (unichar)rng.Below(128));
      } else {
        const Window::MouseHandler * methods[] = {&Window::OnMouseMove,        &Window::OnLeftButtonDown,
                                                  &Window::OnLeftButtonUp,     &Window::OnRightButtonDown,
                                                  &Window::OnMiddleButtonDown, &Window::OnMiddleButtonUp,
                                                  &Window::OnLeftDoubleClick};
        // Points from -50 to 449 by -50 to 349 reach past the 400 by 300 frame at (10,10) on every
        // side; one x in ten becomes an arbitrary int.
        int x = (int)rng.Below(500) - 50, y = (int)rng.Below(400) - 50;
        if (rng.OneIn(10)) x = (int)rng.Next();
        // The driver's pointer is set to the same point, so code that reads the pointer agrees
        // with the message.
        TestDriver().pointerX = x;
        TestDriver().pointerY = y;
        Modifiers mods = (Modifiers)rng.Below(8);
        Window::MouseMessage(frame, *methods[rng.Below(std::size(methods))], x, y, &mods, false, rng.OneIn(4) != 0);
      }
      CheckInvariants();
      // Ends the case at the first failing step so one broken state does not set off a cascade of
      // further failures.
      if (::testing::Test::HasFailure()) return;
    }
    log.onEvery = nullptr;
    // A move still in progress is ended first, so no moving state is left referring to windows
    // about to be destroyed.
    if (Gui()->windowMoving) EndMoving(Gui()->windowMoving);
    Window::DestroyTree(frame, 0);
    // Dropping the held references frees the instances that DestroyTree left alive.
    for (Instance * w : held) eInstance_DecRef(w);
    while (Instance * c = static_cast<Instance *>(Window::Of(Desktop())->children.first)) eInstance_Delete(c);
    log.titles.clear();
    log.edges.clear();
    log.names.clear();
    log.events.clear();
    // An equal count shows the case gave back every block, including those for windows its
    // handlers created.
    EXPECT_EQ(LivePooledBlocks(), before);
  });
}

}  // namespace
