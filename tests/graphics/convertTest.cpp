/* The 30 conversion kernels, plain and transparent, through Bitmap::Convert; the pairs without a
   kernel; and the display-system lookup of the kernels with 8-bit targets, called directly. */
#include <gtest/gtest.h>

#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using P = PixelFormat;

namespace {

// Fixture for one-pixel conversions: One builds the source bitmap, and Write and Read move the
// pixel by colour depth, so each case needs only a format and a number.
class ConvertTest : public GraphicsFixture {
 protected:
  /* A 1 x 1 bitmap of `format` holding `value`; 8-bit ones get the test palette. */
  Instance * One(P format, uint value, bool transparent) {
    // The bitmap comes from the fixture and is returned to the caller, which converts it in place.
    Instance * b = NewBitmap();
    // The last argument is true only for the 8-bit format, the one format whose palette is filled
    // in below.
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, 1, 1, 0, format, format == P::pixelFormat8));
    BitmapData * d = Bitmap::Of(b);
    // Entries 0 and 1 are both black so the cases can tell index 0 from a black colour: under
    // transparency index 0 converts to 0, while index 1 converts to the darkest non-zero value,
    // such as 0x0821 in 565.
    if (format == P::pixelFormat8) {
      d->palette[0] = 0xFF000000;
      d->palette[1] = 0xFF000000;
      d->palette[2] = 0x80FF8040;
    }
    // The pixel is written before the transparent flag is set; Write looks only at the pixel
    // format.
    Write(d, value);
    d->transparent = transparent;
    return b;
  }
  // Shift 0 is a one-byte pixel and shift 1 a two-byte pixel; every other depth is written as a
  // full 32-bit word at the start of the picture.
  static void Write(BitmapData * d, uint value) {
    switch (GetColorDepthShifts(d->pixelFormat)) {
    case 0: d->picture[0] = (byte)value; break;
    case 1: *reinterpret_cast<uint16 *>(d->picture) = (uint16)value; break;
    default: *reinterpret_cast<uint *>(d->picture) = value; break;
    }
  }
  // Mirrors Write, so a case's expected value is compared at the target format's own width.
  static uint Read(const BitmapData * d) {
    switch (GetColorDepthShifts(d->pixelFormat)) {
    case 0: return d->picture[0];
    case 1: return *reinterpret_cast<const uint16 *>(d->picture);
    default: return *reinterpret_cast<const uint *>(d->picture);
    }
  }
};

// One conversion: the source and target formats, the source's transparent flag, the source pixel,
// and the target pixel it must become.
struct Case {
  P from, to;
  bool transparent;
  uint value, expected;
};

/* 8-bit sources use the palette {0: black, 1: black, 2: 0x80FF8040}; 8-bit targets without a
   display system match against the default palette (the source's own for 8 to 8). */
