/* Seeded fuzz of what the queue reads from outside: page files, and damaged rows (the study
 * record, the file names, missing files) that the sender must survive without crashing, without
 * allocating past a file and without deleting any file outside its queue folder.
 */
#include <gtest/gtest.h>

#include "app/pageFile.h"
#include "app/pageStream.h"
#include "app/queueUIDs.h"
#include "app/secondaryCapture.h"
#include "tests/app/imageQueueFixture.h"
#include "tests/app/scriptedPacs.h"
#include "tests/common/fuzz.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::gfx::Bitmap;

namespace {

class QueueFuzzTest : public ImageQueueFixture {};

TEST_F(QueueFuzzTest, PageFilesNeverGetMoreMemoryThanTheirBytes) {
  /* Valid page files of a few shapes and formats, written by the queue itself. */
  std::vector<fuzz::Bytes> valid;
  for (auto shape : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}}) {
    Instance * b = Bitmap::New();
    eInstance_IncRef(b);
    ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(b, nullptr, shape.first, shape.second, shape.first + 1,
                                            zovra::gfx::PixelFormat::pixelFormat888, false));
    DeleteFileW(Wide(Path("valid.image")).c_str()); /* the queue writes new files only */
    bool existed = false;
    ASSERT_TRUE(WritePageFile(Path("valid.image").c_str(), b, &existed));
    const std::string bytes = ReadFileBytes(Path("valid.image"));
    valid.emplace_back(bytes.begin(), bytes.end());
    eInstance_DecRef(b);
  }
  const std::string path = Path("fuzz.image");
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, valid);
    ASSERT_TRUE(WriteFileBytes(path, std::string(input.begin(), input.end())));
    Instance * bitmap = Bitmap::New(); /* a fresh one: Free leaves the old layout's numbers */
    eInstance_IncRef(bitmap);
    const PageRead read = ReadPageFile(path.c_str(), bitmap);
    const Bitmap::Data * b = Bitmap::Of(bitmap);
    /* A picture is allocated only for a header that describes exactly the file's bytes. */
    EXPECT_LE((uint64_t)b->sizeBytes, (uint64_t)input.size());
    if (read == PageRead::ok) {
      EXPECT_EQ(b->pixelFormat, zovra::gfx::PixelFormat::pixelFormat888);
    }
    eInstance_DecRef(bitmap);
  });
}

/* The sender's reader of page files: a page it opens is one ReadPageFile reads too, and what it
   gives is that page's RGB value, or it fails; never other bytes, never more than the value, even
   when the file is cut while it is read. */
TEST_F(QueueFuzzTest, StreamedPageFilesGiveTheirPageOrFail) {
  std::vector<fuzz::Bytes> valid;
  /* The last is larger than one slice, and its slices end inside rows. */
  for (auto shape : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}, std::pair{520, 510}}) {
    Instance * b = Bitmap::New();
    eInstance_IncRef(b);
    ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(b, nullptr, shape.first, shape.second, shape.first + 1,
                                            zovra::gfx::PixelFormat::pixelFormat888, false));
    for (uint i = 0; i < Bitmap::Of(b)->sizeBytes; i++) Bitmap::Of(b)->picture[i] = (byte)(i * 31 + 7);
    DeleteFileW(Wide(Path("valid.image")).c_str()); /* the queue writes new files only */
    bool existed = false;
    ASSERT_TRUE(WritePageFile(Path("valid.image").c_str(), b, &existed));
    const std::string bytes = ReadFileBytes(Path("valid.image"));
    valid.emplace_back(bytes.begin(), bytes.end());
    eInstance_DecRef(b);
  }
  const std::string path = Path("fuzz.image");
  PageStream stream; /* one for all inputs, as the sender keeps one for a study */
  fuzz::Run(200, [&](fuzz::Rng & rng, uint64_t) {
    const fuzz::Bytes input = fuzz::Input(rng, valid);
    ASSERT_TRUE(WriteFileBytes(path, std::string(input.begin(), input.end())));
    Instance * bitmap = Bitmap::New();
    eInstance_IncRef(bitmap);
    const PageRead whole = ReadPageFile(path.c_str(), bitmap);
    const PageRead opened = stream.Open(path.c_str());
    EXPECT_EQ(opened, whole);
    if (opened == PageRead::ok) {
      const Bitmap::Data * b = Bitmap::Of(bitmap);
      std::vector<byte> expected((size_t)PixelDataLength(b->width, b->height), 0);
      for (int r = 0; r < b->height; r++)
        PixelsToRGB((const uint32 *)b->picture + (size_t)r * b->stride, (size_t)b->width,
                    expected.data() + (size_t)r * b->width * 3);
      ASSERT_EQ(stream.length, expected.size());
      if (rng.OneIn(3)) { /* cut while it is read */
        HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER at;
        at.QuadPart = (LONGLONG)rng.Below(input.size());
        if (file != INVALID_HANDLE_VALUE) {
          SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
          SetEndOfFile(file);
          CloseHandle(file);
        }
      }
      std::vector<byte> given(expected.size() + 1);
      size_t read = 0;
      while (read < expected.size()) {
        const uint n = (uint)std::min<uint64_t>(expected.size() - read, 1 + rng.Below(70000));
        if (!stream.Read(given.data() + read, n)) break;
        read += n;
      }
      EXPECT_TRUE(std::equal(given.begin(), given.begin() + (long)read, expected.begin()));
      byte past;
      EXPECT_FALSE(stream.Read(&past, 1)); /* never more than the value */
    }
    stream.Close();
    eInstance_DecRef(bitmap);
  });
}

