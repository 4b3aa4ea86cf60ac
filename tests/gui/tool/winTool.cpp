/* wintool: root windows on the Win32 driver for the X scripts, printing each handler call.
 *
 *   wintool [--decorated] [--menu-bar] [--icon] TITLE X Y W H RRGGBB
 *
 * shows one root window at X, Y of W x H (its client area when decorated) filled with RRGGBB:
 * frameless, or with the system's frame (sizable, close, minimize and maximize boxes), a menu
 * bar below the caption (File: Load, Save Ctrl+S, Exit; Help: About F1; each choice printed as
 * "chose LABEL") and a 20 x 20 icon (wintool's own picture, transparent where
 * IconTransparent says). The commands come one a line on standard input:
 *
 *   caption TEXT                          the caption becomes TEXT
 *   second TITLE X Y W H RRGGBB           one more frameless root window
 *   grab FILE                             the first root's client area saved as PNG (Window::Grab);
 *                                         answers "grabbed W H at X Y", X Y its place on the screen
 *   buttons                               lays out under the first root, which Tab then cycles, a
 *                                         push button "Send" (hot key Alt+S, the default button) at
 *                                         10,10, a check box "Copy" at 10,40 and radio buttons "A",
 *                                         "B", "C" at 10,70, 10,95, 10,120 (each 80 x 24), printing
 *                                         each button notification as "NotifyX x y [name]"
 *   picture TITLE FILE X Y W H            a frameless root Picture titled TITLE of W x H at X, Y
 *                                         showing FILE at full size with both scroll bars;
 *                                         answers "picture shown" or "picture failed"
 *   scrolled                              answers "scrolled SX SY W H at X Y": that picture's
 *                                         scroll position, its client size and its place on the
 *                                         screen
 *   msgbox TITLE                          runs a yes/no message box titled TITLE over the first root
 *                                         modally; answers "box client W H" (its GetClientRect) and
 *                                         "box origin X Y" (the client area's corner on the screen)
 *                                         once it is active, then "box answered N" (Modal's result)
 *   tabs                                  lays out under the first root a tab control at 10,10 of
 *                                         280 x 150, tabs on top, with pages "One", "Two" and
 *                                         "Three", printing "leave NAME" when a page is asked to
 *                                         close and "page NAME" each time a page is shown
 *                                         (created); answers "tabs 3"
 *   tip                                   lays out under the first root a push button "Hint" at
 *                                         10,10 of 80 x 24 whose toolTip is "Hint text"; answers
 *                                         "tip at X Y", the button's place on the screen
 *   bar                                   answers "bar at X Y W H": the first root's menu bar's
 *                                         place on the screen and its size
 *   edits                                 lays out under the first root a single-line field at 10,10
 *                                         of 158 x 19 and a multi-line box at 10,40 of 280 x 100;
 *                                         answers "edits 2"
 *   texts                                 prints the field's text as "field HEX" and each line of
 *                                         the box as "box N HEX" (N from 0, HEX its UTF-8 bytes),
 *                                         then "texts end"
 *   datebox [DATE]                        lays out under the first root the study date box: a
 *                                         192 x 19 SavingDataBox of Date at 10,10 holding DATE (as
 *                                         typed, empty without), focused; prints each date it stores
 *                                         as "stored Y-M-D" (month and day from 1) or "stored none";
 *                                         answers "datebox at X Y", its place on the screen
 *   calendar                              answers "calendar at X Y W H" for the box's open calendar
 *                                         (its place on the screen), "calendar closed" without one
 *   coloured                              lays out under the first root a multi-line box at 10,10 of
 *                                         400 x 200 with the C-like colouring, holding a short C
 *                                         text; answers "word return at X Y W H": where the box
 *                                         draws the keyword "return" on the screen, from its font's
 *                                         measures
 *   filedialog TYPE FOLDER                runs a file dialog of TYPE (open, save, selectDir or
 *                                         multiOpen) over the first root modally: its client area
 *                                         560 x 380 at 400,100, listing FOLDER, with the filters
 *                                         "Images" (png, jpg) and "All files" and, for save, the type
 *                                         {"Image", "png", whenNoneGiven}. Once it is active it
 *                                         answers "dialog client W H at X Y" (its client size and
 *                                         place on the screen); the commands go on running while it
 *                                         is open; when it ends, "dialog answered N" (Modal's result)
 *                                         and "dialog chose PATH" for each path chosen
 *   dialog                                while the file dialog runs: "dialog in DIR", "dialog name
 *                                         TEXT" (the name box's first line), "dialog nameBox at X Y W
 *                                         H", "dialog list at X Y rowheight H" (the list's client
 *                                         area on the screen, below its header), "dialog row I NAME"
 *                                         for each row in order, "dialog current NAME" (or "none"),
 *                                         then "dialog end"
 *   list                                  lays out under the first root, which Tab then cycles, a
 *                                         list with a header at 10,10, its client area 280 x 208,
 *                                         with the columns "Name" and "Number", 500 rows "row 000"
 *                                         to "row 499" (Number 0 to 499), several rows selectable,
 *                                         a vertical scroll bar, and below it at 10,240 a 80 x 19
 *                                         SavingDataBox of wintool::NonZero (an int shown empty
 *                                         when 0); the list is active. Prints "NotifySelect ROW
 *                                         shift S selected N" (N rows selected), "NotifyDoubleClick
 *                                         ROW" and each value the box stores as "stored year N";
 *                                         answers "list at X Y W H row R header H" (the list's
 *                                         client area on the screen, its row and header heights),
 *                                         "vbar at X Y W H" (the scroll bar on the screen) and
 *                                         "year at X Y W H"
 *   listview                              answers "listview first F current C scroll Y": the index
 *                                         of the first row shown, of the current row (-1: none)
 *                                         and the list's vertical scroll position
 *   yeartext                              answers "yeartext TEXT": what the year box shows
 *   dropboxes                             lays out under the first root the form's Sex box (rows
 *                                         "Female" tagged F and "Male" tagged M) at 10,195 and its
 *                                         Modality box (13 rows "CR" to "XA") at 90,195, each 60 x
 *                                         21 with the "(none)" row, and the Sex box active; prints
 *                                         the boxes' notices as "NotifyClose BOX", "NotifySelect
 *                                         BOX ROW [closing]", "NotifyHighlight BOX ROW" (ROW the
 *                                         text, "none" for none); answers "dropbox BOX at X Y W H"
 *                                         for each, its place on the screen
 *   pulldown BOX                          answers "pulldown BOX at X Y W H client CX CY row R": the
 *                                         open pull-down's place on the screen, its client area's
 *                                         corner and its row height; or "pulldown BOX closed"
 *   ping N                                answers "pong N" (the commands before it are done)
 *   quit                                  destroys every root window: the main loop ends
 *
 * Each handler call and command is one line on standard output: the handler, the window's title,
 * then its arguments. The program ends with exit code 0 once its windows are gone, 2 on a usage
 * or start error, and 3 ("no GUI") when the main loop never ran, as with "ZOVRA_DRIVER" =
 * "Win32Console": the GUI does not run in a console.
 */
