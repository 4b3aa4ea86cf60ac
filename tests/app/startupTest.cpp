/* The program's start-up in process, as WinMain runs it on the Test driver: the modules' order of
 * registration, creation and destruction, the main module's registrations with their overrides,
 * the globals made and released in order, the queue opened (or the fatal box and exit code 1),
 * the configuration dialog's controls as its table lays them out, the command's outcome, and the
 * About box with its logo (the packed JPEG held against the drawing the configure step left).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/dicomConfig.h"
#include "app/imageQueue.h"
#include "app/mainWindow.h"
#include "app/programBoxes.h"
#include "app/queueDatabase.h"
#include "app/queueStatus.h"
#include "app/scanner.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "app/studyLookUp.h"
#include "data/dataAccess.h"
#include "data/library.h"
#include "dicom/dicomServices.h"
#include "dicom/myDicomSocket.h"
#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/controls/picture.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/window.h"
#include "gui/dialogs/fileDialog.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "system/net/service.h"
#include "system/thread.h"
#include "tests/gui/testInterface.h"
#include "tests/app/programFixture.h"
#include "tests/common/dialogRunnerPatch.h"
#include "tests/system/fileFixture.h"

/* Last: the system headers it brings define names the tree uses. */
#include "tests/app/fakeScanner.h"

#ifdef MessageBox
#undef MessageBox
#endif

using namespace zovra::com;
using namespace zovra::app;
using zovra::gui::Window;

