/* The settings' values checked. */
#include "app/settingsValues.h"

#include <cstring>

namespace zovra::app {

// Checks run in a fixed order and only the first fault is named: a null title counts as empty, and
// twenty blanks give "blank", not "longer than 16 characters".
std::string AETitleFault(const char * title) {
  const size_t length = title ? strlen(title) : 0;
  if (length == 0) return "empty";
  if (strspn(title, " ") == length) return "blank";
  if (length > (size_t)AE_TITLE_LENGTH) return "longer than 16 characters";
  for (size_t i = 0; i < length; i++) {
    const unsigned char c = (unsigned char)title[i];
    if (c == '\\') return "holds \"\\\"";
    // Tested byte by byte, so each byte of a UTF-8 character beyond ASCII is refused.
    if (c < 0x20 || c > 0x7E) return "holds a character that is not printable ASCII";
  }
  return "";
}

std::string PortFault(int port) {
  if (port >= 1 && port <= 65535) return "";
  return std::to_string(port) + " is not between 1 and 65535";
}

}  // namespace zovra::app
