/* The main window's commands in process, on the program as WinMain starts it on the Test driver:
   Send's guard, Send, a refused queueing, cancelling one or all studies, Load and Save through
   their path seams, and a scan's transfer during which clicks on Scan, Send and the close box
   change nothing. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/imageQueue.h"
#include "app/mainWindow.h"
#include "app/pages.h"
#include "app/programBoxes.h"
#include "app/queueDatabase.h"
#include "app/queueStatus.h"
#include "app/scanner.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "app/studyInfo.h"
#include "app/studySelection.h"
#include "data/dataAccess.h"
#include "data/library.h"
#include "graphics/bitmap.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/picture.h"
#include "gui/core/guiApplication.h"
#include "gui/core/window.h"
#include "gui/dialogs/messageBox.h"
#include "object/containers/container.h"
#include "object/modules/module.h"
#include "runtime/runtimeLibrary.h"
#include "system/mutex.h"
#include "system/net/service.h"
#include "dicom/dicomServices.h"
#include "tests/gui/testInterface.h"
#include "tests/system/fileFixture.h"

/* Last: the system headers it brings define names the tree uses. */
#include "tests/app/fakeScanner.h"

#ifdef MessageBox
#undef MessageBox
#endif

using namespace zovra::com;
using namespace zovra::app;
using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;
using zovra::gui::DialogResult;
using zovra::gui::Window;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Picture;

namespace {

std::vector<std::string> shownBoxes;
void RecordBox(Instance *, const char * caption, const char * text, uint32, bool) {
  shownBoxes.push_back(std::string(caption) + "|" + text);
}

class MainWindowCommandsTest : public ScratchFolderFixture {
 protected:
  void SetUp() override {
    ScratchFolderFixture::SetUp();
    SetEnvironmentVariableW(L"USERPROFILE", Wide(scratch).c_str());
    testing::internal::CaptureStdout();
    zda = eModule_LoadStatic(app, "ZDA", publicAccess, zda::LoadZDALibrary, zda::UnloadZDALibrary);
    runtime = eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(runtime, nullptr);
    ASSERT_TRUE(zovra::gui::testing::RegisterTestInterface(app));
    zovra::gui::testing::ResetTestDriver();
    zovra::gui::testing::UseTestDriver();
    shownBoxes.clear();
    SetProgramBoxShower(RecordBox);
    ForgetQueueSchema();
    ResetSettingsState();
    /* A former run's settings (no first-run dialog), naming a PACS that refuses at once. */
    ASSERT_TRUE(WriteFileBytes(scratch + "\\sheetrelay.ini",
                               "{\"ipAddress\": \"127.0.0.1\", \"port\": 9, \"thisPort\": 47104}"));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RegisterProgramModules(app, zda));
    ASSERT_TRUE(ResolveProgramNames(app));
    Instance * instance = app;
    eInstance_Evolve(&instance, SheetrelayApp::_class);
    app = static_cast<Application *>(instance);
    created = CreateProgramInstances();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(created);
    fake::current = &device;
    SetDeviceManagerCreator(fake::CreateManager);
    ASSERT_TRUE(zovra::gui::GuiApplication::Init(app));
    /* The commands run as the main loop runs them: holding the application lock once, the hold
       the GUI's start in Create takes. A second hold would outlive the release the queue makes
       before it waits for its mutex, and the sender, waiting for the lock while holding that
       mutex, would never give it. The sender runs, as in the program. */
    ASSERT_TRUE(Window::Create(mainWindow));
    ASSERT_EQ(zovra::sys::Mutex::Of(zovra::gui::GuiApplication::Of(app)->lockMutex)->lockCount, 1);
    d = Sheetrelay::Of(mainWindow);
    /* Only the boxes of the commands count (the listener may find its port taken). */
    shownBoxes.clear();
  }
  void TearDown() override {
    SetLoadPathsChooser(nullptr);
    SetSavePathChooser(nullptr);
    if (mainWindow && Window::created.Get(mainWindow) && !Window::destroyed.Get(mainWindow))
      Window::Destroy(mainWindow, 0);
    if (zovra::dicom::dicomListener) zovra::net::Service::Stop(zovra::dicom::dicomListener);
    if (created) DestroyProgramInstances();
    SetDeviceManagerCreator(nullptr);
    fake::current = nullptr;
    SetProgramBoxShower(nullptr);
    ResetSettingsState();
    ForgetQueueSchema();
    zovra::gui::testing::ResetTestDriver();
    ScratchFolderFixture::TearDown();
  }

