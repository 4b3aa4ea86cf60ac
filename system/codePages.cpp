/* Code-page texts into UTF-8 through MultiByteToWideChar and WideCharToMultiByte. */
#include "system/codePages.h"

#include <climits>
#include <vector>

#include "system/win32.h"

namespace zovra::sys {

bool CodePageAvailable(unsigned codePage) { return IsValidCodePage(codePage) != 0; }

bool AppendCodePageText(unsigned codePage, const char * text, size_t length, std::string * utf8) {
  if (!length) return true;
  if (length > INT_MAX / 4) return false;
  /* Every byte makes one UTF-16 unit at most. */
  std::vector<wchar_t> wide(length);
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, (int)length, wide.data(), (int)length);
  if (units <= 0) return false;
  /* A UTF-16 unit takes three UTF-8 bytes at most (a pair of them four). */
  std::string out((size_t)units * 3, '\0');
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), (int)out.size(), nullptr, nullptr);
  if (bytes <= 0) return false;
  utf8->append(out.data(), (size_t)bytes);
  return true;
}

}  // namespace zovra::sys
