/* Windows made live and taken down on the Test interface driver: the order of the events of
   creation and destruction, creation waiting for the parent, failures that leave no half state,
   the references that keep a created window alive, root windows with their system windows,
   displays and display system, re-parenting between roots, graphics loaded twice, the display
   rebuilt, memory over many cycles, and seeded random operations on window trees. */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/displayDriver.h"
#include "graphics/graphicsResources.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/recordingWindow.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::testing;
using zovra::sys::OldLink;

namespace {

/* What the recording windows did in their lives, in order, by their names. */
std::vector<std::string> & events = recording::log.lifecycle;

/* A skin with fonts, so that graphics loading has a system and a caption font to keep. */
Instance * FontSkin_Font() {
  // Each call makes a new 9-point Sans font instance, so two calls never return the same font.
  Instance * font = zovra::gfx::FontResource::New();
  zovra::gfx::FontResource::faceName.Set(font, "Sans");
  zovra::gfx::FontResource::size.Set(font, 9);
  return font;
}
// A skin whose system and caption fonts both come from FontSkin_Font; it is registered in SetUp
// but made current only by the graphics test.
struct FontSkin : RuntimeClass<FontSkin> {
  static constexpr ClassDeclaration declaration{"test::FontSkin", "zovra::gui::Skin", normalClass};
  static void Describe(ClassBuilder<FontSkin> & c) {
    c.Override(Skin::SystemFont, FontSkin_Font);
    c.Override(Skin::CaptionFont, FontSkin_Font);
  }
};

class WindowLifecycleTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // Both classes are registered before StartGui. The log is reset after it, so nothing logged
    // during startup reaches the tests, and OnUnloadGraphics goes in the quiet list; no expected
    // event list below contains it.
    ASSERT_NE(RegisterRuntimeClass<recording::RecordingWindow>(app), nullptr);
    ASSERT_NE(RegisterRuntimeClass<FontSkin>(app), nullptr);
    StartGui();
    recording::log = {};
    recording::log.quiet = {"OnUnloadGraphics"};
  }
  void TearDown() override {
    recording::log = {};
    GuiFixture::TearDown();
  }
  // A recording window logged under name, 100 x 80, with an optional parent. No reference is
  // taken, so once created it is held only by itself.
  Instance * Traced(const char * name, Instance * parent = nullptr) {
    Instance * w = recording::RecordingWindow::New();
    recording::log.names[w] = name;
    if (parent) Window::parent.Set(w, parent);
    Window::size.Set(w, {100, 80});
    return w;
  }
  // Keeps the driver trace lines that begin with prefix; compare returns 0 when the first
  // strlen(prefix) characters match.
  std::vector<std::string> Trace(const char * prefix) {
    std::vector<std::string> lines;
    for (const std::string & line : TestDriver().trace)
      if (!line.compare(0, strlen(prefix), prefix)) lines.push_back(line);
    return lines;
  }
  Instance * Desktop() { return Gui()->desktop; }
};

// Creation runs the frame's OnCreate and OnLoadGraphics first, creates the child fully, then the
// slave, and only then runs the frame's OnPostCreate and OnApplyGraphics. The frame hears that the
// child was added only after the child's own creation ends.
TEST_F(WindowLifecycleTest, EventsOfCreationAndDestructionInOrder) {
  Instance * frame = Traced("frame");
  Traced("child", frame);
  Instance * slave = Traced("slave");
  Window::master.Set(slave, frame);
  events.clear();
  ASSERT_TRUE(Window::Create(frame));
  EXPECT_EQ(events, (std::vector<std::string>{"frame OnCreate", "frame OnLoadGraphics", "child OnCreate",
                                              "child OnLoadGraphics", "child OnPostCreate", "child OnApplyGraphics",
                                              "frame OnChildAddedOrRemoved child added", "slave OnCreate",
                                              "slave OnLoadGraphics", "slave OnPostCreate", "slave OnApplyGraphics",
                                              "frame OnPostCreate", "frame OnApplyGraphics"}));
  events.clear();
  EXPECT_TRUE(Window::Destroy(frame, 7));
  /* The frame is destroyed first, so its child and slave notify no one; nobody holds them, so
     each is deleted as its destruction ends. */
  EXPECT_EQ(events, (std::vector<std::string>{"frame OnDestroy", "frame OnChildAddedOrRemoved child removed",
                                              "child OnDestroy", "child OnDestroyed", "slave OnDestroy",
                                              "slave OnDestroyed", "frame OnDestroyed"}));
}

