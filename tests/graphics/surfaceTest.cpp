/* Surfaces through a recording test driver (7 pixels a byte of text): fitted and formatted text,
   gradients, frames, tiling, the bitmap routes and the box in pixels; WriteTextDots fuzzed on
   texts that end against an inaccessible page. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "system/mutex.h"
#include "system/win32.h"
#include "tests/common/fuzz.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

// One recorded driver call; the defaulted == compares every field, so fields a call does not use
// must stay 0 or empty in the expected lists.
struct Call {
  std::string what; /* "text", "area", "line", "blit", "blitDI", "stretch", "stretchDI", ... */
  int a, b, c, d;   /* the coordinates, as the call gave them */
  std::string text; /* what a text call wrote */
  ColorAlpha color; /* the background of an area, the foreground of a line */
  bool operator==(const Call &) const = default;
};
// The driver overrides are free functions, so they write to this global; SetUp clears it and each
// test clears it between its checks.
std::vector<Call> calls;

SurfaceData * S(Instance * surface) { return Surface::Of(surface); }

// Sets both the box and the unclipped box to the box it is given, so drawing is clipped to the
// display's 640 x 400 area.
bool Rec_GetSurface(Instance *, Instance * surface, int x, int y, Box * box) {
  S(surface)->offset = {x, y};
  S(surface)->box = S(surface)->unclippedBox = *box;
  return true;
}
// Width counts bytes, not characters, so a two-byte UTF-8 sequence measures 14 pixels; each output
// pointer may be null.
void Rec_TextExtent(Instance *, Instance *, const char *, int len, int * w, int * h) {
  if (w) *w = 7 * len;
  if (h) *h = 10;
}
// The recorded text is exactly len bytes, so embedded NULs and cut sequences are compared as
// written.
void Rec_WriteText(Instance *, Instance *, int x, int y, const char * text, int len) {
  calls.push_back({"text", x, y, 0, 0, std::string(text, (size_t)len), 0});
}
void Rec_Area(Instance *, Instance * s, int x1, int y1, int x2, int y2) {
  calls.push_back({"area", x1, y1, x2, y2, "", S(s)->background});
}
void Rec_DrawLine(Instance *, Instance * s, int x1, int y1, int x2, int y2) {
  calls.push_back({"line", x1, y1, x2, y2, "", S(s)->foreground});
}
// Blit and BlitDI record only the destination origin and size; the source coordinates are dropped.
void Rec_Blit(Instance *, Instance *, Instance *, int dx, int dy, int, int, int w, int h) {
  calls.push_back({"blit", dx, dy, w, h, "", 0});
}
void Rec_BlitDI(Instance *, Instance *, Instance *, int dx, int dy, int, int, int w, int h) {
  calls.push_back({"blitDI", dx, dy, w, h, "", 0});
}
// The source size is recorded as "swxsh" in the text field, so tile widths can be checked against
// the source part used.
void Rec_StretchDI(Instance *, Instance *, Instance *, int dx, int dy, int, int, int w, int h, int sw, int sh) {
  calls.push_back({"stretchDI", dx, dy, w, h, std::to_string(sw) + "x" + std::to_string(sh), 0});
}
bool Rec_CreateDisplaySystem(Instance * system) {
  DisplaySystem::Of(system)->driverData = &calls;
  return true;
}

// Registered as a subclass of DisplayDriver under the name "SurfaceRecorder", which
// DisplaySystem_Create then looks up.
struct SurfaceRecorder : RuntimeClass<SurfaceRecorder> {
  static constexpr ClassDeclaration declaration{"test::SurfaceRecorder", "zovra::gfx::DisplayDriver",
                                                zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<SurfaceRecorder> & c) {
    c.ClassLevelValue(DisplayDriver::name, "SurfaceRecorder");
    c.Override(DisplayDriver::CreateDisplaySystem, Rec_CreateDisplaySystem);
    c.Override(DisplayDriver::GetSurface, Rec_GetSurface);
    c.Override(DisplayDriver::TextExtent, Rec_TextExtent);
    c.Override(DisplayDriver::WriteText, Rec_WriteText);
    c.Override(DisplayDriver::Area, Rec_Area);
    c.Override(DisplayDriver::DrawLine, Rec_DrawLine);
    c.Override(DisplayDriver::Blit, Rec_Blit);
    c.Override(DisplayDriver::BlitDI, Rec_BlitDI);
    c.Override(DisplayDriver::StretchDI, Rec_StretchDI);
  }
};

class SurfaceTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    calls.clear();
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
    ASSERT_NE(zovra::com::RegisterRuntimeClass<SurfaceRecorder>(app), nullptr);
    system = DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    ASSERT_TRUE(DisplaySystem_Create(system, "SurfaceRecorder", nullptr, false));
    display = Display::New();
    zovra::com::eInstance_IncRef(display);
    ASSERT_TRUE(Display_Create(display, system, nullptr));
    // The size is set after Display_Create; GetSize on a text display is expected to return these
    // 640 x 400 pixels.
    Display::Of(display)->width = 640;
    Display::Of(display)->height = 400;
    const Box clip{0, 0, 639, 399};
    surface = Display_GetSurface(display, 0, 0, &clip);
    ASSERT_NE(surface, nullptr);
  }
  void TearDown() override {
    zovra::com::eInstance_DecRef(surface);
    zovra::com::eInstance_DecRef(display);
    zovra::com::eInstance_DecRef(system);
    GraphicsFixture::TearDown();
  }
  Instance *system = nullptr, *display = nullptr, *surface = nullptr;
};

Call Text(int x, int y, const std::string & text) { return {"text", x, y, 0, 0, text, 0}; }

// Each character is 7 pixels wide and "..." is 21. Right: 100 + 30 - 1 - 21 = 108. Center: (30 -
// 21) / 2 = 4, so 104. Text that does not fit keeps as many whole sequences as fit in width - 21
// and puts the dots right after them. With a width of 40 that leaves 19 pixels: "ab" (14 pixels),
// so the dots go at 114. With 43 it leaves 22 pixels, enough for "a\xC3\xA9" (3 bytes, 21 pixels),
// so the dots go at 121.
TEST_F(SurfaceTest, WriteTextDotsFitsAlignsAndCuts) {
  const struct {
    Alignment alignment;
    int width;
    std::string text;
    int len; /* -1: the whole text */
    std::vector<Call> writes;
  } cases[] = {
      {Alignment::left, 30, "abc", -1, {Text(100, 5, "abc")}},
      {Alignment::right, 30, "abc", -1, {Text(108, 5, "abc")}},                   /* ends a pixel before the edge */
      {Alignment::center, 30, "abc", -1, {Text(104, 5, "abc")}},                  /* 9 / 2: the extra pixel right */
      {Alignment::right, 21, "abc", -1, {Text(100, 5, ""), Text(100, 5, "...")}}, /* exactly as wide: cut */
      {Alignment::center, 40, "abcdefgh", -1, {Text(100, 5, "ab"), Text(114, 5, "...")}},
      {Alignment::left,
       40,
       "a\xC3\xA9\xC3\xA9"
       "cd",
       -1,
       {Text(100, 5, "a"), Text(107, 5, "...")}},
      {Alignment::left,
       43,
       "a\xC3\xA9\xC3\xA9"
       "cd",
       -1,
       {Text(100, 5, "a\xC3\xA9"), Text(121, 5, "...")}},
      {Alignment::left, 10, "abc", -1, {Text(100, 5, ""), Text(100, 5, "...")}}, /* narrower than the dots */
      /* A sequence cut by a NUL counts as one byte; the walk stops at the NUL (and at len). */
      {Alignment::left,
       80,
       std::string("abcdefg\xE2\0xyz", 12),
       12,
       {Text(100, 5, "abcdefg\xE2"), Text(156, 5, "...")}},
      {Alignment::left, 50, std::string("abcdefgh\0ijklmnop", 17), 17, {Text(100, 5, "abcd"), Text(128, 5, "...")}},
  };
  for (const auto & c : cases) {
    calls.clear();
    Surface_WriteTextDots(surface, c.alignment, 100, 5, c.width, c.text.c_str(),
                          c.len < 0 ? (int)c.text.size() : c.len);
    EXPECT_EQ(calls, c.writes) << c.text << " in " << c.width;
  }
}

TEST_F(SurfaceTest, FormattedTextIsCutTo1024Bytes) {
  // "12345" is 35 pixels wide; centred on 100 it starts at 100 - 35 / 2 = 83.
  Surface_CenterTextf(surface, 100, 7, "%d", 12345); /* 35 pixels wide */
  Surface_WriteTextf(surface, 1, 2, "%s", std::string(2000, 'x').c_str());
  // A null format writes nothing, which is why only three calls are expected.
  Surface_WriteTextf(surface, 1, 2, nullptr);
  Surface_WriteTextDotsf(surface, Alignment::left, 0, 0, 100, "%s-%d", "n", 7);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], Text(83, 7, "12345"));
  EXPECT_EQ(calls[1], Text(1, 2, std::string(1024, 'x')));
  EXPECT_EQ(calls[2], Text(0, 0, "n-7"));
}

