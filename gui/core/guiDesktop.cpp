/* The application's calls into the desktop window and its children.
 *
 * The main loop, the display update, the desktop's position and the mode switch reach the Window
 * class only through these functions. Until the Window class is built there is no desktop: each
 * function does what it does for an application without one.
 */
#include "gui/core/guiLoopInternal.h"

namespace zovra::gui {

void MakeDesktop(Instance *) {}
void ReleaseDesktop(Instance *) {}
void SetDesktopCaption(Instance *, const char *) {}
void CreateAutoWindows(Instance *) {}
bool AnyTopLevelShown(Instance *) { return false; }
void LockChildDisplays(Instance *) {}
void UnlockChildDisplays(Instance *) {}
void UpdateDesktopDisplay(Instance *) {}
bool PlaceDesktop(Instance *, int, int, int, int, bool) { return true; }
void UnloadDesktopGraphics(Instance *) {}
bool SetupDesktopDisplay(Instance *) { return true; }
bool LoadDesktopGraphics(Instance *, bool) { return true; }
void ActivateDesktop(Instance *, bool) {}
void RepaintDesktop(Instance *) {}
void ApplyWindowSkin(const char *) {}
void UnapplyWindowSkin() {}

}  // namespace zovra::gui
