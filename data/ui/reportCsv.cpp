/* CSVReport: the destination that saves a report's text as a comma-separated file.
 *
 * The renderer puts the whole report on one page as large as a window can be; at its end the
 * user chooses the file in a save dialog, and the page's bands are written one line each (the
 * text of csvText.h: quoted fields, Latin-1 or UTF-8 with its mark). A file that cannot be
 * written says so in a message box; a cancelled dialog writes nothing and says nothing. The
 * dialog's two filters are made when the library loads.
 */
#include "data/ui/reportCsv.h"

#include <string>

#include "data/texts.h"
#include "data/ui/reports.h"
#include "graphics/display.h"
#include "gui/controls/label.h"
#include "gui/core/control.h"
#include "gui/core/window.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "system/file.h"
#include "system/fileOpen.h"

namespace zda {

using zovra::gui::DialogResult;
using zovra::gui::Window;
using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileFilter;

namespace {

constexpr int wholeReport = 0x7FFFFFF5; /* the page's width and height: one page holds it all */
constexpr size_t maxProposedName = 796;  /* bytes of the proposed file name */
constexpr const char * csvCaption = "Export as Spreadsheet (CSV)";
constexpr const char * csvExtension = ".csv";

/* The dialog's filters, their names translated when the library loads. ORDER: CSV, then all. */
FileFilter csvFilters[2] = {{"Comma Separated Values Spreadsheet (*.csv)", "csv"}, {"All files", nullptr}};
const char * const csvFilterNames[2] = {"Comma Separated Values Spreadsheet (*.csv)", "All files"};

bool IsA(Instance * object, Class * cls) { return cls && object && eClass_IsDerived(object->_class, cls); }

/* The report's title and the extension, the title cut on a character so that both fit. */
std::string ProposedName(Instance * report) {
  const char * title = report ? Report::Of(report)->title : nullptr;
  std::string name = title ? title : "";
  const size_t room = maxProposedName - strlen(csvExtension);
  if (name.size() > room) name.resize(zovra::gui::CutOnCharacter(name.c_str(), name.size(), room));
  return name + csvExtension;
}

/* Runs `window` modally over `master` and answers its result. */
int64 RunModal(Instance * window, Instance * master) {
  eInstance_IncRef(window);
  Window::master.Set(window, master);
  Window::isModal.Set(window, true);
  const int64 result = zovra::gui::Window_Modal(window);
  eInstance_DecRef(window);
  return result;
}

void ShowWriteError(Instance * master, const std::string & path) {
  Instance * box = zovra::gui::dialogs::MessageBox::New();
  if (!box) return;
  eInstance_IncRef(box);
  zovra::gui::dialogs::MessageBox::type.Set(box, zovra::gui::dialogs::MessageBoxType::ok);
  Window::caption.Set(box, DataText(csvCaption));
  const std::string text = DataTextf("Error writing file %s", path.c_str());
  zovra::gui::dialogs::MessageBox::contents.Set(box, text.c_str());
  RunModal(box, master);
  eInstance_DecRef(box);
}

/* Writes the bytes into a new file at `path`; false when it cannot be opened or written. */
bool WriteFile(const std::string & path, const std::string & bytes) {
  Instance * file = zovra::sys::FileOpen(path.c_str(), zovra::sys::FileOpenMode::write);
  if (!file) return false;
  eInstance_IncRef(file);
  const bool written = bytes.empty() || zovra::sys::File::Write(file, bytes.data(), 1, (uint)bytes.size()) ==
                                            (int)bytes.size();
  const bool closed = zovra::sys::File_CloseChecked(file);
  eInstance_DecRef(file);
  return written && closed;
}

void DestroyPage(Instance * self) {
  auto * d = CSVReport::Of(self);
  if (Instance * page = d->page) {
    d->page = nullptr;
    Window::Destroy(page, 0);
  }
}

/* Asks for the file, then writes the page's bands into it. */
void CSVReport_EndPage(Instance * self, Instance * page) {
  auto * d = CSVReport::Of(self);
  Instance * report = ReportDestination::Of(self)->report;
  Instance * dialog = d->fileDialog;
  Instance * master = Window::Of(self)->master ? Window::Of(self)->master : self;
  if (dialog && page) {
    FileDialog::filePath.Set(dialog, ProposedName(report).c_str());
    if (RunModal(dialog, Window::Of(self)->master) == (int64)DialogResult::ok) {
      const std::string path = FileDialog::Of(dialog)->filePath;
      const std::string bytes = CsvFileBytes(ReportCsvLines(report, Page::Of(page)->inside));
      if (!WriteFile(path, bytes)) ShowWriteError(master, path);
    }
  }
  DestroyPage(self);
}

/* One page for the whole report: every page after the first starts a new display page. */
void CSVReport_AddPage(Instance * self, Instance * page) {
  if (!page) return;
  auto * d = ReportDestination::Of(self);
  Instance * display = Window::Of(self)->display;
  if (d->pageCount > 0 && display) zovra::gfx::Display_NextPage(display);
  CSVReport::Of(self)->page = page;
  Window::size.Set(page, zovra::sys::Size{wholeReport, wholeReport});
  Window::master.Set(page, self);
  Window::parent.Set(page, self);
  d->pageCount++;
  Window::Create(page);
}

Instance * CSVReport_GetReport(Instance * self) { return ReportDestination::Of(self)->report; }

}  // namespace

std::vector<CsvLine> ReportCsvLines(Instance * report, Instance * inside) {
  std::vector<CsvLine> lines;
  if (!inside) return lines;
  Class * pageFooter = report ? Report::Of(report)->pageFooter : nullptr;
  Instance * first = report ? Report_Grouping(report, 0) : nullptr;
  Class * groupHeader = first ? Grouping::Of(first)->header : nullptr;
  Class * label = zovra::gui::controls::Label::_class;
  for (auto * band = static_cast<Instance *>(Window::Of(inside)->children.first); band; band = Window::Of(band)->next) {
    if (!IsA(band, Detail::_class) || (pageFooter && band->_class == pageFooter)) continue;
    const bool header = groupHeader && band->_class == groupHeader;
    if (header) lines.emplace_back();
    CsvLine line;
    bool firstChild = true;
    for (auto * c = static_cast<Instance *>(Window::Of(band)->children.first); c; c = Window::Of(c)->next) {
      if (IsA(c, ReportTitle::_class) || IsA(c, label)) line.push_back({!firstChild, Window::Of(c)->caption});
      firstChild = false;
    }
    lines.push_back(line);
    if (header) lines.emplace_back();
  }
  return lines;
}

bool CSVReport::Construct(Instance * self) {
  Window::hasHorzScroll.Set(self, true);
  Window::hasVertScroll.Set(self, true);
  Window::dontHideScroll.Set(self, true);
  Window::background.Set(self, 0x696969);
  Instance * dialog = FileDialog::New();
  if (!dialog) return false;
  eInstance_IncRef(dialog);
  Of(self)->fileDialog = dialog;
  FileDialog::type.Set(dialog, zovra::gui::dialogs::FileDialogType::save);
  Window::caption.Set(dialog, DataText(csvCaption));
  FileDialog::filters.Set(dialog, csvFilters);
  FileDialog::sizeFilters.Set(dialog, (int)sizeof csvFilters);
  return true;
}

void CSVReport::Destruct(Instance * self) {
  if (Instance * dialog = Of(self)->fileDialog) {
    Of(self)->fileDialog = nullptr;
    eInstance_DecRef(dialog);
  }
}

void CSVReport::Describe(ClassBuilder<CSVReport> & c) {
  c.Member("page", "zda::Page", &Data::page, privateAccess);
  c.Member("fileDialog", "zovra::gui::dialogs::FileDialog", &Data::fileDialog, privateAccess);
  c.Override(ReportDestination::EndPage, CSVReport_EndPage);
  c.Override(ReportDestination::AddPage, CSVReport_AddPage);
  c.Override(ReportDestination::GetReport, CSVReport_GetReport);
}

bool LoadReportDestinations(Module *) {
  for (int i = 0; i < 2; i++) csvFilters[i].name = DataText(csvFilterNames[i]);
  return true;
}

void UnloadReportDestinations() {
  for (int i = 0; i < 2; i++) csvFilters[i].name = csvFilterNames[i];
}

}  // namespace zda
