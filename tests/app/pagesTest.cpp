/* The main window's pages on the Test driver, with the page commands working on a preview, a page
   label and two arrows: preview sizes, the label and arrows, the index through delete, clear and
   load, Save's numbered files (checked by ImageMagick's identify), the bottom trim of scanned
   pages, a scan of three pages from the fake feeder, the page view outliving its page, and a
   seeded fuzz of page commands. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/pages.h"
#include "app/programBoxes.h"
#include "app/scanner.h"
#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "gui/controls/button.h"
#include "gui/controls/label.h"
#include "gui/controls/picture.h"
#include "gui/core/windowInternal.h"
#include "gui/dialogs/messageBox.h"
#include "object/containers/container.h"
#include "object/text/pathUtilities.h"
#include "tests/common/fuzz.h"
#include "tests/data/sqliteShell.h"
#include "tests/gui/inputFixture.h"
#include "tests/object/registryFixture.h"

/* Last: the system headers it brings define names the tree uses. */
#include "tests/app/fakeScanner.h"

#ifdef MessageBox
#undef MessageBox
#endif

using namespace zovra::com;
using namespace zovra::app;
using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;
using zovra::gui::DialogResult;
using zovra::gui::GuiApplication;
using zovra::gui::Window;
using zovra::gui::controls::Picture;

