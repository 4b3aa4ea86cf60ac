/* Reading and writing the settings file. */
#include "app/settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/imageQueue.h"
#include "app/programBoxes.h"
#include "app/settingsValues.h"
#include "app/sheetrelay.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/environment.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/fileReplace.h"
#include "system/json.h"

namespace zovra::app {

Instance * settings;
bool saveSettingsOnExit;
bool firstRun;

namespace {

constexpr const char * SETTINGS_FILE = "sheetrelay.ini";

/* What the file left out takes its default; the switch and the file name stay as read, and so
   does a value out of range, which the configuration dialog shows for the operator to mend. */
void FillDefaults(Instance * object) {
  auto * d = DICOMScanSettings::Of(object);
  if (!d->ipAddress) d->ipAddress = zovra::sys::CopyString(DEFAULT_PACS_ADDRESS);
  if (d->port == PORT_NOT_READ) d->port = DEFAULT_PACS_PORT;
  if (!d->aeTitle) d->aeTitle = zovra::sys::CopyString(DEFAULT_PACS_AE_TITLE);
  if (d->thisPort == PORT_NOT_READ) d->thisPort = DEFAULT_THIS_PORT;
  if (!d->thisAETitle) d->thisAETitle = zovra::sys::CopyString(DEFAULT_THIS_AE_TITLE);
}

/* The values read that the program cannot use, a line each ("Port: ..."): the members whose
   values the parser skipped (`skipped`, its ", "-joined list), and ports and AE titles out of
   their range (`titlesOnly`: the AE titles alone). Empty when every value read is usable. */
std::string UnusableValues(Instance * object, const char * skipped, bool titlesOnly = false) {
  std::string lines;
  auto add = [&lines](std::string key, const std::string & fault) {
    if (fault.empty()) return;
    if (!key.empty()) key[0] = (char)toupper((unsigned char)key[0]); /* the file's spelling */
    lines += "\n" + key + ": " + fault;
  };
  for (const char * name = skipped; name && *name;) {
    const char * end = strstr(name, ", ");
    add(end ? std::string(name, end) : std::string(name), "a value of the wrong type");
    name = end ? end + 2 : nullptr;
  }
  const auto * d = DICOMScanSettings::Of(object);
  if (d->port != PORT_NOT_READ && !titlesOnly) add("port", PortFault(d->port));
  if (d->aeTitle) add("aeTitle", AETitleFault(d->aeTitle));
  if (d->thisPort != PORT_NOT_READ && !titlesOnly) add("thisPort", PortFault(d->thisPort));
  if (d->thisAETitle) add("thisAETitle", AETitleFault(d->thisAETitle));
  return lines;
}

Instance * NewDefaults() {
  Instance * object = DICOMScanSettings::New();
  if (!object) return nullptr;
  FillDefaults(object);
  DICOMScanSettings::Of(object)->useCircumflexForCFind = true;
  return object;
}

}  // namespace

bool DICOMScanSettings::Construct(Instance * self) {
  Of(self)->port = Of(self)->thisPort = PORT_NOT_READ;
  return true;
}

void DICOMScanSettings::Destruct(Instance * self) {
  Data * d = Of(self);
  for (char * text : {d->ipAddress, d->aeTitle, d->thisAETitle, d->lastFileName}) eSystem_Delete(text);
}

void DICOMScanSettings::Describe(ClassBuilder<DICOMScanSettings> & c) {
  c.Member("ipAddress", "String", &Data::ipAddress);
  c.Member("port", "int", &Data::port);
  c.Member("aeTitle", "String", &Data::aeTitle);
  c.Member("thisPort", "int", &Data::thisPort);
  c.Member("thisAETitle", "String", &Data::thisAETitle);
  c.Member("useCircumflexForCFind", "bool", &Data::useCircumflexForCFind);
  c.Member("lastFileName", "String", &Data::lastFileName);
}

void SettingsFilePath(char * path) {
  zovra::sys::GetEnvironment("USERPROFILE", path, zovra::sys::MAX_LOCATION);
  zovra::sys::PathCat(path, SETTINGS_FILE);
}

std::string UnusableSettings(bool titlesOnly) { return settings ? UnusableValues(settings, nullptr, titlesOnly) : ""; }

void ReleaseSettings() {
  if (settings) eInstance_DecRef(settings);
  settings = nullptr;
}

void ResetSettingsState() {
  ReleaseSettings();
  saveSettingsOnExit = false;
  firstRun = false;
}

void CopySettingsToQueue() {
  if (!imageQueue || !settings) return;
  auto * s = DICOMScanSettings::Of(settings);
  ImageQueue::aeTitle.Set(imageQueue, s->aeTitle);
  ImageQueue::ipAddress.Set(imageQueue, s->ipAddress);
  ImageQueue::Of(imageQueue)->port = s->port;
  ImageQueue::thisAETitle.Set(imageQueue, s->thisAETitle);
}

void LoadSettings() {
  char path[zovra::sys::MAX_LOCATION];
  SettingsFilePath(path);
  ReleaseSettings();

  Instance * f = zovra::sys::FileOpen(path, zovra::sys::FileOpenMode::read);
  if (f) {
    eInstance_IncRef(f);
    Instance * parser = zovra::sys::JSONParser::New();
    if (parser) {
      eInstance_IncRef(parser);
      zovra::sys::JSONParser::Of(parser)->f = f;
      void * object = nullptr;
      const zovra::sys::JSONResult result =
          zovra::sys::JSONParser_GetObject(parser, DICOMScanSettings::_class, &object);
      auto * read = static_cast<Instance *>(object);
      if (read) eInstance_IncRef(read);
      const std::string unusable = read ? UnusableValues(read, zovra::sys::JSONParser::Of(parser)->skipped) : "";
      eInstance_DecRef(parser);
      if (result != zovra::sys::JSONResult::success || !read) {
        /* What was read before the break is shown over the defaults in the first run's dialog. */
        const std::string text = std::string("Error reading settings file ") + path;
        ShowProgramBox(nullptr, "Sheetrelay: Settings Error", text.c_str());
        if (read) FillDefaults(read);
        settings = read ? read : NewDefaults();
        if (read) DICOMScanSettings::Of(read)->useCircumflexForCFind = true;
        firstRun = true;
        saveSettingsOnExit = true;
      } else if (!unusable.empty()) {
        /* Named, never replaced: the dialog opens with them, and the file stays as it is unless the
           operator confirms the dialog. */
        const std::string text = std::string("Settings file ") + path + " holds values that cannot be used:" + unusable;
        ShowProgramBox(nullptr, "Sheetrelay: Settings Error", text.c_str());
        FillDefaults(read);
        settings = read;
        firstRun = true;
      } else {
        FillDefaults(read);
        settings = read;
        saveSettingsOnExit = true;
      }
    }
  }
  if (!settings) {
    settings = NewDefaults();
    if (settings) eInstance_IncRef(settings);
    firstRun = true;
  }
  CopySettingsToQueue();
  if (f) eInstance_DecRef(f);
}

namespace {

bool WriteSettingsText(Instance * file, void * object) {
  return zovra::sys::WriteJSONObject(file, DICOMScanSettings::_class, object, 0);
}

}  // namespace

bool SaveSettings() {
  if (!settings) return false;
  char path[zovra::sys::MAX_LOCATION];
  SettingsFilePath(path);
  /* Written beside the file and renamed over it: a full disk never leaves it cut short. */
  return zovra::sys::ReplaceFileWhole(path, WriteSettingsText, settings);
}

bool SaveSettingsOrSay() {
  if (SaveSettings()) return true;
  char path[zovra::sys::MAX_LOCATION];
  SettingsFilePath(path);
  const std::string text = std::string("Error writing settings file ") + path + "\nThe file was left as it was.";
  ShowProgramBox(nullptr, "Sheetrelay: Settings Error", text.c_str());
  return false;
}

}  // namespace zovra::app
