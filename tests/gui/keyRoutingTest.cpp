/* Key routing: each row builds a small tree (a root "frame" with children "a", "b", "c", "a"
   active), injects key events at the frame as a driver would, and compares the handler trace
   and the last result (true = not consumed). */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/controls/popupMenu.h"
#include "gui/controls/scrollBar.h"
#include "gui/core/guiApplication.h"
#include "tests/gui/testInterface.h"
#include "tests/gui/inputFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using recording::log;

namespace {

// The instances a row works on. frame is the root and a, b and c are its children. menu, vertical
// and horizontal stay null unless the row's setup creates them, and Row releases one reference on
// each non-null one once the frame is gone.
struct Tree {
  Instance *frame, *a, *b, *c;
  Instance * menu = nullptr;                           /* a recording menu bar, when the row sets one */
  Instance *vertical = nullptr, *horizontal = nullptr; /* scroll bars, when the row sets them */
};

/* A menu bar that records its keys; the row sets its focus. */
struct RecordingMenuBar : RuntimeClass<RecordingMenuBar> {
  // The base is named as the popup menu class, which MenuBar relies on when it reaches the focus
  // field through PopupMenu::Of. KeyRoutingTest::RegisterMore registers the class before any row
  // runs.
  static constexpr ClassDeclaration declaration{"test::RecordingMenuBar", "zovra::gui::controls::PopupMenu",
                                                normalClass};
  // Replaces all six key handlers, plain and system, with the recording ones, so every key the
  // menu bar sees lands in the trace.
  static void Describe(ClassBuilder<RecordingMenuBar> & c) {
    c.Override(Window::OnKeyDown, recording::Record_OnKeyDown);
    c.Override(Window::OnKeyHit, recording::Record_OnKeyHit);
    c.Override(Window::OnKeyUp, recording::Record_OnKeyUp);
    c.Override(Window::OnSysKeyDown, recording::Record_OnSysKeyDown);
    c.Override(Window::OnSysKeyHit, recording::Record_OnSysKeyHit);
    c.Override(Window::OnSysKeyUp, recording::Record_OnSysKeyUp);
  }
};

// Creates the recording menu and takes an extra reference that Row drops after destroying the
// frame. It names the menu "menu" so its handlers show up in the trace under that name. It sets
// the menu's focus through the popup-menu view and installs the menu as the frame's menu bar.
void MenuBar(Tree & t, bool focus) {
  t.menu = RecordingMenuBar::New();
  eInstance_IncRef(t.menu);
  log.names[t.menu] = "menu";
  zovra::gui::controls::PopupMenu::Of(t.menu)->focus = focus;
  Window::Of(t.frame)->menuBar = t.menu;
}

// Creates a scroll bar, points it the requested way and installs it as the frame's sbv or sbh. It
// also stores the bar in the matching Tree field so Row can release the reference taken here. The
// range of 100 leaves the thumb room to move past 0, which the wheel and Ctrl rows check.
Instance * Bar(Tree & t, bool vertical) {
  using zovra::gui::controls::ScrollBar;
  Instance * bar = ScrollBar::New();
  eInstance_IncRef(bar);
  ScrollBar::direction.Set(bar, vertical ? zovra::gui::controls::ScrollDirection::vertical
                                         : zovra::gui::controls::ScrollDirection::horizontal);
  ScrollBar::range.Set(bar, 100);
  (vertical ? Window::Of(t.frame)->sbv : Window::Of(t.frame)->sbh) = bar;
  (vertical ? t.vertical : t.horizontal) = bar;
  return bar;
}
// The bar's scroll position; 0 until a key scrolls it.
int Thumb(Instance * bar) { return zovra::gui::controls::ScrollBar::Of(bar)->scrollPos; }

/* A keyboard move of `a` in progress, as the system menu's Move starts it. */
void KeyboardMove(Tree & t) {
  auto * app = GuiApplication::Of(guiApp);
  app->windowMoving = t.a;
  // movingLast is the pointer's starting point: the Left row expects the pointer at 49,40 and the
  // Down row at 50,41, one pixel off it. positionBefore is what the checks compare a's new
  // position with.
  app->movingLast = {50, 40};
  app->positionBefore = Window::Of(t.a)->scrolledPosition;
}

// Which handler a KeyEvent is injected through; HandlerOf maps each value to its Window handler.
enum Method { down, hit, up };

struct KeyEvent {
  Method method;
  Key key;
  // Left at 0 for keys that type no character, such as Alt or Ctrl combinations, arrows and the
  // wheel.
  unichar ch = 0;
};

// down gives OnKeyDown, hit gives OnKeyHit and every other value gives OnKeyUp.
const Window::KeyHandler & HandlerOf(Method m) {
  return m == down ? Window::OnKeyDown : m == hit ? Window::OnKeyHit : Window::OnKeyUp;
}

// The key's whole numeric value in decimal, as trace entries print it; for example,
// K(KeyCode::enter) is the "28" of the Enter rows.
std::string K(Key key) { return std::to_string(key); }

// Modifier bits or-ed with a code, so their trace numbers differ from the bare code.
constexpr Key altX = KeyModifier::alt | KeyCode::x;
constexpr Key ctrlS = KeyModifier::ctrl | KeyCode::s;
constexpr Key altSpace = KeyModifier::alt | KeyCode::space;
constexpr Key altMinus = KeyModifier::alt | KeyCode::minus;
constexpr Key shiftTab = KeyModifier::shift | KeyCode::tab;
constexpr Key altF4 = KeyModifier::alt | KeyCode::f4;

/* The trace of a plain key-down passing a, then the frame, unconsumed. */
std::vector<std::string> PassesDown(Key key) {
  // The frame's system hook always comes first, before a's three handlers and then the frame's own
  // two. The menu-bar rows splice this list in from its second entry, because their traces already
  // open with that frame entry.
  return {"frame OnSysKeyDown " + K(key), "a OnSysKeyDown " + K(key),  "a OnKeyDown " + K(key),
          "a OnKeyHit " + K(key),         "frame OnKeyDown " + K(key), "frame OnKeyHit " + K(key)};
}

// One table row. setup may be null. keys are injected in order, and trace is the expected log
// across all of them. result is the return of the last KeyMessage only, where true means not
// consumed. check, when present, inspects state afterwards.
struct KeyCase {
  const char * name;
  std::function<void(Tree &)> setup;
  std::vector<KeyEvent> keys;
  std::vector<std::string> trace;
  bool result;
  std::function<void(Tree &)> check = nullptr;
};

/* A hidden non-client button of c holding Alt+F4 for the frame, as a frame with system
   decorations keeps its close button; `isClose` names it c's close button. */
void CloseButton(Tree & t, bool isClose) {
  // The button hangs under c but has the frame as its master, is non-client and holds Alt+F4. It
  // is hidden only after Create succeeds. The two close-button rows differ only in whether c's
  // closeButton points at it, and only that one is given the key.
  Instance * button = recording::RecordingWindow::New();
  log.names[button] = "close";
  Window::parent.Set(button, t.c);
  Window::master.Set(button, t.frame);
  Window::nonClient.Set(button, true);
  Window::hotKey.Set(button, altF4);
  ASSERT_TRUE(Window::Create(button));
  Window::visible.Set(button, false);
  Window::SetState(t.c, StateFlags::nativeDecorations, true);
  if (isClose) Window::Of(t.c)->closeButton = button;
}

// Marks the window minimized; the rows using it expect routing to stop at the frame's system hook.
void Minimize(Instance * w) { Window::Of(w)->state = WindowState::minimized; }
// A fixed border is what the Alt+Space and Alt+minus rows need for the system menu to open.
void Frame(Instance * w) { Window::borderStyle.Set(w, BorderStyle::fixed); }
void HotKey(Instance * w, Key key) { Window::hotKey.Set(w, key); }

const KeyCase keyCases[] = {
    {"a key reaches the active child, then the window; OnKeyDown before OnKeyHit",
     nullptr,
     {{down, KeyCode::a, 'a'}},
     PassesDown(KeyCode::a),
     true},
    {"a hook answering false hides the key and reports it not consumed",
     [](Tree &) { log.consume = {"frame OnSysKeyDown"}; },
     {{down, KeyCode::a, 'a'}},
     {"frame OnSysKeyDown " + K(KeyCode::a)},
     true},
    {"a child consuming OnKeyDown ends the course before OnKeyHit",
     [](Tree &) { log.consume = {"a OnKeyDown"}; },
     {{down, KeyCode::a, 'a'}},
     {"frame OnSysKeyDown " + K(KeyCode::a), "a OnSysKeyDown " + K(KeyCode::a), "a OnKeyDown " + K(KeyCode::a)},
     false},
    {"a minimized window returns keys before children, hot keys and handlers",
     [](Tree & t) {
       // b's hot key on a would otherwise claim the key. A trace that ends at the frame's hook
       // shows that the minimized check comes before hot keys.
       Minimize(t.frame);
       HotKey(t.b, KeyCode::a);
     },
     {{down, KeyCode::a, 'a'}},
     {"frame OnSysKeyDown " + K(KeyCode::a)},
     true},
    {"Alt+Space on a fixed border opens the system menu",
     [](Tree & t) { Frame(t.frame); },
     {{down, altSpace}},
     {"frame OnSysKeyDown " + K(altSpace)},
     false},
    {"Alt+Space without a fixed border goes on", nullptr, {{down, altSpace}}, PassesDown(altSpace), true},
    {"Alt+minus on a minimized fixed window opens the system menu",
     [](Tree & t) {
       Frame(t.frame);
       Minimize(t.frame);
     },
     {{down, altMinus}},
     {"frame OnSysKeyDown " + K(altMinus)},
     false},
    {"Alt+Space on a minimized fixed window opens the system menu",
     [](Tree & t) {
       Frame(t.frame);
       Minimize(t.frame);
     },
     {{down, altSpace}},
     {"frame OnSysKeyDown " + K(altSpace)},
     false},
    {"Ctrl keys go to the active client after the active child",
     [](Tree & t) {
       // c needs both the isActiveClient flag and to be the frame's activeClient. The trace then
       // shows c handling the key after a and before the frame.
       Window::SetFlag(t.c, WindowBits::isActiveClient, true);
       Window::Of(t.frame)->activeClient = t.c;
     },
     {{down, ctrlS}},
     {"frame OnSysKeyDown " + K(ctrlS), "a OnSysKeyDown " + K(ctrlS), "a OnKeyDown " + K(ctrlS),
      "a OnKeyHit " + K(ctrlS), "c OnSysKeyDown " + K(ctrlS), "c OnKeyDown " + K(ctrlS), "c OnKeyHit " + K(ctrlS),
      "frame OnKeyDown " + K(ctrlS), "frame OnKeyHit " + K(ctrlS)},
     true},
    {"Alt keys go to the active client after the active child",
     [](Tree & t) {
       Window::SetFlag(t.c, WindowBits::isActiveClient, true);
       Window::Of(t.frame)->activeClient = t.c;
     },
     {{down, altX}},
     {"frame OnSysKeyDown " + K(altX), "a OnSysKeyDown " + K(altX), "a OnKeyDown " + K(altX),
      "a OnKeyHit " + K(altX), "c OnSysKeyDown " + K(altX), "c OnKeyDown " + K(altX), "c OnKeyHit " + K(altX),
      "frame OnKeyDown " + K(altX), "frame OnKeyHit " + K(altX)},
     true},
    {"plain keys and Ctrl+arrows do not reach the active client",
     [](Tree & t) {
       Window::SetFlag(t.c, WindowBits::isActiveClient, true);
       Window::Of(t.frame)->activeClient = t.c;
     },
     {{down, KeyCode::s, 's'}, {down, KeyModifier::ctrl | KeyCode::up}},
     [] {
       // Two events, so the expected trace is the two single-key traces one after the other.
       auto trace = PassesDown(KeyCode::s);
       auto more = PassesDown(KeyModifier::ctrl | KeyCode::up);
       trace.insert(trace.end(), more.begin(), more.end());
       return trace;
     }(),
     true},
    {"Enter gives the default control defaultKey; its key-up brings the saved child back",
     [](Tree & t) { Window::Of(t.frame)->defaultControl = t.b; },
     {{down, KeyCode::enter, 13}, {up, KeyCode::enter, 13}},
     {"frame OnSysKeyDown 28", "a OnSysKeyDown 28", "a OnKeyDown 28", "a OnKeyHit 28", "a OnDeactivate", "b OnActivate",
      "b OnSysKeyDown 262", "b OnKeyDown 262", "b OnKeyHit 262", "frame OnSysKeyUp 28", "b OnSysKeyUp 28",
      "b OnKeyUp 28", "b OnSysKeyUp 28", "b OnKeyUp 28", "b OnDeactivate", "a OnActivate"},
     false,
     [](Tree & t) {
       // After the Enter key-up, a must be active again and the saved child slot empty, so a
       // second default-key round starts clean.
       EXPECT_EQ(Window::Of(t.frame)->activeChild, t.a);
       EXPECT_EQ(Window::Of(t.frame)->savedActiveChild, nullptr);
     }},
    {"Tab cycles a tabCycle window's children towards the later ones",
     [](Tree & t) { Window::SetFlag(t.frame, WindowBits::tabCycle, true); },
     {{down, KeyCode::tab}},
     {"frame OnSysKeyDown 15", "a OnSysKeyDown 15", "a OnKeyDown 15", "a OnKeyHit 15", "a OnDeactivate",
      "b OnActivate"},
     false,
     [](Tree & t) { EXPECT_EQ(Window::Of(t.frame)->activeChild, t.b); }},
    {"Shift+Tab cycles the other way round, wrapping",
     [](Tree & t) { Window::SetFlag(t.frame, WindowBits::tabCycle, true); },
     {{down, shiftTab}},
     {"frame OnSysKeyDown " + K(shiftTab), "a OnSysKeyDown " + K(shiftTab), "a OnKeyDown " + K(shiftTab),
      "a OnKeyHit " + K(shiftTab), "a OnDeactivate", "c OnActivate"},
     false,
     [](Tree & t) { EXPECT_EQ(Window::Of(t.frame)->activeChild, t.c); }},
    {"Tab on a window that is not tabCycle goes to its handler",
     nullptr,
     {{down, KeyCode::tab}},
     PassesDown(KeyCode::tab),
     true},
    {"F6 in a tabCycle window is returned at once, unseen by its handler",
     [](Tree & t) { Window::SetFlag(t.frame, WindowBits::tabCycle, true); },
     {{down, KeyCode::f6}},
     {"frame OnSysKeyDown 64", "a OnSysKeyDown 64", "a OnKeyDown 64", "a OnKeyHit 64"},
     true},
    {"a hot key activates its window on key-down, which gets hotKey, and is consumed",
     [](Tree & t) { HotKey(t.b, altX); },
     {{down, altX}},
     {"frame OnSysKeyDown " + K(altX), "a OnSysKeyDown " + K(altX), "a OnKeyDown " + K(altX), "a OnKeyHit " + K(altX),
      "a OnDeactivate", "b OnActivate", "b OnSysKeyDown 261", "b OnKeyDown 261", "b OnKeyHit 261"},
     false,
     [](Tree & t) { EXPECT_EQ(Window::Of(t.frame)->activeChild, t.b); }},
    {"a hot key consumed by its window gives the focus back to the previous child",
     [](Tree & t) {
       HotKey(t.b, altX);
       // b consumes the hot key it received. The trace then shows b deactivated and a activated
       // again.
       log.consume = {"b OnKeyDown"};
     },
     {{down, altX}},
     {"frame OnSysKeyDown " + K(altX), "a OnSysKeyDown " + K(altX), "a OnKeyDown " + K(altX), "a OnKeyHit " + K(altX),
      "a OnDeactivate", "b OnActivate", "b OnSysKeyDown 261", "b OnKeyDown 261", "b OnDeactivate", "a OnActivate"},
     false,
     [](Tree & t) { EXPECT_EQ(Window::Of(t.frame)->activeChild, t.a); }},
    {"hot keys match exactly on key-down",
     [](Tree & t) { HotKey(t.b, altX); },
     {{down, KeyModifier::ctrl | KeyCode::x}},
     PassesDown(KeyModifier::ctrl | KeyCode::x),
     true},
    {"hot keys match by code on key-up, without activating",
     [](Tree & t) { HotKey(t.b, altX); },
     {{up, KeyCode::x}},
     {"frame OnSysKeyUp 45", "a OnSysKeyUp 45", "a OnKeyUp 45", "b OnSysKeyUp 261", "b OnKeyUp 261",
      "frame OnKeyUp 45"},
     true,
     [](Tree & t) { EXPECT_EQ(Window::Of(t.frame)->activeChild, t.a); }},
    {"a native frame's hidden close button keeps its hot key, without being activated",
     [](Tree & t) { CloseButton(t, true); },
     {{down, altF4}},
     {"frame OnSysKeyDown " + K(altF4), "a OnSysKeyDown " + K(altF4), "a OnKeyDown " + K(altF4),
      "a OnKeyHit " + K(altF4), "close OnSysKeyDown 261", "close OnKeyDown 261", "close OnKeyHit 261"},
     false,
     [](Tree & t) { EXPECT_EQ(Window::Of(t.frame)->activeChild, t.a); }},
    {"any other hidden window's hot key is skipped",
     [](Tree & t) { CloseButton(t, false); },
     {{down, altF4}},
     PassesDown(altF4),
     true},
    {"a disabled window's hot key is skipped",
     [](Tree & t) {
       HotKey(t.b, altX);
       // b keeps the matching hot key, so only the disabled flag can explain the plain route.
       Window::disabled.Set(t.b, true);
     },
     {{down, altX}},
     PassesDown(altX),
     true},

    {"a menu bar without the focus hears key 0 first and every unconsumed key last",
     [](Tree & t) { MenuBar(t, false); },
     {{down, KeyCode::a, 'a'}},
     [] {
       // The menu bar first hears key 0, then the key takes the plain route without its
       // already-listed first entry, and finally the unconsumed key reaches the menu.
       std::vector<std::string> trace{"frame OnSysKeyDown 30", "menu OnSysKeyDown 0", "menu OnKeyDown 0",
                                      "menu OnKeyHit 0"};
       auto passes = PassesDown(KeyCode::a);
       trace.insert(trace.end(), passes.begin() + 1, passes.end());
       trace.insert(trace.end(), {"menu OnSysKeyDown 30", "menu OnKeyDown 30", "menu OnKeyHit 30"});
       return trace;
     }(),
     true},
    {"a menu bar with the focus consumes characters",
     [](Tree & t) { MenuBar(t, true); },
     {{down, KeyCode::a, 'a'}},
     {"frame OnSysKeyDown 30", "menu OnSysKeyDown 0", "menu OnKeyDown 0", "menu OnKeyHit 0", "menu OnSysKeyDown 30",
      "menu OnKeyDown 30", "menu OnKeyHit 30"},
     false},
    {"a menu bar with the focus consumes arrows and Escape",
     [](Tree & t) { MenuBar(t, true); },
     {{down, KeyCode::down}, {down, KeyCode::escape}},
     {"frame OnSysKeyDown 108", "menu OnSysKeyDown 0", "menu OnKeyDown 0", "menu OnKeyHit 0", "menu OnSysKeyDown 108",
      "menu OnKeyDown 108", "menu OnKeyHit 108", "frame OnSysKeyDown 1", "menu OnSysKeyDown 0", "menu OnKeyDown 0",
      "menu OnKeyHit 0", "menu OnSysKeyDown 1", "menu OnKeyDown 1", "menu OnKeyHit 1"},
     false},
    {"a menu bar with the focus lets Ctrl keys pass after an Escape hit",
     [](Tree & t) { MenuBar(t, true); },
     {{down, ctrlS}},
     [] {
       // The menu's OnKeyHit 1 is an Escape hit (code 1) sent to it before Ctrl+S takes the plain
       // route and reaches the menu again last.
       std::vector<std::string> trace{"frame OnSysKeyDown " + K(ctrlS), "menu OnSysKeyDown 0", "menu OnKeyDown 0",
                                      "menu OnKeyHit 0", "menu OnKeyHit 1"};
       auto passes = PassesDown(ctrlS);
       trace.insert(trace.end(), passes.begin() + 1, passes.end());
       trace.insert(trace.end(),
                    {"menu OnSysKeyDown " + K(ctrlS), "menu OnKeyDown " + K(ctrlS), "menu OnKeyHit " + K(ctrlS)});
       return trace;
     }(),
     true},
    {"the wheel scrolls the vertical bar",
     [](Tree & t) { Bar(t, true); },
     {{down, KeyCode::wheelDown}},
     PassesDown(KeyCode::wheelDown),
     false,
     [](Tree & t) { EXPECT_GT(Thumb(t.vertical), 0); }},
    {"the wheel without a vertical bar is not consumed",
     nullptr,
     {{down, KeyCode::wheelDown}},
     PassesDown(KeyCode::wheelDown),
     true},
    {"Ctrl+down scrolls the vertical bar, Ctrl+pageDown the horizontal one",
     [](Tree & t) {
       // Both bars exist, so each key must pick the right one. The check proves that both thumbs
       // moved.
       Bar(t, true);
       Bar(t, false);
     },
     {{down, KeyModifier::ctrl | KeyCode::down}, {down, KeyModifier::ctrl | KeyCode::pageDown}},
     [] {
       // One plain trace per key, concatenated in event order.
       auto trace = PassesDown(KeyModifier::ctrl | KeyCode::down);
       auto more = PassesDown(KeyModifier::ctrl | KeyCode::pageDown);
       trace.insert(trace.end(), more.begin(), more.end());
       return trace;
     }(),
     false,
     [](Tree & t) {
       EXPECT_GT(Thumb(t.vertical), 0);
       EXPECT_GT(Thumb(t.horizontal), 0);
     }},
    /* The window follows the pointer, which so stays where it was over the window. */
    {"Left moves the window being moved from the keyboard by 1 pixel, the pointer following",
     KeyboardMove,
     {{down, KeyCode::left}},
     {"frame OnSysKeyDown 105", "a OnSysKeyDown 105", "a OnMouseOver 40,30"},
     false,
     [](Tree & t) {
       // From movingLast 50,40, Left puts the pointer at 49,40 and moves a by the same -1 in x,
       // with y unchanged.
       EXPECT_EQ(zovra::gui::testing::TestDriver().pointerX, 49);
       EXPECT_EQ(zovra::gui::testing::TestDriver().pointerY, 40);
       EXPECT_EQ(Window::Of(t.a)->scrolledPosition.x, GuiApplication::Of(guiApp)->positionBefore.x - 1);
       EXPECT_EQ(Window::Of(t.a)->scrolledPosition.y, GuiApplication::Of(guiApp)->positionBefore.y);
     }},
    {"Down moves it down by 1 pixel",
     KeyboardMove,
     {{down, KeyCode::down}},
     {"frame OnSysKeyDown 108", "a OnSysKeyDown 108", "a OnMouseOver 40,30"},
     false,
     [](Tree & t) {
       // Down adds 1 to y, giving 50,41, and moves a one pixel down with x unchanged.
       EXPECT_EQ(zovra::gui::testing::TestDriver().pointerX, 50);
       EXPECT_EQ(zovra::gui::testing::TestDriver().pointerY, 41);
       EXPECT_EQ(Window::Of(t.a)->scrolledPosition.x, GuiApplication::Of(guiApp)->positionBefore.x);
       EXPECT_EQ(Window::Of(t.a)->scrolledPosition.y, GuiApplication::Of(guiApp)->positionBefore.y + 1);
     }},
    {"Enter ends a keyboard move",
     KeyboardMove,
     {{down, KeyCode::enter, 13}},
     {"frame OnSysKeyDown 28"},
     false,
     [](Tree &) { EXPECT_EQ(GuiApplication::Of(guiApp)->windowMoving, nullptr); }},
    {"Escape ends a keyboard move at the window it reaches first; Enter then passes",
     KeyboardMove,
     {{down, KeyCode::escape}, {down, KeyCode::enter}},
     {"frame OnSysKeyDown 1", "frame OnSysKeyDown 28", "a OnSysKeyDown 28", "a OnKeyDown 28", "a OnKeyHit 28",
      "frame OnKeyDown 28", "frame OnKeyHit 28"},
     true,
     [](Tree &) { EXPECT_EQ(GuiApplication::Of(guiApp)->windowMoving, nullptr); }},
};

// The int parameter indexes keyCases. RegisterMore adds the recording menu class that MenuBar
// creates.
class KeyRoutingTest : public InputFixture, public ::testing::WithParamInterface<int> {
 protected:
  void RegisterMore() override { ASSERT_NE(RegisterRuntimeClass<RecordingMenuBar>(app), nullptr); }
};

// Each row gets a fresh frame at 10,10 of 300 by 200, with children at x 0, 100 and 200.
TEST_P(KeyRoutingTest, Row) {
  const KeyCase & row = keyCases[GetParam()];
  SCOPED_TRACE(row.name);
  Tree t;
  t.frame = Make("frame", nullptr, 10, 10, 300, 200);
  t.a = Make("a", t.frame, 0, 0);
  t.b = Make("b", t.frame, 100, 0);
  t.c = Make("c", t.frame, 200, 0);
  ASSERT_TRUE(Window::Create(t.frame));
  // Makes a the active child, which the assert then confirms; every row's trace assumes a starts
  // active.
  ChangeActivation(t.a, true, true, false, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(t.frame)->activeChild, t.a);
  if (row.setup) row.setup(t);
  // Cleared after setup, so the events that creation, activation and setup produce stay out of the
  // compared trace.
  log.events.clear();
  bool result = true;
  // result is overwritten by each event, so only the last event's answer is compared.
  for (const KeyEvent & e : row.keys) result = Window::KeyMessage(t.frame, HandlerOf(e.method), e.key, e.ch);
  EXPECT_EQ(log.events, row.trace);
  EXPECT_EQ(result, row.result);
  if (row.check) row.check(t);
  // windowMoving belongs to the application and outlives the row, so a keyboard-move row would
  // otherwise leak into the next one.
  GuiApplication::Of(guiApp)->windowMoving = nullptr;
  // The frame stops pointing at the menu and bars before it is destroyed. The references MenuBar
  // and Bar took are released only after that.
  Window::Of(t.frame)->menuBar = Window::Of(t.frame)->sbv = Window::Of(t.frame)->sbh = nullptr;
  Window::Destroy(t.frame, 0);
  for (Instance * held : {t.menu, t.vertical, t.horizontal})
    if (held) eInstance_DecRef(held);
}

// One instance per table row, 0 up to the row count.
INSTANTIATE_TEST_SUITE_P(Keys, KeyRoutingTest, ::testing::Range(0, (int)std::size(keyCases)));

}  // namespace

