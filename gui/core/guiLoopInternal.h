/* What the application's sources share among themselves (not for other code): the Main override's
 * handle, the once-flag of Initialize, the GUI error texts, and the application's calls into the
 * desktop window (gui/core/guiDesktop.cpp), the one place the loop and the mode switch reach the
 * Window class.
 */
#pragma once

#include "gui/core/guiApplication.h"

namespace zovra::gui {

/* Application's Main, which GuiApplication overrides. */
inline VirtualMethod<void(Instance *)> applicationMain{"void Main(void)"};

/* Initialize ran for `app` (and has not been undone by a switch that left no driver). */
bool InitializeRan(Instance * app);
/* Clears the once-flag: the application it belonged to goes. */
void ForgetInitialize();

/* Logs a GUI error with the GUI table's translated text and `details`. */
void LogGuiError(GuiErrorCode code, const char * details);
/* Registers nothing yet: the GUI texts are translated when they are logged. */
bool RegisterGuiErrorTexts(Module * module);

/* ---- The desktop (gui/core/guiDesktop.cpp) ---- */

/* Makes the desktop window when there is none (Initialize's step). */
void MakeDesktop(Instance * app);
/* Destroys the desktop with code 0 and releases it (the destructor's first step). */
void ReleaseDesktop(Instance * app);
/* The desktop's caption follows appName. */
void SetDesktopCaption(Instance * app, const char * name);
/* Creates every auto-created desktop child not created yet, the walk starting again after each
   success. */
void CreateAutoWindows(Instance * app);
/* Whether a child of the desktop is both created and visible. */
bool AnyTopLevelShown(Instance * app);
/* Takes (and releases) the displayMutex of every desktop child that has one, in child order. */
void LockChildDisplays(Instance * app);
void UnlockChildDisplays(Instance * app);
/* UpdateDisplay's work on the desktop and its children. */
void UpdateDesktopDisplay(Instance * app);
/* The desktop parts of SetDesktopPosition. */
bool PlaceDesktop(Instance * app, int x, int y, int w, int h, bool moveChildren);
/* The mode switch's calls: unload and reload the desktop's graphics, set its display up, mark it
   active (placed at 0, 0 in full screen), repaint it. */
void UnloadDesktopGraphics(Instance * app);
bool SetupDesktopDisplay(Instance * app);
bool LoadDesktopGraphics(Instance * app, bool resetAnchors);
void ActivateDesktop(Instance * app, bool fullScreen);
void RepaintDesktop(Instance * app);
/* Applies the skin named `name` to the Window class, or takes the applied one off. */
void ApplyWindowSkin(const char * name);
void UnapplyWindowSkin();
/* The destructor's step: the Window class without its skin, no skin current. */
void UnapplyCurrentSkin(Instance * app);

/* Ends overdue connections of every shared listening service that checks time-outs (a method
   "CheckTimeOuts" of its class), between the loop's waits. */
void CheckServiceTimeOuts();

}  // namespace zovra::gui