// With autoCreate off, the child's own Create fails while the frame is not created. It is still
// made when the frame is, sharing the frame's root and display.
TEST_F(WindowLifecycleTest, AChildWaitsForItsParent) {
  Instance * frame = Traced("frame");
  eInstance_IncRef(frame);
  Instance * child = Traced("child", frame);
  eInstance_IncRef(child);
  Window::autoCreate.Set(child, false);
  EXPECT_FALSE(Window::Create(child));
  EXPECT_FALSE(Window::created.Get(child));
  ASSERT_TRUE(Window::Create(frame));
  EXPECT_TRUE(Window::created.Get(child)); /* its failed Create asked for it */
  EXPECT_EQ(Window::rootWindow.Get(child), frame);
  EXPECT_EQ(Window::display.Get(child), Window::display.Get(frame));
  EXPECT_NE(Window::display.Get(frame), nullptr);
  Window::Destroy(frame, 0);
  eInstance_DecRef(child);
  eInstance_DecRef(frame);
}

// The second Destroy returns true but notifies nothing, and the return code stays 42. A child
// destroyed on its own is not recreated with the frame; only its own Create brings it back.
TEST_F(WindowLifecycleTest, DestroyTwiceNotifiesOnceAndTheParentDoesNotRecreate) {
  Instance * frame = Traced("frame");
  eInstance_IncRef(frame);
  Instance * child = Traced("child", frame);
  eInstance_IncRef(child);
  ASSERT_TRUE(Window::Create(frame));
  events.clear();
  EXPECT_TRUE(Window::Destroy(child, 42));
  EXPECT_TRUE(Window::Destroy(child, 43));
  EXPECT_EQ(std::count(events.begin(), events.end(), "frame NotifyDestroyed child 42"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "child OnDestroy"), 1);
  EXPECT_EQ(Window::Of(child)->returnCode, 42);
  /* The parent's next creation leaves it; its own Create brings it back. */
  Window::Destroy(frame, 0);
  ASSERT_TRUE(Window::Create(frame));
  EXPECT_FALSE(Window::created.Get(child));
  EXPECT_TRUE(Window::Create(child));
  EXPECT_TRUE(Window::created.Get(child));
  Window::Destroy(frame, 0);
  eInstance_DecRef(child);
  eInstance_DecRef(frame);
}

// Traced takes no reference, so the single reference after Create is the one the window holds on
// itself. Destroy drops it and the window is deleted.
TEST_F(WindowLifecycleTest, CreatedWindowsHoldThemselvesUntilDestroyed) {
  Instance * w = Traced("w");
  ASSERT_TRUE(Window::Create(w));
  EXPECT_EQ(w->_refCount, 1);
  events.clear();
  Window::Destroy(w, 0); /* nobody else holds it: deleted */
  EXPECT_EQ(events, (std::vector<std::string>{"w OnDestroy", "w OnDestroyed"}));
}

/* Deleted while created, the destructor destroys it, once. */
TEST_F(WindowLifecycleTest, DeletedWhileCreatedIsDestroyedOnceByTheDestructor) {
  // Only master is referenced. Deleting w while it is created detaches it from master first
  // (removed, then notified with code 0) and then runs its destruction, leaving master with no
  // child and no slave.
  Instance * master = Traced("master");
  eInstance_IncRef(master);
  ASSERT_TRUE(Window::Create(master));
  Instance * w = Traced("w", master);
  ASSERT_TRUE(Window::Create(w));
  events.clear();
  eInstance_Delete(w);
  EXPECT_EQ(events, (std::vector<std::string>{"master OnChildAddedOrRemoved w removed", "master NotifyDestroyed w 0",
                                              "w OnDestroy", "w OnDestroyed"}));
  EXPECT_EQ(Window::firstChild.Get(master), nullptr);
  EXPECT_EQ(Window::firstSlave.Get(master), nullptr);
  Window::Destroy(master, 0);
  eInstance_DecRef(master);
}

