/* The "Windows" skin: its class values and pictures, the slots it gives Window's classes and
   takes back, and its frame geometry (decoration size, client position, minimum, the zones for
   moving and resizing, the places of the non-client children), with a frame the system draws
   around a real, never-shown Win32 window. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/core/windowSkin.h"
#include "gui/skins/windowsSkin.h"
#include "object/registry/registry.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gui::controls::Button;
using zovra::gui::skins::WindowsSkin;
using zovra::gui::skins::WindowsSkin_Window;

namespace {

class WindowsSkinTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
    // Every test starts with Window's slots already taken over by the Windows skin.
    // ApplyAndUnapplyReachDerivedClasses undoes this at its start and applies the skin again at
    // its end, so TearDown always unapplies an applied skin.
    ApplySkin(Window::_class, "Windows", nullptr);
  }
  void TearDown() override {
    // Drops the one reference NewWindow or NewButton took on each instance, newest first, before
    // the skin is taken back and the runtime stops.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) eInstance_DecRef(*it);
    // Non-null only when a test left its native window alive; NativeFrameIsTheSystems destroys its
    // own window each pass and nulls the handle, so this never destroys a window twice.
    if (systemWindow) DestroyWindow(systemWindow);
    UnapplySkin(Window::_class);
    StopRuntime();
    RegistryFixture::TearDown();
  }
  // Every window made here is held by one reference and recorded in windows for TearDown. The
  // state is written straight into the data rather than through SetState.
  Instance * NewWindow(BorderStyle border, WindowState state = WindowState::normal) {
    Instance * w = Window::New();
    eInstance_IncRef(w);
    windows.push_back(w);
    Window::borderStyle.Set(w, border);
    Window::Of(w)->state = state;
    return w;
  }
  /* A root whose frame the system draws: native decorations around a real Win32 window that is
     never shown. */
  Instance * NativeRoot(bool menuBar) {
    Instance * w = NewWindow(BorderStyle::sizable);
    // WS_OVERLAPPEDWINDOW gives a caption and a sizing border, so the system frame has a real
    // height. Without WS_VISIBLE the window is never shown. STATIC is a predefined system class,
    // so nothing has to be registered.
    systemWindow = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_NE(systemWindow, nullptr);
    // The handle, a root that is the window itself, and the nativeDecorations state together make
    // the skin measure the system's frame, as NativeFrameIsTheSystems checks.
    Window::Of(w)->systemHandle = systemWindow;
    Window::Of(w)->rootWindow = w;
    Window::SetState(w, StateFlags::nativeDecorations, true);
    Window::SetFlag(w, WindowBits::hasMenuBar, menuBar);
    return w;
  }
  // Recorded in windows, like the windows, so TearDown releases the button.
  Instance * NewButton() {
    Instance * button = eInstance_New(Button::_class);
    eInstance_IncRef(button);
    windows.push_back(button);
    return button;
  }
  std::vector<Instance *> windows;
  HWND systemWindow = nullptr;
};

TEST_F(WindowsSkinTest, ClassValuesFontsAndPictures) {
  Class * skin = FindSkin("Windows");
  ASSERT_EQ(skin, WindowsSkin::_class);
  EXPECT_FALSE(SkinTextMode(skin));
  // Class values compared as plain numbers straight from the skin's class data.
  EXPECT_EQ(Skin::ClassDataOf(skin)->selectionColor, 0x0A246Au);
  EXPECT_EQ(Skin::ClassDataOf(skin)->selectionText, 0xFFFFFFu);
  EXPECT_EQ(Skin::ClassDataOf(skin)->disabledFrontColor, 0x808080u);
  EXPECT_EQ(Skin::ClassDataOf(skin)->disabledBackColor, 0xFFFFFFu);
  EXPECT_EQ(Skin::VerticalSBW(skin), 16);
  EXPECT_EQ(Skin::HorizontalSBH(skin), 16);

  for (bool caption : {false, true}) {
    // Each font call hands back a new instance that the test deletes. Only the caption font is
    // bold.
    Instance * font = caption ? Skin::CaptionFont(skin) : Skin::SystemFont(skin);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(zovra::gfx::FontResource::faceName.Get(font), "Tahoma");
    EXPECT_FLOAT_EQ(zovra::gfx::FontResource::size.Get(font), 8.25f);
    EXPECT_EQ(zovra::gfx::FontResource::bold.Get(font), caption);
    eInstance_Delete(font);
  }

  const char * files[] = {"<:zovra>elements/areaMinimize.png", "<:zovra>elements/areaMaximize.png",
                          "<:zovra>elements/areaRestore.png", "<:zovra>elements/areaClose.png"};
  // SkinBitmap values 0 to 3 map in order to the minimize, maximize, restore and close pictures.
  // Values 4 and -1 fall outside that range and give null.
  for (int i = 0; i < 4; i++) {
    Instance * bitmap = Skin::GetBitmap(skin, (SkinBitmap)i);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_STREQ(zovra::gfx::BitmapResource::fileName.Get(bitmap), files[i]);
    eInstance_Delete(bitmap);
  }
  EXPECT_EQ(Skin::GetBitmap(skin, (SkinBitmap)4), nullptr);
  EXPECT_EQ(Skin::GetBitmap(skin, (SkinBitmap)-1), nullptr);
}

