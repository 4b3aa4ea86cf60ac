/* The GDI display driver on windows of the test's own: back buffers in sections whatever the
   screen's depth, presenting and scrolling, fonts and text against GDI's own wide calls, grabs,
   palettes on 8-bit screens (run by the screenshot script on an 8-bit Xvfb), the release of every
   GDI object it makes, and random texts. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/gdiDriver.h"
#include "graphics/extent.h"
#include "system/mutex.h"
#include "tests/common/fuzz.h"
#include "tests/graphics/gdiWindow.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using gditest::GdiWindow;
using zovra::com::Instance;
using zovra::sys::Box;
using P = PixelFormat;

namespace {

// nameUtf8 uses multibyte UTF-8 sequences. The text tests draw it through the driver and compare
// the result with TextOutW of nameWide, so the two arrays must spell the same characters.
const char nameUtf8[] = "M\xC3\xBCller^\xC5\x81ukasz \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";
const wchar_t nameWide[] = L"M\u00FCller^\u0141ukasz \u03A9\u03BC\u03AD\u03B3\u03B1";

// Returns the bits per pixel of the screen's DC. Tests use it to choose or skip cases: 8 and 16
// map to palette and 555 systems, and anything else is treated as 888.
int ScreenDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return depth;
}

/* The colours of a context's w x h block at (x, y), read into a 32-bit section (0x00RRGGBB). */
std::vector<uint32_t> ReadPixels(HDC source, int x, int y, int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void * bits = nullptr;
  HDC memory = CreateCompatibleDC(source);
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, section);
  BitBlt(memory, 0, 0, w, h, source, x, y, SRCCOPY);
  // BitBlt may be batched by GDI. Flushing makes sure the copy has landed before the section's
  // bits are read directly.
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<uint32_t *>(bits), static_cast<uint32_t *>(bits) + (size_t)w * h);
  // The top byte of a BI_RGB pixel carries no colour, so it is cleared for comparisons.
  for (uint32_t & p : pixels) p &= 0xFFFFFF;
  // The section is selected out again before it is deleted, because a bitmap still selected into a
  // DC is not deleted.
  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  return pixels;
}

// Reads from the window's client-area DC, so (0, 0) is the client's top-left corner, not the
// screen's.
std::vector<uint32_t> ReadWindow(HWND window, int w, int h) {
  HDC dc = GetDC(window);
  std::vector<uint32_t> pixels = ReadPixels(dc, 0, 0, w, h);
  ReleaseDC(window, dc);
  return pixels;
}

/* The 888 back buffer's pixels without alpha. */
std::vector<uint32_t> BackPixels(const BitmapData * b) {
  // The row offset is y * stride in uint32_t units, so stride counts 4-byte pixels here. The
  // helper only fits 32-bit back buffers, and it drops any padding between width and stride.
  std::vector<uint32_t> pixels;
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++)
      pixels.push_back(reinterpret_cast<const uint32_t *>(b->picture)[(size_t)y * b->stride + x] & 0xFFFFFF);
  return pixels;
}

// Base fixture for every GDI test. It collects the surfaces handed out by SurfaceOf and releases
// them in TearDown.
class GdiTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Registers the mutex module only while its class is unset, so running many tests in one
    // process registers it once.
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
  }
  void TearDown() override {
    // Drops the one reference each recorded surface holds, then clears the list so a later
    // TearDown in a subclass chain finds nothing to release twice.
    for (Instance * s : surfaces) zovra::com::eInstance_DecRef(s);
    surfaces.clear();
    GraphicsFixture::TearDown();
  }

  /* A surface on the whole display, released at the end of the test. */
  Instance * SurfaceOf(const GdiWindow & w) {
    // Boxes are inclusive, so a 30 x 20 window gives {0, 0, 29, 19}.
    Box whole{0, 0, w.width - 1, w.height - 1};
    Instance * s = Display_GetSurface(w.display, 0, 0, &whole);
    // Only non-null surfaces are recorded, so TearDown never releases null.
    if (s) surfaces.push_back(s);
    return s;
  }
  // Fills the inclusive box (x1, y1)-(x2, y2) by making the colour the background and drawing an
  // area with it.
  static void Fill(Instance * s, ColorAlpha color, int x1, int y1, int x2, int y2) {
    Surface_SetBackground(s, color);
    Surface_Area(s, x1, y1, x2, y2);
  }

  std::vector<Instance *> surfaces;
};