/* Failures leave the window as it was, in its lists, and a retry succeeds. */
TEST_F(WindowLifecycleTest, FailuresLeaveNoHalfStateAndARetrySucceeds) {
  // The three ways to fail: a refused OnCreate, a refused OnLoadGraphics, or a root the driver
  // cannot make because the driver name is unknown.
  enum Failure { onCreate, onLoadGraphics, refusedRoot };
  for (Failure failure : {onCreate, onLoadGraphics, refusedRoot}) {
    SCOPED_TRACE(failure);
    TestDriver().trace.clear();
    Instance * w = Traced("w");
    eInstance_IncRef(w);
    Window::visible.Set(w, false);
    if (failure == onCreate) recording::log.refuse = {"OnCreate"};
    if (failure == onLoadGraphics) recording::log.refuse = {"OnLoadGraphics"};
    char * driver = Gui()->driver;
    // The driver name is swapped for one that does not exist and restored right after Create,
    // before the checks.
    if (failure == refusedRoot) Gui()->driver = const_cast<char *>("NoSuchDriver");
    // The reference count before Create, which a failure must leave unchanged.
    int live = w->_refCount;
    EXPECT_FALSE(Window::Create(w));
    Gui()->driver = driver;
    EXPECT_FALSE(Window::created.Get(w));
    EXPECT_FALSE(Window::visible.Get(w));
    EXPECT_TRUE(Window::Flag(w, WindowBits::hidden));
    EXPECT_EQ(w->_refCount, live);
    // A window without a parent sits under the desktop and in its slave list, and a failure must
    // keep both.
    EXPECT_EQ(Window::parent.Get(w), Desktop());
    EXPECT_NE(Window::Of(Desktop())->slaves.FindLink(w), nullptr);
    recording::log.refuse.clear();
    // The retry, with refusals cleared and visibility back on, must succeed and give the window a
    // display.
    Window::visible.Set(w, true);
    EXPECT_TRUE(Window::Create(w));
    EXPECT_TRUE(Window::created.Get(w));
    EXPECT_NE(Window::display.Get(w), nullptr);
    Window::Destroy(w, 0);
    eInstance_DecRef(w);
  }
}

// Two roots make two root windows in the driver trace but share one display system. Each root gets
// its own display and a child shares its root's. The LFB driver keeps the system until the second
// root goes.
TEST_F(WindowLifecycleTest, OneSystemWindowPerRootAndTheSystemGoesWithItsLastDisplay) {
  TestDriver().trace.clear();
  Instance * a = Traced("a");
  Instance * b = Traced("b");
  Instance * inner = Traced("inner", a);
  ASSERT_TRUE(Window::Create(a));
  ASSERT_TRUE(Window::Create(b));
  EXPECT_EQ(Trace("CreateRootWindow").size(), 2u);
  Instance * system = Window::displaySystem.Get(a);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(Window::displaySystem.Get(b), system);
  EXPECT_NE(Window::display.Get(a), Window::display.Get(b));
  EXPECT_EQ(Window::display.Get(inner), Window::display.Get(a));
  Class * lfb = zovra::gfx::GetDisplayDriver("LFB");
  EXPECT_EQ(zovra::gfx::DisplayDriver::displaySystem.Get(lfb), system);
  Window::Destroy(a, 0);
  EXPECT_EQ(zovra::gfx::DisplayDriver::displaySystem.Get(lfb), system);
  Window::Destroy(b, 0);
  EXPECT_EQ(zovra::gfx::DisplayDriver::displaySystem.Get(lfb), nullptr);
  EXPECT_EQ(Trace("DestroyRootWindow").size(), 2u);
}

