/* The settings file read and written byte for byte: no file, an empty object, broken text, ports
 * out of range, a key of no member, the switch's absence, an unset USERPROFILE and an unwritable
 * file; and mutated files through LoadSettings, which keeps every port in range.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/programBoxes.h"
#include "app/settings.h"
#include "object/text/pathUtilities.h"
#include "tests/common/fuzz.h"
#include "tests/system/fileFixture.h"

using namespace zovra::com;
using namespace zovra::app;

namespace {

std::vector<std::string> boxes;

void RecordBox(Instance *, const char * caption, const char * text, uint32, bool) {
  boxes.push_back(std::string(caption) + " | " + text);
}

/* The file the writer makes for these members: an object of one member a line, each indented three
   spaces and written as "Key" : value, the lines joined by a comma, then a line feed. */
std::string Layout(const std::vector<std::pair<std::string, std::string>> & members) {
  std::string text = "{\n";
  for (size_t i = 0; i < members.size(); i++) {
    if (i) text += ",\n";
    text += "   \"" + members[i].first + "\" : " + members[i].second;
  }
  return text + "\n}\n";
}

std::string Quoted(const char * text) { return std::string("\"") + text + "\""; }

class ProgramSettingsTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ASSERT_TRUE(RegisterRuntimeClasses<DICOMScanSettings>(app));
    ResetSettingsState();
    boxes.clear();
    SetProgramBoxShower(RecordBox);
    SetEnvironmentVariableW(L"USERPROFILE", Wide(scratch).c_str());
    file = scratch + "\\sheetrelay.ini";
  }
  void TearDown() override {
    ResetSettingsState();
    SetProgramBoxShower(nullptr);
    FileFixture::TearDown();
  }
  /* LoadSettings with what it printed. */
  std::string Load() {
    testing::internal::CaptureStdout();
    LoadSettings();
    return testing::internal::GetCapturedStdout();
  }
  DICOMScanSettings::Data * S() { return DICOMScanSettings::Of(settings); }
  std::string DefaultsFile(bool withSwitch) {
    std::vector<std::pair<std::string, std::string>> m = {
        {"IpAddress", Quoted(DEFAULT_PACS_ADDRESS)},     {"Port", std::to_string(DEFAULT_PACS_PORT)},
        {"AeTitle", Quoted(DEFAULT_PACS_AE_TITLE)},      {"ThisPort", std::to_string(DEFAULT_THIS_PORT)},
        {"ThisAETitle", Quoted(DEFAULT_THIS_AE_TITLE)}};
    if (withSwitch) m.push_back({"UseCircumflexForCFind", "true"});
    return Layout(m);
  }
  std::string file;
};

TEST_F(ProgramSettingsTest, NoFileIsAFirstRunThatWritesNothingUnlessConfirmed) {
  EXPECT_EQ(Load(), "");
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(firstRun);
  EXPECT_FALSE(saveSettingsOnExit);
  EXPECT_STREQ(S()->ipAddress, DEFAULT_PACS_ADDRESS);
  EXPECT_EQ(S()->port, DEFAULT_PACS_PORT);
  EXPECT_STREQ(S()->aeTitle, DEFAULT_PACS_AE_TITLE);
  EXPECT_EQ(S()->thisPort, DEFAULT_THIS_PORT);
  EXPECT_STREQ(S()->thisAETitle, DEFAULT_THIS_AE_TITLE);
  EXPECT_TRUE(S()->useCircumflexForCFind);
  EXPECT_EQ(S()->lastFileName, nullptr);
  EXPECT_TRUE(boxes.empty());
  /* Cancelled: nothing is written, so the next start is a first run again. */
  EXPECT_EQ(ReadFileBytes(file), "<missing>");
  ResetSettingsState();
  EXPECT_EQ(Load(), "");
  EXPECT_TRUE(firstRun);
  /* Confirmed: the defaults in the writer's layout. */
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFileBytes(file), DefaultsFile(true));
}

