/* The spare page of the pixel storage: what is kept, what takes it, that a picture taken from it
 * starts as a fresh one would (zero-filled when asked, a cut file's missing rows cleared), and
 * that two threads never hold it at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "graphics/pixelStore.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace pixelStoreTest {

constexpr uint64 MiB = 1ull << 20;

class PixelStoreTest : public GraphicsFixture {
 public:
  void SetUp() override {
    GraphicsFixture::SetUp();
    ReleaseSparePixels();
  }
  void TearDown() override {
    ReleaseSparePixels();
    GraphicsFixture::TearDown();
  }
};

TEST_F(PixelStoreTest, APageSizedPictureIsKeptForTheNextThatFits) {
  const struct {
    uint64 freed, asked;
    bool kept, taken;
  } cases[] = {
      {8 * MiB, 8 * MiB, true, true},
      {8 * MiB, 5 * MiB, true, true},       /* a smaller page fits */
      {8 * MiB, 8 * MiB + 1, true, false},  /* a larger one does not */
      {8 * MiB, 2 * MiB, true, false},      /* a small picture never takes a page */
      {spareMinBytes, spareMinBytes, true, true},
      {spareMinBytes - 1, spareMinBytes - 1, false, false},
      {spareMaxBytes, spareMaxBytes, true, true},
      {spareMaxBytes + 1, spareMaxBytes + 1, false, false},
      {4096, 4096, false, false},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::to_string(c.freed) + " then " + std::to_string(c.asked));
    byte * first = NewPixels(c.freed, false);
    ASSERT_NE(first, nullptr);
    first[0] = 1, first[c.freed - 1] = 2;
    DeletePixels(first);
    EXPECT_EQ(SparePixelBytes(), c.kept ? c.freed : 0);
    byte * next = NewPixels(c.asked, false);
    ASSERT_NE(next, nullptr);
    if (c.taken) {
      EXPECT_EQ(next, first);
    }
    EXPECT_EQ(SparePixelBytes(), c.kept && !c.taken ? c.freed : 0);
    DeletePixels(next);
    ReleaseSparePixels();
    EXPECT_EQ(SparePixelBytes(), 0u);
  }
}

TEST_F(PixelStoreTest, TheLargerOfTwoFreedPagesIsKept) {
  const struct {
    uint64 spare, freed, kept;
  } cases[] = {
      {8 * MiB, 6 * MiB, 8 * MiB},
      {6 * MiB, 8 * MiB, 8 * MiB},
      {8 * MiB, 8 * MiB, 8 * MiB},
      {8 * MiB, 1 * MiB, 8 * MiB}, /* a small picture leaves the spare alone */
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::to_string(c.spare) + " then " + std::to_string(c.freed));
    byte * a = NewPixels(c.spare, false);
    byte * b = NewPixels(c.freed, false);
    ASSERT_TRUE(a && b);
    DeletePixels(a);
    DeletePixels(b);
    EXPECT_EQ(SparePixelBytes(), c.kept);
    /* A page taken from a larger spare goes back as the block it is. */
    byte * again = NewPixels(5 * MiB, false);
    EXPECT_EQ(SparePixelBytes(), 0u);
    DeletePixels(again);
    EXPECT_EQ(SparePixelBytes(), c.kept);
    ReleaseSparePixels();
  }
}

TEST_F(PixelStoreTest, APictureAllocatedInTheSpareIsZeroFilled) {
  /* 1240 x 1754 four-byte pixels: an A4 page at 150 dpi, 8.3 MiB. */
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(b, nullptr, 1240, 1754, 0, PixelFormat::pixelFormat888, false));
  byte * used = Bitmap::Of(b)->picture;
  memset(used, 0xAB, Bitmap::Of(b)->sizeBytes);
  Bitmap_Free(b);
  EXPECT_GE(SparePixelBytes(), (uint64)1240 * 1754 * 4);
  /* The same page again, and a page of one-byte pixels that fits in it. */
  const struct {
    int width;
    PixelFormat format;
  } cases[] = {{1240, PixelFormat::pixelFormat888}, {2480, PixelFormat::pixelFormat8}};
  for (const auto & c : cases) {
    Instance * again = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(again, nullptr, c.width, 1754, 0, c.format, false));
    const BitmapData * d = Bitmap::Of(again);
    EXPECT_EQ(d->picture, used);
    bool zero = true;
    for (uint i = 0; zero && i < d->sizeBytes; i++) zero = d->picture[i] == 0;
    EXPECT_TRUE(zero);
    memset(d->picture, 0xCD, d->sizeBytes);
    Bitmap_Free(again);
  }
}

