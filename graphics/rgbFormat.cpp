/* Reading raw RGB palette files. */
#include "graphics/rgbFormat.h"

#include "object/memory/memory.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zovra::gfx {

namespace {

// The file is exactly 256 entries of three level bytes: 256 x 3 = 768.
constexpr uint rgbFileBytes = 768;

bool RGB_Load(Instance *, Instance *) { return false; }
bool RGB_Save(Instance *, const char *, void *) { return false; }

/* Each level times 4 in its channel; the channels are joined without masking, as the file's
   levels are meant to be below 64. */
ColorAlpha * RGB_LoadPalette(const char * fileName, const char *) {
  Instance * file = fileName ? zovra::sys::FileOpen(fileName, zovra::sys::FileOpenMode::read) : nullptr;
  if (!file) return nullptr;
  zovra::com::eInstance_IncRef(file);
  byte levels[rgbFileBytes];
  // A file shorter than 768 bytes fails here; bytes past the 768th are never read.
  const bool read = zovra::sys::File::Read(file, levels, 1, rgbFileBytes) == (int)rgbFileBytes;
  // The file's reference is held only across the read, so it is released before any palette is
  // built.
  zovra::com::eInstance_DecRef(file);
  if (!read) return nullptr;
  // Not zero-filled: the loop below writes all 256 entries.
  ColorAlpha * palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
  if (!palette) return nullptr;
  // Levels 63, 32 and 0 give 252, 128 and 0 in red, green and blue, so the entry is 0xFFFC8000.
  for (int i = 0; i < paletteEntries; i++)
    palette[i] =
        0xFF000000u | ((uint)levels[3 * i] << 18) | ((uint)levels[3 * i + 1] << 10) | ((uint)levels[3 * i + 2] << 2);
  return palette;
}

const char * const rgbExtensions[] = {"rgb", nullptr};

}  // namespace

void RGBFormat::Describe(ClassBuilder<RGBFormat> & c) {
  c.ClassLevelValue(BitmapFormat::extensions, rgbExtensions);
  c.Override(BitmapFormat::Load, RGB_Load);
  c.Override(BitmapFormat::Save, RGB_Save);
  c.Override(BitmapFormat::LoadPalette, RGB_LoadPalette);
}

bool RegisterRGBFormatModule(Module * module) { return zovra::com::RegisterRuntimeClass<RGBFormat>(module) != nullptr; }

}  // namespace zovra::gfx
