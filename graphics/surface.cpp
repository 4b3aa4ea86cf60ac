/* The surface record's life and registration. */
#include "graphics/surface.h"

#include "graphics/lfbRecords.h"

namespace zovra::gfx {

namespace {
// The registry's names for AlphaWriteMode, with each value taken from the enum itself, so the
// numbers stay equal to the header's (dontWrite 0, write 1, blend 2).
struct AlphaWriteModeClass : RuntimeClass<AlphaWriteModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::AlphaWriteMode", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"dontWrite", (int)AlphaWriteMode::dontWrite},
                                         {"write", (int)AlphaWriteMode::write},
                                         {"blend", (int)AlphaWriteMode::blend}};
};
// The values here are literal numbers that match GradientDirection in the header (vertical 0,
// horizontal 1). A change to that enum must be repeated here.
struct GradientDirectionClass : RuntimeClass<GradientDirectionClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::GradientDirection", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"vertical", 0}, {"horizontal", 1}};
};
// Describes ColorKey as a plain structure of two members. The Data alias lets the builder take
// member pointers into ColorKey itself.
struct ColorKeyClass : RuntimeClass<ColorKeyClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorKey", "", structClass, publicAccess};
  using Data = ColorKey;
  static void Describe(ClassBuilder<ColorKeyClass> & c) {
    c.Member("color", "zovra::gfx::ColorAlpha", &ColorKey::color);
    c.Member("percent", "float", &ColorKey::percent);
  }
};

// Property descriptors, each a name and a registry type name. Surface::Describe binds them to the
// setter and getter functions below. Box and Size use StructPropertyRef, and their accessors pass
// the structure through a pointer (SetClippingProperty, GetSizeProperty).
PropertyRef<ColorAlpha> foreground{"foreground", "zovra::gfx::ColorAlpha"};
PropertyRef<ColorAlpha> background{"background", "zovra::gfx::ColorAlpha"};
PropertyRef<ColorAlpha> blitTint{"blitTint", "zovra::gfx::ColorAlpha"};
PropertyRef<Font> font{"font", "zovra::gfx::drivers::Font"};
PropertyRef<bool> textOpacity{"textOpacity", "bool"};
PropertyRef<AlphaWriteMode> alphaWrite{"alphaWrite", "zovra::gfx::AlphaWriteMode"};
PropertyRef<bool> blend{"blend", "bool"};
PropertyRef<uint> lineStipple{"lineStipple", "uint"};
PropertyRef<byte> drawingChar{"drawingChar", "byte"};
StructPropertyRef<Box> clipping{"clipping", "zovra::sys::Box"};
StructPropertyRef<zovra::sys::Size> size{"size", "zovra::sys::Size"};
PropertyRef<Instance *> display{"display", "zovra::gfx::Display"};
PropertyRef<Instance *> bitmap{"bitmap", "zovra::gfx::Bitmap"};

/* Property setters: the operation, then the watchers. */
void SetForegroundProperty(Instance * self, ColorAlpha value) { Surface_SetForeground(self, value); }
ColorAlpha GetForegroundProperty(Instance * self) { return Surface::Of(self)->foreground; }
void SetBackgroundProperty(Instance * self, ColorAlpha value) { Surface_SetBackground(self, value); }
ColorAlpha GetBackgroundProperty(Instance * self) { return Surface::Of(self)->background; }
void SetBlitTintProperty(Instance * self, ColorAlpha value) { Surface_SetBlitTint(self, value); }
ColorAlpha GetBlitTintProperty(Instance * self) { return Surface::Of(self)->blitTint; }
// Surface_TextFont ignores null and the current font, so setting this property to null leaves the
// font unchanged.
void SetFontProperty(Instance * self, Font value) { Surface_TextFont(self, value); }
Font GetFontProperty(Instance * self) { return Surface::Of(self)->font; }
void SetTextOpacityProperty(Instance * self, bool value) { Surface_TextOpacity(self, value); }
// The textOpacity and blend fields are bool32, and the comparison with zero turns them into bool.
bool GetTextOpacityProperty(Instance * self) { return Surface::Of(self)->textOpacity != 0; }
void SetAlphaWriteProperty(Instance * self, AlphaWriteMode value) { Surface::Of(self)->alphaWrite = value; }
AlphaWriteMode GetAlphaWriteProperty(Instance * self) { return Surface::Of(self)->alphaWrite; }
void SetBlendProperty(Instance * self, bool value) { Surface::Of(self)->blend = value; }
bool GetBlendProperty(Instance * self) { return Surface::Of(self)->blend != 0; }
void SetLineStippleProperty(Instance * self, uint value) { Surface_LineStipple(self, value); }
void SetDrawingCharProperty(Instance * self, byte value) { Surface_DrawingChar(self, value); }
// A null value reaches Surface_Clip as null, which returns clipping to the box the surface was
// made with.
void SetClippingProperty(Instance * self, const Box * value) { Surface_Clip(self, value); }
// Size is read-only and is built from the width and height fields at each read.
void GetSizeProperty(Instance * self, zovra::sys::Size * value) {
  value->w = Surface::Of(self)->width;
  value->h = Surface::Of(self)->height;
}
Instance * GetDisplayProperty(Instance * self) { return Surface::Of(self)->display; }
/* The target: every driver's surface record starts as the frame-buffer driver's. */
Instance * GetBitmapProperty(Instance * self) {
  // The cast relies on the rule in the comment above: the record starts with the frame-buffer
  // layout. A surface with no driver record gives a null bitmap.
  const auto * record = static_cast<const LFBSurface *>(Surface::Of(self)->driverData);
  return record ? record->bitmap : nullptr;
}

