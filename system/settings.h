/* Settings files: finding, opening, locking and watching one settings file for a program.
 *
 * A GlobalSettings object looks for its file (settingsName plus extension) in a preferred folder,
 * next to the executable (which makes it `portable`), in the home and profile folders and in the
 * system folder, opens it, locks it (shared for reading, exclusive for writing) and hands it to a
 * driver that reads or writes the settings data object; the file stays open and locked until
 * Close. CloseAndMonitor then watches it, and each change of the file calls OnAskReloadSettings on
 * the GUI thread. GlobalAppSettings adds section-and-key access to an INI text file
 * (GetGlobalValue, PutGlobalValue); JSONGlobalSettings is the driver named "JSON" that keeps the
 * data object as JSON (system/json.h).
 *
 * The file comes from outside (people and tools edit it): reading is bounded by its lines, and a
 * JSON file that does not parse whole leaves the data as it was. Writing (the JSON driver's save,
 * PutGlobalValue) happens only after the exclusive lock is held, and goes to a temporary file in
 * the same folder that is flushed to the disk and renamed over the settings file: a refused lock, a
 * full disk or a crash leaves the old file whole.
 */
#pragma once

#include "object/form/runtime.h"
#include "system/file.h"

namespace zovra::sys {

/* ORDER SettingsIOResult */
enum class SettingsIOResult : int32_t { error = 0, success = 1, fileNotFound = 2, fileNotCompatibleWithDriver = 3 };
/* ORDER GlobalSettingType */
enum class GlobalSettingType : int32_t { integer = 0, singleString = 1, stringList = 2 };

struct SettingsIOResultClass : RuntimeClass<SettingsIOResultClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::SettingsIOResult", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {
      {"error", (int)SettingsIOResult::error},
      {"success", (int)SettingsIOResult::success},
      {"fileNotFound", (int)SettingsIOResult::fileNotFound},
      {"fileNotCompatibleWithDriver", (int)SettingsIOResult::fileNotCompatibleWithDriver}};
};

struct GlobalSettingTypeClass : RuntimeClass<GlobalSettingTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::GlobalSettingType", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"integer", (int)GlobalSettingType::integer},
                                         {"singleString", (int)GlobalSettingType::singleString},
                                         {"stringList", (int)GlobalSettingType::stringList}};
};

/* The base of settings data objects. */
struct GlobalSettingsData : RuntimeClass<GlobalSettingsData> {
  static constexpr ClassDeclaration declaration{"zovra::sys::GlobalSettingsData", "", normalClass, publicAccess};
  struct Data {};
};

/* A driver: a class without instances, named by its class property `name`, with two class-level
   operations reading and writing the settings data through the open file. */
struct GlobalSettingsDriver : RuntimeClass<GlobalSettingsDriver> {
  static constexpr ClassDeclaration declaration{"zovra::sys::GlobalSettingsDriver", "", normalClass, publicAccess};
  struct Data {};
  struct ClassData {
    const char * name; /* the driver's name; a declaration's text, not owned */
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};

  /* ORDER GlobalSettingsDriver slots */
  static inline ClassVirtual<SettingsIOResult(Instance *, Instance *)> Load{
      "zovra::sys::SettingsIOResult ::Load(zovra::sys::File f, zovra::sys::GlobalSettings globalSettings)"};
  static inline ClassVirtual<SettingsIOResult(Instance *, Instance *)> Save{
      "zovra::sys::SettingsIOResult ::Save(zovra::sys::File f, zovra::sys::GlobalSettings globalSettings)"};

  /* The `name` of a driver class; null for none. */
  static const char * NameOf(Class * driver);
  static void Describe(ClassBuilder<GlobalSettingsDriver> & c);
};