  /* A held 32-bit page of w x h, appended to the window's pages. */
  void AddPage(int w, int h) {
    Instance * page = Bitmap::New();
    eInstance_IncRef(page);
    ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(page, nullptr, w, h, 0, PixelFormat::pixelFormat888, false));
    memset(Bitmap::Of(page)->picture, 0x40, Bitmap::Of(page)->sizeBytes);
    Container::Add(d->images, Element_FromPointer(page));
    d->currentImage = PageCount(d->images) - 1;
  }
  void Type(Instance * box, const char * text) { EditBox::contents.Set(box, text); }
  std::string Text(Instance * box) {
    const char * t = EditBox::contents.Get(box);
    return t ? t : "";
  }
  /* Answers the next modal box over the main window with `answer`, recording it. */
  void AnswerBox(DialogResult answer) {
    zovra::gui::testing::QueueInput([this, answer] {
      /* The log asks over itself, not over the main window. */
      Instance * box = Window::GetModalBlocker(mainWindow);
      if (!box) box = Window::GetModalBlocker(LogList());
      if (!box) return;
      const char * caption = Window::text.Get(box);
      std::string contents;
      for (auto * line =
               static_cast<zovra::gui::dialogs::MsgLine *>(zovra::gui::dialogs::MessageBox::Of(box)->lines.first);
           line; line = line->next)
        contents += line->text ? line->text : "";
      asked.push_back(std::string(caption ? caption : "") + "|" + contents);
      Window::Destroy(box, (int64)answer);
    });
  }
  /* The log's lines, as the queue reports the studies it took. */
  int LogLines() {
    int n = 0;
    for (Instance * row = zovra::gui::controls::ListBox::firstRow.Get(LogList()); row;
         row = zovra::gui::controls::DataRow::Of(row)->next)
      n++;
    return n;
  }
  std::string Label() {
    const char * c = Window::caption.Get(d->pageLabel);
    return c ? c : "";
  }
  Instance * LogList() { return QueueStatus::Of(d->queueLog)->list; }

  Module * zda = nullptr;
  Module * runtime = nullptr;
  bool created = false;
  Sheetrelay::Data * d = nullptr;
  fake::Device device;
  std::vector<std::string> asked;
};

/* Send without a page does nothing; without the name or the ID the operator who pressed it is told
   which field is missing, and nothing is queued. */
TEST_F(MainWindowCommandsTest, SendWithoutNameOrIDSaysWhichIsMissing) {
  const struct {
    const char * what;
    const char * lastName;
    const char * patientID;
    bool page;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no last name", "", "123", true, {"Send Image|This value is needed to send: Last Name"}},
      {"no patient ID", "Doe", "", true, {"Send Image|This value is needed to send: Patient ID"}},
      {"neither", "", "", true, {"Send Image|This value is needed to send: Last Name"}},
      {"no page", "Doe", "123", false, {}},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Container::Free(d->images);
    if (c.page) AddPage(8, 6);
    Type(d->lastNameBox, c.lastName);
    Type(d->patientIDBox, c.patientID);
    asked.clear();
    shownBoxes.clear();
    AnswerBox(DialogResult::ok); /* would answer the question, were it asked */
    Sheetrelay::OnSend(mainWindow);
    zovra::gui::testing::QueueInput([] {});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(shownBoxes, c.boxes);
    EXPECT_EQ(PageCount(d->images), c.page ? 1 : 0);
    EXPECT_EQ(LogLines(), 0);
    EXPECT_EQ(d->lastStudy, nullptr);
  }
}

