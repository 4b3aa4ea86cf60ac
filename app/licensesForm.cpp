/* LicensesForm and LicenseTab. The texts are packed into the resource archive by the build
   (cmake/SheetrelayLicenses.cmake). */
#include "app/licensesForm.h"

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/controls/tabControl.h"
#include "gui/core/anchor.h"
#include "gui/core/window.h"
#include "gui/core/windowModal.h"
#include "object/registry/heldReference.h"
#include "system/fileOpen.h"

namespace zovra::app {

using zovra::gfx::FontResource;
using zovra::gui::Anchor;
using zovra::gui::AnchorValue;
using zovra::gui::AnchorValueType;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Label;
using zovra::gui::controls::Tab;
using zovra::gui::controls::TabControl;

// One entry per tab, in tab order: the tab's text and the resource path its licence is read from.
// The array is sized by licenseTabCount, so an extra entry fails to compile, while a missing one
// would leave the last entries null, and a null file makes the tab's setter load nothing.
const LicenseSource licenseSources[licenseTabCount] = {
    {"Zovra SDK", ":zovra.LICENSE"},
    {"SQLite", ":sqlite.LICENSE"},
    {"libjpeg", ":jpg.LICENSE"},
    {"libpng", ":png.LICENSE"},
    {"zlib", ":zlib.README"},
    {"Tango Icons", ":tango.COPYING"},
    {"CrystalIcons", ":crystalicons.LICENSE"},
    {"freetype", ":freetype.LICENSE"},
    {"harfbuzz", ":harfbuzz.LICENSE"},
    {"libffi", ":ffi.LICENSE"},
    {"UPX", ":upx.LICENSE"},
};

// An anchor value of the offset kind carrying `distance`; every anchor in this file is built from
// it.
static AnchorValue Offset(int distance) { return {AnchorValueType::offset, {distance}}; }

/* A font resource of `face` at `size` points; the window it is given to holds it. */
static Instance * Font(const char * face, float size, bool bold) {
  // A failed allocation returns null before any property is set, and the callers here hand that
  // null straight on as the window's font.
  Instance * font = FontResource::New();
  if (!font) return nullptr;
  FontResource::faceName.Set(font, face);
  FontResource::size.Set(font, size);
  FontResource::bold.Set(font, bold);
  return font;
}

/* ---- LicenseTab ---- */

static void LicenseTab_SetSourceFile(Instance * self, const char * name) {
  // Setter of `sourceFile`: a null name or a file that does not open returns early and leaves the
  // edit box as it was. The extra reference keeps the file alive for the whole load and is dropped
  // once EditBox_Load returns.
  Instance * box = LicenseTab::Of(self)->editBox;
  Instance * file = name ? zovra::sys::FileOpen(name, zovra::sys::FileOpenMode::read) : nullptr;
  if (!file) return;
  eInstance_IncRef(file);
  if (box) zovra::gui::controls::EditBox_Load(box, file);
  eInstance_DecRef(file);
}

// Gives the page its font, then a read-only, caret-less, multi-line edit box with both scroll
// bars, parented to the page and offset 10 on all four anchor values. Returns false only when the
// edit box cannot be created.
bool LicenseTab::Construct(Instance * self) {
  Data * d = Of(self);
  Window::font.Set(self, Font("Verdana", 10, false));
  d->editBox = NewHeld(EditBox::_class);
  if (!d->editBox) return false;
  Instance * box = d->editBox;
  Window::parent.Set(box, self);
  EditBox::multiLine.Set(box, true);
  Window::hasHorzScroll.Set(box, true);
  Window::hasVertScroll.Set(box, true);
  Window::borderStyle.Set(box, zovra::gui::BorderStyle::deep);
  Window::anchor.Set(box, Anchor{{Offset(10)}, {Offset(10)}, Offset(10), Offset(10)});
  EditBox::readOnly.Set(box, true);
  EditBox::noCaret.Set(box, true);
  return true;
}

// Drops the one reference Construct took on the edit box.
void LicenseTab::Destruct(Instance * self) { ReleaseHeld(Of(self)->editBox); }

void LicenseTab::Describe(ClassBuilder<LicenseTab> & c) {
  c.Member("editBox", "zovra::gui::controls::EditBox", &Data::editBox);
  // sourceFile has a setter and no getter, and the setter does not store the name: setting it
  // loads the text at once.
  c.Property<LicenseTab_SetSourceFile, nullptr>(sourceFile);
}

/* ---- LicensesForm ---- */

static Instance * NewLabel(Instance * form, int top, const char * text) {
  // A bold 10-point Tahoma label held by one reference and anchored only by its top offset;
  // returns null if it cannot be created.
  Instance * label = NewHeld(Label::_class);
  if (!label) return nullptr;
  Window::parent.Set(label, form);
  Anchor anchor{};
  anchor.top = Offset(top);
  Window::anchor.Set(label, anchor);
  Window::font.Set(label, Font("Tahoma", 10, true));
  Window::text.Set(label, text);
  return label;
}

bool LicensesForm::Construct(Instance * self) {
  Data * d = Of(self);
  Window::text.Set(self, "License Agreements");
  Window::background.Set(self, 0xE5EAF5);
  Window::hasClose.Set(self, true);
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::sizable);
  Window::clientSize.Set(self, {820, 400});

