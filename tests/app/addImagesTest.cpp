/* Queuing a study: the page files and rows AddImages leaves, and the all-or-nothing failures. */
#include <gtest/gtest.h>

#include "app/pageFile.h"
#include "app/queueDatabase.h"
#include "app/secondaryCapture.h"
#include "data/dataAccess.h"
#include "tests/app/imageQueueFixture.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;

namespace {

// Each test gets a fresh queue from ImageQueueFixture: its folder, its database with the
// RowCounts, PageFiles and Shell helpers, and the recording log `log`.
class AddImagesTest : public ImageQueueFixture {};

// A queue log that, when page 1 is reported done, makes a folder under the name page 2's file will
// take, so that writing that file fails. The name comes from page 1's by swapping the ".1.image"
// suffix for ".2.image".
struct BlockingLog : RecordingLog {
  ImageQueueFixture * fixture;
  void QueuingProgress(int done) override {
    if (done != 1) return;
    std::vector<std::string> files = fixture->PageFiles();
    // An ASSERT here leaves only this callback, but the failure still marks the test.
    ASSERT_EQ(files.size(), 1u);
    std::string second = files[0].substr(0, files[0].size() - strlen(".1.image")) + ".2.image";
    ASSERT_TRUE(CreateDirectoryW(Wide(fixture->Path(second)).c_str(), nullptr));
  }
};

// Each byte as two upper-case hex digits, so the bytes 0x00 0x05 give "0005".
std::string Hex(const std::string & bytes) {
  std::string out;
  char two[3];
  for (unsigned char b : bytes) snprintf(two, sizeof two, "%02X", b), out += two;
  return out;
}

// Two pages of different formats: AddImages must write one page file per page and one image row
// per page, and empty the caller's list.
TEST_F(AddImagesTest, QueuesEveryPageAsAFileAndARowAndTakesThePages) {
  Instance * list = NewPageList();
  ASSERT_NE(list, nullptr);
  AddPage(list, 1, 2, 2);
  AddPage(list, 2, 3, 1, PixelFormat::pixelFormat565);
  Instance * info = NewStudyInfo();
  ASSERT_TRUE(ImageQueue::AddImages(queue, list, info));
  EXPECT_EQ(Container_GetCount(list), 0);
  const char * uid = StudyInfo::Of(info)->studyUID; /* a study entered by hand gets the Added UID */
  ASSERT_NE(uid, nullptr);
  // rfind at position 0 only matches at the start, so this checks that the UID begins with that
  // prefix.
  EXPECT_EQ(std::string(uid).rfind("1.1.2.3.5.8.13.21.34.55.", 0), 0u);
  EXPECT_EQ(RowCounts(), "1/2");
  EXPECT_EQ(PageFiles(), (std::vector<std::string>{std::string(uid) + ".1.image", std::string(uid) + ".2.image"}));
  const std::string first = ReadFileBytes(Path(std::string(uid) + ".1.image"));
  // The 16-byte header is four big-endian words: a format code, the width, the height and the
  // stride in pixels. Page 1 was added as 2 by 2.
  EXPECT_EQ(Hex(first.substr(0, 16)), "00000005000000020000000200000002");
  // 16 header bytes plus 2 × 2 pixels of 4 bytes each make 32.
  ASSERT_EQ(first.size(), 32u);
  uint32_t pixel;
  // Row 1 begins at 16 + 1 × 2 × 4 = 24, and column 1 adds 4, which gives 28.
  memcpy(&pixel, first.data() + 16 + 12, 4); /* row 1, column 1 */
  EXPECT_EQ(pixel, PagePixel(1, 1, 1));
  /* A 565 page is stored as 888. */
  EXPECT_EQ(Hex(ReadFileBytes(Path(std::string(uid) + ".2.image")).substr(0, 16)), "00000005000000030000000100000003");
  // A successful add reports exactly one change, QUEUED with the new UID.
  ASSERT_EQ(log.changes, (std::vector<std::string>{"QUEUED " + std::string(uid)}));
  // The shell reads the database file, so the queue's data source is closed first.
  CloseDataSource();
  // Each of the two image rows must have an Image UID of Added UID + "." + its own ID, belong to
  // study 1 and name a file ending ".image". That gives "1|1|1" twice.
  EXPECT_EQ(Shell("SELECT `Image UID` = `Added UID` || '.' || ImageEntries.ID, Study, `File Name` LIKE '%.image' "
                  "FROM ImageEntries JOIN StudyEntries ON Study = StudyEntries.ID;\n"),
            "1|1|1\n1|1|1\n");
  eInstance_DecRef(info);
  eInstance_DecRef(list);
}

/* Pixels of a page with transparency, 0xAARRGGBB, and the same laid on white: each channel
   c * a / 255 + 255 - a, rounded. */
struct SeeThrough {
  uint32_t pixel, onWhite;
};
// The expected alpha is always FF, since on white nothing stays see-through. For half red, a =
// 0x80 = 128: red is 255 × 128 / 255 + 127 = 255, and green is 0 + 255 − 128 = 127.
constexpr SeeThrough seeThrough[] = {
    {0x00000000, 0xFFFFFFFF}, /* transparent black: paper */
    {0x00123456, 0xFFFFFFFF}, /* transparent colour */
    {0x80FF0000, 0xFFFF7F7F}, /* half red: 255, 127 (32385 / 255), 127 */
    {0x40000000, 0xFFBFBFBF}, /* a quarter black: 191 (48705 / 255) */
    {0xFF123456, 0xFF123456}, /* opaque: as it is */
};

/* A page that comes with transparency (an RGBA picture) is queued laid on white. */
TEST_F(AddImagesTest, TransparentPixelsAreQueuedOnWhite) {
  Instance * list = NewPageList();
  ASSERT_NE(list, nullptr);
  Instance * page = Bitmap::New();
  // Bitmap::New gives a count of 0; this is the reference the list holds from here on.
  eInstance_IncRef(page); /* the list's */
  const int width = (int)std::size(seeThrough);
  // One row of five pixels, the stride equal to the width, written as 888 and then converted.
  ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(page, nullptr, width, 1, width, PixelFormat::pixelFormat888, false));
  for (size_t i = 0; i < std::size(seeThrough); i++)
    reinterpret_cast<uint32_t *>(Bitmap::Of(page)->picture)[i] = seeThrough[i].pixel;
  // The conversion to RGBA makes the page one that carries transparency, with the alpha bytes as
  // written above.
  ASSERT_TRUE(zovra::gfx::Bitmap_Convert(page, nullptr, PixelFormat::pixelFormatRGBA, nullptr));
  Container::Add(list, Element_FromPointer(page));
  Instance * info = NewStudyInfo();
  ASSERT_TRUE(ImageQueue::AddImages(queue, list, info));
  const std::string file = ReadFileBytes(Path(std::string(StudyInfo::Of(info)->studyUID) + ".1.image"));
  // One row of five 4-byte pixels after the 16-byte header: 16 + 20 = 36.
  ASSERT_EQ(file.size(), 16 + 4 * std::size(seeThrough));
  for (size_t i = 0; i < std::size(seeThrough); i++) {
    uint32_t pixel;
    memcpy(&pixel, file.data() + 16 + 4 * i, 4);
    EXPECT_EQ(pixel, seeThrough[i].onWhite) << std::hex << seeThrough[i].pixel;
  }
  eInstance_DecRef(info);
  eInstance_DecRef(list);
}

