/* The colour models, the named colours and Color's text form; HSV against Python's colorsys. */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "graphics/colorModels.h"
#include "graphics/colorNames.h"
#include "graphics/surface.h"
#include "object/types/dataTypes.h"
#include "object/registry/records.h"
#include "tests/common/fuzz.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::sys::DegreesToRadians;
using zovra::sys::RadiansToDegrees;
using zovra::com::Instance;

namespace {

/* The defined colours in registration order, as the palette was published. */
const char definedColors[] =
    "black 000000 dimGray 696969 gray 808080 darkGray A9A9A5 silver C0C0C0 lightGray D3D3D3 gainsboro "
    "DCDCDC whiteSmoke F5F5F5 white FFFFFF rosyBrown BC8F8F indianRed CD5C5C brown A52A2A fireBrick "
    "B22222 lightCoral F08080 maroon 800000 darkRed 8B0000 red FF0000 snow FFFAFA mistyRose FFE4E1 "
    "salmon FA8072 tomato FF6347 darkSalmon E9967A coral FF7F50 orangeRed FF4500 lightSalmon FFA07A "
    "sienna A0522D seaShell FFF5EE chocolate D2691E saddleBrown 8B4513 sandyBrown F4A460 peachPuff "
    "FFDAB9 peru CD853F linen FAF0E6 bisque FFE4C4 darkOrange FF8C00 burlyWood DEB887 tan D2B48C "
    "antiqueWhite FAEBD7 navajoWhite FFDEAD blanchedAlmond FFEBCD papayaWhip FFEFD5 mocassin FFE4B5 "
    "orange FFA500 wheat F5DEB3 oldLace FDF5E6 floralWhite FFFAF0 darkGoldenrod B8860B goldenrod DAA520 "
    "cornsilk FFF8DC gold FFD700 khaki F0E68C lemonChiffon FFFACD paleGoldenrod EEE8AA darkKhaki BDB76B "
    "beige F5F5DC lightGoldenRodYellow FAFAD2 olive 808000 yellow FFFF00 lightYellow FFFFE0 ivory FFFFF0 "
    "oliveDrab 6B8E23 yellowGreen 9ACD32 darkOliveGreen 556B2F greenYellow ADFF2F chartreuse 7FFF00 "
    "lawnGreen 7CFC00 darkSeaGreen 8FBC8B forestGreen 228B22 limeGreen 32CD32 lightGreen 90EE90 "
    "paleGreen 98FB98 darkGreen 006400 green 008000 lime 00FF00 honeyDew F0FFF0 seaGreen 2E8B57 "
    "mediumSeaGreen 3CB371 springGreen 00FF7F mintCream F5FFFA mediumSpringGreen 00FA9A mediumAquaMarine "
    "66CDAA aquamarine 7FFFD4 turquoise 40E0D0 lightSeaGreen 20B2AA mediumTurquoise 48D1CC darkSlateGray "
    "2F4F4F paleTurquoise AFEEEE teal 008080 darkCyan 008B8B aqua 00FFFF cyan 00FFFF lightCyan E0FFFF "
    "azure F0FFFF darkTurquoise 00CED1 cadetBlue 5F9EA0 powderBlue B0E0E6 lightBlue ADD8E6 deepSkyBlue "
    "00BFFF skyBlue 87CEEB lightSkyBlue 87CEFA steelBlue 4682B4 aliceBlue F0F8FF dodgerBlue 1E90FF "
    "slateGray 708090 lightSlateGray 778899 lightSteelBlue B0C4DE cornflowerBlue 6495ED royalBlue 4169E1 "
    "midnightBlue 191970 lavender E6E6FA navy 000080 darkBlue 00008B mediumBlue 0000CD blue 0000FF "
    "ghostWhite F8F8FF slateBlue 6A5ACD darkSlateBlue 483D8B mediumSlateBlue 7B68EE mediumPurple 9370DB "
    "blueViolet 8A2BE2 indigo 4B0082 darkOrchid 9932CC darkViolet 9400D3 mediumOrchid BA55D3 thistle "
    "D8BFD8 plum DDA0DD violet EE82EE purple 800080 darkMagenta 8B008B magenta FF00FF fuschia FF00FF "
    "orchid DA70D6 mediumVioletRed C71585 deepPink FF1493 hotPink FF9BB4 lavenderBlush FFF0F5 "
    "paleVioletRed DB7093 crimson DC143C pink FFC0CB lightPink FFB6C1";
// Same "name HEX" form as definedColors, for the system colour enumeration. Several names here
// share D4D0C8, and formColor and activeBorder share E5EAF5.
const char systemColors[] =
    "formColor E5EAF5 activeBorder E5EAF5 control D4D0C8 controlLight D4D0C8 inactiveBorder D4D0C8 "
    "inactiveCaptionText D4D0C8 menu D4D0C8 scrollBar D4D0C8";

// Every helper goes through the callbacks registered on the classes, so the tests exercise the
// same text path that generic code reaches through the class.
class ColorModelTest : public GraphicsFixture {
 protected:
  // Formats into a stack buffer of MAX_F_STRING bytes. A null result becomes "<null>", so an
  // EXPECT_EQ reports a mismatch instead of building a std::string from a null pointer.
  std::string Text(Color c) {
    char buffer[zovra::sys::MAX_F_STRING];
    const char * text = zovra::com::CallOnGetString(ColorClass::_class, &c, buffer, nullptr, nullptr);
    return text ? text : "<null>";
  }
  // Returns only the callback's success flag. Callers preload *c with a value unlike the expected
  // one, so an accepted text that leaves *c unwritten still fails the value check.
  bool Parse(const std::string & text, Color * c) {
    return zovra::com::CallOnGetDataFromString(ColorClass::_class, c, text.c_str());
  }
  /* The registered names and values of an enumeration, "name HEX ..." as above. */
  static std::string Registered(zovra::com::Class * names) {
    // Built by walking the enumeration's linked value list from values.first through next, so the
    // string follows list order.
    std::ostringstream out;
    const auto * data = static_cast<const zovra::com::EnumClassData *>(names->data);
    for (auto * v = static_cast<zovra::com::EnumValue *>(data->values.first); v; v = v->next) {
      char hex[8];
      // Six uppercase hex digits plus the terminator fit in hex[8] for any value up to FFFFFF. For
      // example, black gives "000000".
      snprintf(hex, sizeof hex, "%06X", (unsigned)v->data);
      // tellp is zero only before the first pair, so the separating space goes between pairs and
      // never leads the string.
      out << (out.tellp() ? " " : "") << v->name << " " << hex;
    }
    return out.str();
  }
};

// Whole strings are compared, so any reordering, renaming or change of value among the named
// colours fails here.
TEST_F(ColorModelTest, NamedColorsInOrder) {
  ASSERT_NE(DefinedColorClass::_class, nullptr);
  ASSERT_NE(SystemColorClass::_class, nullptr);
  EXPECT_EQ(Registered(DefinedColorClass::_class), definedColors);
  EXPECT_EQ(Registered(SystemColorClass::_class), systemColors);
  EXPECT_EQ(DefinedColorClass::_class->base, ColorClass::_class);
}

TEST_F(ColorModelTest, TextForms) {
  // Each text must both print from its colour and parse back to it. A value with no name prints
  // its channels in decimal: 0x123456 gives 0x12=18, 0x34=52, 0x56=86. A value shared by several
  // names prints the first registered one, capitalised: aqua precedes cyan, and magenta precedes
  // fuschia.
  const struct {
    Color color;
    const char * text;
  } cases[] = {
      {0x0000FF, "Blue"},
      {0x00FFFF, "Aqua"},
      {0xFF00FF, "Magenta"},
      {0xD4D0C8, "Control"},
      {0xE5EAF5, "FormColor"},
      {0x000000, "Black"},
      {0x123456, "r = 18, g = 52, b = 86"},
      {0x102030, "r = 16, g = 32, b = 48"},
  };
  for (const auto & c : cases) {
    EXPECT_EQ(Text(c.color), c.text) << std::hex << c.color;
    Color back = 0xDEADBE;
    EXPECT_TRUE(Parse(c.text, &back)) << c.text;
    EXPECT_EQ(back, c.color) << c.text;
  }
  // Names match without regard to case, as "CYAN" shows. Members left out are 0, so "r = 1" is
  // 0x010000. The misspelt registered names "mocassin" and "fuschia" parse as they stand.
  const struct {
    const char * text;
    Color color;
  } parses[] = {{"blue", 0x0000FF},
                {"CYAN", 0x00FFFF},
                {"scrollBar", 0xD4D0C8},
                {"mocassin", 0xFFE4B5},
                {"fuschia", 0xFF00FF},
                {"0", 0},
                {"r = 1", 0x010000},
                {"g = 2, b = 3", 0x000203},
                /* A bare number is the first member's: red. */
                {"0x123456", 0x560000},
                {"255", 0xFF0000}};
  for (const auto & p : parses) {
    Color value = 0;
    EXPECT_TRUE(Parse(p.text, &value)) << p.text;
    EXPECT_EQ(value, p.color) << p.text;
  }
}

TEST_F(ColorModelTest, EveryNameRoundTrips) {
  // The stream yields whitespace-separated pairs, so the defined and system lists are read alike,
  // and the loop ends when no full pair remains.
  std::istringstream names(std::string(definedColors) + " " + systemColors);
  std::string name, hex;
  while (names >> name >> hex) {
    Color value = 0xDEADBE;
    ASSERT_TRUE(Parse(name, &value)) << name;
    EXPECT_EQ(value, (Color)std::stoul(hex, nullptr, 16)) << name;
    /* The text names the first colour registered with the value; it reads back to the value. */
    Color back = 0xDEADBE;
    // A value such as 00FFFF from "cyan" prints as "Aqua", yet must still read back to the same
    // value.
    EXPECT_TRUE(Parse(Text(value), &back)) << name;
    EXPECT_EQ(back, value) << name;
  }
}

TEST_F(ColorModelTest, FloatConversions) {
  // Each channel is scaled by 255 and truncated: 0.5 * 255 = 127.5 becomes 127, which is 0x7F.
  EXPECT_EQ(ColorFromRGB({1, 0.5f, 0}), 0xFF7F00u);
  EXPECT_EQ(ColorFromRGB({1.5f, 0, 0}), 0x7E0000u);    /* 382 keeps its low 8 bits */
  EXPECT_EQ(ColorFromRGB({-0.5f, 0, 0}), 0x810000u);   /* -127 too */
  EXPECT_EQ(ColorFromRGB({NAN, INFINITY, 1e30f}), 0u); /* no integer: 0 */
  const ColorRGB grey = RGBFromColor(0x808080);
  EXPECT_FLOAT_EQ(grey.g, 128 / 255.0f);
  // A packed alpha survives the trip through float RGBA. A Color without alpha gets a = 1, and a
  // float alpha of 0 leaves only the 24 colour bits.
  EXPECT_EQ(ColorAlphaFromRGBAf(RGBAfFromColorAlpha(0x80112233u)), 0x80112233u);
  EXPECT_EQ(RGBAfFromColor(0x112233).a, 1.0f);
  EXPECT_EQ(ColorFromRGBAf({1, 1, 1, 0}), 0xFFFFFFu);

  // CMYK components are percentages: white is all zero, and black is pure K at 100 with no C, M or
  // Y.
  const ColorCMYK white = CMYKFromRGB({1, 1, 1}), black = CMYKFromRGB({0, 0, 0});
  EXPECT_EQ(white.c + white.m + white.y + white.k, 0);
  EXPECT_EQ(black.k, 100);
  EXPECT_EQ(black.c + black.m + black.y, 0);
  const Color trip = ColorFromRGB(RGBFromCMYK(CMYKFromRGB(RGBFromColor(0x3366CC))));
  EXPECT_NEAR(RedOf(trip), 0x33, 1); /* truncation may take one off */
  EXPECT_NEAR(GreenOf(trip), 0x66, 1);
  EXPECT_NEAR(BlueOf(trip), 0xCC, 1);
  EXPECT_EQ(ColorFromRGB(RGBFromCMYK({0, 0, 0, 150})), 0u); /* clamped */

  // White in Lab is L = 100 with a and b near 0. Primaries, grey and one mixed colour must come
  // back through Lab within 0.02 per channel.
  const ColorLab lab = LabFromRGB({1, 1, 1});
  EXPECT_NEAR(lab.l, 100, 1e-3);
  EXPECT_NEAR(lab.a, 0, 1e-2);
  EXPECT_NEAR(lab.b, 0, 1e-2);
  for (Color c : {0xFFFFFFu, 0x3366CCu, 0x808080u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) {
    const ColorRGB back = RGBFromLab(LabFromRGB(RGBFromColor(c)));
    const ColorRGB want = RGBFromColor(c);
    EXPECT_NEAR(back.r, want.r, 0.02) << std::hex << c;
    EXPECT_NEAR(back.g, want.g, 0.02) << std::hex << c;
    EXPECT_NEAR(back.b, want.b, 0.02) << std::hex << c;
  }
  const ColorRGB nan = RGBFromLab({NAN, 0, 0});
  EXPECT_EQ(nan.r, 1.0f); /* NaN channels give 1 */

  /* The conversion properties are registered both ways. */
  for (const char * name : {"zovra::gfx::ColorHSV", "zovra::gfx::ColorLab", "zovra::gfx::ColorCMYK"})
    EXPECT_NE(zovra::com::eClass_FindProperty(zovra::com::eSystem_FindClass(app, name), "zovra::gfx::ColorRGB", app),
              nullptr)
        << name;
  zovra::com::Property * toRGB = zovra::com::eClass_FindProperty(ColorClass::_class, "zovra::gfx::ColorRGB", app);
  ASSERT_NE(toRGB, nullptr);
  Color c = 0;
  ColorRGB half{1, 0.5f, 0};
  // Set is called through a cast to the (Color *, const ColorRGB *) signature. The result must
  // match ColorFromRGB on the same input.
  reinterpret_cast<void (*)(Color *, const ColorRGB *)>(toRGB->Set)(&c, &half);
  EXPECT_EQ(c, 0xFF7F00u);
}

TEST_F(ColorModelTest, HsvEdgeCases) {
  // A grey has neither hue nor saturation. Saturation and value are percentages, so 0.5 gives v =
  // 50. Hue is in radians, so pure blue converts to 240 degrees.
  const ColorHSV grey = HSVFromRGB({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(grey.h, 0);
  EXPECT_EQ(grey.s, 0);
  EXPECT_FLOAT_EQ(grey.v, 50);
  const ColorHSV red = HSVFromRGB({1, 0, 0});
  EXPECT_EQ(red.h, 0);
  EXPECT_EQ(red.s, 100);
  EXPECT_EQ(red.v, 100);
  EXPECT_NEAR(RadiansToDegrees(HSVFromRGB({0, 0, 1}).h), 240, 1e-9);
  /* Hue 360 is hue 0; a hue outside the circle has no colour. */
  const ColorRGB full = RGBFromHSV({DegreesToRadians(360), 100, 100});
  EXPECT_EQ(ColorFromRGB(full), 0xFF0000u);
  // Hues of 400 and -70 degrees give NaN channels, and NaN packs to 0, as in FloatConversions.
  EXPECT_TRUE(std::isnan(RGBFromHSV({DegreesToRadians(400), 100, 100}).r));
  EXPECT_TRUE(std::isnan(RGBFromHSV({DegreesToRadians(-70), 100, 100}).g));
  EXPECT_EQ(ColorFromRGB(RGBFromHSV({DegreesToRadians(-70), 100, 100})), 0u);
}

TEST_F(ColorModelTest, HsvMatchesPythonColorsys) {
  // The reference file is needed, and the test is skipped rather than failed when it cannot be
  // produced.
  if (!HaveReferences()) GTEST_SKIP() << "no references (ImageMagick or python3 missing)";
  std::ifstream in(Reference("hsv.txt"));
  ASSERT_TRUE(in.good());
  std::string kind;
  int rgbCases = 0, hsvCases = 0;
  while (in >> kind) {
    double a, b, c, x, y, z;
    in >> a >> b >> c >> x >> y >> z;
    if (kind == "rgb") {
      const ColorHSV hsv = HSVFromRGB(RGBFromColor(MakeColor((uint)a, (uint)b, (uint)c)));
      double hue = RadiansToDegrees(hsv.h);
      // Hues near the wrap compare across it. For example, 359.9999 against a reference of 0
      // differs by more than 180, so it becomes -0.0001 and passes within 1e-3.
      if (std::fabs(hue - x) > 180) hue += hue < x ? 360 : -360;
      EXPECT_NEAR(hue, x, 1e-3) << a << " " << b << " " << c;
      EXPECT_NEAR(hsv.s, y, 1e-3) << a << " " << b << " " << c;
      EXPECT_NEAR(hsv.v, z, 1e-3) << a << " " << b << " " << c;
      rgbCases++;
    } else {
      const ColorRGB rgb = RGBFromHSV({DegreesToRadians(a), (float)b, (float)c});
      EXPECT_NEAR(rgb.r, x, 1e-5) << a << " " << b << " " << c;
      EXPECT_NEAR(rgb.g, y, 1e-5) << a << " " << b << " " << c;
      EXPECT_NEAR(rgb.b, z, 1e-5) << a << " " << b << " " << c;
      hsvCases++;
    }
  }
  // Both counts must be positive, so an empty or one-sided reference file cannot pass without
  // checking anything.
  EXPECT_GT(rgbCases, 0);
  EXPECT_GT(hsvCases, 0);
}

TEST_F(ColorModelTest, SwatchesArePixelExact) {
  // The bitmap starts zeroed, so a pixel of 0 afterwards means the swatch left it untouched.
  Instance * b = MakeBitmap<uint>(60, 24, PixelFormat::pixelFormat888, {});
  Instance * s = Bitmap_GetSurface(b, 0, 0, nullptr);
  ASSERT_NE(s, nullptr);
  const Color c = 0x3366CC;
  Color_OnDisplay(ColorClass::_class, &c, s, 5, 2, 50, nullptr, Alignment::left, 0);
  // The table pins the colour fill (5,3)-(22,14), its black frame on the ring (4,2)-(23,15), white
  // margin pixels at (1,1), (24,8) and (25,16), and untouched zero pixels at (0,0) and (26,8).
  // Drawn pixels carry alpha FF.
  const struct {
    int x, y;
    uint pixel;
  } color[] = {{1, 1, 0xFFFFFFFF},  {25, 16, 0xFFFFFFFF},
               {5, 3, 0xFF3366CC},  {22, 14, 0xFF3366CC},
               {4, 2, 0xFF000000},  {23, 15, 0xFF000000},
               {23, 3, 0xFF000000}, {5, 2, 0xFF000000},
               {24, 8, 0xFFFFFFFF}, {0, 0, 0},
               {26, 8, 0}};
  for (const auto & p : color) EXPECT_EQ(Pixel<uint>(b, p.x, p.y), p.pixel) << p.x << "," << p.y;

  Instance * v = MakeBitmap<uint>(30, 20, PixelFormat::pixelFormat888, {});
  Instance * sv = Bitmap_GetSurface(v, 0, 0, nullptr);
  // The value swatch has the fill (3,5)-(22,12) inside a black frame (2,4)-(23,13), with no white
  // margin: (24,13) and (3,3) stay 0.
  ColorValue_OnDisplay(ColorValueClass::_class, &c, sv, 3, 1, 40, nullptr, Alignment::left, 0);
  const struct {
    int x, y;
    uint pixel;
  } value[] = {{3, 5, 0xFF3366CC}, {22, 12, 0xFF3366CC}, {2, 4, 0xFF000000}, {23, 13, 0xFF000000},
               {3, 4, 0xFF000000}, {24, 13, 0},          {3, 3, 0}};
  for (const auto & p : value) EXPECT_EQ(Pixel<uint>(v, p.x, p.y), p.pixel) << p.x << "," << p.y;
  zovra::com::eInstance_DecRef(s);
  zovra::com::eInstance_DecRef(sv);
}

TEST_F(ColorModelTest, ParsingSurvivesRandomAndNearMissTexts) {
  // A seed corpus of valid forms and near misses, including an out-of-range channel, braces and
  // leading spaces.
  const std::vector<fuzz::Bytes> corpus = [] {
    std::vector<fuzz::Bytes> forms;
    for (const char * text : {"r = 18, g = 52, b = 86", "lightGoldenRodYellow", "0x123456", "Control", "blue",
                              "{ r = 1 }", "r = 300, g = -1", "0", "  7", "inactiveCaptionText"})
      forms.emplace_back(text, text + strlen(text));
    return forms;
  }();
  fuzz::Run(3000, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus);
    const std::string text(input.begin(), input.end());
    Color value = 0;
    // Texts the parser rejects are skipped; only accepted ones are checked.
    if (!Parse(text.c_str(), &value)) return;
    /* Whatever was read has a text that reads back to its 24 bits. */
    Color back = 0xDEADBE;
    EXPECT_TRUE(Parse(Text(value), &back)) << fuzz::Hex(input);
    // Only the low 24 bits of the parsed value are required to come back from its printed text.
    EXPECT_EQ(back, value & 0xFFFFFF) << fuzz::Hex(input);
  });
}

}  // namespace