/* The root's back buffer holds what its tree draws: the display is the root's LFB display. */
TEST_F(WindowLifecycleTest, ATreeDrawsIntoItsRootsDisplay) {
  // The root's display takes the root's size, 64 x 32, and its child draws into that same display.
  Instance * root = Traced("root");
  Window::size.Set(root, {64, 32});
  Instance * child = Traced("child", root);
  ASSERT_TRUE(Window::Create(root));
  Instance * display = Window::display.Get(child);
  ASSERT_EQ(display, Window::Of(root)->display);
  EXPECT_EQ(zovra::gfx::Display::Of(display)->width, 64);
  EXPECT_EQ(zovra::gfx::Display::Of(display)->height, 32);
  EXPECT_EQ(Window::Of(child)->display, display);
  Window::Destroy(root, 0);
}

// A reparenting case: the anchor left in the old parent, whether the window has a fixed border,
// and the anchor expected in the new parent.
struct ReparentCase {
  const char * what;
  Anchor anchor;
  bool fixedBorder;
  Anchor expected;
};

// Helpers that build anchors and anchor values; Relative and MiddleRelative write the fraction
// after construction.
Anchor MakeAnchor(AnchorValue left, AnchorValue top, AnchorValue right, AnchorValue bottom) {
  Anchor a{};
  a.left = left;
  a.top = top;
  a.right = right;
  a.bottom = bottom;
  return a;
}
AnchorValue Offset(int d) { return {AnchorValueType::offset, {d}}; }
AnchorValue Relative(float p) {
  AnchorValue v{AnchorValueType::relative, {0}};
  v.percent = p;
  return v;
}
AnchorValue None(int d = 0) { return {AnchorValueType::none, {d}}; }
AnchorValue MiddleRelative(float p) {
  AnchorValue v{AnchorValueType::middleRelative, {0}};
  v.percent = p;
  return v;
}

/* A window 40 x 20 at (30, 10) in a root at (100, 50) moves to a root at (110, 40) that is
   200 x 100 (a scroll area of 400 x 300): it keeps its place on the screen, at (20, 20). */
TEST_F(WindowLifecycleTest, ReparentingRewritesTheAnchorAgainstTheNewParent) {
  // On screen the window spans (130, 60) to (170, 80), so in `to` at (110, 40) it starts at (20,
  // 20). Offsets on all edges become right 200 - 60 = 140 and bottom 100 - 40 = 60, and relative
  // edges divide these by 200 and 100. Centred distances take the window's centre (40, 30) from
  // the parent's (100, 50), giving -60 and -20; middle-relative divides these, giving -0.3 and
  // -0.2. With a fixed border, right and bottom measure from the 400 x 300 scroll area: 340 and
  // 260.
  const ReparentCase cases[] = {
      {"offset", MakeAnchor(Offset(30), Offset(10), None(), None()), false,
       MakeAnchor(Offset(20), Offset(20), None(), None())},
      {"relative", MakeAnchor(Relative(0.1f), Relative(0.1f), Relative(0.1f), Relative(0.1f)), false,
       MakeAnchor(Relative(20 / 200.0f), Relative(20 / 100.0f), Relative(140 / 200.0f), Relative(60 / 100.0f))},
      {"offsets on all edges", MakeAnchor(Offset(30), Offset(10), Offset(5), Offset(5)), false,
       MakeAnchor(Offset(20), Offset(20), Offset(140), Offset(60))},
      {"centred", MakeAnchor(None(3), None(-4), None(), None()), false,
       MakeAnchor(None(20 + 20 - 100), None(20 + 10 - 50), None(), None())},
      {"middle-relative", MakeAnchor(MiddleRelative(0.5f), MiddleRelative(0.5f), None(), None()), false,
       MakeAnchor(MiddleRelative((40 - 100) / 200.0f), MiddleRelative((30 - 50) / 100.0f), None(), None())},
      {"fixed border with scroll area", MakeAnchor(Offset(30), Offset(10), Offset(5), Offset(5)), true,
       MakeAnchor(Offset(20), Offset(20), Offset(400 - 60), Offset(300 - 40))},
  };
  for (const ReparentCase & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * from = Traced("from");
    Window::position.Set(from, {100, 50});
    Window::size.Set(from, {300, 200});
    Instance * to = Traced("to");
    Window::position.Set(to, {110, 40});
    Window::size.Set(to, {200, 100});
    Instance * w = Traced("w", from);
    if (c.fixedBorder) Window::borderStyle.Set(w, BorderStyle::fixed);
    Window::position.Set(w, {30, 10});
    Window::size.Set(w, {40, 20});
    Window::Of(w)->anchor = c.anchor; /* as a designer would have left it */
    ASSERT_TRUE(Window::Create(from));
    ASSERT_TRUE(Window::Create(to));
    /* The box the anchor gives in `from`, as layout makes it. */
    Window::Of(w)->position = {30, 10};
    Window::Of(w)->size = {40, 20};
    Window::Of(to)->scrollArea = {400, 300};
    // Moving the window to the other root rewrites its anchor and moves it onto that root's
    // display.
    Window::parent.Set(w, to);
    Anchor a = Window::anchor.Get(w);
    EXPECT_EQ(a.left.type, c.expected.left.type);
    EXPECT_EQ(a.left.distance, c.expected.left.distance);
    EXPECT_EQ(a.top.type, c.expected.top.type);
    EXPECT_EQ(a.top.distance, c.expected.top.distance);
    EXPECT_EQ(a.right.type, c.expected.right.type);
    EXPECT_EQ(a.right.distance, c.expected.right.distance);
    EXPECT_EQ(a.bottom.type, c.expected.bottom.type);
    EXPECT_EQ(a.bottom.distance, c.expected.bottom.distance);
    EXPECT_EQ(Window::Of(w)->display, Window::Of(to)->display);
    EXPECT_EQ(Window::rootWindow.Get(w), to);
    Window::Destroy(from, 0);
    Window::Destroy(to, 0);
  }
}

