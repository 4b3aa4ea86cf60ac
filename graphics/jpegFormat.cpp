/* JPEG reading and writing over the system's File objects.
 *
 * The library reads through a source manager and writes through a destination manager of ours,
 * both with 4096-byte buffers from the library's pools. Every library error, reading or writing,
 * jumps back into Load or Save, which then fail (a full disk makes Save answer false instead of
 * ending the process); the library's messages are not printed. A file that ends early is given an
 * end-of-image marker, so the rows decoded so far remain; the load notes it cut short only when the
 * picture lacked data after that end (a warning of missing data, a component whose scan never
 * came, or coefficients of a progressive picture never completed): a file without its end marker
 * alone, as scanners and cameras write them, loads whole. Completeness is judged before the
 * decompression is finished, as finishing frees the library's record of it. Grey and colour pictures decode
 * straight into the bitmap's rows in its own layout; CMYK and YCCK pictures are brought to RGB row by row: four samples
 * are never read as three. A file of more than maxJPEGScans scans is refused as it reads them.
 *
 * The functions that set a jump point hold no C++ objects with destructors: a jump back would
 * skip them.
 */
#include "graphics/jpegFormat.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "graphics/jpegFreedFill.h"
#include "graphics/lfbDriver.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zovra::gfx {

using zovra::sys::File;

namespace {

constexpr size_t bufferSize = 4096;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  bool endSupplied; /* the file ended and the source gave an end-of-image marker in its place */
  bool dataMissing; /* after that, the library warned of data it needed and did not have */
};

void JumpBack(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1); }
void Silent(j_common_ptr) {}

/* Warnings are not printed; one that comes after the supplied end means the data stopped short. */
void NoteWarning(j_common_ptr cinfo, int level) {
  ErrorManager * errors = reinterpret_cast<ErrorManager *>(cinfo->err);
  if (level < 0 && errors->endSupplied && errors->pub.msg_code != JWRN_JPEG_EOF) errors->dataMissing = true;
}

void SetUpErrors(ErrorManager * errors) {
  jpeg_std_error(&errors->pub);
  errors->pub.error_exit = JumpBack;
  errors->pub.output_message = Silent;
  errors->pub.emit_message = NoteWarning;
  errors->endSupplied = false;
  errors->dataMissing = false;
}

/* The components the file's scans have named so far. The library calls the monitor as it absorbs
   a file of several scans (and once per row call), with the current scan's components at hand;
   a file past maxJPEGScans is refused there, before the library walks the blocks of that scan. */
struct ScanRecord {
  jpeg_progress_mgr pub;
  unsigned components; /* bit c: component c had a scan */
};

void NoteScan(j_common_ptr common) {
  j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
  ScanRecord * record = reinterpret_cast<ScanRecord *>(cinfo->progress);
  if (cinfo->input_scan_number > maxJPEGScans) ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, cinfo->input_scan_number);
  for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; i++)
    if (cinfo->cur_comp_info[i]) record->components |= 1u << (cinfo->cur_comp_info[i]->component_index & 31);
}

void WatchScans(j_decompress_ptr cinfo, ScanRecord * record) {
  memset(record, 0, sizeof *record);
  record->pub.progress_monitor = NoteScan;
  cinfo->progress = &record->pub;
}

/* Whether every component had a scan and, in a progressive picture, every coefficient reached its
   full precision. Read before jpeg_finish_decompress, which frees the progression table. */
bool DataComplete(j_decompress_ptr cinfo, const ScanRecord * record) {
  for (int c = 0; c < cinfo->num_components; c++)
    if (!(record->components & (1u << c))) return false;
  if (!cinfo->progressive_mode || !cinfo->coef_bits) return true;
  for (int c = 0; c < cinfo->num_components; c++)
    for (int k = 0; k < DCTSIZE2; k++)
      if (cinfo->coef_bits[c][k] != 0) return false;
  return true;
}

/* ---- Source manager ---- */

struct SourceManager {
  jpeg_source_mgr pub;
  Instance * file;
  JOCTET * buffer;
  boolean startOfFile;
};

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<SourceManager *>(cinfo->src)->startOfFile = TRUE; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  SourceManager * src = reinterpret_cast<SourceManager *>(cinfo->src);
  int got = File::Read(src->file, src->buffer, 1, (uint)bufferSize);
  if (got <= 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    reinterpret_cast<ErrorManager *>(cinfo->err)->endSupplied = true;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = (size_t)got;
  src->startOfFile = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  SourceManager * src = reinterpret_cast<SourceManager *>(cinfo->src);
  if (count <= 0) return;
  while ((size_t)count > src->pub.bytes_in_buffer) {
    count -= (long)src->pub.bytes_in_buffer;
    FillInputBuffer(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= (size_t)count;
}

void TermSource(j_decompress_ptr) {}

void UseFileSource(j_decompress_ptr cinfo, Instance * file) {
  SourceManager * src = static_cast<SourceManager *>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
  src->buffer = static_cast<JOCTET *>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, bufferSize));
  src->file = file;
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}

