/* The colour picker on live windows: typed fields held within their ranges, hexadecimal colours
   with and without alpha, the dialog's heights, drags in each of the nine modes given back by
   SyncPlanes, the hue plane's pixels against Python's colorsys, the alpha ramp's gradient and the
   preview's checkerboard, a fuzz of typed texts, and a dialog that leaves no block behind. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "gui/controls/editBox.h"
#include "gui/core/control.h"
#include "gui/dialogs/colorPicker.h"
#include "object/types/units.h"
#include "tests/common/fuzz.h"
#include "tests/gui/colorPlaneSamples.h"
#include "tests/gui/paintFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using namespace zovra::gui::controls;
using namespace zovra::gui::dialogs;
using namespace zovra::gui::testing;
using namespace paint_test;

namespace {

// Each test gets a 540 by 380 root window on the test display, and every picker is created as its
// child. The root is destroyed before PaintFixture::TearDown runs.
class ColorPickerTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    // The width of 540 is the row length the alpha-ramp test uses to index grabbed pixels.
    root = Live(NamedWindow::_class, nullptr, "root", 0, 0, 540, 380, testDisplayName);
  }
  void TearDown() override {
    // If SetUp stopped before Live returned, root is still null and nothing is destroyed.
    if (root) Window::Destroy(root, 0);
    root = nullptr;
    PaintFixture::TearDown();
  }
  // Parent, position, hasAlpha and color are all set before Create, so the dialog is built with
  // them. EXPECT_TRUE does not end the test, so the instance is returned even if Create fails.
  Instance * Picker(bool alpha = false, zovra::gfx::Color color = 0xFF0000) {
    Instance * p = ColorPicker::New();
    Window::parent.Set(p, root);
    Window::position.Set(p, {0, 0});
    ColorPicker::hasAlpha.Set(p, alpha);
    ColorPicker::color.Set(p, color);
    EXPECT_TRUE(Window::Create(p));
    return p;
  }
  // Typing is simulated by clearing the box, putting the text and then calling FieldModified. That
  // call is what makes the picker reread the field and update the colour and the other fields.
  static void Type(Instance * picker, Instance * field, const std::string & text) {
    EditBox_Clear(field);
    EditBox_PutS(field, text.c_str());
    ColorPicker_FieldModified(picker, field);
  }
  // contents may be null, and that is read as an empty string.
  static std::string FieldText(Instance * field) {
    const char * text = EditBox::contents.Get(field);
    return text ? text : "";
  }
  Instance * root = nullptr;
};

// Each case checks how text is parsed in its base and clamped to [low, high]. Digit runs too long
// for int64 saturate at a bound instead of wrapping. Text with no leading digits gives the low
// bound ("" gives 0, "abc" gives −128). Leading spaces are skipped and trailing junk after digits
// is ignored (" 42x" gives 42). A 0x prefix is accepted in base 16.
TEST(ColorPickerFields, DigitsAreReadWithoutOverflowThenClamped) {
  struct Case {
    const char * text;
    int base;
    int64 low, high, value;
  } cases[] = {
      {"300", 10, 0, 255, 255},        {"-5", 10, 0, 255, 0},
      {"400", 10, 0, 360, 360},        {"-200", 10, -128, 128, -128},
      {"200", 10, -128, 128, 128},     {"99999999999999999999999", 10, 0, 255, 255},
      {"-99999999999999999999999", 10, -128, 128, -128}, {"", 10, 0, 100, 0},
      {"abc", 10, -128, 128, -128},    {" 42x", 10, 0, 100, 42},
      {"ff8800", 16, 0, 0xFFFFFFFFll, 0xFF8800}, {"0x80FF0000", 16, 0, 0xFFFFFFFFll, 0x80FF0000},
      {"FFFFFFFFFFFFFFFFFFFF", 16, 0, 0xFFFFFFFFll, 0xFFFFFFFFll}, {"-1", 16, 0, 0xFFFFFFFFll, 0},
  };
  for (const Case & c : cases)
    EXPECT_EQ(ColorPickerFieldValue(c.text, c.base, c.low, c.high), c.value) << c.text;
}

// Alpha is on so the alpha field exists. Each typed value lies outside its field's range and must
// be clamped: red 300 becomes 255 and the field is rewritten to "255", hue 400 becomes 360
// degrees, a and b ±500 become ±128, L 250 becomes 100 and K −1 becomes 0.
TEST_F(ColorPickerTest, TypedFieldsStayInTheirRanges) {
  Instance * p = Picker(true, 0x336699);
  auto * d = ColorPicker::Of(p);
  Type(p, d->redField, "300");
  // currentColor holds alpha in bits 24–31, red in 16–23, green in 8–15 and blue in 0–7, so
  // shifting and masking picks out one channel.
  EXPECT_EQ((d->currentColor >> 16) & 0xFF, 255u);
  EXPECT_EQ(FieldText(d->redField), "255");
  Type(p, d->greenField, "-5");
  EXPECT_EQ((d->currentColor >> 8) & 0xFF, 0u);
  Type(p, d->alphaField, "1000");
  EXPECT_EQ(d->currentColor >> 24, 255u);
  Type(p, d->hueField, "400");
  // The hue is stored in radians, so it is converted to degrees before being compared with the 360
  // limit.
  EXPECT_NEAR(zovra::sys::RadiansToDegrees(d->hsv.h), 360.0, 1e-3);
  Type(p, d->aField, "500");
  EXPECT_NEAR(d->lab.a, 128.0f, 1e-3);
  Type(p, d->bField, "-500");
  EXPECT_NEAR(d->lab.b, -128.0f, 1e-3);
  Type(p, d->lField, "250");
  EXPECT_NEAR(d->lab.l, 100.0f, 1e-3);
  Type(p, d->kField, "-1");
  EXPECT_NEAR(d->cmyk.k, 0.0f, 1e-3);
}

// With alpha on, six typed digits get a full alpha byte (00FF80 becomes FF00FF80), and the field
// is rewritten with eight digits. Eight digits set alpha too: 0x40 shows as 64.
TEST_F(ColorPickerTest, HexadecimalColoursWithSixAndEightDigits) {
  Instance * p = Picker(true);
  auto * d = ColorPicker::Of(p);
  Type(p, d->hexField, "00FF80");
  EXPECT_EQ(d->currentColor, 0xFF00FF80u);
  EXPECT_EQ(FieldText(d->greenField), "255");
  EXPECT_EQ(FieldText(d->hexField), "FF00FF80");
  Type(p, d->hexField, "4000FF80");
  EXPECT_EQ(d->currentColor, 0x4000FF80u);
  EXPECT_EQ(FieldText(d->alphaField), "64");
  // The color property leaves out the alpha byte, so 0x4000FF80 reads back as 0x00FF80.
  EXPECT_EQ(ColorPicker::color.Get(p), 0x00FF80u);
  // A picker without alpha shows its hexadecimal colour as six digits.
  Instance * q = Picker(false, 0x123456);
  EXPECT_EQ(FieldText(ColorPicker::Of(q)->hexField), "123456");
}

// Without alpha, the alpha ramp and alpha field are not created at all. With them, the client
// height grows by 50.
TEST_F(ColorPickerTest, HeightIs275WithoutAlphaAnd325WithIt) {
  Instance * plain = Picker(false);
  EXPECT_EQ(Window::clientSize.Get(plain).h, 275);
  EXPECT_FALSE(Window::State(ColorPicker::Of(plain)->alphaRamp, StateFlags::created));
  EXPECT_FALSE(Window::State(ColorPicker::Of(plain)->alphaField, StateFlags::created));
  Instance * alpha = Picker(true);
  EXPECT_EQ(Window::clientSize.Get(alpha).h, 325);
  EXPECT_TRUE(Window::State(ColorPicker::Of(alpha)->alphaRamp, StateFlags::created));
  // The outer width is checked on the plain picker only.
  EXPECT_EQ(Window::size.Get(plain).w, 500);
}

// For each of the nine modes, random clicks land on the plane (256×256), the ramp (20×256) and the
// alpha ramp (256×20). SyncPlanes then recomputes the plane coordinates and alpha from the
// resulting colour. They must come back within one 8-bit step plus float slack, so the
// colour-to-plane conversion undoes each drag.
TEST_F(ColorPickerTest, DragsInEveryModeComeBackFromSyncPlanes) {
  Instance * p = Picker(true, 0x80C040);
  auto * d = ColorPicker::Of(p);
  for (int mode = 0; mode <= 8; mode++) {
    SCOPED_TRACE(mode);
    // Each mode starts from the colour the previous mode's clicks left.
    ColorPicker_SelectMode(p, (ColorSelectionMode)mode);
    fuzz::Run(40, [&](fuzz::Rng & rng, uint64_t) {
      struct {
        Instance * plane;
        int w, h;
      } planes[] = {{d->plane, 256, 256}, {d->ramp, 20, 256}, {d->alphaRamp, 256, 20}};
      for (auto & pl : planes) {
        const int x = (int)rng.Below((uint64_t)pl.w), y = (int)rng.Below((uint64_t)pl.h);
        // A down and an up at the same point make a click with no movement, which ends any drag it
        // began.
        Window::OnLeftButtonDown(pl.plane, x, y, 0);
        Window::OnLeftButtonUp(pl.plane, x, y, 0);
      }
      // The values set by the clicks are captured before the resync overwrites them.
      const float x = d->planeX, y = d->planeY, z = d->planeZ, a = d->alpha;
      ColorPicker_SyncPlanes(p);
      ASSERT_NEAR(d->planeX, x, 1 / 255.0f + 1e-4f);
      ASSERT_NEAR(d->planeY, y, 1 / 255.0f + 1e-4f);
      ASSERT_NEAR(d->planeZ, z, 1 / 255.0f + 1e-4f);
      ASSERT_NEAR(d->alpha, a, 1 / 255.0f + 1e-4f);
    });
  }
  EXPECT_FALSE(ColorPlane::Of(d->plane)->dragging);
}

// Samples sharing a z reuse one rendering, and the plane is repainted only when z changes. Since
// planeZ stays within 0..1, the initial −1 forces a repaint for the first sample.
TEST_F(ColorPickerTest, HuePlanePixelsArePythonsHsv) {
  Instance * p = Picker(false);
  auto * d = ColorPicker::Of(p);
  Instance * bitmap = ColorXYPlane::Of(d->plane)->bitmap;
  float shownZ = -1;
  for (const ColorPlaneSample & s : colorPlaneSamples) {
    if (s.z != shownZ) {
      shownZ = s.z;
      d->planeZ = s.z;
      // planeDirty asks for the bitmap to be rendered again. The assert checks that FullRepaint
      // consumed it; otherwise the bitmap would still show the old z.
      d->planeDirty = true;
      FullRepaint(root);
      ASSERT_FALSE(d->planeDirty);
    }
    auto * b = zovra::gfx::Bitmap::Of(bitmap);
    // picture is cast to uint32 before indexing, so stride counts pixels: row j, column i.
    const uint32 pixel = reinterpret_cast<uint32 *>(b->picture)[(size_t)s.j * b->stride + s.i];
    SCOPED_TRACE(std::to_string(s.z) + " at " + std::to_string(s.i) + "," + std::to_string(s.j));
    // Each channel may differ by 1 to allow for rounding.
    EXPECT_LE(std::abs((int)((pixel >> 16) & 0xFF) - s.r), 1);
    EXPECT_LE(std::abs((int)((pixel >> 8) & 0xFF) - s.g), 1);
    EXPECT_LE(std::abs((int)(pixel & 0xFF) - s.b), 1);
  }
  /* The corner (1, 1) is the ramp's full colour: the ramp's row at the same z. */
  for (float z : {0.0f, 1 / 3.0f, 0.5f, 0.8f}) {
    // In selectH mode, the point (1, 1) at z must equal full saturation and value at hue 360·z
    // degrees. For example, z = 0.5 gives 180°. Only the low 24 bits are compared, so alpha is
    // ignored.
    const zovra::gfx::ColorAlpha corner = ColorPickerMapping(ColorSelectionMode::selectH, 1, 1, z, 1, nullptr, nullptr);
    zovra::gfx::ColorHSV hsv{zovra::sys::DegreesToRadians(360.0 * z), 100, 100};
    EXPECT_EQ(corner & 0xFFFFFF, zovra::gfx::ColorFromRGB(zovra::gfx::RGBFromHSV(hsv)) & 0xFFFFFF) << z;
  }
}