/* A JPEG page cut short loads into a dirty spare as into fresh memory: the rows it lacks are
   cleared, the rows it has are the same. So is a whole page, and a copy of one. */
TEST_F(PixelStoreTest, APageLoadedIntoTheSpareIsTheSameAsIntoFreshMemory) {
  Instance * page = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(page, nullptr, 1200, 900, 0, PixelFormat::pixelFormat888, false));
  BitmapData * p = Bitmap::Of(page);
  for (int y = 0; y < p->height; y++)
    for (int x = 0; x < p->width; x++)
      reinterpret_cast<uint *>(p->picture)[(size_t)y * p->stride + x] =
          0xFF000000u | (uint)((x * 7) & 0xFF) << 16 | (uint)((y * 3) & 0xFF) << 8 | (uint)((x + y) & 0xFF);
  ASSERT_TRUE(Bitmap_Save(page, Path("whole.jpg").c_str(), nullptr, nullptr));
  const std::string whole = ReadFileBytes(Path("whole.jpg"));
  ASSERT_TRUE(WriteFileBytes(Path("cut.jpg"), whole.substr(0, whole.size() / 3)));
  for (const char * name : {"whole.jpg", "cut.jpg"}) {
    SCOPED_TRACE(name);
    ReleaseSparePixels();
    Instance * fresh = NewBitmap();
    ASSERT_TRUE(Bitmap_Load(fresh, Path(name).c_str(), nullptr, nullptr));
    /* A dirty page-sized picture left as the spare. */
    Instance * dirty = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(dirty, nullptr, 1200, 900, 0, PixelFormat::pixelFormat888, false));
    byte * spare = Bitmap::Of(dirty)->picture;
    memset(spare, 0x5A, Bitmap::Of(dirty)->sizeBytes);
    Bitmap_Free(dirty);
    Instance * reused = NewBitmap();
    ASSERT_TRUE(Bitmap_Load(reused, Path(name).c_str(), nullptr, nullptr));
    const BitmapData * f = Bitmap::Of(fresh);
    const BitmapData * r = Bitmap::Of(reused);
    EXPECT_EQ(r->picture, spare);
    ASSERT_EQ(r->sizeBytes, f->sizeBytes);
    EXPECT_EQ(memcmp(r->picture, f->picture, f->sizeBytes), 0);
    /* A copy made into the spare is the page too. */
    Bitmap_Free(reused);
    Instance * copy = NewBitmap();
    ASSERT_TRUE(Bitmap_Copy(copy, fresh));
    EXPECT_EQ(Bitmap::Of(copy)->picture, spare);
    EXPECT_EQ(memcmp(Bitmap::Of(copy)->picture, f->picture, f->sizeBytes), 0);
  }
}

TEST_F(PixelStoreTest, TheModulesUnloadReleasesTheSpare) {
  DeletePixels(NewPixels(8 * MiB, true));
  EXPECT_EQ(SparePixelBytes(), 8 * MiB);
  UnregisterBitmapModule();
  EXPECT_EQ(SparePixelBytes(), 0u);
}

/* Two threads loading pages at once: a picture is never held by both (each marks its own and
   finds its marks whole), and at most the one spare remains. */
TEST_F(PixelStoreTest, TwoThreadsNeverShareAPicture) {
  bool shared[2] = {false, false};
  auto work = [&](int who) {
    for (int i = 0; i < 100; i++) {
      const uint64 bytes = (i % 3 == 0 ? 6 : 5) * MiB;
      byte * p = NewPixels(bytes, false);
      if (!p) continue;
      for (uint64 at = 0; at < bytes; at += 64 * 1024) p[at] = (byte)(who + 1);
      std::this_thread::yield();
      for (uint64 at = 0; at < bytes; at += 64 * 1024) shared[who] = shared[who] || p[at] != (byte)(who + 1);
      DeletePixels(p);
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_FALSE(shared[0]);
  EXPECT_FALSE(shared[1]);
  EXPECT_LE(SparePixelBytes(), 6 * MiB);
}

}  // namespace pixelStoreTest
