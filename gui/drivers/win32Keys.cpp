/* Key codes to Win32 virtual keys, for the driver's GetKeyState. */
#include "gui/core/key.h"
#include "gui/drivers/win32Interface.h"

namespace zovra::gui::drivers {

using K = KeyCode;

struct KeyToVirtual {
  uint32 code;
  int virtualKey;
};

/* Codes without an entry (the right-hand Control and Alt, the keypad's Enter and slash, Print
   Screen, Pause) have no virtual key of their own that GetAsyncKeyState tells apart. */
static const KeyToVirtual keyTable[] = {
    {K::escape, VK_ESCAPE},
    {K::minus, VK_OEM_MINUS},
    {K::equal, VK_OEM_PLUS},
    {K::backSpace, VK_BACK},
    {K::tab, VK_TAB},
    {K::leftBracket, VK_OEM_4},
    {K::rightBracket, VK_OEM_6},
    {K::enter, VK_RETURN},
    {K::leftControl, VK_CONTROL},
    {K::semicolon, VK_OEM_1},
    {K::quote, VK_OEM_7},
    {K::backQuote, VK_OEM_3},
    {K::leftShift, VK_SHIFT},
    {K::rightShift, VK_SHIFT},
    {K::backSlash, VK_OEM_5},
    {K::comma, VK_OEM_COMMA},
    {K::period, VK_OEM_PERIOD},
    {K::slash, VK_OEM_2}, /* the '/' key; VK_DIVIDE is the keypad's */
    {K::keyPadSlash, VK_DIVIDE},
    {K::keyPadStar, VK_MULTIPLY},
    {K::leftAlt, VK_LMENU},
    {K::space, VK_SPACE},
    {K::capsLock, VK_CAPITAL},
    {K::f11, VK_F11},
    {K::f12, VK_F12},
    {K::numLock, VK_NUMLOCK},
    {K::scrollLock, VK_SCROLL},
    {K::keyPad7, VK_NUMPAD7},
    {K::keyPad8, VK_NUMPAD8},
    {K::keyPad9, VK_NUMPAD9},
    {K::keyPadMinus, VK_SUBTRACT},
    {K::keyPad4, VK_NUMPAD4},
    {K::keyPad5, VK_NUMPAD5},
    {K::keyPad6, VK_NUMPAD6},
    {K::keyPadPlus, VK_ADD},
    {K::keyPad1, VK_NUMPAD1},
    {K::keyPad2, VK_NUMPAD2},
    {K::keyPad3, VK_NUMPAD3},
    {K::keyPad0, VK_NUMPAD0},
    {K::keyPadDelete, VK_DELETE},
    {K::del, VK_DELETE},
    {K::home, VK_HOME},
    {K::up, VK_UP},
    {K::pageUp, VK_PRIOR},
    {K::left, VK_LEFT},
    {K::right, VK_RIGHT},
    {K::end, VK_END},
    {K::down, VK_DOWN},
    {K::pageDown, VK_NEXT},
    {K::insert, VK_INSERT},
    /* The pair codes: either key of the pair. */
    {K::shift, VK_SHIFT},
    {K::alt, VK_MENU},
    {K::control, VK_CONTROL},
};

/* The letters in the order of their codes' rows on the keyboard. */
static const struct {
  uint32 first, last;
  const char * letters;
} letterRows[] = {{K::q, K::p, "QWERTYUIOP"}, {K::a, K::l, "ASDFGHJKL"}, {K::z, K::m, "ZXCVBNM"}};

int VirtualKeyOfCode(uint32 code) {
  if (code >= K::k1 && code <= K::k9) return '1' + (int)(code - K::k1);
  if (code == K::k0) return '0';
  if (code >= K::f1 && code <= K::f10) return VK_F1 + (int)(code - K::f1);
  for (const auto & row : letterRows)
    if (code >= row.first && code <= row.last) return row.letters[code - row.first];
  for (const KeyToVirtual & entry : keyTable)
    if (entry.code == code) return entry.virtualKey;
  return 0;
}

}  // namespace zovra::gui::drivers
