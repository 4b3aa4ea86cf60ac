/* The main window's menus and life, and the About box. */
#include "app/mainWindow.h"

#include <string>

#include "app/dicomConfig.h"
#include "app/fieldTypes.h"
#include "app/formFields.h"
#include "app/formHelpers.h"
#include "app/formRules.h"
#include "app/imageQueue.h"
#include "app/programBoxes.h"
#include "app/queueStatus.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "app/studyInfo.h"
#include "app/studySelection.h"
#include "data/dataAccess.h"
#include "dicom/dicomServices.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/picture.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "object/containers/container.h"
#include "object/memory/memory.h"
#include "object/registry/heldReference.h"
#include "object/text/pathUtilities.h"
#include "object/text/stringUtilities.h"
#include "system/processes.h"

namespace zovra::app {

namespace {

using zovra::gui::Key;
using zovra::gui::KeyCode;
using zovra::gui::PredefinedKey;
using zovra::gui::Window;
using zovra::gui::AnchorValueType;
using zovra::com::Container;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataBox;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::DropBox;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Label;
using zovra::gui::controls::Menu;
using zovra::gui::controls::MenuDivider;
using zovra::gui::controls::MenuItem;

// A menu holding one reference for the caller, with its text and hot key; it is parented only when
// `in` is given, so a null `in` makes a free-standing menu. Returns null if it cannot be created.
Instance * NewMenu(Instance * in, const char * text, Key hotKey) {
  Instance * menu = Menu::New();
  if (!menu) return nullptr;
  eInstance_IncRef(menu);
  Menu::text.Set(menu, text);
  Menu::hotKey.Set(menu, hotKey);
  if (in) Menu::parent.Set(menu, in);
  return menu;
}

using Command = bool (*)(Instance *, Instance *, uint32);

// A menu item with one reference for the caller, whose selection runs `command`; unlike NewMenu it
// is parented to `in` without a null check.
Instance * NewItem(Instance * in, const char * text, Key hotKey, Key accelerator, Command command) {
  Instance * item = MenuItem::New();
  if (!item) return nullptr;
  eInstance_IncRef(item);
  MenuItem::text.Set(item, text);
  MenuItem::hotKey.Set(item, hotKey);
  MenuItem::accelerator.Set(item, accelerator);
  MenuItem::NotifySelect.SetOn(item, command);
  MenuItem::parent.Set(item, in);
  return item;
}

void AddDivider(Instance * in) {
  // Dividers take no reference and are not stored: once parented, nothing here refers to them
  // again.
  if (Instance * divider = MenuDivider::New()) MenuItem::parent.Set(divider, in);
}

/* queueLog becomes the queue's log, and the queue its cancelling queue. */
void GiveQueueItsLog(Instance * self) {
  Sheetrelay::Data * d = Sheetrelay::Of(self);
  // Does nothing without a queue log control, or when a wrapper is already installed, so a second
  // call never makes a second wrapper.
  if (!d->queueLog || d->windowLog) return;
  d->windowLog = new QueueStatusLog(d->queueLog);
  SetQueueLog(d->windowLog);
  SetCancellingQueue(imageQueue);
}

void TakeBackQueueLog(Instance * self) {
  Sheetrelay::Data * d = Sheetrelay::Of(self);
  if (!d->windowLog) return;
  // Undone in reverse: the queue stops cancelling through this window first, and the queue's log
  // is reset only while it is still this window's wrapper, so a log set by other code stays in
  // place when the wrapper is deleted. A second call finds windowLog null and returns, which lets
  // both OnDestroy and Destruct call it.
  SetCancellingQueue(nullptr);
  if (&Log() == d->windowLog) SetQueueLog(nullptr);
  delete d->windowLog;
  d->windowLog = nullptr;
}

bool Sheetrelay_OnCreate(Instance * self) {
  // Settings load before every step below, each of which checks or starts from them.
  LoadSettings();
  /* Values the start named unusable drive nothing: the dialog's OK starts both over usable ones. */
  if (UnusableSettings().empty()) RestartListener();
  /* The queue gets its folder and its log before a first run's dialog may restart it. */
  if (imageQueue) {
    if (Instance * ds = QueueDataSource()) {
      const char * folder = zda::DataSource::locator.Get(ds);
      // snprintf bounds the copy at MAX_LOCATION bytes, truncating a longer locator, and a null
      // locator leaves the folder empty.
      snprintf(ImageQueue::Of(imageQueue)->folder, zovra::sys::MAX_LOCATION, "%s", folder ? folder : "");
    }
    GiveQueueItsLog(self);
  }
  if (firstRun) RunDICOMConfiguration();
  // Runs after the optional configuration dialog, so on a first run the queue starts over whatever
  // settings that dialog left.
  StartQueueOverUsableSettings();
  return true;
}

bool Sheetrelay_OnPostCreate(Instance * self) {
  // Showing waits for OnPostCreate, after OnCreate has loaded settings and started the queue.
  Sheetrelay::ShowForOperator(self);
  return true;
}

// The window's answer is whatever MayClose returns; the second argument is ignored.
bool Sheetrelay_OnClose(Instance * self, bool) { return Sheetrelay::MayClose(self); }

void Sheetrelay_OnDestroy(Instance * self) {
  if (imageQueue) ImageQueue::Stop(imageQueue);
  /* The sender has ended: nothing writes to the window's log any more. */
  TakeBackQueueLog(self);
  /* The operator hears of a failed save at exit as anywhere else: the old file is still whole. */
  if (saveSettingsOnExit) SaveSettingsOrSay();
  // Settings are released last, after the save on exit has used them.
  ReleaseSettings();
}

/* ---- The form ---- */

/* The buttons' and items' notifications run on the main window; each runs one command. */
using FormCommand = void (*)(Instance *);

template <FormCommand command>
bool ButtonCommand(Instance * self, Instance *, int, int, uint32) {
  command(self);
  return true;
}

template <FormCommand command>
bool ItemCommand(Instance * self, Instance *, uint32) {
  command(self);
  return true;
}

/* The preview's own click: its parent is the main window. */
bool Preview_OnLeftButtonDown(Instance * preview, int, int, uint32) {
  // A preview with no parent ignores the click but still returns true.
  if (Instance * window = Window::parent.Get(preview)) Sheetrelay::OnPreviewClicked(window);
  return true;
}

zovra::gui::AnchorValue Offset(int pixels) { return {AnchorValueType::offset, {pixels}}; }

/* An anchor by its left and top offsets. */
zovra::gui::Anchor LeftTop(int left, int top) {
  // The other anchor values stay value-initialised.
  zovra::gui::Anchor anchor{};
  anchor.left = Offset(left);
  anchor.top = Offset(top);
  return anchor;
}

Instance * NewEdit(Instance * self, int x, int y, int w) {
  // Edit boxes are 19 pixels high; only the width varies.
  Instance * box = NewControl(EditBox::_class, self, x, y);
  SizeOf(box, w, 19);
  return box;
}

/* A data box editing `data`, a value of the class `typeName`. */
Instance * NewDataBox(Instance * self, const char * typeName, void * data, int x, int y, int w) {
  Instance * box = NewControl(zovra::gui::controls::SavingDataBox::_class, self, x, y);
  if (!box) return nullptr;
  SizeOf(box, w, 19);
  // The value's class is looked up by name in the window's own module, and `data` points into the
  // form's Data, so the box reads and writes that field in place, e.g. &d->bdMonth for the Month
  // box.
  DataBox::Of(box)->type = eSystem_FindClass(self->_class->module, typeName);
  DataBox::Of(box)->data = data;
  return box;
}

Instance * NewDropBox(Instance * self, int x, int y) {
  Instance * box = NewControl(DropBox::_class, self, x, y);
  if (!box) return nullptr;
  SizeOf(box, 60, 21);
  DropBox::showNone.Set(box, true);
  return box;
}

/* A picture of the resource archive for a button, blended by its alpha. */
Instance * NewButtonPicture(const char * fileName, bool transparent = false) {
  Instance * bitmap = NewBitmap(fileName);
  if (!bitmap) return nullptr;
  // alphaBlend is set on every button picture; `transparent` is added only on request, as for the
  // Last Study picture.
  zovra::gfx::BitmapResource::alphaBlend.Set(bitmap, true);
  if (transparent) zovra::gfx::BitmapResource::transparent.Set(bitmap, true);
  return bitmap;
}

/* A button at `anchor` with `caption` (or none), a bevel when the pointer is over it, its picture
   and its command. */
Instance * NewButton(Instance * self, const zovra::gui::Anchor & anchor, const char * caption, Instance * picture,
                     bool (*clicked)(Instance *, Instance *, int, int, uint32)) {
  // Takes one reference for the form's Data, like NewMenu; caption and picture are set only when
  // given, so the arrow buttons carry pictures and no caption.
  Instance * b = Button::New();
  if (!b) return nullptr;
  eInstance_IncRef(b);
  Window::parent.Set(b, self);
  Window::anchor.Set(b, anchor);
  if (caption) Window::caption.Set(b, caption);
  Button::bevelOver.Set(b, true);
  if (picture) Button::bitmap.Set(b, picture);
  Button::NotifyClicked.SetOn(b, clicked);
  return b;
}

/* The modalities the form offers, in the order of its list. */
constexpr const char * modalities[] = {"CR", "CT", "DR", "DX", "MG", "MR", "NM",
                                       "OT", "PR", "RF", "RG", "US", "XA"};

void Replace(char ** text, const char * value) {
  // The copy is made before the old text is deleted, so `value` may point into *text itself; a
  // null `value` leaves *text null.
  char * copy = value ? zovra::sys::CopyString(value) : nullptr;
  eSystem_Delete(*text);
  *text = copy;
}

/* ---- About ---- */

bool About_OpenWebPage(Instance *, int, int, uint32) {
  // With an empty product address the logo and link clicks do nothing.
  if (PRODUCT_WEB_ADDRESS[0]) zovra::sys::ShellOpen("%s", PRODUCT_WEB_ADDRESS);
  return true;
}

bool About_LicensesClicked(Instance * self, Instance *, int, int, uint32) {
  OpenLicenses(self);
  return true;
}

bool About_OnKeyDown(Instance * self, uint32 key, uint32) {
  // Escape destroys the About box; every key, Escape or not, is reported handled.
  if (key == KeyCode::escape) Window::Destroy(self, 0);
  return true;
}

void HandCursor(Instance * window) {
  // Without a GUI application or a window the cursor is left unchanged.
  if (zovra::gui::guiApp && window)
    Window::cursor.Set(window, zovra::gui::GuiApplication::GetCursor(zovra::gui::guiApp, 8 /* hand */));
}

}  // namespace

bool Sheetrelay_DICOMConfigSelected(Instance *, Instance *, uint32) {
  RunDICOMConfiguration();
  return true;
}

bool Sheetrelay_AboutSelected(Instance * self, Instance *, uint32) {
  // A box that cannot be created is skipped silently; otherwise it runs modally with this window
  // as master, and the extra reference keeps it alive until Window_Modal returns.
  Instance * about = AboutSheetrelay::New();
  if (!about) return true;
  eInstance_IncRef(about);
  Window::master.Set(about, self);
  Window::isModal.Set(about, true);
  zovra::gui::Window_Modal(about);
  eInstance_DecRef(about);
  return true;
}

void OpenLicenses(Instance * master) {
  // LicensesForm is found by name in the master's module, so it opens only once
  // RegisterLicensesFormModule has registered it into that module; a null master or a missing
  // class returns without a window.
  Class * form = master ? eSystem_FindClass(master->_class->module, "LicensesForm") : nullptr;
  Instance * licenses = form ? eInstance_New(form) : nullptr;
  if (!licenses) return;
  eInstance_IncRef(licenses);
  Window::master.Set(licenses, master);
  Window::isModal.Set(licenses, true);
  zovra::gui::Window_Modal(licenses);
  eInstance_DecRef(licenses);
}

bool Sheetrelay::Construct(Instance * self) {
  Data * d = Of(self);
  Window::caption.Set(self, "Sheet Relay");
  Window::background.Set(self, DIALOG_BACKGROUND);
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::fixed);
  Window::hasMinimize.Set(self, true);
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::hasMenuBar.Set(self, true);
  Window::clientSize.Set(self, {MAIN_CLIENT_WIDTH, MAIN_CLIENT_HEIGHT});
  zovra::gui::Anchor anchor{};
  anchor.horz = {zovra::gui::AnchorValueType::none, {3}};
  anchor.vert = {zovra::gui::AnchorValueType::none, {-30}};
  Window::anchor.Set(self, anchor);
  Window::mergeMenus.Set(self, false);
  Window::icon.Set(self, NewBitmap(PROGRAM_ICON));

