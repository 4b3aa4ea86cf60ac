/* The window core's calls a menu or another control makes beyond control.h's: resources loaded
 * with a window's graphics, activating a window, and cutting text on a character.
 */
#pragma once

#include <cstddef>

#include "gui/core/window.h"

namespace zovra::gui {

/* A resource (font, bitmap) the window loads with its graphics, one reference held; and its
   removal (windowRoots.cpp). */
void AddResource(Instance * self, Instance * resource);
void RemoveResource(Instance * self, Instance * resource);

/* Gives the window the focus, activating its parents with it (windowActivation.cpp). */
void Window_Activate(Instance * self);

/* Length of `text` (`length` bytes) cut to `limit` bytes without splitting a UTF-8 character
   (windowCaptionFormat.cpp). */
size_t CutOnCharacter(const char * text, size_t length, size_t limit);

}  // namespace zovra::gui