/* ---- Destination manager ---- */

struct DestinationManager {
  jpeg_destination_mgr pub;
  Instance * file;
  JOCTET * buffer;
};

void InitDestination(j_compress_ptr cinfo) {
  DestinationManager * dest = reinterpret_cast<DestinationManager *>(cinfo->dest);
  dest->buffer =
      static_cast<JOCTET *>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, bufferSize));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = bufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  DestinationManager * dest = reinterpret_cast<DestinationManager *>(cinfo->dest);
  if (File::Write(dest->file, dest->buffer, 1, (uint)bufferSize) != (int)bufferSize) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = bufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  DestinationManager * dest = reinterpret_cast<DestinationManager *>(cinfo->dest);
  const size_t held = bufferSize - dest->pub.free_in_buffer;
  if (held > 0 && File::Write(dest->file, dest->buffer, 1, (uint)held) != (int)held) ERREXIT(cinfo, JERR_FILE_WRITE);
}

void UseFileDestination(j_compress_ptr cinfo, Instance * file) {
  DestinationManager * dest = static_cast<DestinationManager *>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(DestinationManager)));
  dest->file = file;
  dest->pub.init_destination = InitDestination;
  dest->pub.empty_output_buffer = EmptyOutputBuffer;
  dest->pub.term_destination = TermDestination;
  cinfo->dest = &dest->pub;
}

/* ---- Rows ---- */

/* Grey and colour pictures decode straight into the bitmap's rows: the library's BGRA output is
   the 888 layout in memory (blue, green, red, then alpha 0xFF), so the library's own colour
   conversion, SIMD code for colour, writes the pixels and no row passes through a buffer. */
void DecodeIntoRows(j_decompress_ptr cinfo, BitmapData * b) {
  if ((int)cinfo->output_width > b->width || (int)cinfo->output_height > b->height) ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
  constexpr JDIMENSION rowsAtOnce = 16;
  JSAMPROW rows[rowsAtOnce];
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION y = cinfo->output_scanline;
    const JDIMENSION left = cinfo->output_height - y;
    const JDIMENSION count = left < rowsAtOnce ? left : rowsAtOnce;
    for (JDIMENSION i = 0; i < count; i++)
      rows[i] = reinterpret_cast<JSAMPROW>(reinterpret_cast<uint *>(b->picture) + (size_t)(y + i) * b->stride);
    if (jpeg_read_scanlines(cinfo, rows, count) == 0) break;
  }
}

/* One decoded CMYK row into 888 pixels (YCCK comes out of the library as CMYK); files with an
   Adobe marker store the samples inverted, as their writers do. */
void ConvertCMYKRow(const JSAMPLE * in, uint * out, int width, bool invertedCMYK) {
  for (int x = 0; x < width; x++) {
    uint c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
    if (!invertedCMYK) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[x] = 0xFF000000u + (((c * k + 127) / 255) << 16) + (((m * k + 127) / 255) << 8) + (y * k + 127) / 255;
  }
}

void DecodeCMYKRows(j_decompress_ptr cinfo, BitmapData * b) {
  JSAMPARRAY row =
      (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, cinfo->output_width * 4, 1);
  const int width = (int)cinfo->output_width < b->width ? (int)cinfo->output_width : b->width;
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION y = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, row, 1) != 1) break;
    if ((int)y < b->height)
      ConvertCMYKRow(row[0], reinterpret_cast<uint *>(b->picture) + (size_t)y * b->stride, width,
                     cinfo->saw_Adobe_marker);
  }
}