// Each case fails on page 2, after page 1 was fine. The add must then leave no row, no page file
// and no UID, and the pages must stay in the list.
TEST_F(AddImagesTest, AFailureQueuesNothingAndKeepsPagesRecordAndFolder) {
  const struct {
    const char * name;
    int width, height;
    bool blockSecondFile; /* a folder where the second page file would go */
  } cases[] = {
      {"a page over 65535 pixels high", 2, 65536, false},
      {"the second page file cannot be made", 2, 2, true},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * list = NewPageList();
    AddPage(list, 1, 2, 2);
    // AddPage must accept the 65536-high page itself; only the queue is to refuse it.
    ASSERT_NE(AddPage(list, 2, c.width, c.height), nullptr);
    Instance * info = NewStudyInfo();
    /* Once page 1 is written, a folder takes the name of page 2's file. */
    BlockingLog blocking;
    blocking.fixture = this;
    // Only the blocking case installs BlockingLog; the fixture's log comes back after the case.
    if (c.blockSecondFile) SetQueueLog(&blocking);
    EXPECT_FALSE(ImageQueue::AddImages(queue, list, info));
    EXPECT_EQ(Container_GetCount(list), 2);
    EXPECT_EQ(StudyInfo::Of(info)->studyUID, nullptr);
    EXPECT_EQ(RowCounts(), "0/0");
    // In the blocking case the one name found is BlockingLog's folder, so page 1's written file is
    // gone.
    EXPECT_EQ(PageFiles().size(), c.blockSecondFile ? 1u : 0u); /* only the blocking folder */
    EXPECT_TRUE(log.changes.empty() && blocking.changes.empty());
    SetQueueLog(&log);
    eInstance_DecRef(info);
    // The pages are still in the list after a failure, so the list is freed before its reference
    // is dropped.
    Container_Free(list);
    eInstance_DecRef(list);
  }
}

