/* The window module as reflection sees it, transcribed from its description: the module's
   entries in order, Window's record, its 57 slots and 104 properties, the enumerations, bit
   classes and defines, the controller classes, the designer base that derives from Window, and
   the module loaded, unloaded and loaded again. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/core/commonControl.h"
#include "gui/core/window.h"
#include "gui/core/windowController.h"
#include "object/modules/objectSystemModule.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using namespace zovra::gui;

namespace {

// One expected property. It is joined into a text row so a mismatch shows every field in the
// failure message.
struct PropertyRow {
  const char * name;
  const char * type;
  const char * category;
  const char * accessors; /* "get set", "get" or "set" */
  bool watchable;
  bool isSet;
};
// One expected data member of the record, compared as "name type".
struct MemberRow {
  const char * name;
  const char * type;
};

/* ORDER Window properties: name, type, category, accessors, watchable, is-set. */
const PropertyRow windowProperties[] = {
    {"parent", "zovra::gui::Window", "Layout", "get set", false, false},
    {"master", "zovra::gui::Window", "Behavior", "get set", false, false},
    {"caption", "char *", "Appearance", "get set", true, false},
    {"hotKey", "zovra::gui::Key", "Behavior", "get set", false, false},
    {"background", "zovra::gfx::Color", "Appearance", "get set", false, false},
    {"opacity", "zovra::gui::Percentage", "Appearance", "get set", false, false},
    {"foreground", "zovra::gfx::Color", "Appearance", "get set", false, false},
    {"borderStyle", "zovra::gui::BorderStyle", "Appearance", "get set", false, false},
    {"minClientSize", "zovra::sys::Size", "Layout", "get set", false, false},
    {"maxClientSize", "zovra::sys::Size", "Layout", "get set", false, false},
    {"hasMaximize", "bool", "Window Style", "get set", false, false},
    {"hasMinimize", "bool", "Window Style", "get set", false, false},
    {"hasClose", "bool", "Window Style", "get set", false, false},
    {"nonClient", "bool", "Layout", "get set", false, false},
    {"inactive", "bool", "Behavior", "get set", false, false},
    {"clickThrough", "bool", "Behavior", "get set", false, false},
    {"isRemote", "bool", "Behavior", "get set", false, false},
    {"noCycle", "bool", "Behavior", "get set", false, false},
    {"isModal", "bool", "Behavior", "get set", false, false},
    {"interim", "bool", "Behavior", "get set", false, false},
    {"tabCycle", "bool", "Behavior", "get set", false, false},
    {"isDefault", "bool", "Behavior", "get set", false, false},
    {"drawBehind", "bool", "Window Style", "get set", false, false},
    {"hasMenuBar", "bool", "Window Style", "get set", false, false},
    {"hasStatusBar", "bool", "Window Style", "get set", false, false},
    {"stayOnTop", "bool", "Window Style", "get set", false, false},
    {"menu", "zovra::gui::controls::Menu", "Window Style", "get set", false, false},
    {"font", "zovra::gfx::FontResource", "Appearance", "get set", true, true},
    {"sizeAnchor", "zovra::gui::SizeAnchor", "Layout", "get set", false, true},
    {"size", "zovra::sys::Size", "Layout", "get set", false, true},
    {"clientSize", "zovra::sys::Size", "Layout", "get set", false, true},
    {"initSize", "zovra::sys::Size", nullptr, "get", false, false},
    {"anchor", "zovra::gui::Anchor", "Layout", "get set", false, true},
    {"position", "zovra::sys::Point", "Layout", "get set", false, false},
    {"disabled", "bool", "Behavior", "get set", false, false},
    {"isEnabled", "bool", nullptr, "get", false, false},
    {"state", "zovra::gui::WindowState", "Behavior", "get set", false, false},
    {"visible", "bool", "Behavior", "get set", false, false},
    {"isDocument", "bool", "Document", "get set", false, false},
    {"mergeMenus", "bool", "Window Style", "get set", false, false},
    {"hasHorzScroll", "bool", "Window Style", "get set", false, false},
    {"hasVertScroll", "bool", "Window Style", "get set", false, false},
    {"dontHideScroll", "bool", "Behavior", "get set", false, false},
    {"dontScrollVert", "bool", "Behavior", "get set", false, false},
    {"dontScrollHorz", "bool", "Behavior", "get set", false, false},
    {"snapVertScroll", "bool", "Behavior", "get set", false, false},
    {"snapHorzScroll", "bool", "Behavior", "get set", false, false},
    {"scroll", "zovra::sys::Point", "Behavior", "get set", false, false},
    {"modifyVirtualArea", "bool", "Behavior", "get set", false, false},
    {"dontAutoScrollArea", "bool", "Behavior", "get set", false, false},
    {"fileName", "char *", "Document", "get set", false, false},
    {"id", "int64", "Data", "get set", false, false},
    {"modifiedDocument", "bool", "Document", "get set", false, false},
    {"showInTaskBar", "bool", "Window Style", "get set", false, false},
    {"saveDialog", "zovra::gui::dialogs::FileDialog", nullptr, "set", false, false},
    {"isActiveClient", "bool", "Behavior", "get set", false, false},
    {"cursor", "zovra::gui::Cursor", "Appearance", "get set", false, false},
    {"name", "char *", "Design", "get set", false, false},
    {"displayDriver", "char *", "Behavior", "get set", false, false},
    {"autoCreate", "bool", nullptr, "get set", false, false},
    {"scrollArea", "zovra::sys::Size", "Behavior", "get set", false, true},
    {"is3D", "bool", "Layout", "get set", false, false},
    {"fontObject", "zovra::gfx::drivers::Font", nullptr, "get", false, false},
    {"clientStart", "zovra::sys::Point", nullptr, "get", false, false},
    {"absPosition", "zovra::sys::Point", nullptr, "get", false, false},
    {"normalAnchor", "zovra::gui::Anchor", nullptr, "get", false, false},
    {"active", "bool", nullptr, "get", false, false},
    {"created", "bool", nullptr, "get", false, false},
    {"destroyed", "bool", nullptr, "get", false, false},
    {"firstSlave", "zovra::gui::Window", nullptr, "get", false, false},
    {"firstChild", "zovra::gui::Window", nullptr, "get", false, false},
    {"lastChild", "zovra::gui::Window", nullptr, "get", false, false},
    {"activeClient", "zovra::gui::Window", nullptr, "get", false, false},
    {"activeChild", "zovra::gui::Window", nullptr, "get", false, false},
    {"display", "zovra::gfx::Display", nullptr, "get", false, false},
    {"displaySystem", "zovra::gfx::DisplaySystem", nullptr, "get", false, false},
    {"horzScroll", "zovra::gui::controls::ScrollBar", nullptr, "get", false, false},
    {"vertScroll", "zovra::gui::controls::ScrollBar", nullptr, "get", false, false},
    {"statusBar", "zovra::gui::controls::StatusBar", nullptr, "get", false, false},
    {"rootWindow", "zovra::gui::Window", nullptr, "get", false, false},
    {"closing", "bool", nullptr, "get set", false, false},
    {"documentID", "int", nullptr, "get", false, false},
    {"previous", "zovra::gui::Window", nullptr, "get", false, false},
    {"next", "zovra::gui::Window", nullptr, "get", false, false},
    {"nextSlave", "zovra::gui::Window", nullptr, "get", false, false},
    {"menuBar", "zovra::gui::controls::PopupMenu", nullptr, "get", false, false},
    {"sbv", "zovra::gui::controls::ScrollBar", nullptr, "get", false, false},
    {"sbh", "zovra::gui::controls::ScrollBar", nullptr, "get", false, false},
    {"fullRender", "bool", nullptr, "get set", false, false},
    {"systemHandle", "void *", nullptr, "get", false, false},
    {"minimizeButton", "zovra::gui::controls::Button", nullptr, "get", false, false},
    {"maximizeButton", "zovra::gui::controls::Button", nullptr, "get", false, false},
    {"closeButton", "zovra::gui::controls::Button", nullptr, "get", false, false},
    {"icon", "zovra::gfx::BitmapResource", nullptr, "get set", false, false},
    {"moveable", "bool", nullptr, "get set", false, false},
    {"alphaBlend", "bool", nullptr, "get set", false, false},
    {"useSharedMemory", "bool", nullptr, "get set", false, false},
    {"creationActivation", "zovra::gui::CreationActivationOption", nullptr, "get set", false, false},
    {"nativeDecorations", "bool", nullptr, "get set", false, false},
    {"manageDisplay", "bool", nullptr, "get set", false, false},
    {"text", "char *", "Deprecated", "get set", true, false},
    {"_isModal", "bool", nullptr, "get", false, false},
    {"_displayDriver", "subclass(zovra::gfx::DisplayDriver)", nullptr, "get", false, false},
    {"controller", "zovra::gui::WindowController", nullptr, "get set", false, false},
};
/* ORDER Window record: name and type. */
const MemberRow windowMembers[] = {
    {"previous", "zovra::gui::Window"},
    {"next", "zovra::gui::Window"},
    {"windowFlags", "zovra::gui::WindowBits"},
    {"caption", "char *"},
    {"parent", "zovra::gui::Window"},
    {"children", "zovra::sys::OldList"},
    {"activeChild", "zovra::gui::Window"},
    {"activeClient", "zovra::gui::Window"},
    {"savedActiveChild", "zovra::gui::Window"},
    {"master", "zovra::gui::Window"},
    {"slaves", "zovra::sys::OldList"},
    {"display", "zovra::gfx::Display"},
    {"position", "zovra::sys::Point"},
    {"absPosition", "zovra::sys::Point"},
    {"clientStart", "zovra::sys::Point"},
    {"size", "zovra::sys::Size"},
    {"clientSize", "zovra::sys::Size"},
    {"scrollArea", "zovra::sys::Size"},
    {"virtualArea", "zovra::sys::Size"},
    {"scroll", "zovra::sys::Point"},
    {"sbh", "zovra::gui::controls::ScrollBar"},
    {"sbv", "zovra::gui::controls::ScrollBar"},
    {"cursor", "zovra::gui::Cursor"},
    {"state", "zovra::gui::WindowState"},
    {"menuBar", "zovra::gui::controls::PopupMenu"},
    {"statusBar", "zovra::gui::controls::StatusBar"},
    {"minimizeButton", "zovra::gui::controls::Button"},
    {"maximizeButton", "zovra::gui::controls::Button"},
    {"closeButton", "zovra::gui::controls::Button"},
    {"fileName", "char *"},
    {"clientArea", "zovra::sys::Box"},
    {"hotKeyValue", "zovra::gui::Key"},
    {"hotKeySlot", "zovra::gui::HotKeySlot"},
    {"documentCount", "int"},
    {"visibleClientCount", "int"},
    {"menu", "zovra::gui::controls::Menu"},
    {"scrollFlags", "zovra::gui::ScrollFlags"},
    {"id", "int64"},
    {"documentID", "int"},
    {"background", "zovra::gfx::ColorAlpha"},
    {"foreground", "zovra::gfx::Color"},
    {"driverClass", "subclass(zovra::gfx::DisplayDriver)"},
    {"cycleList", "zovra::sys::OldList"},
    {"cycleItem", "zovra::sys::OldLink"},
    {"orderList", "zovra::sys::OldList"},
    {"orderItem", "zovra::sys::OldLink"},
    {"modalSlave", "zovra::gui::Window"},
    {"rootWindow", "zovra::gui::Window"},
    {"systemHandle", "void *"},
    {"returnCode", "int64"},
    {"scrollLineStep", "zovra::sys::Point"},
    {"effectiveAnchor", "zovra::gui::Anchor"},
    {"effectiveSizeAnchor", "zovra::gui::SizeAnchor"},
    {"normalAnchor", "zovra::gui::Anchor"},
    {"normalSizeAnchor", "zovra::gui::SizeAnchor"},
    {"decorationMinimum", "zovra::sys::Size"},
    {"scrolledPosition", "zovra::sys::Point"},
    {"windowArea", "zovra::sys::Box"},
    {"clipLimit", "zovra::sys::Box *"},
    {"invalidArea", "zovra::gui::Extent"},
    {"paintArea", "zovra::gui::Extent"},
    {"overPaintArea", "zovra::gui::Extent"},
    {"visibleArea", "zovra::gui::Extent"},
    {"scrollBoxes", "zovra::gui::Extent"},
    {"pendingScroll", "zovra::sys::Point"},
    {"staleBack", "zovra::gui::Extent"},
    {"hotKeyList", "zovra::sys::OldList"},
    {"defaultControl", "zovra::gui::Window"},
    {"minClientSize", "zovra::sys::Size"},
    {"maxClientSize", "zovra::sys::Size"},
    {"caretSize", "int"},
    {"caretPosition", "zovra::sys::Point"},
    {"minimizedSlot", "int"},
    {"minimizedClientCount", "int"},
    {"clientIndex", "int"},
    {"displayMutex", "zovra::sys::Mutex *"},
    {"previousState", "zovra::gui::WindowState"},
    {"fileMonitor", "zovra::sys::FileMonitor"},
    {"assignedFont", "zovra::gfx::FontResource"},
    {"systemFont", "zovra::gfx::FontResource"},
    {"usedFont", "zovra::gfx::FontResource"},
    {"captionFont", "zovra::gfx::FontResource"},
    {"resources", "zovra::sys::OldList"},
    {"saveDialog", "zovra::gui::dialogs::FileDialog"},
    {"anchor", "zovra::gui::Anchor"},
    {"sizeAnchor", "zovra::gui::SizeAnchor"},
    {"designerObject", "zovra::com::ObjectInfo *"},
    {"scratchExtents", "zovra::gui::Extent *"},
    {"icon", "zovra::gfx::BitmapResource"},
    {"creationActivation", "zovra::gui::CreationActivationOption"},
    {"stateFlags", "uint"},
    {"controller", "zovra::gui::WindowController"},
};
/* ORDER Window slots, from slot 10. */
const char * const windowSlots[] = {
    "bool OnCreate(void)",
    "void OnDestroy(void)",
    "void OnDestroyed(void)",
    "bool OnClose(bool parentClosing)",
    "bool OnStateChange(zovra::gui::WindowState state, zovra::gui::Modifiers mods)",
    "bool OnPostCreate(void)",
    "bool OnMoving(int * x, int * y, int w, int h)",
    "bool OnResizing(int * width, int * height)",
    "void OnResize(int width, int height)",
    "void OnPosition(int x, int y, int width, int height)",
    "bool OnLoadGraphics(void)",
    "void OnApplyGraphics(void)",
    "void OnUnloadGraphics(void)",
    "void OnRedraw(zovra::gfx::Surface surface)",
    "bool OnActivate(bool active, zovra::gui::Window previous, bool * goOnWithActivation, bool direct)",
    "void OnActivateClient(zovra::gui::Window client, zovra::gui::Window previous)",
    "bool OnKeyDown(zovra::gui::Key key, unichar ch)",
    "bool OnKeyUp(zovra::gui::Key key, unichar ch)",
    "bool OnKeyHit(zovra::gui::Key key, unichar ch)",
    "bool OnSysKeyDown(zovra::gui::Key key, unichar ch)",
    "bool OnSysKeyUp(zovra::gui::Key key, unichar ch)",
    "bool OnSysKeyHit(zovra::gui::Key key, unichar ch)",
    "bool OnMouseOver(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnMouseLeave(zovra::gui::Modifiers mods)",
    "bool OnMouseMove(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnLeftButtonDown(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnLeftButtonUp(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnLeftDoubleClick(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnRightButtonDown(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnRightButtonUp(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnRightDoubleClick(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnMiddleButtonDown(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnMiddleButtonUp(int x, int y, zovra::gui::Modifiers mods)",
    "bool OnMiddleDoubleClick(int x, int y, zovra::gui::Modifiers mods)",
    "void OnMouseCaptureLost(void)",
    "void OnHScroll(zovra::gui::controls::ScrollBarAction action, int position, zovra::gui::Key key)",
    "void OnVScroll(zovra::gui::controls::ScrollBarAction action, int position, zovra::gui::Key key)",
    "void OnDrawOverChildren(zovra::gfx::Surface surface)",
    "bool OnFileModified(zovra::sys::FileChange fileChange, char * param)",
    "bool OnSaveFile(char * fileName)",
    "void OnChildAddedOrRemoved(zovra::gui::Window child, bool removed)",
    "void OnChildVisibilityToggled(zovra::gui::Window child, bool visible)",
    "void OnChildResized(zovra::gui::Window child, int x, int y, int w, int h)",
    "void GetDecorationsSize(zovra::sys::MinMaxValue * w, zovra::sys::MinMaxValue * h)",
    "void SetWindowMinimum(zovra::sys::MinMaxValue * mw, zovra::sys::MinMaxValue * mh)",
    "void SetWindowArea(int * x, int * y, zovra::sys::MinMaxValue * w, zovra::sys::MinMaxValue * h, "
    "zovra::sys::MinMaxValue * cw, zovra::sys::MinMaxValue * ch)",
    "void ShowDecorations(zovra::gfx::drivers::Font captionFont, zovra::gfx::Surface surface, char * name, bool "
    "active, bool moving)",
    "void PreShowDecorations(zovra::gfx::drivers::Font captionFont, zovra::gfx::Surface surface, char * name, bool "
    "active, bool moving)",
    "bool IsMouseMoving(int x, int y, int w, int h)",
    "bool IsMouseResizing(int x, int y, int w, int h, bool * resizeX, bool * resizeY, bool * resizeEndX, bool * "
    "resizeEndY)",
    "void UpdateNonClient(void)",
    "void SetBox(zovra::sys::Box box)",
    "bool IsInside(int x, int y)",
    "bool IsOpaque(void)",
    "bool NotifyActivate(zovra::gui::Window window, bool active, zovra::gui::Window previous)",
    "void NotifyDestroyed(zovra::gui::Window window, zovra::gui::DialogResult result)",
    "void NotifySaved(zovra::gui::Window window, char * filePath)",
};

