/* JPEG and PNG beyond the reference files: round trips, what each saver refuses, cut, corrupt
   and empty files, progressive JPEGs of many scans, and a disk that fills up under the savers. */
#include <gtest/gtest.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using zovra::sys::File;

namespace {

/* A File in memory that takes only `room` bytes, as a full disk does. */
struct FullDiskFile : zovra::com::RuntimeClass<FullDiskFile> {
  static constexpr zovra::com::ClassDeclaration declaration{"demo::FullDiskFile", "zovra::sys::TempFile",
                                                            zovra::com::normalClass};
  struct Data {
    uint room;
  };
  static void Describe(zovra::com::ClassBuilder<FullDiskFile> & c) { c.Override(File::Write, WriteSome); }
  static int WriteSome(Instance * self, const void * data, uint size, uint count);
};

int FullDiskFile::WriteSome(Instance * self, const void * data, uint size, uint count) {
  const uint64 length = (uint64)size * count;
  if (length > Of(self)->room) return 0;
  Of(self)->room -= (uint)length;
  using Body = int (*)(Instance *, const void *, uint, uint);
  return ((Body)zovra::sys::TempFile::_class->_vTbl[File::Write.Slot()])(self, data, size, count);
}

/* Bits of entropy-coded data, a 0 byte stuffed after each 0xFF, the last byte padded with ones. */
struct BitWriter {
  std::string bytes;
  uint pending = 0;
  int count = 0;
  void Put(uint value, int length) {
    for (int i = length - 1; i >= 0; i--) {
      pending = pending << 1 | ((value >> i) & 1);
      if (++count == 8) {
        bytes += (char)pending;
        if (pending == 0xFF) bytes += '\0';
        pending = 0, count = 0;
      }
    }
  }
  std::string Padded() {
    while (count) Put(1, 1);
    return bytes;
  }
};

std::string Segment(int marker, const std::string & body) {
  const size_t length = body.size() + 2;
  return std::string{(char)0xFF, (char)marker, (char)(length >> 8), (char)length} + body;
}

/* A grey progressive JPEG of `width` x `height` pixels with `scans` scans, each of which codes the
   AC band of every block as empty in runs of end-of-band: a few dozen bytes a scan whatever the
   frame's size, while a decoder walks every block of the frame for each. The Huffman table gives
   each run length 2^r (r from 0 to 14) a 4-bit code, followed by r bits of the run. */
std::string ManyScans(int width, int height, int scans) {
  std::string file = "\xFF\xD8";
  file += Segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  file += Segment(0xC2, {8, (char)(height >> 8), (char)height, (char)(width >> 8), (char)width, 1, 1, 0x11, 0});
  std::string table = {0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int r = 0; r <= 14; r++) table += (char)(r << 4);
  file += Segment(0xC4, table);
  const uint64 blocks = (uint64)((width + 7) / 8) * ((height + 7) / 8);
  BitWriter runs;
  for (uint64 left = blocks; left > 0;) {
    const uint64 run = left < 32767 ? left : 32767;
    int r = 0;
    while ((2ull << r) <= run) r++;
    runs.Put((uint)r, 4);
    runs.Put((uint)(run - (1ull << r)), r);
    left -= run;
  }
  const std::string data = runs.Padded();
  for (int i = 0; i < scans; i++) file += Segment(0xDA, {1, 1, 0, 1, 63, 0}) + data;
  return file + "\xFF\xD9";
}

/* `width` x `height` pixels of `components` samples (1 grey, 3 RGB, 4 CMYK), written by the library
   as a progressive JPEG with the scans `script` or, when it is empty, with the library's own
   progression; false when the library refuses. Holds nothing with a destructor across the jump. */
struct Refusal {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void Refuse(j_common_ptr cinfo) { longjmp(reinterpret_cast<Refusal *>(cinfo->err)->jump, 1); }

bool Compressed(int width, int height, int components, const jpeg_scan_info * script, int scans, JSAMPLE * samples,
                unsigned char ** out, unsigned long * size) {
  jpeg_compress_struct cinfo;
  Refusal errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = Refuse;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = (JDIMENSION)width;
  cinfo.image_height = (JDIMENSION)height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  if (scans > 0) cinfo.scan_info = script, cinfo.num_scans = scans;
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < height; y++) {
    JSAMPROW row = samples + (size_t)y * width * components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::string Progressive(int width, int height, int components, const std::vector<jpeg_scan_info> & script) {
  std::vector<JSAMPLE> samples((size_t)width * height * components);
  for (size_t i = 0; i < samples.size(); i++) samples[i] = (JSAMPLE)(i * 7 + i / 13);
  unsigned char * out = nullptr;
  unsigned long size = 0;
  std::string file;
  if (Compressed(width, height, components, script.data(), (int)script.size(), samples.data(), &out, &size))
    file.assign(reinterpret_cast<const char *>(out), size);
  free(out);
  return file;
}

/* A script finer than any encoder's: per component, the DC coefficient in two steps of
   approximation, then each AC coefficient in a scan of its own. */
std::vector<jpeg_scan_info> EveryCoefficientApart(int components) {
  std::vector<jpeg_scan_info> script;
  auto scan = [&](int component, int Ss, int Se, int Ah, int Al) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1, s.component_index[0] = component, s.Ss = Ss, s.Se = Se, s.Ah = Ah, s.Al = Al;
    script.push_back(s);
  };
  for (int c = 0; c < components; c++) {
    scan(c, 0, 0, 0, 1);
    scan(c, 0, 0, 1, 0);
    for (int k = 1; k < DCTSIZE2; k++) scan(c, k, k, 0, 0);
  }
  return script;
}

class CompressedFormatsTest : public GraphicsFixture {
 protected:
  Instance * Page(int width, int height) {
    std::vector<uint> pixels;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) pixels.push_back(0xFF000000u | MakeColor(x * 7, y * 5, (x + y) * 3));
    return MakeBitmap<uint>(width, height, PixelFormat::pixelFormat888, pixels);
  }
  bool LoadBytes(Instance * b, const std::string & bytes, const char * name) {
    EXPECT_TRUE(WriteFileBytes(Path(name), bytes));
    return Bitmap_Load(b, Path(name).c_str(), nullptr, nullptr);
  }
};

TEST_F(CompressedFormatsTest, JPEGRoundTripKeepsSizeAndIsOpaque) {
  Instance * page = Page(33, 17);
  ASSERT_TRUE(Bitmap_Save(page, Path("p.jpg").c_str(), nullptr, nullptr));
  Instance * back = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(back, Path("p.jpg").c_str(), nullptr, nullptr));
  const BitmapData * d = Bitmap::Of(back);
  EXPECT_EQ(d->width, 33);
  EXPECT_EQ(d->height, 17);
  EXPECT_EQ(d->pixelFormat, PixelFormat::pixelFormat888);
  for (int y = 0; y < 17; y++)
    for (int x = 0; x < 33; x++) {
      const uint ours = Pixel<uint>(back, x, y), source = Pixel<uint>(page, x, y);
      ASSERT_EQ(AlphaOf(ours), 255);
      ASSERT_LE(std::abs(RedOf(ours) - RedOf(source)) + std::abs(BlueOf(ours) - BlueOf(source)), 24) << x << "," << y;
    }
}

