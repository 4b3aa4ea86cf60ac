/* The program's start-up and shut-down, its application object and the main module.
 *
 * One table lists the program's modules in their fixed order. Registration runs every line in
 * order; the lines with instances create them, in the same order, once the application object
 * exists, and destroy them, again in that order, after the main loop. A line of a module built
 * elsewhere keeps its place with its name and empty functions.
 */
#include "app/sheetrelay.h"

#include <cstdio>
#include <string>

#include "app/dicomConfig.h"
#include "app/fieldTypes.h"
#include "app/imageQueue.h"
#include "app/licensesForm.h"
#include "app/mainWindow.h"
#include "app/pages.h"
#include "app/programBoxes.h"
#include "app/queueDatabase.h"
#include "app/queueStatus.h"
#include "app/scanner.h"
#include "app/settings.h"
#include "app/studyLookUp.h"
#include "data/dataAccess.h"
#include "data/library.h"
#include "data/sqlite/sqliteDriver.h"
#include "dicom/dicomObject.h"
#include "dicom/dicomServices.h"
#include "dicom/dicomSocket.h"
#include "dicom/myDicomSocket.h"
#include "dicom/pdu.h"
#include "graphics/graphicsResources.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/window.h"
#include "gui/dialogs/fileDialog.h"
#include "object/modules/module.h"
#include "object/modules/startup.h"
#include "object/text/pathUtilities.h"
#include "runtime/runtimeLibrary.h"
#include "system/directories.h"
#include "system/environment.h"
#include "system/fileOpen.h"
#include "system/translations.h"