namespace {

// The trace of start-up steps as the program reports them through SetProgramTrace, in the order
// they happen. SetUp clears it, so each test compares only the steps taken during its own run.
std::vector<std::string> startupSteps;
// The trace hook. It copies each step's text into a std::string, so the recorded list does not
// depend on how long the caller's buffer lives.
void RecordStep(const char * step) { startupSteps.push_back(step); }

class ProgramStartupTest : public ProgramFixture {
 protected:
  /* The main window asks for a scanner when it is shown: a fake with none, so that what the
     machine's own scanner service answers (or fails to, on a loaded machine) is no part of these
     tests. */
  void SetUp() override {
    // The base fixture's setup runs first. The trace is cleared and hooked only after it, so only
    // steps taken from here on are recorded.
    ProgramFixture::SetUp();
    startupSteps.clear();
    SetProgramTrace(RecordStep);
    // The fake device answers a selection with the WIA code for no device available. fake::current
    // points the fake manager at this member, and the creator hook makes the program build that
    // fake manager when the main window asks for a scanner.
    noScanner.select = WIA_S_NO_DEVICE_AVAILABLE;
    fake::current = &noScanner;
    zovra::app::SetDeviceManagerCreator(fake::CreateManager);
  }
  void TearDown() override {
    // The trace hook is removed before the base teardown. Steps taken while tearing down are
    // therefore not recorded.
    SetProgramTrace(nullptr);
    ProgramFixture::TearDown();
    // The creator hook and the fake pointer are cleared only after the base teardown has finished.
    // Until then, anything that still asks for a scanner during teardown reaches the fake rather
    // than the system's manager.
    zovra::app::SetDeviceManagerCreator(nullptr);
    fake::current = nullptr;
  }
  // The fake lives exactly as long as the fixture. fake::current holds its address, which is why
  // TearDown must null that pointer before the fixture object is gone.
  fake::Device noScanner;
  // Runs the GuiApplication Init method on the test application. Its result tells whether the
  // start went on (true) or stopped at a fatal box (false).
  bool Init() { return zovra::gui::GuiApplication::Init(app); }
};

TEST_F(ProgramStartupTest, ModulesRegisterCreateAndDestroyInTheirOrder) {
  EXPECT_EQ(StartProgram(), "");
  EXPECT_TRUE(Init());
  DestroyProgramInstances();
  created = false;
  // Each phase lists the modules in the same order. The main module's eleven entries are
  // registered between "register main module" and "register queue schema". Destruction follows
  // creation order, not its reverse. Each global the main module made is released after "destroy
  // main module" and before the queue schema goes.
  const std::vector<std::string> expected = {
      "register scanner access", "register SQLite driver", "register DICOM protocol", "register DICOM services",
      "register image queue", "register queue status log window", "register licence texts window",
      "register main module", "register StudySelection", "register DICOMConfig", "register DICOMScanSettings",
      "register LoadSettings, SaveSettings", "register AboutSheetrelay", "register Sheetrelay", "register TimeOnly",
      "register NonZero", "register MonthInt", "register DayInt", "register SheetrelayApp", "register queue schema",
      "create scanner access", "create SQLite driver", "create DICOM services", "create main module", "create mainWindow",
      "create studySelection", "create imageQueue", "create dicomConfig", "create openImagesDialog",
      "create saveImageDialog", "create requestSocket", "create queue schema", "destroy scanner access", "destroy SQLite driver",
      "destroy DICOM services", "destroy main module", "release mainWindow", "release studySelection",
      "release imageQueue", "release dicomConfig", "release openImagesDialog", "release saveImageDialog",
      "release requestSocket", "destroy queue schema"};
  // Comparing the whole vector catches a missing, an extra or a reordered step, not just a wrong
  // one.
  EXPECT_EQ(startupSteps, expected);
  // After destruction the released globals are null again, so nothing holds the freed windows or
  // socket.
  EXPECT_EQ(mainWindow, nullptr);
  EXPECT_EQ(requestSocket, nullptr);
}

TEST_F(ProgramStartupTest, TheMainModuleRegistersItsElevenEntriesWithTheirOverrides) {
  StartProgram();
  int count = 0;
  // GetMainModuleOrder reports its length through count and returns the entries themselves.
  const MainModuleLine * lines = GetMainModuleOrder(&count);
  const char * const names[] = {"StudySelection", "DICOMConfig", "DICOMScanSettings", "LoadSettings, SaveSettings",
                                "AboutSheetrelay", "Sheetrelay", "TimeOnly", "NonZero", "MonthInt", "DayInt",
                                "SheetrelayApp"};
  // Asserted, not merely expected: the loop below indexes names by count and must not read past
  // its eleven entries.
  ASSERT_EQ(count, 11);
  for (int i = 0; i < count; i++) EXPECT_STREQ(lines[i].name, names[i]);

  // Each class with the base it must derive from. A null base means only that the class exists is
  // checked.
  const struct {
    const char * name;
    const char * base;
  } classes[] = {{"StudySelection", "zovra::gui::Window"}, {"DICOMConfig", "zovra::gui::Window"},
                 {"DICOMScanSettings", nullptr},         {"AboutSheetrelay", "zovra::gui::Window"},
                 {"Sheetrelay", "zovra::gui::Window"},   {"TimeOnly", "zovra::sys::DateTime"},
                 {"NonZero", "int"},                     {"MonthInt", "NonZero"},
                 {"DayInt", "NonZero"},                  {"SheetrelayApp", "zovra::gui::GuiApplication"}};
  for (const auto & c : classes) {
    Class * cls = eSystem_FindClass(app, c.name);
    ASSERT_NE(cls, nullptr) << c.name;
    // Base classes are compared only for non-unit classes. Unit classes such as NonZero over int
    // are only looked up.
    if (c.base && cls->type != unitClass) {
      EXPECT_EQ(cls->base, eSystem_FindClass(app, c.base)) << c.name;
    }
  }
  /* Each window class answers its own overrides. */
  using W = zovra::gui::Window;
  // Pairs of a class and a virtual slot of Window or GuiApplication that the class must fill with
  // its own method.
  const struct {
    const char * name;
    int slot;
  } overrides[] = {{"StudySelection", W::OnClose.Slot()},    {"StudySelection", W::OnPostCreate.Slot()},
                   {"StudySelection", W::OnKeyDown.Slot()},  {"DICOMConfig", W::OnCreate.Slot()},
                   {"DICOMConfig", W::OnPostCreate.Slot()},  {"DICOMConfig", W::OnKeyDown.Slot()},
                   {"AboutSheetrelay", W::OnKeyDown.Slot()}, {"Sheetrelay", W::OnCreate.Slot()},
                   {"Sheetrelay", W::OnDestroy.Slot()},      {"Sheetrelay", W::OnPostCreate.Slot()},
                   {"SheetrelayApp", zovra::gui::GuiApplication::Init.Slot()}};
  for (const auto & o : overrides) {
    Class * cls = eSystem_FindClass(app, o.name);
    // The slot is range-checked before it is used to index the class's table.
    ASSERT_GE(o.slot, 0);
    ASSERT_LT(o.slot, cls->vTblSize);
    // A class that overrides the method has an entry in its table that differs from its base's. An
    // inherited method would show the same pointer in both.
    EXPECT_NE(cls->_vTbl[o.slot], cls->base->_vTbl[o.slot]) << o.name << " slot " << o.slot;
  }
  // The settings functions are registered as global functions, found by name like any other.
  EXPECT_NE(eSystem_FindFunction(app, "LoadSettings"), nullptr);
  EXPECT_NE(eSystem_FindFunction(app, "SaveSettings"), nullptr);
}

TEST_F(ProgramStartupTest, TheGlobalsAreMadeAsTheProgramUsesThem) {
  StartProgram();
  ASSERT_NE(mainWindow, nullptr);
  // The main window is an instance of the Sheetrelay class itself, not merely a Window.
  EXPECT_EQ(mainWindow->_class, Sheetrelay::_class);
  EXPECT_STREQ(Window::caption.Get(mainWindow), "Sheet Relay");
  EXPECT_EQ(Window::clientSize.Get(mainWindow).w, MAIN_CLIENT_WIDTH);
  EXPECT_EQ(Window::clientSize.Get(mainWindow).h, MAIN_CLIENT_HEIGHT);
  EXPECT_TRUE(Window::hasMenuBar.Get(mainWindow));
  ASSERT_NE(studySelection, nullptr);
  // The study selection is a modal child of the main window. It is not created with its master; it
  // is made only when it is opened.
  EXPECT_EQ(Window::master.Get(studySelection), mainWindow);
  EXPECT_TRUE(Window::isModal.Get(studySelection));
  EXPECT_FALSE(Window::autoCreate.Get(studySelection));
  EXPECT_EQ(imageQueue->_class, ImageQueue::_class);
  EXPECT_FALSE(Window::autoCreate.Get(dicomConfig));
  // The configuration dialog's icon is a bitmap resource. The leading colon in its file name is
  // checked as written.
  ASSERT_NE(Window::icon.Get(dicomConfig), nullptr);
  EXPECT_STREQ(zovra::gfx::BitmapResource::fileName.Get(Window::icon.Get(dicomConfig)), ":scanner.png");
  using zovra::gui::dialogs::FileDialog;
  // FileDialog::Of exposes each dialog's data, so the filter and type arrays can be read directly.
  auto * open = FileDialog::Of(openImagesDialog);
  auto * save = FileDialog::Of(saveImageDialog);
  EXPECT_EQ(open->type, zovra::gui::dialogs::FileDialogType::multiOpen);
  EXPECT_EQ(save->type, zovra::gui::dialogs::FileDialogType::save);
  // sizeFilters counts bytes, not entries. Two filters give 2 * sizeof(FileFilter), and the assert
  // keeps the two reads below within the array.
  ASSERT_EQ(open->sizeFilters, (int)(2 * sizeof(zovra::gui::dialogs::FileFilter)));
  EXPECT_STREQ(open->filters[0].name, "Image Files (*.jpg, *.jpeg, *.bmp, *.png)");
  EXPECT_STREQ(open->filters[0].extensions, "jpg, jpeg, bmp, png");
  EXPECT_STREQ(open->filters[1].name, "All files");
  // The "All files" filter has null extensions, not an empty list.
  EXPECT_EQ(open->filters[1].extensions, nullptr);
  // The save dialog shares the open dialog's filter array: the pointers are equal, not just the
  // contents.
  EXPECT_EQ(save->filters, open->filters);
  // One file type, so sizeTypes is one sizeof(FileType). It forces the png extension only when the
  // operator gives none.
  ASSERT_EQ(save->sizeTypes, (int)sizeof(zovra::gui::dialogs::FileType));
  EXPECT_STREQ(save->types[0].name, "Image");
  EXPECT_STREQ(save->types[0].typeExtension, "png");
  EXPECT_EQ(save->types[0].forceExtension, zovra::gui::dialogs::FileForceExtension::whenNoneGiven);
  EXPECT_STREQ(Window::caption.Get(openImagesDialog), "Please select image(s) to send");
  EXPECT_STREQ(Window::caption.Get(saveImageDialog), "Please select where to save the image");
  EXPECT_EQ(requestSocket->_class, zovra::dicom::MyDICOMSocket::_class);
}

TEST_F(ProgramStartupTest, TheQueueOpensInTheProfileFolderWithoutAWord) {
  EXPECT_EQ(StartProgram(), "");
  EXPECT_TRUE(Init());
  EXPECT_TRUE(Boxes().empty());
  // The database file exists inside the queue folder under the profile folder by the time Init
  // returns.
  EXPECT_NE(GetFileAttributesW(Wide(scratch + "\\sheetrelay.queue\\queue.sqlite").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_NE(QueueDataSource(), nullptr);
  // The data source's locator is the folder, not the queue.sqlite file inside it.
  EXPECT_EQ(std::string(zda::DataSource::locator.Get(QueueDataSource())), scratch + "\\sheetrelay.queue");
  // A start that succeeds leaves the application's exit code at 0.
  EXPECT_EQ(reinterpret_cast<Application *>(app)->app.exitCode, 0);
}

// One way of making the queue impossible to open. folderIsFile puts a plain file where the folder
// goes; otherwise the folder exists with a folder standing where queue.sqlite should be.
struct QueueFailure {
  const char * what;
  bool folderIsFile; /* else queue.sqlite is a folder */
};
const QueueFailure queueFailures[] = {{"plain file for the folder", true}, {"folder for the database", false}};

class QueueFailureTest : public ProgramStartupTest, public testing::WithParamInterface<QueueFailure> {};

// Either failure gives exactly one fatal box. The first names the whole queue folder path; the
// second names the database file only by its bare name. Init then returns false and the exit code
// is 1.
TEST_P(QueueFailureTest, GivesOneFatalBoxAndExitCodeOne) {
  const QueueFailure & c = GetParam();
  const std::string queue = scratch + "\\sheetrelay.queue";
  if (c.folderIsFile) {
    ASSERT_TRUE(WriteFileBytes(queue, "x"));
  } else {
    ASSERT_TRUE(CreateDirectoryW(Wide(queue).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Wide(queue + "\\queue.sqlite").c_str(), nullptr));
  }
  StartProgram();
  const std::string box = c.folderIsFile ? "Sheetrelay: Fatal Error | Error opening queue folder " + queue
                                         : "Sheetrelay: Fatal Error | Error opening database file queue.sqlite";
  EXPECT_EQ(Boxes(), std::vector<std::string>{box});
  EXPECT_FALSE(Init());
  EXPECT_EQ(reinterpret_cast<Application *>(app)->app.exitCode, 1);
}

// The name generator gives each case a readable test name in place of an index.
INSTANTIATE_TEST_SUITE_P(Queue, QueueFailureTest, testing::ValuesIn(queueFailures),
                         [](const testing::TestParamInfo<QueueFailure> & info) {
                           return info.param.folderIsFile ? std::string("FolderIsAFile")
                                                          : std::string("DatabaseIsAFolder");
                         });

/* ---- The configuration dialog ---- */

struct ControlRow {
  // For a field, the caption of its label. For a button, the control's own caption.
  const char * field; /* the caption its label shows, or the control's own */
  // The control's full class name. The runtime reports the short one, and the shortNames map in
  // the test bridges the two.
  const char * kind;
  int x, y, w, h; /* w 0: the control's default size */
  // Zero means the control has no hot key. Only C-Echo's row has one.
  uint32 hotKey;
};

/* The dialog's controls that take activation, in tab order, as its table gives them. */
const ControlRow dialogRows[] = {
    {"IP Address", "zovra::gui::controls::EditBox", 16, 72, 118, 19, 0},
    {"Port", "zovra::gui::controls::SavingDataBox", 144, 72, 54, 19, 0},
    {"AE Title", "zovra::gui::controls::EditBox", 208, 72, 0, 0, 0},
    {"C-Echo", "zovra::gui::controls::Button", 208, 96, 80, 21, zovra::gui::PredefinedKey::altC},
    {"IP Address", "zovra::gui::controls::EditBox", 16, 168, 118, 19, 0},
    {"Port", "zovra::gui::controls::SavingDataBox", 144, 168, 54, 19, 0},
    {"AE Title", "zovra::gui::controls::EditBox", 208, 168, 0, 0, 0},
    {"Use ^ for Lookup (Not for Osirix)", "zovra::gui::controls::Button", 16, 200, 0, 0, 0},
    {"OK", "zovra::gui::controls::Button", 208, 200, 81, 22, 0},
};

/* Labels: heading or field label, their place. */
const ControlRow dialogLabels[] = {
    {"PACS Configuration", "heading", 16, 16, 0, 0, 0}, {"IP Address", "label", 16, 48, 0, 0, 0},
    {"Port", "label", 144, 48, 0, 0, 0},                {"AE Title", "label", 208, 48, 0, 0, 0},
    {"This Application", "heading", 16, 112, 0, 0, 0},  {"IP Address", "label", 16, 144, 0, 0, 0},
    {"Port", "label", 144, 144, 0, 0, 0},               {"AE Title", "label", 208, 144, 0, 0, 0},
};

// LoadSettings and then LoadDICOMConfig fill the dialog's fields before Create. The contents
// checks near the end depend on that order.
TEST_F(ProgramStartupTest, TheConfigurationDialogLaysOutItsTable) {
  StartProgram();
  LoadSettings();
  LoadDICOMConfig(dicomConfig);
  ASSERT_TRUE(Window::Create(dicomConfig));
  EXPECT_STREQ(Window::caption.Get(dicomConfig), "DICOM Configuration");
  EXPECT_EQ(Window::background.Get(dicomConfig), 0xE5EAF5u);
  // Window::size is the outer size, unlike the clientSize checked for the main window.
  EXPECT_EQ(Window::size.Get(dicomConfig).w, 308);
  EXPECT_EQ(Window::size.Get(dicomConfig).h, 260);
  EXPECT_TRUE(Window::tabCycle.Get(dicomConfig));

  /* Every child in child order, as "kind caption x,y wxh key"; labels show their field's caption. */
  auto describe = [](Instance * c, bool withSize) {
    // A Label that names a field shows that field's caption. A heading has no labeled window and
    // falls back to its own caption.
    Instance * named = c->_class == zovra::gui::controls::Label::_class
                           ? zovra::gui::controls::Label::labeledWindow.Get(c)
                           : nullptr;
    const char * caption = Window::caption.Get(named ? named : c);
    auto * w = Window::Of(c);
    std::string text = std::string(c->_class->name) + " " + (caption ? caption : "") + " " +
                       std::to_string(w->position.x) + "," + std::to_string(w->position.y);
    // The size is left out for rows whose table width is 0, so controls at their default size are
    // compared by place only.
    if (withSize) text += " " + std::to_string(w->size.w) + "x" + std::to_string(w->size.h);
    return text + " " + std::to_string(Window::hotKey.Get(c));
  };
  std::vector<std::string> fields, labels, expectedFields, expectedLabels;
  // Labels are gathered in child order and then sorted, with the expected list sorted the same
  // way. Their child order is therefore not part of what is checked.
  for (Instance * c = Window::firstChild.Get(dicomConfig); c; c = Window::next.Get(c))
    if (c->_class == zovra::gui::controls::Label::_class) labels.push_back(describe(c, false));
  std::sort(labels.begin(), labels.end());
  /* The tab order: from the active field, Tab after Tab, round to it again. */
  Instance * first = Window::activeChild.Get(dicomConfig);
  // The size bound ends the walk one entry past the table's length if Tab never returns to the
  // first field. With nine rows, a walk that never cycles collects ten entries and the comparison
  // fails, instead of looping forever.
  for (Instance * c = first; c && fields.size() <= std::size(dialogRows);) {
    // The modulo keeps that one extra entry's index inside the table: with 9 rows, index 9 becomes
    // 0.
    fields.push_back(describe(c, dialogRows[fields.size() % std::size(dialogRows)].w != 0));
    Window::CycleChildren(dicomConfig, true, false, false, true); /* as Tab does */
    // The next field is read back from the dialog after each cycle, so the order is the dialog's
    // own and not the child list's.
    c = Window::activeChild.Get(dicomConfig);
    if (c == first) break;
  }
  const std::map<std::string, std::string> shortNames = {{"zovra::gui::controls::EditBox", "EditBox"},
                                                         {"zovra::gui::controls::SavingDataBox", "SavingDataBox"},
                                                         {"zovra::gui::controls::Button", "Button"}};
  for (const ControlRow & r : dialogRows) {
    // The expected text is built in the same format as describe, with the short class name and the
    // hot key last.
    std::string text = shortNames.at(r.kind) + " " + r.field + " " + std::to_string(r.x) + "," + std::to_string(r.y);
    if (r.w) text += " " + std::to_string(r.w) + "x" + std::to_string(r.h);
    expectedFields.push_back(text + " " + std::to_string(r.hotKey));
  }
  for (const ControlRow & r : dialogLabels)
    expectedLabels.push_back(std::string("Label ") + r.field + " " + std::to_string(r.x) + "," + std::to_string(r.y) + " 0");
  std::sort(expectedLabels.begin(), expectedLabels.end());
  EXPECT_EQ(fields, expectedFields);
  EXPECT_EQ(labels, expectedLabels);
  auto * d = DICOMConfig::Of(dicomConfig);
  // The program's own address box is read-only, the ^ switch is a checkbox, and OK is the default
  // button.
  EXPECT_TRUE(zovra::gui::controls::EditBox::readOnly.Get(d->thisAddressBox));
  EXPECT_TRUE(zovra::gui::controls::Button::isCheckbox.Get(d->useCircumflexBox));
  EXPECT_TRUE(Window::isDefault.Get(d->okButton));
  /* Filled from the settings; the PACS address box is the active one. */
  EXPECT_STREQ(zovra::gui::controls::EditBox::contents.Get(d->pacsAddressBox), DEFAULT_PACS_ADDRESS);
  EXPECT_STREQ(zovra::gui::controls::EditBox::contents.Get(d->thisAETitleBox), DEFAULT_THIS_AE_TITLE);
  EXPECT_EQ(d->portValue, DEFAULT_PACS_PORT);
  EXPECT_EQ(d->thisPortValue, DEFAULT_THIS_PORT);
  EXPECT_TRUE(zovra::gui::controls::Button::checked.Get(d->useCircumflexBox));
  // The dialog is destroyed again so later tests can create it from scratch.
  Window::Destroy(dicomConfig, 0);
}

/* The operator's answer to the dialog: the values typed, then OK or the close box. */
int64 answer;
// The values AnswerDialog types into the dialog. They are set before each run of the command.
std::string typedPacs;
int typedThisPort;
// It stands in for the modal run through DialogRunnerPatch. It writes the typed address and own
// port into the dialog, then returns answer as the dialog's result, so the command sees either an
// OK or some other close.
int64 AnswerDialog(Instance * dialog) {
  auto * d = DICOMConfig::Of(dialog);
  zovra::gui::controls::EditBox::contents.Set(d->pacsAddressBox, typedPacs.c_str());
  d->thisPortValue = typedThisPort;
  return answer;
}

TEST_F(ProgramStartupTest, TheConfigurationCommandStoresRestartsAndWritesOnlyOnOk) {
  StartProgram();
  LoadSettings();
  testkit::DialogRunnerPatch answering(AnswerDialog);
  const std::string file = scratch + "\\sheetrelay.ini";

  // An answer of 0 is not OK. Nothing typed reaches the settings, no file is written and saving at
  // exit stays off.
  typedPacs = "10.0.0.9", typedThisPort = 4106, answer = 0;
  RunDICOMConfiguration();
  EXPECT_STREQ(DICOMScanSettings::Of(settings)->ipAddress, DEFAULT_PACS_ADDRESS);
  EXPECT_EQ(ReadFileBytes(file), "<missing>");
  EXPECT_FALSE(saveSettingsOnExit);

  // OK stores the address in the settings and passes it on to the queue. It writes the file in the
  // writer's layout and restarts the listener on the own port that was typed.
  answer = (int64)zovra::gui::DialogResult::ok;
  RunDICOMConfiguration();
  EXPECT_STREQ(DICOMScanSettings::Of(settings)->ipAddress, "10.0.0.9");
  EXPECT_STREQ(ImageQueue::Of(imageQueue)->ipAddress, "10.0.0.9");
  EXPECT_TRUE(saveSettingsOnExit);
  EXPECT_NE(ReadFileBytes(file).find("\"IpAddress\" : \"10.0.0.9\""), std::string::npos);
  EXPECT_EQ(zovra::net::Service::port.Get(zovra::dicom::dicomListener), 4106);
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];

  /* A port the listener cannot take is said; the file cannot be written: said too. */
  typedThisPort = 70000;
  // The file is replaced by a folder of the same name, so the next write cannot replace it.
  ASSERT_TRUE(DeleteFileW(Wide(file).c_str()));
  ASSERT_TRUE(CreateDirectoryW(Wide(file).c_str(), nullptr));
  RunDICOMConfiguration();
  // The listener's box comes before the settings box. The restart happens ahead of the write.
  const std::vector<std::string> expected = {
      "Sheetrelay: DICOM Listener | Error listening on port 70000",
      "Sheetrelay: Settings Error | Error writing settings file " + file + "\nThe file was left as it was."};
  EXPECT_EQ(Boxes(), expected);
  // The listener is stopped so that a later test's start finds its port free.
  zovra::net::Service::Stop(zovra::dicom::dicomListener);
}

TEST_F(ProgramStartupTest, CEchoRefusesAPortOutOfRangeAndSaysSo) {
  StartProgram();
  LoadSettings();
  LoadDICOMConfig(dicomConfig);
  const struct {
    int port;
    const char * box;
  } cases[] = {{0, "Connection Error | Connection to PACS Failed\nPort 0 is not between 1 and 65535"},
               {70000, "Connection Error | Connection to PACS Failed\nPort 70000 is not between 1 and 65535"},
               {-1, "Connection Error | Connection to PACS Failed\nPort -1 is not between 1 and 65535"}};
  for (const auto & c : cases) {
    Boxes().clear();
    // Each port is outside 1 to 65535. The dialog's value is set directly, as if typed.
    DICOMConfig::Of(dicomConfig)->portValue = c.port;
    // The main window is disabled beforehand to show that EchoTest enables it again even when it
    // refuses.
    Window::disabled.Set(mainWindow, true);
    EchoTest(dicomConfig);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.box);
    EXPECT_FALSE(Window::disabled.Get(mainWindow));
    /* The socket itself refuses it too, rather than cutting it to 16 bits. */
    testing::internal::CaptureStdout();
    // Connect returns false for the out-of-range port and prints only its failure line.
    EXPECT_FALSE(zovra::dicom::MyDICOMSocket::Connect(requestSocket, zovra::dicom::cEcho, "127.0.0.1", c.port,
                                                      "ANY-SCP", "SHEETRELAY"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Connection Failed\n");
  }
}

/* OK refuses a field the program cannot use: a box naming it, the dialog still open, the settings
   and the file as they were. Values at the ends of their range close the dialog. */
TEST_F(ProgramStartupTest, OkRefusesAFieldThatCannotBeUsedWithABoxNamingIt) {
  StartProgram();
  ASSERT_TRUE(Init());
  LoadSettings();
  const std::string file = scratch + "\\sheetrelay.ini";
  const struct {
    const char * what;
    int port, thisPort;
    const char *aeTitle, *thisAETitle;
    const char * box; /* null: accepted */
  } cases[] = {
      {"PACS port 0", 0, 104, "PACS", "ME", "PACS Port: 0 is not between 1 and 65535"},
      {"PACS port 70000", 70000, 104, "PACS", "ME", "PACS Port: 70000 is not between 1 and 65535"},
      {"an empty AE title", 5000, 104, "", "ME", "PACS AE Title: empty"},
      {"a blank AE title", 5000, 104, "   ", "ME", "PACS AE Title: blank"},
      {"17 characters", 5000, 104, "ABCDEFGHIJKLMNOPQ", "ME", "PACS AE Title: longer than 16 characters"},
      {"a backslash", 5000, 104, "PACS\\1", "ME", "PACS AE Title: holds \"\\\""},
      {"a letter beyond ASCII", 5000, 104, "P\xC3\x84" "CS", "ME",
       "PACS AE Title: holds a character that is not printable ASCII"},
      {"a tab", 5000, 104, "PA\tCS", "ME", "PACS AE Title: holds a character that is not printable ASCII"},
      {"own port 65536", 5000, 65536, "PACS", "ME", "Port of This Application: 65536 is not between 1 and 65535"},
      {"own title of 17", 5000, 104, "PACS", "ABCDEFGHIJKLMNOPQ",
       "AE Title of This Application: longer than 16 characters"},
      {"the ends of the ranges", 1, 65535, "ABCDEFGHIJKLMNOP", " ~!", nullptr},
  };
  // The same dialog instance serves every case. LoadDICOMConfig refills it from the settings
  // first, so one case's values do not carry into the next.
  auto * d = DICOMConfig::Of(dicomConfig);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    LoadDICOMConfig(dicomConfig);
    d->portValue = c.port;
    d->thisPortValue = c.thisPort;
    zovra::gui::controls::EditBox::contents.Set(d->pacsAETitleBox, c.aeTitle);
    zovra::gui::controls::EditBox::contents.Set(d->thisAETitleBox, c.thisAETitle);
    ASSERT_TRUE(Window::Create(dicomConfig));
    zovra::gui::controls::Button::NotifyClicked.Through(d->okButton, dicomConfig, d->okButton, 3, 3, (uint32)0);
    // A refused OK leaves the dialog created, and the test destroys it before the next case. An
    // accepted one closes it.
    if (c.box) {
      EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("DICOM Configuration | ") + c.box});
      EXPECT_TRUE(Window::created.Get(dicomConfig));
      Window::Destroy(dicomConfig, 0);
    } else {
      EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
      EXPECT_FALSE(Window::created.Get(dicomConfig));
    }
    // Even the accepted case leaves the settings and the file unchanged, so the click on OK alone
    // stores nothing.
    EXPECT_EQ(DICOMScanSettings::Of(settings)->port, DEFAULT_PACS_PORT);
    EXPECT_STREQ(DICOMScanSettings::Of(settings)->aeTitle, DEFAULT_PACS_AE_TITLE);
    EXPECT_EQ(ReadFileBytes(file), "<missing>");
  }
}

}  // namespace

