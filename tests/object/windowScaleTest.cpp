/* A class at the GUI window's real scale, declared with the form one line per entry: about 90
   fields with a 31-bit flag word and 29 state bits, 57 virtual methods, 104 properties (33
   read-only, one write-only, three watchable, six with an is-set test), a class-level icon, a
   default property and a designer; and a control derived from it with two overrides, a
   notification of its own and properties of its own. Registered after its base and before it,
   the class lists read the same and every call reaches the body its class gives. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/types/geometry.h"
#include "object/form/runtime.h"
#include "tests/object/registryFixture.h"

using namespace zovra::com;
using zovra::sys::Box;
using zovra::sys::Point;
using zovra::sys::Size;

namespace {

/* Which body the last call ran: the slot's number in the declaration (1-57), or 100 + n for the
   control's own bodies. */
int ran = 0;
// One body per slot. It records N in ran and returns a default R. N and R are given where Describe
// registers it, and the argument pack A is deduced from the function type that registration
// expects. So this one template fits the window's 57 signatures and the control's three bodies.
template <int N, typename R, typename... A>
R Body(Instance *, A...) {
  // The number is written before returning, so RanFor can read it straight after the call.
  ran = N;
  // For a bool slot R() yields false. For a void slot it is return void(), which is allowed, so
  // void and bool bodies share this line.
  return R();
}

// Four edge values carried as one struct; anchor and normalAnchor move it whole through
// StructPropertyRef.
struct Anchor {
  int left, top, right, bottom; /* anchor values, one per edge */
};
// A Size plus one bool32 flag for width and one for height, carried whole by the sizeAnchor
// property.
struct SizeAnchor {
  Size size;
  bool32 isClientW, isClientH;
};

// A bit class registered under scale::WindowBits, the type string Describe gives the windowFlags
// member. RegisterFamily registers it ahead of both other classes in either order. Its fields are
// also used directly, as Bits::, to bind properties onto single fields of windowFlags.
struct WindowBitsClass : RuntimeClass<WindowBitsClass> {
  // Empty base name and bitClass type, unlike the two normalClass classes below.
  static constexpr ClassDeclaration declaration{"scale::WindowBits", "", bitClass};
  // Six bits wide at position 0, so it spans bits 0 to 5 and holds values 0 to 63; hidden
  // therefore starts at bit 6. The borderStyle property binds this whole field rather than a
  // single flag.
  static constexpr BitField borderBits{"borderBits", "uint", 6, 0};
  static constexpr BitField hidden{"hidden", "bool", 1, 6};
  static constexpr BitField isActiveClient{"isActiveClient", "bool", 1, 7};
  static constexpr BitField hasHorzScroll{"hasHorzScroll", "bool", 1, 8};
  static constexpr BitField hasVertScroll{"hasVertScroll", "bool", 1, 9};
  static constexpr BitField stayOnTop{"stayOnTop", "bool", 1, 10};
  // modal is bit 11. Both isModal and the private read-only _isModal bind here, which is why
  // setting isModal on a new control leaves windowFlags at exactly 1u << 11, that is 2048.
  static constexpr BitField modal{"modal", "bool", 1, 11};
  static constexpr BitField isDefault{"isDefault", "bool", 1, 12};
  static constexpr BitField inactive{"inactive", "bool", 1, 13};
  static constexpr BitField isRemote{"isRemote", "bool", 1, 14};
  static constexpr BitField drawBehind{"drawBehind", "bool", 1, 15};
  static constexpr BitField interim{"interim", "bool", 1, 16};
  static constexpr BitField tabCycle{"tabCycle", "bool", 1, 17};
  static constexpr BitField noCycle{"noCycle", "bool", 1, 18};
  static constexpr BitField dontScrollHorz{"dontScrollHorz", "bool", 1, 19};
  static constexpr BitField dontScrollVert{"dontScrollVert", "bool", 1, 20};
  static constexpr BitField hasMaximize{"hasMaximize", "bool", 1, 21};
  static constexpr BitField hasMinimize{"hasMinimize", "bool", 1, 22};
  static constexpr BitField hasClose{"hasClose", "bool", 1, 23};
  static constexpr BitField embedded{"embedded", "bool", 1, 24};
  static constexpr BitField hasMenuBar{"hasMenuBar", "bool", 1, 25};
  static constexpr BitField isDocument{"isDocument", "bool", 1, 26};
  static constexpr BitField showInTaskBar{"showInTaskBar", "bool", 1, 27};
  static constexpr BitField hasStatusBar{"hasStatusBar", "bool", 1, 28};
  static constexpr BitField nonClient{"nonClient", "bool", 1, 29};
  // clickThrough at bit 30 is the highest field, which is why the check below uses a width of 31,
  // covering bits 0 to 30.
  static constexpr BitField clickThrough{"clickThrough", "bool", 1, 30};
  // Lists all 26 fields in declaration order: borderBits plus 25 one-bit flags. It feeds the
  // compile-time count and overlap check below.
  static constexpr BitField bits[] = {
      borderBits,     hidden,         isActiveClient, hasHorzScroll, hasVertScroll, stayOnTop, modal,
      isDefault,      inactive,       isRemote,       drawBehind,    interim,       tabCycle,  noCycle,
      dontScrollHorz, dontScrollVert, hasMaximize,    hasMinimize,   hasClose,      embedded,  hasMenuBar,
      isDocument,     showInTaskBar,  hasStatusBar,   nonClient,     clickThrough};
};

/* The window's single-bit state flags: a plain word, not a registered bit class. */
struct StateBits {
  // Each state flag is one bit wide at the position given last. active is bit 0, so a stateBits of
  // 1 means active alone. Properties reach these flags through &Data::stateBits.
  static constexpr BitField active{"active", "bool", 1, 0};
  static constexpr BitField inputAcquired{"inputAcquired", "bool", 1, 1};
  static constexpr BitField modifiedDocument{"modifiedDocument", "bool", 1, 2};
  // disabled is bit 3. The disabled property writes it, and isEnabled reports its inverse through
  // Window_GetIsEnabled, so the two always read as opposites.
  static constexpr BitField disabled{"disabled", "bool", 1, 3};
  static constexpr BitField activating{"activating", "bool", 1, 4};
  static constexpr BitField shown{"shown", "bool", 1, 5};
  static constexpr BitField destroyed{"destroyed", "bool", 1, 6};
  static constexpr BitField anchored{"anchored", "bool", 1, 7};
  static constexpr BitField needsUpdate{"needsUpdate", "bool", 1, 8};
  static constexpr BitField mouseInside{"mouseInside", "bool", 1, 9};
  static constexpr BitField positioning{"positioning", "bool", 1, 10};
  static constexpr BitField created{"created", "bool", 1, 11};
  static constexpr BitField is3D{"is3D", "bool", 1, 12};
  static constexpr BitField mergeMenus{"mergeMenus", "bool", 1, 13};
  static constexpr BitField modifyVirtualArea{"modifyVirtualArea", "bool", 1, 14};
  static constexpr BitField dontAutoScrollArea{"dontAutoScrollArea", "bool", 1, 15};
  static constexpr BitField closing{"closing", "bool", 1, 16};
  static constexpr BitField autoCreate{"autoCreate", "bool", 1, 17};
  // Pairs with the hidden bit in windowFlags. Window_GetVisible needs this set and hidden clear,
  // and Window_SetVisible writes both together.
  static constexpr BitField visibleRequested{"visibleRequested", "bool", 1, 18};
  static constexpr BitField createRequested{"createRequested", "bool", 1, 19};
  static constexpr BitField fullRender{"fullRender", "bool", 1, 20};
  static constexpr BitField moveable{"moveable", "bool", 1, 21};
  static constexpr BitField alphaBlend{"alphaBlend", "bool", 1, 22};
  static constexpr BitField useSharedMemory{"useSharedMemory", "bool", 1, 24};
  static constexpr BitField backStale{"backStale", "bool", 1, 25};
  static constexpr BitField saving{"saving", "bool", 1, 26};
  static constexpr BitField nativeDecorations{"nativeDecorations", "bool", 1, 27};
  static constexpr BitField manageDisplay{"manageDisplay", "bool", 1, 28};
  static constexpr BitField useDefaultDriver{"useDefaultDriver", "bool", 1, 29};
  // 29 entries, used only by the compile-time check below.
  static constexpr BitField all[] = {active,
                                     inputAcquired,
                                     modifiedDocument,
                                     disabled,
                                     activating,
                                     shown,
                                     destroyed,
                                     anchored,
                                     needsUpdate,
                                     mouseInside,
                                     positioning,
                                     created,
                                     is3D,
                                     mergeMenus,
                                     modifyVirtualArea,
                                     dontAutoScrollArea,
                                     closing,
                                     autoCreate,
                                     visibleRequested,
                                     createRequested,
                                     fullRender,
                                     moveable,
                                     alphaBlend,
                                     useSharedMemory,
                                     backStale,
                                     saving,
                                     nativeDecorations,
                                     manageDisplay,
                                     useDefaultDriver};
};
/* The window's scroll flags. */
struct ScrollBits {
  // Three one-bit flags in Data::scrollFlags: snapX at 0, snapY at 1, dontHide at 2. They back
  // snapHorzScroll, snapVertScroll and dontHideScroll, and no class is registered for them.
  static constexpr BitField snapX{"snapX", "bool", 1, 0};
  static constexpr BitField snapY{"snapY", "bool", 1, 1};
  static constexpr BitField dontHide{"dontHide", "bool", 1, 2};
};

