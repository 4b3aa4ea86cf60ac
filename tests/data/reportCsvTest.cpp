/* The CSV export of a report: which bands become lines and which children fields, the file's
   bytes (quotes doubled, Latin-1 or UTF-8 with its mark, long texts cut on a character), the save
   dialog answered through the Test driver's input (a cancel writes nothing), and the box shown
   for a file that cannot be opened. The files written are left in reportCsvOutput beside the
   program with the texts that made them, for Python's csv module to read back
   (ReportCsvReadByPython); seeded fuzz adds random label texts to them. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/ui/reportCsv.h"
#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/dialogs/messageBox.h"
#include "object/modules/module.h"
#include "object/text/textConversion.h"
#include "tests/common/fuzz.h"
#include "tests/data/reportDestinationFixture.h"

#ifdef MessageBox
#undef MessageBox
#endif

namespace report_csv_test {

using zovra::com::Class;
using zovra::com::Instance;
using zovra::gui::DialogResult;
using zovra::gui::Window;
using zovra::gui::dialogs::FileDialog;

const std::string mark = "\xEF\xBB\xBF";

std::string Repeat(const std::string & piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; i++) out += piece;
  return out;
}

std::string ProgramFolder() {
  char path[zovra::sys::MAX_LOCATION];
  if (!zovra::com::LocateModule(nullptr, path)) return "";
  std::string program = path;
  return program.substr(0, program.find_last_of("\\/") + 1);
}

/* Leaves `bytes` as NAME.csv for reportCsvCheck.py, with the texts of its lines. */
void LeaveForPython(const std::string & name, const std::string & bytes,
                    const std::vector<std::vector<std::string>> & lines) {
  const std::string folder = ProgramFolder() + "reportCsvOutput";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string expected;
  for (const auto & line : lines) {
    expected += "L\n";
    for (const std::string & text : line) {
      expected += "F";
      static const char hex[] = "0123456789abcdef";
      for (unsigned char ch : text) {
        expected += hex[ch >> 4];
        expected += hex[ch & 15];
      }
      expected += "\n";
    }
  }
  EXPECT_TRUE(WriteFileBytes(folder + "\\" + name + ".csv", bytes));
  EXPECT_TRUE(WriteFileBytes(folder + "\\" + name + ".expected", expected));
}

bool FolderIsEmpty(const std::string & folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") empty = false;
  } while (empty && FindNextFileW(find, &found));
  FindClose(find);
  return empty;
}

class ReportCsv : public ReportDestinationFixture {
 protected:
  void SetUp() override {
    ReportDestinationFixture::SetUp();
    grouping = zda::Grouping::New();
    zda::Grouping::Of(grouping)->header = ReportTestGroupHeader::_class;
    zda::Report_AddGrouping(report, grouping);
    zda::Report::Of(report)->pageFooter = ReportTestPageFooter::_class;
    zda::Report::Of(report)->pageHeader = ReportTestPageHeader::_class;
    zda::Report::title.Set(report, "Figures");
  }

  /* A created CSV destination of the report and its page, added as the renderer adds it. */
  void Start() {
    csv = Root(zda::CSVReport::_class, 400, 300);
    zda::ReportDestination::report.Set(csv, report);
    ASSERT_TRUE(Window::Create(csv));
    page = NewPage();
    zda::ReportDestination::AddPage(csv, page);
    ASSERT_TRUE(Window::created.Get(page));
  }
  Instance * Dialog() { return zda::CSVReport::Of(csv)->fileDialog; }

  /* Ends the page with the save dialog answered: `path` typed and OK, or cancelled (empty
     path). `proposed` gets the name the dialog proposed; a message box shown after it is
     recorded in `boxes` as "caption | contents" and closed. */
  void EndPage(const std::string & path) {
    zovra::gui::testing::QueueInput([this, path] {
      Instance * dialog = Dialog();
      if (!Window::created.Get(dialog)) return;
      auto * d = FileDialog::Of(dialog);
      proposed = zovra::gui::controls::EditBox::contents.Get(d->fileNameBox)
                     ? zovra::gui::controls::EditBox::contents.Get(d->fileNameBox)
                     : "";
      if (path.empty()) {
        zovra::gui::controls::Button::NotifyClicked.Through(d->cancelButton, dialog, d->cancelButton, 0, 0, 0u);
        return;
      }
      zovra::gui::controls::EditBox::contents.Set(d->fileNameBox, path.c_str());
      zovra::gui::dialogs::FileDialog_UpdateOkState(dialog, false);
      zovra::gui::controls::Button::NotifyClicked.Through(d->okButton, dialog, d->okButton, 0, 0, 0u);
    });
    AnswerBoxes();
    zda::ReportDestination::EndPage(csv, page);
    zovra::gui::testing::TestDriver().input.clear();
  }
  void AnswerBoxes() {
    zovra::gui::testing::QueueInput([this] {
      for (Instance * w = zovra::gui::DesktopWindow(); w;) {
        Instance * box = Window::Of(w)->modalSlave;
        if (!box) break;
        if (eClass_IsDerived(box->_class, zovra::gui::dialogs::MessageBox::_class)) {
          std::string contents;
          for (auto * line = static_cast<zovra::gui::dialogs::MsgLine *>(
                   zovra::gui::dialogs::MessageBox::Of(box)->lines.first);
               line; line = line->next)
            contents += line->text ? line->text : "";
          const char * caption = Window::caption.Get(box);
          boxes.push_back(std::string(caption ? caption : "") + " | " + contents);
          Window::Destroy(box, (zovra::com::int64)DialogResult::ok);
          return;
        }
        w = box;
      }
    });
  }

