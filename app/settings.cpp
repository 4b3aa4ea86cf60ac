/* Reading and writing the settings file. */
#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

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

/* A line of the verdict ("\nPort: ..."), the member named in the file's spelling. */
void AddFault(std::string & lines, std::string key, const std::string & fault) {
  if (fault.empty()) return;
  if (!key.empty()) key[0] = (char)toupper((unsigned char)key[0]);
  lines += "\n" + key + ": " + fault;
}

/* The members whose values the parser skipped as of the wrong type (`skipped`, its ", "-joined
   list), a name each. */
std::vector<std::string> SkippedMembers(const char * skipped) {
  std::vector<std::string> names;
  for (const char * name = skipped; name && *name;) {
    const char * end = strstr(name, ", ");
    names.push_back(end ? std::string(name, end) : std::string(name));
    name = end ? end + 2 : nullptr;
  }
  return names;
}

/* The ports and AE titles of `object` out of their range, a line each (`titlesOnly`: the AE titles
   alone). Members not read are left to FillDefaults. */
std::string ValueFaults(Instance * object, bool titlesOnly = false) {
  std::string lines;
  const auto * d = DICOMScanSettings::Of(object);
  if (d->port != PORT_NOT_READ && !titlesOnly) AddFault(lines, "port", PortFault(d->port));
  if (d->aeTitle) AddFault(lines, "aeTitle", AETitleFault(d->aeTitle));
  if (d->thisPort != PORT_NOT_READ && !titlesOnly) AddFault(lines, "thisPort", PortFault(d->thisPort));
  if (d->thisAETitle) AddFault(lines, "thisAETitle", AETitleFault(d->thisAETitle));
  return lines;
}

/* The network members, those FillDefaults gives a value to when the file did not. */
constexpr const char * NETWORK_MEMBERS[] = {"ipAddress", "port", "aeTitle", "thisPort", "thisAETitle"};

/* The members FillDefaults gives a value to. */
std::vector<std::string> UnreadMembers(Instance * object) {
  const auto * d = DICOMScanSettings::Of(object);
  std::vector<std::string> names;
  if (!d->ipAddress) names.push_back("ipAddress");
  if (d->port == PORT_NOT_READ) names.push_back("port");
  if (!d->aeTitle) names.push_back("aeTitle");
  if (d->thisPort == PORT_NOT_READ) names.push_back("thisPort");
  if (!d->thisAETitle) names.push_back("thisAETitle");
  return names;
}

/* What the start could not read, kept because the defaults that fill those gaps hide it: the lines
   naming it ("\nIpAddress: a value of the wrong type"), and the members whose defaults stand in
   for values never read. Both stay until the operator confirms usable values. */
std::string unreadLines;
std::vector<std::string> filledIn;

/* Records what the start could not read of `object`: the members the parser skipped, and with
   `wholeFileUnread` the file itself, every member it did not give a value then standing in (every
   one when no object was read: a file not to be opened, or one that holds no object). */
void RecordUnread(Instance * object, const char * skipped, bool wholeFileUnread) {
  const std::vector<std::string> skippedMembers = SkippedMembers(skipped);
  if (wholeFileUnread) AddFault(unreadLines, "settings file", "could not be read");
  for (const std::string & name : skippedMembers) AddFault(unreadLines, name, "a value of the wrong type");
  if (!object) {
    if (wholeFileUnread) filledIn.assign(std::begin(NETWORK_MEMBERS), std::end(NETWORK_MEMBERS));
    return;
  }
  for (const std::string & name : UnreadMembers(object))
    if (wholeFileUnread || std::find(skippedMembers.begin(), skippedMembers.end(), name) != skippedMembers.end())
      filledIn.push_back(name);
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

std::string UnusableSettings(bool titlesOnly) {
  /* What was never read is unusable whatever is asked: its defaults were never chosen. */
  return unreadLines + (settings ? ValueFaults(settings, titlesOnly) : "");
}

bool FilledInForUnread(const char * member) {
  return member && std::find(filledIn.begin(), filledIn.end(), member) != filledIn.end();
}

void SettingsChosen() {
  unreadLines.clear();
  filledIn.clear();
}

void ReleaseSettings() {
  if (settings) eInstance_DecRef(settings);
  settings = nullptr;
}

void ResetSettingsState() {
  ReleaseSettings();
  saveSettingsOnExit = false;
  firstRun = false;
  SettingsChosen();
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
  SettingsChosen();
  const std::string readError = std::string("Error reading settings file ") + path;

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
      const bool whole = result == zovra::sys::JSONResult::success && read;
      RecordUnread(read, zovra::sys::JSONParser::Of(parser)->skipped, !whole);
      eInstance_DecRef(parser);
      if (!whole) {
        /* What was read before the break is shown over the defaults in the first run's dialog; the
           file stays as it is unless the operator confirms the dialog. */
        ShowProgramBox(nullptr, "Sheetrelay: Settings Error", readError.c_str());
        if (read) FillDefaults(read);
        settings = read ? read : NewDefaults();
        if (read) DICOMScanSettings::Of(read)->useCircumflexForCFind = true;
        else if (settings) eInstance_IncRef(settings);
        firstRun = true;
      } else if (const std::string unusable = unreadLines + ValueFaults(read); !unusable.empty()) {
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
  } else if (zovra::sys::FileExists(path) & zovra::sys::FileAttrib::isFile) {
    /* There but not to be opened (another program holds it, or it is not ours to read): no first
       run, whose defaults would then be taken as chosen. */
    RecordUnread(nullptr, nullptr, true);
    ShowProgramBox(nullptr, "Sheetrelay: Settings Error", readError.c_str());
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