namespace {

// How many times the dialog has been run since the counter was last reset.
int dialogRuns;
// The patched dialog run: it counts itself and answers as if the close box were used.
int64 CancelDialog(Instance *) {
  dialogRuns++;
  return (int64)zovra::gui::DialogResult::cancel;
}

/* The main window's life: created, it loads the settings and opens the dialog on a first run; it
   writes the settings when it goes only when the file opened or the dialog was confirmed. */
TEST_F(ProgramStartupTest, TheMainWindowRunsTheDialogOnAFirstRunAndSavesOnlyWhatItMay) {
  StartProgram();
  ASSERT_TRUE(Init());
  testkit::DialogRunnerPatch cancelling(CancelDialog);
  const std::string file = scratch + "\\sheetrelay.ini";
  const struct {
    const char * what;
    const char * before; /* null: no file */
    int runs;
    bool rewritten;
  } cases[] = {{"no file", nullptr, 1, false}, {"an empty object", "{}", 0, true}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    ResetSettingsState();
    DeleteFileW(Wide(file).c_str());
    if (c.before) {
      ASSERT_TRUE(WriteFileBytes(file, c.before));
    }
    dialogRuns = 0;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Window::Create(mainWindow));
    EXPECT_EQ(dialogRuns, c.runs);
    ASSERT_NE(settings, nullptr);
    // The listener takes the program's default own port in both cases, even after a cancel.
    EXPECT_EQ(zovra::net::Service::port.Get(zovra::dicom::dicomListener), DEFAULT_THIS_PORT);
    EXPECT_STREQ(ImageQueue::Of(imageQueue)->folder, (scratch + "\\sheetrelay.queue").c_str());
    Window::Destroy(mainWindow, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Destroying the main window releases the settings.
    EXPECT_EQ(settings, nullptr);
    // An absent file counts as not rewritten. The empty object counts as rewritten only because
    // the bytes written differ from the two it held.
    EXPECT_EQ(ReadFileBytes(file) != "<missing>" && ReadFileBytes(file) != (c.before ? c.before : ""), c.rewritten)
        << ReadFileBytes(file);
    // The listener is stopped before the next case starts its own.
    zovra::net::Service::Stop(zovra::dicom::dicomListener);
  }
}

/* Settings the start named unusable drive nothing when its dialog is cancelled: neither the queue
   nor the listener starts, a line of the log names the values, Look Up refuses them with a box,
   and the file stays as it was. */
TEST_F(ProgramStartupTest, ACancelOverUnusableSettingsStartsNothingWithThem) {
  StartProgram();
  ASSERT_TRUE(Init());
  testkit::DialogRunnerPatch cancelling(CancelDialog);
  const std::string file = scratch + "\\sheetrelay.ini";
  const struct {
    const char * text;
    const char * fault;
  } cases[] = {
      {"{\"AeTitle\": \"ABCDEFGHIJKLMNOPQ\", \"ThisPort\": 47106}", "AeTitle: longer than 16 characters"},
      {"{\"AeTitle\": \"MY\\\\PACS\", \"ThisPort\": 47106}", "AeTitle: holds \"\\\""},
      {"{\"ThisAETitle\": \"ABCDEFGHIJKLMNOPQ\", \"ThisPort\": 47106}", "ThisAETitle: longer than 16 characters"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts with the listener stopped and the settings state reset. The handle check
    // below then reflects only this case's start.
    zovra::net::Service::Stop(zovra::dicom::dicomListener);
    ResetSettingsState();
    ASSERT_TRUE(WriteFileBytes(file, c.text));
    dialogRuns = 0;
    ASSERT_TRUE(Window::Create(mainWindow));
    // A named fault opens the dialog once; here it is cancelled.
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_FALSE(zovra::sys::Thread::created.Get(imageQueue));
    EXPECT_EQ(zovra::net::Service::Of(zovra::dicom::dicomListener)->handle, zovra::net::INVALID_HANDLE);
    std::vector<std::string> statuses;
    Instance * log = Sheetrelay::Of(mainWindow)->queueLog;
    for (Instance * row = zovra::gui::controls::ListBox::firstRow.Get(QueueStatus::Of(log)->list); row;
         row = zovra::gui::controls::DataRow::Of(row)->next) {
      const char * status = QueueStatus::Status(log, row);
      statuses.push_back(status ? status : "");
    }
    /* The log window keeps the rows of the main windows before. */
    ASSERT_FALSE(statuses.empty());
    // The newest log row names the fault with the prefix the log uses for unusable settings.
    EXPECT_EQ(statuses.back(), std::string("SETTINGS UNUSABLE: ") + c.fault);
    Boxes().clear();
    LookUp(mainWindow);
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Study Look Up | The settings hold values that cannot be "
                                                            "used:\n") +
                                                c.fault});
    // Look Up refuses before any connection is made, so the request socket stays unconnected.
    EXPECT_FALSE(zovra::net::Socket::connected.Get(requestSocket));
    Window::Destroy(mainWindow, 0);
    // The file is read after the main window is destroyed. Even the exit does not rewrite it.
    EXPECT_EQ(ReadFileBytes(file), c.text);
  }
  zovra::net::Service::Stop(zovra::dicom::dicomListener);
}

