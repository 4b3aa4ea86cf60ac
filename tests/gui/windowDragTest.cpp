/* Moving and sizing a window from the keyboard and following the pointer, and the system menu's
   items and their enabling, on the Test driver. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowModal.h"
#include "gui/core/windowMenuCommands.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/recordingWindow.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::gui::testing::TestDriver;

namespace {

// Each test starts the GUI with the RecordingWindow class registered and a 1280 x 1024 desktop;
// every window made by NewWindow holds an extra reference in held until TearDown releases it.
class WindowDragTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(RegisterRuntimeClass<recording::RecordingWindow>(app), nullptr);
    StartGui();
    // The recording log is a shared variable, so it is emptied here and again in TearDown to keep
    // one test's entries out of the next.
    recording::log = {};
    /* The screen, as a driver reports it. */
    GuiApplication::SetDesktopPosition(app, 0, 0, 1280, 1024, false);
  }
  void TearDown() override {
    // A drag a failed assertion left running is ended first, before the windows below are
    // destroyed, so windowMoving is not left naming a destroyed window.
    if (Gui()->windowMoving) EndMoving(Gui()->windowMoving);
    // Reverse order destroys windows made later (children made after their parents) first; each
    // DecRef drops the reference NewWindow took.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
      Window::Destroy(*it, 0);
      eInstance_DecRef(*it);
    }
    recording::log = {};
    GuiFixture::TearDown();
  }
  // The window is not created: the caller places it and calls Window::Create. The parent is set
  // before the border style.
  Instance * NewWindow(BorderStyle border, Instance * parent = nullptr) {
    Instance * w = Window::New();
    eInstance_IncRef(w);
    held.push_back(w);
    if (parent) Window::parent.Set(w, parent);
    Window::borderStyle.Set(w, border);
    return w;
  }
  std::vector<Instance *> held;
};

// Sets position, then size; the tests call it before Window::Create.
void Place(Instance * w, int x, int y, int width, int height) {
  Window::position.Set(w, Point{x, y});
  Window::size.Set(w, Size{width, height});
}

// OnMoving handler that refuses every proposed place; the vetoed case expects the window to stay
// at (100, 100).
bool RefuseMove(Instance *, int *, int *, int, int) { return false; }

// move and size are what StartKeyboardMoveSize starts; leftEdge and topEdge narrow a size drag to
// one edge by resetting resizeX, resizeY and the end flags after it starts.
enum class Start { move, size, leftEdge, topEdge };

/* Each drag starts from the keyboard; the pointer then goes (dx, dy) from the drag's reference
   point. The window starts at (100, y) sized 300 x h, its decorations needing 60 x 20; placements
   are in the parent's client coordinates (a 1280 x 1024 desktop, or a frameless 400 x 300 root). */
