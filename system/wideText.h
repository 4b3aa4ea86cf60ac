/* UTF-8 names crossing to Win32 as UTF-16, and Win32's UTF-16 answers coming back.
 *
 * Internal to the system services: WideText holds a UTF-16 copy of a UTF-8 text for the length of
 * one call into Win32; ToUTF8 writes a UTF-16 answer into a caller's buffer, cut to fit.
 */
#pragma once

#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::sys {

/* A UTF-16 copy of a UTF-8 text, released with the object. Null for a null text or when memory
   fails; callers treat that as a name that cannot be opened. */
class WideText {
 public:
  explicit WideText(const char * utf8) : text(reinterpret_cast<wchar_t *>(UTF8toUTF16(utf8, nullptr))) {}
  ~WideText() { eSystem_Delete(text); }
  WideText(const WideText &) = delete;
  WideText & operator=(const WideText &) = delete;

  const wchar_t * get() const { return text; }
  explicit operator bool() const { return text != nullptr; }

 private:
  wchar_t * text;
};

/* `wide` as UTF-8 into `utf8` of `max` bytes (cut at a whole character); answers the bytes
   written. */
inline int ToUTF8(const wchar_t * wide, char * utf8, int max) {
  if (max > 0) utf8[0] = 0;
  return UTF16toUTF8Buffer(reinterpret_cast<const uint16 *>(wide), reinterpret_cast<byte *>(utf8), max);
}

}  // namespace zovra::sys
