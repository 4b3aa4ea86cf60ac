/* queuetool: a console program on the image queue, for the queue's interop and crash tests (not
 * part of the product).
 *
 *   queuetool add DIR [--studies N] [--pages P] [--rows R] [--cols C] [--name L^F] [--clock T]
 *       queues N studies (default 1) of P pages (default 2) of R x C pixels (default 5 x 3) in the
 *       queue folder DIR, from a stand-in GUI thread holding the application lock; prints
 *       "QUEUED <uid>" as each study is queued. With --clock, the UIDs are made as if the clock
 *       stood at T, written as an "Added UID" ends: <yyyymmdd>.<hhmmss as a number>.<count>
 *   queuetool send DIR HOST PORT CALLED CALLING [--until-empty]
 *       runs the sender on the queue of DIR, printing each status change as "<status> <uid>";
 *       with --until-empty it stops once both tables are empty, else it runs until killed or until
 *       the file SHEETRELAY_STOP_FILE names exists (tests/common/backgroundRun.sh); then
 *       it prints "SEND SECONDS <s>", the time from starting the sender to its end (the
 *       association released), and "PEAK WORKING SET <KiB>", the process's own peak (the
 *       benchmark's figures)
 *   queuetool churn DIR HOST PORT CALLED CALLING [--studies N] [--pages P] [--rows R] [--cols C] [--seed S]
 *       runs the sender while queuing N studies (default 4) for Doe^Jane (R x C pixels) and
 *       Roe^Richard (5 x 3) in turn,
 *       printing "PATIENT <uid> <name>" for each, and cancelling each Doe^Jane study at a seeded
 *       moment of its sending ("CANCELLING <uid>" first); then runs until the queue is empty
 *   queuetool write DIR OUT
 *       writes each queued page's data set as the PS3.10 file OUT/<Image UID>.dcm
 *
 * Arguments are read as UTF-8 whatever the code page. Once the queue opened, the last line is
 * "queuetool: exit code N".
 *
 * Page v of a study has the pixel PagePixel(v, r, c) of tests/app/imageQueueFixture.h (repeated
 * here), so a receiver can check every byte.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/imageQueue.h"
#include "app/pageFile.h"
#include "app/queueDatabase.h"
#include "app/queueLog.h"
#include "app/queueUIDs.h"
#include "app/secondaryCapture.h"
#include "app/studyInfo.h"
#include "data/dataAccess.h"
#include "data/library.h"
#include "data/sqlite/sqliteDriver.h"
#include "dicom/dicomObject.h"
#include "dicom/dicomServices.h"
#include "dicom/dicomSocket.h"
#include "dicom/myDicomSocket.h"
#include "dicom/pdu.h"
#include "graphics/bitmap.h"
#include "gui/core/guiApplication.h"
#include "object/containers/container.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "object/modules/startup.h"
#include "object/text/stringUtilities.h"
#include "system/mutex.h"
#include "tests/common/printLine.h"
#include "tests/common/utf8Arguments.h"
#include "tests/dicom/tool/pageDataSet.h"

/* Last: Windows' macros must not rename the names above. */
#include "system/win32.h"
#include <psapi.h>
#include <shellapi.h>

using namespace zovra::com;
using namespace zovra::app;

static uint32_t PagePixel(int page, int r, int c) {
  return 0xFF000000u | (uint32_t)((r * 7 + c * 3 + page) & 0xFF) << 16 | (uint32_t)((r + c * 5) & 0xFF) << 8 |
         (uint32_t)((r * 11 + page * 13) & 0xFF);
}

static Application * app;
static Instance * ds;

/* Start-up's order: the data-access library with the SQLite driver, the runtime's import, the
   DICOM modules and the queue's; the Application becomes a GuiApplication (the lock). */
static bool Boot() {
  app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!app) return false;
  Module * zda = eModule_LoadStatic(app, "ZDA", publicAccess, zda::LoadZDALibrary, zda::UnloadZDALibrary);
  if (!zda || !zda::RegisterSQLiteModule(zda)) return false;
  if (!eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule)) return false;
  using namespace zovra::dicom;
  if (!RegisterPDUModule(app) || !RegisterDICOMObjectModule(app) || !RegisterDICOMSocketModule(app) ||
      !RegisterMyDICOMSocketModule(app) || !RegisterDICOMServicesModule(app) || !CreateDICOMServicesModuleInstances() ||
      !RegisterQueueDatabaseModule(app) || !RegisterImageQueueModule(app))
    return false;
  Instance * instance = app;
  eInstance_Evolve(&instance, zovra::gui::GuiApplication::_class);
  app = static_cast<Application *>(instance);
  return zovra::gui::guiApp != nullptr;
}