/* The operator's first answer is the close box, the second OK over the values typed. */
int64 CancelThenChoose(Instance * dialog) {
  // The post-increment compares the count before this run: the first call cancels and every later
  // call chooses.
  if (dialogRuns++ == 0) return (int64)zovra::gui::DialogResult::cancel;
  auto * d = DICOMConfig::Of(dialog);
  zovra::gui::controls::EditBox::contents.Set(d->pacsAddressBox, "127.0.0.1");
  zovra::gui::controls::EditBox::contents.Set(d->pacsAETitleBox, "ARCHIVE");
  zovra::gui::controls::EditBox::contents.Set(d->thisAETitleBox, "SCANNER1");
  d->portValue = 11112;
  d->thisPortValue = 47106;
  // All four values are usable: title lengths within 16 and ports within 1 to 65535.
  return (int64)zovra::gui::DialogResult::ok;
}

/* What the start could not read (values of the wrong type, a text that breaks off, a file another
   program holds, a file that holds no object) is not made usable by the defaults that fill its
   gaps: after a Cancel neither the listener nor the queue starts, a line of the log names it, Look
   Up and C-Echo refuse, and the file stays as it was. OK over usable values then starts both. */
TEST_F(ProgramStartupTest, WhatTheStartCouldNotReadStandsUntilOkChoosesUsableValues) {
  StartProgram();
  ASSERT_TRUE(Init());
  testkit::DialogRunnerPatch answering(CancelThenChoose);
  const std::string file = scratch + "\\sheetrelay.ini";
  // The box for a file that could not be read at all. Every case except the wrong-typed one
  // expects it.
  const std::string readError = "Sheetrelay: Settings Error | Error reading settings file " + file;
  const struct {
    const char * what;
    const char * text;
    bool heldOpen; /* by another program, without sharing */
    const char * startBox;
    // The faults as the log row joins them. The Look Up box later shows the same faults one per
    // line.
    const char * faults; /* the log's, "; "-joined */
  } cases[] = {
      {"wrong-typed values", "{\"ipAddress\": 5, \"aeTitle\": 7, \"ThisPort\": 47106}", false,
       "holds values that cannot be used:\nIpAddress: a value of the wrong type\nAeTitle: a value of the wrong type",
       "IpAddress: a value of the wrong type; AeTitle: a value of the wrong type"},
      {"text that breaks off", "{ \"ThisPort\" : 47106, \"AeTitle\" : ", false, nullptr,
       "Settings file: could not be read"},
      {"a file held open", "{\"IpAddress\": \"10.1.1.1\"}", true, nullptr, "Settings file: could not be read"},
      /* Files that hold no object at all: every member stands in for one never read. */
      {"an empty file", "", false, nullptr, "Settings file: could not be read"},
      {"garbage", "\x7F\xFE\x01garbage\xC3", false, nullptr, "Settings file: could not be read"},
      {"a JSON array", "[{\"IpAddress\": \"10.1.1.1\"}]", false, nullptr, "Settings file: could not be read"},
      {"a JSON number", "11112", false, nullptr, "Settings file: could not be read"},
      {"another format", "[DICOM]\r\nIpAddress=10.1.1.1\r\nPort=11112\r\n", false, nullptr,
       "Settings file: could not be read"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    zovra::net::Service::Stop(zovra::dicom::dicomListener);
    ResetSettingsState();
    ASSERT_TRUE(WriteFileBytes(file, c.text));
    // Share mode 0 keeps the program from opening the file while this handle is open. It is closed
    // right after the main window exists, so the test's own reads of the file work again.
    HANDLE held = c.heldOpen ? CreateFileW(Wide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
    ASSERT_EQ(c.heldOpen, held != INVALID_HANDLE_VALUE);
    Boxes().clear();
    dialogRuns = 0;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Window::Create(mainWindow));
    // Printed text is captured and dropped; this test does not check it.
    testing::internal::GetCapturedStdout();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(dialogRuns, 1);
    const std::string startBox =
        c.startBox ? "Sheetrelay: Settings Error | Settings file " + file + " " + c.startBox : readError;
    EXPECT_EQ(Boxes(), std::vector<std::string>{startBox});
    EXPECT_FALSE(zovra::sys::Thread::created.Get(imageQueue));
    EXPECT_EQ(zovra::net::Service::Of(zovra::dicom::dicomListener)->handle, zovra::net::INVALID_HANDLE);
    std::vector<std::string> statuses;
    Instance * log = Sheetrelay::Of(mainWindow)->queueLog;
    for (Instance * row = zovra::gui::controls::ListBox::firstRow.Get(QueueStatus::Of(log)->list); row;
         row = zovra::gui::controls::DataRow::Of(row)->next) {
      const char * status = QueueStatus::Status(log, row);
      statuses.push_back(status ? status : "");
    }
    ASSERT_FALSE(statuses.empty());
    // Even a file that could not be read leaves a row naming it, not only a box.
    EXPECT_EQ(statuses.back(), std::string("SETTINGS UNUSABLE: ") + c.faults);

    Boxes().clear();
    LookUp(mainWindow);
    std::string lines = std::string("\n") + c.faults;
    // The log joins faults with "; " and the box puts each on its own line. After a leading line
    // feed, each separator becomes one: "A; B" becomes "\nA\nB".
    for (size_t at; (at = lines.find("; ")) != std::string::npos;) lines.replace(at, 2, "\n");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Study Look Up | The settings hold values that cannot be used:" + lines});
    EXPECT_FALSE(zovra::net::Socket::connected.Get(requestSocket));
    /* The dialog again, as its menu item opens it: C-Echo sends no default standing in for a value
       the start could not read. */
    Boxes().clear();
    LoadDICOMConfig(dicomConfig);
    EchoTest(dicomConfig);
    // In every case C-Echo names the PACS address as unread. That holds both when it was of the
    // wrong type and when a default filled it, so no default is sent.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"DICOM Configuration | PACS IP Address: the settings file's value "
                                                "could not be read"});
    EXPECT_FALSE(zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket));
    EXPECT_FALSE(zovra::net::Socket::connected.Get(requestSocket));
    // Neither Look Up nor C-Echo has touched the file.
    EXPECT_EQ(ReadFileBytes(file), c.text);

    /* OK over usable values: the listener and the queue start with them, and they are written. */
    Boxes().clear();
    // The second dialog run answers OK with usable values, which clears every fault.
    RunDICOMConfiguration();
    // Exactly two runs: the cancel at start and this choice.
    EXPECT_EQ(dialogRuns, 2);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(UnusableSettings(), "");
    EXPECT_TRUE(zovra::sys::Thread::created.Get(imageQueue));
    EXPECT_NE(zovra::net::Service::Of(zovra::dicom::dicomListener)->handle, zovra::net::INVALID_HANDLE);
    // The listener takes the own port that was typed, not the one in the file.
    EXPECT_EQ(zovra::net::Service::port.Get(zovra::dicom::dicomListener), 47106);
    EXPECT_STREQ(ImageQueue::Of(imageQueue)->ipAddress, "127.0.0.1");
    EXPECT_STREQ(ImageQueue::Of(imageQueue)->aeTitle, "ARCHIVE");
    EXPECT_NE(ReadFileBytes(file).find("\"IpAddress\" : \"127.0.0.1\""), std::string::npos) << ReadFileBytes(file);
    testing::internal::CaptureStdout();
    // Destroying the main window saves the chosen values; its printed text is captured so it stays
    // out of the test output.
    Window::Destroy(mainWindow, 0);
    testing::internal::GetCapturedStdout();
  }
  // Stopped once more after the last case, whose listener is still running.
  zovra::net::Service::Stop(zovra::dicom::dicomListener);
}

