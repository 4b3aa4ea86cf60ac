/* The scroll bar on the Test driver: its record and properties as registered, the position's
   cases, the arrows, track and thumb under the mouse (the repeat timers driven through
   ProcessTimers with the time each timer is due), a window's own bars under the mouse and the
   wheel, and a fuzz of presses, moves, releases, keys, timer passes, disabling, hiding and
   destruction. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/button.h"
#include "gui/controls/scrollBar.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "tests/common/fuzz.h"
#include "system/clock.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/paintFixture.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::testing;

namespace {

struct Notice {
  ScrollBarAction action;
  int position;
  Key key;
};
std::vector<Notice> notices;
void NoteScrolling(Instance *, Instance *, ScrollBarAction action, int position, uint32 key) {
  notices.push_back({action, position, key});
}

class ScrollBarTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    StartGui(true);
    liveBefore = LivePooledBlocks();
    notices.clear();
    root = Window::New();
    Window::borderStyle.Set(root, BorderStyle::none);
    Window::position.Set(root, Point{0, 0});
    Window::size.Set(root, Size{400, 300});
  }
  void TearDown() override {
    if (root) Window::Destroy(root, 0);
    StopAllTimers(app);
    GuiFixture::TearDown();
  }

  /* A bar at (10, 20) in the root, created with it; its master hears NotifyScrolling. */
  Instance * Bar(bool vertical, int w, int h, int seen = 10, int total = 100) {
    Instance * bar = ScrollBar::New();
    Window::parent.Set(bar, root);
    Window::master.Set(bar, root);
    ScrollBar::direction.Set(bar, vertical ? ScrollDirection::vertical : ScrollDirection::horizontal);
    Window::position.Set(bar, Point{10, 20});
    Window::size.Set(bar, Size{w, h});
    ScrollBar::seen.Set(bar, seen);
    ScrollBar::total.Set(bar, total);
    ScrollBar::NotifyScrolling.SetOn(bar, &NoteScrolling);
    EXPECT_TRUE(Window::Create(Window::created.Get(root) ? bar : root));
    notices.clear();
    return bar;
  }

  /* Pointer events at a point of `window`'s own coordinates. */
  bool Mouse(const Window::MouseHandler & method, Instance * window, int x, int y, Modifiers mods = 0) {
    const Point at = Window::Of(window)->absPosition;
    TestDriver().pointerX = at.x + x;
    TestDriver().pointerY = at.y + y;
    return Window::MouseMessage(root, method, at.x + x, at.y + y, &mods, false, true);
  }
  void Press(Instance * w, int x, int y) { Mouse(Window::OnLeftButtonDown, w, x, y); }
  void MoveTo(Instance * w, int x, int y) { Mouse(Window::OnMouseMove, w, x, y); }
  void Release(Instance * w, int x, int y) { Mouse(Window::OnLeftButtonUp, w, x, y); }

  /* One timer pass at the time `timer` is due, or `early` seconds before it. */
  void Tick(Instance * timer, double early = 0) {
    const auto * t = Timer::Of(timer);
    ProcessTimers(app, t->lastTime + t->delay - early);
  }
  static bool Running(Instance * timer) { return Timer::Of(timer)->started; }
  static int Position(Instance * bar) { return ScrollBar::Of(bar)->scrollPos; }

  Instance * root = nullptr;
  int liveBefore = 0;
};