  // The menu bar itself takes no extra reference and is not stored in Data; each menu and item in
  // it is stored and holds one.
  Instance * bar = Menu::New();
  if (bar) {
    d->fileMenu = NewMenu(bar, "File", KeyCode::f);
    d->dicomConfigItem =
        NewItem(d->fileMenu, "DICOM Configuration...", KeyCode::c, PredefinedKey::altF7, Sheetrelay_DICOMConfigSelected);
    AddDivider(d->fileMenu);
    d->loadItem = NewItem(d->fileMenu, "Load Image(s) From File...", KeyCode::l, KeyCode::f8, ItemCommand<OnLoad>);
    d->saveItem = NewItem(d->fileMenu, "Save Image(s) To File...", KeyCode::s, PredefinedKey::ctrlS, ItemCommand<OnSave>);
    AddDivider(d->fileMenu);
    d->exitItem = NewItem(d->fileMenu, "Exit", KeyCode::x, PredefinedKey::altF4, zovra::gui::Window_MenuFileExit);
    AddDivider(bar);
    d->helpMenu = NewMenu(bar, "Help", KeyCode::h);
    d->aboutItem = NewItem(d->helpMenu, "About...", KeyCode::a, KeyCode::f1, Sheetrelay_AboutSelected);
    Window::menu.Set(self, bar);
  }