// Setting the parent to a descendant or to the window itself is ignored: the parent, the child
// list and the anchor stay as they were.
TEST_F(WindowLifecycleTest, ReparentingIntoADescendantChangesNothing) {
  Instance * root = Traced("root");
  Instance * w = Traced("w", root);
  Instance * inner = Traced("inner", w);
  ASSERT_TRUE(Window::Create(root));
  Anchor before = Window::anchor.Get(w);
  Window::parent.Set(w, inner);
  Window::parent.Set(w, w);
  EXPECT_EQ(Window::parent.Get(w), root);
  EXPECT_EQ(Window::firstChild.Get(root), w);
  EXPECT_EQ(Window::anchor.Get(w).left.distance, before.left.distance);
  Window::Destroy(root, 0);
}

/* A live window cannot sit under a parent that is not: it is taken down and returns with it. */
TEST_F(WindowLifecycleTest, MovedUnderAParentNotCreatedItWaitsForIt) {
  // Both windows are referenced so neither is deleted while w is destroyed and recreated.
  Instance * w = Traced("w");
  eInstance_IncRef(w);
  Instance * later = Traced("later");
  eInstance_IncRef(later);
  Window::autoCreate.Set(later, false);
  ASSERT_TRUE(Window::Create(w));
  events.clear();
  // Moving a created window under a parent that is not created destroys it first, so OnDestroy is
  // the first event; creating the parent brings it back on the parent's display.
  Window::parent.Set(w, later);
  EXPECT_FALSE(Window::created.Get(w));
  EXPECT_EQ(Window::parent.Get(w), later);
  EXPECT_EQ(events.front(), "w OnDestroy");
  ASSERT_TRUE(Window::Create(later));
  EXPECT_TRUE(Window::created.Get(w));
  EXPECT_EQ(Window::Of(w)->display, Window::Of(later)->display);
  Window::Destroy(later, 0);
  eInstance_DecRef(w);
  eInstance_DecRef(later);
}

