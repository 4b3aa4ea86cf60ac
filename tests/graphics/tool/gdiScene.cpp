/* gdiscene: one scene drawn into a real window through the GDI driver and, the same calls, through
 * the frame-buffer driver on a memory bitmap of the back buffer's format, saved as PNG, so that a
 * shot of the screen can be held against it (tests/graphics/gdiScreenshots.sh).
 *
 *   gdiscene FOLDER [text]
 *
 * Each step presents the window, saves the expected picture as FOLDER\stepN.png, writes
 * FOLDER\readyN ("x y width height" of the window on the screen) and waits for FOLDER\goN:
 *   1. the scene: areas opaque and translucent, stippled and slanted lines, rectangles, bevels,
 *      gradients, and blits, stretches and filters of 8-bit and 888 bitmaps, of a GDI bitmap from
 *      AllocateDD and of a ".png" BitmapResource loaded into the GDI system;
 *   2. the scene scrolled by (0, 10): ScrollDC moves what is shown, the dirty rows the driver
 *      reports are repainted from the scene drawn 10 rows higher;
 *   3. (with "text") a name written with WriteText on white, expected as TextOutW draws it.
 * Exits 0 when every step ran, 2 when something could not be made, 3 when a go file never came.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/displaySystem.h"
#include "graphics/gdiDriver.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "graphics/extent.h"
#include "object/modules/module.h"
#include "object/modules/startup.h"
#include "runtime/runtimeLibrary.h"
#include "tests/graphics/gdiWindow.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using zovra::sys::Box;

namespace {

constexpr int width = 240, height = 160;
constexpr int sceneHeight = height + 10; /* the scene goes on below the window for the scroll */

std::string folder;

struct Pictures {
  Instance * eight;    /* 8-bit, default palette */
  Instance * full;     /* 888 */
  Instance * device;   /* GDI's own from AllocateDD, or its frame-buffer twin */
  Instance * resource; /* the ".png" resource's bitmap in the system */
};

void Fill(Instance * s, ColorAlpha color, int x1, int y1, int x2, int y2) {
  Surface_SetBackground(s, color);
  Surface_Area(s, x1, y1, x2, y2);
}

/* Every call of the scene; the pictures are the drawing side's own. Nothing crosses rows
   height - 12 to sceneHeight but the background's areas and gradient, which a clipped repaint
   draws the same. */
void DrawScene(Instance * s, const Pictures & p) {
  Surface_LineStipple(s, 0);
  const ColorKey background[] = {{0xFF203040, 0}, {0xFF80A0C0, 1}};
  Surface_Gradient(s, background, 2, 1.0f, GradientDirection::vertical, 0, 0, width - 1, sceneHeight - 1);
  Fill(s, 0xFFC03020, 4, 4, 43, 23);
  Fill(s, 0x8020C040, 24, 14, 63, 33); /* translucent over the opaque one */
  Surface_SetForeground(s, 0xFFFFFF00);
  Surface_Rectangle(s, 70, 4, 109, 33);
  Surface_LineStipple(s, 0xF0F0);
  Surface_DrawLine(s, 4, 40, 120, 40);
  Surface_DrawLine(s, 4, 42, 60, 75);
  Surface_LineStipple(s, 0);
  Surface_SetForeground(s, 0xFF00FFFF);
  Surface_DrawLine(s, 4, 44, 120, 70);
  Surface_DrawLine(s, 120, 44, 4, 70);
  Surface_SetForeground(s, 0xFFFFFFFF);
  Surface_SetBackground(s, 0xFF606060);
  Surface_Bevel(s, false, 130, 4, 40, 30);
  Surface_ThinBevel(s, true, 180, 4, 40, 30);
  const ColorKey bands[] = {{0xFFFF0000, 0}, {0xFF00FF00, 0.5f}, {0xFF0000FF, 1}};
  Surface_Gradient(s, bands, 3, 0.5f, GradientDirection::horizontal, 130, 40, 230, 60);

  Surface_Blit(s, p.eight, 4, 80, 0, 0, 16, 12);
  Surface_Stretch(s, p.eight, 24, 80, 0, 0, 32, 24, 16, 12);
  Surface_Filter(s, p.eight, 60, 80, 0, 0, 24, 30, 16, 12);
  Surface_Blit(s, p.full, 90, 80, 0, 0, 16, 12);
  Surface_Stretch(s, p.full, 110, 80, 2, 2, 40, 20, 12, 8);
  Surface_Filter(s, p.full, 154, 80, 0, 0, 30, 18, 16, 12);
  Surface_Blit(s, p.device, 4, 115, 0, 0, 16, 12);
  Surface_Stretch(s, p.device, 24, 115, 0, 0, 24, 24, 16, 12);
  Surface_Filter(s, p.device, 52, 115, 0, 0, 34, 20, 16, 12);
  Surface_Blit(s, p.resource, 90, 115, 0, 0, 16, 12);
  Surface_Stretch(s, p.resource, 110, 115, 0, 0, 32, 24, 16, 12);
  Surface_Filter(s, p.resource, 150, 115, 0, 0, 40, 30, 16, 12);
}

