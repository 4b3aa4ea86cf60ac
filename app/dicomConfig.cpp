/* The DICOM configuration dialog and command. */
#include "app/dicomConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/formFields.h"
#include "app/formHelpers.h"
#include "app/imageQueue.h"
#include "app/programBoxes.h"
#include "app/queueLog.h"
#include "app/settings.h"
#include "app/settingsValues.h"
#include "app/sheetrelay.h"
#include "app/studyLookUp.h"
#include "dicom/dicomServices.h"
#include "dicom/myDicomSocket.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/editBox.h"
#include "gui/core/control.h"
#include "gui/core/dialogRunner.h"
#include "gui/core/keyCodes.h"
#include "gui/core/windowModal.h"
#include "object/memory/memory.h"
#include "object/text/stringUtilities.h"
#include "system/net/network.h"
#include "system/net/service.h"

namespace zovra::app {

namespace {

using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Label;
using zovra::gui::controls::SavingDataBox;
using zovra::gui::controls::DataBox;

// Returns null when the label cannot be made. The caller stores the result in the dialog's data,
// and Destruct releases it there.
Instance * NewHeading(Instance * parent, const char * caption, int x, int y) {
  Instance * label = NewControl(Label::_class, parent, x, y);
  if (!label) return nullptr;
  Window::caption.Set(label, caption);
  Window::font.Set(label, NewFont("Tahoma", 12, true));
  return label;
}

// The box edits `*value` in place through its data pointer, typed as the runtime class "int"
// looked up in the parent's module. `value` points into the dialog's own data, so it lives as long
// as the box. Returns null when the box cannot be made.
Instance * NewPortBox(Instance * parent, int32_t * value, int x, int y) {
  Instance * box = NewControl(SavingDataBox::_class, parent, x, y);
  if (!box) return nullptr;
  SizeOf(box, 54, 19);
  DataBox::Of(box)->type = eSystem_FindClass(parent->_class->module, "int");
  DataBox::Of(box)->data = value;
  return box;
}

// The settings own their strings: the old one is deleted and a copy of `value` is stored, so the
// edit box's text can change afterwards without touching the settings.
void Replace(char ** text, const char * value) {
  eSystem_Delete(*text);
  *text = zovra::sys::CopyString(value);
}

bool DICOMConfig_EchoClicked(Instance * self, Instance *, int, int, uint32) {
  // Returning true whatever EchoTest did; its outcome is shown in boxes, not through this result.
  EchoTest(self);
  return true;
}

/* The first field whose value cannot be used, named in a box over the dialog and made active;
   false when there is none. The port boxes' typed text is read first. `titlesOnly`: the AE titles
   alone, which the C-Echo sends (its port has its own box). */
bool RefuseUnusableField(Instance * self, bool titlesOnly) {
  auto * d = DICOMConfig::Of(self);
  // Saving pushes each port box's typed text into portValue/thisPortValue first; without this,
  // PortFault would judge the value loaded before the operator typed.
  for (Instance * box : {d->pacsPortBox, d->thisPortBox})
    if (box) zovra::gui::controls::DataBox_SaveData(box);
  // The entries follow the tab order, so the fault named is the one nearest the top of the dialog.
  const struct {
    const char * name;
    Instance * field;
    std::string fault;
    bool title;
  } fields[] = {{"PACS Port", d->pacsPortBox, PortFault(d->portValue), false},
                {"PACS AE Title", d->pacsAETitleBox, AETitleFault(TextOf(d->pacsAETitleBox)), true},
                {"Port of This Application", d->thisPortBox, PortFault(d->thisPortValue), false},
                {"AE Title of This Application", d->thisAETitleBox, AETitleFault(TextOf(d->thisAETitleBox)), true}};
  for (const auto & f : fields) {
    // With `titlesOnly`, port faults are passed over; EchoTest checks its own port range before
    // connecting.
    if (f.fault.empty() || (titlesOnly && !f.title)) continue;
    const std::string text = std::string(f.name) + ": " + f.fault;
    // The box is owned by the dialog only while its window exists, otherwise it has no owner.
    ShowProgramBox(Window::created.Get(self) ? self : nullptr, "DICOM Configuration", text.c_str());
    if (f.field && Window::created.Get(f.field)) zovra::gui::Window_Activate(f.field);
    return true;
  }
  return false;
}

// Null and "" compare equal, so an empty box matches a settings member that was never set.
bool SameText(const char * a, const char * b) { return strcmp(a ? a : "", b ? b : "") == 0; }

/* A value C-Echo would send that is still the default the start put in for one it could not read,
   named in a box over the dialog and made active: the operator never chose it. False when there is
   none. */
bool RefuseUnreadValue(Instance * self) {
  // Without a settings object there is no loaded value to compare against, so nothing is refused.
  if (!settings) return false;
  const auto * s = DICOMScanSettings::Of(settings);
  auto * d = DICOMConfig::Of(self);
  const struct {
    const char * member;
    const char * name;
    Instance * field;
    bool unchanged;
  } fields[] = {{"ipAddress", "PACS IP Address", d->pacsAddressBox, SameText(TextOf(d->pacsAddressBox), s->ipAddress)},
                {"port", "PACS Port", d->pacsPortBox, d->portValue == s->port},
                {"aeTitle", "PACS AE Title", d->pacsAETitleBox, SameText(TextOf(d->pacsAETitleBox), s->aeTitle)},
                {"thisAETitle", "AE Title of This Application", d->thisAETitleBox,
                 SameText(TextOf(d->thisAETitleBox), s->thisAETitle)}};
  for (const auto & f : fields) {
    // A field is refused only when both hold: its text still equals the loaded value, and
    // FilledInForUnread reports that member, named by its settings member name, as filled in for
    // an unread value.
    if (!f.unchanged || !FilledInForUnread(f.member)) continue;
    const std::string text = std::string(f.name) + ": the settings file's value could not be read";
    ShowProgramBox(Window::created.Get(self) ? self : nullptr, "DICOM Configuration", text.c_str());
    if (f.field && Window::created.Get(f.field)) zovra::gui::Window_Activate(f.field);
    return true;
  }
  return false;
}

/* OK closes the dialog only over values the program can use. */
bool DICOMConfig_OkClicked(Instance * self, Instance * button, int x, int y, uint32 mods) {
  // A refused field leaves the dialog open with the offending field active; the click still counts
  // as handled.
  if (RefuseUnusableField(self, false)) return true;
  return zovra::gui::Window_ButtonCloseDialog(self, button, x, y, mods);
}

bool DICOMConfig_OnCreate(Instance * self) {
  // If the host name cannot be had, `address` stays "" and the read-only box shows empty.
  char host[256] = "";
  char address[64] = "";
  if (zovra::net::GetHostName(host, sizeof host)) zovra::net::GetAddressFromName(host, address);
  SetTextOf(DICOMConfig::Of(self)->thisAddressBox, address);
  return true;
}

bool DICOMConfig_OnPostCreate(Instance * self) {
  // Focus goes to the first PACS field once the window exists; activating it before creation would
  // have no window to act on.
  if (Instance * box = DICOMConfig::Of(self)->pacsAddressBox) zovra::gui::Window_Activate(box);
  return true;
}

bool DICOMConfig_OnKeyDown(Instance * self, uint32 key, uint32) {
  // The dialog is closed with the cancel result, so RunDICOMConfiguration skips ApplyDICOMConfig
  // and the settings stay as they were.
  if (key == zovra::gui::KeyCode::escape) Window::Destroy(self, (int64)zovra::gui::DialogResult::cancel);
  return true;
}

}  // namespace

bool DICOMConfig::Construct(Instance * self) {
  Data * d = Of(self);
  Window::caption.Set(self, "DICOM Configuration");
  Window::background.Set(self, DIALOG_BACKGROUND);
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::fixed);
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::size.Set(self, {308, 260});
  // autoCreate is off: the one dialog object is built here and given a window only when RunDialog
  // runs it.
  Window::autoCreate.Set(self, false);