static Instance * OpenQueue(const char * folder) {
  ds = zda::DataSource::New();
  eInstance_IncRef(ds);
  zda::DataSource::driver.Set(ds, "SQLite");
  zda::DataSource::locator.Set(ds, folder);
  if (!zda::DataSource_Connect(ds)) return nullptr;
  return InitSchema(ds, "queue");
}

static Instance * NewQueue(const char * folder) {
  Instance * queue = ImageQueue::New();
  eInstance_IncRef(queue);
  snprintf(ImageQueue::Of(queue)->folder, zovra::sys::MAX_LOCATION, "%s", folder);
  return queue;
}

static const char * Option(int argc, char ** argv, const char * name, const char * fallback) {
  for (int i = 0; i + 1 < argc; i++)
    if (!strcmp(argv[i], name)) return argv[i + 1];
  return fallback;
}

/* Queues one study of `pages` pages of `rows` x `cols` for the patient `name` ("Last^First"),
   holding the application lock; answers its "Added UID", empty when it was not queued. */
static std::string QueueStudy(Instance * queue, const std::string & name, int pages, int rows, int cols) {
  Instance * list = eInstance_New(eSystem_FindClass(app, "zovra::com::List<zovra::gfx::Bitmap>"));
  eInstance_IncRef(list);
  for (int v = 1; v <= pages; v++) {
    Instance * b = zovra::gfx::Bitmap::New();
    eInstance_IncRef(b);
    zovra::gfx::Bitmap_Allocate(b, nullptr, cols, rows, cols, zovra::gfx::PixelFormat::pixelFormat888, false);
    uint32_t * pixels = (uint32_t *)zovra::gfx::Bitmap::Of(b)->picture;
    for (int r = 0; pixels && r < rows; r++)
      for (int c = 0; c < cols; c++) pixels[(size_t)r * cols + c] = PagePixel(v, r, c);
    Container::Add(list, Element_FromPointer(b));
  }
  Instance * info = StudyInfo::New();
  eInstance_IncRef(info);
  StudyInfo::Data * d = StudyInfo::Of(info);
  const size_t caret = name.find('^');
  d->lastName = zovra::sys::CopyString(name.substr(0, caret).c_str());
  d->firstName = zovra::sys::CopyString(caret == std::string::npos ? "" : name.substr(caret + 1).c_str());
  d->patientID = zovra::sys::CopyString("P123");
  d->accessionNumber = zovra::sys::CopyString("A42");
  d->description = zovra::sys::CopyString("Scanned pages");
  d->modality = zovra::sys::CopyString("OT");
  d->year = 2021, d->month = 2, d->day = 2, d->hour = 9, d->minute = 30, d->second = 5;
  d->bdYear = 1970, d->bdMonth = 1, d->bdDay = 2, d->sex = 'F';
  std::string uid;
  if (ImageQueue::AddImages(queue, list, info) && d->studyUID) uid = d->studyUID;
  eInstance_DecRef(info);
  Container_Free(list);
  eInstance_DecRef(list);
  return uid;
}

/* Whether the script that started this run asked it to end. */
static bool StopAsked() {
  const char * file = getenv("SHEETRELAY_STOP_FILE");
  return file && *file && GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
}

/* A fault the harness's own tests plant (SHEETRELAY_TOOL_FAULT), to see the scripts' verdict
   refuse a run that ended by itself in the middle; no other test sets it. */
static bool Planted(const char * fault) {
  const char * planted = getenv("SHEETRELAY_TOOL_FAULT");
  return planted && !strcmp(planted, fault);
}

/* The moment of --clock. */
static UIDTime standingClock;
static UIDTime StandingClock() { return standingClock; }

static int Add(int argc, char ** argv) {
  const int studies = atoi(Option(argc, argv, "--studies", "1")), pages = atoi(Option(argc, argv, "--pages", "2"));
  const int rows = atoi(Option(argc, argv, "--rows", "5")), cols = atoi(Option(argc, argv, "--cols", "3"));
  const std::string name = Option(argc, argv, "--name", "Doe^Jane");
  if (studies < 1 || pages < 1 || rows < 1 || cols < 1) return 2;
  if (const char * clock = Option(argc, argv, "--clock", nullptr)) {
    int date = 0, time = 0;
    if (sscanf(clock, "%d.%d.%d", &date, &time, &standingClock.milliseconds) != 3) return 2;
    zovra::sys::DateTime & t = standingClock.time;
    t.year = date / 10000, t.month = (zovra::sys::Month)(date / 100 % 100 - 1), t.day = date % 100;
    t.hour = time / 10000, t.minute = time / 100 % 100, t.second = time % 100;
    uidClock = StandingClock;
  }
  Instance * queue = NewQueue(argv[0]);
  int failed = 0;
  LockApplication(); /* the stand-in GUI thread holds the application lock */
  for (int s = 0; s < studies; s++) {
    if (QueueStudy(queue, name, pages, rows, cols).empty()) {
      PrintLine("queuetool: study %d was not queued\n", s + 1);
      failed++;
    }
  }
  UnlockApplication();
  eInstance_DecRef(queue);
  return failed ? 1 : 0;
}

