/* The registration of the interface drivers, in the runtime's module order. */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gui::drivers {

/* Registers Win32Interface into `module`. */
bool RegisterWin32InterfaceModule(Module * module);
/* Registers Win32ConsoleInterface into `module`. */
bool RegisterWin32ConsoleInterfaceModule(Module * module);

}  // namespace zovra::gui::drivers
