/* The main window's form read and filled, once for every command: the text of its edit boxes, the
 * values still being typed into its data boxes (Send and Look Up read them through one helper),
 * and a record shown in it (a chosen study and Last Study alike, as a ChosenStudy).
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

/* The text of an edit box; "" for none. */
const char * TextOf(Instance * editBox);
/* Replaces an edit box's text (null: empty), without history. */
void SetTextOf(Instance * editBox, const char * text);
/* A data box shows its value again. */
void RefreshBox(Instance * box);

}  // namespace zovra::app