#include <windows.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/listBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/picture.h"
#include "gui/controls/tabControl.h"
#include "gui/core/control.h"
#include "gui/core/guiApplication.h"
#include "gui/core/key.h"
#include "gui/core/window.h"
#include "gui/core/windowModal.h"
#include "gui/dialogs/messageBox.h"
#include "gui/dialogs/fileDialog.h"
#include "gui/core/timer.h"
#include "gui/core/windowInternal.h"
#include "object/modules/module.h"
#include "object/modules/startup.h"
#include "object/text/stringUtilities.h"
#include "runtime/runtimeLibrary.h"
#include "system/date.h"
#include "system/mutex.h"
#include "tests/common/printLine.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

/* ---- Commands from standard input ---- */

std::mutex commandLock;
std::deque<std::string> commands; /* read, not yet run */
bool inputEnded = false;

/* Reads standard input line by line and wakes the main loop for each line. */
void ReadCommands() {
  char line[1024];
  while (fgets(line, sizeof line, stdin)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    {
      std::lock_guard<std::mutex> hold(commandLock);
      commands.push_back(text);
    }
    if (guiApp) GuiApplication::SignalEvent(guiApp);
  }
  std::lock_guard<std::mutex> hold(commandLock);
  inputEnded = true;
}

/* ---- The windows ---- */

std::vector<Instance *> roots; /* held, in creation order */

const char * Title(Instance * window) {
  const char * caption = Window::Of(window)->caption;
  return caption ? caption : "";
}

void Say(Instance * window, const char * format, ...) __attribute__((format(printf, 2, 3)));
void Say(Instance * window, const char * format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  PrintLine("%s [%s]\n", text, Title(window));
}

bool Printed_OnCreate(Instance * self) {
  Say(self, "OnCreate");
  return true;
}
void Printed_OnDestroy(Instance * self) { Say(self, "OnDestroy"); }
void Printed_OnDestroyed(Instance * self) { Say(self, "OnDestroyed"); }
bool Printed_OnClose(Instance * self, bool parentClosing) {
  Say(self, "OnClose %d", parentClosing);
  return true;
}
void Printed_OnResize(Instance * self, int w, int h) { Say(self, "OnResize %d %d", w, h); }
void Printed_OnPosition(Instance * self, int x, int y, int w, int h) {
  Say(self, "OnPosition %d %d %d %d", x, y, w, h);
}
bool Printed_OnActivate(Instance * self, bool active, Instance *, bool *, bool direct) {
  Say(self, "OnActivate %d direct %d", active, direct);
  return true;
}
bool Printed_OnStateChange(Instance * self, WindowState state, uint32 mods) {
  Say(self, "OnStateChange %d mods %x", (int)state, mods);
  return true;
}

/* Keys: the code, the modifier bits of the key, the character. */
#define PRINTED_KEY(handler)                                                                     \
  bool Printed_##handler(Instance * self, uint32 key, uint32 character) {                        \
    Say(self, #handler " code %u mods %x char %u", KeyCodeOf(key), ModifiersOf(key), character); \
    return true;                                                                                 \
  }
PRINTED_KEY(OnKeyDown)
PRINTED_KEY(OnKeyUp)
PRINTED_KEY(OnKeyHit)
PRINTED_KEY(OnSysKeyDown)
PRINTED_KEY(OnSysKeyUp)
PRINTED_KEY(OnSysKeyHit)

/* The mouse: client coordinates and the Modifiers. */
#define PRINTED_MOUSE(handler)                                         \
  bool Printed_##handler(Instance * self, int x, int y, uint32 mods) { \
    Say(self, #handler " %d %d mods %x", x, y, mods);                  \
    return true;                                                       \
  }
PRINTED_MOUSE(OnLeftButtonDown)
PRINTED_MOUSE(OnLeftButtonUp)
PRINTED_MOUSE(OnLeftDoubleClick)
PRINTED_MOUSE(OnRightButtonDown)
PRINTED_MOUSE(OnRightButtonUp)
PRINTED_MOUSE(OnRightDoubleClick)
PRINTED_MOUSE(OnMiddleButtonDown)
PRINTED_MOUSE(OnMiddleButtonUp)
PRINTED_MOUSE(OnMiddleDoubleClick)

struct PrintedWindow : RuntimeClass<PrintedWindow> {
  static constexpr ClassDeclaration declaration{"wintool::PrintedWindow", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<PrintedWindow> & c) {
    c.Override(Window::OnCreate, Printed_OnCreate);
    c.Override(Window::OnDestroy, Printed_OnDestroy);
    c.Override(Window::OnDestroyed, Printed_OnDestroyed);
    c.Override(Window::OnClose, Printed_OnClose);
    c.Override(Window::OnResize, Printed_OnResize);
    c.Override(Window::OnPosition, Printed_OnPosition);
    c.Override(Window::OnActivate, Printed_OnActivate);
    c.Override(Window::OnStateChange, Printed_OnStateChange);
    c.Override(Window::OnKeyDown, Printed_OnKeyDown);
    c.Override(Window::OnKeyUp, Printed_OnKeyUp);
    c.Override(Window::OnKeyHit, Printed_OnKeyHit);
    c.Override(Window::OnSysKeyDown, Printed_OnSysKeyDown);
    c.Override(Window::OnSysKeyUp, Printed_OnSysKeyUp);
    c.Override(Window::OnSysKeyHit, Printed_OnSysKeyHit);
    c.Override(Window::OnLeftButtonDown, Printed_OnLeftButtonDown);
    c.Override(Window::OnLeftButtonUp, Printed_OnLeftButtonUp);
    c.Override(Window::OnLeftDoubleClick, Printed_OnLeftDoubleClick);
    c.Override(Window::OnRightButtonDown, Printed_OnRightButtonDown);
    c.Override(Window::OnRightButtonUp, Printed_OnRightButtonUp);
    c.Override(Window::OnRightDoubleClick, Printed_OnRightDoubleClick);
    c.Override(Window::OnMiddleButtonDown, Printed_OnMiddleButtonDown);
    c.Override(Window::OnMiddleButtonUp, Printed_OnMiddleButtonUp);
    c.Override(Window::OnMiddleDoubleClick, Printed_OnMiddleDoubleClick);
  }
};

/* The icon's picture: 20 x 20, transparent in a diagonal band and a corner, colours elsewhere. The
   X script computes the same. */
constexpr int iconSize = 20;
bool IconTransparent(int x, int y) { return (x + y) % 7 == 0 || (x < 4 && y < 4); }
uint32 IconColour(int x, int y) { return 0xFF000000u | (uint32)(x * 12) << 16 | (uint32)(y * 12) << 8 | 0x40u; }

char iconPath[MAX_PATH + 32]; /* the icon's file, removed at the end */

