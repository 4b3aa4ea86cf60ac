/* The program's persistent settings: where the PACS is, how the program itself is reached, how
 * patient names are matched in a look-up, and one file name kept for the user.
 *
 * They live in "sheetrelay.ini" in the folder USERPROFILE names (the current folder when it is
 * unset), as the JSON object WriteJSONObject writes for DICOMScanSettings. The file is written by
 * people and tools, so reading it never trusts it: a key it does not name takes its default; a
 * value of the wrong type or out of its range (settingsValues.h) is named in a box and the
 * configuration dialog opens with it, as on a first run, the file left as it is until the dialog
 * is confirmed; a text that holds no whole object, or a file there that cannot be opened, is
 * reported and the dialog opens as on a first run, showing what could be read, the file again left
 * as it is. Defaults fill what was not read, but the start's verdict stays until the dialog's OK:
 * nothing is sent, listened for or looked up with defaults the operator never chose. Only the switch and the file name have no default of their
 * own: their absence is how the writer stores false and null. The file is replaced whole or not
 * at all.
 */
#pragma once

#include <cstdint>
#include <string>

#include "object/form/runtime.h"

namespace zovra::app {

/* The defaults of a first run. The PACS address is a placeholder of a private network. */
constexpr const char * DEFAULT_PACS_ADDRESS = "192.168.0.100";
constexpr int DEFAULT_PACS_PORT = 5000;
constexpr const char * DEFAULT_PACS_AE_TITLE = "MYPACS";
constexpr int DEFAULT_THIS_PORT = 104;
constexpr const char * DEFAULT_THIS_AE_TITLE = "SHEETRELAY";
/* A port member of an object read from the file that the file did not name. */
constexpr int32_t PORT_NOT_READ = INT32_MIN;

struct DICOMScanSettings : RuntimeClass<DICOMScanSettings> {
  static constexpr ClassDeclaration declaration{"DICOMScanSettings", "", normalClass, privateAccess};
  /* ORDER DICOMScanSettings members: the file's keys follow it. */
  struct Data {
    char * ipAddress; /* owned */
    int32_t port;
    char * aeTitle; /* owned */
    int32_t thisPort;
    char * thisAETitle; /* owned */
    bool32 useCircumflexForCFind;
    char * lastFileName; /* owned; kept in the file only */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<DICOMScanSettings> & c);
};

/* The settings of this run (one reference held), or null before the first load. */
extern Instance * settings;
/* The settings are written when the main window goes: set when the file opened at load time
   and was read whole with values that can be used, and when the configuration was confirmed. Only
   ever set. */
extern bool saveSettingsOnExit;
/* No settings object could be read, or it held values that cannot be used: the main window opens
   the configuration dialog. */
extern bool firstRun;

/* Whether a TCP port can be listened on or connected to. */
inline bool PortInRange(int port) { return port >= 1 && port <= 65535; }

/* The settings file's path, in `path` of MAX_LOCATION bytes. */
void SettingsFilePath(char * path);
/* (Re)reads the settings file into `settings` (defaults on a first run) and copies the PACS values
   into the image queue. A file that opens but holds no whole object shows "Error reading settings
   file <path>"; one holding values that cannot be used names them in one box. */
void LoadSettings();
/* What the program cannot use, a line each after a line break, as the start names them: what the
   start could not read ("\nIpAddress: a value of the wrong type", "\nSettings file: could not be
   read"), until SettingsChosen, then the values of `settings` out of their range ("\nAeTitle:
   longer than 16 characters"); empty when every one can be used. `titlesOnly`: of the values, the
   AE titles alone. */
std::string UnusableSettings(bool titlesOnly = false);
/* Whether the default in `member` of `settings` ("ipAddress", "port", ...) stands in for a value
   the start could not read, until SettingsChosen. */
bool FilledInForUnread(const char * member);
/* The operator confirmed usable values: what the start could not read no longer counts. */
void SettingsChosen();
/* Writes `settings` to the settings file through a temporary file beside it, renamed over it once
   it is whole on the disk; false when any step failed, the old file then left as it was. */
bool SaveSettings();
/* SaveSettings, and on failure the box "Error writing settings file <path>". */
bool SaveSettingsOrSay();
/* Releases `settings` and sets it to null. */
void ReleaseSettings();
/* Forgets the run's flags (tests start over). */
void ResetSettingsState();

/* Copies the PACS values of `settings` into the image queue. */
void CopySettingsToQueue();

}  // namespace zovra::app