/* ORDER window module */
const char * const moduleClasses[] = {"zovra::gui::DialogResult",
                                      "zovra::gui::MouseButtons",
                                      "zovra::gui::SizeAnchor",
                                      "zovra::gui::BoxItem",
                                      "zovra::gui::Extent",
                                      "zovra::gui::ScrollFlags",
                                      "zovra::gui::BorderBits",
                                      "zovra::gui::WindowBits",
                                      "zovra::gui::BorderStyle",
                                      "zovra::gui::CreationActivationOption",
                                      "zovra::gui::WindowState",
                                      "zovra::gui::ResPtr",
                                      "zovra::gui::HotKeySlot",
                                      "zovra::gui::Window",
                                      "zovra::gui::CommonControl",
                                      "zovra::gui::Percentage",
                                      "zovra::gui::ControllableWindow",
                                      "zovra::gui::WindowControllerInterface",
                                      "zovra::gui::WindowController"};

// An enumeration's values by name, in the order the class lists them.
struct EnumRow {
  const char * type;
  std::vector<std::pair<std::string, int>> values;
};
// The BorderStyle values are sums of the BorderBits: thin 35 is the thin bit 32 plus fixed 3.
// sizableThin is 32 + 7 = 39. sizableDeep is 8 + 7 = 15, fixedBevel is 16 + 3 = 19, and
// deepContour is 8 + 1 = 9.
const EnumRow enumerations[] = {
    {"zovra::gui::DialogResult", {{"cancel", 0}, {"yes", 1}, {"no", 2}, {"ok", 3}}},
    {"zovra::gui::BorderStyle",
     {{"none", 0},
      {"contour", 1},
      {"fixed", 3},
      {"sizable", 7},
      {"thin", 35},
      {"sizableThin", 39},
      {"deep", 8},
      {"bevel", 16},
      {"sizableDeep", 15},
      {"sizableBevel", 23},
      {"fixedDeep", 11},
      {"fixedBevel", 19},
      {"deepContour", 9}}},
    {"zovra::gui::CreationActivationOption", {{"activate", 0}, {"flash", 1}, {"doNothing", 2}}},
    {"zovra::gui::WindowState", {{"normal", 0}, {"minimized", 1}, {"maximized", 2}}},
};

