/* Modal windows and the dialog and document commands. */
#include "gui/core/windowModal.h"

#include <cstdio>
#include <string>

#include "gui/core/guiApplication.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "system/translations.h"
#include "system/fileMonitor.h"

namespace zovra::gui {

namespace {

/* Live means created and not yet destroyed: a window never created cannot end a loop. */
bool RunsOn(Instance * self) {
  return Window::State(self, StateFlags::created) && !Window::State(self, StateFlags::destroyed) && guiApp &&
         GuiApplication::Of(guiApp)->interfaceDriver;
}

/* Runs `visit` on each child of `self` in order until it answers false, and answers whether it never
   did. The next child is held and taken before each visit, since a visit may close or move the
   child visited; the walk ends when the next one has left `self` meanwhile. */
template <typename Visit>
bool WalkChildrenHeld(Instance * self, Visit visit) {
  Instance * c = static_cast<Instance *>(Window::Of(self)->children.first);
  if (c) eInstance_IncRef(c);
  bool completed = true;
  for (int steps = 0; c && steps < maxChainSteps; steps++) {
    Instance * next = Window::Of(c)->next;
    if (next) eInstance_IncRef(next);
    if (Window::Of(c)->parent == self && !visit(c)) completed = false;
    if (next && (!completed || Window::Of(next)->parent != self)) {
      eInstance_DecRef(next);
      next = nullptr;
    }
    eInstance_DecRef(c);
    c = next;
  }
  if (c) eInstance_DecRef(c);
  return completed;
}

/* The application's passes without its Cycle and without the root windows' display mutexes. */
void RunLoop(Instance * self) {
  while (RunsOn(self)) {
    GuiApplication::UpdateDisplay(guiApp);
    if (!GuiApplication::ProcessInput(guiApp, false)) GuiApplication::Wait(guiApp);
  }
}

const char * Translated(Instance * self, const char * text) {
  return GetTranslatedString(self->_class->module, text, nullptr);
}

/* A yes/no/cancel box over `master`, run modally; its answer. */
int64 Ask(Instance * master, const char * caption, const char * contents) {
  Instance * box =
      windowControls.messageBoxes ? windowControls.messageBoxes->question(master, caption, contents) : nullptr;
  if (!box) return (int64)DialogResult::cancel;
  return Window_Modal(box);
}

/* The file monitor watches `name`, or nothing when it is null. */
void Watch(Instance * self, const char * name) {
  if (Instance * monitor = Window::Of(self)->fileMonitor) zovra::sys::FileMonitor::fileName.Set(monitor, name);
}

}  // namespace

int64 Window_Modal(Instance * self) {
  Window::isModal.Set(self, true);
  /* Held across Create: a failed creation of a window nobody holds would otherwise delete it
     inside Create, before this reference could be taken. */
  eInstance_IncRef(self);
  if (!Window::Create(self)) {
    eInstance_DecRef(self);
    return (int64)DialogResult::cancel;
  }
  RunLoop(self);
  return Window_DoModalEnd(self);
}

int64 Window_DoModal(Instance * self) {
  Window_DoModalStart(self);
  RunLoop(self);
  return Window_DoModalEnd(self);
}

void Window_DoModalStart(Instance * self) {
  Window::isModal.Set(self, true);
  eInstance_IncRef(self);
}

bool Window_DoModalLoop(Instance * self) { return RunsOn(self); }

int64 Window_DoModalEnd(Instance * self) {
  int64 result = Window::Of(self)->returnCode;
  eInstance_DecRef(self);
  return result;
}

/* The save dialog until a write succeeds; every way out watches the file name again. `written`
   tells whether the document reached a file, which the answer alone does not (No to "Save as a
   different file?" answers true). */
bool SaveDocumentAs(Instance * self, bool * written) {
  const FileDialogCalls * files = windowControls.fileDialogs;
  if (!files) return true;
  auto * w = Window::Of(self);
  Instance * dialog = w->saveDialog ? w->saveDialog : files->newDialog();
  if (!dialog) return true;
  eInstance_IncRef(dialog);
  char untitled[32];
  snprintf(untitled, sizeof untitled, "Untitled %d", w->documentID);
  files->setFilePath(dialog, w->fileName ? w->fileName : untitled);
  Watch(self, nullptr);
  files->setSaving(dialog);
  Window::caption.Set(dialog, Translated(self, "Save As"));
  bool answer = true;
  for (;;) {
    Instance * master = Window::MasterOf(self);
    if (!Window::Of(master)->parent) master = self;
    Window::master.Set(dialog, master);
    if (Window_Modal(dialog) != (int64)DialogResult::ok) {
      answer = false;
      break;
    }
    std::string path = files->filePath(dialog) ? files->filePath(dialog) : "";
    Window::SetState(self, StateFlags::saving, true);
    if (Window::OnSaveFile(self, path.c_str())) {
      Window::SetState(self, StateFlags::saving, false);
      *written = true;
      Window::fileName.Set(self, path.c_str());
      if (Instance * m = Window::MasterOf(self)) Window::NotifySaved.Through(self, m, self, path.c_str());
      break;
    }
    int64 result = Ask(master, Translated(self, "Error writing file"), Translated(self, "Save as a different file?"));
    Window::SetState(self, StateFlags::saving, false);
    if (result != (int64)DialogResult::yes) {
      answer = result != 0;
      break;
    }
  }
  if (w->fileName) Watch(self, w->fileName);
  eInstance_DecRef(dialog);
  return answer;
}

bool SaveDocument(Instance * self, bool * written) {
  auto * w = Window::Of(self);
  if (!w->fileName) return SaveDocumentAs(self, written);
  Watch(self, nullptr);
  Window::SetState(self, StateFlags::saving, true);
  if (Window::OnSaveFile(self, w->fileName)) {
    Window::SetState(self, StateFlags::saving, false);
    *written = true;
    Watch(self, w->fileName);
    return true;
  }
  int64 result = Ask(Window::MasterOf(self), Translated(self, "Error writing file"),
                     Translated(self, "Save as a different file?"));
  Window::SetState(self, StateFlags::saving, false);
  if (result == (int64)DialogResult::yes) return SaveDocumentAs(self, written);
  /* Watched again on every way out: a change on disk after a failed save still reaches the
     document. */
  if (w->fileName) Watch(self, w->fileName);
  return result != 0;
}

/* "Save changes to ...?" for a modified document: the translated question with the file name or
   the untitled number put in place of its one conversion (never used as a format: a translation
   is outside text), cut to 1024 bytes on a character. True when the close may go on: the document
   was written, or the answer was No. */
bool AskToSaveChanges(Instance * self) {
  auto * w = Window::Of(self);
  std::string value = w->fileName ? w->fileName : std::to_string(w->documentID);
  std::string question = Translated(self, w->fileName ? "Save changes to %s?" : "Save changes to Untitled %d?");
  size_t at = question.find(w->fileName ? "%s" : "%d");
  if (at != std::string::npos) question.replace(at, 2, value);
  question.resize(CutOnCharacter(question.c_str(), question.size(), 1024));
  Instance * captionOf = w->parent && Window::Of(w->parent)->caption ? w->parent : w->rootWindow;
  const char * caption = captionOf ? Window::Of(captionOf)->caption : nullptr;
  int64 answer = Ask(w->master, caption, question.c_str());
  if (answer == (int64)DialogResult::no) return true;
  if (answer != (int64)DialogResult::yes) return false;
  bool written = false;
  SaveDocument(self, &written);
  return written;
}

bool Window_MenuFileSave(Instance * self, Instance *, uint32) {
  bool written = false;
  return SaveDocument(self, &written);
}

bool Window_MenuFileSaveAs(Instance * self, Instance *, uint32) {
  bool written = false;
  return SaveDocumentAs(self, &written);
}

bool Window_MenuFileSaveAll(Instance * self, Instance *, uint32) {
  WalkChildrenHeld(self, [](Instance * c) {
    if (!Window::State(c, StateFlags::destroyed) &&
        (Window::Flag(c, WindowBits::isDocument) || Window::Of(c)->fileName))
      Window_MenuFileSave(c, nullptr, 0);
    return true;
  });
  return true;
}

bool Window_MenuFileClose(Instance * self, Instance *, uint32) {
  if (Instance * child = Window::Of(self)->activeChild) Window::Destroy(child, 0);
  return true;
}

bool Window_MenuFileExit(Instance * self, Instance *, uint32) {
  Window::Destroy(self, 0);
  return true;
}

bool CloseClients(Instance * self) {
  /* A client that stays open and shown (its user cancelled) ends the command. */
  return WalkChildrenHeld(self, [](Instance * c) {
    return !Window::Flag(c, WindowBits::isActiveClient) || Window::Destroy(c, 0) ||
           Window::Flag(c, WindowBits::hidden);
  });
}

void SetDocumentFileName(Instance * self, const char * value) {
  auto * w = Window::Of(self);
  if (value && !*value) value = nullptr;
  if (w->menu && !w->fileName != !value && windowControls.menus) {
    if (Instance * item = windowControls.menus->findItem(w->menu, Window_MenuFileSave, 0))
      windowControls.menus->setItemDisabled(item, value && !Window::State(self, StateFlags::modifiedDocument));
  }
  char * copy = value ? zovra::sys::CopyString(value) : nullptr;
  eSystem_Delete(w->fileName);
  w->fileName = copy;
  /* The caption is pushed here as well: the parent's merge shows the document's name in the
     frame, this call in the document's own caption. */
  if (w->parent && Window::Of(w->parent)->activeClient == self) MergeMenus(w->parent, nullptr);
  UpdateCaption(self);
  if (!Window::State(self, StateFlags::saving)) Watch(self, w->fileName);
}

bool Window_ButtonCloseDialog(Instance * self, Instance * button, int, int, uint32) {
  Window::Destroy(self, button ? Window::Of(button)->id : 0);
  return true;
}

}  // namespace zovra::gui