  // Each label sits 24 pixels above its box (y 48 over 72, 144 over 168), and NewFieldLabel ties
  // it to that box.
  d->pacsHeading = NewHeading(self, "PACS Configuration", 16, 16);
  d->pacsAddressBox = NewControl(EditBox::_class, self, 16, 72);
  SizeOf(d->pacsAddressBox, 118, 19);
  d->pacsAddressLabel = NewFieldLabel(self, d->pacsAddressBox, "IP Address", 16, 48);
  d->pacsPortBox = NewPortBox(self, &d->portValue, 144, 72);
  d->pacsPortLabel = NewFieldLabel(self, d->pacsPortBox, "Port", 144, 48);
  d->pacsAETitleBox = NewControl(EditBox::_class, self, 208, 72);
  d->pacsAETitleLabel = NewFieldLabel(self, d->pacsAETitleBox, "AE Title", 208, 48);
  d->echoButton = NewControl(Button::_class, self, 208, 96);
  if (Instance * b = d->echoButton) {
    Window::caption.Set(b, "C-Echo");
    SizeOf(b, 80, 21);
    Window::hotKey.Set(b, zovra::gui::PredefinedKey::altC);
    Button::NotifyClicked.SetOn(b, &DICOMConfig_EchoClicked);
  }

  d->ownHeading = NewHeading(self, "This Application", 16, 112);
  // Only OnCreate fills this box, with the host's address. ApplyDICOMConfig never reads it, so it
  // only shows a value.
  d->thisAddressBox = NewControl(EditBox::_class, self, 16, 168);
  if (Instance * b = d->thisAddressBox) {
    SizeOf(b, 118, 19);
    // Made transparent and read-only, the box displays the address but cannot be edited.
    Window::opacity.Set(b, 0);
    EditBox::readOnly.Set(b, true);
  }
  d->thisAddressLabel = NewFieldLabel(self, d->thisAddressBox, "IP Address", 16, 144);
  d->thisPortBox = NewPortBox(self, &d->thisPortValue, 144, 168);
  d->thisPortLabel = NewFieldLabel(self, d->thisPortBox, "Port", 144, 144);
  d->thisAETitleBox = NewControl(EditBox::_class, self, 208, 168);
  d->thisAETitleLabel = NewFieldLabel(self, d->thisAETitleBox, "AE Title", 208, 144);
  d->useCircumflexBox = NewControl(Button::_class, self, 16, 200);
  if (Instance * b = d->useCircumflexBox) {
    Window::caption.Set(b, "Use ^ for Lookup (Not for Osirix)");
    Button::isCheckbox.Set(b, true);
  }
  d->okButton = NewControl(Button::_class, self, 208, 200);
  if (Instance * b = d->okButton) {
    Window::caption.Set(b, "OK");
    SizeOf(b, 81, 22);
    Window::isDefault.Set(b, true);
    // The button's id is DialogResult::ok, the value RunDICOMConfiguration requires from RunDialog
    // before it applies anything.
    Window::id.Set(b, (int64)zovra::gui::DialogResult::ok);
    Button::NotifyClicked.SetOn(b, &DICOMConfig_OkClicked);
  }
  return true;
}

