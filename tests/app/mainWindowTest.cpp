/* The main window's form in process on the Test driver: every control where its table puts it,
 * with its caption, hot key and place in the tab order; the menus; the field types through the
 * real data boxes; Clear; and the form's record both ways (Last Study).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/fieldTypes.h"
#include "app/mainWindow.h"
#include "app/queueStatus.h"
#include "app/settings.h"
#include "app/studyInfo.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/picture.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/core/window.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"
#include "system/fileOpen.h"
#include "tests/gui/guiFixture.h"

using namespace zovra::com;
using namespace zovra::app;
using zovra::gui::PredefinedKey;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Label;

namespace {

class MainWindowTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    /* No settings file in the scratch profile: a first run, with no dialog to show. */
    SetEnvironmentVariableW(L"USERPROFILE", Wide(scratch).c_str());
    ASSERT_TRUE(RegisterQueueStatusModule(app));
    ASSERT_TRUE((RegisterRuntimeClasses<StudyInfo, DICOMScanSettings, TimeOnly, NonZero, MonthInt, DayInt, Sheetrelay>(
        app)));
    StartGui();
    ResetSettingsState();
    window = Sheetrelay::New();
    ASSERT_NE(window, nullptr);
    eInstance_IncRef(window);
    ASSERT_TRUE(Window::Create(window));
    d = Sheetrelay::Of(window);
  }
  void TearDown() override {
    if (window) {
      if (Window::created.Get(window) && !Window::destroyed.Get(window)) Window::Destroy(window, 0);
      eInstance_DecRef(window);
    }
    ResetSettingsState();
    GuiFixture::TearDown();
  }

  static std::string Text(Instance * box) {
    const char * text = EditBox::contents.Get(box);
    return text ? text : "";
  }
  /* What a data box shows: its editor's text. */
  static std::string Shown(Instance * box) {
    Instance * editor = DataBox::Of(box)->editor;
    return editor ? Text(editor) : "(no editor)";
  }
  /* Types `text` into a data box's editor and confirms it with Enter. */
  static void Type(Instance * box, const char * text) {
    Instance * editor = DataBox::Of(box)->editor;
    ASSERT_NE(editor, nullptr);
    EditBox::contents.Set(editor, text);
    Window::modifiedDocument.Set(editor, true);
    Window::OnKeyDown(box, zovra::gui::KeyCode::enter, '\r');
  }
  static std::string RowText(Instance * dropBox) {
    Instance * row = DropBox::currentRow.Get(dropBox);
    if (!row) return "(none)";
    const char * text = DataRow::string.Get(row);
    return text ? text : "";
  }
  static Instance * RowOf(Instance * dropBox, const char * text) {
    for (Instance * row = DropBox::firstRow.Get(dropBox); row; row = DataRow::Of(row)->next) {
      const char * t = DataRow::Of(row)->noneRow ? nullptr : DataRow::string.Get(row);
      if (t && std::string(t) == text) return row;
    }
    return nullptr;
  }
  static void Set(char ** member, const char * text) {
    ::eSystem_Delete(*member);
    *member = text ? zovra::sys::CopyString(text) : nullptr;
  }

  Instance * window = nullptr;
  Sheetrelay::Data * d = nullptr;
};

/* ---- The controls ---- */

struct FormControlRow {
  Instance * Sheetrelay::Data::*member;
  const char * kind;
  const char * caption; /* the control's own, or its label's */
  int labelX, labelY;   /* -1: no label */
  int x, y;             /* -1: not a fixed place */
  int w, h;             /* 0: the control's own size */
  bool client;          /* w x h is the client size */
  uint32 hotKey;
  bool activates; /* takes part in the tab order */
};

using FormData = Sheetrelay::Data;
constexpr int noPlace = -1;

