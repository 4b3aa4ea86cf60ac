/* The Win32 driver's clipboard: Unicode text (CF_UNICODETEXT) held as UTF-8 in the ClipBoard.
 *
 * Clipboard data is outside data: another program may put a block without a terminator, of an
 * odd byte size, or with lone surrogates. It is read within the block's own size (GlobalSize),
 * and what is no character becomes U+FFFD, so the text handed on is always valid UTF-8.
 */
#include <cstring>

#include "gui/core/clipBoard.h"
#include "gui/drivers/win32Internal.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"

namespace zovra::gui::drivers {

static constexpr unsigned replacement = 0xFFFD;

static int PutUTF8(unsigned c, char * out) {
  if (c < 0x80) return out[0] = (char)c, 1;
  if (c < 0x800) return out[0] = (char)(0xC0 | c >> 6), out[1] = (char)(0x80 | (c & 0x3F)), 2;
  if (c < 0x10000) {
    out[0] = (char)(0xE0 | c >> 12), out[1] = (char)(0x80 | ((c >> 6) & 0x3F)), out[2] = (char)(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | c >> 18), out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
  out[2] = (char)(0x80 | ((c >> 6) & 0x3F)), out[3] = (char)(0x80 | (c & 0x3F));
  return 4;
}

char * UTF16BlockToUTF8(const uint16 * words, size_t bytes) {
  size_t count = bytes / 2; /* an odd last byte is half a unit: not text */
  for (size_t i = 0; i < count; i++)
    if (!words[i]) count = i;
  /* At most three bytes per unit: a pair of two units makes four. */
  char * text = static_cast<char *>(eSystem_New(count * 3 + 1));
  if (!text) return nullptr;
  size_t length = 0;
  for (size_t i = 0; i < count; i++) {
    unsigned c = words[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && words[i + 1] >= 0xDC00 && words[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (words[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = replacement;
    }
    length += PutUTF8(c, text + length);
  }
  text[length] = 0;
  return text;
}

/* Opens the clipboard for an owner window of the driver's: opened for no window, emptying it
   leaves no owner and every SetClipboardData after it fails. */
static bool OpenOwnClipboard() {
  static HWND owner =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  return OpenClipboard(owner);
}

void Win32_ClearClipboard() {
  if (!OpenOwnClipboard()) return;
  EmptyClipboard();
  CloseClipboard();
}

bool Win32_AllocateClipboard(void * block, uint size) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  char * text = static_cast<char *>(eSystem_New0(size ? size : 1));
  if (!text) return false;
  eSystem_Delete(c->text);
  c->text = text;
  c->handle = nullptr;
  return true;
}

bool Win32_SaveClipboard(void * block) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  if (!c->text) return false;
  int count = 0;
  uint16 * wide = zovra::sys::UTF8toUTF16(c->text, &count);
  if (!wide) return false;
  bool saved = false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, ((size_t)count + 1) * 2);
  if (memory) {
    if (void * target = GlobalLock(memory)) {
      memcpy(target, wide, ((size_t)count + 1) * 2);
      GlobalUnlock(memory);
      if (OpenOwnClipboard()) {
        EmptyClipboard();
        saved = SetClipboardData(CF_UNICODETEXT, memory) != nullptr; /* the system owns it now */
        CloseClipboard();
      }
    }
    if (!saved) GlobalFree(memory);
  }
  eSystem_Delete(wide);
  return saved;
}

bool Win32_LoadClipboard(void * block) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  if (!OpenOwnClipboard()) return false;
  char * text = nullptr;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data) {
    const size_t bytes = GlobalSize(data);
    if (const uint16 * words = static_cast<const uint16 *>(GlobalLock(data))) {
      text = UTF16BlockToUTF8(words, bytes);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (!text) return false;
  eSystem_Delete(c->text);
  c->text = text;
  c->handle = data;
  return true;
}

void Win32_UnloadClipboard(void * block) {
  ClipBoard::Data * c = ClipBoard::Of(block);
  eSystem_Delete(c->text);
  c->text = nullptr;
  c->handle = nullptr;
}

}  // namespace zovra::gui::drivers