/* C-Echo checks the AE titles as OK does, with the same box, and sends nothing. */
TEST_F(ProgramStartupTest, CEchoRefusesTheTitlesOkRefuses) {
  StartProgram();
  LoadSettings();
  auto * d = DICOMConfig::Of(dicomConfig);
  const struct {
    const char *aeTitle, *thisAETitle;
    const char * box;
  } cases[] = {{"ABCDEFGHIJKLMNOPQ", "ME", "PACS AE Title: longer than 16 characters"},
               {"MY\\PACS", "ME", "PACS AE Title: holds \"\\\""},
               {"PACS", "ABCDEFGHIJKLMNOPQ", "AE Title of This Application: longer than 16 characters"}};
  for (const auto & c : cases) {
    SCOPED_TRACE(c.box);
    Boxes().clear();
    LoadDICOMConfig(dicomConfig);
    zovra::gui::controls::EditBox::contents.Set(d->pacsAddressBox, "127.0.0.1");
    zovra::gui::controls::EditBox::contents.Set(d->pacsAETitleBox, c.aeTitle);
    zovra::gui::controls::EditBox::contents.Set(d->thisAETitleBox, c.thisAETitle);
    // The port is in range, so only the titles can be at fault.
    d->portValue = 104;
    EchoTest(dicomConfig);
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("DICOM Configuration | ") + c.box});
    // Neither connecting nor connected, so the refusal comes before any association is attempted.
    EXPECT_FALSE(zovra::dicom::MyDICOMSocket::connecting.Get(requestSocket));
    EXPECT_FALSE(zovra::net::Socket::connected.Get(requestSocket));
  }
}