  d->tabControl = NewHeld(TabControl::_class);
  if (!d->tabControl) return false;
  Window::parent.Set(d->tabControl, self);
  Window::opacity.Set(d->tabControl, 0);
  // The tab control has opacity 0 over the form's background; its 60 and 40 offsets, against 10 on
  // the other two, leave room for the labels at tops 16 and 32 and the 22-high OK button 10 from
  // the bottom.
  Window::anchor.Set(d->tabControl, Anchor{{Offset(10)}, {Offset(60)}, Offset(10), Offset(40)});

  d->label1 = NewLabel(self, 16, "This program is based on these free open source software components.");
  d->label2 = NewLabel(self, 32, "By using it you agree to the terms and conditions of their individual licenses.");
  if (!d->label1 || !d->label2) return false;

  // Each tab gets its text and loads its licence before it joins the tab control; a tab that
  // cannot be created ends construction with false.
  for (int i = 0; i < licenseTabCount; i++) {
    Instance * tab = d->tabs[i] = NewHeld(LicenseTab::_class);
    if (!tab) return false;
    Window::text.Set(tab, licenseSources[i].tabText);
    LicenseTab::sourceFile.Set(tab, licenseSources[i].file);
    Tab::tabControl.Set(tab, d->tabControl);
  }

  d->button = NewHeld(Button::_class);
  if (!d->button) return false;
  Window::parent.Set(d->button, self);
  Window::text.Set(d->button, "OK");
  Anchor anchor{};
  anchor.bottom = Offset(10);
  Window::anchor.Set(d->button, anchor);
  Window::size.Set(d->button, {80, 22});
  Window::isDefault.Set(d->button, true);
  // The OK button closes the dialog through the window's stock handler.
  Button::NotifyClicked.SetOn(d->button, &zovra::gui::Window_ButtonCloseDialog);
  return true;
}

void LicensesForm::Destruct(Instance * self) {
  Data * d = Of(self);
  ReleaseHeld(d->button);
  // Releases in the reverse of the order Construct created them.
  for (Instance *& tab : d->tabs) ReleaseHeld(tab);
  ReleaseHeld(d->label2);
  ReleaseHeld(d->label1);
  ReleaseHeld(d->tabControl);
}

void LicensesForm::Describe(ClassBuilder<LicensesForm> & c) {
  c.Member("tabControl", "zovra::gui::controls::TabControl", &Data::tabControl);
  c.Member("label1", "zovra::gui::controls::Label", &Data::label1);
  c.Member("label2", "zovra::gui::controls::Label", &Data::label2);
  // The type string spells the array size as 11 and has to change together with licenseTabCount.
  c.Member("tabs", "LicenseTab[11]", &Data::tabs);
  c.Member("button", "zovra::gui::controls::Button", &Data::button);
}

bool RegisterLicensesFormModule(Module * module) { return RegisterRuntimeClasses<LicenseTab, LicensesForm>(module); }

}  // namespace zovra::app