void DICOMConfig::Destruct(Instance * self) {
  Data * d = Of(self);
  // Every control pointer in Data is released here. The two port ints need no release.
  for (Instance ** control :
       {&d->pacsHeading, &d->pacsAddressLabel, &d->pacsAddressBox, &d->pacsPortLabel, &d->pacsPortBox,
        &d->pacsAETitleLabel, &d->pacsAETitleBox, &d->echoButton, &d->ownHeading, &d->thisAddressLabel,
        &d->thisAddressBox, &d->thisPortLabel, &d->thisPortBox, &d->thisAETitleLabel, &d->thisAETitleBox,
        &d->useCircumflexBox, &d->okButton})
    ReleaseHeld(*control);
}

void DICOMConfig::Describe(ClassBuilder<DICOMConfig> & c) {
  // The two port ints are registered as private "int" members, in the order the header's Data
  // lists them.
  c.Member("portValue", "int", &Data::portValue, privateAccess);
  c.Member("thisPortValue", "int", &Data::thisPortValue, privateAccess);
  c.Override(Window::OnCreate, DICOMConfig_OnCreate);
  c.Override(Window::OnPostCreate, DICOMConfig_OnPostCreate);
  c.Override(Window::OnKeyDown, DICOMConfig_OnKeyDown);
}

