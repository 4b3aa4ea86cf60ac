/* dicomtool: a console program on top of the DICOM services, for the interop tests (not part of
 * the product).
 *
 *   dicomtool listen PORT AET [SECONDS] [--time-out S]
 *                                             runs the listener (until SECONDS pass, default 60),
 *                                             S the association time-out (default 30)
 *   dicomtool listen-loop PORT AET [SECONDS] [--time-out S]
 *                                             the same listener shared with the GUI thread and
 *                                             served by the main loop alone (the Test interface
 *                                             driver, waits of at most 54 ms) for SECONDS
 *   dicomtool echo HOST PORT CALLED CALLING   C-Echo; exit 0 on success
 *   dicomtool find HOST PORT CALLED CALLING [--last L] [--first F] [--id ID]
 *                                             study-level C-Find, one line per answer
 *   dicomtool store HOST PORT CALLED CALLING ROWS COLS [--explicit] [--name L^F] [--id ID] [--count N]
 *                                             C-Store of N pages of one study over one association
 *   dicomtool write FILE ROWS COLS [--explicit] [--name L^F] [--id ID]
 *                                             the same data set as a PS3.10 file
 *
 * Every run of store and write makes Study, Series and SOP Instance UIDs of its own, under the
 * program's root, from the time and the process, and a Study ID of its own, and prints them
 * ("Study UID: ", "Series UID: ", "Study ID: ", "SOP Instance UID: " lines), so that two runs
 * sent to one archive never overwrite each other. Arguments are read as UTF-8 whatever the code
 * page.
 *
 * listen and listen-loop also end, as when their time is up, once the file SHEETRELAY_STOP_FILE
 * names exists: a script asks its background listener to end so (tests/common/backgroundRun.sh).
 *
 * It prints the services' console lines as it goes and one clear line on failure; once the runtime
 * started, its last line is "dicomtool: exit code N". Every socket
 * is served on this thread (processed alone, tests/system/net/servedAlone.h), so no boxes
 * appear; outcomes come from the socket's recorded responses.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dicom/attributes.h"
#include "dicom/dicomObject.h"
#include "dicom/dicomServices.h"
#include "dicom/dicomSocket.h"
#include "dicom/myDicomSocket.h"
#include "dicom/pdu.h"
#include "gui/core/guiApplication.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "object/containers/array.h"
#include "object/containers/avlTree.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "object/memory/memory.h"
#include "object/serialization/serialization.h"
#include "runtime/runtimeLibrary.h"
#include "object/modules/startup.h"
#include "system/clock.h"
#include "system/date.h"
#include "system/dateTime.h"
#include "system/mutex.h"
#include "system/net/network.h"
#include "system/net/service.h"
#include "system/net/socket.h"
#include "system/semaphore.h"
#include "system/thread.h"
#include "tests/common/printLine.h"
#include "tests/common/utf8Arguments.h"
#include "tests/dicom/tool/pageDataSet.h"
#include "tests/gui/testInterface.h"
#include "tests/system/net/servedAlone.h"

/* After the runtime's headers: windows.h defines names they use (STATUS_PENDING). */
#include <windows.h>
#include <shellapi.h>

using namespace zovra::com;
using namespace zovra::dicom;
using zovra::net::Socket;

/* The tool's operator: rows become printed lines; the look-up fields come from the options. */
struct ToolSeam : OperatorSeam {
  StudyQuery query;
  int rows = 0;
  void AddStudyRow(const StudyRow & row) override {
    rows++;
    PrintLine("Study: %s | %s | %s | %s | %s | %s\n", row.name.c_str(), row.patientID.c_str(), row.date.c_str(),
              row.time.c_str(), row.description.c_str(), row.tag.c_str());
  }
  int StudyRowCount() override { return rows; }
  StudyQuery LookUpFields() override { return query; }
};

static bool Boot(Application * app) {
  return zovra::RegisterRuntimeModules(app) && RegisterPDUModule(app) && RegisterDICOMObjectModule(app) &&
         RegisterDICOMSocketModule(app) && RegisterMyDICOMSocketModule(app) && RegisterDICOMServicesModule(app) &&
         CreateDICOMServicesModuleInstances();
}