// A bit class's fields as name, first bit and width in bits.
struct BitRow {
  const char * type;
  std::vector<std::tuple<std::string, int, int>> fields; /* name, position, width */
};
// WindowBits begins with a six-bit borderBits field, covering bits 0 to 5 and so the six
// BorderBits. The one-bit flags follow from bit 6 up to clickThrough at bit 30.
const BitRow bitClasses[] = {
    {"zovra::gui::MouseButtons", {{"left", 0, 1}, {"right", 1, 1}, {"middle", 2, 1}}},
    {"zovra::gui::ScrollFlags", {{"snapX", 0, 1}, {"snapY", 1, 1}, {"dontHide", 2, 1}}},
    {"zovra::gui::BorderBits",
     {{"contour", 0, 1}, {"fixed", 1, 1}, {"sizable", 2, 1}, {"deep", 3, 1}, {"bevel", 4, 1}, {"thin", 5, 1}}},
    {"zovra::gui::WindowBits",
     {{"borderBits", 0, 6},    {"hidden", 6, 1},       {"isActiveClient", 7, 1},  {"hasHorzScroll", 8, 1},
      {"hasVertScroll", 9, 1}, {"stayOnTop", 10, 1},   {"modal", 11, 1},          {"isDefault", 12, 1},
      {"inactive", 13, 1},     {"isRemote", 14, 1},    {"drawBehind", 15, 1},     {"interim", 16, 1},
      {"tabCycle", 17, 1},     {"noCycle", 18, 1},     {"dontScrollHorz", 19, 1}, {"dontScrollVert", 20, 1},
      {"hasMaximize", 21, 1},  {"hasMinimize", 22, 1}, {"hasClose", 23, 1},       {"embedded", 24, 1},
      {"hasMenuBar", 25, 1},   {"isDocument", 26, 1},  {"showInTaskBar", 27, 1},  {"hasStatusBar", 28, 1},
      {"nonClient", 29, 1},    {"clickThrough", 30, 1}}},
};

