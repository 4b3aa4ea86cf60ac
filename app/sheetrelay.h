/* The program: its application object, the main module's globals and registration, and the
 * start-up and shut-down table that WinMain runs.
 *
 * Start-up goes through one table of the program's modules in their fixed order: each line
 * registers its module, and the lines that have instances create them (in the table's order) after
 * the application object and destroy them (in the same order) after the main loop. A line whose
 * module is built elsewhere names it and stays empty until that module comes.
 */
#pragma once

#include "app/studySelection.h"
#include "object/form/runtime.h"

namespace zovra::app {

/* The program's icon, in its resource archive. */
constexpr const char * PROGRAM_ICON = ":scanner.png";
/* The queue folder's name in the user's profile folder, and the queue database's. */
constexpr const char * QUEUE_FOLDER = "sheetrelay.queue";
constexpr const char * QUEUE_DATABASE = "queue";

/* The application: the Application evolved into it opens the persistent queue. */
struct SheetrelayApp : RuntimeClass<SheetrelayApp> {
  static constexpr ClassDeclaration declaration{"SheetrelayApp", "zovra::gui::GuiApplication", normalClass,
                                                privateAccess};
  struct Data {
    Instance * queueDataSource; /* zda::DataSource, one reference held */
    Instance * queueDatabase;   /* zda::Database opened by InitSchema; null when it was not */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SheetrelayApp> & c);
};

/* The main module's globals, created in this order after the application object and released in
   the same order after the main loop; null outside that time. */
extern Instance * mainWindow;      /* Sheetrelay */
extern Instance * studySelection;  /* StudySelection */
extern Instance * imageQueue;      /* ImageQueue */
extern Instance * dicomConfig;     /* DICOMConfig */
extern Instance * openImagesDialog; /* FileDialog */
extern Instance * saveImageDialog;  /* FileDialog */
extern Instance * requestSocket;    /* MyDICOMSocket */

/* The queue's data source of the running SheetrelayApp, or null. */
Instance * QueueDataSource();


/* The main module's registrations in their order, and its instances. */
bool RegisterMainModule(Module * module);
bool CreateMainModuleInstances();
void DestroyMainModuleInstances();
/* The main module's registration lines: name and whether registered (tests). */
struct MainModuleLine {
  const char * name;
  bool (*Register)(Module * module);
};
const MainModuleLine * GetMainModuleOrder(int * count);

/* The start-up table's steps, one at a time (WinMain runs them all; tests run them in process):
   the modules' registrations into the application module `app` (the SQLite driver into the
   data-access library's module `zda`), the look-ups by name, the instance creators and
   destroyers. */
bool RegisterProgramModules(Module * app, Module * zda);
bool ResolveProgramNames(Module * app);
bool CreateProgramInstances();
void DestroyProgramInstances();
/* Each step's name as it runs ("register ...", "create ...", "destroy ...", "release ..."). */
using ProgramTrace = void (*)(const char * step);
void SetProgramTrace(ProgramTrace trace);

/* The whole program, WinMain's body: answers the exit code, printed last as "Sheetrelay: exit code N". */
int RunSheetrelay();

}  // namespace zovra::app
