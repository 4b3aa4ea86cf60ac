/* The GDI driver's fonts and text.
 *
 * Faces and texts cross to GDI as UTF-16 (CreateFontW, GetTextExtentPoint32W, TextOutW): a UTF-8
 * face through the ANSI calls would silently become another face whenever it holds a non-ASCII
 * byte. LoadFont never refuses a face: a face GDI does not have draws in GDI's default font, and
 * the face lists of the display systems rely on the first face loading. Alpha-blended displays
 * take no GDI text: they go the frame-buffer driver's way, which draws no glyphs on them.
 */
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/display.h"
#include "graphics/gdiDriver.h"
#include "object/memory/memory.h"
#include "system/unicode.h"
#include "system/wideText.h"

namespace zovra::gfx {

namespace {

struct GDIFontClass : RuntimeClass<GDIFontClass> {
  static constexpr ClassDeclaration declaration{"GDIDisplayDriver_zc}zovra::gfx::drivers::GDIFont", "", normalClass,
                                                privateAccess};
  using Data = GDIFontData;
  static void Describe(ClassBuilder<GDIFontClass> & c) {
    c.Member("faceName", "char[512]", &Data::faceName);
    c.Member("flags", "uint", &Data::flags);
    c.Member("size", "float", &Data::size);
    c.Member("hfont", "void *", &Data::hfont);
    c.Member("lfbFont", "void *", &Data::lfbFont);
  }
};

/* A UTF-16 copy of a UTF-8 text, released with the object. `count` is what GDI measures: the
   units before the first NUL (`units`), plus the units and bytes after it, which count as spaces. */
struct WideCopy {
  WideCopy(const char * text, int len) {
    if (text && len > 0) wide = zovra::sys::UTF8toUTF16Len(text, len, &count);
    if (!wide) count = 0;
    while (units < count && wide[units]) units++;
  }
  ~WideCopy() { eSystem_Delete(wide); }
  WideCopy(const WideCopy &) = delete;
  WideCopy & operator=(const WideCopy &) = delete;
  const wchar_t * Text() const { return reinterpret_cast<const wchar_t *>(wide); }

