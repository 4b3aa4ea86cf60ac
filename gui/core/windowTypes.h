/* The window module's small types: its constants, the enumerations and bit classes a window's
 * fields are made of, the size anchor, the records a window keeps in its lists, and Percentage.
 *
 * They register in the window module's order (windowModule.cpp) around BoxItem and Extent, which
 * live in extent.h; Window itself is window.h.
 */
#pragma once

#include "object/containers/oldList.h"
#include "object/form/runtime.h"
#include "object/types/geometry.h"

namespace zovra::gui {

using zovra::sys::Box;
using zovra::sys::Point;
using zovra::sys::Size;

/* The module's constants, published as defines (texts) and used by C++ as numbers. */
constexpr int skinMenuHeight = 25;
constexpr int statusBarHeight = 18;
constexpr int MAX_DIRTY_BACK = 10;
constexpr int MINIMIZED_WIDTH = 160;
constexpr int CASCADE_SPACE = 16;

/* A modal window's result: any 64-bit value; these four are named. */
#define ZOVRA_DIALOG_RESULTS(X) \
  X(cancel, 0)                  \
  X(yes, 1)                     \
  X(no, 2)                      \
  X(ok, 3)
enum class DialogResult : int64 { ZOVRA_DIALOG_RESULTS(ZOVRA_ENUMERATOR) };
#define ZOVRA_BORDER_STYLES(X) \
  X(none, 0)                   \
  X(contour, 1)                \
  X(fixed, 3)                  \
  X(sizable, 7)                \
  X(thin, 35)                  \
  X(sizableThin, 39)           \
  X(deep, 8)                   \
  X(bevel, 16)                 \
  X(sizableDeep, 15)           \
  X(sizableBevel, 23)          \
  X(fixedDeep, 11)             \
  X(fixedBevel, 19)            \
  X(deepContour, 9)
enum class BorderStyle : uint32 { ZOVRA_BORDER_STYLES(ZOVRA_ENUMERATOR) };
#define ZOVRA_CREATION_ACTIVATION_OPTIONS(X) \
  X(activate, 0)                             \
  X(flash, 1)                                \
  X(doNothing, 2)
enum class CreationActivationOption : int { ZOVRA_CREATION_ACTIVATION_OPTIONS(ZOVRA_ENUMERATOR) };
#define ZOVRA_WINDOW_STATES(X) \
  X(normal, 0)                 \
  X(minimized, 1)              \
  X(maximized, 2)
enum class WindowState : int { ZOVRA_WINDOW_STATES(ZOVRA_ENUMERATOR) };

struct DialogResultClass : RuntimeClass<DialogResultClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::DialogResult", "int64", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_DIALOG_RESULTS(ZOVRA_ENUM_ENTRY)};
};

#define ZOVRA_MOUSE_BUTTONS_BITS(X) \
  X(left, "bool", 1, 0)             \
  X(right, "bool", 1, 1)            \
  X(middle, "bool", 1, 2)

struct MouseButtonsClass : RuntimeClass<MouseButtonsClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::MouseButtons", "", bitClass, publicAccess};
  ZOVRA_MOUSE_BUTTONS_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_MOUSE_BUTTONS_BITS(ZOVRA_BIT_FIELD_NAME)};
};

/* How large a window wants to be; a width or height flagged as client has the decorations added. */
struct SizeAnchor {
  Size size;
  bool32 isClientW, isClientH;
};

struct SizeAnchorClass : RuntimeClass<SizeAnchorClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::SizeAnchor", "", structClass, publicAccess};
  using Data = SizeAnchor;
  static void Describe(ClassBuilder<SizeAnchorClass> & c);
};

#define ZOVRA_SCROLL_FLAGS(X) \
  X(snapX, "bool", 1, 0)      \
  X(snapY, "bool", 1, 1)      \
  X(dontHide, "bool", 1, 2)

struct ScrollFlagsClass : RuntimeClass<ScrollFlagsClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::ScrollFlags", "", bitClass, publicAccess};
  ZOVRA_SCROLL_FLAGS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_SCROLL_FLAGS(ZOVRA_BIT_FIELD_NAME)};
};

/* A window has a frame when `fixed` is set. */
#define ZOVRA_BORDER_BITS(X) \
  X(contour, "bool", 1, 0)   \
  X(fixed, "bool", 1, 1)     \
  X(sizable, "bool", 1, 2)   \
  X(deep, "bool", 1, 3)      \
  X(bevel, "bool", 1, 4)     \
  X(thin, "bool", 1, 5)