TEST_F(MainWindowCommandsTest, SendQueuesTheStudyAndEmptiesTheWindow) {
  AddPage(8, 6);
  AddPage(9, 7);
  Sheetrelay::OnPreviousImage(mainWindow);
  EXPECT_EQ(Label(), "1 / 2");
  Type(d->lastNameBox, "Doe");
  Type(d->firstNameBox, "Jane");
  Type(d->patientIDBox, "P-1");
  ASSERT_EQ(zovra::gui::controls::DropBox::currentRow.Get(d->modalityBox), nullptr);

  /* Cancelled: nothing changes. */
  AnswerBox(DialogResult::cancel);
  Sheetrelay::OnSend(mainWindow);
  EXPECT_EQ(asked, std::vector<std::string>{"Send Image|Send Image(s)?"});
  EXPECT_EQ(PageCount(d->images), 2);
  EXPECT_EQ(LogLines(), 0);

  AnswerBox(DialogResult::ok);
  Sheetrelay::OnSend(mainWindow);
  EXPECT_TRUE(shownBoxes.empty());
  EXPECT_EQ(PageCount(d->images), 0);
  ASSERT_NE(d->lastStudy, nullptr);
  ASSERT_NE(StudyInfo::Of(d->lastStudy)->studyUID, nullptr);
  const std::string uid = StudyInfo::Of(d->lastStudy)->studyUID;
  EXPECT_STREQ(StudyInfo::Of(d->lastStudy)->lastName, "Doe");
  EXPECT_NE(ImageQueue::FindLogRow(imageQueue, uid.c_str()), nullptr);
  /* Without a modality row the study is queued as Other (the queue's own copy); the form and the
     kept record hold what the operator chose: none. */
  EXPECT_EQ(StudyInfo::Of(d->lastStudy)->modality, nullptr);
  EXPECT_EQ(zovra::gui::controls::DropBox::currentRow.Get(d->modalityBox), nullptr);
  EXPECT_FALSE(Window::disabled.Get(d->lastStudyButton));
  /* The form cleared, the preview and label empty, the arrows disabled. */
  EXPECT_EQ(Text(d->lastNameBox), "");
  EXPECT_EQ(Text(d->patientIDBox), "");
  EXPECT_EQ(d->studyUID, nullptr);
  EXPECT_EQ(Picture::Of(d->preview)->bitmapImage, nullptr);
  EXPECT_EQ(Label(), "");
  EXPECT_TRUE(Window::disabled.Get(d->previousImageButton));
  EXPECT_TRUE(Window::disabled.Get(d->nextImageButton));
  /* Last Study brings the patient back. */
  Sheetrelay::OnLastStudy(mainWindow);
  EXPECT_EQ(Text(d->lastNameBox), "Doe");
}

TEST_F(MainWindowCommandsTest, ARefusedQueueingSaysSoAndKeepsFormAndPages) {
  AddPage(8, 6);
  Type(d->lastNameBox, "Doe");
  Type(d->patientIDBox, "P-1");
  /* A queue without a folder refuses every study. */
  char folder[zovra::sys::MAX_LOCATION];
  strcpy(folder, ImageQueue::Of(imageQueue)->folder);
  ImageQueue::Of(imageQueue)->folder[0] = 0;
  AnswerBox(DialogResult::ok);
  Sheetrelay::OnSend(mainWindow);
  strcpy(ImageQueue::Of(imageQueue)->folder, folder);
  EXPECT_EQ(shownBoxes, std::vector<std::string>{"Send Image|Error adding image(s) to the queue"});
  EXPECT_EQ(PageCount(d->images), 1);
  EXPECT_EQ(Text(d->lastNameBox), "Doe");
  EXPECT_EQ(Text(d->patientIDBox), "P-1");
  EXPECT_EQ(d->lastStudy, nullptr);
  EXPECT_TRUE(Window::disabled.Get(d->lastStudyButton));
  EXPECT_EQ(Picture::Of(d->preview)->bitmapImage, PageAt(d->images, 0));
  EXPECT_EQ(LogLines(), 0);
}