TEST_F(CompressedFormatsTest, SaversRefuseWhatTheyCannotWrite) {
  Instance * rgba = MakeBitmap<uint>(2, 2, PixelFormat::pixelFormatRGBA, {1, 2, 3, 4});
  EXPECT_FALSE(Bitmap_Save(rgba, Path("x.jpg").c_str(), nullptr, nullptr));
  EXPECT_EQ(ReadFileBytes(Path("x.jpg")), "<missing>");
  Instance * text = MakeBitmap<uint16>(2, 2, PixelFormat::pixelFormatText, {1, 2, 3, 4});
  EXPECT_FALSE(Bitmap_Save(text, Path("x.png").c_str(), nullptr, nullptr));
  Instance * empty = NewBitmap();
  EXPECT_FALSE(Bitmap_Save(empty, Path("e.png").c_str(), nullptr, nullptr));
  EXPECT_FALSE(Bitmap_Save(empty, Path("e.jpg").c_str(), nullptr, nullptr));
  EXPECT_FALSE(Bitmap_Save(Page(2, 2), Path("no\\such\\folder\\x.png").c_str(), nullptr, nullptr));
}

TEST_F(CompressedFormatsTest, PNGSaveOf888KeepsItsAlphaBytes) {
  Instance * b = MakeBitmap<uint>(2, 1, PixelFormat::pixelFormat888, {0x80102030u, 0xFF405060u});
  ASSERT_TRUE(Bitmap_Save(b, Path("a.png").c_str(), nullptr, nullptr));
  EXPECT_EQ(Bitmap::Of(b)->pixelFormat, PixelFormat::pixelFormat888); /* a converted copy is written */
  Instance * back = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(back, Path("a.png").c_str(), nullptr, nullptr));
  EXPECT_EQ(Pixel<uint>(back, 0, 0), SwapRedBlue(0x80102030u));
  EXPECT_EQ(Pixel<uint>(back, 1, 0), SwapRedBlue(0xFF405060u));
}

