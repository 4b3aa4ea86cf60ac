/* The Win32 driver's window procedure in-process, with Win32 as the oracle: messages posted to a
   real root window and pumped by the driver's ProcessInput (TranslateMessage making the
   character messages, as for typed keys) give the handler calls in the trace; sent messages
   (hit tests, cursors, sizing, activation, the input method) are read back from the system. The
   keyboard's modifiers come from the thread's key state, set with SetKeyboardState. */
#include <gtest/gtest.h>

/* Before windows.h, whose macros would rename the file fixture's calls. */
#include "tests/gui/guiFixture.h"
#include "tests/gui/recordingWindow.h"
// clang-format off
#include <windows.h>
#include <imm.h>
// clang-format on

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "graphics/pixelFormat.h"
#include "gui/controls/editBox.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/key.h"
#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "gui/drivers/win32Interface.h"
#include "gui/drivers/win32Internal.h"
#include "system/environment.h"
#include "tests/common/fuzz.h"
#include "tests/common/slotPatch.h"
#include "tests/common/waitFor.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::drivers::Win32Interface;

namespace {

/* ---- The windows record their handler calls (recordingWindow.h) ---- */

recording::Log & trace = recording::log;

/* An empty log that keeps the keys' and points' details, leaves the mouse's entering and leaving
   and the system keys out of the input events, and lets the skin answer for the frame's title
   and edges. */
void ResetTrace() {
  // The log is a single shared object that every recording window writes into, so assigning an
  // empty one drops whatever earlier tests or the fixture's own startup left in it.
  trace = {};
  trace.details = true;
  trace.skinHitTests = true;
  // Handler names in this set are kept out of the recorded events, so the tables below need not
  // list hovers or system-key calls that the system may add around their messages.
  trace.quiet = {"OnMouseOver", "OnMouseLeave", "OnSysKeyDown", "OnSysKeyHit", "OnSysKeyUp"};
}

/* ---- The fixture: a GUI application on the Win32 driver ---- */

class Win32WindowProcedureTest : public GuiFixture {
 protected:
  // The order matters. The recording class is registered before the application exists. The driver
  // variable is set before Initialize chooses an interface driver, and the assertion that follows
  // checks that the Win32 driver was picked. The key state is cleared and the queue pumped before
  // the log is reset, so no startup call is left in it.
  void SetUp() override {
    GuiFixture::SetUp();
    // RecordingWindow::New in Root depends on this registration.
    ASSERT_NE(RegisterRuntimeClass<recording::RecordingWindow>(app), nullptr);
    MakeGuiApplication();
    zovra::sys::SetEnvironment("ZOVRA_DRIVER", "GDI");
    // Initialize is called with the application already marked as a GUI program, so it sets up the
    // interface driver and the desktop, which the next two assertions check.
    app->app.isGUIApp = true;
    GuiApplication::Initialize(app, true);
    ASSERT_EQ(Gui()->interfaceDriver, Win32Interface::_class);
    ASSERT_NE(Gui()->desktop, nullptr);
    SetModifiers({});
    Pump();
    ResetTrace();
  }
  // Only the roots made through Root are destroyed here. A root that a test has already destroyed,
  // such as one closed by the system, is skipped through its destroyed flag. The thread's key
  // state is cleared so held modifiers cannot leak into the next test.
  void TearDown() override {
    for (Instance * w : made)
      if (!Window::State(w, StateFlags::destroyed)) Window::Destroy(w, 0);
    made.clear();
    SetModifiers({});
    ResetTrace();
    GuiFixture::TearDown();
  }

