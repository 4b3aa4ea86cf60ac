/* The "TestDisplay" driver: the frame-buffer driver's slots passed on, and its own system flags,
   scroll, update and text. */
#include "tests/gui/testDisplay.h"

#include <algorithm>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbDriver.h"
#include "graphics/lfbRecords.h"
#include "graphics/extent.h"
#include "tests/gui/frameBufferSlots.h"

namespace zovra::gui::testing {

using namespace zovra::gfx;

namespace {

// Implements the "TestDisplay" driver's overrides on top of the frame-buffer ("LFB") driver, and
// records what they receive in one process-wide log. System creation and display sizing call the
// LFB driver first and add to its work only when it succeeds. Scroll moves pixels inside the LFB
// back buffer and unions the uncovered strips into the caller's Extent. Update logs its box and
// then hands on to LFB, WriteText only logs, and the extent slots return fixed glyph sizes.
// Describe ties these functions to the DisplayDriver slots, and RegisterTestDisplayDriver makes
// the class known to a module.
TestDisplayLog * calls = new TestDisplayLog();

// If LFB creation fails, false is returned before the flags are touched; otherwise the two flags
// are OR'ed in, so the LFB driver's own flags stay set.
bool TD_CreateDisplaySystem(Instance * system) {
  if (!DisplayDriver::CreateDisplaySystem(GetLFBDriver(), system)) return false;
  DisplaySystem::Of(system)->flags |= displayAlpha | displayScrolling;
  return true;
}

/* The display takes the size its back buffer got, as the GDI driver's do. */
bool TD_DisplaySize(Instance * display, int width, int height) {
  // The display keeps its old width and height when LFB cannot size the back buffer, because the
  // fields are written only after success.
  if (!DisplayDriver::DisplaySize(GetLFBDriver(), display, width, height)) return false;
  Display::Of(display)->width = width;
  Display::Of(display)->height = height;
  return true;
}

// Returns null for a null display, a null driverData, or an LFB display without a bitmap;
// TD_Scroll reads a null result as "nothing to move".
BitmapData * BackBuffer(Instance * display) {
  auto * d = display ? static_cast<LFBDisplay *>(Display::Of(display)->driverData) : nullptr;
  return d && d->bitmap ? Bitmap::Of(d->bitmap) : nullptr;
}

/* The box's content moves by (-x, -y) inside the box; what it uncovers is added to `dirty`, in
   display coordinates, inclusive. A box at least as wide or high as the distance is all dirty. */
void TD_Scroll(Instance * display, Box * scroll, int x, int y, Instance * dirtyExtent) {
  // A null display or box returns before logging; every other call is logged, even one whose
  // display has no pixels to move.
  if (!display || !scroll) return;
  calls->scrolls.push_back({display, *scroll, x, y});
  BitmapData * b = BackBuffer(display);
  if (!b || !b->picture) return;
  // The box is clipped to the picture, and a box left empty dirties nothing; for example
  // {-4,-3,2,1} on a 16x8 picture becomes {0,0,2,1}.
  Box box = *scroll;
  Box whole{0, 0, b->width - 1, b->height - 1};
  box.Clip(&whole);
  if (box.right < box.left || box.bottom < box.top) return;
  auto * dirty = reinterpret_cast<Extent *>(dirtyExtent);
  // Scratch storage for UnionBox, emptied before each return once every strip has been added.
  Extent temp{};
  // Each strip is clipped to the clipped box, so no dirty pixel lies outside the picture, and
  // empty strips are skipped.
  auto add = [&](Box d) {
    d.Clip(&box);
    if (dirty && d.right >= d.left && d.bottom >= d.top) dirty->UnionBox(d, temp);
  };
  // Sizes and distances are compared in 64 bits so that negating a very negative x or y cannot
  // overflow; a 3-wide box with x = 3 or x = -1000000 becomes wholly dirty.
  const int64 w = (int64)box.right - box.left + 1, h = (int64)box.bottom - box.top + 1;
  if ((int64)x >= w || -(int64)x >= w || (int64)y >= h || -(int64)y >= h) {
    add(box);
    temp.Empty();
    return;
  }
  /* The moved block, copied through a buffer so that overlapping rows cannot smear. */
  const int copyW = (int)(w - std::abs(x)), copyH = (int)(h - std::abs(y));
  // A positive x reads to the right and writes to the left: with left 2, right 11 and x 3, columns
  // 5..11 move to 2..8.
  const int srcX = box.left + std::max(x, 0), srcY = box.top + std::max(y, 0);
  const int dstX = box.left + std::max(-x, 0), dstY = box.top + std::max(-y, 0);
  // The picture is read as 32-bit pixels, and stride is used as a count of pixels per row.
  auto * pixels = reinterpret_cast<uint *>(b->picture);
  std::vector<uint> moved((size_t)copyW * (size_t)copyH);
  for (int row = 0; row < copyH; row++)
    memcpy(&moved[(size_t)row * copyW], &pixels[(size_t)(srcY + row) * b->stride + srcX], (size_t)copyW * 4);
  for (int row = 0; row < copyH; row++)
    memcpy(&pixels[(size_t)(dstY + row) * b->stride + dstX], &moved[(size_t)row * copyW], (size_t)copyW * 4);
  // Continuing that example, x = 3 dirties columns 9..11; when x and y are both nonzero, the
  // corner both strips cover is passed to UnionBox twice.
  if (x > 0) add({box.right - x + 1, box.top, box.right, box.bottom});
  if (x < 0) add({box.left, box.top, box.left - x - 1, box.bottom});
  if (y > 0) add({box.left, box.bottom - y + 1, box.right, box.bottom});
  if (y < 0) add({box.left, box.top, box.right, box.top - y - 1});
  temp.Empty();
}

// A null box is not logged but is still handed to the LFB driver.
void TD_Update(Instance * display, Box * box) {
  if (box) calls->updates.push_back({display, *box});
  DisplayDriver::Update(GetLFBDriver(), display, box);
}

// The text is recorded, not drawn; its display point adds the surface offset, so point (4,1) on a
// surface at (3,2) is logged as (7,3).
void TD_WriteText(Instance * display, Instance * surface, int x, int y, const char * text, int len) {
  if (!surface) return;
  const SurfaceData * s = Surface::Of(surface);
  // A null text or a len of zero or less is logged as an empty string, and any nonzero textOpacity
  // counts as opaque.
  calls->texts.push_back({display, x, y, x + s->offset.x, y + s->offset.y,
                          text && len > 0 ? std::string(text, (size_t)len) : std::string(), s->foreground, s->box,
                          s->background, s->textOpacity != 0});
}

// Width is 7 per byte and 0 for len <= 0, height is 10 even for empty text, the font is ignored
// and null outputs are skipped; "abcd" measures 28x10.
void TD_FontExtent(Instance *, Font, const char *, int len, int * width, int * height) {
  if (width) *width = len > 0 ? testGlyphWidth * len : 0;
  if (height) *height = testGlyphHeight;
}
// The surface is ignored, so text measures the same on every surface.
void TD_TextExtent(Instance *, Instance *, const char * text, int len, int * width, int * height) {
  TD_FontExtent(nullptr, nullptr, text, len, width, height);
}

}  // namespace

// Entries stay in the returned log until ClearTestDisplayLog.
TestDisplayLog & TestDisplayCalls() { return *calls; }

// Empties all three lists; ResetTestDriver calls this too.
void ClearTestDisplayLog() {
  calls->texts.clear();
  calls->updates.clear();
  calls->scrolls.clear();
}

// The list handed to PassFrameBufferSlots names exactly the seven slots overridden below.
void TestDisplayDriver::Describe(ClassBuilder<TestDisplayDriver> & c) {
  c.ClassLevelValue(DisplayDriver::name, testDisplayName);
  PassFrameBufferSlots(
      c, {&DisplayDriver::CreateDisplaySystem, &DisplayDriver::DisplaySize, &DisplayDriver::Scroll,
          &DisplayDriver::Update, &DisplayDriver::WriteText, &DisplayDriver::TextExtent, &DisplayDriver::FontExtent});
  c.Override(DisplayDriver::CreateDisplaySystem, TD_CreateDisplaySystem);
  c.Override(DisplayDriver::DisplaySize, TD_DisplaySize);
  c.Override(DisplayDriver::Scroll, TD_Scroll);
  c.Override(DisplayDriver::Update, TD_Update);
  c.Override(DisplayDriver::WriteText, TD_WriteText);
  c.Override(DisplayDriver::TextExtent, TD_TextExtent);
  c.Override(DisplayDriver::FontExtent, TD_FontExtent);
}

// True only when registration returned a class.
bool RegisterTestDisplayDriver(Module * module) {
  return zovra::com::RegisterRuntimeClass<TestDisplayDriver>(module) != nullptr;
}

}  // namespace zovra::gui::testing