// A child created after the frame goes after the plain children and before the stay-on-top ones:
// plain, later, top.
TEST_F(WindowLifecycleTest, CreatedBelowTheStayOnTopChildren) {
  Instance * frame = Traced("frame");
  Instance * plain = Traced("plain", frame);
  Instance * top = Traced("top", frame);
  Window::stayOnTop.Set(top, true);
  ASSERT_TRUE(Window::Create(frame));
  Instance * later = Traced("later", frame);
  ASSERT_TRUE(Window::Create(later));
  std::vector<Instance *> order;
  for (Instance * c = Window::firstChild.Get(frame); c; c = Window::next.Get(c)) order.push_back(c);
  EXPECT_EQ(order, (std::vector<Instance *>{plain, later, top}));
  Window::Destroy(frame, 0);
}

// The second modal window's master already has a running modal slave. That slave becomes its
// master and takes it as its own modal slave; destroying it clears the link.
TEST_F(WindowLifecycleTest, AModalWindowOverARunningOneBecomesItsSlave) {
  Instance * frame = Traced("frame");
  ASSERT_TRUE(Window::Create(frame));
  Instance * first = Traced("first");
  Window::master.Set(first, frame);
  Window::isModal.Set(first, true);
  ASSERT_TRUE(Window::Create(first));
  EXPECT_EQ(Window::Of(frame)->modalSlave, first);
  Instance * second = Traced("second");
  Window::master.Set(second, frame);
  Window::isModal.Set(second, true);
  ASSERT_TRUE(Window::Create(second));
  EXPECT_EQ(Window::master.Get(second), first);
  EXPECT_EQ(Window::Of(first)->modalSlave, second);
  Window::Destroy(second, 0);
  EXPECT_EQ(Window::Of(first)->modalSlave, nullptr);
  Window::Destroy(frame, 0);
}

// The holder can capture again. Another window is refused, and no call reaches the driver trace.
// Destroying the holder releases the capture.
TEST_F(WindowLifecycleTest, CaptureIsRefusedWhileAnotherWindowHoldsIt) {
  Instance * a = Traced("a");
  Instance * b = Traced("b");
  ASSERT_TRUE(Window::Create(a));
  ASSERT_TRUE(Window::Create(b));
  EXPECT_TRUE(Window::Capture(a));
  EXPECT_TRUE(Window::Capture(a));
  size_t traced = TestDriver().trace.size();
  EXPECT_FALSE(Window::Capture(b));
  EXPECT_EQ(Gui()->windowCaptured, a);
  EXPECT_EQ(TestDriver().trace.size(), traced);
  Window::Destroy(a, 0);
  EXPECT_EQ(Gui()->windowCaptured, nullptr);
  Window::Destroy(b, 0);
}

/* A created child without a font of its own follows its parent's. */
TEST_F(WindowLifecycleTest, AChildFollowsItsParentsFont) {
  // A font set on the frame after creation reaches the child that has no font of its own, but not
  // the child that has one.
  Instance * frame = Traced("frame");
  Instance * child = Traced("child", frame);
  Instance * own = Traced("own", frame);
  Instance * ownFont = FontSkin_Font();
  Window::font.Set(own, ownFont);
  ASSERT_TRUE(Window::Create(frame));
  Instance * font = FontSkin_Font();
  Window::font.Set(frame, font);
  EXPECT_EQ(Window::font.Get(child), font);
  EXPECT_EQ(Window::font.Get(own), ownFont);
  Window::Destroy(frame, 0);
}

// Counts the window's resource entries that point at font.
int FontEntries(Instance * w, Instance * font) {
  int count = 0;
  for (auto * r = static_cast<ResPtr *>(Window::Of(w)->resources.first); r; r = r->next) count += r->resource == font;
  return count;
}

TEST_F(WindowLifecycleTest, GraphicsLoadedTwiceKeepOneCaptionFontAndOneSystemFont) {
  // With the font skin current, Create loads graphics and two more loads follow. Each font must
  // appear in the list once and the list must hold just those two; the test skin is put back at
  // the end.
  Gui()->currentSkin = FontSkin::_class;
  Instance * w = Traced("w");
  eInstance_IncRef(w);
  ASSERT_TRUE(Window::Create(w));
  ASSERT_TRUE(LoadGraphics(w, false, false));
  ASSERT_TRUE(LoadGraphics(w, false, false));
  auto * d = Window::Of(w);
  ASSERT_NE(d->systemFont, nullptr);
  ASSERT_NE(d->captionFont, nullptr);
  EXPECT_EQ(FontEntries(w, d->systemFont), 1);
  EXPECT_EQ(FontEntries(w, d->captionFont), 1);
  EXPECT_EQ(d->resources.count, 2);
  EXPECT_EQ(Window::font.Get(w), d->systemFont);
  Window::Destroy(w, 0);
  eInstance_DecRef(w);
  Gui()->currentSkin = TestSkin::_class;
}