TEST_F(SurfaceTest, GradientBandsFollowTheFloatWalk) {
  const ColorKey keys[] = {{0xFF000000, 0}, {0xFFFFFFFF, 1}};
  Surface_Gradient(surface, keys, 2, 0, GradientDirection::vertical, 10, 0, 20, 255);
  /* The model: a float position per row, channel = position x 255 truncated; equal rows merge. */
  std::vector<Call> want;
  const float step = 1.0f / 255;
  float t = 0;
  // The model adds a float step of 1/255 for each row and truncates t x 255, so accumulated error
  // can make two rows share a grey. Those rows merge into one area, and that is why the rows are
  // not simply used as the grey values.
  for (int row = 0; row <= 255; row++, t += step) {
    const int grey = std::min(255, (int)(0 + t * (255 - 0)));
    const ColorAlpha color = 0xFF000000u | MakeColor(grey, grey, grey);
    if (!want.empty() && want.back().color == color)
      want.back().d = row;
    else
      want.push_back({"area", 10, row, 20, row, "", color});
  }
  EXPECT_EQ(calls, want);
  EXPECT_EQ(S(surface)->background, want.back().color);

  calls.clear();
  const ColorKey one[] = {{0x80123456, 0.5f}};
  // A single key fills the whole rectangle with its colour, keeping alpha 0x80, clipped from
  // -50..700 to the box's 0..639.
  Surface_Gradient(surface, one, 1, 0.3f, GradientDirection::horizontal, -50, 3, 700, 9);
  EXPECT_EQ(calls, (std::vector<Call>{{"area", 0, 3, 639, 9, "", 0x80123456}}));
  calls.clear();
  // Null keys or a zero key count still draw one area over the rectangle, in colour 0.
  Surface_Gradient(surface, nullptr, 3, 0, GradientDirection::vertical, 0, 0, 5, 5);
  Surface_Gradient(surface, keys, 0, 0, GradientDirection::vertical, 0, 0, 5, 5);
  EXPECT_EQ(calls, (std::vector<Call>{{"area", 0, 0, 5, 5, "", 0}, {"area", 0, 0, 5, 5, "", 0}}));
  calls.clear();
  Surface_Gradient(surface, keys, 2, 0, GradientDirection::vertical, 0, 400, 5, 500); /* below the box */
  EXPECT_TRUE(calls.empty());

  /* Starting above the box: the first row has the position the rows above reached. */
  calls.clear();
  Surface_Gradient(surface, keys, 2, 0, GradientDirection::vertical, 0, -100, 0, 155);
  ASSERT_FALSE(calls.empty());
  // The expected value is the step multiplied by the 100 rows above the box; truncating it times
  // 255 gives the first visible row's red.
  float above = (1.0f / 255) * 100;
  EXPECT_EQ(calls[0].b, 0);
  EXPECT_EQ(RedOf(calls[0].color), (int)(above * 255));

  EXPECT_EQ(ease(0.3f, 0, 0), 0.3f);
  EXPECT_EQ(ease(0.5f, 0.5f, 0.5f), 0.5f);
  EXPECT_EQ(ease(0.25f, 1, 1), 0.125f);
  ColorAlpha palette[5];
  // Five entries run from black to white: entry 2 sits at 0.5, and 0.5 x 255 = 127.5 truncates to
  // 0x7F.
  PaletteGradient(palette, 5, keys, 2, 0);
  EXPECT_EQ(palette[0], 0xFF000000u);
  EXPECT_EQ(palette[2], 0xFF7F7F7Fu);
  EXPECT_EQ(palette[4], 0xFFFFFFFFu);
}

TEST_F(SurfaceTest, BevelsRestoreTheForegroundThinBevelsDoNot) {
  Surface_SetForeground(surface, 0xFF123456);
  // A raised 10 x 8 bevel draws eight lines, the first a light top edge from (0,0) to (8,0) and
  // the last a dark right edge at x 9.
  Surface_Bevel(surface, false, 0, 0, 10, 8);
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0], (Call{"line", 0, 0, 8, 0, "", 0xFFE5EAF5}));
  EXPECT_EQ(calls[7], (Call{"line", 9, 0, 9, 6, "", 0xFF404040}));
  EXPECT_EQ(S(surface)->foreground, 0xFF123456u);
  calls.clear();
  Surface_ThinBevel(surface, true, 2, 3, 4, 5);
  // The sunken thin bevel at (2,3), 4 x 5, is grey on the top row from x 2 to 4 and the left
  // column from y 4 to 6, and white on the bottom row y 7 and the right column x 5. The foreground
  // is left white.
  EXPECT_EQ(calls, (std::vector<Call>{{"line", 2, 3, 4, 3, "", 0xFF808080},
                                      {"line", 2, 4, 2, 6, "", 0xFF808080},
                                      {"line", 2, 7, 5, 7, "", 0xFFFFFFFF},
                                      {"line", 5, 3, 5, 6, "", 0xFFFFFFFF}}));
  EXPECT_EQ(S(surface)->foreground, 0xFFFFFFFFu);
}

