/* The "TestDisplay" driver itself: its flags, its scroll against a pixel model (what moves, what
   comes back dirty), and the log of texts and updates. */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbRecords.h"
#include "graphics/extent.h"
#include "tests/common/fuzz.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/testDisplay.h"

using namespace zovra::com;
using namespace zovra::gfx;
using namespace zovra::gui::testing;
using zovra::gui::BoxItem;
using zovra::gui::Extent;

namespace {

// Tests the "TestDisplay" driver on a 16x8 display that SetUp creates through a display system
// named after the driver, with its back buffer zeroed. The first test checks the system's flags
// and pixel format, that an area fill lands in the LFB pixels at the surface's offset, that text
// is logged with both coordinates rather than drawn, that text measures 7 pixels a byte, and that
// updates are logged. The second test runs 300 random scrolls and checks every pixel and the dirty
// set against a model. In that model each pixel's value encodes its own position, so a moved pixel
// shows where it came from.
constexpr int width = 16, height = 8;

// The fixture holds one reference each to the system and the display, and TearDown releases the
// display before the system.
class TestDisplayTest : public GuiFixture {
 protected:
  // The system must exist before the display is created on it, and the resize must come before
  // Pixels(); the memset and the y * width + x indexing take the row stride to be 16 pixels.
  void SetUp() override {
    GuiFixture::SetUp();
    system = DisplaySystem::New();
    eInstance_IncRef(system);
    ASSERT_TRUE(DisplaySystem_Create(system, testDisplayName, nullptr, false));
    display = Display::New();
    eInstance_IncRef(display);
    ASSERT_TRUE(Display_Create(display, system, nullptr));
    ASSERT_TRUE(Display_Resize(display, width, height));
    /* A new back buffer holds whatever its memory last held: black, so that the pixels a test
       does not draw read 0. */
    memset(Pixels(), 0, (size_t)width * height * 4);
  }
  void TearDown() override {
    eInstance_DecRef(display);
    eInstance_DecRef(system);
    GuiFixture::TearDown();
  }
  // Reaches through the LFB display data to its bitmap, so it is valid only after the resize.
  uint * Pixels() {
    auto * d = static_cast<LFBDisplay *>(Display::Of(display)->driverData);
    return reinterpret_cast<uint *>(Bitmap::Of(d->bitmap)->picture);
  }
  // Pixel (x, y) holds y * 100 + x, which is unique because x < 100; pixel (5,3) holds 305.
  void Fill() {
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) Pixels()[y * width + x] = (uint)(y * 100 + x);
  }
  Instance *system = nullptr, *display = nullptr;
};

// Edges are inclusive, as in the driver's boxes.
bool Inside(const Box & b, int x, int y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; }

TEST_F(TestDisplayTest, HasAlphaAndScrollingOverTheFrameBuffersPixels) {
  const uint flags = DisplaySystem::Of(system)->flags;
  EXPECT_TRUE(flags & displayAlpha);
  EXPECT_TRUE(flags & displayScrolling);
  EXPECT_FALSE(flags & (displayFlipping | displayText | displayPrinter));
  EXPECT_EQ(DisplaySystem::Of(system)->pixelFormat, PixelFormat::pixelFormat888);

  const Box clip{0, 0, width - 1, height - 1};
  // The surface sits at (3,2), so its point (0,0) is display pixel (3,2).
  Instance * surface = Display_GetSurface(display, 3, 2, &clip);
  ASSERT_NE(surface, nullptr);
  Surface_SetBackground(surface, 0xFF00FF00u);
  // Columns 0..1 of surface row 0 are display pixels (3,2) and (4,2); (5,2) must stay 0, and the
  // mask drops the alpha byte.
  Surface_Area(surface, 0, 0, 1, 0);
  EXPECT_EQ(Pixels()[2 * width + 3] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixels()[2 * width + 5] & 0xFFFFFF, 0u);
  Surface_SetForeground(surface, 0xFF123456u);
  Surface_WriteText(surface, 4, 1, "abc", 3);
  int w = 0, h = 0;
  Surface_TextExtent(surface, "abcd", 4, &w, &h);
  EXPECT_EQ(w, 28);
  EXPECT_EQ(h, 10);
  eInstance_DecRef(surface);
  // The single entry also shows that the extent call was not logged as text.
  ASSERT_EQ(TestDisplayCalls().texts.size(), 1u);
  const TextCall & text = TestDisplayCalls().texts[0];
  EXPECT_EQ(text.display, display);
  EXPECT_EQ(std::make_pair(text.x, text.y), std::make_pair(4, 1));
  EXPECT_EQ(std::make_pair(text.displayX, text.displayY), std::make_pair(7, 3));
  EXPECT_EQ(text.text, "abc");
  EXPECT_EQ(text.foreground, 0xFF123456u);

  const Box box{1, 2, 3, 4};
  Display_Update(display, &box);
  ASSERT_EQ(TestDisplayCalls().updates.size(), 1u);
  EXPECT_EQ(TestDisplayCalls().updates[0].box.left, 1);
  EXPECT_EQ(TestDisplayCalls().updates[0].box.bottom, 4);
}