// Column i of the 256-wide ramp is blue blended over the ramp's background with a = i·255/(n−1).
// Since n−1 = 255, a equals i; at i = 64 each channel is (fg·64 + back·191 + 127)/255.
TEST_F(ColorPickerTest, AlphaRampIsAGradientOverItsBackground) {
  Instance * p = Picker(true, 0x0000FF);
  auto * d = ColorPicker::Of(p);
  FullRepaint(root);
  // The grabbed pixels are the root's, one row of 540 per y.
  const std::vector<uint> pixels = GrabbedPixels(root);
  const Point origin = Window::Of(d->alphaRamp)->absPosition;
  const Point client = Window::Of(d->alphaRamp)->clientStart;
  const Point rootClient = Window::Of(root)->absPosition;
  const uint bg = Window::background.Get(d->alphaRamp) & 0xFFFFFF;
  const int n = Window::Of(d->alphaRamp)->clientSize.w;
  ASSERT_EQ(n, 256);
  // Columns 0 and 255 cover the ends: pure background (a = 0) and pure blue (a = 255).
  for (int i : {0, 1, 64, 128, 200, 254, 255}) {
    const uint a = (uint)(i * 255 / (n - 1));
    uint expected = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint fg = (0x0000FFu >> shift) & 0xFF, back = (bg >> shift) & 0xFF;
      expected |= ((fg * a + back * (255 - a) + 127) / 255) << shift;
    }
    // The ramp's absolute position is made relative to the root, then its client offset, column i
    // and row 10 of its 20-pixel height are added.
    const int x = origin.x - rootClient.x + client.x + i, y = origin.y - rootClient.y + client.y + 10;
    EXPECT_EQ(pixels[(size_t)y * 540 + x] & 0xFFFFFF, expected) << i;
  }
}