TEST_F(ScrollBarTest, RecordAndPropertiesAsRegistered) {
  Class * cls = ScrollBar::_class;
  ASSERT_NE(cls, nullptr);
  std::vector<std::string> members, properties;
  for (auto * m = static_cast<DataMember *>(cls->membersAndProperties.first); m; m = m->next) {
    if (m->isProperty) {
      auto * p = reinterpret_cast<Property *>(m);
      properties.push_back(std::string(p->name) + " " + p->dataTypeString + " " + (p->category ? p->category : "-") +
                           (p->Get ? " get" : "") + (p->Set ? " set" : ""));
    } else {
      members.push_back(std::string(m->name) + " " + m->dataTypeString +
                        (m->memberAccess == publicAccess ? " public" : ""));
    }
  }
  EXPECT_EQ(members, (std::vector<std::string>{
                         "sbBits zovra::gui::controls::ScrollBarBits",
                         "lineStep int",
                         "pageStep int",
                         "range int",
                         "seen int",
                         "total int",
                         "downBtn zovra::gui::controls::Button public",
                         "upBtn zovra::gui::controls::Button public",
                         "thumb zovra::gui::controls::Button public",
                         "scrollPos int",
                         "mouseCoord int",
                         "thumbSize int public",
                         "thumbOffset int",
                         "delayTimer zovra::gui::Timer",
                         "repeatTimer zovra::gui::Timer",
                         "pressedAction zovra::gui::controls::ScrollBarAction",
                         "dragStart zovra::sys::Point",
                         "mouseInside bool",
                     }));
  EXPECT_EQ(properties, (std::vector<std::string>{
                            "direction zovra::gui::controls::ScrollDirection Appearance get set",
                            "windowOwned bool - set",
                            "snap bool Behavior get set",
                            "range int Behavior get set",
                            "seen int Behavior get set",
                            "total int Behavior get set",
                            "lineStep int Behavior get set",
                            "pageStep int Behavior get set",
                            "thumbPosition int Behavior get set",
                        }));
  EXPECT_STREQ(Window::classIcon.Get(cls), "<:zovra>controls/scrollBarHorizontal.png");

  struct Values {
    const char * type;
    std::vector<std::pair<std::string, int>> values;
  } enumerations[] = {
      {"zovra::gui::controls::ScrollDirection", {{"horizontal", 0}, {"vertical", 1}}},
      {"zovra::gui::controls::ScrollBarAction",
       {{"none", 0},
        {"up", 1},
        {"down", 2},
        {"pageDown", 3},
        {"pageUp", 4},
        {"setPosition", 5},
        {"home", 6},
        {"end", 7},
        {"setRange", 8},
        {"wheelUp", 9},
        {"wheelDown", 10}}},
  };
  for (const Values & e : enumerations) {
    Class * c = eSystem_FindClass(app, e.type);
    ASSERT_NE(c, nullptr) << e.type;
    std::vector<std::pair<std::string, int>> values;
    for (auto * v = static_cast<EnumValue *>(static_cast<EnumClassData *>(c->data)->values.first); v; v = v->next)
      values.emplace_back(v->name, (int)v->data);
    EXPECT_EQ(values, e.values) << e.type;
  }
  Class * bits = eSystem_FindClass(app, "zovra::gui::controls::ScrollBarBits");
  ASSERT_NE(bits, nullptr);
  std::vector<std::tuple<std::string, int, int>> fields;
  for (auto * b = static_cast<BitMember *>(bits->membersAndProperties.first); b; b = b->next)
    if (!b->isProperty) fields.emplace_back(b->name, b->pos, b->size);
  EXPECT_EQ(fields,
            (std::vector<std::tuple<std::string, int, int>>{{"vertical", 0, 1}, {"snap", 1, 1}, {"window", 2, 1}}));
}

/* The position's cases, each on a fresh 200 x 16 bar. */
TEST_F(ScrollBarTest, PositionsRangesAndSnapping) {
  Instance * bar = Bar(false, 200, 16, 1, 100);
  auto * d = ScrollBar::Of(bar);
  /* Defaults: 100 positions; the end is 99; down from there stays and still tells the master. */
  EXPECT_EQ(d->range, 100);
  EXPECT_EQ(Position(bar), 0);
  EXPECT_TRUE(ScrollBar::Action(bar, ScrollBarAction::end, 0, 0));
  EXPECT_EQ(Position(bar), 99);
  notices.clear();
  EXPECT_FALSE(ScrollBar::Action(bar, ScrollBarAction::down, 0, 0));
  EXPECT_EQ(Position(bar), 99);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].action, ScrollBarAction::down);
  EXPECT_EQ(notices[0].position, 99);

  /* Seen over total through the setters: one position. SBSetTotal raises total to seen. */
  ScrollBar::seen.Set(bar, 10);
  ScrollBar::total.Set(bar, 5);
  EXPECT_EQ(d->range, 1);
  EXPECT_EQ(Position(bar), 0);
  SBSetTotal(bar, 5);
  EXPECT_EQ(d->total, 10);
  /* A total of 0 means seen. */
  ScrollBar::total.Set(bar, 100);
  ScrollBar::total.Set(bar, 0);
  EXPECT_EQ(d->total, 10);
  EXPECT_EQ(d->range, 1);

  /* Wheel: three line steps; page: pageStep whatever is seen. */
  ScrollBar::seen.Set(bar, 50);
  ScrollBar::total.Set(bar, 1000);
  ScrollBar::lineStep.Set(bar, 7);
  ScrollBar::pageStep.Set(bar, 3);
  ScrollBar::thumbPosition.Set(bar, 0);
  ScrollBar::Action(bar, ScrollBarAction::wheelDown, 0, 0);
  EXPECT_EQ(Position(bar), 21);
  ScrollBar::Action(bar, ScrollBarAction::pageDown, 0, 0);
  EXPECT_EQ(Position(bar), 24);

  /* Snapping with a line step of 16: a set position is raised, seen lowered (to 0 below a step). */
  ScrollBar::lineStep.Set(bar, 16);
  ScrollBar::snap.Set(bar, true);
  ScrollBar::thumbPosition.Set(bar, 17);
  EXPECT_EQ(Position(bar), 32);
  EXPECT_EQ(ScrollBar::thumbPosition.Get(bar), 32);
  ScrollBar::seen.Set(bar, 40);
  EXPECT_EQ(d->seen, 32);
  ScrollBar::total.Set(bar, 100);
  ScrollBar::seen.Set(bar, 10);
  EXPECT_EQ(d->seen, 0);
  EXPECT_EQ(d->range, 101);
}