TEST_F(WindowsSkinTest, CursorPictures) {
  struct Row {
    const char * file;
    int x, y;
  } rows[] = {{"<:zovra>cursors/arrow.png", 0, 0},
              {"<:zovra>cursors/iBeam.png", 0, 0},
              {"<:zovra>cursors/cross.png", 8, 8},
              {"<:zovra>cursors/move.png", 10, 10},
              {"<:zovra>cursors/sizeNorthEastSouthWest.png", 8, 8},
              {"<:zovra>cursors/sizeNorthSouth.png", 4, 10},
              {"<:zovra>cursors/sizeNorthWestSouthEast.png", 7, 7},
              {"<:zovra>cursors/sizeWestEast.png", 5, 0}};
  // For each of the eight pictured cursors, CursorsBitmaps returns the file and writes the hot
  // spot through x and y. It also nulls the shades pointer: shades starts out pointing at a local,
  // so a null afterwards proves it was written.
  Class * skin = WindowsSkin::_class;
  for (uint id = 0; id < 8; id++) {
    int x = -1, y = -1;
    byte shade = 0;
    byte * shades = &shade;
    EXPECT_STREQ(Skin::CursorsBitmaps(skin, id, &x, &y, &shades), rows[id].file) << id;
    EXPECT_EQ(x, rows[id].x) << id;
    EXPECT_EQ(y, rows[id].y) << id;
    EXPECT_EQ(shades, nullptr) << id;
  }
  /* The hand and anything past it stay system cursors. */
  for (uint id : {8u, 9u, 0xFFFFFFFFu}) {
    int x = -1, y = -1;
    byte * shades = nullptr;
    // Past the pictured ids the result is null and x keeps its -1, so nothing was written.
    EXPECT_EQ(Skin::CursorsBitmaps(skin, id, &x, &y, &shades), nullptr) << id;
    EXPECT_EQ(x, -1);
  }
}

/* Window's slots take the skin's bodies; a derived class that does not override one inherits
   the skinned body, one that overrides keeps its own; unapplying puts every table back. */
bool OwnDecorationsSize = false;
// OwnFrame's own body for the slot. The tests compare table entries only, so the flag it sets is
// never read here.
void OwnGetDecorationsSize(Instance *, int *, int *) { OwnDecorationsSize = true; }

// Derives from Window without overriding anything, so its table entries are inherited.
struct PlainFrame : RuntimeClass<PlainFrame> {
  static constexpr ClassDeclaration declaration{"PlainFrame", "zovra::gui::Window", normalClass, publicAccess};
  static void Describe(ClassBuilder<PlainFrame> &) {}
};
// Overrides GetDecorationsSize only, to show that an override survives both applying and
// unapplying the skin.
struct OwnFrame : RuntimeClass<OwnFrame> {
  static constexpr ClassDeclaration declaration{"OwnFrame", "zovra::gui::Window", normalClass, publicAccess};
  static void Describe(ClassBuilder<OwnFrame> & c) { c.Override(Window::GetDecorationsSize, OwnGetDecorationsSize); }
};

