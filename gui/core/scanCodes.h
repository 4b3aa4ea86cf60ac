/* The scan-code tables every interface driver and control shares.
 *
 * Drivers receive PC set 1 scan codes; the extended-key table turns a code that came with the
 * extended flag into the key code of the key it stands for (the right-hand Control and Alt, the
 * arrow block, the keypad's Enter and slash, Print Screen), and the character table gives the
 * character a key types on a US keyboard, without and with Shift (the keypad's with NumLock on).
 * Both are indexed by the scan code alone.
 */
#pragma once

#include "gui/core/key.h"

namespace zovra::gui {

/* No character: the character table's entry for a key that types none. */
constexpr unsigned char noCharacter = 128;

/* The key code of an extended scan code: for 28 to 83 the table's entry (0 for codes with no
   extended twin), else 0. The key's modifier bits must be clear. */
Key GetExtendedKey(Key key);

/* The character a key types without or with Shift on a US keyboard: noCharacter for a key that
   types none, 0 for a code above 127. */
unsigned char TranslateKey(Key key, bool shift);

/* Publishes GetExtendedKey and TranslateKey as global functions of `module`. */
bool RegisterScanCodeFunctions(Module * module);

}  // namespace zovra::gui