  Instance * grouping = nullptr;
  Instance * csv = nullptr;
  Instance * page = nullptr;
  std::string proposed;
  std::vector<std::string> boxes;
};

/* One page of every kind of band: the lines and the file's bytes, the dialog proposing the
   title's name; the page goes at the end. */
TEST_F(ReportCsv, BandsBecomeLines) {
  Start();
  /* 5000 bytes of UTF-8, 2500 in Latin-1: within a field's bound there. */
  const std::string longLatin = Repeat("\xC3\xA9", 2500);
  Band(page, ReportTestPageHeader::_class, {"Page", "1"});
  Band(page, ReportTestGroupHeader::_class, {"Group \"A\""});
  Band(page, ReportTestBand::_class, {"caf\xC3\xA9", nullptr, "a,b"});
  Band(page, ReportTestBand::_class, {});
  Band(page, ReportTestBand::_class, {"<window>", "after a drawing"});
  Band(page, ReportTestBand::_class, {longLatin.c_str()});
  Band(page, ReportTestPageFooter::_class, {"footer"});
  Instance * title = zda::ReportTitle::New();
  Window::parent.Set(title, Band(page, ReportTestBand::_class, {"x"}));
  Window::caption.Set(title, "Title");
  Window::Create(title);

  const std::string path = Path("figures.csv");
  EndPage(path);
  EXPECT_EQ(proposed, "Figures.csv");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(zda::CSVReport::Of(csv)->page, nullptr);
  const std::string expected = std::string("\"Page\",\"1\"\n") + "\n\"Group \"\"A\"\"\"\n\n" + "\"caf\xE9\",,\"a,b\"\n" +
                               "\n" + ",\"after a drawing\"\n" + "\"" + Repeat("\xE9", 2500) + "\"\n" +
                               "\"x\",\"Title\"\n";
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(written, expected);
  LeaveForPython("bands", written,
                 {{"Page", "1"}, {}, {"Group \"A\""}, {}, {"caf\xC3\xA9", "", "a,b"}, {}, {"", "after a drawing"},
                  {longLatin}, {"x", "Title"}});
}

/* A character without a Latin-1 form makes the whole file UTF-8 with its mark; a long field is
   then cut at 4094 bytes on a character. */
TEST_F(ReportCsv, UTF8WhenACharacterHasNoLatin1Form) {
  Start();
  const std::string longText = Repeat("\xC3\xA9", 2500);
  Band(page, ReportTestBand::_class, {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "caf\xC3\xA9"});
  Band(page, ReportTestBand::_class, {longText.c_str()});
  Band(page, ReportTestBand::_class, {("z" + longText).c_str()});
  const std::string path = Path("utf8.csv");
  EndPage(path);
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(written, mark + "\"\xC5\x81\xC3\xB3" "d\xC5\xBA\",\"caf\xC3\xA9\"\n\"" + Repeat("\xC3\xA9", 2047) + "\"\n\"z" +
                         Repeat("\xC3\xA9", 2046) + "\"\n");
  LeaveForPython("utf8", written, {{"\xC5\x81\xC3\xB3" "d\xC5\xBA", "caf\xC3\xA9"}, {longText}, {"z" + longText}});
}

TEST_F(ReportCsv, CancelWritesNothing) {
  Start();
  Band(page, ReportTestBand::_class, {"a"});
  EndPage("");
  EXPECT_EQ(proposed, "Figures.csv");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(FolderIsEmpty(scratch));
  EXPECT_EQ(zda::CSVReport::Of(csv)->page, nullptr);
}

/* A path the dialog answered that cannot be opened (its folder gone meanwhile): the box says
   so, nothing is written, and the page goes. */
TEST_F(ReportCsv, AFileThatCannotBeOpenedShowsTheBox) {
  Start();
  Band(page, ReportTestBand::_class, {"a"});
  const std::string path = Path("gone\\out.csv");
  zovra::gui::testing::QueueInput([this, path] {
    Instance * dialog = Dialog();
    if (!Window::created.Get(dialog)) return;
    FileDialog::filePath.Set(dialog, path.c_str());
    Window::Destroy(dialog, (zovra::com::int64)DialogResult::ok);
  });
  AnswerBoxes();
  zda::ReportDestination::EndPage(csv, page);
  EXPECT_EQ(boxes, std::vector<std::string>{"Export as Spreadsheet (CSV) | Error writing file " + path});
  EXPECT_EQ(zda::CSVReport::Of(csv)->page, nullptr);
}

