/* The button's behaviour on live windows: presses by the mouse and keys through its states and
   notifications (each answering false at its step), toggles, stayDown, stayUp, cancelled presses,
   radio groups, arrows through a row of flat radio buttons, kinds, colour following and sizes.
   Also its registered record, notifications and properties. */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/core/keyCodes.h"
#include "tests/gui/inputFixture.h"
#include "tests/gui/testDisplay.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using zovra::gfx::BitmapResource;

namespace {

using P = ButtonPress;

/* What the buttons tell their master, "name Notice x,y", and the notices answered false. */
struct Notices {
  // One line per notice, "name Notice x,y"; Log() joins them.
  std::vector<std::string> log;
  // Notice names whose handler answers false.
  std::set<std::string> refuse; /* "Pushed", "Clicked", ... */
  // Name shown in the log for each button. operator[] gives an unknown button an empty name.
  std::map<Instance *, std::string> names;
  // Appends, for example, "b Pushed 5,5" for names[b] = "b", what = "Pushed", at = "5,5". Returns
  // false only when `what` is in `refuse`.
  bool Note(Instance * button, const char * what, const std::string & at = "") {
    log.push_back(names[button] + " " + what + (at.empty() ? "" : " " + at));
    return !refuse.count(what);
  }
} notices;

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
// Each handler logs its notice and hands back Note's answer; MouseOver and MouseLeave carry no
// point.
bool Clicked(Instance *, Instance * b, int x, int y, uint32) { return notices.Note(b, "Clicked", At(x, y)); }
bool DoubleClick(Instance *, Instance * b, int x, int y, uint32) { return notices.Note(b, "DoubleClick", At(x, y)); }
bool Pushed(Instance *, Instance * b, int x, int y, uint32) { return notices.Note(b, "Pushed", At(x, y)); }
bool Released(Instance *, Instance * b, int x, int y, uint32) { return notices.Note(b, "Released", At(x, y)); }
bool MouseMove(Instance *, Instance * b, int x, int y, uint32) { return notices.Note(b, "MouseMove", At(x, y)); }
bool MouseOver(Instance *, Instance * b, int, int, uint32) { return notices.Note(b, "MouseOver"); }
bool MouseLeave(Instance *, Instance * b, uint32) { return notices.Note(b, "MouseLeave"); }

// Hooks all seven notifications, so every one the button sends reaches the log.
void Wire(Instance * button) {
  Button::NotifyClicked.SetOn(button, &Clicked);
  Button::NotifyDoubleClick.SetOn(button, &DoubleClick);
  Button::NotifyPushed.SetOn(button, &Pushed);
  Button::NotifyReleased.SetOn(button, &Released);
  Button::NotifyMouseMove.SetOn(button, &MouseMove);
  Button::NotifyMouseOver.SetOn(button, &MouseOver);
  Button::NotifyMouseLeave.SetOn(button, &MouseLeave);
}

/* A class derived from Button, and one that is not related to it but is a button too. */
struct DerivedButton : RuntimeClass<DerivedButton> {
  // Names Button as its base by full name, so registration derives it from Button.
  static constexpr ClassDeclaration declaration{"buttonTest::DerivedButton", "zovra::gui::controls::Button",
                                                normalClass, publicAccess};
  // Empty data and an empty Describe: it differs from Button only in its class, which is what the
  // radio-group test needs.
  struct Data {};
  static void Describe(ClassBuilder<DerivedButton> &) {}
};

class ButtonTest : public InputFixture {
 protected:
  // The derived class must be registered for MakeButton to instantiate it.
  void RegisterMore() override { ASSERT_NE(RegisterRuntimeClass<DerivedButton>(app), nullptr); }
  void SetUp() override {
    InputFixture::SetUp();
    // `notices` is global, so it is reset before and after each test to keep logs, refusals and
    // names from carrying over.
    notices = {};
    // A 400x300 root at 10,10; it is created before any button so buttons can be created under it
    // at once.
    root = Make("root", nullptr, 10, 10, 400, 300);
    Window::tabCycle.Set(root, true);
    eInstance_IncRef(root);
    ASSERT_TRUE(Window::Create(root));
  }
  void TearDown() override {
    // Releases the buttons in reverse order of making.
    for (auto it = held.rbegin(); it != held.rend(); ++it) eInstance_DecRef(*it);
    // Some tests may leave the root already destroyed; it is destroyed only if it is not.
    if (!Window::State(root, StateFlags::destroyed)) Window::Destroy(root, 0);
    eInstance_DecRef(root);
    notices = {};
    InputFixture::TearDown();
  }
  /* A created button of `cls` under `parent` (the root when null), its master the root, wired. */
  Instance * MakeButton(const char * name, int x = 10, int y = 10, int w = 80, int h = 24, Class * cls = nullptr,
                        Instance * parent = nullptr, bool create = true) {
    // Defaults to Button's class when `cls` is null; the reference taken here is dropped in
    // TearDown through `held`.
    Instance * button = eInstance_New(cls ? cls : Button::_class);
    eInstance_IncRef(button);
    held.push_back(button);
    notices.names[button] = name;
    Window::parent.Set(button, parent ? parent : root);
    Window::master.Set(button, root);
    Window::position.Set(button, {x, y});
    Window::size.Set(button, {w, h});
    Wire(button);
    // With `create` false the caller can set kind switches, a caption or a parent display before
    // creation.
    if (create) {
      EXPECT_TRUE(Window::Create(button));
    }
    return button;
  }
  // Joins the log lines with "; "; an empty log gives "".
  std::string Log() {
    std::string all;
    for (const std::string & line : notices.log) all += (all.empty() ? "" : "; ") + line;
    return all;
  }
  Instance * root = nullptr;
  std::vector<Instance *> held;
};

/* Steps on one button: "down x,y", "up x,y", "over", "leave", "move", "side move", "double",
   "lost" (its capture lost), "off" (deactivated). */
void Step(Instance * b, const std::string & step) {
  // x and y stay 0 if no point follows the step word.
  int x = 0, y = 0;
  // Parses the "x,y" after the step word: "down " is 5 characters and "up " is 3, so "down 5,5"
  // gives 5,5.
  auto point = [&](size_t from) { sscanf(step.c_str() + from, "%d,%d", &x, &y); };
  // rfind at position 0 is a prefix test, so "down" and "up" steps carry points.
  if (step.rfind("down", 0) == 0) {
    point(5);
    Window::OnLeftButtonDown(b, x, y, 0);
  } else if (step.rfind("up", 0) == 0) {
    point(3);
    Window::OnLeftButtonUp(b, x, y, 0);
  } else if (step == "over") {
    // Fixed points 5,5, 6,7 and 3,4 are the ones the expected logs show.
    Window::OnMouseOver(b, 5, 5, 0);
  } else if (step == "leave") {
    Window::OnMouseLeave(b, 0);
  } else if (step == "move") {
    Window::OnMouseMove(b, 6, 7, 0);
  } else if (step == "side move") {
    // Same move as "move" but flagged as a side effect; the cases expect no MouseMove notice from
    // it.
    Window::OnMouseMove(b, 6, 7, ModifierFlag::isSideEffect);
  } else if (step == "double") {
    Window::OnLeftDoubleClick(b, 3, 4, 0);
  } else if (step == "lost") { /* as the window core takes it away */
    // Releases the capture before the lost notice.
    Window::ReleaseCapture(b);
    Window::OnMouseCaptureLost(b);
  } else if (step == "off") {
    // Deactivates the button.
    Window::OnActivate(b, false, nullptr, nullptr, true);
  } else {
    // Any other text fails the test, so a misspelt step cannot pass silently.
    ADD_FAILURE() << "unknown step " << step;
  }
}

// Which single switch a case turns on before its steps.
enum Kind { plain, toggleKind, stayDownKind, stayUpKind, checkBoxKind, radioKind };

TEST_F(ButtonTest, MousePressesThroughStatesAndNotices) {
  // For each case: the refused notices, the steps, the expected log, and the state, pressed flag
  // and checked value left afterwards.
  struct Case {
    const char * what;
    Kind kind;
    std::set<std::string> refuse;
    std::vector<std::string> steps;
    std::string log;
    ButtonState state;
    bool pressed, checked;
  } cases[] = {
      {"click inside",
       plain,
       {},
       {"over", "down 5,5", "up 6,6"},
       "b MouseOver; b Pushed 5,5; b Released 6,6; b Clicked 6,6",
       ButtonState::over,
       false,
       false},
      {"click without hover ends up",
       plain,
       {},
       {"down 5,5", "up 6,6"},
       "b Pushed 5,5; b Released 6,6; b Clicked 6,6",
       ButtonState::up,
       false,
       false},
      {"press outside is nothing", plain, {}, {"down 80,5", "up 6,6"}, "b Released 6,6", ButtonState::up, false, false},
      {"dragged off and released outside: no click",
       plain,
       {},
       {"over", "down 5,5", "leave", "up 500,5"},
       "b MouseOver; b Pushed 5,5; b MouseLeave; b Released 500,5",
       ButtonState::up,
       false,
       false},
      {"leaving a pressed button shows it up",
       plain,
       {},
       {"down 5,5", "leave"},
       "b Pushed 5,5; b MouseLeave",
       ButtonState::up,
       true,
       false},
      {"coming back shows it down",
       plain,
       {},
       {"down 5,5", "leave", "over"},
       "b Pushed 5,5; b MouseLeave; b MouseOver",
       ButtonState::down,
       true,
       false},
      {"stayDown stays down off the button",
       stayDownKind,
       {},
       {"down 5,5", "leave"},
       "b Pushed 5,5; b MouseLeave",
       ButtonState::down,
       true,
       false},
      {"stayUp is never drawn down",
       stayUpKind,
       {},
       {"over", "down 5,5"},
       "b MouseOver; b Pushed 5,5",
       ButtonState::over,
       true,
       false},
      {"Pushed false: no press",
       plain,
       {"Pushed"},
       {"down 5,5", "up 5,5"},
       "b Pushed 5,5; b Released 5,5",
       ButtonState::up,
       false,
       false},
      {"Released false: no click",
       plain,
       {"Released"},
       {"down 5,5", "up 5,5"},
       "b Pushed 5,5; b Released 5,5",
       ButtonState::up,
       false,
       false},
      {"toggle clicks on the press, nothing on release",
       toggleKind,
       {},
       {"down 5,5", "up 5,5"},
       "b Pushed 5,5; b Clicked 5,5",
       ButtonState::down,
       false,
       true},
      {"toggle pressed twice is up",
       toggleKind,
       {},
       {"down 5,5", "up 5,5", "down 5,5"},
       "b Pushed 5,5; b Clicked 5,5; b Pushed 5,5; b Clicked 5,5",
       ButtonState::up,
       false,
       false},
      {"toggle with Pushed false: no click",
       toggleKind,
       {"Pushed"},
       {"down 5,5"},
       "b Pushed 5,5",
       ButtonState::down,
       false,
       true},
      {"toggle keeps down when left",
       toggleKind,
       {},
       {"down 5,5", "leave"},
       "b Pushed 5,5; b Clicked 5,5; b MouseLeave",
       ButtonState::down,
       false,
       true},
      {"toggle over goes up when left",
       toggleKind,
       {},
       {"over", "leave"},
       "b MouseOver; b MouseLeave",
       ButtonState::up,
       false,
       false},
      {"check box checks on release inside",
       checkBoxKind,
       {},
       {"down 5,5", "up 5,5"},
       "b Pushed 5,5; b Released 5,5; b Clicked 5,5",
       ButtonState::up,
       false,
       true},
      {"check box unchecks on a second click",
       checkBoxKind,
       {},
       {"down 5,5", "up 5,5", "down 5,5", "up 5,5"},
       "b Pushed 5,5; b Released 5,5; b Clicked 5,5; b Pushed 5,5; b Released 5,5; b Clicked 5,5",
       ButtonState::up,
       false,
       false},
      {"check box released outside stays unchecked",
       checkBoxKind,
       {},
       {"down 5,5", "up 500,5"},
       "b Pushed 5,5; b Released 500,5",
       ButtonState::up,
       false,
       false},
      {"radio checks, Released false still checks but no click",
       radioKind,
       {"Released"},
       {"down 5,5", "up 5,5"},
       "b Pushed 5,5; b Released 5,5",
       ButtonState::up,
       false,
       true},
      {"lost capture ends the press, no click follows",
       plain,
       {},
       {"down 5,5", "lost", "up 5,5"},
       "b Pushed 5,5; b Released 5,5",
       ButtonState::up,
       false,
       false},
      {"deactivation ends the press with a release at 0,0",
       plain,
       {},
       {"down 5,5", "off", "up 5,5"},
       "b Pushed 5,5; b Released 0,0; b Released 5,5",
       ButtonState::up,
       false,
       false},
      {"deactivation with Released false keeps the press",
       plain,
       {"Released"},
       {"down 5,5", "off"},
       "b Pushed 5,5; b Released 0,0",
       ButtonState::down,
       true,
       false},
      {"MouseOver false: state taken, not drawn",
       plain,
       {"MouseOver"},
       {"over"},
       "b MouseOver",
       ButtonState::over,
       false,
       false},
      {"moves reach the master, side-effect moves do not",
       plain,
       {},
       {"move", "side move"},
       "b MouseMove 6,7",
       ButtonState::up,
       false,
       false},
      {"double click", plain, {}, {"double"}, "b DoubleClick 3,4", ButtonState::up, false, false},
  };
  // Each case runs on a fresh button, so no state carries from one case to the next.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * b = MakeButton("b");
    if (c.kind == toggleKind) Button::toggle.Set(b, true);
    if (c.kind == stayDownKind) Button::stayDown.Set(b, true);
    if (c.kind == stayUpKind) Button::stayUp.Set(b, true);
    if (c.kind == checkBoxKind) Button::isCheckbox.Set(b, true);
    if (c.kind == radioKind) Button::isRadio.Set(b, true);
    // At 80x24, "down 80,5" lies one pixel past the right edge (x 0 to 79), which is why that
    // press is nothing.
    Window::size.Set(b, {80, 24});
    // Cleared after the switches are set, so only the steps' notices are compared.
    notices.log.clear();
    notices.refuse = c.refuse;
    for (const std::string & step : c.steps) Step(b, step);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(Button::Of(b)->state, c.state);
    EXPECT_EQ(Button::Press(b, P::pressed), c.pressed);
    EXPECT_EQ(Button::checked.Get(b), c.checked);
    // A button that is not pressed must also not keep the capture.
    if (!c.pressed) {
      EXPECT_FALSE(Button::Press(b, P::captured));
      EXPECT_NE(Gui()->windowCaptured, b);
    }
    // Releases any capture still held and destroys the button so the next case starts clean;
    // `held` keeps its reference until TearDown.
    Window::ReleaseCapture(b);
    Window::DestroyTree(b, 0);
  }
}