/* A vertical bar 100 high: arrows of 16, a track of 68, a thumb of 6 raised to 16; the thumb
   hides while the bar is disabled. */
TEST_F(ScrollBarTest, ThumbLengthAndPlace) {
  Instance * bar = Bar(true, 16, 100, 10, 100);
  auto * d = ScrollBar::Of(bar);
  ASSERT_EQ(Window::Of(bar)->clientSize.h, 100);
  EXPECT_EQ(Window::Of(d->upBtn)->size.h, 16);
  EXPECT_EQ(Window::Of(d->downBtn)->position.y, 84);
  EXPECT_EQ(d->thumbSize, 16);
  ScrollBar::thumbPosition.Set(bar, 45); /* range 91: free 52, 45 * 52 / 90 = 26 */
  EXPECT_EQ(d->thumbOffset, 16 + 26);
  EXPECT_EQ(Window::Of(d->thumb)->position.y, 42);
  EXPECT_EQ(Window::Of(d->thumb)->size.h, 16);
  EXPECT_EQ(Window::Of(d->thumb)->size.w, 16);
  Window::disabled.Set(bar, true);
  EXPECT_FALSE(Window::visible.Get(d->thumb));
  Window::disabled.Set(bar, false);
  EXPECT_TRUE(Window::visible.Get(d->thumb));
}

/* A held arrow: one step at the press, the next after 0.5 s, then one per 0.1 s; off the arrow
   the repeat pauses, back on it resumes without the delay; the release ends it. */
TEST_F(ScrollBarTest, AHeldArrowRepeats) {
  Instance * bar = Bar(false, 200, 16, 10, 100);
  auto * d = ScrollBar::Of(bar);
  Instance * down = d->downBtn;
  MoveTo(down, 8, 8);
  Press(down, 8, 8);
  EXPECT_EQ(Position(bar), 1);
  ASSERT_TRUE(Running(d->delayTimer));
  Tick(d->delayTimer, 0.05);
  EXPECT_EQ(Position(bar), 1) << "not before 0.5 s";
  Tick(d->delayTimer);
  EXPECT_EQ(Position(bar), 2);
  EXPECT_FALSE(Running(d->delayTimer));
  ASSERT_TRUE(Running(d->repeatTimer));
  EXPECT_DOUBLE_EQ(Timer::Of(d->repeatTimer)->delay, 0.1);
  for (int i = 0; i < 3; i++) Tick(d->repeatTimer);
  EXPECT_EQ(Position(bar), 5);

  MoveTo(bar, 100, 8); /* off the arrow, still held */
  EXPECT_FALSE(Running(d->repeatTimer));
  EXPECT_FALSE(Running(d->delayTimer));
  ProcessTimers(app, Timer::Of(d->repeatTimer)->lastTime + 5);
  EXPECT_EQ(Position(bar), 5);

  MoveTo(down, 8, 8);
  ASSERT_TRUE(Running(d->repeatTimer));
  EXPECT_FALSE(Running(d->delayTimer));
  Tick(d->repeatTimer);
  EXPECT_EQ(Position(bar), 6);

  Release(down, 8, 8);
  EXPECT_FALSE(Running(d->repeatTimer));
  EXPECT_EQ(d->pressedAction, ScrollBarAction::none);
  EXPECT_EQ(Position(bar), 6);
}

