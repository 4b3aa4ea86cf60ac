/* GuiApplication: the application class of every program that shows windows.
 *
 * It owns the desktop window (the parent of every top-level window), the interface driver (the
 * class that talks to the system, gui/core/interface.h), the current skin (gui/core/skin.h), the
 * nine system cursors, the running timers, the application lock and the wait machinery, and it
 * runs the main loop on the GUI thread: repaint what changed, deliver network events, file-change
 * notifications, due timers and window-system input, let the program do its per-pass work (Cycle)
 * and sleep when there is nothing to do.
 *
 * The network thread, the connect threads and the file monitor thread wake the GUI thread through
 * the system record's event semaphore (SignalSystemEvent), which the first application creates and
 * destroys. Other threads take the application lock before they touch windows or the application.
 *
 * The program's Application instance becomes a GuiApplication by evolving into an application
 * class derived from it; the first GuiApplication constructed is `guiApp`.
 */
#pragma once

#include "graphics/pixelFormat.h"
#include "object/containers/oldList.h"
#include "object/form/runtime.h"
#include "object/types/geometry.h"
#include "system/errorLog.h"

namespace zovra::gui {

struct GuiApplication : RuntimeClass<GuiApplication> {
  static constexpr ClassDeclaration declaration{"zovra::gui::GuiApplication", "zovra::com::Application",
                                                zovra::com::normalClass, zovra::com::publicAccess};
  /* ORDER GuiApplication members: the registered order. Window, Cursor, Bitmap and Timer fields
     hold instances; the fields from prevWindow to acquiredPosition, interimWindow and
     caretVisible belong to the window code. */
  struct Data {
    bool32 textMode;                     /* the GUI runs on a text-mode (console) driver */
    Class * interfaceDriver;             /* the current Interface subclass; null: none */
    Class * currentSkin;                 /* the current Skin subclass; null: none */
    Instance * desktop;                  /* the desktop Window: the parent of every top-level window */
    bool32 modeSwitching;                /* SwitchMode is changing driver or mode */
    bool32 fullScreenMode;               /* the driver runs full screen */
    bool32 fullScreen;                   /* the mode last switched to: full screen */
    zovra::gfx::Resolution resolution;   /* ... its resolution */
    zovra::gfx::PixelFormat pixelFormat; /* ... its colour depth */
    int32_t refreshRate;                 /* ... its refresh rate */
    char * driver;                       /* the current graphics driver's name; owned; null: none yet */
    Instance * systemCursors[9];         /* one Cursor per SystemCursor value, index = value */
    bool32 cursorUpdate;                 /* the full-screen cursor needs redrawing */
    zovra::sys::OldList customCursors;   /* drawn Cursors; nothing adds to it */
    zovra::sys::OldList timers;          /* the started Timers in start order, linked through their data */
    Instance * prevWindow;               /* the window last under the mouse */
    Instance * windowCaptured;           /* the window holding the mouse capture */
    Instance * windowMoving;             /* the window being moved or resized by the user */
    zovra::sys::Point movingLast;        /* the drag's reference point */
    zovra::sys::Point positionBefore;    /* the moving window's position when the move began */
    zovra::sys::Size sizeBefore;         /* ... and its size */
    zovra::sys::Point movingPointer;     /* the pointer position the drag last handled */
    bool32 resizing;                     /* the move is a resize ... */
    bool32 resizeX, resizeEndX;          /* ... of the left or right edge */
    bool32 resizeY, resizeEndY;          /* ... of the top or bottom edge */
    Instance * windowScrolling;          /* the window scrolled by a middle-button drag */
    zovra::sys::Point scrollBefore;      /* its scroll position when the drag began */
    zovra::sys::Point scrollStart;       /* the pointer position when the drag began */
    Instance * cursorBackground;         /* Bitmap behind a full-screen cursor; owned */
    Instance * caretOwner;               /* the window whose caret is shown */
    Instance * acquiredWindow;           /* the window that acquired the input */
    zovra::sys::Point acquiredPosition;  /* the pointer position when it did */
    Instance * currentCursor;            /* the cursor last set through SetCurrentCursor */
    bool32 alwaysEmptyInput;             /* each pass empties the driver's whole input queue */
    void * waitMutex;                    /* Mutex held by the GUI thread for the whole of its sleep */
    bool32 waiting;                      /* the GUI thread sleeps in the driver's Wait */
    void * lockMutex;                    /* Mutex: the application lock (recursive) */
    Instance * interimWindow;            /* receives the keys sent to the desktop */
    bool32 caretVisible;                 /* the system caret is shown */
    char * appName;                      /* owned; under maxAppName bytes; the desktop's caption */
    uint timerResolution;                /* hertz handed to the driver's SetTimerResolution */
    zovra::sys::Size virtualScreen;      /* the whole virtual screen's size (all monitors) */
    zovra::sys::Point virtualScreenPos;  /* ... and its origin */
    int64 mainThread;                    /* the thread that constructed the application */
  };
  /* appName's bound, its terminator included: a longer name is cut on a character boundary. */
  static constexpr int maxAppName = 1024;