  /* A created root named `name` at (x, y) on the desktop. */
  Instance * Root(const char * name, int x, int y, int w, int h, bool native = false) {
    // The name recorded here is the prefix of each event the window logs, as in "w OnKeyDown 30
    // 97".
    Instance * window = recording::RecordingWindow::New();
    trace.names[window] = name;
    Window::position.Set(window, {x, y});
    Window::size.Set(window, {w, h});
    // A native root gets a sizable border, a close box and system decorations, so the system draws
    // its frame. Otherwise the toolkit's skin answers for the frame.
    if (native) {
      Window::borderStyle.Set(window, BorderStyle::sizable);
      Window::hasClose.Set(window, true);
      Window::nativeDecorations.Set(window, true);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing function
    // and can only be used in a function returning void.
    EXPECT_TRUE(Window::Create(window));
    // Recorded so that TearDown destroys the root even when a test stops early on a failed
    // assertion.
    made.push_back(window);
    return window;
  }
  // The system window is read back from the toolkit's window data; it exists only after
  // Window::Create.
  static HWND Handle(Instance * window) { return static_cast<HWND>(Window::Of(window)->systemHandle); }

  /* Every queued message through the driver's pump, as the main loop does. */
  void Pump() {
    // ProcessInput is called until a pass reports no more work. The 1000-pass bound ends the loop
    // even if handlers keep posting new messages.
    for (int passes = 0; passes < 1000 && Interface::ProcessInput(Win32Interface::_class, true); passes++) {
    }
  }
  /* Pumps until `done` holds. What the system does through the X server arrives when it arrives:
     under a loaded machine seconds late. The bound only keeps a lost message from hanging the test. */
  template <typename Done>
  void PumpUntil(Done done) {
    // The predicate is tested after every full pump, so a state that depends on several queued
    // messages is seen only once all of them have been handled.
    testkit::WaitFor([&] {
      Pump();
      return done();
    });
  }
  /* The thread's key state: only the given virtual keys down. */
  static void SetModifiers(const std::vector<int> & keys) {
    // In a Win32 key-state array, the high bit 0x80 of an entry marks that virtual key as down.
    // Every other key is left up.
    BYTE state[256] = {};
    for (int key : keys) state[key] = 0x80;
    // SetKeyboardState changes only the calling thread's state, which is what GetKeyState returns
    // to the window procedure while it handles the next messages.
    SetKeyboardState(state);
  }
  std::vector<std::string> Events() {
    // The events are copied out and then cleared, so each call returns only what arrived since the
    // previous call.
    std::vector<std::string> events = trace.events;
    trace.events.clear();
    return events;
  }
  /* The events without activation notices: other test programs show windows on the same display,
     so the system may activate or deactivate a root at any moment of an input table. */
  std::vector<std::string> InputEvents() {
    std::vector<std::string> events;
    for (std::string & e : Events())
      if (!e.ends_with(" OnActivate") && !e.ends_with(" OnDeactivate")) events.push_back(std::move(e));
    return events;
  }

  // The roots this test created, in creation order. An entry is removed when a test destroys and
  // releases its root itself.
  std::vector<Instance *> made;
};

/* lParam of a key message: repeat count 1, the scan code, the extended, context, previous-state
   and transition bits. */
LPARAM KeyBits(int scan, bool extended = false, bool wasDown = false, bool release = false, bool alt = false) {
  // Worked example: scan code 30 gives 1 | 30<<16 = 0x1E0001. Adding wasDown and release sets bits
  // 30 and 31, giving 0xC01E0001.
  LPARAM bits = 1 | ((LPARAM)scan << 16);
  // Bit 24 is the extended-key flag, and bit 29 is the context code that marks Alt as held.
  if (extended) bits |= 1 << 24;
  if (alt) bits |= 1 << 29;
  if (wasDown) bits |= 1 << 30;
  // Bit 31 is shifted as an LPARAM because 1 << 31 in int does not fit a signed int.
  if (release) bits |= (LPARAM)1 << 31;
  return bits;
}

// One message to post, together with its two parameters.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A keyboard case. Events are compared after the activation notices are dropped. Consume names the
// handlers that the recording windows report as consuming the event, so the driver's reaction to
// consumption can be seen.
struct KeyCase {
  const char * name;
  std::vector<int> modifiers; /* virtual keys held */
  std::vector<Posted> messages;
  std::vector<std::string> events;
  std::set<std::string> consume = {};
};

/* A key pressed that nobody consumes: routing follows the press with a hit. */
std::vector<std::string> Pressed(const std::string & key) { return {"w OnKeyDown " + key, "w OnKeyHit " + key}; }

TEST_F(Win32WindowProcedureTest, KeyMessagesArriveAsKeysWithTheirCharacters) {
  // Prefixes for the rows whose only event is a hit or a release, with no press before it.
  const std::string hit = "w OnKeyHit ", up = "w OnKeyUp ";
  // In the expected strings, the first field is the key's code with +s, +c and +a for Shift, Ctrl
  // and Alt, and the second is the character. A surrogate pair joins as 0x10000 + ((high − 0xD800)
  // << 10) + (low − 0xDC00). For example, 0xD83D and 0xDE00 give 65536 + 62464 + 512 = 128512, and
  // 0xDBFF with 0xDFFF gives 1114111.
  const KeyCase cases[] = {
      {"a letter takes the character queued behind it", {}, {{WM_KEYDOWN, 'A', KeyBits(30)}}, Pressed("30 97")},
      {"Shift+A", {VK_SHIFT}, {{WM_KEYDOWN, 'A', KeyBits(30)}}, Pressed("30+s 65")},
      {"a held key repeats with its character", {}, {{WM_KEYDOWN, 'A', KeyBits(30, false, true)}}, {hit + "30 97"}},
      {"Left Shift alone has no shift bit", {VK_SHIFT}, {{WM_KEYDOWN, VK_SHIFT, KeyBits(42)}}, Pressed("42 0")},
      {"Right Control is the extended twin",
       {VK_CONTROL},
       {{WM_KEYDOWN, VK_CONTROL, KeyBits(29, true)}},
       Pressed("97 0")},
      {"keypad Enter", {}, {{WM_KEYDOWN, VK_RETURN, KeyBits(28, true)}}, Pressed("96 13")},
      {"an arrow key", {}, {{WM_KEYDOWN, VK_RIGHT, KeyBits(77, true)}}, Pressed("106 0")},
      {"an arrow key repeats", {}, {{WM_KEYDOWN, VK_RIGHT, KeyBits(77, true, true)}}, {hit + "106 0"}},
      {"the media key is play", {}, {{WM_KEYDOWN, 179, KeyBits(0x22, true)}}, Pressed("513 0")},
      {"the media key's repeats are dropped", {}, {{WM_KEYDOWN, 179, KeyBits(0x22, true, true)}}, {}},
      {"an extended key with no twin and no play key", {}, {{WM_KEYDOWN, 0xB0, KeyBits(0x19, true)}}, Pressed("0 0")},
      {"a release", {}, {{WM_KEYUP, 'A', KeyBits(30, false, true, true)}}, {up + "30 0"}},
      {"a release carrying a character is a hit first",
       {},
       {{WM_KEYUP, 'X', KeyBits(45, false, true, true)}, {WM_CHAR, 'x', KeyBits(45, false, true, true)}},
       {hit + "0 120", up + "45 120"}},
      {"a consumed hit holds the release back",
       {},
       {{WM_KEYUP, 'X', KeyBits(45, false, true, true)}, {WM_CHAR, 'x', KeyBits(45, false, true, true)}},
       {hit + "0 120"},
       {"w OnKeyHit"}},
      {"a character alone", {}, {{WM_CHAR, 0xE9, KeyBits(0)}}, Pressed("0 233")},
      {"a character alone keeps the modifiers held", {VK_SHIFT}, {{WM_CHAR, 'Q', KeyBits(0)}}, Pressed("0+s 81")},
      {"Alt+F through the system keys",
       {VK_MENU},
       {{WM_SYSKEYDOWN, 'F', KeyBits(33, false, false, false, true)}},
       Pressed("33+a 102")},
      {"Ctrl+Alt on a character AltGr does not type",
       {VK_CONTROL, VK_MENU},
       {{WM_CHAR, 'a', KeyBits(0)}},
       Pressed("0+c+a 97")},
      {"Ctrl+Alt on a character no key of the layout types",
       {VK_CONTROL, VK_MENU},
       {{WM_CHAR, 0x4E2D, KeyBits(0)}},
       Pressed("0+c+a 20013")},
      {"a character beyond the BMP in its two halves is one character",
       {},
       {{WM_CHAR, 0xD83D, KeyBits(0)}, {WM_CHAR, 0xDE00, KeyBits(0)}},
       Pressed("0 128512")},
      {"the last character of the planes", {}, {{WM_CHAR, 0xDBFF, 1}, {WM_CHAR, 0xDFFF, 1}}, Pressed("0 1114111")},
      {"a wheel turn between the halves does not part them",
       {},
       {{WM_CHAR, 0xD83D, 1}, {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0}, {WM_CHAR, 0xDE00, 1}},
       {hit + "259 0", "w OnKeyDown 0 128512", hit + "0 128512"}},
      {"a second half alone is dropped", {}, {{WM_CHAR, 0xDE00, 1}}, {}},
      /* The window keeps this half: the next row's first half takes its place. */
      {"a first half alone is nothing", {}, {{WM_CHAR, 0xD83D, 1}}, {}},
      {"a first half followed by a character is dropped",
       {},
       {{WM_CHAR, 0xD83D, 1}, {WM_CHAR, 'z', 1}, {WM_CHAR, 0xDE00, 1}},
       Pressed("0 122")},
      {"a first half followed by another pairs with the second",
       {},
       {{WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xD840, 1}, {WM_CHAR, 0xDC00, 1}},
       Pressed("0 131072")},
      {"the wheel towards the user", {}, {{WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 0}}, {hit + "260 0"}},
      {"the wheel away, Shift held", {VK_SHIFT}, {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0}}, {hit + "259+s 0"}},
  };
  // One root serves every row. The rows rely on the half-character state the window keeps between
  // them, as the note before the lone first half says.
  Instance * w = Root("w", 40, 30, 200, 120);
  HWND hwnd = Handle(w);
  ASSERT_NE(hwnd, nullptr);
  Pump();
  // The key state and the consumed handlers are set for each row and the log is emptied. All of a
  // row's messages are posted before one pump, so a wheel turn can land between two halves and a
  // character can queue behind its key.
  for (const KeyCase & c : cases) {
    SCOPED_TRACE(c.name);
    SetModifiers(c.modifiers);
    trace.consume = c.consume;
    trace.events.clear();
    // Messages are posted rather than sent, so they go through ProcessInput and TranslateMessage,
    // as typed keys do.
    for (const Posted & m : c.messages) ASSERT_TRUE(PostMessageW(hwnd, m.message, m.wParam, m.lParam));
    Pump();
    EXPECT_EQ(InputEvents(), c.events);
  }
}

/* AltGr needs a layout that types a character with Ctrl+Alt; the test's may have none. */
TEST_F(Win32WindowProcedureTest, ACharacterTypedWithAltGrArrivesWithoutCtrlAndAlt) {
  // The search runs from 0x21 up to, but not including, 0x3000, and stops at the first character
  // the layout types with both Ctrl and Alt.
  unichar altGrCharacter = 0;
  for (unichar ch = 0x21; ch < 0x3000 && !altGrCharacter; ch++) {
    const SHORT scan = VkKeyScanW((WCHAR)ch);
    // VkKeyScanW returns -1 when the layout cannot type the character. Otherwise its high byte
    // holds the shift state, where 2 is Ctrl and 4 is Alt. A value of 6 or 7 passes, so Shift may
    // also be part of it.
    if (scan != -1 && (HIBYTE(scan) & 6) == 6) altGrCharacter = ch;
  }
  if (!altGrCharacter) GTEST_SKIP() << "the keyboard layout types nothing with AltGr";
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  trace.events.clear();
  // Ctrl and Alt are held in the thread's state, yet the expected event carries neither +c nor +a
  // for this character.
  SetModifiers({VK_CONTROL, VK_MENU});
  ASSERT_TRUE(PostMessageW(Handle(w), WM_CHAR, altGrCharacter, 1));
  Pump();
  EXPECT_EQ(InputEvents(), Pressed("0 " + std::to_string(altGrCharacter)));
}

/* The two halves of a character beyond U+FFFF typed into a root reach its focused field as one
   character: its four UTF-8 bytes. */
TEST_F(Win32WindowProcedureTest, ACharacterInTwoHalvesReachesAFocusedEditBoxWhole) {
  using zovra::gui::controls::EditBox;
  // The extra reference keeps the edit box alive through Destroy at the end, until the matching
  // DecRef.
  Instance * w = Root("w", 40, 30, 200, 120);
  Instance * box = EditBox::New();
  eInstance_IncRef(box);
  Window::parent.Set(box, w);
  Window::position.Set(box, {10, 10});
  Window::size.Set(box, {158, 19});
  ASSERT_TRUE(Window::Create(box));
  // Activating the box makes it the root's focused child, so characters posted to the root's
  // system window are routed to it.
  ASSERT_TRUE(Window_Activate(box));
  Pump();
  SetModifiers({});
  ASSERT_TRUE(PostMessageW(Handle(w), WM_CHAR, 0xD83D, 1));
  ASSERT_TRUE(PostMessageW(Handle(w), WM_CHAR, 0xDE00, 1));
  Pump();
  EXPECT_STREQ(EditBox::contents.Get(box), "\xF0\x9F\x98\x80");
  Window::Destroy(box, 0);
  eInstance_DecRef(box);
}

/* Key messages as Windows and Wine post them, through the pump (TranslateMessage making the
   layout's characters), leave exactly the typed text in a focused edit box. A message's keys are
   the thread's key state while it is handled. */
struct TypedMessage {
  // held: the virtual keys down in the thread's state while this one message is handled.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::vector<int> held = {};
};
struct TypingCase {
  const char * name;
  std::vector<TypedMessage> messages;
  const char * text; /* UTF-8 */
};

/* SendInput's Unicode keys: VK_PACKET, the UTF-16 unit in the scan code's place. */
std::vector<TypedMessage> PacketKeys(const std::u16string & text) {
  // Each UTF-16 unit becomes a press and a release. For 'K' (0x4B), these are lParam 0x4B0001 and
  // 0xC04B0001. A character beyond the BMP in the text would give two pairs, one for each half.
  std::vector<TypedMessage> keys;
  for (char16_t unit : text) {
    keys.push_back({WM_KEYDOWN, VK_PACKET, ((LPARAM)unit << 16) | 1});
    keys.push_back({WM_KEYUP, VK_PACKET, ((LPARAM)unit << 16) | 1 | (LPARAM)0xC0000000});
  }
  return keys;
}

/* A key Wine finds no place for in its layout: a made-up plain scan code, a virtual key the layout
   types nothing with (0x88 is unassigned), and the character the X server's key gave. */
std::vector<TypedMessage> KeyOfNoLayout(int scan, char16_t ch) {
  // The character is posted explicitly between the press and the release, because TranslateMessage
  // finds none for this virtual key.
  return {{WM_KEYDOWN, 0x88, KeyBits(scan)},
          {WM_CHAR, ch, KeyBits(scan)},
          {WM_KEYUP, 0x88, KeyBits(scan, false, true, true)}};
}

/* A layout key, TranslateMessage finding its character. */
std::vector<TypedMessage> LayoutKey(int virtualKey, int scan) {
  // No character message is posted here; TranslateMessage makes it from the layout when the press
  // is pumped.
  return {{WM_KEYDOWN, (WPARAM)virtualKey, KeyBits(scan)},
          {WM_KEYUP, (WPARAM)virtualKey, KeyBits(scan, false, true, true)}};
}

// All parts must be vectors of TypedMessage, because they are gathered into one initializer list.
// They are joined in the order given.
template <typename... Parts>
std::vector<TypedMessage> Joined(Parts... parts) {
  std::vector<TypedMessage> all;
  for (const std::vector<TypedMessage> & part : {parts...}) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(Win32WindowProcedureTest, TypedKeysLeaveExactlyTheirTextInAFocusedEditBox) {
  using zovra::gui::controls::EditBox;
  const std::vector<int> alt = {VK_MENU};
  // Alt's own press is a system key with the context bit set, handled while Alt is down in the
  // thread's state.
  const TypedMessage altDown = {WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, false, false, false, true), alt};
  /* Alt+6, 5 on the keypad: the system types "A" at Alt's release. */
  const std::vector<TypedMessage> altNumpad = {
      altDown,
      {WM_SYSKEYDOWN, VK_NUMPAD6, KeyBits(0x4D, false, false, false, true), alt},
      {WM_SYSKEYUP, VK_NUMPAD6, KeyBits(0x4D, false, true, true, true), alt},
      {WM_SYSKEYDOWN, VK_NUMPAD5, KeyBits(0x4C, false, false, false, true), alt},
      {WM_SYSKEYUP, VK_NUMPAD5, KeyBits(0x4C, false, true, true, true), alt},
      {WM_KEYUP, VK_MENU, KeyBits(0x38, false, true, true)},
      {WM_CHAR, 'A', KeyBits(0x38, false, true, true)}};
  // The expected text is the edit box's UTF-8 contents after the whole case.
  const TypingCase cases[] = {
      /* "f", "g", "o", "`" are the plain codes of Home, Up, Delete and keypad Enter. */
      {"Unicode keys", PacketKeys(u"K\u0141go`f\u011C\u03A9"), "K\xC5\x81go`f\xC4\x9C\xCE\xA9"},
      {"Unicode keys after layout letters", Joined(LayoutKey('K', 0x25), PacketKeys(u"\u0141"), LayoutKey('O', 0x18)),
       "k\xC5\x81o"},
      {"keys of no layout",
       Joined(KeyOfNoLayout(0x67, u'\u0141'), KeyOfNoLayout(0x60, u'\u03A9'), KeyOfNoLayout(0x6F, u'x')),
       "\xC5\x81\xCE\xA9x"},
      {"layout letters", Joined(LayoutKey('K', 0x25), LayoutKey('O', 0x18), LayoutKey(VK_SPACE, 0x39)), "ko "},
      {"a lone character", {{WM_CHAR, 0x3A9, 1}}, "\xCE\xA9"},
      {"Alt and the keypad", altNumpad, "A"},
  };
  // One root and one focused edit box serve every row. The contents are reset for each row.
  Instance * w = Root("w", 40, 30, 200, 120);
  Instance * box = EditBox::New();
  eInstance_IncRef(box);
  Window::parent.Set(box, w);
  Window::position.Set(box, {10, 10});
  Window::size.Set(box, {158, 19});
  ASSERT_TRUE(Window::Create(box));
  ASSERT_TRUE(Window_Activate(box));
  Pump();
  for (const TypingCase & c : cases) {
    SCOPED_TRACE(c.name);
    // The box is emptied so the comparison sees only what this row typed.
    EditBox::contents.Set(box, "");
    for (const TypedMessage & m : c.messages) {
      // Each message is pumped before the next key state is set. Otherwise every queued message
      // would be handled under the last state set.
      SetModifiers(m.held);
      ASSERT_TRUE(PostMessageW(Handle(w), m.message, m.wParam, m.lParam));
      Pump();
    }
    // Released before the comparison, so the next row starts with no key held.
    SetModifiers({});
    EXPECT_STREQ(EditBox::contents.Get(box), c.text);
  }
  Window::Destroy(box, 0);
  eInstance_DecRef(box);
}

// A mouse case with the same fields as a key case, minus the held modifiers.
struct MouseCase {
  const char * name;
  std::vector<Posted> messages;
  std::vector<std::string> events;
  std::set<std::string> consume = {};
};

// Each coordinate goes through short and then WORD, so a negative value keeps its 16-bit
// two's-complement form in lParam. For example, -5 becomes a low word of 0xFFFB.
LPARAM Point(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }

TEST_F(Win32WindowProcedureTest, MouseMessagesArriveAtClientPointsWithButtonsAndModifiers) {
  const MouseCase cases[] = {
      {"a press", {{WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20)}}, {"w OnLeftButtonDown 10,20 L"}},
      {"a release", {{WM_LBUTTONUP, 0, Point(11, 21)}}, {"w OnLeftButtonUp 11,21"}},
      {"a right press with Ctrl and the left button held",
       {{WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON | MK_CONTROL, Point(3, 4)}},
       {"w OnRightButtonDown 3,4 L R"}},
      {"a middle press", {{WM_MBUTTONDOWN, MK_MBUTTON, Point(5, 6)}}, {"w OnMiddleButtonDown 5,6 M"}},
      {"a move, then one to the same point is consequential",
       {{WM_MOUSEMOVE, 0, Point(30, 40)}, {WM_MOUSEMOVE, 0, Point(30, 40)}, {WM_MOUSEMOVE, 0, Point(31, 40)}},
       {"w OnMouseMove 30,40", "w OnMouseMove 30,40 side", "w OnMouseMove 31,40"}},
      {"a double click is also a press",
       {{WM_LBUTTONDBLCLK, MK_LBUTTON, Point(7, 8)}},
       {"w OnLeftDoubleClick 7,8 L", "w OnLeftButtonDown 7,8 L"}},
      {"a consumed double click is not",
       {{WM_LBUTTONDBLCLK, MK_LBUTTON, Point(7, 8)}},
       {"w OnLeftDoubleClick 7,8 L"},
       {"w OnLeftDoubleClick"}},
      {"a right double click",
       {{WM_RBUTTONDBLCLK, MK_RBUTTON, Point(9, 9)}},
       {"w OnRightDoubleClick 9,9 R", "w OnRightButtonDown 9,9 R"}},
      {"a middle double click",
       {{WM_MBUTTONDBLCLK, MK_MBUTTON, Point(9, 9)}},
       {"w OnMiddleDoubleClick 9,9 M", "w OnMiddleButtonDown 9,9 M"}},
  };
  Instance * w = Root("w", 40, 30, 200, 120);
  HWND hwnd = Handle(w);
  Pump();
  for (const MouseCase & c : cases) {
    SCOPED_TRACE(c.name);
    trace.consume = c.consume;
    trace.events.clear();
    for (const Posted & m : c.messages) ASSERT_TRUE(PostMessageW(hwnd, m.message, m.wParam, m.lParam));
    Pump();
    // Moves are compared only in rows whose first message is a move. In the other rows, any
    // OnMouseMove the pump yields is left out of the comparison.
    std::vector<std::string> events;
    for (const std::string & e : InputEvents())
      if (e.rfind("w OnMouseMove", 0) != 0 || c.messages[0].message == WM_MOUSEMOVE) events.push_back(e);
    EXPECT_EQ(events, c.events);
  }
}

