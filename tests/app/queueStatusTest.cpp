/* The queue's log window: the status colours drawn by ColoredString into a frame-buffer bitmap
   whose font is blocks (each byte a cell 7 pixels wide, its glyph filling columns 0-5 and rows
   0-8, so every pixel of a text has the text's colour), the look-up of a study's row, the Delete
   key with its confirmation, and the PleaseWait window while a study is queued. */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/imageQueue.h"
#include "app/pleaseWait.h"
#include "app/queueStatus.h"
#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbDriver.h"
#include "graphics/surface.h"
#include "gui/controls/listBox.h"
#include "gui/controls/progressBar.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/key.h"
#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "gui/dialogs/messageBox.h"
#include "tests/app/imageQueueFixture.h"
#include "tests/common/fuzz.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"

#undef MessageBox

using namespace zovra::com;
using namespace zovra::app;
using namespace zovra::gfx;
using zovra::gui::KeyCode;
using zovra::gui::Window;
using zovra::gui::controls::DataDisplayFlags;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::gui::controls::ProgressBar;

namespace {

// Block font metrics: each byte advances 7 pixels and fills a 6 by 9 block, so neighbouring blocks
// never overlap. A text's pixel count is its length times 54; for example, "2/5" gives 3 × 54 =
// 162 pixels.
constexpr int cell = 7, glyphW = 6, glyphH = 9;

// Either out pointer may be null and is then left alone. Width counts cells, not glyphs, so
// "QUEUED" is 6 × 7 = 42 wide. Height is one row taller than a glyph.
void Blocks_TextExtent(Instance *, Instance *, const char *, int len, int * w, int * h) {
  if (w) *w = cell * len;
  if (h) *h = glyphH + 1;
}
// The text's bytes are ignored and only its length counts. Each byte becomes six one-pixel-wide
// vertical lines drawn by the LFB driver in the surface's current foreground. So every text pixel
// has the colour the caller set before the call.
void Blocks_WriteText(Instance * display, Instance * surface, int x, int y, const char *, int len) {
  for (int i = 0; i < len; i++)
    for (int column = 0; column < glyphW; column++)
      DisplayDriver::DrawLine(GetLFBDriver(), display, surface, x + i * cell + column, y, x + i * cell + column,
                              y + glyphH - 1);
}

// The class derives from the LFB display driver and overrides only text measuring and text
// writing. A bitmap switched to it draws everything else as the LFB driver does, but draws text as
// blocks.
struct StatusBlockLFB : RuntimeClass<StatusBlockLFB> {
  static constexpr ClassDeclaration declaration{"test::StatusBlockLFB", "zovra::gfx::drivers::LFBDisplayDriver",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<StatusBlockLFB> & c) {
    c.ClassLevelValue(DisplayDriver::name, "StatusBlockLFB");
    c.Override(DisplayDriver::TextExtent, Blocks_TextExtent);
    c.Override(DisplayDriver::WriteText, Blocks_WriteText);
  }
};

/* The log window's log, recording the PleaseWait window's range and progress at each step. */
struct WatchedLog : QueueStatusLog {
  using QueueStatusLog::QueueStatusLog;
  // The base runs first, so the recorded state is what the base leaves after this step. Without a
  // PleaseWait window the step is recorded as "no window". Otherwise the entry is the bar's
  // progress over its range, plus whether the window is both created and modal. For example, the
  // second of three pages gives "2/3 modal".
  void QueuingProgress(int done) override {
    QueueStatusLog::QueuingProgress(done);
    if (!pleaseWait) {
      steps.push_back("no window");
      return;
    }
    Instance * bar = PleaseWait::Of(pleaseWait)->progress;
    steps.push_back(std::to_string(ProgressBar::progress.Get(bar)) + "/" + std::to_string(ProgressBar::range.Get(bar)) +
                    (Window::created.Get(pleaseWait) && Window::isModal.Get(pleaseWait) ? " modal" : " not shown"));
  }
  // Holds one entry per QueuingProgress call, in call order. The vector is never cleared, so it
  // spans every study queued in one test.
  std::vector<std::string> steps;
};

// RegisterMore installs the test GUI interface and driver, the block-font driver class and the
// queue status module. SetUp then builds a 400 x 200 QueueStatus window and hooks a WatchedLog and
// the fixture's queue into the queue code. TearDown undoes these steps in reverse order.
class QueueStatusTest : public ImageQueueFixture {
 protected:
  void RegisterMore() override {
    ASSERT_TRUE(zovra::gui::testing::RegisterTestInterface(app));
    zovra::gui::testing::ResetTestDriver();
    zovra::gui::testing::UseTestDriver();
    ASSERT_NE(RegisterRuntimeClass<StatusBlockLFB>(app), nullptr);
    ASSERT_TRUE(RegisterQueueStatusModule(app));
  }
  // If the base SetUp failed fatally, the test stops here with window and statusLog still null.
  // TearDown checks both of these, so it still runs cleanly.
  void SetUp() override {
    ImageQueueFixture::SetUp();
    if (HasFatalFailure()) return;
    zovra::gui::GuiApplication::Initialize(app, true);
    window = QueueStatus::New();
    ASSERT_NE(window, nullptr);
    // The fixture holds its own reference, which TearDown drops after destroying the window.
    eInstance_IncRef(window);
    Window::size.Set(window, {400, 200});
    ASSERT_TRUE(Window::Create(window));
    // The log needs the created window, so it comes after Create. It stays owned by the fixture.
    statusLog = new WatchedLog(window);
    SetQueueLog(statusLog);
    SetCancellingQueue(queue);
  }
  // The log and the cancelling queue are unhooked before the log is deleted, so no queue call can
  // reach a freed log. The window is destroyed only if it was created and not already destroyed.
  void TearDown() override {
    SetCancellingQueue(nullptr);
    SetQueueLog(nullptr);
    delete statusLog;
    if (window) {
      if (Window::created.Get(window) && !Window::destroyed.Get(window)) Window::Destroy(window, 0);
      eInstance_DecRef(window);
    }
    ImageQueueFixture::TearDown();
    zovra::gui::testing::ResetTestDriver();
  }

