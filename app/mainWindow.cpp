/* The main window's menus and life, and the About box. */
#include "app/mainWindow.h"

#include <string>

#include "app/dicomConfig.h"
#include "app/formHelpers.h"
#include "app/imageQueue.h"
#include "app/programBoxes.h"
#include "app/settings.h"
#include "app/sheetrelay.h"
#include "data/dataAccess.h"
#include "dicom/dicomServices.h"
#include "gui/controls/button.h"
#include "gui/controls/menu.h"
#include "gui/controls/picture.h"
#include "gui/core/guiApplication.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "object/text/pathUtilities.h"
#include "system/processes.h"

namespace zovra::app {

namespace {

using zovra::gui::Key;
using zovra::gui::KeyCode;
using zovra::gui::PredefinedKey;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::Menu;
using zovra::gui::controls::MenuDivider;
using zovra::gui::controls::MenuItem;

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
  if (Instance * divider = MenuDivider::New()) MenuItem::parent.Set(divider, in);
}

bool Sheetrelay_OnCreate(Instance * self) {
  (void)self;
  LoadSettings();
  RestartListener();
  /* The queue gets its folder before a first run's dialog may restart it. */
  if (imageQueue) {
    if (Instance * ds = QueueDataSource()) {
      const char * folder = zda::DataSource::locator.Get(ds);
      snprintf(ImageQueue::Of(imageQueue)->folder, zovra::sys::MAX_LOCATION, "%s", folder ? folder : "");
    }
  }
  if (firstRun) RunDICOMConfiguration();
  if (imageQueue) ImageQueue::Start(imageQueue);
  return true;
}

bool Sheetrelay_OnPostCreate(Instance *) { return true; }

void Sheetrelay_OnDestroy(Instance *) {
  if (imageQueue) ImageQueue::Stop(imageQueue);
  if (saveSettingsOnExit && !SaveSettings()) {
    char path[zovra::sys::MAX_LOCATION];
    SettingsFilePath(path);
    PrintProgramLine((std::string("Error writing settings file ") + path + "\n").c_str());
  }
  ReleaseSettings();
}

/* ---- About ---- */

bool About_OpenWebPage(Instance *, int, int, uint32) {
  if (PRODUCT_WEB_ADDRESS[0]) zovra::sys::ShellOpen("%s", PRODUCT_WEB_ADDRESS);
  return true;
}

bool About_LicensesClicked(Instance * self, Instance *, int, int, uint32) {
  OpenLicenses(self);
  return true;
}

bool About_OnKeyDown(Instance * self, uint32 key, uint32) {
  if (key == KeyCode::escape) Window::Destroy(self, 0);
  return true;
}

void HandCursor(Instance * window) {
  if (zovra::gui::guiApp && window)
    Window::cursor.Set(window, zovra::gui::GuiApplication::GetCursor(zovra::gui::guiApp, 8 /* hand */));
}

}  // namespace

bool Sheetrelay_DICOMConfigSelected(Instance *, Instance *, uint32) {
  RunDICOMConfiguration();
  return true;
}

bool Sheetrelay_AboutSelected(Instance * self, Instance *, uint32) {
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

  Instance * bar = Menu::New();
  if (bar) {
    d->fileMenu = NewMenu(bar, "File", KeyCode::f);
    d->dicomConfigItem =
        NewItem(d->fileMenu, "DICOM Configuration...", KeyCode::c, PredefinedKey::altF7, Sheetrelay_DICOMConfigSelected);
    AddDivider(d->fileMenu);
    d->exitItem = NewItem(d->fileMenu, "Exit", KeyCode::x, PredefinedKey::altF4, zovra::gui::Window_MenuFileExit);
    AddDivider(bar);
    d->helpMenu = NewMenu(bar, "Help", KeyCode::h);
    d->aboutItem = NewItem(d->helpMenu, "About...", KeyCode::a, KeyCode::f1, Sheetrelay_AboutSelected);
    Window::menu.Set(self, bar);
  }
  return true;
}

void Sheetrelay::Destruct(Instance * self) {
  Data * d = Of(self);
  for (Instance ** held : {&d->aboutItem, &d->helpMenu, &d->exitItem, &d->dicomConfigItem, &d->fileMenu})
    ReleaseControl(*held);
}

void Sheetrelay::Describe(ClassBuilder<Sheetrelay> & c) {
  c.Override(Window::OnCreate, Sheetrelay_OnCreate);
  c.Override(Window::OnDestroy, Sheetrelay_OnDestroy);
  c.Override(Window::OnPostCreate, Sheetrelay_OnPostCreate);
}

bool AboutSheetrelay::Construct(Instance * self) {
  Data * d = Of(self);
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
  for (Instance ** held : {&d->title, &d->logo, &d->webLink, &d->licensesButton, &d->okButton}) ReleaseControl(*held);
}

void AboutSheetrelay::Describe(ClassBuilder<AboutSheetrelay> & c) { c.Override(Window::OnKeyDown, About_OnKeyDown); }

}  // namespace zovra::app
