/* The GUI's error codes and their texts.
 *
 * GUI errors are logged in the log's own form (level rule, last-error record) but with the GUI
 * table's text, never the system table's: the system's text for 0 is "No error", the GUI's
 * `driverNotSupported`. Texts are looked up in the application's catalogue when logged.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/guiLoopInternal.h"
#include "system/translations.h"
#include "system/errorLog.h"

namespace zovra::gui {

/* ORDER GuiErrorCode: the text of a code is at the code plus one. */
static const char * const guiErrorTexts[] = {
    "No error",
    "Graphics driver not supported by any user interface system",
    "Window creation failed",
    "Window graphics loading failed",
    "Driver/Mode switch failed",
};
constexpr int guiErrorCount = (int)(sizeof guiErrorTexts / sizeof guiErrorTexts[0]);

void LogGuiError(GuiErrorCode code, const char * details) {
  Module * app = reinterpret_cast<Module *>(guiApp);
  const char * translated[guiErrorCount - 1];
  for (int i = 1; i < guiErrorCount; i++) translated[i - 1] = GetTranslatedString(app, guiErrorTexts[i], nullptr);
  zovra::sys::LogErrorCodeWithTexts(zovra::sys::MakeErrorCode(code, zovra::sys::ErrorLevel::veryFatal), details,
                                    translated, guiErrorCount - 1);
}

bool RegisterGuiErrorTexts(Module *) { return true; }

}  // namespace zovra::gui