  Instance * List() { return QueueStatus::Of(window)->list; }
  // A null status becomes "(none)" so it can be compared as a string.
  std::string StatusOf(Instance * row) {
    const char * s = QueueStatus::Status(window, row);
    return s ? s : "(none)";
  }
  /* Queues a study of `pages` pages through AddImages; its Added UID. */
  std::string QueueStudy(int pages) {
    // Pages are numbered 1 to `pages`. If AddImages fails or sets no studyUID, the result is
    // empty, and FindLogRow on an empty UID then finds no row.
    Instance * list = NewPageList();
    for (int p = 1; p <= pages; p++) AddPage(list, p, 3, 2);
    Instance * info = NewStudyInfo();
    const bool ok = ImageQueue::AddImages(queue, list, info);
    EXPECT_TRUE(ok);
    const std::string uid = ok && StudyInfo::Of(info)->studyUID ? StudyInfo::Of(info)->studyUID : "";
    eInstance_DecRef(info);
    eInstance_DecRef(list);
    return uid;
  }
  /* The Delete key (or `key`) on `row`, the box that asks answered with `answer` (nothing when
     no box comes); the box's caption and contents as "caption|contents". */
  std::string PressOnRow(Instance * row, zovra::gui::DialogResult answer, uint32 key = KeyCode::del) {
    // The answer stays empty when no box was modal at the moment the queued input ran.
    std::string asked;
    // `asked` is captured by reference, so the input must run during the key handling below, while
    // a confirmation box is open. It closes that box with `answer` as its result.
    zovra::gui::testing::QueueInput([&, answer] {
      Instance * box = Window::GetModalBlocker(window);
      if (!box) return;
      const char * caption = Window::text.Get(box);
      std::string contents;
      // The message lines are joined with newlines and appended after the caption and a '|'. For
      // example, this gives "Confirm Cancel Queued Study|Cancel this queued study?\nUID: "
      // followed by the UID.
      for (auto * line = static_cast<zovra::gui::dialogs::MsgLine *>(zovra::gui::dialogs::MessageBox::Of(box)->lines.first);
           line; line = line->next)
        contents += (contents.empty() ? "" : "\n") + std::string(line->text ? line->text : "");
      asked = std::string(caption ? caption : "") + "|" + contents;
      Window::Destroy(box, (int64)answer);
    });
    // The key reaches the list's notify hook just as the window would pass it on, with no
    // character attached.
    EXPECT_TRUE(ListBox::NotifyKeyDown.Through(List(), window, List(), row, key, (unichar)0));
    return asked;
  }