TEST_F(WindowsSkinTest, ApplyAndUnapplyReachDerivedClasses) {
  // Starting unskinned lets unskinned and own be read before any skin touches the tables.
  UnapplySkin(Window::_class);
  ASSERT_TRUE((RegisterRuntimeClasses<PlainFrame, OwnFrame>(app)));
  // One slot index serves Window and every derived class, so the same number indexes each class's
  // _vTbl.
  const int slot = Window::GetDecorationsSize.Slot();
  auto entry = [slot](Class * cls) { return cls->_vTbl[slot]; };
  Function unskinned = entry(Window::_class), own = entry(OwnFrame::_class);
  ASSERT_EQ(entry(PlainFrame::_class), unskinned);
  // WindowsSkin_Window's table holds the skin's bodies, which ApplySkin copies into Window's
  // classes.
  Function skinned = WindowsSkin_Window::_class->_vTbl[slot];
  ASSERT_NE(skinned, unskinned);

  ApplySkin(Window::_class, "Windows", nullptr);
  EXPECT_EQ(entry(Window::_class), skinned);
  EXPECT_EQ(entry(PlainFrame::_class), skinned);
  EXPECT_EQ(entry(OwnFrame::_class), own);
  // Three more slots the skin supplies, each matching WindowsSkin_Window's entry.
  for (int other : {Window::ShowDecorations.Slot(), Window::UpdateNonClient.Slot(), Window::IsMouseResizing.Slot()})
    EXPECT_EQ(Window::_class->_vTbl[other], WindowsSkin_Window::_class->_vTbl[other]);
  /* A slot the skin leaves alone stays. */
  const int redraw = Window::OnRedraw.Slot();
  // While the skin is applied, unskinned is a saved table of the previous entries. OnRedraw's
  // entry still equals its saved one, so the skin did not replace it.
  EXPECT_EQ(Window::_class->_vTbl[redraw], Window::ClassDataOf(Window::_class)->unskinned[redraw]);

  UnapplySkin(Window::_class);
  EXPECT_EQ(entry(Window::_class), unskinned);
  EXPECT_EQ(entry(PlainFrame::_class), unskinned);
  EXPECT_EQ(entry(OwnFrame::_class), own);
  // After unapplying, no class keeps a saved table.
  for (Class * cls : {Window::_class, PlainFrame::_class, OwnFrame::_class})
    EXPECT_EQ(Window::ClassDataOf(cls)->unskinned, nullptr) << cls->name;
  // Applied again so TearDown unapplies from the same state as in every other test.
  ApplySkin(Window::_class, "Windows", nullptr);
}

struct Geometry {
  const char * name;
  BorderStyle border;
  WindowState state;
  bool menuBar, horz, vert;
  int decorW, decorH, clientX, clientY, minW, minH;
};

TEST_F(WindowsSkinTest, DecorationsClientStartAndMinimum) {
  using B = BorderStyle;
  using S = WindowState;
  // Worked from the rows: sizable normal takes 8 by 28, with the client at (4,24), so 4 at each
  // side and at the bottom and 24 at the top. A menu bar adds 25 to the height (fixed: 26+25=51,
  // client y 23+25=48). Scroll bars change only the minimum (sizable 76x3 becomes 124x67). "none"
  // with a vertical bar has a minimum width of 16, the skin's VerticalSBW.
  const Geometry rows[] = {
      {"sizable normal", B::sizable, S::normal, false, false, false, 8, 28, 4, 24, 76, 3},
      {"contour only", B::contour, S::normal, false, false, false, 2, 2, 1, 1, 0, 0},
      {"fixed with both scroll bars", B::fixed, S::normal, false, true, true, 6, 26, 3, 23, 124, 67},
      {"sizable with both scroll bars", B::sizable, S::normal, false, true, true, 8, 28, 4, 24, 124, 67},
      {"sizable minimized", B::sizable, S::minimized, false, false, false, 6, 26, 3, 23, 60, 3},
      {"sizable maximized", B::sizable, S::maximized, false, false, false, 0, 20, 0, 20, 60, 3},
      {"sizable maximized, merged with its menu bar", B::sizable, S::maximized, true, false, false, 0, 25, 0, 25, 0, 0},
      {"fixed with a menu bar", B::fixed, S::normal, true, false, false, 6, 51, 3, 48, 60, 3},
      {"deep contour", B::deepContour, S::normal, false, false, false, 6, 6, 3, 3, 0, 0},
      {"sizable deep", B::sizableDeep, S::normal, false, false, false, 12, 32, 6, 26, 76, 3},
      {"bevel minimized", B::bevel, S::minimized, false, false, false, 0, 0, 2, 2, 0, 0},
      {"none", B::none, S::normal, false, false, true, 0, 0, 0, 0, 16, 0},
  };
  for (const Geometry & row : rows) {
    SCOPED_TRACE(row.name);
    Instance * w = NewWindow(row.border, row.state);
    Window::SetFlag(w, WindowBits::hasMenuBar, row.menuBar);
    Window::SetFlag(w, WindowBits::hasHorzScroll, row.horz);
    Window::SetFlag(w, WindowBits::hasVertScroll, row.vert);
    int dw = 0, dh = 0;
    Window::GetDecorationsSize(w, &dw, &dh);
    EXPECT_EQ(dw, row.decorW);
    EXPECT_EQ(dh, row.decorH);
    // x and y start at -7 so the writes show. SetWindowArea puts the client start in x and y and
    // the client size in cw and ch, for example 200-8=192 by 100-28=72 for sizable.
    int x = -7, y = -7, width = 200, height = 100, cw = 0, ch = 0;
    Window::SetWindowArea(w, &x, &y, &width, &height, &cw, &ch);
    EXPECT_EQ(x, row.clientX);
    EXPECT_EQ(y, row.clientY);
    EXPECT_EQ(cw, 200 - row.decorW);
    EXPECT_EQ(ch, 100 - row.decorH);
    int mw = -1, mh = -1;
    Window::SetWindowMinimum(w, &mw, &mh);
    EXPECT_EQ(mw, row.minW);
    EXPECT_EQ(mh, row.minH);
    /* The client size never goes below zero. */
    width = height = 1;
    Window::SetWindowArea(w, &x, &y, &width, &height, &cw, &ch);
    EXPECT_EQ(cw, row.decorW ? 0 : 1);
    EXPECT_EQ(ch, row.decorH ? 0 : 1);
  }
}

