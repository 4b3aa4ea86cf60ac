/* PNG reading and writing over the system's File objects.
 *
 * Reading asks the library for 8-bit RGBA rows whatever the file holds: palettes are expanded
 * (their transparency chunk giving alpha per index), grey becomes RGB (grey below 8 bits is
 * first expanded to 8), 16-bit samples keep their high byte, and pictures without alpha get 255.
 * Those bytes are exactly a ColorRGBA picture row, so the library writes each row straight into
 * the bitmap; an interlaced file's passes then land in the rows that hold the earlier passes and
 * decode as a plain file does. A short read or write raises a library error, which jumps back
 * into Load or Save; they then fail. The library's messages are not printed.
 *
 * The functions that set a jump point hold no C++ objects with destructors: a jump back would
 * skip them.
 */
#include "graphics/pngFormat.h"

#include <png.h>

#include "graphics/lfbDriver.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zovra::gfx {

using zovra::sys::File;

namespace {

void ErrorJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
  Instance * file = static_cast<Instance *>(png_get_io_ptr(png));
  if (length && File::Read(file, data, 1, (uint)length) != (int)length) {
    /* Past the signature the file was a PNG: it ends early. */
    if (File::Tell(file) > 8) NoteLoadProblem(LoadProblem::cutShort);
    png_error(png, "short read");
  }
}

void WriteToFile(png_structp png, png_bytep data, png_size_t length) {
  Instance * file = static_cast<Instance *>(png_get_io_ptr(png));
  if (length && File::Write(file, data, 1, (uint)length) != (int)length) png_error(png, "short write");
}

void NoFlush(png_structp) {}

/* Asks the library for 8-bit RGBA rows of any colour type. */
void RequestRGBA(png_structp png, png_infop info) {
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (hasTransparency) png_set_tRNS_to_alpha(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
    if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

bool PNG_Load(Instance * bitmap, Instance * file) {
  if (!bitmap || !file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorJump, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    Bitmap_Free(bitmap);
    return false;
  }
  png_set_read_fn(png, file, ReadFromFile);
  png_set_sig_bytes(png, 0);
  png_read_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels < 1 || channels > 4) png_error(png, "channels");
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  /* Deflate makes at most 1032 bytes of one, and a row byte holds up to 8 pixels. */
  if (!PlausiblePicture((uint64)width * height, File::GetSize(file), 1032 * 8)) {
    NoteLoadProblem(LoadProblem::cutShort);
    png_error(png, "size");
  }
  const int passes = png_set_interlace_handling(png);
  RequestRGBA(png, info);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (png_size_t)width * 4) png_error(png, "row layout");
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      !Bitmap_Allocate(bitmap, nullptr, (int)width, (int)height, 0, PixelFormat::pixelFormatRGBA, false)) {
    NoteLoadProblem(LoadProblem::tooLarge);
    png_error(png, "allocation");
  }
  BitmapData * b = Bitmap::Of(bitmap);
  for (int pass = 0; pass < passes; pass++)
    for (png_uint_32 y = 0; y < height; y++) png_read_row(png, b->picture + (size_t)y * b->stride * 4, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

/* Writes the RGBA picture to `file`; false on any library error. */
bool Compress(const BitmapData * b, Instance * file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorJump, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, file, WriteToFile, NoFlush);
  png_set_IHDR(png, info, (png_uint_32)b->width, (png_uint_32)b->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < b->height; y++) png_write_row(png, b->picture + (size_t)y * b->stride * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool PNG_Save(Instance * bitmap, const char * fileName, void *) {
  if (!bitmap || !fileName || !Bitmap::Of(bitmap)->picture) return false;
  Instance * rgba = bitmap;
  if (Bitmap::Of(bitmap)->pixelFormat != PixelFormat::pixelFormatRGBA) {
    rgba = Bitmap::New();
    if (!rgba) return false;
    zovra::com::eInstance_IncRef(rgba);
    if (!Bitmap_Copy(rgba, bitmap) || !Bitmap_Convert(rgba, nullptr, PixelFormat::pixelFormatRGBA, nullptr) ||
        Bitmap::Of(rgba)->pixelFormat != PixelFormat::pixelFormatRGBA) {
      zovra::com::eInstance_DecRef(rgba);
      return false;
    }
  }
  bool ok = false;
  if (Instance * file = zovra::sys::FileOpen(fileName, zovra::sys::FileOpenMode::write)) {
    zovra::com::eInstance_IncRef(file);
    ok = Compress(Bitmap::Of(rgba), file);
    zovra::com::eInstance_DecRef(file);
  }
  if (rgba != bitmap) zovra::com::eInstance_DecRef(rgba);
  return ok;
}

ColorAlpha * PNG_LoadPalette(const char *, const char *) { return nullptr; }

const char * const pngExtensions[] = {"png", nullptr};

}  // namespace

void PNGFormat::Describe(ClassBuilder<PNGFormat> & c) {
  c.ClassLevelValue(BitmapFormat::extensions, pngExtensions);
  c.Override(BitmapFormat::Load, PNG_Load);
  c.Override(BitmapFormat::Save, PNG_Save);
  c.Override(BitmapFormat::LoadPalette, PNG_LoadPalette);
}

bool RegisterPNGFormatModule(Module * module) { return zovra::com::RegisterRuntimeClass<PNGFormat>(module) != nullptr; }

}  // namespace zovra::gfx
