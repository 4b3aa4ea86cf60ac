/* Bitmap and font resources: descriptions of a picture file or a font face that a display
 * system loads once and shares among equal descriptions (DisplaySystem_LoadResource).
 *
 * The display system's copy owns what it loaded (a reference on its bitmap, its font); the
 * resources that borrow it through Reference never release it. Equal descriptions compare equal
 * with OnCompare: the same file name and loading flags, or the same face, size and style.
 */
#pragma once

#include "graphics/displayDriver.h"
#include "graphics/resource.h"
#include "graphics/surface.h"

namespace zovra::gfx {

struct BitmapResource : RuntimeClass<BitmapResource> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::BitmapResource", "zovra::gfx::Resource", normalClass,
                                                publicAccess};
  struct Data {
    char * fileName;   /* owned copy */
    Instance * bitmap; /* owned (a reference) by the system's copy, borrowed by the others */
    bool32 grayed, monochrome, transparent, alphaBlend;
    int references;  /* Reference calls not yet undone */
    bool32 keepData; /* passed to the loaded bitmap */
  };
  static inline PropertyRef<const char *> fileName{"fileName", "char *"};
  static inline PropertyRef<bool> grayed{"grayed", "bool"};
  static inline PropertyRef<bool> monochrome{"monochrome", "bool"};
  static inline PropertyRef<bool> transparent{"transparent", "bool"};
  static inline PropertyRef<bool> alphaBlend{"alphaBlend", "bool"};
  static inline PropertyRef<bool> keepData{"keepData", "bool"};
  static inline PropertyRef<Instance *> bitmap{"bitmap", "zovra::gfx::Bitmap"};
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<BitmapResource> & c);
};

struct FontResource : RuntimeClass<FontResource> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::FontResource", "zovra::gfx::Resource", normalClass,
                                                publicAccess};
  struct Data {
    char * faceName;          /* owned copy; a comma-separated list of faces is tried in order */
    Font font;                /* loaded by the system's copy */
    float size;               /* points */
    FontFlags flags;          /* bold bit 0, italic 1, underline 2 */
    Instance * displaySystem; /* the system the font was loaded into */
  };
  static inline PropertyRef<const char *> faceName{"faceName", "char *"};
  static inline PropertyRef<float> size{"size", "float"};
  static inline PropertyRef<bool> bold{"bold", "bool"};
  static inline PropertyRef<bool> italic{"italic", "bool"};
  static inline PropertyRef<bool> underline{"underline", "bool"};
  static inline PropertyRef<Font> font{"font", "zovra::gfx::drivers::Font"};
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FontResource> & c);
};

/* Whether `fileName` names a PNG file: ".png" in any case, not followed by a letter, digit or
   underscore. */
bool NamesPng(const char * fileName);

/* Its file name ("(none)" without one) and a thumbnail of the loaded bitmap (graphics/resourceDisplay.cpp). */
void BitmapResource_OnDisplay(Class * _class, Instance * resource, Instance * surface, int x, int y, int width,
                              void * fieldData, Alignment alignment, uint displayFlags);

bool RegisterBitmapResourceModule(Module * module);
bool RegisterFontResourceModule(Module * module);

}  // namespace zovra::gfx
