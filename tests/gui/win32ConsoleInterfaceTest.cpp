/* The console driver: input records translated into the desktop's calls (held keys, moves within
   one cell, clamping, several buttons in one record, double clicks, buffer sizes), the same
   records through Wine's console, the caret read back from the console, and seeded random
   records. */
#include <gtest/gtest.h>

/* Before windows.h, whose macros would rename the file fixture's calls. */
#include "tests/gui/guiFixture.h"
// clang-format off
#include <windows.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

#include "gui/core/clipBoard.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/window.h"
#include "gui/drivers/win32ConsoleInterface.h"
#include "tests/common/fuzz.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::drivers;

namespace {

// Each call the driver delivers, as one line of text, cleared per test and per case and compared
// whole with the expected list, so order and count both matter.
std::vector<std::string> calls;
// RecordMouse's answer to a double click: when true the driver follows the double click with a
// press, and when false no press follows, as AConsumedDoubleClickIsNoPress shows.
bool doubleClickAnswer = true;

// Both tables are indexed by the event's integer value, so their order has to match the enums'
// order.
const char * const keyNames[] = {"down", "hit", "up"};
const char * const mouseNames[] = {"move",     "leftDown", "middleDown", "rightDown",    "leftUp",
                                   "middleUp", "rightUp",  "leftDouble", "middleDouble", "rightDouble"};

// Splits `key` into its code and modifier bits for the line and accepts every key; the character
// prints unsigned, so 0xE9 shows as 233.
bool RecordKey(ConsoleKeyEvent event, uint32 key, uint32 character) {
  char line[96];
  snprintf(line, sizeof line, "%s %u mods %x char %u", keyNames[(int)event], KeyCodeOf(key), ModifiersOf(key),
           character);
  calls.push_back(line);
  return true;
}

// Accepts every event except a double click, whose answer comes from doubleClickAnswer.
bool RecordMouse(ConsoleMouseEvent event, int x, int y, uint32 modifiers, bool consequential, bool activate) {
  char line[96];
  snprintf(line, sizeof line, "%s %d,%d mods %x%s%s", mouseNames[(int)event], x, y, modifiers,
           consequential ? " consequential" : "", activate ? " activate" : "");
  calls.push_back(line);
  // This relies on the three double clicks being the last events, as they are last in mouseNames.
  return (int)event >= (int)ConsoleMouseEvent::leftDoubleClick ? doubleClickAnswer : true;
}

// Each record repeats once, so a held key is a run of down records: the first becomes "down" and
// each later one becomes "hit".
INPUT_RECORD Key(bool down, WORD scan, char character, DWORD control = 0) {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualScanCode = scan;
  r.Event.KeyEvent.uChar.AsciiChar = character;
  r.Event.KeyEvent.dwControlKeyState = control;
  return r;
}

// Positions are console cells, which the driver reports in pixels: cell (3,2) arrives as 24,32, so
// a column is 8 pixels wide and a row 16 high.
INPUT_RECORD Mouse(SHORT column, SHORT row, DWORD buttons, DWORD flags, DWORD control = 0) {
  INPUT_RECORD r = {};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = COORD{column, row};
  r.Event.MouseEvent.dwButtonState = buttons;
  r.Event.MouseEvent.dwEventFlags = flags;
  r.Event.MouseEvent.dwControlKeyState = control;
  return r;
}

constexpr DWORD leftButton = FROM_LEFT_1ST_BUTTON_PRESSED, rightButton = RIGHTMOST_BUTTON_PRESSED;

// Sends the driver's deliveries to the recording functions for each test and puts the previous
// ones back afterwards.
class Win32ConsoleTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    calls.clear();
    doubleClickAnswer = true;
    // Saved before it is replaced so TearDown can restore it for later tests.
    saved = consoleDelivery;
    consoleDelivery = {RecordKey, RecordMouse};
    // Clears the driver's input state so a key or cell left by an earlier test cannot turn a first
    // down into a hit or swallow a first move.
    ResetConsoleInput();
    // The widest range, so positions pass unclamped; PositionsAreClampedToTheMouseRange narrows
    // it.
    Box everywhere{0, 0, 2147483647, 2147483647};
    Interface::SetMouseRange(Win32ConsoleInterface::_class, nullptr, &everywhere);
  }
  void TearDown() override {
    consoleDelivery = saved;
    GuiFixture::TearDown();
  }
  // Hands records straight to the driver's handler, with no console involved.
  void Feed(const std::vector<INPUT_RECORD> & records) {
    for (const INPUT_RECORD & r : records) HandleConsoleRecord(r);
  }
  ConsoleDelivery saved;
};