/* Serves a requester socket until its connection ends or the answer wait runs out. */
static void Serve(Instance * s) {
  while (Socket::connected.Get(s)) {
    ProcessWhenReadable(s, 0.2);
    MyDICOMSocket::CheckAnswerWait(s);
  }
}

/* Whether the script that started this run asked it to end. */
static bool StopAsked() {
  const char * file = getenv("SHEETRELAY_STOP_FILE");
  return file && *file && GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
}

/* A fault the harness's own tests plant (SHEETRELAY_TOOL_FAULT), to see the scripts' verdict
   refuse a listener that dies after it accepted a connection; no other test sets it. */
static void AbortIfPlantedAfterAccept(Instance * service) {
  const char * fault = getenv("SHEETRELAY_TOOL_FAULT");
  if (fault && !strcmp(fault, "abort-after-accept") && zovra::net::Service::Of(service)->clients.count) std::abort();
}

static Instance * NewRequester() {
  Instance * s = MyDICOMSocket::New();
  eInstance_IncRef(s);
  Socket::processAlone.Set(s, true);
  return s;
}

static int Echo(char ** argv) {
  Instance * s = NewRequester();
  if (!MyDICOMSocket::Connect(s, cEcho, argv[0], atoi(argv[1]), argv[2], argv[3])) {
    PrintLine("dicomtool: cannot connect to %s:%s\n", argv[0], argv[1]);
    return 1;
  }
  Serve(s);
  const MyDICOMSocket::Data * d = MyDICOMSocket::Of(s);
  const bool ok = d->lastCommandField == C_ECHO_RSP && d->lastStatus == STATUS_SUCCESS;
  if (!ok) PrintLine("dicomtool: C-Echo failed\n");
  eInstance_DecRef(s);
  return ok ? 0 : 1;
}

static int Find(int argc, char ** argv, ToolSeam & seam) {
  for (int i = 4; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--last")) seam.query.lastName = argv[i + 1];
    if (!strcmp(argv[i], "--first")) seam.query.firstName = argv[i + 1];
    if (!strcmp(argv[i], "--id")) seam.query.patientID = argv[i + 1];
  }
  Instance * s = NewRequester();
  if (!MyDICOMSocket::Connect(s, cFind, argv[0], atoi(argv[1]), argv[2], argv[3])) {
    PrintLine("dicomtool: cannot connect to %s:%s\n", argv[0], argv[1]);
    return 1;
  }
  Serve(s);
  const MyDICOMSocket::Data * d = MyDICOMSocket::Of(s);
  const bool ok = d->lastCommandField == C_FIND_RSP && d->lastStatus == STATUS_SUCCESS;
  if (!ok)
    PrintLine("dicomtool: C-Find failed (status 0x%04x)\n", d->lastStatus);
  else if (seam.rows == 0)
    PrintLine("No study found\n");
  eInstance_DecRef(s);
  return ok ? 0 : 1;
}

/* The root of the UIDs the program makes; a run's UIDs add the date and time, the process and
   a component per kind. */
constexpr const char * UID_ROOT = "1.1.2.3.5.8.13.21.34.55";

/* Gives the page this run's Study, Series and SOP Instance UID stem and Study ID, and prints
   them; the SOP Instance UID of page i is the stem followed by "." and i. */
static std::string NewRunIdentity(dicomtool::Page & page) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  const unsigned long process = GetCurrentProcessId();
  char run[96];
  /* The time as one number: a UID component has no leading zero, also in the hour after midnight. */
  const unsigned long clock = ((t.wHour * 100ul + t.wMinute) * 100ul + t.wSecond) * 1000ul + t.wMilliseconds;
  snprintf(run, sizeof run, "%s.%d%02d%02d.%lu.%lu", UID_ROOT, t.wYear, t.wMonth, t.wDay, clock, process);
  page.studyUID = std::string(run) + ".1";
  page.seriesUID = std::string(run) + ".2";
  char id[17];
  snprintf(id, sizeof id, "%02d%02d%02d%lu", t.wHour, t.wMinute, t.wSecond, process % 1000000);
  page.studyID = id;
  PrintLine("Study UID: %s\nSeries UID: %s\nStudy ID: %s\n", page.studyUID.c_str(), page.seriesUID.c_str(), id);
  return std::string(run) + ".3";
}