/* The dialog as made: a save dialog with its caption and the two filters. */
TEST_F(ReportCsv, TheSaveDialog) {
  Start();
  auto * d = FileDialog::Of(Dialog());
  EXPECT_EQ(d->type, zovra::gui::dialogs::FileDialogType::save);
  EXPECT_STREQ(Window::caption.Get(Dialog()), "Export as Spreadsheet (CSV)");
  ASSERT_EQ(d->sizeFilters, (int)(2 * sizeof(zovra::gui::dialogs::FileFilter)));
  EXPECT_STREQ(d->filters[0].name, "Comma Separated Values Spreadsheet (*.csv)");
  EXPECT_STREQ(d->filters[0].extensions, "csv");
  EXPECT_STREQ(d->filters[1].name, "All files");
  EXPECT_EQ(d->filters[1].extensions, nullptr);
  EXPECT_EQ(Window::Of(page)->size.w, 0x7FFFFFF5);
  EXPECT_EQ(Window::Of(page)->size.h, 0x7FFFFFF5);
}

/* ---- Fuzz ---- */

/* Random text: ASCII, quotes, commas, line feeds and carriage returns, Latin-1, and sometimes
   characters past it (two, three and four bytes of UTF-8). */
std::string RandomText(fuzz::Rng & rng, bool wide) {
  std::string text;
  const size_t length = rng.OneIn(16) ? 4000 + rng.Below(1200) : rng.Below(24);
  while (text.size() < length) {
    char32_t ch;
    switch (rng.Below(wide ? 7 : 5)) {
      case 0: ch = U"\",\n\r;\\ "[rng.Below(7)]; break;
      case 1: ch = 0x80 + (char32_t)rng.Below(0x80); break;
      case 2: ch = 0xA0 + (char32_t)rng.Below(0x60); break;
      case 5: ch = 0x100 + (char32_t)rng.Below(0xD700); break;
      case 6: ch = 0x10000 + (char32_t)rng.Below(0x10000); break;
      default: ch = 0x20 + (char32_t)rng.Below(0x5F); break;
    }
    char32_t one[2] = {ch, 0};
    zovra::com::byte utf8[8];
    const int n = zovra::sys::UTF32toUTF8Len(reinterpret_cast<const zovra::com::unichar *>(one), 1, utf8, sizeof utf8);
    text.append(reinterpret_cast<const char *>(utf8), (size_t)n);
  }
  return text;
}

/* Random label texts through bands of a page into the file's bytes, each left for Python to read
   back. */
TEST_F(ReportCsv, FuzzLabelTexts) {
  Start();
  fuzz::Run(24, [&](fuzz::Rng & rng, uint64_t i) {
    Window::Destroy(page, 0);
    page = NewPage();
    zda::ReportDestination::AddPage(csv, page);
    Instance * inside = zda::Page::Of(page)->inside;
    const bool wide = rng.OneIn(2);
    std::vector<std::vector<std::string>> lines;
    const int bands = 1 + (int)rng.Below(5);
    for (int b = 0; b < bands; b++) {
      std::vector<std::string> texts;
      for (int f = (int)rng.Below(4); f > 0; f--) texts.push_back(RandomText(rng, wide));
      std::vector<const char *> pointers;
      for (const std::string & t : texts) pointers.push_back(t.c_str());
      Band(page, ReportTestBand::_class, pointers);
      lines.push_back(texts);
    }
    const std::string bytes = zda::CsvFileBytes(zda::ReportCsvLines(report, inside));
    LeaveForPython("fuzz" + std::to_string(i), bytes, lines);
  });
}

/* Any bytes as label texts, UTF-8 or not: the file is valid UTF-8 after its mark or Latin-1
   without one, and no field passes its bound. */
TEST_F(ReportCsv, FuzzAnyBytes) {
  fuzz::Run(400, [&](fuzz::Rng & rng, uint64_t) {
    std::vector<std::string> texts;
    for (int f = 1 + (int)rng.Below(4); f > 0; f--) {
      fuzz::Bytes b = fuzz::RandomBytes(rng, rng.OneIn(8) ? 9000 : 40);
      std::string t(b.begin(), b.end());
      texts.push_back(t.substr(0, t.find('\0')));
    }
    zda::CsvLine line;
    for (const std::string & t : texts) line.push_back({!line.empty(), t.c_str()});
    const std::string bytes = zda::CsvFileBytes({line});
    const bool utf8 = bytes.compare(0, 3, mark) == 0;
    if (utf8) {
      EXPECT_TRUE(zovra::sys::UTF8Validate(bytes.c_str() + 3));
    }
    size_t inQuotes = 0, longest = 0;
    bool quoted = false;
    for (size_t at = utf8 ? 3 : 0; at < bytes.size(); at++) {
      if (bytes[at] == '"') {
        quoted = !quoted;
        if (!quoted) {
          longest = std::max(longest, inQuotes);
          inQuotes = 0;
        }
      } else if (quoted) {
        inQuotes++;
      }
    }
    EXPECT_FALSE(quoted);
    EXPECT_LE(longest, zda::maxCsvFieldBytes);
  });
}

}  // namespace report_csv_test