TEST_F(Win32ConsoleTest, RecordsBecomeTheDesktopsCalls) {
  const struct {
    const char * name;
    std::vector<INPUT_RECORD> records;
    std::vector<std::string> expected;
  } cases[] = {
      {"a held key: down, a hit per repeat, up",
       {Key(true, 30, 'a'), Key(true, 30, 'a'), Key(true, 30, 'a'), Key(false, 30, 'a')},
       {"down 30 mods 0 char 97", "hit 30 mods 0 char 97", "hit 30 mods 0 char 97", "up 30 mods 0 char 97"}},
      {"Shift+A and Ctrl with either Alt",
       {Key(true, 30, 'A', SHIFT_PRESSED), Key(false, 30, 'A', SHIFT_PRESSED),
        Key(true, 46, 0, LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED)},
       {"down 30 mods 1 char 65", "up 30 mods 1 char 65", "down 46 mods 6 char 0"}},
      {"an enhanced key is its extended twin", {Key(true, 28, 13, ENHANCED_KEY)}, {"down 96 mods 0 char 13"}},
      {"a character above 127 stays unsigned", {Key(true, 40, (char)0xE9)}, {"down 40 mods 0 char 233"}},
      {"scan codes beyond the key flags are dropped", {Key(true, 256, 'x'), Key(true, 65535, 'x')}, {}},
      {"two moves in one cell, one call",
       {Mouse(3, 2, 0, MOUSE_MOVED), Mouse(3, 2, 0, MOUSE_MOVED), Mouse(4, 2, 0, MOUSE_MOVED, SHIFT_PRESSED)},
       {"move 24,32 mods 0", "move 32,32 mods 1"}},
      {"both buttons in one record, both released in one",
       {Mouse(1, 1, 0, MOUSE_MOVED), Mouse(1, 1, leftButton | rightButton, 0, LEFT_CTRL_PRESSED), Mouse(1, 1, 0, 0)},
       {"move 8,16 mods 0", "leftDown 8,16 mods 2 activate", "rightDown 8,16 mods 2 activate", "leftUp 8,16 mods 0",
        "rightUp 8,16 mods 0"}},
      {"a double click: down, up, double click, then its press, up",
       {Mouse(0, 0, leftButton, 0), Mouse(0, 0, 0, 0), Mouse(0, 0, leftButton, DOUBLE_CLICK), Mouse(0, 0, 0, 0)},
       {"leftDown 0,0 mods 0 activate", "leftUp 0,0 mods 0", "leftDouble 0,0 mods 0 activate", "leftDown 0,0 mods 0",
        "leftUp 0,0 mods 0"}},
  };
  // The cases share one fixture, so each case repeats SetUp's reset and range itself.
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    ResetConsoleInput();
    Box everywhere{0, 0, 2147483647, 2147483647};
    Interface::SetMouseRange(Win32ConsoleInterface::_class, nullptr, &everywhere);
    Feed(c.records);
    // For example, Ctrl with right Alt gives mods 6 (Ctrl 2 plus Alt 4), and the enhanced scan 28
    // arrives as 96.
    EXPECT_EQ(calls, c.expected);
  }
}

// With the double click consumed, only the release follows it and no rightDown is sent.
TEST_F(Win32ConsoleTest, AConsumedDoubleClickIsNoPress) {
  doubleClickAnswer = false;
  Feed({Mouse(0, 0, rightButton, DOUBLE_CLICK), Mouse(0, 0, 0, 0)});
  EXPECT_EQ(calls, (std::vector<std::string>{"rightDouble 0,0 mods 0 activate", "rightUp 0,0 mods 0"}));
}