  // The image list's class is found by its template name in this module, and the current image
  // starts at index 0.
  Class * listClass = eSystem_FindClass(self->_class->module, "zovra::com::List<zovra::gfx::Bitmap>");
  d->images = NewHeld(listClass);
  d->currentImage = 0;

  /* The controls in tab order; each label follows its field. */
  d->birthDateHeading = NewControl(Label::_class, self, 192, 56);
  if (d->birthDateHeading) Window::caption.Set(d->birthDateHeading, "Birth Date");

  d->lastNameBox = NewEdit(self, 16, 32, 158);
  d->lastNameLabel = NewFieldLabel(self, d->lastNameBox, "Last Name", 16, 16);
  if (d->lastNameBox) Window::hotKey.Set(d->lastNameBox, PredefinedKey::altN);
  d->firstNameBox = NewEdit(self, 184, 32, 166);
  d->firstNameLabel = NewFieldLabel(self, d->firstNameBox, "First Name", 184, 16);
  d->middleNameBox = NewEdit(self, 360, 32, 60);
  d->middleNameLabel = NewFieldLabel(self, d->middleNameBox, "Middle Name", 360, 16);
  d->patientIDBox = NewEdit(self, 16, 72, 158);
  d->patientIDLabel = NewFieldLabel(self, d->patientIDBox, "Patient ID", 16, 56);
  // The three birth-date boxes write straight into bdMonth, bdDay and bdYear, typed by the classes
  // MonthInt, DayInt and NonZero found in this module.
  d->bdMonthBox = NewDataBox(self, "MonthInt", &d->bdMonth, 192, 72, 32);
  d->bdMonthLabel = NewFieldLabel(self, d->bdMonthBox, "Month", 192, 96);
  d->bdDayBox = NewDataBox(self, "DayInt", &d->bdDay, 240, 72, 32);
  d->bdDayLabel = NewFieldLabel(self, d->bdDayBox, "Day", 248, 96);
  d->bdYearBox = NewDataBox(self, "NonZero", &d->bdYear, 288, 72, 48);
  d->bdYearLabel = NewFieldLabel(self, d->bdYearBox, "Year", 304, 96);
  d->sexBox = NewDropBox(self, 360, 72);
  d->sexLabel = NewFieldLabel(self, d->sexBox, "Sex", 360, 56);
  d->accessionNumberBox = NewEdit(self, 16, 120, 158);
  d->accessionNumberLabel = NewFieldLabel(self, d->accessionNumberBox, "Accession Number", 16, 104);
  d->studyDateBox = NewDataBox(self, "zovra::sys::Date", &d->studyDate, 16, 168, 192);
  d->studyDateLabel = NewFieldLabel(self, d->studyDateBox, "Study Date", 16, 152);
  if (d->studyDateBox) Window::hotKey.Set(d->studyDateBox, PredefinedKey::altD);
  d->studyTimeBox = NewDataBox(self, "TimeOnly", &d->studyTime, 224, 168, 72);
  d->studyTimeLabel = NewFieldLabel(self, d->studyTimeBox, "Study Time", 224, 152);
  d->modalityBox = NewDropBox(self, 360, 168);
  d->modalityLabel = NewFieldLabel(self, d->modalityBox, "Modality", 360, 152);
  d->descriptionBox = NewEdit(self, 16, 216, 190);
  d->descriptionLabel = NewFieldLabel(self, d->descriptionBox, "Study Description", 16, 200);

