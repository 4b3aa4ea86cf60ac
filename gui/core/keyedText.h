/* Captions with an underlined hot-key letter, as menus, buttons and labels draw them.
 *
 * A caption may hold a tab: the part after it (a shortcut's text) is drawn right-aligned, 15
 * pixels from the surface's right edge, and is never marked. The hot key's letter is sought in
 * the part before the tab, at the start of a word first, and underlined where it is found; on a
 * text-mode display it is drawn in light yellow instead. A disabled caption is drawn twice, first
 * in the skin's disabled back colour one pixel right and down, then in its disabled front colour.
 */
#pragma once

#include "graphics/color.h"
#include "gui/core/key.h"

namespace zovra::gui {

/* What the current skin and mode give the drawing. */
struct KeyedTextLook {
  bool textMode;                   /* a character-cell display: the letter is coloured, not underlined */
  zovra::gfx::Color disabledFront; /* the skin's "disabledFrontColor" */
  zovra::gfx::Color disabledBack;  /* the skin's "disabledBackColor" */
};

/* The look of guiApp's current skin and mode: colours 0 without a skin, no text mode without an
   application. */
KeyedTextLook CurrentKeyedTextLook();

/* `text` at (x, y) with `hotKey`'s letter marked, in the surface's foreground unless disabled;
   the surface's text opacity is kept. Nothing for a null text; no mark for a key that types no
   character. */
void WriteKeyedTextWithLook(const KeyedTextLook & look, Instance * surface, int x, int y, const char * text, Key hotKey,
                            bool disabled);

/* The same in the current look. */
void WriteKeyedTextDisabled(Instance * surface, int x, int y, const char * text, Key hotKey, bool disabled);
void WriteKeyedText(Instance * surface, int x, int y, const char * text, Key hotKey);

/* Publishes WriteKeyedText and WriteKeyedTextDisabled as global functions of `module`. */
bool RegisterKeyedTextFunctions(Module * module);

}  // namespace zovra::gui
