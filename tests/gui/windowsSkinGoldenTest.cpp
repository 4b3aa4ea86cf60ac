/* Pictures of the "Windows" skin for the golden comparison: each scene is built on the Test driver
 * over frame-buffer back buffers, repainted as the main loop repaints it, taken with Window::Grab
 * and saved as PNG into goldenOutput beside this program. tests/gui/goldens.py draws the same
 * scenes from the skin's own numbers and compares them (the WindowsSkinGoldens test); the
 * scenes' names, sizes and colours here are the ones it draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/anchorEditor.h"
#include "gui/controls/button.h"
#include "gui/controls/calendarControl.h"
#include "gui/controls/dataBox.h"
#include "gui/controls/dateDropBox.h"
#include "gui/controls/dropBox.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/controls/listBox.h"
#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/controls/progressBar.h"
#include "gui/controls/scrollBar.h"
#include "gui/controls/statusBar.h"
#include "gui/controls/tabControl.h"
#include "gui/dialogs/colorPicker.h"
#include "gui/core/windowInternal.h"
#include "object/modules/module.h"
#include "object/text/pathUtilities.h"
#include "system/date.h"
#include "tests/gui/guiFixture.h"
#include "tests/gui/testDisplay.h"
#include "tests/gui/testInterface.h"

#include <windows.h>

using namespace zovra::com;
using namespace zovra::gui;
using zovra::gfx::BitmapResource;
using zovra::gui::controls::BoxAlignment;
using zovra::gui::controls::Button;
using zovra::gui::controls::ButtonState;
using zovra::sys::Box;

namespace {

constexpr uint stageColor = 0xFF6A7B8Cu;  /* the stage every scene stands on */
constexpr uint clientColor = 0xFFD8E4F0u; /* the client area of framed scenes */

std::string ProgramFolder() {
  char path[zovra::sys::MAX_LOCATION];
  if (!LocateModule(nullptr, path)) return "";
  std::string program = path;
  return program.substr(0, program.find_last_of("\\/") + 1);
}

class WindowsSkinGoldens : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    MakeGuiApplication();
    GuiApplication::Initialize(app, true);
    ASSERT_NE(Gui()->currentSkin, nullptr);
    ASSERT_STREQ(Gui()->currentSkin->name, "WindowsSkin");
    /* goldens.py names a folder of its own, so that the scenes run alone by hand beside it
       never write into the folder it is checking. */
    const char * named = getenv("SHEETRELAY_GOLDEN_FOLDER");
    folder = named && *named ? std::string(named) : ProgramFolder() + "goldenOutput";
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    Gui()->caretOwner = nullptr;
    Gui()->caretVisible = false;
    if (stage) Window::Destroy(stage, 0);
    GuiFixture::TearDown();
  }
  static void Place(Instance * window, int x, int y, int w, int h) {
    Anchor anchor{};
    anchor.left = {AnchorValueType::offset, {x}};
    anchor.top = {AnchorValueType::offset, {y}};
    Window::anchor.Set(window, anchor);
    Window::size.Set(window, {w, h});
  }
  /* A borderless root of `w` x `h` whose background is `background` (alpha included), on the
     display driver `driver` when given. */
  Instance * Stage(int w, int h, uint background, bool drawBehind = false, const char * driver = nullptr) {
    stage = Window::New();
    if (driver) Window::displayDriver.Set(stage, driver);
    Window::SetState(stage, StateFlags::nativeDecorations, false);
    Window::borderStyle.Set(stage, BorderStyle::none);
    Place(stage, 0, 0, w, h);
    Window::Of(stage)->background = background;
    Window::SetFlag(stage, WindowBits::drawBehind, drawBehind);
    EXPECT_TRUE(Window::Create(stage));
    /* Painted once alone, so that what a scene leaves undrawn keeps the stage's colour. */
    Repaint();
    return stage;
  }
  Instance * Child(Class * cls, int x, int y, int w, int h, const std::function<void(Instance *)> & before) {
    Instance * child = eInstance_New(cls);
    Window::parent.Set(child, stage);
    Place(child, x, y, w, h);
    before(child);
    EXPECT_TRUE(Window::Create(child));
    return child;
  }
  Instance * Framed(BorderStyle border, int w, int h) {
    return Child(Window::_class, 10, 10, w, h, [border](Instance * c) {
      Window::borderStyle.Set(c, border);
      Window::Of(c)->background = clientColor;
    });
  }
  /* A button at (10, 10) of the stage. A plain window in the stage's corner, outside every
     picture taken, is made after it: a child made in an active window takes the focus, so the
     button has it only when the scene moves it there. */
  Instance * NewButton(int w, int h, const std::function<void(Instance *)> & setUp) {
    /* The pointer away from the stage, where an earlier scene may have left it over the button. */
    zovra::gui::testing::TestDriver().pointerX = zovra::gui::testing::TestDriver().pointerY = -100;
    Instance * button = Child(Button::_class, 10, 10, w, h, setUp);
    Instance * holder =
        Child(Window::_class, 0, 0, 4, 4, [](Instance * c) { Window::borderStyle.Set(c, BorderStyle::none); });
    EXPECT_TRUE(Window::State(holder, StateFlags::active));
    EXPECT_FALSE(Window::State(button, StateFlags::active));
    return button;
  }
  /* The stage repainted as the main loop does it, `window` grabbed (`box`: all when null) and
     saved as `name`.png. */
  void Repaint() {
    Instance * display = Window::Of(stage)->display;
    ASSERT_NE(display, nullptr);
    zovra::gfx::Display_Lock(display, true);
    UpdateDisplay(stage);
    zovra::gfx::Display_Unlock(display);
  }
  void Save(const char * name, Instance * window, const Box * box = nullptr) {
    Repaint();
    Instance * bitmap = zovra::gfx::Bitmap::New();
    eInstance_IncRef(bitmap);
    EXPECT_TRUE(Grab(window, bitmap, box, true)) << name;
    const std::string file = folder + "\\" + name + ".png";
    DeleteFileA(file.c_str());
    EXPECT_TRUE(zovra::gfx::Bitmap_Save(bitmap, file.c_str(), "png", nullptr)) << name;
    eInstance_DecRef(bitmap);
  }
  static void Activate(Instance * window, bool active) { Window::SetState(window, StateFlags::active, active); }
  /* A mouse event at (x, y) of `window`, sent to its root as the driver sends it. */
  static void Mouse(Instance * window, const Window::MouseHandler & method, int x = 5, int y = 5) {
    const Point p = Window::Of(window)->absPosition;
    zovra::gui::testing::TestDriver().pointerX = p.x + x;
    zovra::gui::testing::TestDriver().pointerY = p.y + y;
    Modifiers mods = 0;
    Window::MouseMessage(Window::Of(window)->rootWindow, method, p.x + x, p.y + y, &mods, false, true);
  }
  /* The runtime's 7 x 7 right arrow (scripts/control-pictures.py) as a button's bitmap. */
  static void ArrowBitmap(Instance * button) {
    Instance * picture = BitmapResource::New();
    BitmapResource::fileName.Set(picture, "<:zovra>elements/arrowRight.png");
    Button::bitmap.Set(button, picture);
  }

  std::string folder;
  Instance * stage = nullptr;
};

/* A sizable frame, active and inactive: the raised frame, its two light outlines, the caption's
   gradient and the line under it. */
