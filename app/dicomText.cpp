/* The character set of a page data set's texts. */
#include "app/dicomText.h"

#include <vector>

namespace zovra::app {

/* The code points of `text`: its UTF-8 decoding, or its bytes when it is not valid UTF-8. */
static std::vector<char32_t> CodePoints(const char * text) {
  // Decoding stops at the first bad sequence and falls back to bytes. For the Latin-1 bytes E9
  // 't', E9 promises two continuation bytes and 't' is not one, so the result is {0xE9, 't'}.
  std::vector<char32_t> points;
  const unsigned char * p = (const unsigned char *)(text ? text : "");
  bool valid = true;
  while (*p && valid) {
    const unsigned char b = *p;
    // The lead byte gives the number of continuation bytes. 0x80-0xBF (a stray continuation) and
    // 0xF8 and above give -1.
    int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) {
      valid = false;
      break;
    }
    char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    p++;
    // A terminating '\0' fails the continuation test, so a sequence cut short by the string's end
    // also counts as invalid.
    for (int i = 0; i < more; i++, p++) {
      if ((*p & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = c << 6 | (*p & 0x3F);
    }
    // least[] rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
    // values past 0x10FFFF are rejected too.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (!valid || c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      valid = false;
      break;
    }
    points.push_back(c);
  }
  if (valid) return points;
  points.clear();
  // One bad sequence makes every byte of the whole text a code point, not just the bad part.
  for (p = (const unsigned char *)text; *p; p++) points.push_back(*p);
  return points;
}

// The set only ever widens. Here ascii moves to latin1 on a code point 0x80-0xFF, and any code
// point above 0xFF returns utf8 at once. For example, "é" after sofar ascii gives latin1, and "€"
// (U+20AC) gives utf8.
TextCharset CharsetFor(const char * text, TextCharset sofar) {
  for (char32_t c : CodePoints(text)) {
    if (c > 0xFF) return TextCharset::utf8;
    if (c >= 0x80 && sofar == TextCharset::ascii) sofar = TextCharset::latin1;
  }
  return sofar;
}

const char * CharsetTerm(TextCharset charset) {
  return charset == TextCharset::latin1 ? "ISO_IR 100" : charset == TextCharset::utf8 ? "ISO_IR 192" : nullptr;
}

// Under ascii or latin1, each code point up to 0xFF becomes its single byte; under utf8, each is
// re-encoded in 1 to 4 bytes by its range.
std::string EncodeText(const char * text, TextCharset charset) {
  std::string out;
  for (char32_t c : CodePoints(text)) {
    if (charset != TextCharset::utf8 && c <= 0xFF)
      out += (char)c;
    else if (charset != TextCharset::utf8)
      out += '?'; /* not reached when the set was chosen from this text */
    else if (c < 0x80)
      out += (char)c;
    else if (c < 0x800)
      out += {(char)(0xC0 | c >> 6), (char)(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {(char)(0xE0 | c >> 12), (char)(0x80 | (c >> 6 & 0x3F)), (char)(0x80 | (c & 0x3F))};
    else
      out += {(char)(0xF0 | c >> 18), (char)(0x80 | (c >> 12 & 0x3F)), (char)(0x80 | (c >> 6 & 0x3F)),
              (char)(0x80 | (c & 0x3F))};
  }
  return out;
}

}  // namespace zovra::app
