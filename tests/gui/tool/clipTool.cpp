/* cliptool: the Win32 driver's clipboard from the command line, for the X clipboard script.
 *
 *   cliptool save HEX   puts the UTF-8 text given in hexadecimal on the clipboard (SaveClipboard)
 *   cliptool load       prints the clipboard's text as hexadecimal (LoadClipboard), "none" without
 *
 * Exits 0 when the driver answered true, 1 when it answered false, 2 on a usage or start error;
 * once the runtime started, the last line is "cliptool: exit code N".
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/core/clipBoard.h"
#include "gui/drivers/win32Interface.h"
#include "object/modules/module.h"
#include "object/modules/startup.h"
#include "runtime/runtimeLibrary.h"
#include "tests/common/printLine.h"

using zovra::com::Class;
using zovra::com::uint;
using zovra::gui::ClipBoard;
using zovra::gui::Interface;
using zovra::gui::drivers::Win32Interface;

static std::string FromHex(const char * hex) {
  std::string text;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    unsigned value = 0;
    if (sscanf(hex + i, "%2x", &value) != 1) break;
    text += (char)value;
  }
  return text;
}

int main(int argc, char ** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const bool save = argc == 3 && !strcmp(argv[1], "save"), load = argc == 2 && !strcmp(argv[1], "load");
  if (!save && !load) {
    PrintLine("usage: cliptool save HEX | cliptool load\n");
    return 2;
  }
  zovra::com::Application * app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
  if (!app || !zovra::com::eModule_LoadStatic(app, "zovra", zovra::com::publicAccess, zovra::LoadZovraModule,
                                              zovra::UnloadZovraModule)) {
    PrintLine("cliptool: the runtime did not start\n");
    return 2;
  }
  Class * driver = Win32Interface::_class;
  Interface::Initialize(driver);
  uint8_t block[sizeof(ClipBoard::Data)] = {};
  bool answer;
  if (save) {
    const std::string text = FromHex(argv[2]);
    answer = Interface::AllocateClipboard(driver, block, (uint)text.size() + 1);
    if (answer) {
      memcpy(ClipBoard::Of(block)->text, text.c_str(), text.size() + 1);
      answer = Interface::SaveClipboard(driver, block);
    }
  } else {
    answer = Interface::LoadClipboard(driver, block);
    std::string hex;
    char pair[3];
    for (const char * c = answer ? ClipBoard::Of(block)->text : ""; *c; c++) {
      snprintf(pair, sizeof pair, "%02x", (unsigned char)*c);
      hex += pair;
    }
    PrintLine("%s\n", answer ? hex.c_str() : "none");
  }
  Interface::UnloadClipboard(driver, block);
  /* The last line: the script sees the tool ended here and not by a way out that also gives 0. */
  PrintLine("cliptool: exit code %d\n", answer ? 0 : 1);
  return answer ? 0 : 1;
}
