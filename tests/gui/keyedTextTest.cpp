/* Keyed captions drawn into a frame-buffer bitmap by a driver whose font is blocks: each byte
   is a cell 7 pixels wide and 10 high whose glyph fills columns 0-5 and rows 0-8, so every pixel
   the caption's text, shadow and underlines cover can be checked. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/lfbDriver.h"
#include "graphics/surface.h"
#include "gui/core/keyedText.h"
#include "gui/core/skin.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::gfx;
using namespace zovra::gui;
using zovra::com::Class;
using zovra::com::Instance;

namespace {

constexpr int cell = 7, lineHeight = 10;

void Blocks_TextExtent(Instance *, Instance *, const char *, int len, int * w, int * h) {
  if (w) *w = cell * len;
  if (h) *h = lineHeight;
}
void Blocks_WriteText(Instance * display, Instance * surface, int x, int y, const char *, int len) {
  for (int i = 0; i < len; i++)
    for (int column = 0; column < cell - 1; column++)
      DisplayDriver::DrawLine(GetLFBDriver(), display, surface, x + i * cell + column, y, x + i * cell + column,
                              y + lineHeight - 2);
}

struct BlockFontLFB : RuntimeClass<BlockFontLFB> {
  static constexpr ClassDeclaration declaration{"test::BlockFontLFB", "zovra::gfx::drivers::LFBDisplayDriver",
                                                zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<BlockFontLFB> & c) {
    c.ClassLevelValue(DisplayDriver::name, "BlockFontLFB");
    c.Override(DisplayDriver::TextExtent, Blocks_TextExtent);
    c.Override(DisplayDriver::WriteText, Blocks_WriteText);
  }
};

constexpr Color paper = 0x000000, ink = 0xFFFFFF, front = 0x808080, back = 0xF0F0F0, mark = 0xFFFF55;
constexpr KeyedTextLook look{.textMode = false, .disabledFront = front, .disabledBack = back};

class KeyedTextTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(zovra::com::RegisterRuntimeClass<BlockFontLFB>(app), nullptr);
    bitmap = Bitmap::New();
    zovra::com::eInstance_IncRef(bitmap);
    ASSERT_TRUE(Bitmap_Allocate(bitmap, nullptr, width, 40, 0, PixelFormat::pixelFormat888, false));
    Bitmap::Of(bitmap)->driver = BlockFontLFB::_class;
    surface = Bitmap_GetSurface(bitmap, 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    Surface_SetForeground(surface, OpaqueColor(ink));
  }
  void TearDown() override {
    zovra::com::eInstance_DecRef(surface);
    zovra::com::eInstance_DecRef(bitmap);
    GuiFixture::TearDown();
  }
  Color At(int x, int y) {
    const BitmapData * b = Bitmap::Of(bitmap);
    return ColorOf(reinterpret_cast<const ColorAlpha *>(b->picture)[(size_t)y * b->stride + x]);
  }
  /* The colours of row y from x1 to x2. */
  std::vector<Color> Row(int y, int x1, int x2) {
    std::vector<Color> row;
    for (int x = x1; x <= x2; x++) row.push_back(At(x, y));
    return row;
  }
  /* The columns of row y that hold `color`. */
  std::vector<int> Columns(int y, Color color) {
    std::vector<int> columns;
    for (int x = 0; x < width; x++)
      if (At(x, y) == color) columns.push_back(x);
    return columns;
  }
  static std::vector<int> Span(int x1, int x2) {
    std::vector<int> span;
    for (int x = x1; x <= x2; x++) span.push_back(x);
    return span;
  }

  static constexpr int width = 200, x = 10, y = 5;
  Instance *bitmap = nullptr, *surface = nullptr;
};

/* The underline is the row below the glyphs (y + 9), under the marked cell only. */
TEST_F(KeyedTextTest, HotKeyMarksTheLetterAtAWordStartFirst) {
  struct Case {
    const char * caption;
    Key hotKey;
    int marked; /* index of the underlined byte; -1: none */
  };
  const Case cases[] = {
      {"Save As", KeyCode::a, 5},          /* the A of "As", not the a of "Save" */
      {"Save As", PredefinedKey::altS, 0}, /* modifiers do not matter */
      {"Paste", KeyCode::t, 3},            /* nowhere at a word start: anywhere */
      {"Page 1", KeyCode::k1, 5},          /* a digit: its plain character */
      {"Save", KeyCode::q, -1},
      {"Save", KeyCode::f1, -1},        /* a key that types nothing */
      {"\xC3\x80 and \xC3\x80", 0, -1}, /* nor a UTF-8 byte 0x80 ("no character") */
      {"Open\tCtrl+O", KeyCode::c, -1}, /* never after the tab */
  };
  for (const Case & c : cases) {
    Surface_Clear(surface, ClearType::colorBuffer);
    WriteKeyedTextWithLook(look, surface, x, y, c.caption, c.hotKey, false);
    const std::vector<int> expected =
        c.marked < 0 ? std::vector<int>{} : Span(x + cell * c.marked, x + cell * c.marked + cell - 1);
    EXPECT_EQ(Columns(y + lineHeight - 1, ink), expected) << c.caption;
    EXPECT_EQ(At(x, y), ink) << c.caption; /* the text itself, in the surface's colour */
  }
}