// FirstGDISystem is null before any window exists and becomes the first window's system. A second
// window does not replace it, and it is null again once both windows are gone.
TEST_F(GdiTest, SystemTakesItsFormatFromTheScreenAndIsRememberedFirst) {
  EXPECT_EQ(FirstGDISystem(), nullptr);
  {
    GdiWindow first(0, 0, 16, 16);
    ASSERT_TRUE(first.created);
    const int depth = ScreenDepth();
    // Screen depth 8 gives pixelFormat8, 16 gives 555, and every other depth gives 888.
    const P expected = depth == 8 ? P::pixelFormat8 : depth == 16 ? P::pixelFormat555 : P::pixelFormat888;
    const DisplaySystemData * s = DisplaySystem::Of(first.system);
    EXPECT_EQ(s->pixelFormat, expected);
    EXPECT_EQ(GDI_SystemRecord(first.system)->depth, depth);
    EXPECT_EQ(s->flags & (displayAlpha | displayMemBackBuffer | displayScrolling),
              displayAlpha | displayMemBackBuffer | displayScrolling);
    EXPECT_EQ(first.BackBuffer()->pixelFormat, expected);
    EXPECT_EQ(FirstGDISystem(), first.system);
    GdiWindow second(20, 0, 16, 16);
    EXPECT_EQ(FirstGDISystem(), first.system);
  }
  EXPECT_EQ(FirstGDISystem(), nullptr);
}

/* Whatever depth the screen is said to have, a section holds the back buffer's four-byte pixels:
   a section of the screen's depth under a four-byte back buffer would be written past. */
TEST_F(GdiTest, SectionsFollowTheBackBufferNotTheScreenDepth) {
  // The test writes the recorded depth itself, so it needs a real 888 screen under it.
  if (ScreenDepth() == 8 || ScreenDepth() == 16) GTEST_SKIP() << "an 888 screen is needed";
  for (int depth : {24, 15, 32}) {
    SCOPED_TRACE(depth);
    GdiWindow w(0, 0, 37, 11);
    // Overwriting the recorded depth and then resizing makes the driver build a new section from
    // that depth. The section must still come out 32 bpp, laid out exactly over the back buffer.
    GDI_SystemRecord(w.system)->depth = depth;
    ASSERT_TRUE(Display_Resize(w.display, 37, 11));
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(w.Record()->dibSection, sizeof section, &section), (int)sizeof section);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    // Stride counts pixels, so a 37-pixel buffer with stride 37 must have 148-byte section rows.
    EXPECT_EQ(section.dsBm.bmWidthBytes, 4 * (int)w.BackBuffer()->stride);
    EXPECT_EQ(section.dsBm.bmBits, w.BackBuffer()->picture);
    /* The whole scene draws, up to the last pixel. */
    Instance * s = SurfaceOf(w);
    Fill(s, 0xFF102030, 0, 0, 36, 10);
    Surface_SetForeground(s, 0xFFFFFFFF);
    Surface_DrawLine(s, 0, 0, 36, 10);
    Surface_Gradient(s, nullptr, 0, 0, GradientDirection::vertical, 0, 0, 5, 5);
    // The line ends at (36, 10), the last pixel of the 37 x 11 scene. Finding it white shows the
    // far corner is drawn inside the section.
    EXPECT_EQ(Pixel<uint32_t>(w.Record()->bitmap, 36, 10) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(GdiTest, AResizePastTheBitmapLimitLeavesNothingToDrawOn) {
  GdiWindow w(0, 0, 20, 20);
  ASSERT_TRUE(w.resized);
  // A 60000 x 60000 bitmap cannot be made. The resize reports failure and leaves both the picture
  // and the section null, not the old ones.
  EXPECT_FALSE(Display_Resize(w.display, 60000, 60000));
  EXPECT_EQ(w.BackBuffer()->picture, nullptr);
  EXPECT_EQ(w.Record()->dibSection, nullptr);
  /* Nothing to draw on, nothing written: not the old pixels, not the screen. The surface's origin
     is a corner of the screen no test window covers, so that other tests' windows cannot change
     what is read there. */
  const int x = 1000, y = 900;
  // The box reaches display coordinate 59999 once the origin offset is subtracted, so drawing
  // spans the whole failed size.
  Box box{0, 0, 59999 - x, 59999 - y};
  Instance * s = Display_GetSurface(w.display, x, y, &box);
  ASSERT_NE(s, nullptr);
  surfaces.push_back(s);
  HDC screen = GetDC(nullptr);
  // Screen pixels are captured first, so any write that leaked to the screen through the null
  // buffer would show as a difference.
  const std::vector<uint32_t> before = ReadPixels(screen, x, y, 40, 20);
  Fill(s, 0xFFFF0000, 0, 0, 59999, 59999);
  Surface_DrawLine(s, 0, 0, 59999, 59999);
  Font font = DisplaySystem_LoadFont(w.system, "Tahoma", 14, 0);
  Surface_TextFont(s, font);
  Surface_SetForeground(s, 0xFFFF00FF);
  Surface_TextOpacity(s, true);
  Surface_WriteText(s, 0, 0, "text", 4);
  EXPECT_EQ(ReadPixels(screen, x, y, 40, 20), before);
  ReleaseDC(nullptr, screen);
  DisplaySystem_UnloadFont(w.system, font);
  // A later resize to a size that fits must rebuild the buffer.
  EXPECT_TRUE(Display_Resize(w.display, 20, 20));
  EXPECT_NE(w.BackBuffer()->picture, nullptr);
}

TEST_F(GdiTest, BitmapsOfTheDriverLiveInSectionsOfTheirFormat) {
  GdiWindow w(0, 0, 8, 8);
  const struct {
    P asked, kept;
    int bits;
  } cases[] = {{P::pixelFormat8, P::pixelFormat8, 8},        {P::pixelFormat555, P::pixelFormat555, 16},
               {P::pixelFormat565, P::pixelFormat888, 32},   {P::pixelFormat888, P::pixelFormat888, 32},
               {P::pixelFormatAlpha, P::pixelFormat888, 32}, {P::pixelFormatRGBA, P::pixelFormat888, 32}};
  for (const auto & c : cases) {
    SCOPED_TRACE((int)c.asked);
    Instance * b = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(b, "GDI", 13, 5, 0, c.asked, false));
    const BitmapData * d = Bitmap::Of(b);
    const auto * record = static_cast<const GDIBitmap *>(d->driverData);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(d->pixelFormat, c.kept);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(record->dibSection, sizeof section, &section), (int)sizeof section);
    EXPECT_EQ(section.dsBm.bmBitsPixel, c.bits);
    EXPECT_EQ(section.dsBm.bmBits, d->picture);
    // Shifting the pixel stride by the format's depth shift gives bytes per row, which must equal
    // the section's row width.
    EXPECT_EQ(section.dsBm.bmWidthBytes, (int)(d->stride << GetColorDepthShifts(d->pixelFormat)));
    /* Already in a format GDI takes: converting leaves it as it is. */
    byte * picture = d->picture;
    // The target format is chosen to differ from the kept one. An unchanged picture pointer and
    // format then show the conversion left the GDI bitmap alone.
    EXPECT_TRUE(Bitmap_Convert(b, w.system, c.kept == P::pixelFormat8 ? P::pixelFormat888 : P::pixelFormat8, nullptr));
    EXPECT_EQ(d->picture, picture);
    EXPECT_EQ(d->pixelFormat, c.kept);
  }
}

