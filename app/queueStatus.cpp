/* QueueStatus: the log window, its status colours, its Delete key, and its QueueLog face. */
#include "app/queueStatus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/imageQueue.h"
#include "app/pleaseWait.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/listBox.h"
#include "gui/controls/progressBar.h"
#include "gui/controls/typeHooks.h"
#include "gui/core/anchor.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "object/memory/memory.h"
#include "object/registry/heldReference.h"
#include "object/text/stringUtilities.h"

/* The Win32 headers name their own message box function with a macro of this name. */
#ifdef MessageBox
#undef MessageBox
#endif

namespace zovra::app {

using zovra::gfx::FontResource;
using zovra::gui::Window;
using zovra::gui::controls::DataDisplayFlags;
using zovra::gui::controls::DataField;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;

/* ---- ColoredString ---- */

uint32 StatusColor(const char * status) {
  // Needs a non-null `status` (strcmp), which ColoredString_OnDisplay checks. Gives one colour to
  // "QUEUED", a second to "PENDING" and to any text containing '/', such as the progress "3/10",
  // and a third to "SUCCESS". Every other status (ERROR, LOADERR, FAILED, CANCELLED and the rest)
  // gets the fourth.
  if (!strcmp(status, "QUEUED")) return 0xFF800080;
  if (!strcmp(status, "PENDING") || strchr(status, '/')) return 0xFF0000FF;
  if (!strcmp(status, "SUCCESS")) return 0xFF008000;
  return 0xFFFF0000;
}

// Sets the status colour only when the row is not both selected and in an active list, so a
// highlighted row keeps the list's own selection colours. The font comes from the QueueStatus
// window passed as `fieldData`, which Construct stores as the status field's userData. The default
// display then draws the text.
void ColoredString_OnDisplay(Class * _class, const char * text, Instance * surface, int x, int y, int width,
                             void * fieldData, int alignment, uint displayFlags) {
  if (text) {
    if (!(DataDisplayFlags::selected.Get(displayFlags) && DataDisplayFlags::active.Get(displayFlags)))
      zovra::gfx::Surface_SetForeground(surface, StatusColor(text));
    // The class check keeps a field whose userData is not a QueueStatus window, or is null, from
    // being read as one; such text keeps the surface's current font.
    Instance * window = static_cast<Instance *>(fieldData);
    if (window && eClass_IsDerived(window->_class, QueueStatus::_class) && QueueStatus::Of(window)->font)
      zovra::gfx::Surface_TextFont(surface, FontResource::Of(QueueStatus::Of(window)->font)->font);
  }
  // Passes null field data: `fieldData` here holds the window, not anything the default display
  // uses.
  zovra::gui::controls::Default_OnDisplay(_class, (void *)text, surface, x, y, width, nullptr,
                                          (zovra::gfx::Alignment)alignment, displayFlags);
}

void ColoredString::Describe(ClassBuilder<ColoredString> & c) { c.OnDisplay(ColoredString_OnDisplay); }

/* ---- QueueStatus ---- */

static Instance * cancellingQueue;

// Sets the queue that a confirmed Delete cancels on. While it is null, the dialog still appears
// but a "yes" cancels nothing.
void SetCancellingQueue(Instance * imageQueue) { cancellingQueue = imageQueue; }

/* The Delete key asks first, even on a row whose study is no longer queued. Other keys are the
   list's own. */
static bool QueueStatus_NotifyKeyDown(Instance *, Instance * list, Instance * row, uint32 key, unichar) {
  // Only the Delete key on an existing row opens the dialog; every other case returns at once.
  if (key != zovra::gui::KeyCode::del || !row) return true;
  const char * tag = QueueStatus::RowTag(row);
  // The tag is the text the sender finds a study's line by (its "Added UID"); a row without one
  // shows an empty UID.
  const std::string contents = std::string("Cancel this queued study?\nUID: ") + (tag ? tag : "");
  Instance * box = zovra::gui::dialogs::MessageBox::New();
  if (!box) return true;
  // The extra reference keeps the box alive for the whole modal loop; it is dropped once the
  // answer is read.
  eInstance_IncRef(box);
  Window::master.Set(box, Window::Of(list)->master);
  Window::text.Set(box, "Confirm Cancel Queued Study");
  zovra::gui::dialogs::MessageBox::contents.Set(box, contents.c_str());
  zovra::gui::dialogs::MessageBox::type.Set(box, zovra::gui::dialogs::MessageBoxType::yesNo);
  const int64 answer = zovra::gui::Window_Modal(box);
  eInstance_DecRef(box);
  // CancelStudy gets the row itself, not its tag. Any answer other than "yes" leaves the study
  // queued.
  if (answer == (int64)zovra::gui::DialogResult::yes && cancellingQueue)
    ImageQueue::CancelStudy(cancellingQueue, row);
  return true;
}

// A null `type` leaves the field's data type unset, as for the patient name column.
static Instance * NewField(Class * type, const char * header, int width) {
  Instance * field = NewHeld(DataField::_class);
  if (!field) return nullptr;
  if (type) DataField::dataType.Set(field, type);
  DataField::header.Set(field, header);
  DataField::width.Set(field, width);
  return field;
}

bool QueueStatus::Construct(Instance * self) {
  Data * d = Of(self);
  Module * module = self->_class->module;
  d->list = NewHeld(ListBox::_class);
  d->font = NewHeld(FontResource::_class);
  d->nameField = NewField(nullptr, "Patient Name", 140);
  d->timeField = NewField(eSystem_FindClass(module, "zovra::sys::DateTime"), "Sent Time", 150);
  d->statusField = NewField(ColoredString::_class, "Status", 80);
  // Construct fails when any of the five held objects could not be made. The checks come before
  // any of them is used.
  if (!d->list || !d->font || !d->nameField || !d->timeField || !d->statusField) return false;

  Window::parent.Set(d->list, self);
  Window::text.Set(d->list, "Send Image Status Log");
  zovra::gui::Anchor fill{};
  // A zero offset on all four sides makes the list fill the window.
  for (zovra::gui::AnchorValue * v : {&fill.left, &fill.top, &fill.right, &fill.bottom})
    *v = {zovra::gui::AnchorValueType::offset, {0}};
  Window::anchor.Set(d->list, fill);
  ListBox::hasHeader.Set(d->list, true);
  ListBox::NotifyKeyDown.SetOn(d->list, &QueueStatus_NotifyKeyDown);

  FontResource::faceName.Set(d->font, "Tahoma");
  FontResource::size.Set(d->font, 8.25f);
  FontResource::bold.Set(d->font, true);
  zovra::gui::Window_AddResource(self, d->font);

  // This is how ColoredString_OnDisplay reaches the window and its bold font.
  DataField::userData.Set(d->statusField, self);
  for (Instance * field : {d->nameField, d->timeField, d->statusField}) ListBox::AddField(d->list, field);
  return true;
}

// Each row's tag holds a string copied by AddRow. The copies are freed and zeroed here, before the
// list is released, so that nothing later reads a freed tag.
void QueueStatus::Destruct(Instance * self) {
  Data * d = Of(self);
  /* The tags are the window's copies. */
  if (d->list)
    for (Instance * row = ListBox::firstRow.Get(d->list); row; row = DataRow::Of(row)->next) {
      ::eSystem_Delete(reinterpret_cast<void *>((intptr_t)DataRow::Of(row)->tag));
      DataRow::Of(row)->tag = 0;
    }
  ReleaseHeld(d->statusField);
  ReleaseHeld(d->timeField);
  ReleaseHeld(d->nameField);
  ReleaseHeld(d->font);
  ReleaseHeld(d->list);
}

Instance * QueueStatus::AddRow(Instance * self, const char * tag, const char * patientName,
                               const zovra::sys::DateTime & time) {
  Data * d = Of(self);
  Instance * row = ListBox::AddRow(d->list);
  if (!row) return nullptr;
  // A null tag is stored as a copy of an empty string, so RowTag and FindRow never meet a null tag
  // on a row made here.
  DataRow::Of(row)->tag = (int64)(intptr_t)zovra::sys::CopyString(tag ? tag : "");
  DataRow::SetData(row, d->nameField, patientName ? patientName : "");
  DataRow::SetData(row, d->timeField, &time);
  return row;
}

Instance * QueueStatus::FindRow(Instance * self, const char * tag) {
  if (!tag) return nullptr;
  // The search is linear and returns the first match, so of two rows with the same tag only the
  // earlier one is ever found.
  for (Instance * row = ListBox::firstRow.Get(Of(self)->list); row; row = DataRow::Of(row)->next) {
    const char * rowTag = RowTag(row);
    if (rowTag && !strcmp(rowTag, tag)) return row;
  }
  return nullptr;
}

const char * QueueStatus::RowTag(Instance * row) {
  return row ? reinterpret_cast<const char *>((intptr_t)DataRow::Of(row)->tag) : nullptr;
}

void QueueStatus::SetStatus(Instance * self, Instance * row, const char * status) {
  // A null row is ignored; the text is drawn in its status colour by ColoredString.
  if (row) DataRow::SetData(row, Of(self)->statusField, status);
}

const char * QueueStatus::Status(Instance * self, Instance * row) {
  return row ? static_cast<const char *>(DataRow::GetData(row, Of(self)->statusField)) : nullptr;
}

void QueueStatus::Describe(ClassBuilder<QueueStatus> & c) {
  c.Member("list", "zovra::gui::controls::ListBox", &Data::list);
  c.Member("font", "zovra::gfx::FontResource", &Data::font);
  c.Member("patientNameField", "zovra::gui::controls::DataField", &Data::nameField);
  c.Member("sentTimeField", "zovra::gui::controls::DataField", &Data::timeField);
  c.Member("statusField", "zovra::gui::controls::DataField", &Data::statusField);
}

/* ---- QueueStatusLog ---- */

QueueStatusLog::~QueueStatusLog() { QueuingEnded(); }

void * QueueStatusLog::AddLine(const char * tag, const char * patientName, const zovra::sys::DateTime & time) {
  return QueueStatus::AddRow(window, tag, patientName, time);
}

void * QueueStatusLog::FindLine(const char * tag) { return QueueStatus::FindRow(window, tag); }

const char * QueueStatusLog::LineTag(void * line) { return QueueStatus::RowTag(static_cast<Instance *>(line)); }

void QueueStatusLog::SetStatus(void * line, const char * status) {
  QueueStatus::SetStatus(window, static_cast<Instance *>(line), status);
}

void QueueStatusLog::MakeCurrent(void * line) {
  Instance * list = QueueStatus::Of(window)->list;
  ListBox::currentRow.Set(list, static_cast<Instance *>(line));
  const zovra::sys::Point scroll = Window::Of(list)->scroll;
  // Keeps the horizontal scroll and moves the vertical one to the height of the scroll area, which
  // brings the end of the list into view.
  Window::scroll.Set(list, {scroll.x, Window::Of(list)->scrollArea.h});
}

void QueueStatusLog::Redraw() { zovra::gui::Window_Update(QueueStatus::Of(window)->list, nullptr); }

void QueueStatusLog::QueuingStarted(int pages) {
  // Any earlier dialog is closed first, so at most one is held at a time.
  QueuingEnded();
  pleaseWait = NewHeld(PleaseWait::_class);
  if (!pleaseWait) return;
  Instance * root = Window::created.Get(window) ? Window::rootWindow.Get(window) : nullptr;
  if (root) Window::master.Set(pleaseWait, root);
  // A negative page count becomes a range of 0.
  zovra::gui::controls::ProgressBar::range.Set(PleaseWait::Of(pleaseWait)->progress, (uint32)(pages > 0 ? pages : 0));
  Window::isModal.Set(pleaseWait, true);
  // When the window cannot be created, the dialog is released, and later calls to QueuingProgress
  // then do nothing.
  if (!Window::Create(pleaseWait)) {
    ReleaseHeld(pleaseWait);
    return;
  }
  if (zovra::gui::guiApp) zovra::gui::GuiApplication::UpdateDisplay(zovra::gui::guiApp);
}

void QueueStatusLog::QueuingProgress(int done) {
  if (!pleaseWait) return;
  // A negative count is shown as 0.
  zovra::gui::controls::ProgressBar::progress.Set(PleaseWait::Of(pleaseWait)->progress, (uint32)(done > 0 ? done : 0));
  if (zovra::gui::guiApp) zovra::gui::GuiApplication::UpdateDisplay(zovra::gui::guiApp);
}

void QueueStatusLog::QueuingEnded() {
  if (!pleaseWait) return;
  // The window is destroyed only if it was created and is still standing; the reference is
  // released in every case.
  if (Window::created.Get(pleaseWait) && !Window::destroyed.Get(pleaseWait)) Window::Destroy(pleaseWait, 0);
  ReleaseHeld(pleaseWait);
}

bool RegisterQueueStatusModule(Module * module) {
  return RegisterRuntimeClasses<ColoredString, QueueStatus>(module);
}

}  // namespace zovra::app
