/* A window run modally, and the commands that end dialogs and documents.
 *
 * Modal creates the window and runs a nested event loop until it is destroyed, then answers the
 * code it was destroyed with. A dialog's buttons end it through ButtonCloseDialog with their `id`
 * as that code.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* Creates the window modally and runs passes of the application (display, input, wait) until it
   is destroyed or the interface driver goes; answers the code given to Destroy, or `cancel` (0)
   when the creation failed (the window is then deleted unless someone else holds it). */
int64 Window_Modal(Instance * self);
/* The same loop for a window already created. */
int64 Window_DoModal(Instance * self);
/* The loop in three calls for callers running their own passes: start (the window is held),
   the loop's condition, end (the result, and the window released). */
void Window_DoModalStart(Instance * self);
bool Window_DoModalLoop(Instance * self);
int64 Window_DoModalEnd(Instance * self);

/* Writes the document to its file through OnSaveFile, or through the save dialog when it has
   none; a failed write asks "Save as a different file?". True when written or when that question
   was answered No. */
bool Window_MenuFileSave(Instance * self, Instance * selection, uint32 mods);
/* The save dialog, offering the file name or "Untitled n", until a write succeeds or is given up. */
bool Window_MenuFileSaveAs(Instance * self, Instance * selection, uint32 mods);
/* The same, telling in `written` whether the document reached a file. */
bool SaveDocument(Instance * self, bool * written);
bool SaveDocumentAs(Instance * self, bool * written);

/* The close confirmation's question for a modified document; true when the close may go on. */
bool AskToSaveChanges(Instance * self);

/* Saves each child that is a document or has a file name; true. */
bool Window_MenuFileSaveAll(Instance * self, Instance * selection, uint32 mods);
/* Closes the active child, when there is one; true. */
bool Window_MenuFileClose(Instance * self, Instance * selection, uint32 mods);
/* Closes the window itself; true. */
bool Window_MenuFileExit(Instance * self, Instance * selection, uint32 mods);
/* Closes each client child in child order; stops at a visible one that refuses and answers false. */
bool CloseClients(Instance * self);

/* The fileName setter: the Save item's enabling when the window gains or loses a name, the
   caption (through the parent's menus when the window is its active client) and the file
   monitor, which is left alone while the document is being saved. An empty name is none. */
void SetDocumentFileName(Instance * self, const char * value);

/* A button handler for dialogs (a NotifyClicked body run on the dialog): destroys the dialog with
   the button's `id` as its result. */
bool Window_ButtonCloseDialog(Instance * self, Instance * button, int x, int y, uint32 mods);

}  // namespace zovra::gui