/* The device bitmap's pixels, drawn through its own surface so both drivers give the same. */
void DrawDevicePicture(Instance * bitmap) {
  Instance * s = Bitmap_GetSurface(bitmap, 0, 0, nullptr);
  if (!s) return;
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x += 4) Fill(s, 0xFF000000 | (uint32_t)(x * 0x0F0000 + y * 0x1408 + 0x40), x, y, x + 3, y);
  zovra::com::eInstance_DecRef(s);
}

Instance * MakeMemoryPictures(Instance ** eight, Instance ** full) {
  *eight = Bitmap::New();
  *full = Bitmap::New();
  zovra::com::eInstance_IncRef(*eight);
  zovra::com::eInstance_IncRef(*full);
  if (!Bitmap_Allocate(*eight, nullptr, 16, 12, 0, PixelFormat::pixelFormat8, false) ||
      !Bitmap_Allocate(*full, nullptr, 16, 12, 0, PixelFormat::pixelFormat888, false))
    return nullptr;
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      Bitmap::Of(*eight)->picture[y * Bitmap::Of(*eight)->stride + x] = (byte)(x * 16 + y * 7);
      reinterpret_cast<uint32_t *>(Bitmap::Of(*full)->picture)[y * 16 + x] =
          0xFF000000 | (uint32_t)(x * 0x100000 + y * 0x1500 + (x ^ y) * 9);
    }
  return *full;
}

/* A 16 x 12 picture with an alpha ramp, saved as the resource's file. */
bool WriteResourceFile(const std::string & path) {
  Instance * b = Bitmap::New();
  zovra::com::eInstance_IncRef(b);
  bool ok = Bitmap_Allocate(b, nullptr, 16, 12, 0, PixelFormat::pixelFormat888, false);
  if (ok) {
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 16; x++)
        reinterpret_cast<uint32_t *>(Bitmap::Of(b)->picture)[y * 16 + x] =
            ((uint32_t)(x * 16 + 15) << 24) | (uint32_t)(y * 0x150000 + 0x8020 + x * 12);
    ok = Bitmap_Save(b, path.c_str(), nullptr, nullptr);
  }
  zovra::com::eInstance_DecRef(b);
  return ok;
}

Instance * LoadResource(Instance * system, const std::string & path, Instance ** resource) {
  *resource = BitmapResource::New();
  zovra::com::eInstance_IncRef(*resource);
  BitmapResource::fileName.Set(*resource, path.c_str());
  if (!DisplaySystem_LoadResource(system, *resource)) return nullptr;
  return BitmapResource::bitmap.Get(*resource);
}

/* The frame-buffer render: the scene on a bitmap of the whole scene's height in `format`, of which
   rows `top` to `top` + height - 1 are saved. */