const Case cases[] = {
    {P::pixelFormat8, P::pixelFormat888, false, 2, 0x80FF8040},
    {P::pixelFormat8, P::pixelFormat888, false, 0, 0xFF000000},
    {P::pixelFormat8, P::pixelFormat888, true, 0, 0},
    {P::pixelFormat8, P::pixelFormatRGBA, false, 2, 0x804080FF},
    {P::pixelFormat8, P::pixelFormatRGBA, true, 0, 0},
    {P::pixelFormat8, P::pixelFormat565, false, 2, To565(0xFF8040)},
    {P::pixelFormat8, P::pixelFormat565, false, 1, 0},
    {P::pixelFormat8, P::pixelFormat565, true, 1, 0x0821},
    {P::pixelFormat8, P::pixelFormat565, true, 0, 0},
    {P::pixelFormat8, P::pixelFormat555, true, 1, 0x0421},
    {P::pixelFormat8, P::pixelFormat555, false, 2, To555(0xFF8040)},
    {P::pixelFormat8, P::pixelFormat444, true, 1, 0x0111},
    {P::pixelFormat8, P::pixelFormat444, false, 2, 0x0F84},
    {P::pixelFormat8, P::pixelFormat8, false, 2, 2},
    {P::pixelFormat444, P::pixelFormat8, false, 0x0FFF, 247},
    {P::pixelFormat444, P::pixelFormat555, false, 0x0F00, 0x7800},
    {P::pixelFormat444, P::pixelFormat565, true, 0x0F00, 0xF000},
    {P::pixelFormat444, P::pixelFormat888, true, 0, 0xFF000000},
    {P::pixelFormat444, P::pixelFormat888, false, 0x0123, 0xFF102030},
    {P::pixelFormat555, P::pixelFormat444, true, 0x0001, 0},
    {P::pixelFormat555, P::pixelFormat444, false, 0x7FFF, 0x0FFF},
    {P::pixelFormat555, P::pixelFormat565, false, 0x7FFF, 0xFFDF},
    {P::pixelFormat555, P::pixelFormat565, true, 0, 0},
    {P::pixelFormat555, P::pixelFormat888, true, 0x7FFF, 0xFFF8F8F8},
    {P::pixelFormat555, P::pixelFormat8, false, 0x7FFF, 254},
    {P::pixelFormat565, P::pixelFormat888, false, 0xFFFF, 0xFFF8FCF8},
    {P::pixelFormat565, P::pixelFormat444, false, 0xFFFF, 0x0FFF},
    {P::pixelFormat565, P::pixelFormat444, true, 0x0001, 0x0111},
    {P::pixelFormat565, P::pixelFormat444, false, 0x0001, 0},
    {P::pixelFormat565, P::pixelFormat555, true, 0xFFFF, 0x7FFF},
    {P::pixelFormat565, P::pixelFormat8, false, 0, 232},
    {P::pixelFormat888, P::pixelFormat8, false, 0xFF0000FF, 21},
    {P::pixelFormat888, P::pixelFormat8, true, 0, 232},
    {P::pixelFormat888, P::pixelFormat565, false, 0xFF000000, 0},
    {P::pixelFormat888, P::pixelFormat565, true, 0xFF000000, 0x0821},
    {P::pixelFormat888, P::pixelFormat565, true, 0, 0},
    {P::pixelFormat888, P::pixelFormat555, true, 0xFF000000, 0x0421},
    {P::pixelFormat888, P::pixelFormat444, true, 0xFF000000, 0x0111},
    {P::pixelFormat888, P::pixelFormat444, false, 0x00FFFFFF, 0x0FFF},
    {P::pixelFormat888, P::pixelFormatAlpha, false, 0x40123456, 0x40},
    {P::pixelFormat888, P::pixelFormatRGBA, true, 0x80332211, 0x80112233},
    {P::pixelFormatAlpha, P::pixelFormat888, false, 0x40, 0x40FFFFFF},
    {P::pixelFormatRGBA, P::pixelFormat8, false, 0xC00000FF, 0},
    {P::pixelFormatRGBA, P::pixelFormat8, false, 0xC10000FF, 196},
    {P::pixelFormatRGBA, P::pixelFormat565, true, 0x00FFFFFF, 0},
    {P::pixelFormatRGBA, P::pixelFormat565, false, 0x00FFFFFF, 0xFFFF},
    {P::pixelFormatRGBA, P::pixelFormat565, true, 0xFF000000, 0x0821},
    {P::pixelFormatRGBA, P::pixelFormat555, true, 0xFF000000, 0x0421},
    {P::pixelFormatRGBA, P::pixelFormat555, false, 0xFF0000FF, 0x7C00},
    {P::pixelFormatRGBA, P::pixelFormat888, false, 0x80112233, 0x80332211},
    {P::pixelFormatRGBA, P::pixelFormatAlpha, true, 0x7F000000, 0x7F},
};

// Each case converts a fresh bitmap in place and checks the new format, the pixel, and that the
// transparent flag survives.
TEST_F(ConvertTest, EveryKernelPlainAndTransparent) {
  for (const Case & c : cases) {
    Instance * b = One(c.from, c.value, c.transparent);
    // The formats are streamed as integers so that a failing case can be identified without a name
    // table.
    ASSERT_TRUE(Bitmap_Convert(b, nullptr, c.to, nullptr)) << (int)c.from << " to " << (int)c.to;
    EXPECT_EQ(Bitmap::Of(b)->pixelFormat, c.to);
    EXPECT_EQ(Read(Bitmap::Of(b)), c.expected)
        << std::hex << (int)c.from << " to " << (int)c.to << " of " << c.value << (c.transparent ? " transparent" : "");
    // Conversion changes the pixels only; the source's transparency setting must still be there
    // afterwards.
    EXPECT_EQ(Bitmap::Of(b)->transparent, c.transparent);
  }
}