/* The icon written as a PNG file for the window's bitmap resource; null when it cannot be. */
Instance * MakeIconResource() {
  Instance * bitmap = zovra::gfx::Bitmap::New();
  if (!bitmap) return nullptr;
  bool made = zovra::gfx::Bitmap_Allocate(bitmap, nullptr, iconSize, iconSize, 0,
                                          zovra::gfx::PixelFormat::pixelFormat888, false);
  if (made) {
    zovra::gfx::Bitmap::Data * b = zovra::gfx::Bitmap::Of(bitmap);
    b->transparent = true;
    for (int y = 0; y < iconSize; y++)
      for (int x = 0; x < iconSize; x++)
        reinterpret_cast<uint32 *>(b->picture)[(size_t)y * b->stride + x] =
            IconTransparent(x, y) ? 0 : IconColour(x, y);
  }
  char * path = iconPath;
  GetTempPathA(MAX_PATH, path);
  snprintf(path + strlen(path), 32, "wintool-%lu.png", GetCurrentProcessId());
  made = made && zovra::gfx::Bitmap_Save(bitmap, path, "png", nullptr);
  eInstance_Delete(bitmap);
  if (!made) return nullptr;
  Instance * resource = zovra::gfx::BitmapResource::New();
  if (resource) zovra::gfx::BitmapResource::fileName.Set(resource, path);
  return resource;
}

struct RootRequest {
  std::string title;
  int x, y, w, h;
  uint32 colour;
};

bool ParseRequest(const std::vector<std::string> & words, size_t first, RootRequest * request) {
  if (words.size() != first + 6) return false;
  request->title = words[first];
  request->x = atoi(words[first + 1].c_str());
  request->y = atoi(words[first + 2].c_str());
  request->w = atoi(words[first + 3].c_str());
  request->h = atoi(words[first + 4].c_str());
  request->colour = 0xFF000000u | (uint32)strtoul(words[first + 5].c_str(), nullptr, 16);
  return request->w > 0 && request->h > 0;
}

/* ---- The menu bar's menu ---- */

bool Chose(Instance * window, Instance * item, uint32) {
  const char * text = zovra::gui::controls::MenuItem::Of(item)->text;
  Say(window, "chose %.*s", text ? (int)strcspn(text, "\t") : 0, text ? text : "");
  if (text && !strncmp(text, "Exit", 4)) Window::Destroy(window, 0);
  return true;
}

Instance * MenuOfTheBar() {
  using namespace zovra::gui::controls;
  Instance * menu = Menu::New();
  auto sub = [&](const char * text, Key hotKey) {
    Instance * s = Menu::New();
    Menu::text.Set(s, text);
    Menu::hotKey.Set(s, hotKey);
    Menu::parent.Set(s, menu);
    return s;
  };
  auto item = [](Instance * in, const char * text, Key hotKey, Key accelerator) {
    Instance * i = MenuItem::New();
    MenuItem::text.Set(i, text);
    MenuItem::hotKey.Set(i, hotKey);
    if (accelerator) MenuItem::accelerator.Set(i, accelerator);
    MenuItem::NotifySelect.SetOn(i, Chose);
    MenuItem::parent.Set(i, in);
  };
  Instance * file = sub("File", KeyCode::f);
  item(file, "Load", KeyCode::l, 0);
  item(file, "Save", KeyCode::s, PredefinedKey::ctrlS);
  MenuItem::parent.Set(MenuDivider::New(), file);
  item(file, "Exit", KeyCode::x, 0);
  MenuItem::parent.Set(MenuDivider::New(), menu);
  item(sub("Help", KeyCode::h), "About", KeyCode::a, KeyCode::f1);
  return menu;
}

Instance * NewRoot(const RootRequest & request, bool decorated, bool menuBar, Instance * icon) {
  Instance * window = PrintedWindow::New();
  if (!window) return nullptr;
  eInstance_IncRef(window);
  Window::caption.Set(window, request.title.c_str());
  Window::background.Set(window, request.colour);
  if (decorated) {
    Window::nativeDecorations.Set(window, true);
    Window::borderStyle.Set(window, BorderStyle::sizable);
    Window::hasClose.Set(window, true);
    Window::hasMinimize.Set(window, true);
    Window::hasMaximize.Set(window, true);
    if (menuBar) Window::menu.Set(window, MenuOfTheBar());
    Window::hasMenuBar.Set(window, menuBar);
  } else {
    Window::borderStyle.Set(window, BorderStyle::none);
  }
  if (icon) Window::icon.Set(window, icon);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {request.x}};
  anchor.top = {AnchorValueType::offset, {request.y}};
  Window::anchor.Set(window, anchor);
  if (decorated)
    Window::clientSize.Set(window, {request.w, request.h});
  else
    Window::size.Set(window, {request.w, request.h});
  roots.push_back(window);
  return window;
}

/* ---- Buttons, their notifications printed with the button's caption ---- */

using zovra::gui::controls::Button;

void SayButton(Instance * button, const char * what, int x, int y) {
  PrintLine("%s %d %d [%s]\n", what, x, y, Window::Of(button)->caption ? Window::Of(button)->caption : "");
}
bool Button_Clicked(Instance *, Instance * b, int x, int y, uint32) {
  return SayButton(b, "NotifyClicked", x, y), true;
}
bool Button_Pushed(Instance *, Instance * b, int x, int y, uint32) { return SayButton(b, "NotifyPushed", x, y), true; }
bool Button_Released(Instance *, Instance * b, int x, int y, uint32) {
  return SayButton(b, "NotifyReleased", x, y), true;
}

std::vector<Instance *> buttons; /* one reference each */

void LayOutButtons(Instance * root) {
  Window::tabCycle.Set(root, true); /* Tab moves among the buttons, as on a form */
  struct Placed {
    const char * caption;
    int y;
    bool checkBox, radio;
  } placed[] = {{"Send", 10, false, false},
                {"Copy", 40, true, false},
                {"A", 70, false, true},
                {"B", 95, false, true},
                {"C", 120, false, true}};
  for (const Placed & p : placed) {
    Instance * b = Button::New();
    eInstance_IncRef(b);
    buttons.push_back(b);
    Window::parent.Set(b, root);
    Window::master.Set(b, root);
    Window::caption.Set(b, p.caption);
    if (p.checkBox) Button::isCheckbox.Set(b, true);
    if (p.radio) Button::isRadio.Set(b, true);
    Window::position.Set(b, {10, p.y});
    Window::size.Set(b, {80, 24});
    if (!p.checkBox && !p.radio) {
      Window::hotKey.Set(b, KeyModifier::alt | KeyCode::s);
      Window::isDefault.Set(b, true);
    }
    Button::NotifyClicked.SetOn(b, &Button_Clicked);
    Button::NotifyPushed.SetOn(b, &Button_Pushed);
    Button::NotifyReleased.SetOn(b, &Button_Released);
    Window::Create(b);
  }
  PrintLine("buttons %zu\n", buttons.size());
}

/* Where a window inside a root is on the screen: its place in the root, which sits in the back
   buffer as the grab command finds it. */