namespace zovra::app {

Instance * mainWindow;
Instance * studySelection;
Instance * imageQueue;
Instance * dicomConfig;
Instance * openImagesDialog;
Instance * saveImageDialog;
Instance * requestSocket;

namespace {

using zovra::com::Application;
using zovra::com::AsEntry;
using zovra::com::Method;
using zovra::com::PublishFunction;
using zovra::com::RegisterRuntimeClasses;
using zovra::gui::Window;
using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileFilter;
using zovra::gui::dialogs::FileType;

ProgramTrace trace;
Module * dataAccessModule;

void Trace(const std::string & step) {
  if (trace) trace(step.c_str());
}

void Refused(const char * what, const char * name) {
  PrintProgramLine((std::string("Sheetrelay: ") + what + " " + name + " is missing\n").c_str());
}

/* ---- The program's modules ---- */

/* The SQLite driver joins the data-access library's module, whose data sources find it there. */
bool RegisterSQLiteDriver(Module *) { return dataAccessModule && zda::RegisterSQLiteModule(dataAccessModule); }
bool CreateSQLiteDriver() {
  zda::CreateSQLiteInstances();
  return true;
}

bool RegisterDICOMProtocol(Module * module) {
  using namespace zovra::dicom;
  return RegisterPDUModule(module) && RegisterDICOMObjectModule(module) && RegisterDICOMSocketModule(module) &&
         RegisterMyDICOMSocketModule(module);
}

/* The queue schema's module has no instances: its creator makes nothing. */
bool CreateNothing() { return true; }
void DestroyNothing() {}

struct ProgramLine {
  const char * name;
  bool (*Register)(Module * module);
  bool (*Create)(); /* null: the module makes no instances */
  void (*Destroy)();
};

/* ORDER program modules: registration, creation and destruction. */
const ProgramLine programOrder[] = {
    {"scanner access", RegisterScannerModule, CreateScannerModuleInstances, DestroyScannerModuleInstances},
    {"SQLite driver", RegisterSQLiteDriver, CreateSQLiteDriver, zda::DestroySQLiteInstances},
    {"DICOM protocol", RegisterDICOMProtocol, nullptr, nullptr},
    {"DICOM services", zovra::dicom::RegisterDICOMServicesModule, zovra::dicom::CreateDICOMServicesModuleInstances,
     zovra::dicom::DestroyDICOMServicesModuleInstances},
    {"image queue", RegisterImageQueueModule, nullptr, nullptr},
    {"queue status log window", RegisterQueueStatusModule, nullptr, nullptr},
    {"licence texts window", RegisterLicensesFormModule, nullptr, nullptr},
    {"main module", RegisterMainModule, CreateMainModuleInstances, DestroyMainModuleInstances},
    {"queue schema", RegisterQueueDatabaseModule, CreateNothing, DestroyNothing},
};

/* ---- The main module ---- */

bool RegisterSettingsFunctions(Module * module) {
  return PublishFunction("LoadSettings", "void LoadSettings(void)", AsEntry(LoadSettings), module, privateAccess) &&
         PublishFunction("SaveSettings", "void SaveSettings(void)", AsEntry(+[] { SaveSettings(); }), module,
                         privateAccess);
}

/* ORDER main module: the registrations in their order. */
const MainModuleLine mainModuleOrder[] = {
    {"StudySelection", RegisterRuntimeClasses<StudySelection>},
    {"DICOMConfig", RegisterRuntimeClasses<DICOMConfig>},
    {"DICOMScanSettings", RegisterRuntimeClasses<DICOMScanSettings>},
    {"LoadSettings, SaveSettings", RegisterSettingsFunctions},
    {"AboutSheetrelay", RegisterRuntimeClasses<AboutSheetrelay>},
    {"Sheetrelay", RegisterRuntimeClasses<Sheetrelay, PageView>},
    {"TimeOnly", RegisterRuntimeClasses<TimeOnly>},
    {"NonZero", RegisterRuntimeClasses<NonZero>},
    {"MonthInt", RegisterRuntimeClasses<MonthInt>},
    {"DayInt", RegisterRuntimeClasses<DayInt>},
    {"SheetrelayApp", RegisterRuntimeClasses<SheetrelayApp>},
};

/* The image filters of both file dialogs, and the saved picture's one type. */
const FileFilter imageFilters[] = {
    {"Image Files (*.jpg, *.jpeg, *.bmp, *.png)", "jpg, jpeg, bmp, png"},
    {"All files", nullptr},
};
const FileType savedImageTypes[] = {{"Image", "png", zovra::gui::dialogs::FileForceExtension::whenNoneGiven}};

Instance * Held(Instance * object) {
  if (object) eInstance_IncRef(object);
  return object;
}

struct GlobalLine {
  const char * name;
  Instance ** global;
};
/* ORDER main module globals: created and released in this order. */
const GlobalLine globalOrder[] = {
    {"mainWindow", &mainWindow},         {"studySelection", &studySelection},
    {"imageQueue", &imageQueue},         {"dicomConfig", &dicomConfig},
    {"openImagesDialog", &openImagesDialog}, {"saveImageDialog", &saveImageDialog},
    {"requestSocket", &requestSocket},
};

Instance * MakeGlobal(const char * name) {
  const std::string n = name;
  if (n == "mainWindow") return Held(Sheetrelay::New());
  if (n == "studySelection") {
    Instance * w = Held(StudySelection::New());
    if (w) {
      Window::master.Set(w, mainWindow);
      Window::isModal.Set(w, true);
      Window::autoCreate.Set(w, false);
    }
    return w;
  }
  if (n == "imageQueue") return Held(ImageQueue::New());
  if (n == "dicomConfig") {
    Instance * w = Held(DICOMConfig::New());
    if (w) {
      Instance * icon = zovra::gfx::BitmapResource::New();
      if (icon) zovra::gfx::BitmapResource::fileName.Set(icon, PROGRAM_ICON);
      Window::icon.Set(w, icon);
    }
    return w;
  }
  if (n == "openImagesDialog" || n == "saveImageDialog") {
    const bool open = n == "openImagesDialog";
    Instance * d = Held(FileDialog::New());
    if (d) {
      FileDialog::type.Set(d, open ? zovra::gui::dialogs::FileDialogType::multiOpen
                                   : zovra::gui::dialogs::FileDialogType::save);
      FileDialog::filters.Set(d, imageFilters);
      FileDialog::sizeFilters.Set(d, (int)sizeof imageFilters);
      if (!open) {
        FileDialog::types.Set(d, savedImageTypes);
        FileDialog::sizeTypes.Set(d, (int)sizeof savedImageTypes);
      }
      Window::caption.Set(d, open ? "Please select image(s) to send" : "Please select where to save the image");
      Window::autoCreate.Set(d, false);
    }
    return d;
  }
  if (n == "requestSocket") {
    /* The operator's look-up and echo: the GUI goes on while the PACS is connected, and a host that
       does not answer is given up after a few seconds. */
    Instance * s = Held(zovra::dicom::MyDICOMSocket::New());
    if (s) {
      zovra::dicom::MyDICOMSocket::connectInBackground.Set(s, true);
      zovra::net::Socket::connectTimeOut.Set(s, PACS_CONNECT_SECONDS);
    }
    return s;
  }
  return nullptr;
}

bool SheetrelayApp_Init(Instance * self) {
  if (SheetrelayApp::Of(self)->queueDatabase) return true;
  /* The program ends without a window: it did not do its work. */
  reinterpret_cast<zovra::com::Application *>(self)->app.exitCode = 1;
  return false;
}

/* The classes of other modules the program reaches by name. */
const char * const reachedClasses[] = {
    "zda::DataSource",       "zda::Database",          "zovra::gui::Window",
    "zovra::gui::GuiApplication", "zovra::gui::controls::Button", "zovra::gui::controls::Label",
    "zovra::gui::controls::EditBox", "zovra::gui::controls::SavingDataBox", "zovra::gui::controls::Picture",
    "zovra::gui::controls::Menu",   "zovra::gui::controls::MenuItem",  "zovra::gui::dialogs::FileDialog",
    "zovra::gui::dialogs::MessageBox", "zovra::sys::JSONParser",  "zovra::sys::DateTime",
    "MyDICOMSocket",         "DICOMService",           "ImageQueue",
    "StudyInfo",             "RowStudyEntries",        "RowImageEntries",
};

}  // namespace

/* ---- The application object ---- */

bool SheetrelayApp::Construct(Instance * self) {
  Data * d = Of(self);
  d->queueDataSource = Held(zda::DataSource::New());
  if (!d->queueDataSource) return true;
  zda::DataSource::driver.Set(d->queueDataSource, "SQLite");

  char folder[zovra::sys::MAX_LOCATION];
  zovra::sys::GetEnvironment("USERPROFILE", folder, sizeof folder);
  zovra::sys::PathCat(folder, QUEUE_FOLDER);
  zovra::sys::MakeDir(folder);
  zda::DataSource::locator.Set(d->queueDataSource, folder);

  /* A plain file of that name is no folder, whatever the driver makes of it. */
  const bool isFolder = (zovra::sys::FileExists(folder) & zovra::sys::FileAttrib::isDirectory) != 0;
  if (!isFolder || !zda::DataSource_Connect(d->queueDataSource)) {
    const std::string text = std::string("Error opening queue folder ") + folder;
    ShowProgramBox(nullptr, "Sheetrelay: Fatal Error", text.c_str(), FATAL_BACKGROUND);
    return true;
  }
  d->queueDatabase = InitSchema(d->queueDataSource, QUEUE_DATABASE);
  if (!d->queueDatabase)
    ShowProgramBox(nullptr, "Sheetrelay: Fatal Error", "Error opening database file queue.sqlite", FATAL_BACKGROUND);
  return true;
}

void SheetrelayApp::Destruct(Instance * self) {
  Data * d = Of(self);
  if (d->queueDataSource) eInstance_DecRef(d->queueDataSource);
  d->queueDataSource = nullptr;
  d->queueDatabase = nullptr;
}

void SheetrelayApp::Describe(ClassBuilder<SheetrelayApp> & c) {
  c.Member("queueDataSource", "zda::DataSource", &Data::queueDataSource, privateAccess);
  c.Member("queueDatabase", "zda::Database", &Data::queueDatabase, privateAccess);
  c.Override(zovra::gui::GuiApplication::Init, SheetrelayApp_Init);
}

Instance * QueueDataSource() {
  Instance * app = zovra::gui::guiApp;
  if (!app || !SheetrelayApp::_class || !eClass_IsDerived(app->_class, SheetrelayApp::_class)) return nullptr;
  return SheetrelayApp::Of(app)->queueDataSource;
}

/* ---- The main module ---- */

bool RegisterMainModule(Module * module) {
  bool ok = true;
  for (const MainModuleLine & line : mainModuleOrder) {
    Trace(std::string("register ") + line.name);
    if (!line.Register(module)) {
      Refused("the module", line.name);
      ok = false;
    }
  }
  return ok;
}

const MainModuleLine * GetMainModuleOrder(int * count) {
  if (count) *count = (int)(sizeof mainModuleOrder / sizeof mainModuleOrder[0]);
  return mainModuleOrder;
}

bool CreateMainModuleInstances() {
  bool ok = true;
  for (const GlobalLine & line : globalOrder) {
    Trace(std::string("create ") + line.name);
    *line.global = MakeGlobal(line.name);
    if (!*line.global) ok = false;
  }
  return ok;
}

void DestroyMainModuleInstances() {
  ReleaseAnswerWaitCheck();
  for (const GlobalLine & line : globalOrder) {
    Trace(std::string("release ") + line.name);
    Instance * object = *line.global;
    *line.global = nullptr;
    if (object) eInstance_DecRef(object);
  }
}

/* ---- The program ---- */

bool RegisterProgramModules(Module * app, Module * zda) {
  dataAccessModule = zda;
  bool ok = true;
  for (const ProgramLine & line : programOrder) {
    if (!line.Register) continue;
    Trace(std::string("register ") + line.name);
    if (!line.Register(app)) {
      Refused("the module", line.name);
      ok = false;
    }
  }
  return ok;
}

bool ResolveProgramNames(Module * app) {
  bool ok = true;
  for (const char * name : reachedClasses) {
    if (!eSystem_FindClass(app, name)) {
      Refused("the class", name);
      ok = false;
    }
  }
  return ok;
}

bool CreateProgramInstances() {
  bool ok = true;
  for (const ProgramLine & line : programOrder) {
    if (!line.Create) continue;
    Trace(std::string("create ") + line.name);
    if (!line.Create()) ok = false;
  }
  return ok;
}

void DestroyProgramInstances() {
  for (const ProgramLine & line : programOrder) {
    if (!line.Destroy) continue;
    Trace(std::string("destroy ") + line.name);
    line.Destroy();
  }
}

void SetProgramTrace(ProgramTrace next) { trace = next; }

int RunSheetrelay() {
  zovra::com::Application * app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
  if (!app) return 1;
  Module * zda = eModule_LoadStatic(app, "ZDA", publicAccess, zda::LoadZDALibrary, zda::UnloadZDALibrary);
  Module * runtime =
      zda ? eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule) : nullptr;
  bool ok = runtime && RegisterProgramModules(app, zda);
  ok = ok && ResolveProgramNames(app);
  int exitCode = 1;
  if (ok) {
    LoadTranslatedStrings(app, "Sheetrelay");
    Instance * instance = app;
    eInstance_Evolve(&instance, SheetrelayApp::_class);
    app = static_cast<zovra::com::Application *>(instance);
    InstallOperatorSeam();
    if (CreateProgramInstances()) zovra::com::RunApplicationMain(app);
    DestroyProgramInstances();
    RemoveOperatorSeam();
    UnloadTranslatedStrings(app);
    exitCode = app->app.exitCode;
  }
  /* Releasing the application unloads every module, the runtime last. */
  eInstance_DecRef(app);
  /* The last line of an orderly end: an ExitProcess or a crash on the way out ends with a code too,
     but never reaches it. */
  PrintProgramLine(("Sheetrelay: exit code " + std::to_string(exitCode) + "\n").c_str());
  return exitCode;
}

}  // namespace zovra::app
