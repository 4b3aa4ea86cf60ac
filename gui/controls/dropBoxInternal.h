/* What the drop box's files share: the steps of opening and closing, the notices on the master
 * and the handlers written in dropBoxInput.cpp. Nothing outside the drop box and its editors
 * includes it.
 */
#pragma once

#include "gui/controls/dropBox.h"

namespace zovra::gui::controls {

namespace dropbox {

void Redraw(Instance * self);
Instance * Master(Instance * self);
/* Whether the edit box holds typed text not handed over yet. */
bool EditModified(Instance * self);
void ClearModified(Instance * self);
/* NotifyTextEntry with the edit box's text (clearing its modified flag first). */
void SendText(Instance * self, bool confirmed);
void SendTextIfModified(Instance * self, bool confirmed);
/* The list's row for a choice (the none row for none while showNone is on) and back. */
Instance * ListRowFor(Instance * self, Instance * row);
Instance * ChoiceOf(Instance * row);
void TextFromRow(Instance * self, Instance * row);
/* Opening: with `setListRow` the list first shows the box's choice; with `press` the pull-down
   gets a press at (-2, -2) so that it follows the mouse. False when no pull-down was made. */
bool Open(Instance * self, bool setListRow, bool press);
/* Closing: OnCloseDropDown, no pull-down, the button up, then NotifyClose when `notify`. */
void Close(Instance * self, bool notify);

}  // namespace dropbox

bool DropBox_OnKeyHit(Instance * self, uint32 key, uint32 ch);
bool DropBox_OnLeftButtonDown(Instance * self, int x, int y, uint32 mods);
void DropBox_OnRedraw(Instance * self, Instance * surface);

/* The anchor editor's classes (anchorEditor.cpp), registered with the drop box. */
bool RegisterAnchorEditorClasses(Module * module);

}  // namespace zovra::gui::controls