namespace {

// Each program box shown during a test, as "caption|text". SetUp clears it, so a test compares
// only the boxes its own commands raised.
std::vector<std::string> boxes;
// Installed by SetUp through SetProgramBoxShower. It records the box and ignores the owner and the
// trailing flags, so no modal box ever stops the test.
void RecordBox(Instance *, const char * caption, const char * text, uint32, bool) {
  boxes.push_back(std::string(caption) + "|" + text);
}

/* Pixel (x, y) of test page `seed`: opaque, never white. */
uint32 TestPixel(int seed, int x, int y) {
  // Alpha is always 0xFF and red is masked to 0x7F, so no pixel can equal white 0xFFFFFFFF and the
  // trim tests never mistake content for paper. For example, seed 1 at (0, 0) gives red 29, green
  // 1 and blue 7, which is 0xFF1D0107.
  return 0xFF000000u | (uint32)((x * 3 + seed * 29) & 0x7F) << 16 | (uint32)((y * 5 + seed) & 0xFF) << 8 |
         (uint32)((x + y + seed * 7) & 0xFF);
}

/* A held 32-bit page of w x h filled by TestPixel. */
Instance * NewPage(int w, int h, int seed) {
  Instance * page = Bitmap::New();
  eInstance_IncRef(page);
  // A stride of 0 leaves the row length to the allocator, so the fill below indexes by b->stride
  // rather than by w. The reference taken above belongs to the caller or to the list the page is
  // added to.
  EXPECT_TRUE(zovra::gfx::Bitmap_Allocate(page, nullptr, w, h, 0, PixelFormat::pixelFormat888, false));
  auto * b = Bitmap::Of(page);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      reinterpret_cast<uint32 *>(b->picture)[(size_t)y * b->stride + x] = TestPixel(seed, x, y);
  return page;
}

// Returns a reference, so tests both read pixels and overwrite them. It assumes a 32-bit page and
// a (x, y) inside it.
uint32 & PixelOf(Instance * page, int x, int y) {
  auto * b = Bitmap::Of(page);
  return reinterpret_cast<uint32 *>(b->picture)[(size_t)y * b->stride + x];
}

/* Runs `command` with the Unix shell; what it printed, "<no shell>" when it could not run. */
std::string HostOutput(const std::string & scratch, const std::string & command) {
  // Each call writes its own numbered output file, so a file left by an earlier call is never
  // taken for this call's output.
  static int serial;
  const std::string out = scratch + "\\host" + std::to_string(++serial) + ".out";
  const std::string unixOut = UnixPath(out);
  // Without a Unix-side path for the scratch file, the shell cannot be given a place to write, and
  // the call reports "<no shell>".
  if (unixOut.empty()) return "<no shell>";
  // The shell writes to a .tmp file and then renames it. The polled name therefore appears only
  // once the output is whole, and the loop below never reads half-written output.
  std::wstring line = Wide("Z:\\bin\\sh -c \"" + command + " > '" + unixOut + ".tmp' 2>&1; mv '" + unixOut + ".tmp' '" +
                           unixOut + "'\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return "<no shell>";
  // Both handles are closed at once because completion is detected by the output file appearing,
  // not by waiting on the process.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // 6000 polls of 10 ms give the command about a minute before the call settles for "<no shell>".
  for (int waited = 0; waited < 6000; waited++) {
    std::string output = ReadFileBytes(out);
    // ReadFileBytes gives "<missing>" while the file does not exist yet, as the Save test also
    // relies on.
    if (output != "<missing>") return output;
    Sleep(10);
  }
  return "<no shell>";
}

// A stage window with a preview, a page label and two arrow buttons, wired into a PageControls
// with a page list and an index. The page commands under test act on exactly this set.
class PagesTest : public InputFixture {
 protected:
  void RegisterMore() override {
    ASSERT_TRUE(RegisterScannerModule(app));
    ASSERT_TRUE(RegisterPagesModule(app));
  }
  void SetUp() override {
    InputFixture::SetUp();
    // Stops before building on a base fixture that already failed fatally.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CreateScannerModuleInstances());
    fake::current = &device;
    // Scanning goes to the fake device. fake::current must point at `device` before any scan.
    SetDeviceManagerCreator(fake::CreateManager);
    boxes.clear();
    SetProgramBoxShower(RecordBox);
    stage = eInstance_New(Window::_class);
    eInstance_IncRef(stage);
    Window::size.Set(stage, {780, 424});
    // A fixed 1024 x 768 desktop makes the page view's size predictable. Tests that need another
    // desktop set it again.
    Window::Of(Gui()->desktop)->clientSize = {1024, 768};
    controls.window = stage;
    controls.preview = Child(Picture::_class);
    controls.pageLabel = Child(zovra::gui::controls::Label::_class);
    controls.previousButton = Child(zovra::gui::controls::Button::_class);
    controls.nextButton = Child(zovra::gui::controls::Button::_class);
    // The preview starts at its full box before the stage is created. The refresh then resizes it
    // from each page.
    Window::size.Set(controls.preview, {PREVIEW_WIDTH, PREVIEW_HEIGHT});
    ASSERT_TRUE(Window::Create(stage));
    images = NewPageList(app);
    ASSERT_NE(images, nullptr);
    // The fixture holds the list until TearDown, which frees its pages and then drops this
    // reference.
    eInstance_IncRef(images);
    controls.images = images;
    // The commands write the index through this pointer, so every test reads the result straight
    // from currentImage.
    controls.currentImage = &currentImage;
  }
  // Teardown runs in reverse order: the pages and list first, then the scanner, then the stage
  // before its children's references. The hooks are reset before the scanner module goes.
  // device.live must then be 0, meaning every fake COM object was released.
  void TearDown() override {
    if (images) {
      Container::Free(images);
      eInstance_DecRef(images);
    }
    if (scanner) eInstance_DecRef(scanner);
    if (stage) {
      Window::Destroy(stage, 0);
      for (Instance * c : children) eInstance_DecRef(c);
      eInstance_DecRef(stage);
    }
    SetProgramBoxShower(nullptr);
    SetDeviceManagerCreator(nullptr);
    fake::current = nullptr;
    DestroyScannerModuleInstances();
    EXPECT_EQ(device.live, 0) << "fake COM objects left";
    InputFixture::TearDown();
  }
  // Each child is held, parented to the stage and remembered, so TearDown can release it after the
  // stage is destroyed.
  Instance * Child(Class * cls) {
    Instance * c = eInstance_New(cls);
    eInstance_IncRef(c);
    Window::parent.Set(c, stage);
    children.push_back(c);
    return c;
  }
  /* Appends a held page to the list, as Load does. */
  void Add(Instance * page) {
    // The page's held reference passes to the list, so the caller does not release it.
    Container::Add(images, Element_FromPointer(page));
    // The new last page becomes current, so with n pages the index is n - 1.
    currentImage = PageCount(images) - 1;
    RefreshPreview(controls);
  }
  std::string Label() {
    const char * c = Window::caption.Get(controls.pageLabel);
    // A null caption reads as "", the label shown when there is no page.
    return c ? c : "";
  }
  bool ArrowsEnabled() {
    const bool previous = !Window::disabled.Get(controls.previousButton);
    // Both arrows must be enabled together. The result is the previous arrow's state, and any
    // mismatch fails the test here.
    EXPECT_EQ(previous, !Window::disabled.Get(controls.nextButton));
    return previous;
  }
  /* Answers the next modal box over the stage with `answer`; its caption and contents. */
  void AnswerBox(DialogResult answer) {
    // The answer is queued before the command that opens the box and runs while the box is modal.
    // When no box is up, it does nothing. The box's lines are joined with no separator.
    zovra::gui::testing::QueueInput([this, answer] {
      Instance * box = Window::GetModalBlocker(stage);
      if (!box) return;
      const char * caption = Window::text.Get(box);
      std::string contents;
      for (auto * line =
               static_cast<zovra::gui::dialogs::MsgLine *>(zovra::gui::dialogs::MessageBox::Of(box)->lines.first);
           line; line = line->next)
        contents += line->text ? line->text : "";
      asked.push_back(std::string(caption ? caption : "") + "|" + contents);
      // Destroying the box with `answer` as its result is what the waiting command reads as the
      // user's choice.
      Window::Destroy(box, (int64)answer);
    });
  }
  /* A window's client area grabbed into a new held bitmap. */
  Instance * GrabClient(Instance * window) {
    Instance * display = Window::Of(window)->display;
    zovra::gfx::Display_Lock(display, true);
    // The window is drawn under the display lock before grabbing, so pending drawing reaches the
    // grab.
    zovra::gui::UpdateDisplay(window);
    zovra::gfx::Display_Unlock(display);
    const auto * w = Window::Of(window);
    // Box corners are inclusive. A 72 x 62 client at (0, 0) spans 0..71 by 0..61.
    const zovra::gui::Box client{w->clientStart.x, w->clientStart.y, w->clientStart.x + w->clientSize.w - 1,
                                 w->clientStart.y + w->clientSize.h - 1};
    Instance * bitmap = Bitmap::New();
    // The grab is returned held, and the caller releases it.
    eInstance_IncRef(bitmap);
    EXPECT_TRUE(zovra::gui::Grab(window, bitmap, &client, true));
    return bitmap;
  }

  fake::Device device;
  Instance * stage = nullptr;
  std::vector<Instance *> children;
  Instance * images = nullptr;
  Instance * scanner = nullptr;
  int currentImage = 0;
  PageControls controls{};
  std::vector<std::string> asked;
};

// Bitmaps count as equal when their size and format match and each row's visible bytes match.
// Stride padding is never compared.
bool SameBitmaps(Instance * a, Instance * b) {
  auto * x = Bitmap::Of(a);
  auto * y = Bitmap::Of(b);
  if (x->width != y->width || x->height != y->height || x->pixelFormat != y->pixelFormat) return false;
  // The depth shift turns a pixel count into bytes. It gives the row length here and each row's
  // offset as r * stride in the loop.
  const int bytes = x->width << zovra::gfx::GetColorDepthShifts(x->pixelFormat);
  for (int r = 0; r < x->height; r++)
    if (memcmp(x->picture + ((size_t)r * x->stride << zovra::gfx::GetColorDepthShifts(x->pixelFormat)),
               y->picture + ((size_t)r * y->stride << zovra::gfx::GetColorDepthShifts(y->pixelFormat)), (size_t)bytes))
      return false;
  return true;
}

TEST_F(PagesTest, ThePreviewTakesItsSizeFromThePage) {
  const struct {
    int w, h;
    int previewW, previewH;
  } cases[] = {
      {1000, 2000, 176, 352},                         /* portrait */
      {2000, 1000, 320, 160},                         /* landscape */
      {500, 500, 320, 320},                           /* square */
      {1, 1, 320, 320},       {1000, 1100, 320, 352}, /* exactly 1.1: not taller */
      {1000, 1101, 319, 352}, {65535, 1, 320, 1},     /* a line still shows */
      {1, 65535, 1, 352},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Add(NewPage(c.w, c.h, 1));
    EXPECT_EQ(Window::Of(controls.preview)->size.w, c.previewW);
    EXPECT_EQ(Window::Of(controls.preview)->size.h, c.previewH);
    // Emptying the list between cases makes each Add's page the only page and the current one.
    Container::Free(images);
  }
  /* Without a page the preview keeps its size. */
  currentImage = -1;
  RefreshPreview(controls);
  // These are the sizes left by the last case, 1 x 65535.
  EXPECT_EQ(Window::Of(controls.preview)->size.w, 1);
  EXPECT_EQ(Window::Of(controls.preview)->size.h, 352);
}

TEST_F(PagesTest, TheIndexLabelAndArrowsFollowEveryCommand) {
  std::vector<std::string> files;
  // The widths 21, 22 and 23 identify which page is current after each step.
  for (int seed = 1; seed <= 3; seed++) {
    Instance * page = NewPage(20 + seed, 10, seed);
    files.push_back(Path("page" + std::to_string(seed) + ".png"));
    ASSERT_TRUE(zovra::gfx::Bitmap_Save(page, files.back().c_str(), nullptr, nullptr));
    eInstance_DecRef(page);
  }
  // A real PNG signature followed by bytes that are no picture.
  ASSERT_TRUE(WriteFileBytes(Path("broken.png"), "\x89PNG\r\n\x1a\nnot a picture"));
  // With no pages, the label is empty and both arrows are disabled.
  RefreshPreview(controls);
  EXPECT_EQ(Label(), "");
  EXPECT_FALSE(ArrowsEnabled());

  enum Step { load, loadBroken, previous, next, remove, clearCancelled, clearOk };
  // Previous and next stop at the ends rather than wrapping. Delete keeps the position when it can
  // and otherwise falls back one place, reaching -1 when the list empties. A load makes the last
  // page current. A confirmed clear leaves the index at 0 with no pages, and the next delete
  // brings it to -1.
  const struct {
    Step step;
    int index; /* currentImage after it */
    const char * label;
    int width; /* the current page's width; 0: none */
  } steps[] = {
      {load, 2, "3 / 3", 23},
      {loadBroken, 2, "3 / 3", 23},
      {previous, 1, "2 / 3", 22},
      {previous, 0, "1 / 3", 21},
      {previous, 0, "1 / 3", 21},
      {next, 1, "2 / 3", 22},
      {next, 2, "3 / 3", 23},
      {next, 2, "3 / 3", 23},
      {remove, 1, "2 / 2", 22},
      {previous, 0, "1 / 2", 21},
      {remove, 0, "1 / 1", 22},
      {remove, -1, "", 0},
      {remove, -1, "", 0},
      {previous, -1, "", 0},
      {next, -1, "", 0},
      {load, 2, "3 / 3", 23},
      {clearCancelled, 2, "3 / 3", 23},
      {clearOk, 0, "", 0},
      {remove, -1, "", 0},
      {load, 2, "3 / 3", 23},
  };
  int i = 0;
  for (const auto & s : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    // Each clear step checks only the questions its own command asked.
    asked.clear();
    switch (s.step) {
    case load: LoadPages(controls, files); break;
    case loadBroken: LoadPages(controls, {Path("broken.png"), Path("missing.png")}); break;
    case previous: PreviousPage(controls); break;
    case next: NextPage(controls); break;
    case remove: DeletePage(controls); break;
    case clearCancelled:
    case clearOk:
      AnswerBox(s.step == clearOk ? DialogResult::ok : DialogResult::cancel);
      ClearPages(controls);
      EXPECT_EQ(asked, std::vector<std::string>{"Clear All Images|Clear all images?"});
      break;
    }
    EXPECT_EQ(currentImage, s.index);
    EXPECT_EQ(Label(), s.label);
    // The arrows are enabled exactly when the label shows a page.
    EXPECT_EQ(ArrowsEnabled(), s.label[0] != 0);
    Instance * page = PageAt(images, currentImage);
    EXPECT_EQ(page ? Bitmap::Of(page)->width : 0, s.width);
    // The preview shows the very instance the list holds at the index, or nothing when there is no
    // current page.
    EXPECT_EQ(Picture::Of(controls.preview)->bitmapImage, page);
  }
  /* Only the broken files' load said anything. */
  EXPECT_EQ(boxes, std::vector<std::string>{"Images Not Loaded|These files could not be read:"
                                            "\nbroken.png: not a picture"
                                            "\nmissing.png: could not be opened"});
}

/* A PNG with transparency loads laid on white: the page the preview shows and the queue takes.
   Pixels 0xAARRGGBB and the same on white: each channel c * a / 255 + 255 - a, rounded. */
TEST_F(PagesTest, APictureWithTransparencyLoadsOnWhite) {
  const struct {
    uint32 pixel, onWhite;
  } seeThrough[] = {
      {0x00000000, 0xFFFFFFFF}, /* transparent black: paper */
      {0x00123456, 0xFFFFFFFF}, /* transparent colour */
      {0x80FF0000, 0xFFFF7F7F}, /* half red: 255, 127 (32385 / 255), 127 */
      {0x40000000, 0xFFBFBFBF}, /* a quarter black: 191 (48705 / 255) */
      {0xFF123456, 0xFF123456}, /* opaque: as it is */
  };
  const int width = (int)std::size(seeThrough);
  Instance * picture = NewPage(width, 2, 1);
  // Row 0 keeps NewPage's opaque pixels, which must load unchanged. Row 1 gets one test pixel per
  // column.
  for (int x = 0; x < width; x++) PixelOf(picture, x, 1) = seeThrough[x].pixel;
  ASSERT_TRUE(zovra::gfx::Bitmap_Save(picture, Path("see-through.png").c_str(), nullptr, nullptr));
  LoadPages(controls, {Path("see-through.png")});
  EXPECT_TRUE(boxes.empty());
  Instance * page = Picture::Of(controls.preview)->bitmapImage;
  ASSERT_NE(page, nullptr);
  // The preview and the list share the loaded page.
  EXPECT_EQ(page, PageAt(images, 0));
  // The loaded page has no alpha: the transparency was flattened onto white.
  ASSERT_EQ(Bitmap::Of(page)->pixelFormat, PixelFormat::pixelFormat888);
  for (int x = 0; x < width; x++) {
    EXPECT_EQ(PixelOf(page, x, 0), TestPixel(1, x, 0));
    EXPECT_EQ(PixelOf(page, x, 1), seeThrough[x].onWhite) << std::hex << seeThrough[x].pixel;
  }
  eInstance_DecRef(picture);
}

/* Load takes the files it can read and names the others in one box after them, each with why. */
TEST_F(PagesTest, LoadNamesEveryFileItCouldNotRead) {
  Instance * picture = NewPage(200, 150, 3);
  ASSERT_TRUE(zovra::gfx::Bitmap_Save(picture, Path("whole.jpg").c_str(), nullptr, nullptr));
  ASSERT_TRUE(zovra::gfx::Bitmap_Save(picture, Path("good.png").c_str(), nullptr, nullptr));
  eInstance_DecRef(picture);
  const std::string jpeg = ReadFileBytes(Path("whole.jpg"));
  ASSERT_GT(jpeg.size(), 1000u);
  // The first two fifths of a real JPEG are reported as "cut short", which is distinct from bytes
  // that are no picture at all.
  ASSERT_TRUE(WriteFileBytes(Path("cut.jpg"), jpeg.substr(0, jpeg.size() * 2 / 5)));
  ASSERT_TRUE(WriteFileBytes(Path("garbage.png"), "these are not the bytes of a picture"));
  ASSERT_TRUE(WriteFileBytes(Path("empty.bmp"), ""));
  // A directory with a picture's name is reported as "not a picture", not as a file that could not
  // be opened.
  ASSERT_TRUE(CreateDirectoryW(Wide(Path("x.jpg")).c_str(), nullptr));
  /* Wider than a DICOM image's 16-bit Columns. */
  Instance * wide = NewPage(65536, 1, 4);
  ASSERT_TRUE(zovra::gfx::Bitmap_Save(wide, Path("wide.png").c_str(), nullptr, nullptr));
  eInstance_DecRef(wide);

  LoadPages(controls, {Path("garbage.png"), Path("whole.jpg"), Path("empty.bmp"), Path("x.jpg"), Path("cut.jpg"),
                       Path("missing.png"), Path("wide.png"), Path("good.png")});
  // The files that failed are listed in the order they were given, in one box.
  EXPECT_EQ(boxes, std::vector<std::string>{"Images Not Loaded|These files could not be read:"
                                            "\ngarbage.png: not a picture"
                                            "\nempty.bmp: not a picture"
                                            "\nx.jpg: not a picture"
                                            "\ncut.jpg: cut short"
                                            "\nmissing.png: could not be opened"
                                            "\nwide.png: too large"});
  ASSERT_EQ(PageCount(images), 2);
  EXPECT_EQ(Bitmap::Of(PageAt(images, 0))->width, 200);
  EXPECT_EQ(Bitmap::Of(PageAt(images, 1))->width, 200);
  // The last readable file, good.png, is current.
  EXPECT_EQ(currentImage, 1);
  EXPECT_EQ(Label(), "2 / 2");
}

TEST_F(PagesTest, SaveWritesNumberedFilesInTheChosenFormat) {
  // The pages are 31 x 21, 32 x 22 and 33 x 23, which is what identify must report for files 0, 1
  // and 2.
  for (int seed = 1; seed <= 3; seed++) Add(NewPage(30 + seed, 20 + seed, seed));
  const struct {
    const char * name;
    const char * files[3];
    const char * format; /* identify's name; null: nothing written */
  } cases[] = {
      {"scan.jpg", {"scan.jpg", "scan0001.jpg", "scan0002.jpg"}, "JPEG"},
      {"scan.png", {"scan.png", "scan0001.png", "scan0002.png"}, "PNG"},
      {"scan.xyz", {"scan.xyz", "scan0001.xyz", "scan0002.xyz"}, nullptr},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Page 0 keeps the chosen name, and the later pages get a four-digit number before the
    // extension.
    SavePages(controls, Path(c.name).c_str());
    for (int i = 0; i < 3; i++) {
      const std::string file = Path(c.files[i]);
      if (!c.format) {
        EXPECT_EQ(ReadFileBytes(file), "<missing>") << c.files[i];
        continue;
      }
      const std::string unixFile = UnixPath(file);
      // identify prints the format, width and height, which checks the content written as well as
      // the file name.
      EXPECT_EQ(HostOutput(scratch, "identify -format '%m %w %h' '" + unixFile + "'"),
                std::string(c.format) + " " + std::to_string(31 + i) + " " + std::to_string(21 + i));
    }
    // For an unknown extension, nothing is written, and each of the three pages raises its own
    // error box.
    const std::vector<std::string> errors(c.format ? 0 : 3, "Error Saving Image|The image could not be saved.");
    EXPECT_EQ(boxes, errors);
  }
}

TEST_F(PagesTest, NumberedNamesKeepTheChosenExtensionAndNeverCut) {
  char path[zovra::sys::MAX_LOCATION];
  const struct {
    const char * chosen;
    int index;
    const char * expected; /* null: refused */
  } cases[] = {
      {"C:\\scans\\scan.png", 0, "C:\\scans\\scan.png"},
      {"C:\\scans\\scan.png", 1, "C:\\scans\\scan0001.png"},
      {"C:\\scans\\scan.png", 12, "C:\\scans\\scan0012.png"},
      {"C:\\scans\\scan.png", 12345, "C:\\scans\\scan12345.png"},
      {"C:\\a.b\\scan", 2, "C:\\a.b\\scan0002"},
      {"C:\\scans\\scan.tar.jpg", 1, "C:\\scans\\scan.tar0001.jpg"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + " " + std::to_string(c.index));
    ASSERT_TRUE(NumberedPagePath(c.chosen, c.index, path));
    EXPECT_STREQ(path, c.expected);
  }
  /* A name that fits only without the number is refused, not cut. */
  std::string longName = "C:\\" + std::string(zovra::sys::MAX_LOCATION - 9, 'a') + ".png";
  ASSERT_EQ(longName.size(), (size_t)zovra::sys::MAX_LOCATION - 2);
  EXPECT_TRUE(NumberedPagePath(longName.c_str(), 0, path));
  EXPECT_FALSE(NumberedPagePath(longName.c_str(), 1, path));
}

TEST_F(PagesTest, TheTrimCutsOnlyWhiteRowsAtTheBottom) {
  enum Fill { content, white, nearWhite };
  const struct {
    const char * name;
    int height;
    int firstWhite; /* rows from here down are filled with `bottom` */
    Fill bottom;
    int keptRows; /* 0: the page is dropped */
  } cases[] = {
      {"lower half white", 10, 5, white, 5},
      {"no white rows", 10, 10, white, 10},
      {"all white", 10, 0, white, 0},
      {"one row, content", 1, 1, white, 1},
      {"one row, white", 1, 0, white, 0},
      {"last row white", 10, 9, white, 9},
      {"0x00FFFFFF is not white", 10, 4, nearWhite, 10},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    Instance * page = NewPage(17, c.height, 3);
    for (int y = c.firstWhite; y < c.height; y++)
      for (int x = 0; x < 17; x++) PixelOf(page, x, y) = c.bottom == nearWhite ? 0x00FFFFFFu : 0xFFFFFFFFu;
    /* One pixel of content in the rightmost column of a row keeps that row. */
    Instance * original = NewPage(17, c.height, 3);
    // An untouched copy to compare against, because the call below may give back the page itself
    // or a new bitmap.
    ASSERT_TRUE(zovra::gfx::Bitmap_Copy(original, page));
    // For white fill, KeptRows is the first white row counted from the bottom run. For near-white
    // fill, no row is white, so every row is kept.
    EXPECT_EQ(KeptRows(page), c.bottom == nearWhite ? c.height : c.firstWhite);
    Instance * kept = TrimScannedPage(page);
    if (!c.keptRows) {
      EXPECT_EQ(kept, nullptr);
    } else {
      ASSERT_NE(kept, nullptr);
      // When nothing is cut, the same instance comes back. After a cut, a new bitmap comes back.
      // The test then releases only what was returned, never `page`.
      EXPECT_EQ(kept == page, c.keptRows == c.height);
      EXPECT_EQ(Bitmap::Of(kept)->width, 17);
      ASSERT_EQ(Bitmap::Of(kept)->height, c.keptRows);
      for (int y = 0; y < c.keptRows; y++)
        for (int x = 0; x < 17; x++) ASSERT_EQ(PixelOf(kept, x, y), PixelOf(original, x, y)) << x << "," << y;
      eInstance_DecRef(kept);
    }
    eInstance_DecRef(original);
  }
  /* A single content pixel at the far right of a row keeps that row. */
  Instance * page = NewPage(9, 6, 1);
  for (int y = 2; y < 6; y++)
    for (int x = 0; x < 9; x++) PixelOf(page, x, y) = 0xFFFFFFFFu;
  // One bit below white in the last column makes row 3 content. Only rows 4 and 5 are trimmed,
  // which leaves 4 rows.
  PixelOf(page, 8, 3) = 0xFFFFFFFEu;
  EXPECT_EQ(KeptRows(page), 4);
  eInstance_DecRef(page);
}

TEST_F(PagesTest, AScanOfThreePagesAppendsThemInOrderWithTheLastCurrent) {
  Add(NewPage(5, 5, 9)); /* a page already there stays first */
  fake::ItemSpec item;
  // The three pages are 37, 39 and 41 wide and 23, 24 and 25 high. The third field alternates 24,
  // 8, 24.
  for (int i = 0; i < 3; i++) item.pages.push_back({37 + 2 * i, 23 + i, i % 2 ? 8 : 24, 1 + i});
  device.items.push_back(item);
  // The scan command runs with the application locked, as it would from the GUI.
  GuiApplication::Lock(app);
  ScanPages(controls, &scanner);
  GuiApplication::Unlock(app);
  // The transfer has finished by the time ScanPages returns, so the pages can be checked at once.
  EXPECT_FALSE(PageTransferRunning());
  ASSERT_NE(scanner, nullptr);
  ASSERT_EQ(PageCount(images), 4);
  EXPECT_EQ(currentImage, 3);
  EXPECT_EQ(Label(), "4 / 4");
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE("page " + std::to_string(i));
    Instance * page = PageAt(images, i + 1);
    const fake::Page & source = item.pages[(size_t)i];
    ASSERT_EQ(Bitmap::Of(page)->pixelFormat, PixelFormat::pixelFormat888);
    ASSERT_EQ(Bitmap::Of(page)->width, source.width);
    ASSERT_EQ(Bitmap::Of(page)->height, source.height);
    for (int y = 0; y < source.height; y++)
      for (int x = 0; x < source.width; x++)
        ASSERT_EQ(PixelOf(page, x, y) & 0xFFFFFF, fake::PageColor(source, x, y)) << x << "," << y;
  }
  /* A cancelled dialog adds nothing and keeps the index; the scanner found stays. */
  device.dialog = S_FALSE;
  Instance * kept = scanner;
  GuiApplication::Lock(app);
  ScanPages(controls, &scanner);
  GuiApplication::Unlock(app);
  // The scanner instance found by the first scan is reused, not found again.
  EXPECT_EQ(scanner, kept);
  EXPECT_EQ(PageCount(images), 4);
  EXPECT_EQ(currentImage, 3);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PagesTest, WithoutAScannerScanSaysSo) {
  // The fake reports that no device is available when a scanner is selected.
  device.select = WIA_S_NO_DEVICE_AVAILABLE;
  GuiApplication::Lock(app);
  ScanPages(controls, &scanner);
  GuiApplication::Unlock(app);
  // No scanner instance is kept, and the list is untouched.
  EXPECT_EQ(scanner, nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"No Scanner Found|No WIA Scanner Found."});
  EXPECT_EQ(PageCount(images), 0);
}