TEST_F(MainWindowCommandsTest, CancelStudyAndCancelAllAskThenCancel) {
  AddPage(4, 4);
  Type(d->lastNameBox, "One");
  Type(d->patientIDBox, "ID");
  AnswerBox(DialogResult::ok);
  Sheetrelay::OnSend(mainWindow);
  ASSERT_NE(d->lastStudy, nullptr);
  const std::string uid = StudyInfo::Of(d->lastStudy)->studyUID;
  ASSERT_EQ(LogLines(), 1);
  auto statusOf = [&] {
    Instance * row = static_cast<Instance *>(ImageQueue::FindLogRow(imageQueue, uid.c_str()));
    const char * s = row ? QueueStatus::Status(d->queueLog, row) : nullptr;
    return std::string(s ? s : "(none)");
  };
  const std::string one = "Confirm Cancel Queued Study|Cancel this queued study?UID: " + uid;
  const std::string all = "Confirm Cancel Queued Study|Cancel all queued studies?";
  const struct {
    bool everyStudy;
    DialogResult answer;
    const char * question;
    bool cancelled;
  } steps[] = {
      {false, DialogResult::no, "one", false},
      {true, DialogResult::no, "all", false},
      {false, DialogResult::yes, "one", true}, /* the log's current row: the study just queued */
      {true, DialogResult::yes, "all", true},  /* a cancelled study stays cancelled */
  };
  for (const auto & s : steps) {
    SCOPED_TRACE(std::string(s.question) + (s.answer == DialogResult::yes ? " yes" : " no"));
    asked.clear();
    AnswerBox(s.answer);
    if (s.everyStudy) {
      Sheetrelay::OnCancelAll(mainWindow);
    } else {
      Sheetrelay::OnCancelStudy(mainWindow);
    }
    EXPECT_EQ(asked, std::vector<std::string>{std::string(s.question) == "one" ? one : all});
    if (s.cancelled) {
      EXPECT_EQ(statusOf(), "CANCELLED");
    } else {
      EXPECT_NE(statusOf(), "CANCELLED");
    }
  }
}

std::vector<std::string> chosenPaths;
bool ChoosePaths(Instance *, std::vector<std::string> & paths) {
  paths = chosenPaths;
  return true;
}
bool CancelChoice(Instance *, std::vector<std::string> &) { return false; }
std::string savedAs;
bool ChooseSave(Instance *, std::string & path) {
  path = savedAs;
  return true;
}

TEST_F(MainWindowCommandsTest, LoadAndSaveGoThroughTheChosenPaths) {
  Instance * page = Bitmap::New();
  eInstance_IncRef(page);
  ASSERT_TRUE(zovra::gfx::Bitmap_Allocate(page, nullptr, 12, 10, 0, PixelFormat::pixelFormat888, false));
  const std::string source = scratch + "\\page.png";
  ASSERT_TRUE(zovra::gfx::Bitmap_Save(page, source.c_str(), nullptr, nullptr));
  eInstance_DecRef(page);

  /* Save without pages asks nothing. */
  savedAs = scratch + "\\out.png";
  SetSavePathChooser(ChooseSave);
  Sheetrelay::OnSave(mainWindow);
  EXPECT_EQ(ReadFileBytes(savedAs), "<missing>");

  SetLoadPathsChooser(CancelChoice);
  Sheetrelay::OnLoad(mainWindow);
  EXPECT_EQ(PageCount(d->images), 0);
  chosenPaths = {source, scratch + "\\missing.png", source};
  SetLoadPathsChooser(ChoosePaths);
  Sheetrelay::OnLoad(mainWindow);
  EXPECT_EQ(PageCount(d->images), 2);
  EXPECT_EQ(Label(), "2 / 2");
  EXPECT_EQ(Window::Of(d->preview)->size.w, 320);
  EXPECT_EQ(Window::Of(d->preview)->size.h, 266);

  Sheetrelay::OnSave(mainWindow);
  EXPECT_NE(ReadFileBytes(scratch + "\\out.png"), "<missing>");
  EXPECT_NE(ReadFileBytes(scratch + "\\out0001.png"), "<missing>");
  /* Load named the file it could not read; Save said nothing. */
  EXPECT_EQ(shownBoxes, std::vector<std::string>{
                            "Images Not Loaded|These files could not be read:\nmissing.png: could not be opened"});
}

/* While a scan's transfer runs, the progress window processes input: clicks on Scan and Send and
   the close box do nothing. */