/* A settings file that cannot be written at exit is said in a box, as at any other save. */
TEST_F(ProgramStartupTest, AFailedSaveAtExitIsSaidInABox) {
  StartProgram();
  ASSERT_TRUE(Init());
  testkit::DialogRunnerPatch cancelling(CancelDialog);
  const std::string file = scratch + "\\sheetrelay.ini";
  // An empty object opens no dialog and turns on saving at exit.
  ASSERT_TRUE(WriteFileBytes(file, "{}"));
  ASSERT_TRUE(Window::Create(mainWindow));
  ASSERT_TRUE(saveSettingsOnExit);
  ASSERT_TRUE(DeleteFileW(Wide(file).c_str()));
  // Replaced by a folder after the start has read it, so only the save at exit can fail.
  ASSERT_TRUE(CreateDirectoryW(Wide(file).c_str(), nullptr));
  Boxes().clear();
  testing::internal::CaptureStdout();
  Window::Destroy(mainWindow, 0);
  testing::internal::GetCapturedStdout();
  // Destroying the main window gives the same box as any other failed save.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Sheetrelay: Settings Error | Error writing settings file " + file +
                                              "\nThe file was left as it was."});
  zovra::net::Service::Stop(zovra::dicom::dicomListener);
}

TEST_F(ProgramStartupTest, TheAboutBoxShowsTheProductAndClosesOnEscape) {
  StartProgram();
  Instance * about = AboutSheetrelay::New();
  // The extra reference keeps the instance alive after Destroy, so its created flag can still be
  // read. It is dropped at the end of the test.
  eInstance_IncRef(about);
  ASSERT_TRUE(Window::Create(about));
  EXPECT_STREQ(Window::caption.Get(about), "About Sheet Relay");
  EXPECT_EQ(Window::clientSize.Get(about).w, 440);
  EXPECT_EQ(Window::clientSize.Get(about).h, 220);
  auto * d = AboutSheetrelay::Of(about);
  EXPECT_STREQ(Window::caption.Get(d->title), "Sheet Relay 0.92");
  EXPECT_STREQ(Window::caption.Get(d->licensesButton), "Software Licenses");
  EXPECT_EQ(Window::hotKey.Get(d->licensesButton), zovra::gui::PredefinedKey::altL);
  EXPECT_TRUE(Window::isDefault.Get(d->okButton));
  /* OK sits 167 pixels right of the middle, 10 above the bottom; the licences 16 from both edges. */
  auto * ok = Window::Of(d->okButton);
  // 167 plus half the client width of 440, less half the button's width of 80: 167 + 220 - 40 =
  // 347.
  EXPECT_EQ(ok->position.x, 167 + 440 / 2 - 80 / 2);
  // 220 less the 10-pixel margin less the button's height of 22 gives 188. The licences button
  // below uses a margin of 16 and ends at 182.
  EXPECT_EQ(ok->position.y, 220 - 10 - 22);
  auto * licenses = Window::Of(d->licensesButton);
  EXPECT_EQ(licenses->position.x, 16);
  EXPECT_EQ(licenses->position.y, 220 - 16 - 22);
  // Escape alone closes the box: after the key, it is no longer created.
  Window::KeyMessage(about, Window::OnKeyDown, zovra::gui::KeyCode::escape, 0);
  EXPECT_FALSE(Window::created.Get(about));
  eInstance_DecRef(about);
}