bool SaveExpected(const Pictures & p, PixelFormat format, int top, const std::string & name) {
  Instance * scene = Bitmap::New();
  Instance * shown = Bitmap::New();
  zovra::com::eInstance_IncRef(scene);
  zovra::com::eInstance_IncRef(shown);
  bool ok = Bitmap_Allocate(scene, nullptr, width, sceneHeight, 0, format, false) &&
            Bitmap_Allocate(shown, nullptr, width, height, 0, format, false);
  if (ok) {
    Instance * s = Bitmap_GetSurface(scene, 0, 0, nullptr);
    DrawScene(s, p);
    zovra::com::eInstance_DecRef(s);
    Bitmap_Grab(shown, scene, 0, top);
    /* 16-bit pictures are saved through 888, each channel shifted up as the screen does. */
    ok = Bitmap_Convert(shown, nullptr, PixelFormat::pixelFormat888, nullptr) &&
         Bitmap_Save(shown, (folder + "\\" + name).c_str(), nullptr, nullptr);
  }
  zovra::com::eInstance_DecRef(scene);
  zovra::com::eInstance_DecRef(shown);
  return ok;
}

/* Tells the script the window's place and waits (handling the window's messages) for its go. */
bool Handshake(HWND window, int step) {
  RECT r;
  GetWindowRect(window, &r);
  const std::string ready = folder + "\\ready" + std::to_string(step), go = folder + "\\go" + std::to_string(step);
  const std::string partial = ready + ".part";
  if (FILE * f = fopen(partial.c_str(), "w")) {
    fprintf(f, "%ld %ld %d %d\n", r.left, r.top, width, height);
    fclose(f);
  }
  MoveFileA(partial.c_str(), ready.c_str());
  for (int i = 0; i < 1200; i++) { /* two minutes at most */
    gditest::Pump();
    if (GetFileAttributesA(go.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(100);
  }
  return false;
}

/* Scrolls the display by (0, 10) and repaints the reported rows from the scene drawn 10 rows up. */
void ScrollAndRepaint(const gditest::GdiWindow & w, const Pictures & p) {
  zovra::gui::Extent dirty{};
  Box whole{0, 0, width - 1, height - 1};
  Display_StartUpdate(w.display);
  Display_Scroll(w.display, &whole, 0, 10, reinterpret_cast<Instance *>(&dirty));
  for (auto * item = static_cast<zovra::gui::BoxItem *>(dirty.first); item;
       item = static_cast<zovra::gui::BoxItem *>(item->next)) {
    Box clip{item->box.left, item->box.top + 10, item->box.right, item->box.bottom + 10};
    if (Instance * s = Display_GetSurface(w.display, 0, -10, &clip)) {
      DrawScene(s, p);
      zovra::com::eInstance_DecRef(s);
    }
    Display_Update(w.display, &item->box);
  }
  Display_EndUpdate(w.display);
  dirty.Empty();
  GdiFlush();
}

const char nameUtf8[] = "M\xC3\xBCller^\xC5\x81ukasz \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";
const wchar_t nameWide[] = L"M\u00FCller^\u0141ukasz \u03A9\u03BC\u03AD\u03B3\u03B1";

/* White with the name written at (10, 60) in 14-point Tahoma; the expected picture is TextOutW's. */
bool WriteName(const gditest::GdiWindow & w) {
  Box whole{0, 0, width - 1, height - 1};
  Instance * s = Display_GetSurface(w.display, 0, 0, &whole);
  Font font = DisplaySystem_LoadFont(w.system, "Tahoma", 14, 0);
  Fill(s, 0xFFFFFFFF, 0, 0, width - 1, height - 1);
  Surface_TextFont(s, font);
  Surface_SetForeground(s, 0xFF102080);
  Surface_TextOpacity(s, false);
  Surface_WriteText(s, 10, 60, nameUtf8, (int)strlen(nameUtf8));
  zovra::com::eInstance_DecRef(s);
  w.Present();

  Instance * expected = Bitmap::New();
  zovra::com::eInstance_IncRef(expected);
  bool ok = Bitmap_Allocate(expected, "GDI", width, height, 0, PixelFormat::pixelFormat888, false);
  if (ok) {
    HDC dc = static_cast<GDIBitmap *>(Bitmap::Of(expected)->driverData)->memoryDC;
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    HGDIOBJ old = SelectObject(dc, GDI_FontRecord(font)->hfont);
    SetTextColor(dc, RGB(0x10, 0x20, 0x80));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 60, nameWide, (int)wcslen(nameWide));
    SelectObject(dc, old);
    GdiFlush();
    ok = Bitmap_Save(expected, (folder + "\\step3.png").c_str(), nullptr, nullptr);
  }
  zovra::com::eInstance_DecRef(expected);
  DisplaySystem_UnloadFont(w.system, font);
  return ok;
}

}  // namespace

