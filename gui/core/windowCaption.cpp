/* The caption a window shows: its own text, its document's name and marker, and the maximized
   document of a frame with a menu bar; pushed to the system window of a root. */
#include <cstdio>
#include <cstring>

#include "gui/core/interface.h"
#include "gui/core/keyedText.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

/* Appends into a buffer of fixed size. A piece that does not fit is cut on a UTF-8 character
   boundary, so that the system never gets half a character, and nothing more is added after. */
struct CaptionBuilder {
  char * text;
  size_t used = 0;
  bool full = false;

  bool Empty() const { return used == 0; }
  void Append(const char * piece) {
    if (full || !piece) return;
    const size_t room = captionBufferSize - 1 - used;
    size_t length = strlen(piece);
    if (length > room) {
      /* The character the cut falls in starts at most three bytes back; a longer run of
         continuation bytes is no character, and is cut where the room ends. */
      length = room;
      size_t start = room;
      while (start > 0 && room - start < 3 && (static_cast<unsigned char>(piece[start]) & 0xC0) == 0x80) start--;
      if (start < room && static_cast<unsigned char>(piece[start]) >= 0xC0) length = start;
      full = true;
    }
    memcpy(text + used, piece, length);
    used += length;
    text[used] = 0;
  }
  void AppendSeparator() {
    if (!Empty()) Append(" - ");
  }
  /* The file name, or "Untitled n", and the modified marker. */
  void AppendDocumentName(Instance * w) {
    if (const char * fileName = Window::Of(w)->fileName) {
      Append(fileName);
    } else {
      char untitled[32];
      snprintf(untitled, sizeof untitled, "Untitled %d", Window::Of(w)->documentID);
      Append(untitled);
    }
    if (Window::State(w, StateFlags::modifiedDocument)) Append(" *");
  }
};

bool HasDocument(Instance * w) { return Window::Flag(w, WindowBits::isDocument) || Window::Of(w)->fileName; }

bool IsRoot(Instance * w) { return Window::Of(w)->rootWindow == w && w != DesktopWindow(); }

void PushRootCaption(Instance * root) {
  if (!InterfaceDriver()) return;
  char text[captionBufferSize];
  Window_GetCaptionText(root, text);
  Interface::SetRootWindowCaption(InterfaceDriver(), root, text);
}

}  // namespace

void Window_GetCaptionText(Instance * self, char * buffer) {
  CaptionBuilder caption{buffer};
  buffer[0] = 0;
  auto * w = Window::Of(self);
  caption.Append(w->caption);
  if (HasDocument(self)) {
    caption.AppendSeparator();
    caption.AppendDocumentName(self);
  }
  if (!w->menuBar) return;
  int steps = 0;
  for (Instance * client = w->activeClient; client && steps < maxChainSteps;
       client = Window::Of(client)->activeClient, steps++) {
    const uint32 border = (uint32)WindowBits::borderBits.Get(Window::Of(client)->windowFlags);
    if (!BorderBitsClass::fixed.Get(border)) continue;
    if (Window::Of(client)->state == WindowState::maximized) {
      if (Window::Of(client)->caption) {
        caption.AppendSeparator();
        caption.Append(Window::Of(client)->caption);
      }
      if (HasDocument(client)) {
        caption.AppendSeparator();
        caption.Append("[");
        caption.AppendDocumentName(client);
        caption.Append("]");
      }
    }
    break;
  }
}

/* The root's system window gets the text, and the frames that show it are repainted; a parent
   whose active client this is shows the client's caption in its own. */
void UpdateCaption(Instance * self) {
  if (!Window::State(self, StateFlags::created)) return;
  if (IsRoot(self)) PushRootCaption(self);
  Window_UpdateDecorations(self);
  Instance * child = self;
  for (int steps = 0; steps < maxChainSteps; steps++) {
    Instance * parent = Window::Of(child)->parent;
    if (!parent || parent == DesktopWindow()) return;
    const bool shows = Window::Of(parent)->activeClient == child;
    if (shows && IsRoot(parent)) PushRootCaption(parent);
    Window_UpdateDecorations(parent);
    if (!shows || IsRoot(parent)) return;
    child = parent;
  }
}

void Window::WriteCaption(Instance * self, Instance * surface, int x, int y) {
  auto * w = Window::Of(self);
  if (!w->caption) return;
  const Key key = w->hotKeySlot ? (Key)w->hotKeySlot->key : (Key)0;
  WriteKeyedTextDisabled(surface, x, y, w->caption, key, !Window::IsEnabled(self));
}

}  // namespace zovra::gui