/* Entries taking boxes by value, as the registry passes structures to methods. */
void Surface_ClipEntry(Instance * self, Box * box) { Surface_Clip(self, box); }
// These read the stored fields only and do not ask the driver, so they return what the setters
// last stored.
Font Surface_GetFont(Instance * self) { return Surface::Of(self)->font; }
bool Surface_GetTextOpacity(Instance * self) { return Surface::Of(self)->textOpacity != 0; }
Instance * Surface_GetDisplay(Instance * self) { return Surface::Of(self)->display; }

}  // namespace

// Only three fields get non-zero defaults here. The driver stays null until a display or bitmap
// fills it in, and until then every forwarded drawing call does nothing.
bool Surface::Construct(Instance * self) {
  SurfaceData * s = Of(self);
  s->blend = true;
  s->alphaWrite = AlphaWriteMode::blend;
  s->blitTint = 0xFFFFFFFF;
  return true;
}

// Skipped when no driver was attached. On a bitmap's surface the display passed is null.
void Surface::Destruct(Instance * self) {
  SurfaceData * s = Of(self);
  if (s->driver) DisplayDriver::ReleaseSurface(s->driver, s->display, self);
}

// Registers the data members first, then the method signatures mapped to their functions, then the
// properties. A nullptr setter makes a property read-only (size, display, bitmap), and a nullptr
// getter makes it write-only (lineStipple, drawingChar, clipping). The write-only ones match
// fields the surface record does not keep.
void Surface::Describe(ClassBuilder<Surface> & c) {
  c.Member("width", "int", &Data::width);
  c.Member("height", "int", &Data::height);
  c.Member("offset", "zovra::sys::Point", &Data::offset);
  c.Member("box", "zovra::sys::Box", &Data::box);
  c.Member("unclippedBox", "zovra::sys::Box", &Data::unclippedBox);
  c.Member("driverData", "void *", &Data::driverData);
  c.Method("void PutPixel(int x, int y)", Surface_PutPixel);
  c.Method("zovra::gfx::ColorAlpha GetPixel(int x, int y)", Surface_GetPixel);
  c.Method("void DrawLine(int x1, int y1, int x2, int y2)", Surface_DrawLine);
  c.Method("void HLine(int x1, int x2, int y)", Surface_HLine);
  c.Method("void VLine(int y1, int y2, int x)", Surface_VLine);
  c.Method("void Rectangle(int x1, int y1, int x2, int y2)", Surface_Rectangle);
  c.Method("void Area(int x1, int y1, int x2, int y2)", Surface_Area);
  c.Method("void Clear(zovra::gfx::ClearType type)", Surface_Clear);
  c.Method("void Blit(zovra::gfx::Bitmap src, int dx, int dy, int sx, int sy, int w, int h)", Surface_Blit);
  c.Method("void Stretch(zovra::gfx::Bitmap src, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh)",
           Surface_Stretch);
  c.Method("void Filter(zovra::gfx::Bitmap src, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh)",
           Surface_Filter);
  c.Method("void WriteText(int x, int y, char * text, int len)", Surface_WriteText);
  c.Method("void TextExtent(char * text, int len, int * width, int * height)", Surface_TextExtent);
  c.Method("void TextFont(zovra::gfx::drivers::Font value)", Surface_TextFont);
  c.Method("void TextOpacity(bool value)", Surface_TextOpacity);
  c.Method("void DrawingChar(unsigned char value)", Surface_DrawingChar);
  c.Method("void LineStipple(unsigned int value)", Surface_LineStipple);
  c.Method("void SetForeground(zovra::gfx::ColorAlpha value)", Surface_SetForeground);
  c.Method("void SetBackground(zovra::gfx::ColorAlpha value)", Surface_SetBackground);
  // Clip is registered through Surface_ClipEntry, not Surface_Clip, as the comment on the entries
  // explains.
  c.Method("void Clip(zovra::sys::Box box)", Surface_ClipEntry);
  // Declared to return Color, as Surface_GetForeground does, while the foreground property gives
  // the full ColorAlpha.
  c.Method("zovra::gfx::Color GetForeground(void)", Surface_GetForeground);
  c.Method("zovra::gfx::Color GetBackground(void)", Surface_GetBackground);
  c.Method("zovra::gfx::drivers::Font GetFont(void)", Surface_GetFont);
  c.Method("bool GetTextOpacity(void)", Surface_GetTextOpacity);
  c.Method("zovra::gfx::Display GetDisplay(void)", Surface_GetDisplay);
  c.Method("void GetSize(int * w, int * h)", Surface_GetSize);
  c.Method("void GetBox(zovra::sys::Box value)", Surface_GetBox);
  c.Method("void WriteTextf(int x, int y, char * format, ...)", Surface_WriteTextf);
  c.Method("void CenterTextf(int x, int y, char * format, ...)", Surface_CenterTextf);
  c.Method("void WriteTextDots(zovra::gfx::Alignment alignment, int x, int y, int width, char * text, int len)",
           Surface_WriteTextDots);
  c.Method("void WriteTextDotsf(zovra::gfx::Alignment alignment, int x, int y, int width, char * format, ...)",
           Surface_WriteTextDotsf);
  c.Method(
      "void Gradient(zovra::gfx::ColorKey * keys, int numKeys, float smoothness, "
      "zovra::gfx::GradientDirection direction, int x1, int y1, int x2, int y2)",
      Surface_Gradient);
  c.Method("void ThinBevel(bool inner, int x, int y, int w, int h)", Surface_ThinBevel);
  c.Method("void Bevel(bool inner, int x, int y, int w, int h)", Surface_Bevel);
  c.Method("void Tile(zovra::gfx::Bitmap src, int dx, int dy, int w, int h)", Surface_Tile);
  c.Method("void HTile(zovra::gfx::Bitmap src, int dx, int dy, int w, int h)", Surface_HTile);
  c.Method("void VTile(zovra::gfx::Bitmap src, int dx, int dy, int w, int h)", Surface_VTile);
  c.Method("void FilterHTile(zovra::gfx::Bitmap src, int dx, int dy, int w, int h)", Surface_FilterHTile);
  c.Method("void FilterVTile(zovra::gfx::Bitmap src, int dx, int dy, int w, int h)", Surface_FilterVTile);
  c.Property<SetForegroundProperty, GetForegroundProperty>(foreground);
  c.Property<SetBackgroundProperty, GetBackgroundProperty>(background);
  c.Property<SetBlitTintProperty, GetBlitTintProperty>(blitTint);
  c.Property<SetFontProperty, GetFontProperty>(font);
  c.Property<SetTextOpacityProperty, GetTextOpacityProperty>(textOpacity);
  c.Property<SetAlphaWriteProperty, GetAlphaWriteProperty>(alphaWrite);
  c.Property<SetBlendProperty, GetBlendProperty>(blend);
  c.Property<SetLineStippleProperty, nullptr>(lineStipple);
  c.Property<SetDrawingCharProperty, nullptr>(drawingChar);
  c.Property<SetClippingProperty, nullptr>(clipping);
  c.Property<nullptr, GetSizeProperty>(size);
  c.Property<nullptr, GetDisplayProperty>(display);
  c.Property<nullptr, GetBitmapProperty>(bitmap);
}

// Every registration is attempted even after a failure, because each call sits before `&& ok` and
// short-circuiting never skips it. The result is true only when all six succeed. The two enums and
// ColorKey are registered before Surface and the functions whose signatures name them.
bool RegisterSurfaceModule(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<AlphaWriteModeClass>(module) != nullptr;
  ok = RegisterRuntimeClass<GradientDirectionClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ColorKeyClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<Surface>(module) != nullptr && ok;
  // The free functions are published by name with their signatures, at public access, so callers
  // reach them without a Surface instance.
  ok = zovra::com::PublishFunction("zovra::gfx::PaletteGradient",
                                   "void zovra::gfx::PaletteGradient(zovra::gfx::ColorAlpha * palette, int numColors, "
                                   "zovra::gfx::ColorKey * keys, int numKeys, float smoothness)",
                                   zovra::com::AsEntry(PaletteGradient), module, publicAccess) &&
       ok;
  ok = zovra::com::PublishFunction("zovra::gfx::ease", "float zovra::gfx::ease(float t, float a, float b)",
                                   zovra::com::AsEntry(ease), module, publicAccess) &&
       ok;
  return ok;
}

}  // namespace zovra::gfx