// With the capture taken, points outside the client area still reach the root, so the driver must
// sign-extend both halves of lParam.
TEST_F(Win32WindowProcedureTest, ACapturedPointerLeftAndAboveGivesNegativePoints) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  ASSERT_TRUE(Window::Capture(w));
  trace.events.clear();
  ASSERT_TRUE(PostMessageW(Handle(w), WM_LBUTTONUP, 0, Point(-5, -70)));
  ASSERT_TRUE(PostMessageW(Handle(w), WM_MOUSEMOVE, 0, Point(-300, 2)));
  Pump();
  EXPECT_EQ(InputEvents(), (std::vector<std::string>{"w OnLeftButtonUp -5,-70", "w OnMouseMove -300,2"}));
  // The capture is released so it does not outlast the test.
  Window::ReleaseCapture(w);
}

TEST_F(Win32WindowProcedureTest, AMoveOverTheFrameTakesTheButtonsFromTheKeyState) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  // The absolute position of the root. The frame move below is given in these coordinates, 12 and
  // 7 pixels in, and is expected back as the client point 12,7.
  const auto at = Window::Of(w)->absPosition;
  trace.events.clear();
  /* wParam is the hit-test code: HTCAPTION has the bit of MK_RBUTTON. */
  SetModifiers({VK_LBUTTON});
  ASSERT_TRUE(PostMessageW(Handle(w), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(at.x + 12, at.y + 7)));
  Pump();
  EXPECT_EQ(InputEvents(), std::vector<std::string>{"w OnMouseMove 12,7 L"});
}