/* A field write the database refuses (a trigger aborts the update) fails the whole add: no row,
   no page file, the pages kept. */
TEST_F(AddImagesTest, ARefusedFieldWriteQueuesNothing) {
  // Each column is refused on its own, one pass each, to show that every field write is checked.
  const char * const fields[][2] = {{"StudyEntries", "Info"},      {"StudyEntries", "Added Time"},
                                    {"StudyEntries", "Added UID"}, {"ImageEntries", "Study"},
                                    {"ImageEntries", "File Name"}, {"ImageEntries", "Image UID"}};
  for (const auto & field : fields) {
    SCOPED_TRACE(std::string(field[0]) + "." + field[1]);
    /* The shell writes the trigger while the queue's database is closed. */
    CloseDataSource();
    // The trigger aborts any update of that column. DROP IF EXISTS clears the trigger of the pass
    // before, and empty shell output means the SQL went through.
    ASSERT_EQ(Shell(std::string("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE UPDATE OF `") + field[1] +
                    "` ON " + field[0] + " BEGIN SELECT RAISE(ABORT, 'refused'); END;\n"),
              "");
    OpenDataSource();
    // The fixture's `db` is opened again after the data source is reopened.
    ASSERT_NE(db = Open(), nullptr);
    Instance * list = NewPageList();
    AddPage(list, 1, 2, 2);
    AddPage(list, 2, 3, 1);
    Instance * info = NewStudyInfo();
    EXPECT_FALSE(ImageQueue::AddImages(queue, list, info));
    EXPECT_EQ(Container_GetCount(list), 2);
    EXPECT_EQ(StudyInfo::Of(info)->studyUID, nullptr);
    EXPECT_EQ(RowCounts(), "0/0");
    EXPECT_TRUE(PageFiles().empty());
    EXPECT_TRUE(log.changes.empty());
    eInstance_DecRef(info);
    Container_Free(list);
    eInstance_DecRef(list);
  }
  /* Without the trigger the same add goes through. */
  CloseDataSource();
  ASSERT_EQ(Shell("DROP TRIGGER refuse;\n"), "");
  OpenDataSource();
  ASSERT_NE(db = Open(), nullptr);
  Instance * list = NewPageList();
  AddPage(list, 1, 2, 2);
  Instance * info = NewStudyInfo();
  EXPECT_TRUE(ImageQueue::AddImages(queue, list, info));
  EXPECT_EQ(RowCounts(), "1/1");
  eInstance_DecRef(info);
  eInstance_DecRef(list);
}

// An empty page list fails. A queue whose folder string is empty (first character 0) fails even
// with a page.
TEST_F(AddImagesTest, AnEmptyListOrNoFolderQueuesNothing) {
  Instance * list = NewPageList();
  Instance * info = NewStudyInfo();
  EXPECT_FALSE(ImageQueue::AddImages(queue, list, info));
  AddPage(list, 1, 2, 2);
  ImageQueue::Of(queue)->folder[0] = 0;
  EXPECT_FALSE(ImageQueue::AddImages(queue, list, info));
  EXPECT_EQ(RowCounts(), "0/0");
  eInstance_DecRef(info);
  Container_Free(list);
  eInstance_DecRef(list);
}