  Instance * window = nullptr;
  WatchedLog * statusLog = nullptr;
};

/* ColoredString draws into a 200 x 20 block-font bitmap; the colours found there, with counts. */
class ColoredStringTest : public QueueStatusTest {
 protected:
  // The result is a pixel histogram. For example, "2/5" in blue gives {0: 3838, blue: 162},
  // because 200 × 20 = 4000 and 4000 − 162 = 3838.
  std::map<uint32, int> Draw(const char * text, uint32 flags, uint32 preset) {
    Instance * bitmap = Bitmap::New();
    eInstance_IncRef(bitmap);
    EXPECT_TRUE(Bitmap_Allocate(bitmap, nullptr, 200, 20, 0, PixelFormat::pixelFormat888, false));
    // The driver is swapped on the already allocated bitmap, so the surface taken from it writes
    // text as blocks.
    Bitmap::Of(bitmap)->driver = StatusBlockLFB::_class;
    Instance * surface = Bitmap_GetSurface(bitmap, 0, 0, nullptr);
    EXPECT_NE(surface, nullptr);
    std::map<uint32, int> colours;
    if (surface) {
      // The surface starts in highlightText. A case expecting any other colour therefore shows
      // that ColoredString set its own foreground.
      Surface_SetForeground(surface, preset);
      ColoredString_OnDisplay(ColoredString::_class, text, surface, 2, 2, 190, window, (int)Alignment::left, flags);
      eInstance_DecRef(surface);
      const auto * b = Bitmap::Of(bitmap);
      for (int y = 0; y < b->height; y++)
        for (int x = 0; x < b->width; x++) colours[reinterpret_cast<const uint32 *>(b->picture)[y * b->stride + x]]++;
    }
    eInstance_DecRef(bitmap);
    return colours;
  }
};

constexpr uint32 purple = 0xFF800080, blue = 0xFF0000FF, green = 0xFF008000, red = 0xFFFF0000;
constexpr uint32 highlightText = 0xFFFFFFFF, paper = 0; /* the bitmap as allocated */

TEST_F(ColoredStringTest, EachStatusIsDrawnInItsColourAHighlightedLineInTheHighlightText) {
  // Each flag word has only the named bits set. Selected alone keeps the status colour, while
  // selected and active together switch to the highlight text colour.
  const uint32 selected = (uint32)DataDisplayFlags::selected.Set(0, 1);
  const uint32 selectedActive = (uint32)DataDisplayFlags::active.Set(selected, 1);
  const uint32 activeOnly = (uint32)DataDisplayFlags::active.Set(0, 1);
  const struct {
    const char * text;
    uint32 flags;
    uint32 expected;
  } cases[] = {
      {"QUEUED", 0, purple},
      {"PENDING", 0, blue},
      {"2/5", 0, blue},
      {"/", 0, blue},
      {"SUCCESS", 0, green},
      {"ERRCONN", 0, red},
      {"ERRASSC", 0, red},
      {"ERROR", 0, red},
      {"FAILED", 0, red},
      {"LOADERR", 0, red},
      {"CANCELLED", 0, red},
      {"queued", 0, red},
      {"QUEUED ", 0, red},
      {"QUEUED", selectedActive, highlightText},
      {"ERRCONN", selectedActive, highlightText},
      {"SUCCESS", selected, green},
      {"2/5", activeOnly, blue},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
    const std::map<uint32, int> colours = Draw(c.text, c.flags, highlightText);
    // Even the longest case, "CANCELLED", is only 63 pixels wide and 9 rows tall from (2,2), so no
    // text is clipped by the 190-pixel width or the 20-pixel height.
    const int textPixels = (int)strlen(c.text) * glyphW * glyphH;
    // Equality of the two maps means exactly two colours appear, so no pixel of any third colour
    // was drawn.
    EXPECT_EQ(colours, (std::map<uint32, int>{{paper, 200 * 20 - textPixels}, {c.expected, textPixels}}));
  }
  /* No text: nothing drawn. */
  EXPECT_EQ(Draw(nullptr, 0, highlightText), (std::map<uint32, int>{{paper, 200 * 20}}));
}

/* Drawn by the list, each status cell goes through ColoredString in its colour and the window's
   font; the other cells keep the list's text colour. */
TEST_F(QueueStatusTest, TheListDrawsEachStatusInItsColour) {
  // This window uses the recording test display, so each text call is logged with its foreground
  // colour.
  Instance * shown = QueueStatus::New();
  eInstance_IncRef(shown);
  Window::displayDriver.Set(shown, zovra::gui::testing::testDisplayName);
  Window::size.Set(shown, {500, 200});
  ASSERT_TRUE(Window::Create(shown));
  // This log belongs to this window alone and is never hooked into the queue.
  QueueStatusLog shownLog(shown);
  const std::map<std::string, uint32> statuses = {
      {"QUEUED", purple}, {"PENDING", blue}, {"2/5", blue}, {"SUCCESS", green}, {"ERRCONN", red}, {"CANCELLED", red}};
  zovra::sys::DateTime time{};
  int n = 0;
  for (const auto & [status, colour] : statuses) {
    // Tags 1.2.0 to 1.2.5 and names Name0 to Name5 keep every row distinct.
    void * line = shownLog.AddLine(("1.2." + std::to_string(n)).c_str(), ("Name" + std::to_string(n)).c_str(), time);
    shownLog.SetStatus(line, status.c_str());
    n++;
  }
  // A full render makes every cell draw. Clearing the log first leaves only this render's calls in
  // it.
  Window::SetState(shown, zovra::gui::StateFlags::fullRender, true);
  zovra::gui::testing::ClearTestDisplayLog();
  zovra::gfx::Display_Lock(Window::Of(shown)->display, true);
  zovra::gui::UpdateDisplay(shown);
  zovra::gfx::Display_Unlock(Window::Of(shown)->display);
  std::map<std::string, uint32> drawn;
  std::set<std::string> names;
  for (const auto & call : zovra::gui::testing::TestDisplayCalls().texts) {
    // If a status is drawn more than once, the last call's colour is the one kept.
    if (statuses.count(call.text)) drawn[call.text] = call.foreground;
    if (call.text.rfind("Name", 0) == 0) {
      names.insert(call.text);
      // Recorded colours carry full alpha, so the list's foreground is compared with its alpha
      // byte set.
      EXPECT_EQ(call.foreground, 0xFF000000u | Window::Of(QueueStatus::Of(shown)->list)->foreground) << call.text;
    }
  }
  EXPECT_EQ(drawn, statuses);
  // Six distinct names are drawn, one per row.
  EXPECT_EQ(names.size(), statuses.size());
  Window::Destroy(shown, 0);
  eInstance_DecRef(shown);
}

TEST_F(QueueStatusTest, TheWindowHasItsListAndColumns) {
  Instance * list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Window::parent.Get(list), window);
  EXPECT_STREQ(Window::text.Get(list), "Send Image Status Log");
  EXPECT_TRUE(ListBox::hasHeader.Get(list));
  std::vector<std::string> columns;
  // Each column is rendered as header, data type name and width, in list order.
  for (Instance * f = ListBox::firstField.Get(list); f; f = zovra::gui::controls::DataField::next.Get(f))
    columns.push_back(std::string(zovra::gui::controls::DataField::header.Get(f)) + " " +
                      zovra::gui::controls::DataField::dataType.Get(f)->name + " " +
                      std::to_string(zovra::gui::controls::DataField::width.Get(f)));
  EXPECT_EQ(columns, (std::vector<std::string>{"Patient Name char * 140", "Sent Time DateTime 150",
                                               "Status ColoredString 80"}));
  // The status field carries the window as user data, the same window that Draw hands to
  // ColoredString.
  EXPECT_EQ(zovra::gui::controls::DataField::userData.Get(QueueStatus::Of(window)->statusField), window);
  EXPECT_EQ(Window::Of(list)->size.w, 400);
}