TEST_F(MainWindowCommandsTest, ClicksDuringATransferChangeNothing) {
  fake::ItemSpec item;
  for (int i = 0; i < 2; i++) item.pages.push_back({20 + i, 10, 24, i + 1});
  device.items.push_back(item);
  Type(d->lastNameBox, "Doe");
  Type(d->patientIDBox, "P-1");
  AddPage(5, 5);
  int clicked = 0;
  bool closed = false;
  device.observe = [&](const char * what) {
    (void)what;
    if (clicked++) return;
    EXPECT_TRUE(PageTransferRunning());
    zovra::gui::GuiApplication::Lock(app);
    Instance * scanner = d->scanner;
    Sheetrelay::OnScan(mainWindow);
    Sheetrelay::OnSend(mainWindow);
    Sheetrelay::OnLoad(mainWindow);
    Sheetrelay::OnDeleteImage(mainWindow);
    closed = Window::Destroy(mainWindow, 0);
    EXPECT_EQ(d->scanner, scanner);
    zovra::gui::GuiApplication::Unlock(app);
  };
  SetLoadPathsChooser(CancelChoice);
  Sheetrelay::OnScan(mainWindow);
  device.observe = nullptr;
  EXPECT_GT(clicked, 0);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(Window::created.Get(mainWindow) && !Window::destroyed.Get(mainWindow));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(shownBoxes.empty());
  EXPECT_EQ(LogLines(), 0);
  /* The scan itself went on: the page there and the two scanned, the last current. */
  EXPECT_EQ(PageCount(d->images), 3);
  EXPECT_EQ(Label(), "3 / 3");
  /* Once it has ended, the window closes. */
  EXPECT_TRUE(Window::Destroy(mainWindow, 0));
}

}  // namespace

/* A looked-up study, then another patient typed over the form without Clear: Send makes a study
   of its own for that patient, with nothing of the looked-up one's; the same patient keeps it. */
TEST_F(MainWindowCommandsTest, AnotherPatientTypedOverALookedUpStudyGetsAStudyOfItsOwn) {
  ChosenStudy jane;
  jane.hasUID = true;
  jane.uid = "1.2.826.0.1.3680043.9.7.9";
  jane.hasName = true;
  jane.lastName = "Doe", jane.firstName = "Jane", jane.patientID = "ID-A";
  jane.sex = 'F';
  jane.hasBirthDate = true, jane.bdYear = 1970, jane.bdMonth = 1, jane.bdDay = 2;
  for (const bool samePatient : {true, false}) {
    SCOPED_TRACE(samePatient ? "the same patient" : "another patient");
    FillForm(mainWindow, jane);
    ASSERT_STREQ(d->studyUID, jane.uid.c_str());
    if (!samePatient) {
      Type(d->lastNameBox, "Roe");
      Type(d->firstNameBox, "Richard");
      Type(d->patientIDBox, "ID-B");
    }
    AddPage(8, 6);
    AnswerBox(DialogResult::ok);
    Sheetrelay::OnSend(mainWindow);
    ASSERT_NE(d->lastStudy, nullptr);
    const char * uid = StudyInfo::Of(d->lastStudy)->studyUID;
    ASSERT_NE(uid, nullptr);
    EXPECT_EQ(std::string(uid) == jane.uid, samePatient) << uid;
    EXPECT_STREQ(StudyInfo::Of(d->lastStudy)->lastName, samePatient ? "Doe" : "Roe");
  }
}

/* Send refuses what the boxes could not: a name group over 64 characters of three fitting parts,
   dates that do not exist or have five digits of year, half a birth date; a box names the field,
   and nothing is queued. */
TEST_F(MainWindowCommandsTest, SendRefusesValuesThatDoNotFitWithABoxNamingTheField) {
  const struct {
    const char * what;
    void (*set)(Sheetrelay::Data * d);
    const char * box;
  } cases[] = {
      {"a name group of 65",
       [](Sheetrelay::Data * d) { EditBox::contents.Set(d->firstNameBox, std::string(61, 'f').c_str()); },
       "Send Image|This value cannot be sent: Patient's Name"},
      {"31 February", [](Sheetrelay::Data * d) { d->bdYear = 1970, d->bdMonth = 2, d->bdDay = 31; },
       "Send Image|This value cannot be sent: Birth Date"},
      {"a birth date without its year", [](Sheetrelay::Data * d) { d->bdMonth = 2, d->bdDay = 3; },
       "Send Image|This value cannot be sent: Birth Date"},
      {"a year of five digits",
       [](Sheetrelay::Data * d) {
         d->studyDate = {20224, zovra::sys::march, 1};
       },
       "Send Image|This value cannot be sent: Study Date"},
      {"30 February",
       [](Sheetrelay::Data * d) {
         d->studyDate = {2024, zovra::sys::february, 30};
       },
       "Send Image|This value cannot be sent: Study Date"},
  };
  AddPage(8, 6);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Sheetrelay::OnClear(mainWindow);
    Type(d->lastNameBox, "Doe");
    Type(d->patientIDBox, "P-1");
    c.set(d);
    shownBoxes.clear();
    asked.clear();
    /* Were the values let through, the question would come: cancelled, and counted. */
    AnswerBox(DialogResult::cancel);
    Sheetrelay::OnSend(mainWindow);
    EXPECT_EQ(shownBoxes, std::vector<std::string>{c.box});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(PageCount(d->images), 1);
    EXPECT_EQ(d->lastStudy, nullptr);
  }
}

