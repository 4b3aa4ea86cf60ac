/* The main window's page, Load, Save, Scan, Send, cancel and look-up commands.
 *
 * Each runs on the main window from its button or menu item. While a scan's transfer runs, the
 * progress window processes input: every command then does nothing, so no second scan, Send or
 * Load starts and the scanner stays.
 */
#include "app/mainWindow.h"

#include <string>
#include <vector>

#include "app/formFields.h"
#include "app/formRules.h"
#include "app/imageQueue.h"
#include "app/pages.h"
#include "app/programBoxes.h"
#include "app/queueStatus.h"
#include "app/scanner.h"
#include "app/sheetrelay.h"
#include "app/studyInfo.h"
#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/core/control.h"
#include "gui/core/keyCodes.h"
#include "gui/dialogs/messageBox.h"
#include "object/containers/container.h"

#ifdef MessageBox
#undef MessageBox
#endif

namespace zovra::app {

using zovra::gui::DialogResult;
using zovra::gui::Window;
using zovra::gui::controls::Button;
using zovra::gui::controls::DataRow;
using zovra::gui::controls::ListBox;
using zovra::gui::dialogs::MessageBoxType;

namespace {

PageControls PagesOf(Instance * self) {
  Sheetrelay::Data * d = Sheetrelay::Of(self);
  return {self, d->images, &d->currentImage, d->preview, d->pageLabel, d->previousImageButton, d->nextImageButton};
}

/* The log's list box, or null. */
Instance * LogList(Instance * self) {
  Instance * log = Sheetrelay::Of(self)->queueLog;
  return log ? QueueStatus::Of(log)->list : nullptr;
}

}  // namespace

void Sheetrelay::OnLoad(Instance * self) {
  if (PageTransferRunning()) return;
  std::vector<std::string> paths;
  if (!ChooseLoadPaths(self, paths)) return;
  LoadPages(PagesOf(self), paths);
}

void Sheetrelay::OnSave(Instance * self) {
  if (PageTransferRunning() || PageCount(Of(self)->images) == 0) return;
  std::string path;
  if (!ChooseSavePath(self, path)) return;
  SavePages(PagesOf(self), path.c_str());
}

void Sheetrelay::OnScan(Instance * self) {
  if (PageTransferRunning()) return;
  ScanPages(PagesOf(self), &Of(self)->scanner);
}

void Sheetrelay::OnSend(Instance * self) {
  Data * d = Of(self);
  if (PageTransferRunning()) return;
  if (PageCount(d->images) == 0) return;
  /* The operator who pressed Send hears why nothing went: a field missing, a typed value that could
     not be read, a value that breaks its element. */
  const char * missing = !*TextOf(d->lastNameBox) ? "Last Name" : !*TextOf(d->patientIDBox) ? "Patient ID" : nullptr;
  if (missing) {
    ShowProgramBox(self, "Send Image", (std::string("This value is needed to send: ") + missing).c_str());
    return;
  }
  const char * field = ReadTypedValues(self);
  if (!field) field = FieldThatDoesNotFit(self);
  if (field) {
    ShowProgramBox(self, "Send Image", (std::string("This value cannot be sent: ") + field).c_str());
    return;
  }
  if (AskOperator(self, "Send Image", "Send Image(s)?", (int)MessageBoxType::okCancel) != (int64)DialogResult::ok)
    return;
  Instance * info = StudyInfo::New();
  if (!info) return;
  eInstance_IncRef(info);
  FormToStudyInfo(self, info);
  /* The preview lets go of the page before the queue may release it. */
  Instance * shown = zovra::gui::controls::Picture::Of(d->preview)->bitmapImage;
  if (shown) zovra::gui::controls::Picture::bitmapImage.Set(d->preview, nullptr);
  if (!imageQueue || !ImageQueue::AddImages(imageQueue, d->images, info)) {
    eInstance_DecRef(info);
    RefreshPreview(PagesOf(self));
    ShowProgramBox(self, "Send Image", "Error adding image(s) to the queue");
    return;
  }
  if (d->lastStudy) eInstance_DecRef(d->lastStudy);
  d->lastStudy = info;
  Window::disabled.Set(d->lastStudyButton, false);
  if (d->clearButton) Button::NotifyClicked.Through(d->clearButton, self, d->clearButton, 0, 0, 0u);
  zovra::com::Container::Free(d->images);
  ForgetStudy(self);
  RefreshPreview(PagesOf(self));
}

void Sheetrelay::OnPreviousImage(Instance * self) {
  if (!PageTransferRunning()) PreviousPage(PagesOf(self));
}

void Sheetrelay::OnNextImage(Instance * self) {
  if (!PageTransferRunning()) NextPage(PagesOf(self));
}

void Sheetrelay::OnDeleteImage(Instance * self) {
  if (!PageTransferRunning()) DeletePage(PagesOf(self));
}

void Sheetrelay::OnClearImages(Instance * self) {
  if (!PageTransferRunning()) ClearPages(PagesOf(self));
}

void Sheetrelay::OnPreviewClicked(Instance * self) {
  if (!PageTransferRunning()) ViewCurrentPage(PagesOf(self));
}

/* As if Delete were pressed on the log's current row: the log asks, then cancels. */
void Sheetrelay::OnCancelStudy(Instance * self) {
  if (PageTransferRunning()) return;
  Instance * list = LogList(self);
  if (!list) return;
  zovra::gui::NotifyMaster(ListBox::NotifyKeyDown, list, ListBox::currentRow.Get(list),
                           (uint32)zovra::gui::KeyCode::del, (unichar)0);
}

void Sheetrelay::OnCancelAll(Instance * self) {
  if (PageTransferRunning()) return;
  if (AskOperator(self, "Confirm Cancel Queued Study", "Cancel all queued studies?", (int)MessageBoxType::yesNo) !=
      (int64)DialogResult::yes)
    return;
  Instance * list = LogList(self);
  if (!list || !imageQueue) return;
  for (Instance * row = ListBox::firstRow.Get(list); row;) {
    Instance * next = DataRow::Of(row)->next;
    ImageQueue::CancelStudy(imageQueue, row);
    row = next;
  }
}

void Sheetrelay::ShowForOperator(Instance * self) {
  Data * d = Of(self);
  RefreshPreview(PagesOf(self));
  if (!d->scanner) {
    d->scanner = GetScanner(false);
    if (d->scanner) eInstance_IncRef(d->scanner);
  }
  if (d->lastNameBox) zovra::gui::Window_Activate(d->lastNameBox);
}

bool Sheetrelay::MayClose(Instance *) { return !PageTransferRunning(); }

}  // namespace zovra::app
