/* What a run-time class declaration says at class level, and the tables it may carry.
 *
 * A C++ declaration of a run-time class (runtimeClass.h) starts with a ClassDeclaration: name,
 * base, category, access, and the class-level flags and texts a designer or a tool reads. An
 * enumeration lists its values in an EnumEntry table, a bit class its fields in a BitField table;
 * both are registered in table order. The prototype helpers find a method's name inside its
 * prototype text and count its parameters, so that the name is written once and the text is
 * checked against the C++ signature.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "object/registry/records.h"

namespace zovra::com {

/* Class-level flags of a declaration; they become the record fields of the same names. */
struct ClassFlags {
  enum : unsigned {
    fixed = 1u << 0,       /* the class's layout is fixed (records, Module, containers) */
    noExpansion = 1u << 1, /* designers do not expand the class's members */
    isRemote = 1u << 2,
    byValue = 1u << 3, /* a system class whose values reach the type methods by value */
    /* registered with no virtual slots at all, not even the standard ones, so its descendants'
       slots start at 0: the root of classes whose instances are handed out as COM interfaces */
    emptyVirtualTable = 1u << 4,
  };
};

/* Name, base, category and class-level settings of a run-time class. The first five fields are
   what eSystem_RegisterClass takes; the rest are optional and best given by designator:
     {.name = "zovra::gui::Window", .baseName = "", .type = normalClass,
      .flags = ClassFlags::noExpansion, .designer = "FormDesigner", .defaultProperty = "caption"} */
struct ClassDeclaration {
  const char * name;     /* full name, with its name-space prefix */
  const char * baseName; /* "" for the category's default base */
  ClassType type;
  AccessMode declMode = baseSystemAccess;
  AccessMode inheritanceAccess = publicAccess;
  unsigned flags = 0;              /* ClassFlags */
  const char * designer = nullptr; /* the designer class's name (designerClass) */
  const char * defaultProperty = nullptr;
  const char * dataType = nullptr; /* C type text of a system class ("unsigned int"; null: its
                                      name) or of a normal class whose value is a plain pointer
                                      ("char *"); such classes have no instance size */
};

/* One named value of an enumeration. */
struct EnumEntry {
  const char * name;
  int value;
};

/* An enumeration written once: a list macro that calls X(name, value) for each value, in the
   registry's order, makes both the C++ enumerators and the `values` table, so the two cannot
   drift apart (gui/core/keyCodes.h does the same for the key codes):
     #define ZOVRA_WINDOW_STATES(X) X(normal, 0) X(minimized, 1) X(maximized, 2)
     enum class WindowState : int { ZOVRA_WINDOW_STATES(ZOVRA_ENUMERATOR) };
     static constexpr EnumEntry values[] = {ZOVRA_WINDOW_STATES(ZOVRA_ENUM_ENTRY)};  // in the class */
#define ZOVRA_ENUMERATOR(name, value) name = value,
#define ZOVRA_ENUM_ENTRY(name, value) {#name, (int)(value)},

/* The same for a bit class: one list of X(name, type, width, position) rows, in bit order, makes
   the class's named BitField constants and its `bits` table:
     #define ZOVRA_SCROLL_FLAGS(X) X(snapX, "bool", 1, 0) X(snapY, "bool", 1, 1)
     ZOVRA_SCROLL_FLAGS(ZOVRA_BIT_FIELD)                                              // in the class
     static constexpr BitField bits[] = {ZOVRA_SCROLL_FLAGS(ZOVRA_BIT_FIELD_NAME)}; */
#define ZOVRA_BIT_FIELD(name, type, width, position) static constexpr BitField name{#name, type, width, position};
#define ZOVRA_BIT_FIELD_NAME(name, type, width, position) name,

/* One field of a bit class: `width` bits from bit `position` (0 is the least significant). */
struct BitField {
  const char * name;
  const char * type; /* registered type text: "bool", another bit class, ... */
  int width;
  int position;

  constexpr uint64_t Mask() const { return (width >= 64 ? ~0ull : ((1ull << width) - 1)) << position; }
  /* The field's value inside `word`. */
  constexpr uint64_t Get(uint64_t word) const { return (word & Mask()) >> position; }
  /* `word` with the field replaced by `value` (cut to the field's width). */
  constexpr uint64_t Set(uint64_t word, uint64_t value) const {
    return (word & ~Mask()) | ((value << position) & Mask());
  }
};

/* True when every field lies inside a `bits`-bit word and no two fields share a bit: what a
   bit class's table must be. Used in a static_assert at registration. */
template <size_t count>
constexpr bool BitFieldsDisjoint(const BitField (&fields)[count], int bits) {
  uint64_t used = 0;
  for (const BitField & field : fields) {
    if (field.width <= 0 || field.position < 0 || field.position + field.width > bits) return false;
    if (used & field.Mask()) return false;
    used |= field.Mask();
  }
  return true;
}

/* Prototype texts: "int Add(int amount)". The name is the identifier before the opening
   parenthesis, after the result type ("bool()" has none); the parameters are the top-level comma-separated entries
   inside it ("()" and
   "(void)" have none). */
struct PrototypeName {
  const char * start = nullptr;
  size_t length = 0;
};

constexpr bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr PrototypeName FindPrototypeName(const char * prototype) {
  if (!prototype) return {};
  const char * open = prototype;
  while (*open && *open != '(') open++;
  if (!*open) return {};
  const char * end = open;
  while (end > prototype && end[-1] == ' ') end--;
  const char * start = end;
  while (start > prototype && IsIdentifierChar(start[-1])) start--;
  /* An identifier at the very start is the result type of a prototype without a name. */
  if (start == end || start == prototype) return {};
  return {start, (size_t)(end - start)};
}

/* Number of parameters a prototype text lists; -1 when it has no parameter list. */
constexpr int PrototypeParameterCount(const char * prototype) {
  if (!prototype) return -1;
  const char * p = prototype;
  while (*p && *p != '(') p++;
  if (!*p) return -1;
  p++;
  while (*p == ' ') p++;
  if (*p == ')') return 0;
  const char * v = "void";
  const char * q = p;
  while (*v && *q == *v) {
    q++;
    v++;
  }
  while (*q == ' ') q++;
  if (!*v && *q == ')') return 0;
  int count = 1, depth = 0;
  for (; *p; p++) {
    if (*p == '(' || *p == '<' || *p == '[')
      depth++;
    else if (*p == '>' || *p == ']')
      depth--;
    else if (*p == ')') {
      if (depth == 0) return count;
      depth--;
    } else if (*p == ',' && depth == 0)
      count++;
  }
  return -1;
}

}  // namespace zovra::com
