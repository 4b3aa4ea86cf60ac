/* The image queue's world: the queue database fixture plus the DICOM modules and ImageQueue
 * registered into the program, a queue whose folder is the scratch folder, and pages made of
 * checkable pixels.
 *
 * Pixel (row r, column c) of page p is 0xFF000000 | (r * 7 + c * 3 + p) << 16 | (r + c * 5) << 8 |
 * (r * 11 + p * 13) & 0xFF per channel, so a receiver can check every byte of every page.
 */
#pragma once

#include <string>
#include <vector>

#include "app/imageQueue.h"
#include "app/queueLog.h"
#include "dicom/dicomServices.h"
#include "dicom/myDicomSocket.h"
#include "dicom/pdu.h"
#include "graphics/bitmap.h"
#include "gui/core/guiApplication.h"
#include "object/containers/container.h"
#include "object/text/stringUtilities.h"
#include "tests/app/queueFixture.h"

/* Page p's pixel at (r, c). */
inline uint32_t PagePixel(int page, int r, int c) {
  return 0xFF000000u | (uint32_t)((r * 7 + c * 3 + page) & 0xFF) << 16 | (uint32_t)((r + c * 5) & 0xFF) << 8 |
         (uint32_t)((r * 11 + page * 13) & 0xFF);
}

/* A log that records every status change. */
struct RecordingLog : zovra::app::QueueLog {
  std::vector<std::string> changes; /* "<status> <uid>" */
  void Print(const char * text) override {
    std::string line = text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    changes.push_back(line);
  }
};

class ImageQueueFixture : public QueueDatabaseFixture {
 public:
  void SetUp() override {
    QueueDatabaseFixture::SetUp();
    using namespace zovra::dicom;
    ASSERT_TRUE(RegisterPDUModule(app));
    ASSERT_TRUE(RegisterDICOMObjectModule(app));
    ASSERT_TRUE(RegisterDICOMSocketModule(app));
    ASSERT_TRUE(RegisterMyDICOMSocketModule(app));
    ASSERT_TRUE(RegisterDICOMServicesModule(app));
    ASSERT_TRUE(CreateDICOMServicesModuleInstances());
    ASSERT_TRUE(zovra::app::RegisterImageQueueModule(app));
    ASSERT_NE(db = Open(), nullptr);
    RegisterMore();
    /* The program's Application is a GuiApplication: the queue takes its lock. */
    ASSERT_TRUE(zovra::gui::GuiApplication::_class != nullptr);
    zovra::com::Instance * instance = app;
    eInstance_Evolve(&instance, zovra::gui::GuiApplication::_class);
    app = static_cast<zovra::com::Application *>(instance);
    ASSERT_EQ(zovra::gui::guiApp, app);
    zovra::app::SetQueueLog(&log);
    queue = zovra::app::ImageQueue::New();
    ASSERT_NE(queue, nullptr);
    eInstance_IncRef(queue);
    strcpy(zovra::app::ImageQueue::Of(queue)->folder, scratch.c_str());
  }
  void TearDown() override {
    if (queue) {
      zovra::app::ImageQueue::Stop(queue);
      eInstance_DecRef(queue);
    }
    zovra::app::SetQueueLog(nullptr);
    zovra::dicom::DestroyDICOMServicesModuleInstances();
    QueueDatabaseFixture::TearDown();
  }

  /* A test's own classes, registered before the application becomes a GUI one. */
  virtual void RegisterMore() {}

  /* A new list of bitmaps with one reference held. */
  zovra::com::Instance * NewPageList() {
    zovra::com::Instance * list =
        zovra::com::eInstance_New(eSystem_FindClass(app, "zovra::com::List<zovra::gfx::Bitmap>"));
    if (list) eInstance_IncRef(list);
    return list;
  }
  /* A page of `width` x `height` in `format` with page number `page`'s pixels, held by `list`. */
  zovra::com::Instance * AddPage(zovra::com::Instance * list, int page, int width, int height,
                                 zovra::gfx::PixelFormat format = zovra::gfx::PixelFormat::pixelFormat888) {
    using namespace zovra::gfx;
    zovra::com::Instance * b = Bitmap::New();
    eInstance_IncRef(b);
    if (!Bitmap_Allocate(b, nullptr, width, height, width, PixelFormat::pixelFormat888, false)) return nullptr;
    uint32_t * pixels = (uint32_t *)Bitmap::Of(b)->picture;
    for (int r = 0; r < height; r++)
      for (int c = 0; c < width; c++) pixels[(size_t)r * width + c] = PagePixel(page, r, c);
    if (format != PixelFormat::pixelFormat888) Bitmap_Convert(b, nullptr, format, nullptr);
    zovra::com::Container::Add(list, zovra::com::Element_FromPointer(b));
    return b;
  }
  /* A study record: Doe^Jane, 2 March 2021 09:30:05. */
  static zovra::com::Instance * NewStudyInfo() {
    zovra::com::Instance * info = NewInfo();
    zovra::app::StudyInfo::Data * d = zovra::app::StudyInfo::Of(info);
    d->year = 2021, d->month = 2, d->day = 2, d->hour = 9, d->minute = 30, d->second = 5;
    d->lastName = zovra::sys::CopyString("Doe");
    d->firstName = zovra::sys::CopyString("Jane");
    d->patientID = zovra::sys::CopyString("P1");
    d->accessionNumber = zovra::sys::CopyString("A1");
    d->description = zovra::sys::CopyString("Scan");
    d->bdYear = 1970, d->bdMonth = 1, d->bdDay = 2, d->sex = 'F';
    return info;
  }
  /* The rows of both tables as "studies/pages". */
  std::string RowCounts() {
    return std::to_string(zda::Table::GetRowsCount(zovra::app::queueSchema.studyEntries)) + "/" +
           std::to_string(zda::Table::GetRowsCount(zovra::app::queueSchema.imageEntries));
  }
  /* Names of the page files in the queue folder, sorted. */
  std::vector<std::string> PageFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(Wide(Path("*.image")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(Narrow(found.cFileName));
    while (FindNextFileW(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }

  RecordingLog log;
  zovra::com::Instance * db = nullptr;
  zovra::com::Instance * queue = nullptr;
};