int main(int argc, char ** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 2) {
    printf("usage: gdiscene FOLDER [text]\n");
    return 2;
  }
  folder = argv[1];
  const bool text = argc > 2 && !strcmp(argv[2], "text");
  zovra::com::Application * app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
  if (!app || !zovra::com::eModule_LoadStatic(app, "zovra", zovra::com::publicAccess, zovra::LoadZovraModule,
                                              zovra::UnloadZovraModule)) {
    printf("gdiscene: the runtime did not start\n");
    return 2;
  }
  int result = 2;
  {
    gditest::GdiWindow w(16, 16, width, height);
    Instance * lfbSystem = DisplaySystem::New();
    zovra::com::eInstance_IncRef(lfbSystem);
    Pictures gdi{}, lfb{};
    Instance *device = Bitmap::New(), *twin = Bitmap::New(), *gdiResource = nullptr, *lfbResource = nullptr;
    zovra::com::eInstance_IncRef(device);
    zovra::com::eInstance_IncRef(twin);
    const std::string png = folder + "\\resource.png";
    const PixelFormat format = w.BackBuffer() ? w.BackBuffer()->pixelFormat : PixelFormat::pixelFormat888;
    bool ready = w.resized && DisplaySystem_Create(lfbSystem, "LFB", nullptr, false) &&
                 MakeMemoryPictures(&gdi.eight, &gdi.full) && WriteResourceFile(png) &&
                 Bitmap_AllocateDD(device, w.system, 16, 12) && Bitmap::Of(device)->driverData &&
                 Bitmap_Allocate(twin, nullptr, 16, 12, 0, format, false);
    if (ready) {
      lfb.eight = gdi.eight;
      lfb.full = gdi.full;
      gdi.device = device;
      lfb.device = twin;
      DrawDevicePicture(device);
      DrawDevicePicture(twin);
      gdi.resource = LoadResource(w.system, png, &gdiResource);
      lfb.resource = LoadResource(lfbSystem, png, &lfbResource);
      ready = gdi.resource && lfb.resource;
    }
    if (!ready) {
      printf("gdiscene: the window, its display or the pictures could not be made\n");
    } else {
      printf("gdiscene: back buffer format %d, screen depth %d\n", (int)format, GDI_SystemRecord(w.system)->depth);
      Box whole{0, 0, width - 1, height - 1};
      Instance * s = Display_GetSurface(w.display, 0, 0, &whole);
      DrawScene(s, gdi);
      zovra::com::eInstance_DecRef(s);
      w.Present();
      result = 3;
      if (SaveExpected(lfb, format, 0, "step1.png") && Handshake(w.window, 1)) {
        ScrollAndRepaint(w, gdi);
        if (SaveExpected(lfb, format, 10, "step2.png") && Handshake(w.window, 2))
          result = !text || (WriteName(w) && Handshake(w.window, 3)) ? 0 : 3;
      }
    }
    for (Instance * resource : {gdiResource, lfbResource})
      if (resource) zovra::com::eInstance_DecRef(resource);
    for (Instance * b : {gdi.eight, gdi.full, device, twin})
      if (b) zovra::com::eInstance_DecRef(b);
    zovra::com::eInstance_DecRef(lfbSystem);
  }
  printf("gdiscene: %s\n", result == 0 ? "done" : "failed");
  return result;
}
