/* GlobalSettings: where the settings file is looked for, opening and locking it for a load or a
 * save, closing and watching it, and the classes' registration (the INI access is in
 * iniSettings.cpp, the JSON driver in jsonSettings.cpp).
 *
 * Candidate folders, in order (each only when its condition holds; the file is
 * settingsName "." extension, or "." settingsName "rc" in the home rc candidate):
 *   location        settingsLocation, when it is an existing folder
 *   executable      the executable's folder (a file found there, or already in the location,
 *                   makes the settings `portable`); loading only
 *   home, home rc   HOME, when set and an existing folder
 *   profile         USERPROFILE, when set and an existing folder
 *   home drive      HOMEDRIVE joined with HOMEPATH, when both are set and the folder exists
 *   system folder   the Windows system folder
 * The candidates after the location are tried only without a location or with
 * allowDefaultLocations.
 */
#include <cstdio>
#include <cstring>

#include "object/memory/memory.h"
#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "object/registry/registry.h"
#include "object/text/stringUtilities.h"
#include "system/clock.h"
#include "system/environment.h"
#include "system/fileMonitor.h"
#include "system/fileOpen.h"
#include "system/fileReplace.h"
#include "system/settings.h"
#include "system/wideText.h"
#include "system/win32.h"

namespace zovra::sys {

namespace {

/* A shared lock is retried this often, with this pause after each failure; readers wait about
   0.1 s for a writer. */
constexpr int SHARED_LOCK_TRIES = 10;
constexpr double SHARED_LOCK_PAUSE = 0.01;

enum class Candidate { location, executable, home, homeRC, profile, homeDrive, systemFolder };

/* Whether `folder` names an existing directory. */
bool IsFolder(const char * folder) { return folder && *folder && (FileExists(folder) & FileAttrib::isDirectory); }

/* The folder of a candidate into `folder` (MAX_LOCATION bytes); false when its condition fails. */
bool CandidateFolder(const GlobalSettings::Data * d, Candidate candidate, char * folder) {
  folder[0] = '\0';
  char variable[MAX_LOCATION];
  switch (candidate) {
  case Candidate::location:
    if (!IsFolder(d->settingsLocation) || strlen(d->settingsLocation) >= MAX_LOCATION) return false;
    strcpy(folder, d->settingsLocation);
    return true;
  case Candidate::executable: {
    char executable[MAX_LOCATION];
    if (!zovra::com::LocateModule(nullptr, executable) || !StripLastDirectory(executable, folder)) return false;
    return IsFolder(folder);
  }
  case Candidate::home:
  case Candidate::homeRC: GetEnvironment("HOME", folder, MAX_LOCATION); return IsFolder(folder);
  case Candidate::profile: GetEnvironment("USERPROFILE", folder, MAX_LOCATION); return IsFolder(folder);
  case Candidate::homeDrive:
    GetEnvironment("HOMEDRIVE", folder, MAX_LOCATION);
    GetEnvironment("HOMEPATH", variable, MAX_LOCATION);
    if (!folder[0] || !variable[0] || !PathCat(folder, variable)) return false;
    return IsFolder(folder);
  case Candidate::systemFolder: {
    wchar_t system[MAX_PATH + 1];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    if (!length || length > MAX_PATH) return false;
    ToUTF8(system, folder, MAX_LOCATION);
    return folder[0] != '\0';
  }
  }
  return false;
}

/* The file name of a candidate: "name.ext", or ".namerc" for the home rc one. */
bool CandidatePath(const GlobalSettings::Data * d, Candidate candidate, char * path) {
  if (!CandidateFolder(d, candidate, path)) return false;
  char fileName[MAX_LOCATION];
  const char * extension = d->settingsExtension ? d->settingsExtension : "ini";
  const int written = candidate == Candidate::homeRC
                          ? snprintf(fileName, sizeof fileName, ".%src", d->settingsName)
                          : snprintf(fileName, sizeof fileName, "%s.%s", d->settingsName, extension);
  return written > 0 && written < (int)sizeof fileName && PathCat(path, fileName);
}

void SetText(char *& text, const char * value) {
  eSystem_Delete(text);
  text = value && *value ? CopyString(value) : nullptr;
}

/* Opens an existing file for reading. */
Instance * OpenForLoading(const char * path) { return FileOpen(path, FileOpenMode::read); }

/* Opens a file for saving without changing it: readWrite, after creating it when it does not
   exist. The content is replaced only once the exclusive lock is held. */
Instance * OpenForSaving(const char * path) {
  Instance * file = FileOpen(path, FileOpenMode::readWrite);
  if (file) return file;
  Instance * created = FileOpen(path, FileOpenMode::writeRead);
  if (!created) return nullptr;
  eInstance_IncRef(created);
  eInstance_DecRef(created);
  return FileOpen(path, FileOpenMode::readWrite);
}

/* Tries one candidate while no file is open: its path is kept when the file opens. */
void TryCandidate(GlobalSettings::Data * d, Candidate candidate, Instance * (*open)(const char *)) {
  if (d->f) return;
  char path[MAX_LOCATION];
  if (!CandidatePath(d, candidate, path)) return;
  d->f = open(path);
  if (!d->f) return;
  eInstance_IncRef(d->f);
  SetText(d->settingsFilePath, path);
}

/* Opens the file a path set before names; without success the path is kept or dropped. */
bool OpenKnownPath(GlobalSettings::Data * d, Instance * (*open)(const char *), bool keepPath) {
  if (!d->settingsFilePath) return false;
  d->f = open(d->settingsFilePath);
  if (d->f) {
    eInstance_IncRef(d->f);
    return true;
  }
  if (!keepPath) SetText(d->settingsFilePath, nullptr);
  return false;
}

void StopMonitor(GlobalSettings::Data * d) {
  if (d->settingsMonitor) FileMonitor::StopMonitoring(d->settingsMonitor);
}

SettingsIOResult GlobalSettings_Load(Instance * self) {
  GlobalSettings::Data * d = GlobalSettings::Of(self);
  if (d->f) return SettingsIOResult::fileNotFound;
  StopMonitor(d);
  OpenKnownPath(d, OpenForLoading, false);
  if (!d->f && d->settingsName) {
    TryCandidate(d, Candidate::location, OpenForLoading);
    if (!d->settingsLocation || d->allowDefaultLocations) {
      TryCandidate(d, Candidate::executable, OpenForLoading);
      if (d->f) d->portable = true;
      for (Candidate c :
           {Candidate::home, Candidate::homeRC, Candidate::profile, Candidate::homeDrive, Candidate::systemFolder})
        TryCandidate(d, c, OpenForLoading);
    }
  }
  if (!d->f) return SettingsIOResult::fileNotFound;
  bool locked = false;
  for (int i = 0; i < SHARED_LOCK_TRIES && !locked; i++) {
    locked = File::Lock(d->f, FileLock::shared, 0, 0, false);
    if (!locked) Sleep(SHARED_LOCK_PAUSE);
  }
  if (!locked) return SettingsIOResult::fileNotFound; /* the file stays open: Close releases it */
  if (d->driverClass) return GlobalSettingsDriver::Load(d->driverClass, d->f, self);
  return SettingsIOResult::success;
}

SettingsIOResult GlobalSettings_Save(Instance * self) {
  GlobalSettings::Data * d = GlobalSettings::Of(self);
  if (d->f) return SettingsIOResult::error;
  StopMonitor(d);
  if (d->settingsFilePath && !OpenKnownPath(d, OpenForSaving, d->driverClass != nullptr) && d->driverClass)
    return SettingsIOResult::error;
  if (!d->f && d->settingsName) {
    TryCandidate(d, Candidate::location, OpenForSaving);
    if (!d->settingsLocation || d->allowDefaultLocations)
      for (Candidate c : {Candidate::home, Candidate::profile, Candidate::homeDrive, Candidate::systemFolder})
        TryCandidate(d, c, OpenForSaving);
  }
  if (!d->f) return SettingsIOResult::error;
  if (!File::Lock(d->f, FileLock::exclusive, 0, 0, false)) return SettingsIOResult::error;
  if (d->driverClass) return GlobalSettingsDriver::Save(d->driverClass, d->f, self);
  return SettingsIOResult::success;
}

/* The monitor's notification, on the GUI thread: ask the object to reload, and go on watching. */
bool GlobalSettings_OnFileNotify(Instance * object, FileChange, const char *) {
  GlobalSettings::OnAskReloadSettings(object);
  return true;
}

void GlobalSettings_SetSettingsName(Instance * self, const char * value) {
  SetText(GlobalSettings::Of(self)->settingsName, value);
}
const char * GlobalSettings_GetSettingsName(Instance * self) { return GlobalSettings::Of(self)->settingsName; }
void GlobalSettings_SetSettingsExtension(Instance * self, const char * value) {
  SetText(GlobalSettings::Of(self)->settingsExtension, value);
}
const char * GlobalSettings_GetSettingsExtension(Instance * self) {
  return GlobalSettings::Of(self)->settingsExtension;
}
void GlobalSettings_SetSettingsLocation(Instance * self, const char * value) {
  SetText(GlobalSettings::Of(self)->settingsLocation, value);
}
const char * GlobalSettings_GetSettingsLocation(Instance * self) { return GlobalSettings::Of(self)->settingsLocation; }
const char * GlobalSettings_GetSettingsFilePath(Instance * self) { return GlobalSettings::Of(self)->settingsFilePath; }

/* The first driver registered with the name, among the classes derived from GlobalSettingsDriver
   itself; none for an unknown or null name. */
void GlobalSettings_SetDriver(Instance * self, const char * name) {
  Class * found = nullptr;
  Class * drivers = GlobalSettingsDriver::_class;
  for (auto * link = drivers && name ? static_cast<OldLink *>(drivers->derivatives.first) : nullptr; link && !found;
       link = link->next) {
    Class * driver = static_cast<Class *>(link->data);
    const char * driverName = GlobalSettingsDriver::NameOf(driver);
    if (driverName && !strcmp(driverName, name)) found = driver;
  }
  GlobalSettings::Of(self)->driverClass = found;
}
const char * GlobalSettings_GetDriver(Instance * self) {
  return GlobalSettingsDriver::NameOf(GlobalSettings::Of(self)->driverClass);
}

void Driver_SetName(Class * driver, int64 value) {
  GlobalSettingsDriver::ClassDataOf(driver)->name = reinterpret_cast<const char *>((intptr)value);
}
int64 Driver_GetName(Class * driver) { return (int64)(intptr)GlobalSettingsDriver::ClassDataOf(driver)->name; }

}  // namespace

const char * GlobalSettingsDriver::NameOf(Class * driver) {
  return driver && _class && eClass_IsDerived(driver, _class) ? ClassDataOf(driver)->name : nullptr;
}

void GlobalSettingsDriver::Describe(ClassBuilder<GlobalSettingsDriver> & c) {
  c.ClassDataProperty(name, Driver_SetName, Driver_GetName);
  /* ORDER GlobalSettingsDriver slots */
  c.Virtual(Load);
  c.Virtual(Save);
}

void GlobalSettings::Close(Instance * self) {
  Data * d = Of(self);
  if (!d->f) return;
  StopMonitor(d);
  File::Unlock(d->f, 0, 0, true);
  eInstance_DecRef(d->f);
  d->f = nullptr;
}

/* The system refuses to rename over a file that is open, so the settings file is closed for the
   rename; it is opened and locked again afterwards (on the new file, or on the old one when the
   rename failed), so the object goes on as after Save. Another process that opens the file in
   between makes the rename fail, which leaves the old file whole. */
bool GlobalSettings_ReplaceFile(Instance * self, bool (*write)(Instance * file, void * context), void * context) {
  GlobalSettings::Data * d = GlobalSettings::Of(self);
  if (!d->f || !d->settingsFilePath || !write) return false;
  wchar_t temporary[MAX_PATH];
  if (!WriteFileBeside(d->settingsFilePath, write, context, temporary)) return false;
  File::Unlock(d->f, 0, 0, true);
  File::Close(d->f);
  eInstance_DecRef(d->f);
  d->f = nullptr;
  const bool ok = RenameOver(temporary, d->settingsFilePath);
  d->f = FileOpen(d->settingsFilePath, FileOpenMode::readWrite);
  if (d->f) {
    eInstance_IncRef(d->f);
    File::Lock(d->f, FileLock::exclusive, 0, 0, false);
  }
  return ok;
}

void GlobalSettings::CloseAndMonitor(Instance * self) {
  Close(self);
  Data * d = Of(self);
  const bool overridden = OnAskReloadSettings.BodyOn(self) != OnAskReloadSettings.Of(_class);
  if (!d->settingsFilePath || !overridden || !d->settingsMonitor) return;
  FileMonitor::fileName.Set(d->settingsMonitor, d->settingsFilePath);
  FileMonitor::StartMonitoring(d->settingsMonitor);
}

bool GlobalSettings::Construct(Instance * self) {
  Instance * monitor = FileMonitor::New();
  if (!monitor) return false;
  eInstance_IncRef(monitor);
  Of(self)->settingsMonitor = monitor;
  FileMonitor::userData.Set(monitor, self);
  FileMonitor::fileChange.Set(monitor, FileChanges::modified);
  FileMonitor::OnFileNotify.SetOn(monitor, GlobalSettings_OnFileNotify);
  return true;
}

void GlobalSettings::Destruct(Instance * self) {
  Data * d = Of(self);
  if (d->f) {
    File::Unlock(d->f, 0, 0, true);
    eInstance_DecRef(d->f);
  }
  eSystem_Delete(d->settingsName);
  eSystem_Delete(d->settingsExtension);
  eSystem_Delete(d->settingsLocation);
  eSystem_Delete(d->settingsFilePath);
  if (d->settingsMonitor) eInstance_DecRef(d->settingsMonitor);
}

void GlobalSettings::Describe(ClassBuilder<GlobalSettings> & c) {
  c.Member("data", "zovra::sys::GlobalSettingsData", &Data::data);
  c.Member("dataOwner", "zovra::sys::GlobalSettingsData *", &Data::dataOwner);
  c.Member("dataClass", "zovra::com::Class", &Data::dataClass);
  c.Member("portable", "bool", &Data::portable);
  c.Member("settingsName", "char *", &Data::settingsName, privateAccess);
  c.Member("settingsExtension", "char *", &Data::settingsExtension, privateAccess);
  c.Member("settingsLocation", "char *", &Data::settingsLocation, privateAccess);
  c.Member("settingsFilePath", "char *", &Data::settingsFilePath, privateAccess);
  c.Member("allowDefaultLocations", "bool", &Data::allowDefaultLocations, privateAccess);
  c.Member("settingsMonitor", "zovra::sys::FileMonitor", &Data::settingsMonitor, privateAccess);
  c.Member("f", "zovra::sys::File", &Data::f, privateAccess);
  c.Member("driverClass", "zovra::com::Class", &Data::driverClass, privateAccess);
  /* ORDER GlobalSettings slots */
  c.Virtual(OnAskReloadSettings);
  c.Virtual(Load, GlobalSettings_Load);
  c.Virtual(Save, GlobalSettings_Save);
  c.Method("void Close(void)", Close);
  c.Method("void CloseAndMonitor(void)", CloseAndMonitor);
  c.Property<GlobalSettings_SetSettingsName, GlobalSettings_GetSettingsName>(settingsName);
  c.Property<GlobalSettings_SetSettingsExtension, GlobalSettings_GetSettingsExtension>(settingsExtension);
  c.Property<GlobalSettings_SetSettingsLocation, GlobalSettings_GetSettingsLocation>(settingsLocation);
  c.Property<nullptr, GlobalSettings_GetSettingsFilePath>(settingsFilePath);
  c.Property<&Data::allowDefaultLocations>(allowDefaultLocations);
  c.Property<GlobalSettings_SetDriver, GlobalSettings_GetDriver>(driver);
}

bool RegisterGlobalSettingsModule(Module * module) {
  return zovra::com::RegisterRuntimeClasses<SettingsIOResultClass, GlobalSettingTypeClass, GlobalSettingsData,
                                            GlobalSettingsDriver, GlobalSettings, GlobalAppSettings>(module);
}

}  // namespace zovra::sys