/* A press in the track pages towards the pointer and the repeat stops where the thumb reaches it. */
TEST_F(ScrollBarTest, PagingStopsAtThePointer) {
  Instance * bar = Bar(false, 200, 16, 10, 100); /* track 168, thumb 16, free 152, range 91 */
  auto * d = ScrollBar::Of(bar);
  ScrollBar::pageStep.Set(bar, 5);
  MoveTo(bar, 120, 8);
  Press(bar, 120, 8);
  EXPECT_EQ(d->pressedAction, ScrollBarAction::pageDown);
  EXPECT_EQ(Position(bar), 5);
  Tick(d->delayTimer);
  EXPECT_EQ(Position(bar), 10);
  for (int i = 0; i < 40; i++) Tick(d->repeatTimer);
  /* Paging stops once 120 is inside the thumb: offset = 16 + p * 152 / 90, 16 wide. */
  const int p = Position(bar);
  EXPECT_EQ(p, 55) << "50 puts the thumb at 100..115, 55 at 108..123, which holds 120";
  EXPECT_EQ(d->pressedAction, ScrollBarAction::none);
  EXPECT_LE(d->thumbOffset, 120);
  EXPECT_GT(d->thumbOffset + d->thumbSize, 120);

  MoveTo(bar, 30, 8); /* back before the thumb: paging up resumes */
  Tick(d->repeatTimer);
  EXPECT_EQ(Position(bar), p - 5);
  EXPECT_EQ(d->pressedAction, ScrollBarAction::pageUp);
  Release(bar, 30, 8);
  EXPECT_FALSE(Running(d->repeatTimer));
  EXPECT_FALSE(Running(d->delayTimer));
}

/* The thumb dragged: the grabbed edge's place maps to (range - 1) * (p - 16) / free; a snapping
   bar lowers the result to a line step. Bar 148 wide: track 116, free 100; seen 0 with a total
   of 100 gives 101 positions, so the position is p - 16. */
TEST_F(ScrollBarTest, DraggingTheThumb) {
  for (bool snap : {false, true}) {
    SCOPED_TRACE(snap ? "snapped" : "free");
    Instance * bar = Bar(false, 148, 16, 1, 100);
    auto * d = ScrollBar::Of(bar);
    ScrollBar::lineStep.Set(bar, 16);
    ScrollBar::snap.Set(bar, snap);
    ScrollBar::seen.Set(bar, snap ? 10 : 1);
    ScrollBar::total.Set(bar, snap ? 100 : 101);
    ASSERT_EQ(d->range, 101);
    ASSERT_EQ(d->thumbSize, 16);
    ASSERT_EQ(d->thumbOffset, 16);
    Press(d->thumb, 5, 8);
    EXPECT_EQ(d->pressedAction, ScrollBarAction::setPosition);
    MoveTo(d->thumb, 22, 8); /* the grabbed edge to 16 + 22 - 5 = 33 */
    EXPECT_EQ(Position(bar), snap ? 16 : 17);
    Release(d->thumb, 22, 8);
    EXPECT_EQ(d->pressedAction, ScrollBarAction::none);
    EXPECT_FALSE(Running(d->delayTimer));
    Window::Destroy(bar, 0);
  }
}

/* The preview of a 2480 x 3508 page, 600 x 400 with both bars: paged, dragged and wheeled. */
TEST_F(ScrollBarTest, APagePreviewScrollsThroughItsBars) {
  Instance * preview = Window::New();
  Window::parent.Set(preview, root);
  Window::size.Set(preview, Size{600, 400});
  Window::size.Set(root, Size{800, 600});
  Window::hasHorzScroll.Set(preview, true);
  Window::hasVertScroll.Set(preview, true);
  ASSERT_TRUE(Window::Create(root));
  Window::scrollArea.Set(preview, Size{2480, 3508});
  auto * w = Window::Of(preview);
  ASSERT_TRUE(w->sbh && w->sbv);
  auto * v = ScrollBar::Of(w->sbv);
  auto * h = ScrollBar::Of(w->sbh);
  ASSERT_EQ(v->range, 3125);

  /* Paged: a click in the vertical track below the thumb moves one client height. */
  Press(w->sbv, 8, 300);
  Release(w->sbv, 8, 300);
  EXPECT_EQ(w->scroll.y, 384);

  /* Dragged: the horizontal thumb by 100 pixels. */
  const int before = h->thumbOffset;
  Press(h->thumb, 4, 8);
  MoveTo(h->thumb, 104, 8);
  Release(h->thumb, 104, 8);
  const int free = Window::Of(w->sbh)->clientSize.w - 32 - h->thumbSize;
  EXPECT_EQ(w->scroll.x, (int)((int64)(h->range - 1) * (before + 100 - 16) / free));
  EXPECT_GT(w->scroll.x, 0);

  /* Wheeled: three line steps down. */
  const int y = w->scroll.y;
  Window::KeyMessage(preview, Window::OnKeyHit, KeyCode::wheelDown, 0);
  EXPECT_EQ(w->scroll.y, y + 3 * v->lineStep);
  EXPECT_FALSE(Running(v->delayTimer) || Running(v->repeatTimer));
}

