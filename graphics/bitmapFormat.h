/* BitmapFormat: the image file formats and the dispatcher that picks one by type.
 *
 * Each format is a class derived from zovra::gfx::BitmapFormat whose class property `extensions`
 * lists the lower-case types it serves ("bmp"; "jpg", "jpeg"; ...), ended by a null entry. Its
 * class-level operations Load, Save and LoadPalette move an image between a File and a Bitmap.
 * Bitmap::Load and friends (graphics/bitmap.h) find the format by the type, normally the file
 * name's extension; a type that no format lists makes a load try a fixed fallback list of types.
 * Every format class must fill all three slots: an empty slot would answer true.
 */
#pragma once

#include "graphics/bitmap.h"
#include "object/form/runtime.h"

namespace zovra::gfx {

struct BitmapFormat : RuntimeClass<BitmapFormat> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::BitmapFormat", "", normalClass, publicAccess};
  struct Data {};
  struct ClassData {
    const char * const * extensions; /* the types served, null-ended; constant, never released */
  };
  static inline ClassPropertyRef<const char * const *> extensions{"extensions", "char **"};

  /* ORDER BitmapFormat slots */
  static inline ClassVirtual<bool(Instance *, Instance *)> Load{
      "bool ::Load(zovra::gfx::Bitmap bitmap, zovra::sys::File f)"};
  static inline ClassVirtual<bool(Instance *, const char *, void *)> Save{
      "bool ::Save(zovra::gfx::Bitmap bitmap, char * fileName, void * options)"};
  static inline ClassVirtual<ColorAlpha *(const char *, const char *)> LoadPalette{
      "zovra::gfx::ColorAlpha * ::LoadPalette(char * fileName, char * type)"};

  static void Describe(ClassBuilder<BitmapFormat> & c);
};

/* The format class listing `type` (exact, case-sensitive), or null; null for a null type. */
Class * FindBitmapFormat(const char * type);

/* The device step of a successful load (graphics/bitmapDevice.cpp): with a display system the
   bitmap is made device-dependent for it (MakeDD); when that fails it is freed and the load
   fails. */
bool BindToDisplaySystem(Instance * bitmap, Instance * displaySystem);

/* A new 256-entry palette (the caller's) from an image file: the format's own palette reader,
   or the image quantised to 256 colours; null when every try fails. */
ColorAlpha * LoadPalette(const char * fileName, const char * type);

/* BitmapFormat and the global LoadPalette: part of the Bitmap module's registration. */
bool RegisterBitmapFormatClass(Module * module);
/* The private octree node of Quantize (graphics/quantize.cpp). */
bool RegisterQuantNodeClass(Module * module);

}  // namespace zovra::gfx