/* A status bar adds its line to the decorations unless the window is minimized. */
TEST_F(WindowsSkinTest, StatusBarAddsItsLine) {
  for (WindowState state : {WindowState::normal, WindowState::minimized}) {
    Instance * w = NewWindow(BorderStyle::contour, state);
    // Only null or not is looked at here. The pointer is cleared right after the call, so the
    // window does not keep pointing at itself.
    Window::Of(w)->statusBar = w; /* any object stands for the bar here */
    int dw = 0, dh = 0;
    Window::GetDecorationsSize(w, &dw, &dh);
    Window::Of(w)->statusBar = nullptr;
    // Contour takes 2 in height; a status bar brings that to 20 while normal and leaves 2 while
    // minimized.
    EXPECT_EQ(dh, state == WindowState::minimized ? 2 : 20);
  }
}

TEST_F(WindowsSkinTest, NativeFrameIsTheSystems) {
  for (bool menuBar : {false, true}) {
    SCOPED_TRACE(menuBar ? "with a menu bar" : "without");
    Instance * w = NativeRoot(menuBar);
    RECT window, client;
    ASSERT_TRUE(GetWindowRect(systemWindow, &window));
    ASSERT_TRUE(GetClientRect(systemWindow, &client));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(systemWindow, &origin));
    // GetClientRect's origin is always (0,0), so client.right and client.bottom are the client
    // width and height.
    const int frameW = (window.right - window.left) - client.right;
    const int frameH = (window.bottom - window.top) - client.bottom;
    // A positive height shows that the system drew a caption or border, so the equalities below
    // compare real frames.
    ASSERT_GT(frameH, 0);
    int dw = 0, dh = 0;
    Window::GetDecorationsSize(w, &dw, &dh);
    EXPECT_EQ(dw, frameW);
    EXPECT_EQ(dh, frameH + (menuBar ? 25 : 0));
    int x = 0, y = 0, width = 300, height = 200, cw = 0, ch = 0;
    Window::SetWindowArea(w, &x, &y, &width, &height, &cw, &ch);
    // The client start is the client origin's offset from the window's top-left, both in screen
    // coordinates, pushed down 25 by a menu bar.
    EXPECT_EQ(x, origin.x - window.left);
    EXPECT_EQ(y, origin.y - window.top + (menuBar ? 25 : 0));
    // The native path leaves the minimum as the caller passed it, 5 by 6.
    int mw = 5, mh = 6;
    Window::SetWindowMinimum(w, &mw, &mh);
    EXPECT_EQ(mw, 5);
    EXPECT_EQ(mh, 6);
    bool rx, ry, rex, rey;
    // With a native frame the skin reports no resize or move zones.
    EXPECT_FALSE(Window::IsMouseResizing(w, 1, 1, 300, 200, &rx, &ry, &rex, &rey));
    EXPECT_FALSE(Window::IsMouseMoving(w, 10, 10, 300, 200));
    // Destroyed on each pass because the next NativeRoot overwrites systemWindow; nulled so
    // TearDown skips it.
    DestroyWindow(systemWindow);
    systemWindow = nullptr;
  }
}

