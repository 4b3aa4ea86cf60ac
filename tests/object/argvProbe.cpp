/* Prints the arguments the object system splits from this process's command line.
 *
 * Started by the command-line tests with a command line of their choosing; it writes argc on the
 * first line, then each argument between "<" and ">" on a line of its own, for the test to read
 * back through a pipe.
 */
#include <cstdio>

#include "object/registry/registry.h"
#include "object/modules/startup.h"

int main() {
  using namespace zovra::com;
  Application * app = __zovra_COM_Initialize(0, 0, nullptr);
  if (!app) return 1;
  printf("%d\n", app->app.argc);
  for (int i = 0; i < app->app.argc; i++) printf("<%s>\n", app->app.argv[i]);
  fflush(stdout);
  eInstance_DecRef(app);
  return 0;
}