// Cells map to pixels and then clamp: (50,50) is 400,800 and becomes 100,200; (-3,-3) is -24,-48
// and becomes 16,32; (5,5) is 40,80 and stays inside.
TEST_F(Win32ConsoleTest, PositionsAreClampedToTheMouseRange) {
  Box range{16, 32, 100, 200};
  Interface::SetMouseRange(Win32ConsoleInterface::_class, nullptr, &range);
  Feed({Mouse(0, 0, 0, MOUSE_MOVED), Mouse(50, 50, 0, MOUSE_MOVED), Mouse(5, 5, 0, MOUSE_MOVED),
        Mouse(-3, -3, 0, MOUSE_MOVED)});
  EXPECT_EQ(calls, (std::vector<std::string>{"move 16,32 mods 0", "move 100,200 mods 0", "move 40,80 mods 0",
                                             "move 16,32 mods 0"}));
  // The stored position is the clamped one from the last move, not the raw cell.
  int x = 0, y = 0;
  Interface::GetMousePosition(Win32ConsoleInterface::_class, &x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 32);
}

// State is kept per translated code, so the enhanced scan 28 is held as 96 and 28 itself stays up;
// 300 is beyond the table and reads false.
TEST_F(Win32ConsoleTest, KeyStateFollowsTheRecords) {
  Feed({Key(true, 42, 0), Key(true, 28, 13, ENHANCED_KEY)});
  EXPECT_TRUE(Interface::GetKeyState(Win32ConsoleInterface::_class, 42));
  EXPECT_TRUE(Interface::GetKeyState(Win32ConsoleInterface::_class, 96));
  EXPECT_FALSE(Interface::GetKeyState(Win32ConsoleInterface::_class, 28));
  Feed({Key(false, 42, 0)});
  EXPECT_FALSE(Interface::GetKeyState(Win32ConsoleInterface::_class, 42));
  EXPECT_FALSE(Interface::GetKeyState(Win32ConsoleInterface::_class, 300));
}

/* The record sizes the console's buffer; the desktop's size follows through SetDesktopPosition
   with its children moved, whose layout then places the desktop. */
TEST_F(Win32ConsoleTest, ABufferSizeRecordSizesTheConsoleBuffer) {
  MakeGuiApplication();
  GuiApplication::Initialize(app, false); /* makes the desktop */
  Class * driver = Win32ConsoleInterface::_class;
  // Initialize then opens its own console, and CONOUT$ names that console's active buffer.
  FreeConsole(); /* the console the test runner gave: the driver makes its own */
  ASSERT_TRUE(Interface::Initialize(driver));
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  INPUT_RECORD r = {};
  r.EventType = WINDOW_BUFFER_SIZE_EVENT;
  r.Event.WindowBufferSizeEvent.dwSize = COORD{100, 40};
  HandleConsoleRecord(r);
  CONSOLE_SCREEN_BUFFER_INFO buffer = {};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &buffer));
  EXPECT_EQ(buffer.dwSize.X, 100);
  EXPECT_EQ(buffer.dwSize.Y, 40);
  /* A negative size is no size: the buffer is refused it and stays. */
  r.Event.WindowBufferSizeEvent.dwSize = COORD{-5, -1};
  HandleConsoleRecord(r);
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &buffer));
  EXPECT_EQ(buffer.dwSize.X, 100);
  CloseHandle(output);
  Interface::Terminate(driver);
}

// Here the records go through a real console's input queue rather than Feed.
TEST_F(Win32ConsoleTest, RecordsWrittenToTheConsoleArriveInOrder) {
  Class * driver = Win32ConsoleInterface::_class;
  FreeConsole(); /* the console the test runner gave: the driver makes its own */
  ASSERT_TRUE(Interface::Initialize(driver));
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(input, INVALID_HANDLE_VALUE);
  FlushConsoleInputBuffer(input);
  Box everywhere{0, 0, 2147483647, 2147483647}; /* the range starts empty */
  Interface::SetMouseRange(driver, nullptr, &everywhere);
  // An empty queue makes ProcessInput return false.
  EXPECT_FALSE(Interface::ProcessInput(driver, true)) << "nothing pending";
  const INPUT_RECORD records[] = {Key(true, 30, 'a'), Key(true, 30, 'a'), Key(false, 30, 'a'),
                                  Mouse(2, 1, 0, MOUSE_MOVED)};
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(input, records, 4, &written));
  ASSERT_EQ(written, 4u);
  // Without processAll a single record is handled; the other three stay queued for the next pass.
  EXPECT_TRUE(Interface::ProcessInput(driver, false));
  EXPECT_EQ(calls, (std::vector<std::string>{"down 30 mods 0 char 97"})) << "one record without processAll";
  EXPECT_TRUE(Interface::ProcessInput(driver, true));
  // Cell (2,1) comes out as 16,16: 2×8 and 1×16.
  EXPECT_EQ(calls, (std::vector<std::string>{"down 30 mods 0 char 97", "hit 30 mods 0 char 97", "up 30 mods 0 char 97",
                                             "move 16,16 mods 0"}));
  CloseHandle(input);
  Interface::Terminate(driver);
}