// Each define is compared as its name and its value text, not as a number.
const std::pair<const char *, const char *> defines[] = {{"zovra::gui::skinMenuHeight", "25"},
                                                         {"zovra::gui::statusBarHeight", "18"},
                                                         {"zovra::gui::MAX_DIRTY_BACK", "10"},
                                                         {"zovra::gui::MINIMIZED_WIDTH", "160"},
                                                         {"zovra::gui::CASCADE_SPACE", "16"}};

/* The 18 events a controller takes over, as Window's slots. */
const char * const controllerEvents[] = {"OnKeyDown",
                                         "OnKeyUp",
                                         "OnKeyHit",
                                         "OnMouseMove",
                                         "OnLeftButtonDown",
                                         "OnLeftButtonUp",
                                         "OnLeftDoubleClick",
                                         "OnRightButtonDown",
                                         "OnRightButtonUp",
                                         "OnRightDoubleClick",
                                         "OnMiddleButtonDown",
                                         "OnMiddleButtonUp",
                                         "OnMiddleDoubleClick",
                                         "OnResize",
                                         "OnRedraw",
                                         "OnCreate",
                                         "OnLoadGraphics",
                                         "OnUnloadGraphics"};

// Turns a null name, type or category into text, so it can go into a compared row. Expected rows
// with a null category turn into the same text.
std::string Text(const char * s) { return s ? s : "(null)"; }

class WindowReflectionTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    ASSERT_TRUE(StartRuntime(app));
  }
  void TearDown() override {
    StopRuntime();
    RegistryFixture::TearDown();
  }
  // A missing class is recorded as a failure, but null is still returned, so callers must stop
  // with ASSERT before using the result.
  Class * Find(const char * name) {
    Class * c = eSystem_FindClass(app, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
};

// All entries of the application's module are walked, and only the listed classes are kept. Other
// classes may lie between them, but the listed ones must appear in this relative order.
TEST_F(WindowReflectionTest, ModuleEntriesComeInTheirOrder) {
  std::vector<std::string> seen;
  for (auto * c = static_cast<Class *>(app->module.classes.first); c; c = c->next)
    for (const char * name : moduleClasses)
      if (c->fullName && !strcmp(c->fullName, name)) seen.push_back(name);
  EXPECT_EQ(seen, std::vector<std::string>(std::begin(moduleClasses), std::end(moduleClasses)));

  std::vector<std::pair<std::string, std::string>> published;
  for (auto * d = static_cast<DefinedExpression *>(app->module.defines.first); d; d = d->next)
    if (!strncmp(d->name, "zovra::gui::", 12) && !strchr(d->name + 12, ':')) published.emplace_back(d->name, d->value);
  std::vector<std::pair<std::string, std::string>> expected(std::begin(defines), std::end(defines));
  // Both the set of defines and their order must match.
  EXPECT_EQ(published, expected);

  std::vector<std::string> functions;
  // Only the two skin functions are kept, so the check tests their presence and their order, not
  // the module's full function list.
  for (auto * f = static_cast<GlobalFunction *>(app->module.functions.first); f; f = f->next)
    if (!strcmp(f->name, "zovra::gui::ApplySkin") || !strcmp(f->name, "zovra::gui::UnapplySkin"))
      functions.push_back(f->name);
  EXPECT_EQ(functions, (std::vector<std::string>{"zovra::gui::ApplySkin", "zovra::gui::UnapplySkin"}));
}

TEST_F(WindowReflectionTest, RecordMembersInOrder) {
  Class * window = Find("zovra::gui::Window");
  ASSERT_NE(window, nullptr);
  std::vector<std::string> members, expected;
  // Members and properties share one list. The non-properties are the record's data members, in
  // layout order.
  for (auto * m = static_cast<DataMember *>(window->membersAndProperties.first); m; m = m->next)
    if (!m->isProperty) members.push_back(Text(m->name) + " " + Text(m->dataTypeString));
  for (const MemberRow & row : windowMembers) expected.push_back(std::string(row.name) + " " + row.type);
  EXPECT_EQ(members, expected);
  // The class-level settings: no expansion, the designer class name and the default property.
  EXPECT_TRUE(window->noExpansion);
  EXPECT_STREQ(window->designerClass, "FormDesigner");
  EXPECT_STREQ(window->defaultProperty, "caption");
}

/* References are pointer-sized; the identifiers and codes are 64 bits on both targets. */
TEST_F(WindowReflectionTest, WidthsOfReferencesAndCodes) {
  Class * window = Find("zovra::gui::Window");
  Class * controller = Find("zovra::gui::WindowController");
  ASSERT_TRUE(window && controller);
  // Each row names a class, one of its members and the number its memberOffset must equal.
  struct Width {
    Class * cls;
    const char * member;
    int size;
  } widths[] = {{window, "id", 8},
                {window, "returnCode", 8},
                {window, "parent", (int)sizeof(void *)},
                {window, "controller", (int)sizeof(void *)},
                {controller, "controlled", 8}};
  for (const Width & w : widths) {
    DataMember * m = eClass_FindDataMember(w.cls, w.member, app, nullptr, nullptr);
    ASSERT_NE(m, nullptr) << w.member;
    EXPECT_EQ(m->memberOffset, w.size) << w.member;
  }
  // DialogResult's type size is 8.
  EXPECT_EQ(Find("zovra::gui::DialogResult")->typeSize, 8);
}

TEST_F(WindowReflectionTest, SlotsFromTenWithTheirPrototypes) {
  Class * window = Find("zovra::gui::Window");
  ASSERT_NE(window, nullptr);
  // 57 slots after the first 10, so the last one, NotifySaved, is slot 66.
  EXPECT_EQ(window->vTblSize, 10 + 57);
  int slot = 10;
  for (const char * prototype : windowSlots) {
    // The method name is the word just before '('. It is found by walking back to the last space,
    // so "bool OnCreate(void)" gives "OnCreate".
    const char * open = strchr(prototype, '(');
    const char * start = open;
    while (start > prototype && start[-1] != ' ') start--;
    std::string name(start, open);
    Method * m = eClass_FindMethod(window, name.c_str(), app);
    ASSERT_NE(m, nullptr) << name;
    // Slots are numbered in table order, starting at 10.
    EXPECT_EQ(m->vid, slot) << name;
    // The stored prototype must match the whole text, down to the namespaces and the spaces.
    EXPECT_STREQ(m->dataTypeString, prototype);
    slot++;
  }
}

TEST_F(WindowReflectionTest, PropertiesInOrder) {
  Class * window = Find("zovra::gui::Window");
  ASSERT_NE(window, nullptr);
  std::vector<std::string> seen, expected;
  for (auto * p = static_cast<Property *>(window->membersAndProperties.first); p; p = p->next) {
    if (!p->isProperty) continue;
    // "get set" when both accessors exist, otherwise the one that does. A property with neither
    // would give an empty string.
    std::string accessors = std::string(p->Get ? "get" : "") + (p->Get && p->Set ? " " : "") + (p->Set ? "set" : "");
    // The watchable and isSet parts are added only when true, the same way the expected rows are
    // built.
    seen.push_back(Text(p->name) + " | " + Text(p->dataTypeString) + " | " + Text(p->category) + " | " + accessors +
                   (p->isWatchable ? " | watchable" : "") + (p->IsSet ? " | isSet" : ""));
  }
  for (const PropertyRow & row : windowProperties)
    expected.push_back(std::string(row.name) + " | " + row.type + " | " + Text(row.category) + " | " + row.accessors +
                       (row.watchable ? " | watchable" : "") + (row.isSet ? " | isSet" : ""));
  // A single compare checks the names, types, categories, accessors and flags, and the order of
  // all 104 properties.
  EXPECT_EQ(seen, expected);
  Property * isModal = eClass_FindProperty(window, "_isModal", app);
  ASSERT_NE(isModal, nullptr);
  // Reflection lists _isModal, but as private.
  EXPECT_EQ(isModal->memberAccess, privateAccess);
}

TEST_F(WindowReflectionTest, EnumerationValues) {
  for (const EnumRow & row : enumerations) {
    Class * c = Find(row.type);
    ASSERT_NE(c, nullptr);
    std::vector<std::pair<std::string, int>> values;
    // An enumeration class keeps its values in the class data, in declaration order.
    auto * data = static_cast<EnumClassData *>(c->data);
    for (auto * v = static_cast<EnumValue *>(data->values.first); v; v = v->next)
      values.emplace_back(v->name, (int)v->data);
    EXPECT_EQ(values, row.values) << row.type;
  }
}

TEST_F(WindowReflectionTest, BitPositions) {
  for (const BitRow & row : bitClasses) {
    Class * c = Find(row.type);
    ASSERT_NE(c, nullptr);
    std::vector<std::tuple<std::string, int, int>> fields;
    // The non-property members of a bit class are its bit fields, each with a position and a
    // width.
    for (auto * b = static_cast<BitMember *>(c->membersAndProperties.first); b; b = b->next)
      if (!b->isProperty) fields.emplace_back(b->name, b->pos, b->size);
    EXPECT_EQ(fields, row.fields) << row.type;
  }
  // WindowBits derives from BorderBits, as its leading borderBits field suggests.
  EXPECT_STREQ(Find("zovra::gui::WindowBits")->base->fullName, "zovra::gui::BorderBits");
}

TEST_F(WindowReflectionTest, ControllerSlotsAndTheInterfaceOverrides) {
  Class * window = Find("zovra::gui::Window");
  Class * controller = Find("zovra::gui::WindowController");
  Class * forwarder = Find("zovra::gui::WindowControllerInterface");
  ASSERT_TRUE(window && controller && forwarder);
  // The controller has 18 slots after the first 10, covering slots 10 to 27.
  EXPECT_EQ(controller->vTblSize, 10 + 18);
  int slot = 10;
  for (const char * event :
       {"OnKeyDown", "OnKeyUp", "OnKeyHit", "OnMouseMove", "OnLeftButtonDown", "OnLeftButtonUp", "OnLeftDoubleClick",
        "OnRightButtonDown", "OnRightButtonUp", "OnRightDoubleClick", "OnMiddleButtonDown", "OnMiddleButtonUp",
        "OnMiddleDoubleClick", "OnResize", "OnRedraw", "OnCreate", "OnLoadGraphics", "OnUnloadGraphics"}) {
    Method * m = eClass_FindMethod(controller, event, app);
    ASSERT_NE(m, nullptr) << event;
    // The events take those slots in the order listed.
    EXPECT_EQ(m->vid, slot++) << event;
  }
  /* The interface class differs from Window in exactly the 18 event slots. */
  std::vector<std::string> overridden;
  // For each slot from 10 where the interface class and Window differ, the event that Window keeps
  // at that slot is looked up.
  for (int i = 10; i < window->vTblSize; i++)
    if (forwarder->_vTbl[i] != window->_vTbl[i])
      for (const char * event : controllerEvents)
        if (eClass_FindMethod(window, event, app)->vid == i) overridden.push_back(event);
  int differing = 0;
  // Slots 0 to 9 are counted too. Exactly 18 differences, each matched to an event above, means
  // the interface class changes nothing but the event slots.
  for (int i = 0; i < window->vTblSize; i++) differing += forwarder->_vTbl[i] != window->_vTbl[i];
  EXPECT_EQ(differing, 18);
  EXPECT_EQ(overridden.size(), 18u);
  // The interface class derives from ControllableWindow, not from Window directly.
  EXPECT_EQ(forwarder->base, Find("zovra::gui::ControllableWindow"));
}

/* DesignerBase registers on a later line than Window and derives from it: its data and slots
   follow Window's. */
TEST_F(WindowReflectionTest, DesignerBaseFollowsWindow) {
  Class * window = Find("zovra::gui::Window");
  Class * designer = Find("zovra::com::DesignerBase");
  ASSERT_TRUE(window && designer);
  EXPECT_EQ(designer->base, window);
  // The designer's data begins no earlier than the end of Window's data.
  EXPECT_GE(designer->offset, window->offset + (int)sizeof(Window::Data));
  // FindObject takes slot 67, the first after Window's 67 slots.
  EXPECT_EQ(DesignerBase::FindObject.Slot(), window->vTblSize);
  // DesignerBase adds 11 slots, 67 + 11 = 78.
  EXPECT_EQ(designer->vTblSize, window->vTblSize + 11);
}

TEST_F(WindowReflectionTest, RegisterUnloadRegister) {
  // Two rounds, so the second checks a module loaded again after a full release.
  for (int round = 0; round < 2; round++) {
    ASSERT_NE(Window::_class, nullptr);
    EXPECT_EQ(Window::OnCreate.Slot(), 10);
    // NotifySaved is the last of Window's slots, 10 + 56.
    EXPECT_EQ(Window::NotifySaved.Slot(), 66);
    EXPECT_NE(Window::caption.property, nullptr);
    Instance * w = Window::New();
    Window::caption.Set(w, "round");
    // Setting caption and reading text shows that properties work after each load.
    EXPECT_STREQ(Window::text.Get(w), "round");
    eInstance_Delete(w);
    StopRuntime();
    ReleaseApplication(app);
    // Releasing the application clears Window's class pointer, its slot numbers and its property
    // handles.
    EXPECT_EQ(Window::_class, nullptr);
    EXPECT_EQ(Window::OnCreate.Slot(), -1);
    EXPECT_EQ(Window::caption.property, nullptr);
    // The new application is stored in the fixture's app, so TearDown stops the runtime of the
    // last round.
    app = __zovra_COM_Initialize(1, 0, nullptr);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(StartRuntime(app));
  }
}

}  // namespace