// The state word must list exactly 29 flags. BitFieldsDisjoint is asked about that list with a
// width of 32, so a flag added to the struct but not to all, or the other way round, changes the
// count and stops the build.
static_assert(std::size(StateBits::all) == 29 && BitFieldsDisjoint(StateBits::all, 32));
// The same check for the window bits: 26 fields, with a width of 31 because clickThrough, the
// highest, sits at bit 30.
static_assert(std::size(WindowBitsClass::bits) == 26 && BitFieldsDisjoint(WindowBitsClass::bits, 31));

// Declared ahead of ScaleWindow because Describe names them as accessors and IsSet tests. Their
// bodies follow the class because they need ScaleWindow::Of.
void Window_SetCaption(Instance * self, const char * caption);
const char * Window_GetCaption(Instance * self);
void Window_SetText(Instance * self, const char * text);
void Window_SetFont(Instance * self, Instance * font);
Instance * Window_GetFont(Instance * self);
bool Window_GetVisible(Instance * self);
void Window_SetVisible(Instance * self, bool visible);
bool Window_GetIsEnabled(Instance * self);
bool Window_FontIsSet(Instance * self);
bool Window_AnchorIsSet(Instance * self);
bool Window_SizeAnchorIsSet(Instance * self);
bool Window_SizeIsSet(Instance * self);
bool Window_ClientSizeIsSet(Instance * self);
bool Window_ScrollAreaIsSet(Instance * self);

// Data is per-instance storage and ClassData per-class storage. The static VirtualMethod and
// PropertyRef handles are what Describe binds and what CheckFamily and BodiesFor later call
// through on both window and control instances.
struct ScaleWindow : RuntimeClass<ScaleWindow> {
  // CheckFamily reads back designerClass, defaultProperty and noExpansion from this declaration,
  // and Reflection prints the first two. So changing any of them changes both tests.
  static constexpr ClassDeclaration declaration{.name = "scale::Window",
                                                .baseName = "",
                                                .type = normalClass,
                                                .flags = ClassFlags::noExpansion,
                                                .designer = "FormDesigner",
                                                .defaultProperty = "caption"};
  // Per-instance storage reached with ScaleWindow::Of(self). Describe registers each field as a
  // named member with its declared type string, in this same order.
  struct Data {
    Instance *previous, *next;
    uint32 windowFlags; /* a scale::WindowBits */
    // The window owns this string. Window_SetCaption frees the old one and stores a CopyString of
    // the new one. ScaleWindow declares no Destruct, so CheckFamily frees it by hand before
    // deleting the control.
    char * caption;
    Instance * parent;
    zovra::sys::OldList children;
    Instance *activeChild, *activeClient, *savedActiveChild, *master;
    zovra::sys::OldList slaves;
    Instance * display;
    Point position, absPosition, clientStart;
    Size size, clientSize, scrollArea, virtualArea;
    Point scroll;
    Instance *sbh, *sbv, *cursor;
    int state;
    Instance *menuBar, *statusBar, *minimizeButton, *maximizeButton, *closeButton;
    char * fileName;
    Box clientArea;
    int hotKeyValue;
    void * hotKeySlot;
    int documentCount, visibleClientCount;
    Instance * menu;
    uint32 scrollFlags;
    int64 id;
    int documentID;
    uint32 background, foreground;
    Class * driverClass;
    void *cycleList, *cycleItem, *orderList, *orderItem;
    Instance *modalSlave, *rootWindow;
    void * systemHandle;
    int64 returnCode;
    Point scrollLineStep;
    Anchor effectiveAnchor;
    SizeAnchor effectiveSizeAnchor;
    Anchor normalAnchor;
    SizeAnchor normalSizeAnchor;
    Size decorationMinimum;
    Point scrolledPosition;
    Box windowArea;
    Box * clipLimit;
    zovra::sys::OldList invalidArea, paintArea, overPaintArea, visibleArea, scrollBoxes;
    Point pendingScroll;
    zovra::sys::OldList staleBack, hotKeyList;
    Instance * defaultControl;
    Size minClientSize, maxClientSize;
    int caretSize;
    Point caretPosition;
    int minimizedSlot, minimizedClientCount, clientIndex;
    void * displayMutex;
    int previousState;
    // The font property sets assignedFont and Window_FontIsSet tests it. fontObject reads usedFont
    // instead, so the two can hold different fonts.
    Instance *fileMonitor, *assignedFont, *systemFont, *usedFont, *captionFont;
    zovra::sys::OldList resources;
    Instance * saveDialog;
    Anchor anchor;
    SizeAnchor sizeAnchor;
    void * designerObject;
    void * scratchExtents;
    Instance * icon;
    int creationActivation;
    // Registered as a plain uint member because StateBits has no registered class. Properties bind
    // single bits of it.
    uint32 stateBits; /* StateBits */
    Instance * controller;
  };
  // Storage for the class itself rather than for an instance. The control's ClassLevelValue writes
  // its own copy of icon, while the window's stays null.
  struct ClassData {
    const char * icon; /* the resource name of the class's icon */
    void * unskinned;
  };
  // Bound to ClassData::icon in Describe. classIcon.Get takes a Class, and CheckFamily expects
  // control.png for the control and null for the window.
  static inline ClassPropertyRef<const char *> classIcon{"icon", "char *"};

  using Bits = WindowBitsClass;