struct GlobalSettings : RuntimeClass<GlobalSettings> {
  static constexpr ClassDeclaration declaration{"zovra::sys::GlobalSettings", "", normalClass, publicAccess};
  struct Data {
    Instance * data;              /* the settings data object the driver reads and writes */
    Instance ** dataOwner;        /* where the owner keeps its data object; updated by a load */
    Class * dataClass;            /* the class to read; the class of `data` when null */
    bool32 portable;              /* the file was found next to the executable */
    char * settingsName;          /* base name of the file, owned; null for none */
    char * settingsExtension;     /* owned; null: "ini" */
    char * settingsLocation;      /* the preferred folder, owned */
    char * settingsFilePath;      /* the file found or to be used, owned; survives Close */
    bool32 allowDefaultLocations; /* also the standard folders when settingsLocation is set */
    Instance * settingsMonitor;   /* watches the file after CloseAndMonitor; one reference */
    Instance * f;                 /* the settings file while open (and locked) */
    Class * driverClass;          /* the driver; null for none */
  };

  /* ORDER GlobalSettings slots */
  /* The file changed after CloseAndMonitor; no default action. */
  static inline VirtualMethod<void(Instance *)> OnAskReloadSettings{"void OnAskReloadSettings(void)"};
  static inline VirtualMethod<SettingsIOResult(Instance *)> Load{"zovra::sys::SettingsIOResult Load(void)"};
  static inline VirtualMethod<SettingsIOResult(Instance *)> Save{"zovra::sys::SettingsIOResult Save(void)"};

  static inline PropertyRef<const char *> settingsName{"settingsName", "char *"};
  static inline PropertyRef<const char *> settingsExtension{"settingsExtension", "char *"};
  static inline PropertyRef<const char *> settingsLocation{"settingsLocation", "char *"};
  static inline PropertyRef<const char *> settingsFilePath{"settingsFilePath", "char *"};
  static inline PropertyRef<bool32> allowDefaultLocations{"allowDefaultLocations", "bool"};
  static inline PropertyRef<const char *> driver{"driver", "String"};

  /* Unlocks and releases the open file (after stopping the monitor). */
  static void Close(Instance * self);
  /* Close, then watch the file when the object's class overrides OnAskReloadSettings. */
  static void CloseAndMonitor(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<GlobalSettings> & c);
};

/* Replaces the open settings file with what `write` puts into a new file (true when it wrote
   everything): a temporary file in the same folder, flushed to the disk and renamed over the
   settings file, which is then open and locked again as after Save. False when the file is not
   open or any step failed: the old file is then whole and no temporary file is left. For the
   drivers. */
bool GlobalSettings_ReplaceFile(Instance * self, bool (*write)(Instance * file, void * context), void * context);

/* Section-and-key access to an INI text file: lines "[section]" and "name=value", written with
   CR LF. The file must be open (after Load or Save). */
struct GlobalAppSettings : RuntimeClass<GlobalAppSettings> {
  static constexpr ClassDeclaration declaration{"zovra::sys::GlobalAppSettings", "zovra::sys::GlobalSettings",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<GlobalAppSettings> & c);
};

/* The value of `name` in `section`: an int (integer: *(int *)value, decimal, 0x hexadecimal or 0
   octal), a new text (singleString: *(char **)value, released by the caller) or the texts of a
   list (stringList: the Container `value` is emptied and filled). False when the file is not open
   or the section has no such key (the search ends at the next section). */
bool GlobalAppSettings_GetGlobalValue(Instance * self, const char * section, const char * name, GlobalSettingType type,
                                      void * value);
/* Writes `name` in `section` (appending the section when missing), replacing its line: an int
   (integer: the int itself in `value`), a text (singleString) or a Container of texts written
   quoted and separated by commas (stringList). False when the file is not open. */
bool GlobalAppSettings_PutGlobalValue(Instance * self, const char * section, const char * name, GlobalSettingType type,
                                      void * value);

/* The settings driver named "JSON". */
struct JSONGlobalSettings : RuntimeClass<JSONGlobalSettings> {
  static constexpr ClassDeclaration declaration{"zovra::JSONGlobalSettings", "zovra::sys::GlobalSettingsDriver",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<JSONGlobalSettings> & c);
};

/* Registers SettingsIOResult, GlobalSettingType, GlobalSettingsData, GlobalSettingsDriver,
   GlobalSettings and GlobalAppSettings into `module`. File must be registered; FileMonitor before
   the first GlobalSettings is made. */
bool RegisterGlobalSettingsModule(Module * module);
/* Registers the JSON driver; GlobalSettingsDriver and the JSON module must be registered. */
bool RegisterJSONGlobalSettingsModule(Module * module);

}  // namespace zovra::sys
