/* The key-code and predefined-key names, each list written once: gui/core/key.h makes C++
 * constants of them and the tables its enumerations register, in this order. The first name of a
 * value is the code's own name, the ones after it aliases for the symbol on the same key; the
 * order here is the order of registration, so it decides the name a value is shown by.
 */
#pragma once

// clang-format off

/* X(name, value). ORDER KeyCode. */
#define ZOVRA_KEY_CODES(X) \
  X(escape, 1) X(k1, 2) X(k2, 3) X(k3, 4) X(k4, 5) X(k5, 6) X(k6, 7) X(k7, 8) X(k8, 9) X(k9, 10) \
  X(k0, 11) X(bang, 2) X(commercial, 3) X(pound, 4) X(dollar, 5) X(percent, 6) X(circumflex, 7) \
  X(ampersand, 8) X(star, 9) X(leftParanthesis, 10) X(rightParanthesis, 11) X(minus, 12) \
  X(underscore, 12) X(equal, 13) X(plus, 13) X(backSpace, 14) X(tab, 15) X(q, 16) X(w, 17) \
  X(e, 18) X(r, 19) X(t, 20) X(y, 21) X(u, 22) X(i, 23) X(o, 24) X(p, 25) X(leftBracket, 26) \
  X(rightBracket, 27) X(enter, 28) X(leftControl, 29) X(a, 30) X(s, 31) X(d, 32) X(f, 33) X(g, 34) \
  X(h, 35) X(j, 36) X(k, 37) X(l, 38) X(semicolon, 39) X(colon, 39) X(quote, 40) \
  X(doubleQuote, 40) X(tilde, 41) X(backQuote, 41) X(leftShift, 42) X(backSlash, 43) X(pipe, 43) \
  X(z, 44) X(x, 45) X(c, 46) X(v, 47) X(b, 48) X(n, 49) X(m, 50) X(comma, 51) X(smallerThan, 51) \
  X(period, 52) X(greaterThan, 52) X(slash, 53) X(questionMark, 53) X(rightShift, 54) \
  X(keyPadStar, 55) X(leftAlt, 56) X(space, 57) X(capsLock, 58) X(f1, 59) X(f2, 60) X(f3, 61) \
  X(f4, 62) X(f5, 63) X(f6, 64) X(f7, 65) X(f8, 66) X(f9, 67) X(f10, 68) X(numLock, 69) \
  X(scrollLock, 70) X(keyPadHome, 71) X(keyPad7, 71) X(keyPadUp, 72) X(keyPad8, 72) \
  X(keyPadPageUp, 73) X(keyPad9, 73) X(keyPadMinus, 74) X(keyPadLeft, 75) X(keyPad4, 75) \
  X(keyPad5, 76) X(keyPadRight, 77) X(keyPad6, 77) X(keyPadPlus, 78) X(keyPadEnd, 79) \
  X(keyPad1, 79) X(keyPadDown, 80) X(keyPad2, 80) X(keyPadPageDown, 81) X(keyPad3, 81) \
  X(keyPadInsert, 82) X(keyPad0, 82) X(keyPadDelete, 83) X(f11, 87) X(f12, 88) X(keyPadEnter, 96) \
  X(rightControl, 97) X(keyPadSlash, 98) X(printScreen, 99) X(rightAlt, 100) X(pauseBreak, 101) \
  X(home, 102) X(up, 103) X(pageUp, 104) X(left, 105) X(right, 106) X(end, 107) X(down, 108) \
  X(pageDown, 109) X(insert, 110) X(del, 111) X(shift, 256) X(alt, 257) X(control, 258) \
  X(wheelUp, 259) X(wheelDown, 260) X(hotKey, 261) X(defaultKey, 262) X(capsState, 263) \
  X(numState, 264) X(scrollState, 265) X(play, 513) X(record, 514) X(pause, 515) X(rewind, 516) \
  X(fastForward, 517) X(previousTrack, 518) X(nextTrack, 519) X(stop, 520) X(eject, 521) \
  X(volumeUp, 522) X(volumeDown, 523) X(mute, 524) X(remoteHome, 531) X(back, 59) X(menu1, 60) \
  X(menu2, 61) X(menu3, 62) X(menu4, 63) X(select, 28)

/* X(name, modifier, code): the value is the modifier's bit (KeyModifier) plus the code.
   ORDER PredefinedKey. */