  uint16 * wide = nullptr;
  int count = 0;
  int units = 0;
};

/* At most gdiFaceNameBytes - 1 bytes of `face`, cut before a character that does not fit whole. */
void CopyFace(char * dest, const char * face) {
  size_t n = face ? strnlen(face, gdiFaceNameBytes) : 0;
  if (n > gdiFaceNameBytes - 1) {
    n = gdiFaceNameBytes - 1;
    while (n > 0 && ((byte)face[n] & 0xC0) == 0x80) n--; /* face[n] continues the character cut */
  }
  if (n) memcpy(dest, face, n);
  dest[n] = 0;
}

/* The cell height GDI is asked for: the size in pixels at the screen's resolution, truncated. */
int FontHeight(float size, int dpi) {
  const double pixels = (double)size * dpi / 72 + 0.5;
  if (!std::isfinite(pixels) || std::fabs(pixels) > 16384) return 0; /* GDI's default height */
  return -(int)pixels;
}

}  // namespace

GDIFontData * GDI_FontRecord(Font font) {
  auto * instance = static_cast<Instance *>(font);
  if (!instance || !GDIFontClass::_class || instance->_class != GDIFontClass::_class) return nullptr;
  return GDIFontClass::Of(instance);
}

static Font GDI_LoadFont(Instance *, const char * faceName, float size, FontFlags flags) {
  Instance * font = GDIFontClass::New();
  if (!font) return nullptr;
  zovra::com::eInstance_IncRef(font);
  GDIFontData * f = GDIFontClass::Of(font);
  CopyFace(f->faceName, faceName);
  f->size = size;
  f->flags = flags;
  if (HDC screen = GetDC(nullptr)) {
    zovra::sys::WideText face(f->faceName);
    f->hfont = CreateFontW(FontHeight(size, GetDeviceCaps(screen, LOGPIXELSY)), 0, 0, 0,
                           (flags & fontBold) ? FW_BOLD : FW_NORMAL, (flags & fontItalic) != 0,
                           (flags & fontUnderline) != 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face ? face.get() : L"");
    ReleaseDC(nullptr, screen);
  }
  return font;
}

static void GDI_UnloadFont(Instance * system, Font font) {
  GDIFontData * f = GDI_FontRecord(font);
  if (!f) return;
  if (f->hfont) DeleteObject(f->hfont);
  f->hfont = nullptr;
  if (f->lfbFont) DisplayDriver::UnloadFont(GDI_Lfb(), system, f->lfbFont);
  f->lfbFont = nullptr;
  zovra::com::eInstance_DecRef(static_cast<Instance *>(font));
}

/* The frame-buffer font of an alpha-blended display, loaded on first use (it has none: null). */
static Font LfbFontOf(Instance * display, GDIFontData * f) {
  if (f && !f->lfbFont)
    f->lfbFont =
        DisplayDriver::LoadFont(GDI_Lfb(), Display::Of(display)->displaySystem, f->faceName, f->size, f->flags);
  return f ? f->lfbFont : nullptr;
}

static void GDI_TextFont(Instance * display, Instance * surface, Font font) {
  GDIFontData * f = GDI_FontRecord(font);
  if (GDI_IsAlphaBlended(display)) {
    DisplayDriver::TextFont(GDI_Lfb(), display, surface, LfbFontOf(display, f));
    return;
  }
  GDISurface * r = GDI_SurfaceRecord(surface);
  if (r && r->hdc && f && f->hfont) SelectObject(r->hdc, f->hfont);
}

static void GDI_TextExtent(Instance * display, Instance * surface, const char * text, int len, int * width,
                           int * height) {
  if (GDI_IsAlphaBlended(display)) {
    DisplayDriver::TextExtent(GDI_Lfb(), display, surface, text, len, width, height);
    return;
  }
  GDISurface * r = GDI_SurfaceRecord(surface);
  HDC hdc = r ? r->hdc : nullptr;
  const WideCopy copy(text, len);
  SIZE space{0, 0}, extent{0, 0};
  if (hdc) {
    GetTextExtentPoint32W(hdc, L" ", 1, &space);
    if (copy.units > 0) GetTextExtentPoint32W(hdc, copy.Text(), copy.units, &extent);
  }
  /* Long runs after a NUL must not wrap the width around. */
  const int64 w = (int64)(copy.count - copy.units) * std::max<LONG>(space.cx, 0) + std::max<LONG>(extent.cx, 0);
  if (width) *width = (int)std::min<int64>(w, INT_MAX);
  if (height) *height = std::max<LONG>(copy.units > 0 ? extent.cy : copy.count > 0 ? space.cy : 0, 0);
}

static void GDI_FontExtent(Instance * system, Font font, const char * text, int len, int * width, int * height) {
  GDISystem * record = GDI_SystemRecord(system);
  if (width) *width = 0;
  if (height) *height = 0;
  if (!record || !record->hdc) return;
  Instance * surface = Surface::New();
  auto * r = static_cast<GDISurface *>(eSystem_New0(sizeof(GDISurface)));
  if (surface && r) {
    zovra::com::eInstance_IncRef(surface);
    r->hdc = record->hdc;
    Surface::Of(surface)->driverData = r;
    GDIFontData * f = GDI_FontRecord(font);
    /* The screen context is shared: it gets its own font back, never one UnloadFont may delete. */
    HGDIOBJ old = f && f->hfont ? SelectObject(record->hdc, f->hfont) : nullptr;
    GDI_TextExtent(nullptr, surface, text, len, width, height);
    if (old) SelectObject(record->hdc, old);
    Surface::Of(surface)->driverData = nullptr;
  }
  eSystem_Delete(r);
  if (surface) zovra::com::eInstance_DecRef(surface);
}

/* Alpha-blended displays: an opaque background the size of the frame-buffer font's extent (none),
   then the frame-buffer WriteText, which draws no glyphs there. */
static void WriteFrameBufferText(Instance * display, Instance * surface, int x, int y, const char * text, int len) {
  GDISurface * r = GDI_SurfaceRecord(surface);
  Font lfbFont = LfbFontOf(display, r ? GDI_FontRecord(Surface::Of(surface)->font) : nullptr);
  if (Surface::Of(surface)->textOpacity) {
    int w = 0, h = 0;
    if (lfbFont) DisplayDriver::FontExtent(GDI_Lfb(), Display::Of(display)->displaySystem, lfbFont, text, len, &w, &h);
    DisplayDriver::Area(GDI_Lfb(), display, surface, x, y, x + w - 1, y + h - 1);
  }
  DisplayDriver::WriteText(GDI_Lfb(), display, surface, x, y, text, len);
}

/* Only the units before a NUL are drawn: what follows it is measured as spaces, and the copy holds
   nothing past the NUL for GDI to read. */
static void GDI_WriteText(Instance * display, Instance * surface, int x, int y, const char * text, int len) {
  if (GDI_IsAlphaBlended(display)) {
    WriteFrameBufferText(display, surface, x, y, text, len);
    return;
  }
  GDISurface * r = GDI_SurfaceRecord(surface);
  if (!r || !r->hdc) return;
  /* A display whose section could not be made measures on the screen's context but draws
     nothing, on the screen least of all. */
  const GDIDisplay * d = GDI_DisplayRecord(display);
  if (d && !d->memoryDC) return;
  const WideCopy copy(text, len);
  const SurfaceData * s = Surface::Of(surface);
  const int64 left = (int64)x + s->offset.x, top = (int64)y + s->offset.y;
  if (copy.units > 0 && left >= INT_MIN && left <= INT_MAX && top >= INT_MIN && top <= INT_MAX)
    TextOutW(r->hdc, (int)left, (int)top, copy.Text(), copy.units);
}

void DescribeGDITextSlots(ClassBuilder<GDIDisplayDriver> & c) {
  c.Override(DisplayDriver::LoadFont, GDI_LoadFont);
  c.Override(DisplayDriver::UnloadFont, GDI_UnloadFont);
  c.Override(DisplayDriver::TextFont, GDI_TextFont);
  c.Override(DisplayDriver::TextExtent, GDI_TextExtent);
  c.Override(DisplayDriver::FontExtent, GDI_FontExtent);
  c.Override(DisplayDriver::WriteText, GDI_WriteText);
}

bool RegisterGDIFontClass(Module * module) { return zovra::com::RegisterRuntimeClass<GDIFontClass>(module) != nullptr; }

}  // namespace zovra::gfx
