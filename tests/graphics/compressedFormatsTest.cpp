/* JPEG and PNG beyond the reference files: round trips, what each saver refuses, cut, corrupt
   and empty files, and a disk that fills up under the savers. */
#include <gtest/gtest.h>

#include <cstdlib>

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