TEST_F(PagesTest, APageViewOutlivesItsPageAndGivesEverythingBack) {
  /* A first view warms what every window shares (the skin's pictures, the display's caches). */
  Add(NewPage(40, 30, 1));
  // The baseline is taken after the first view, so blocks kept for later windows do not count as
  // leaks.
  Window::Destroy(OpenPageView(PageAt(images, 0)), 0);
  Container::Free(images);
  RefreshPreview(controls);
  const int before = LivePooledBlocks();

  Add(NewPage(40, 30, 2));
  Add(NewPage(50, 20, 3));
  currentImage = 0;
  RefreshPreview(controls);
  Instance * view = nullptr;
  {
    /* Only a current page opens a view. */
    currentImage = -1;
    ViewCurrentPage(controls);
    currentImage = 2;
    ViewCurrentPage(controls);
    currentImage = 0;
  }
  Instance * page = PageAt(images, 0);
  view = OpenPageView(page);
  ASSERT_NE(view, nullptr);
  // The client is the page plus 32 pixels each way.
  EXPECT_EQ(Window::Of(view)->clientSize.w, 40 + 32);
  EXPECT_EQ(Window::Of(view)->clientSize.h, 30 + 32);
  EXPECT_EQ(Window::Of(view)->parent, Gui()->desktop);
  Instance * shown = GrabClient(view);
  /* The page shows whole somewhere in the view. */
  bool found = false;
  // Every offset where a 40 x 30 area fits is tried. The page counts as shown if all its colour
  // bits appear at one offset.
  for (int oy = 0; !found && oy + 30 <= Bitmap::Of(shown)->height; oy++)
    for (int ox = 0; !found && ox + 40 <= Bitmap::Of(shown)->width; ox++) {
      bool all = true;
      for (int y = 0; all && y < 30; y++)
        for (int x = 0; all && x < 40; x++)
          all = (PixelOf(shown, ox + x, oy + y) & 0xFFFFFF) == (TestPixel(2, x, y) & 0xFFFFFF);
      found = all;
    }
  EXPECT_TRUE(found);

  /* Delete, clear and a list emptied as Send empties it: the view still shows its page. */
  DeletePage(controls);
  EXPECT_EQ(PageCount(images), 1);
  Add(NewPage(40, 30, 4));
  AnswerBox(DialogResult::ok);
  ClearPages(controls);
  EXPECT_EQ(PageCount(images), 0);
  Add(NewPage(40, 30, 5));
  Container::Free(images);
  RefreshPreview(controls);
  Instance * after = GrabClient(view);
  EXPECT_TRUE(SameBitmaps(shown, after));
  // The view still refers to the same page after the list let it go.
  EXPECT_EQ(PageView::Of(view)->page, page);
  eInstance_DecRef(after);
  eInstance_DecRef(shown);

  Window::Destroy(view, 0);
  // Closing the view releases the page and every block the view used, back to the baseline.
  EXPECT_EQ(LivePooledBlocks(), before);
}