struct BorderBitsClass : RuntimeClass<BorderBitsClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::BorderBits", "", bitClass, publicAccess};
  ZOVRA_BORDER_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_BORDER_BITS(ZOVRA_BIT_FIELD_NAME)};
};

/* The window's 32-bit flag word (Window's windowFlags). */
#define ZOVRA_WINDOW_BITS(X)                    \
  X(borderBits, "zovra::gui::BorderBits", 6, 0) \
  X(hidden, "bool", 1, 6)                       \
  X(isActiveClient, "bool", 1, 7)               \
  X(hasHorzScroll, "bool", 1, 8)                \
  X(hasVertScroll, "bool", 1, 9)                \
  X(stayOnTop, "bool", 1, 10)                   \
  X(modal, "bool", 1, 11)                       \
  X(isDefault, "bool", 1, 12)                   \
  X(inactive, "bool", 1, 13)                    \
  X(isRemote, "bool", 1, 14)                    \
  X(drawBehind, "bool", 1, 15)                  \
  X(interim, "bool", 1, 16)                     \
  X(tabCycle, "bool", 1, 17)                    \
  X(noCycle, "bool", 1, 18)                     \
  X(dontScrollHorz, "bool", 1, 19)              \
  X(dontScrollVert, "bool", 1, 20)              \
  X(hasMaximize, "bool", 1, 21)                 \
  X(hasMinimize, "bool", 1, 22)                 \
  X(hasClose, "bool", 1, 23)                    \
  X(embedded, "bool", 1, 24)                    \
  X(hasMenuBar, "bool", 1, 25)                  \
  X(isDocument, "bool", 1, 26)                  \
  X(showInTaskBar, "bool", 1, 27)               \
  X(hasStatusBar, "bool", 1, 28)                \
  X(nonClient, "bool", 1, 29)                   \
  X(clickThrough, "bool", 1, 30)

struct WindowBits : RuntimeClass<WindowBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::WindowBits", "zovra::gui::BorderBits", bitClass,
                                                publicAccess};
  ZOVRA_WINDOW_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_WINDOW_BITS(ZOVRA_BIT_FIELD_NAME)};
};

struct BorderStyleClass : RuntimeClass<BorderStyleClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::BorderStyle", "zovra::gui::BorderBits", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_BORDER_STYLES(ZOVRA_ENUM_ENTRY)};
};

struct CreationActivationOptionClass : RuntimeClass<CreationActivationOptionClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::CreationActivationOption", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_CREATION_ACTIVATION_OPTIONS(ZOVRA_ENUM_ENTRY)};
};

struct WindowStateClass : RuntimeClass<WindowStateClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::WindowState", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_WINDOW_STATES(ZOVRA_ENUM_ENTRY)};
};

/* A resource a window added (AddResource): one reference held on `resource`; `loaded` is the
   display system's entry of its loaded copy (a DisplaySystemResPtr), null while not loaded. */
struct ResPtr {
  ResPtr *prev, *next;
  Instance * resource;
  void * loaded;
};

struct ResPtrClass : RuntimeClass<ResPtrClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::ResPtr", "", noHeadClass, publicAccess};
  using Data = ResPtr;
  static void Describe(ClassBuilder<ResPtrClass> & c);
};

/* A slave's hot key, kept in its master's hotKeyList. */
struct HotKeySlot {
  HotKeySlot *prev, *next;
  Instance * window;
  uint32 key; /* a Key */
};

struct HotKeySlotClass : RuntimeClass<HotKeySlotClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::HotKeySlot", "", noHeadClass, publicAccess};
  using Data = HotKeySlot;
  static void Describe(ClassBuilder<HotKeySlotClass> & c);
};

/* A fraction shown without trailing zeros (0.5, 1, 0.25). */
struct Percentage : RuntimeClass<Percentage> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Percentage", "float", unitClass, publicAccess};
  static void Describe(ClassBuilder<Percentage> & c);
};

/* Writes `value` as "%.2f" without trailing zeros, nor the point when nothing follows it, into
   `text` (at least 64 bytes). */
void PercentageText(float value, char * text);

/* Publishes the module's defines. */
bool PublishWindowDefines(Module * module);

}  // namespace zovra::gui