namespace {

/* An interim window (an open pop-up) hands the keys nobody consumed to its master's root. */
TEST_F(KeyRoutingTest, AnInterimWindowsUnconsumedKeyGoesToItsMastersRoot) {
  // Same frame and active child as the table rows, plus a separate root popup made interim with a
  // as its master.
  Instance * frame = Make("frame", nullptr, 10, 10, 300, 200);
  Instance * a = Make("a", frame, 0, 0);
  ASSERT_TRUE(Window::Create(frame));
  ChangeActivation(a, true, true, false, true, nullptr, nullptr);
  Instance * popup = Make("popup", nullptr, 50, 50, 80, 60);
  Window::interim.Set(popup, true);
  Window::master.Set(popup, a);
  ASSERT_TRUE(Window::Create(popup));
  log.events.clear();
  // No handler consumes the key. After the popup's three handlers it runs the frame's whole plain
  // route, so true comes back.
  EXPECT_TRUE(Window::KeyMessage(popup, Window::OnKeyDown, KeyCode::a, 'a'));
  std::vector<std::string> expected{"popup OnSysKeyDown 30", "popup OnKeyDown 30", "popup OnKeyHit 30"};
  auto passes = PassesDown(KeyCode::a);
  expected.insert(expected.end(), passes.begin(), passes.end());
  EXPECT_EQ(log.events, expected);
  log.events.clear();
  // Once the popup's OnKeyDown consumes the key, nothing reaches the frame and the call returns
  // false.
  log.consume = {"popup OnKeyDown"};
  EXPECT_FALSE(Window::KeyMessage(popup, Window::OnKeyDown, KeyCode::a, 'a'));
  EXPECT_EQ(log.events, (std::vector<std::string>{"popup OnSysKeyDown 30", "popup OnKeyDown 30"}));
  Window::Destroy(popup, 0);
  Window::Destroy(frame, 0);
}

}  // namespace
