/* Window: the base of every form, control and dialog.
 *
 * A window is an instance of zovra::gui::Window (or a class derived from it): the record below,
 * its 57 virtual methods in slot order and its 104 properties, all declared once here and
 * registered by the window module (windowModule.cpp) in its fixed order. Where the fields are
 * used is told by the files that do the work: the properties' effects in windowProperties.cpp,
 * the default bodies of the slots in windowSlots.cpp, and the steps of creation, layout,
 * activation, scrolling and painting in the window*.cpp file each is named after
 * (windowInternal.h lists them by file). What a control asks of the core is control.h's.
 *
 * Ownership: a window holds one reference on its menu, status bar, icon, assigned and system
 * fonts, file monitor, save dialog and controller; children and slaves are linked, not held.
 */
#pragma once

#include "gui/core/anchor.h"
#include "graphics/extent.h"
#include "gui/core/key.h"
#include "gui/core/windowTypes.h"
#include "object/form/runtime.h"

namespace zovra::gui {

/* Longest master chain or ancestry a walk follows; a longer one is a loop nobody should build. */
constexpr int maxChainSteps = 100000;

/* A window's single-bit state flags: four bytes, byte 1 in bits 0-7 (StateFlags below). */
#define ZOVRA_WINDOW_STATE_FLAGS(X)    \
  X(active, "bool", 1, 0)              \
  X(inputAcquired, "bool", 1, 1)       \
  X(modifiedDocument, "bool", 1, 2)    \
  X(disabled, "bool", 1, 3)            \
  X(activating, "bool", 1, 4)          \
  X(shown, "bool", 1, 5)               \
  X(destroyed, "bool", 1, 6)           \
  X(anchored, "bool", 1, 7)            \
  X(needsUpdate, "bool", 1, 8)         \
  X(mouseInside, "bool", 1, 9)         \
  X(positioning, "bool", 1, 10)        \
  X(created, "bool", 1, 11)            \
  X(is3D, "bool", 1, 12)               \
  X(mergeMenus, "bool", 1, 13)         \
  X(modifyVirtualArea, "bool", 1, 14)  \
  X(dontAutoScrollArea, "bool", 1, 15) \
  X(closing, "bool", 1, 16)            \
  X(autoCreate, "bool", 1, 17)         \
  X(visibleRequested, "bool", 1, 18)   \
  X(createRequested, "bool", 1, 19)    \
  X(fullRender, "bool", 1, 20)         \
  X(moveable, "bool", 1, 21)           \
  X(alphaBlend, "bool", 1, 22)         \
  X(useSharedMemory, "bool", 1, 24)    \
  X(backStale, "bool", 1, 25)          \
  X(saving, "bool", 1, 26)             \
  X(nativeDecorations, "bool", 1, 27)  \
  X(manageDisplay, "bool", 1, 28)      \
  X(useDefaultDriver, "bool", 1, 29)   \
  /* An input-method composition runs in the window: the driver holds its key messages back. */ \
  X(composing, "bool", 1, 30)

struct StateFlags {
  ZOVRA_WINDOW_STATE_FLAGS(ZOVRA_BIT_FIELD)
  static constexpr BitField all[] = {ZOVRA_WINDOW_STATE_FLAGS(ZOVRA_BIT_FIELD_NAME)};
};
static_assert(BitFieldsDisjoint(StateFlags::all, 32));

struct Window : RuntimeClass<Window> {
  static constexpr ClassDeclaration declaration{.name = "zovra::gui::Window",
                                                .baseName = "",
                                                .type = normalClass,
                                                .declMode = publicAccess,
                                                .flags = ClassFlags::noExpansion,
                                                .designer = "FormDesigner",
                                                .defaultProperty = "caption"};
  struct Data {
    Instance *previous, *next; /* neighbours in the parent's children; the window is the list item */
    uint32 windowFlags;        /* WindowBits */
    char * caption;            /* own copy, or null */
    Instance * parent;
    zovra::sys::OldList children; /* first = bottom of the z-order */
    Instance * activeChild;
    Instance * activeClient;
    Instance * savedActiveChild; /* one reference held */
    Instance * master;           /* receives the Notify calls; owns the window as a slave */
    zovra::sys::OldList slaves;  /* OldLinks naming the slaves */
    Instance * display;          /* a root's own; every other window holds its root's */
    Point position;              /* relative to the parent's client area, before scrolling */
    Point absPosition;           /* desktop coordinates */
    Point clientStart;           /* the client area's offset in the window */
    Size size;                   /* with decorations */
    Size clientSize;
    Size scrollArea;  /* the larger of the client size and virtualArea */
    Size virtualArea; /* what scrolling covers */
    Point scroll;
    Instance *sbh, *sbv; /* scroll bars, or null */
    Instance * cursor;
    WindowState state;
    Instance * menuBar;
    Instance * statusBar; /* one reference held */
    Instance *minimizeButton, *maximizeButton, *closeButton;
    char * fileName; /* own copy, or null */
    Box clientArea;  /* client coordinates, clipped */
    uint32 hotKeyValue;
    HotKeySlot * hotKeySlot; /* in the master's hotKeyList, or null */
    int documentCount;
    int visibleClientCount;
    Instance * menu; /* one reference held */
    uint32 scrollFlags;
    int64 id;
    int documentID;
    uint32 background; /* ColorAlpha: colour low, opacity in the top byte */
    uint32 foreground;
    Class * driverClass;
    zovra::sys::OldList cycleList; /* circular OldLinks: Tab/F6 order of the children */
    zovra::sys::OldLink * cycleItem;
    zovra::sys::OldList orderList; /* circular OldLinks: activation order, most recent last */
    zovra::sys::OldLink * orderItem;
    Instance * modalSlave;
    Instance * rootWindow;
    void * systemHandle; /* the interface driver's handle of a root window */
    int64 returnCode;
    Point scrollLineStep;
    Anchor effectiveAnchor;
    SizeAnchor effectiveSizeAnchor;
    Anchor normalAnchor;
    SizeAnchor normalSizeAnchor;
    Size decorationMinimum;
    Point scrolledPosition;
    Box windowArea;  /* window coordinates, clipped */
    Box * clipLimit; /* the parent's clientArea; null for a root */
    Extent invalidArea, paintArea, overPaintArea, visibleArea, scrollBoxes;
    Point pendingScroll;
    Extent staleBack;
    zovra::sys::OldList hotKeyList; /* HotKeySlots of the slaves */
    Instance * defaultControl;
    Size minClientSize, maxClientSize;
    int caretSize;
    Point caretPosition;
    int minimizedSlot;
    int minimizedClientCount;
    int clientIndex;
    void * displayMutex; /* a Mutex of a window made under the desktop */
    WindowState previousState;
    Instance * fileMonitor;  /* one reference held */
    Instance * assignedFont; /* one reference held */
    Instance * systemFont;   /* one reference held */
    Instance * usedFont;
    Instance * captionFont;
    zovra::sys::OldList resources; /* ResPtrs */
    Instance * saveDialog;         /* one reference held */
    Anchor anchor;                 /* as last given */
    SizeAnchor sizeAnchor;         /* as last given */
    zovra::com::ObjectInfo * designerObject;
    Extent * scratchExtents; /* four work extents of a root */
    Instance * icon;         /* one reference held */
    CreationActivationOption creationActivation;
    uint32 stateFlags;     /* StateFlags */
    Instance * controller; /* one reference held */
  };
  struct ClassData {
    const char * icon; /* resource name of the class's icon */
    void ** unskinned; /* a copy of the class's table without the skin applied to it; null: none */
  };
  static inline ClassPropertyRef<const char *> classIcon{"icon", "char *"};

