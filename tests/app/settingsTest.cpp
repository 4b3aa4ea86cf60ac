/* The settings file read and written byte for byte: no file, an empty object, broken text, values
 * of the wrong type or out of range, a key of no member, the switch's absence, an unset
 * USERPROFILE and an unwritable file; what the start could not read, kept until chosen; and
 * mutated files through LoadSettings, which keeps every port in range or names it.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<std::pair<std::string, std::string>> m = {{"IpAddress", Quoted(DEFAULT_PACS_ADDRESS)},
                                                          {"Port", std::to_string(DEFAULT_PACS_PORT)},
                                                          {"AeTitle", Quoted(DEFAULT_PACS_AE_TITLE)},
                                                          {"ThisPort", std::to_string(DEFAULT_THIS_PORT)},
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

/* A value the program cannot use is named in one box, the configuration dialog opens with it as on
   a first run, and the file stays as it is (it is written only once the dialog is confirmed);
   values at the ends of their range are taken without a word. */
TEST_F(ProgramSettingsTest, UnusableValuesAreNamedInOneBoxAndNothingIsReplaced) {
  const std::string prefix =
      "Sheetrelay: Settings Error | Settings file " + file + " holds values that cannot be used:";
  const struct {
    const char * text;
    const char * lines; /* the box's lines after its first; null: no box */
    int port, thisPort; /* what the dialog shows */
    const char * aeTitle;
  } cases[] = {
      {"{\"Port\": \"11112\"}", "\nPort: a value of the wrong type", DEFAULT_PACS_PORT, DEFAULT_THIS_PORT,
       DEFAULT_PACS_AE_TITLE},
      {"{\"Port\": 70000}", "\nPort: 70000 is not between 1 and 65535", 70000, DEFAULT_THIS_PORT,
       DEFAULT_PACS_AE_TITLE},
      {"{\"Port\": -104}", "\nPort: -104 is not between 1 and 65535", -104, DEFAULT_THIS_PORT, DEFAULT_PACS_AE_TITLE},
      {"{\"ThisPort\": 0}", "\nThisPort: 0 is not between 1 and 65535", DEFAULT_PACS_PORT, 0, DEFAULT_PACS_AE_TITLE},
      {"{\"AeTitle\": 42}", "\nAeTitle: a value of the wrong type", DEFAULT_PACS_PORT, DEFAULT_THIS_PORT,
       DEFAULT_PACS_AE_TITLE},
      {"{\"AeTitle\": \"ABCDEFGHIJKLMNOPQ\"}", "\nAeTitle: longer than 16 characters", DEFAULT_PACS_PORT,
       DEFAULT_THIS_PORT, "ABCDEFGHIJKLMNOPQ"},
      {"{\"AeTitle\": \"\"}", "\nAeTitle: empty", DEFAULT_PACS_PORT, DEFAULT_THIS_PORT, ""},
      {"{\"AeTitle\": \"A\\\\B\"}", "\nAeTitle: holds \"\\\"", DEFAULT_PACS_PORT, DEFAULT_THIS_PORT, "A\\B"},
      {"{\"ThisAETitle\": \"   \"}", "\nThisAETitle: blank", DEFAULT_PACS_PORT, DEFAULT_THIS_PORT,
       DEFAULT_PACS_AE_TITLE},
      {"{\"ThisAETitle\": \"\u00c4RZTE\"}", "\nThisAETitle: holds a character that is not printable ASCII",
       DEFAULT_PACS_PORT, DEFAULT_THIS_PORT, DEFAULT_PACS_AE_TITLE},
      {"{\"Port\": \"11112\", \"AeTitle\": 42, \"ThisPort\": 65536}",
       "\nPort: a value of the wrong type\nAeTitle: a value of the wrong type\nThisPort: 65536 is not between 1 and "
       "65535",
       DEFAULT_PACS_PORT, 65536, DEFAULT_PACS_AE_TITLE},
      {"{\"Port\": 1, \"ThisPort\": 65535, \"AeTitle\": \"ABCDEFGHIJKLMNOP\", \"ThisAETitle\": \" A~\"}", nullptr, 1,
       65535, "ABCDEFGHIJKLMNOP"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.text);
    ResetSettingsState();
    boxes.clear();
    ASSERT_TRUE(WriteFileBytes(file, c.text));
    Load();
    if (c.lines) {
      EXPECT_EQ(boxes, std::vector<std::string>{prefix + c.lines});
    } else {
      EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
    EXPECT_EQ(firstRun, c.lines != nullptr);
    EXPECT_EQ(saveSettingsOnExit, c.lines == nullptr);
    EXPECT_EQ(S()->port, c.port);
    EXPECT_EQ(S()->thisPort, c.thisPort);
    EXPECT_STREQ(S()->aeTitle, c.aeTitle);
    EXPECT_EQ(ReadFileBytes(file), c.text);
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
    /* Left as it is: written at exit, the defaults would be read as chosen at the next start. */
    EXPECT_FALSE(saveSettingsOnExit) << c.text;
    EXPECT_EQ(S()->port, c.port) << c.text;
    EXPECT_STREQ(S()->aeTitle, DEFAULT_PACS_AE_TITLE) << c.text;
    EXPECT_TRUE(S()->useCircumflexForCFind) << c.text;
  }
}

/* What the start could not read stays unusable although defaults fill it, until the operator
   chooses: the members of the wrong type, a text that breaks off, a file another program holds
   without sharing or one that holds no object (every member then), none on a first run or over a
   file read whole. */
TEST_F(ProgramSettingsTest, WhatCouldNotBeReadStaysUnusableUntilChosen) {
  const struct {
    const char * what;
    const char * text; /* null: no file */
    bool heldOpen;
    const char * unusable;
    const char * titleFaults; /* UnusableSettings(true) */
    std::vector<std::string> filledIn;
    const char * afterChoosing;
  } cases[] = {
      {"no file", nullptr, false, "", "", {}, ""},
      {"a whole file", "{\"IpAddress\": \"pacs\", \"ThisPort\": 4006}", false, "", "", {}, ""},
      {"wrong-typed values", "{\"ipAddress\": 5, \"aeTitle\": 7, \"port\": 11112}", false,
       "\nIpAddress: a value of the wrong type\nAeTitle: a value of the wrong type",
       "\nIpAddress: a value of the wrong type\nAeTitle: a value of the wrong type", {"ipAddress", "aeTitle"}, ""},
      {"a wrong type beside a port out of range", "{\"ThisPort\": \"104\", \"Port\": 0}", false,
       "\nThisPort: a value of the wrong type\nPort: 0 is not between 1 and 65535",
       "\nThisPort: a value of the wrong type", {"thisPort"}, "\nPort: 0 is not between 1 and 65535"},
      {"text that breaks off", "{ \"Port\" : 11112, \"AeTitle\" : ", false, "\nSettings file: could not be read",
       "\nSettings file: could not be read", {"ipAddress", "aeTitle", "thisPort", "thisAETitle"}, ""},
      {"a file held open", "{}", true, "\nSettings file: could not be read", "\nSettings file: could not be read",
       {"ipAddress", "port", "aeTitle", "thisPort", "thisAETitle"}, ""},
      {"an empty file", "", false, "\nSettings file: could not be read", "\nSettings file: could not be read",
       {"ipAddress", "port", "aeTitle", "thisPort", "thisAETitle"}, ""},
      {"a JSON array", "[{\"IpAddress\": \"pacs\"}]", false, "\nSettings file: could not be read",
       "\nSettings file: could not be read", {"ipAddress", "port", "aeTitle", "thisPort", "thisAETitle"}, ""},
      {"another format", "IpAddress=pacs\nPort=104\n", false, "\nSettings file: could not be read",
       "\nSettings file: could not be read", {"ipAddress", "port", "aeTitle", "thisPort", "thisAETitle"}, ""},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    ResetSettingsState();
    boxes.clear();
    DeleteFileW(Wide(file).c_str());
    if (c.text) {
      ASSERT_TRUE(WriteFileBytes(file, c.text));
    }
    HANDLE held = c.heldOpen ? CreateFileW(Wide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
    ASSERT_EQ(c.heldOpen, held != INVALID_HANDLE_VALUE);
    Load();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(UnusableSettings(), c.unusable);
    EXPECT_EQ(UnusableSettings(true), c.titleFaults);
    std::vector<std::string> filled;
    for (const char * member : {"ipAddress", "port", "aeTitle", "thisPort", "thisAETitle"})
      if (FilledInForUnread(member)) filled.push_back(member);
    EXPECT_EQ(filled, c.filledIn);
    /* Something to mend is said in a box and left in the file; a first run says nothing. */
    EXPECT_EQ(boxes.size(), c.unusable[0] ? 1u : 0u);
    EXPECT_EQ(saveSettingsOnExit, c.text && !c.unusable[0]);
    if (c.text) {
      EXPECT_EQ(ReadFileBytes(file), c.text);
    }
    if (c.heldOpen) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Sheetrelay: Settings Error | Error reading settings file " + file});
    }
    /* Chosen: only values still out of range count. */
    SettingsChosen();
    EXPECT_EQ(UnusableSettings(), c.afterChoosing);
    EXPECT_FALSE(FilledInForUnread("ipAddress"));
    EXPECT_FALSE(FilledInForUnread("thisPort"));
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

/* A file that cannot be replaced: the failure is said in a box, and the temporary file written
   beside it is gone again. */
TEST_F(ProgramSettingsTest, AFileThatCannotBeWrittenIsAFailureSaidInABox) {
  ASSERT_TRUE(CreateDirectoryW(Wide(file).c_str(), nullptr));
  Load();
  EXPECT_TRUE(firstRun);
  EXPECT_FALSE(SaveSettings());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(SaveSettingsOrSay());
  EXPECT_EQ(boxes, std::vector<std::string>{"Sheetrelay: Settings Error | Error writing settings file " + file +
                                            "\nThe file was left as it was."});
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(scratch + "\\*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "sheetrelay.ini"}));
}

TEST_F(ProgramSettingsTest, MutatedFilesNeverBreakLoadingAndKeepPortsInRangeOrNamed) {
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
    /* A port out of range is kept only to be shown, named in the box. */
    EXPECT_TRUE(PortInRange(S()->port) || firstRun);
    EXPECT_TRUE(PortInRange(S()->thisPort) || firstRun);
    EXPECT_NE(S()->ipAddress, nullptr);
    EXPECT_NE(S()->aeTitle, nullptr);
    EXPECT_NE(S()->thisAETitle, nullptr);
    EXPECT_LE(boxes.size(), 1u);
    EXPECT_EQ(boxes.size() == 1, firstRun);
    /* A box at start is a verdict that stands: nothing starts over it, nor is it written over. */
    EXPECT_EQ(boxes.empty(), UnusableSettings().empty()) << UnusableSettings();
    EXPECT_EQ(saveSettingsOnExit, UnusableSettings().empty());
    EXPECT_LE(UnusableSettings().size(), (size_t)4096) << "a verdict of bounded size";
    EXPECT_LE(boxes.empty() ? 0 : boxes[0].size(), (size_t)4096) << "a box of bounded size";
    /* What was read is written whole again. */
    EXPECT_TRUE(SaveSettings());
  });
}

}  // namespace