POINT OnScreen(Instance * root, Instance * inside) {
  const Window::Data * r = Window::Of(root);
  const Window::Data * w = Window::Of(inside);
  const Point offset = DisplayOffset(root);
  POINT corner{w->absPosition.x - r->absPosition.x + offset.x, w->absPosition.y - r->absPosition.y + offset.y};
  ClientToScreen(static_cast<HWND>(r->systemHandle), &corner);
  return corner;
}

/* The tip command: one button with a tool tip, for the resting pointer. */
void LayOutTip(Instance * root) {
  Instance * b = Button::New();
  eInstance_IncRef(b);
  buttons.push_back(b);
  Window::parent.Set(b, root);
  Window::caption.Set(b, "Hint");
  Window::position.Set(b, {10, 10});
  Window::size.Set(b, {80, 24});
  zovra::gui::CommonControl::toolTip.Set(b, "Hint text");
  Window::Create(b);
  const POINT corner = OnScreen(root, b);
  PrintLine("tip at %ld %ld\n", corner.x, corner.y);
}

/* The page view of the picture command: a root Picture with both scroll bars, its bitmap loaded
   from a file and kept until the end (the picture draws its own copy of it). A root takes the
   wheel only when it may be active, which a picture on its own is not. */
Instance * picture = nullptr;
Instance * pictureSource = nullptr;

bool ShowPicture(const std::vector<std::string> & words) {
  if (picture) return false;
  pictureSource = zovra::gfx::Bitmap::New();
  if (!pictureSource) return false;
  eInstance_IncRef(pictureSource);
  if (!zovra::gfx::Bitmap_Load(pictureSource, words[2].c_str(), nullptr, nullptr)) return false;
  picture = zovra::gui::controls::Picture::New();
  if (!picture) return false;
  eInstance_IncRef(picture);
  Window::caption.Set(picture, words[1].c_str());
  Window::borderStyle.Set(picture, BorderStyle::none);
  Window::inactive.Set(picture, false);
  Window::hasHorzScroll.Set(picture, true);
  Window::hasVertScroll.Set(picture, true);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {atoi(words[3].c_str())}};
  anchor.top = {AnchorValueType::offset, {atoi(words[4].c_str())}};
  Window::anchor.Set(picture, anchor);
  Window::size.Set(picture, {atoi(words[5].c_str()), atoi(words[6].c_str())});
  zovra::gui::controls::Picture::bitmapImage.Set(picture, pictureSource);
  roots.push_back(picture);
  eInstance_IncRef(picture);
  return Window::Create(picture);
}

/* The msgbox command: the box's client rectangle as the system has it, once, when it is first
   active; then the loop runs until a button or the close box ends it. */
bool Box_OnActivate(Instance * self, bool active, Instance *, bool *, bool) {
  static bool told = false;
  RECT client{};
  if (active && !told && GetClientRect(static_cast<HWND>(Window::Of(self)->systemHandle), &client)) {
    told = true;
    PrintLine("box client %ld %ld\n", client.right - client.left, client.bottom - client.top);
    POINT origin{0, 0};
    if (ClientToScreen(static_cast<HWND>(Window::Of(self)->systemHandle), &origin))
      PrintLine("box origin %ld %ld\n", origin.x, origin.y);
  }
  return true;
}

void RunMessageBox(Instance * master, const std::string & title) {
  using zovra::gui::dialogs::MessageBox;
  Instance * box = MessageBox::New();
  if (!box) {
    PrintLine("box failed\n");
    return;
  }
  eInstance_IncRef(box);
  Window::caption.Set(box, title.c_str());
  MessageBox::type.Set(box, zovra::gui::dialogs::MessageBoxType::yesNo);
  MessageBox::contents.Set(box, "Send Image(s)?");
  Window::master.Set(box, master);
  Window::OnActivate.SetOn(box, &Box_OnActivate);
  const int64 answer = Window_Modal(box);
  eInstance_DecRef(box);
  PrintLine("box answered %lld\n", (long long)answer);
}

/* ---- A tab control, each page printed when it is shown ---- */

std::vector<Instance *> tabPages; /* one reference each */

bool TabPage_OnCreate(Instance * page) {
  PrintLine("page %s\n", Window::Of(page)->caption ? Window::Of(page)->caption : "");
  return true;
}
bool TabPage_OnClose(Instance * page, bool) {
  PrintLine("leave %s\n", Window::Of(page)->caption ? Window::Of(page)->caption : "");
  return true;
}

void LayOutTabs(Instance * root) {
  using zovra::gui::controls::Tab;
  using zovra::gui::controls::TabControl;
  Instance * tc = TabControl::New();
  Window::parent.Set(tc, root);
  Window::position.Set(tc, {10, 10});
  Window::size.Set(tc, {280, 150});
  for (const char * caption : {"One", "Two", "Three"}) {
    Instance * page = Tab::New();
    eInstance_IncRef(page);
    tabPages.push_back(page);
    Window::caption.Set(page, caption);
    Window::OnCreate.SetOn(page, &TabPage_OnCreate);
    Window::OnClose.SetOn(page, &TabPage_OnClose);
    Window::parent.Set(page, tc);
  }
  Window::Create(tc);
  PrintLine("tabs %zu\n", tabPages.size());
}

/* ---- A field and a multi-line box, their texts printed on a command ---- */

Instance * editField = nullptr; /* one reference each */
Instance * editArea = nullptr;

Instance * NewEditBox(Instance * root, bool multiLine, int x, int y, int w, int h) {
  using zovra::gui::controls::EditBox;
  Instance * box = EditBox::New();
  eInstance_IncRef(box);
  Window::parent.Set(box, root);
  Window::master.Set(box, root);
  EditBox::multiLine.Set(box, multiLine);
  if (multiLine) {
    EditBox::textHorzScroll.Set(box, true);
    EditBox::textVertScroll.Set(box, true);
  }
  Window::position.Set(box, {x, y});
  Window::size.Set(box, {w, h});
  Window::Create(box);
  return box;
}

void LayOutEdits(Instance * root) {
  if (editField) return;
  editField = NewEditBox(root, false, 10, 10, 158, 19);
  editArea = NewEditBox(root, true, 10, 40, 280, 100);
  PrintLine("edits 2\n");
}

std::string Hex(const char * bytes, int count) {
  std::string out;
  char pair[3];
  for (int i = 0; i < count; i++) {
    snprintf(pair, sizeof pair, "%02x", (unsigned char)bytes[i]);
    out += pair;
  }
  return out;
}

void PrintTexts() {
  using zovra::gui::controls::EditBox;
  using zovra::gui::controls::EditLine;
  if (editField)
    for (EditLine * line = EditBox::firstLine.Get(editField); line; line = line->next)
      PrintLine("field %s\n", Hex(line->buffer, line->count).c_str());
  int n = 0;
  if (editArea)
    for (EditLine * line = EditBox::firstLine.Get(editArea); line; line = line->next, n++)
      PrintLine("box %d %s\n", n, Hex(line->buffer, line->count).c_str());
  PrintLine("texts end\n");
}