/* A copy of a GDI bitmap is a memory picture: freeing it must leave the source's section alone,
   and saving a GDI bitmap (which copies it) must not release the section twice. */
TEST_F(GdiTest, CopiesOfGdiBitmapsAreMemoryBitmapsOfTheirOwn) {
  GdiWindow w(0, 0, 8, 8);
  Instance * source = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(source, "GDI", 6, 4, 0, P::pixelFormat888, false));
  const auto * record = static_cast<const GDIBitmap *>(Bitmap::Of(source)->driverData);
  // Index 5 is pixel (5, 0) in the 6-pixel first row.
  reinterpret_cast<uint32_t *>(Bitmap::Of(source)->picture)[5] = 0xFF123456;
  {
    Instance * copy = NewBitmap();
    ASSERT_TRUE(Bitmap_Copy(copy, source));
    // The copy belongs to the frame-buffer driver and has no GDI record, so freeing it cannot
    // touch the source's section.
    EXPECT_EQ(Bitmap::Of(copy)->driver, GetLFBDriver());
    EXPECT_EQ(Bitmap::Of(copy)->driverData, nullptr);
    EXPECT_EQ(Pixel<uint32_t>(copy, 5, 0), 0xFF123456u);
    Bitmap_Free(copy);
  }
  // GetObjectType returns 0 for a handle that no longer exists. Non-zero here shows the source's
  // section survived the copy's release.
  EXPECT_NE(GetObjectType(record->dibSection), 0u);
  EXPECT_EQ(Bitmap::Of(source)->driverData, record);
  ASSERT_TRUE(Bitmap_Save(source, Path("gdi.png").c_str(), nullptr, nullptr));
  Instance * loaded = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(loaded, Path("gdi.png").c_str(), nullptr, nullptr));
  ASSERT_TRUE(Bitmap_Convert(loaded, nullptr, P::pixelFormat888, nullptr));
  // Only the colour bits are compared after the PNG round trip and the conversion to 888.
  EXPECT_EQ(Pixel<uint32_t>(loaded, 5, 0) & 0xFFFFFF, 0x123456u);
  EXPECT_NE(GetObjectType(record->dibSection), 0u);
}

TEST_F(GdiTest, UpdatePutsTheBackBufferOnTheWindow) {
  GdiWindow w(40, 40, 30, 20);
  Instance * s = SurfaceOf(w);
  Fill(s, 0xFF336699, 0, 0, 29, 19);
  Fill(s, 0xFFCC0000, 5, 5, 9, 9);
  w.Present();
  // After Present, every window pixel equals the back buffer, including the red square at (5,
  // 5)-(9, 9).
  EXPECT_EQ(ReadWindow(w.window, 30, 20), BackPixels(w.BackBuffer()));
}