// A framed root's client area starts below the system's title bar, so the client coordinates the
// system posts need no offset.
TEST_F(Win32WindowProcedureTest, ASystemFramedRootGetsItsClientPointsUnmoved) {
  /* The system's client area is where the toolkit's client area starts. */
  Instance * w = Root("w", 40, 30, 200, 120, true);
  Pump();
  // A positive clientStart.y shows that the frame takes room at the top, which gives the test its
  // point.
  ASSERT_GT(Window::Of(w)->clientStart.y, 0);
  trace.events.clear();
  ASSERT_TRUE(PostMessageW(Handle(w), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20)));
  Pump();
  EXPECT_EQ(InputEvents(), std::vector<std::string>{"w OnLeftButtonDown 10,20 L"});
}

TEST_F(Win32WindowProcedureTest, HitTestsAndCursorsFollowTheDecorations) {
  Instance * frameless = Root("frameless", 40, 30, 200, 120);
  Instance * framed = Root("framed", 300, 30, 200, 120, true);
  Pump();
  // The same checks run on a root framed by the system and on one left to the toolkit's skin.
  for (Instance * w : {frameless, framed}) {
    const bool native = w == framed;
    SCOPED_TRACE(native ? "framed" : "frameless");
    RECT r{};
    ASSERT_TRUE(GetWindowRect(Handle(w), &r));
    /* The top-left corner is the system's sizing corner only when the system frames it. */
    const LRESULT corner = SendMessageW(Handle(w), WM_NCHITTEST, 0, MAKELPARAM(r.left, r.top));
    EXPECT_EQ(corner, native ? HTTOPLEFT : HTCLIENT);

    // The cursor is cleared after the toolkit's choice is set, so GetCursor can show only the
    // cursor that WM_SETCURSOR applied. Returning 0 there means the procedure answered it itself.
    Interface::SetMouseCursor(Win32Interface::_class, 1); /* the I-beam */
    SetCursor(nullptr);
    EXPECT_EQ(SendMessageW(Handle(w), WM_SETCURSOR, (WPARAM)Handle(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    // -1 puts the toolkit's cursor back for the next iteration and the next tests.
    Interface::SetMouseCursor(Win32Interface::_class, -1);
  }
}

// edge is a WMSZ_ value. proposed is the rectangle as the system gives it; expected is the
// rectangle after the handler adjusts it in place.
struct SizingCase {
  const char * name;
  WPARAM edge;
  RECT proposed, expected;
};

// With no decorations, the client limits of 50x40 to 300x200 are the window's limits. The edge
// being dragged moves, and the opposite edge stays put.
TEST_F(Win32WindowProcedureTest, SizingKeepsTheLimitsAnchoredOnTheOppositeEdge) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Window::minClientSize.Set(w, {50, 40});
  Window::maxClientSize.Set(w, {300, 200});
  Pump();
  int dw = 0, dh = 0;
  Window::GetDecorationsSize(w, &dw, &dh);
  // The expected rectangles assume that client and window sizes are equal.
  ASSERT_EQ(dw, 0);
  ASSERT_EQ(dh, 0);
  // Worked examples: dragging the left edge to a width of 10 gives left = 110 − 50 = 60. In the
  // inverted bottom-left row, the width of 400 − 500 = −100 is raised to 50, so left = 400 − 50 =
  // 350, and the height of −100 is raised to 40, so bottom = 500 + 40 = 540.
  const SizingCase cases[] = {
      {"right, too narrow", WMSZ_RIGHT, {100, 100, 110, 300}, {100, 100, 150, 300}},
      {"left, too narrow", WMSZ_LEFT, {100, 100, 110, 300}, {60, 100, 110, 300}},
      {"bottom, too tall", WMSZ_BOTTOM, {100, 100, 200, 500}, {100, 100, 200, 300}},
      {"top, too tall", WMSZ_TOP, {100, 100, 200, 500}, {100, 300, 200, 500}},
      {"top left, both too small", WMSZ_TOPLEFT, {100, 100, 120, 110}, {70, 70, 120, 110}},
      {"top right, both too large", WMSZ_TOPRIGHT, {0, 0, 1000, 1000}, {0, 800, 300, 1000}},
      {"bottom left, inverted", WMSZ_BOTTOMLEFT, {500, 500, 400, 400}, {350, 500, 400, 540}},
      {"bottom right, within", WMSZ_BOTTOMRIGHT, {10, 20, 110, 120}, {10, 20, 110, 120}},
  };
  for (const SizingCase & c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = c.proposed;
    // A return of 1 (TRUE) is the answer for a sizing rectangle that the handler has processed.
    EXPECT_EQ(SendMessageW(Handle(w), WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r)), 1);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  /* The decorations' own minimum wins over a smaller client minimum. */
  Window::Of(w)->decorationMinimum = {80, 60};
  RECT r{0, 0, 10, 10};
  SendMessageW(Handle(w), WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 60);
}

TEST_F(Win32WindowProcedureTest, SystemMovesAndStatesReachTheToolkit) {
  Instance * w = Root("w", 40, 30, 200, 120, true);
  Window::hasMaximize.Set(w, true);
  Pump();
  // The system's coordinates are offset from the toolkit desktop's by this origin, so the move is
  // made at origin + (70, 55) and read back as 70, 55.
  const POINT origin = drivers::win32.desktopOrigin;
  RECT before{};
  GetWindowRect(Handle(w), &before);
  // SWP_NOSIZE keeps the size, so the toolkit's width must still equal the system's outer width
  // read before the move.
  SetWindowPos(Handle(w), nullptr, origin.x + 70, origin.y + 55, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpUntil([w] { return Window::Of(w)->position.x == 70 && Window::Of(w)->position.y == 55; });
  EXPECT_EQ(Window::Of(w)->position.x, 70);
  EXPECT_EQ(Window::Of(w)->position.y, 55);
  EXPECT_EQ(Window::Of(w)->size.w, before.right - before.left);
  const std::string maximized = "w " + std::to_string((int)WindowState::maximized);
  // States recorded before this point are cleared, so StateArrived can find only a state that
  // follows the maximize.
  trace.states.clear();
  ShowWindow(Handle(w), SW_MAXIMIZE);
  PumpUntil([&] { return trace.StateArrived(maximized); });
  EXPECT_TRUE(trace.StateArrived(maximized)) << ::testing::PrintToString(trace.states);
  ShowWindow(Handle(w), SW_RESTORE);
  // The restore is checked on the toolkit's own state, not on the log.
  PumpUntil([w] { return Window::Of(w)->state == WindowState::normal; });
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal) << ::testing::PrintToString(trace.states);
}

TEST_F(Win32WindowProcedureTest, ACloseFromTheSystemDestroysTheWindow) {
  Instance * w = Root("w", 40, 30, 200, 120, true);
  Pump();
  HWND hwnd = Handle(w);
  // The extra reference keeps the instance readable after the close destroys it.
  eInstance_IncRef(w); /* to look at it after its destruction */
  ASSERT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  Pump();
  EXPECT_TRUE(Window::State(w, StateFlags::destroyed));
  EXPECT_FALSE(IsWindow(hwnd));
  // Removed from made so TearDown does not touch it again; the DecRef then releases the last
  // reference taken here.
  made.erase(std::find(made.begin(), made.end(), w));
  eInstance_DecRef(w);
}

TEST_F(Win32WindowProcedureTest, TheSystemActivatingAMinimizedRootRestoresItFirst) {
  Instance * other = Root("other", 300, 30, 100, 80);
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  // Making another root active first ensures that w's activation below is a change the driver has
  // to make.
  ChangeActivation(other, true, true, false, false, nullptr, nullptr);
  Window::state.Set(w, WindowState::minimized);
  Pump();
  ASSERT_EQ(Window::Of(w)->state, WindowState::minimized);
  trace.events.clear();
  // The message is sent, so the window procedure has already handled it when SendMessageW returns;
  // the checks need no pump.
  SendMessageW(Handle(w), WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(Window::Of(w)->state, WindowState::normal);
  EXPECT_EQ(Window::Of(Gui()->desktop)->activeChild, w);
  EXPECT_TRUE(Window::State(w, StateFlags::active));
  EXPECT_FALSE(Window::State(other, StateFlags::active));
  const std::vector<std::string> events = Events();
  // Only the presence of OnActivate is checked, because other activation calls may come with it.
  EXPECT_NE(std::find(events.begin(), events.end(), "w OnActivate"), events.end());
}

TEST_F(Win32WindowProcedureTest, TheSystemActivatingABlockedRootActivatesItsDialog) {
  Instance * other = Root("other", 500, 30, 100, 80);
  Instance * w = Root("w", 40, 30, 200, 120);
  Instance * dialog = recording::RecordingWindow::New();
  trace.names[dialog] = "dialog";
  Window::position.Set(dialog, {60, 60});
  Window::size.Set(dialog, {100, 60});
  // A modal dialog whose master is w makes w blocked, which the assertion after the pump confirms.
  Window::master.Set(dialog, w);
  Window::isModal.Set(dialog, true);
  ASSERT_TRUE(Window::Create(dialog));
  made.push_back(dialog);
  Pump();
  ASSERT_EQ(Window::GetModalBlocker(w), dialog);
  ChangeActivation(other, true, true, false, false, nullptr, nullptr);
  ASSERT_FALSE(Window::State(dialog, StateFlags::active));
  // The activation arrives for w's system window, but the toolkit hands it to the dialog that
  // blocks w.
  SendMessageW(Handle(w), WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(Window::Of(Gui()->desktop)->activeChild, dialog);
  EXPECT_TRUE(Window::State(dialog, StateFlags::active));
  EXPECT_FALSE(Window::State(w, StateFlags::active));
}

/* A system window of a procedure not the driver's, as another program's would be. */
LRESULT CALLBACK ForeignProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default window procedure handles every message, so nothing of the driver's runs for this
  // window.
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(Win32WindowProcedureTest, AnotherProgramTakingTheFocusDeactivatesTheRoot) {
  WNDCLASSW foreignClass = {};
  foreignClass.lpfnWndProc = ForeignProcedure;
  foreignClass.hInstance = GetModuleHandleW(nullptr);
  foreignClass.lpszClassName = L"Win32WindowProcedureTest foreign";
  // Only the window's creation is asserted, not the class registration.
  RegisterClassW(&foreignClass);
  HWND foreign = CreateWindowExW(0, foreignClass.lpszClassName, L"foreign", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                 nullptr, nullptr, foreignClass.hInstance, nullptr);
  ASSERT_NE(foreign, nullptr);
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  // Both the system's foreground and the toolkit's activation are set up for w before the focus
  // moves away.
  SetForegroundWindow(Handle(w));
  Pump();
  ASSERT_EQ(GetForegroundWindow(), Handle(w));
  ChangeActivation(w, true, true, false, false, nullptr, nullptr);
  ASSERT_TRUE(Window::State(w, StateFlags::active));
  trace.events.clear();
  /* The system deactivates the root's system window, naming the one it activates. */
  SetForegroundWindow(foreign);
  Pump();
  ASSERT_EQ(GetForegroundWindow(), foreign);
  EXPECT_FALSE(Window::State(w, StateFlags::active));
  // Events, not InputEvents, because the deactivation notice is what this test checks.
  EXPECT_EQ(Events(), std::vector<std::string>{"w OnDeactivate"});
  DestroyWindow(foreign);
}

TEST_F(Win32WindowProcedureTest, TheCompositionWindowGoesToTheCaretAndHoldsKeysBack) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  HWND hwnd = Handle(w);
  /* Without a caret there is nothing to compose at. */
  Gui()->caretOwner = nullptr;
  EXPECT_EQ(SendMessageW(hwnd, WM_IME_STARTCOMPOSITION, 0, 0), 0);
  EXPECT_FALSE(Window::State(w, StateFlags::composing));

  // The composition point is the caret minus the scroll plus a fixed offset: 30 − 5 + 4 = 29 and
  // 40 − 8 + 2 = 34.
  Window::Of(w)->caretPosition = {30, 40};
  Window::Of(w)->caretSize = 12;
  Window::Of(w)->scroll = {5, 8};
  Gui()->caretOwner = w;
  // The start returns 1 once a caret owner exists, and the composing flag is set.
  EXPECT_EQ(SendMessageW(hwnd, WM_IME_STARTCOMPOSITION, 0, 0), 1);
  EXPECT_TRUE(Window::State(w, StateFlags::composing));
  HIMC context = ImmGetContext(hwnd);
  ASSERT_NE(context, nullptr) << "no input context for the window";
  COMPOSITIONFORM form = {};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, (DWORD)CFS_POINT);
  EXPECT_EQ(form.ptCurrentPos.x, 30 - 5 + 4);
  EXPECT_EQ(form.ptCurrentPos.y, 40 - 8 + 2);

  /* Keys wait while the composition runs; the characters it makes come through. */
  trace.events.clear();
  // While composing, the key press and release yield no events with their scan code. Only the
  // character TranslateMessage made arrives, with key code 0.
  PostMessageW(hwnd, WM_KEYDOWN, 'A', KeyBits(30));
  PostMessageW(hwnd, WM_KEYUP, 'A', KeyBits(30, false, true, true));
  Pump();
  EXPECT_EQ(InputEvents(), Pressed("0 97")); /* the character TranslateMessage made */
  /* A composed character moves the window along with the caret. */
  Window::Of(w)->caretPosition = {50, 40};
  PostMessageW(hwnd, WM_CHAR, 0x4E2D, 1);
  Pump();
  EXPECT_EQ(InputEvents(), Pressed("0 20013"));
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.ptCurrentPos.x, 50 - 5 + 4);

  // After the composition ends, keys arrive again with their scan code, as the F2 press shows.
  SendMessageW(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
  EXPECT_FALSE(Window::State(w, StateFlags::composing));
  PostMessageW(hwnd, WM_KEYDOWN, VK_F2, KeyBits(60));
  Pump();
  EXPECT_EQ(InputEvents(), Pressed("60 0"));
  ImmReleaseContext(hwnd, context);
  // The caret owner is cleared so later tests do not start with it set.
  Gui()->caretOwner = nullptr;
}

TEST_F(Win32WindowProcedureTest, EachWindowKeepsItsOwnFirstHalf) {
  Instance * a = Root("a", 40, 30, 200, 120);
  Instance * b = Root("b", 300, 30, 200, 120);
  Pump();
  trace.events.clear();
  // The halves of the two windows interleave. Each window pairs its own first half with its own
  // second half: a gets 0xD83D with 0xDE00, which is 128512, and b gets 0xD840 with 0xDC00, which
  // is 131072.
  const std::pair<Instance *, WPARAM> halves[] = {{a, 0xD83D}, {b, 0xD840}, {a, 0xDE00}, {b, 0xDC00}};
  for (const auto & [window, half] : halves) ASSERT_TRUE(PostMessageW(Handle(window), WM_CHAR, half, 1));
  Pump();
  EXPECT_EQ(InputEvents(), (std::vector<std::string>{"a OnKeyDown 0 128512", "a OnKeyHit 0 128512",
                                                     "b OnKeyDown 0 131072", "b OnKeyHit 0 131072"}));
}

/* ---- Moves and sizes the system makes ---- */

struct PlacementCase {
  const char * name;
  // native: whether the root is framed by the system, as in Root.
  bool native;
  RECT placed;       /* x, y, width, height given to MoveWindow, relative to the desktop */
  bool belowMinimum; /* the window takes its minimum client size instead */
};

// Each row makes a fresh root with a 150x100 client minimum. Earlier rows' roots stay until
// TearDown.
TEST_F(Win32WindowProcedureTest, SystemMovesAndSizesLayTheRootOut) {
  const PlacementCase cases[] = {
      {"frameless, moved and sized", false, {70, 55, 260, 180}, false},
      {"framed, moved and sized", true, {90, 45, 300, 220}, false},
      {"frameless, sized below its minimum", false, {60, 50, 40, 30}, true},
      /* Wider than the system's own least width for a framed window. */
      {"framed, its left edge dragged past its minimum", true, {150, 40, 120, 60}, true},
  };
  for (const PlacementCase & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * w = Root("w", 40, 30, 200, 120, c.native);
    Window::minClientSize.Set(w, {150, 100});
    /* A child that keeps to the bottom right corner shows the layout ran. */
    Instance * corner = recording::RecordingWindow::New();
    Window::parent.Set(corner, w);
    Anchor anchor{};
    anchor.right = {AnchorValueType::offset, {10}};
    anchor.bottom = {AnchorValueType::offset, {10}};
    Window::anchor.Set(corner, anchor);
    Window::size.Set(corner, {30, 20});
    ASSERT_TRUE(Window::Create(corner));
    Pump();
    int dw = 0, dh = 0;
    // The decorations' size turns the client minimum into the window's outer minimum, which is 150
    // + dw wide.
    Window::GetDecorationsSize(w, &dw, &dh);
    const POINT origin = drivers::win32.desktopOrigin;
    const int x = c.placed.left, y = c.placed.top, width = c.placed.right, height = c.placed.bottom;
    // The move is in system coordinates, so the desktop origin is added.
    ASSERT_TRUE(MoveWindow(Handle(w), origin.x + x, origin.y + y, width, height, TRUE));
    /* Sized back to its limit, the window keeps its right edge where the left one was dragged. */
    const int ew = c.belowMinimum ? 150 + dw : width, eh = c.belowMinimum ? 100 + dh : height;
    // Worked example: the frameless row placed at x 60 with width 40 is raised to 150 wide, so ex
    // = 60 + 40 − 150 = −50. Rows above the minimum keep ex = x.
    const int ex = x == 40 ? x : x + width - ew;
    auto * data = Window::Of(w);
    // Waits for the toolkit's position and width to settle, since the system's moves and sizes
    // reach the driver as messages.
    PumpUntil([&] { return data->position.x == ex && data->position.y == y && data->size.w == ew; });
    EXPECT_EQ(data->position.x, ex);
    EXPECT_EQ(data->position.y, y);
    EXPECT_EQ(data->size.w, ew);
    EXPECT_EQ(data->size.h, eh);
    // The system's outer rectangle and client rectangle must agree with what the toolkit recorded.
    RECT system{}, client{};
    ASSERT_TRUE(GetWindowRect(Handle(w), &system));
    EXPECT_EQ(system.left - origin.x, ex);
    EXPECT_EQ(system.right - system.left, ew);
    EXPECT_EQ(system.bottom - system.top, eh);
    ASSERT_TRUE(GetClientRect(Handle(w), &client));
    EXPECT_EQ(data->clientSize.w, client.right);
    EXPECT_EQ(data->clientSize.h, client.bottom);
    EXPECT_EQ(Window::Of(corner)->position.x, data->clientSize.w - 10 - 30);
    EXPECT_EQ(Window::Of(corner)->position.y, data->clientSize.h - 10 - 20);
  }
}

/* ---- Paint requests ---- */

std::string BoxText(const Box & b) {
  // A Box is inclusive on all four sides and is printed as {left,top,right,bottom}.
  return "{" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + "}";
}
// A global, because RecordingUpdate is installed as a plain function and has no other place to
// record to.
std::vector<std::string> screenUpdates; /* the boxes the display copied to the screen */
using UpdatePatch = testkit::SlotPatch<decltype(zovra::gfx::DisplayDriver::Update)>;
// Set from the patch before any paint, so RecordingUpdate can pass each call on.
UpdatePatch::Body originalUpdate = nullptr;
// Records the box and then forwards the call, so the screen is still updated.
void RecordingUpdate(Instance * display, Box * box) {
  screenUpdates.push_back(BoxText(*box));
  originalUpdate(display, box);
}

// updates: the boxes expected from the driver's Update during one paint request, in order.
struct PaintCase {
  const char * name;
  RECT invalid; /* what the system asks to be painted */
  bool layered;
  Box pending; /* the toolkit's own first invalid box; empty when none */
  std::vector<std::string> updates;
};

// Windows RECTs exclude their right and bottom edges while Boxes include them, so {10,20,50,60}
// must arrive as {10,20,49,59}, and the 1x1 {0,0,1,1} as {0,0,0,0}.
TEST_F(Win32WindowProcedureTest, APaintRequestExposesItsRectangle) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  Instance * display = Window::Of(w)->display;
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(Window::State(w, StateFlags::manageDisplay));
  // The layered row's expectation depends on this: with the 888 format no copy is made, and with
  // any other format the rectangle is copied.
  const bool trueColour = zovra::gfx::Display::pixelFormat.Get(display) == zovra::gfx::PixelFormat::pixelFormat888;
  // right < left marks an empty box; the loop adds a pending box only when right ≥ left.
  const Box none{0, 0, -1, -1};
  const PaintCase cases[] = {
      {"the rectangle, right and bottom inclusive", {10, 20, 50, 60}, false, none, {"{10,20,49,59}"}},
      {"one pixel", {0, 0, 1, 1}, false, none, {"{0,0,0,0}"}},
      {"a window about to be repainted whole", {10, 20, 50, 60}, false, {0, 0, 199, 119}, {}},
      {"a window with a part of it to repaint", {10, 20, 50, 60}, false, {0, 0, 100, 119}, {"{10,20,49,59}"}},
      {"a layered window",
       {10, 20, 50, 60},
       true,
       none,
       trueColour ? std::vector<std::string>{} : std::vector<std::string>{"{10,20,49,59}"}},
  };
  Instance * system = zovra::gfx::Display::Of(display)->displaySystem;
  // The display system's driver gets RecordingUpdate in its Update slot; Original returns the body
  // it replaced.
  UpdatePatch updates(zovra::gfx::DisplaySystem::Of(system)->driver, zovra::gfx::DisplayDriver::Update,
                      RecordingUpdate);
  originalUpdate = updates.Original();
  for (const PaintCase & c : cases) {
    SCOPED_TRACE(c.name);
    // The toolkit's invalid area is set to the row's pending box, so it can be seen whether the
    // toolkit's own repaint covers the request.
    Window::Of(w)->invalidArea.Empty();
    if (c.pending.right >= c.pending.left) Window::Of(w)->invalidArea.AddBox(c.pending);
    Window::SetState(w, StateFlags::alphaBlend, c.layered);
    // Any update region the system already holds is cleared, so the paint below asks for exactly
    // c.invalid.
    ValidateRect(Handle(w), nullptr);
    screenUpdates.clear();
    ASSERT_TRUE(InvalidateRect(Handle(w), &c.invalid, FALSE));
    // UpdateWindow sends WM_PAINT directly when the update region is not empty, so the recorded
    // updates are complete when it returns.
    ASSERT_TRUE(UpdateWindow(Handle(w)));
    EXPECT_EQ(screenUpdates, c.updates);
    RECT left{};
    // No update region is left afterwards, which shows the handler validated the request in every
    // row, including rows that copied nothing.
    EXPECT_FALSE(GetUpdateRect(Handle(w), &left, FALSE)) << "the request is answered";
  }
  // The root is returned to an opaque state with nothing pending.
  Window::SetState(w, StateFlags::alphaBlend, false);
  Window::Of(w)->invalidArea.Empty();
}

/* ---- Display changes and the application's activation ---- */

struct DisplayChangeCase {
  const char * name;
  // bits: the colour depth passed as wParam.
  WPARAM bits;
  int width, height;
  bool hidden; /* the toolkit's window is hidden */
  // handled: whether the driver treats the message as a real change and rebuilds.
  bool handled;
};

TEST_F(Win32WindowProcedureTest, ADisplayChangeRebuildsTheDisplaysAndShowsTheRootAgain) {
  Instance * other = Root("other", 300, 30, 100, 80);
  Instance * w = Root("w", 40, 30, 200, 120);
  Window::caption.Set(w, "Ward 3");
  Pump();
  wchar_t caption[64] = {};
  GetWindowTextW(Handle(w), caption, 64);
  ASSERT_NE(std::wstring(caption), L"");
  // The last recorded depth and size are zeroed so the first row counts as new values. The second
  // row then repeats them and is not handled.
  drivers::win32.lastDisplayBits = 0;
  drivers::win32.lastDisplaySize = 0;
  const DisplayChangeCase cases[] = {
      {"new values", 24, 800, 600, false, true},
      {"the same values again", 24, 800, 600, false, false},
      {"a new depth alone", 32, 800, 600, false, true},
      {"a new size alone", 32, 1024, 768, false, true},
      {"a hidden window stays hidden", 16, 640, 480, true, true},
  };
  for (const DisplayChangeCase & c : cases) {
    SCOPED_TRACE(c.name);
    // In the hidden row, the toolkit's visible flag is cleared before the change, and the rebuilt
    // root must stay hidden.
    if (c.hidden) Window::visible.Set(w, false);
    // Before each change, the system window is hidden and the foreground is given to the other
    // root, so showing it again and keeping it inactive can both be checked.
    ShowWindow(Handle(w), SW_HIDE);
    SetForegroundWindow(Handle(other));
    Pump();
    // A stale title shows whether the rebuild restored the toolkit's caption.
    SetWindowTextW(Handle(w), L"stale");
    trace.lifecycle.clear();
    EXPECT_EQ(SendMessageW(Handle(w), WM_DISPLAYCHANGE, c.bits, MAKELPARAM(c.width, c.height)), 0);
    // The driver's flag for a change in progress must be down once the message returns.
    EXPECT_FALSE(drivers::win32.displayChanging);
    wchar_t text[64] = {};
    GetWindowTextW(Handle(w), text, 64);
    EXPECT_EQ(std::wstring(text), c.handled ? std::wstring(caption) : L"stale");
    EXPECT_EQ(IsWindowVisible(Handle(w)) != FALSE, c.handled && !c.hidden);
    EXPECT_NE(GetForegroundWindow(), Handle(w)) << "shown without activation";
    // Lived looks in the lifecycle log, cleared above, for graphics being unloaded and loaded
    // during this message.
    const bool rebuilt = trace.Lived("w OnLoadGraphics");
    EXPECT_EQ(rebuilt, c.handled);
    EXPECT_EQ(trace.Lived("w OnUnloadGraphics"), c.handled);
  }
  Window::visible.Set(w, true);
}

struct ActivateAppCase {
  const char * name;
  // modeSwitching and desktopActive are the state before the message; activated is its wParam.
  bool modeSwitching, desktopActive;
  WPARAM activated;
  // desktopActiveAfter and reorderPending are what must hold after the message.
  bool desktopActiveAfter, reorderPending;
};

TEST_F(Win32WindowProcedureTest, TheApplicationsActivationReachesTheDesktop) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  Instance * desktop = Gui()->desktop;
  // Only one row sets reorderPending: coming back to an inactive desktop with no mode switch. In
  // every row, the desktop's active flag ends up equal to wParam.
  const ActivateAppCase cases[] = {
      {"coming back to an inactive desktop restacks the roots next", false, false, TRUE, true, true},
      {"coming back to an active desktop", false, true, TRUE, true, false},
      {"leaving", false, true, FALSE, false, false},
      {"leaving an inactive desktop", false, false, FALSE, false, false},
      {"coming back during a mode switch only follows", true, false, TRUE, true, false},
      {"leaving during a mode switch", true, true, FALSE, false, false},
  };
  for (const ActivateAppCase & c : cases) {
    SCOPED_TRACE(c.name);
    // The pending flag and the mode switch are reset for each row, so a row sees only its own
    // message's effect.
    drivers::win32.reorderPending = false;
    Window::SetState(desktop, StateFlags::active, c.desktopActive);
    Gui()->modeSwitching = c.modeSwitching;
    EXPECT_EQ(SendMessageW(Handle(w), WM_ACTIVATEAPP, c.activated, 0), 0);
    Gui()->modeSwitching = false;
    EXPECT_EQ(Window::State(desktop, StateFlags::active), c.desktopActiveAfter);
    EXPECT_EQ(drivers::win32.reorderPending, c.reorderPending);
  }
  drivers::win32.reorderPending = false;
}