// All log calls here happen between LockApplication and UnlockApplication.
TEST_F(QueueStatusTest, FindLogRowAnswersTheRowNearestTheTop) {
  zovra::sys::DateTime time{};
  LockApplication();
  void * other = statusLog->AddLine("1.2.3", "Roe^Richard", time);
  void * first = statusLog->AddLine("1.2.30", "Doe^Jane", time);
  void * second = statusLog->AddLine("1.2.30", "Doe^John", time);
  EXPECT_NE(first, second);
  // Two rows share "1.2.30", and the first one added is the one answered. Tags match exactly:
  // "1.2" finds neither "1.2.3" nor "1.2.30", and a null tag finds nothing.
  EXPECT_EQ(ImageQueue::FindLogRow(queue, "1.2.30"), first);
  EXPECT_EQ(ImageQueue::FindLogRow(queue, "1.2.3"), other);
  EXPECT_EQ(ImageQueue::FindLogRow(queue, "1.2"), nullptr);
  EXPECT_EQ(ImageQueue::FindLogRow(queue, nullptr), nullptr);
  EXPECT_STREQ(QueueStatus::RowTag(static_cast<Instance *>(second)), "1.2.30");
  EXPECT_STREQ((const char *)DataRow::GetData(static_cast<Instance *>(second), QueueStatus::Of(window)->nameField),
               "Doe^John");
  /* The row's tag is the window's copy. */
  EXPECT_NE(QueueStatus::RowTag(static_cast<Instance *>(first)), QueueStatus::RowTag(static_cast<Instance *>(second)));
  UnlockApplication();
}