TEST_F(SurfaceTest, BitmapsTakeTheirRouteAndTile) {
  Instance * memory = MakeBitmap<ColorAlpha>(10, 10, PixelFormat::pixelFormat888, {});
  // The area is 25 x 15 from (5,6), so there are columns of 10, 10 and 5 at x 5, 15 and 25 and
  // rows of 10 and 5. Each column's rows come before the next column.
  Surface_Tile(surface, memory, 5, 6, 25, 15);
  EXPECT_EQ(calls, (std::vector<Call>{{"blitDI", 5, 6, 10, 10, "", 0},
                                      {"blitDI", 5, 16, 10, 5, "", 0},
                                      {"blitDI", 15, 6, 10, 10, "", 0},
                                      {"blitDI", 15, 16, 10, 5, "", 0},
                                      {"blitDI", 25, 6, 5, 10, "", 0},
                                      {"blitDI", 25, 16, 5, 5, "", 0}}));
  calls.clear();
  // Each tile is stretched to the full height of 30; the last tile takes only the 5 x 10 part of
  // the source that fits the remaining 5 pixels.
  Surface_HTile(surface, memory, 0, 0, 15, 30);
  EXPECT_EQ(calls,
            (std::vector<Call>{{"stretchDI", 0, 0, 10, 30, "10x10", 0}, {"stretchDI", 10, 0, 5, 30, "5x10", 0}}));
  calls.clear();
  // The route depends on the bitmap's driver: the surface's own driver goes through Blit, the LFB
  // driver through BlitDI, and any other driver is not drawn. A null bitmap tiles nothing.
  Bitmap::Of(memory)->driver = SurfaceRecorder::_class; /* the surface's own driver's */
  Surface_Blit(surface, memory, 1, 2, 0, 0, 3, 4);
  Bitmap::Of(memory)->driver = DisplayDriver::_class; /* another driver's: not drawn */
  Surface_Blit(surface, memory, 1, 2, 0, 0, 3, 4);
  Bitmap::Of(memory)->driver = GetLFBDriver();
  Surface_Blit(surface, memory, 1, 2, 0, 0, 3, 4);
  Surface_Tile(surface, nullptr, 0, 0, 5, 5);
  EXPECT_EQ(calls, (std::vector<Call>{{"blit", 1, 2, 3, 4, "", 0}, {"blitDI", 1, 2, 3, 4, "", 0}}));
}

TEST_F(SurfaceTest, GetBoxGivesPixelsOnTextDisplays) {
  // On a text display the box is in characters and GetBox multiplies by 8 x 16: right 79 x 8 = 632
  // and bottom 24 x 16 = 384. The second pass checks that a repeated call gives the same pixels.
  DisplaySystem::Of(system)->flags |= displayText;
  S(surface)->box = {0, 0, 79, 24};
  for (int i = 0; i < 2; i++) {
    Box box{};
    Surface_GetBox(surface, &box);
    EXPECT_EQ(box.right, 632);
    EXPECT_EQ(box.bottom, 384);
    EXPECT_EQ(box.left + box.top, 0);
  }
  int w = 0, h = 0;
  Surface_GetSize(surface, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
}

TEST_F(SurfaceTest, WriteTextDotsStaysInsideTextEndingAtAPage) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  // The second page is made unreadable, so a read of even one byte past the text faults instead of
  // passing unseen.
  byte * pages = static_cast<byte *>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    const size_t n = 1 + rng.Below(40);
    byte * text = pages + page - n; /* no NUL after it: the next byte is unreadable */
    // About one byte in eight is 0xC0..0xFF, a UTF-8 lead byte, so some sequences claim bytes that
    // run past the end. Widths from -20 to 379 include boxes narrower than the dots.
    for (size_t i = 0; i < n; i++) text[i] = rng.OneIn(8) ? (byte)(0xC0 + rng.Below(64)) : rng.Byte();
    calls.clear();
    Surface_WriteTextDots(surface, (Alignment)rng.Below(3), 0, 0, (int)rng.Below(400) - 20,
                          reinterpret_cast<const char *>(text), (int)n);
    ASSERT_FALSE(calls.empty());
    // The first call writes the kept part, which can never be longer than the n bytes given.
    ASSERT_LE(calls[0].text.size(), n);
  });
  VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