/* The page options after the fixed arguments. */
static dicomtool::Page PageOptions(int argc, char ** argv, int first, int * count) {
  dicomtool::Page page;
  for (int i = first; i < argc; i++) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--explicit")
      page.explicitVR = true;
    else if (option == "--name" && hasValue)
      page.name = argv[++i];
    else if (option == "--id" && hasValue)
      page.patientID = argv[++i];
    else if (option == "--count" && hasValue && count)
      *count = atoi(argv[++i]);
  }
  return page;
}

/* Serves the socket until `done` holds, the connection ends or the answer time runs out. */
template <typename Done>
static bool ServeUntil(Instance * s, Done done) {
  const double end = zovra::sys::GetTimeMonotonic() + MyDICOMSocket::answerTimeOut.Get(s);
  while (!done() && Socket::connected.Get(s) && zovra::sys::GetTimeMonotonic() < end) ProcessWhenReadable(s, 0.2);
  return done();
}

static int Store(int argc, char ** argv) {
  int count = 1;
  dicomtool::Page page = PageOptions(argc, argv, 6, &count);
  page.rows = atoi(argv[4]);
  page.columns = atoi(argv[5]);
  if (page.rows <= 0 || page.columns <= 0 || page.rows > 65535 || page.columns > 65535 || count <= 0) {
    PrintLine("dicomtool: bad page size or count\n");
    return 2;
  }
  const std::vector<uint8_t> pixels = dicomtool::PagePixels(page.rows, page.columns);
  const std::string instanceStem = NewRunIdentity(page);
  Instance * s = NewRequester();
  if (!MyDICOMSocket::Connect(s, cStore, argv[0], atoi(argv[1]), argv[2], argv[3])) {
    PrintLine("dicomtool: cannot connect to %s:%s\n", argv[0], argv[1]);
    return 1;
  }
  MyDICOMSocket::Data * d = MyDICOMSocket::Of(s);
  bool ok = ServeUntil(s, [&] { return (bool)d->associated; });
  if (!ok) PrintLine("dicomtool: no association\n");
  /* The storage context carries the syntax the archive chose. */
  page.explicitVR = DICOMSocket::explicitVR.Get(s);
  Instance * dataSet = nullptr;
  for (int i = 1; ok && i <= count; i++) {
    page.instanceUID = instanceStem + "." + std::to_string(i);
    PrintLine("SOP Instance UID: %s\n", page.instanceUID.c_str());
    Instance * command = DICOMObject::Make(true, false);
    DICOMObject::AddUI(command, 0x0000, 0x0002, dicomtool::SECONDARY_CAPTURE);
    DICOMObject::AddUS(command, 0x0000, 0x0100, C_STORE_RQ);
    DICOMObject::AddUS(command, 0x0000, 0x0110, (uint16)i);
    DICOMObject::AddUS(command, 0x0000, 0x0700, 2);
    DICOMObject::AddUS(command, 0x0000, 0x0800, DATA_SET_FOLLOWS);
    DICOMObject::AddUI(command, 0x0000, 0x1000, page.instanceUID.c_str());
    /* Every page is built in the storage of the one before, as the queue would: TransferData
       releases the data set, so a reference is kept for the next page. */
    dataSet = dicomtool::NewPageDataSet(page, pixels, dataSet);
    eInstance_IncRef(dataSet);
    d->lastCommandField = d->lastStatus = 0;
    ok = DICOMSocket::TransferData(s, command, d->contextID) && DICOMSocket::TransferData(s, dataSet, d->contextID);
    ok = ok && ServeUntil(s, [&] { return d->lastCommandField != 0; });
    if (!ok || d->lastCommandField != C_STORE_RSP || d->lastStatus != STATUS_SUCCESS) {
      PrintLine("dicomtool: page %d was not stored (status 0x%04x)\n", i, d->lastStatus);
      ok = false;
    }
  }
  if (dataSet) eInstance_DecRef(dataSet);
  if (Socket::connected.Get(s) && d->associated) {
    MyDICOMSocket::Release(s);
    Serve(s);
  }
  eInstance_DecRef(s);
  return ok ? 0 : 1;
}