// The study is queued outside the lock, and the row is read inside it.
TEST_F(QueueStatusTest, AQueuedStudyHasItsRowCurrentAndQueued) {
  const std::string uid = QueueStudy(2);
  LockApplication();
  Instance * row = static_cast<Instance *>(ImageQueue::FindLogRow(queue, uid.c_str()));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(StatusOf(row), "QUEUED");
  EXPECT_EQ(ListBox::currentRow.Get(List()), row);
  // The name is shown as "Doe, Jane", not in the '^' form used elsewhere in these tests.
  EXPECT_STREQ((const char *)DataRow::GetData(row, QueueStatus::Of(window)->nameField), "Doe, Jane");
  UnlockApplication();
}

TEST_F(QueueStatusTest, PleaseWaitCountsThePagesOneStepEach) {
  QueueStudy(3);
  // With three pages there is one step per page, each against a range of 3, and the window is
  // modal at every step.
  EXPECT_EQ(statusLog->steps, (std::vector<std::string>{"1/3 modal", "2/3 modal", "3/3 modal"}));
  EXPECT_EQ(statusLog->pleaseWait, nullptr); /* gone once the study is queued */
  /* The window itself. */
  Instance * wait = PleaseWait::New();
  eInstance_IncRef(wait);
  EXPECT_STREQ(Window::text.Get(wait), "Please wait while adding image(s) to the queue...");
  EXPECT_FALSE(Window::autoCreate.Get(wait));
  EXPECT_EQ(Window::borderStyle.Get(wait), zovra::gui::BorderStyle::fixed);
  EXPECT_EQ(Window::parent.Get(PleaseWait::Of(wait)->progress), wait);
  ASSERT_TRUE(Window::Create(wait));
  EXPECT_EQ(Window::Of(wait)->clientSize.w, 400);
  EXPECT_EQ(Window::Of(wait)->clientSize.h, 30);
  EXPECT_EQ(Window::Of(PleaseWait::Of(wait)->progress)->size.w, 400);
  EXPECT_EQ(Window::Of(PleaseWait::Of(wait)->progress)->size.h, 30);
  Window::Destroy(wait, 0);
  eInstance_DecRef(wait);
}

