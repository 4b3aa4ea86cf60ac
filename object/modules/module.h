/* Modules: loading, importing and unloading them, finding their files, and the command line.
 *
 * A module is one unit of registration: the Application itself, a library linked into the program
 * (loaded with eModule_LoadStatic and its own load and unload functions), or a module kept in a
 * separate library file (eModule_LoadStrict). Every load ends with an import: the loading module
 * gets a SubModule and the module one more reference. A module lives until its last reference goes;
 * its destructor undoes everything it registered and releases its own imports, the runtime's core
 * module last of all, so that the registry outlives every module that registered through it.
 *
 * A separate library is looked for only in the program's own folder, or at an absolute path the
 * program gives; the system's library search path is never used.
 */
#pragma once

#include "object/registry/records.h"

namespace zovra::com {

/* The load and unload functions of a module linked into the program. Load registers the module's
   classes, functions and defines into the module it is given and answers false on failure; Unload
   undoes it when the module is destroyed. */
typedef bool (*ModuleLoadEntry)(Module * module);
typedef bool (*ModuleUnloadEntry)(Module * module);

/* Names of the two entries a separate library exports. They are `extern "C" bool __stdcall`
   functions taking the Module: on i686 the compiler decorates them with the size of their
   arguments, on x86_64 there is no decoration. */
#if defined(_WIN32) && !defined(_WIN64)
constexpr const char * LIBRARY_LOAD_ENTRY = "__zovraDll_Load@4";
constexpr const char * LIBRARY_UNLOAD_ENTRY = "__zovraDll_Unload@4";
#else
constexpr const char * LIBRARY_LOAD_ENTRY = "__zovraDll_Load";
constexpr const char * LIBRARY_UNLOAD_ENTRY = "__zovraDll_Unload";
#endif

/* Loads a module linked into the program: the loaded module named exactly `name` is reused (Load is
   then ignored); otherwise a new Module named `name` is handed to Load and joins the application's
   modules once Load answers true (false deletes it). The module is imported by fromModule with
   importAccess. Null, with nothing imported, when no module is had. */
Module * eModule_LoadStatic(Module * fromModule, const char * name, AccessMode importAccess, ModuleLoadEntry Load,
                            ModuleUnloadEntry Unload);

/* Loads a module from a separate library, or reuses the loaded module of that exact name, and
   imports it into fromModule. The library file is `name`, with ".dll" added when it has no
   extension, in the program's folder unless `name` is an absolute path; relative names with a
   folder part, "..", or a drive are refused. Null when no module is had. */
Module * eModule_LoadStrict(Module * fromModule, const char * name, AccessMode importAccess);

/* eModule_LoadStrict with the runtime's two names treated specially: "zovra" and "zovraCOM" reuse
   a loaded module of either name; "zovraCOM" is served by the runtime's own entries (no library);
   asking for "zovra" also imports the runtime's core partner when the module obtained is the
   reused "zovraCOM" (partner "zovra") or was just loaded from a library while the runtime's own
   module is missing, unnamed or "zovraCOM" (partner "zovraCOM"). The partner is imported first. */
Module * eModule_Load(Module * fromModule, const char * name, AccessMode importAccess);

/* Drops fromModule's first import of `module` and releases that reference; nothing when
   fromModule does not import it. */
void eModule_Unload(Module * fromModule, Module * module);

/* The full path of a module loaded in the process, in UTF-8 into `fileName` (MAX_LOCATION bytes,
   pathUtilities.h). A null or empty name means the executable; otherwise the name is tried as
   given, then with ".exe". False, with fileName untouched, when no such module is loaded or when
   the name or the path does not fit (never cut). */
bool LocateModule(const char * name, char * fileName);

/* The runtime library's own load and unload functions, which serve "zovraCOM" (and the partner
   "zovra") in eModule_Load. The runtime library installs them when it starts; until then (or after
   (nullptr, nullptr)) those names load nothing without a library. Installing entries also forgets
   which module the previous ones served first. Internal to the runtime. */
void eModule_SetRuntimeEntries(ModuleLoadEntry load, ModuleUnloadEntry unload);

/* The library file eModule_LoadStrict opens for `name`: the folder of the executable followed by
   `name`, or `name` itself when absolute, with ".dll" added when it has no extension, in UTF-16
   into `path` (MAX_LOCATION units, as pathUtilities.h counts a full path). False when the name is
   refused or does not fit: names are never cut. */
bool Module_LibraryPath(const char * name, uint16 * path);

/* Construction of a Module instance: its two name spaces compare names as texts. */
bool Module_Constructor(void * instance);
/* Destruction of a Module instance: drops the imports others hold of it, calls its unload entry,
   releases its own imports (the runtime's core module last), releases its classes, defines and
   functions, its name and name spaces, leaves the application's module list and frees its
   library. */
void Module_Destructor(void * instance);
/* Destruction of the Application: frees the command line it kept. */
void Application_Destructor(void * instance);

/* Number of entries of the Application's argv; arguments past the last are ignored. */
constexpr int MAX_COMMAND_ARGUMENTS = 512;

/* Fills the Application's parsedCommand, argc and argv from the process command line
   (GetCommandLineW), split by the command-line rules of Tokenize's forArgsPassing mode. */
void ParseCommandLine(Application * app);

/* The same split of a given UTF-8 command line; what the Application held before is freed. False
   when memory runs out (argc is then 0). */
bool Application_SetCommandLine(Application * app, const char * commandLine);

}  // namespace zovra::com
