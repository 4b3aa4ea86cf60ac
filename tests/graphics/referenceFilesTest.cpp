/* The loaders against ImageMagick: every reference file it made for this run loads, and our
   pixels equal its decoding (16-bit samples by their high byte), exactly for BMP and PNG and to
   a PSNR of at least 45 dB for JPEG. SavedForTools writes the files that checkSaves.py then
   checks with ImageMagick after this program has run. */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "graphics/jpegFreedFill.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

class ReferenceFilesTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    if (!HaveReferences()) GTEST_SKIP() << "no reference files (ImageMagick missing)";
  }

  /* Each pixel of a loaded bitmap as red, green, blue and alpha bytes. */
  static std::string RGBAOf(Instance * b) {
    const BitmapData * d = Bitmap::Of(b);
    std::string out;
    for (int y = 0; y < d->height; y++)
      for (int x = 0; x < d->width; x++) {
        uint c;
        switch (d->pixelFormat) {
        case PixelFormat::pixelFormat8: c = d->palette[Pixel<byte>(b, x, y)]; break;
        case PixelFormat::pixelFormatRGBA: c = SwapRedBlue(Pixel<uint>(b, x, y)); break;
        default: c = Pixel<uint>(b, x, y); break;
        }
        out += (char)RedOf(c);
        out += (char)GreenOf(c);
        out += (char)BlueOf(c);
        out += (char)AlphaOf(c);
      }
    return out;
  }
  /* ImageMagick's 16-bit dump cut to the high bytes. */
  static std::string HighBytes(const std::string & dump) {
    std::string out;
    for (size_t i = 0; i + 1 < dump.size(); i += 2) out += dump[i];
    return out;
  }
  static double PSNR(const std::string & a, const std::string & b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++) {
      if (i % 4 == 3) continue; /* alpha */
      const double d = (double)(byte)a[i] - (double)(byte)b[i];
      sum += d * d;
      n++;
    }
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (sum / (double)n));
  }
};

TEST_F(ReferenceFilesTest, PixelsEqualImageMagicksDecoding) {
  std::istringstream list(ReadFileBytes(Reference("list.txt")));
  std::string name, kind;
  int files = 0;
  while (list >> name >> kind) {
    files++;
    Instance * b = NewBitmap();
    ASSERT_TRUE(Bitmap_Load(b, Reference(name).c_str(), nullptr, nullptr)) << name;
    const std::string ours = RGBAOf(b);
    const std::string theirs = HighBytes(ReadFileBytes(Reference(name + ".rgba")));
    ASSERT_EQ(ours.size(), theirs.size()) << name;
    if (kind == "exact") {
      size_t first = 0;
      while (first < ours.size() && ours[first] == theirs[first]) first++;
      EXPECT_EQ(first, ours.size()) << name << ": first difference at pixel " << first / 4 << ", byte " << first % 4
                                    << ": ours " << (int)(byte)ours[first] << ", theirs " << (int)(byte)theirs[first];
    } else {
      EXPECT_GE(PSNR(ours, theirs), 45.0) << name;
      for (size_t i = 3; i < ours.size(); i += 4) ASSERT_EQ((byte)ours[i], 255) << name;
    }
  }
  EXPECT_GE(files, 29);
}

/* JPEGs that end early, made from the reference files: one that lacks only its end marker loads
   whole, as scanners and cameras write them; one cut inside its data, a progressive one cut before
   its last scan, or one of several scans cut after its first, is cut short. Each load runs with the
   library's freed blocks overwritten (with none, with zeros and with ones), so that an answer read
   from freed memory shows as a wrong note rather than coming out at random. */