/* ---- The study date box, each stored date printed ---- */

Instance * dateBox = nullptr; /* one reference */
zovra::sys::Date dateValue{};

bool DateBox_NotifyChanged(Instance *, Instance *, bool) {
  const zovra::sys::Date & d = dateValue;
  if (!d.year && !(int)d.month && !d.day)
    PrintLine("stored none\n");
  else
    PrintLine("stored %d-%d-%d\n", d.year, (int)d.month + 1, d.day);
  return true;
}

void LayOutDateBox(Instance * root, const std::string & date) {
  using namespace zovra::gui::controls;
  if (dateBox) return;
  if (!date.empty()) zovra::sys::ParseDate(dateValue, date.c_str());
  dateBox = SavingDataBox::New();
  eInstance_IncRef(dateBox);
  Window::parent.Set(dateBox, root);
  Window::master.Set(dateBox, root);
  Window::position.Set(dateBox, {10, 10});
  Window::size.Set(dateBox, {192, 19});
  DataBox::Of(dateBox)->type = eSystem_FindClass(root->_class->module, "zovra::sys::Date");
  DataBox::Of(dateBox)->data = &dateValue;
  DataBox::NotifyChanged.SetOn(dateBox, DateBox_NotifyChanged);
  Window::Create(dateBox);
  if (Instance * editor = DataBox::Of(dateBox)->editor)
    if (Instance * edit = DropBox::editBox.Get(editor)) Window_Activate(edit);
  const POINT corner = OnScreen(root, dateBox);
  PrintLine("datebox at %ld %ld\n", corner.x, corner.y);
}

void PrintCalendar() {
  using namespace zovra::gui::controls;
  Instance * editor = dateBox ? DataBox::Of(dateBox)->editor : nullptr;
  Instance * calendar = editor ? DropBox::pullDown.Get(editor) : nullptr;
  if (!calendar) {
    PrintLine("calendar closed\n");
    return;
  }
  const POINT corner = OnScreen(calendar, calendar);
  PrintLine("calendar at %ld %ld %d %d\n", corner.x, corner.y, Window::Of(calendar)->size.w,
            Window::Of(calendar)->size.h);
}

/* The coloured command: a C text in a box with the colouring, and where one keyword lands. */
Instance * colouredBox = nullptr; /* one reference */

void LayOutColoured(Instance * root) {
  using zovra::gui::controls::EditBox;
  if (colouredBox) return;
  colouredBox = NewEditBox(root, true, 10, 10, 400, 200);
  EditBox::syntaxHighlighting.Set(colouredBox, true);
  const char * lines[] = {"#include <stdio.h>", "/* a */ int main(void) {", "  return 0; // done", "}"};
  for (size_t i = 0; i < sizeof lines / sizeof lines[0]; i++) {
    if (i) zovra::gui::controls::EditBox_PutCh(colouredBox, '\n');
    zovra::gui::controls::EditBox_PutS(colouredBox, lines[i]);
  }
  /* Runs are written 3 pixels right of their measured start, rows one pixel down and a font row
     high each: "return" starts after the two blanks of row 2. */
  const EditBox::Data * d = EditBox::Of(colouredBox);
  const Window::Data * w = Window::Of(colouredBox);
  int before = 0, wordW = 0, h = 0;
  if (d->FontExtent && w->display) {
    d->FontExtent(w->display, d->font, "  ", 2, &before, &h);
    d->FontExtent(w->display, d->font, "return", 6, &wordW, &h);
  }
  POINT corner = OnScreen(root, colouredBox);
  const int x = corner.x + w->clientStart.x + 3 + before - d->viewX;
  const int y = corner.y + w->clientStart.y + 1 + 2 * d->space.h;
  PrintLine("word return at %d %d %d %d\n", x, y, wordW, d->space.h);
}

/* ---- The file dialog, run modally while the commands go on ---- */

using zovra::gui::dialogs::FileDialog;
using zovra::gui::dialogs::FileDialogType;

Instance * fileDialog = nullptr;   /* the dialog running, one reference */
Instance * commandTimer = nullptr; /* serves the commands while a modal loop runs, one reference */
bool dialogTold = false;           /* its place was printed */

bool RunCommands();

bool CommandTimer_Expired(Instance *) { return RunCommands(); }

/* The dialog's client area on the screen, once, when it is first active. */
bool Dialog_OnActivate(Instance * self, bool active, Instance *, bool *, bool) {
  if (!active || dialogTold) return true;
  dialogTold = true;
  const Window::Data * w = Window::Of(self);
  const Point offset = DisplayOffset(self);
  POINT corner{w->clientArea.left + w->clientStart.x + offset.x, w->clientArea.top + w->clientStart.y + offset.y};
  ClientToScreen(static_cast<HWND>(w->systemHandle), &corner);
  PrintLine("dialog client %d %d at %ld %ld\n", w->clientSize.w, w->clientSize.h, corner.x, corner.y);
  return true;
}

void RunFileDialog(Instance * master, const std::string & typeName, const std::string & folder) {
  using zovra::gui::dialogs::FileFilter;
  using zovra::gui::dialogs::FileForceExtension;
  using zovra::gui::dialogs::FileType;
  static const char * const typeNames[] = {"open", "save", "selectDir", "multiOpen"};
  static const FileFilter filters[] = {{"Images", "png, jpg"}, {"All files", nullptr}};
  static const FileType types[] = {{"Image", "png", FileForceExtension::whenNoneGiven}};
  int type = -1;
  for (int i = 0; i < 4; i++)
    if (typeName == typeNames[i]) type = i;
  if (type < 0 || fileDialog || !FileDialog::_class) {
    PrintLine("dialog failed\n");
    return;
  }
  fileDialog = FileDialog::New();
  eInstance_IncRef(fileDialog);
  FileDialog::type.Set(fileDialog, (FileDialogType)type);
  FileDialog::currentDirectory.Set(fileDialog, folder.c_str());
  FileDialog::filters.Set(fileDialog, filters);
  FileDialog::sizeFilters.Set(fileDialog, (int)sizeof filters);
  if ((FileDialogType)type == FileDialogType::save) {
    FileDialog::types.Set(fileDialog, types);
    FileDialog::sizeTypes.Set(fileDialog, (int)sizeof types);
  }
  Window::master.Set(fileDialog, master);
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {400}};
  anchor.top = {AnchorValueType::offset, {100}};
  Window::anchor.Set(fileDialog, anchor);
  Window::clientSize.Set(fileDialog, {560, 380});
  Window::OnActivate.SetOn(fileDialog, &Dialog_OnActivate);
  dialogTold = false;
  if (!commandTimer) {
    commandTimer = Timer::New();
    eInstance_IncRef(commandTimer);
    Timer::delay.Set(commandTimer, 0.05);
    Timer::DelayExpired.SetOn(commandTimer, &CommandTimer_Expired);
  }
  Timer::Start(commandTimer);
  const int64 answer = Window_Modal(fileDialog);
  Timer::Stop(commandTimer);
  PrintLine("dialog answered %lld\n", (long long)answer);
  if (answer == (int64)DialogResult::ok) {
    if ((FileDialogType)type == FileDialogType::multiOpen) {
      char ** paths = FileDialog::multiFilePaths.Get(fileDialog);
      for (int i = 0; paths && i < FileDialog::numSelections.Get(fileDialog); i++)
        PrintLine("dialog chose %s\n", paths[i]);
    } else {
      PrintLine("dialog chose %s\n", FileDialog::filePath.Get(fileDialog));
    }
  }
  eInstance_DecRef(fileDialog);
  fileDialog = nullptr;
}