/* A binary PPM as the picture script writes it: width, height and the RGB bytes, or width 0. */
struct StartupLogoDrawing {
  int width = 0, height = 0;
  std::string rgb;
};

StartupLogoDrawing ReadLogoDrawing(const std::string & path) {
  StartupLogoDrawing drawing;
  // A file that cannot be read returns text whose first word is not "P6", so the check below
  // rejects it.
  std::istringstream in(ReadFileBytes(path));
  std::string magic;
  int depth = 0;
  in >> magic >> drawing.width >> drawing.height >> depth;
  // A single get, because the header ends in one whitespace byte. Skipping whitespace with >>
  // could also consume pixel bytes whose values happen to be whitespace characters.
  in.get(); /* the one space before the pixels */
  drawing.rgb.assign(std::istreambuf_iterator<char>(in), {});
  // A drawing counts only if it is a P6 with a depth of 255 and exactly width × height × 3 bytes
  // follow. For 318 by 94 that is 89676 bytes.
  const bool whole = magic == "P6" && depth == 255 && drawing.width > 0 && drawing.height > 0 &&
                     drawing.rgb.size() == (size_t)drawing.width * drawing.height * 3;
  if (!whole) drawing.width = 0;
  return drawing;
}

/* The logo is ":zovra.jpg" of the archive, loaded at the picture's own size, and it is the drawing:
   JPEG moves no channel far and the picture as a whole hardly at all. Every pixel is opaque and
   none black, so drawing it transparent leaves nothing out on any screen; its corner is the box's
   own background. */
