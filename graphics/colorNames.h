/* Named colours: the DefinedColor and SystemColor enumerations on Color, and Color's text form.
 *
 * A colour's text is the name of its value (a defined colour first, then a system colour; the
 * first name registered with a value wins, so 0x00FFFF is "aqua", never "cyan"), else its channels
 * "r = R, g = G, b = B". Reading takes a name (any letter case) unless the text starts with a
 * non-zero number, and falls back to the bit class's own reading: a number or member assignments.
 */
#pragma once

#include "graphics/color.h"

namespace zovra::gfx {

struct DefinedColorClass : RuntimeClass<DefinedColorClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::DefinedColor", "zovra::gfx::Color", enumClass,
                                                publicAccess};
  /* ORDER DefinedColor: the first name of a value is the one shown. */
  static constexpr EnumEntry values[] = {
      {"black", 0x000000},
      {"dimGray", 0x696969},
      {"gray", 0x808080},
      {"darkGray", 0xA9A9A5},
      {"silver", 0xC0C0C0},
      {"lightGray", 0xD3D3D3},
      {"gainsboro", 0xDCDCDC},
      {"whiteSmoke", 0xF5F5F5},
      {"white", 0xFFFFFF},
      {"rosyBrown", 0xBC8F8F},
      {"indianRed", 0xCD5C5C},
      {"brown", 0xA52A2A},
      {"fireBrick", 0xB22222},
      {"lightCoral", 0xF08080},
      {"maroon", 0x800000},
      {"darkRed", 0x8B0000},
      {"red", 0xFF0000},
      {"snow", 0xFFFAFA},
      {"mistyRose", 0xFFE4E1},
      {"salmon", 0xFA8072},
      {"tomato", 0xFF6347},
      {"darkSalmon", 0xE9967A},
      {"coral", 0xFF7F50},
      {"orangeRed", 0xFF4500},
      {"lightSalmon", 0xFFA07A},
      {"sienna", 0xA0522D},
      {"seaShell", 0xFFF5EE},
      {"chocolate", 0xD2691E},
      {"saddleBrown", 0x8B4513},
      {"sandyBrown", 0xF4A460},
      {"peachPuff", 0xFFDAB9},
      {"peru", 0xCD853F},
      {"linen", 0xFAF0E6},
      {"bisque", 0xFFE4C4},
      {"darkOrange", 0xFF8C00},
      {"burlyWood", 0xDEB887},
      {"tan", 0xD2B48C},
      {"antiqueWhite", 0xFAEBD7},
      {"navajoWhite", 0xFFDEAD},
      {"blanchedAlmond", 0xFFEBCD},
      {"papayaWhip", 0xFFEFD5},
      {"mocassin", 0xFFE4B5},
      {"orange", 0xFFA500},
      {"wheat", 0xF5DEB3},
      {"oldLace", 0xFDF5E6},
      {"floralWhite", 0xFFFAF0},
      {"darkGoldenrod", 0xB8860B},
      {"goldenrod", 0xDAA520},
      {"cornsilk", 0xFFF8DC},
      {"gold", 0xFFD700},
      {"khaki", 0xF0E68C},
      {"lemonChiffon", 0xFFFACD},
      {"paleGoldenrod", 0xEEE8AA},
      {"darkKhaki", 0xBDB76B},
      {"beige", 0xF5F5DC},
      {"lightGoldenRodYellow", 0xFAFAD2},
      {"olive", 0x808000},
      {"yellow", 0xFFFF00},
      {"lightYellow", 0xFFFFE0},
      {"ivory", 0xFFFFF0},
      {"oliveDrab", 0x6B8E23},
      {"yellowGreen", 0x9ACD32},
      {"darkOliveGreen", 0x556B2F},
      {"greenYellow", 0xADFF2F},
      {"chartreuse", 0x7FFF00},
      {"lawnGreen", 0x7CFC00},
      {"darkSeaGreen", 0x8FBC8B},
      {"forestGreen", 0x228B22},
      {"limeGreen", 0x32CD32},
      {"lightGreen", 0x90EE90},
      {"paleGreen", 0x98FB98},
      {"darkGreen", 0x006400},
      {"green", 0x008000},
      {"lime", 0x00FF00},
      {"honeyDew", 0xF0FFF0},
      {"seaGreen", 0x2E8B57},
      {"mediumSeaGreen", 0x3CB371},
      {"springGreen", 0x00FF7F},
      {"mintCream", 0xF5FFFA},
      {"mediumSpringGreen", 0x00FA9A},
      {"mediumAquaMarine", 0x66CDAA},
      {"aquamarine", 0x7FFFD4},
      {"turquoise", 0x40E0D0},
      {"lightSeaGreen", 0x20B2AA},
      {"mediumTurquoise", 0x48D1CC},
      {"darkSlateGray", 0x2F4F4F},
      {"paleTurquoise", 0xAFEEEE},
      {"teal", 0x008080},
      {"darkCyan", 0x008B8B},
      {"aqua", 0x00FFFF},
      {"cyan", 0x00FFFF},
      {"lightCyan", 0xE0FFFF},
      {"azure", 0xF0FFFF},
      {"darkTurquoise", 0x00CED1},
      {"cadetBlue", 0x5F9EA0},
      {"powderBlue", 0xB0E0E6},
      {"lightBlue", 0xADD8E6},
      {"deepSkyBlue", 0x00BFFF},
      {"skyBlue", 0x87CEEB},
      {"lightSkyBlue", 0x87CEFA},
      {"steelBlue", 0x4682B4},
      {"aliceBlue", 0xF0F8FF},
      {"dodgerBlue", 0x1E90FF},
      {"slateGray", 0x708090},
      {"lightSlateGray", 0x778899},
      {"lightSteelBlue", 0xB0C4DE},
      {"cornflowerBlue", 0x6495ED},
      {"royalBlue", 0x4169E1},
      {"midnightBlue", 0x191970},
      {"lavender", 0xE6E6FA},
      {"navy", 0x000080},
      {"darkBlue", 0x00008B},
      {"mediumBlue", 0x0000CD},
      {"blue", 0x0000FF},
      {"ghostWhite", 0xF8F8FF},
      {"slateBlue", 0x6A5ACD},
      {"darkSlateBlue", 0x483D8B},
      {"mediumSlateBlue", 0x7B68EE},
      {"mediumPurple", 0x9370DB},
      {"blueViolet", 0x8A2BE2},
      {"indigo", 0x4B0082},
      {"darkOrchid", 0x9932CC},
      {"darkViolet", 0x9400D3},
      {"mediumOrchid", 0xBA55D3},
      {"thistle", 0xD8BFD8},
      {"plum", 0xDDA0DD},
      {"violet", 0xEE82EE},
      {"purple", 0x800080},
      {"darkMagenta", 0x8B008B},
      {"magenta", 0xFF00FF},
      {"fuschia", 0xFF00FF},
      {"orchid", 0xDA70D6},
      {"mediumVioletRed", 0xC71585},
      {"deepPink", 0xFF1493},
      {"hotPink", 0xFF9BB4},
      {"lavenderBlush", 0xFFF0F5},
      {"paleVioletRed", 0xDB7093},
      {"crimson", 0xDC143C},
      {"pink", 0xFFC0CB},
      {"lightPink", 0xFFB6C1},
  };
};