TEST_F(WindowDragTest, DragsFollowThePointerWithinTheirBounds) {
  // Worked numbers: a left-edge drag of 5000 keeps the right edge at 100 + 300 = 400 and stops at
  // width 60, so x = 400 - 60 = 340; a root dragged 5000 right stops at x = 1279, one column
  // inside the 1280 desktop; 5000 left stops at 1 - 300, its last column at x = 0. An h of 0
  // selects the minimum-height checks instead of y and h.
  const struct Case {
    const char * what;
    bool child;
    Start start;
    int dx, dy;
    bool vetoMove;
    bool virtualScreen;
    int x, y, w, h;
    // Only the minimum-height case overrides these, starting at y -50 with height 30, above its
    // parent's top.
    int startY = 100, startH = 200;
  } cases[] = {
      {"move", false, Start::move, 30, -20, false, true, 130, 80, 300, 200},
      {"size by the right and bottom edges", false, Start::size, 50, 30, false, true, 100, 100, 350, 230},
      {"the left edge stops at the minimum and the right edge stays", false, Start::leftEdge, 5000, 0, false, true, 340,
       100, 60, 200},
      {"the top edge dragged up stops at the parent's top", true, Start::topEdge, 0, -500, false, true, 100, 0, 300,
       300},
      /* h 0: its decorations' minimum, the bottom edge where it was. */
      {"a window above its parent's top keeps its minimum height", true, Start::topEdge, 0, -10, false, true, 100, 0,
       300, 0, -50, 30},
      {"a root dragged far right keeps one pixel column on the virtual screen", false, Start::move, 5000, 5000, false,
       true, 1279, 1023, 300, 200},
      {"a root dragged far left keeps one pixel column on the virtual screen", false, Start::move, -5000, -5000, false,
       true, 1 - 300, 1 - 200, 300, 200},
      {"without a virtual screen a root is bounded by the desktop's client area", false, Start::move, 5000, -5000,
       false, false, 1279, 1 - 200, 300, 200},
      {"a child dragged past its parent keeps one pixel inside it", true, Start::move, 5000, 5000, false, true, 399,
       299, 300, 200},
      {"a child dragged past its parent's top left keeps one pixel inside it", true, Start::move, -5000, -5000, false,
       true, 1 - 300, 1 - 200, 300, 200},
      {"OnMoving false keeps the place", false, Start::move, 30, 30, true, true, 100, 100, 300, 200},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // A size of {0, 0} turns the virtual-screen bound off, leaving the desktop's client area as
    // the root's bound.
    Gui()->virtualScreen = c.virtualScreen ? Size{1280, 1024} : Size{0, 0};
    Gui()->virtualScreenPos = {0, 0};
    Instance * parent = nullptr;
    if (c.child) {
      parent = NewWindow(BorderStyle::none);
      Place(parent, 0, 0, 400, 300);
      ASSERT_TRUE(Window::Create(parent));
    }
    Instance * w = NewWindow(BorderStyle::sizable, parent);
    Place(w, 100, c.startY, 300, c.startH);
    ASSERT_TRUE(Window::Create(w));
    auto * d = Window::Of(w);
    // Set on the data after Create; it is the minimum the left-edge case stops at (width 60).
    d->decorationMinimum = {60, 20};
    if (c.vetoMove) Window::OnMoving.SetOn(w, &RefuseMove);
    StartKeyboardMoveSize(w, c.start != Start::move, false);
    ASSERT_EQ(Gui()->windowMoving, w);
    // A started size drag is narrowed here to one edge: resizeX alone for the left edge, resizeY
    // alone for the top, with both end flags cleared so the opposite edges stay.
    if (c.start == Start::leftEdge || c.start == Start::topEdge) {
      Gui()->resizeX = c.start == Start::leftEdge;
      Gui()->resizeY = c.start == Start::topEdge;
      Gui()->resizeEndX = Gui()->resizeEndY = false;
    }
    // The pointer target is taken from the drag's reference point, so dx and dy are exactly the
    // pointer's motion.
    Point from = Gui()->movingLast;
    // Recorded before the drag for the minimum-height case, which checks the bottom edge did not
    // move.
    const int bottom = d->position.y + d->size.h;
    DragWindow(d->rootWindow, from.x + c.dx, from.y + c.dy, false);
    EXPECT_EQ(d->position.x, c.x);
    EXPECT_EQ(d->size.w, c.w);
    // With h 0 the height must equal the decorations' minimum plus the vertical decoration size,
    // and the window stays above y 0 rather than being pushed down and shortened.
    if (c.h) {
      EXPECT_EQ(d->position.y, c.y);
      EXPECT_EQ(d->size.h, c.h);
    } else {
      int ex = 0, ey = 0;
      Window::GetDecorationsSize(w, &ex, &ey);
      EXPECT_EQ(d->size.h, d->decorationMinimum.h + ey);
      EXPECT_EQ(d->position.y + d->size.h, bottom);
      EXPECT_LT(d->position.y, 0) << "not pushed below the top, where it would be shorter than its minimum";
    }
    // After the drag the place is read back from the effective and normal anchors as plain offsets
    // and size.
    EXPECT_EQ(d->effectiveAnchor.left.distance, d->position.x) << "the new place is kept as plain offsets";
    EXPECT_EQ(d->normalAnchor.left.distance, d->position.x);
    EXPECT_EQ(d->normalSizeAnchor.size.w, d->size.w);
    EndMoving(w);
  }
}

/* A child of a scrolled parent, dragged by its title with the mouse or moved from the keyboard,
   moves by what the pointer moved, framed or not: it does not jump by the parent's scroll. */