static int Write(int argc, char ** argv) {
  dicomtool::Page page = PageOptions(argc, argv, 3, nullptr);
  page.rows = atoi(argv[1]);
  page.columns = atoi(argv[2]);
  if (page.rows <= 0 || page.columns <= 0 || page.rows > 65535 || page.columns > 65535) {
    PrintLine("dicomtool: bad page size\n");
    return 2;
  }
  page.instanceUID = NewRunIdentity(page) + ".1";
  PrintLine("SOP Instance UID: %s\n", page.instanceUID.c_str());
  Instance * dataSet = dicomtool::NewPageDataSet(page, dicomtool::PagePixels(page.rows, page.columns));
  const bool ok = dicomtool::WritePartTen(argv[0], page, dataSet);
  eInstance_DecRef(dataSet);
  if (!ok) PrintLine("dicomtool: cannot write %s\n", argv[0]);
  return ok ? 0 : 1;
}

static int Listen(int argc, char ** argv) {
  double seconds = 60, timeOut = DEFAULT_ANSWER_TIME_OUT;
  for (int i = 2; i < argc; i++) {
    if (!strcmp(argv[i], "--time-out") && i + 1 < argc)
      timeOut = atof(argv[++i]);
    else
      seconds = atof(argv[i]);
  }
  Instance * service = DICOMService::New();
  eInstance_IncRef(service);
  zovra::net::Service::processAlone.Set(service, true);
  zovra::net::Service::port.Set(service, atoi(argv[0]));
  DICOMService::aeTitle.Set(service, argv[1]);
  DICOMService::answerTimeOut.Set(service, timeOut);
  if (!zovra::net::Service::Start(service)) {
    PrintLine("dicomtool: cannot listen on port %s\n", argv[0]);
    return 1;
  }
  PrintLine("Listening on port %s as %s\n", argv[0], argv[1]);
  fflush(stdout);
  for (const double end = zovra::sys::GetTimeMonotonic() + seconds; zovra::sys::GetTimeMonotonic() < end && !StopAsked();) {
    DICOMService::Serve(service, 0.1);
    AbortIfPlantedAfterAccept(service);
  }
  zovra::net::Service::Stop(service);
  eInstance_DecRef(service);
  return 0;
}

/* Ends the main loop of listen-loop: its window goes when the time is up. */
static bool EndOfRun_DelayExpired(Instance * window) {
  zovra::gui::Window::Destroy(window, 0);
  return true;
}

struct EndOfRunTimer : RuntimeClass<EndOfRunTimer> {
  static constexpr ClassDeclaration declaration{"dicomtool::EndOfRunTimer", "zovra::gui::Timer", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<EndOfRunTimer> & c) {
    c.Override(zovra::gui::Timer::DelayExpired, EndOfRun_DelayExpired);
  }
};

/* Looks, ten times a second, whether the script asked listen-loop to end; its window then goes. */
static Instance * loopService;
static bool StopWatch_DelayExpired(Instance * window) {
  AbortIfPlantedAfterAccept(loopService);
  static bool stopped;
  if (!stopped && StopAsked()) {
    stopped = true;
    zovra::gui::Window::Destroy(window, 0);
  }
  return true;
}

struct StopWatchTimer : RuntimeClass<StopWatchTimer> {
  static constexpr ClassDeclaration declaration{"dicomtool::StopWatchTimer", "zovra::gui::Timer", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<StopWatchTimer> & c) {
    c.Override(zovra::gui::Timer::DelayExpired, StopWatch_DelayExpired);
  }
};

/* The listener as the program will run it: shared with the GUI thread, served by the main loop
   alone. The application becomes a GuiApplication on the Test driver; one window keeps the loop
   running until a timer destroys it. */
