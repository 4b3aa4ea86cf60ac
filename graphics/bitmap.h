/* Bitmap: the system's image in memory.
 *
 * A Bitmap is a pixel buffer (`picture`, rows from the top down, `stride` pixels apart) in one
 * PixelFormat, with a palette for 8-bit pictures and the driver that allocated the storage (the
 * frame-buffer driver "LFB" for memory bitmaps). Every image file is loaded into one and every
 * page the queue sends is brought to pixelFormat888 through one. The bitmap keeps no lock: one
 * thread uses it at a time.
 *
 * Pictures are bounded: a width or height below 1, or a picture over maxPictureBytes, is refused
 * by Allocate, so a file header naming an absurd size fails cleanly instead of asking for
 * gigabytes. A bitmap's palette is either the shared default palette, or its own
 * (`allocatePalette`): copies and conversions given a palette take a copy of it, so no bitmap
 * ever points at a palette another bitmap will release.
 */
#pragma once

#include "graphics/displayDriver.h"
#include "graphics/pixelFormat.h"
#include "object/form/runtime.h"

namespace zovra::gfx {

/* The largest picture, in bytes, that Allocate accepts: 2^31. */
constexpr uint64 maxPictureBytes = 0x80000000ull;

/* Whether a file of `fileBytes` bytes (0: size unknown) can hold a picture of `pixels` pixels,
   when one byte of its data describes at most `pixelsPerByte` of them: what a loader checks
   before it allocates a picture for a header. Any file may claim up to 2^24 pixels (a page cut
   after its header still loads, filled as the format fills missing data). */
constexpr uint64 freePixels = 1u << 24;
constexpr bool PlausiblePicture(uint64 pixels, uint64 fileBytes, uint64 pixelsPerByte) {
  return fileBytes == 0 || pixels <= freePixels + fileBytes * pixelsPerByte;
}

struct Bitmap : RuntimeClass<Bitmap> {
  static constexpr ClassDeclaration declaration{.name = "zovra::gfx::Bitmap",
                                                .baseName = "",
                                                .type = normalClass,
                                                .declMode = publicAccess,
                                                .flags = ClassFlags::noExpansion};
  /* Pointers are pointer-sized, everything else 32 bits. */
  struct Data {
    int width;                /* in pixels */
    int height;               /* in pixels */
    PixelFormat pixelFormat;  /* layout of each pixel */
    byte * picture;           /* the pixels, row after row from the top; owned, released by the driver */
    uint stride;              /* distance between two rows' starts, in pixels */
    uint size;                /* pixels in the buffer: height x stride */
    uint sizeBytes;           /* bytes in the buffer: size << GetColorDepthShifts(pixelFormat) */
    ColorAlpha * palette;     /* 256 entries for 8-bit pictures: the default palette or the bitmap's own */
    bool32 allocatePalette;   /* the bitmap owns `palette` and releases it with the picture */
    bool32 transparent;       /* drawing skips empty pixels */
    int shadeShift;           /* shift of a pixel value before it indexes paletteShades */
    byte * paletteShades;     /* shading table of 8-bit drawing; not owned */
    bool32 alphaBlend;        /* the alpha channel is blended when drawn */
    Instance * displaySystem; /* the display system of the storage; null for a memory bitmap */
    Class * driver;           /* the driver class that allocated the storage */
    void * driverData;        /* the driver's own data for the bitmap */
    bool32 keepData;          /* Free releases `picture` itself after the driver */
  };

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Bitmap> & c);
};
using BitmapData = Bitmap::Data;

/* Frees the bitmap, then has the driver named `driverName` (the frame-buffer driver for null)
   allocate a zero-filled picture. False, the bitmap freed, for an unknown driver or a failed
   allocation; `displaySystem` stays as it was. */
bool Bitmap_Allocate(Instance * self, const char * driverName, int width, int height, int stride, PixelFormat format,
                     bool allocatePalette);
/* Releases the picture (and an owned palette) through the driver and leaves the width, height,
   stride and sizes 0; the bitmap may be allocated again. */