TEST_F(QueueStatusTest, DeleteAsksThenCancelsOnlyAQueuedStudy) {
  // The expected box text is the caption and contents joined by '|', with the study's UID appended
  // after "UID: ".
  const std::string confirm = "Confirm Cancel Queued Study|Cancel this queued study?\nUID: ";
  const struct {
    const char * name;
    bool stillQueued; /* the row's study is in the queue (else its row shows "SUCCESS") */
    zovra::gui::DialogResult answer;
    bool cancelled;
  } cases[] = {
      {"QUEUED, answered yes", true, zovra::gui::DialogResult::yes, true},
      {"QUEUED, answered no", true, zovra::gui::DialogResult::no, false},
      {"SUCCESS, answered yes", false, zovra::gui::DialogResult::yes, false},
  };
  // Holds the database counts expected at the end. Every case leaves its "kept" study with 1 page,
  // and its second study with 2 pages or 0.
  std::vector<std::pair<std::string, int>> inQueue; /* each study and its pages left queued */
  for (const auto & c : cases) {
    SCOPED_TRACE(c.name);
    // The study queued just before the target shows that cancelling touches only the chosen
    // study's row, files and database entries.
    const std::string kept = QueueStudy(1); /* another study, which nothing touches */
    const std::string uid = QueueStudy(2);
    LockApplication();
    Instance * row = static_cast<Instance *>(ImageQueue::FindLogRow(queue, uid.c_str()));
    ASSERT_NE(row, nullptr);
    // This case removes the study first, as a finished send would. Delete still asks, but a yes
    // then finds nothing left to cancel.
    if (!c.stillQueued) {
      /* As the sender leaves a sent study: its rows and files gone, its row "SUCCESS". */
      EXPECT_TRUE(ImageQueue::CancelStudy(queue, row));
      statusLog->SetStatus(row, "SUCCESS");
    }
    const std::vector<std::string> filesBefore = PageFiles();
    const std::string rowsBefore = RowCounts();
    EXPECT_EQ(PressOnRow(row, c.answer), confirm + uid);
    EXPECT_EQ(StatusOf(row), c.cancelled ? "CANCELLED" : c.stillQueued ? "QUEUED" : "SUCCESS");
    EXPECT_EQ(StatusOf(static_cast<Instance *>(ImageQueue::FindLogRow(queue, kept.c_str()))), "QUEUED");
    UnlockApplication();
    std::vector<std::string> files;
    for (const std::string & f : filesBefore)
      if (!c.cancelled || f.rfind(uid + ".", 0) != 0) files.push_back(f);
    EXPECT_EQ(PageFiles(), files);
    // RowCounts has the form "studies/pages". For example, "3/5" parses to (3, 5), and a cancel
    // lowers these by 1 and 2.
    const auto counts = [](const std::string & r) { return std::make_pair(std::stoi(r), std::stoi(r.substr(r.find('/') + 1))); };
    const auto before = counts(rowsBefore), after = counts(RowCounts());
    EXPECT_EQ(after.first, before.first - (c.cancelled ? 1 : 0));
    EXPECT_EQ(after.second, before.second - (c.cancelled ? 2 : 0));
    inQueue.push_back({kept, 1});
    inQueue.push_back({uid, c.stillQueued && !c.cancelled ? 2 : 0});
  }
  /* sqlite3 agrees, once the program has let the database go. */
  CloseDataSource();
  // Each study gets one study entry when it has pages left, and one image entry per page. The LIKE
  // pattern uid + ".%" matches the page UIDs that extend the study's UID.
  for (const auto & [uid, pages] : inQueue) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM StudyEntries WHERE `Added UID` = '" + uid +
                    "';\nSELECT COUNT(*) FROM ImageEntries WHERE `Image UID` LIKE '" + uid + ".%';\n"),
              std::to_string(pages ? 1 : 0) + "\n" + std::to_string(pages) + "\n");
  }
}