/* Presses, moves, releases, keys, timer passes, disabling, hiding and destruction over bars of
   any sizes, steps and amounts (zero and negative among them): afterwards nothing is pressed or
   capturing, no timer runs, positions are in range, and every block is back. */
TEST_F(ScrollBarTest, Fuzz) {
  Window::Destroy(root, 0);
  root = nullptr;
  const int live = LivePooledBlocks();
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    root = Window::New();
    Window::borderStyle.Set(root, BorderStyle::none);
    Window::size.Set(root, Size{400, 300});
    auto pick = [&](std::initializer_list<int> values) { return *(values.begin() + rng.Below(values.size())); };
    std::vector<Instance *> bars;
    for (int i = 0; i < 2; i++) {
      Instance * bar = ScrollBar::New();
      Window::parent.Set(bar, root);
      Window::master.Set(bar, root);
      ScrollBar::direction.Set(bar, rng.OneIn(2) ? ScrollDirection::vertical : ScrollDirection::horizontal);
      Window::position.Set(bar, Point{(int)rng.Below(200), (int)rng.Below(150)});
      Window::size.Set(bar, Size{pick({0, 1, 16, 40, 48, 100, 200}), pick({0, 1, 16, 40, 48, 100, 200})});
      ScrollBar::snap.Set(bar, rng.OneIn(2));
      ScrollBar::lineStep.Set(bar, pick({0, -3, 1, 16, INT32_MAX, INT32_MIN}));
      ScrollBar::pageStep.Set(bar, pick({0, -5, 5, 1000, INT32_MAX}));
      ScrollBar::seen.Set(bar, pick({0, -1, 1, 10, 1000, INT32_MAX}));
      ScrollBar::total.Set(bar, pick({0, -1, 1, 100, 5000, INT32_MAX, INT32_MIN}));
      ScrollBar::NotifyScrolling.SetOn(bar, &NoteScrolling);
      bars.push_back(bar);
    }
    ASSERT_TRUE(Window::Create(root));
    for (int step = 0; step < 40; step++) {
      Instance * bar = bars[rng.Below(bars.size())];
      auto * d = ScrollBar::Of(bar);
      Instance * parts[] = {bar, d->upBtn, d->downBtn, d->thumb};
      Instance * target = parts[rng.Below(4)];
      const int x = (int)rng.Below(220) - 10, y = (int)rng.Below(220) - 10;
      switch (rng.Below(11)) {
      case 0: Press(target, x, y); break;
      case 1:
      case 2: MoveTo(target, x, y); break;
      case 3: Release(target, x, y); break;
      case 4:
        Window::KeyMessage(bar, Window::OnKeyHit,
                           pick({KeyCode::up, KeyCode::down, KeyCode::pageUp, KeyCode::pageDown, KeyCode::left}), 0);
        break;
      case 5: Window::KeyMessage(bar, Window::OnKeyDown, rng.OneIn(2) ? KeyCode::home : KeyCode::end, 0); break;
      case 6:
      case 7: ProcessTimers(app, zovra::sys::GetTimeMonotonic() + (double)rng.Below(100) / 10); break;
      case 8: Window::disabled.Set(bar, rng.OneIn(2)); break;
      case 9: Window::visible.Set(bar, rng.OneIn(2)); break;
      case 10:
        if (rng.OneIn(4)) ScrollBar::Action(bar, (ScrollBarAction)rng.Below(12), (int)rng.Next(), 0);
        break;
      }
      ASSERT_GE(d->range, 1);
      ASSERT_GE(Position(bar), 0);
      ASSERT_LT(Position(bar), d->range);
    }
    /* A last release where the pointer is, then one pass of the timers: all stops. */
    Release(root, 0, 0);
    ProcessTimers(app, zovra::sys::GetTimeMonotonic() + 10);
    for (Instance * bar : bars) {
      auto * d = ScrollBar::Of(bar);
      EXPECT_FALSE(Running(d->delayTimer) || Running(d->repeatTimer));
      for (Instance * b : {d->upBtn, d->downBtn, d->thumb})
        EXPECT_FALSE(Button::Press(b, ButtonPress::pressed))
            << (b == d->thumb ? "thumb" : "arrow") << " captured " << Button::Press(b, ButtonPress::captured)
            << " holder " << (GuiApplication::Of(app)->windowCaptured == b) << " enabled " << Window::IsEnabled(b)
            << " visible " << Window::visible.Get(bar) << " disabled " << Window::disabled.Get(bar);
    }
    EXPECT_EQ(GuiApplication::Of(app)->windowCaptured, nullptr);
    Window::Destroy(root, 0);
    root = nullptr;
    EXPECT_TRUE(GuiApplication::Of(app)->timers.first == nullptr);
  });
  EXPECT_EQ(LivePooledBlocks(), live) << "blocks left by the bars";
}