// Walks the whole table of kernels, indexed as from * pixelFormatCount + to, and counts the
// entries that are set.
TEST_F(ConvertTest, ThirtyKernelsAndNothingElse) {
  int kernels = 0;
  for (int from = 0; from < pixelFormatCount; from++)
    for (int to = 0; to < pixelFormatCount; to++) {
      const bool present = convertFunctions[from * pixelFormatCount + to] != nullptr;
      // A bool adds 1 for a kernel and 0 for an empty slot.
      kernels += present;
      // Same-format pairs have no kernel, except 8 to 8, which still has to remap indices between
      // palettes.
      const bool none = from == to && from != (int)P::pixelFormat8;
      // Formats 0 and 7 have no kernel in either direction.
      const bool fourOrText = from == 0 || to == 0 || from == 7 || to == 7;
      if (none || fourOrText) {
        EXPECT_FALSE(present) << from << " to " << to;
      }
    }
  EXPECT_EQ(kernels, 30);
  // The two RGBA and 444 pairs fall under neither rule above, so they are checked for a missing
  // kernel one by one.
  EXPECT_EQ(convertFunctions[(int)P::pixelFormatRGBA * 9 + (int)P::pixelFormat444], nullptr);
  EXPECT_EQ(convertFunctions[(int)P::pixelFormat444 * 9 + (int)P::pixelFormatRGBA], nullptr);
}

// The 8-bit picture is written through its stride, so a kernel that read the source as packed rows
// would pick up the padding byte as a pixel.
TEST_F(ConvertTest, StridesOfBothPicturesAreHonoured) {
  /* 3 x 2 8-bit (stride 4) to 565 (stride 4) and on to 888 (stride 3). */
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(b, nullptr, 3, 2, 0, P::pixelFormat8, false));
  BitmapData * d = Bitmap::Of(b);
  const byte indices[2][3] = {{15, 12, 10}, {9, 0, 15}};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) d->picture[y * d->stride + x] = indices[y][x];
  // Two conversions in a row, so 565 is tested both as a target and as a source, each with its own
  // stride.
  ASSERT_TRUE(Bitmap_Convert(b, nullptr, P::pixelFormat565, nullptr));
  ASSERT_TRUE(Bitmap_Convert(b, nullptr, P::pixelFormat888, nullptr));
  // Stride counts pixels here: an 888 row of 3 pixels has stride 3.
  EXPECT_EQ(d->stride, 3u);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      EXPECT_EQ(Pixel<uint>(b, x, y), OpaqueColor(From565(To565(ColorOf(GetDefaultPalette()[indices[y][x]])))));
}

// Calls the kernels that produce 8-bit pixels directly, with a hand-built system, to see when they
// use its lookup table and when they match colours.
TEST_F(ConvertTest, EightBitTargetsUseTheDisplaySystemsLookup) {
  static byte lookup[rgbLookupSize];
  for (uint i = 0; i < rgbLookupSize; i++) lookup[i] = 5;
  // Every position gives 5, except position 1, which gives index 0, and position 0x0421, which
  // gives the index used for the darkest colour.
  lookup[0x0421] = 9;
  lookup[1] = 0;
  ColorAlpha systemPalette[256] = {};
  // The system pairs the palette and the lookup; the lookup is only consulted when the target's
  // palette is this same array.
  const LFBSystem system = {systemPalette, lookup};

  struct LookupCase {
    P from;
    bool transparent;
    uint value;
    byte expected;
  };
  const LookupCase lookupCases[] = {
      {P::pixelFormat888, false, 0x00000008, 0}, /* plain: the lookup's own answer */
      {P::pixelFormat888, true, 0x00000008, 9},  /* transparent: 0 becomes the darkest */
      {P::pixelFormat888, true, 0xFF000000, 0},  /* alpha ignored: the colour is empty */
      {P::pixelFormat888, false, 0xFFFFFFFF, 5},
      {P::pixelFormat555, true, 0x8001, 9}, /* the pixel itself is the position */
      {P::pixelFormat565, true, 0, 0},
      {P::pixelFormatRGBA, false, 0x00FFFFFF, 0}, /* RGBA is always transparent */
      {P::pixelFormatRGBA, false, 0x08000000 | 0x080000, 9},
  };
  for (const LookupCase & c : lookupCases) {
    // The two bitmaps are zero-initialised on the stack and get only pictures, so the kernel sees
    // nothing but what each case sets.
    BitmapData source = {}, target = {};
    ASSERT_TRUE(LFB_AllocatePicture(&source, 1, 1, 0, c.from, false));
    ASSERT_TRUE(LFB_AllocatePicture(&target, 1, 1, 0, P::pixelFormat8, false));
    Write(&source, c.value);
    source.transparent = c.transparent;
    target.palette = systemPalette;
    // The kernel is taken from the table for this source format with an 8-bit target, and is
    // passed the system.
    convertFunctions[(int)c.from * pixelFormatCount + (int)P::pixelFormat8](&system, &source, &target);
    EXPECT_EQ(target.picture[0], c.expected) << std::hex << (int)c.from << " " << c.value;
    /* Another palette than the system's: colours are matched, never to index 0. */
    target.palette = GetDefaultPalette();
    convertFunctions[(int)c.from * pixelFormatCount + (int)P::pixelFormat8](&system, &source, &target);
    if (c.from != P::pixelFormatRGBA) {
      EXPECT_NE(target.picture[0], 0);
    }
    // Both pictures are freed on every pass; target.palette points at arrays this test owns.
    LFB_FreePicture(&source);
    LFB_FreePicture(&target);
  }
}