void Bitmap_Free(Instance * self);
/* This bitmap becomes a copy of `source` with a picture of its own, and a palette of its own when
   the source owns one (the default palette stays shared). False, the bitmap freed, when memory
   cannot be had or `source` is null. */
bool Bitmap_Copy(Instance * self, Instance * source);
/* Converts the picture in place through the bitmap's driver; false without a driver or for a
   pair of formats that has no conversion. */
bool Bitmap_Convert(Instance * self, Instance * displaySystem, PixelFormat format, ColorAlpha * palette);
/* A surface drawing into the bitmap with its origin at (x, y), the size of `clip` (the bitmap's
   without one) and its box clipped to `clip` and to the picture; opaque white on black, text
   transparent. Null when the driver refuses. The caller releases it. */
Instance * Bitmap_GetSurface(Instance * self, int x, int y, const Box * clip);
/* Copies the block of `src` at (x, y), of this bitmap's size, into this bitmap, unblended. */
void Bitmap_Grab(Instance * self, Instance * src, int x, int y);
/* Turns the bitmap into an 8-bit one whose palette has at most end - start + 1 colours at indices
   `start` to `end`, and answers that palette (owned by the bitmap); null when it cannot. */
ColorAlpha * Bitmap_Quantize(Instance * self, uint start, uint end);

/* Device-dependent pictures (graphics/bitmapDevice.cpp). AllocateDD frees the bitmap, then
   allocates in the system's format through its driver (888 through the frame-buffer driver
   without a system), falling back to the frame-buffer driver. MakeDD and MakeMipMaps hand a
   memory picture to the system's driver (false without a system or for a picture another driver
   owns). SmoothEdges averages the seams of a grid of size x size cells. */
bool Bitmap_AllocateDD(Instance * self, Instance * displaySystem, int width, int height);
bool Bitmap_MakeDD(Instance * self, Instance * displaySystem);
bool Bitmap_MakeMipMaps(Instance * self, Instance * displaySystem);
void Bitmap_SmoothEdges(Instance * self, int size);

/* Loading and saving by file type (graphics/bitmapFormat.cpp). */
bool Bitmap_Load(Instance * self, const char * fileName, const char * type, Instance * displaySystem);
bool Bitmap_LoadFromFile(Instance * self, Instance * file, const char * type, Instance * displaySystem);

/* What the last Load or LoadFromFile of this thread found wrong: a file it could not open, one
   no format read as a picture, a picture whose data ends early (a JPEG cut short still loads, its
   missing rows black), one too large for memory. `none` after a whole picture loaded. */
enum class LoadProblem { none, unopened, notAPicture, cutShort, tooLarge };
LoadProblem Bitmap_LastLoadProblem();
/* For the formats: the problem met by the load running on this thread; the first one noted stays. */
void NoteLoadProblem(LoadProblem problem);
bool Bitmap_Save(Instance * self, const char * fileName, const char * type, void * options);

/* The special loaders (graphics/bitmapLoaders.cpp). */
bool Bitmap_LoadT(Instance * self, const char * fileName, const char * type, Instance * displaySystem);
bool Bitmap_LoadGrayed(Instance * self, const char * fileName, const char * type, Instance * displaySystem);
bool Bitmap_LoadMonochrome(Instance * self, const char * fileName, const char * type, Instance * displaySystem);

/* Gives the bitmap `picture` (allocated by the frame-buffer driver) with its layout, after
   releasing what it had; used by the loaders and Quantize. */
void Bitmap_InstallPicture(Instance * self, byte * picture, PixelFormat format, uint stride, uint size, uint sizeBytes);

/* Registers BitmapFormat, LoadPalette, QuantNode and Bitmap into `module`. */
bool RegisterBitmapModule(Module * module);
/* Releases the spare picture the bitmaps keep (graphics/pixelStore.h), when the module goes. */
void UnregisterBitmapModule();

}  // namespace zovra::gfx