TEST_F(ProgramSettingsTest, AnEmptyObjectTakesTheDefaultsWithTheSwitchOffAndIsRewritten) {
  ASSERT_TRUE(WriteFileBytes(file, "{}"));
  EXPECT_EQ(Load(), "");
  EXPECT_FALSE(firstRun);
  EXPECT_TRUE(saveSettingsOnExit);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(S()->port, DEFAULT_PACS_PORT);
  EXPECT_EQ(S()->thisPort, DEFAULT_THIS_PORT);
  EXPECT_STREQ(S()->ipAddress, DEFAULT_PACS_ADDRESS);
  EXPECT_FALSE(S()->useCircumflexForCFind);
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFileBytes(file), DefaultsFile(false));
}

TEST_F(ProgramSettingsTest, TheSwitchAndTheFileNameRoundTrip) {
  const std::string withName = Layout({{"IpAddress", Quoted("pacs.example")},
                                       {"Port", "11112"},
                                       {"AeTitle", Quoted("ARCHIVE")},
                                       {"ThisPort", "4006"},
                                       {"ThisAETitle", Quoted("SCANNER1")},
                                       {"LastFileName", Quoted("C:\\\\scans\\\\page.png")}});
  ASSERT_TRUE(WriteFileBytes(file, withName));
  EXPECT_EQ(Load(), "");
  EXPECT_FALSE(firstRun);
  EXPECT_STREQ(S()->ipAddress, "pacs.example");
  EXPECT_EQ(S()->port, 11112);
  EXPECT_EQ(S()->thisPort, 4006);
  EXPECT_FALSE(S()->useCircumflexForCFind);
  EXPECT_STREQ(S()->lastFileName, "C:\\scans\\page.png");
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFileBytes(file), withName);
  /* The switch back on: its key comes before the file name's. */
  S()->useCircumflexForCFind = true;
  ASSERT_TRUE(SaveSettings());
  ResetSettingsState();
  Load();
  EXPECT_TRUE(S()->useCircumflexForCFind);
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFileBytes(file), Layout({{"IpAddress", Quoted("pacs.example")},
                                         {"Port", "11112"},
                                         {"AeTitle", Quoted("ARCHIVE")},
                                         {"ThisPort", "4006"},
                                         {"ThisAETitle", Quoted("SCANNER1")},
                                         {"UseCircumflexForCFind", "true"},
                                         {"LastFileName", Quoted("C:\\\\scans\\\\page.png")}}));
}

TEST_F(ProgramSettingsTest, PortsOutsideTheTcpRangeTakeTheirDefaults) {
  const struct {
    const char * port;
    int expected;
  } cases[] = {{"0", DEFAULT_PACS_PORT}, {"70000", DEFAULT_PACS_PORT}, {"-1", DEFAULT_PACS_PORT},
               {"65536", DEFAULT_PACS_PORT}, {"1", 1}, {"65535", 65535}};
  for (const auto & c : cases) {
    ResetSettingsState();
    boxes.clear();
    ASSERT_TRUE(WriteFileBytes(file, std::string("{ \"Port\" : ") + c.port + ", \"ThisPort\" : " + c.port + " }"));
    Load();
    EXPECT_FALSE(firstRun) << c.port;
    EXPECT_TRUE(boxes.empty()) << c.port;
    EXPECT_EQ(S()->port, c.expected) << c.port;
    EXPECT_EQ(S()->thisPort, c.expected == DEFAULT_PACS_PORT ? DEFAULT_THIS_PORT : c.expected) << c.port;
  }
}