// Every key sequence must end with neither the pressed nor the key-pressed flag left on.
TEST_F(ButtonTest, KeysPressAndRelease) {
  struct Case {
    const char * what;
    // Each key goes to the handler the pointer names.
    std::vector<std::pair<const Window::KeyHandler *, Key>> keys;
    bool keyRepeat;
    std::string log;
  } cases[] = {
      {"space",
       {{&Window::OnKeyDown, KeyCode::space}, {&Window::OnKeyUp, KeyCode::space}},
       false,
       "b Pushed 0,0; b Released 0,0; b Clicked 0,0"},
      {"escape during space: released at 0,0, no click",
       {{&Window::OnKeyDown, KeyCode::space},
        {&Window::OnKeyDown, KeyCode::escape},
        {&Window::OnKeyUp, KeyCode::space}},
       false,
       "b Pushed 0,0; b Released 0,0"},
      {"shift+space held: the release waits for enter",
       {{&Window::OnKeyDown, MakeKey(KeyCode::space, ModifierFlag::shift)},
        {&Window::OnKeyUp, MakeKey(KeyCode::space, ModifierFlag::shift)},
        {&Window::OnKeyUp, KeyCode::enter}},
       false,
       "b Pushed 0,0; b Released 0,0; b Clicked 0,0"},
      {"alt+space does nothing",
       {{&Window::OnKeyDown, MakeKey(KeyCode::space, ModifierFlag::alt)}, {&Window::OnKeyUp, KeyCode::space}},
       false,
       ""},
      {"hot key presses on down, clicks on up",
       {{&Window::OnKeyDown, KeyCode::hotKey}, {&Window::OnKeyUp, KeyCode::hotKey}},
       false,
       "b Pushed 0,0; b Released 0,0; b Clicked 0,0"},
      {"key repeat: one click per hit",
       {{&Window::OnKeyDown, KeyCode::hotKey},
        {&Window::OnKeyHit, KeyCode::hotKey},
        {&Window::OnKeyHit, KeyCode::hotKey},
        {&Window::OnKeyUp, KeyCode::hotKey}},
       true,
       "b Pushed 0,0; b Released 0,0; b Clicked 0,0; b Pushed 0,0; b Released 0,0; b Clicked 0,0"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * b = MakeButton("b");
    Button::keyRepeat.Set(b, c.keyRepeat);
    notices.log.clear();
    // Calls through the handler pointer with no modifier flags beyond those in the key.
    for (auto [method, key] : c.keys) (*method)(b, key, 0);
    EXPECT_EQ(Log(), c.log);
    EXPECT_FALSE(Button::Press(b, P::pressed));
    EXPECT_FALSE(Button::Press(b, P::keyPressed));
    Window::DestroyTree(b, 0);
  }
}

/* Checking one radio button unchecks its radio siblings of its class or a derived one only. */
TEST_F(ButtonTest, RadioGroupsAreSiblingsOfTheSameClass) {
  Instance * radios[3];
  for (int i = 0; i < 3; i++) {
    radios[i] = MakeButton("r", 10, 10 + 30 * i);
    Button::isRadio.Set(radios[i], true);
  }
  Instance * derived = MakeButton("d", 10, 100, 80, 24, DerivedButton::_class);
  Button::isRadio.Set(derived, true);
  Instance * box = MakeButton("c", 10, 130);
  Button::isCheckbox.Set(box, true);
  Button::checked.Set(box, true);
  Instance * other = MakeButton("o", 10, 160);
  Button::isRadio.Set(other, true);

  // `expected` lists checked after each set, in the order r0 r1 r2 derived box other.
  struct Step {
    Instance * checked;
    std::vector<bool> expected; /* r0 r1 r2 derived box other */
  } steps[] = {
      {radios[0], {true, false, false, false, true, false}},
      {radios[1], {false, true, false, false, true, false}},
      {derived, {false, true, false, true, true, false}},    /* a derived class's radio does not reach its base */
      {radios[2], {false, false, true, false, true, false}}, /* the base's reaches the derived one */
  };
  for (const Step & s : steps) {
    // Setting checked to true is what unchecks the others in the group.
    Button::checked.Set(s.checked, true);
    std::vector<bool> seen;
    // The check box stays checked throughout: only radios are unchecked.
    for (Instance * b : {radios[0], radios[1], radios[2], derived, box, other}) seen.push_back(Button::checked.Get(b));
    EXPECT_EQ(seen, s.expected) << notices.names[s.checked];
  }
  /* Unchecking checks nobody. */
  Button::checked.Set(radios[2], false);
  // After the last step only r2 was checked, so unchecking it leaves all three radios unchecked.
  for (Instance * b : radios) EXPECT_FALSE(Button::checked.Get(b));
}

/* Right (and Down) move the focus Tab's way; in a row of flat radio buttons the next one is
   clicked and checked too. */
TEST_F(ButtonTest, ArrowsMoveThroughARowOfFlatRadios) {
  Instance * row[3];
  for (int i = 0; i < 3; i++) {
    // Made uncreated so isRadio and bevelOver are on before Create. They are named a, b and c at x
    // 10, 100 and 190.
    row[i] = MakeButton(i == 0 ? "a" : i == 1 ? "b" : "c", 10 + 90 * i, 10, 80, 24, nullptr, nullptr, false);
    Button::isRadio.Set(row[i], true);
    Button::bevelOver.Set(row[i], true);
    ASSERT_TRUE(Window::Create(row[i]));
  }
  // Makes a the root's active child, the start of the arrow moves.
  ChangeActivation(row[0], true, true, true, true, nullptr, nullptr);
  ASSERT_EQ(Window::Of(root)->activeChild, row[0]);
  notices.log.clear();
  // Plain arrows are answered false here, and the shifted one true below.
  EXPECT_FALSE(Window::OnKeyHit(row[0], KeyCode::right, 0));
  EXPECT_EQ(Window::Of(root)->activeChild, row[1]);
  EXPECT_TRUE(Button::checked.Get(row[1]));
  // The moved-to radio is pushed, released and clicked as a key press would be, at 0,0.
  EXPECT_EQ(Log(), "b Pushed 0,0; b Released 0,0; b Clicked 0,0");
  // Down acts like right: c is checked and b unchecked.
  EXPECT_FALSE(Window::OnKeyHit(row[1], KeyCode::down, 0));
  EXPECT_TRUE(Button::checked.Get(row[2]));
  EXPECT_FALSE(Button::checked.Get(row[1]));
  // Left moves back to b and checks it again.
  EXPECT_FALSE(Window::OnKeyHit(row[2], KeyCode::left, 0));
  EXPECT_EQ(Window::Of(root)->activeChild, row[1]);
  EXPECT_TRUE(Button::checked.Get(row[1]));
  /* With a modifier the arrow is not the button's. */
  EXPECT_TRUE(Window::OnKeyHit(row[1], MakeKey(KeyCode::right, ModifierFlag::shift), 0));
  EXPECT_EQ(Window::Of(root)->activeChild, row[1]);
}

/* Plain buttons move the focus by arrows without clicking. */
TEST_F(ButtonTest, ArrowsMoveFocusWithoutClickingPlainButtons) {
  Instance * a = MakeButton("a", 10, 10);
  Instance * b = MakeButton("b", 100, 10);
  ChangeActivation(a, true, true, true, true, nullptr, nullptr);
  notices.log.clear();
  EXPECT_FALSE(Window::OnKeyHit(a, KeyCode::right, 0));
  EXPECT_EQ(Window::Of(root)->activeChild, b);
  EXPECT_EQ(Log(), "");
}

TEST_F(ButtonTest, KindsSetTheirSwitchesAndSeeThrough) {
  struct Case {
    const char * what;
    // The property the case sets to `value`.
    const PropertyRef<bool> * kind;
    bool value;
    bool bevel, checkBox, radio, bevelOver, offset;
    float opacity;
    bool drawBehind;
    bool optionBoxes;
    // Whether IsSet reports opacity and drawBehind as set, judged against the kind's own defaults.
    bool opacitySet, drawBehindSet; /* against the kind's defaults */
  } cases[] = {
      {"check box", &Button::isCheckbox, true, false, true, false, false, true, 0.0f, true, false, false, false},
      {"radio", &Button::isRadio, true, false, false, true, false, true, 0.0f, true, true, false, false},
      {"bevel off", &Button::bevel, false, false, false, false, false, true, 0.0f, true, false, true, true},
      {"flat", &Button::bevelOver, true, false, false, false, true, true, 1.0f, false, false, false, false},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * b = MakeButton("b");
    // Check box and radio drop the bevel and turn on offset with opacity 0 and drawBehind. Bevel
    // off does the same but reports both as set. A flat button keeps opacity 1 and no drawBehind.
    c.kind->Set(b, c.value);
    EXPECT_EQ(Button::Bit(b, ButtonBits::bevel), c.bevel);
    EXPECT_EQ(Button::Bit(b, ButtonBits::checkBox), c.checkBox);
    EXPECT_EQ(Button::Bit(b, ButtonBits::radio), c.radio);
    EXPECT_EQ(Button::Bit(b, ButtonBits::bevelOver), c.bevelOver);
    EXPECT_EQ(Button::Bit(b, ButtonBits::offset), c.offset);
    EXPECT_EQ(Window::opacity.Get(b), c.opacity);
    EXPECT_EQ(Window::drawBehind.Get(b), c.drawBehind);
    /* Is-set answers against the kind's own default. */
    EXPECT_EQ(((bool (*)(Instance *))Button::opacity.property->IsSet)(b), c.opacitySet);
    EXPECT_EQ(((bool (*)(Instance *))Button::drawBehind.property->IsSet)(b), c.drawBehindSet);
    auto * d = Button::Of(b);
    // Only the radio case brings its option-box pictures.
    if (c.optionBoxes) {
      ASSERT_NE(d->bitmaps[(int)ButtonState::up], nullptr);
      EXPECT_STREQ(BitmapResource::Of(d->bitmaps[(int)ButtonState::up])->fileName, "<:zovra>elements/optionBoxUp.png");
      EXPECT_STREQ(BitmapResource::Of(d->bitmaps[(int)ButtonState::disabledChecked])->fileName,
                   "<:zovra>elements/optionBoxDisabledSelected.png");
      // The over state has no picture of its own.
      EXPECT_EQ(d->bitmaps[(int)ButtonState::over], nullptr);
      /* Back to a bevelled button: the option boxes go. */
      Button::bevel.Set(b, true);
      for (Instance * picture : d->bitmaps) EXPECT_EQ(picture, nullptr);
      EXPECT_FALSE(Button::Bit(b, ButtonBits::radio));
    }
    Window::DestroyTree(b, 0);
  }
}

// The bitmap fills the up entry; the disabled entry gets a greyed copy of the same file.
TEST_F(ButtonTest, ABitmapBringsItsGreyedCopyAndNoneBringsNone) {
  Instance * b = MakeButton("b");
  Instance * picture = BitmapResource::New();
  eInstance_IncRef(picture);
  BitmapResource::fileName.Set(picture, "page.png");
  Button::bitmap.Set(b, picture);
  auto * d = Button::Of(b);
  EXPECT_EQ(d->bitmaps[(int)ButtonState::up], picture);
  ASSERT_NE(d->bitmaps[(int)ButtonState::disabled], nullptr);
  EXPECT_STREQ(BitmapResource::Of(d->bitmaps[(int)ButtonState::disabled])->fileName, "page.png");
  EXPECT_TRUE(BitmapResource::Of(d->bitmaps[(int)ButtonState::disabled])->grayed);
  /* A radio with a picture of its own keeps it. */
  Button::isRadio.Set(b, true);
  EXPECT_EQ(d->bitmaps[(int)ButtonState::up], picture);
  /* No picture, no greyed copy. */
  Button::bitmap.Set(b, nullptr);
  for (int state = 0; state < buttonStateCount; state++) EXPECT_EQ(d->bitmaps[state], nullptr) << state;
  eInstance_DecRef(picture);
}

// Text and face colours per state are filled from the up entry when the window colours change.
TEST_F(ButtonTest, ColoursFollowTheirUpEntry) {
  Instance * b = MakeButton("b");
  auto * d = Button::Of(b);
  // Gives over its own text colour first, so it should be left alone.
  Button::SetTextColor(b, ButtonState::over, 0x123456);
  // The foreground reaches up and down, leaves over as set, and leaves disabled at its own grey.
  Window::foreground.Set(b, 0x00FF00);
  EXPECT_EQ(d->textColors[(int)ButtonState::up], 0x00FF00u);
  EXPECT_EQ(d->textColors[(int)ButtonState::down], 0x00FF00u); /* was 0, as up was */
  EXPECT_EQ(d->textColors[(int)ButtonState::over], 0x123456u); /* set apart: kept */
  EXPECT_EQ(d->textColors[(int)ButtonState::disabled], 0x555555u);
  // The background reaches up, down and over; disabled and upChecked keep their own colours.
  Window::background.Set(b, 0x102030);
  EXPECT_EQ(d->colors[(int)ButtonState::up], 0x102030u);
  EXPECT_EQ(d->colors[(int)ButtonState::down], 0x102030u);
  EXPECT_EQ(d->colors[(int)ButtonState::over], 0x102030u);
  EXPECT_EQ(d->colors[(int)ButtonState::disabled], 0xFFFFFFu);
  EXPECT_EQ(d->colors[(int)ButtonState::upChecked], 0xE9E5DDu);
}

/* Sizes where the layout asks for none: on the test display a byte is 7 pixels and a line 10. */
TEST_F(ButtonTest, SizesFromTextAndKind) {
  Instance * display = Make("display", nullptr, 10, 10, 400, 300);
  eInstance_IncRef(display);
  Window::displayDriver.Set(display, zovra::gui::testing::testDisplayName);
  ASSERT_TRUE(Window::Create(display));
  struct Case {
    const char * what;
    const char * caption;
    Kind kind;
    int w, h;
  } cases[] = {
      {"no text: 80 + 12 wide, a line + 8 high", nullptr, plain, 92, 18},
      {"text: its width + 12", "Send", plain, 4 * 7 + 12, 18},
      {"check box: text + 26, line + 2", "Send", checkBoxKind, 4 * 7 + 26, 12},
      {"check box without text: square", nullptr, checkBoxKind, 12, 12},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    // Made at size 0x0 under the display and uncreated, so the caption and kind are in place when
    // Create sizes it.
    Instance * b = MakeButton("b", 0, 0, 0, 0, nullptr, display, false);
    // Worked sizes: "Send" is 4 bytes, so 4*7+12 = 40 wide and 10+8 = 18 high; as a check box
    // 4*7+26 = 54 wide and 10+2 = 12 high.
    if (c.caption) Window::caption.Set(b, c.caption);
    if (c.kind == checkBoxKind) Button::isCheckbox.Set(b, true);
    ASSERT_TRUE(Window::Create(b));
    EXPECT_EQ(Window::Of(b)->size.w, c.w);
    EXPECT_EQ(Window::Of(b)->size.h, c.h);
    /* A caption set later is measured again. */
    Window::caption.Set(b, "Cancel now");
    if (c.kind == plain) {
      EXPECT_EQ(Window::Of(b)->size.w, 10 * 7 + 12);
    }
    Window::DestroyTree(b, 0);
  }
  // Destroys the display before dropping its reference.
  Window::Destroy(display, 0);
  eInstance_DecRef(display);
}

/* The registered record, notifications and properties. */
TEST_F(ButtonTest, Reflection) {
  Class * button = Button::_class;
  std::vector<std::string> members;
  // Members and properties share one list; entries that are not properties are the data members,
  // in registration order.
  for (auto * m = static_cast<DataMember *>(button->membersAndProperties.first); m; m = m->next)
    if (!m->isProperty) members.push_back(std::string(m->name) + " " + m->dataTypeString);
  EXPECT_EQ(members, (std::vector<std::string>{
                         "bits zovra::gui::controls::ButtonBits", "state zovra::gui::controls::ButtonState",
                         "bitmaps zovra::gfx::BitmapResource[8]", "textHeight int", "textWidth int", "symbol unichar",
                         "textColors zovra::gfx::Color[8]", "font void *", "colors zovra::gfx::Color[8]",
                         "alignment zovra::gfx::Alignment", "bitmapAlignment zovra::gui::controls::BoxAlignment",
                         "press uint"}));
  std::vector<std::string> properties;
  // Properties from the same list, shown as "name type category", with "-" for no category and "
  // isSet" when it has an is-set check.
  for (auto * p = static_cast<Property *>(button->membersAndProperties.first); p; p = p->next)
    if (p->isProperty)
      properties.push_back(std::string(p->name) + " " + p->dataTypeString + " " + (p->category ? p->category : "-") +
                           (p->IsSet ? " isSet" : ""));
  EXPECT_EQ(properties, (std::vector<std::string>{
                            "opacity zovra::gui::Percentage - isSet",
                            "drawBehind bool - isSet",
                            "isRadio bool Behavior",
                            "isCheckbox bool Behavior",
                            "bevel bool Behavior",
                            "bevelOver bool Behavior",
                            "toggle bool Behavior",
                            "checked bool Appearance",
                            "alignment zovra::gfx::Alignment Appearance",
                            "bitmap zovra::gfx::BitmapResource Appearance",
                            "stayUp bool Behavior",
                            "scaleBitmap bool Appearance",
                            "keyRepeat bool Behavior",
                            "symbol unichar Appearance",
                            "ellipsis bool Appearance",
                            "stayDown bool Behavior",
                            "offset bool Behavior",
                            "buttonState zovra::gui::controls::ButtonState -",
                            "bitmapAlignment zovra::gui::controls::BoxAlignment Appearance",
                        }));
  EXPECT_STREQ(Window::classIcon.Get(button), "<:zovra>controls/button.png");
  /* The seven notifications come right after CommonControl's slots. */
  const int first = CommonControl::_class->vTblSize;
  const char * slots[] = {"NotifyClicked",   "NotifyDoubleClick", "NotifyPushed",    "NotifyReleased",
                          "NotifyMouseMove", "NotifyMouseOver",   "NotifyMouseLeave"};
  for (int i = 0; i < 7; i++) {
    Method * m = eClass_FindMethod(button, slots[i], app);
    ASSERT_NE(m, nullptr) << slots[i];
    EXPECT_EQ(m->vid, first + i) << slots[i];
  }
  EXPECT_EQ(button->vTblSize, first + 7);
  // Each enum's value names and numbers, in registration order.
  struct Values {
    Class * cls;
    std::vector<std::pair<std::string, int>> values;
  } enums[] = {
      {ButtonStateClass::_class,
       {{"up", 0},
        {"down", 1},
        {"over", 2},
        {"disabled", 3},
        {"upChecked", 4},
        {"downChecked", 5},
        {"overChecked", 6},
        {"disabledChecked", 7}}},
      {BoxAlignmentClass::_class, {{"center", 0}, {"left", 1}, {"right", 2}, {"top", 3}, {"bottom", 4}}},
  };
  for (const Values & e : enums) {
    std::vector<std::pair<std::string, int>> values;
    // The values hang off the class's EnumClassData.
    for (auto * v = static_cast<EnumValue *>(static_cast<EnumClassData *>(e.cls->data)->values.first); v; v = v->next)
      values.emplace_back(v->name, (int)v->data);
    EXPECT_EQ(values, e.values) << e.cls->fullName;
  }
  std::vector<std::pair<std::string, int>> bits;
  // The bit class's members give each switch's bit position in `bits`.
  for (auto * b = static_cast<BitMember *>(ButtonBits::_class->membersAndProperties.first); b; b = b->next)
    if (!b->isProperty) bits.emplace_back(b->name, b->pos);
  EXPECT_EQ(bits, (std::vector<std::pair<std::string, int>>{{"bevel", 0},
                                                            {"scale", 1},
                                                            {"offset", 2},
                                                            {"stayDown", 3},
                                                            {"checkBox", 4},
                                                            {"toggle", 5},
                                                            {"radio", 6},
                                                            {"keyRepeat", 7},
                                                            {"bevelOver", 8},
                                                            {"ellipsis", 9},
                                                            {"stayUp", 10}}));
}

}  // namespace