TEST_F(QueueFuzzTest, DamagedRowsEndTheirStudyAndTouchNothingOutsideTheFolder) {
  const std::string decoyFolder = scratch + "\\outside";
  ASSERT_TRUE(CreateDirectoryW(Wide(decoyFolder).c_str(), nullptr));
  const std::string decoy = decoyFolder + "\\decoy.image";
  ScriptedPacs pacs([](int) { return 0; }, false, 1000);
  ImageQueue::ipAddress.Set(queue, "127.0.0.1");
  ImageQueue::Of(queue)->port = pacs.Port();
  ImageQueue::aeTitle.Set(queue, "PACS");
  ImageQueue::thisAETitle.Set(queue, "ME");
  sqlite3 * connection = zda::ConnectionOf(db);
  fuzz::Run(12, [&](fuzz::Rng & rng, uint64_t) {
    ASSERT_TRUE(WriteFileBytes(decoy, std::string(16, 'd')));
    /* A study row an older program left, whose "Added UID" the next study's UID must pass: one
       the queue could have made, maybe damaged, or any text. */
    if (rng.OneIn(2)) {
      zovra::sys::DateTime t{};
      t.year = (int)rng.Below(10000), t.month = (zovra::sys::Month)rng.Below(12), t.day = 1 + (int)rng.Below(31);
      t.hour = (int)rng.Below(24), t.minute = (int)rng.Below(60), t.second = (int)rng.Below(60);
      char made[UID_SIZE];
      FormatAddedUID(made, (uint32_t)rng.Below(0x100000000ull), t, (int)rng.Below(MAX_UID_COUNT + 1));
      std::string text = made;
      if (rng.OneIn(2)) text[rng.Below(text.size())] = "0123456789.x"[rng.Below(12)];
      if (rng.OneIn(4)) {
        text.clear();
        for (uint64_t i = 0, n = 1 + rng.Below(90); i < n; i++) text += "0123456789.x"[rng.Below(12)];
      }
      zda::RunOne(connection, "INSERT INTO StudyEntries(`Added UID`) VALUES('" + text + "');");
    }
    Instance * list = NewPageList();
    AddPage(list, 1, 3, 2);
    AddPage(list, 2, 2, 3);
    Instance * info = NewStudyInfo();
    LockApplication();
    ASSERT_TRUE(ImageQueue::AddImages(queue, list, info));
    UnlockApplication();
    eInstance_DecRef(info);
    Container_Free(list);
    eInstance_DecRef(list);
    /* One damage of each kind, each drawn or not. */
    if (rng.OneIn(2)) {
      std::string blob;
      for (uint64_t i = 0, n = rng.Below(200); i < n; i++) blob += "0123456789ABCDEF"[rng.Below(16)];
      if (blob.size() % 2) blob.pop_back();
      zda::RunOne(connection, "UPDATE StudyEntries SET Info = x'" + blob + "';");
    }
    if (rng.OneIn(2)) {
      const char * names[] = {"'C:\\windows\\x.image'", "NULL", "''", "'..\\outside\\decoy.image'"};
      zda::RunOne(connection, std::string("UPDATE ImageEntries SET `File Name` = ") + names[rng.Below(4)] +
                                  " WHERE ID = (SELECT MIN(ID) FROM ImageEntries);");
      if (rng.OneIn(2)) zda::RunOne(connection, "UPDATE ImageEntries SET `File Name` = '" + decoy + "';");
    }
    if (rng.OneIn(3))
      for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
    if (rng.OneIn(3)) zda::RunOne(connection, "UPDATE ImageEntries SET `Image UID` = NULL;");
    /* The mark of a page whose answer was not seen, of any type. */
    if (rng.OneIn(2)) {
      const char * marks[] = {"NULL", "0", "1", "-7", "4294967296", "'x'", "x'00ff'", "1.5"};
      zda::RunOne(connection, std::string("UPDATE ImageEntries SET Unanswered = ") + marks[rng.Below(8)] + ";");
    }
    /* The last UID issued, read when the next study is queued. */
    if (rng.OneIn(2)) {
      std::string text;
      for (uint64_t i = 0, n = rng.Below(80); i < n; i++) text += "0123456789.x"[rng.Below(12)];
      zda::RunOne(connection, "UPDATE IssuedUIDs SET `Last Added UID` = '" + text + "';");
    }
    LockApplication();
    ImageQueue::Start(queue);
    UnlockApplication();
    bool empty = false;
    for (int i = 0; i < 500 && !empty; i++) {
      zovra::sys::Mutex::Wait(ImageQueue::Of(queue)->mutex);
      empty = RowCounts() == "0/0";
      zovra::sys::Mutex::Release(ImageQueue::Of(queue)->mutex);
      if (!empty) Sleep(20);
    }
    LockApplication();
    ImageQueue::Stop(queue);
    UnlockApplication();
    EXPECT_TRUE(empty);
    EXPECT_EQ(ReadFileBytes(decoy), std::string(16, 'd'));
    for (const std::string & f : PageFiles()) DeleteFileW(Wide(Path(f)).c_str());
  });
}

}  // namespace