void PrintDialog() {
  using namespace zovra::gui::controls;
  using zovra::gui::dialogs::FileName;
  if (!fileDialog || !Window::created.Get(fileDialog)) {
    PrintLine("dialog none\n");
    return;
  }
  const FileDialog::Data * d = FileDialog::Of(fileDialog);
  PrintLine("dialog in %s\n", d->currentDirectory);
  const EditLine * first = d->fileNameBox ? EditBox::firstLine.Get(d->fileNameBox) : nullptr;
  PrintLine("dialog name %.*s\n", first && first->buffer ? first->count : 0,
            first && first->buffer ? first->buffer : "");
  if (d->fileNameBox) {
    const POINT corner = OnScreen(fileDialog, d->fileNameBox);
    PrintLine("dialog nameBox at %ld %ld %d %d\n", corner.x, corner.y, Window::Of(d->fileNameBox)->size.w,
              Window::Of(d->fileNameBox)->size.h);
  }
  if (Instance * list = d->fileList) {
    const Window::Data * w = Window::Of(list);
    POINT corner = OnScreen(fileDialog, list);
    const int rowHeight = ListBox::rowHeight.Get(list);
    PrintLine("dialog list at %ld %ld rowheight %d\n", corner.x + w->clientStart.x - w->scroll.x,
              corner.y + w->clientStart.y - w->scroll.y + rowHeight, rowHeight);
    int index = 0;
    for (Instance * row = ListBox::firstRow.Get(list); row; row = DataRow::next.Get(row), index++) {
      auto * value = static_cast<FileName *>(DataRow::GetData(row, d->nameField));
      PrintLine("dialog row %d %s\n", index, value && value->name ? value->name : "");
    }
    Instance * current = ListBox::currentRow.Get(list);
    auto * value = current ? static_cast<FileName *>(DataRow::GetData(current, d->nameField)) : nullptr;
    PrintLine("dialog current %s\n", value && value->name ? value->name : "none");
  }
  PrintLine("dialog end\n");
}

/* ---- A long list and a NonZero data box ---- */

/* An int that shows nothing for 0 and reads the number a text starts with (blanks before it
   skipped, anything after it ignored), as the form's birth year does. */
const char * ToolNonZero_OnGetString(Class *, const int * value, char * text, void *, bool *) {
  text[0] = '\0';
  if (*value) snprintf(text, zovra::sys::MAX_F_STRING, "%d", *value);
  return text;
}
bool ToolNonZero_OnGetDataFromString(Class *, int * value, const char * string) {
  char * end = nullptr;
  const long long n = strtoll(string, &end, 10);
  const bool read = end != string && n >= INT_MIN && n <= INT_MAX;
  *value = read ? (int)n : 0;
  return read;
}
struct ToolNonZero : RuntimeClass<ToolNonZero> {
  static constexpr ClassDeclaration declaration{"wintool::NonZero", "int", unitClass, publicAccess};
  static void Describe(ClassBuilder<ToolNonZero> & c) {
    c.OnGetString(ToolNonZero_OnGetString);
    c.OnGetDataFromString(ToolNonZero_OnGetDataFromString);
  }
};

Instance * longList = nullptr; /* one reference each */
Instance * yearBox = nullptr;
int yearValue = 0;

const char * RowText(Instance * row) {
  const char * text = row ? zovra::gui::controls::DataRow::string.Get(row) : nullptr;
  return row ? (text ? text : "") : "none";
}

bool List_NotifySelect(Instance *, Instance * list, Instance * row, uint32 mods) {
  PrintLine("NotifySelect %s shift %d selected %d\n", RowText(row), (mods & ModifierFlag::shift) ? 1 : 0,
            zovra::gui::controls::ListBox::numSelections.Get(list));
  return true;
}
bool List_NotifyDoubleClick(Instance *, Instance * list, int, int, uint32) {
  PrintLine("NotifyDoubleClick %s\n", RowText(zovra::gui::controls::ListBox::currentRow.Get(list)));
  return true;
}
bool Year_NotifyChanged(Instance *, Instance *, bool) {
  PrintLine("stored year %d\n", yearValue);
  return true;
}

/* The client area of a window inside a root, on the screen. */
POINT ClientOnScreen(Instance * root, Instance * inside) {
  POINT corner = OnScreen(root, inside);
  corner.x += Window::Of(inside)->clientStart.x;
  corner.y += Window::Of(inside)->clientStart.y;
  return corner;
}

void LayOutList(Instance * root) {
  using namespace zovra::gui::controls;
  if (longList) return;
  Window::tabCycle.Set(root, true);
  longList = ListBox::New();
  eInstance_IncRef(longList);
  Window::parent.Set(longList, root);
  Window::master.Set(longList, root);
  Window::position.Set(longList, {10, 10});
  Window::hasVertScroll.Set(longList, true);
  ListBox::hasHeader.Set(longList, true);
  ListBox::multiSelect.Set(longList, true);
  Class * text = eSystem_FindClass(root->_class->module, "char *");
  Class * number = eSystem_FindClass(root->_class->module, "int");
  Instance * name = DataField::New();
  DataField::dataType.Set(name, text);
  DataField::header.Set(name, "Name");
  DataField::freeData.Set(name, true);
  DataField::width.Set(name, 100);
  ListBox::AddField(longList, name);
  Instance * value = DataField::New();
  DataField::dataType.Set(value, number);
  DataField::header.Set(value, "Number");
  DataField::width.Set(value, 60);
  ListBox::AddField(longList, value);
  for (int i = 0; i < 500; i++) {
    Instance * row = ListBox::AddStringf(longList, "row %03d", i);
    if (row) DataRow::SetData(row, value, &i);
  }
  ListBox::NotifySelect.SetOn(longList, List_NotifySelect);
  ListBox::NotifyDoubleClick.SetOn(longList, List_NotifyDoubleClick);
  Window::clientSize.Set(longList, {280, 208});
  Window::Create(longList);

  yearBox = SavingDataBox::New();
  eInstance_IncRef(yearBox);
  Window::parent.Set(yearBox, root);
  Window::master.Set(yearBox, root);
  Window::position.Set(yearBox, {10, 240});
  Window::size.Set(yearBox, {80, 19});
  DataBox::Of(yearBox)->type = ToolNonZero::_class;
  DataBox::Of(yearBox)->data = &yearValue;
  DataBox::NotifyChanged.SetOn(yearBox, Year_NotifyChanged);
  Window::Create(yearBox);
  Window_Activate(longList);

  const auto * l = ListBox::Of(longList);
  const Window::Data * w = Window::Of(longList);
  POINT corner = ClientOnScreen(root, longList);
  PrintLine("list at %ld %ld %d %d row %d header %d\n", corner.x, corner.y, w->clientSize.w, w->clientSize.h,
            l->rowHeight, ListBox::hasHeader.Get(longList) ? l->rowHeight : 0);
  if (Instance * bar = w->sbv) {
    corner = OnScreen(root, bar);
    PrintLine("vbar at %ld %ld %d %d\n", corner.x, corner.y, Window::Of(bar)->size.w, Window::Of(bar)->size.h);
  }
  corner = OnScreen(root, yearBox);
  PrintLine("year at %ld %ld %d %d\n", corner.x, corner.y, Window::Of(yearBox)->size.w, Window::Of(yearBox)->size.h);
}

