/* Reading and writing the settings file. */
#include "app/settings.h"

#include <cstdio>
#include <string>

#include "app/imageQueue.h"
#include "app/programBoxes.h"
#include "app/sheetrelay.h"
#include "object/memory/memory.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/environment.h"
#include "system/file.h"
#include "system/fileOpen.h"
#include "system/json.h"
#include "system/tempFile.h"

namespace zovra::app {

Instance * settings;
bool saveSettingsOnExit;
bool firstRun;

namespace {

constexpr const char * SETTINGS_FILE = "sheetrelay.ini";

/* What the file left out, or named out of range, takes its default; the switch and the file
   name stay as read. */
void FillDefaults(Instance * object) {
  auto * d = DICOMScanSettings::Of(object);
  if (!d->ipAddress) d->ipAddress = zovra::sys::CopyString(DEFAULT_PACS_ADDRESS);
  if (!PortInRange(d->port)) d->port = DEFAULT_PACS_PORT;
  if (!d->aeTitle) d->aeTitle = zovra::sys::CopyString(DEFAULT_PACS_AE_TITLE);
  if (!PortInRange(d->thisPort)) d->thisPort = DEFAULT_THIS_PORT;
  if (!d->thisAETitle) d->thisAETitle = zovra::sys::CopyString(DEFAULT_THIS_AE_TITLE);
}

Instance * NewDefaults() {
  Instance * object = DICOMScanSettings::New();
  if (!object) return nullptr;
  FillDefaults(object);
  DICOMScanSettings::Of(object)->useCircumflexForCFind = true;
  return object;
}

}  // namespace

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
    saveSettingsOnExit = true;
    Instance * parser = zovra::sys::JSONParser::New();
    if (parser) {
      eInstance_IncRef(parser);
      zovra::sys::JSONParser::Of(parser)->f = f;
      void * object = nullptr;
      const zovra::sys::JSONResult result = zovra::sys::JSONParser_GetObject(parser, DICOMScanSettings::_class, &object);
      eInstance_DecRef(parser);
      auto * read = static_cast<Instance *>(object);
      if (read) eInstance_IncRef(read);
      if (result != zovra::sys::JSONResult::success || !read) {
        /* What was read before the break is shown over the defaults in the first run's dialog. */
        const std::string text = std::string("Error reading settings file ") + path;
        ShowProgramBox(nullptr, "Sheetrelay: Settings Error", text.c_str());
        if (read) FillDefaults(read);
        settings = read ? read : NewDefaults();
        if (read) DICOMScanSettings::Of(read)->useCircumflexForCFind = true;
        firstRun = true;
      } else {
        FillDefaults(read);
        settings = read;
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

bool SaveSettings() {
  if (!settings) return false;
  /* The text is made in memory first, so that a short write to the file is seen. */
  Instance * text = zovra::sys::TempFile::New();
  if (!text) return false;
  eInstance_IncRef(text);
  zovra::sys::WriteJSONObject(text, DICOMScanSettings::_class, settings, 0);
  const uint size = zovra::sys::File::GetSize(text);
  const byte * bytes = zovra::sys::TempFile::buffer.Get(text);

  char path[zovra::sys::MAX_LOCATION];
  SettingsFilePath(path);
  bool written = false;
  if (Instance * f = zovra::sys::FileOpen(path, zovra::sys::FileOpenMode::write)) {
    eInstance_IncRef(f);
    written = size == 0 || zovra::sys::File::Write(f, bytes, 1, size) == (int)size;
    eInstance_DecRef(f);
  }
  eInstance_DecRef(text);
  return written;
}

}  // namespace zovra::app