/* The form's table at 780 x 424, in child (and tab) order. */
const FormControlRow formControlRows[] = {
    {&FormData::birthDateHeading, "Label", "Birth Date", noPlace, noPlace, 192, 56, 0, 0, false, 0, false},
    {&FormData::lastNameBox, "EditBox", "Last Name", 16, 16, 16, 32, 158, 19, false, PredefinedKey::altN, true},
    {&FormData::firstNameBox, "EditBox", "First Name", 184, 16, 184, 32, 166, 19, false, 0, true},
    {&FormData::middleNameBox, "EditBox", "Middle Name", 360, 16, 360, 32, 60, 19, false, 0, true},
    {&FormData::patientIDBox, "EditBox", "Patient ID", 16, 56, 16, 72, 158, 19, false, 0, true},
    {&FormData::bdMonthBox, "SavingDataBox", "Month", 192, 96, 192, 72, 32, 19, false, 0, true},
    {&FormData::bdDayBox, "SavingDataBox", "Day", 248, 96, 240, 72, 32, 19, false, 0, true},
    {&FormData::bdYearBox, "SavingDataBox", "Year", 304, 96, 288, 72, 48, 19, false, 0, true},
    {&FormData::sexBox, "DropBox", "Sex", 360, 56, 360, 72, 60, 21, false, 0, true},
    {&FormData::accessionNumberBox, "EditBox", "Accession Number", 16, 104, 16, 120, 158, 19, false, 0, true},
    {&FormData::studyDateBox, "SavingDataBox", "Study Date", 16, 152, 16, 168, 192, 19, false, PredefinedKey::altD, true},
    {&FormData::studyTimeBox, "SavingDataBox", "Study Time", 224, 152, 224, 168, 72, 19, false, 0, true},
    {&FormData::modalityBox, "DropBox", "Modality", 360, 152, 360, 168, 60, 21, false, 0, true},
    {&FormData::descriptionBox, "EditBox", "Study Description", 16, 200, 16, 216, 190, 19, false, 0, true},
    /* top 16 and right 16 in a client area 780 wide */
    {&FormData::preview, "Picture", "Image Preview", noPlace, noPlace, 780 - 16 - 320, 16, 320, 352, false, 0, false},
    {&FormData::previousImageButton, "Button", "", noPlace, noPlace, 530, 390, 0, 0, false, 0, true},
    {&FormData::pageLabel, "Label", "", noPlace, noPlace, noPlace, noPlace, 0, 0, false, 0, false},
    {&FormData::nextImageButton, "Button", "", noPlace, noPlace, 650, 390, 0, 0, false, 0, true},
    {&FormData::deleteImageButton, "Button", "", noPlace, noPlace, 680, 380, 40, 40, false, 0, true},
    {&FormData::clearImagesButton, "Button", "", noPlace, noPlace, 720, 380, 40, 40, false, 0, true},
    /* disabled until a study has been queued */
    {&FormData::lastStudyButton, "Button", "Last Study", noPlace, noPlace, 24, 248, 80, 53, true, 0, false},
    {&FormData::loadButton, "Button", "Load", noPlace, noPlace, 116, 248, 50, 53, false, 0, true},
    {&FormData::saveButton, "Button", "Save", noPlace, noPlace, 180, 248, 50, 53, false, 0, true},
    {&FormData::lookUpButton, "Button", "Look Up", noPlace, noPlace, 248, 200, 80, 53, false, PredefinedKey::altL, true},
    {&FormData::clearButton, "Button", "Clear", noPlace, noPlace, 344, 200, 80, 53, true, PredefinedKey::altC, true},
    {&FormData::scanButton, "Button", "Scan", noPlace, noPlace, 248, 264, 80, 53, false, PredefinedKey::altS, true},
    {&FormData::sendButton, "Button", "Send Image", noPlace, noPlace, 344, 264, 83, 53, false, PredefinedKey::altI, true},
    {&FormData::queueLog, "QueueStatus", "Send Image Status Log", 16, 312, 16, 328, 404, 76, false, 0, true},
    {&FormData::cancelStudyButton, "Button", "", noPlace, noPlace, 420, 342, 24, 24, false, 0, true},
    /* 24 x 34 asked: a picture button without a caption is at least as wide as it is high */
    {&FormData::cancelAllButton, "Button", "", noPlace, noPlace, 420, 370, 34, 34, false, 0, true},
};