/* A driver built on the frame-buffer driver keeps a per-system record with a palette and its
   lookup; conversions for its systems use both. */
ColorAlpha childPalette[256];
byte childLookup[rgbLookupSize];
LFBSystem childRecord = {childPalette, childLookup};

// Sets the record and an 8-bit pixel format, which makes Bitmap_MakeDD below convert to 8 bits.
bool Child_CreateDisplaySystem(Instance * system) {
  DisplaySystem::Of(system)->driverData = &childRecord;
  DisplaySystem::Of(system)->pixelFormat = P::pixelFormat8;
  return true;
}
void Child_DestroyDisplaySystem(Instance * system) { DisplaySystem::Of(system)->driverData = nullptr; }

// Derives from the frame-buffer driver and replaces only creation and destruction of the system,
// so every other slot is inherited.
struct LFBChildDriver : RuntimeClass<LFBChildDriver> {
  static constexpr ClassDeclaration declaration{"test::LFBChildDriver", "zovra::gfx::drivers::LFBDisplayDriver",
                                                zovra::com::normalClass, zovra::com::publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<LFBChildDriver> & c) {
    c.Override(DisplayDriver::CreateDisplaySystem, Child_CreateDisplaySystem);
    c.Override(DisplayDriver::DestroyDisplaySystem, Child_DestroyDisplaySystem);
  }
};

// Mutex is registered only if an earlier test has not already done so.
TEST_F(ConvertTest, ConversionsForASystemUseItsRecord) {
  if (!zovra::sys::Mutex::_class) {
    ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
  }
  ASSERT_NE(zovra::com::RegisterRuntimeClass<LFBChildDriver>(app), nullptr);
  // The palette is a red ramp and every lookup position gives 77, so a pixel of 77 can only have
  // come from the lookup.
  for (int i = 0; i < 256; i++) childPalette[i] = OpaqueColor(MakeColor(i, 0, 0));
  for (uint i = 0; i < rgbLookupSize; i++) childLookup[i] = 77;
  Instance * system = DisplaySystem::New();
  // The test holds one reference to the system and drops it at the end.
  zovra::com::eInstance_IncRef(system);
  /* Drivers are found by name among DisplayDriver's direct derivatives only: set it up by hand. */
  DisplaySystem::Of(system)->driver = LFBChildDriver::_class;
  // The driver slot is called on the class directly, the same slot that the child overrides.
  ASSERT_TRUE(DisplayDriver::CreateDisplaySystem(LFBChildDriver::_class, system));
  EXPECT_EQ(LFB_SystemRecord(system), &childRecord);

  // Every pixel is 0xFF102030; whatever the lookup position, the answer is 77.
  Instance * b = MakeBitmap<uint>(2, 2, P::pixelFormat888, std::vector<uint>(4, 0xFF102030));
  ASSERT_TRUE(Bitmap_MakeDD(b, system));
  EXPECT_EQ(Bitmap::Of(b)->pixelFormat, P::pixelFormat8);
  // The bitmap points at the record's palette, and allocatePalette stays false.
  EXPECT_EQ(Bitmap::Of(b)->palette, childPalette); /* shared, not owned */
  EXPECT_FALSE(Bitmap::Of(b)->allocatePalette);
  EXPECT_EQ(Pixel<byte>(b, 1, 1), 77); /* through the system's lookup */

  /* A frame-buffer system has no record: its own palette and colour matching. */
  Instance * plain = DisplaySystem::New();
  zovra::com::eInstance_IncRef(plain);
  ASSERT_TRUE(DisplaySystem_Create(plain, "LFB", nullptr, false));
  EXPECT_EQ(LFB_SystemRecord(plain), nullptr);
  // White is used because the frame-buffer system's palette must hold it exactly, so the matched
  // entry has to read back as 0xFFFFFFFF.
  Instance * c = MakeBitmap<uint>(2, 2, P::pixelFormat888, std::vector<uint>(4, 0xFFFFFFFF));
  ASSERT_TRUE(Bitmap_Convert(c, plain, P::pixelFormat8, nullptr));
  EXPECT_EQ(Bitmap::Of(c)->palette[Pixel<byte>(c, 0, 0)], 0xFFFFFFFFu);
  // b is freed before the system references are dropped, since its picture was made for that
  // system.
  Bitmap_Free(b);
  zovra::com::eInstance_DecRef(plain);
  zovra::com::eInstance_DecRef(system);
}

}  // namespace
