/* The controls and dialogs the window core makes and drives, reached through one table.
 *
 * The core stands below gui/controls and gui/dialogs and includes none of their headers (a test
 * holds to that). A window's scroll bars, decoration buttons, menu and status bars, the pop-up of
 * its system menu and the dialogs of its commands are reached through `windowControls`, whose
 * parts the controls' and dialogs' modules set as they register. A part not set, or a call that
 * finds its class gone, gives nothing: the core then goes without that control.
 *
 * The calls that make a window's own control store it in `*slot` as soon as it exists, before
 * its parent is set, since the window's layout may look for it meanwhile; the core creates it.
 */
#pragma once

#include "gui/core/key.h"
#include "gui/core/scrollBarAction.h"
#include "gui/core/window.h"

namespace zovra::gui {

/* A window's own scroll bars (scrollBar.cpp). */
struct ScrollBarCalls {
  using NotifyScrollingBody = void (*)(Instance * master, Instance * bar, controls::ScrollBarAction action,
                                       int position, uint32 key);
  /* A bar of `window` (its parent and master), owned by the window's scrolling, non-client and
     inactive, snapping as asked, with `notify` as its NotifyScrolling; null on failure. */
  Instance * (*make)(Instance ** slot, Instance * window, bool horizontal, bool snap, NotifyScrollingBody notify);
  int (*range)(Instance * bar);
  int (*position)(Instance * bar);
  /* ScrollBar::Action: true when the position changed. */
  bool (*action)(Instance * bar, controls::ScrollBarAction action, int position, Key key);
  /* The layout's amounts: stored with the range recomputed (SBSetSeen, SBSetTotal), or set
     through the properties. */
  void (*setAmounts)(Instance * bar, int seen, int total);
  void (*setSeenAndTotal)(Instance * bar, int seen, int total);
  void (*setLineStep)(Instance * bar, int step);
  void (*setPageStep)(Instance * bar, int step);
  void (*setThumbPosition)(Instance * bar, int position);
};

/* The minimize, maximize and close buttons (button.cpp). */
struct DecorationButtonCalls {
  using NotifyClickedBody = bool (*)(Instance * master, Instance * button, int x, int y, uint32 mods);
  /* A hidden, inactive, non-client button under `place` with `window` as its master, `clicked` as
     its NotifyClicked and `hotKey` (0: none); null on failure. */
  Instance * (*make)(Instance ** slot, Instance * window, Instance * place, NotifyClickedBody clicked, Key hotKey);
  void (*setSymbol)(Instance * button, unichar symbol);
};

/* One item the core adds to a menu (the system menu's), or a divider when `text` is null. */
struct MenuEntry {
  using NotifySelectBody = bool (*)(Instance * window, Instance * item, uint32 mods);
  const char * text;
  Key hotKey;
  NotifySelectBody handler;
  bool disabled;
  Instance * bitmap; /* null: none */
  Key accelerator;   /* 0: none */
  bool checkable, checked, bold;
};

/* Menus, the menu bar and pop-ups (menu.cpp). */
struct MenuCalls {
  Instance * (*newMenu)();
  /* Adds the entry to `menu`, which alone holds it. */
  void (*add)(Instance * menu, const MenuEntry & entry);
  /* The first plain item of `menu`, depth first, whose NotifySelect is `handler`, with `id`. */
  Instance * (*findItem)(Instance * menu, MenuEntry::NotifySelectBody handler, uint64 id);
  void (*setItemDisabled)(Instance * item, bool disabled);
  uint64 (*itemId)(Instance * item);
  /* The menu bar of `window` showing `menu`, non-client, inactive, along the top; null on failure. */
  Instance * (*makeMenuBar)(Instance ** slot, Instance * window, Instance * menu);
  /* The menu a menu bar or pop-up shows. */
  void (*setShown)(Instance * popup, Instance * menu);
  bool (*isPopupMenu)(Instance * window);
  /* True when the menu bar holds the keyboard focus (its `focus` property). */
  bool (*menuBarHasFocus)(Instance * menuBar);
  /* A pop-up of `menu` with `window` as its master at `position` (in the desktop's client
     area), created. */
  void (*popUp)(Instance * window, Instance * menu, Point position);
  /* Menu::Clean, Menu::Merge (as a menu bar) and Menu::FindMenu. */
  void (*clean)(Instance * menu, Instance * window);
  void (*merge)(Instance * menu, Instance * other, Instance * window);
  Instance * (*findMenu)(Instance * menu, const char * name);
  /* A non-persistent entry of `menu` for `master` with its own copy of the text and `id`. */
  void (*addDynamic)(Instance * menu, const MenuEntry & entry, uint64 id, Instance * master);
};

/* The status bar (statusBar.cpp). */
struct StatusBarCalls {
  Instance * (*newBar)();
};

/* The dialogs of the window's commands, made and not created: the caller runs them (Window_Modal).
   A yes/no/cancel question over `master` (messageBox.cpp); a file dialog, set to save, its path
   (fileDialog.cpp); the window list (windowList.cpp). */
struct MessageBoxCalls {
  Instance * (*question)(Instance * master, const char * caption, const char * contents);
};
struct FileDialogCalls {
  Instance * (*newDialog)();
  void (*setSaving)(Instance * dialog);
  void (*setFilePath)(Instance * dialog, const char * path);
  const char * (*filePath)(Instance * dialog);
};
struct WindowListCalls {
  Instance * (*newDialog)();
};

struct WindowControls {
  const ScrollBarCalls * scrollBars;
  const DecorationButtonCalls * decorationButtons;
  const MenuCalls * menus;
  const StatusBarCalls * statusBars;
  const MessageBoxCalls * messageBoxes;
  const FileDialogCalls * fileDialogs;
  const WindowListCalls * windowLists;
};

/* Set by the modules of the controls and dialogs as they register (windowInputControls.cpp). */
extern WindowControls windowControls;

}  // namespace zovra::gui
