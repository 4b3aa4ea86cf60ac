/* The program's entry: the command line is read by the object system itself. */
#include "app/sheetrelay.h"

/* Last: Windows' macros must not rename the names above. */
#include "system/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return zovra::app::RunSheetrelay(); }