/* Any box (past the picture's edges too) and any distance: the content left in the box is the
   content that was (x, y) further on, outside the box nothing changes, and the dirty boxes are
   exactly the pixels of the box whose source lay outside it. */
TEST_F(TestDisplayTest, ScrollMovesTheBackBufferAndReportsTheUncoveredStrips) {
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    Fill();
    // The random edges can make empty boxes and boxes that hang over the picture's edges, which
    // TD_Scroll must clip.
    Box box{(int)rng.Below(24) - 4, (int)rng.Below(14) - 3, 0, 0};
    box.right = box.left + (int)rng.Below(20) - 1;
    box.bottom = box.top + (int)rng.Below(12) - 1;
    // About one distance in ten is up to a million, to reach the whole-box-dirty path and the
    // 64-bit comparisons.
    const int x = rng.OneIn(10) ? (int)(rng.Next() % 2000001) - 1000000 : (int)rng.Below(25) - 12;
    const int y = rng.OneIn(10) ? (int)(rng.Next() % 2000001) - 1000000 : (int)rng.Below(17) - 8;
    Extent dirty{};
    ClearTestDisplayLog();
    // The Extent is passed as an Instance pointer, and TD_Scroll casts it back.
    Display_Scroll(display, &box, x, y, reinterpret_cast<Instance *>(&dirty));
    ASSERT_EQ(TestDisplayCalls().scrolls.size(), 1u);

    Box inPicture = box;
    const Box whole{0, 0, width - 1, height - 1};
    inPicture.Clip(&whole);
    std::set<std::pair<int, int>> dirtyPixels, expected;
    // The dirty boxes are flattened into a set of pixels, so split or repeated boxes compare equal
    // to one strip.
    for (auto * item = static_cast<BoxItem *>(dirty.first); item; item = static_cast<BoxItem *>(item->next))
      for (int py = item->box.top; py <= item->box.bottom; py++)
        for (int px = item->box.left; px <= item->box.right; px++) dirtyPixels.insert({px, py});
    // The Extent's boxes are released before the next round builds a new one.
    dirty.Empty();
    for (int py = 0; py < height; py++)
      for (int px = 0; px < width; px++) {
        const uint now = Pixels()[py * width + px];
        // Pixels outside the clipped box must keep their filled value.
        if (!Inside(inPicture, px, py)) {
          ASSERT_EQ(now, (uint)(py * 100 + px)) << px << "," << py;
          continue;
        }
        // The source is computed in 64 bits for the huge distances; a source outside the clipped
        // box makes the pixel expected-dirty, and otherwise the pixel must now hold its source's
        // value.
        const int64 sx = (int64)px + x, sy = (int64)py + y;
        if (sx < inPicture.left || sx > inPicture.right || sy < inPicture.top || sy > inPicture.bottom)
          expected.insert({px, py});
        else
          ASSERT_EQ(now, (uint)(sy * 100 + sx)) << px << "," << py;
      }
    // Equal sets mean the dirty strips neither miss an uncovered pixel nor include one that
    // received content.
    ASSERT_EQ(dirtyPixels, expected);
  });
}

}  // namespace
