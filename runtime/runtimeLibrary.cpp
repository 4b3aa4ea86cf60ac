/* The runtime library's load and unload.
 *
 * One table holds the library's source modules in their fixed registration order, one register
 * function per line, exactly as the order lists them. A line whose register function does not
 * exist yet names it and stays empty; each subsystem fills its lines as it is built. Classes
 * registered before their bases (the formats before BitmapFormat, the buffered file before File,
 * the built-in container before Container) are laid over forward declarations that the registry
 * completes when the base's line comes; the C++ handles read their slots from the method records
 * at each call, so the order is free of exceptions. Overrides and shared slots whose bases came
 * late are checked once the whole order has run.
 *
 * A register function that refuses, a name that does not resolve, an override that never landed
 * or a creator that fails makes the load answer false after a message: a runtime that came up
 * half would fail later in ways much harder to trace. The unload clears what the load filled, so
 * that load, unload, load works.
 */
#include "runtime/runtimeLibrary.h"

#include "graphics/bitmap.h"
#include "graphics/blitKernels.h"
#include "graphics/bmpFormat.h"
#include "graphics/color.h"
#include "graphics/convertKernels.h"
#include "graphics/displayDriver.h"
#include "graphics/displaySystem.h"
#include "graphics/gdiDriver.h"
#include "graphics/graphicsResources.h"
#include "graphics/jpegFormat.h"
#include "graphics/lfbDriver.h"
#include "graphics/pngFormat.h"
#include "graphics/resource.h"
#include "graphics/rgbFormat.h"
#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/controls/calendarControl.h"
#include "gui/controls/colorDropBox.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dateDropBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/repButton.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/picture.h"
#include "gui/controls/progressBar.h"
#include "gui/controls/scrollBar.h"
#include "gui/controls/selectorBar.h"
#include "gui/controls/statusBar.h"
#include "gui/controls/paneSplitter.h"
#include "gui/controls/stacker.h"
#include "gui/controls/tabControl.h"
#include "gui/controls/toolBar.h"
#include "gui/controls/typeHooks.h"
#include "gui/controls/pathBox.h"
#include "gui/controls/valueEditors.h"
#include "gui/core/anchor.h"
#include "gui/core/clipBoard.h"
#include "gui/core/cursor.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/key.h"
#include "gui/core/skin.h"
#include "gui/core/timer.h"
#include "gui/core/window.h"
#include "gui/dialogs/colorPicker.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/findDialog.h"
#include "gui/dialogs/goToDialog.h"
#include "gui/dialogs/replaceDialog.h"
#include "gui/dialogs/messageBox.h"
#include "gui/dialogs/windowList.h"
#include "gui/drivers/driverModules.h"
#include "gui/skins/windowsSkin.h"
#include "object/containers/array.h"
#include "object/containers/avlTree.h"
#include "object/containers/binaryTreeModule.h"
#include "object/containers/builtInContainer.h"
#include "object/containers/container.h"
#include "object/types/dataTypes.h"
#include "object/core/diagnostics.h"
#include "object/containers/linkList.h"
#include "object/containers/list.h"
#include "object/containers/map.h"
#include "object/modules/module.h"
#include "object/modules/objectSystemModule.h"
#include "object/containers/oldListModule.h"
#include "object/serialization/serialization.h"
#include "object/text/stringModule.h"
#include "system/translations.h"
#include "object/types/units.h"
#include "system/archive.h"
#include "system/archiveFileSystem.h"
#include "system/bufferedFile.h"
#include "system/clock.h"
#include "system/condition.h"
#include "system/date.h"
#include "system/dateTime.h"
#include "system/directories.h"
#include "system/dualPipe.h"
#include "system/file.h"
#include "system/fileListing.h"
#include "system/fileMonitor.h"
#include "system/fileOpen.h"
#include "system/fileValues.h"
#include "system/json.h"
#include "system/mutex.h"
#include "system/net/httpFile.h"
#include "system/net/network.h"
#include "system/net/service.h"
#include "system/net/socket.h"
#include "system/objectSystemInstances.h"
#include "system/pathForms.h"
#include "system/semaphore.h"
#include "system/settings.h"
#include "system/systemModule.h"
#include "system/tempFile.h"
#include "system/thread.h"
#include "system/unicode.h"

