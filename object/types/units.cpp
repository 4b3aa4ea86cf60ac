/* Units: the unit classes of angles and distances, MinMaxValue's texts, and the define Pi.
 *
 * Registration order matters: a unit's base is registered before it, so that `Degrees` finds
 * `Angle` and its conversion finds `Radians`. The geometry structures come last, since their
 * members are units.
 */
#include "object/types/units.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "object/types/dataTypes.h"
#include "object/types/geometry.h"

namespace zovra::sys {

using zovra::com::eSystem_RegisterDefine;

// long double is used so that the multiply and the divide in each conversion round once, at the
// final cast back to double.
typedef long double Extended;

static constexpr Extended PI = 3.141592653589793;   /* the double nearest to pi */
// The f suffix makes the constant a float widened to long double, so FeetToMeters(1) gives
// 0.3048000037670135…, not 0.3048. Dropping the suffix would change how values already converted
// with it read back.
static constexpr Extended FOOT_IN_METERS = 0.3048f; /* single precision, on purpose */

// A stored pi/2 shows as 90: 1.5707963267948966 × 180 / PI. The reverse function maps 90 back the
// same way.
double RadiansToDegrees(double radians) { return (double)((Extended)radians * 180 / PI); }
double DegreesToRadians(double degrees) { return (double)((Extended)degrees * PI / 180); }
double MetersToCentimeters(double meters) { return (double)((Extended)meters * 100); }
double CentimetersToMeters(double centimeters) { return (double)((Extended)centimeters / 100); }
double MetersToFeet(double meters) { return (double)((Extended)meters / FOOT_IN_METERS); }
double FeetToMeters(double feet) { return (double)((Extended)feet * FOOT_IN_METERS); }
// A nautical mile is 1852 meters, so 3704 meters shows as 2.
double MetersToNauticalMiles(double meters) { return (double)((Extended)meters / 1852); }
double NauticalMilesToMeters(double nauticalMiles) { return (double)((Extended)nauticalMiles * 1852); }

/* ---- MinMaxValue ---- */

static const char * MinMaxValue_OnGetString(Class *, const MinMaxValue * data, char * tempString, void *, bool *) {
  // The two limits are tested before formatting, so INT_MAX never shows as its digits.
  if (*data == MAX_MIN_MAX_VALUE) return "Inf";
  if (*data == MIN_MIN_MAX_VALUE) return "-Inf";
  // tempString must have room for MAX_F_STRING bytes.
  snprintf(tempString, zovra::com::MAX_F_STRING, "%d", *data);
  return tempString;
}

static bool MinMaxValue_OnGetDataFromString(Class *, MinMaxValue * data, const char * string) {
  // The match ignores case, so "inf" and "INF" also read as the upper limit.
  if (!_stricmp(string, "Inf"))
    *data = MAX_MIN_MAX_VALUE;
  else if (!_stricmp(string, "-Inf"))
    *data = MIN_MIN_MAX_VALUE;
  else
    *data = (MinMaxValue)strtol(string, nullptr, 0);
  // Every input succeeds, so a caller cannot tell unreadable text from "0".
  return true;
}

/* ---- Declarations ---- */

namespace {

struct MinMaxValueClass : RuntimeClass<MinMaxValueClass> {
  // "int" is the stored type, so the text methods above receive an int.
  static constexpr ClassDeclaration declaration{"zovra::sys::MinMaxValue", "int", unitClass, publicAccess};
  static void Describe(ClassBuilder<MinMaxValueClass> & c) {
    c.OnGetString(MinMaxValue_OnGetString);
    c.OnGetDataFromString(MinMaxValue_OnGetDataFromString);
  }
};

struct AngleClass : RuntimeClass<AngleClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Angle", "double", unitClass, publicAccess};
};

struct RadiansClass : RuntimeClass<RadiansClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Radians", "zovra::sys::Angle", unitClass, publicAccess};
  // Null functions make the conversion to Angle pass the value through unchanged, which makes
  // Radians an alias.
  static void Describe(ClassBuilder<RadiansClass> & c) { c.Conversion("zovra::sys::Angle", nullptr, nullptr); }
};

struct DegreesClass : RuntimeClass<DegreesClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Degrees", "zovra::sys::Angle", unitClass, publicAccess};
  static void Describe(ClassBuilder<DegreesClass> & c) {
    // Degrees converts through Radians, not Angle. RadiansToDegrees shows a stored value and
    // DegreesToRadians reads text back. This is why Radians must be registered first.
    c.Conversion("zovra::sys::Radians", RadiansToDegrees, DegreesToRadians);
  }
};

struct DistanceClass : RuntimeClass<DistanceClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Distance", "double", unitClass, publicAccess};
};

struct MetersClass : RuntimeClass<MetersClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Meters", "zovra::sys::Distance", unitClass, publicAccess};
  // Like Radians, Meters passes through to Distance unchanged, and the other distance units
  // convert through it.
  static void Describe(ClassBuilder<MetersClass> & c) { c.Conversion("zovra::sys::Distance", nullptr, nullptr); }
};

struct CentimetersClass : RuntimeClass<CentimetersClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Centimeters", "zovra::sys::Distance", unitClass,
                                                publicAccess};
  static void Describe(ClassBuilder<CentimetersClass> & c) {
    c.Conversion("zovra::sys::Meters", MetersToCentimeters, CentimetersToMeters);
  }
};

struct FeetClass : RuntimeClass<FeetClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Feet", "zovra::sys::Distance", unitClass, publicAccess};
  static void Describe(ClassBuilder<FeetClass> & c) { c.Conversion("zovra::sys::Meters", MetersToFeet, FeetToMeters); }
};

struct NauticalMilesClass : RuntimeClass<NauticalMilesClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::NauticalMiles", "zovra::sys::Distance", unitClass,
                                                publicAccess};
  static void Describe(ClassBuilder<NauticalMilesClass> & c) {
    c.Conversion("zovra::sys::Meters", MetersToNauticalMiles, NauticalMilesToMeters);
  }
};

}  // namespace

bool RegisterUnitsModule(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  /* ORDER: a base before the units derived from it and before the conversions naming it. */
  bool ok = RegisterRuntimeClass<MinMaxValueClass>(module) != nullptr;
  // The call comes before "&& ok", so a refused class does not skip the registrations after it.
  // The result is still false.
  ok = RegisterRuntimeClass<AngleClass>(module) && ok;
  ok = RegisterRuntimeClass<RadiansClass>(module) && ok;
  ok = RegisterRuntimeClass<DegreesClass>(module) && ok;
  ok = RegisterRuntimeClass<DistanceClass>(module) && ok;
  ok = RegisterRuntimeClass<MetersClass>(module) && ok;
  ok = RegisterRuntimeClass<CentimetersClass>(module) && ok;
  ok = RegisterRuntimeClass<FeetClass>(module) && ok;
  ok = RegisterRuntimeClass<NauticalMilesClass>(module) && ok;
  // The define's text is a Radians literal. It carries more digits than the PI constant above.
  ok = eSystem_RegisterDefine("zovra::sys::Pi", "zovra::sys::Radians { 3.1415926535897932384626433832795028841971 }",
                              module, publicAccess) != nullptr &&
       ok;
  // The geometry structures are registered last because their members are these unit classes.
  return RegisterGeometryClasses(module) && ok;
}

}  // namespace zovra::sys