TEST_F(ProgramStartupTest, TheAboutBoxLogoIsTheDrawnPictureFromTheArchive) {
  // The folder comes from the environment. An unset variable and an empty value both fail here.
  const char * folder = std::getenv("SHEETRELAY_PICTURE_DRAWINGS");
  ASSERT_TRUE(folder && *folder) << "tests/app/CMakeLists.txt names the drawings' folder";
  const StartupLogoDrawing drawing = ReadLogoDrawing(std::string(folder) + "/zovra.ppm");
  ASSERT_EQ(drawing.width, 318);
  ASSERT_EQ(drawing.height, 94);
  StartProgram();
  Instance * about = AboutSheetrelay::New();
  eInstance_IncRef(about);
  ASSERT_TRUE(Window::Create(about));
  Instance * logo = AboutSheetrelay::Of(about)->logo;
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(Window::Of(logo)->position.x, 64);
  EXPECT_EQ(Window::Of(logo)->position.y, 8);
  EXPECT_EQ(Window::size.Get(logo).w, 318);
  EXPECT_EQ(Window::size.Get(logo).h, 94);
  Instance * image = zovra::gui::controls::Picture::image.Get(logo);
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(zovra::gfx::BitmapResource::fileName.Get(image), ":zovra.jpg");
  EXPECT_TRUE(zovra::gfx::BitmapResource::transparent.Get(image));
  Instance * bitmap = zovra::gfx::BitmapResource::bitmap.Get(image);
  ASSERT_NE(bitmap, nullptr) << "\":zovra.jpg\" is not in the archive";
  const zovra::gfx::BitmapData * b = zovra::gfx::Bitmap::Of(bitmap);
  ASSERT_EQ(b->width, 318);
  ASSERT_EQ(b->height, 94);
  ASSERT_EQ(b->pixelFormat, zovra::gfx::PixelFormat::pixelFormat888);
  // Each pixel is read as a 32-bit value with the alpha in the top byte, then red, green and blue.
  // Rows are stride pixels apart, not width.
  const auto * pixels = reinterpret_cast<const uint *>(b->picture);
  const auto * drawn = reinterpret_cast<const unsigned char *>(drawing.rgb.data());
  // Only the colour is compared. The drawing's top-left pixel is packed the same way as the
  // bitmap's pixels.
  const uint background = Window::background.Get(about) & 0xFFFFFF;
  EXPECT_EQ((uint)drawn[0] << 16 | (uint)drawn[1] << 8 | drawn[2], background);
  int farthest = 0, blackOrSeeThrough = 0;
  double total = 0;
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++) {
      const uint v = pixels[(size_t)y * b->stride + x];
      // Counts pixels whose alpha is below 0xFF and pixels whose colour is all zero. Either would
      // be dropped or shown wrongly when the image is drawn transparent.
      if ((v >> 24) != 0xFF || (v & 0xFFFFFF) == 0) blackOrSeeThrough++;
      const unsigned char * d = drawn + ((size_t)y * b->width + x) * 3;
      for (int c = 0; c < 3; c++) {
        // c 0 takes bits 16 to 23, c 1 bits 8 to 15 and c 2 bits 0 to 7. This matches the
        // drawing's red, green, blue byte order.
        const int difference = std::abs((int)((v >> (16 - 8 * c)) & 0xFF) - d[c]);
        farthest = std::max(farthest, difference);
        total += difference;
      }
    }
  EXPECT_EQ(blackOrSeeThrough, 0);
  // At most 32 in any one channel.
  EXPECT_LE(farthest, 32);
  // The mean over all 89676 channel values stays below 2, so the total difference is under 179352.
  EXPECT_LT(total / (318.0 * 94 * 3), 2.0);
  Window::Destroy(about, 0);
  eInstance_DecRef(about);
}

}  // namespace