// The rows show that rx and ry flag the left and top edges and rex and rey the right and bottom
// edges. Examples: (4,40) is on the left edge while (5,40) is inside, and (50,3) is on the top
// edge while (50,4) is below it.
TEST_F(WindowsSkinTest, ResizingZones) {
  const int W = 100, H = 80;
  struct Row {
    int x, y;
    bool rx, ry, rex, rey;
  } rows[] = {
      {2, 2, true, true, false, false},         /* top-left corner */
      {7, 3, true, true, false, false},         /* its far edge */
      {W - 9, 0, false, true, true, false},     /* top-right corner */
      {0, H - 1, true, false, false, true},     /* bottom-left corner */
      {W - 1, H - 5, false, false, true, true}, /* bottom-right corner */
      {4, 40, true, false, false, false},       /* left edge */
      {W - 5, 4, false, false, true, false},    /* right edge, its top */
      {50, 3, false, true, false, false},       /* top edge */
      {8, H - 5, false, false, false, true},    /* bottom edge */
      {5, 40, false, false, false, false},      /* inside */
      {50, 4, false, false, false, false},      /* below the top edge */
      {-1, 40, false, false, false, false},     /* outside */
  };
  Instance * w = NewWindow(BorderStyle::sizable);
  for (const Row & row : rows) {
    // All four outputs start true, so each false must have been written by IsMouseResizing.
    bool rx = true, ry = true, rex = true, rey = true;
    bool any = Window::IsMouseResizing(w, row.x, row.y, W, H, &rx, &ry, &rex, &rey);
    EXPECT_EQ(any, row.rx || row.ry || row.rex || row.rey) << row.x << "," << row.y;
    EXPECT_EQ(rx, row.rx) << row.x << "," << row.y;
    EXPECT_EQ(ry, row.ry) << row.x << "," << row.y;
    EXPECT_EQ(rex, row.rex) << row.x << "," << row.y;
    EXPECT_EQ(rey, row.rey) << row.x << "," << row.y;
  }
  // Maximized, minimized and fixed windows have no resize zone even at a corner point, and all
  // four outputs come back false.
  for (auto [border, state] :
       {std::pair{BorderStyle::sizable, WindowState::maximized},
        std::pair{BorderStyle::sizable, WindowState::minimized}, std::pair{BorderStyle::fixed, WindowState::normal}}) {
    Instance * other = NewWindow(border, state);
    bool rx = true, ry = true, rex = true, rey = true;
    EXPECT_FALSE(Window::IsMouseResizing(other, 2, 2, W, H, &rx, &ry, &rex, &rey));
    EXPECT_FALSE(rx || ry || rex || rey);
  }
}

// For sizable the moving strip runs from x 4 to W-5 and ends before y 24, where the client starts
// in the geometry table. For fixed it spans the whole width and ends before y 20. Contour has
// none.
TEST_F(WindowsSkinTest, MovingZone) {
  const int W = 100, H = 80;
  struct Row {
    BorderStyle border;
    WindowState state;
    int x, y;
    bool moving;
  } rows[] = {
      {BorderStyle::sizable, WindowState::normal, 4, 4, true},
      {BorderStyle::sizable, WindowState::normal, 3, 10, false},
      {BorderStyle::sizable, WindowState::normal, W - 5, 23, true},
      {BorderStyle::sizable, WindowState::normal, W - 4, 23, false},
      {BorderStyle::sizable, WindowState::normal, 10, 24, false},
      {BorderStyle::fixed, WindowState::normal, 0, 0, true},
      {BorderStyle::fixed, WindowState::normal, W - 1, 19, true},
      {BorderStyle::fixed, WindowState::normal, 10, 20, false},
      {BorderStyle::sizable, WindowState::maximized, 0, 19, true},
      {BorderStyle::contour, WindowState::normal, 10, 10, false},
  };
  for (const Row & row : rows) {
    Instance * w = NewWindow(row.border, row.state);
    EXPECT_EQ(Window::IsMouseMoving(w, row.x, row.y, W, H), row.moving) << row.x << "," << row.y;
  }
  Instance * merged = NewWindow(BorderStyle::sizable, WindowState::maximized);
  Window::SetFlag(merged, WindowBits::hasMenuBar, true);
  // A maximized window merged with its menu bar has no moving zone; its 25 of decorations are the
  // menu bar's.
  EXPECT_FALSE(Window::IsMouseMoving(merged, 10, 10, W, H));
}

/* The menu bar and the decoration buttons go where the frame leaves room for them, the buttons
   bevelled with their pictures; a plain window stands in for the menu bar. */