TEST_F(Win32ConsoleTest, TheCaretIsTheConsolesCursor) {
  MakeGuiApplication();
  GuiApplication::Initialize(app, false); /* makes the desktop */
  Class * driver = Win32ConsoleInterface::_class;
  FreeConsole(); /* the console the test runner gave: the driver makes its own */
  ASSERT_TRUE(Interface::Initialize(driver));
  // The desktop's client size decides where the caret counts as shown.
  Window::Of(Gui()->desktop)->clientSize = {640, 400};
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  const struct {
    int x, y, size;
    SHORT column, row;
    DWORD shownSize;
    bool visible;
  } cases[] = {{80, 48, 25, 10, 3, 25, true}, {17, 31, 0, 2, 1, 99, false}, {700, 16, 50, 87, 1, 50, false}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.x);
    Interface::SetCaret(driver, c.x, c.y, c.size);
    CONSOLE_CURSOR_INFO info = {};
    ASSERT_TRUE(GetConsoleCursorInfo(output, &info));
    EXPECT_EQ(info.dwSize, c.shownSize);
    EXPECT_EQ((bool)info.bVisible, c.visible);
    CONSOLE_SCREEN_BUFFER_INFO buffer = {};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &buffer));
    EXPECT_EQ(buffer.dwCursorPosition.X, c.column);
    EXPECT_EQ(buffer.dwCursorPosition.Y, c.row);
  }
  CloseHandle(output);
  Interface::Terminate(driver);
}

/* The console's clipboard is Unicode text like the Win32 driver's: 8-bit text would garble any
   character beyond ASCII. */
TEST_F(Win32ConsoleTest, ClipboardRoundTripKeepsNonAsciiText) {
  MakeGuiApplication();
  Class * driver = Win32ConsoleInterface::_class;
  for (const char * text : {"", "Z\xc3\xbcrich", "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80"}) {
    SCOPED_TRACE(text);
    // The block is sized like ClipBoard::Data and zeroed; AllocateClipboard then gives it room for
    // the text plus its terminator.
    uint8_t block[sizeof(ClipBoard::Data)] = {};
    ASSERT_TRUE(Interface::AllocateClipboard(driver, block, (uint)strlen(text) + 1));
    memcpy(ClipBoard::Of(block)->text, text, strlen(text) + 1);
    ASSERT_TRUE(Interface::SaveClipboard(driver, block));
    // Unloading between the save and the load makes the load come from the system clipboard, not
    // from text the block still holds.
    Interface::UnloadClipboard(driver, block);
    ASSERT_TRUE(Interface::LoadClipboard(driver, block));
    EXPECT_STREQ(ClipBoard::Of(block)->text, text);
    Interface::UnloadClipboard(driver, block);
  }
}

// The checks hold for any record: the mouse stays within the 640×400 range and a record never
// yields more than six calls.
TEST_F(Win32ConsoleTest, FuzzRecords) {
  Box range{0, 0, 639, 399};
  Interface::SetMouseRange(Win32ConsoleInterface::_class, nullptr, &range);
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    INPUT_RECORD r;
    uint8_t * bytes = reinterpret_cast<uint8_t *>(&r);
    // Every byte is random, including positions, scan codes and flags.
    for (size_t i = 0; i < sizeof r; i++) bytes[i] = rng.Byte();
    const WORD kinds[] = {KEY_EVENT, MOUSE_EVENT, WINDOW_BUFFER_SIZE_EVENT, MENU_EVENT, FOCUS_EVENT};
    // Seven records in eight get one of the five known event types; the eighth keeps its random
    // type, which the driver must also survive.
    if (!rng.OneIn(8)) r.EventType = kinds[rng.Below(5)];
    calls.clear();
    HandleConsoleRecord(r);
    int x = -1, y = -1;
    Interface::GetMousePosition(Win32ConsoleInterface::_class, &x, &y);
    EXPECT_TRUE(x >= 0 && x <= 639 && y >= 0 && y <= 399) << x << "," << y;
    // The calls are cleared before each record, so this bounds what a single record can cause.
    EXPECT_LE(calls.size(), 6u);
  });
}

}  // namespace