TEST_F(WindowDragTest, ChildrenOfAScrolledParentFollowThePointer) {
  // scroll is the parent's scroll, set after both windows exist; keyboard picks
  // StartKeyboardMoveSize over a press on the title.
  const struct Case {
    const char * what;
    BorderStyle border;
    bool keyboard;
    Point scroll;
  } cases[] = {
      {"a frameless child by the mouse", BorderStyle::none, false, {0, 40}},
      {"a frameless child by the mouse, scrolled both ways", BorderStyle::none, false, {30, 40}},
      {"a frameless child of a parent not scrolled", BorderStyle::none, false, {0, 0}},
      {"a framed child by the mouse", BorderStyle::sizable, false, {30, 40}},
      {"a framed child from the keyboard", BorderStyle::sizable, true, {30, 40}},
  };
  // Worked numbers: with a scroll of {30, 40}, scrolledPosition goes from (70, 60) to (95, 75) and
  // position from (100, 100) to (125, 115), whatever the scroll.
  const int dx = 25, dy = 15;
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * parent = NewWindow(BorderStyle::none);
    Place(parent, 0, 0, 400, 300);
    Window::hasHorzScroll.Set(parent, true);
    Window::hasVertScroll.Set(parent, true);
    ASSERT_TRUE(Window::Create(parent));
    // A 1000 x 1000 area exceeds the 400 x 300 parent, so the scrolls used here are in range; the
    // assertions below confirm they were applied.
    Window::scrollArea.Set(parent, {1000, 1000});
    Instance * w = recording::RecordingWindow::New();
    eInstance_IncRef(w);
    held.push_back(w);
    // The child is listed in recording::log.titles; the mouse case presses at absPosition + (20,
    // 3), which the test takes to be on its title.
    recording::log.titles = {w};
    Window::parent.Set(w, parent);
    Window::borderStyle.Set(w, c.border);
    Place(w, 100, 100, 120, 80);
    ASSERT_TRUE(Window::Create(w));
    Window::scroll.Set(parent, c.scroll);
    auto * d = Window::Of(w);
    ASSERT_EQ(Window::Of(parent)->scroll.x, c.scroll.x);
    ASSERT_EQ(Window::Of(parent)->scroll.y, c.scroll.y);
    // The child's scrolled position is its position less the parent's scroll: 100 - 40 = 60.
    ASSERT_EQ(d->scrolledPosition.x, 100 - c.scroll.x);
    ASSERT_EQ(d->scrolledPosition.y, 100 - c.scroll.y);
    const Point before = d->scrolledPosition;
    Modifiers mods = 0;
    if (c.keyboard) {
      StartKeyboardMoveSize(w, false, false);
      ASSERT_EQ(Gui()->windowMoving, w);
      const Point from = Gui()->movingLast;
      DragWindow(parent, from.x + dx, from.y + dy, false);
    } else {
      const int x = d->absPosition.x + 20, y = d->absPosition.y + 3; /* on the title */
      // Mouse messages go to the parent in absolute coordinates; the press alone starts the move,
      // as the next assertion requires.
      Window::MouseMessage(parent, Window::OnLeftButtonDown, x, y, &mods, false, true);
      ASSERT_EQ(Gui()->windowMoving, w);
      Window::MouseMessage(parent, Window::OnMouseMove, x + dx, y + dy, &mods, false, true);
    }
    EXPECT_EQ(d->scrolledPosition.x, before.x + dx);
    EXPECT_EQ(d->scrolledPosition.y, before.y + dy);
    EXPECT_EQ(d->position.x, 100 + dx) << "its place in the parent's content";
    EXPECT_EQ(d->position.y, 100 + dy);
    EndMoving(w);
    // Cleared so the next case's new child is the only one listed.
    recording::log.titles.clear();
  }
}