/* True when `upper` is above `lower` in the system's order. */
bool Above(HWND upper, HWND lower) {
  // GW_HWNDPREV gives the window just above in the system's order, so the loop climbs from lower
  // towards the top.
  for (HWND h = GetWindow(lower, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
    if (h == upper) return true;
  return false;
}

TEST_F(Win32WindowProcedureTest, ComingBackRestacksTheRootsInTheToolkitsOrder) {
  // Each pass makes its own two roots; the first pass's roots stay until TearDown.
  for (const bool inactiveBefore : {true, false}) {
    SCOPED_TRACE(inactiveBefore ? "the desktop was inactive" : "the desktop was active");
    Instance * a = Root("a", 40, 30, 200, 120);
    Instance * b = Root("b", 100, 60, 200, 120);
    Pump();
    ChangeActivation(a, true, true, false, false, nullptr, nullptr);
    Pump();
    /* Another program's doing: b above a for the system only. */
    ASSERT_TRUE(SetWindowPos(Handle(b), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE));
    ASSERT_TRUE(Above(Handle(b), Handle(a)));
    Window::SetState(Gui()->desktop, StateFlags::active, !inactiveBefore);
    // The app activation sets the restack as pending, and the window activation that follows
    // carries it out. In both passes the flag is down at the end, but only the pass with an
    // inactive desktop puts a back above b.
    drivers::win32.reorderPending = false;
    SendMessageW(Handle(a), WM_ACTIVATEAPP, TRUE, 0);
    SendMessageW(Handle(a), WM_NCACTIVATE, TRUE, 0);
    EXPECT_FALSE(drivers::win32.reorderPending);
    EXPECT_EQ(Above(Handle(a), Handle(b)), inactiveBefore);
  }
}

TEST_F(Win32WindowProcedureTest, TheCompositionWindowTakesTheCaretOwnersFont) {
  Instance * w = Root("w", 40, 30, 200, 120);
  Pump();
  Instance * font = zovra::gfx::FontResource::New();
  zovra::gfx::FontResource::faceName.Set(font, "Tahoma");
  zovra::gfx::FontResource::size.Set(font, 12);
  zovra::gfx::FontResource::bold.Set(font, true);
  zovra::gfx::FontResource::italic.Set(font, true);
  Window::font.Set(w, font);
  Gui()->caretOwner = w;
  HWND hwnd = Handle(w);
  // Starting the composition with w as the caret owner gives the input context w's font. The
  // context still holds it after the composition ends.
  EXPECT_EQ(SendMessageW(hwnd, WM_IME_STARTCOMPOSITION, 0, 0), 1);
  Gui()->caretOwner = nullptr;
  SendMessageW(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
  HIMC context = ImmGetContext(hwnd);
  ASSERT_NE(context, nullptr) << "no input context for the window";
  LOGFONTW logFont = {};
  const BOOL kept = ImmGetCompositionFontW(context, &logFont);
  ImmReleaseContext(hwnd, context);
  ASSERT_TRUE(kept) << "the window's input context keeps no composition font";
  HDC dc = GetDC(hwnd);
  // Points become pixels at the screen's vertical resolution, and a negative lfHeight means
  // character height. At 96 pixels per inch, 12 points is 12 × 96 / 72 = 16, giving −16.
  const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(logFont.lfHeight, -(LONG)(12 * pixelsPerInch / 72.0 + 0.5));
  EXPECT_EQ(logFont.lfWeight, FW_BOLD);
  EXPECT_TRUE(logFont.lfItalic);
  EXPECT_FALSE(logFont.lfUnderline);
  EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(std::wstring(logFont.lfFaceName), L"Tahoma");
}

TEST_F(Win32WindowProcedureTest, MessagesBeforeTheWindowIsStoredGoToTheSystem) {
  /* A system window of the driver's class that keeps no Window: everything is the system's. */
  HWND bare = CreateWindowExW(0, drivers::win32WindowClass, L"bare", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(bare, nullptr);
  // A user data of 0 means the driver stored no Window for this system window.
  EXPECT_EQ(GetWindowLongPtrW(bare, GWLP_USERDATA), 0);
  // Without a Window, the procedure answers a hit test exactly as the default procedure does.
  EXPECT_EQ(SendMessageW(bare, WM_NCHITTEST, 0, MAKELPARAM(0, 0)),
            DefWindowProcW(bare, WM_NCHITTEST, 0, MAKELPARAM(0, 0)));
  PostMessageW(bare, WM_KEYDOWN, 'A', KeyBits(30));
  PostMessageW(bare, WM_LBUTTONDOWN, 0, Point(1, 1));
  Pump();
  // Input posted to the bare window reaches no recording handler.
  EXPECT_TRUE(trace.events.empty());
  DestroyWindow(bare);
}

/* Other programs can post any message with any parameters to a root. */
TEST_F(Win32WindowProcedureTest, RandomMessagesNeverCrashOrReachAGoneWindow) {
  const UINT messages[] = {WM_KEYDOWN,
                           WM_KEYUP,
                           WM_SYSKEYDOWN,
                           WM_SYSKEYUP,
                           WM_CHAR,
                           WM_DEADCHAR,
                           WM_SYSCHAR,
                           WM_MOUSEWHEEL,
                           WM_MOUSEMOVE,
                           WM_NCMOUSEMOVE,
                           WM_LBUTTONDOWN,
                           WM_LBUTTONUP,
                           WM_LBUTTONDBLCLK,
                           WM_RBUTTONDOWN,
                           WM_RBUTTONUP,
                           WM_RBUTTONDBLCLK,
                           WM_MBUTTONDOWN,
                           WM_MBUTTONUP,
                           WM_MBUTTONDBLCLK,
                           WM_IME_STARTCOMPOSITION,
                           WM_IME_ENDCOMPOSITION,
                           WM_NCHITTEST,
                           WM_SETCURSOR,
                           WM_MOVE,
                           WM_SIZE,
                           WM_NCACTIVATE,
                           WM_ACTIVATEAPP,
                           WM_QUERYNEWPALETTE,
                           WM_PALETTECHANGED,
                           WM_PAINT};
  Instance * w = nullptr;
  // Each of the 150 runs posts between 1 and 8 messages drawn from the list. A new root is made
  // only when none exists or the last one was destroyed, and it is framed by the system half of
  // the time.
  fuzz::Run(150, [&](fuzz::Rng & rng, uint64_t) {
    if (!w || Window::State(w, StateFlags::destroyed)) w = Root("w", 40, 30, 200, 120, rng.OneIn(2));
    ASSERT_NE(Handle(w), nullptr);
    const int count = 1 + (int)rng.Below(8);
    for (int i = 0; i < count; i++) {
      const UINT message = messages[rng.Below(sizeof messages / sizeof messages[0])];
      // A third of the parameters come from the fuzz library's interesting numbers; the rest are
      // fully random.
      const WPARAM wParam = rng.OneIn(3) ? (WPARAM)fuzz::InterestingNumber(rng) : (WPARAM)rng.Next();
      const LPARAM lParam = rng.OneIn(3) ? (LPARAM)(int32_t)fuzz::InterestingNumber(rng) : (LPARAM)rng.Next();
      PostMessageW(Handle(w), message, wParam, lParam);
    }
    /* Halves of characters beyond the BMP, paired or not, among the rest. */
    if (rng.OneIn(3)) {
      const int halves = 1 + (int)rng.Below(3);
      for (int i = 0; i < halves; i++)
        PostMessageW(Handle(w), WM_CHAR, (rng.OneIn(2) ? 0xD800 : 0xDC00) + (WPARAM)rng.Below(0x400), 1);
    }
    /* Sizing carries a rectangle the system owns: any rectangle, sent. */
    if (rng.OneIn(4)) {
      RECT r{(LONG)(int32_t)rng.Next(), (LONG)(int32_t)rng.Next(), (LONG)(int32_t)rng.Next(),
             (LONG)(int32_t)rng.Next()};
      // C++ remainder keeps the sign, so each side lies between −99999 and 99999. Inverted and
      // empty rectangles still occur.
      r.left %= 100000, r.top %= 100000, r.right %= 100000, r.bottom %= 100000;
      // The edge is 0 to 9. WMSZ_ values run from 1 to 8, so 0 and 9 are edges that name no side.
      SendMessageW(Handle(w), WM_SIZING, (WPARAM)rng.Below(10), reinterpret_cast<LPARAM>(&r));
    }
    Pump();
    // A random message may leave a destroyed window as the caret owner, so it is cleared before
    // the next run reads it.
    if (Gui()->caretOwner && Window::State(Gui()->caretOwner, StateFlags::destroyed)) Gui()->caretOwner = nullptr;
    // A random button press can take the capture, so it is released before the next run.
    Window::ReleaseCapture(w);
    for (const std::string & e : trace.events) {
      // Every event must come from the root w; none may name another window.
      EXPECT_EQ(e.rfind("w On", 0), 0u) << e;
      /* A key event's character is whole: never a UTF-16 half. */
      if (e.rfind("w OnKey", 0) == 0) {
        // The last field of a key event is its character, parsed as a decimal number.
        const unsigned long ch = std::stoul(e.substr(e.rfind(' ') + 1));
        EXPECT_FALSE(ch >= 0xD800 && ch <= 0xDFFF) << e;
      }
    }
    trace.events.clear();
  });
}

}  // namespace