TEST_F(PagesTest, APageViewFitsTheDesktopLessAMargin) {
  const struct {
    int pageW, pageH, deskW, deskH;
    int clientW, clientH;
  } cases[] = {
      {40, 30, 1024, 768, 72, 62},       /* the whole page and a margin */
      {2480, 3508, 1024, 768, 956, 700}, /* an A4 page at 300 dpi: the desktop less 100, and the margin */
      {300, 50, 350, 120, 282, 52},
      {30, 30, 80, 60, 32, 32}, /* a desktop under 100 pixels: the margin alone */
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::to_string(c.pageW) + " x " + std::to_string(c.pageH));
    Window::Of(Gui()->desktop)->clientSize = {c.deskW, c.deskH};
    Instance * page = NewPage(c.pageW, c.pageH, 1);
    Instance * view = OpenPageView(page);
    ASSERT_NE(view, nullptr);
    /* The client size asked for: scroll bars, when shown, take their room from it. */
    EXPECT_EQ(Window::Of(view)->sizeAnchor.size.w, c.clientW);
    EXPECT_EQ(Window::Of(view)->sizeAnchor.size.h, c.clientH);
    EXPECT_TRUE(Window::Of(view)->sizeAnchor.isClientW && Window::Of(view)->sizeAnchor.isClientH);
    EXPECT_EQ(Window::caption.Get(view) ? std::string(Window::caption.Get(view)) : "", "");
    // Shown with an empty caption on white.
    EXPECT_EQ(Window::background.Get(view), 0xFFFFFFu);
    EXPECT_EQ(PageView::Of(view)->page, page);
    Window::Destroy(view, 0);
    eInstance_DecRef(page);
  }
}

