/* The console driver's state, shared by its operations and its input translation. */
#pragma once

#include "gui/drivers/win32ConsoleInterface.h"

namespace zovra::gui::drivers {

struct ConsoleState {
  HANDLE input = nullptr, output = nullptr; /* the console's, from Initialize */
  bool allocated = false;                   /* Initialize made the console: Terminate lets it go */
  bool pressed[256] = {};                   /* by key code: the key is down */
  Box range = {0, 0, 0, 0};                 /* mouse positions are clamped to it (pixels) */
  int mouseX = 0, mouseY = 0;               /* the last position delivered */
  DWORD buttons = 0;                        /* the button state of the last mouse record */
  UINT_PTR timer = 0;                       /* the 54 ms thread timer */
};
extern ConsoleState console;

}  // namespace zovra::gui::drivers
