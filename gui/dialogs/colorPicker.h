/* ColorPicker: the colour selection dialog. A 256 x 256 plane and a vertical ramp pick the colour
 * in one of nine modes (the ramp holds one component of HSV, RGB or Lab, the plane the other
 * two); number fields show and edit every component of RGB, HSV, Lab and CMYK, a hexadecimal
 * field the packed colour; a preview shows it, optionally over an alpha ramp and with an alpha
 * field. Every field, the plane and the ramps stay in step. The caller sets `color` (and
 * `hasAlpha`), runs it modally and on `ok` reads `color`.
 */
#pragma once

#include "graphics/colorModels.h"
#include "gui/core/window.h"

namespace zovra::gui::dialogs {

#define ZOVRA_COLOR_SELECTION_MODES(X) \
  X(selectH, 0) X(selectS, 1) X(selectV, 2) X(selectR, 3) X(selectG, 4) X(selectB, 5) X(selectL, 6) X(selecta, 7) \
      X(selectb, 8)
enum class ColorSelectionMode : int { ZOVRA_COLOR_SELECTION_MODES(ZOVRA_ENUMERATOR) };

struct ColorSelectionModeClass : RuntimeClass<ColorSelectionModeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ColorSelectionMode", "", enumClass,
                                                publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_COLOR_SELECTION_MODES(ZOVRA_ENUM_ENTRY)};
};

#define ZOVRA_COLOR_PLANE_TYPES(X) X(xyPlane, 0) X(zRamp, 1) X(aRamp, 2)
enum class ColorPlaneType : int { ZOVRA_COLOR_PLANE_TYPES(ZOVRA_ENUMERATOR) };

struct ColorPlaneTypeClass : RuntimeClass<ColorPlaneTypeClass> {
  static constexpr ClassDeclaration declaration{"ColorPicker_zc}zovra::gui::dialogs::ColorPlaneType", "", enumClass,
                                                privateAccess};
  static constexpr EnumEntry values[] = {ZOVRA_COLOR_PLANE_TYPES(ZOVRA_ENUM_ENTRY)};
};

/* The dialog's 44 controls, in the order they are made. */
#define ZOVRA_COLOR_PICKER_CONTROLS(X)                                                                        \
  X(plane) X(ramp) X(alphaRamp) X(radioH) X(radioS) X(radioV) X(radioR) X(radioG) X(radioB) X(radioL)         \
  X(radioA) X(radioLabB) X(hueField) X(hueUnit) X(satField) X(satUnit) X(valField) X(valUnit) X(redField)      \
  X(greenField) X(blueField) X(lField) X(lUnit) X(aField) X(bField) X(cField) X(cLabel) X(cUnit) X(mField)     \
  X(mLabel) X(mUnit) X(yField) X(yLabel) X(yUnit) X(kField) X(kLabel) X(kUnit) X(hexField) X(hexLabel)         \
  X(alphaField) X(alphaLabel) X(preview) X(okButton) X(cancelButton)

struct ColorPicker : RuntimeClass<ColorPicker> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ColorPicker", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    zovra::gfx::ColorAlpha currentColor;
    zovra::gfx::ColorHSV hsv;
    zovra::gfx::ColorCMYK cmyk;
    zovra::gfx::ColorLab lab;
    float alpha;
    float planeX, planeY, planeZ;
    ColorSelectionMode mode;
    bool32 planeDirty;
    bool32 hasAlpha;
#define ZOVRA_COLOR_PICKER_FIELD(name) Instance * name;
    ZOVRA_COLOR_PICKER_CONTROLS(ZOVRA_COLOR_PICKER_FIELD)
#undef ZOVRA_COLOR_PICKER_FIELD
    bool32 updatingFields; /* the fields are being printed: their changes are ours */
  };

  static inline PropertyRef<zovra::gfx::Color> color{"color", "zovra::gfx::Color"};
  static inline PropertyRef<bool> hasAlpha{"hasAlpha", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ColorPicker> & c);
};

/* The planes: a window the user drags in; the plane keeps the bitmap it draws. */
struct ColorPlane : RuntimeClass<ColorPlane> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ColorPlane", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    bool32 dragging;
  };
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ColorPlane> & c);
};
struct ColorXYPlane : RuntimeClass<ColorXYPlane> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ColorXYPlane", "zovra::gui::dialogs::ColorPlane",
                                                normalClass, publicAccess};
  struct Data {
    Instance * bitmap; /* 256 x 256, pixelFormat888, one reference */
  };
  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<ColorXYPlane> & c);
};
struct ColorZRamp : RuntimeClass<ColorZRamp> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ColorZRamp", "zovra::gui::dialogs::ColorPlane",
                                                normalClass, publicAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ColorZRamp> & c);
};
struct ColorARamp : RuntimeClass<ColorARamp> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::ColorARamp", "zovra::gui::dialogs::ColorPlane",
                                                normalClass, publicAccess};
  struct Data {};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ColorARamp> & c);
};

/* The colour at plane position (x, y), ramp position z and alpha a (all 0..1) in `mode`. The HSV
   modes give the HSV they took the colour from in `hsv`, the Lab modes the Lab in `lab` (either
   may be null); the other stays untouched. */
zovra::gfx::ColorAlpha ColorPickerMapping(ColorSelectionMode mode, float x, float y, float z, float a,
                                          zovra::gfx::ColorHSV * hsv, zovra::gfx::ColorLab * lab);

/* The plane position, ramp position and alpha that give back a colour in `mode` (SyncPlanes'
   arithmetic): RGB from the colour's bytes, HSV and Lab from the given ones. */
void ColorPickerPosition(ColorSelectionMode mode, zovra::gfx::ColorAlpha color, const zovra::gfx::ColorHSV & hsv,
                         const zovra::gfx::ColorLab & lab, float * x, float * y, float * z, float * a);

/* A field's text read as an integer of `base` (10 or 16, an optional "0x" before hexadecimal
   digits, a sign before decimal ones), held within [low, high] however many digits it has;
   `low` for a text without digits. */
int64 ColorPickerFieldValue(const char * text, int base, int64 low, int64 high);

/* Calls the dialog's own handlers, as the controls do: a field's NotifyModified, a radio's click,
   SyncPlanes and a drag to (fx, fy) on one of its planes. */
bool ColorPicker_FieldModified(Instance * self, Instance * field);
void ColorPicker_SelectMode(Instance * self, ColorSelectionMode mode);
void ColorPicker_SyncPlanes(Instance * self);

bool RegisterColorPickerModule(Module * module);

}  // namespace zovra::gui::dialogs
