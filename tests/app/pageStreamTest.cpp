/* A page streamed from its file into the PDUs: the bytes on the wire are those of the whole data
 * set the pages were sent as before (and `queuetool write` still writes), whatever the page's
 * shape, stride, VR form or the peer's maximum PDU; and a file that ends before its page does
 * fails the read rather than giving short or made-up bytes.
 */
#include <gtest/gtest.h>

#include "app/pageStream.h"
#include "app/secondaryCapture.h"
#include "tests/app/imageQueueFixture.h"
#include "tests/system/net/peer.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::dicom::DICOMObject;
using zovra::dicom::DICOMSocket;
using zovra::gfx::Bitmap;
using zovra::net::Socket;

namespace {

class PageStreamTest : public ImageQueueFixture {
 protected:
  /* A page of `width` x `height` with rows of `stride` pixels (page 1's pixels, the stride's
     spare pixels set too), with one reference held, written to `path`. */
  static Instance * WritePage(const std::string & path, int width, int height, int stride) {
    Instance * b = Bitmap::New();
    eInstance_IncRef(b);
    EXPECT_TRUE(
        zovra::gfx::Bitmap_Allocate(b, nullptr, width, height, stride, zovra::gfx::PixelFormat::pixelFormat888, false));
    uint32_t * pixels = (uint32_t *)Bitmap::Of(b)->picture;
    for (int r = 0; r < height; r++)
      for (int c = 0; c < stride; c++) pixels[(size_t)r * stride + c] = PagePixel(1, r, c);
    DeleteFileW(Wide(path).c_str()); /* the queue writes new files only */
    bool existed = false;
    EXPECT_TRUE(WritePageFile(path.c_str(), b, &existed));
    return b;
  }
  static StudyValues Values() {
    StudyValues v;
    v.patientName = "Doe^Jane";
    v.patientID = "12345";
    v.sex = "F";
    v.studyUID = "1.2.3.4";
    v.seriesUID = "1.2.3.4.0";
    v.studyDate = {2021, zovra::sys::Month::march, 2};
    return v;
  }
  /* What a DICOM socket sends to a peer when `send` runs on it with the peer's maximum PDU
     `peerMax` and `explicitVR`. */
  template <typename Send>
  static std::string Wire(uint32 peerMax, bool explicitVR, Send send) {
    std::string received;
    Peer peer([&](PeerConnection & c) { received = c.ReadToEnd(); });
    Instance * s = DICOMSocket::New();
    eInstance_IncRef(s);
    Socket::processAlone.Set(s, true);
    EXPECT_TRUE(Socket::Connect(s, "127.0.0.1", peer.port));
    DICOMSocket::Of(s)->peerMaxLength = peerMax;
    DICOMSocket::Of(s)->explicitVR = explicitVR;
    send(s);
    if (Socket::connected.Get(s)) Socket::Disconnect(s, zovra::net::remoteClosed);
    peer.Join();
    eInstance_DecRef(s);
    return received;
  }
};

TEST_F(PageStreamTest, AStreamedPageGoesOutInTheBytesOfTheWholeDataSet) {
  const struct {
    const char * name;
    int width, height, stride;
    bool explicitVR;
    uint32 peerMax;
  } cases[] = {
      {"odd sides, the value evened, implicit VR", 3, 3, 3, false, 16384},
      {"odd sides, explicit VR, a PDU smaller than a row", 3, 5, 3, true, 20},
      {"spare pixels in each row, explicit VR", 5, 4, 8, true, 16384},
      {"slices ending inside rows, a PDU smaller than a row", 1001, 301, 1003, true, 1000},
      {"slices ending inside rows, implicit VR, the largest PDU", 999, 601, 999, false, 65536},
      {"no maximum PDU", 640, 480, 641, false, 0},
  };
  const std::string path = Path("page.image");
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * bitmap = WritePage(path, c.width, c.height, c.stride);
    const std::string whole = Wire(c.peerMax, c.explicitVR, [&](Instance * s) {
      Instance * dataSet = DICOMObject::Make(false, false);
      std::vector<byte> pixels;
      FillPageDataSet(dataSet, c.explicitVR, Values(), "1.2.3.4.1", 1, bitmap, pixels);
      EXPECT_TRUE(DICOMSocket::TransferData(s, dataSet, 1));
    });
    PageStream stream;
    const std::string streamed = Wire(c.peerMax, c.explicitVR, [&](Instance * s) {
      ASSERT_EQ(stream.Open(path.c_str()), PageRead::ok);
      Instance * dataSet = DICOMObject::Make(false, false);
      FillPageAttributes(dataSet, c.explicitVR, Values(), "1.2.3.4.1", 1, c.width, c.height);
      const zovra::dicom::ProducedValue value{PIXEL_DATA_GROUP,      PIXEL_DATA_ELEMENT, PIXEL_DATA_VR,
                                              (uint32)stream.length, ProducePagePixels,  &stream};
      EXPECT_TRUE(DICOMSocket::TransferDataWithValue(s, dataSet, 1, value));
    });
    EXPECT_GT(whole.size(), (size_t)c.width * c.height * 3);
    EXPECT_EQ(streamed.size(), whole.size());
    EXPECT_TRUE(streamed == whole);
    eInstance_DecRef(bitmap);
  }
}

/* The page's file is cut after its header was checked: the read that needs the missing bytes
   fails, every byte given before it is the page's own, and the stream stays failed. */
TEST_F(PageStreamTest, AFileCutShortFailsTheReadThatNeedsWhatIsMissing) {
  const int width = 700, height = 600; /* more than one slice */
  const uint64 fileSize = PAGE_HEADER_SIZE + (uint64)width * height * 4;
  const struct {
    const char * name;
    uint64 size; /* of the file once cut */
  } cases[] = {
      {"to its header", PAGE_HEADER_SIZE},
      {"inside the first slice", PAGE_HEADER_SIZE + 10000},
      {"by its last pixel", fileSize - 4},
      {"by its last byte", fileSize - 1},
  };
  const std::string path = Path("page.image");
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * bitmap = WritePage(path, width, height, width);
    std::vector<byte> expected;
    Instance * dataSet = DICOMObject::Make(false, false);
    eInstance_IncRef(dataSet);
    FillPageDataSet(dataSet, false, Values(), "1.2.3.4.1", 1, bitmap, expected);
    eInstance_DecRef(dataSet);
    eInstance_DecRef(bitmap);
    PageStream stream;
    ASSERT_EQ(stream.Open(path.c_str()), PageRead::ok);
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)c.size;
    EXPECT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    std::vector<byte> given(stream.length);
    uint64 read = 0;
    const uint chunk = 65524;
    while (read < stream.length) {
      const uint n = (uint)(stream.length - read < chunk ? stream.length - read : chunk);
      if (!stream.Read(given.data() + read, n)) break;
      read += n;
    }
    EXPECT_LT(read, stream.length);
    EXPECT_TRUE(std::equal(given.begin(), given.begin() + (long)read, expected.begin()));
    byte one;
    EXPECT_FALSE(stream.Read(&one, 1));
  }
}

}  // namespace