TEST_F(GdiTest, ScrollMovesWindowAndBackBufferAndReportsTheUncoveredRowsOneLarger) {
  const int width = 24, height = 40;
  GdiWindow w(80, 40, width, height);
  Instance * s = SurfaceOf(w);
  // Row y gets colour y * 0x050301, for example y = 2 gives 0x0A0602. Since 39 * 5 = 195 stays
  // below 256, no channel carries, and every row differs.
  for (int y = 0; y < height; y++) Fill(s, 0xFF000000 | (uint32_t)(y * 0x050301), 0, y, width - 1, y);
  const std::vector<uint32_t> before = BackPixels(w.BackBuffer());
  w.Present();

  zovra::gui::Extent dirty{};
  Box whole{0, 0, width - 1, height - 1};
  Display_StartUpdate(w.display);
  // The scroll moves the content up by 10 rows: after it, row y holds what row y + 10 held. The
  // extent collects the boxes left uncovered.
  Display_Scroll(w.display, &whole, 0, 10, reinterpret_cast<Instance *>(&dirty));
  Display_EndUpdate(w.display);
  // Flushes GDI's batched copies before the window and section are read.
  GdiFlush();

  std::vector<Box> boxes;
  for (auto * item = static_cast<zovra::gui::BoxItem *>(dirty.first); item;
       item = static_cast<zovra::gui::BoxItem *>(item->next))
    boxes.push_back(item->box);
  // One box covers the 10 uncovered bottom rows. Its right and bottom are one past the inclusive
  // edges: {0, 30, 24, 40} for 24 x 40, not {0, 30, 23, 39}.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].left, 0);
  EXPECT_EQ(boxes[0].top, height - 10);
  EXPECT_EQ(boxes[0].right, width);
  EXPECT_EQ(boxes[0].bottom, height);
  // Frees the box items the scroll added to the extent.
  dirty.Empty();

  const std::vector<uint32_t> after = BackPixels(w.BackBuffer());
  const std::vector<uint32_t> shown = ReadWindow(w.window, width, height);
  // Only rows 0-29 are compared. The uncovered rows hold whatever the scroll left and are not
  // checked.
  for (int y = 0; y < height - 10; y++)
    for (int x = 0; x < width; x++) {
      ASSERT_EQ(after[(size_t)y * width + x], before[(size_t)(y + 10) * width + x]) << x << "," << y;
      ASSERT_EQ(shown[(size_t)y * width + x], before[(size_t)(y + 10) * width + x]) << x << "," << y;
    }
}

/* The oracle: `text` drawn by TextOutW in a font made here, on white, in a section of its own. */
std::vector<uint32_t> DrawnByGdi(const wchar_t * text, int x, int y, int w, int h, int height, COLORREF color,
                                 bool opaque, COLORREF background) {
  // The oracle draws in its own section and font, independent of the driver, so a match means the
  // driver produced exactly GDI's pixels.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void * bits = nullptr;
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(memory, section);
  // Starts from white, matching the white fill GdiTextTest gives the surface.
  PatBlt(memory, 0, 0, w, h, WHITENESS);
  // A negative height asks for that character height in pixels; callers pass -13, what a size-10
  // font gets at 96 dpi.
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  HGDIOBJ oldFont = SelectObject(memory, font);
  SetTextColor(memory, color);
  // In TRANSPARENT mode the background colour is not used, so transparent callers pass 0.
  SetBkColor(memory, background);
  SetBkMode(memory, opaque ? OPAQUE : TRANSPARENT);
  TextOutW(memory, x, y, text, (int)wcslen(text));
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<uint32_t *>(bits), static_cast<uint32_t *>(bits) + (size_t)w * h);
  for (uint32_t & p : pixels) p &= 0xFFFFFF;
  // Restores the DC's original font and bitmap before deleting them, since selected objects are
  // not deleted.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(font);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Text fixture: a 200 x 40 window filled white, with a size-10 Tahoma font and transparent
// dark-blue text set on its surface.
class GdiTextTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    // A skip inside SetUp still runs TearDown with window left null, which is why TearDown checks
    // the window before unloading the font.
    if (ScreenDepth() == 8 || ScreenDepth() == 16) GTEST_SKIP() << "an 888 screen is needed";
    window = std::make_unique<GdiWindow>(0, 100, 200, 40);
    font = DisplaySystem_LoadFont(window->system, "Tahoma", 10, 0);
    ASSERT_NE(font, nullptr);
    surface = SurfaceOf(*window);
    Fill(surface, 0xFFFFFFFF, 0, 0, 199, 39);
    Surface_TextFont(surface, font);
    // 0xFF0000C0 is the driver-side form of RGB(0, 0, 0xC0), the colour the oracle calls use.
    Surface_SetForeground(surface, 0xFF0000C0);
    Surface_TextOpacity(surface, false);
  }
  void TearDown() override {
    if (window) DisplaySystem_UnloadFont(window->system, font);
    for (Instance * s : surfaces) zovra::com::eInstance_DecRef(s);
    surfaces.clear();
    // Surfaces are released before the window is destroyed, and the base TearDown then finds the
    // list empty.
    window.reset();
    GdiTest::TearDown();
  }
  std::vector<uint32_t> Drawn() {
    // GDI text reaches the section only after batched calls are flushed.
    GdiFlush();
    return BackPixels(window->BackBuffer());
  }
  static bool AllWhite(const std::vector<uint32_t> & pixels) {
    for (uint32_t p : pixels)
      if (p != 0xFFFFFF) return false;
    return true;
  }

  std::unique_ptr<GdiWindow> window;
  Font font = nullptr;
  Instance * surface = nullptr;
};

