/* The Win32 driver's window icons: a bitmap resource made a system icon for the task bar and the
 * caption.
 *
 * The AND mask is written one bit per pixel, most significant first, each row padded to 16 bits as
 * CreateIcon reads it, so icons whose width is no multiple of 16 keep their shape. The colour
 * picture is 32 bits per pixel (ColorAlpha, the layout of pixelFormat888); a pixel is
 * transparent when its alpha is 0, and transparent pixels have their colour cleared.
 */
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/drivers/win32Internal.h"

namespace zovra::gui::drivers {

std::string IconMask(int width, int height, bool (*transparent)(const void * context, int x, int y),
                     const void * context) {
  const int rowBytes = (width + 15) / 16 * 2;
  std::string mask((size_t)rowBytes * (size_t)height, '\0');
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (transparent(context, x, y)) mask[(size_t)y * rowBytes + x / 8] |= (char)(0x80 >> (x % 8));
  return mask;
}

struct Pixels {
  const uint32 * picture;
  int stride;
};

static bool AlphaZero(const void * context, int x, int y) {
  const Pixels * p = static_cast<const Pixels *>(context);
  return (p->picture[(size_t)y * p->stride + x] >> 24) == 0;
}

HICON MakeIcon(int width, int height, const uint32 * picture, int stride) {
  if (width < 1 || height < 1 || !picture) return nullptr;
  const Pixels pixels{picture, stride};
  const std::string mask = IconMask(width, height, AlphaZero, &pixels);
  std::vector<uint32> colours((size_t)width * (size_t)height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const uint32 c = picture[(size_t)y * stride + x];
      colours[(size_t)y * width + x] = (c >> 24) ? c : 0; /* alpha kept, colour bits cleared */
    }
  return CreateIcon(win32.instance ? win32.instance : GetModuleHandleW(nullptr), width, height, 1, 32,
                    reinterpret_cast<const BYTE *>(mask.data()), reinterpret_cast<const BYTE *>(colours.data()));
}

/* The icon a window without one of its own shows: the nearest master's root's. */
static Instance * InheritedIcon(Instance * window) {
  Instance * desktop = guiApp ? GuiApplication::Of(guiApp)->desktop : nullptr;
  int depth = 0; /* a master chain is finite, but a bound keeps a bad one from looping */
  for (Instance * m = Window::Of(window)->master; m && m != desktop && depth < 1000;
       m = Window::Of(m)->master, depth++) {
    Instance * root = Window::Of(m)->rootWindow;
    if (root && Window::Of(root)->icon) return Window::Of(root)->icon;
  }
  return nullptr;
}

/* The icon of a bitmap resource's file; null when it cannot be loaded. */
static HICON LoadIconFile(Instance * icon) {
  const char * fileName = zovra::gfx::BitmapResource::Of(icon)->fileName;
  if (!fileName) return nullptr;
  Instance * bitmap = zovra::gfx::Bitmap::New();
  if (!bitmap) return nullptr;
  HICON result = nullptr;
  if (zovra::gfx::Bitmap_Load(bitmap, fileName, nullptr, nullptr) &&
      zovra::gfx::Bitmap_Convert(bitmap, nullptr, PixelFormat::pixelFormat888, nullptr)) {
    const zovra::gfx::Bitmap::Data * b = zovra::gfx::Bitmap::Of(bitmap);
    result = MakeIcon(b->width, b->height, reinterpret_cast<const uint32 *>(b->picture), (int)b->stride);
  }
  eInstance_Delete(bitmap);
  return result;
}

bool Win32_SetIcon(Instance * window, Instance * icon) {
  HWND hwnd = window ? static_cast<HWND>(Window::Of(window)->systemHandle) : nullptr;
  if (!hwnd) return true;
  HICON old = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  if (!icon && !Window::Flag(window, WindowBits::showInTaskBar) && Window::Flag(window, WindowBits::hasClose))
    icon = InheritedIcon(window);
  HICON made = icon ? LoadIconFile(icon) : nullptr;
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made));
  if (old && old != made && old != reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON))) DestroyIcon(old);
  return true;
}

}  // namespace zovra::gui::drivers