/* Started from the system menu, the pointer is put on the dragged corner and the system told. */
TEST_F(WindowDragTest, AMenuStartedDragWarpsThePointer) {
  Instance * w = NewWindow(BorderStyle::sizable);
  Place(w, 100, 100, 300, 200);
  ASSERT_TRUE(Window::Create(w));
  // The driver's id for the root, used to match its StartMoving trace line.
  const std::string id = std::to_string(TestDriver().RootId(w));
  Instance * selection = MenuItem::New();
  eInstance_IncRef(selection);

  TestDriver().trace.clear();
  // With a selection the size starts as if from the menu: the pointer goes to the bottom-right
  // corner, 100 + 300 - 1 = 399 and 100 + 200 - 1 = 299.
  Window_MenuWindowSize(w, selection, 0);
  EXPECT_TRUE(Gui()->resizing);
  EXPECT_EQ(TestDriver().pointerX, 399);
  EXPECT_EQ(TestDriver().pointerY, 299);
  auto & trace = TestDriver().trace;
  EXPECT_NE(std::find(trace.begin(), trace.end(), "SetMousePosition 399,299"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "StartMoving #" + id + " 399,299 keyboard"), trace.end());
  EXPECT_EQ(Gui()->windowCaptured, w);
  EndMoving(w);

  /* A move started by a key rather than a menu keeps the pointer where it is. */
  TestDriver().pointerX = 150;
  TestDriver().pointerY = 110;
  trace.clear();
  // A null selection stands for a key: movingLast is the pointer's current place (150, 110), and
  // no trace line may start with SetMousePosition (rfind at 0 is a prefix test).
  Window_MenuWindowMove(w, nullptr, 0);
  EXPECT_FALSE(Gui()->resizing);
  EXPECT_EQ(Gui()->movingLast.x, 150);
  EXPECT_EQ(Gui()->movingLast.y, 110);
  for (const std::string & line : trace) EXPECT_EQ(line.rfind("SetMousePosition", 0), std::string::npos) << line;
  EndMoving(w);

  /* Nothing starts for a maximized window, a move without a frame or a size without a sizable one. */
  Window::state.Set(w, WindowState::maximized);
  // Each refused start below must leave windowMoving null.
  Window_MenuWindowMove(w, selection, 0);
  EXPECT_EQ(Gui()->windowMoving, nullptr);
  Window::state.Set(w, WindowState::normal);
  Instance * frameless = NewWindow(BorderStyle::none);
  ASSERT_TRUE(Window::Create(frameless));
  Window_MenuWindowMove(frameless, selection, 0);
  EXPECT_EQ(Gui()->windowMoving, nullptr);
  Instance * fixed = NewWindow(BorderStyle::fixed);
  ASSERT_TRUE(Window::Create(fixed));
  Window_MenuWindowSize(fixed, selection, 0);
  EXPECT_EQ(Gui()->windowMoving, nullptr);
  // Drops the reference taken on the selection when it was made.
  eInstance_DecRef(selection);
}