TEST_F(GdiTextTest, WriteTextDrawsWhatTextOutWDrawsOfTheSameUtf16) {
  Surface_WriteText(surface, 5, 7, nameUtf8, (int)strlen(nameUtf8));
  const std::vector<uint32_t> ours = Drawn();
  // A non-white result keeps the comparison from passing when both sides drew nothing.
  EXPECT_FALSE(AllWhite(ours));
  EXPECT_EQ(ours, DrawnByGdi(nameWide, 5, 7, 200, 40, -13, RGB(0, 0, 0xC0), false, 0));
}

TEST_F(GdiTextTest, OpaqueTextFillsItsBoxWithTheBackground) {
  // 0xFF00FF00 matches the oracle's opaque background RGB(0, 0xFF, 0).
  Surface_SetBackground(surface, 0xFF00FF00);
  Surface_TextOpacity(surface, true);
  Surface_WriteText(surface, 3, 4, nameUtf8, (int)strlen(nameUtf8));
  EXPECT_EQ(Drawn(), DrawnByGdi(nameWide, 3, 4, 200, 40, -13, RGB(0, 0, 0xC0), true, RGB(0, 0xFF, 0)));
}

TEST_F(GdiTextTest, TextExtentIsGdisOwnWithANulAndWhatFollowsMeasuredAsSpaces) {
  // The surface's own DC is measured, since it holds the font the surface uses, so the expected
  // sizes are GDI's for that font.
  HDC hdc = GDI_SurfaceRecord(surface)->hdc;
  auto gdi = [&](const wchar_t * text, int n) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(hdc, text, n, &size);
    return size;
  };
  const SIZE space = gdi(L" ", 1), name = gdi(nameWide, (int)wcslen(nameWide)), abc = gdi(L"abc", 3);
  const struct {
    std::string text;
    int width, height;
  } cases[] = {
      {nameUtf8, (int)name.cx, (int)name.cy},
      {"", 0, 0},
      {std::string("abc\0de", 6), (int)(abc.cx + 3 * space.cx), (int)abc.cy}, /* the NUL, d and e */
      {std::string("\0\0", 2), (int)(2 * space.cx), (int)space.cy},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.text);
    int width = -1, height = -1;
    Surface_TextExtent(surface, c.text.data(), (int)c.text.size(), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // The system-level extent of the same font must match the surface's for every case, including
    // zero for empty text.
    DisplaySystem_FontExtent(window->system, font, c.text.data(), (int)c.text.size(), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  /* An embedded NUL ends what is drawn: the rest is not read as text. */
  Surface_WriteText(surface, 5, 7, "abc\0de", 6);
  // Drawing stops at the NUL, so only "abc" appears, matching TextOutW of L"abc".
  EXPECT_EQ(Drawn(), DrawnByGdi(L"abc", 5, 7, 200, 40, -13, RGB(0, 0, 0xC0), false, 0));
}

TEST_F(GdiTextTest, ClipBoxesCutTextAndAOnePixelBoxHidesIt) {
  Box left{0, 0, 39, 39};
  Surface_Clip(surface, &left);
  Surface_WriteText(surface, 5, 7, nameUtf8, (int)strlen(nameUtf8));
  std::vector<uint32_t> drawn = Drawn();
  std::vector<uint32_t> expected = DrawnByGdi(nameWide, 5, 7, 200, 40, -13, RGB(0, 0, 0xC0), false, 0);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 200; x++)
      ASSERT_EQ(drawn[(size_t)y * 200 + x], x <= 39 ? expected[(size_t)y * 200 + x] : 0xFFFFFFu) << x << "," << y;

  /* A column one pixel wide: GDI text is hidden, frame-buffer drawing in it still happens. */
  Surface_Clip(surface, nullptr);
  Fill(surface, 0xFFFFFFFF, 0, 0, 199, 39);
  // One pixel wide, the inclusive box {20, 0, 20, 39}.
  Box column{20, 0, 20, 39};
  Surface_Clip(surface, &column);
  Surface_WriteText(surface, 5, 7, nameUtf8, (int)strlen(nameUtf8));
  drawn = Drawn();
  EXPECT_TRUE(AllWhite(drawn));
  Fill(surface, 0xFF000000, 0, 0, 199, 39);
  drawn = Drawn();
  // Row 0 shows the fill reached column 20 but not column 21.
  EXPECT_EQ(drawn[20], 0u);
  EXPECT_EQ(drawn[21], 0xFFFFFFu);
}

