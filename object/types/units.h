/* Units: angles and distances, and MinMaxValue.
 *
 * A unit is a number with a type of its own (a unit class). Each family stores one scale and
 * shows another: an angle is stored in radians and a `Degrees` value is shown in degrees; a
 * distance is stored in meters and `Centimeters`, `Feet` and `NauticalMiles` values are shown in
 * their own unit. The generic text methods write a unit's value through its conversion's set
 * function (stored scale to shown scale) and read it through the get function (back), so "90" read
 * as `Degrees` stores pi/2. `Radians` and `Meters` are aliases of `Angle` and `Distance`.
 *
 * The conversions work in long double, which is the 80-bit extended format on both targets, so
 * the 32-bit and the 64-bit program store and show the same values. pi is the double
 * 3.141592653589793; a foot is 0.3048 in single precision (0.3048000037670135498046875), as the
 * stored data has always been converted with it.
 *
 * `MinMaxValue` is an int whose limits stand for "no limit": MAXINT is shown as "Inf" and MININT
 * as "-Inf". Sizes of windows and layouts use it for their minimum and maximum.
 */
#pragma once

#include <climits>

#include "object/form/runtime.h"

namespace zovra::sys {

typedef int MinMaxValue; /* INT_MAX reads "Inf", INT_MIN "-Inf" */
typedef double Angle;    /* radians */
typedef Angle Radians;
typedef Angle Degrees;   /* stored in radians, shown in degrees */
typedef double Distance; /* meters */
typedef Distance Meters;
typedef Distance Centimeters;   /* stored in meters, shown in centimeters */
typedef Distance Feet;          /* stored in meters, shown in feet */
typedef Distance NauticalMiles; /* stored in meters, shown in nautical miles */

constexpr MinMaxValue MAX_MIN_MAX_VALUE = INT_MAX; /* "Inf" */
constexpr MinMaxValue MIN_MIN_MAX_VALUE = INT_MIN; /* "-Inf" */

/* The unit conversions: each takes a value in one scale and answers it in the other. */
double RadiansToDegrees(double radians);
double DegreesToRadians(double degrees);
double MetersToCentimeters(double meters);
double CentimetersToMeters(double centimeters);
double MetersToFeet(double meters);
double FeetToMeters(double feet);
double MetersToNauticalMiles(double meters);
double NauticalMilesToMeters(double nauticalMiles);

/* Registers the unit classes and the define zovra::sys::Pi into `module`, then the geometry
   structures that use them (geometry.h). False when the registry refused a class or an entry. */
bool RegisterUnitsModule(zovra::com::Module * module);

}  // namespace zovra::sys
