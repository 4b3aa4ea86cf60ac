/* What the find, replace and go-to dialogs share: their member controls made in one call each,
 * placed by position or by anchors (and let go with ReleaseHeld), and the modal "OK" box through
 * which they report.
 */
#pragma once

#include <string>

#include "gui/core/window.h"
#include "object/registry/heldReference.h" /* members are let go with ReleaseHeld */

namespace zovra::gui::dialogs::parts {

/* Distances from the client area's edges; -1 leaves an edge free. */
struct Edges {
  int left = -1, top = -1, right = -1, bottom = -1;
};

/* `text` translated in the dialog's module. */
const char * Tr(Instance * dialog, const char * text);

/* A control of `cls` made for `dialog` (its parent and master) with one reference held; its text
   translated, its hot key, and its place: at `position` when no edge is given, else anchored. A
   `size` of 0 on an axis leaves that axis to the control. Null when it could not be made. */
Instance * MakeControl(Instance * dialog, Class * cls, const char * text, Key hotKey, Point position, Edges edges,
                       Size size);

/* Runs a message box of type ok over `dialog` with the translated `title` and `contents` (taken as
   given: a caller formats translated texts itself). */
void Report(Instance * dialog, const char * title, const char * contents);

/* The text of a single-line box, "" for none. */
std::string BoxText(Instance * box);

/* A button's or check box's state, false for none. */
bool Checked(Instance * button);
void SetChecked(Instance * button, bool value);
void SetDisabled(Instance * window, bool value);

}  // namespace zovra::gui::dialogs::parts
