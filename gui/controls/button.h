/* Button: the push button of every form and dialog, and with its switches a toggle button, a
 * check box, a radio button or a flat tool-bar button.
 *
 * A press by the mouse or by a key (space, the hot key, the master's default key) ends in
 * NotifyClicked on the button's master; a press that ends any other way (dragged off, Escape,
 * deactivation, a lost capture) never clicks. The button measures and sizes itself from its
 * text or picture, follows the pointer through its up, over and down states, keeps its radio
 * siblings to one checked, moves the focus on arrow keys and draws itself (the "Windows" skin
 * paints every kind but radio buttons with its own painter). Its text-mode sizes serve a
 * character-cell display, which no driver here provides.
 */
#pragma once

#include "graphics/surface.h"
#include "gui/core/commonControl.h"

namespace zovra::gui::controls {

/* ORDER ButtonState: the checked variants are the plain state plus 4. */
#define ZOVRA_BUTTON_STATES(X) \
  X(up, 0)                     \
  X(down, 1)                   \
  X(over, 2)                   \
  X(disabled, 3)               \
  X(upChecked, 4)              \
  X(downChecked, 5)            \
  X(overChecked, 6)            \
  X(disabledChecked, 7)
enum class ButtonState : int { ZOVRA_BUTTON_STATES(ZOVRA_ENUMERATOR) };
#define ZOVRA_BOX_ALIGNMENTS(X) \
  X(center, 0)                  \
  X(left, 1)                    \
  X(right, 2)                   \
  X(top, 3)                     \
  X(bottom, 4)
enum class BoxAlignment : int { ZOVRA_BOX_ALIGNMENTS(ZOVRA_ENUMERATOR) };
constexpr int buttonStateCount = 8;

#define ZOVRA_BUTTON_BITS(X) \
  X(bevel, "bool", 1, 0)     \
  X(scale, "bool", 1, 1)     \
  X(offset, "bool", 1, 2)    \
  X(stayDown, "bool", 1, 3)  \
  X(checkBox, "bool", 1, 4)  \
  X(toggle, "bool", 1, 5)    \
  X(radio, "bool", 1, 6)     \
  X(keyRepeat, "bool", 1, 7) \
  X(bevelOver, "bool", 1, 8) \
  X(ellipsis, "bool", 1, 9)  \
  X(stayUp, "bool", 1, 10)

struct ButtonBits : RuntimeClass<ButtonBits> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ButtonBits", "", bitClass, publicAccess};
  ZOVRA_BUTTON_BITS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_BUTTON_BITS(ZOVRA_BIT_FIELD_NAME)};
};

struct ButtonStateClass : RuntimeClass<ButtonStateClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::ButtonState", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_BUTTON_STATES(ZOVRA_ENUM_ENTRY)};
};

struct BoxAlignmentClass : RuntimeClass<BoxAlignmentClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::BoxAlignment", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_BOX_ALIGNMENTS(ZOVRA_ENUM_ENTRY)};
};

/* The press flags of a button, one bit each (the record's last word). */
struct ButtonPress {
  static constexpr BitField pressed{"pressed", "bool", 1, 0};
  static constexpr BitField keyPressed{"keyPressed", "bool", 1, 1}; /* the press came from a key */
  static constexpr BitField captured{"captured", "bool", 1, 2};     /* the press holds the mouse capture */
  static constexpr BitField mouseOver{"mouseOver", "bool", 1, 3};
  static constexpr BitField checkedFlag{"checkedFlag", "bool", 1, 4}; /* check box and radio; toggles use state */
};