/* Studies and pages queued, counted under the queue mutex. */
static uint QueuedRows(Instance * queue) {
  zovra::sys::Mutex::Wait(ImageQueue::Of(queue)->mutex);
  const uint rows =
      zda::Table::GetRowsCount(queueSchema.studyEntries) + zda::Table::GetRowsCount(queueSchema.imageEntries);
  zovra::sys::Mutex::Release(ImageQueue::Of(queue)->mutex);
  return rows;
}

static int Send(int argc, char ** argv) {
  const bool untilEmpty = argc > 5 && !strcmp(argv[5], "--until-empty");
  Instance * queue = NewQueue(argv[0]);
  ImageQueue::ipAddress.Set(queue, argv[1]);
  ImageQueue::Of(queue)->port = atoi(argv[2]);
  ImageQueue::aeTitle.Set(queue, argv[3]);
  ImageQueue::thisAETitle.Set(queue, argv[4]);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  LockApplication();
  QueryPerformanceCounter(&start);
  ImageQueue::Start(queue);
  /* The stand-in GUI loop: the lock is released while it waits for events, and the queue is
     looked at without it (the queue mutex comes first). */
  for (;;) {
    UnlockApplication();
    Sleep(5);
    const bool done = untilEmpty ? QueuedRows(queue) == 0 : StopAsked();
    LockApplication();
    if (done) break;
  }
  ImageQueue::Stop(queue);
  QueryPerformanceCounter(&end);
  UnlockApplication();
  PrintLine("SEND SECONDS %.3f\n", (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart);
  eInstance_DecRef(queue);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
    PrintLine("PEAK WORKING SET %llu\n", (unsigned long long)(memory.PeakWorkingSetSize / 1024));
  return 0;
}

/* The sender runs while the stand-in GUI thread queues studies for two patients in turn and
   cancels every Doe^Jane study at a moment drawn from the seed (queued, being associated, after
   its first or second page), so that cancels land before, between and during the pages, and the
   next study is queued at once; then it waits until the queue is empty. */
static int Churn(int argc, char ** argv) {
  const int studies = atoi(Option(argc, argv, "--studies", "4")), pages = atoi(Option(argc, argv, "--pages", "3"));
  const int rows = atoi(Option(argc, argv, "--rows", "5")), cols = atoi(Option(argc, argv, "--cols", "3"));
  uint32_t state = (uint32_t)strtoul(Option(argc, argv, "--seed", "45"), nullptr, 10);
  if (studies < 1 || pages < 1 || rows < 1 || cols < 1) return 2;
  Instance * queue = NewQueue(argv[0]);
  ImageQueue::ipAddress.Set(queue, argv[1]);
  ImageQueue::Of(queue)->port = atoi(argv[2]);
  ImageQueue::aeTitle.Set(queue, argv[3]);
  ImageQueue::thisAETitle.Set(queue, argv[4]);
  LockApplication();
  ImageQueue::Start(queue);
  for (int s = 0; s < studies; s++) {
    /* Roe^Richard's pages are small, so that one is queued before the sender, still on a large
       page of the Doe^Jane study cancelled just before, looks at the queue again. */
    const std::string name = s % 2 ? "Roe^Richard" : "Doe^Jane";
    const std::string uid = QueueStudy(queue, name, pages, s % 2 ? 5 : rows, s % 2 ? 3 : cols);
    if (!uid.empty()) PrintLine("PATIENT %s %s\n", uid.c_str(), name.c_str());
    /* The moment of the cancel: once the study shows one of these statuses (or has ended, or
       after a few seconds), then a pause of up to 15 ms. */
    static const char * const moments[] = {"QUEUED", "PENDING", "1/", "2/"};
    state = state * 1103515245u + 12345u;
    const char * moment = moments[state >> 16 & 3];
    for (int i = 0; i < 2500 && s % 2 == 0 && !uid.empty(); i++) {
      const auto * line = static_cast<const QueueLog::Line *>(Log().FindLine(uid.c_str()));
      if (!line || !strncmp(line->status.c_str(), moment, strlen(moment)) || line->status == "SUCCESS" ||
          line->status == "ERROR" || line->status == "ERRCONN")
        break;
      UnlockApplication();
      Sleep(2);
      LockApplication();
    }
    UnlockApplication();
    Sleep(state >> 20 & 15);
    LockApplication();
    if (s % 2 == 0 && !uid.empty()) {
      PrintLine("CANCELLING %s\n", uid.c_str());
      if (Planted("abort-after-cancelling")) std::abort();
      ImageQueue::CancelStudy(queue, ImageQueue::FindLogRow(queue, uid.c_str()));
    }
  }
  for (;;) {
    UnlockApplication();
    Sleep(20);
    const bool empty = QueuedRows(queue) == 0;
    LockApplication();
    if (empty) break;
  }
  ImageQueue::Stop(queue);
  UnlockApplication();
  eInstance_DecRef(queue);
  return 0;
}

static int Write(char ** argv) {
  Instance * row = NewImageRow();
  Instance * study = NewStudyRow();
  Instance * bitmap = zovra::gfx::Bitmap::New();
  eInstance_IncRef(bitmap);
  std::vector<byte> pixels;
  int result = 0;
  for (bool more = zda::Row_First(row); more; more = zda::Row_Next(row)) {
    const char * uid = RowImageEntries::imgUID.Get(row);
    const char * file = RowImageEntries::fileName.Get(row);
    RowStudyEntries::_id.Set(study, RowImageEntries::study.Get(row));
    Instance * info = RowStudyEntries::info.Get(study);
    const char * added = RowStudyEntries::addedUID.Get(study);
    if (uid && file && info && added && ReadPageFile(file, bitmap) == PageRead::ok) {
      const StudyValues values = StudyValuesOf(info, added);
      Instance * dataSet = zovra::dicom::DICOMObject::Make(false, false);
      eInstance_IncRef(dataSet);
      const std::string text = uid;
      FillPageDataSet(dataSet, false, values, uid, atoi(text.c_str() + text.rfind('.') + 1), bitmap, pixels);
      dicomtool::Page page;
      page.instanceUID = uid;
      const std::string out = std::string(argv[1]) + "\\" + uid + ".dcm";
      if (!dicomtool::WritePartTen(out.c_str(), page, dataSet)) result = 1;
      if (Planted("exit-in-write")) exit(0);
      eInstance_DecRef(dataSet);
    } else {
      PrintLine("queuetool: page %s cannot be read\n", uid ? uid : "?");
      result = 1;
    }
    if (info) eInstance_Delete(info);
    for (const char * text : {uid, file, added}) ::eSystem_Delete((void *)text);
  }
  eInstance_DecRef(bitmap);
  ReleaseRow(row);
  ReleaseRow(study);
  return result;
}

/* The arguments as UTF-8 whatever the code page, so that a patient name keeps every character. */
int main(int, char **) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::vector<std::string> arguments = UTF8Arguments();
  std::vector<char *> pointers;
  for (std::string & a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int argc = (int)arguments.size();
  char ** argv = pointers.data();
  if (!Boot()) {
    PrintLine("queuetool: the runtime did not start\n");
    return 2;
  }
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc < 3 || (command != "add" && command != "send" && command != "churn" && command != "write")) {
    PrintLine(
        "usage: queuetool add DIR [--studies N] [--pages P] [--rows R] [--cols C] [--name L^F] [--clock T] | send "
        "DIR HOST "
        "PORT CALLED CALLING [--until-empty] | churn DIR HOST PORT CALLED CALLING [--studies N] [--pages P] "
        "[--rows R] [--cols C] [--seed S] | write DIR OUT\n");
    return 2;
  }
  if (!OpenQueue(argv[2])) {
    PrintLine("queuetool: the queue in %s does not open\n", argv[2]);
    return 2;
  }
  int result = 2;
  if (command == "add")
    result = Add(argc - 2, argv + 2);
  else if (command == "send" && argc >= 7)
    result = Send(argc - 2, argv + 2);
  else if (command == "churn" && argc >= 7)
    result = Churn(argc - 2, argv + 2);
  else if (command == "write" && argc >= 4)
    result = Write(argv + 2);
  eInstance_DecRef(ds);
  zovra::dicom::DestroyDICOMServicesModuleInstances();
  /* The last line: the scripts see the tool ended here and not by a way out that also gives 0. */
  PrintLine("queuetool: exit code %d\n", result);
  return result;
}