TEST_F(KeyedTextTest, TextAfterATabEndsFifteenPixelsFromTheEdge) {
  WriteKeyedTextWithLook(look, surface, x, y, "Open\tCtrl+O", KeyCode::o, false);
  const int afterStart = width - 6 * cell - 15;
  EXPECT_EQ(Columns(y, ink), [&] {
    std::vector<int> columns;
    for (int start : {x, afterStart})
      for (int i = 0; i < (start == x ? 4 : 6); i++)
        for (int column = 0; column < cell - 1; column++) columns.push_back(start + i * cell + column);
    return columns;
  }());
  EXPECT_EQ(Columns(y + lineHeight - 1, ink), Span(x, x + cell - 1)); /* the O of "Open" only */
}

TEST_F(KeyedTextTest, DisabledTextHasItsShadowOnePixelRightAndDown) {
  Surface_TextOpacity(surface, true);
  WriteKeyedTextWithLook(look, surface, x, y, "Save As\tF2", KeyCode::a, true);
  const int i = 5, afterStart = width - 2 * cell - 15;
  /* The glyph in the front colour over the shadow, which shows one pixel right and down. */
  EXPECT_EQ(At(x, y), front);
  EXPECT_EQ(At(x + cell - 2, y + lineHeight - 2), front);
  EXPECT_EQ(At(x + cell - 1, y + lineHeight - 1), back);
  EXPECT_EQ(At(x + cell - 1, y), paper); /* the gap between glyphs, above the shadow */
  EXPECT_EQ(At(afterStart + 1, y + lineHeight - 1), back);
  EXPECT_EQ(At(afterStart, y), front);
  /* The underline in the front colour, its shadow one row down and one pixel right. */
  EXPECT_EQ(Columns(y + lineHeight - 1, front), Span(x + cell * i, x + cell * i + cell - 1));
  EXPECT_EQ(Row(y + lineHeight, x + cell * i, x + cell * i + cell + 1),
            (std::vector<Color>{paper, back, back, back, back, back, back, back, paper}));
  EXPECT_TRUE(Surface::Of(surface)->textOpacity); /* the caller's opacity comes back */
}

TEST_F(KeyedTextTest, TextModeColoursTheLetterInCells) {
  const KeyedTextLook textMode{.textMode = true, .disabledFront = front, .disabledBack = back};
  WriteKeyedTextWithLook(textMode, surface, x, y, "Save As", KeyCode::a, true);
  EXPECT_EQ(At(x, y), front); /* disabled is not drawn as such: the front colour, no shadow */
  EXPECT_EQ(At(x + 6, y + 9), paper);
  EXPECT_EQ(At(x + 8 * 5, y), mark); /* the letter again, in eight-pixel cells */
  EXPECT_TRUE(Columns(y + lineHeight - 1, front).empty());
  EXPECT_TRUE(Columns(y + lineHeight - 1, mark).empty());
}

/* The public entry draws in the current skin's disabled colours and mode. */
TEST_F(KeyedTextTest, TheCurrentSkinGivesTheColours) {
  EXPECT_EQ(CurrentKeyedTextLook().disabledBack, 0u); /* no application yet */
  MakeGuiApplication();
  GuiApplication::Initialize(app, true);
  Class * skin = Gui()->currentSkin;
  ASSERT_NE(skin, nullptr);
  const Color skinFront = 0x102030, skinBack = 0xA0B0C0;
  Skin::disabledFrontColor.Set(skin, skinFront);
  Skin::disabledBackColor.Set(skin, skinBack);
  WriteKeyedTextDisabled(surface, x, y, "Save As", KeyCode::a, true);
  EXPECT_EQ(At(x, y), skinFront);
  EXPECT_EQ(At(x + cell - 1, y + lineHeight - 1), skinBack);
  Gui()->textMode = true;
  WriteKeyedText(surface, x, y + 20, "Save As", KeyCode::a);
  EXPECT_EQ(At(x, y + 20), skinFront);
  EXPECT_EQ(At(x + 8 * 5, y + 20), mark);
}

TEST_F(KeyedTextTest, NoTextDrawsNothing) {
  WriteKeyedTextWithLook(look, surface, x, y, nullptr, KeyCode::a, true);
  WriteKeyedText(surface, x, y, nullptr, KeyCode::a);
  for (int row = 0; row < 40; row++) EXPECT_TRUE(Columns(row, paper).size() == (size_t)width) << row;
}

}  // namespace