TEST_F(AddImagesTest, ThePageReaderTakesOnlyAHeaderThatDescribesTheFile) {
  // A well-formed header: format code 5, width 2, height 2, stride 2. The 16 picture bytes are 2 ×
  // 2 pixels of 4 bytes.
  const std::string header = std::string("\0\0\0\5\0\0\0\2\0\0\0\2\0\0\0\2", 16);
  const std::string picture(16, '\x7F');
  const struct {
    const char * name;
    std::string bytes;
    PageRead expected;
  } cases[] = {
      {"whole", header + picture, PageRead::ok},
      {"a byte short", header + picture.substr(1), PageRead::damaged},
      {"a byte over", header + picture + "x", PageRead::damaged},
      {"header only", header, PageRead::damaged},
      {"cut header", header.substr(0, 10), PageRead::damaged},
      {"huge height", std::string("\0\0\0\5\0\0\0\2\x7F\xFF\xFF\xFF\0\0\0\2", 16) + picture, PageRead::damaged},
      {"stride below width", std::string("\0\0\0\5\0\0\0\2\0\0\0\4\0\0\0\1", 16) + picture, PageRead::damaged},
      {"unknown format", std::string("\0\0\0\x63\0\0\0\2\0\0\0\2\0\0\0\2", 16) + picture, PageRead::damaged},
      {"another format", std::string("\0\0\0\1\0\0\0\4\0\0\0\4\0\0\0\4", 16) + picture, PageRead::damaged},
  };
  Instance * bitmap = Bitmap::New();
  eInstance_IncRef(bitmap);
  for (const auto & c : cases) {
    ASSERT_TRUE(WriteFileBytes(Path("p.image"), c.bytes));
    EXPECT_EQ(ReadPageFile(Path("p.image").c_str(), bitmap), c.expected) << c.name;
  }
  // A missing file is told apart from a damaged one.
  EXPECT_EQ(ReadPageFile(Path("missing.image").c_str(), bitmap), PageRead::missing);
  eInstance_DecRef(bitmap);
}

TEST_F(AddImagesTest, OnlyAPageFileOfItsOwnNameInTheQueueFolderCounts) {
  const std::string folder = scratch;
  EXPECT_TRUE(IsQueuePageName(folder.c_str(), "1.2.3", (folder + "\\1.2.3.image").c_str()));
  EXPECT_FALSE(IsQueuePageName(folder.c_str(), "1.2.3", (folder + "\\1.2.4.image").c_str()));
  // A UID whose path climbs out of the folder with ".." is refused even though the name matches.
  EXPECT_FALSE(IsQueuePageName(folder.c_str(), "..\\x", (folder + "\\..\\x.image").c_str()));
  // A file of the right name in another folder doesn't count; nor does an empty or null UID below.
  EXPECT_FALSE(IsQueuePageName(folder.c_str(), "1.2.3", "C:\\windows\\1.2.3.image"));
  EXPECT_FALSE(IsQueuePageName(folder.c_str(), "", (folder + "\\.image").c_str()));
  EXPECT_FALSE(IsQueuePageName(folder.c_str(), nullptr, nullptr));
}

}  // namespace

namespace {

/* Modality is required in every image: a study queued without one is stored, and so sent, as
   "OT"; the caller's record keeps what it had. */
TEST_F(AddImagesTest, AStudyWithoutModalityIsQueuedAsOther) {
  const struct {
    const char * given; /* null: none */
    const char * stored;
  } cases[] = {{nullptr, "OT"}, {"", "OT"}, {"CT", "CT"}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.given ? c.given : "(null)");
    Instance * list = NewPageList();
    AddPage(list, 1, 2, 2);
    Instance * info = NewStudyInfo();
    StudyInfo::Data * d = StudyInfo::Of(info);
    eSystem_Delete(d->modality);
    // The test sets the record's own modality (freeing the old string first), or leaves it null.
    d->modality = c.given ? zovra::sys::CopyString(c.given) : nullptr;
    ASSERT_TRUE(ImageQueue::AddImages(queue, list, info));
    // The caller's record is left as it was: the "OT" goes only into the queue's copy.
    if (c.given) {
      EXPECT_STREQ(d->modality, c.given);
    } else {
      EXPECT_EQ(d->modality, nullptr);
    }
    /* The queue's copy of the study, as the sender reads it back. */
    Instance * row = NewStudyRow();
    bool found = false;
    // Walks every study row, keeps only the one whose Added UID matches this add, and frees each
    // string and record the getters hand back.
    for (bool more = zda::Row_First(row); more; more = zda::Row_Next(row)) {
      const char * uid = RowStudyEntries::addedUID.Get(row);
      if (uid && d->studyUID && strcmp(uid, d->studyUID) == 0) {
        found = true;
        Instance * stored = RowStudyEntries::info.Get(row);
        ASSERT_NE(stored, nullptr);
        EXPECT_STREQ(StudyInfo::Of(stored)->modality, c.stored);
        // StudyValuesOf on the stored record must give the same modality.
        EXPECT_EQ(StudyValuesOf(stored, uid).modality, c.stored);
        eInstance_Delete(stored);
      }
      eSystem_Delete((void *)uid);
    }
    ReleaseRow(row);
    EXPECT_TRUE(found);
    eInstance_DecRef(info);
    eInstance_DecRef(list);
  }
}

}  // namespace
