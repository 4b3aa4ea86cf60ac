/* Win32ConsoleInterface: the interface driver that runs the GUI in a Windows console.
 *
 * The desktop is the console's screen buffer; a character cell counts as 8 x 16 pixels. Keys
 * and the mouse come from the console's input records, translated here into calls on the
 * desktop window; every root window shares the console's output handle. The driver hosts the
 * text-mode display driver "Win32Console". The clipboard holds Unicode text, converted from and
 * to UTF-8 as the Win32 driver's does.
 */
#pragma once

#include <windows.h>

#include "gui/core/interface.h"

namespace zovra::gui::drivers {

struct Win32ConsoleInterface : RuntimeClass<Win32ConsoleInterface> {
  static constexpr ClassDeclaration declaration{"zovra::gui::drivers::Win32ConsoleInterface", "zovra::gui::Interface",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<Win32ConsoleInterface> & c);
};

/* A character cell's size in pixels. */
constexpr int consoleCellWidth = 8, consoleCellHeight = 16;

/* ORDER ConsoleKeyEvent, ConsoleMouseEvent: the desktop's handlers they become (consoleHandlers). */
enum class ConsoleKeyEvent { down, hit, up };
enum class ConsoleMouseEvent {
  move,
  leftDown,
  middleDown,
  rightDown,
  leftUp,
  middleUp,
  rightUp,
  leftDoubleClick,
  middleDoubleClick,
  rightDoubleClick
};

/* Where translated input goes: by default the desktop window's handlers, with an activating
   click flagged in the modifiers. A handler's answer is returned (false: consumed). */
struct ConsoleDelivery {
  bool (*key)(ConsoleKeyEvent event, uint32 key, uint32 character);
  bool (*mouse)(ConsoleMouseEvent event, int x, int y, uint32 modifiers, bool consequential, bool activate);
};
extern ConsoleDelivery consoleDelivery;

/* Translates one console input record; records of other kinds are ignored. */
void HandleConsoleRecord(const INPUT_RECORD & record);

/* Empties the driver's key and mouse state (pressed keys, position, buttons, range). */
void ResetConsoleInput();

}  // namespace zovra::gui::drivers