// Insert, Shift+Delete, Backspace, and Delete with no row are all still reported handled. None of
// them opens a box or changes the row.
TEST_F(QueueStatusTest, OtherKeysAndNoRowAskNothing) {
  const std::string uid = QueueStudy(1);
  LockApplication();
  Instance * row = static_cast<Instance *>(ImageQueue::FindLogRow(queue, uid.c_str()));
  for (uint32 key : {KeyCode::insert, KeyCode::del | zovra::gui::KeyModifier::shift, KeyCode::backSpace})
    EXPECT_TRUE(ListBox::NotifyKeyDown.Through(List(), window, List(), row, key, (unichar)0));
  EXPECT_TRUE(ListBox::NotifyKeyDown.Through(List(), window, List(), (Instance *)nullptr, KeyCode::del, (unichar)0));
  EXPECT_EQ(Window::GetModalBlocker(window), nullptr);
  EXPECT_EQ(StatusOf(row), "QUEUED");
  /* A CancelStudy of no row cancels nothing. */
  EXPECT_FALSE(ImageQueue::CancelStudy(queue, nullptr));
  UnlockApplication();
  // One study with one page stays queued.
  EXPECT_EQ(RowCounts(), "1/1");
}

/* Patient names of any bytes become rows that are drawn and found again by their tags. */
TEST_F(QueueStatusTest, FuzzPatientNamesOfAnyBytes) {
  // The test runs 200 rounds. One round in 8 uses names of up to 3000 bytes, the rest up to 60.
  fuzz::Run(200, [&](fuzz::Rng & rng, uint64_t i) {
    fuzz::Bytes bytes = fuzz::RandomBytes(rng, rng.OneIn(8) ? 3000 : 60);
    std::string name(bytes.begin(), bytes.end());
    name = name.c_str(); /* a C text ends at its first NUL */
    // The round index keeps every tag unique, so FindLine must return the line just added, even
    // with earlier rows above it.
    const std::string tag = "1.2." + std::to_string(i);
    zovra::sys::DateTime time{};
    // Year, month index and day each start at 0, so zero-valued dates also reach the time column's
    // drawing.
    time.year = (int)rng.Below(10000), time.month = (zovra::sys::Month)rng.Below(12), time.day = (int)rng.Below(31);
    LockApplication();
    void * line = statusLog->AddLine(tag.c_str(), name.c_str(), time);
    static const char * const statuses[] = {"QUEUED", "PENDING", "1/2", "SUCCESS", "ERROR"};
    statusLog->SetStatus(line, statuses[rng.Below(5)]);
    statusLog->MakeCurrent(line);
    EXPECT_EQ(statusLog->FindLine(tag.c_str()), line);
    // Each round redraws every row added so far, with names cut at their first NUL.
    zovra::gui::GuiApplication::UpdateDisplay(app);
    UnlockApplication();
  });
}

}  // namespace
