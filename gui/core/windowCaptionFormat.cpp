/* The caption set from a printf format: formatted into a bounded buffer and cut on a whole UTF-8
 * character, so that a long file name never leaves half a character behind.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gui/core/windowInternal.h"

namespace zovra::gui {

size_t CutOnCharacter(const char * text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t start = limit;
  while (start > 0 && limit - start < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) start--;
  if (start < limit && static_cast<unsigned char>(text[start]) >= 0xC0) return start;
  return limit;
}

void FormatOnCharacter(char * buffer, const char * format, va_list args) {
  buffer[0] = 0;
  /* Bytes past the limit show whether the text went on, and where its last character ends. */
  if (!format || vsnprintf(buffer, formattedTextLimit + 4, format, args) < 0) buffer[0] = 0;
  const size_t length = strnlen(buffer, formattedTextLimit + 3);
  buffer[CutOnCharacter(buffer, length, formattedTextLimit)] = 0;
}

namespace {

__attribute__((format(printf, 2, 0))) void SetFormatted(Instance * self, const char * format, va_list args) {
  if (!format) {
    Window::caption.Set(self, nullptr);
    return;
  }
  char buffer[formattedTextLimit + 4];
  FormatOnCharacter(buffer, format, args);
  Window::caption.Set(self, buffer); /* its setter updates a created window; watchers are told */
}

}  // namespace

void Window::SetCaption(Instance * self, const char * format, ...) {
  va_list args;
  va_start(args, format);
  SetFormatted(self, format, args);
  va_end(args);
}

void Window::SetText(Instance * self, const char * format, ...) {
  va_list args;
  va_start(args, format);
  SetFormatted(self, format, args);
  va_end(args);
}

}  // namespace zovra::gui