  /* ORDER GuiApplication slots: after Application's Main. An application class overrides them;
     without a body Init and Cycle answer true. Cycle gets whether the pass was idle; false keeps
     the loop from sleeping. */
  static inline VirtualMethod<bool(Instance *)> Init{"bool Init(void)"};
  static inline VirtualMethod<bool(Instance *, bool)> Cycle{"bool Cycle(bool idle)"};
  static inline VirtualMethod<void(Instance *)> Terminate{"void Terminate(void)"};

  /* ORDER GuiApplication properties */
  static inline PropertyRef<const char *> appName{"appName", "char *"};
  static inline PropertyRef<Instance *> semaphore{"semaphore", "zovra::sys::Semaphore"};
  static inline PropertyRef<bool32> alwaysEmptyInput{"alwaysEmptyInput", "bool"};
  static inline PropertyRef<bool32> fullScreen{"fullScreen", "bool"};
  static inline PropertyRef<zovra::gfx::Resolution> resolution{"resolution", "zovra::gfx::Resolution"};
  static inline PropertyRef<zovra::gfx::PixelFormat> pixelFormat{"pixelFormat", "zovra::gfx::PixelFormat"};
  static inline PropertyRef<int> refreshRate{"refreshRate", "int"};
  static inline PropertyRef<const char *> driver{"driver", "char *"};
  static inline PropertyRef<const char *> skin{"skin", "char *"};
  static inline PropertyRef<bool32> textMode{"textMode", "bool"};
  static inline PropertyRef<Instance *> desktop{"desktop", "zovra::gui::Window"};
  static inline PropertyRef<const char **> drivers{"drivers", "char **"};
  static inline PropertyRef<const char **> skins{"skins", "char **"};
  static inline PropertyRef<Class *> currentSkin{"currentSkin", "subclass(zovra::gui::Skin)"};
  static inline PropertyRef<int> numDrivers{"numDrivers", "int"};
  static inline PropertyRef<int> numSkins{"numSkins", "int"};
  static inline PropertyRef<uint> timerResolution{"timerResolution", "uint"};