/* The system menu's pop-up: its items in order, their enabling, check mark and accelerator. */
TEST_F(WindowDragTest, SystemMenuItemsFollowTheFrameAndState) {
  // disabled has one letter per non-divider item in menu order, for example "-MS-X--" for a
  // maximized window: Move, Size and Maximize disabled.
  struct Row {
    const char * what;
    BorderStyle border;
    bool buttons; /* hasMaximize and hasMinimize */
    bool close;
    bool stayOnTop;
    WindowState state;
    bool client;           /* a client window of a frame, not a child of the desktop */
    const char * disabled; /* one letter per item: R M S N X T C, '-' where enabled */
    Key accelerator;
  } rows[] = {
      {"sizable, normal", BorderStyle::sizable, true, true, false, WindowState::normal, false, "R------",
       PredefinedKey::altF4},
      {"sizable, maximized", BorderStyle::sizable, true, true, false, WindowState::maximized, false, "-MS-X--",
       PredefinedKey::altF4},
      {"sizable, minimized", BorderStyle::sizable, true, true, false, WindowState::minimized, false, "--SN---",
       PredefinedKey::altF4},
      {"fixed without buttons or close", BorderStyle::fixed, false, false, true, WindowState::normal, false, "R-SNX-C",
       PredefinedKey::altF4},
      {"a client window", BorderStyle::sizable, true, true, false, WindowState::normal, true, "R------",
       PredefinedKey::ctrlF4},
  };
  // Parallel tables over the eight menu items; index 6 is the divider, which has no text, key or
  // handler.
  const char * texts[] = {"Restore", "Move", "Size", "Minimize", "Maximize", "Stay On Top", nullptr, "Close"};
  const Key hotKeys[] = {KeyCode::r, KeyCode::m, KeyCode::s, KeyCode::n, KeyCode::x, KeyCode::t, 0, KeyCode::c};
  const Menu::NotifySelectBody handlers[] = {Window_MenuWindowRestore,
                                             Window_MenuWindowMove,
                                             Window_MenuWindowSize,
                                             Window_MenuWindowMinimize,
                                             Window_MenuWindowMaximize,
                                             Window_MenuWindowStayOnTop,
                                             nullptr,
                                             Window_MenuWindowClose};
  for (const Row & row : rows) {
    SCOPED_TRACE(row.what);
    Instance * parent = nullptr;
    if (row.client) {
      parent = NewWindow(BorderStyle::sizable);
      Place(parent, 0, 0, 600, 400);
      ASSERT_TRUE(Window::Create(parent));
    }
    Instance * w = NewWindow(row.border, parent);
    Place(w, 40, 30, 300, 200);
    Window::hasMaximize.Set(w, row.buttons);
    Window::hasMinimize.Set(w, row.buttons);
    Window::hasClose.Set(w, row.close);
    Window::stayOnTop.Set(w, row.stayOnTop);
    if (row.client) Window::SetFlag(w, WindowBits::isActiveClient, true);
    ASSERT_TRUE(Window::Create(w));
    Window::state.Set(w, row.state);

    // Asked for at (70, 50); the popup is expected one pixel further, at (71, 51).
    Window_ShowSysMenu(w, 70, 50);
    Instance * popup = nullptr;
    // The popup is found among the desktop's children as a PopupMenu whose master is w; if several
    // match, the last wins.
    for (auto * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first); c; c = Window::Of(c)->next)
      if (eClass_IsDerived(c->_class, PopupMenu::_class) && Window::Of(c)->master == w) popup = c;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Window::created.Get(popup));
    EXPECT_TRUE(Window::interim.Get(popup));
    EXPECT_EQ(Window::Of(popup)->position.x, 71);
    EXPECT_EQ(Window::Of(popup)->position.y, 51);
    Instance * menu = PopupMenu::Of(popup)->menu;
    ASSERT_NE(menu, nullptr);

    std::vector<Instance *> items;
    for (auto * link = static_cast<ItemPtr *>(Menu::Of(menu)->items.first); link; link = link->next)
      items.push_back(link->item);
    ASSERT_EQ(items.size(), 8u);
    std::string disabled;
    for (size_t i = 0; i < items.size(); i++) {
      auto * item = MenuItem::Of(items[i]);
      if (!texts[i]) {
        EXPECT_TRUE(item->isDivider);
        continue;
      }
      /* The label, then the accelerator's name after a tab. */
      const std::string text = item->text ? item->text : "";
      // Only the label before the tab is compared; the Close item's full text is checked below.
      EXPECT_EQ(text.substr(0, text.find('\t')), texts[i]);
      EXPECT_EQ(item->hotKey, hotKeys[i]) << texts[i];
      EXPECT_EQ(Menu::FindItem(menu, handlers[i], 0), items[i]) << texts[i];
      // disabled.size() is the index among non-divider items, so the divider adds no letter and
      // the string ends with 7 letters.
      disabled += item->disabled ? "RMSNXTC"[disabled.size()] : '-';
    }
    EXPECT_EQ(disabled, row.disabled);
    EXPECT_TRUE(MenuItem::Of(items[5])->checkable);
    EXPECT_EQ((bool)MenuItem::Of(items[5])->checked, row.stayOnTop);
    EXPECT_TRUE(MenuItem::Of(items[7])->bold);
    // A client window (isActiveClient with a framed parent) closes with Ctrl+F4, any other with
    // Alt+F4.
    EXPECT_EQ(MenuItem::Of(items[7])->accelerator, row.accelerator);
    EXPECT_STREQ(MenuItem::Of(items[7])->text,
                 row.accelerator == PredefinedKey::altF4 ? "Close\tAlt+F4" : "Close\tCtrl+F4");
    // Only the popup is destroyed per row; the windows stay in held until TearDown.
    Window::Destroy(popup, 0);
  }
}

/* The menu's state commands act only where their item would be enabled. */
TEST_F(WindowDragTest, SystemMenuCommandsChangeTheState) {
  Instance * w = NewWindow(BorderStyle::sizable);
  Place(w, 40, 30, 300, 200);
  Window::hasMaximize.Set(w, true);
  ASSERT_TRUE(Window::Create(w));
  // Only hasMaximize is set, so minimize must leave the state normal.
  Window_MenuWindowMinimize(w, nullptr, 0);
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal) << "no minimize button";
  Window_MenuWindowMaximize(w, nullptr, 0);
  EXPECT_EQ(Window::Of(w)->state, WindowState::maximized);
  Window_MenuWindowRestore(w, nullptr, 0);
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal);
  // Restore must bring back the 300 width the window had before maximizing.
  EXPECT_EQ(Window::Of(w)->size.w, 300);
  Window_MenuWindowStayOnTop(w, nullptr, 0);
  EXPECT_TRUE(Window::stayOnTop.Get(w));
  Window_MenuWindowStayOnTop(w, nullptr, 0);
  EXPECT_FALSE(Window::stayOnTop.Get(w));
}