TEST_F(GdiTest, FontsAskGdiForTheirHeightWeightStyleAndUnicodeFace) {
  GdiWindow w(0, 0, 8, 8);
  HDC screen = GetDC(nullptr);
  // At 96 dpi the pixel heights are exact: size 10 gives -13 (10 * 96 / 72 = 13.3), 8 gives -11
  // (10.7) and 9 gives -12.
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  ReleaseDC(nullptr, screen);
  const struct {
    float size;
    FontFlags flags;
    const char * face;
    const wchar_t * wide;
    LONG height, weight;
  } cases[] = {
      {10, 0, "Tahoma", L"Tahoma", -13, 400},
      {8, fontBold | fontItalic | fontUnderline, "Tahoma", L"Tahoma", -11, 700},
      {9, fontItalic, "Zo\xC3\xAB \xC5\x81\xCE\xA9", L"Zo\u00EB \u0141\u03A9", -12, 400},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.face);
    Font font = DisplaySystem_LoadFont(w.system, c.face, c.size, c.flags);
    GDIFontData * f = GDI_FontRecord(font);
    ASSERT_NE(f, nullptr);
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(f->hfont, sizeof logFont, &logFont), (int)sizeof logFont);
    EXPECT_EQ(logFont.lfHeight, c.height);
    // 400 and 700 are GDI's normal and bold weights.
    EXPECT_EQ(logFont.lfWeight, c.weight);
    EXPECT_EQ(logFont.lfItalic != 0, (c.flags & fontItalic) != 0);
    EXPECT_EQ(logFont.lfUnderline != 0, (c.flags & fontUnderline) != 0);
    // GDI gets the face as UTF-16, while the record keeps the face exactly as the UTF-8 that was
    // passed in.
    EXPECT_EQ(std::wstring(logFont.lfFaceName), std::wstring(c.wide));
    EXPECT_STREQ(f->faceName, c.face);
    DisplaySystem_UnloadFont(w.system, font);
  }
  /* No face is refused, so a list loads its first. */
  Font listed = DisplaySystem_LoadFont(w.system, "NoSuchFace, Tahoma", 10, 0);
  ASSERT_NE(GDI_FontRecord(listed), nullptr);
  EXPECT_STREQ(GDI_FontRecord(listed)->faceName, "NoSuchFace");
  DisplaySystem_UnloadFont(w.system, listed);
  /* A long face is cut before the character that does not fit whole. */
  const std::string longFace = std::string(510, 'a') + "\xC3\xA9" + "b";
  Font cut = DisplaySystem_LoadFont(w.system, longFace.c_str(), 10, 0);
  ASSERT_NE(GDI_FontRecord(cut), nullptr);
  EXPECT_EQ(std::string(GDI_FontRecord(cut)->faceName), std::string(510, 'a'));
  DisplaySystem_UnloadFont(w.system, cut);
}

/* The pinned behaviours of the driver, one line each. */
TEST_F(GdiTest, PinnedCases) {
  // Each case is a named check run in order under its own trace, so a failure names the case.
  const std::vector<std::pair<const char *, std::function<void()>>> cases = {
      {"a zero width keeps the old section",
       [&] {
         GdiWindow w(0, 0, 10, 10);
         HBITMAP section = w.Record()->dibSection;
         // A zero width still reports success and keeps the existing section handle.
         EXPECT_TRUE(Display_Resize(w.display, 0, 10));
         EXPECT_EQ(w.Record()->dibSection, section);
       }},
      {"GetPixel answers 0",
       [&] {
         GdiWindow w(0, 0, 10, 10);
         Instance * s = SurfaceOf(w);
         Fill(s, 0xFFFFFFFF, 0, 0, 9, 9);
         // Reads give 0 even from a white-filled surface.
         EXPECT_EQ(Surface_GetPixel(s, 1, 1), 0u);
       }},
      {"alpha-blended displays draw and measure no text",
       [&] {
         GdiWindow w(0, 0, 40, 20, true);
         /* Only an 888 system presents with per-pixel alpha. */
         const bool full = DisplaySystem::Of(w.system)->pixelFormat == P::pixelFormat888;
         // The extra constructor argument asks for a layered window. It is alpha-blended only when
         // the system is 888.
         ASSERT_EQ(GDI_IsAlphaBlended(w.display), full);
         if (!full) return;
         Font font = DisplaySystem_LoadFont(w.system, "Tahoma", 10, 0);
         Instance * s = SurfaceOf(w);
         Fill(s, 0xFF000000, 0, 0, 39, 19);
         const std::vector<uint32_t> before = BackPixels(w.BackBuffer());
         Surface_TextFont(s, font);
         Surface_SetForeground(s, 0xFFFFFFFF);
         Surface_TextOpacity(s, true);
         Surface_WriteText(s, 0, 0, "Text", 4);
         int width = -1, height = -1;
         Surface_TextExtent(s, "Text", 4, &width, &height);
         // Text is measured as 0 x 0 on such a display, and the back buffer stays unchanged after
         // the write.
         EXPECT_EQ(width, 0);
         EXPECT_EQ(height, 0);
         GdiFlush();
         EXPECT_EQ(BackPixels(w.BackBuffer()), before);
         w.Present(); /* one UpdateLayeredWindow of the whole window */
         // The surface is released here and removed from the list, so TearDown does not release it
         // a second time after this window is gone.
         zovra::com::eInstance_DecRef(s);
         surfaces.pop_back();
         DisplaySystem_UnloadFont(w.system, font);
       }},
      {"a grab without a display before any GDI system answers false",
       [&] {
         // Holds only while no GDI window is alive: with no display and no system, the grab fails.
         ASSERT_EQ(FirstGDISystem(), nullptr);
         Instance * b = NewBitmap();
         EXPECT_FALSE(DisplayDriver::GrabScreen(GetDisplayDriver("GDI"), nullptr, b, 0, 0, 4, 4));
       }},
  };
  for (const auto & [name, check] : cases) {
    SCOPED_TRACE(name);
    check();
  }
}

