/* The program's boxes: modal MessageBoxes with the program's icon, and the DICOM operator seam. */
#include "app/programBoxes.h"

#include <cstdio>

#include "app/sheetrelay.h"
#include "app/studyLookUp.h"
#include "dicom/operatorSeam.h"
#include "graphics/graphicsResources.h"
#include "gui/core/window.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "system/thread.h"

namespace zovra::app {

namespace {

using zovra::gui::Window;
using zovra::gui::dialogs::MessageBox;

Instance * NewIcon() {
  Instance * icon = zovra::gfx::BitmapResource::New();
  if (icon) zovra::gfx::BitmapResource::fileName.Set(icon, PROGRAM_ICON);
  return icon;
}

void ModalBox(Instance * master, const char * caption, const char * text, uint32 background, bool wait) {
  Instance * box = MessageBox::_class ? MessageBox::New() : nullptr;
  if (!box) return;
  if (master) Window::master.Set(box, master);
  Window::caption.Set(box, caption);
  MessageBox::contents.Set(box, text);
  Window::background.Set(box, background);
  if (Instance * icon = NewIcon()) Window::icon.Set(box, icon);
  /* Modal either way: a box not waited for blocks its master too, or the key that answers it
     would also reach the dialog under it. Only the nested loop differs. */
  Window::isModal.Set(box, true);
  if (wait) {
    zovra::gui::Window_Modal(box);
  } else if (!Window::Create(box)) {
    eInstance_Delete(box);
  }
}

ProgramBoxShower shower = ModalBox;

/* The thread that installed the seam: the GUI's. Windows are touched there only; a DICOM socket
   served on another thread (the queue's) reaching one is a bug, which a debug build stops on. */
int64 seamThread = 0;

void OnGuiThread(const char * entry) {
  ZOVRA_CHECK(zovra::sys::GetCurrentThreadID() == seamThread, "fatal: %s called off the GUI thread\n", entry);
  (void)entry;
}

/* Boxes over the configuration dialog while it is open; the main window takes input again. */
struct ProgramSeam : zovra::dicom::OperatorSeam {
  void ShowMessage(const char * caption, const char * text, bool wait) override {
    OnGuiThread("ShowMessage");
    Instance * master = dicomConfig && Window::created.Get(dicomConfig) ? dicomConfig : nullptr;
    ShowProgramBox(master, caption, text, DIALOG_BACKGROUND, wait);
  }
  void EnableMainWindow() override {
    OnGuiThread("EnableMainWindow");
    if (mainWindow) Window::disabled.Set(mainWindow, false);
  }
  void Print(const char * text) override { PrintProgramLine(text); }

  /* The study selection window and the main window's look-up fields. */
  bool StudyWindowCreated() override {
    OnGuiThread("StudyWindowCreated");
    return studySelection && Window::created.Get(studySelection);
  }
  int StudyRowCount() override {
    OnGuiThread("StudyRowCount");
    return studySelection ? StudySelection::RowCount(studySelection) : 0;
  }
  void AddStudyRow(const zovra::dicom::StudyRow & row) override {
    OnGuiThread("AddStudyRow");
    if (studySelection) StudySelection::AddStudyRow(studySelection, row);
  }
  void SortStudyRows() override {
    OnGuiThread("SortStudyRows");
    if (studySelection) StudySelection::SortRows(studySelection);
  }
  /* The program closes the list only once the look-up is marked over: closing it while the
     look-up runs is the operator's cancel. */
  void DestroyStudyWindow() override {
    OnGuiThread("DestroyStudyWindow");
    if (StudyWindowCreated() && !StudySelection::Of(studySelection)->lookUpInProgress) Window::Destroy(studySelection, 0);
  }
  void SetLookUpFlag(bool on) override {
    OnGuiThread("SetLookUpFlag");
    if (studySelection) StudySelection::Of(studySelection)->lookUpInProgress = on;
  }
  zovra::dicom::StudyQuery LookUpFields() override {
    OnGuiThread("LookUpFields");
    return LookUpFieldsOf(mainWindow);
  }
};

ProgramSeam seam;

}  // namespace

void ShowProgramBox(Instance * master, const char * caption, const char * text, uint32 background, bool wait) {
  shower(master, caption, text, background, wait);
}

ProgramBoxShower SetProgramBoxShower(ProgramBoxShower next) {
  ProgramBoxShower old = shower;
  shower = next ? next : ModalBox;
  return old;
}

void PrintProgramLine(const char * text) {
  if (!text) return;
  fputs(text, stdout);
  fflush(stdout);
}

void InstallOperatorSeam() {
  seamThread = zovra::sys::GetCurrentThreadID();
  zovra::dicom::SetOperatorSeam(&seam);
}
void RemoveOperatorSeam() { zovra::dicom::SetOperatorSeam(nullptr); }

}  // namespace zovra::app
