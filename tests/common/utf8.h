/* A check that tests of text cuts share: is a text whole characters of well-formed UTF-8?
 *
 * It reads only the lead and continuation bit patterns (a sequence's length and that its
 * continuation bytes follow); overlong forms and surrogates are the conversion tests' business.
 */
#pragma once

#include <string>

namespace testutf8 {

inline bool WholeCharacters(const std::string & text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = (unsigned char)text[i];
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (!length || i + length > text.size()) return false;
    for (size_t k = 1; k < length; k++)
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace testutf8