bool JPG_Load(Instance * bitmap, Instance * file) {
  if (!bitmap || !file) return false;
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  ScanRecord scans;
  cinfo.err = &errors.pub;
  SetUpErrors(&errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    Bitmap_Free(bitmap);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  FillFreedBlocks(reinterpret_cast<j_common_ptr>(&cinfo));
  UseFileSource(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  WatchScans(&cinfo, &scans);
  NoteScan(reinterpret_cast<j_common_ptr>(&cinfo)); /* the first scan, which the header read ended at */
  /* Four components are never read as three: CMYK and YCCK come out as CMYK. A picture the
     library would give neither as grey nor as RGB (two components, say) is refused. */
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
    cinfo.out_color_space = JCS_CMYK;
  else if (cinfo.out_color_space == JCS_GRAYSCALE || cinfo.out_color_space == JCS_RGB)
    cinfo.out_color_space = JCS_EXT_BGRA;
  else
    ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
  /* A header's size is believed only as far as the file could hold such a picture: progressive
     runs of empty blocks pack many pixels in a byte, but not a page in a few hundred bytes. */
  if (!PlausiblePicture((uint64)cinfo.image_width * cinfo.image_height, File::GetSize(file), 65536)) {
    NoteLoadProblem(LoadProblem::cutShort);
    jpeg_destroy_decompress(&cinfo);
    Bitmap_Free(bitmap);
    return false;
  }
  /* Decoding writes every pixel of the picture, so it is not zero-filled first; what a decode
     that stops early leaves unwritten is cleared below. */
  if (!LFB_AllocateBitmapToOverwrite(bitmap, (int)cinfo.image_width, (int)cinfo.image_height,
                                     PixelFormat::pixelFormat888)) {
    NoteLoadProblem(LoadProblem::tooLarge);
    jpeg_destroy_decompress(&cinfo);
    Bitmap_Free(bitmap);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  BitmapData * b = Bitmap::Of(bitmap);
  if ((int)cinfo.output_width != b->width || (int)cinfo.output_height > b->height) memset(b->picture, 0, b->sizeBytes);
  if (cinfo.out_color_space == JCS_EXT_BGRA)
    DecodeIntoRows(&cinfo, b);
  else
    DecodeCMYKRows(&cinfo, b);
  const size_t rowsWritten = cinfo.output_scanline < (JDIMENSION)b->height ? cinfo.output_scanline : (size_t)b->height;
  if (rowsWritten < (size_t)b->height)
    memset(b->picture + rowsWritten * b->stride * sizeof(uint), 0,
           ((size_t)b->height - rowsWritten) * b->stride * sizeof(uint));
  const bool complete = DataComplete(&cinfo, &scans);
  jpeg_finish_decompress(&cinfo);
  if (rowsWritten < (size_t)b->height || errors.dataMissing || (errors.endSupplied && !complete))
    NoteLoadProblem(LoadProblem::cutShort);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

/* Compresses the 888 picture into `file`; false on any library error (a failed write too). */
bool Compress(const BitmapData * b, Instance * file) {
  jpeg_compress_struct cinfo;
  ErrorManager errors;
  cinfo.err = &errors.pub;
  SetUpErrors(&errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  UseFileDestination(&cinfo, file);
  cinfo.image_width = (JDIMENSION)b->width;
  cinfo.image_height = (JDIMENSION)b->height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPARRAY row =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, (JDIMENSION)b->width * 3, 1);
  for (int y = 0; y < b->height; y++) {
    const uint * pixels = reinterpret_cast<const uint *>(b->picture) + (size_t)y * b->stride;
    for (int x = 0; x < b->width; x++) {
      row[0][3 * x] = RedOf(pixels[x]);
      row[0][3 * x + 1] = GreenOf(pixels[x]);
      row[0][3 * x + 2] = BlueOf(pixels[x]);
    }
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool JPG_Save(Instance * bitmap, const char * fileName, void *) {
  if (!bitmap || !fileName) return false;
  const BitmapData * b = Bitmap::Of(bitmap);
  if (b->pixelFormat != PixelFormat::pixelFormat888 || !b->picture) return false;
  Instance * file = zovra::sys::FileOpen(fileName, zovra::sys::FileOpenMode::write);
  if (!file) return false;
  zovra::com::eInstance_IncRef(file);
  const bool ok = Compress(b, file);
  zovra::com::eInstance_DecRef(file);
  return ok;
}

ColorAlpha * JPG_LoadPalette(const char *, const char *) { return nullptr; }

const char * const jpgExtensions[] = {"jpg", "jpeg", nullptr};

}  // namespace

void JPGFormat::Describe(ClassBuilder<JPGFormat> & c) {
  c.ClassLevelValue(BitmapFormat::extensions, jpgExtensions);
  c.Override(BitmapFormat::Load, JPG_Load);
  c.Override(BitmapFormat::Save, JPG_Save);
  c.Override(BitmapFormat::LoadPalette, JPG_LoadPalette);
}

bool RegisterJPGFormatModule(Module * module) { return zovra::com::RegisterRuntimeClass<JPGFormat>(module) != nullptr; }

}  // namespace zovra::gfx