TEST_F(ProgramSettingsTest, BrokenTextIsReportedAndShownOverTheDefaultsAsAFirstRun) {
  const struct {
    const char * text;
    int port; /* what the dialog shows */
  } cases[] = {{"", DEFAULT_PACS_PORT},
               {"port=7000", DEFAULT_PACS_PORT},
               {"{ \"Port\" : 7000, ", 7000},
               {"{ \"Port\" : 7000 \"AeTitle\" : \"X\" }", 7000},
               {"\xEF\xBB\xBF{}", DEFAULT_PACS_PORT}};
  for (const auto & c : cases) {
    ResetSettingsState();
    boxes.clear();
    ASSERT_TRUE(WriteFileBytes(file, c.text));
    Load();
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0], "Sheetrelay: Settings Error | Error reading settings file " + file);
    EXPECT_TRUE(firstRun) << c.text;
    EXPECT_TRUE(saveSettingsOnExit) << c.text;
    EXPECT_EQ(S()->port, c.port) << c.text;
    EXPECT_STREQ(S()->aeTitle, DEFAULT_PACS_AE_TITLE) << c.text;
    EXPECT_TRUE(S()->useCircumflexForCFind) << c.text;
  }
}

TEST_F(ProgramSettingsTest, AnUnknownKeyIsReportedAndSkipped) {
  ASSERT_TRUE(WriteFileBytes(file, "{ \"Colour\" : \"blue\", \"Port\" : 4242 }"));
  const std::string printed = Load();
  EXPECT_NE(printed.find("colour"), std::string::npos) << printed;
  EXPECT_FALSE(firstRun);
  EXPECT_EQ(S()->port, 4242);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramSettingsTest, WithoutUSERPROFILETheFileIsInTheCurrentFolder) {
  wchar_t before[MAX_PATH + 1];
  ASSERT_TRUE(GetCurrentDirectoryW(MAX_PATH + 1, before));
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(scratch).c_str()));
  SetEnvironmentVariableW(L"USERPROFILE", nullptr);
  char path[zovra::sys::MAX_LOCATION];
  SettingsFilePath(path);
  EXPECT_STREQ(path, "sheetrelay.ini");
  Load();
  EXPECT_TRUE(firstRun);
  EXPECT_TRUE(SaveSettings());
  SetCurrentDirectoryW(before);
  EXPECT_EQ(ReadFileBytes(file), DefaultsFile(true));
}

TEST_F(ProgramSettingsTest, AFileThatCannotBeWrittenIsAFailure) {
  ASSERT_TRUE(CreateDirectoryW(Wide(file).c_str(), nullptr));
  Load();
  EXPECT_TRUE(firstRun);
  EXPECT_FALSE(SaveSettings());
}

TEST_F(ProgramSettingsTest, MutatedFilesNeverBreakLoadingAndKeepPortsInRange) {
  const std::vector<fuzz::Bytes> corpus = [&] {
    std::vector<fuzz::Bytes> c;
    for (const std::string & t : {DefaultsFile(true), DefaultsFile(false), std::string("{}"),
                                  std::string("{ \"Port\" : 70000, \"LastFileName\" : \"a\\u00e9\" }")})
      c.emplace_back(t.begin(), t.end());
    return c;
  }();
  fuzz::Run(300, [&](fuzz::Rng & rng, uint64_t) {
    fuzz::Bytes input = fuzz::Input(rng, corpus, 256);
    ASSERT_TRUE(WriteFileBytes(file, std::string(input.begin(), input.end())));
    ResetSettingsState();
    boxes.clear();
    testing::internal::CaptureStdout();
    LoadSettings();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(PortInRange(S()->port));
    EXPECT_TRUE(PortInRange(S()->thisPort));
    EXPECT_NE(S()->ipAddress, nullptr);
    EXPECT_NE(S()->aeTitle, nullptr);
    EXPECT_NE(S()->thisAETitle, nullptr);
    EXPECT_LE(boxes.size(), 1u);
    EXPECT_EQ(boxes.size() == 1, firstRun);
    /* What was read is written whole again. */
    EXPECT_TRUE(SaveSettings());
  });
}

}  // namespace