// Half the time one of the edge values (the int32 limits and their halves included), otherwise any
// 32-bit value read as signed.
int Extreme(fuzz::Rng & rng) {
  static const int edges[] = {0, 1, -1, 2, 3, 100, 1000, INT32_MAX, INT32_MIN, INT32_MAX / 2, INT32_MIN / 2};
  if (rng.OneIn(2)) return edges[rng.Below(sizeof edges / sizeof edges[0])];
  return (int)(int32_t)rng.Next();
}

/* Pointer reports anywhere in the coordinate range, after any start, in parents down to nothing
   wide: no crash, sizes never negative, and a moved child keeps one pixel in its parent. */
TEST_F(WindowDragTest, RandomDragsStayBounded) {
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    Gui()->virtualScreen = rng.OneIn(2) ? Size{1280, 1024} : Size{0, 0};
    Instance * parent = nullptr;
    if (rng.OneIn(2)) {
      parent = NewWindow(BorderStyle::none);
      // Parent sides are 0 to 3 or 400 to 403 wide and 0 to 3 or 300 to 303 tall, so parents with
      // almost no client area are covered.
      Place(parent, 0, 0, (int)rng.Below(4) + (rng.OneIn(2) ? 0 : 400), (int)rng.Below(4) + (rng.OneIn(2) ? 0 : 300));
      ASSERT_TRUE(Window::Create(parent));
    }
    Instance * w = NewWindow(rng.OneIn(3) ? BorderStyle::fixed : BorderStyle::sizable, parent);
    // The remainder keeps the start position within -4999 to 4999; sizes run from 0 to 1999.
    Place(w, Extreme(rng) % 5000, Extreme(rng) % 5000, (int)rng.Below(2000), (int)rng.Below(2000));
    if (rng.OneIn(4)) Window::minClientSize.Set(w, Size{(int)rng.Below(3000), (int)rng.Below(3000)});
    ASSERT_TRUE(Window::Create(w));
    bool resize = rng.OneIn(2);
    StartKeyboardMoveSize(w, resize, rng.OneIn(2));
    // A start can be refused, for instance sizing a fixed frame; the run then ends without a drag.
    if (Gui()->windowMoving != w) return;
    if (resize) {
      Gui()->resizeX = rng.OneIn(2);
      Gui()->resizeY = rng.OneIn(2);
      // An end flag is set only where its axis's start flag is not, so no axis drags both edges.
      Gui()->resizeEndX = !Gui()->resizeX && rng.OneIn(2);
      Gui()->resizeEndY = !Gui()->resizeY && rng.OneIn(2);
    }
    auto * d = Window::Of(w);
    // A report equal to movingPointer is skipped, so the bounds hold only once some report
    // differed.
    bool placed = false; /* by a report away from the last one: the same point is skipped */
    for (int step = 0; step < 4; step++) {
      int px = Extreme(rng), py = Extreme(rng);
      placed = placed || px != Gui()->movingPointer.x || py != Gui()->movingPointer.y;
      DragWindow(d->rootWindow, px, py, false);
      ASSERT_GE(d->size.w, 0);
      ASSERT_GE(d->size.h, 0);
      if (placed && !resize && parent) {
        auto * p = Window::Of(parent);
        // A moved child keeps at least one pixel inside its parent's client area; the sums go
        // through int64 because extreme positions could overflow int. Example: a client width of 0
        // and a child width of 0 give max(-1, 1) = 1 as the largest x.
        ASSERT_LE(d->position.x, std::max(p->clientSize.w - 1, 1 - d->size.w));
        ASSERT_GE((int64)d->position.x + d->size.w, 1);
        ASSERT_LE(d->position.y, std::max(p->clientSize.h - 1, 1 - d->size.h));
        ASSERT_GE((int64)d->position.y + d->size.h, 1);
      }
    }
    EndMoving(w);
    // Destroys the parent if one was made, otherwise w; both are still listed in held for
    // TearDown.
    Window::Destroy(parent ? parent : w, 0);
  });
}

}  // namespace
