/* Keyed captions on a GDI memory bitmap in a real font: where the parts, the shadow and the
   underline land follows from the font's own extents, and the caption is exactly its parts drawn
   by plain text calls at those places plus the marks. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/displaySystem.h"
#include "graphics/gdiDriver.h"
#include "gui/core/keyedText.h"
#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using namespace zovra::gui;
using zovra::com::Instance;

namespace {

constexpr int width = 200, height = 40, x = 10, y = 8;
constexpr Color paper = 0xFFFFFF, ink = 0x0000C0, front = 0x808080, back = 0x00C000;
constexpr KeyedTextLook look{.textMode = false, .disabledFront = front, .disabledBack = back};

class KeyedTextGdiTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
    /* The system the font comes from; no window is needed for memory bitmaps. */
    system = DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    ASSERT_TRUE(DisplaySystem_Create(system, "GDI", nullptr, false));
    font = DisplaySystem_LoadFont(system, "Tahoma", 10, 0);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    for (Instance * s : surfaces) zovra::com::eInstance_DecRef(s);
    surfaces.clear();
    if (font) DisplaySystem_UnloadFont(system, font);
    zovra::com::eInstance_DecRef(system);
    GraphicsFixture::TearDown();
  }

  /* A white GDI memory bitmap and a surface on it in the font, drawing in ink. */
  Instance * Canvas(Instance ** bitmap) {
    *bitmap = NewBitmap();
    EXPECT_TRUE(Bitmap_Allocate(*bitmap, "GDI", width, height, 0, PixelFormat::pixelFormat888, false));
    EXPECT_NE(Bitmap::Of(*bitmap)->driverData, nullptr); /* a section of the GDI driver */
    Instance * s = Bitmap_GetSurface(*bitmap, 0, 0, nullptr);
    if (!s) return nullptr;
    surfaces.push_back(s);
    Surface_SetBackground(s, OpaqueColor(paper));
    Surface_Area(s, 0, 0, width - 1, height - 1);
    Surface_TextFont(s, font);
    Surface_SetForeground(s, OpaqueColor(ink));
    return s;
  }
  static std::vector<Color> Pixels(Instance * bitmap) {
    GdiFlush();
    const BitmapData * b = Bitmap::Of(bitmap);
    std::vector<Color> pixels;
    for (int row = 0; row < b->height; row++)
      for (int column = 0; column < b->width; column++)
        pixels.push_back(ColorOf(reinterpret_cast<const ColorAlpha *>(b->picture)[(size_t)row * b->stride + column]));
    return pixels;
  }
  static Color At(const std::vector<Color> & pixels, int column, int row) {
    return pixels[(size_t)row * width + column];
  }
  static int Width(Instance * s, const std::string & text) {
    int w = 0, h = 0;
    Surface_TextExtent(s, text.c_str(), (int)text.size(), &w, &h);
    return w;
  }
  static int Height(Instance * s) {
    int w = 0, h = 0;
    Surface_TextExtent(s, "A", 1, &w, &h);
    return h;
  }

  Instance * system = nullptr;
  Font font = nullptr;
  std::vector<Instance *> surfaces;
};

TEST_F(KeyedTextGdiTest, SaveAsUnderlinesTheAOfAsAndTheShortcutEndsFifteenPixelsFromTheEdge) {
  Instance *keyed = nullptr, *plain = nullptr;
  Instance * s = Canvas(&keyed);
  Instance * p = Canvas(&plain);
  ASSERT_TRUE(s && p);
  WriteKeyedTextWithLook(look, s, x, y, "Save As\tCtrl+Shift+S", KeyCode::a, false);

  const int offset = Width(s, "Save "), w = Width(s, "A"), h = Height(s);
  const int shortcutX = width - Width(s, "Ctrl+Shift+S") - 15;
  ASSERT_GT(w, 1);
  ASSERT_GT(h, 5);
  const std::vector<Color> drawn = Pixels(keyed);
  /* The underline's row holds nothing else: the A of "As" is marked, not the a of "Save", and
     nothing after the tab. */
  std::vector<int> underlined;
  for (int column = 0; column < width; column++)
    if (At(drawn, column, y + h - 1) != paper) underlined.push_back(column);
  std::vector<int> expected;
  for (int column = x + offset; column <= x + offset + w - 1; column++) expected.push_back(column);
  EXPECT_EQ(underlined, expected);
  /* The shortcut ends 15 pixels before the edge, and reaches close to it. */
  int rightmost = -1;
  for (int row = 0; row < height; row++)
    for (int column = 0; column < width; column++)
      if (At(drawn, column, row) != paper) rightmost = std::max(rightmost, column);
  EXPECT_LT(rightmost, width - 15);
  EXPECT_GE(rightmost, width - 15 - 3);

  /* The same picture from plain text calls at the places the extents give. */
  Surface_WriteText(p, x, y, "Save As", 7);
  Surface_WriteText(p, shortcutX, y, "Ctrl+Shift+S", 12);
  Surface_HLine(p, x + offset, x + offset + w - 1, y + h - 1);
  EXPECT_EQ(drawn, Pixels(plain));
}

TEST_F(KeyedTextGdiTest, DisabledCaptionsHaveTheirShadowOnePixelRightAndDown) {
  Instance *keyed = nullptr, *plain = nullptr, *alone = nullptr;
  Instance * s = Canvas(&keyed);
  Instance * p = Canvas(&plain);
  Instance * a = Canvas(&alone);
  ASSERT_TRUE(s && p && a);
  Surface_TextOpacity(s, true);
  WriteKeyedTextWithLook(look, s, x, y, "Save As", KeyCode::a, true);
  EXPECT_TRUE(Surface::Of(s)->textOpacity);
  const std::vector<Color> drawn = Pixels(keyed);

  /* Every pixel of the text alone is front-coloured; one right and down of it, where the text
     itself is not, the shadow shows. */
  Surface_SetForeground(a, OpaqueColor(ink));
  Surface_WriteText(a, x, y, "Save As", 7);
  const std::vector<Color> glyphs = Pixels(alone);
  int shadowed = 0;
  for (int row = 0; row + 1 < height; row++)
    for (int column = 0; column + 1 < width; column++) {
      if (At(glyphs, column, row) != ink) continue;
      EXPECT_EQ(At(drawn, column, row), front) << column << "," << row;
      if (At(glyphs, column + 1, row + 1) == paper && At(drawn, column + 1, row + 1) == back) shadowed++;
    }
  EXPECT_GT(shadowed, 10);

  const int offset = Width(s, "Save "), w = Width(s, "A"), h = Height(s);
  Surface_SetForeground(p, OpaqueColor(back));
  Surface_WriteText(p, x + 1, y + 1, "Save As", 7);
  Surface_SetForeground(p, OpaqueColor(front));
  Surface_WriteText(p, x, y, "Save As", 7);
  Surface_SetForeground(p, OpaqueColor(back));
  Surface_HLine(p, x + offset + 1, x + offset + w, y + h);
  Surface_SetForeground(p, OpaqueColor(front));
  Surface_HLine(p, x + offset, x + offset + w - 1, y + h - 1);
  EXPECT_EQ(drawn, Pixels(plain));
}

}  // namespace
