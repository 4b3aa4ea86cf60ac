/* Seeded fuzz of the image readers: valid files of every form (the reference files when
   ImageMagick made them, and our own saves) mutated, and random bytes, read through each format
   from memory. Every read either fails with the bitmap freed or gives a bitmap whose layout is
   consistent and whose pixels can all be read; nothing crashes or hangs. A separate run mutates
   the headers of BMP files only, where the counts and sizes are. SHEETRELAY_FUZZ_ITERATIONS sets
   the number of inputs. */
#include <gtest/gtest.h>

#include <sstream>

#include "system/tempFile.h"
#include "tests/common/fuzz.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

class ImageFuzzTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    /* Our own saves of a small page, in every form we write. */
    std::vector<uint> pixels;
    for (int i = 0; i < 19 * 11; i++) pixels.push_back(0xFF000000u | (uint)(i * 0x010203));
    Instance * page = MakeBitmap<uint>(19, 11, PixelFormat::pixelFormat888, pixels);
    Instance * indexed = MakeBitmap<byte>(19, 11, PixelFormat::pixelFormat8, std::vector<byte>(19 * 11, 3));
    int rle = 1;
    Save(page, "f.jpg", nullptr);
    Save(page, "f.png", nullptr);
    Save(page, "f.bmp", nullptr);
    Save(indexed, "f8.bmp", nullptr);
    Save(indexed, "f8rle.bmp", &rle);
    if (HaveReferences()) {
      std::istringstream list(ReadFileBytes(Reference("list.txt")));
      std::string name, kind;
      while (list >> name >> kind) AddForm(ReadFileBytes(Reference(name)));
    }
  }
  void Save(Instance * b, const char * name, void * options) {
    ASSERT_TRUE(Bitmap_Save(b, Path(name).c_str(), nullptr, options));
    AddForm(ReadFileBytes(Path(name)));
  }
  void AddForm(const std::string & bytes) { corpus.emplace_back(bytes.begin(), bytes.end()); }

  /* Reads `input` from memory as `type` and checks what must hold whatever the bytes. */
  void Read(const fuzz::Bytes & input, const char * type) {
    Instance * file = zovra::sys::TempFile::New();
    zovra::com::eInstance_IncRef(file);
    if (!input.empty()) zovra::sys::File::Write(file, input.data(), 1, (uint)input.size());
    zovra::sys::File::Seek(file, 0, zovra::sys::FileSeekMode::start);
    Instance * b = Bitmap::New();
    zovra::com::eInstance_IncRef(b);
    const bool loaded = Bitmap_LoadFromFile(b, file, type, nullptr);
    const BitmapData * d = Bitmap::Of(b);
    if (loaded) {
      ASSERT_NE(d->picture, nullptr);
      ASSERT_GE(d->width, 1);
      ASSERT_GE(d->height, 1);
      ASSERT_GE(d->stride, (uint)d->width);
      ASSERT_EQ(d->size, (uint)d->height * d->stride);
      ASSERT_EQ(d->sizeBytes, d->size << GetColorDepthShifts(d->pixelFormat));
      /* Every pixel is there to read (a fault here is found by the allocator's checks). */
      uint sum = 0;
      for (uint i = 0; i < d->sizeBytes; i += 61) sum += d->picture[i];
      (void)sum;
    } else if (d->picture) {
      /* A failed BMP try keeps what it allocated until the bitmap is freed: still consistent. */
      ASSERT_EQ(d->sizeBytes, d->size << GetColorDepthShifts(d->pixelFormat));
    }
    zovra::com::eInstance_DecRef(b);
    zovra::com::eInstance_DecRef(file);
  }

  std::vector<fuzz::Bytes> corpus;
};

TEST_F(ImageFuzzTest, MutatedFilesOfEveryFormat) {
  static const char * const types[] = {"bmp", "memorybmp", "png", "jpg", nullptr};
  fuzz::Run(fuzz::Iterations(400), [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, corpus, 256);
    Read(input, types[rng.Below(5)]);
  });
}

TEST_F(ImageFuzzTest, BMPHeadersWithEdgeNumbers) {
  std::vector<fuzz::Bytes> bmps;
  for (const fuzz::Bytes & form : corpus)
    if (form.size() > 54 && form[0] == 'B' && form[1] == 'M') bmps.push_back(form);
  ASSERT_FALSE(bmps.empty());
  fuzz::Run(fuzz::Iterations(600), [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = bmps[rng.Below(bmps.size())];
    /* One to three fields of the two records (offsets 2 to 53) get edge numbers, little-endian. */
    for (int n = 1 + (int)rng.Below(3); n > 0; n--) {
      const size_t at = 2 + (size_t)rng.Below(52);
      const uint32_t v = rng.OneIn(2) ? fuzz::InterestingNumber(rng) : (uint32_t)rng.Below(2048);
      for (size_t i = 0; i < 4 && at + i < 54; i++) input[at + i] = (uint8_t)(v >> (8 * i));
    }
    if (rng.OneIn(4)) input.resize(54 + (size_t)rng.Below(input.size() - 54));
    Read(input, rng.OneIn(2) ? "bmp" : nullptr);
  });
}

}  // namespace