static int ListenLoop(Application ** app, int argc, char ** argv) {
  using namespace zovra::gui;
  double seconds = 60, timeOut = DEFAULT_ANSWER_TIME_OUT;
  for (int i = 2; i < argc; i++) {
    if (!strcmp(argv[i], "--time-out") && i + 1 < argc)
      timeOut = atof(argv[++i]);
    else
      seconds = atof(argv[i]);
  }
  if (!testing::RegisterTestInterface(*app) || !RegisterRuntimeClass<EndOfRunTimer>(*app) ||
      !RegisterRuntimeClass<StopWatchTimer>(*app))
    return 2;
  testing::UseTestDriver();
  testing::TestDriver().waitBoundMs = 54;
  Instance * instance = *app;
  eInstance_Evolve(&instance, GuiApplication::_class);
  *app = static_cast<Application *>(instance);
  Instance * window = Window::New();
  eInstance_IncRef(window);
  Instance * service = DICOMService::New();
  eInstance_IncRef(service);
  zovra::net::Service::port.Set(service, atoi(argv[0]));
  DICOMService::aeTitle.Set(service, argv[1]);
  DICOMService::answerTimeOut.Set(service, timeOut);
  int result = 0;
  if (!zovra::net::Service::Start(service)) {
    PrintLine("dicomtool: cannot listen on port %s\n", argv[0]);
    result = 1;
  } else {
    PrintLine("Listening on port %s as %s\n", argv[0], argv[1]);
    fflush(stdout);
    Instance * timer = EndOfRunTimer::New();
    Timer::userData.Set(timer, window);
    Timer::delay.Set(timer, seconds);
    Timer::Start(timer);
    loopService = service;
    Instance * watch = StopWatchTimer::New();
    Timer::userData.Set(watch, window);
    Timer::delay.Set(watch, 0.1);
    Timer::Start(watch);
    GuiApplication::Main(*app);
    Timer::Stop(watch);
    Timer::Stop(timer);
    zovra::net::Service::Stop(service);
  }
  eInstance_DecRef(service);
  eInstance_DecRef(window);
  return result;
}

/* The command line as UTF-8: main's arguments come in the ANSI code page, which has no Ł. */
int main(int, char **) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::vector<std::string> arguments = UTF8Arguments();
  std::vector<char *> pointers;
  for (std::string & a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int argc = (int)arguments.size();
  char ** argv = pointers.data();
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!app || !Boot(app)) {
    PrintLine("dicomtool: the runtime did not start\n");
    return 2;
  }
  void * lock = zovra::sys::Mutex::New();
  eSystem_SetAllocatorLock(zovra::sys::Mutex::CriticalSection(lock));
  ToolSeam seam;
  SetOperatorSeam(&seam);
  int result = 2;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "listen" && argc >= 4)
    result = Listen(argc - 2, argv + 2);
  else if (command == "listen-loop" && argc >= 4)
    result = ListenLoop(&app, argc - 2, argv + 2);
  else if (command == "echo" && argc >= 6)
    result = Echo(argv + 2);
  else if (command == "find" && argc >= 6)
    result = Find(argc - 2, argv + 2, seam);
  else if (command == "store" && argc >= 8)
    result = Store(argc - 2, argv + 2);
  else if (command == "write" && argc >= 5)
    result = Write(argc - 2, argv + 2);
  else
    PrintLine(
        "usage: dicomtool listen PORT AET [SECONDS] [--time-out S] | listen-loop PORT AET [SECONDS] [--time-out S] | "
        "echo HOST PORT CALLED CALLING | find HOST PORT "
        "CALLED "
        "CALLING [--last L] [--first F] [--id ID] | store HOST PORT CALLED CALLING ROWS COLS [--explicit] [--name L^F] "
        "[--id ID] [--count N] | write FILE ROWS COLS [--explicit] [--name L^F] [--id ID]\n");
  SetOperatorSeam(nullptr);
  DestroyDICOMServicesModuleInstances();
  zovra::net::Network_Terminate();
  eSystem_SetAllocatorLock(nullptr);
  zovra::sys::Mutex::DeleteBlock(static_cast<Instance *>(lock));
  eInstance_DecRef(app);
  /* The last line: the scripts see the tool ended here and not by a way out that also gives 0. */
  PrintLine("dicomtool: exit code %d\n", result);
  return result;
}