  /* The main loop (Application's Main): Init, the desktop's auto-created children, passes until
     no top-level window is created and visible, Terminate. */
  static void Main(Instance * self);
  /* One input pass: network events (not counted), file notifications, timers, the driver's
     input; true when notifications, timers or the driver processed anything. False at once
     without a driver. */
  static bool ProcessInput(Instance * self, bool useProcessAll);
  /* Repaints the dirty top-level windows; nothing without a driver. */
  static void UpdateDisplay(Instance * self);
  /* Sleeps in the driver's Wait with the application lock released. */
  static void Wait(Instance * self);
  /* The application's Cursor for a system cursor; null outside 0..8. */
  static Instance * GetCursor(Instance * self, int cursor);
  /* Forwarded to the driver; false without one. */
  static bool GetKeyState(Instance * self, uint32 key);
  static bool GetMouseState(Instance * self, uint32 * buttons, int * x, int * y);
  /* Chooses the interface driver, the graphics driver and the skin by name (gui/core/switchMode.cpp). */
  static bool SwitchMode(Instance * self, bool fullScreen, const char * driverName, zovra::gfx::Resolution resolution,
                         zovra::gfx::PixelFormat colorDepth, int refreshRate, const char * skinName, bool fallBack);
  /* The desktop's new place on the screen; drivers call it when the screen changes. */
  static bool SetDesktopPosition(Instance * self, int x, int y, int w, int h, bool moveChildren);
  /* The one-time start of the GUI (per application): the lock taken, the desktop made, the
     driver chosen; with switchMode the first mode switch. */
  static void Initialize(Instance * self, bool switchMode);
  /* The cursor the window code shows now. */
  static void SetCurrentCursor(Instance * self, Instance * cursor);
  /* Makes the skin of that name current (ApplySkinByName's rules). */
  static bool ApplySkinByName(Instance * self, const char * name);
  /* Called around full-screen drawing of the cursor; nothing is drawn there yet. */
  static void BeginCursorDrawing(Instance * self);
  static void EndCursorDrawing(Instance * self);

  /* Take and release the application lock (recursive). */
  static void Lock(Instance * self);
  static void Unlock(Instance * self);
  /* Releases the GUI semaphore once; callable from any thread. */
  static void SignalEvent(Instance * self);
  /* Waits on the GUI semaphore. */
  static void WaitEvent(Instance * self);
  /* Keep dispatch passes out until the matching Resume (the network's processMutex); nothing
     when the network layer is down. */
  static void PauseNetworkEvents(Instance * self);
  static void ResumeNetworkEvents(Instance * self);
  /* One dispatch pass of the network events, on the GUI thread; true when anything was
     dispatched. False at once when the network layer is down. */
  static bool ProcessNetworkEvents(Instance * self);
  /* Blocks the calling thread until a dispatch pass next dispatches something. On the thread that
     brought the network up it waits on the GUI semaphore instead. The caller holds the processing
     lock (PauseNetworkEvents). */
  static void WaitNetworkEvent(Instance * self);
  /* One pass over the file monitors' queued notifications, on the GUI thread: each goes to its
     monitor's OnFileNotify or OnDirNotify on the monitor's userData; a false answer stops the
     monitor. True when any was delivered; false at once when a pass already runs further up
     this thread's stack. */
  static bool ProcessFileNotifications(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<GuiApplication> & c);
};

/* The first GuiApplication constructed, while it exists; null otherwise. */
extern Instance * guiApp;

/* guiApp's desktop window and interface driver class; null without them. */
Instance * DesktopWindow();
Class * InterfaceDriver();

/* ORDER GuiErrorCode: the codes of GUI errors, level veryFatal; the text of a code is in
   guiErrorTexts at the code plus one. */
#define ZOVRA_GUI_ERROR_CODES(X) \
  X(driverNotSupported, 0)       \
  X(windowCreationFailed, 1)     \
  X(graphicsLoadingFailed, 2)    \
  X(modeSwitchFailed, 3)
enum GuiErrorCode : uint32 { ZOVRA_GUI_ERROR_CODES(ZOVRA_ENUMERATOR) };
struct GuiErrorCodeClass : RuntimeClass<GuiErrorCodeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::GuiErrorCode", "zovra::sys::ErrorCode", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_GUI_ERROR_CODES(ZOVRA_ENUM_ENTRY)};
};

/* Registers zovra::gui::GuiApplication into `module`. */
bool RegisterGuiApplicationModule(Module * module);

}  // namespace zovra::gui
