/* A page file read as the value of its page's Pixel Data. */
#include "app/pageStream.h"

#include <cstring>

#include "app/secondaryCapture.h"
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "system/fileOpen.h"

/* Last: Windows' macros must not rename the names above. */
#include "system/win32.h"

namespace zovra::app {

/* Reads exactly `count` bytes; false when the file ended or a read failed first. */
static bool ReadExactly(HANDLE file, void * buffer, uint count) {
  for (byte * at = static_cast<byte *>(buffer); count;) {
    DWORD read = 0;
    // A zero-byte read is the end of the file; without this check the loop would never end.
    if (!ReadFile(file, at, count, &read, nullptr) || read == 0) return false;
    at += read, count -= read;
  }
  return true;
}

void PageStream::Close() {
  if (file) CloseHandle(file);
  file = nullptr;
}

PageRead PageStream::Open(const char * path) {
  Close();
  failed = false;
  pixelsRead = given = length = 0;
  rgbAt = rgbEnd = 0;
  wchar_t * name = path ? reinterpret_cast<wchar_t *>(zovra::sys::UTF8toUTF16(path, nullptr)) : nullptr;
  // FILE_SHARE_DELETE lets a study's cancel delete the file while its page is still being read.
  HANDLE handle = name ? CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
                       : INVALID_HANDLE_VALUE;
  ::eSystem_Delete(name);
  // An open that fails on a file that exists is worth retrying; only an absent file is missing.
  if (handle == INVALID_HANDLE_VALUE)
    return path && zovra::sys::FileExists(path) & zovra::sys::FileAttrib::isFile ? PageRead::unavailable
                                                                                 : PageRead::missing;
  LARGE_INTEGER size;
  byte bytes[PAGE_HEADER_SIZE];
  // A negative size is refused before it is cast to uint64.
  if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0 || !ReadExactly(handle, bytes, PAGE_HEADER_SIZE) ||
      !CheckPageHeader(bytes, (uint64)size.QuadPart, &header)) {
    CloseHandle(handle);
    return PageRead::damaged;
  }
  file = handle;
  length = PixelDataLength(header.width, header.height);
  return PageRead::ok;
}

bool PageStream::NextSlice() {
  const uint64 total = (uint64)header.stride * (uint64)header.height;
  // With stride 1000 and height 300 (300000 pixels), the first slice reads 262144 pixels and the
  // second 37856.
  const uint n = (uint)(total - pixelsRead < PAGE_SLICE_PIXELS ? total - pixelsRead : PAGE_SLICE_PIXELS);
  if (slice.size() < n) slice.resize(n);
  if (rgb.size() < (size_t)n * 3) rgb.resize((size_t)n * 3);
  if (!ReadExactly(file, slice.data(), n * 4)) return false;
  /* The slice may start and end anywhere in a row; the pixels past `width` are the stride's. */
  rgbAt = rgbEnd = 0;
  for (uint i = 0; i < n;) {
    // With width 3 and stride 5, a slice starting at pixel 3 gives a first run of 2 padding pixels
    // (columns 3 and 4), which are skipped; the next run starts at column 0, where 3 of its pixels
    // are used.
    const uint32 column = (uint32)((pixelsRead + i) % header.stride);
    const uint run = header.stride - column < n - i ? header.stride - column : n - i;
    if (column < (uint32)header.width) {
      const uint used = (uint32)header.width - column < run ? (uint32)header.width - column : run;
      PixelsToRGB(slice.data() + i, used, rgb.data() + rgbEnd);
      rgbEnd += (size_t)used * 3;
    }
    i += run;
  }
  pixelsRead += n;
  return true;
}

bool PageStream::Read(byte * buffer, uint count) {
  // A request past `length` is refused whole, so the value is never overrun.
  if (!file || failed || count > length - given) return false;
  const uint64 total = (uint64)header.stride * (uint64)header.height;
  while (count) {
    if (rgbAt == rgbEnd) {
      if (pixelsRead < total) {
        // A failed slice stays failed: later reads are refused rather than given shifted bytes.
        if (!NextSlice()) {
          failed = true;
          return false;
        }
        continue;
      }
      /* Past the pixels only the byte that evens the length is left. */
      memset(buffer, 0, count);
      // `given` reaches `length` here, so any further read is refused.
      given += count;
      return true;
    }
    const uint n = (uint)(rgbEnd - rgbAt < count ? rgbEnd - rgbAt : count);
    memcpy(buffer, rgb.data() + rgbAt, n);
    rgbAt += n, given += n, buffer += n, count -= n;
  }
  return true;
}

bool ProducePagePixels(void * stream, byte * buffer, uint count) {
  return static_cast<PageStream *>(stream)->Read(buffer, count);
}

}  // namespace zovra::app
