/* The first run over a queue a former run left: the settings file is gone, the queue folder still
 * holds a study. The configuration dialog, confirmed, restarts the queue; the study must then be
 * listed once in the main window's log and sent to the archive the dialog names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dicomConfig.h"
#include "app/imageQueue.h"
#include "app/mainWindow.h"
#include "app/queueDatabase.h"
#include "app/queueLog.h"
#include "app/queueStatus.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "app/studyInfo.h"
#include "data/dataAccess.h"
#include "dicom/dicomServices.h"
#include "graphics/bitmap.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "object/containers/container.h"
#include "object/text/stringUtilities.h"
#include "system/mutex.h"
#include "system/net/service.h"
/* Before the archive's peer, whose socket headers bring in Win32 macros that clash with system/ names. */
#include "tests/app/programFixture.h"
#include "tests/app/scriptedPacs.h"
#include "tests/common/dialogRunnerPatch.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::gui::Window;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

namespace {

/* What the operator types into the first run's dialog: the scripted archive. */
int archivePort;
int64 ConfirmArchive(Instance * dialog) {
  auto * d = DICOMConfig::Of(dialog);
  zovra::gui::controls::EditBox::contents.Set(d->pacsAddressBox, "127.0.0.1");
  zovra::gui::controls::EditBox::contents.Set(d->pacsAETitleBox, "ARCHIVE");
  d->portValue = archivePort;
  return (int64)zovra::gui::DialogResult::ok;
}

class FirstRunQueueTest : public ProgramFixture {
 protected:
  void TearDown() override {
    if (mainWindow && Window::created.Get(mainWindow) && !Window::destroyed.Get(mainWindow))
      Window::Destroy(mainWindow, 0);
    if (zovra::dicom::dicomListener) zovra::net::Service::Stop(zovra::dicom::dicomListener);
    ProgramFixture::TearDown();
  }

  /* The log's rows as "tag status". */
  std::vector<std::string> LogRows() {
    std::vector<std::string> rows;
    Instance * log = Sheetrelay::Of(mainWindow)->queueLog;
    for (Instance * row = ListBox::firstRow.Get(QueueStatus::Of(log)->list); row; row = DataRow::Of(row)->next) {
      const char * tag = QueueStatus::RowTag(row);
      const char * status = QueueStatus::Status(log, row);
      rows.push_back(std::string(tag ? tag : "") + " " + (status ? status : ""));
    }
    return rows;
  }
  /* Waits (at most 30 s, the sender free to take the lock meanwhile) until `condition` holds. */
  template <typename Condition>
  static bool WaitUnlocked(Condition condition) {
    for (int i = 0; i < 1500; i++) {
      if (condition()) return true;
      UnlockApplication();
      Sleep(20);
      LockApplication();
    }
    return condition();
  }
  /* The boxes shown but the listener's (its port may be another program's). */
  static std::vector<std::string> OtherBoxes() {
    std::vector<std::string> other;
    for (const std::string & box : Boxes())
      if (box.find("DICOM Listener") == std::string::npos) other.push_back(box);
    return other;
  }
  static std::string Joined(const std::vector<std::string> & lines) {
    std::string all;
    for (const std::string & line : lines) all += line + "\n";
    return all;
  }
  /* The page files left in the queue folder. */
  int PageFiles() {
    int n = 0;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(Wide(scratch + "\\sheetrelay.queue\\*.image").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do n++;
    while (FindNextFileW(h, &found));
    FindClose(h);
    return n;
  }
};

TEST_F(FirstRunQueueTest, AConfirmedFirstRunListsTheFormerQueueOnceAndSendsIt) {
  ScriptedPacs archive([](int) { return 0; });
  archivePort = archive.Port();
  StartProgram();
  ASSERT_TRUE(zovra::gui::GuiApplication::Init(app));

  /* The former run: an archive that refuses at once, one study of one page queued, then closed. */
  WriteSettings("{\"ipAddress\": \"127.0.0.1\", \"port\": 9, \"thisPort\": 47105}");
  ASSERT_TRUE(Window::Create(mainWindow));
  Instance * pages = eInstance_New(eSystem_FindClass(app, "zovra::com::List<zovra::gfx::Bitmap>"));
  ASSERT_NE(pages, nullptr);
  eInstance_IncRef(pages);
  Instance * page = zovra::gfx::Bitmap::New();
  eInstance_IncRef(page);
  ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(page, nullptr, 5, 4, 0, zovra::gfx::PixelFormat::pixelFormat888, false));
  memset(zovra::gfx::Bitmap::Of(page)->picture, 0x60, zovra::gfx::Bitmap::Of(page)->sizeBytes);
  Container::Add(pages, Element_FromPointer(page));
  Instance * info = StudyInfo::New();
  eInstance_IncRef(info);
  StudyInfo::Of(info)->lastName = zovra::sys::CopyString("Former");
  StudyInfo::Of(info)->firstName = zovra::sys::CopyString("Run");
  StudyInfo::Of(info)->patientID = zovra::sys::CopyString("F-1");
  ASSERT_TRUE(ImageQueue::AddImages(imageQueue, pages, info));
  ASSERT_NE(StudyInfo::Of(info)->studyUID, nullptr);
  const std::string uid = StudyInfo::Of(info)->studyUID;
  eInstance_DecRef(info);
  Container::Free(pages);
  eInstance_DecRef(pages);
  Window::Destroy(mainWindow, 0);
  zovra::net::Service::Stop(zovra::dicom::dicomListener);
  EXPECT_EQ(archive.associations.load(), 0);
  EXPECT_EQ(PageFiles(), 1);

  /* The first run, in a new process: no settings file, a queue not yet given its folder; the
     dialog names the archive and is confirmed. */
  ImageQueue::Of(imageQueue)->folder[0] = 0;
  ASSERT_TRUE(DeleteFileW(Wide(scratch + "\\sheetrelay.ini").c_str()));
  ResetSettingsState();
  testkit::DialogRunnerPatch confirming(ConfirmArchive);
  Boxes().clear();
  ASSERT_TRUE(Window::Create(mainWindow));
  /* Held once, as the main loop holds it: the waits below let the sender take it. */
  ASSERT_EQ(zovra::sys::Mutex::Of(zovra::gui::GuiApplication::Of(app)->lockMutex)->lockCount, 1);
  EXPECT_TRUE(firstRun);
  EXPECT_STREQ(ImageQueue::Of(imageQueue)->folder, (scratch + "\\sheetrelay.queue").c_str());
  const std::vector<std::string> rows = LogRows();
  ASSERT_EQ(rows.size(), 1u) << Joined(rows);
  EXPECT_EQ(rows[0].substr(0, uid.size() + 1), uid + " ");

  EXPECT_TRUE(WaitUnlocked([&] { return LogRows() == std::vector<std::string>{uid + " SUCCESS"}; }))
      << Joined(LogRows());
  const std::vector<ReceivedPage> received = archive.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].studyUID, uid);
  EXPECT_EQ(received[0].patientName, "Former^Run");
  EXPECT_TRUE(received[0].answered);
  EXPECT_EQ(archive.associations.load(), 1);

  Window::Destroy(mainWindow, 0);
  EXPECT_EQ(zda::Table::GetRowsCount(queueSchema.studyEntries), 0u);
  EXPECT_EQ(zda::Table::GetRowsCount(queueSchema.imageEntries), 0u);
  EXPECT_EQ(PageFiles(), 0);
  EXPECT_EQ(Joined(OtherBoxes()), "");
}

}  // namespace
