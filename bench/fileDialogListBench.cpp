/* Times the file dialog's listing of a folder: `rounds` times (the first argument) the dialog
 * lists the folder (the second argument), reading every entry, making its row and sorting the
 * rows as the dialog shows them; prints the number of rows and the median time of a round in
 * milliseconds: "rows <n>" and "list <ms>"; then the look-in tree alone, which every listing
 * rebuilds, with the drives the dialog keeps ("lookin <ms>") and with the drives and their labels
 * read afresh ("drives <ms>"). The first round reads the drives; later listings keep them. Run by
 * bench/fileDialogList.sh.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gui/controls/listBox.h"
#include "gui/dialogs/fileDialog.h"
#include "object/modules/startup.h"
#include "runtime/runtimeLibrary.h"

using zovra::com::Instance;
using zovra::gui::controls::ListBox;
using zovra::gui::dialogs::FileDialog;

static double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

int main(int argc, char ** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: file_dialog_list_bench <rounds> <folder>\n");
    return 2;
  }
  zovra::com::Application * app = zovra::com::__zovra_COM_Initialize(1, 0, nullptr);
  if (!zovra::RegisterRuntimeModules(app)) {
    std::fprintf(stderr, "registration failed\n");
    return 1;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  Instance * dialog = FileDialog::New();
  zovra::com::eInstance_IncRef(dialog);
  FileDialog::currentDirectory.Set(dialog, argv[2]);
  std::vector<double> times, lookIn, drives;
  for (int i = 0; i < rounds; i++) {
    double start = Now();
    zovra::gui::dialogs::FileDialog_ListFiles(dialog);
    times.push_back(Now() - start);
    start = Now();
    zovra::gui::dialogs::FileDialog_FillLookIn(dialog);
    lookIn.push_back(Now() - start);
    start = Now();
    zovra::gui::dialogs::FileDialog_ForgetDrives(dialog);
    zovra::gui::dialogs::FileDialog_FillLookIn(dialog);
    drives.push_back(Now() - start);
  }
  std::sort(times.begin(), times.end());
  std::sort(lookIn.begin(), lookIn.end());
  std::sort(drives.begin(), drives.end());
  int rows = 0;
  for (Instance * row = ListBox::firstRow.Get(FileDialog::Of(dialog)->fileList); row;
       row = zovra::gui::controls::DataRow::next.Get(row))
    rows++;
  std::printf("rows %d\nlist %.1f\nlookin %.1f\ndrives %.1f\n", rows, times[times.size() / 2],
              lookIn[lookIn.size() / 2], drives[drives.size() / 2]);
  zovra::com::eInstance_DecRef(dialog);
  zovra::UnregisterRuntimeModules();
  return 0;
}