void PrintListView() {
  using zovra::gui::controls::DataRow;
  using zovra::gui::controls::ListBox;
  if (!longList) return;
  Instance * first = ListBox::Of(longList)->firstRowShown;
  PrintLine("listview first %d current %d scroll %d\n", first ? DataRow::Of(first)->index : -1,
            ListBox::currentIndex.Get(longList), Window::Of(longList)->scroll.y);
}

/* The text an edit box holds, its lines joined. */
std::string EditText(Instance * edit) {
  using zovra::gui::controls::EditBox;
  using zovra::gui::controls::EditLine;
  std::string text;
  if (edit && eClass_IsDerived(edit->_class, EditBox::_class))
    for (EditLine * line = EditBox::firstLine.Get(edit); line; line = line->next)
      if (line->buffer) text.append(line->buffer, (size_t)line->count);
  return text;
}

/* ---- The form's Sex and Modality drop boxes ---- */

std::map<Instance *, std::string> dropBoxNames; /* each box held once */

const char * BoxName(Instance * box) {
  auto it = dropBoxNames.find(box);
  return it == dropBoxNames.end() ? "?" : it->second.c_str();
}
bool Drop_NotifySelect(Instance *, Instance * box, Instance * row, uint32 mods) {
  PrintLine("NotifySelect %s %s%s\n", BoxName(box), RowText(row),
            (mods & ModifierFlag::closingDropDown) ? " closing" : "");
  return true;
}
bool Drop_NotifyClose(Instance *, Instance * box) {
  PrintLine("NotifyClose %s\n", BoxName(box));
  return true;
}
bool Drop_NotifyHighlight(Instance *, Instance * box, Instance * row, uint32) {
  PrintLine("NotifyHighlight %s %s\n", BoxName(box), RowText(row));
  return true;
}

/* The form's modalities, in the order of its list. */
constexpr const char * formModalities[] = {"CR", "CT", "DR", "DX", "MG", "MR", "NM",
                                           "OT", "PR", "RF", "RG", "US", "XA"};

Instance * NewFormDropBox(Instance * root, const char * name, int x, int y) {
  using zovra::gui::controls::DropBox;
  Instance * box = DropBox::New();
  eInstance_IncRef(box);
  dropBoxNames[box] = name;
  Window::parent.Set(box, root);
  Window::master.Set(box, root);
  Window::position.Set(box, {x, y});
  Window::size.Set(box, {60, 21});
  DropBox::showNone.Set(box, true);
  DropBox::NotifySelect.SetOn(box, Drop_NotifySelect);
  DropBox::NotifyClose.SetOn(box, Drop_NotifyClose);
  DropBox::NotifyHighlight.SetOn(box, Drop_NotifyHighlight);
  return box;
}

void LayOutDropBoxes(Instance * root) {
  using zovra::gui::controls::DataRow;
  using zovra::gui::controls::DropBox;
  if (!dropBoxNames.empty()) return;
  Window::tabCycle.Set(root, true);
  Instance * sex = NewFormDropBox(root, "Sex", 10, 195);
  if (Instance * row = DropBox::AddString(sex, "Female")) DataRow::Of(row)->tag = 'F';
  if (Instance * row = DropBox::AddString(sex, "Male")) DataRow::Of(row)->tag = 'M';
  Instance * modality = NewFormDropBox(root, "Modality", 90, 195);
  for (const char * m : formModalities) DropBox::AddString(modality, m);
  Window::Create(sex);
  Window::Create(modality);
  Window_Activate(sex);
  for (Instance * box : {sex, modality}) {
    const POINT corner = OnScreen(root, box);
    PrintLine("dropbox %s at %ld %ld %d %d\n", BoxName(box), corner.x, corner.y, Window::Of(box)->size.w,
              Window::Of(box)->size.h);
  }
}

void PrintPullDown(const std::string & name) {
  using zovra::gui::controls::DropBox;
  for (const auto & [box, boxName] : dropBoxNames) {
    if (boxName != name) continue;
    Instance * pullDown = DropBox::pullDown.Get(box);
    if (!pullDown || !Window::visible.Get(pullDown)) {
      PrintLine("pulldown %s closed\n", name.c_str());
      return;
    }
    const POINT corner = OnScreen(pullDown, pullDown);
    const POINT client = ClientOnScreen(pullDown, pullDown);
    const int rowHeight = eClass_IsDerived(pullDown->_class, zovra::gui::controls::ListBox::_class)
                              ? zovra::gui::controls::ListBox::Of(pullDown)->rowHeight
                              : 0;
    PrintLine("pulldown %s at %ld %ld %d %d client %ld %ld row %d\n", name.c_str(), corner.x, corner.y,
              Window::Of(pullDown)->size.w, Window::Of(pullDown)->size.h, client.x, client.y, rowHeight);
    return;
  }
  PrintLine("pulldown %s unknown\n", name.c_str());
}