// Every field is reloaded from `settings` on each run, so text typed before a cancel is discarded.
void LoadDICOMConfig(Instance * dialog) {
  if (!dialog || !settings) return;
  auto * s = DICOMScanSettings::Of(settings);
  auto * d = DICOMConfig::Of(dialog);
  if (d->useCircumflexBox) Button::checked.Set(d->useCircumflexBox, s->useCircumflexForCFind != 0);
  SetTextOf(d->pacsAETitleBox, s->aeTitle);
  SetTextOf(d->pacsAddressBox, s->ipAddress);
  SetTextOf(d->thisAETitleBox, s->thisAETitle);
  // The port boxes show only their bound ints, so after these are set each box must be refreshed;
  // otherwise it would keep showing the previous run's number.
  d->portValue = s->port;
  d->thisPortValue = s->thisPort;
  if (d->pacsPortBox) zovra::gui::controls::DataBox_Refresh(d->pacsPortBox);
  if (d->thisPortBox) zovra::gui::controls::DataBox_Refresh(d->thisPortBox);
}

bool RestartListener() {
  using zovra::dicom::dicomListener;
  // Returns false without showing any box when there is no listener or no settings.
  if (!dicomListener || !settings) return false;
  auto * s = DICOMScanSettings::Of(settings);
  // The listener is stopped first, so a port that cannot be used leaves it stopped rather than
  // still running on the old port.
  zovra::net::Service::Stop(dicomListener);
  /* A port out of range would be cut to another one by the socket layer. */
  bool listening = false;
  if (PortInRange(s->thisPort)) {
    zovra::net::Service::port.Set(dicomListener, s->thisPort);
    // An empty or null AE title keeps whatever title the listener already had.
    if (s->thisAETitle && s->thisAETitle[0]) zovra::dicom::DICOMService::aeTitle.Set(dicomListener, s->thisAETitle);
    listening = zovra::net::Service::Start(dicomListener);
  }
  if (!listening) {
    // The longest int adds 11 characters to the 24-character text, which fits in 64.
    char text[64];
    snprintf(text, sizeof text, "Error listening on port %d", s->thisPort);
    ShowProgramBox(dicomConfig && Window::created.Get(dicomConfig) ? dicomConfig : nullptr,
                   "Sheetrelay: DICOM Listener", text);
  }
  return listening;
}

bool StartQueueOverUsableSettings() {
  // Each fault in `unusable` is expected to follow a '\n', because `at + 1` skips one character
  // before every part. For "\nA\nB" the loop takes "A" (1..2), then "B" (3..4), giving " A; B",
  // and the status reads "SETTINGS UNUSABLE: A; B".
  const std::string unusable = UnusableSettings();
  if (unusable.empty()) {
    // Returns true even when there is no image queue to start.
    if (imageQueue) ImageQueue::Start(imageQueue);
    return true;
  }
  /* One line of its own in the log, the values named after the status. */
  std::string faults;
  for (size_t at = 0, end; at < unusable.size(); at = end) {
    end = unusable.find('\n', at + 1);
    if (end == std::string::npos) end = unusable.size();
    faults += (faults.empty() ? " " : "; ") + unusable.substr(at + 1, end - at - 1);
  }
  zovra::sys::DateTime now{};
  now.GetLocalTime();
  // The line is made current so that the refusal is what the log shows.
  void * line = Log().AddLine("", "Queue and listener not started", now);
  Log().SetStatus(line, ("SETTINGS UNUSABLE:" + faults).c_str());
  Log().MakeCurrent(line);
  return false;
}