  /* ORDER Window slots */
  static inline VirtualMethod<bool(Instance *)> OnCreate{"bool OnCreate(void)"};
  static inline VirtualMethod<void(Instance *)> OnDestroy{"void OnDestroy(void)"};
  static inline VirtualMethod<void(Instance *)> OnDestroyed{"void OnDestroyed(void)"};
  static inline VirtualMethod<bool(Instance *, bool)> OnClose{"bool OnClose(bool parentClosing)"};
  static inline VirtualMethod<bool(Instance *, WindowState, uint32)> OnStateChange{
      "bool OnStateChange(zovra::gui::WindowState state, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *)> OnPostCreate{"bool OnPostCreate(void)"};
  static inline VirtualMethod<bool(Instance *, int *, int *, int, int)> OnMoving{
      "bool OnMoving(int * x, int * y, int w, int h)"};
  static inline VirtualMethod<bool(Instance *, int *, int *)> OnResizing{"bool OnResizing(int * width, int * height)"};
  static inline VirtualMethod<void(Instance *, int, int)> OnResize{"void OnResize(int width, int height)"};
  static inline VirtualMethod<void(Instance *, int, int, int, int)> OnPosition{
      "void OnPosition(int x, int y, int width, int height)"};
  static inline VirtualMethod<bool(Instance *)> OnLoadGraphics{"bool OnLoadGraphics(void)"};
  static inline VirtualMethod<void(Instance *)> OnApplyGraphics{"void OnApplyGraphics(void)"};
  static inline VirtualMethod<void(Instance *)> OnUnloadGraphics{"void OnUnloadGraphics(void)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnRedraw{"void OnRedraw(zovra::gfx::Surface surface)"};
  static inline VirtualMethod<bool(Instance *, bool, Instance *, bool *, bool)> OnActivate{
      "bool OnActivate(bool active, zovra::gui::Window previous, bool * goOnWithActivation, bool direct)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> OnActivateClient{
      "void OnActivateClient(zovra::gui::Window client, zovra::gui::Window previous)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnKeyDown{
      "bool OnKeyDown(zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnKeyUp{
      "bool OnKeyUp(zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnKeyHit{
      "bool OnKeyHit(zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnSysKeyDown{
      "bool OnSysKeyDown(zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnSysKeyUp{
      "bool OnSysKeyUp(zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnSysKeyHit{
      "bool OnSysKeyHit(zovra::gui::Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMouseOver{
      "bool OnMouseOver(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, uint32)> OnMouseLeave{"bool OnMouseLeave(zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMouseMove{
      "bool OnMouseMove(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnLeftButtonDown{
      "bool OnLeftButtonDown(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnLeftButtonUp{
      "bool OnLeftButtonUp(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnLeftDoubleClick{
      "bool OnLeftDoubleClick(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnRightButtonDown{
      "bool OnRightButtonDown(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnRightButtonUp{
      "bool OnRightButtonUp(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnRightDoubleClick{
      "bool OnRightDoubleClick(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMiddleButtonDown{
      "bool OnMiddleButtonDown(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMiddleButtonUp{
      "bool OnMiddleButtonUp(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMiddleDoubleClick{
      "bool OnMiddleDoubleClick(int x, int y, zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<void(Instance *)> OnMouseCaptureLost{"void OnMouseCaptureLost(void)"};
  static inline VirtualMethod<void(Instance *, int, int, uint32)> OnHScroll{
      "void OnHScroll(zovra::gui::controls::ScrollBarAction action, int position, zovra::gui::Key key)"};
  static inline VirtualMethod<void(Instance *, int, int, uint32)> OnVScroll{
      "void OnVScroll(zovra::gui::controls::ScrollBarAction action, int position, zovra::gui::Key key)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnDrawOverChildren{
      "void OnDrawOverChildren(zovra::gfx::Surface surface)"};
  static inline VirtualMethod<bool(Instance *, int, const char *)> OnFileModified{
      "bool OnFileModified(zovra::sys::FileChange fileChange, char * param)"};
  static inline VirtualMethod<bool(Instance *, const char *)> OnSaveFile{"bool OnSaveFile(char * fileName)"};
  static inline VirtualMethod<void(Instance *, Instance *, bool)> OnChildAddedOrRemoved{
      "void OnChildAddedOrRemoved(zovra::gui::Window child, bool removed)"};
  static inline VirtualMethod<void(Instance *, Instance *, bool)> OnChildVisibilityToggled{
      "void OnChildVisibilityToggled(zovra::gui::Window child, bool visible)"};
  static inline VirtualMethod<void(Instance *, Instance *, int, int, int, int)> OnChildResized{
      "void OnChildResized(zovra::gui::Window child, int x, int y, int w, int h)"};
  static inline VirtualMethod<void(Instance *, int *, int *)> GetDecorationsSize{
      "void GetDecorationsSize(zovra::sys::MinMaxValue * w, zovra::sys::MinMaxValue * h)"};
  static inline VirtualMethod<void(Instance *, int *, int *)> SetWindowMinimum{
      "void SetWindowMinimum(zovra::sys::MinMaxValue * mw, zovra::sys::MinMaxValue * mh)"};
  static inline VirtualMethod<void(Instance *, int *, int *, int *, int *, int *, int *)> SetWindowArea{
      "void SetWindowArea(int * x, int * y, zovra::sys::MinMaxValue * w, zovra::sys::MinMaxValue * h, "
      "zovra::sys::MinMaxValue * cw, zovra::sys::MinMaxValue * ch)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *, const char *, bool, bool)> ShowDecorations{
      "void ShowDecorations(zovra::gfx::drivers::Font captionFont, zovra::gfx::Surface surface, char * name, bool "
      "active, bool moving)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *, const char *, bool, bool)> PreShowDecorations{
      "void PreShowDecorations(zovra::gfx::drivers::Font captionFont, zovra::gfx::Surface surface, char * name, bool "
      "active, bool moving)"};
  static inline VirtualMethod<bool(Instance *, int, int, int, int)> IsMouseMoving{
      "bool IsMouseMoving(int x, int y, int w, int h)"};
  static inline VirtualMethod<bool(Instance *, int, int, int, int, bool *, bool *, bool *, bool *)> IsMouseResizing{
      "bool IsMouseResizing(int x, int y, int w, int h, bool * resizeX, bool * resizeY, bool * resizeEndX, bool * "
      "resizeEndY)"};
  static inline VirtualMethod<void(Instance *)> UpdateNonClient{"void UpdateNonClient(void)"};
  static inline VirtualMethod<void(Instance *, Box)> SetBox{"void SetBox(zovra::sys::Box box)"};
  static inline VirtualMethod<bool(Instance *, int, int)> IsInside{"bool IsInside(int x, int y)"};
  static inline VirtualMethod<bool(Instance *)> IsOpaque{"bool IsOpaque(void)"};
  static inline VirtualMethod<bool(Instance *, Instance *, bool, Instance *)> NotifyActivate{
      "bool NotifyActivate(zovra::gui::Window window, bool active, zovra::gui::Window previous)"};
  static inline VirtualMethod<void(Instance *, Instance *, int64)> NotifyDestroyed{
      "void NotifyDestroyed(zovra::gui::Window window, zovra::gui::DialogResult result)"};
  static inline VirtualMethod<void(Instance *, Instance *, const char *)> NotifySaved{
      "void NotifySaved(zovra::gui::Window window, char * filePath)"};

  /* ORDER Window properties */
  static inline PropertyRef<Instance *> parent{"parent", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> master{"master", "zovra::gui::Window"};
  static inline PropertyRef<const char *> caption{"caption", "char *"};
  static inline PropertyRef<uint32> hotKey{"hotKey", "zovra::gui::Key"};
  static inline PropertyRef<uint32> background{"background", "zovra::gfx::Color"};
  static inline PropertyRef<float> opacity{"opacity", "zovra::gui::Percentage"};
  static inline PropertyRef<uint32> foreground{"foreground", "zovra::gfx::Color"};
  static inline PropertyRef<BorderStyle> borderStyle{"borderStyle", "zovra::gui::BorderStyle"};
  static inline StructPropertyRef<Size> minClientSize{"minClientSize", "zovra::sys::Size"};
  static inline StructPropertyRef<Size> maxClientSize{"maxClientSize", "zovra::sys::Size"};
  static inline PropertyRef<bool> hasMaximize{"hasMaximize", "bool"};
  static inline PropertyRef<bool> hasMinimize{"hasMinimize", "bool"};
  static inline PropertyRef<bool> hasClose{"hasClose", "bool"};
  static inline PropertyRef<bool> nonClient{"nonClient", "bool"};
  static inline PropertyRef<bool> inactive{"inactive", "bool"};
  static inline PropertyRef<bool> clickThrough{"clickThrough", "bool"};
  static inline PropertyRef<bool> isRemote{"isRemote", "bool"};
  static inline PropertyRef<bool> noCycle{"noCycle", "bool"};
  static inline PropertyRef<bool> isModal{"isModal", "bool"};
  static inline PropertyRef<bool> interim{"interim", "bool"};
  static inline PropertyRef<bool> tabCycle{"tabCycle", "bool"};
  static inline PropertyRef<bool> isDefault{"isDefault", "bool"};
  static inline PropertyRef<bool> drawBehind{"drawBehind", "bool"};
  static inline PropertyRef<bool> hasMenuBar{"hasMenuBar", "bool"};
  static inline PropertyRef<bool> hasStatusBar{"hasStatusBar", "bool"};
  static inline PropertyRef<bool> stayOnTop{"stayOnTop", "bool"};
  static inline PropertyRef<Instance *> menu{"menu", "zovra::gui::controls::Menu"};
  static inline PropertyRef<Instance *> font{"font", "zovra::gfx::FontResource"};
  static inline StructPropertyRef<SizeAnchor> sizeAnchor{"sizeAnchor", "zovra::gui::SizeAnchor"};
  static inline StructPropertyRef<Size> size{"size", "zovra::sys::Size"};
  static inline StructPropertyRef<Size> clientSize{"clientSize", "zovra::sys::Size"};
  static inline StructPropertyRef<Size> initSize{"initSize", "zovra::sys::Size"};
  static inline StructPropertyRef<Anchor> anchor{"anchor", "zovra::gui::Anchor"};
  static inline StructPropertyRef<Point> position{"position", "zovra::sys::Point"};
  static inline PropertyRef<bool> disabled{"disabled", "bool"};
  static inline PropertyRef<bool> isEnabled{"isEnabled", "bool"};
  static inline PropertyRef<WindowState> state{"state", "zovra::gui::WindowState"};
  static inline PropertyRef<bool> visible{"visible", "bool"};
  static inline PropertyRef<bool> isDocument{"isDocument", "bool"};
  static inline PropertyRef<bool> mergeMenus{"mergeMenus", "bool"};
  static inline PropertyRef<bool> hasHorzScroll{"hasHorzScroll", "bool"};
  static inline PropertyRef<bool> hasVertScroll{"hasVertScroll", "bool"};
  static inline PropertyRef<bool> dontHideScroll{"dontHideScroll", "bool"};
  static inline PropertyRef<bool> dontScrollVert{"dontScrollVert", "bool"};
  static inline PropertyRef<bool> dontScrollHorz{"dontScrollHorz", "bool"};
  static inline PropertyRef<bool> snapVertScroll{"snapVertScroll", "bool"};
  static inline PropertyRef<bool> snapHorzScroll{"snapHorzScroll", "bool"};
  static inline StructPropertyRef<Point> scroll{"scroll", "zovra::sys::Point"};
  static inline PropertyRef<bool> modifyVirtualArea{"modifyVirtualArea", "bool"};
  static inline PropertyRef<bool> dontAutoScrollArea{"dontAutoScrollArea", "bool"};
  static inline PropertyRef<const char *> fileName{"fileName", "char *"};
  static inline PropertyRef<int64> id{"id", "int64"};
  static inline PropertyRef<bool> modifiedDocument{"modifiedDocument", "bool"};
  static inline PropertyRef<bool> showInTaskBar{"showInTaskBar", "bool"};
  static inline PropertyRef<Instance *> saveDialog{"saveDialog", "zovra::gui::dialogs::FileDialog"};
  static inline PropertyRef<bool> isActiveClient{"isActiveClient", "bool"};
  static inline PropertyRef<Instance *> cursor{"cursor", "zovra::gui::Cursor"};
  static inline PropertyRef<const char *> name{"name", "char *"};
  static inline PropertyRef<const char *> displayDriver{"displayDriver", "char *"};
  static inline PropertyRef<bool> autoCreate{"autoCreate", "bool"};
  static inline StructPropertyRef<Size> scrollArea{"scrollArea", "zovra::sys::Size"};
  static inline PropertyRef<bool> is3D{"is3D", "bool"};
  static inline PropertyRef<void *> fontObject{"fontObject", "zovra::gfx::drivers::Font"};
  static inline StructPropertyRef<Point> clientStart{"clientStart", "zovra::sys::Point"};
  static inline StructPropertyRef<Point> absPosition{"absPosition", "zovra::sys::Point"};
  static inline StructPropertyRef<Anchor> normalAnchor{"normalAnchor", "zovra::gui::Anchor"};
  static inline PropertyRef<bool> active{"active", "bool"};
  static inline PropertyRef<bool> created{"created", "bool"};
  static inline PropertyRef<bool> destroyed{"destroyed", "bool"};
  static inline PropertyRef<Instance *> firstSlave{"firstSlave", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> firstChild{"firstChild", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> lastChild{"lastChild", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> activeClient{"activeClient", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> activeChild{"activeChild", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> display{"display", "zovra::gfx::Display"};
  static inline PropertyRef<Instance *> displaySystem{"displaySystem", "zovra::gfx::DisplaySystem"};
  static inline PropertyRef<Instance *> horzScroll{"horzScroll", "zovra::gui::controls::ScrollBar"};
  static inline PropertyRef<Instance *> vertScroll{"vertScroll", "zovra::gui::controls::ScrollBar"};
  static inline PropertyRef<Instance *> statusBar{"statusBar", "zovra::gui::controls::StatusBar"};
  static inline PropertyRef<Instance *> rootWindow{"rootWindow", "zovra::gui::Window"};
  static inline PropertyRef<bool> closing{"closing", "bool"};
  static inline PropertyRef<int> documentID{"documentID", "int"};
  static inline PropertyRef<Instance *> previous{"previous", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> next{"next", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> nextSlave{"nextSlave", "zovra::gui::Window"};
  static inline PropertyRef<Instance *> menuBar{"menuBar", "zovra::gui::controls::PopupMenu"};
  static inline PropertyRef<Instance *> sbv{"sbv", "zovra::gui::controls::ScrollBar"};
  static inline PropertyRef<Instance *> sbh{"sbh", "zovra::gui::controls::ScrollBar"};
  static inline PropertyRef<bool> fullRender{"fullRender", "bool"};
  static inline PropertyRef<void *> systemHandle{"systemHandle", "void *"};
  static inline PropertyRef<Instance *> minimizeButton{"minimizeButton", "zovra::gui::controls::Button"};
  static inline PropertyRef<Instance *> maximizeButton{"maximizeButton", "zovra::gui::controls::Button"};
  static inline PropertyRef<Instance *> closeButton{"closeButton", "zovra::gui::controls::Button"};
  static inline PropertyRef<Instance *> icon{"icon", "zovra::gfx::BitmapResource"};
  static inline PropertyRef<bool> moveable{"moveable", "bool"};
  static inline PropertyRef<bool> alphaBlend{"alphaBlend", "bool"};
  static inline PropertyRef<bool> useSharedMemory{"useSharedMemory", "bool"};
  static inline PropertyRef<CreationActivationOption> creationActivation{"creationActivation",
                                                                         "zovra::gui::CreationActivationOption"};
  static inline PropertyRef<bool> nativeDecorations{"nativeDecorations", "bool"};
  static inline PropertyRef<bool> manageDisplay{"manageDisplay", "bool"};
  static inline PropertyRef<const char *> text{"text", "char *"};
  static inline PropertyRef<bool> _isModal{"_isModal", "bool"};
  static inline PropertyRef<Class *> _displayDriver{"_displayDriver", "subclass(zovra::gfx::DisplayDriver)"};
  static inline PropertyRef<Instance *> controller{"controller", "zovra::gui::WindowController"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Window> & c);

  /* The window's WindowBits and StateFlags, read and written by field. */
  static bool Flag(Instance * self, const BitField & bit) { return bit.Get(Of(self)->windowFlags); }
  static void SetFlag(Instance * self, const BitField & bit, bool on) {
    Of(self)->windowFlags = (uint32)bit.Set(Of(self)->windowFlags, on);
  }
  static bool State(Instance * self, const BitField & bit) { return bit.Get(Of(self)->stateFlags); }
  static void SetState(Instance * self, const BitField & bit, bool on) {
    Of(self)->stateFlags = (uint32)bit.Set(Of(self)->stateFlags, on);
  }

  /* Makes the window live: lists, display, layout, children and slaves; true when created (or
     already created). False, nothing changed, without a GUI application, driver or desktop, or
     while the parent or master is not created; false with the window left to be created again
     when its display, OnCreate or its graphics fail. */
  static bool Create(Instance * self);
  /* Sets the caption from a printf format (windowCaptionFormat.cpp): at most 1024 bytes, cut on a
     UTF-8 character; a null format clears it. SetText is the same under its old name. */
  static void SetCaption(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
  static void SetText(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));
  /* Writes the caption at (x, y) of `surface` with its hot key's letter marked, greyed when the
     window is not enabled; nothing without a caption (windowCaption.cpp). */
  static void WriteCaption(Instance * self, Instance * surface, int x, int y);
  /* Asks for confirmation, then destroys the window and its subtree with `code` as the return
     code; true when the window is (now) destroyed. */
  static bool Destroy(Instance * self, int64 code);
  /* The destruction itself, without confirmation; true also for a window not live. */
  static bool DestroyTree(Instance * self, int64 code);
  /* Rebuilds a root's display after the system's display settings changed; true when its
     graphics were loaded again. */
  static bool ResetDisplay(Instance * self);
  /* The mouse capture for this window: true when it holds it (now); false when another does. */
  static bool Capture(Instance * self);
  static void Flash(Instance * self);
  static void FreeMouseRange(Instance * self);

  /* Handles of the key and mouse handlers: routing names the event by the handler it stands for. */
  using KeyHandler = VirtualMethod<bool(Instance *, uint32, uint32)>;
  using MouseHandler = VirtualMethod<bool(Instance *, int, int, uint32)>;

  /* Routes a key event (OnKeyDown, OnKeyHit or OnKeyUp) from this window through hooks, menu bar,
     keyboard moves, children, the default control, cycling, hot keys, its own handler and the
     scroll bars; true when nobody consumed it (windowKeys.cpp). */
  static bool KeyMessage(Instance * self, const KeyHandler & method, Key key, unichar ch);
  /* The hot keys of this window's slaves (and of its tabCycle children); true when not consumed. */
  static bool ProcessHotKeys(Instance * self, const KeyHandler & method, Key key, unichar ch);
  /* The window that blocks this one modally, or null (windowCycling.cpp). */
  static Instance * GetModalBlocker(Instance * self);
  /* Brings the toolkit's activation in line with one the system made: `source` is the root whose
     system window was (de)activated; a minimized window activated returns to its previous state
     (windowExternalActivation.cpp). */
  static void ExternalActivate(Instance * self, bool active, Instance * source);
  /* Takes the place and size (x, y, width, height) the system gave a root window: the layout
     follows without sending it back to the system (windowLayout.cpp). */
  static void ExternalPosition(Instance * self, int x, int y, int width, int height);
  /* Activates the next child in Tab/F6 order; true when the focus moved. */
  static bool CycleChildren(Instance * self, bool backward, bool clientOnly, bool tabCycleOnly, bool cycleParents);

  /* Routes a pointer event in desktop coordinates from this root window to the window under the
     point or holding the capture; false when a handler consumed it or activation refused it
     (windowMouse.cpp). */
  static bool MouseMessage(Instance * self, const MouseHandler & method, int x, int y, Modifiers * mods,
                           bool consequential, bool activate);
  /* The topmost window under the desktop point (x, y) within this one, or null. */
  static Instance * WindowAtPoint(Instance * self, int x, int y, bool clickThrough, bool acceptDisabled,
                                  Instance * last);
  static void ReleaseCapture(Instance * self);
  static void SelectMouseCursor(Instance * self);
  /* The pointer in client coordinates ((0, 0) while input is acquired); either output may be null. */
  static void GetMousePosition(Instance * self, int * x, int * y);
  static void GetNCMousePosition(Instance * self, int * x, int * y);
  /* Confines the pointer to `range` (client coordinates); null frees it. */
  static void SetMouseRange(Instance * self, const Box * range);
  static void SetMouseRangeToClient(Instance * self);
  static void SetMouseRangeToWindow(Instance * self);
  static bool AcquireInput(Instance * self, bool acquired);

  /* master, or parent when no master is set. */
  static Instance * MasterOf(Instance * self);
  /* False when the window or any ancestor is disabled. */
  static bool IsEnabled(Instance * self);
  /* The nearest display up the chain. */
  static Instance * DisplayOf(Instance * self);
};

/* Registers the window module's classes, defines and functions in their fixed order. Their
   handles are unset when the classes go with the module (the form's bindings). */
bool RegisterWindowModule(Module * module);

}  // namespace zovra::gui