/* Runs one command on the GUI thread, the application lock held. */
void Run(const std::string & line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(' ', start);
    words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (words.empty()) return;
  Instance * first = roots.empty() ? nullptr : roots.front();
  if (words[0] == "caption" && first) {
    const std::string text = line.size() > 8 ? line.substr(8) : "";
    Window::caption.Set(first, text.c_str());
    PrintLine("caption %s\n", text.c_str());
  } else if (words[0] == "second") {
    RootRequest request;
    Instance * window = ParseRequest(words, 1, &request) ? NewRoot(request, false, false, nullptr) : nullptr;
    PrintLine("second %s\n", window && Window::Create(window) ? "shown" : "failed");
  } else if (words[0] == "grab" && words.size() == 2 && first) {
    Instance * bitmap = zovra::gfx::Bitmap::New();
    const bool grabbed = bitmap && Grab(first, bitmap, nullptr, false) &&
                         zovra::gfx::Bitmap_Save(bitmap, words[1].c_str(), "png", nullptr);
    if (grabbed) {
      /* Where the grabbed box is on the screen: the client area's place in the back buffer, which
         covers the system window's client area. */
      const Window::Data * w = Window::Of(first);
      const Point offset = DisplayOffset(first);
      POINT corner{w->clientArea.left + w->clientStart.x + offset.x, w->clientArea.top + w->clientStart.y + offset.y};
      ClientToScreen(static_cast<HWND>(w->systemHandle), &corner);
      PrintLine("grabbed %d %d at %ld %ld\n", zovra::gfx::Bitmap::Of(bitmap)->width,
                zovra::gfx::Bitmap::Of(bitmap)->height, corner.x, corner.y);
    } else
      PrintLine("grab failed\n");
    if (bitmap) eInstance_Delete(bitmap);
  } else if (words[0] == "buttons" && first) {
    LayOutButtons(first);
  } else if (words[0] == "picture" && words.size() == 7) {
    PrintLine("picture %s\n", ShowPicture(words) ? "shown" : "failed");
  } else if (words[0] == "scrolled" && picture) {
    const Window::Data * w = Window::Of(picture);
    const Point offset = DisplayOffset(picture);
    POINT corner{w->clientStart.x + offset.x, w->clientStart.y + offset.y};
    ClientToScreen(static_cast<HWND>(w->systemHandle), &corner);
    PrintLine("scrolled %d %d %d %d at %ld %ld\n", w->scroll.x, w->scroll.y, w->clientSize.w, w->clientSize.h, corner.x,
              corner.y);
  } else if (words[0] == "msgbox" && words.size() == 2 && first) {
    RunMessageBox(first, words[1]);
  } else if (words[0] == "tabs" && first) {
    LayOutTabs(first);
  } else if (words[0] == "bar" && first && Window::Of(first)->menuBar) {
    Instance * bar = Window::Of(first)->menuBar;
    const POINT corner = OnScreen(first, bar);
    PrintLine("bar at %ld %ld %d %d\n", corner.x, corner.y, Window::Of(bar)->size.w, Window::Of(bar)->size.h);
  } else if (words[0] == "tip" && first) {
    LayOutTip(first);
  } else if (words[0] == "edits" && first) {
    LayOutEdits(first);
  } else if (words[0] == "texts") {
    PrintTexts();
  } else if (words[0] == "datebox" && first) {
    LayOutDateBox(first, words.size() > 1 ? line.substr(8) : "");
  } else if (words[0] == "calendar") {
    PrintCalendar();
  } else if (words[0] == "coloured" && first) {
    LayOutColoured(first);
  } else if (words[0] == "filedialog" && words.size() == 3 && first) {
    RunFileDialog(first, words[1], words[2]);
  } else if (words[0] == "dialog") {
    PrintDialog();
  } else if (words[0] == "list" && first) {
    LayOutList(first);
  } else if (words[0] == "listview") {
    PrintListView();
  } else if (words[0] == "yeartext") {
    PrintLine("yeartext %s\n", yearBox ? EditText(zovra::gui::controls::DataBox::Of(yearBox)->editor).c_str() : "");
  } else if (words[0] == "dropboxes" && first) {
    LayOutDropBoxes(first);
  } else if (words[0] == "pulldown" && words.size() == 2) {
    PrintPullDown(words[1]);
  } else if (words[0] == "ping") {
    PrintLine("pong%s\n", line.c_str() + 4);
  } else if (words[0] == "quit") {
    PrintLine("quit\n");
    if (fileDialog && Window::created.Get(fileDialog)) Window::Destroy(fileDialog, 0);
    for (Instance * window : roots)
      if (!Window::destroyed.Get(window)) Window::Destroy(window, 0);
  } else {
    PrintLine("unknown command: %s\n", line.c_str());
  }
}

bool looped = false; /* the main loop ran a pass: a window was shown */

/* Runs the commands read so far; true when there was one. */
bool RunCommands() {
  bool ran = false;
  for (;;) {
    std::string line;
    {
      std::lock_guard<std::mutex> hold(commandLock);
      if (commands.empty()) break;
      line = commands.front();
      commands.pop_front();
    }
    Run(line);
    ran = true;
  }
  return ran;
}

/* The application: each pass runs the commands read so far. */
bool Tool_Cycle(Instance *, bool) {
  looped = true;
  RunCommands();
  return true;
}

struct ToolApp : RuntimeClass<ToolApp> {
  static constexpr ClassDeclaration declaration{"wintool::ToolApp", "zovra::gui::GuiApplication", normalClass,
                                                publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<ToolApp> & c) { c.Override(GuiApplication::Cycle, Tool_Cycle); }
};

}  // namespace

int main(int argc, char ** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  bool decorated = false, menuBar = false, withIcon = false;
  std::vector<std::string> words{""};
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--decorated"))
      decorated = true;
    else if (!strcmp(argv[i], "--menu-bar"))
      menuBar = true;
    else if (!strcmp(argv[i], "--icon"))
      withIcon = true;
    else
      words.push_back(argv[i]);
  }
  RootRequest request;
  if (!ParseRequest(words, 1, &request)) {
    PrintLine("usage: wintool [--decorated] [--menu-bar] [--icon] TITLE X Y W H RRGGBB\n");
    return 2;
  }
  Application * app = __zovra_COM_Initialize(1, 0, nullptr);
  if (!app || !eModule_LoadStatic(app, "zovra", publicAccess, zovra::LoadZovraModule, zovra::UnloadZovraModule) ||
      !RegisterRuntimeClass<PrintedWindow>(app) || !RegisterRuntimeClass<ToolApp>(app) ||
      !RegisterRuntimeClass<ToolNonZero>(app)) {
    PrintLine("wintool: the runtime did not start\n");
    return 2;
  }
  Instance * instance = app;
  eInstance_Evolve(&instance, ToolApp::_class);
  app = static_cast<Application *>(instance);
  Instance * icon = withIcon ? MakeIconResource() : nullptr;
  if (withIcon && !icon) {
    PrintLine("wintool: no icon\n");
    return 2;
  }
  /* As a program starts: its first window starts the GUI, the main loop creates and shows it. */
  NewRoot(request, decorated, menuBar, icon);
  std::thread(ReadCommands).detach();
  GuiApplication::Main(app);
  for (Instance * button : buttons) eInstance_DecRef(button);
  if (editField) eInstance_DecRef(editField);
  if (editArea) eInstance_DecRef(editArea);
  if (dateBox) eInstance_DecRef(dateBox);
  if (colouredBox) eInstance_DecRef(colouredBox);
  if (commandTimer) eInstance_DecRef(commandTimer);
  if (longList) eInstance_DecRef(longList);
  if (yearBox) eInstance_DecRef(yearBox);
  for (const auto & named : dropBoxNames) eInstance_DecRef(named.first);
  for (Instance * window : roots) eInstance_DecRef(window);
  if (picture) eInstance_DecRef(picture);
  if (pictureSource) eInstance_DecRef(pictureSource);
  if (iconPath[0]) DeleteFileA(iconPath);
  if (!looped) {
    PrintLine("no GUI\n");
    return 3;
  }
  PrintLine("ended\n");
  return 0;
}