  // The preview is anchored 16 from the top and right, set inactive, and its left-button clicks go
  // to Preview_OnLeftButtonDown.
  d->preview = NewHeld(zovra::gui::controls::Picture::_class);
  if (Instance * p = d->preview) {
    Window::parent.Set(p, self);
    zovra::gui::Anchor at{};
    at.top = Offset(16);
    at.right = Offset(16);
    Window::anchor.Set(p, at);
    SizeOf(p, 320, 352);
    Window::caption.Set(p, "Image Preview");
    Window::borderStyle.Set(p, zovra::gui::BorderStyle::deep);
    Window::inactive.Set(p, true);
    Window::OnLeftButtonDown.SetOn(p, &Preview_OnLeftButtonDown);
  }
  d->previousImageButton = NewButton(self, LeftTop(530, 390), nullptr,
                                     NewBitmap("<:zovra>elements/arrowLeft.png"), ButtonCommand<OnPreviousImage>);
  // The page label's horizontal anchor is middle-relative at 0.27 rather than a fixed offset; it
  // shares top 390 with the arrow buttons at lefts 530 and 650.
  d->pageLabel = NewHeld(Label::_class);
  if (Instance * l = d->pageLabel) {
    Window::parent.Set(l, self);
    zovra::gui::Anchor at{};
    at.horz.type = AnchorValueType::middleRelative;
    at.horz.percent = 0.27f;
    at.top = Offset(390);
    Window::anchor.Set(l, at);
    Window::inactive.Set(l, true);
  }
  d->nextImageButton = NewButton(self, LeftTop(650, 390), nullptr, NewBitmap("<:zovra>elements/arrowRight.png"),
                                 ButtonCommand<OnNextImage>);
  // The :delete.png picture serves Delete Image and Cancel Study, and :clear.png serves Clear
  // Images, Clear and Cancel All.
  d->deleteImageButton =
      NewButton(self, LeftTop(680, 380), nullptr, NewButtonPicture(":delete.png"), ButtonCommand<OnDeleteImage>);
  SizeOf(d->deleteImageButton, 40, 40);
  d->clearImagesButton =
      NewButton(self, LeftTop(720, 380), nullptr, NewButtonPicture(":clear.png"), ButtonCommand<OnClearImages>);
  SizeOf(d->clearImagesButton, 40, 40);
  // Last Study starts disabled, with no bevel and a transparent picture, at 80 by 53 like the
  // buttons beside it.
  d->lastStudyButton =
      NewButton(self, LeftTop(24, 248), "Last Study", NewButtonPicture(":last.png", true), ButtonCommand<OnLastStudy>);
  if (Instance * b = d->lastStudyButton) {
    Window::clientSize.Set(b, {80, 53});
    Button::bevel.Set(b, false);
    Window::disabled.Set(b, true);
  }
  d->loadButton = NewButton(self, LeftTop(116, 248), "Load", NewButtonPicture(":load.png"), ButtonCommand<OnLoad>);
  SizeOf(d->loadButton, 50, 53);
  d->saveButton = NewButton(self, LeftTop(180, 248), "Save", NewButtonPicture(":save.png"), ButtonCommand<OnSave>);
  SizeOf(d->saveButton, 50, 53);
  d->lookUpButton =
      NewButton(self, LeftTop(248, 200), "Look Up", NewButtonPicture(":lookup.png"), ButtonCommand<OnLookUp>);
  if (Instance * b = d->lookUpButton) {
    SizeOf(b, 80, 53);
    Window::hotKey.Set(b, PredefinedKey::altL);
    // Look Up is the window's default button and has no border.
    Window::isDefault.Set(b, true);
    Window::borderStyle.Set(b, zovra::gui::BorderStyle::none);
  }
  d->clearButton = NewButton(self, LeftTop(344, 200), "Clear", NewButtonPicture(":clear.png"), ButtonCommand<OnClear>);
  if (Instance * b = d->clearButton) {
    Window::clientSize.Set(b, {80, 53});
    Window::hotKey.Set(b, PredefinedKey::altC);
  }
  d->scanButton = NewButton(self, LeftTop(248, 264), "Scan", NewButtonPicture(":scan.png"), ButtonCommand<OnScan>);
  if (Instance * b = d->scanButton) {
    SizeOf(b, 80, 53);
    Window::hotKey.Set(b, PredefinedKey::altS);
  }
  d->sendButton = NewButton(self, LeftTop(344, 264), "Send Image", NewButtonPicture(":send.png"), ButtonCommand<OnSend>);
  if (Instance * b = d->sendButton) {
    SizeOf(b, 83, 53);
    Window::hotKey.Set(b, PredefinedKey::altI);
  }
  // The queue log control is a field on the form and, through GiveQueueItsLog in OnCreate, also
  // the queue's log.
  d->queueLog = NewControl(QueueStatus::_class, self, 16, 328);
  SizeOf(d->queueLog, 404, 76);
  d->queueLogLabel = NewFieldLabel(self, d->queueLog, "Send Image Status Log", 16, 312);
  d->cancelStudyButton =
      NewButton(self, LeftTop(420, 342), nullptr, NewButtonPicture(":delete.png"), ButtonCommand<OnCancelStudy>);
  SizeOf(d->cancelStudyButton, 24, 24);
  d->cancelAllButton =
      NewButton(self, LeftTop(420, 370), nullptr, NewButtonPicture(":clear.png"), ButtonCommand<OnCancelAll>);
  SizeOf(d->cancelAllButton, 24, 34);

