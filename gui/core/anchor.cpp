/* Anchor values: conversions from numbers and the text forms. */
#include "gui/core/anchor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/types/dataTypes.h"
#include "object/types/dataTypesInternal.h"

namespace zovra::gui {

namespace {

using Type = AnchorValueType;

/* A fraction as "%f" without its trailing zeros, one digit after the point kept. */
char * WriteFraction(float percent, char * text) {
  // "%f" writes six digits after the point, so 0.5 becomes "0.500000" and 0.25 becomes "0.250000".
  // The loop below drops trailing zeros but stops two characters past the point, which gives
  // "0.5", "0.25", and "1.0" for 1.
  snprintf(text, zovra::sys::MAX_F_STRING, "%f", (double)percent);
  char * point = strchr(text, '.');
  if (!point) return text; /* not a finite number: nothing to drop */
  char * end = text + strlen(text);
  while (end > point + 2 && end[-1] == '0') end--;
  *end = '\0';
  return text;
}

/* What an anchor value's text holds. */
enum class NumberText { empty, fraction, whole, refused };

/* Reads a value's text: a fraction when it holds a point, else a whole number (base from its
   prefix). Nothing read, anything but spaces after the number, or a fraction a float cannot hold
   refuses it. */
NumberText ReadNumber(const char * string, int & distance, float & percent) {
  // The empty text is told apart before any parsing, and distance and percent are left as the
  // caller set them.
  if (!*string) return NumberText::empty;
  char * end = nullptr;
  // The kind is chosen by whether a point appears anywhere in the text. "1.5" goes to strtod,
  // while "1e3" has no point, so strtol stops at the 'e' and the leftover makes it refused.
  const bool fraction = strchr(string, '.') != nullptr;
  if (fraction) {
    const double value = strtod(string, &end);
    // A double beyond a float's range turns infinite in this conversion, and isfinite then refuses
    // it.
    percent = (float)value;
    if (end == string || !std::isfinite(percent)) return NumberText::refused;
  } else {
    // Base 0 lets the prefix choose the base, so "0x10" reads 16 and "010" reads 8. Leading spaces
    // are skipped by strtol, as they are by strtod.
    distance = (int)strtol(string, &end, 0);
    if (end == string) return NumberText::refused;
  }
  while (*end == ' ') end++;
  if (*end) return NumberText::refused;
  return fraction ? NumberText::fraction : NumberText::whole;
}

// Each setter rewrites the whole value, type and union together, so nothing left over from an
// earlier type survives.
void SetOffset(AnchorValue * value, int distance) { *value = {.type = Type::offset, .distance = distance}; }
int GetDistance(AnchorValue * value) { return value->distance; }
void SetRelative(AnchorValue * value, double percent) { *value = {.type = Type::relative, .percent = (float)percent}; }
double GetPercent(AnchorValue * value) { return value->percent; }

// A centred offset is stored with type none, so in the shared bytes of left or top it reads as a
// free edge holding a distance.
void SetCentredOffset(MiddleAnchorValue * value, int distance) { *value = {.type = Type::none, .distance = distance}; }
int GetCentredOffset(MiddleAnchorValue * value) { return value->distance; }
void SetCentredFraction(MiddleAnchorValue * value, double percent) {
  *value = {.type = Type::middleRelative, .percent = (float)percent};
}
double GetCentredFraction(MiddleAnchorValue * value) { return value->percent; }

/* Appends "name = text" to `out` when the text is not empty, with ", " after earlier parts. */
void AppendPart(zovra::com::TextWriter & out, const char * name, const char * text) {
  if (!text || !*text) return;
  if (out.length) out.Append(", ");
  out.Append(name);
  out.Append(" = ");
  out.Append(text);
}

/* The centred view is written when the opposite edge is free and the view says something. */
bool CentredViewSays(const MiddleAnchorValue & centred, const AnchorValue & opposite) {
  if (opposite.type != Type::none) return false;
  // For example, horz of type none with distance 0 says nothing and is left out, while distance -4
  // or any middleRelative value is written.
  return centred.type == Type::middleRelative || (centred.type == Type::none && centred.distance != 0);
}

}  // namespace

// Types other than offset and relative, none included, give the empty text, as does a null value.
char * AnchorValue_OnGetString(Class *, const AnchorValue * value, char * tempString, void *, bool * needClass) {
  if (needClass) *needClass = false;
  tempString[0] = '\0';
  if (!value) return tempString;
  if (value->type == Type::offset)
    snprintf(tempString, zovra::sys::MAX_F_STRING, "%d", value->distance);
  else if (value->type == Type::relative)
    WriteFraction(value->percent, tempString);
  return tempString;
}

bool AnchorValue_OnGetDataFromString(Class *, AnchorValue * value, const char * string) {
  if (!value || !string) return false;
  int distance = 0;
  float percent = 0;
  switch (ReadNumber(string, distance, percent)) {
  // The empty text clears the edge to none with a zero distance.
  case NumberText::empty: *value = {.type = Type::none, .distance = 0}; return true;
  case NumberText::fraction: SetRelative(value, percent); return true;
  case NumberText::whole: SetOffset(value, distance); return true;
  case NumberText::refused: break;
  }
  return false;
}

char * MiddleAnchorValue_OnGetString(Class *, const MiddleAnchorValue * value, char * tempString, void *,
                                     bool * needClass) {
  if (needClass) *needClass = false;
  tempString[0] = '\0';
  if (!value) return tempString;
  // A middleRelative value is written as a fraction, and a type-none value only when its distance
  // is not zero, so a centred offset of 0 gives the empty text.
  if (value->type == Type::middleRelative)
    WriteFraction(value->percent, tempString);
  else if (value->type == Type::none && value->distance)
    snprintf(tempString, zovra::sys::MAX_F_STRING, "%d", value->distance);
  return tempString;
}

bool MiddleAnchorValue_OnGetDataFromString(Class *, MiddleAnchorValue * value, const char * string) {
  if (!value || !string) return false;
  int distance = 0;
  float percent = 0;
  switch (ReadNumber(string, distance, percent)) {
  // An empty text gives the same bytes as a cleared edge: type none, distance 0.
  case NumberText::empty: SetCentredOffset(value, 0); return true;
  case NumberText::fraction: SetCentredFraction(value, percent); return true;
  case NumberText::whole: SetCentredOffset(value, distance); return true;
  case NumberText::refused: break;
  }
  return false;
}

char * Anchor_OnGetString(Class *, const Anchor * anchor, char * tempString, void * fieldData, bool * needClass) {
  if (needClass) *needClass = false;
  zovra::com::TextWriter out(tempString, zovra::sys::MAX_F_STRING);
  if (!anchor) return tempString;
  // One scratch buffer serves every part, which works because AppendPart copies each text before
  // the next conversion overwrites it.
  char text[zovra::sys::MAX_F_STRING];
  // left and horz share bytes, yet they never both print. With left of type none and distance 5,
  // left gives "" and horz gives "5". With left an offset, horz is neither none nor
  // middleRelative, so only "left = 5" appears.
  AppendPart(out, "left", AnchorValue_OnGetString(nullptr, &anchor->left, text, fieldData, nullptr));
  if (CentredViewSays(anchor->horz, anchor->right))
    AppendPart(out, "horz", MiddleAnchorValue_OnGetString(nullptr, &anchor->horz, text, fieldData, nullptr));
  AppendPart(out, "top", AnchorValue_OnGetString(nullptr, &anchor->top, text, fieldData, nullptr));
  AppendPart(out, "right", AnchorValue_OnGetString(nullptr, &anchor->right, text, fieldData, nullptr));
  if (CentredViewSays(anchor->vert, anchor->bottom))
    AppendPart(out, "vert", MiddleAnchorValue_OnGetString(nullptr, &anchor->vert, text, fieldData, nullptr));
  AppendPart(out, "bottom", AnchorValue_OnGetString(nullptr, &anchor->bottom, text, fieldData, nullptr));
  return tempString;
}

bool Anchor_OnGetDataFromString(Class * _class, Anchor * anchor, const char * string) {
  if (!anchor || !string) return false;
  *anchor = Anchor{};
  return zovra::com::Generic_OnGetDataFromString(_class, anchor, string);
}

void AnchorValueClass::Describe(ClassBuilder<AnchorValueClass> & c) {
  c.Member("type", "zovra::gui::AnchorValueType", &Data::type);
  // distance and percent are declared as a union, matching AnchorValue, so both name the same four
  // bytes after the type.
  c.Union([&] {
    c.Member("distance", "int", &Data::distance);
    c.Member("percent", "float", &Data::percent);
  });
  // These are the int and double conversions: an int becomes an offset and a double a relative
  // fraction. Going back, the raw union is read whatever the type.
  c.Property<SetOffset, GetDistance>(fromInt);
  c.Property<SetRelative, GetPercent>(fromDouble);
  c.OnGetString(AnchorValue_OnGetString);
  c.OnGetDataFromString(AnchorValue_OnGetDataFromString);
}

void MiddleAnchorValueClass::Describe(ClassBuilder<MiddleAnchorValueClass> & c) {
  c.Member("type", "zovra::gui::AnchorValueType", &Data::type);
  c.Union([&] {
    c.Member("distance", "int", &Data::distance);
    c.Member("percent", "float", &Data::percent);
  });
  // The same conversions apply for the centred view: an int becomes a type-none centred offset and
  // a double a middleRelative fraction.
  c.Property<SetCentredOffset, GetCentredOffset>(fromInt);
  c.Property<SetCentredFraction, GetCentredFraction>(fromDouble);
  c.OnGetString(MiddleAnchorValue_OnGetString);
  c.OnGetDataFromString(MiddleAnchorValue_OnGetDataFromString);
}

void AnchorClass::Describe(ClassBuilder<AnchorClass> & c) {
  // These unions mirror Anchor's layout, so left and horz, and top and vert, describe the same
  // bytes.
  c.Union([&] {
    c.Member("left", "zovra::gui::AnchorValue", &Data::left);
    c.Member("horz", "zovra::gui::MiddleAnchorValue", &Data::horz);
  });
  c.Union([&] {
    c.Member("top", "zovra::gui::AnchorValue", &Data::top);
    c.Member("vert", "zovra::gui::MiddleAnchorValue", &Data::vert);
  });
  c.Member("right", "zovra::gui::AnchorValue", &Data::right);
  c.Member("bottom", "zovra::gui::AnchorValue", &Data::bottom);
  c.OnGetString(Anchor_OnGetString);
  c.OnGetDataFromString(Anchor_OnGetDataFromString);
  c.OnEdit(Anchor_OnEdit);
  c.OnSaveEdit(Anchor_OnSaveEdit);
}

bool RegisterAnchorModule(Module * module) {
  /* ORDER anchor module */
  return zovra::com::RegisterRuntimeClasses<AnchorValueTypeClass, AnchorValueClass, MiddleAnchorValueClass,
                                            AnchorClass>(module);
}

}  // namespace zovra::gui