TEST_F(WindowsSkinTest, NonClientPlaces) {
  // inset shifts the buttons' top and right anchors. edge is the menu bar's side margin: its width
  // is 200-2*edge, for example 188 for sizableDeep.
  struct Row {
    BorderStyle border;
    WindowState state;
    int inset, edge;
  } rows[] = {
      {BorderStyle::sizable, WindowState::normal, 4, 4},     {BorderStyle::fixed, WindowState::normal, 3, 3},
      {BorderStyle::sizable, WindowState::minimized, 3, 3},  {BorderStyle::sizable, WindowState::maximized, 0, 0},
      {BorderStyle::sizableDeep, WindowState::normal, 4, 6},
  };
  for (const Row & row : rows) {
    // The trace label is border*10+state, one number per row.
    SCOPED_TRACE((int)row.border * 10 + (int)row.state);
    Instance * w = NewWindow(row.border, row.state);
    auto * data = Window::Of(w);
    // Size and client area are set by hand, so UpdateNonClient places the children from these
    // values alone.
    data->size = {200, 150};
    data->clientStart = {5, 50};
    data->clientSize = {190, 80};
    Instance * menuBar = NewWindow(BorderStyle::none);
    Instance *minimize = NewButton(), *maximize = NewButton(), *close = NewButton();
    // Every child starts hidden, so its visibility afterwards is what UpdateNonClient set.
    for (Instance * child : {menuBar, minimize, maximize, close}) Window::visible.Set(child, false);
    data->menuBar = menuBar;
    data->minimizeButton = minimize;
    data->maximizeButton = maximize;
    data->closeButton = close;
    Window::UpdateNonClient(w);
    // Cleared so the window holds no child pointers; the children are still released by TearDown
    // through windows.
    data->menuBar = data->minimizeButton = data->maximizeButton = data->closeButton = nullptr;

    const bool minimized = row.state == WindowState::minimized;
    // The menu bar is shown unless minimized, always at (5,25) and 25 high.
    EXPECT_EQ(Window::visible.Get(menuBar), !minimized);
    Anchor menuAnchor = Window::anchor.Get(menuBar);
    EXPECT_EQ(menuAnchor.left.distance, 5);
    EXPECT_EQ(menuAnchor.top.distance, 25);
    EXPECT_EQ(Window::Of(menuBar)->sizeAnchor.size.w, 200 - 2 * row.edge);
    EXPECT_EQ(Window::Of(menuBar)->sizeAnchor.size.h, 25);

    // A minimized window's minimize button and a maximized window's maximize button show the
    // restore picture.
    const char * minimizePicture = minimized ? "areaRestore" : "areaMinimize";
    const char * maximizePicture = row.state == WindowState::maximized ? "areaRestore" : "areaMaximize";
    const struct {
      Instance * button;
      int right;
      const char * picture;
    } buttons[] = {{minimize, 35, minimizePicture}, {maximize, 20, maximizePicture}, {close, 2, "areaClose"}};
    for (auto [button, right, picture] : buttons) {
      EXPECT_TRUE(Button::bevel.Get(button));
      Instance * bitmap = Button::bitmap.Get(button);
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(std::string(zovra::gfx::BitmapResource::fileName.Get(bitmap)),
                std::string("<:zovra>elements/") + picture + ".png");
      Anchor anchor = Window::anchor.Get(button);
      EXPECT_EQ(anchor.top.type, AnchorValueType::offset);
      EXPECT_EQ(anchor.top.distance, row.inset + 2);
      EXPECT_EQ(anchor.right.type, AnchorValueType::offset);
      EXPECT_EQ(anchor.right.distance, row.inset + right);
      EXPECT_EQ(Window::Of(button)->sizeAnchor.size.w, 15);
      EXPECT_EQ(Window::Of(button)->sizeAnchor.size.h, 15);
      // Unlike the menu bar, the buttons are shown even while minimized.
      EXPECT_TRUE(Window::visible.Get(button));
    }
  }
}

// With a native frame UpdateNonClient leaves the close button as it was, hidden; a plain window
// stands in for it.
TEST_F(WindowsSkinTest, NativeRootPlacesNoButtons) {
  Instance * w = NativeRoot(true);
  Instance * close = NewWindow(BorderStyle::none);
  Window::visible.Set(close, false);
  Window::Of(w)->closeButton = close;
  Window::UpdateNonClient(w);
  Window::Of(w)->closeButton = nullptr;
  EXPECT_FALSE(Window::visible.Get(close));
}

}  // namespace