TEST_F(GdiTest, GrabsTakeTheScreenWithoutADisplayAndTheBackBufferWithOne) {
  if (ScreenDepth() != 32 && ScreenDepth() != 24) GTEST_SKIP() << "an 888 screen is needed";
  // The screen itself is read, so the window sits where other tests' windows do not.
  GdiWindow w(1100, 700, 16, 12); /* away from the other tests' windows: the screen is read */
  Instance * s = SurfaceOf(w);
  Fill(s, 0xFF204060, 0, 0, 15, 11);
  Fill(s, 0xFFE0C0A0, 4, 4, 7, 7);
  w.Present();
  Instance * screen = NewBitmap();
  // With no display, the grab reads the screen at (1100, 700) and returns an 888 bitmap equal to
  // the presented back buffer.
  ASSERT_TRUE(DisplayDriver::GrabScreen(GetDisplayDriver("GDI"), nullptr, screen, 1100, 700, 16, 12));
  EXPECT_EQ(Bitmap::Of(screen)->pixelFormat, P::pixelFormat888);
  EXPECT_EQ(BackPixels(Bitmap::Of(screen)), BackPixels(w.BackBuffer()));
  Instance * block = NewBitmap();
  // With a display, the grab reads the back buffer. The 4 x 4 block at (4, 4) is exactly the inner
  // square.
  ASSERT_TRUE(Display_Grab(w.display, block, 4, 4, 4, 4));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(Pixel<uint32_t>(block, x, y) & 0xFFFFFF, 0xE0C0A0u);
}

/* Every GDI object the driver made is gone once its owner is, and so is every block. */
TEST_F(GdiTest, FreeDestroyUnloadAndResizesLeaveNoObjectsOrBlocks) {
  { GdiWindow warm(0, 0, 8, 8); } /* the first system's one-time work */
  // The count is taken after the warm-up window, so one-time allocations of the first system are
  // not counted as leaks.
  const int blocks = LivePooledBlocks();
  std::vector<HGDIOBJ> made;
  {
    GdiWindow w(0, 0, 8, 8);
    // Sizes cycle through 8 + i % 7 by 8 + i % 5, for example i = 1 gives 9 x 9 and i = 7 gives 8
    // x 10. The handles are recorded before each resize replaces them.
    for (int i = 1; i <= 100; i++) {
      made.push_back(w.Record()->dibSection);
      made.push_back(w.Record()->memoryDC);
      ASSERT_TRUE(Display_Resize(w.display, 8 + i % 7, 8 + i % 5));
    }
    made.push_back(w.Record()->dibSection);
    made.push_back(w.Record()->memoryDC);
    // The extra reference lets Bitmap_Free release the GDI objects while the instance lives on
    // until the matching DecRef.
    Instance * b = Bitmap::New();
    zovra::com::eInstance_IncRef(b);
    ASSERT_TRUE(Bitmap_Allocate(b, "GDI", 9, 9, 0, P::pixelFormat888, true));
    const auto * record = static_cast<const GDIBitmap *>(Bitmap::Of(b)->driverData);
    made.push_back(record->dibSection);
    made.push_back(record->memoryDC);
    Bitmap_Free(b);
    zovra::com::eInstance_DecRef(b);
    Font font = DisplaySystem_LoadFont(w.system, "Tahoma", 12, fontBold);
    made.push_back(GDI_FontRecord(font)->hfont);
    DisplaySystem_UnloadFont(w.system, font);
    Box whole{0, 0, 7, 7};
    Instance * s = Display_GetSurface(w.display, 0, 0, &whole);
    made.push_back(GDI_SurfaceRecord(s)->clipRegion);
    Box part{1, 1, 4, 4};
    Surface_Clip(s, &part);
    made.push_back(GDI_SurfaceRecord(s)->userClipRegion);
    zovra::com::eInstance_DecRef(s);
  }
  // Each recorded handle, whether section, DC, font or region, must be gone once its owner is.
  for (size_t i = 0; i < made.size(); i++) EXPECT_EQ(GetObjectType(made[i]), 0u) << i;
  EXPECT_EQ(LivePooledBlocks(), blocks);
}