struct SystemColorClass : RuntimeClass<SystemColorClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::SystemColor", "zovra::gfx::Color", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {
      {"formColor", 0xE5EAF5},    {"activeBorder", 0xE5EAF5},   {"control", 0xD4D0C8},
      {"controlLight", 0xD4D0C8}, {"inactiveBorder", 0xD4D0C8}, {"inactiveCaptionText", 0xD4D0C8},
      {"menu", 0xD4D0C8},         {"scrollBar", 0xD4D0C8},
  };
};

/* Color's text form (the OnGetString and OnGetDataFromString of the Color class). */
char * Color_OnGetString(Class * _class, const Color * color, char * tempString, void * fieldData, bool * needClass);
bool Color_OnGetDataFromString(Class * _class, Color * color, const char * string);

/* A colour's swatch in a form: a white frame, the colour with a black outline, its text beside it
   (graphics/colorDisplay.cpp). ColorValue's shows the swatch alone, for the columns of lists. */
enum class Alignment : int32_t;
void Color_OnDisplay(Class * _class, const Color * color, Instance * surface, int x, int y, int width, void * fieldData,
                     Alignment alignment, uint displayFlags);
void ColorValue_OnDisplay(Class * _class, const Color * color, Instance * surface, int x, int y, int width,
                          void * fieldData, Alignment alignment, uint displayFlags);

/* A colour shown as its swatch only. */
struct ColorValueClass : RuntimeClass<ColorValueClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorValue", "zovra::gfx::Color", bitClass, privateAccess};
  static void Describe(ClassBuilder<ColorValueClass> & c) { c.OnDisplay(ColorValue_OnDisplay); }
};

/* Registers the two enumerations and ColorValue. */
bool RegisterColorNames(Module * module);

}  // namespace zovra::gfx