TEST_F(WindowsSkinGoldens, SizableFrames) {
  for (bool active : {true, false}) {
    Stage(160, 120, stageColor);
    Instance * frame = Framed(BorderStyle::sizable, 120, 80);
    Activate(frame, active);
    Save(active ? "frameActive" : "frameInactive", frame);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* Minimized: a 160-pixel slot at the bottom of the parent, the frame at inset 3 and no line under
   the caption. Maximized: the caption alone across the parent's client area. */
TEST_F(WindowsSkinGoldens, MinimizedAndMaximized) {
  Stage(200, 100, stageColor);
  Instance * frame = Framed(BorderStyle::sizable, 120, 60);
  Window::state.Set(frame, WindowState::minimized);
  Activate(frame, true);
  ASSERT_EQ(Window::Of(frame)->size.w, 160);
  ASSERT_EQ(Window::Of(frame)->size.h, 26);
  Save("minimized", frame);
  Window::Destroy(stage, 0);

  Stage(200, 100, stageColor);
  frame = Framed(BorderStyle::sizable, 120, 60);
  Window::state.Set(frame, WindowState::maximized);
  Activate(frame, false);
  Save("maximized", frame);
}

/* The plain borders: a black outline, a sunken bevel, a raised bevel. */
TEST_F(WindowsSkinGoldens, ContourDeepAndBevel) {
  const struct {
    const char * name;
    BorderStyle border;
  } scenes[] = {{"contour", BorderStyle::contour}, {"deep", BorderStyle::deep}, {"bevel", BorderStyle::bevel}};
  for (const auto & scene : scenes) {
    Stage(80, 60, stageColor);
    Save(scene.name, Framed(scene.border, 60, 40));
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* The square between two visible scroll bars of a sizable window. */
TEST_F(WindowsSkinGoldens, ScrollBarCorner) {
  Stage(200, 160, stageColor);
  Instance * frame = Child(Window::_class, 10, 10, 150, 120, [](Instance * c) {
    Window::borderStyle.Set(c, BorderStyle::sizable);
    Window::Of(c)->background = clientColor;
    Window::hasHorzScroll.Set(c, true);
    Window::hasVertScroll.Set(c, true);
    Window::scrollArea.Set(c, {1000, 1000});
  });
  auto * w = Window::Of(frame);
  ASSERT_NE(w->sbh, nullptr);
  ASSERT_NE(w->sbv, nullptr);
  ASSERT_FALSE(Window::Flag(w->sbh, WindowBits::hidden));
  ASSERT_FALSE(Window::Flag(w->sbv, WindowBits::hidden));
  const int x = w->clientStart.x + w->clientSize.w, y = w->clientStart.y + w->clientSize.h;
  /* The bars lie inside the frame's client part: the square ends where the frame begins. */
  EXPECT_EQ(x + 16, 150 - 4);
  EXPECT_EQ(y + 16, 120 - 4);
  const Box corner{x, y, x + 15, y + 15};
  Save("scrollBarCorner", frame, &corner);
}

/* Push buttons: raised, pressed (sunken and moved by the offset), the default one's black frame,
   and the focus's dotted outline, whose height is made even. Each state is reached as the
   operator reaches it: a held press activates the button, Tab moves the focus onto it. */
TEST_F(WindowsSkinGoldens, Buttons) {
  enum class Reach { nothing, hold, tab };
  const struct {
    const char * name;
    Reach reach;
    bool isDefault;
    ButtonState state;
    bool active;
  } scenes[] = {
      {"buttonRaised", Reach::nothing, false, ButtonState::up, false},
      {"buttonPressed", Reach::hold, false, ButtonState::down, true},
      {"buttonDefault", Reach::nothing, true, ButtonState::up, false},
      {"buttonFocus", Reach::tab, false, ButtonState::up, true},
  };
  for (const auto & scene : scenes) {
    Stage(80, 45, stageColor);
    Instance * button = NewButton(60, 25, [&](Instance * b) { Window::isDefault.Set(b, scene.isDefault); });
    if (scene.reach == Reach::hold) Mouse(button, Window::OnLeftButtonDown, 30, 12);
    if (scene.reach == Reach::tab) {
      /* A stage that cycles its children on Tab, as a form does. */
      Window::SetFlag(stage, WindowBits::tabCycle, true);
      Window::KeyMessage(stage, Window::OnKeyDown, KeyCode::tab, '\t');
    }
    ASSERT_EQ(Button::buttonState.Get(button), scene.state) << scene.name;
    ASSERT_EQ(Window::State(button, StateFlags::active), scene.active) << scene.name;
    Save(scene.name, button);
    if (scene.reach == Reach::hold) Mouse(button, Window::OnLeftButtonUp, 30, 12);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* Check boxes without text: plain, pressed, disabled (and checked), checked, and active (blue
   with a white tick and the focus outline). The pressed, the checked and the disabled one are
   pressed and clicked through without activation, as a click passed through to an inactive
   window is; the active one is clicked into the focus. */
TEST_F(WindowsSkinGoldens, CheckBoxes) {
  enum class Reach { nothing, holdThrough, clickThrough, click, clickThroughThenDisable };
  const struct {
    const char * name;
    Reach reach;
    ButtonState state;
    bool checked, active;
  } scenes[] = {
      {"checkPlain", Reach::nothing, ButtonState::up, false, false},
      {"checkPressed", Reach::holdThrough, ButtonState::down, false, false},
      {"checkDisabled", Reach::clickThroughThenDisable, ButtonState::over, true, false},
      {"checkChecked", Reach::clickThrough, ButtonState::over, true, false},
      {"checkActive", Reach::click, ButtonState::over, true, true},
  };
  for (const auto & scene : scenes) {
    Stage(40, 40, stageColor);
    Instance * box = NewButton(20, 20, [](Instance * b) { Button::isCheckbox.Set(b, true); });
    const bool activate = scene.reach == Reach::click;
    const auto send = [&](const Window::MouseHandler & method) {
      const Point p = Window::Of(box)->absPosition;
      Modifiers mods = 0;
      Window::MouseMessage(stage, method, p.x + 5, p.y + 5, &mods, false, activate);
    };
    if (scene.reach != Reach::nothing) {
      send(Window::OnMouseMove);
      send(Window::OnLeftButtonDown);
    }
    if (scene.reach != Reach::nothing && scene.reach != Reach::holdThrough) send(Window::OnLeftButtonUp);
    if (scene.reach == Reach::clickThroughThenDisable) Window::disabled.Set(box, true);
    ASSERT_EQ(Button::buttonState.Get(box), scene.state) << scene.name;
    ASSERT_EQ(Button::checked.Get(box), scene.checked) << scene.name;
    ASSERT_EQ(Window::State(box, StateFlags::active), scene.active) << scene.name;
    Save(scene.name, box);
    if (scene.reach == Reach::holdThrough) send(Window::OnLeftButtonUp);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* A push button with the pointer over it: the raised bevel, as when the pointer is away. */
TEST_F(WindowsSkinGoldens, Hover) {
  Stage(80, 45, stageColor);
  Instance * button = NewButton(60, 25, [](Instance *) {});
  Mouse(button, Window::OnMouseMove, 30, 12);
  ASSERT_EQ(Button::buttonState.Get(button), ButtonState::over);
  Save("buttonHover", button);
}

/* A bevelOver button: no frame while the pointer is away, the raised frame without its black
   edge while over, sunken while held. */
TEST_F(WindowsSkinGoldens, BevelOverFrames) {
  const struct {
    const char * name;
    bool over, held;
    ButtonState state;
  } scenes[] = {
      {"bevelOverUp", false, false, ButtonState::up},
      {"bevelOverOver", true, false, ButtonState::over},
      {"bevelOverDown", true, true, ButtonState::down},
  };
  for (const auto & scene : scenes) {
    Stage(80, 45, stageColor);
    Instance * button = NewButton(60, 25, [](Instance * b) { Button::bevelOver.Set(b, true); });
    if (scene.over) Mouse(button, Window::OnMouseMove, 30, 12);
    if (scene.held) Mouse(button, Window::OnLeftButtonDown, 30, 12);
    ASSERT_EQ(Button::buttonState.Get(button), scene.state) << scene.name;
    Save(scene.name, button);
    if (scene.held) Mouse(button, Window::OnLeftButtonUp, 30, 12);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* Radio buttons without text, drawn by Button itself with the option-box pictures: plain, held
   down, clicked (checked and focused) and disabled. */
TEST_F(WindowsSkinGoldens, RadioButtons) {
  enum class Reach { nothing, hold, click, disable };
  const struct {
    const char * name;
    Reach reach;
  } scenes[] = {
      {"radioUp", Reach::nothing},
      {"radioHeld", Reach::hold},
      {"radioChecked", Reach::click},
      {"radioDisabled", Reach::disable},
  };
  for (const auto & scene : scenes) {
    Stage(40, 40, stageColor);
    Instance * radio = NewButton(20, 20, [](Instance * b) { Button::isRadio.Set(b, true); });
    switch (scene.reach) {
    case Reach::nothing: break;
    case Reach::hold: Mouse(radio, Window::OnLeftButtonDown); break;
    case Reach::click:
      Mouse(radio, Window::OnLeftButtonDown);
      Mouse(radio, Window::OnLeftButtonUp);
      EXPECT_TRUE(Button::checked.Get(radio));
      break;
    case Reach::disable: Window::disabled.Set(radio, true); break;
    }
    Save(scene.name, radio);
    if (scene.reach == Reach::hold) Mouse(radio, Window::OnLeftButtonUp);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* A push button's bitmap placed at each alignment, and stretched inside the bevel by `scale`. */
TEST_F(WindowsSkinGoldens, BitmapAlignmentsAndScale) {
  const struct {
    const char * name;
    BoxAlignment alignment;
    bool scale;
  } scenes[] = {
      {"bitmapLeft", BoxAlignment::left, false},     {"bitmapRight", BoxAlignment::right, false},
      {"bitmapTop", BoxAlignment::top, false},       {"bitmapBottom", BoxAlignment::bottom, false},
      {"bitmapCenter", BoxAlignment::center, false}, {"bitmapScaled", BoxAlignment::center, true},
  };
  for (const auto & scene : scenes) {
    Stage(80, 45, stageColor);
    Instance * button = NewButton(60, 25, [&](Instance * b) {
      ArrowBitmap(b);
      Button::bitmapAlignment.Set(b, scene.alignment);
      Button::scaleBitmap.Set(b, scene.scale);
    });
    Save(scene.name, button);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* A see-through child on a display without blending: its client is cleared with its colour
   premultiplied, alpha kept, over the stage. */
TEST_F(WindowsSkinGoldens, TranslucentChildOnFrameBuffer) {
  Stage(60, 40, stageColor);
  Child(Window::_class, 10, 8, 30, 20, [](Instance * c) {
    Window::borderStyle.Set(c, BorderStyle::none);
    Window::SetFlag(c, WindowBits::drawBehind, true);
    Window::Of(c)->background = 0x80FF4000u;
  });
  Save("translucentChildLFB", stage);
}

/* The same child on the test display, which blends: its colour over the stage's. */
TEST_F(WindowsSkinGoldens, TranslucentChildOnTheTestDisplay) {
  Stage(60, 40, stageColor, false, zovra::gui::testing::testDisplayName);
  Child(Window::_class, 10, 8, 30, 20, [](Instance * c) {
    Window::borderStyle.Set(c, BorderStyle::none);
    Window::SetFlag(c, WindowBits::drawBehind, true);
    Window::Of(c)->background = 0x80FF4000u;
  });
  Save("translucentChildTestDisplay", stage);
}

/* A root drawn behind at alpha 0 clears to transparent black. */
TEST_F(WindowsSkinGoldens, DrawBehindRootAtAlphaZero) {
  Stage(40, 30, 0x00123456u, true);
  Save("drawBehindRoot", stage);
}

/* The caret: two pixels wide, one right of its position, in the background's inverse. */
TEST_F(WindowsSkinGoldens, Caret) {
  Stage(60, 40, stageColor);
  Instance * field = Child(Window::_class, 10, 10, 30, 20, [](Instance * c) {
    Window::borderStyle.Set(c, BorderStyle::none);
    Window::Of(c)->background = 0xFF204080u;
  });
  auto * w = Window::Of(field);
  w->caretPosition = {5, 4};
  w->caretSize = 10;
  Gui()->caretOwner = field;
  Gui()->caretVisible = true;
  Window_Update(field, nullptr);
  Save("caret", field);
}

/* Progress bars of 104 x 24 (a deep border, a 100 x 20 client) at 0, 50 and 100 of 100: the fill
   covers columns 0 to 100 * progress / 100 of the client; the percentage, which the test display
   only logs, is written in white ending at the bar's end and centred in height. */
TEST_F(WindowsSkinGoldens, ProgressBars) {
  const struct {
    const char * name;
    uint32 progress;
    const char * text;
    int barEnd;
  } scenes[] = {{"progress0", 0, "0%", 0}, {"progress50", 50, "50%", 50}, {"progress100", 100, "100%", 100}};
  for (const auto & scene : scenes) {
    Stage(124, 44, stageColor, false, zovra::gui::testing::testDisplayName);
    Instance * bar = Child(zovra::gui::controls::ProgressBar::_class, 10, 10, 104, 24, [&](Instance * b) {
      zovra::gui::controls::ProgressBar::range.Set(b, 100);
      zovra::gui::controls::ProgressBar::progress.Set(b, scene.progress);
    });
    zovra::gui::testing::ClearTestDisplayLog();
    Window::SetState(stage, StateFlags::fullRender, true);
    Save(scene.name, bar);
    Window::SetState(stage, StateFlags::fullRender, false);
    std::vector<std::string> texts;
    for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts)
      if (!t.text.empty()) {
        texts.push_back(t.text);
        const int tw = (int)t.text.size() * zovra::gui::testing::testGlyphWidth;
        EXPECT_EQ(t.x, std::max(0, scene.barEnd - tw)) << scene.name;
        EXPECT_EQ(t.y, (20 - zovra::gui::testing::testGlyphHeight) / 2) << scene.name;
        EXPECT_EQ(t.foreground, 0xFFFFFFFFu) << scene.name;
      }
    EXPECT_EQ(texts, std::vector<std::string>{scene.text}) << scene.name;
  }
}

/* A real pointer event at (x, y) of `window`, through its root. */
void PointerEvent(Instance * root, const Window::MouseHandler & method, Instance * window, int x, int y) {
  const Point at = Window::Of(window)->absPosition;
  Modifiers mods = 0;
  Window::MouseMessage(root, method, at.x + x, at.y + y, &mods, false, true);
}

/* Scroll bars 120 long with half the content seen: a range of 51 and a 44-pixel thumb in the
   88-pixel track between the arrows; the thumb at 0, 25 and 50 starts at 16, 38 and 60. A press
   in the track, held, pages once at the press and paints the paged part, from the thumb's middle
   to the arrow, in dark grey under the thumb: horizontal from 0 towards the end (to 5, the thumb
   at 20), vertical from the end towards 0 (to 45, the thumb at 55). */
TEST_F(WindowsSkinGoldens, ScrollBars) {
  auto bar = [&](bool vertical, int position) {
    Stage(vertical ? 36 : 140, vertical ? 140 : 36, stageColor);
    Instance * made =
        Child(controls::ScrollBar::_class, 10, 10, vertical ? 16 : 120, vertical ? 120 : 16, [vertical](Instance * b) {
          controls::ScrollBar::direction.Set(
              b, vertical ? controls::ScrollDirection::vertical : controls::ScrollDirection::horizontal);
          controls::ScrollBar::seen.Set(b, 50);
          controls::ScrollBar::total.Set(b, 100);
        });
    controls::ScrollBar::thumbPosition.Set(made, position);
    for (Instance * arrow : {controls::ScrollBar::Of(made)->upBtn, controls::ScrollBar::Of(made)->downBtn}) {
      Instance * picture = Button::bitmap.Get(arrow);
      EXPECT_TRUE(picture && zovra::gfx::BitmapResource::Of(picture)->bitmap) << "an arrow's picture not loaded";
    }
    EXPECT_EQ(controls::ScrollBar::Of(made)->range, 51);
    EXPECT_EQ(controls::ScrollBar::Of(made)->thumbSize, 44);
    return made;
  };
  const struct {
    const char * name;
    bool vertical;
    int position, offset;
  } still[] = {
      {"scrollHorizontalStart", false, 0, 16}, {"scrollHorizontalMiddle", false, 25, 38},
      {"scrollHorizontalEnd", false, 50, 60},  {"scrollVerticalStart", true, 0, 16},
      {"scrollVerticalMiddle", true, 25, 38},  {"scrollVerticalEnd", true, 50, 60},
  };
  for (const auto & scene : still) {
    Instance * made = bar(scene.vertical, scene.position);
    EXPECT_EQ(controls::ScrollBar::Of(made)->thumbOffset, scene.offset) << scene.name;
    Save(scene.name, made);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
  const struct {
    const char * name;
    bool vertical;
    int from, pressAt, to;
  } held[] = {{"scrollHorizontalPagingDown", false, 0, 100, 5}, {"scrollVerticalPagingUp", true, 50, 30, 45}};
  for (const auto & scene : held) {
    Instance * made = bar(scene.vertical, scene.from);
    const int x = scene.vertical ? 8 : scene.pressAt, y = scene.vertical ? scene.pressAt : 8;
    PointerEvent(stage, Window::OnMouseMove, made, x, y);
    PointerEvent(stage, Window::OnLeftButtonDown, made, x, y);
    EXPECT_EQ(controls::ScrollBar::Of(made)->scrollPos, scene.to) << scene.name;
    Save(scene.name, made);
    PointerEvent(stage, Window::OnLeftButtonUp, made, x, y);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* A 600-pixel status bar with fields of 100 and 50 on the test display, which logs the texts in
   place of drawing them: the raised strip, each field's sunken box 2 pixels around it (497..596,
   441..490), and each text at its place, in its clip box and colour, the caption cut at 435. */
TEST_F(WindowsSkinGoldens, StatusBarWithTwoFields) {
  Stage(620, 38, stageColor, false, zovra::gui::testing::testDisplayName);
  std::vector<Instance *> fields;
  Instance * bar = Child(controls::StatusBar::_class, 10, 10, 600, 18, [&](Instance * b) {
    Window::foreground.Set(b, 0x102030);
    Window::caption.Set(b, std::string(80, 'c').c_str());
    const struct {
      int width;
      const char * text;
      uint color;
    } made[] = {{100, "Ready", 0}, {50, "100% of 9", 0xAA0000}};
    for (const auto & m : made) {
      Instance * field = controls::StatusField::New();
      eInstance_IncRef(field);
      fields.push_back(field);
      controls::StatusField::width.Set(field, m.width);
      controls::StatusField::text.Set(field, m.text);
      if (m.color) controls::StatusField::color.Set(field, m.color);
      controls::StatusBar::AddField(b, field);
    }
  });
  zovra::gui::testing::ClearTestDisplayLog();
  Save("statusBar", bar);
  std::vector<std::string> texts;
  for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts) {
    if (t.text.empty()) continue;
    char line[200];
    snprintf(line, sizeof line, " at %d,%d clip %d..%d,%d..%d in %06x", t.displayX - 10, t.displayY - 10,
             t.clip.left + t.displayX - t.x - 10, t.clip.right + t.displayX - t.x - 10,
             t.clip.top + t.displayY - t.y - 10, t.clip.bottom + t.displayY - t.y - 10, t.foreground & 0xFFFFFF);
    texts.push_back((t.text.size() > 12 ? t.text.substr(0, 3) + "..." : t.text) + line);
  }
  /* In the bar's coordinates; glyphs are 7 wide: "Ready" centred at 497 + (100 - 35) / 2, "100% of
     9" (63) at 441 + (50 - 63) / 2 and cut at its box. */
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Ready at 529,2 clip 497..596,2..17 in 102030",
                       "100% of 9 at 435,2 clip 441..490,2..17 in aa0000",
                       "ccc... at 2,2 clip 2..435,2..17 in 102030",
                   }));
  Window::Destroy(stage, 0);
  stage = nullptr;
  for (Instance * field : fields) eInstance_DecRef(field);
}

/* A sizable window with a status bar: the bar takes the 18 rows under the client area, inside
   the frame, raised along its top. */
TEST_F(WindowsSkinGoldens, FrameWithStatusBar) {
  Stage(160, 120, stageColor);
  Instance * frame = Child(Window::_class, 10, 10, 120, 80, [](Instance * c) {
    Window::borderStyle.Set(c, BorderStyle::sizable);
    Window::Of(c)->background = clientColor;
    Window::hasStatusBar.Set(c, true);
  });
  Activate(frame, true);
  Instance * bar = Window::Of(frame)->statusBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Window::Of(bar)->size.h, 18);
  EXPECT_EQ(Window::Of(frame)->clientSize.h, 80 - 28 - 18);
  Save("frameWithStatusBar", frame);
}

/* ---- Menus ---- */

Instance * MenuEntry(Instance * menu, const char * text) {
  Instance * item = zovra::gui::controls::MenuItem::New();
  zovra::gui::controls::MenuItem::text.Set(item, text);
  zovra::gui::controls::MenuItem::parent.Set(item, menu);
  return item;
}
Instance * SubMenu(Instance * menu, const char * text) {
  Instance * sub = zovra::gui::controls::Menu::New();
  zovra::gui::controls::Menu::text.Set(sub, text);
  zovra::gui::controls::Menu::parent.Set(sub, menu);
  return sub;
}
void MenuDividerIn(Instance * menu) {
  Instance * divider = zovra::gui::controls::MenuDivider::New();
  zovra::gui::controls::MenuItem::parent.Set(divider, menu);
}

/* The labels the test display logged, as "text at x,y" in the window's client coordinates. */
std::vector<std::string> LoggedLabels() {
  std::vector<std::string> labels;
  for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts)
    if (!t.text.empty()) labels.push_back(t.text + " at " + std::to_string(t.x) + "," + std::to_string(t.y));
  return labels;
}

/* The bar {File, Edit, divider, Help} of a sizable frame of 200 x 100 on the test display (7 x 10
   glyphs): 192 x 25 in a raised bevel, its client 188 x 21 in 0xD3DAED under an eight-row
   gradient from white to 0xE5EAF5; a title hovered is raised, a title pressed sunken, in a bevel
   of (label width + 10) x (10 + 6) at the title's x. Titles advance by their width + 16: File at
   0, Edit at 44; Help after the divider is right-aligned at 188 - 44, and 48 further left when
   the frame's active client is maximized. Each label is written at (x + 5, (16 - 10) / 2) of the
   client area. */
TEST_F(WindowsSkinGoldens, MenuBars) {
  using zovra::gui::controls::PopupMenu;
  enum class Reach { nothing, hoverEdit, pressFile, maximizedHoverHelp };
  const struct {
    const char * name;
    Reach reach;
    std::vector<std::string> labels;
  } scenes[] = {
      {"menuBar", Reach::nothing, {"File at 5,3", "Edit at 49,3", "Help at 149,3"}},
      {"menuBarHover", Reach::hoverEdit, {"File at 5,3", "Edit at 49,3", "Help at 149,3"}},
      {"menuBarPressed", Reach::pressFile, {"File at 5,3", "Edit at 49,3", "Help at 149,3"}},
      {"menuBarMaximized", Reach::maximizedHoverHelp, {"File at 5,3", "Edit at 49,3", "Help at 101,3"}},
  };
  for (const auto & scene : scenes) {
    zovra::gui::testing::TestDriver().pointerX = zovra::gui::testing::TestDriver().pointerY = -100;
    Stage(220, 140, stageColor, false, zovra::gui::testing::testDisplayName);
    Instance * menu = zovra::gui::controls::Menu::New();
    MenuEntry(SubMenu(menu, "File"), "Open");
    MenuEntry(SubMenu(menu, "Edit"), "Undo");
    MenuDividerIn(menu);
    MenuEntry(SubMenu(menu, "Help"), "About");
    Instance * frame = Child(Window::_class, 10, 10, 200, 100, [&](Instance * c) {
      Window::borderStyle.Set(c, BorderStyle::sizable);
      Window::Of(c)->background = clientColor;
      Window::menu.Set(c, menu);
      Window::hasMenuBar.Set(c, true);
    });
    Activate(frame, true);
    Instance * bar = Window::Of(frame)->menuBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(Window::Of(bar)->size.w, 192) << scene.name;
    ASSERT_EQ(Window::Of(bar)->size.h, 25) << scene.name;
    ASSERT_EQ(Window::Of(bar)->clientSize.w, 188) << scene.name; /* inside its raised bevel */
    ASSERT_EQ(Window::Of(bar)->clientSize.h, 21) << scene.name;
    if (scene.reach == Reach::maximizedHoverHelp) {
      Instance * document = Child(Window::_class, 0, 0, 80, 60, [&](Instance * c) {
        Window::parent.Set(c, frame);
        Window::borderStyle.Set(c, BorderStyle::sizable);
        Window::isActiveClient.Set(c, true);
      });
      Window::state.Set(document, WindowState::maximized);
      Window_Activate(document);
      ASSERT_EQ(Window::Of(frame)->activeClient, document);
    }
    switch (scene.reach) {
    case Reach::nothing: break;
    case Reach::hoverEdit: PointerEvent(stage, Window::OnMouseMove, bar, 50, 8); break;
    case Reach::pressFile:
      PointerEvent(stage, Window::OnMouseMove, bar, 10, 8);
      PointerEvent(stage, Window::OnLeftButtonDown, bar, 10, 8);
      ASSERT_TRUE(PopupMenu::Of(bar)->pressed) << scene.name;
      break;
    case Reach::maximizedHoverHelp: PointerEvent(stage, Window::OnMouseMove, bar, 110, 8); break;
    }
    zovra::gui::testing::ClearTestDisplayLog();
    Window::SetState(stage, StateFlags::fullRender, true);
    Save(scene.name, bar);
    Window::SetState(stage, StateFlags::fullRender, false);
    EXPECT_EQ(LoggedLabels(), scene.labels) << scene.name;
    if (scene.reach == Reach::pressFile) PointerEvent(stage, Window::OnLeftButtonUp, bar, 10, 8);
    /* An open pop-up lives on the desktop: it goes with its chain. */
    for (Instance * c = static_cast<Instance *>(Window::Of(Gui()->desktop)->children.first); c;) {
      Instance * next = Window::Of(c)->next;
      if (eClass_IsDerived(c->_class, PopupMenu::_class)) Window::Destroy(c, 0);
      c = next;
    }
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* Pop-ups {Open (checked), divider, Recent (a sub-menu), Close (selected by the pointer), Exit
   (disabled)} with and without the margin, on the test display: rows 10 + 6 high, a divider 8;
   the widest entry "Recent" 42 + 20 for its arrow, plus 32 with the margin or 24 without, plus
   10: 104 or 96 wide, 4 * 16 + 8 + 2 high inside the raised bevel's two pixels. Labels at
   (5 + m, row + 3), m being 27 with the margin and 12 without. */
TEST_F(WindowsSkinGoldens, PopupMenus) {
  using zovra::gui::controls::Menu;
  using zovra::gui::controls::MenuItem;
  using zovra::gui::controls::PopupMenu;
  const struct {
    const char * name;
    bool margin;
    int width;
    std::vector<std::string> labels;
  } scenes[] = {
      {"popupMenu", false, 96 + 4,
       {"Open at 17,3", "Recent at 17,27", "Close at 17,43", "Exit at 18,60", "Exit at 17,59"}},
      {"popupMenuMargin", true, 104 + 4,
       {"Open at 32,3", "Recent at 32,27", "Close at 32,43", "Exit at 33,60", "Exit at 32,59"}},
  };
  for (const auto & scene : scenes) {
    zovra::gui::testing::TestDriver().pointerX = zovra::gui::testing::TestDriver().pointerY = -100;
    Stage(140, 110, stageColor, false, zovra::gui::testing::testDisplayName);
    Instance * menu = Menu::New();
    Menu::hasMargin.Set(menu, scene.margin);
    Instance * open = MenuEntry(menu, "Open");
    MenuItem::checkable.Set(open, true);
    MenuItem::checked.Set(open, true);
    MenuDividerIn(menu);
    MenuEntry(SubMenu(menu, "Recent"), "a.png");
    MenuEntry(menu, "Close");
    MenuItem::disabled.Set(MenuEntry(menu, "Exit"), true);
    eInstance_IncRef(menu);
    Instance * popup = Child(PopupMenu::_class, 10, 10, 0, 0, [&](Instance * p) { PopupMenu::menu.Set(p, menu); });
    eInstance_DecRef(menu);
    ASSERT_EQ(Window::Of(popup)->size.w, scene.width) << scene.name;
    ASSERT_EQ(Window::Of(popup)->size.h, 4 * 16 + 8 + 2 + 4) << scene.name;
    PointerEvent(stage, Window::OnMouseMove, popup, 2 + 30, 2 + 16 + 8 + 16 + 5);
    ASSERT_NE(PopupMenu::Of(popup)->selected, nullptr) << scene.name;
    zovra::gui::testing::ClearTestDisplayLog();
    Window::SetState(stage, StateFlags::fullRender, true);
    Save(scene.name, popup);
    Window::SetState(stage, StateFlags::fullRender, false);
    EXPECT_EQ(LoggedLabels(), scene.labels) << scene.name;
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

/* A group box of 100 x 60 captioned "Group" on the test display, over the stage (a label is
   see-through): the inner and the outer frame leave a gap from 7 to 35 + 7 in their top edges;
   the caption is logged at (8, 0). */
TEST_F(WindowsSkinGoldens, GroupBoxGap) {
  Stage(120, 80, stageColor, false, zovra::gui::testing::testDisplayName);
  Instance * box = Child(zovra::gui::controls::Label::_class, 10, 10, 100, 60, [](Instance * c) {
    zovra::gui::controls::Label::isGroupBox.Set(c, true);
    Window::caption.Set(c, "Group");
  });
  ASSERT_EQ(Window::Of(box)->clientSize.w, 100);
  ASSERT_EQ(Window::Of(box)->clientSize.h, 60);
  zovra::gui::testing::ClearTestDisplayLog();
  Window::SetState(stage, StateFlags::fullRender, true);
  Save("groupBox", box);
  Window::SetState(stage, StateFlags::fullRender, false);
  EXPECT_EQ(LoggedLabels(), std::vector<std::string>{"Group at 8,0"});
}

/* Tab controls of 240 x 100 with three pages on each side: the first selected and focused, the
   second plain, the third under the pointer; the page frame and the joint drawn over them. The
   captions only reach the test display's log: centred in the room between 6-pixel margins, 2
   higher on a tab not selected. */
TEST_F(WindowsSkinGoldens, TabControls) {
  using zovra::gui::controls::Tab;
  using zovra::gui::controls::TabControl;
  using zovra::gui::controls::TabsPlacement;
  const struct {
    const char * name;
    TabsPlacement placement;
  } scenes[] = {{"tabsTop", TabsPlacement::top},
                {"tabsBottom", TabsPlacement::bottom},
                {"tabsLeft", TabsPlacement::left},
                {"tabsRight", TabsPlacement::right}};
  for (const auto & scene : scenes) {
    zovra::gui::testing::TestDriver().pointerX = zovra::gui::testing::TestDriver().pointerY = -100;
    Stage(260, 120, stageColor, false, zovra::gui::testing::testDisplayName);
    std::vector<Instance *> pages;
    Instance * tc = Child(TabControl::_class, 10, 10, 240, 100, [&](Instance * c) {
      Window::borderStyle.Set(c, BorderStyle::none);
      TabControl::placement.Set(c, scene.placement);
      for (const char * caption : {"One", "Two", "Three"}) {
        Instance * page = Tab::New();
        eInstance_IncRef(page);
        pages.push_back(page);
        Window::borderStyle.Set(page, BorderStyle::none);
        Window::Of(page)->background = clientColor;
        Window::caption.Set(page, caption);
        Window::parent.Set(page, c);
      }
    });
    Instance * hovered = Tab::Of(pages[2])->button;
    Mouse(hovered, Window::OnMouseMove, 30, 10);
    ASSERT_EQ(Button::buttonState.Get(hovered), ButtonState::over) << scene.name;
    ASSERT_TRUE(Window::State(Tab::Of(pages[0])->button, StateFlags::active)) << scene.name;
    zovra::gui::testing::ClearTestDisplayLog();
    Window::SetState(stage, StateFlags::fullRender, true);
    Save(scene.name, tc);
    Window::SetState(stage, StateFlags::fullRender, false);
    const bool row = scene.placement == TabsPlacement::top || scene.placement == TabsPlacement::bottom;
    std::vector<std::string> texts;
    for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts)
      if (!t.text.empty()) texts.push_back(t.text + " at " + std::to_string(t.x) + "," + std::to_string(t.y));
    std::sort(texts.begin(), texts.end()); /* drawn in z-order, which activation changes */
    const int g = zovra::gui::testing::testGlyphWidth, th = zovra::gui::testing::testGlyphHeight;
    const int selectedW = row ? 74 : 73, selectedH = row ? 25 : 26;
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "One at " + std::to_string((selectedW - 12 - 3 * g) / 2 + 6) + "," +
                             std::to_string((selectedH - th - 1) / 2),
                         "Three at " + std::to_string((58 - 5 * g) / 2 + 6) + "," +
                             std::to_string((22 - th - 1) / 2 - 2),
                         "Two at " + std::to_string((58 - 3 * g) / 2 + 6) + "," + std::to_string((22 - th - 1) / 2 - 2),
                     }))
        << scene.name;
    Window::Destroy(stage, 0);
    stage = nullptr;
    for (Instance * page : pages) eInstance_DecRef(page);
  }
}

/* List boxes of 120 x 64 without a header: a tree with the collapse gutter, full-row selection
   of an active list, header rows of two depths and a collapsed row; and the grid of an
   always-edit list with two columns and three rows, nothing selected. */
TEST_F(WindowsSkinGoldens, ListBoxes) {
  using zovra::gui::controls::DataField;
  using zovra::gui::controls::DataRow;
  using zovra::gui::controls::ListBox;
  auto newList = [&](const std::function<void(Instance *)> & setUp) {
    return Child(ListBox::_class, 10, 10, 120, 64, [&](Instance * list) {
      Window::borderStyle.Set(list, BorderStyle::none);
      Window::background.Set(list, 0xFFFFFF);
      Window::foreground.Set(list, 0x000000);
      setUp(list);
    });
  };
  auto row = [](Instance * list, Instance * parent, const char * text) {
    Instance * r = parent ? DataRow::AddRow(parent) : ListBox::AddRow(list);
    DataRow::SetData(r, ListBox::firstField.Get(list), text);
    return r;
  };

  Stage(140, 84, stageColor);
  Instance * tree = newList([&](Instance * list) {
    ListBox::fullRowSelect.Set(list, true);
    ListBox::collapseControl.Set(list, true);
    ListBox::selectionColor.Set(list, 0x3060C0);
    ListBox::stippleColor.Set(list, 0xFFFF80);
    Instance * a = row(list, nullptr, "a");
    DataRow::isHeader.Set(row(list, a, "b"), true);
    Instance * c = row(list, nullptr, "c");
    row(list, c, "d");
    DataRow::collapsed.Set(c, true);
    DataRow::isHeader.Set(row(list, nullptr, "e"), true);
    ListBox::currentRow.Set(list, a);
  });
  Activate(tree, true);
  ASSERT_EQ(ListBox::rowHeight.Get(tree), 16);
  Save("listTree", tree);
  Window::Destroy(stage, 0);

  Stage(140, 84, stageColor);
  Instance * grid = newList([&](Instance * list) {
    ListBox::alwaysEdit.Set(list, true);
    ListBox::fullRowSelect.Set(list, true);
    for (int width : {50, 40}) {
      Instance * field = DataField::New();
      DataField::dataType.Set(field, eSystem_FindClass(app, "char *"));
      DataField::width.Set(field, width);
      ListBox::AddField(list, field);
    }
    for (const char * text : {"x", "y", "z"}) row(list, nullptr, text);
  });
  ListBox::SetCurrentRow(grid, nullptr, false);
  Activate(grid, false);
  ASSERT_EQ(ListBox::rowHeight.Get(grid), 17);
  Save("listGrid", grid);
}

/* Edit boxes of 100 x 34 on the test display (7 pixels a byte, rows 10 high from y 1; texts only
   logged, so the pictures hold the fills): blanks inside a selection filled with the selection
   colour from x + 2 to x + width + 3; a selection colour too close to the white background
   replaced by (229, 234, 245), a darker one kept as the differences wrap; a free-caret selection
   filled to the right edge; trailing spaces in red while colouring, not a trailing tab nor the
   caret's line; the overwrite block written black on (255, 255, 85) with no line caret; a
   disabled box filled with (229, 234, 245). */
TEST_F(WindowsSkinGoldens, EditBoxes) {
  using zovra::gui::controls::EditBox;
  using zovra::gui::controls::EditLine;
  using zovra::gui::controls::EditBox_PutS;
  using zovra::gui::controls::EditBox_Select;
  using zovra::gui::testing::TestDisplayCalls;
  auto newBox = [&](const char * text, bool active, const std::function<void(Instance *)> & setUp) {
    Stage(120, 54, stageColor, false, zovra::gui::testing::testDisplayName);
    Instance * box = Child(EditBox::_class, 10, 10, 100, 34, [&](Instance * b) {
      Window::borderStyle.Set(b, BorderStyle::none);
      Window::background.Set(b, 0xFFFFFF);
      Window::foreground.Set(b, 0x000000);
      EditBox::multiLine.Set(b, true);
      setUp(b);
    });
    EditBox_PutS(box, text);
    if (!active) {
      Instance * holder =
          Child(Window::_class, 0, 0, 4, 4, [](Instance * c) { Window::borderStyle.Set(c, BorderStyle::none); });
      EXPECT_TRUE(Window::State(holder, StateFlags::active));
    }
    EXPECT_EQ(Window::State(box, StateFlags::active), active);
    return box;
  };
  auto lineAt = [](Instance * box, int y) {
    EditLine * line = EditBox::firstLine.Get(box);
    while (line && y--) line = line->next;
    return line;
  };
  struct Written {
    std::string text;
    int x, y;
    uint32 foreground, background;
    bool opaque;
    bool operator==(const Written &) const = default;
  };
  auto save = [&](const char * name, Instance * box) {
    zovra::gui::testing::ClearTestDisplayLog();
    Window::SetState(stage, StateFlags::fullRender, true);
    Save(name, box);
    Window::SetState(stage, StateFlags::fullRender, false);
    std::vector<Written> texts;
    for (const auto & t : TestDisplayCalls().texts)
      if (!t.text.empty())
        texts.push_back({t.text, t.x, t.y, t.foreground & 0xFFFFFF, t.opaque ? t.background & 0xFFFFFF : 0, t.opaque});
    return texts;
  };

  /* "ab  cd" / "ef", anchor after "a", caret after "e": the selected texts white and opaque. */
  const struct {
    const char * name;
    uint32 selection;
    uint32 fill, text;
  } selections[] = {{"editSelection", 0x3060C0, 0x3060C0, 0xFFFFFF},
                    {"editSelectionClose", 0xFFFFFF, 0xE5EAF5, 0xFFFFFF},
                    {"editSelectionWrapped", 0xFEFEFE, 0xFEFEFE, 0xFFFFFF}};
  for (const auto & scene : selections) {
    Instance * box = newBox("ab  cd\nef", false, [&](Instance * b) {
      EditBox::selectionColor.Set(b, scene.selection);
      EditBox::selectionText.Set(b, 0xFFFFFF);
    });
    EditBox_Select(box, lineAt(box, 0), 0, 1, lineAt(box, 1), 1, 1);
    const std::vector<Written> want = {{"a", 3, 1, 0, 0, false},
                                       {"b", 10, 1, scene.text, scene.fill, true},
                                       {"cd", 31, 1, scene.text, scene.fill, true},
                                       {"e", 3, 11, scene.text, scene.fill, true},
                                       {"f", 10, 11, 0, 0, false}};
    EXPECT_EQ(save(scene.name, box), want) << scene.name;
    Window::Destroy(stage, 0);
  }

  /* Free caret: the anchor after "a", the caret 3 columns past the end of "ef". */
  Instance * box = newBox("ab\ncd\nef", false, [](Instance * b) {
    EditBox::freeCaret.Set(b, true);
    EditBox::selectionColor.Set(b, 0x3060C0);
  });
  EditBox_Select(box, lineAt(box, 0), 0, 1, lineAt(box, 2), 2, 5);
  save("editFreeCaretSelection", box);
  Window::Destroy(stage, 0);

  box = newBox("ab  \ncd\t\nef  ", false, [](Instance * b) { EditBox::syntaxHighlighting.Set(b, true); });
  save("editTrailingBlanks", box);
  Window::Destroy(stage, 0);

  /* The caret on "b" in overwrite mode, the blinking caret shown: only the block is written. */
  box = newBox("ab\ncd", true, [](Instance *) {});
  EditBox::Of(box)->overwrite = true; /* Insert toggles it; no setter */
  EditBox_Select(box, lineAt(box, 0), 0, 1, lineAt(box, 0), 0, 1);
  Gui()->caretVisible = true;
  const std::vector<Written> texts = save("editOverwrite", box);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), (Written{"b", 10, 1, 0x000000, 0xFFFF55, true}));
  EXPECT_EQ(Window::Of(box)->caretSize, 0);
  Window::Destroy(stage, 0);

  box = newBox("ab", false, [](Instance * b) { Window::disabled.Set(b, true); });
  EXPECT_EQ(save("editDisabled", box), (std::vector<Written>{{"ab", 3, 1, 0x555555, 0, false}}));
}

/* Drop boxes of 100 x 20 without border or button over the client colour, "Alpha" chosen: closed
   and inactive; active (the skin's selection colour over the client area, then the frame from
   (0, 0) to (83, 19) in pale yellow, dotted black over it); and active with noHighlight (neither).
   The value's text only reaches the log, given at x 3 and y (20 - 16) / 2 + 1 and written one
   pixel lower by the default display, in the selection's text colour while lit. */
TEST_F(WindowsSkinGoldens, DropBoxes) {
  using zovra::gui::controls::DropBox;
  const struct {
    const char * name;
    bool active, noHighlight;
    uint text;
  } scenes[] = {{"dropBoxClosed", false, false, 0x000000},
                {"dropBoxActive", true, false, 0xFFFFFF},
                {"dropBoxNoHighlight", true, true, 0xFFFFFF}};
  for (const auto & scene : scenes) {
    Stage(120, 40, stageColor, false, zovra::gui::testing::testDisplayName);
    Instance * box = Child(DropBox::_class, 10, 10, 100, 20, [&](Instance * b) {
      Window::borderStyle.Set(b, BorderStyle::none);
      Window::background.Set(b, clientColor & 0xFFFFFF);
      Window::foreground.Set(b, 0x000000);
      DropBox::showButton.Set(b, false);
      DropBox::noHighlight.Set(b, scene.noHighlight);
      DropBox::currentRow.Set(b, DropBox::AddString(b, "Alpha"));
    });
    Activate(box, scene.active);
    zovra::gui::testing::ClearTestDisplayLog();
    Save(scene.name, box);
    bool written = false;
    for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts)
      if (t.text == "Alpha") {
        written = true;
        EXPECT_EQ(t.x, 3) << scene.name;
        EXPECT_EQ(t.y, (20 - 16) / 2 + 1 + 1) << scene.name;
        EXPECT_EQ(t.foreground & 0xFFFFFF, scene.text) << scene.name;
      }
    EXPECT_TRUE(written) << scene.name;
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}

}  // namespace

/* The calendar's day grid showing March 2019 with the 14th selected, on the test display (its
   numbers and initials only reach the log): the band, the weekend columns, the lines, the edges
   and the selected day's box. */
TEST_F(WindowsSkinGoldens, CalendarGrid) {
  using zovra::gui::controls::CalendarControl;
  Stage(200, 220, stageColor, false, zovra::gui::testing::testDisplayName);
  zovra::gui::controls::CreateCalendarControlModuleInstances();
  Instance * calendar = Child(CalendarControl::_class, 10, 10, 168, 198, [](Instance * c) {
    auto * d = CalendarControl::Of(c);
    d->dateValue = {2019, zovra::sys::march, 14};
    d->shownMonth = zovra::sys::march;
    d->shownYear = 2019;
  });
  Instance * grid = CalendarControl::Of(calendar)->daysGrid;
  ASSERT_EQ(Window::Of(grid)->clientSize.w, 168);
  ASSERT_EQ(Window::Of(grid)->clientSize.h, 168);
  Window::SetState(stage, StateFlags::fullRender, true);
  Save("calendarGrid", grid);
  Window::SetState(stage, StateFlags::fullRender, false);
  Window::Destroy(stage, 0);
  stage = nullptr;
  zovra::gui::controls::DestroyCalendarControlModuleInstances();
}

/* The study date box closed: a 192 x 19 SavingDataBox of Date (its deep frame) holding 14 March
   2019, its editor the date drop box over the client area: the edit box in the box's colour (its
   text only reaches the log) and the arrow button, 16 wide at the right. Not focused: a plain
   window made after it holds the focus. */
TEST_F(WindowsSkinGoldens, DateBoxClosed) {
  using zovra::gui::controls::DataBox;
  using zovra::gui::controls::SavingDataBox;
  Stage(212, 39, stageColor, false, zovra::gui::testing::testDisplayName);
  zovra::gui::testing::TestDriver().pointerX = zovra::gui::testing::TestDriver().pointerY = -100;
  static zovra::sys::Date date{2019, zovra::sys::march, 14};
  Instance * box = Child(SavingDataBox::_class, 10, 10, 192, 19, [&](Instance * b) {
    Window::background.Set(b, clientColor & 0xFFFFFF);
    DataBox::Of(b)->type = eSystem_FindClass(app, "zovra::sys::Date");
    DataBox::Of(b)->data = &date;
  });
  Child(Window::_class, 0, 0, 4, 4, [](Instance * c) { Window::borderStyle.Set(c, BorderStyle::none); });
  ASSERT_NE(DataBox::Of(box)->editor, nullptr);
  EXPECT_FALSE(Window::State(box, StateFlags::active));
  zovra::gui::testing::ClearTestDisplayLog();
  Save("dateBoxClosed", box);
  /* The edit box writes the text word by word. */
  char text[zovra::sys::DATE_STRING_SIZE] = {};
  zovra::sys::PrintDate(date, text, (int)sizeof text);
  std::string expected, written;
  for (const char * c = text; *c; c++)
    if (*c != ' ') expected += *c;
  for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts) written += t.text;
  EXPECT_EQ(written, expected);
  Window::Destroy(stage, 0);
  stage = nullptr;
}

/* The study date box with its calendar dropped down by F2, showing March 2019 with the 14th
   selected, on the test display: placed below the drop box, its right edge on the drop box's; the
   calendar grabbed whole (the header's texts and the grid's numbers only reach the log). */
TEST_F(WindowsSkinGoldens, DateBoxCalendar) {
  using zovra::gui::controls::CalendarControl;
  using zovra::gui::controls::DataBox;
  using zovra::gui::controls::DateDropBox;
  using zovra::gui::controls::DropBox;
  using zovra::gui::controls::SavingDataBox;
  zovra::gui::controls::CreateCalendarControlModuleInstances();
  /* The desktop as large as the Test driver's screen: room below the box. */
  Instance * desktop = DesktopWindow();
  Window::Of(desktop)->clientSize.w = zovra::gui::testing::TestDriver().screen.right + 1;
  Window::Of(desktop)->clientSize.h = zovra::gui::testing::TestDriver().screen.bottom + 1;
  Stage(212, 39, stageColor, false, zovra::gui::testing::testDisplayName);
  static zovra::sys::Date date{2019, zovra::sys::march, 14};
  Instance * box = Child(SavingDataBox::_class, 10, 10, 192, 19, [&](Instance * b) {
    Window::background.Set(b, clientColor & 0xFFFFFF);
    DataBox::Of(b)->type = eSystem_FindClass(app, "zovra::sys::Date");
    DataBox::Of(b)->data = &date;
  });
  Instance * editor = DataBox::Of(box)->editor;
  ASSERT_NE(editor, nullptr);
  Instance * calendar = DateDropBox::Of(editor)->calendar;
  Window::displayDriver.Set(calendar, zovra::gui::testing::testDisplayName);
  Window::OnKeyDown(editor, KeyCode::hotKey, 0);
  ASSERT_EQ(DropBox::pullDown.Get(editor), calendar);
  /* Below the drop box, which fills the data box's client area, right-aligned with it. */
  const Point at = Window::Of(calendar)->absPosition, editorAt = Window::Of(editor)->absPosition;
  EXPECT_EQ(at.x, editorAt.x + Window::Of(editor)->size.w - 168);
  EXPECT_EQ(at.y, editorAt.y + Window::Of(editor)->size.h);
  EXPECT_EQ(Window::Of(calendar)->size.w, 168);
  EXPECT_EQ(Window::Of(calendar)->size.h, 198);
  Window::SetState(calendar, StateFlags::fullRender, true);
  zovra::gui::testing::ClearTestDisplayLog();
  Instance * display = Window::Of(calendar)->display;
  ASSERT_NE(display, nullptr);
  zovra::gfx::Display_Lock(display, true);
  UpdateDisplay(calendar);
  zovra::gfx::Display_Unlock(display);
  Instance * bitmap = zovra::gfx::Bitmap::New();
  eInstance_IncRef(bitmap);
  EXPECT_TRUE(Grab(calendar, bitmap, nullptr, true));
  const std::string file = folder + "\\dateBoxCalendar.png";
  DeleteFileA(file.c_str());
  EXPECT_TRUE(zovra::gfx::Bitmap_Save(bitmap, file.c_str(), "png", nullptr));
  eInstance_DecRef(bitmap);
  /* The selected 14th in white. */
  bool selected = false;
  for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts)
    selected = selected || (t.text == "14" && (t.foreground & 0xFFFFFF) == 0xFFFFFF);
  EXPECT_TRUE(selected);
  Window::OnKeyDown(editor, KeyCode::escape, 0);
  Window::Destroy(stage, 0);
  stage = nullptr;
  zovra::gui::controls::DestroyCalendarControlModuleInstances();
}

/* The colour picker's own drawings on the test display: the plane's marker around the picked
   colour (black over a colour with red or green past 128, else white, over the plane's pixels),
   the ramp's and the alpha ramp's triangles at their positions, the alpha ramp blended over its
   white background, and the preview's checkerboard under a half-transparent colour. */
TEST_F(WindowsSkinGoldens, ColorPickerDrawings) {
  using zovra::gui::controls::EditBox;
  using zovra::gui::dialogs::ColorPicker;
  using zovra::gui::dialogs::ColorSelectionMode;
  Stage(520, 360, stageColor, false, zovra::gui::testing::testDisplayName);
  Instance * picker = Child(ColorPicker::_class, 0, 0, 500, 325, [](Instance * p) {
    Window::borderStyle.Set(p, BorderStyle::none);
    Window::hasClose.Set(p, false);
    ColorPicker::hasAlpha.Set(p, true);
  });
  auto * d = ColorPicker::Of(picker);
  ASSERT_NE(d->alphaRamp, nullptr);
  auto setAlpha = [&](const char * text) {
    EditBox::contents.Set(d->alphaField, text);
    zovra::gui::dialogs::ColorPicker_FieldModified(picker, d->alphaField);
  };
  /* A block of `window` in its client coordinates. */
  auto client = [](Instance * window, int left, int top, int right, int bottom) {
    const Point start = Window::Of(window)->clientStart;
    return Box{start.x + left, start.y + top, start.x + right, start.y + bottom};
  };

  const struct {
    const char * name;
    ColorSelectionMode mode;
    zovra::gfx::Color color;
  } markers[] = {{"colorPickerMarkerDark", ColorSelectionMode::selectR, 0x40C080},
                 {"colorPickerMarkerLight", ColorSelectionMode::selectB, 0x204060}};
  for (const auto & m : markers) {
    zovra::gui::dialogs::ColorPicker_SelectMode(picker, m.mode);
    ColorPicker::color.Set(picker, m.color);
    setAlpha("255");
    const Size size = Window::Of(d->plane)->clientSize;
    const int cx = (int)((size.w - 1) * d->planeX), cy = (size.h - 1) - (int)((size.h - 1) * d->planeY);
    const Box box = client(d->plane, cx - 8, cy - 8, cx + 8, cy + 8);
    Save(m.name, d->plane, &box);
  }

  /* selectR, 0x40C080 at alpha 128. */
  zovra::gui::dialogs::ColorPicker_SelectMode(picker, ColorSelectionMode::selectR);
  ColorPicker::color.Set(picker, 0x40C080);
  setAlpha("128");
  const auto * r = Window::Of(d->ramp);
  const int rx = r->position.x, rw = r->size.w;
  const int t = r->position.y + (int)((r->size.h - 1) - (r->size.h - 1) * d->planeZ + r->clientStart.y);
  const auto * a = Window::Of(d->alphaRamp);
  const int ay = a->position.y, ah = a->size.h;
  const int s = a->position.x + (int)((a->size.w - 1) * d->alpha + a->clientStart.x);
  const struct {
    const char * name;
    Box box;
  } triangles[] = {{"colorPickerRampLeft", {rx - 8, t - 6, rx - 1, t + 6}},
                   {"colorPickerRampRight", {rx + rw, t - 6, rx + rw + 7, t + 6}},
                   {"colorPickerAlphaTop", {s - 6, ay - 8, s + 6, ay - 1}},
                   {"colorPickerAlphaBottom", {s - 6, ay + ah, s + 6, ay + ah + 7}}};
  for (const auto & tr : triangles) Save(tr.name, picker, &tr.box);
  EXPECT_EQ(Window::background.Get(d->alphaRamp) & 0xFFFFFF, 0xFFFFFFu);
  const Box ramp = client(d->alphaRamp, 0, 0, 255, 19);
  Save("colorPickerAlphaRamp", d->alphaRamp, &ramp);
  const Box preview = client(d->preview, 0, 0, 49, 49);
  Save("colorPickerPreview", d->preview, &preview);
  Window::Destroy(stage, 0);
  stage = nullptr;
}

/* The anchor editor's buttons over the client colour: edge buttons of 28 x 10 and 10 x 28, checked
   (filled 0x555555 under a black outline) and not (a dotted outline), and active (a dotted focus
   rectangle inset by 2); the "%" buttons' text only reaches the log: at (5, 2), black while
   checked and 0xAAAAAA otherwise. */
TEST_F(WindowsSkinGoldens, AnchorButtons) {
  const struct {
    const char * name;
    int w, h;
    bool checked, active;
  } scenes[] = {{"anchorButtonChecked", 28, 10, true, false},    {"anchorButtonUnchecked", 28, 10, false, false},
                {"anchorButtonTallChecked", 10, 28, true, false}, {"anchorButtonTallUnchecked", 10, 28, false, false},
                {"anchorButtonActive", 28, 10, true, true},       {"anchorButtonActiveUnchecked", 10, 28, false, true}};
  /* The buttons are see-through (no bevel): the editor's colour, here the stage's, shows where they
     draw nothing. */
  for (const auto & scene : scenes) {
    Stage(60, 60, clientColor, false, zovra::gui::testing::testDisplayName);
    Instance * button = Child(AnchorButton::_class, 10, 10, scene.w, scene.h, [&](Instance * b) {
      Button::checked.Set(b, scene.checked);
    });
    Activate(button, scene.active);
    Save(scene.name, button);
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
  for (bool checked : {true, false}) {
    Stage(60, 60, clientColor, false, zovra::gui::testing::testDisplayName);
    Instance * button = Child(AnchorRelButton::_class, 10, 10, 18, 18,
                              [&](Instance * b) { Button::checked.Set(b, checked); });
    zovra::gui::testing::ClearTestDisplayLog();
    Repaint();
    bool written = false;
    for (const auto & t : zovra::gui::testing::TestDisplayCalls().texts)
      if (t.text == "%") {
        written = true;
        EXPECT_EQ(t.x, 5);
        EXPECT_EQ(t.y, 2);
        EXPECT_EQ(t.foreground & 0xFFFFFF, checked ? 0x000000u : 0xAAAAAAu) << "checked " << checked;
      }
    EXPECT_TRUE(written) << "checked " << checked;
    EXPECT_STREQ(Window::Of(button)->caption, "%");
    Window::Destroy(stage, 0);
    stage = nullptr;
  }
}
