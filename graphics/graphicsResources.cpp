/* Bitmap and font resources: their properties, the loading of a display system's copy, and the
 * borrowing of that copy by equal resources.
 */
#include "graphics/graphicsResources.h"

#include <cctype>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/displaySystem.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"

namespace zovra::gfx {

// True when the name holds ".png", in any case, followed by a byte that is neither a letter, a
// digit nor an underscore, the terminating NUL included. "a.PNG" and "a.png.bak" match; "a.pngx"
// and "a.png_1" do not. A NUL fails the comparisons before any read past it.
bool NamesPng(const char * fileName) {
  if (!fileName) return false;
  for (const char * p = fileName; *p; p++) {
    if (p[0] != '.' || tolower((byte)p[1]) != 'p' || tolower((byte)p[2]) != 'n' || tolower((byte)p[3]) != 'g') continue;
    const byte next = (byte)p[4];
    if (!isalnum(next) && next != '_') return true;
  }
  return false;
}

static int CompareTexts(const char * a, const char * b) {
  // Null sorts before any text and equals null; for example (null, "a") gives 0 - 1 = -1.
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  return strcmp(a, b);
}

/* ---- BitmapResource ---- */

using BR = BitmapResource;

bool BitmapResource::Construct(Instance * self) {
  // A new resource is transparent, which TransparentIsSet treats as the unset default.
  Of(self)->transparent = true;
  return true;
}

void BitmapResource::Destruct(Instance * self) {
  BR::Data * r = Of(self);
  /* A borrowed bitmap stays with the system's copy. */
  if (r->bitmap && r->references == 0) zovra::com::eInstance_DecRef(r->bitmap);
  r->bitmap = nullptr;
  // The name is this resource's own copy, made by SetFileName or Load.
  eSystem_Delete(r->fileName);
  r->fileName = nullptr;
}

// The first borrow releases the resource's own bitmap; later borrows only replace the pointer.
// Each call raises references, and Dereference lowers it. For example: it owns A with references
// 0; Reference(R) releases A, takes R's bitmap and sets references to 1; Dereference then returns
// references to 0 and clears the pointer without releasing it.
static void BR_Reference(Instance * self, Instance * resource) {
  BR::Data * r = BR::Of(self);
  if (r->references == 0 && r->bitmap) zovra::com::eInstance_DecRef(r->bitmap); /* its own */
  r->bitmap = resource ? BR::Of(resource)->bitmap : nullptr;
  r->references++;
}

static void BR_Dereference(Instance * self) {
  BR::Data * r = BR::Of(self);
  if (r->references <= 0) return;
  if (--r->references == 0) r->bitmap = nullptr;
}

// Copies the description's file name and flags, then loads a new bitmap for the system. The
// resource keeps one reference to it; on a failed load that bitmap is released and r->bitmap keeps
// its previous value.
static void BR_Load(Instance * self, Instance * description, Instance * displaySystem) {
  BR::Data * r = BR::Of(self);
  const BR::Data * from = BR::Of(description);
  eSystem_Delete(r->fileName);
  r->fileName = zovra::sys::CopyString(from->fileName);
  r->grayed = from->grayed;
  r->monochrome = from->monochrome;
  r->transparent = from->transparent;
  r->alphaBlend = from->alphaBlend;
  r->keepData = from->keepData;
  if (!r->fileName) return;
  Instance * bitmap = Bitmap::New();
  if (!bitmap) return;
  zovra::com::eInstance_IncRef(bitmap);
  // An 8-bit system never blends: alphaBlend is dropped for its copy.
  const bool eightBit = displaySystem && DisplaySystem::Of(displaySystem)->pixelFormat == PixelFormat::pixelFormat8;
  const bool blend = r->alphaBlend && !eightBit;
  Bitmap::Of(bitmap)->alphaBlend = blend;
  Bitmap::Of(bitmap)->keepData = r->keepData;
  /* A picture to be blended is loaded without the system: through a format without alpha (a
     16-bit screen's) it would lose its transparency. It is converted to 888 instead. */
  Instance * loadSystem = blend ? nullptr : displaySystem;
  bool loaded;
  // Monochrome takes precedence over grayed, and grayed over transparent; otherwise the plain load
  // is used.
  if (r->monochrome)
    loaded = Bitmap_LoadMonochrome(bitmap, r->fileName, nullptr, loadSystem);
  else if (r->grayed)
    loaded = Bitmap_LoadGrayed(bitmap, r->fileName, nullptr, loadSystem);
  else if (r->transparent)
    loaded = Bitmap_LoadT(bitmap, r->fileName, nullptr, loadSystem);
  else
    loaded = Bitmap_Load(bitmap, r->fileName, nullptr, loadSystem);
  if (!loaded) {
    zovra::com::eInstance_DecRef(bitmap);
    return;
  }
  if (blend) {
    Bitmap_Convert(bitmap, nullptr, PixelFormat::pixelFormat888, nullptr);
    // The picture was loaded without the system, so the system is attached once the picture is
    // 888.
    Bitmap::Of(bitmap)->displaySystem = displaySystem;
  }
  r->bitmap = bitmap;
}

// Compares by file name, then by grayed, monochrome, transparent and alphaBlend, with false before
// true. keepData is not compared, so resources differing only in it count as equal.
static int BR_OnCompare(Class *, Instance * a, Instance * b) {
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  const BR::Data *x = BR::Of(a), *y = BR::Of(b);
  if (int c = CompareTexts(x->fileName, y->fileName)) return c;
  if (x->grayed != y->grayed) return x->grayed ? 1 : -1;
  if (x->monochrome != y->monochrome) return x->monochrome ? 1 : -1;
  if (x->transparent != y->transparent) return x->transparent ? 1 : -1;
  if (x->alphaBlend != y->alphaBlend) return x->alphaBlend ? 1 : -1;
  return 0;
}

static const char * BR_GetFileName(Instance * self) { return BR::Of(self)->fileName; }
static void BR_SetFileName(Instance * self, const char * name) {
  BR::Data * r = BR::Of(self);
  eSystem_Delete(r->fileName);
  r->fileName = zovra::sys::CopyString(name);
  // A PNG name switches alphaBlend on; any other name leaves alphaBlend unchanged.
  if (NamesPng(name)) r->alphaBlend = true;
}

static Instance * BR_GetBitmap(Instance * self) { return BR::Of(self)->bitmap; }
static void BR_SetBitmap(Instance * self, Instance * bitmap) {
  BR::Data * r = BR::Of(self);
  // The new bitmap is referenced before the old one is released, so setting the same bitmap again
  // never drops its count to zero along the way. A borrowed old bitmap is not released.
  zovra::com::eInstance_IncRef(bitmap);
  if (r->bitmap && r->references == 0) zovra::com::eInstance_DecRef(r->bitmap); /* the one it replaces */
  r->bitmap = bitmap;
  r->references = 0; /* it owns this one */
}

/* For a form's description: the default values count as unset. */
static bool BR_TransparentIsSet(Instance * self) { return !BR::Of(self)->transparent; }
static bool BR_AlphaBlendIsSet(Instance * self) {
  // For a PNG name alphaBlend is implied by SetFileName, so it counts as set only for other names.
  return BR::Of(self)->alphaBlend && !NamesPng(BR::Of(self)->fileName);
}

void BitmapResource::Describe(ClassBuilder<BitmapResource> & c) {
  c.Member("fileName", "char *", &Data::fileName, privateAccess);
  c.Member("bitmap", "zovra::gfx::Bitmap", &Data::bitmap, privateAccess);
  c.Member("grayed", "bool", &Data::grayed, privateAccess);
  c.Member("monochrome", "bool", &Data::monochrome, privateAccess);
  c.Member("transparent", "bool", &Data::transparent, privateAccess);
  c.Member("alphaBlend", "bool", &Data::alphaBlend, privateAccess);
  c.Member("references", "int", &Data::references, privateAccess);
  c.Member("keepData", "bool", &Data::keepData, privateAccess);
  c.OnCompare(BR_OnCompare);
  c.OnDisplay(BitmapResource_OnDisplay);
  c.Override(Resource::Reference, BR_Reference);
  c.Override(Resource::Load, BR_Load);
  c.Override(Resource::Dereference, BR_Dereference);
  c.Property<BR_SetFileName, BR_GetFileName>(fileName);
  c.Property<&Data::grayed>(grayed);
  c.Property<&Data::monochrome>(monochrome);
  c.Property<&Data::transparent>(transparent).IsSet(BR_TransparentIsSet);
  c.Property<&Data::alphaBlend>(alphaBlend).IsSet(BR_AlphaBlendIsSet);
  c.Property<&Data::keepData>(keepData);
  c.Property<BR_SetBitmap, BR_GetBitmap>(bitmap);
}

/* ---- FontResource ---- */

using FR = FontResource;

void FontResource::Destruct(Instance * self) {
  FR::Data * r = Of(self);
  // Only a resource that recorded a system, which Load does, unloads its font, and it unloads
  // through that system.
  if (r->font && r->displaySystem) DisplaySystem_UnloadFont(r->displaySystem, r->font);
  r->font = nullptr;
  eSystem_Delete(r->faceName);
  r->faceName = nullptr;
}

static void FR_Reference(Instance * self, Instance * resource) {
  // Copies the lender's font handle without keeping any count; Dereference clears it.
  FR::Of(self)->font = resource ? FR::Of(resource)->font : nullptr;
}
static void FR_Dereference(Instance * self) { FR::Of(self)->font = nullptr; }

static void FR_Load(Instance * self, Instance * description, Instance * displaySystem) {
  FR::Data * r = FR::Of(self);
  const FR::Data * from = FR::Of(description);
  eSystem_Delete(r->faceName);
  r->faceName = zovra::sys::CopyString(from->faceName);
  r->size = from->size;
  r->flags = from->flags;
  // The system is recorded even without a face name; in that case no font is loaded and font keeps
  // its value.
  r->displaySystem = displaySystem;
  if (r->faceName) r->font = DisplaySystem_LoadFont(displaySystem, r->faceName, r->size, r->flags);
}

static int FR_OnCompare(Class *, Instance * a, Instance * b) {
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  const FR::Data *x = FR::Of(a), *y = FR::Of(b);
  if (int c = CompareTexts(x->faceName, y->faceName)) return c;
  // Compares by face name, then by size, then by the numeric value of the flags.
  if (x->size != y->size) return x->size < y->size ? -1 : 1;
  if (x->flags != y->flags) return x->flags < y->flags ? -1 : 1;
  return 0;
}

static const char * FR_GetFaceName(Instance * self) { return FR::Of(self)->faceName; }
static void FR_SetFaceName(Instance * self, const char * name) {
  eSystem_Delete(FR::Of(self)->faceName);
  FR::Of(self)->faceName = zovra::sys::CopyString(name);
}
static float FR_GetSize(Instance * self) { return FR::Of(self)->size; }
static void FR_SetSize(Instance * self, float size) { FR::Of(self)->size = size; }
static Font FR_GetFont(Instance * self) { return FR::Of(self)->font; }

// Each property sets or clears one FontFlags bit: 1, 2 and 4 are the bits the GDI driver reads as
// fontBold, fontItalic and fontUnderline. For example, setting italic on flags 5 gives 7.
template <uint Bit>
struct StyleProperty {
  static bool Get(Instance * self) { return (FR::Of(self)->flags & Bit) != 0; }
  static void Set(Instance * self, bool value) {
    FR::Of(self)->flags = value ? FR::Of(self)->flags | Bit : FR::Of(self)->flags & ~Bit;
  }
};

void FontResource::Describe(ClassBuilder<FontResource> & c) {
  c.Member("faceName", "char *", &Data::faceName, privateAccess);
  c.Member("font", "void *", &Data::font, privateAccess);
  c.Member("size", "float", &Data::size, privateAccess);
  c.Member("flags", "zovra::gfx::FontFlags", &Data::flags, privateAccess);
  c.Member("displaySystem", "zovra::gfx::DisplaySystem", &Data::displaySystem, privateAccess);
  c.OnCompare(FR_OnCompare);
  c.Override(Resource::Reference, FR_Reference);
  c.Override(Resource::Load, FR_Load);
  c.Override(Resource::Dereference, FR_Dereference);
  c.Property<FR_SetFaceName, FR_GetFaceName>(faceName);
  c.Property<FR_SetSize, FR_GetSize>(size);
  c.Property<StyleProperty<1>::Set, StyleProperty<1>::Get>(bold);
  c.Property<StyleProperty<2>::Set, StyleProperty<2>::Get>(italic);
  c.Property<StyleProperty<4>::Set, StyleProperty<4>::Get>(underline);
  // The font is read-only: it is filled by Load or Reference.
  c.Property<nullptr, FR_GetFont>(font);
}

bool RegisterBitmapResourceModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<BitmapResource>(module) != nullptr;
}
bool RegisterFontResourceModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<FontResource>(module) != nullptr;
}

}  // namespace zovra::gfx