/* Random page commands on small pages: the index stays within -1..n-1, the label agrees, and
   every block comes back once the pages and views are gone. */
TEST_F(PagesTest, FuzzedPageCommandsKeepTheIndexInRange) {
  std::vector<std::string> files;
  for (int seed = 1; seed <= 3; seed++) {
    Instance * page = NewPage(3 + seed, 2 + seed, seed);
    files.push_back(Path("p" + std::to_string(seed) + ".bmp"));
    ASSERT_TRUE(zovra::gfx::Bitmap_Save(page, files.back().c_str(), nullptr, nullptr));
    eInstance_DecRef(page);
  }
  // A file that does not exist makes some loads fail and raise a box, without changing the list.
  files.push_back(Path("missing.bmp"));
  /* Warm the shared caches once. */
  Add(NewPage(4, 3, 1));
  Window::Destroy(OpenPageView(PageAt(images, 0)), 0);
  Container::Free(images);
  currentImage = 0;
  RefreshPreview(controls);
  const int before = LivePooledBlocks();

  // Forty seeded runs of up to 39 steps. Choices 0 to 6 are commands, and 7 closes a random open
  // view.
  fuzz::Run(40, [&](fuzz::Rng & random, uint64_t) {
    std::vector<Instance *> views;
    for (int step = 0, steps = (int)random.Below(40); step < steps; step++) {
      switch (random.Below(8)) {
      case 0: LoadPages(controls, {files[(size_t)random.Below(files.size())]}); break;
      case 1: DeletePage(controls); break;
      case 2:
        AnswerBox(random.Below(2) ? DialogResult::ok : DialogResult::cancel);
        ClearPages(controls);
        break;
      case 3: PreviousPage(controls); break;
      case 4: NextPage(controls); break;
      case 5:
        if (Instance * page = PageAt(images, currentImage)) {
          if (Instance * view = OpenPageView(page)) {
            // The test holds each view it opened until it closes that view itself.
            eInstance_IncRef(view);
            views.push_back(view);
          }
        }
        break;
      case 6: /* as Send leaves them: the list emptied, the index as it was */
        // The preview lets go of its page first, as Send does, and only then is the list emptied.
        Picture::bitmapImage.Set(controls.preview, nullptr);
        Container::Free(images);
        RefreshPreview(controls);
        break;
      default:
        if (!views.empty()) {
          const size_t v = (size_t)random.Below(views.size());
          Window::Destroy(views[v], 0);
          eInstance_DecRef(views[v]);
          views.erase(views.begin() + (long)v);
        }
      }
      /* With pages the index designates one; without, it designates none (Send leaves it). */
      const int n = PageCount(images);
      // After Send's emptying, the index may stay at its old value with no pages, so only the
      // lower bound holds when n is 0.
      ASSERT_GE(currentImage, -1);
      if (n > 0) {
        ASSERT_LE(currentImage, n - 1);
      }
      if (n > 0) {
        ASSERT_EQ(Label(), std::to_string(currentImage + 1) + " / " + std::to_string(n));
      } else {
        ASSERT_EQ(Label(), "");
      }
    }
    // The remaining views are closed and the list emptied, so each run must end at the warmed
    // baseline.
    for (Instance * view : views) {
      Window::Destroy(view, 0);
      eInstance_DecRef(view);
    }
    Picture::bitmapImage.Set(controls.preview, nullptr);
    Container::Free(images);
    currentImage = 0;
    RefreshPreview(controls);
    ASSERT_EQ(LivePooledBlocks(), before);
  });
}

}  // namespace