#define ZOVRA_PREDEFINED_KEYS(X) \
  X(alt0, alt, k0) X(alt1, alt, k1) X(alt2, alt, k2) X(alt3, alt, k3) X(alt4, alt, k4) \
  X(alt5, alt, k5) X(alt6, alt, k6) X(alt7, alt, k7) X(alt8, alt, k8) X(alt9, alt, k9) \
  X(altA, alt, a) X(altB, alt, b) X(altC, alt, c) X(altD, alt, d) X(altE, alt, e) X(altF, alt, f) \
  X(altG, alt, g) X(altH, alt, h) X(altI, alt, i) X(altJ, alt, j) X(altK, alt, k) X(altL, alt, l) \
  X(altM, alt, m) X(altN, alt, n) X(altO, alt, o) X(altP, alt, p) X(altQ, alt, q) X(altR, alt, r) \
  X(altS, alt, s) X(altT, alt, t) X(altU, alt, u) X(altV, alt, v) X(altW, alt, w) X(altX, alt, x) \
  X(altY, alt, y) X(altZ, alt, z) X(altF1, alt, f1) X(altF2, alt, f2) X(altF3, alt, f3) \
  X(altF4, alt, f4) X(altF5, alt, f5) X(altF6, alt, f6) X(altF7, alt, f7) X(altF8, alt, f8) \
  X(altF9, alt, f9) X(altF10, alt, f10) X(altF11, alt, f11) X(altF12, alt, f12) \
  X(altLeft, alt, left) X(altRight, alt, right) X(altUp, alt, up) X(altDown, alt, down) \
  X(altEnter, alt, enter) X(altKeyPadEnter, alt, keyPadEnter) X(altHome, alt, home) \
  X(altEnd, alt, end) X(altMinus, alt, minus) X(altSpace, alt, space) X(ctrl0, ctrl, k0) \
  X(ctrl1, ctrl, k1) X(ctrl2, ctrl, k2) X(ctrl3, ctrl, k3) X(ctrl4, ctrl, k4) X(ctrl5, ctrl, k5) \
  X(ctrl6, ctrl, k6) X(ctrl7, ctrl, k7) X(ctrl8, ctrl, k8) X(ctrl9, ctrl, k9) X(ctrlA, ctrl, a) \
  X(ctrlB, ctrl, b) X(ctrlC, ctrl, c) X(ctrlD, ctrl, d) X(ctrlE, ctrl, e) X(ctrlF, ctrl, f) \
  X(ctrlG, ctrl, g) X(ctrlH, ctrl, h) X(ctrlI, ctrl, i) X(ctrlJ, ctrl, j) X(ctrlK, ctrl, k) \
  X(ctrlL, ctrl, l) X(ctrlM, ctrl, m) X(ctrlN, ctrl, n) X(ctrlO, ctrl, o) X(ctrlP, ctrl, p) \
  X(ctrlQ, ctrl, q) X(ctrlR, ctrl, r) X(ctrlS, ctrl, s) X(ctrlT, ctrl, t) X(ctrlU, ctrl, u) \
  X(ctrlV, ctrl, v) X(ctrlW, ctrl, w) X(ctrlX, ctrl, x) X(ctrlY, ctrl, y) X(ctrlZ, ctrl, z) \
  X(ctrlF1, ctrl, f1) X(ctrlF2, ctrl, f2) X(ctrlF3, ctrl, f3) X(ctrlF4, ctrl, f4) \
  X(ctrlF5, ctrl, f5) X(ctrlF6, ctrl, f6) X(ctrlF7, ctrl, f7) X(ctrlF8, ctrl, f8) \
  X(ctrlF9, ctrl, f9) X(ctrlF10, ctrl, f10) X(ctrlF11, ctrl, f11) X(ctrlF12, ctrl, f12) \
  X(ctrlLeft, ctrl, left) X(ctrlRight, ctrl, right) X(ctrlUp, ctrl, up) X(ctrlDown, ctrl, down) \
  X(ctrlEnter, ctrl, enter) X(ctrlHome, ctrl, home) X(ctrlEnd, ctrl, end) \
  X(ctrlPageUp, ctrl, pageUp) X(ctrlPageDown, ctrl, pageDown) X(ctrlInsert, ctrl, insert) \
  X(ctrlSpace, ctrl, space) X(shiftTab, shift, tab) X(shiftF1, shift, f1) X(shiftF2, shift, f2) \
  X(shiftF3, shift, f3) X(shiftF4, shift, f4) X(shiftF5, shift, f5) X(shiftF6, shift, f6) \
  X(shiftF7, shift, f7) X(shiftF8, shift, f8) X(shiftF9, shift, f9) X(shiftF10, shift, f10) \
  X(shiftF11, shift, f11) X(shiftF12, shift, f12) X(shiftInsert, shift, insert) \
  X(shiftDel, shift, del)

// clang-format on