  /* The rows, once every control exists. */
  if (Instance * box = d->sexBox) {
    // The tags 'F' and 'M' are what FormToStudyInfo reads back as the sex.
    if (Instance * row = DropBox::AddString(box, "Female")) DataRow::Of(row)->tag = 'F';
    if (Instance * row = DropBox::AddString(box, "Male")) DataRow::Of(row)->tag = 'M';
  }
  if (Instance * box = d->modalityBox)
    for (const char * modality : modalities) DropBox::AddString(box, modality);
  // Field limits are applied only once every control exists.
  LimitFormFields(self);
  return true;
}

void Sheetrelay::Destruct(Instance * self) {
  Data * d = Of(self);
  // Called again here; after OnDestroy has taken the log back it finds nothing to do.
  TakeBackQueueLog(self);
  // The list's contents are freed before the list's own reference is released.
  if (d->images) Container::Free(d->images);
  ReleaseHeld(d->images);
  // Forgetting the study frees the studyUID and chosenPatient copies through Replace.
  ForgetStudy(self);
  ReleaseHeld(d->lastStudy);
  ReleaseHeld(d->scanner);
  // Each control and menu stored in Data drops the one reference its creator took; the unstored
  // menu bar and dividers are not in the list.
  for (Instance ** held :
       {&d->aboutItem, &d->helpMenu, &d->exitItem, &d->saveItem, &d->loadItem, &d->dicomConfigItem, &d->fileMenu,
        &d->birthDateHeading, &d->lastNameBox, &d->lastNameLabel, &d->firstNameBox, &d->firstNameLabel,
        &d->middleNameBox, &d->middleNameLabel, &d->patientIDBox, &d->patientIDLabel, &d->bdMonthBox,
        &d->bdMonthLabel, &d->bdDayBox, &d->bdDayLabel, &d->bdYearBox, &d->bdYearLabel, &d->sexBox, &d->sexLabel,
        &d->accessionNumberBox, &d->accessionNumberLabel, &d->studyDateBox, &d->studyDateLabel, &d->studyTimeBox,
        &d->studyTimeLabel, &d->modalityBox, &d->modalityLabel, &d->descriptionBox, &d->descriptionLabel,
        &d->preview, &d->previousImageButton, &d->pageLabel, &d->nextImageButton, &d->deleteImageButton,
        &d->clearImagesButton, &d->lastStudyButton, &d->loadButton, &d->saveButton, &d->lookUpButton,
        &d->clearButton, &d->scanButton, &d->sendButton, &d->queueLog, &d->queueLogLabel, &d->cancelStudyButton,
        &d->cancelAllButton})
    ReleaseHeld(*held);
}