std::string FormKindName(Instance * c) {
  std::string name = c->_class->name;
  const size_t colon = name.rfind(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

/* A control as "kind caption x,y wxh key", its label as "Label caption x,y". */
std::string DescribeFormControl(Instance * c, const FormControlRow & r) {
  const char * caption = Window::caption.Get(c);
  std::string text = FormKindName(c) + " '" + (caption ? caption : "") + "'";
  if (r.x != noPlace)
    text += " " + std::to_string(Window::Of(c)->position.x) + "," + std::to_string(Window::Of(c)->position.y);
  if (r.w) {
    const zovra::sys::Size size = r.client ? Window::Of(c)->clientSize : Window::Of(c)->size;
    text += " " + std::to_string(size.w) + "x" + std::to_string(size.h);
  }
  return text + " " + std::to_string(Window::hotKey.Get(c));
}

std::string ExpectedFormControl(const FormControlRow & r) {
  std::string text = std::string(r.kind) + " '" + r.caption + "'";
  if (r.x != noPlace) text += " " + std::to_string(r.x) + "," + std::to_string(r.y);
  if (r.w) text += " " + std::to_string(r.w) + "x" + std::to_string(r.h);
  return text + " " + std::to_string(r.hotKey);
}

TEST_F(MainWindowTest, EveryControlSitsWhereTheTableSaysInTabOrder) {
  EXPECT_EQ(Window::Of(window)->clientSize.w, 780);
  EXPECT_EQ(Window::Of(window)->clientSize.h, 424);

  /* The children in order: each control, its label right after it. */
  std::vector<std::string> children, expectedChildren;
  for (Instance * c = Window::firstChild.Get(window); c; c = Window::next.Get(c)) {
    const FormControlRow * row = nullptr;
    for (const FormControlRow & r : formControlRows)
      if (d->*r.member == c) row = &r;
    if (row) {
      children.push_back(DescribeFormControl(c, *row));
    } else if (c->_class == Label::_class && Label::labeledWindow.Get(c)) {
      const char * caption = Window::caption.Get(Label::labeledWindow.Get(c));
      children.push_back(std::string("Label '") + (caption ? caption : "") + "' " +
                         std::to_string(Window::Of(c)->position.x) + "," + std::to_string(Window::Of(c)->position.y));
    } else if (!Window::nonClient.Get(c)) {
      children.push_back("unexpected " + FormKindName(c));
    }
  }
  std::vector<std::string> tabOrder, expectedTabOrder;
  for (const FormControlRow & r : formControlRows) {
    expectedChildren.push_back(ExpectedFormControl(r));
    if (r.labelX != noPlace)
      expectedChildren.push_back(std::string("Label '") + r.caption + "' " + std::to_string(r.labelX) + "," +
                                 std::to_string(r.labelY));
    /* Tab passes over a disabled control (the page arrows without pages, Last Study at first). */
    if (r.activates && !Window::disabled.Get(d->*r.member))
      expectedTabOrder.push_back(r.caption[0] ? r.caption : ExpectedFormControl(r));
  }
  /* The field the window activates when shown (the last name) stands last among the children:
     activation brings a child to the front. */
  for (const FormControlRow & r : formControlRows)
    if (d->*r.member && d->*r.member == Window::activeChild.Get(window)) {
      auto at = std::find(expectedChildren.begin(), expectedChildren.end(), ExpectedFormControl(r));
      if (at != expectedChildren.end()) std::rotate(at, at + 1, expectedChildren.end());
    }
  /* One line at a time, so that a difference shows where it is. */
  for (size_t i = 0; i < std::max(children.size(), expectedChildren.size()); i++)
    EXPECT_EQ(i < children.size() ? children[i] : "(missing)",
              i < expectedChildren.size() ? expectedChildren[i] : "(none expected)")
        << "child " << i;

  /* Tab after Tab from the first field, round to it again. */
  ASSERT_TRUE(zovra::gui::Window_Activate(d->lastNameBox));
  Instance * first = Window::activeChild.Get(window);
  ASSERT_EQ(first, d->lastNameBox);
  for (Instance * c = first; c && tabOrder.size() <= std::size(formControlRows);) {
    const FormControlRow * row = nullptr;
    for (const FormControlRow & r : formControlRows)
      if (d->*r.member == c) row = &r;
    tabOrder.push_back(!row ? "unexpected " + FormKindName(c) : row->caption[0] ? row->caption : ExpectedFormControl(*row));
    Window::CycleChildren(window, true, false, false, true); /* as Tab does */
    c = Window::activeChild.Get(window);
    if (c == first) break;
  }
  for (size_t i = 0; i < std::max(tabOrder.size(), expectedTabOrder.size()); i++)
    EXPECT_EQ(i < tabOrder.size() ? tabOrder[i] : "(missing)",
              i < expectedTabOrder.size() ? expectedTabOrder[i] : "(none expected)")
        << "tab stop " << i;
}

TEST_F(MainWindowTest, ControlsCarryTheirSettingsAndRows) {
  /* Each picture button: its picture (the program's own blended by their alpha) and a bevel when
     the pointer is over it. */
  const struct {
    Instance * FormData::*member;
    const char * picture;
    bool alphaBlend;
  } pictures[] = {
      {&FormData::previousImageButton, "<:zovra>elements/arrowLeft.png", false},
      {&FormData::nextImageButton, "<:zovra>elements/arrowRight.png", false},
      {&FormData::deleteImageButton, ":delete.png", true},
      {&FormData::clearImagesButton, ":clear.png", true},
      {&FormData::lastStudyButton, ":last.png", true},
      {&FormData::loadButton, ":load.png", true},
      {&FormData::saveButton, ":save.png", true},
      {&FormData::lookUpButton, ":lookup.png", true},
      {&FormData::clearButton, ":clear.png", true},
      {&FormData::scanButton, ":scan.png", true},
      {&FormData::sendButton, ":send.png", true},
      {&FormData::cancelStudyButton, ":delete.png", true},
      {&FormData::cancelAllButton, ":clear.png", true},
  };
  for (const auto & p : pictures) {
    Instance * b = d->*p.member;
    SCOPED_TRACE(p.picture);
    Instance * bitmap = Button::bitmap.Get(b);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_STREQ(zovra::gfx::BitmapResource::fileName.Get(bitmap), p.picture);
    if (p.alphaBlend) {
      EXPECT_TRUE(zovra::gfx::BitmapResource::alphaBlend.Get(bitmap));
    }
    EXPECT_TRUE(Button::bevelOver.Get(b));
    /* The program's own pictures are in its archive. */
    if (p.picture[0] == ':') {
      Instance * file = zovra::sys::FileOpen(p.picture, zovra::sys::FileOpenMode::read);
      EXPECT_NE(file, nullptr);
      if (file) eInstance_DecRef(file);
    }
  }
  EXPECT_TRUE(zovra::gfx::BitmapResource::transparent.Get(Button::bitmap.Get(d->lastStudyButton)));
  EXPECT_FALSE(Button::bevel.Get(d->lastStudyButton));
  EXPECT_TRUE(Window::disabled.Get(d->lastStudyButton));
  EXPECT_TRUE(Window::isDefault.Get(d->lookUpButton));
  EXPECT_EQ(Window::borderStyle.Get(d->lookUpButton), zovra::gui::BorderStyle::none);
  EXPECT_EQ(Window::borderStyle.Get(d->preview), zovra::gui::BorderStyle::deep);
  EXPECT_TRUE(Window::inactive.Get(d->preview));
  EXPECT_TRUE(Window::inactive.Get(d->pageLabel));
  const zovra::gui::Anchor pageAnchor = Window::anchor.Get(d->pageLabel);
  EXPECT_EQ(pageAnchor.horz.type, zovra::gui::AnchorValueType::middleRelative);
  EXPECT_FLOAT_EQ(pageAnchor.horz.percent, 0.27f);
  EXPECT_EQ(pageAnchor.top.distance, 390);
  ASSERT_NE(Window::icon.Get(window), nullptr);
  EXPECT_STREQ(zovra::gfx::BitmapResource::fileName.Get(Window::icon.Get(window)), ":scanner.png");

  /* The data boxes edit the window's own members through the field types. */
  const struct {
    Instance * FormData::*box;
    const char * type;
    void * data;
  } boxes[] = {{&FormData::bdMonthBox, "MonthInt", &d->bdMonth},
               {&FormData::bdDayBox, "DayInt", &d->bdDay},
               {&FormData::bdYearBox, "NonZero", &d->bdYear},
               {&FormData::studyDateBox, "zovra::sys::Date", &d->studyDate},
               {&FormData::studyTimeBox, "TimeOnly", &d->studyTime}};
  for (const auto & b : boxes) {
    EXPECT_EQ(DataBox::Of(d->*b.box)->type, eSystem_FindClass(app, b.type)) << b.type;
    EXPECT_EQ(DataBox::Of(d->*b.box)->data, b.data) << b.type;
  }

  /* The rows: none shown first, then the table's. */
  for (Instance * box : {d->sexBox, d->modalityBox}) {
    EXPECT_TRUE(DropBox::showNone.Get(box));
    EXPECT_EQ(DropBox::currentRow.Get(box), nullptr);
  }
  std::vector<std::string> sexRows, modalityRows;
  for (Instance * row = DropBox::firstRow.Get(d->sexBox); row; row = DataRow::Of(row)->next)
    if (!DataRow::Of(row)->noneRow)
      sexRows.push_back(std::string(DataRow::string.Get(row)) + " " + (char)DataRow::Of(row)->tag);
  for (Instance * row = DropBox::firstRow.Get(d->modalityBox); row; row = DataRow::Of(row)->next)
    if (!DataRow::Of(row)->noneRow) modalityRows.push_back(DataRow::string.Get(row));
  EXPECT_EQ(sexRows, (std::vector<std::string>{"Female F", "Male M"}));
  EXPECT_EQ(modalityRows, (std::vector<std::string>{"CR", "CT", "DR", "DX", "MG", "MR", "NM", "OT", "PR", "RF", "RG",
                                                    "US", "XA"}));
}

TEST_F(MainWindowTest, TheFileMenuHasLoadAndSaveWithTheirKeys) {
  using zovra::gui::controls::MenuItem;
  const struct {
    Instance * FormData::*item;
    const char * text;
    uint32 hotKey, accelerator;
  } items[] = {
      {&FormData::dicomConfigItem, "DICOM Configuration...", zovra::gui::KeyCode::c, PredefinedKey::altF7},
      {&FormData::loadItem, "Load Image(s) From File...", zovra::gui::KeyCode::l, zovra::gui::KeyCode::f8},
      {&FormData::saveItem, "Save Image(s) To File...", zovra::gui::KeyCode::s, PredefinedKey::ctrlS},
      {&FormData::exitItem, "Exit", zovra::gui::KeyCode::x, PredefinedKey::altF4},
      {&FormData::aboutItem, "About...", zovra::gui::KeyCode::a, zovra::gui::KeyCode::f1},
  };
  for (const auto & i : items) {
    Instance * item = d->*i.item;
    ASSERT_NE(item, nullptr) << i.text;
    /* The item shows its accelerator's name after a tab. */
    const std::string text = MenuItem::Of(item)->text ? MenuItem::Of(item)->text : "";
    EXPECT_EQ(text.substr(0, text.find('\t')), i.text);
    EXPECT_EQ((uint32)MenuItem::Of(item)->hotKey, i.hotKey) << i.text;
    EXPECT_EQ((uint32)MenuItem::Of(item)->accelerator, i.accelerator) << i.text;
  }
}

/* ---- The field types through the boxes ---- */

struct FormTypedCase {
  Instance * FormData::*box;
  const char * typed;
  const char * shown; /* after the box read it and showed it again */
};

const FormTypedCase formTypedCases[] = {
    /* A text a box refuses leaves the value it held, and the box shows that again. */
    {&FormData::bdMonthBox, "12", "12"},
    {&FormData::bdMonthBox, "13", "12"},
    {&FormData::bdMonthBox, "0", "12"},
    {&FormData::bdDayBox, "31", "31"},
    {&FormData::bdDayBox, "32", "31"},
    {&FormData::bdYearBox, "0", ""},
    {&FormData::bdYearBox, " 1975abc", "1975"},
    /* DA has four digits of year: beyond them the box holds no year. */
    {&FormData::bdYearBox, "99999999999", ""},
    {&FormData::bdYearBox, "10000", ""},
    {&FormData::bdYearBox, "9999", "9999"},
    {&FormData::studyTimeBox, "3:15pm", " 3:15:00 PM"},
    {&FormData::studyTimeBox, "3:15 pm", " 3:15:00 PM"},
    {&FormData::studyTimeBox, " 3:15:30 PM", " 3:15:30 PM"},
    {&FormData::studyTimeBox, "12 am", "12:00:00 AM"},
    {&FormData::studyTimeBox, "24:00", "12:00:00 AM"},
    {&FormData::studyTimeBox, "25:00", ""},
    {&FormData::studyTimeBox, "10:75", ""},
    {&FormData::studyTimeBox, "14h30", " 2:30:00 PM"},
    {&FormData::studyTimeBox, "", ""},
};

TEST_F(MainWindowTest, TypedValuesReachTheWindowThroughItsBoxes) {
  for (const FormTypedCase & c : formTypedCases) {
    SCOPED_TRACE(c.typed);
    Instance * box = d->*c.box;
    Type(box, c.typed);
    EXPECT_EQ(Shown(box), c.shown);
  }
  /* What the boxes left in the members. */
  Type(d->bdMonthBox, "12");
  Type(d->bdDayBox, "31");
  Type(d->bdYearBox, " 1975abc");
  Type(d->studyTimeBox, " 3:15:30 PM");
  EXPECT_EQ(d->bdMonth, 12);
  EXPECT_EQ(d->bdDay, 31);
  EXPECT_EQ(d->bdYear, 1975);
  EXPECT_EQ(d->studyTime.day, 1);
  EXPECT_EQ(d->studyTime.hour, 15);
  EXPECT_EQ(d->studyTime.minute, 15);
  EXPECT_EQ(d->studyTime.second, 30);
  Type(d->bdMonthBox, "13");
  EXPECT_EQ(d->bdMonth, 12) << "a refused month keeps the one before";
}

/* ---- Clear and the form's record ---- */

/* A record with every member set. */
Instance * NewFullFormStudy(const char * modality, char sex) {
  Instance * info = StudyInfo::New();
  if (!info) return nullptr;
  eInstance_IncRef(info);
  auto * s = StudyInfo::Of(info);
  auto set = [](char ** m, const char * t) { *m = t ? zovra::sys::CopyString(t) : nullptr; };
  set(&s->studyUID, "1.2.826.0.1.3680043.9.7.1");
  s->year = 2024;
  s->month = zovra::sys::february;
  s->day = 29;
  s->hour = 23;
  s->minute = 5;
  s->second = 9;
  set(&s->accessionNumber, "ACC-77");
  set(&s->modality, modality);
  set(&s->description, "Chest \xC3\xBC");
  set(&s->lastName, "M\xC3\xBCller");
  set(&s->middleName, "Q");
  set(&s->firstName, "Anna");
  set(&s->patientID, "P-0042");
  s->bdYear = 1975;
  s->bdMonth = 12;
  s->bdDay = 31;
  s->sex = sex;
  return info;
}

std::string FormRecordText(const StudyInfo::Data * s) {
  auto t = [](const char * x) { return x ? std::string("'") + x + "'" : std::string("null"); };
  return t(s->studyUID) + " " + std::to_string(s->year) + "-" + std::to_string(s->month) + "-" +
         std::to_string(s->day) + " " + std::to_string(s->hour) + ":" + std::to_string(s->minute) + ":" +
         std::to_string(s->second) + " " + t(s->accessionNumber) + " " + t(s->modality) + " " + t(s->description) +
         " " + t(s->lastName) + " " + t(s->middleName) + " " + t(s->firstName) + " " + t(s->patientID) + " " +
         std::to_string(s->bdYear) + "-" + std::to_string(s->bdMonth) + "-" + std::to_string(s->bdDay) + " " +
         std::to_string((int)s->sex);
}

struct FormRoundTrip {
  const char * name;
  const char * modality; /* in the record */
  char sex;
  const char * shownModality; /* the box's row after Last Study (the box shows MR before) */
  const char * modalityBack;  /* the record made from the form again */
};

const FormRoundTrip formRoundTrips[] = {
    {"Modality", "CT", 'F', "CT", "CT"},
    {"ModalityIgnoringCase", "us", 'M', "US", "US"},
    {"NoModality", nullptr, 0, "(none)", nullptr},
    /* as a chosen study's: nothing of the study shown before stays */
    {"ModalityNoRowHas", "SM", 'M', "(none)", nullptr},
};

class MainWindowRoundTripTest : public MainWindowTest, public testing::WithParamInterface<FormRoundTrip> {};

TEST_P(MainWindowRoundTripTest, LastStudyShowsTheRecordAndTheFormGivesItBack) {
  const FormRoundTrip & c = GetParam();
  DropBox::SelectRow(d->modalityBox, RowOf(d->modalityBox, "MR"));
  DropBox::SelectRow(d->sexBox, RowOf(d->sexBox, "Female"));
  Instance * last = NewFullFormStudy(c.modality, c.sex);
  d->lastStudy = last;
  Sheetrelay::OnLastStudy(window);

  EXPECT_EQ(Text(d->lastNameBox), "M\xC3\xBCller");
  EXPECT_EQ(Text(d->firstNameBox), "Anna");
  EXPECT_EQ(Text(d->middleNameBox), "Q");
  EXPECT_EQ(Text(d->patientIDBox), "P-0042");
  EXPECT_EQ(Text(d->accessionNumberBox), "ACC-77");
  EXPECT_EQ(Text(d->descriptionBox), "Chest \xC3\xBC");
  EXPECT_EQ(RowText(d->modalityBox), c.shownModality);
  EXPECT_EQ(RowText(d->sexBox), c.sex == 'F' ? "Female" : c.sex == 'M' ? "Male" : "(none)");
  EXPECT_EQ(Shown(d->bdYearBox), "1975");
  EXPECT_EQ(Shown(d->bdMonthBox), "12");
  EXPECT_EQ(Shown(d->bdDayBox), "31");
  EXPECT_EQ(Shown(d->studyTimeBox), "11:05:09 PM");
  EXPECT_EQ(d->studyDate.year, 2024);
  EXPECT_EQ(d->studyDate.month, zovra::sys::february);
  EXPECT_EQ(d->studyDate.day, 29);
  ASSERT_NE(d->studyUID, nullptr);
  EXPECT_STREQ(d->studyUID, "1.2.826.0.1.3680043.9.7.1");
  EXPECT_NE(d->studyUID, StudyInfo::Of(last)->studyUID); /* the window's own copy */

  /* The form back into a record: the same, but for a modality no row had. */
  Instance * back = StudyInfo::New();
  eInstance_IncRef(back);
  Sheetrelay::FormToStudyInfo(window, back);
  Set(&StudyInfo::Of(last)->modality, c.modalityBack);
  EXPECT_EQ(FormRecordText(StudyInfo::Of(back)), FormRecordText(StudyInfo::Of(last)));
  eInstance_DecRef(back);
}

INSTANTIATE_TEST_SUITE_P(Form, MainWindowRoundTripTest, testing::ValuesIn(formRoundTrips),
                         [](const testing::TestParamInfo<FormRoundTrip> & info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, LastStudyWithoutAStudyChangesNothing) {
  EditBox::contents.Set(d->lastNameBox, "Doe");
  Type(d->bdYearBox, "1980");
  Sheetrelay::OnLastStudy(window);
  EXPECT_EQ(Text(d->lastNameBox), "Doe");
  EXPECT_EQ(d->bdYear, 1980);
  EXPECT_EQ(d->studyUID, nullptr);
}

TEST_F(MainWindowTest, ClearEmptiesTheFormAndLeavesThePages) {
  Instance * last = NewFullFormStudy("CT", 'M');
  d->lastStudy = last;
  Sheetrelay::OnLastStudy(window);
  ASSERT_NE(d->studyUID, nullptr);
  Instance * images = d->images;
  ASSERT_NE(images, nullptr);
  d->currentImage = 3;

  Sheetrelay::OnClear(window);
  for (Instance * box : {d->lastNameBox, d->firstNameBox, d->middleNameBox, d->accessionNumberBox, d->patientIDBox,
                         d->descriptionBox})
    EXPECT_EQ(Text(box), "");
  EXPECT_EQ(d->studyUID, nullptr);
  EXPECT_EQ(RowText(d->modalityBox), "(none)");
  EXPECT_EQ(RowText(d->sexBox), "(none)");
  for (Instance * box : {d->bdYearBox, d->bdMonthBox, d->bdDayBox, d->studyTimeBox}) EXPECT_EQ(Shown(box), "");
  EXPECT_EQ(d->bdYear, 0);
  EXPECT_EQ(d->bdMonth, 0);
  EXPECT_EQ(d->bdDay, 0);
  EXPECT_EQ(d->studyDate.year, 0);
  EXPECT_EQ(d->studyDate.day, 0);
  EXPECT_EQ(d->studyTime.day, 0);
  EXPECT_EQ(d->studyTime.hour, 0);
  /* The pages and the last study stay. */
  EXPECT_EQ(d->images, images);
  EXPECT_EQ(d->currentImage, 3);
  EXPECT_EQ(d->lastStudy, last);

  /* An empty form gives an empty record: no modality, no sex, no dates. */
  Instance * info = StudyInfo::New();
  eInstance_IncRef(info);
  Sheetrelay::FormToStudyInfo(window, info);
  EXPECT_EQ(FormRecordText(StudyInfo::Of(info)), "null 0-0-0 0:0:0 '' null '' '' '' '' '' 0-0-0 0");
  eInstance_DecRef(info);
}

TEST_F(MainWindowTest, AValueStillBeingTypedIsReadIntoTheRecord) {
  Instance * editor = DataBox::Of(d->bdYearBox)->editor;
  ASSERT_NE(editor, nullptr);
  EditBox::contents.Set(editor, "1962");
  Window::modifiedDocument.Set(editor, true);
  Instance * info = StudyInfo::New();
  eInstance_IncRef(info);
  Sheetrelay::FormToStudyInfo(window, info);
  EXPECT_EQ(StudyInfo::Of(info)->bdYear, 1962);
  EXPECT_EQ(d->bdYear, 1962);
  eInstance_DecRef(info);
}

TEST_F(MainWindowTest, TheStudyDateIsTypedIntoItsDropDownEditor) {
  Instance * editor = DataBox::Of(d->studyDateBox)->editor;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(eClass_IsDerived(editor->_class, DropBox::_class));
  Instance * edit = DropBox::editBox.Get(editor);
  ASSERT_NE(edit, nullptr);
  EditBox::contents.Set(edit, "7/4/2021");
  Window::modifiedDocument.Set(edit, true);
  /* Read into the record while still being typed, then shown by the box. */
  Instance * info = StudyInfo::New();
  eInstance_IncRef(info);
  Sheetrelay::FormToStudyInfo(window, info);
  EXPECT_EQ(StudyInfo::Of(info)->year, 2021);
  EXPECT_EQ(StudyInfo::Of(info)->month, zovra::sys::july);
  EXPECT_EQ(StudyInfo::Of(info)->day, 4);
  editor = DataBox::Of(d->studyDateBox)->editor;
  ASSERT_NE(editor, nullptr);
  const std::string shown = DropBox::contents.Get(editor) ? DropBox::contents.Get(editor) : "";
  EXPECT_NE(shown.find("2021"), std::string::npos) << shown;

  /* Clear empties it; Last Study shows the record's date again. */
  Sheetrelay::OnClear(window);
  editor = DataBox::Of(d->studyDateBox)->editor;
  EXPECT_STREQ(DropBox::contents.Get(editor) ? DropBox::contents.Get(editor) : "", "");
  d->lastStudy = info;
  Sheetrelay::OnLastStudy(window);
  EXPECT_EQ(d->studyDate.year, 2021);
  EXPECT_EQ(d->studyDate.month, zovra::sys::july);
  EXPECT_EQ(d->studyDate.day, 4);
  editor = DataBox::Of(d->studyDateBox)->editor;
  EXPECT_EQ(DropBox::contents.Get(editor) ? std::string(DropBox::contents.Get(editor)) : "", shown);
}

/* ---- The fields' rules and the chosen study ---- */

/* What is typed or pasted into a text box goes in only when the box's text still keeps its rule:
   its element's length in characters (not bytes), no "\", no "^" or "=" in a name part. */
TEST_F(MainWindowTest, TextBoxesRefuseWhatBreaksTheirElement) {
  const std::string cyrillic = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2"; /* 6 characters, 12 bytes */
  const struct {
    const char * what;
    Instance * Sheetrelay::Data::*box;
    std::string before, added, pasted, typed; /* the text after a paste, after typing key by key */
  } cases[] = {
      {"a value delimiter", &Sheetrelay::Data::lastNameBox, "", "Smith\\Jones", "", "SmithJones"},
      {"a component delimiter", &Sheetrelay::Data::lastNameBox, "van", "^Dam", "van", "vanDam"},
      {"a group delimiter", &Sheetrelay::Data::firstNameBox, "Ng", "=Wu", "Ng", "NgWu"},
      {"a middle name's delimiter", &Sheetrelay::Data::middleNameBox, "", "Q^", "", "Q"},
      {"a name part of 64", &Sheetrelay::Data::lastNameBox, std::string(63, 'a'), "b", std::string(63, 'a') + "b",
       std::string(63, 'a') + "b"},
      {"a name part of 65", &Sheetrelay::Data::lastNameBox, std::string(64, 'a'), "b", std::string(64, 'a'),
       std::string(64, 'a')},
      {"64 characters of more bytes", &Sheetrelay::Data::lastNameBox, cyrillic, std::string(58, 'a'),
       cyrillic + std::string(58, 'a'), cyrillic + std::string(58, 'a')},
      {"an ID of 70", &Sheetrelay::Data::patientIDBox, "", std::string(70, '7'), "", std::string(64, '7')},
      {"an ID of 64", &Sheetrelay::Data::patientIDBox, std::string(60, '7'), "1234", std::string(60, '7') + "1234",
       std::string(60, '7') + "1234"},
      {"an ID's delimiter", &Sheetrelay::Data::patientIDBox, "A", "\\B", "A", "AB"},
      {"an accession number of 17", &Sheetrelay::Data::accessionNumberBox, std::string(16, '1'), "2",
       std::string(16, '1'), std::string(16, '1')},
      {"a description of 65", &Sheetrelay::Data::descriptionBox, std::string(60, 'd'), "12345", std::string(60, 'd'),
       std::string(60, 'd') + "1234"},
      {"a description with ^", &Sheetrelay::Data::descriptionBox, "Chest", " ^X=ray", "Chest ^X=ray", "Chest ^X=ray"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = d->*c.box;
    EditBox::contents.Set(box, c.before.c_str());
    zovra::gui::controls::EditBox_End(box);
    /* Pasted whole, and typed key by key. */
    zovra::gui::controls::EditBox_AddS(box, c.added.c_str());
    EXPECT_EQ(Text(box), c.pasted);
    EditBox::contents.Set(box, c.before.c_str());
    zovra::gui::controls::EditBox_End(box);
    for (char ch : c.added) zovra::gui::controls::EditBox_AddCh(box, (unichar)(unsigned char)ch);
    EXPECT_EQ(Text(box), c.typed);
  }
}

/* A keystroke or a paste the field refuses never goes in: Ctrl+Z then undoes the last edit the
   field took, and each further Ctrl+Z the one before it; a refused paste over a selection leaves
   the text and the selection as they were. */
TEST_F(MainWindowTest, ARefusedKeystrokeOrPasteLeavesUndoToTheLastAcceptedEdit) {
  const std::string seventy(70, '7');
  const struct {
    const char * what;
    Instance * Sheetrelay::Data::*box;
    const char * typed;  /* key by key, each taken */
    bool selectAll;      /* before the refused edit */
    std::string refused; /* one key, or a paste */
    const char * afterUndo, *afterSecondUndo;
  } cases[] = {
      {"a value delimiter typed", &Sheetrelay::Data::lastNameBox, "Smit", false, "\\", "Smi", "Sm"},
      {"a 17th character", &Sheetrelay::Data::accessionNumberBox, "1234567890123456", false, "7", "123456789012345",
       "12345678901234"},
      {"70 characters pasted", &Sheetrelay::Data::patientIDBox, "P1", false, seventy, "P", ""},
      {"70 characters pasted over a selection", &Sheetrelay::Data::lastNameBox, "Smith", true, seventy, "Smit", "Smi"},
  };
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Instance * box = d->*c.box;
    EditBox::contents.Set(box, "");
    for (const char * p = c.typed; *p; p++) Window::OnKeyHit(box, 0, (unichar)*p);
    ASSERT_EQ(Text(box), c.typed);
    if (c.selectAll) zovra::gui::controls::EditBox_SelectAll(box);
    if (c.refused.size() == 1)
      Window::OnKeyHit(box, 0, (unichar)c.refused[0]);
    else
      zovra::gui::controls::EditBox_PutS(box, c.refused.c_str());
    EXPECT_EQ(Text(box), c.typed);
    const auto * e = EditBox::Of(box);
    EXPECT_EQ(std::make_pair(e->selX, e->x), std::make_pair(c.selectAll ? 0 : (int)strlen(c.typed), (int)strlen(c.typed)));
    Window::OnKeyHit(box, PredefinedKey::ctrlZ, 0);
    EXPECT_EQ(Text(box), c.afterUndo);
    Window::OnKeyHit(box, PredefinedKey::ctrlZ, 0);
    EXPECT_EQ(Text(box), c.afterSecondUndo);
  }
}

/* A date of the years 1-9999 only: DA has four digits of year. */
TEST_F(MainWindowTest, TheDateBoxesRefuseYearsBeyondFourDigits) {
  Type(d->bdYearBox, "19700");
  EXPECT_EQ(d->bdYear, 0);
  Type(d->bdYearBox, "9999");
  EXPECT_EQ(d->bdYear, 9999);
  Instance * editor = DataBox::Of(d->studyDateBox)->editor;
  ASSERT_NE(editor, nullptr);
  Instance * edit = DropBox::editBox.Get(editor);
  ASSERT_NE(edit, nullptr);
  EditBox::contents.Set(edit, "7/4/20224");
  Window::modifiedDocument.Set(edit, true);
  Sheetrelay::ReadTypedValues(window);
  EXPECT_EQ(d->studyDate.year, 0);
}

/* A study chosen (by Last Study here, by a look-up in StudyLookUpTest) stays the form's only while
   the form shows its patient: any edit of name, ID, birth date or sex lets go of it. */
TEST_F(MainWindowTest, EditingThePatientLetsGoOfTheChosenStudy) {
  const struct {
    const char * what;
    void (*edit)(Sheetrelay::Data * d);
    bool keepsStudy;
  } cases[] = {
      {"nothing", [](Sheetrelay::Data *) {}, true},
      {"the description", [](Sheetrelay::Data * d) { EditBox::contents.Set(d->descriptionBox, "Other"); }, true},
      {"the accession number", [](Sheetrelay::Data * d) { EditBox::contents.Set(d->accessionNumberBox, "A2"); }, true},
      {"the last name", [](Sheetrelay::Data * d) { EditBox::contents.Set(d->lastNameBox, "Roe"); }, false},
      {"the first name", [](Sheetrelay::Data * d) { EditBox::contents.Set(d->firstNameBox, "Richard"); }, false},
      {"the middle name", [](Sheetrelay::Data * d) { EditBox::contents.Set(d->middleNameBox, ""); }, false},
      {"the patient ID", [](Sheetrelay::Data * d) { EditBox::contents.Set(d->patientIDBox, "ID-B"); }, false},
      {"the birth year", [](Sheetrelay::Data * d) { Type(d->bdYearBox, "1976"); }, false},
      {"the birth month", [](Sheetrelay::Data * d) { Type(d->bdMonthBox, "11"); }, false},
      {"the birth day", [](Sheetrelay::Data * d) { Type(d->bdDayBox, "30"); }, false},
      {"the sex", [](Sheetrelay::Data * d) { DropBox::SelectRow(d->sexBox, DropBox::FindRow(d->sexBox, 'F')); }, false},
  };
  Instance * last = NewFullFormStudy("CT", 'M');
  ASSERT_NE(last, nullptr);
  d->lastStudy = last;
  for (const auto & c : cases) {
    SCOPED_TRACE(c.what);
    Sheetrelay::OnLastStudy(window);
    ASSERT_STREQ(d->studyUID, "1.2.826.0.1.3680043.9.7.1");
    c.edit(d);
    Instance * info = StudyInfo::New();
    eInstance_IncRef(info);
    Sheetrelay::FormToStudyInfo(window, info);
    const char * uid = StudyInfo::Of(info)->studyUID;
    EXPECT_STREQ(uid ? uid : "(none)", c.keepsStudy ? "1.2.826.0.1.3680043.9.7.1" : "(none)");
    eInstance_DecRef(info);
  }
  /* An invalid UID is no study at all. */
  Set(&StudyInfo::Of(last)->studyUID, "1.2.3.x");
  Sheetrelay::OnLastStudy(window);
  EXPECT_EQ(d->studyUID, nullptr);
}

}  // namespace