// ResetDisplay gives the root a display that its child shares and reloads the child's graphics
// exactly once; while a mode switch runs it returns false.
TEST_F(WindowLifecycleTest, ResetDisplayRebuildsTheRootsDisplay) {
  Instance * root = Traced("root");
  eInstance_IncRef(root);
  Instance * child = Traced("child", root);
  ASSERT_TRUE(Window::Create(root));
  events.clear();
  EXPECT_TRUE(Window::ResetDisplay(root));
  EXPECT_NE(Window::Of(root)->display, nullptr);
  EXPECT_EQ(Window::Of(child)->display, Window::Of(root)->display);
  EXPECT_EQ(std::count(events.begin(), events.end(), "child OnLoadGraphics"), 1);
  EXPECT_FALSE(Gui()->modeSwitching);
  /* Nothing is done while a mode switch runs. */
  Gui()->modeSwitching = true;
  EXPECT_FALSE(Window::ResetDisplay(root));
  Gui()->modeSwitching = false;
  Window::Destroy(root, 0);
  eInstance_DecRef(root);
}

/* A three-level tree with slaves, made and taken down a hundred times, gives all its memory
   back. */
TEST_F(WindowLifecycleTest, CyclesGiveTheirMemoryBack) {
  // Each cycle builds a root, a middle window, a leaf and a slave of the middle window, then
  // creates and destroys the tree; the slave is created along with it.
  auto cycle = [&] {
    Instance * root = Window::New();
    eInstance_IncRef(root);
    Window::size.Set(root, {50, 40});
    Instance * middle = Window::New();
    Window::parent.Set(middle, root);
    Instance * leaf = Window::New();
    Window::parent.Set(leaf, middle);
    Instance * slave = Window::New();
    Window::master.Set(slave, middle);
    Window::caption.Set(root, "Tree");
    Window::hotKey.Set(leaf, 0x1E);
    EXPECT_TRUE(Window::Create(root));
    EXPECT_TRUE(Window::created.Get(slave));
    Window::Destroy(root, 0);
    eInstance_DecRef(root);
  };
  cycle(); /* what the first creation makes once (the display system's shared parts) */
  // The baseline is taken after the first cycle, so parts made only once are not counted.
  int before = LivePooledBlocks();
  for (int i = 0; i < 100; i++) cycle();
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* A creation that fails, at whichever step, gives back all it took: a hundred windows refused one
   after the other leave the live blocks where they were. */
TEST_F(WindowLifecycleTest, FailedCreationsGiveTheirMemoryBack) {
  enum Failure { onCreate, onLoadGraphics, refusedRoot };
  for (Failure failure : {onCreate, onLoadGraphics, refusedRoot}) {
    SCOPED_TRACE(failure);
    // Each round references the window, makes its Create fail, undoes the refusal or the driver
    // swap, and releases it.
    auto round = [&] {
      Instance * w = Traced("w");
      eInstance_IncRef(w);
      if (failure == onCreate) recording::log.refuse = {"OnCreate"};
      if (failure == onLoadGraphics) recording::log.refuse = {"OnLoadGraphics"};
      char * driver = Gui()->driver;
      if (failure == refusedRoot) Gui()->driver = const_cast<char *>("NoSuchDriver");
      EXPECT_FALSE(Window::Create(w));
      Gui()->driver = driver;
      recording::log.refuse.clear();
      eInstance_DecRef(w);
    };
    round(); /* what a first creation makes once (the display system's shared parts) */
    const int before = LivePooledBlocks();
    for (int i = 0; i < 100; i++) round();
    EXPECT_EQ(LivePooledBlocks(), before);
  }
}

/* The lists a window is in agree with its fields. */
void CheckTree(Instance * window, int depth = 0) {
  // The depth limit of 64 stops the walk if the tree has a cycle.
  ASSERT_LT(depth, 64);
  auto * w = Window::Of(window);
  int count = 0;
  Instance * previous = nullptr;
  // Each child must name this window as its parent and the previous child as its previous; the
  // walk counts the children to compare with the list's count.
  for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next, count++) {
    ASSERT_EQ(Window::Of(c)->parent, window);
    ASSERT_EQ(Window::Of(c)->previous, previous);
    previous = c;
    CheckTree(c, depth + 1);
  }
  ASSERT_EQ(count, w->children.count);
  // Each window linked as a slave here must name this window as its master.
  for (auto * link = static_cast<OldLink *>(w->slaves.first); link; link = link->next)
    ASSERT_EQ(Window::Of(static_cast<Instance *>(link->data))->master, window);
  // The cycle and order lists cannot hold more entries than there are children.
  ASSERT_LE(w->cycleList.count, w->children.count);
  ASSERT_LE(w->orderList.count, w->children.count);
}