struct Button : RuntimeClass<Button> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::Button", "zovra::gui::CommonControl",
                                                normalClass, publicAccess};
  struct Data {
    uint32 bits; /* ButtonBits */
    ButtonState state;
    Instance * bitmaps[buttonStateCount]; /* BitmapResources, one reference each */
    int textHeight;
    int textWidth;
    unichar symbol; /* kept for the button's users; its own drawing does not show it */
    uint32 textColors[buttonStateCount];
    void * font; /* the window's driver font */
    uint32 colors[buttonStateCount];
    zovra::gfx::Alignment alignment;
    BoxAlignment bitmapAlignment;
    uint32 press; /* ButtonPress */
  };

  /* ORDER Button slots: each declared as a window's method and run on the button's master. */
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyClicked{
      "bool zovra::gui::Window::NotifyClicked(zovra::gui::controls::Button button, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyDoubleClick{
      "bool zovra::gui::Window::NotifyDoubleClick(zovra::gui::controls::Button button, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyPushed{
      "bool zovra::gui::Window::NotifyPushed(zovra::gui::controls::Button button, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyReleased{
      "bool zovra::gui::Window::NotifyReleased(zovra::gui::controls::Button button, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyMouseMove{
      "bool zovra::gui::Window::NotifyMouseMove(zovra::gui::controls::Button button, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, int, int, uint32)> NotifyMouseOver{
      "bool zovra::gui::Window::NotifyMouseOver(zovra::gui::controls::Button button, int x, int y, "
      "zovra::gui::Modifiers mods)"};
  static inline VirtualMethod<bool(Instance *, Instance *, uint32)> NotifyMouseLeave{
      "bool zovra::gui::Window::NotifyMouseLeave(zovra::gui::controls::Button button, zovra::gui::Modifiers mods)"};

  /* ORDER Button properties: the window's opacity and drawBehind again, their defaults following
     the button's kind. */
  static inline PropertyRef<float> opacity{"opacity", "zovra::gui::Percentage"};
  static inline PropertyRef<bool> drawBehind{"drawBehind", "bool"};
  static inline PropertyRef<bool> isRadio{"isRadio", "bool"};
  static inline PropertyRef<bool> isCheckbox{"isCheckbox", "bool"};
  static inline PropertyRef<bool> bevel{"bevel", "bool"};
  static inline PropertyRef<bool> bevelOver{"bevelOver", "bool"};
  static inline PropertyRef<bool> toggle{"toggle", "bool"};
  static inline PropertyRef<bool> checked{"checked", "bool"};
  static inline PropertyRef<zovra::gfx::Alignment> alignment{"alignment", "zovra::gfx::Alignment"};
  static inline PropertyRef<Instance *> bitmap{"bitmap", "zovra::gfx::BitmapResource"};
  static inline PropertyRef<bool> stayUp{"stayUp", "bool"};
  static inline PropertyRef<bool> scaleBitmap{"scaleBitmap", "bool"};
  static inline PropertyRef<bool> keyRepeat{"keyRepeat", "bool"};
  static inline PropertyRef<unichar> symbol{"symbol", "unichar"};
  static inline PropertyRef<bool> ellipsis{"ellipsis", "bool"};
  static inline PropertyRef<bool> stayDown{"stayDown", "bool"};
  static inline PropertyRef<bool> offset{"offset", "bool"};
  static inline PropertyRef<ButtonState> buttonState{"buttonState", "zovra::gui::controls::ButtonState"};
  static inline PropertyRef<BoxAlignment> bitmapAlignment{"bitmapAlignment", "zovra::gui::controls::BoxAlignment"};

  static bool Bit(Instance * self, const BitField & bit) { return bit.Get(Of(self)->bits); }
  static void SetBit(Instance * self, const BitField & bit, bool on) {
    Of(self)->bits = (uint32)bit.Set(Of(self)->bits, on);
  }
  static bool Press(Instance * self, const BitField & bit) { return bit.Get(Of(self)->press); }
  static void SetPress(Instance * self, const BitField & bit, bool on) {
    Of(self)->press = (uint32)bit.Set(Of(self)->press, on);
  }

  /* Drops the six option-box pictures of a radio button and clears `radio`. */
  static void RemoveRadio(Instance * self);
  /* A face or text colour for one state; 0 means unset (the up entry is drawn). No redraw. */
  static void SetColor(Instance * self, ButtonState state, uint32 color);
  static void SetTextColor(Instance * self, ButtonState state, uint32 color);
  /* The loaded picture shown for the current state, or null (see buttonDrawing.cpp). */
  static Instance * ShownImage(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Button> & c);
};

/* Button's own drawing (buttonDrawing.cpp), which the skin hands radio buttons back to. */
void Button_OnRedraw(Instance * self, Instance * surface);

bool RegisterButtonModule(Module * module);

}  // namespace zovra::gui::controls