namespace zovra {

namespace {

/* One module of the order written as several of our sources: the file functions (opening, file
   queries, listings, path forms and files as data values) with File. */
bool RegisterFileSources(Module * module) {
  using namespace sys;
  bool ok = RegisterFileModule(module);
  ok = RegisterFileValuesModule(module) && ok;
  ok = RegisterFileOpenModule(module) && ok;
  ok = RegisterDirectoriesModule(module) && ok;
  ok = RegisterFileListingModule(module) && ok;
  ok = RegisterPathFormsModule(module) && ok;
  return gui::controls::HookFileEditor(module) && ok;
}

/* Colours, with the drop box forms edit them in. */
bool RegisterColorAndEditor(Module * module) {
  const bool ok = gfx::RegisterColorModule(module);
  return gui::controls::RegisterColorEditor(module) && ok;
}

/* Bitmap resources, with the editor forms pick pictures with. */
bool RegisterBitmapResourceAndEditor(Module * module) {
  const bool ok = gfx::RegisterBitmapResourceModule(module);
  return gui::controls::HookBitmapResourceEditor(module) && ok;
}

/* Dates, with the repeat button that the date boxes and the stacker click through, and the date
   drop box that edits a Date. */
bool RegisterDateAndRepButton(Module * module) {
  bool ok = sys::RegisterDateModule(module);
  ok = gui::controls::RegisterRepButtonModule(module) && ok;
  return gui::controls::RegisterDateDropBoxModule(module) && ok;
}

/* Dates and times, with the clock functions beside them. */
bool RegisterDateTimeAndClock(Module * module) {
  const bool ok = sys::RegisterDateTimeModule(module);
  return sys::RegisterClockModule(module) && ok;
}

struct ModuleLine {
  int position;
  const char * name;
  bool (*Register)(Module * module);
  void (*Unregister)();
};

/* ORDER runtime modules: the fixed registration order. */
const ModuleLine moduleOrder[] = {
    /* System services and the object-system modules they need. */
    {1, "RegisterArchiveModule", sys::RegisterArchiveModule, nullptr},
    {2, "RegisterBufferedFileModule", sys::RegisterBufferedFileModule, nullptr},
    {3, "RegisterDateModule", RegisterDateAndRepButton, nullptr},
    {4, "RegisterDualPipeModule", sys::RegisterDualPipeModule, nullptr},
    {5, "RegisterZARArchiveModule", sys::RegisterZARArchiveModule, sys::UnregisterZARArchiveModule},
    {6, "RegisterFileModule", RegisterFileSources, nullptr},
    {7, "RegisterFileMonitorModule", sys::RegisterFileMonitorModule, nullptr},
    {8, "RegisterGlobalSettingsModule", sys::RegisterGlobalSettingsModule, nullptr},
    {9, "RegisterJSONModule", sys::RegisterJSONModule, nullptr},
    {10, "RegisterJSONGlobalSettingsModule", sys::RegisterJSONGlobalSettingsModule, nullptr},
    {11, "RegisterMemoryModule", sys::RegisterMemoryModule, nullptr},
    {12, "RegisterMutexModule", sys::RegisterMutexModule, nullptr},
    {13, "RegisterSemaphoreModule", sys::RegisterSemaphoreModule, nullptr},
    {14, "RegisterSystemModule", sys::RegisterSystemModule, nullptr},
    {15, "RegisterTempFileModule", sys::RegisterTempFileModule, nullptr},
    {16, "RegisterThreadModule", sys::RegisterThreadModule, nullptr},
    {17, "RegisterDateTimeModule", RegisterDateTimeAndClock, nullptr},
    {18, "RegisterUnicodeModule", sys::RegisterUnicodeModule, nullptr},
    {19, "RegisterUnitsModule", sys::RegisterUnitsModule, nullptr},
    {20, "RegisterI18nModule", RegisterI18nModule, nullptr},
    {21, "RegisterConditionModule", RegisterConditionModule, nullptr},
    /* Graphics. */
    {22, "RegisterBMPFormatModule", gfx::RegisterBMPFormatModule, nullptr},
    {23, "RegisterJPGFormatModule", gfx::RegisterJPGFormatModule, nullptr},
    {24, "RegisterPNGFormatModule", gfx::RegisterPNGFormatModule, nullptr},
    {25, "RegisterRGBFormatModule", gfx::RegisterRGBFormatModule, nullptr},
    {26, "RegisterGDIDisplayDriverModule", gfx::RegisterGDIDisplayDriverModule, nullptr},
    {27, "RegisterBlitKernelsModule", gfx::RegisterBlitKernelsModule, nullptr},
    {28, "RegisterConvertKernelsModule", gfx::RegisterConvertKernelsModule, nullptr},
    {29, "RegisterLFBDisplayDriverModule", gfx::RegisterLFBDisplayDriverModule, nullptr},
    {30, "RegisterBitmapModule", gfx::RegisterBitmapModule, gfx::UnregisterBitmapModule},
    {31, "RegisterBitmapResourceModule", RegisterBitmapResourceAndEditor, nullptr},
    {32, "RegisterColorModule", RegisterColorAndEditor, nullptr},
    {33, "RegisterDisplayModule", gfx::RegisterDisplayModule, nullptr},
    {34, "RegisterDisplaySystemModule", gfx::RegisterDisplaySystemModule, nullptr},
    {35, "RegisterFontResourceModule", gfx::RegisterFontResourceModule, nullptr},
    {36, "RegisterResourceModule", gfx::RegisterResourceModule, nullptr},
    {37, "RegisterSurfaceModule", gfx::RegisterSurfaceModule, nullptr},
    /* Controls. */
    {38, "RegisterButtonModule", gui::controls::RegisterButtonModule, nullptr},
    {39, "RegisterCalendarControlModule", gui::controls::RegisterCalendarControlModule, nullptr},
    {40, "RegisterDataBoxModule", gui::controls::RegisterDataBoxModule, nullptr},
    {41, "RegisterDropBoxModule", gui::controls::RegisterDropBoxModule, nullptr},
    {42, "RegisterEditBoxModule", gui::controls::RegisterEditBoxModule, nullptr},
    {43, "RegisterLabelModule", gui::controls::RegisterLabelModule, nullptr},
    {44, "RegisterListBoxModule", gui::controls::RegisterListBoxModule, nullptr},
    {45, "RegisterMenuModule", gui::controls::RegisterMenuModule, nullptr},
    {46, "RegisterPictureModule", gui::controls::RegisterPictureModule, nullptr},
    {47, "RegisterProgressBarModule", gui::controls::RegisterProgressBarModule, nullptr},
    {48, "RegisterScrollBarModule", gui::controls::RegisterScrollBarModule, nullptr},
    {49, "RegisterStatusBarModule", gui::controls::RegisterStatusBarModule, nullptr},
    {50, "RegisterTabControlModule", gui::controls::RegisterTabControlModule, nullptr},
    {51, "RegisterPaneSplitterModule", RegisterPaneSplitterModule, nullptr},
    {52, "RegisterStackerModule", gui::controls::RegisterStackerModule, nullptr},
    {53, "RegisterPathBoxModule", gui::controls::RegisterPathBoxModule, nullptr},
    {54, "RegisterToolBarModule", RegisterToolBarModule, nullptr},
    {55, "RegisterSelectorBarModule", gui::controls::RegisterSelectorBarModule, nullptr},
    /* Dialogs. */
    {56, "RegisterColorPickerModule", gui::dialogs::RegisterColorPickerModule, nullptr},
    {57, "RegisterFileDialogModule", gui::dialogs::RegisterFileDialogModule, nullptr},
    {58, "RegisterFindDialogModule", gui::dialogs::RegisterFindDialogModule, nullptr},
    {59, "RegisterGoToDialogModule", gui::dialogs::RegisterGoToDialogModule, nullptr},
    {60, "RegisterMessageBoxModule", gui::dialogs::RegisterMessageBoxModule, nullptr},
    {61, "RegisterReplaceDialogModule", gui::dialogs::RegisterReplaceDialogModule, nullptr},
    {62, "RegisterWindowListModule", gui::dialogs::RegisterWindowListModule, nullptr},
    /* Interface drivers and skin. */
    {63, "RegisterWin32InterfaceModule", gui::drivers::RegisterWin32InterfaceModule, nullptr},
    {64, "RegisterWin32ConsoleInterfaceModule", gui::drivers::RegisterWin32ConsoleInterfaceModule, nullptr},
    {65, "RegisterWindowsSkinModule", gui::skins::RegisterWindowsSkinModule, nullptr},
    /* GUI core. */
    {66, "RegisterAnchorModule", gui::RegisterAnchorModule, nullptr},
    {67, "RegisterClipBoardModule", gui::RegisterClipBoardModule, nullptr},
    {68, "RegisterCursorModule", gui::RegisterCursorModule, nullptr},
    {69, "RegisterGuiApplicationModule", gui::RegisterGuiApplicationModule, nullptr},
    {70, "RegisterInterfaceModule", gui::RegisterInterfaceModule, nullptr},
    {71, "RegisterKeyModule", gui::RegisterKeyModule, nullptr},
    {72, "RegisterSkinModule", gui::RegisterSkinModule, nullptr},
    {73, "RegisterTimerModule", gui::RegisterTimerModule, nullptr},
    {74, "RegisterGuiTypeHooksModule", gui::controls::RegisterGuiTypeHooksModule,
     gui::controls::UnregisterGuiTypeHooksModule},
    {75, "RegisterWindowModule", gui::RegisterWindowModule, nullptr},
    /* Networking. */
    {76, "RegisterHTTPFileModule", net::RegisterHTTPFileModule, nullptr},
    {77, "RegisterNetworkModule", net::RegisterNetworkModule, nullptr},
    {78, "RegisterServiceModule", net::RegisterServiceModule, nullptr},
    {79, "RegisterSocketModule", net::RegisterSocketModule, nullptr},
    /* Containers. */
    {80, "RegisterArrayModule", com::RegisterArrayModule, nullptr},
    {81, "RegisterAVLTreeModule", com::RegisterAVLTreeModule, nullptr},
    {82, "RegisterBuiltInContainerModule", com::RegisterBuiltInContainerModule, nullptr},
    {83, "RegisterContainerModule", com::RegisterContainerModule, nullptr},
    {84, "RegisterCustomAVLTreeModule", com::RegisterCustomAVLTreeModule, nullptr},
    {85, "RegisterLinkListModule", com::RegisterLinkListModule, nullptr},
    {86, "RegisterListModule", com::RegisterListModule, nullptr},
    {87, "RegisterMapModule", com::RegisterMapModule, nullptr},
    /* Trees. */
    {88, "RegisterBinaryTreeModule", sys::RegisterBinaryTreeModule, nullptr},
    {89, "RegisterBTNodeModule", sys::RegisterBTNodeModule, nullptr},
    /* Object-system core. */
    {90, "RegisterDataTypesModule", com::RegisterDataTypesModule, nullptr},
    {91, "RegisterObjectSystemModule", com::RegisterObjectSystemModule, com::UnregisterObjectSystemModule},
    {92, "RegisterStringModule", sys::RegisterStringModule, nullptr},
    {93, "RegisterOldListModule", sys::RegisterOldListModule, nullptr},
};
static_assert(sizeof(moduleOrder) / sizeof(moduleOrder[0]) == 93, "the runtime has 93 source modules");

struct InstanceLine {
  const char * createStep;
  const char * destroyStep;
  void (*Create)(); /* null: nothing to make at this step */
  void (*Destroy)();
};

/* ORDER module instances: created in this order, destroyed in the same order, the allocator lock
   last both times. */
const InstanceLine instanceOrder[] = {
    {"create Date", "destroy Date", sys::CreateDateModuleInstances, sys::DestroyDateModuleInstances},
    {"create File", "destroy File", gui::controls::CreateFileModuleInstances,
     gui::controls::DestroyFileModuleInstances},
    {"create System", "destroy System", nullptr, nullptr},
    {"create Unicode", "destroy Unicode", sys::CreateUnicodeModuleInstances, sys::DestroyUnicodeModuleInstances},
    {"create BitmapResource", "destroy BitmapResource", gui::controls::CreateBitmapResourceModuleInstances,
     gui::controls::DestroyBitmapResourceModuleInstances},
    {"create CalendarControl", "destroy CalendarControl", gui::controls::CreateCalendarControlModuleInstances,
     gui::controls::DestroyCalendarControlModuleInstances},
    {"create EditBox", "destroy EditBox", gui::controls::CreateEditBoxModuleInstances,
     gui::controls::DestroyEditBoxModuleInstances},
    {"create PathBox", "destroy PathBox", gui::controls::CreatePathBoxModuleInstances,
     gui::controls::DestroyPathBoxModuleInstances},
    {"create GuiApplication", "destroy GuiApplication", nullptr, nullptr},
    {"create HTTPFile", "destroy HTTPFile", net::CreateHTTPFileModuleInstances, net::DestroyHTTPFileModuleInstances},
    {"create ObjectSystem", "destroy ObjectSystem", sys::CreateObjectSystemModuleInstances,
     sys::DestroyObjectSystemModuleInstances},
};

/* Template instances the library's code uses, made once by looking them up in the load. */
const char * const templateInstances[] = {
    "zovra::com::Array<String>",
    "zovra::com::Map<String, String>",
    "zovra::com::Map<String, zovra::com::Map<String, String> >",
};

Module * remembered;
RuntimeLoadTrace loadTrace;

void Trace(const char * step) {
  if (loadTrace) loadTrace(step);
}

/* Module-instance texts are looked up with the program's own module, as they are created before
   any catalogue of it is loaded and so keep their wording until it is. */
const char * TranslateForApplication(const char * text, const char * textAndContext) {
  Module * app = remembered ? remembered->module.application : nullptr;
  return GetTranslatedString(app, text, textAndContext);
}

/* The names the library's code uses across its modules, as the remembered module sees them. */
bool ResolveLibraryReferences(Module * module) {
  bool ok = com::ResolveContainerModule(module);
  ok = com::ResolveBuiltInContainerModule(module) && ok;
  ok = com::ResolveArrayModule(module) && ok;
  for (const char * name : templateInstances) {
    if (!com::eSystem_FindClass(module, name)) {
      com::Diagnose(com::message::runtimeNameUnresolved, name);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool RegisterRuntimeModules(Module * module) {
  bool ok = true;
  for (const ModuleLine & line : moduleOrder) {
    if (line.Register && !line.Register(module)) {
      com::Diagnose(com::message::runtimeModuleRefused, line.name);
      ok = false;
    }
  }
  /* Overrides and shared slots of classes registered before their bases are settled now; a
     debug build stops on one that did not land. */
  const bool landed = com::AwaitedSlotsLanded(module);
  ZOVRA_CHECK(landed, com::message::runtimeSlotsUnlanded);
  return landed && ok;
}

void UnregisterRuntimeModules() {
  for (const ModuleLine & line : moduleOrder)
    if (line.Unregister) line.Unregister();
}

bool LoadZovraModule(Module * module) {
  if (!module) return false;
  if (!remembered) remembered = module;

  bool ok = RegisterRuntimeModules(module);
  if (module != remembered) return ok;

  ok = ResolveLibraryReferences(module) && ok;
  CreateTranslationMap();
  LoadTranslatedStrings(module, "zovra");
  sys::SetDateTextTranslator(TranslateForApplication);
  for (const InstanceLine & line : instanceOrder) {
    if (!line.Create) continue;
    Trace(line.createStep);
    line.Create();
  }
  return ok;
}

bool UnloadZovraModule(Module * module) {
  const bool own = module && module == remembered;
  if (own) {
    for (const InstanceLine & line : instanceOrder) {
      if (!line.Destroy) continue;
      Trace(line.destroyStep);
      line.Destroy();
    }
    sys::SetDateTextTranslator(nullptr);
    Trace("unload translations");
    UnloadTranslatedStrings(module);
    ReleaseTranslationMap();
  }
  /* The references the unregister functions empty are the remembered module's (the handles
     stay with the module that registered first), so another module's unload leaves them. */
  if (own) {
    UnregisterRuntimeModules();
    remembered = nullptr;
  }
  return true;
}

Module * GetRuntimeLibraryModule() { return remembered; }

const RuntimeModuleLine * GetRuntimeModuleOrder(int * count) {
  static RuntimeModuleLine lines[sizeof(moduleOrder) / sizeof(moduleOrder[0])];
  int n = 0;
  for (const ModuleLine & line : moduleOrder) lines[n++] = {line.position, line.name, line.Register != nullptr};
  if (count) *count = n;
  return lines;
}

void SetRuntimeLoadTrace(RuntimeLoadTrace trace) { loadTrace = trace; }

}  // namespace zovra