/* A date or a time typed and not yet read (Send's hot key leaves the box active) that its type or
   the form refuses stops Send with the box naming the field; the typed text stays for the operator
   to mend, and nothing is queued. Mended, it goes out. */
TEST_F(MainWindowCommandsTest, ATypedValueTheFormRefusesStopsSendNamingTheField) {
  using zovra::gui::controls::DataBox;
  using zovra::gui::controls::DropBox;
  /* The edit box the operator types into: a drop-down editor's own. */
  const auto typedInto = [](Instance * box) {
    Instance * editor = DataBox::Of(box)->editor;
    return editor && eClass_IsDerived(editor->_class, DropBox::_class) ? DropBox::editBox.Get(editor) : editor;
  };
  const struct {
    const char * what;
    Instance * Sheetrelay::Data::*box;
    const char * typed;
    const char * shown; /* the box */
  } cases[] = {
      {"30 February", &Sheetrelay::Data::studyDateBox, "2024-02-30", "Send Image|This value cannot be sent: Study Date"},
      {"no date at all", &Sheetrelay::Data::studyDateBox, "someday", "Send Image|This value cannot be sent: Study Date"},
      {"a year of five digits", &Sheetrelay::Data::studyDateBox, "7/4/20224",
       "Send Image|This value cannot be sent: Study Date"},
      {"hour 25", &Sheetrelay::Data::studyTimeBox, "25:10:00", "Send Image|This value cannot be sent: Study Time"},
      {"a birth year of five digits", &Sheetrelay::Data::bdYearBox, "19700",
       "Send Image|This value cannot be sent: Birth Date"},
  };
  AddPage(8, 6);
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Sheetrelay::OnClear(mainWindow);
    Type(d->lastNameBox, "Doe");
    Type(d->patientIDBox, "P-1");
    Instance * edit = typedInto(d->*c.box);
    ASSERT_NE(edit, nullptr);
    Type(edit, c.typed);
    Window::modifiedDocument.Set(edit, true);
    shownBoxes.clear();
    asked.clear();
    AnswerBox(DialogResult::cancel);
    Sheetrelay::OnSend(mainWindow);
    EXPECT_EQ(shownBoxes, std::vector<std::string>{c.shown});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Text(typedInto(d->*c.box)), c.typed);
    EXPECT_EQ(PageCount(d->images), 1);
    EXPECT_EQ(d->lastStudy, nullptr);
  }
  /* The answers queued for questions that never came go first. */
  {
    std::lock_guard<std::recursive_mutex> guard(zovra::gui::testing::TestDriver().lock);
    zovra::gui::testing::TestDriver().input.clear();
  }
  Sheetrelay::OnClear(mainWindow);
  Type(d->lastNameBox, "Doe");
  Type(d->patientIDBox, "P-1");
  Instance * edit = typedInto(d->studyDateBox);
  Type(edit, "2/29/2024");
  Window::modifiedDocument.Set(edit, true);
  shownBoxes.clear();
  AnswerBox(DialogResult::ok);
  Sheetrelay::OnSend(mainWindow);
  EXPECT_TRUE(shownBoxes.empty());
  ASSERT_NE(d->lastStudy, nullptr);
  EXPECT_EQ(StudyInfo::Of(d->lastStudy)->year, 2024);
  EXPECT_EQ(StudyInfo::Of(d->lastStudy)->month, (int)zovra::sys::february);
  EXPECT_EQ(StudyInfo::Of(d->lastStudy)->day, 29);
}
