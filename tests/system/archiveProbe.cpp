/* Prints the entry probe.txt of the archive appended to this program.
 *
 * Built without an archive; the writer tests copy it, give the copy an archive with ArchiveOpen
 * and start it: it must still run and find its own entry. Exit code 0 when it printed the entry,
 * 2 when it has none, 1 when the runtime did not start.
 */
#include <cstdio>

#include "object/registry/registry.h"
#include "object/serialization/serialization.h"
#include "runtime/runtimeLibrary.h"
#include "object/modules/startup.h"
#include "system/archiveFileSystem.h"
#include "system/bufferedFile.h"
#include "system/fileValues.h"
#include "system/tempFile.h"

int main() {
  using namespace zovra::com;
  using namespace zovra::sys;
  Application * app = __zovra_COM_Initialize(0, 0, nullptr);
  if (!app) return 1;
  bool ok = zovra::RegisterRuntimeModules(app);
  int result = ok ? 2 : 1;
  if (Instance * entry = ok ? FileOpen(":probe.txt", FileOpenMode::read) : nullptr) {
    eInstance_IncRef(entry);
    char text[256] = {};
    File::Read(entry, text, 1, sizeof text - 1);
    printf("%s", text);
    fflush(stdout);
    eInstance_DecRef(entry);
    result = 0;
  }
  SetArchiveFileSystem(nullptr);
  eInstance_DecRef(app);
  return result;
}