void Sheetrelay::Describe(ClassBuilder<Sheetrelay> & c) {
  c.Override(Window::OnCreate, Sheetrelay_OnCreate);
  c.Override(Window::OnDestroy, Sheetrelay_OnDestroy);
  c.Override(Window::OnPostCreate, Sheetrelay_OnPostCreate);
  c.Override(Window::OnClose, Sheetrelay_OnClose);
}

/* ---- Clear, Last Study and the form's record ---- */

void Sheetrelay::OnClear(Instance * self) { FillForm(self, ChosenStudy{}); }

void Sheetrelay::OnLastStudy(Instance * self) {
  // Without a last study the button does nothing.
  if (Of(self)->lastStudy) StudyInfoToForm(self, Of(self)->lastStudy);
}

void Sheetrelay::ChooseStudy(Instance * self, const char * uid) {
  Data * d = Of(self);
  // A UID is kept only if it passes IsValidUID, and then the patient shown now is recorded with
  // it; otherwise both are cleared together.
  const bool valid = uid && IsValidUID(uid);
  Replace(&d->studyUID, valid ? uid : nullptr);
  Replace(&d->chosenPatient, valid ? PatientShown(self).c_str() : nullptr);
}

void Sheetrelay::ForgetStudy(Instance * self) { ChooseStudy(self, nullptr); }