TEST_F(CompressedFormatsTest, CutCorruptAndEmptyFiles) {
  Instance * page = Page(40, 40);
  ASSERT_TRUE(Bitmap_Save(page, Path("p.jpg").c_str(), nullptr, nullptr));
  ASSERT_TRUE(Bitmap_Save(page, Path("p.png").c_str(), nullptr, nullptr));
  const std::string jpeg = ReadFileBytes(Path("p.jpg")), png = ReadFileBytes(Path("p.png"));
  Instance * b = NewBitmap();

  EXPECT_FALSE(LoadBytes(b, "", "empty.jpg"));
  EXPECT_EQ(Bitmap::Of(b)->picture, nullptr);
  EXPECT_FALSE(LoadBytes(b, jpeg.substr(0, 20), "header.jpg"));
  /* Cut inside the picture: the missing rows come from the library's end-of-image filling. */
  EXPECT_TRUE(LoadBytes(b, jpeg.substr(0, jpeg.size() * 2 / 3), "cut.jpg"));
  EXPECT_EQ(Bitmap::Of(b)->height, 40);
  std::string corrupt = jpeg;
  corrupt[1] = 0; /* no start-of-image marker */
  EXPECT_FALSE(LoadBytes(b, corrupt, "corrupt.jpg"));
  /* A frame header claiming 23170 x 23170 pixels (2 GiB of picture) in a file of a few hundred
     bytes is refused before anything is allocated. */
  std::string claims = jpeg;
  const size_t frame = claims.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  for (size_t at : {frame + 5, frame + 7}) claims[at] = (char)0x5A, claims[at + 1] = (char)0x82;
  EXPECT_FALSE(LoadBytes(b, claims.substr(0, 400), "claims.jpg"));
  EXPECT_EQ(Bitmap::Of(b)->picture, nullptr);

  EXPECT_FALSE(LoadBytes(b, png.substr(0, png.size() - 20), "cut.png"));
  EXPECT_EQ(Bitmap::Of(b)->picture, nullptr);
  std::string badCRC = png;
  badCRC[30] ^= 1;
  EXPECT_FALSE(LoadBytes(b, badCRC, "crc.png"));
  EXPECT_FALSE(LoadBytes(b, "", "empty.png"));
  /* A header claiming 60000 x 60000 pixels fails cleanly. */
  std::string huge = png;
  huge[16] = 0, huge[17] = 0, huge[18] = (char)0xEA, huge[19] = 0x60;
  huge[20] = 0, huge[21] = 0, huge[22] = (char)0xEA, huge[23] = 0x60;
  EXPECT_FALSE(LoadBytes(b, huge, "huge.png"));
}

/* A file that names scan after scan over a large frame is refused as not a picture once it passes
   the bound, before the library has walked the frame for each of its scans: 10,000 scans over
   3000 x 3000 pixels in 280 KB, whose whole load takes many seconds. One of exactly the bound's
   scans still loads, and one more is refused. */
TEST_F(CompressedFormatsTest, AProgressiveJPEGOfTooManyScansIsRefusedBeforeItsWork) {
  const std::string hostile = ManyScans(3000, 3000, 10000);
  ASSERT_LT(hostile.size(), 300000u);
  Instance * b = NewBitmap();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LoadBytes(b, hostile, "scans.jpg"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(Bitmap_LastLoadProblem(), LoadProblem::notAPicture);
  EXPECT_EQ(Bitmap::Of(b)->picture, nullptr);

  EXPECT_TRUE(LoadBytes(b, ManyScans(40, 24, maxJPEGScans), "bound.jpg"));
  EXPECT_EQ(Bitmap::Of(b)->width, 40);
  EXPECT_FALSE(LoadBytes(b, ManyScans(40, 24, maxJPEGScans + 1), "past.jpg"));
  EXPECT_EQ(Bitmap_LastLoadProblem(), LoadProblem::notAPicture);
}

/* The bound leaves room for any script an encoder writes: the library's own progressions, and one
   that sends every coefficient of every component of a CMYK picture apart, load whole. */
TEST_F(CompressedFormatsTest, ProgressiveJPEGsOfRealScriptsLoad) {
  struct Case {
    const char * what;
    int components;
    std::vector<jpeg_scan_info> script;
  } cases[] = {
      {"grey, the library's progression", 1, {}},
      {"colour, the library's progression", 3, {}},
      {"CMYK, the library's progression", 4, {}},
      {"CMYK, every coefficient apart", 4, EveryCoefficientApart(4)},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Progressive(37, 21, c.components, c.script);
    ASSERT_FALSE(file.empty());
    Instance * b = NewBitmap();
    EXPECT_TRUE(LoadBytes(b, file, "real.jpg"));
    EXPECT_EQ(Bitmap_LastLoadProblem(), LoadProblem::none);
    EXPECT_EQ(Bitmap::Of(b)->width, 37);
    EXPECT_EQ(Bitmap::Of(b)->height, 21);
  }
}

TEST_F(CompressedFormatsTest, AFullDiskFailsTheSaveInsteadOfTheProcess) {
  ASSERT_NE(zovra::com::RegisterRuntimeClass<FullDiskFile>(app), nullptr);
  for (const char * type : {"jpg", "png", "bmp"}) {
    Instance * disk = FullDiskFile::New();
    zovra::com::eInstance_IncRef(disk);
    FullDiskFile::Of(disk)->room = 100;
    char name[zovra::sys::FILE_IDENTITY_SIZE];
    zovra::sys::FileIdentity(disk, name);
    EXPECT_FALSE(Bitmap_Save(Page(64, 64), name, type, nullptr)) << type;
    FullDiskFile::Of(disk)->room = 1u << 30;
    EXPECT_TRUE(Bitmap_Save(Page(64, 64), name, type, nullptr)) << type;
    zovra::com::eInstance_DecRef(disk);
  }
}

}  // namespace
