/* The process command line, split into the Application's argc and argv.
 *
 * The system reads the command line itself (GetCommandLineW) instead of taking the C runtime's
 * arguments, so that every program of the system splits it the same way: spaces separate, double
 * quotes group and are removed, and a backslash escapes only the characters a command line needs
 * (Tokenize's forArgsPassing mode). The Application keeps the UTF-8 copy the arguments point into
 * and frees it with the argv array when it is destroyed.
 */
#include "object/modules/module.h"

#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"
#include "object/text/textConversion.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zovra::com {

using zovra::sys::BackSlashEscaping;

/* Frees the command line the Application holds; argv points into parsedCommand. */
static void FreeCommandLine(Application * app) {
  if (!app->app.parsedCommand) return;
  eSystem_Delete(app->app.argv);
  eSystem_Delete(app->app.parsedCommand);
  app->app.argv = nullptr;
  app->app.parsedCommand = nullptr;
  app->app.argc = 0;
}

/* Takes `parsed` (a block of the allocator) as the Application's command line and splits it in
   place. */
static bool AdoptCommandLine(Application * app, char * parsed) {
  FreeCommandLine(app);
  app->app.argc = 0;
  char ** argv = static_cast<char **>(eSystem_New0(MAX_COMMAND_ARGUMENTS * sizeof(char *)));
  if (!parsed || !argv) {
    eSystem_Delete(parsed);
    eSystem_Delete(argv);
    return false;
  }
  app->app.parsedCommand = parsed;
  app->app.argv = argv;
  app->app.argc = zovra::sys::Tokenize(parsed, MAX_COMMAND_ARGUMENTS, argv, BackSlashEscaping::forArgsPassing);
  return true;
}

bool Application_SetCommandLine(Application * app, const char * commandLine) {
  return AdoptCommandLine(app, zovra::sys::CopyString(commandLine ? commandLine : ""));
}

void ParseCommandLine(Application * app) {
#ifdef _WIN32
  AdoptCommandLine(app, zovra::sys::UTF16toUTF8(reinterpret_cast<const uint16 *>(GetCommandLineW())));
#else
  AdoptCommandLine(app, zovra::sys::CopyString(""));
#endif
}

void Application_Destructor(void * instance) { FreeCommandLine(static_cast<Application *>(instance)); }

}  // namespace zovra::com