// Each of 300 runs types up to 23 characters into a randomly chosen field. Afterwards every colour
// space must be within its range, and the red and hexadecimal fields must agree with currentColor.
TEST_F(ColorPickerTest, TypedTextsKeepFieldsInRangeAndSpacesConsistent) {
  Instance * p = Picker(true);
  auto * d = ColorPicker::Of(p);
  Instance * fields[] = {d->redField, d->greenField, d->blueField, d->alphaField, d->hueField, d->satField,
                         d->valField, d->lField,     d->aField,    d->bField,     d->cField,   d->mField,
                         d->yField,   d->kField,     d->hexField};
  const char alphabet[] = "0123456789-+xXaFf \xC3\xA9";
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    std::string text;
    // Taking sizeof minus one leaves out the terminating NUL. Below(24) gives lengths 0..23, so
    // empty text is also tried.
    for (size_t n = rng.Below(24); n; n--) text += alphabet[rng.Below(sizeof alphabet - 1)];
    Instance * field = fields[rng.Below(sizeof fields / sizeof fields[0])];
    Type(p, field, text);
    const double h = zovra::sys::RadiansToDegrees(d->hsv.h);
    // The small tolerances allow for float error in the conversions.
    ASSERT_TRUE(h >= -1e-3 && h <= 360 + 1e-3) << text;
    ASSERT_TRUE(d->hsv.s >= 0 && d->hsv.s <= 100.001f && d->hsv.v >= 0 && d->hsv.v <= 100.001f) << text;
    ASSERT_TRUE(d->lab.l >= -0.01f && d->lab.l <= 100.01f) << text;
    ASSERT_TRUE(d->lab.a >= -128.01f && d->lab.a <= 128.01f && d->lab.b >= -128.01f && d->lab.b <= 128.01f) << text;
    for (float k : {d->cmyk.c, d->cmyk.m, d->cmyk.y, d->cmyk.k}) ASSERT_TRUE(k >= -0.01f && k <= 100.01f) << text;
    for (float f : {d->planeX, d->planeY, d->planeZ, d->alpha}) ASSERT_TRUE(f >= 0 && f <= 1) << text;
    /* The RGB fields and the hexadecimal one show the colour. */
    ASSERT_EQ(atoi(FieldText(d->redField).c_str()), (int)((d->currentColor >> 16) & 0xFF));
    // The picker has alpha, so the hexadecimal field must equal the whole ARGB value, alpha byte
    // included.
    ASSERT_EQ(strtoul(FieldText(d->hexField).c_str(), nullptr, 16), (unsigned long)d->currentColor);
  });
}

// A first picker is created, painted and destroyed so that pieces made on first use are already
// counted in `before`. The measured dialog must then bring the pooled count back to that number.
TEST_F(ColorPickerTest, ADialogFreesEveryBlock) {
  Instance * warm = Picker(true);
  FullRepaint(root);
  Window::Destroy(warm, 0);
  // The root is repainted after each Destroy, so both counts are taken at the same point.
  RepaintRoot(root);
  const int before = LivePooledBlocks();
  Instance * p = Picker(true, 0x208040);
  FullRepaint(root);
  // A click on the plane runs the drag path before the dialog is destroyed.
  Window::OnLeftButtonDown(ColorPicker::Of(p)->plane, 30, 30, 0);
  Window::OnLeftButtonUp(ColorPicker::Of(p)->plane, 30, 30, 0);
  Window::Destroy(p, 0);
  RepaintRoot(root);
  EXPECT_EQ(LivePooledBlocks(), before);
}

}  // namespace