void Sheetrelay::FormToStudyInfo(Instance * self, Instance * info) {
  if (!info) return;
  Data * d = Of(self);
  // Typed values are read into Data first, so the dates, times and birth fields copied below are
  // current.
  ReadTypedValues(self);
  StudyInfo::Data * s = StudyInfo::Of(info);
  // The chosen UID is carried only while the form still shows the patient it was chosen for; once
  // the shown patient differs from chosenPatient, studyUID is cleared.
  const bool samePatient = d->chosenPatient && PatientShown(self) == d->chosenPatient;
  Replace(&s->studyUID, samePatient ? d->studyUID : nullptr);
  s->year = d->studyDate.year;
  s->month = d->studyDate.month;
  s->day = d->studyDate.day;
  s->hour = d->studyTime.hour;
  s->minute = d->studyTime.minute;
  s->second = d->studyTime.second;
  Replace(&s->accessionNumber, TextOf(d->accessionNumberBox));
  // Modality is the text of the current row, or null when no row is chosen.
  Instance * modality = d->modalityBox ? DropBox::currentRow.Get(d->modalityBox) : nullptr;
  Replace(&s->modality, modality ? DataRow::string.Get(modality) : nullptr);
  Replace(&s->description, TextOf(d->descriptionBox));
  Replace(&s->lastName, TextOf(d->lastNameBox));
  Replace(&s->middleName, TextOf(d->middleNameBox));
  Replace(&s->firstName, TextOf(d->firstNameBox));
  Replace(&s->patientID, TextOf(d->patientIDBox));
  s->bdYear = d->bdYear;
  s->bdMonth = d->bdMonth;
  s->bdDay = d->bdDay;
  // Sex is the chosen row's tag cast to char, i.e. 'F' or 'M' from the rows added in Construct.
  s->sex = d->sexBox ? (char)DropBox::GetTag(d->sexBox) : 0;
}

