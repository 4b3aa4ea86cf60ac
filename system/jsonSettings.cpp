/* JSONGlobalSettings: the settings driver named "JSON", which keeps the settings data object as a
 * JSON object (system/json.h).
 *
 * Loading counts only a whole parse: a file that is broken or cut short leaves the data as it was
 * and answers fileNotCompatibleWithDriver. Saving writes a new file and renames it over the old one
 * (GlobalSettings_ReplaceFile), with the exclusive lock already held by GlobalSettings: a file
 * another process holds, a full disk or a failed write never empties or cuts the old one.
 */
#include "system/json.h"
#include "system/settings.h"

namespace zovra::sys {

namespace {

SettingsIOResult JSON_Load(Instance * f, Instance * globalSettings) {
  if (!globalSettings) return SettingsIOResult::error;
  GlobalSettings::Data * d = GlobalSettings::Of(globalSettings);
  Class * dataClass = d->dataClass ? d->dataClass : d->data ? d->data->_class : nullptr;
  if (!dataClass) return SettingsIOResult::error;
  Instance * parser = JSONParser::New();
  if (!parser) return SettingsIOResult::error;
  eInstance_IncRef(parser);
  JSONParser::Of(parser)->f = f;
  void * object = nullptr;
  const JSONResult result = JSONParser_GetObject(parser, dataClass, &object);
  eInstance_DecRef(parser);
  auto * read = static_cast<Instance *>(object);
  if (result != JSONResult::success || !read) {
    if (read) eInstance_DecRef(read);
    return SettingsIOResult::fileNotCompatibleWithDriver;
  }
  /* The owner's variable holds one reference to its data object. */
  if (d->dataOwner) {
    if (*d->dataOwner) eInstance_DecRef(*d->dataOwner);
    eInstance_IncRef(read);
    *d->dataOwner = read;
  }
  d->data = read;
  return SettingsIOResult::success;
}

bool WriteData(Instance * file, void * data) {
  Instance * object = static_cast<Instance *>(data);
  return WriteJSONObject(file, object->_class, object, 0);
}

SettingsIOResult JSON_Save(Instance *, Instance * globalSettings) {
  if (!globalSettings || !GlobalSettings::Of(globalSettings)->data) return SettingsIOResult::error;
  return GlobalSettings_ReplaceFile(globalSettings, WriteData, GlobalSettings::Of(globalSettings)->data)
             ? SettingsIOResult::success
             : SettingsIOResult::error;
}

}  // namespace

void JSONGlobalSettings::Describe(ClassBuilder<JSONGlobalSettings> & c) {
  c.ClassLevelValue(GlobalSettingsDriver::name, "JSON");
  c.Override(GlobalSettingsDriver::Load, JSON_Load);
  c.Override(GlobalSettingsDriver::Save, JSON_Save);
}

bool RegisterJSONGlobalSettingsModule(Module * module) {
  return zovra::com::RegisterRuntimeClass<JSONGlobalSettings>(module) != nullptr;
}

}  // namespace zovra::sys