void ApplyDICOMConfig(Instance * dialog) {
  if (!dialog || !settings) return;
  auto * s = DICOMScanSettings::Of(settings);
  auto * d = DICOMConfig::Of(dialog);
  // Strings are copied out of the boxes (Replace); the box texts stay the dialog's.
  Replace(&s->aeTitle, TextOf(d->pacsAETitleBox));
  Replace(&s->ipAddress, TextOf(d->pacsAddressBox));
  Replace(&s->thisAETitle, TextOf(d->thisAETitleBox));
  // A missing checkbox stores false.
  s->useCircumflexForCFind = d->useCircumflexBox && Button::checked.Get(d->useCircumflexBox);
  s->port = d->portValue;
  s->thisPort = d->thisPortValue;
  /* OK only closes over usable values: what the start could not read is now the operator's. */
  SettingsChosen();

  // The queue is stopped before the new settings are copied into it and started after, so it runs
  // only over the new values.
  if (imageQueue) {
    ImageQueue::Stop(imageQueue);
    CopySettingsToQueue();
    ImageQueue::Start(imageQueue);
  }
  // Its result is not used here; a failure has already been shown in a box.
  RestartListener();

  // Saving is asked for both now and again on exit.
  saveSettingsOnExit = true;
  SaveSettingsOrSay();
}

void RunDICOMConfiguration() {
  if (!dicomConfig) return;
  LoadDICOMConfig(dicomConfig);
  // Any result other than ok, including Escape's cancel, returns without touching the settings.
  if (zovra::gui::RunDialog(dicomConfig) != (int64)zovra::gui::DialogResult::ok) return;
  ApplyDICOMConfig(dicomConfig);
}

void EchoTest(Instance * dialog) {
  // Without the request socket nothing is checked or shown.
  if (!dialog || !requestSocket) return;
  auto * d = DICOMConfig::Of(dialog);
  /* Titles OK would refuse are never sent, nor cut to fit; the port boxes' typed text is read. */
  if (RefuseUnusableField(dialog, true)) return;
  /* Nor are defaults standing in for values the start could not read, until typed over. */
  if (RefuseUnreadValue(dialog)) return;
  // Read after RefuseUnusableField has saved the port box, so this is the typed port.
  const int port = d->portValue;
  bool connected = false;
  // Port faults were skipped with titlesOnly, so the range is checked here; out of range, no
  // connection is tried.
  if (PortInRange(port))
    connected = zovra::dicom::MyDICOMSocket::Connect(requestSocket, zovra::dicom::cEcho, TextOf(d->pacsAddressBox),
                                                     port, TextOf(d->pacsAETitleBox), TextOf(d->thisAETitleBox));
  // On success the answer is handled elsewhere, and nothing more is shown here.
  if (connected) {
    /* The reply may never come: its wait is checked while the socket is open. */
    StartAnswerWaitCheck();
    return;
  }
  Instance * master = Window::created.Get(dialog) ? dialog : nullptr;
  // Two messages: a port in range means the connection itself failed, while a port out of range is
  // named, for example "Port 70000 is not between 1 and 65535".
  if (PortInRange(port)) {
    ShowProgramBox(master, "Connection Error", "Connection to PACS Failed");
  } else {
    char text[96];
    snprintf(text, sizeof text, "Connection to PACS Failed\nPort %d is not between 1 and 65535", port);
    ShowProgramBox(master, "Connection Error", text);
  }
  // Only the failure path enables the main window here; after a successful connect its state is
  // left as it is.
  if (mainWindow) Window::disabled.Set(mainWindow, false);
}

}  // namespace zovra::app