bool AboutSheetrelay::Construct(Instance * self) {
  Data * d = Of(self);
  // A fixed 440 by 220 box; the logo and the link both open the product web page and show a hand
  // cursor.
  Window::caption.Set(self, "About Sheet Relay");
  Window::hasClose.Set(self, true);
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::fixed);
  Window::tabCycle.Set(self, true);
  Window::clientSize.Set(self, {440, 220});

  d->title = NewControl(zovra::gui::controls::Label::_class, self, 16, 112);
  if (d->title) {
    Window::caption.Set(d->title, "Sheet Relay 0.92");
    Window::font.Set(d->title, NewFont("Tahoma", 8.25f, true));
  }
  d->logo = NewControl(zovra::gui::controls::Picture::_class, self, 64, 8);
  if (d->logo) {
    SizeOf(d->logo, 318, 94);
    if (Instance * image = NewBitmap(":zovra.jpg")) {
      zovra::gfx::BitmapResource::transparent.Set(image, true);
      zovra::gui::controls::Picture::image.Set(d->logo, image);
    }
    HandCursor(d->logo);
    Window::OnLeftButtonDown.SetOn(d->logo, &About_OpenWebPage);
  }
  d->webLink = NewControl(zovra::gui::controls::Label::_class, self, 280, 120);
  if (d->webLink) {
    Window::caption.Set(d->webLink, PRODUCT_WEB_ADDRESS);
    Window::font.Set(d->webLink, NewFont("Arial", 10, true, true));
    Window::foreground.Set(d->webLink, 0x0000FF);
    HandCursor(d->webLink);
    Window::OnLeftButtonDown.SetOn(d->webLink, &About_OpenWebPage);
  }
  // The two buttons are built here directly, each taking one reference that Destruct releases.
  d->licensesButton = Button::New();
  if (Instance * b = d->licensesButton) {
    eInstance_IncRef(b);
    Window::parent.Set(b, self);
    zovra::gui::Anchor anchor{};
    anchor.left = {zovra::gui::AnchorValueType::offset, {16}};
    anchor.bottom = {zovra::gui::AnchorValueType::offset, {16}};
    Window::anchor.Set(b, anchor);
    SizeOf(b, 120, 22);
    Window::caption.Set(b, "Software Licenses");
    Window::hotKey.Set(b, PredefinedKey::altL);
    Window::background.Set(b, 0xFFFFFF);
    Button::NotifyClicked.SetOn(b, &About_LicensesClicked);
  }
  d->okButton = Button::New();
  if (Instance * b = d->okButton) {
    eInstance_IncRef(b);
    Window::parent.Set(b, self);
    zovra::gui::Anchor anchor{};
    anchor.horz = {zovra::gui::AnchorValueType::none, {167}}; /* centred, 167 pixels right */
    anchor.bottom = {zovra::gui::AnchorValueType::offset, {10}};
    Window::anchor.Set(b, anchor);
    SizeOf(b, 80, 22);
    Window::caption.Set(b, "OK");
    Window::isDefault.Set(b, true);
    Button::NotifyClicked.SetOn(b, &zovra::gui::Window_ButtonCloseDialog);
  }
  return true;
}

void AboutSheetrelay::Destruct(Instance * self) {
  Data * d = Of(self);
  // Releases the five controls stored in Data.
  for (Instance ** held : {&d->title, &d->logo, &d->webLink, &d->licensesButton, &d->okButton}) ReleaseHeld(*held);
}

// Only OnKeyDown is overridden, for the Escape handling above.
void AboutSheetrelay::Describe(ClassBuilder<AboutSheetrelay> & c) { c.Override(Window::OnKeyDown, About_OnKeyDown); }

}  // namespace zovra::app
