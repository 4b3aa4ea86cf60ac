/* Anchors: where a window sits in its parent.
 *
 * For each edge an anchor holds nothing, a distance in pixels from the parent's edge, or a
 * fraction of the parent's size; horizontally and vertically the window may instead be centred,
 * with an offset or at a fraction, which the left and top values say through the centred view
 * of the same bytes (horz, vert) when the opposite edge is free. How windows are laid out from
 * their anchors is the window module's; this holds the values, their conversions from numbers
 * and their text forms both ways. The drop-down editor of an anchor comes with the controls.
 *
 * Texts: a distance is written as "%d", a fraction with trailing zeros dropped ("0.5", "1.0").
 * Reading takes a text with a point as a fraction, one without as a distance (decimal, 0x
 * hexadecimal, leading 0 octal); a text holding no number, anything but spaces after it, or a
 * fraction beyond a float's range is refused. An anchor's text lists its parts by name,
 * "left = 10, top = 10, right = 0.25", leaving out those that say nothing.
 */
#pragma once

#include <cstdint>

#include "object/form/runtime.h"

namespace zovra::gui {

#define ZOVRA_ANCHOR_VALUE_TYPES(X)                                                       \
  X(none, 0)                                                                              \
  X(offset, 1)         /* distance pixels from the parent's edge */                       \
  X(relative, 2)       /* percent of the parent's size (0.5: half) from the edge */       \
  X(middleRelative, 3) /* centred at percent of the parent's size (horz and vert only) */ \
  X(cascade, 4)                                                                           \
  X(vTiled, 5)                                                                            \
  X(hTiled, 6)
enum class AnchorValueType : int32_t { ZOVRA_ANCHOR_VALUE_TYPES(ZOVRA_ENUMERATOR) };

/* One edge. */
struct AnchorValue {
  AnchorValueType type;
  union {
    int distance;  /* offset */
    float percent; /* relative */
  };
};

/* The centred view of a left or top value: distance is the offset from the centred position when
   type is none, percent the position as a fraction when it is middleRelative. */
struct MiddleAnchorValue {
  AnchorValueType type;
  union {
    int distance;
    float percent;
  };
};

struct Anchor {
  union {
    AnchorValue left;
    MiddleAnchorValue horz; /* used when right is none */
  };
  union {
    AnchorValue top;
    MiddleAnchorValue vert; /* used when bottom is none */
  };
  AnchorValue right;
  AnchorValue bottom;
};
static_assert(sizeof(AnchorValue) == 8 && sizeof(MiddleAnchorValue) == 8 && sizeof(Anchor) == 32,
              "anchors keep their size on both targets");

/* ---- The run-time classes ---- */

struct AnchorValueTypeClass : RuntimeClass<AnchorValueTypeClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::AnchorValueType", "", enumClass, publicAccess};
  /* ORDER AnchorValueType */
  static constexpr EnumEntry values[] = {ZOVRA_ANCHOR_VALUE_TYPES(ZOVRA_ENUM_ENTRY)};
};

struct AnchorValueClass : RuntimeClass<AnchorValueClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::AnchorValue", "", structClass, publicAccess};
  using Data = AnchorValue;
  /* Conversions: an int is an offset, a double a fraction; back, the distance or the fraction. */
  static inline PropertyRef<int, AnchorValue> fromInt{nullptr, "int"};
  static inline PropertyRef<double, AnchorValue> fromDouble{nullptr, "double"};
  static void Describe(ClassBuilder<AnchorValueClass> & c);
};

struct MiddleAnchorValueClass : RuntimeClass<MiddleAnchorValueClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::MiddleAnchorValue", "", structClass, publicAccess};
  using Data = MiddleAnchorValue;
  /* Conversions: an int is a centred offset, a double a centred fraction. */
  static inline PropertyRef<int, MiddleAnchorValue> fromInt{nullptr, "int"};
  static inline PropertyRef<double, MiddleAnchorValue> fromDouble{nullptr, "double"};
  static void Describe(ClassBuilder<MiddleAnchorValueClass> & c);
};

struct AnchorClass : RuntimeClass<AnchorClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Anchor", "", structClass, publicAccess};
  using Data = Anchor;
  static void Describe(ClassBuilder<AnchorClass> & c);
};

/* The text forms (the classes' OnGetString and OnGetDataFromString); each writer clears the
   caller's need-class flag. */
char * AnchorValue_OnGetString(Class * _class, const AnchorValue * value, char * tempString, void * fieldData,
                               bool * needClass);
bool AnchorValue_OnGetDataFromString(Class * _class, AnchorValue * value, const char * string);
char * MiddleAnchorValue_OnGetString(Class * _class, const MiddleAnchorValue * value, char * tempString,
                                     void * fieldData, bool * needClass);
bool MiddleAnchorValue_OnGetDataFromString(Class * _class, MiddleAnchorValue * value, const char * string);
char * Anchor_OnGetString(Class * _class, const Anchor * anchor, char * tempString, void * fieldData, bool * needClass);
bool Anchor_OnGetDataFromString(Class * _class, Anchor * anchor, const char * string);

/* The drop-down editor of an anchor (the controls' anchor editor): the editor for the anchor at
   `data` of `control`, and its save, which hands typed text over. */
Instance * Anchor_OnEdit(Class * _class, Anchor * data, Instance * dataBox, Instance * master, int x, int y, int w,
                         int h, void * control);
bool Anchor_OnSaveEdit(Class * _class, Anchor * data, Instance * window, void * object);

/* Registers AnchorValueType, AnchorValue, MiddleAnchorValue and Anchor. */
bool RegisterAnchorModule(Module * module);

}  // namespace zovra::gui