/* 8-bit screens; the screenshot script runs these on an Xvfb of depth 8, elsewhere they skip. */
TEST_F(GdiTest, EightBitScreensShareTheBackBuffersPaletteWithGdi) {
  if (ScreenDepth() != 8) GTEST_SKIP() << "an 8-bit screen is needed";
  GdiWindow w(0, 0, 16, 16);
  ASSERT_TRUE(w.resized);
  EXPECT_EQ(DisplaySystem::Of(w.system)->pixelFormat, P::pixelFormat8);
  const ColorAlpha * systemPalette = GDI_SystemRecord(w.system)->palette;
  // Only indices 10-245 are compared, leaving aside the 20 static colours Windows reserves at 0-9
  // and 246-255.
  for (int i = 10; i <= 245; i++) ASSERT_EQ(systemPalette[i], GetDefaultPalette()[i]) << i;

  std::vector<ColorAlpha> given(GetDefaultPalette(), GetDefaultPalette() + 256);
  // Index i gets i * 0x010203, for example i = 10 gives 0x0A141E.
  for (int i = 10; i <= 245; i++) given[i] = 0xFF000000 | (uint32_t)(i * 0x010203);
  // A null palette restores the default one.
  for (ColorAlpha * palette : {(ColorAlpha *)nullptr, given.data()}) {
    SCOPED_TRACE(palette ? "a palette" : "the default palette");
    Display_SetPalette(w.display, palette, true);
    const ColorAlpha * back = w.BackBuffer()->palette;
    for (int i = 10; i <= 245; i++)
      ASSERT_EQ(back[i] & 0xFFFFFF, (palette ? palette : GetDefaultPalette())[i] & 0xFFFFFF) << i;
    RGBQUAD table[256];
    // The memory DC's section colour table and the logical palette must both equal the back
    // buffer's palette at all 256 indices.
    ASSERT_EQ(GetDIBColorTable(w.Record()->memoryDC, 0, 256, table), 256u);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(w.Record()->hPalette, 0, 256, entries), 256u);
    for (int i = 0; i < 256; i++) {
      const ColorAlpha c = back[i];
      const BYTE r = (BYTE)(c >> 16), g = (BYTE)(c >> 8), b = (BYTE)c;
      ASSERT_TRUE(table[i].rgbRed == r && table[i].rgbGreen == g && table[i].rgbBlue == b) << i;
      ASSERT_TRUE(entries[i].peRed == r && entries[i].peGreen == g && entries[i].peBlue == b) << i;
      // Every logical palette entry carries PC_NOCOLLAPSE.
      ASSERT_EQ(entries[i].peFlags, PC_NOCOLLAPSE) << i;
    }
    Instance * s = SurfaceOf(w);
    const ColorAlpha asked = 0xFF123456;
    Surface_SetBackground(s, asked);
    // The asked colour goes to a 555 index, the lookup maps that to a palette index, and the
    // palette gives the snapped colour. GDI's background must be exactly that colour.
    const ColorAlpha snapped = back[w.Record()->rgbLookup[To555(ColorOf(asked))]];
    EXPECT_EQ(GetBkColor(GDI_SurfaceRecord(s)->hdc), ToColorRef(snapped));
  }
}

/* Random bytes as text: invalid UTF-8, NULs, long runs. Nothing faults, no extent is negative. */
TEST_F(GdiTest, RandomTextsNeverFaultOrMeasureNegative) {
  GdiWindow w(0, 0, 64, 32);
  Font font = DisplaySystem_LoadFont(w.system, "Tahoma", 9, 0);
  Instance * s = SurfaceOf(w);
  Surface_TextFont(s, font);
  // Seeds: the sample name, a NUL with a cut-off two-byte sequence at the end, and 300 lead bytes
  // with no continuation.
  const std::vector<fuzz::Bytes> corpus = {fuzz::Bytes(nameUtf8, nameUtf8 + strlen(nameUtf8)),
                                           fuzz::Bytes{'a', 0, 'b', 0xC3}, fuzz::Bytes(300, 0xE2)};
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus, 512);
    // One run in 20 appends 4000 NULs or 'W's, to test long inputs.
    if (rng.OneIn(20)) input.resize(input.size() + 4000, rng.OneIn(2) ? 0 : 'W');
    const char * text = reinterpret_cast<const char *>(input.data());
    const int len = (int)input.size();
    Surface_TextOpacity(s, rng.OneIn(2));
    // x ranges over -16..47 and y over -8..23, so some text starts outside the 64 x 32 surface.
    Surface_WriteText(s, (int)rng.Below(64) - 16, (int)rng.Below(32) - 8, text, len);
    int width = -1, height = -1;
    Surface_TextExtent(s, text, len, &width, &height);
    ASSERT_GE(width, 0);
    ASSERT_GE(height, 0);
    DisplaySystem_FontExtent(w.system, font, text, len, &width, &height);
    ASSERT_GE(width, 0);
    ASSERT_GE(height, 0);
    // Also exercises the dotted-text path with alignments 0-2 and widths 0-79, including zero.
    Surface_WriteTextDots(s, (Alignment)rng.Below(3), 0, 0, (int)rng.Below(80), text, len);
  });
  DisplaySystem_UnloadFont(w.system, font);
}

}  // namespace