/* While the track is held the paged part, from the thumb's middle to the arrow, is painted
   0x555555 (under the thumb its own drawing); the rest of the track keeps the bar's 0xE0E0E0,
   and the release paints it back. */
class ScrollBarPaintTest : public paint_test::PaintFixture {};

TEST_F(ScrollBarPaintTest, ThePagedPartIsDarkWhileHeld) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    Instance * root = Live(paint_test::NamedWindow::_class, nullptr, "", 0, 0, 260, 260, testDisplayName);
    Instance * bar = ScrollBar::New();
    Window::parent.Set(bar, root);
    ScrollBar::direction.Set(bar, vertical ? ScrollDirection::vertical : ScrollDirection::horizontal);
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {0}};
    anchor.top = {AnchorValueType::offset, {0}};
    Window::anchor.Set(bar, anchor);
    Window::size.Set(bar, vertical ? Size{16, 200} : Size{200, 16});
    ScrollBar::seen.Set(bar, 10);
    ScrollBar::total.Set(bar, 100);
    ASSERT_TRUE(Window::Create(bar));
    auto * d = ScrollBar::Of(bar);
    ASSERT_EQ(d->thumbOffset, 16);
    ASSERT_EQ(d->thumbSize, 16);
    auto along = [&](const std::vector<uint> & pixels, int i) {
      return pixels[vertical ? (size_t)i * 260 + 8 : (size_t)8 * 260 + i] & 0xFFFFFF;
    };
    Modifiers mods = 0;
    TestDriver().pointerX = vertical ? 8 : 150;
    TestDriver().pointerY = vertical ? 150 : 8;
    Window::MouseMessage(root, Window::OnMouseMove, TestDriver().pointerX, TestDriver().pointerY, &mods, false, true);
    Window::MouseMessage(root, Window::OnLeftButtonDown, TestDriver().pointerX, TestDriver().pointerY, &mods, false,
                         true);
    ASSERT_EQ(d->pressedAction, ScrollBarAction::pageDown);
    const int end = d->thumbOffset + d->thumbSize; /* paged once: the thumb moved on */
    FullRepaint(root);
    std::vector<uint> held = BackBufferOf(root);
    for (int i = 16; i < d->thumbOffset; i++) EXPECT_EQ(along(held, i), 0xE0E0E0u) << i;
    for (int i = end; i <= 183; i++) EXPECT_EQ(along(held, i), 0x555555u) << i;
    EXPECT_NE(along(held, 184), 0x555555u) << "the arrow";
    mods = 0;
    Window::MouseMessage(root, Window::OnLeftButtonUp, TestDriver().pointerX, TestDriver().pointerY, &mods, false,
                         true);
    FullRepaint(root);
    std::vector<uint> released = BackBufferOf(root);
    for (int i = end; i <= 183; i++) EXPECT_EQ(along(released, i), 0xE0E0E0u) << i;
    Window::Destroy(root, 0);
    StopAllTimers(app);
  }
}

}  // namespace