TEST_F(WindowLifecycleTest, RandomOperationsKeepTreesConsistent) {
  /* A first window makes what lives on (the display system's shared parts, the monitors' lock). */
  Instance * first = Window::New();
  Window::Create(first);
  Window::Destroy(first, 0);
  // The baseline includes what the first window left behind.
  int before = LivePooledBlocks();
  fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
    std::vector<Instance *> held;
    for (int step = 0; step < 60; step++) {
      // Eight operations: new window (half the time under a held one), create, destroy with a code
      // 0 to 4, reparent, set or clear master, hide, show, and release.
      int op = (int)rng.Below(8);
      Instance * a = held.empty() ? nullptr : held[rng.Below(held.size())];
      Instance * b = held.empty() ? nullptr : held[rng.Below(held.size())];
      switch (op) {
      case 0: {
        Instance * w = Window::New();
        eInstance_IncRef(w);
        if (a && rng.OneIn(2)) Window::parent.Set(w, a);
        held.push_back(w);
        break;
      }
      case 1:
        if (a) Window::Create(a);
        break;
      case 2:
        if (a) Window::Destroy(a, (int64)rng.Below(5));
        break;
      case 3:
        // a and b can be the same window, or b a descendant of a, which parent.Set must ignore.
        if (a && b) Window::parent.Set(a, b);
        break;
      case 4:
        if (a) Window::master.Set(a, rng.OneIn(3) ? nullptr : b);
        break;
      case 5:
        if (a) Window::visible.Set(a, false);
        break;
      case 6:
        if (a) Window::visible.Set(a, true);
        break;
      case 7:
        if (a) {
          // The window leaves held before its reference is dropped, so later steps never pick it.
          held.erase(std::find(held.begin(), held.end(), a));
          eInstance_DecRef(a);
        }
        break;
      }
      // The whole tree under the desktop is checked after every step. A fatal assertion inside
      // CheckTree only returns from that helper, so HasFatalFailure ends the run.
      CheckTree(Desktop());
      if (::testing::Test::HasFatalFailure()) return;
    }
    /* Without confirmation: moves can leave a master below its slave, whose confirmations then
       meet the one already running and refuse. */
    for (Instance * w : held) Window::DestroyTree(w, 0);
    // References are dropped only after every held tree has been destroyed.
    for (Instance * w : held) eInstance_DecRef(w);
    CheckTree(Desktop());
    /* Windows nobody holds and never created stay under the desktop: their memory is theirs. */
    while (Instance * c = static_cast<Instance *>(Window::Of(Desktop())->children.first)) eInstance_Delete(c);
    // With all roots gone, the LFB driver holds no display system and the pooled blocks are back
    // at the baseline.
    EXPECT_EQ(zovra::gfx::DisplayDriver::displaySystem.Get(zovra::gfx::GetDisplayDriver("LFB")), nullptr);
    EXPECT_EQ(LivePooledBlocks(), before);
  });
}

}  // namespace
