/* The report progress: the modal "please wait" window with its bar, made once when the library
 * loads, and the steps the renderer and the groupings make while a report is built. The steps
 * process pending input, so that the interface stays responsive during a long report.
 */
#include <algorithm>

#include "data/ui/reports.h"
#include "gui/controls/progressBar.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"

namespace zda {

using zovra::gui::Anchor;
using zovra::gui::AnchorValueType;
using zovra::gui::GuiApplication;
using zovra::gui::Window;
using zovra::gui::controls::ProgressBar;

namespace {

/* The progress window's class, private to the module. */
struct PleaseWait : RuntimeClass<PleaseWait> {
  static constexpr ClassDeclaration declaration{"zrs_zc}zda::PleaseWait", "zovra::gui::Window", normalClass,
                                                privateAccess};
  struct Data {
    Instance * progressBar; /* owned */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<PleaseWait> & c);
};

// These globals are shared by every function below; progressWindow holds the one reference taken
// in CreateReportProgressWindow.
Instance * progressWindow;
// Only SetWorkingRenderer changes it, and no reference is taken.
Instance * workingRenderer;
uint32 progressCounter;

Instance * Bar() { return progressWindow ? PleaseWait::Of(progressWindow)->progressBar : nullptr; }

/* Clamps the counter to the bar's range and shows it. */
void ShowCounter() {
  Instance * bar = Bar();
  if (!bar) return;
  const uint32 range = ProgressBar::range.Get(bar);
  // The counter itself is clamped, not only the shown value: with range 50 and counter 60, the
  // counter becomes 50.
  progressCounter = std::min(progressCounter, range);
  ProgressBar::progress.Set(bar, progressCounter);
}

}  // namespace

bool PleaseWait::Construct(Instance * self) {
  Window::isModal.Set(self, true);
  // The window is not created with its parent; it is shown only when created explicitly.
  Window::autoCreate.Set(self, false);
  Window::borderStyle.Set(self, zovra::gui::BorderStyle::fixed);
  Window::caption.Set(self, "Please wait while the report is being generated...");
  Window::clientSize.Set(self, zovra::sys::Size{400, 30});
  Instance * bar = ProgressBar::New();
  if (!bar) return false;
  // If the bar cannot be made, construction fails; otherwise the window keeps one reference until
  // Destruct.
  eInstance_IncRef(bar);
  Of(self)->progressBar = bar;
  Window::parent.Set(bar, self);
  // Zero offsets on all four sides make the bar fill the whole client area.
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {0}};
  anchor.top = {AnchorValueType::offset, {0}};
  anchor.right = {AnchorValueType::offset, {0}};
  anchor.bottom = {AnchorValueType::offset, {0}};
  Window::anchor.Set(bar, anchor);
  return true;
}

void PleaseWait::Destruct(Instance * self) {
  if (Instance * bar = Of(self)->progressBar) {
    Of(self)->progressBar = nullptr;
    eInstance_DecRef(bar);
  }
}

void PleaseWait::Describe(ClassBuilder<PleaseWait> & c) {
  c.Member("progressBar", "zovra::gui::controls::ProgressBar", &Data::progressBar, privateAccess);
}

bool RegisterReportProgressClass(Module * module) { return zovra::com::RegisterRuntimeClasses<PleaseWait>(module); }

bool CreateReportProgressWindow(Module *) {
  // Calling this again keeps the existing window; the class must already be registered by
  // RegisterReportProgressClass.
  if (progressWindow) return true;
  if (!PleaseWait::_class) return false;
  progressWindow = PleaseWait::New();
  if (!progressWindow) return false;
  eInstance_IncRef(progressWindow);
  return true;
}

void ReleaseReportProgressWindow() {
  Instance * window = progressWindow;
  if (!window) return;
  progressWindow = nullptr;
  // A created window is destroyed before the last reference is dropped.
  if (Window::created.Get(window)) Window::DestroyTree(window, 0);
  eInstance_DecRef(window);
}

Instance * ReportProgressWindow() { return progressWindow; }

Instance * WorkingRenderer() { return workingRenderer; }
void SetWorkingRenderer(Instance * renderer) { workingRenderer = renderer; }

void ResetReportProgress(uint32 range) {
  progressCounter = 0;
  if (Instance * bar = Bar()) {
    ProgressBar::range.Set(bar, range);
    ProgressBar::progress.Set(bar, 0);
  }
}

void ProcessProgressInput() {
  if (zovra::gui::guiApp) GuiApplication::ProcessInput(zovra::gui::guiApp, false);
  if (progressWindow && Window::created.Get(progressWindow)) {
    zovra::gui::Window_Update(progressWindow, nullptr);
    if (zovra::gui::guiApp) GuiApplication::UpdateDisplay(zovra::gui::guiApp);
  }
}

void ZRSProgressAdvance() {
  // The first step from 0 jumps to 2, and each later step adds 1.
  progressCounter = progressCounter ? progressCounter + 1 : 2;
  ShowCounter();
  Instance * bar = Bar();
  const uint32 range = bar ? ProgressBar::range.Get(bar) : 0;
  // With range 300, input is processed at 100, 200 and 300. Once the counter is clamped at the
  // range, every later call matches it. Without a bar, the range is 0 and only multiples of 100
  // trigger processing.
  if (progressCounter == range || progressCounter % 100 == 0) ProcessProgressInput();
}

void ZRSProgressAdvanceLevelCheck() {
  // Steps are counted only while the working renderer is on the outermost level; deeper levels and
  // the absence of a renderer leave the counter unchanged.
  if (!workingRenderer || ReportRenderNormal::Of(workingRenderer)->level != 0) return;
  progressCounter++;
  ShowCounter();
  ProcessProgressInput();
}

uint32 ReportProgressCounter() { return progressCounter; }

}  // namespace zda