TEST_F(ReferenceFilesTest, AJPEGWithoutItsEndMarkerLoadsAndOneMissingDataIsCutShort) {
  struct FillOff {
    ~FillOff() { SetJPEGFreedFill(-1); }
  } fillOff;
  for (const char * name : {"grey.jpg", "rgb.jpg", "progressive.jpg", "cmyk.jpg", "noninterleaved.jpg"}) {
    SCOPED_TRACE(name);
    const std::string whole = ReadFileBytes(Reference(name));
    ASSERT_GT(whole.size(), 4u);
    ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
    const size_t firstScan = whole.find("\xFF\xDA");
    const size_t lastScan = whole.rfind("\xFF\xDA");
    ASSERT_NE(lastScan, std::string::npos);
    SetJPEGFreedFill(-1);
    Instance * reference = NewBitmap();
    ASSERT_TRUE(Bitmap_Load(reference, Reference(name).c_str(), nullptr, nullptr));
    ASSERT_EQ(Bitmap_LastLoadProblem(), LoadProblem::none);
    const std::string pixels = RGBAOf(reference);

    struct Case {
      const char * what;
      std::string bytes;
      LoadProblem problem;
    };
    std::vector<Case> cases = {
        {"no end marker", whole.substr(0, whole.size() - 2), LoadProblem::none},
        {"cut inside the last scan", whole.substr(0, lastScan + (whole.size() - lastScan) / 2), LoadProblem::cutShort},
    };
    /* Every row has some data, but not all of its precision, or not all of its components. */
    if (firstScan != lastScan) {
      cases.push_back({"cut before the last scan", whole.substr(0, lastScan), LoadProblem::cutShort});
      const size_t secondScan = whole.find("\xFF\xDA", firstScan + 2);
      cases.push_back({"cut after the first scan", whole.substr(0, secondScan), LoadProblem::cutShort});
    }
    if (std::string(name) == "noninterleaved.jpg") {
      ASSERT_EQ(cases.size(), 4u) << "one scan per component";
    }
    for (const auto & c : cases)
      for (const int fill : {-1, 0x00, 0xFF}) {
        SCOPED_TRACE(std::string(c.what) + ", freed blocks filled with " + std::to_string(fill));
        ASSERT_TRUE(WriteFileBytes("ending.jpg", c.bytes));
        SetJPEGFreedFill(fill);
        for (int load = 0; load < 8; load++) {
          Instance * b = NewBitmap();
          EXPECT_TRUE(Bitmap_Load(b, "ending.jpg", nullptr, nullptr));
          ASSERT_EQ(Bitmap_LastLoadProblem(), c.problem) << "load " << load;
          if (c.problem == LoadProblem::none) {
            ASSERT_EQ(RGBAOf(b), pixels) << "load " << load;
          }
        }
      }
  }
}

/* What the tools check afterwards (checkSaves.py): our PNG, JPEG and BMP saves of references. */
class SavedForTools : public ReferenceFilesTest {};

TEST_F(SavedForTools, WriteSaves) {
  const std::string r = References() + "\\";
  Instance * colour = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(colour, (r + "bmp24.bmp").c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap_Save(colour, (r + "saved.png").c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap_Save(colour, (r + "saved.jpg").c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap_Save(colour, (r + "saved24.bmp").c_str(), nullptr, nullptr));
  Instance * alpha = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(alpha, (r + "rgba.png").c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap_Save(alpha, (r + "savedrgba.png").c_str(), nullptr, nullptr));
  Instance * indexed = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(indexed, (r + "bmp8.bmp").c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap_Save(indexed, (r + "saved8.bmp").c_str(), nullptr, nullptr));
  int rle = 1;
  EXPECT_TRUE(Bitmap_Save(indexed, (r + "saved8rle.bmp").c_str(), nullptr, &rle));
}

/* A scene of axis-aligned shapes, drawn by the frame-buffer driver on each format and saved as
   PNG (through 888); checkSaves.py draws the same shapes with ImageMagick and compares the 888
   one. The other formats' files stay beside it for a look. */
TEST_F(SavedForTools, DrawScene) {
  const struct {
    PixelFormat format;
    const char * name;
  } formats[] = {{PixelFormat::pixelFormat888, "scene888.png"}, {PixelFormat::pixelFormatRGBA, "sceneRGBA.png"},
                 {PixelFormat::pixelFormat565, "scene565.png"}, {PixelFormat::pixelFormat555, "scene555.png"},
                 {PixelFormat::pixelFormat444, "scene444.png"}, {PixelFormat::pixelFormat8, "scene8.png"}};
  for (const auto & f : formats) {
    Instance * b = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(b, nullptr, 64, 48, 0, f.format, false));
    Instance * s = Bitmap_GetSurface(b, 0, 0, nullptr);
    ASSERT_NE(s, nullptr);
    Surface_Clear(s, ClearType::colorBuffer); /* opaque black */
    Surface_SetBackground(s, 0xFF2060A0);
    Surface_Area(s, 4, 4, 30, 20);
    Surface_SetForeground(s, 0xFFFF0000);
    Surface_Rectangle(s, 2, 2, 40, 30);
    Surface_SetForeground(s, 0xFF00FF00);
    Surface_HLine(s, 0, 63, 40);
    Surface_SetForeground(s, 0xFFFFFF00);
    Surface_VLine(s, 0, 47, 50);
    Surface_SetForeground(s, 0xFFFFFFFF);
    Surface_PutPixel(s, 60, 45);
    zovra::com::eInstance_DecRef(s);
    ASSERT_TRUE(Bitmap_Convert(b, nullptr, PixelFormat::pixelFormat888, nullptr)) << f.name;
    EXPECT_TRUE(Bitmap_Save(b, Reference(f.name).c_str(), nullptr, nullptr)) << f.name;
  }
}

}  // namespace