  /* ORDER Window slots */
  static inline VirtualMethod<bool(Instance *)> OnCreate{"bool OnCreate(void)"};
  // Describe registers the slots in this same sequence and BodiesFor calls them in it, so body
  // number, slot position and vector index match: OnDestroy is 2 throughout. The control overrides
  // this slot and OnCreate with bodies 102 and 101.
  static inline VirtualMethod<void(Instance *)> OnDestroy{"void OnDestroy(void)"};
  static inline VirtualMethod<void(Instance *)> OnDestroyed{"void OnDestroyed(void)"};
  static inline VirtualMethod<bool(Instance *, bool)> OnClose{"bool OnClose(bool parentClosing)"};
  // The template gives the C++ calling form and the string gives the declared signature. self
  // comes first, an enum such as WindowState becomes int, and Modifiers becomes uint32.
  static inline VirtualMethod<bool(Instance *, int, uint32)> OnStateChange{
      "bool OnStateChange(WindowState state, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *)> OnPostCreate{"bool OnPostCreate(void)"};
  // x and y are int * out-parameters in the declared form. RanFor passes null for both, and Body
  // never touches them.
  static inline VirtualMethod<bool(Instance *, int *, int *, int, int)> OnMoving{
      "bool OnMoving(int * x, int * y, int w, int h)"};
  static inline VirtualMethod<bool(Instance *, int *, int *)> OnResizing{"bool OnResizing(int * width, int * height)"};
  static inline VirtualMethod<void(Instance *, int, int)> OnResize{"void OnResize(int width, int height)"};
  static inline VirtualMethod<void(Instance *, int, int, int, int)> OnPosition{
      "void OnPosition(int x, int y, int width, int height)"};
  static inline VirtualMethod<bool(Instance *)> OnLoadGraphics{"bool OnLoadGraphics(void)"};
  static inline VirtualMethod<void(Instance *)> OnApplyGraphics{"void OnApplyGraphics(void)"};
  static inline VirtualMethod<void(Instance *)> OnUnloadGraphics{"void OnUnloadGraphics(void)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnRedraw{"void OnRedraw(Surface surface)"};
  // goOnWithActivation is a bool * out-parameter; it arrives as null from RanFor and is ignored by
  // Body.
  static inline VirtualMethod<bool(Instance *, bool, Instance *, bool *, bool)> OnActivate{
      "bool OnActivate(bool active, Window previous, bool * goOnWithActivation, bool direct)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *)> OnActivateClient{
      "void OnActivateClient(Window client, Window previous)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnKeyDown{"bool OnKeyDown(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnKeyUp{"bool OnKeyUp(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnKeyHit{"bool OnKeyHit(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnSysKeyDown{"bool OnSysKeyDown(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnSysKeyUp{"bool OnSysKeyUp(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, uint32, uint32)> OnSysKeyHit{"bool OnSysKeyHit(Key key, unichar ch)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMouseOver{
      "bool OnMouseOver(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, uint32)> OnMouseLeave{"bool OnMouseLeave(Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMouseMove{
      "bool OnMouseMove(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnLeftButtonDown{
      "bool OnLeftButtonDown(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnLeftButtonUp{
      "bool OnLeftButtonUp(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnLeftDoubleClick{
      "bool OnLeftDoubleClick(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnRightButtonDown{
      "bool OnRightButtonDown(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnRightButtonUp{
      "bool OnRightButtonUp(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnRightDoubleClick{
      "bool OnRightDoubleClick(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMiddleButtonDown{
      "bool OnMiddleButtonDown(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMiddleButtonUp{
      "bool OnMiddleButtonUp(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, int, int, uint32)> OnMiddleDoubleClick{
      "bool OnMiddleDoubleClick(int x, int y, Modifiers mods)"};
  static inline VirtualMethod<void(Instance *)> OnMouseCaptureLost{"void OnMouseCaptureLost(void)"};
  static inline VirtualMethod<void(Instance *, int, int, uint32)> OnHScroll{
      "void OnHScroll(ScrollBarAction action, int position, Key key)"};
  static inline VirtualMethod<void(Instance *, int, int, uint32)> OnVScroll{
      "void OnVScroll(ScrollBarAction action, int position, Key key)"};
  static inline VirtualMethod<void(Instance *, Instance *)> OnDrawOverChildren{
      "void OnDrawOverChildren(Surface surface)"};
  static inline VirtualMethod<bool(Instance *, int, const char *)> OnFileModified{
      "bool OnFileModified(FileChange fileChange, char * param)"};
  static inline VirtualMethod<bool(Instance *, const char *)> OnSaveFile{"bool OnSaveFile(char * fileName)"};
  static inline VirtualMethod<void(Instance *, Instance *, bool)> OnChildAddedOrRemoved{
      "void OnChildAddedOrRemoved(Window child, bool removed)"};
  static inline VirtualMethod<void(Instance *, Instance *, bool)> OnChildVisibilityToggled{
      "void OnChildVisibilityToggled(Window child, bool visible)"};
  static inline VirtualMethod<void(Instance *, Instance *, int, int, int, int)> OnChildResized{
      "void OnChildResized(Window child, int x, int y, int w, int h)"};
  // Each MinMaxValue * maps to int * here; RanFor passes null pointers.
  static inline VirtualMethod<void(Instance *, int *, int *)> GetDecorationsSize{
      "void GetDecorationsSize(MinMaxValue * w, MinMaxValue * h)"};
  static inline VirtualMethod<void(Instance *, int *, int *)> SetWindowMinimum{
      "void SetWindowMinimum(MinMaxValue * mw, MinMaxValue * mh)"};
  // Six pointer arguments after self, all null when RanFor calls it.
  static inline VirtualMethod<void(Instance *, int *, int *, int *, int *, int *, int *)> SetWindowArea{
      "void SetWindowArea(int * x, int * y, MinMaxValue * w, MinMaxValue * h, MinMaxValue * cw, MinMaxValue * ch)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *, const char *, bool, bool)> ShowDecorations{
      "void ShowDecorations(Font captionFont, Surface surface, char * name, bool active, bool moving)"};
  static inline VirtualMethod<void(Instance *, Instance *, Instance *, const char *, bool, bool)> PreShowDecorations{
      "void PreShowDecorations(Font captionFont, Surface surface, char * name, bool active, bool moving)"};
  static inline VirtualMethod<bool(Instance *, int, int, int, int)> IsMouseMoving{
      "bool IsMouseMoving(int x, int y, int w, int h)"};
  // The longest signature: eight arguments after self, four ints then four bool out-pointers.
  // RanFor fills them with zeros and nulls.
  static inline VirtualMethod<bool(Instance *, int, int, int, int, bool *, bool *, bool *, bool *)> IsMouseResizing{
      "bool IsMouseResizing(int x, int y, int w, int h, bool * resizeX, bool * resizeY, bool * resizeEndX, "
      "bool * resizeEndY)"};
  static inline VirtualMethod<void(Instance *)> UpdateNonClient{"void UpdateNonClient()"};
  // Takes Box by value, so RanFor passes a value-initialized Box().
  static inline VirtualMethod<void(Instance *, Box)> SetBox{"void SetBox(Box box)"};
  static inline VirtualMethod<bool(Instance *, int, int)> IsInside{"bool IsInside(int x, int y)"};
  static inline VirtualMethod<bool(Instance *)> IsOpaque{"bool IsOpaque()"};
  static inline VirtualMethod<bool(Instance *, Instance *, bool, Instance *)> NotifyActivate{
      "bool NotifyActivate(Window window, bool active, Window previous)"};
  // DialogResult maps to int64 in the calling form.
  static inline VirtualMethod<void(Instance *, Instance *, int64)> NotifyDestroyed{
      "void NotifyDestroyed(Window window, DialogResult result)"};
  // Slot 57, the last. The control's NotifyClicked comes after it, which is why the control's
  // table is one longer than the window's.
  static inline VirtualMethod<void(Instance *, Instance *, const char *)> NotifySaved{
      "void NotifySaved(Window window, char * filePath)"};

  /* ORDER Window properties */
  static inline PropertyRef<Instance *> parent{"parent", "scale::Window"};
  // Property handles in the order Describe binds them. The second string is the declared data type
  // that Reflection prints. Struct-valued properties use StructPropertyRef instead of PropertyRef.
  static inline PropertyRef<Instance *> master{"master", "scale::Window"};
  static inline PropertyRef<const char *> caption{"caption", "char *"};
  static inline PropertyRef<int> hotKey{"hotKey", "Key"};
  static inline PropertyRef<uint32> background{"background", "Color"};
  static inline PropertyRef<float> opacity{"opacity", "Percentage"};
  static inline PropertyRef<uint32> foreground{"foreground", "Color"};
  static inline PropertyRef<uint32> borderStyle{"borderStyle", "BorderStyle"};
  static inline StructPropertyRef<Size> minClientSize{"minClientSize", "Size"};
  static inline StructPropertyRef<Size> maxClientSize{"maxClientSize", "Size"};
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
  static inline PropertyRef<Instance *> menu{"menu", "Menu"};
  static inline PropertyRef<Instance *> font{"font", "FontResource"};
  static inline StructPropertyRef<SizeAnchor> sizeAnchor{"sizeAnchor", "SizeAnchor"};
  static inline StructPropertyRef<Size> size{"size", "Size"};
  static inline StructPropertyRef<Size> clientSize{"clientSize", "Size"};
  static inline StructPropertyRef<Size> initSize{"initSize", "Size"};
  static inline StructPropertyRef<Anchor> anchor{"anchor", "Anchor"};
  static inline StructPropertyRef<Point> position{"position", "Point"};
  static inline PropertyRef<bool> disabled{"disabled", "bool"};
  static inline PropertyRef<bool> isEnabled{"isEnabled", "bool"};
  static inline PropertyRef<int> state{"state", "WindowState"};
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
  static inline StructPropertyRef<Point> scroll{"scroll", "Point"};
  static inline PropertyRef<bool> modifyVirtualArea{"modifyVirtualArea", "bool"};
  static inline PropertyRef<bool> dontAutoScrollArea{"dontAutoScrollArea", "bool"};
  static inline PropertyRef<char *> fileName{"fileName", "char *"};
  static inline PropertyRef<int64> id{"id", "int64"};
  static inline PropertyRef<bool> modifiedDocument{"modifiedDocument", "bool"};
  static inline PropertyRef<bool> showInTaskBar{"showInTaskBar", "bool"};
  static inline PropertyRef<Instance *> saveDialog{"saveDialog", "FileDialog"};
  static inline PropertyRef<bool> isActiveClient{"isActiveClient", "bool"};
  static inline PropertyRef<Instance *> cursor{"cursor", "Cursor"};
  static inline PropertyRef<void *> name{"name", "char *"};
  // Holds a Class * bound to driverClass. _displayDriver exposes the same field read-only with
  // privateAccess.
  static inline PropertyRef<Class *> displayDriver{"displayDriver", "char *"};
  static inline PropertyRef<bool> autoCreate{"autoCreate", "bool"};
  static inline StructPropertyRef<Size> scrollArea{"scrollArea", "Size"};
  static inline PropertyRef<bool> is3D{"is3D", "bool"};
  static inline PropertyRef<Instance *> fontObject{"fontObject", "Font"};
  static inline StructPropertyRef<Point> clientStart{"clientStart", "Point"};
  static inline StructPropertyRef<Point> absPosition{"absPosition", "Point"};
  static inline StructPropertyRef<Anchor> normalAnchor{"normalAnchor", "Anchor"};
  static inline PropertyRef<bool> active{"active", "bool"};
  static inline PropertyRef<bool> created{"created", "bool"};
  static inline PropertyRef<bool> destroyed{"destroyed", "bool"};
  static inline PropertyRef<Instance *> firstSlave{"firstSlave", "scale::Window"};
  static inline PropertyRef<Instance *> firstChild{"firstChild", "scale::Window"};
  static inline PropertyRef<Instance *> lastChild{"lastChild", "scale::Window"};
  static inline PropertyRef<Instance *> activeClient{"activeClient", "scale::Window"};
  static inline PropertyRef<Instance *> activeChild{"activeChild", "scale::Window"};
  static inline PropertyRef<Instance *> display{"display", "Display"};
  static inline PropertyRef<Instance *> displaySystem{"displaySystem", "DisplaySystem"};
  static inline PropertyRef<Instance *> horzScroll{"horzScroll", "ScrollBar"};
  static inline PropertyRef<Instance *> vertScroll{"vertScroll", "ScrollBar"};
  static inline PropertyRef<Instance *> statusBar{"statusBar", "StatusBar"};
  static inline PropertyRef<Instance *> rootWindow{"rootWindow", "scale::Window"};
  static inline PropertyRef<bool> closing{"closing", "bool"};
  static inline PropertyRef<int> documentID{"documentID", "int"};
  static inline PropertyRef<Instance *> previous{"previous", "scale::Window"};
  static inline PropertyRef<Instance *> next{"next", "scale::Window"};
  static inline PropertyRef<Instance *> nextSlave{"nextSlave", "scale::Window"};
  static inline PropertyRef<Instance *> menuBar{"menuBar", "PopupMenu"};
  static inline PropertyRef<Instance *> sbv{"sbv", "ScrollBar"};
  static inline PropertyRef<Instance *> sbh{"sbh", "ScrollBar"};
  static inline PropertyRef<bool> fullRender{"fullRender", "bool"};
  static inline PropertyRef<void *> systemHandle{"systemHandle", "void *"};
  static inline PropertyRef<Instance *> minimizeButton{"minimizeButton", "Button"};
  static inline PropertyRef<Instance *> maximizeButton{"maximizeButton", "Button"};
  static inline PropertyRef<Instance *> closeButton{"closeButton", "Button"};
  static inline PropertyRef<Instance *> icon{"icon", "BitmapResource"};
  static inline PropertyRef<bool> moveable{"moveable", "bool"};
  static inline PropertyRef<bool> alphaBlend{"alphaBlend", "bool"};
  static inline PropertyRef<bool> useSharedMemory{"useSharedMemory", "bool"};
  static inline PropertyRef<int> creationActivation{"creationActivation", "CreationActivationOption"};
  static inline PropertyRef<bool> nativeDecorations{"nativeDecorations", "bool"};
  static inline PropertyRef<bool> manageDisplay{"manageDisplay", "bool"};
  static inline PropertyRef<const char *> text{"text", "char *"};
  // The private, read-only view of the modal bit that isModal writes.
  static inline PropertyRef<bool> _isModal{"_isModal", "bool"};
  static inline PropertyRef<Class *> _displayDriver{"_displayDriver", "subclass(zovra::gfx::DisplayDriver)"};
  static inline PropertyRef<Instance *> controller{"controller", "WindowController"};

  // Binds everything the class declares in a fixed sequence: members, the class-level icon, the 57
  // virtual slots, then the 104 properties. Reflection prints what ends up on the class's list,
  // and the second test needs that text identical whichever class registers first.
  static void Describe(ClassBuilder<ScaleWindow> & c) {
    c.Member("previous", "scale::Window", &Data::previous);
    c.Member("next", "scale::Window", &Data::next);
    c.Member("windowFlags", "scale::WindowBits", &Data::windowFlags);
    c.Member("caption", "char *", &Data::caption);
    c.Member("parent", "scale::Window", &Data::parent);
    c.Member("children", "zovra::sys::OldList", &Data::children);
    c.Member("activeChild", "scale::Window", &Data::activeChild);
    c.Member("activeClient", "scale::Window", &Data::activeClient);
    c.Member("savedActiveChild", "scale::Window", &Data::savedActiveChild);
    c.Member("master", "scale::Window", &Data::master);
    c.Member("slaves", "zovra::sys::OldList", &Data::slaves);
    c.Member("display", "Display", &Data::display);
    c.Member("position", "Point", &Data::position);
    c.Member("absPosition", "Point", &Data::absPosition);
    c.Member("clientStart", "Point", &Data::clientStart);
    c.Member("size", "Size", &Data::size);
    c.Member("clientSize", "Size", &Data::clientSize);
    c.Member("scrollArea", "Size", &Data::scrollArea);
    c.Member("virtualArea", "Size", &Data::virtualArea);
    c.Member("scroll", "Point", &Data::scroll);
    c.Member("sbh", "ScrollBar", &Data::sbh);
    c.Member("sbv", "ScrollBar", &Data::sbv);
    c.Member("cursor", "Cursor", &Data::cursor);
    c.Member("state", "WindowState", &Data::state);
    c.Member("menuBar", "PopupMenu", &Data::menuBar);
    c.Member("statusBar", "StatusBar", &Data::statusBar);
    c.Member("minimizeButton", "Button", &Data::minimizeButton);
    c.Member("maximizeButton", "Button", &Data::maximizeButton);
    c.Member("closeButton", "Button", &Data::closeButton);
    c.Member("fileName", "char *", &Data::fileName);
    c.Member("clientArea", "Box", &Data::clientArea);
    c.Member("hotKeyValue", "Key", &Data::hotKeyValue);
    c.Member("hotKeySlot", "HotKeySlot", &Data::hotKeySlot);
    c.Member("documentCount", "int", &Data::documentCount);
    c.Member("visibleClientCount", "int", &Data::visibleClientCount);
    c.Member("menu", "Menu", &Data::menu);
    c.Member("scrollFlags", "ScrollFlags", &Data::scrollFlags);
    c.Member("id", "int64", &Data::id);
    c.Member("documentID", "int", &Data::documentID);
    c.Member("background", "ColorAlpha", &Data::background);
    c.Member("foreground", "Color", &Data::foreground);
    c.Member("driverClass", "subclass(DisplayDriver)", &Data::driverClass);
    c.Member("cycleList", "void *", &Data::cycleList);
    c.Member("cycleItem", "void *", &Data::cycleItem);
    c.Member("orderList", "void *", &Data::orderList);
    c.Member("orderItem", "void *", &Data::orderItem);
    c.Member("modalSlave", "scale::Window", &Data::modalSlave);
    c.Member("rootWindow", "scale::Window", &Data::rootWindow);
    c.Member("systemHandle", "void *", &Data::systemHandle);
    c.Member("returnCode", "int64", &Data::returnCode);
    c.Member("scrollLineStep", "Point", &Data::scrollLineStep);
    c.Member("effectiveAnchor", "Anchor", &Data::effectiveAnchor);
    c.Member("effectiveSizeAnchor", "SizeAnchor", &Data::effectiveSizeAnchor);
    c.Member("normalAnchor", "Anchor", &Data::normalAnchor);
    c.Member("normalSizeAnchor", "SizeAnchor", &Data::normalSizeAnchor);
    c.Member("decorationMinimum", "Size", &Data::decorationMinimum);
    c.Member("scrolledPosition", "Point", &Data::scrolledPosition);
    c.Member("windowArea", "Box", &Data::windowArea);
    c.Member("clipLimit", "Box *", &Data::clipLimit);
    c.Member("invalidArea", "Extent", &Data::invalidArea);
    c.Member("paintArea", "Extent", &Data::paintArea);
    c.Member("overPaintArea", "Extent", &Data::overPaintArea);
    c.Member("visibleArea", "Extent", &Data::visibleArea);
    c.Member("scrollBoxes", "Extent", &Data::scrollBoxes);
    c.Member("pendingScroll", "Point", &Data::pendingScroll);
    c.Member("staleBack", "Extent", &Data::staleBack);
    c.Member("hotKeyList", "zovra::sys::OldList", &Data::hotKeyList);
    c.Member("defaultControl", "scale::Window", &Data::defaultControl);
    c.Member("minClientSize", "Size", &Data::minClientSize);
    c.Member("maxClientSize", "Size", &Data::maxClientSize);
    c.Member("caretSize", "int", &Data::caretSize);
    c.Member("caretPosition", "Point", &Data::caretPosition);
    c.Member("minimizedSlot", "int", &Data::minimizedSlot);
    c.Member("minimizedClientCount", "int", &Data::minimizedClientCount);
    c.Member("clientIndex", "int", &Data::clientIndex);
    c.Member("displayMutex", "void *", &Data::displayMutex);
    c.Member("previousState", "WindowState", &Data::previousState);
    c.Member("fileMonitor", "FileMonitor", &Data::fileMonitor);
    c.Member("assignedFont", "FontResource", &Data::assignedFont);
    c.Member("systemFont", "FontResource", &Data::systemFont);
    c.Member("usedFont", "FontResource", &Data::usedFont);
    c.Member("captionFont", "FontResource", &Data::captionFont);
    c.Member("resources", "zovra::sys::OldList", &Data::resources);
    c.Member("saveDialog", "FileDialog", &Data::saveDialog);
    c.Member("anchor", "Anchor", &Data::anchor);
    c.Member("sizeAnchor", "SizeAnchor", &Data::sizeAnchor);
    c.Member("designerObject", "void *", &Data::designerObject);
    c.Member("scratchExtents", "void *", &Data::scratchExtents);
    c.Member("icon", "BitmapResource", &Data::icon);
    c.Member("creationActivation", "CreationActivationOption", &Data::creationActivation);
    c.Member("stateBits", "uint", &Data::stateBits);
    c.Member("controller", "WindowController", &Data::controller);

    // Makes icon a class-level property backed by ClassData::icon. CheckFamily's count of 104
    // covers only the property bindings further down.
    c.ClassDataProperty<&ClassData::icon>(classIcon);

    // Body<N> takes N from the slot's position, so a call landing in slot 5 sets ran to 5. R must
    // match the slot's return type for the body to fit.
    c.Virtual(OnCreate, Body<1, bool>);
    c.Virtual(OnDestroy, Body<2, void>);
    c.Virtual(OnDestroyed, Body<3, void>);
    c.Virtual(OnClose, Body<4, bool>);
    c.Virtual(OnStateChange, Body<5, bool>);
    c.Virtual(OnPostCreate, Body<6, bool>);
    c.Virtual(OnMoving, Body<7, bool>);
    c.Virtual(OnResizing, Body<8, bool>);
    c.Virtual(OnResize, Body<9, void>);
    c.Virtual(OnPosition, Body<10, void>);
    c.Virtual(OnLoadGraphics, Body<11, bool>);
    c.Virtual(OnApplyGraphics, Body<12, void>);
    c.Virtual(OnUnloadGraphics, Body<13, void>);
    c.Virtual(OnRedraw, Body<14, void>);
    c.Virtual(OnActivate, Body<15, bool>);
    c.Virtual(OnActivateClient, Body<16, void>);
    c.Virtual(OnKeyDown, Body<17, bool>);
    c.Virtual(OnKeyUp, Body<18, bool>);
    c.Virtual(OnKeyHit, Body<19, bool>);
    c.Virtual(OnSysKeyDown, Body<20, bool>);
    c.Virtual(OnSysKeyUp, Body<21, bool>);
    c.Virtual(OnSysKeyHit, Body<22, bool>);
    c.Virtual(OnMouseOver, Body<23, bool>);
    c.Virtual(OnMouseLeave, Body<24, bool>);
    c.Virtual(OnMouseMove, Body<25, bool>);
    c.Virtual(OnLeftButtonDown, Body<26, bool>);
    c.Virtual(OnLeftButtonUp, Body<27, bool>);
    c.Virtual(OnLeftDoubleClick, Body<28, bool>);
    c.Virtual(OnRightButtonDown, Body<29, bool>);
    c.Virtual(OnRightButtonUp, Body<30, bool>);
    c.Virtual(OnRightDoubleClick, Body<31, bool>);
    c.Virtual(OnMiddleButtonDown, Body<32, bool>);
    c.Virtual(OnMiddleButtonUp, Body<33, bool>);
    c.Virtual(OnMiddleDoubleClick, Body<34, bool>);
    c.Virtual(OnMouseCaptureLost, Body<35, void>);
    c.Virtual(OnHScroll, Body<36, void>);
    c.Virtual(OnVScroll, Body<37, void>);
    c.Virtual(OnDrawOverChildren, Body<38, void>);
    c.Virtual(OnFileModified, Body<39, bool>);
    c.Virtual(OnSaveFile, Body<40, bool>);
    c.Virtual(OnChildAddedOrRemoved, Body<41, void>);
    c.Virtual(OnChildVisibilityToggled, Body<42, void>);
    c.Virtual(OnChildResized, Body<43, void>);
    c.Virtual(GetDecorationsSize, Body<44, void>);
    c.Virtual(SetWindowMinimum, Body<45, void>);
    c.Virtual(SetWindowArea, Body<46, void>);
    c.Virtual(ShowDecorations, Body<47, void>);
    c.Virtual(PreShowDecorations, Body<48, void>);
    c.Virtual(IsMouseMoving, Body<49, bool>);
    c.Virtual(IsMouseResizing, Body<50, bool>);
    c.Virtual(UpdateNonClient, Body<51, void>);
    c.Virtual(SetBox, Body<52, void>);
    c.Virtual(IsInside, Body<53, bool>);
    c.Virtual(IsOpaque, Body<54, bool>);
    c.Virtual(NotifyActivate, Body<55, bool>);
    c.Virtual(NotifyDestroyed, Body<56, void>);
    c.Virtual(NotifySaved, Body<57, void>);

    // Property<&Data::field> builds the accessors from the field itself. The category string is
    // what Reflection prints; a property without one, such as autoCreate, prints as -.
    c.Property<&Data::parent>(parent).Category("Layout");
    c.Property<&Data::master>(master).Category("Behavior");
    // Function-backed and watchable; caption is also the class's default property.
    c.Property<Window_SetCaption, Window_GetCaption>(caption).Category("Appearance").Watchable();
    c.Property<&Data::hotKeyValue>(hotKey).Category("Behavior");
    c.Property<&Data::background>(background).Category("Appearance");
    c.Property<&Data::background>(opacity).Category("Appearance");
    c.Property<&Data::foreground>(foreground).Category("Appearance");
    // Binds the whole six-bit borderBits field rather than a single flag, so values 0 to 63 fit.
    c.Property<&Data::windowFlags, Bits::borderBits>(borderStyle).Category("Appearance");
    c.Property<&Data::minClientSize>(minClientSize).Category("Layout");
    c.Property<&Data::maxClientSize>(maxClientSize).Category("Layout");
    c.Property<&Data::windowFlags, Bits::hasMaximize>(hasMaximize).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasMinimize>(hasMinimize).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasClose>(hasClose).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::nonClient>(nonClient).Category("Layout");
    c.Property<&Data::windowFlags, Bits::inactive>(inactive).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::clickThrough>(clickThrough).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::isRemote>(isRemote).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::noCycle>(noCycle).Category("Behavior");
    // Writes only bit 11 of windowFlags. CheckFamily sets it on a new control and expects
    // windowFlags to read exactly 2048 afterwards.
    c.Property<&Data::windowFlags, Bits::modal>(isModal).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::interim>(interim).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::tabCycle>(tabCycle).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::isDefault>(isDefault).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::drawBehind>(drawBehind).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasMenuBar>(hasMenuBar).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasStatusBar>(hasStatusBar).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::stayOnTop>(stayOnTop).Category("Window Style");
    c.Property<&Data::menu>(menu).Category("Window Style");
    // Function-backed, watchable, and with an IsSet test: Window_FontIsSet reports it set once
    // assignedFont is non-null.
    c.Property<Window_SetFont, Window_GetFont>(font).Category("Appearance").Watchable().IsSet(Window_FontIsSet);
    c.Property<&Data::sizeAnchor>(sizeAnchor).Category("Layout").IsSet(Window_SizeAnchorIsSet);
    // CheckFamily sets Size{80, 24} and expects Window_SizeIsSet to report true. A size of 80 by 0
    // would read as unset.
    c.Property<&Data::size>(size).Category("Layout").IsSet(Window_SizeIsSet);
    // Reported set only when both clientSize dimensions are non-zero.
    c.Property<&Data::clientSize>(clientSize).Category("Layout").IsSet(Window_ClientSizeIsSet);
    c.ReadOnly<&Data::virtualArea>(initSize);
    c.Property<&Data::anchor>(anchor).Category("Layout").IsSet(Window_AnchorIsSet);
    c.Property<&Data::position>(position).Category("Layout");
    c.Property<&Data::stateBits, StateBits::disabled>(disabled).Category("Behavior");
    // Has a getter and no setter, so it counts among the 33 read-only properties even though it is
    // not declared with ReadOnly.
    c.Property<nullptr, Window_GetIsEnabled>(isEnabled);
    c.Property<&Data::state>(state).Category("Behavior");
    // Goes through functions because the value spans two words: visibleRequested in stateBits and
    // hidden in windowFlags.
    c.Property<Window_SetVisible, Window_GetVisible>(visible).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::isDocument>(isDocument).Category("Document");
    c.Property<&Data::stateBits, StateBits::mergeMenus>(mergeMenus).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasHorzScroll>(hasHorzScroll).Category("Window Style");
    c.Property<&Data::windowFlags, Bits::hasVertScroll>(hasVertScroll).Category("Window Style");
    // The scroll flags live in scrollFlags, not windowFlags: dontHideScroll is bit 2 of that word.
    c.Property<&Data::scrollFlags, ScrollBits::dontHide>(dontHideScroll).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::dontScrollVert>(dontScrollVert).Category("Behavior");
    c.Property<&Data::windowFlags, Bits::dontScrollHorz>(dontScrollHorz).Category("Behavior");
    c.Property<&Data::scrollFlags, ScrollBits::snapY>(snapVertScroll).Category("Behavior");
    c.Property<&Data::scrollFlags, ScrollBits::snapX>(snapHorzScroll).Category("Behavior");
    c.Property<&Data::scroll>(scroll).Category("Behavior");
    c.Property<&Data::stateBits, StateBits::modifyVirtualArea>(modifyVirtualArea).Category("Behavior");
    c.Property<&Data::stateBits, StateBits::dontAutoScrollArea>(dontAutoScrollArea).Category("Behavior");
    c.Property<&Data::fileName>(fileName).Category("Document");
    c.Property<&Data::id>(id).Category("Data");
    c.Property<&Data::stateBits, StateBits::modifiedDocument>(modifiedDocument).Category("Document");
    c.Property<&Data::windowFlags, Bits::showInTaskBar>(showInTaskBar).Category("Window Style");
    // The only write-only property; CheckFamily's count of properties with a setter and no getter
    // expects exactly this one.
    c.WriteOnly<&Data::saveDialog>(saveDialog);
    c.Property<&Data::windowFlags, Bits::isActiveClient>(isActiveClient).Category("Behavior");
    c.Property<&Data::cursor>(cursor).Category("Appearance");
    c.Property<&Data::designerObject>(name).Category("Design");
    c.Property<&Data::driverClass>(displayDriver).Category("Behavior");
    c.Property<&Data::stateBits, StateBits::autoCreate>(autoCreate);
    // Set or unset is decided by Window_ScrollAreaIsSet, which compares scrollArea with
    // clientSize.
    c.Property<&Data::scrollArea>(scrollArea).Category("Behavior").IsSet(Window_ScrollAreaIsSet);
    c.Property<&Data::stateBits, StateBits::is3D>(is3D).Category("Layout");
    // Reads usedFont rather than assignedFont, so the font in effect and the font assigned are
    // read separately.
    c.ReadOnly<&Data::usedFont>(fontObject);
    c.ReadOnly<&Data::clientStart>(clientStart);
    c.ReadOnly<&Data::absPosition>(absPosition);
    c.ReadOnly<&Data::normalAnchor>(normalAnchor);
    // Read-only views of single state bits: active is bit 0, created bit 11, destroyed bit 6.
    c.ReadOnly<&Data::stateBits, StateBits::active>(active);
    c.ReadOnly<&Data::stateBits, StateBits::created>(created);
    c.ReadOnly<&Data::stateBits, StateBits::destroyed>(destroyed);
    c.ReadOnly<&Data::defaultControl>(firstSlave);
    c.ReadOnly<&Data::savedActiveChild>(firstChild);
    c.ReadOnly<&Data::modalSlave>(lastChild);
    c.ReadOnly<&Data::activeClient>(activeClient);
    c.ReadOnly<&Data::activeChild>(activeChild);
    c.ReadOnly<&Data::display>(display);
    c.ReadOnly<&Data::fileMonitor>(displaySystem);
    c.ReadOnly<&Data::sbh>(horzScroll);
    c.ReadOnly<&Data::sbv>(vertScroll);
    c.ReadOnly<&Data::statusBar>(statusBar);
    c.ReadOnly<&Data::rootWindow>(rootWindow);
    // closing and fullRender stay writable, unlike the read-only fields around them, and neither
    // has a category.
    c.Property<&Data::stateBits, StateBits::closing>(closing);
    c.ReadOnly<&Data::documentID>(documentID);
    c.ReadOnly<&Data::previous>(previous);
    c.ReadOnly<&Data::next>(next);
    c.ReadOnly<&Data::master>(nextSlave);
    c.ReadOnly<&Data::menuBar>(menuBar);
    c.ReadOnly<&Data::sbv>(sbv);
    c.ReadOnly<&Data::sbh>(sbh);
    c.Property<&Data::stateBits, StateBits::fullRender>(fullRender);
    c.ReadOnly<&Data::systemHandle>(systemHandle);
    c.ReadOnly<&Data::minimizeButton>(minimizeButton);
    c.ReadOnly<&Data::maximizeButton>(maximizeButton);
    c.ReadOnly<&Data::closeButton>(closeButton);
    // The per-instance icon in Data::icon, separate from the class-level icon in ClassData
    // although both are named icon.
    c.Property<&Data::icon>(icon);
    c.Property<&Data::stateBits, StateBits::moveable>(moveable);
    c.Property<&Data::stateBits, StateBits::alphaBlend>(alphaBlend);
    c.Property<&Data::stateBits, StateBits::useSharedMemory>(useSharedMemory);
    c.Property<&Data::creationActivation>(creationActivation);
    c.Property<&Data::stateBits, StateBits::nativeDecorations>(nativeDecorations);
    c.Property<&Data::stateBits, StateBits::manageDisplay>(manageDisplay);
    // Shares Window_GetCaption with caption, so both read the same string, while its setter is
    // Window_SetText. Each of the two is watchable on its own.
    c.Property<Window_SetText, Window_GetCaption>(text).Category("Deprecated").Watchable();
    // privateAccess, read-only, over the same modal bit as isModal. CheckFamily reads it back as
    // true after setting isModal.
    c.ReadOnly<&Data::windowFlags, Bits::modal>(_isModal, privateAccess);
    // A second, private and read-only, view of driverClass, which displayDriver reads and writes.
    c.ReadOnly<&Data::driverClass>(_displayDriver, privateAccess);
    c.Property<&Data::controller>(controller);
  }
};

// Frees the current caption, then stores a fresh copy of the argument. The window owns its
// caption, and the caller keeps its own string.
void Window_SetCaption(Instance * self, const char * caption) {
  eSystem_Delete(ScaleWindow::Of(self)->caption);
  ScaleWindow::Of(self)->caption = zovra::sys::CopyString(caption);
}
// Returns the stored pointer itself, not a copy; it stays valid only until the next set frees it.
const char * Window_GetCaption(Instance * self) { return ScaleWindow::Of(self)->caption; }
/* The deprecated name of the caption: the same value, told to its own watchers. */
void Window_SetText(Instance * self, const char * text) { Window_SetCaption(self, text); }
// Stores the font pointer as given; nothing is copied or released.
void Window_SetFont(Instance * self, Instance * font) { ScaleWindow::Of(self)->assignedFont = font; }
Instance * Window_GetFont(Instance * self) { return ScaleWindow::Of(self)->assignedFont; }
// Visible only when both words agree: hidden clear in windowFlags and visibleRequested set in
// stateBits. A zeroed window reads false, because visibleRequested is 0 even though hidden is also
// 0.
bool Window_GetVisible(Instance * self) {
  auto * w = ScaleWindow::Of(self);
  return !WindowBitsClass::hidden.Get(w->windowFlags) && StateBits::visibleRequested.Get(w->stateBits);
}
void Window_SetVisible(Instance * self, bool visible) {
  auto * w = ScaleWindow::Of(self);
  // Each BitField::Set returns the updated word, cast back to uint32. Writing both bits keeps
  // hidden equal to !visible, so Set(true) gives visibleRequested 1 and hidden 0, and
  // Window_GetVisible then returns true.
  w->stateBits = (uint32)StateBits::visibleRequested.Set(w->stateBits, visible);
  w->windowFlags = (uint32)WindowBitsClass::hidden.Set(w->windowFlags, !visible);
}
// Inverse of the disabled bit: a stateBits of 8, which is bit 3 alone, reads as not enabled.
bool Window_GetIsEnabled(Instance * self) { return !StateBits::disabled.Get(ScaleWindow::Of(self)->stateBits); }
// A font counts as set as soon as any non-null font is assigned.
bool Window_FontIsSet(Instance * self) { return ScaleWindow::Of(self)->assignedFont != nullptr; }
bool Window_AnchorIsSet(Instance * self) { return ScaleWindow::Of(self)->anchor.right != 0; }
bool Window_SizeAnchorIsSet(Instance * self) {
  auto & a = ScaleWindow::Of(self)->sizeAnchor;
  return a.isClientW != a.isClientH;
}
// Needs both dimensions non-zero: Size{80, 24} gives true, Size{80, 0} false.
bool Window_SizeIsSet(Instance * self) { return ScaleWindow::Of(self)->size.w && ScaleWindow::Of(self)->size.h; }
bool Window_ClientSizeIsSet(Instance * self) {
  return ScaleWindow::Of(self)->clientSize.w && ScaleWindow::Of(self)->clientSize.h;
}
// Set when the scroll area is larger than the client in either direction. A scrollArea of 300 by
// 100 against a client of 200 by 200 is set because 300 > 200; 200 by 200 is not.
bool Window_ScrollAreaIsSet(Instance * self) {
  auto * w = ScaleWindow::Of(self);
  return w->scrollArea.w > w->clientSize.w || w->scrollArea.h > w->clientSize.h;
}

/* A control: two overrides, a notification of its own, properties of its own. */
struct ScaleControl : RuntimeClass<ScaleControl> {
  // Names scale::Window as its base by string. In the second test this class is registered before
  // that name exists, and CheckFamily still expects base to be the window.
  static constexpr ClassDeclaration declaration{"scale::Control", "scale::Window", normalClass};
  // The control's own storage on the same instance as ScaleWindow::Data. ScaleControl::Of reaches
  // these fields, and ScaleWindow::Of reaches the window's.
  struct Data {
    char * toolTip;
    uint32 controlFlags;
    int clicks;
  };
  // checked is bit 0 of controlFlags, so setting it on a new control makes controlFlags 1.
  struct ControlBits {
    static constexpr BitField checked{"checked", "bool", 1, 0};
  };
  // A slot only the control declares, placed after the window's 57. It makes the control's table
  // size 10 + 58.
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyClicked{
      "bool NotifyClicked(Window control, int x, int y, Modifiers mods)"};
  static inline PropertyRef<const char *> toolTip{"toolTip", "String"};
  static inline PropertyRef<bool> checked{"checked", "bool"};
  static inline PropertyRef<int> clicks{"clicks", "int"};

  // Same ownership as the caption: the old tooltip is freed and a copy of tip is stored.
  static void SetToolTip(Instance * self, const char * tip) {
    eSystem_Delete(Of(self)->toolTip);
    Of(self)->toolTip = zovra::sys::CopyString(tip);
  }
  // Returns the stored copy itself.
  static const char * GetToolTip(Instance * self) { return Of(self)->toolTip; }
  // Frees the owned tooltip copy.
  static void Destruct(Instance * self) { eSystem_Delete(Of(self)->toolTip); }

  // Adds three members, two overrides, one new virtual, a class-level icon value and three
  // properties.
  static void Describe(ClassBuilder<ScaleControl> & c) {
    // controlFlags is registered as a plain uint, since ControlBits has no registered class.
    c.Member("toolTip", "char *", &Data::toolTip);
    c.Member("controlFlags", "uint", &Data::controlFlags);
    c.Member("clicks", "int", &Data::clicks);
    // Replaces OnCreate's body for control instances only; slot 1 on a plain window still runs
    // body 1.
    c.Override(ScaleWindow::OnCreate, Body<101, bool>);
    c.Override(ScaleWindow::OnDestroy, Body<102, void>);
    c.Virtual(NotifyClicked, Body<103, bool>);
    // Writes control.png into the control's ClassData icon and leaves the window's null.
    c.ClassLevelValue(ScaleWindow::classIcon, "control.png");
    c.Property<SetToolTip, GetToolTip>(toolTip).Category("Appearance");
    c.Property<&Data::controlFlags, ControlBits::checked>(checked).Category("Behavior");
    // Read-only, so it gets a getter only; it is the third of the control's three properties.
    c.ReadOnly<&Data::clicks>(clicks);
  }
};

/* Calls a virtual method with zero arguments of its types, answering which body ran. */
template <typename R, typename... A>
int RanFor(const VirtualMethod<R(Instance *, A...)> & method, Instance * self) {
  // Cleared first so a call that reaches no body reports 0 rather than the previous call's number.
  ran = 0;
  // A()... passes a value-initialized argument of each parameter type: 0 for ints, null for
  // pointers, false for bools, an empty Box for SetBox. The bodies ignore these, so the result
  // depends only on which body the slot holds.
  method(self, A()...);
  return ran;
}

/* Which body each of the window's methods runs for `self`, in slot order. */
std::vector<int> BodiesFor(Instance * self) {
  using W = ScaleWindow;
  // In declaration order, so the entry at index slot - 1 belongs to that slot: index 0 is
  // OnCreate, index 56 is NotifySaved.
  return {RanFor(W::OnCreate, self),
          RanFor(W::OnDestroy, self),
          RanFor(W::OnDestroyed, self),
          RanFor(W::OnClose, self),
          RanFor(W::OnStateChange, self),
          RanFor(W::OnPostCreate, self),
          RanFor(W::OnMoving, self),
          RanFor(W::OnResizing, self),
          RanFor(W::OnResize, self),
          RanFor(W::OnPosition, self),
          RanFor(W::OnLoadGraphics, self),
          RanFor(W::OnApplyGraphics, self),
          RanFor(W::OnUnloadGraphics, self),
          RanFor(W::OnRedraw, self),
          RanFor(W::OnActivate, self),
          RanFor(W::OnActivateClient, self),
          RanFor(W::OnKeyDown, self),
          RanFor(W::OnKeyUp, self),
          RanFor(W::OnKeyHit, self),
          RanFor(W::OnSysKeyDown, self),
          RanFor(W::OnSysKeyUp, self),
          RanFor(W::OnSysKeyHit, self),
          RanFor(W::OnMouseOver, self),
          RanFor(W::OnMouseLeave, self),
          RanFor(W::OnMouseMove, self),
          RanFor(W::OnLeftButtonDown, self),
          RanFor(W::OnLeftButtonUp, self),
          RanFor(W::OnLeftDoubleClick, self),
          RanFor(W::OnRightButtonDown, self),
          RanFor(W::OnRightButtonUp, self),
          RanFor(W::OnRightDoubleClick, self),
          RanFor(W::OnMiddleButtonDown, self),
          RanFor(W::OnMiddleButtonUp, self),
          RanFor(W::OnMiddleDoubleClick, self),
          RanFor(W::OnMouseCaptureLost, self),
          RanFor(W::OnHScroll, self),
          RanFor(W::OnVScroll, self),
          RanFor(W::OnDrawOverChildren, self),
          RanFor(W::OnFileModified, self),
          RanFor(W::OnSaveFile, self),
          RanFor(W::OnChildAddedOrRemoved, self),
          RanFor(W::OnChildVisibilityToggled, self),
          RanFor(W::OnChildResized, self),
          RanFor(W::GetDecorationsSize, self),
          RanFor(W::SetWindowMinimum, self),
          RanFor(W::SetWindowArea, self),
          RanFor(W::ShowDecorations, self),
          RanFor(W::PreShowDecorations, self),
          RanFor(W::IsMouseMoving, self),
          RanFor(W::IsMouseResizing, self),
          RanFor(W::UpdateNonClient, self),
          RanFor(W::SetBox, self),
          RanFor(W::IsInside, self),
          RanFor(W::IsOpaque, self),
          RanFor(W::NotifyActivate, self),
          RanFor(W::NotifyDestroyed, self),
          RanFor(W::NotifySaved, self)};
}

/* What reflection sees of a class: its properties in order with their accessors, options and
   ids, its methods with their slots, its table size and its class-level settings. */
std::string Reflection(Class * cls) {
  // The first line names the class and its table size, for instance scale::Window table 67 when
  // CheckFamily's size check holds.
  std::string text = std::string(cls->fullName) + " table " + std::to_string(cls->vTblSize) + "\n";
  // Walks the class's list of members and properties in list order; isProperty tells the two kinds
  // apart.
  for (auto * p = static_cast<Property *>(cls->membersAndProperties.first); p; p = p->next) {
    // Members print their name only, so their types do not affect the text.
    if (!p->isProperty) {
      text += "member " + std::string(p->name) + "\n";
      continue;
    }
    // One line per property: name, declared type or empty, then set, get, isSet and watchable only
    // where present, then id with its number and the category or -. For caption that is set get
    // watchable and Appearance.
    text += "property " + std::string(p->name) + " " + (p->dataTypeString ? p->dataTypeString : "") +
            (p->Set ? " set" : "") + (p->Get ? " get" : "") + (p->IsSet ? " isSet" : "") +
            (p->isWatchable ? " watchable" : "") + " id " + std::to_string(p->id) + " " +
            (p->category ? p->category : "-") + "\n";
  }
  // Five fixed names: the two slots the control overrides, two more from the window, and
  // NotifyClicked, which only the control declares.
  for (const char * method : {"OnCreate", "OnDestroy", "SetBox", "NotifySaved", "NotifyClicked"}) {
    Method * m = eClass_FindMethod(cls, method, cls->module);
    // Prints the method's vid, or -1 when the lookup returns null.
    text += std::string(method) + " slot " + std::to_string(m ? m->vid : -1) + "\n";
  }
  // A null designer or default property prints as -.
  text += std::string("designer ") + (cls->designerClass ? cls->designerClass : "-") + " default " +
          (cls->defaultProperty ? cls->defaultProperty : "-") + "\n";
  return text;
}

// Counts properties that pass the filter and skips plain members. CheckFamily passes lambdas for
// all properties, read-only, write-only, watchable and those with an IsSet test.
int CountProperties(Class * cls, bool (*which)(const Property *)) {
  int count = 0;
  for (auto * p = static_cast<Property *>(cls->membersAndProperties.first); p; p = p->next)
    if (p->isProperty && which(p)) count++;
  return count;
}

// WindowBitsClass is registered first in both orders; controlFirst only moves the control ahead of
// the window. ASSERT_NE returns from this void helper alone, so callers check HasFatalFailure
// before going on.
void RegisterFamily(Module * module, bool controlFirst) {
  ASSERT_NE(RegisterRuntimeClass<WindowBitsClass>(module), nullptr);
  if (controlFirst) {
    ASSERT_NE(RegisterRuntimeClass<ScaleControl>(module), nullptr);
  }
  ASSERT_NE(RegisterRuntimeClass<ScaleWindow>(module), nullptr);
  if (!controlFirst) {
    ASSERT_NE(RegisterRuntimeClass<ScaleControl>(module), nullptr);
  }
}

/* The checks every order of registration must pass; answers what reflection sees. */
std::string CheckFamily() {
  // Reads the classes through the static _class pointers, so it checks whichever registration set
  // them last.
  Class * window = ScaleWindow::_class;
  Class * control = ScaleControl::_class;
  // Both sizes carry the same 10 slots ahead of the declared ones: 67 for the window's 57, and 68
  // for the control's 57 plus NotifyClicked.
  EXPECT_EQ(window->vTblSize, 10 + 57);
  EXPECT_EQ(control->vTblSize, 10 + 58);
  // The base must resolve to the window class even when the control was registered first.
  EXPECT_EQ(control->base, window);
  // All 104 property bindings in the window's Describe; plain members are not counted.
  EXPECT_EQ(CountProperties(window, [](const Property *) { return true; }), 104);
  // Getter without setter: the 32 ReadOnly bindings plus isEnabled, 33 in all.
  EXPECT_EQ(CountProperties(window, [](const Property * p) { return !p->Set && p->Get; }), 33);
  EXPECT_EQ(CountProperties(window, [](const Property * p) { return p->Set && !p->Get; }), 1);
  // caption, font and text.
  EXPECT_EQ(CountProperties(window, [](const Property * p) { return (bool)p->isWatchable; }), 3);
  // font, sizeAnchor, size, clientSize, anchor and scrollArea.
  EXPECT_EQ(CountProperties(window, [](const Property * p) { return p->IsSet != nullptr; }), 6);
  // toolTip, checked and clicks; the count walks the control's own list, not the window's.
  EXPECT_EQ(CountProperties(control, [](const Property *) { return true; }), 3);
  EXPECT_STREQ(window->designerClass, "FormDesigner");
  EXPECT_STREQ(window->defaultProperty, "caption");
  // Set by ClassFlags::noExpansion in the window's declaration.
  EXPECT_TRUE(window->noExpansion);
  // The class-level icon differs by class: the control reads its own value, and the window stays
  // null.
  EXPECT_STREQ(ScaleWindow::classIcon.Get(control), "control.png");
  EXPECT_EQ(ScaleWindow::classIcon.Get(window), nullptr);

  // Every call reaches the body its class gives: the window's own, the control's two overrides.
  Instance * w = ScaleWindow::New();
  Instance * c = ScaleControl::New();
  EXPECT_NE(w, nullptr);
  EXPECT_NE(c, nullptr);
  // The same 57 calls on both instances; the two overrides are the only expected differences.
  std::vector<int> windowBodies = BodiesFor(w);
  std::vector<int> controlBodies = BodiesFor(c);
  for (int slot = 1; slot <= 57; slot++) {
    EXPECT_EQ(windowBodies[slot - 1], slot) << "window slot " << slot;
    // Slot 1 must give 101, slot 2 must give 102, and every other slot its own number; slot 3, for
    // example, gives 3 on both.
    EXPECT_EQ(controlBodies[slot - 1], slot == 1 ? 101 : slot == 2 ? 102 : slot) << "control slot " << slot;
  }
  // The control's own slot runs body 103.
  EXPECT_EQ(RanFor(ScaleControl::NotifyClicked, c), 103);

  // Properties of both classes, through the same handles.
  ScaleWindow::caption.Set(c, "OK");
  // text reads the caption through the same getter, so OK comes back.
  EXPECT_STREQ(ScaleWindow::text.Get(c), "OK");
  ScaleWindow::isModal.Set(c, true);
  // Read back through the private read-only handle over the same modal bit.
  EXPECT_TRUE(ScaleWindow::_isModal.Get(c));
  ScaleWindow::size.Set(c, Size{80, 24});
  // The stored IsSet is cast to the signature Window_SizeIsSet has and called on the control. 80
  // and 24 are both non-zero, so it returns true.
  EXPECT_TRUE(((bool (*)(Instance *))ScaleWindow::size.property->IsSet)(c));
  ScaleControl::toolTip.Set(c, "Accept");
  ScaleControl::checked.Set(c, true);
  EXPECT_STREQ(ScaleControl::toolTip.Get(c), "Accept");
  // checked is bit 0, so controlFlags is exactly 1.
  EXPECT_EQ(ScaleControl::Of(c)->controlFlags, 1u);
  // Only modal, bit 11, was written to windowFlags, so any other bit set on the new control fails
  // this check.
  EXPECT_EQ(ScaleWindow::Of(c)->windowFlags, 1u << 11);
  // ScaleWindow has no Destruct, so the caption copy is freed and the field nulled here. The
  // tooltip is freed by ScaleControl::Destruct.
  eSystem_Delete(ScaleWindow::Of(c)->caption);
  ScaleWindow::Of(c)->caption = nullptr;
  // w never got a caption, so it has no string to free.
  eInstance_Delete(w);
  eInstance_Delete(c);
  // Window text first, then the control's. The second test compares this string across the two
  // registration orders.
  return Reflection(window) + Reflection(control);
}

// Provides app, the module each test registers its classes into.
class WindowScaleTest : public RegistryFixture {};

// Registration with the base first. A fatal failure inside RegisterFamily stops only that helper,
// so HasFatalFailure is checked before CheckFamily runs.
TEST_F(WindowScaleTest, RegisteredAfterItsBase) {
  RegisterFamily(app, false);
  if (HasFatalFailure()) return;
  CheckFamily();
}

// Runs both orders in one test: base first, record the reflection text, release the application,
// start a new one, register the control first and expect identical text.
TEST_F(WindowScaleTest, RegisteredBeforeItsBaseReadsTheSame) {
  RegisterFamily(app, false);
  if (HasFatalFailure()) return;
  std::string after = CheckFamily();
  // Releases the first application before a new one is started for the second registration.
  ReleaseApplication(app);
  // The new application replaces app, and the second RegisterFamily registers into it.
  app = __zovra_COM_Initialize(1, 0, nullptr);
  ASSERT_NE(app, nullptr);
  RegisterFamily(app, true);
  if (HasFatalFailure()) return;
  // Compares members, property flags, ids, categories, method slots, table sizes, designer and
  // default property as Reflection prints them for both classes.
  EXPECT_EQ(CheckFamily(), after);
}

}  // namespace
