/* Messages of the object system: the one function that prints them, and their texts.
 *
 * Every message of the class registry, the allocator and the C++ layer over the registry goes
 * through Diagnose, to standard output, flushed at once so that it keeps its place among the
 * program's own output. Each text is written once, below, as a printf format.
 *
 * Two kinds exist. Refused requests (a class registered twice, a declaration the registry did not
 * accept) are reported and the program goes on: the caller sees the failure in the result. Broken
 * invariants of the registry or the allocator can only come from a bug (or memory written over);
 * debug builds check them with ZOVRA_CHECK and stop right there with the message, before the
 * damage spreads; release builds do not check.
 */
#pragma once

#include "object/text/cUtilities.h"

namespace zovra::com {

namespace message {

/* Refused requests. */
/* A class registered again without baseSystemAccess (name). */
inline constexpr char classRedefinition[] = "error: Redefinition of class %s\n";
/* An override whose virtual method has no slot in the class's table. */
inline constexpr char overridingFailure[] = "error: virtual methods overriding failure\n";
/* A declared member, method or property the registry refused, or laid out elsewhere than the C++
   declaration has it (entry name, class name). */
inline constexpr char declarationMismatch[] = "error: %s of class %s does not match its declaration\n";
/* A declared member the registry placed elsewhere than the C++ structure has it (member, class,
   offset found, offset the declaration expects). */
inline constexpr char memberMisplaced[] =
    "error: member %s of class %s is at offset %d, where its declaration has it at %d\n";
/* A declared member the registry refused, or did not find while resolving (member, class). */
inline constexpr char memberRefused[] = "error: member %s of class %s was refused: expected a new member, found none\n";
inline constexpr char memberNotFound[] = "error: member %s of class %s was not found\n";
/* A structure whose registered size differs from its C++ structure's (class, size found, C++
   size). */
inline constexpr char structureSizeMismatch[] = "error: structure %s is %d bytes, where its declaration has %d\n";
/* A bit field the registry refused, or placed under another mask than its table gives (field,
   class, mask found, mask expected). */
inline constexpr char bitFieldRefused[] = "error: bit field %s of class %s was refused by the registry\n";
inline constexpr char bitFieldMisplaced[] =
    "error: bit field %s of class %s has mask 0x%llx, where its declaration has 0x%llx\n";
/* A declared property the registry refused, or did not find while resolving (property, class). */
inline constexpr char propertyRefused[] = "error: property %s of class %s was refused by the registry\n";
inline constexpr char propertyNotFound[] = "error: property %s of class %s was not found\n";
/* A property declared with a unit's value as its object, in a class that is no unit
   (property, class). */
inline constexpr char unitPropertyOutsideUnit[] =
    "error: property %s of class %s takes a unit value as its object, but the class is no unit\n";
/* A setter given to a second property: its changes would reach the first one's watchers
   (property, class). */
inline constexpr char setterShared[] =
    "error: property %s of class %s: its setter serves another property already (one setter, one property)\n";
/* A property made watchable in a class that has no data of its own, so no watcher lists
   (property, class). */
inline constexpr char watchableWithoutData[] =
    "error: property %s of class %s cannot be watchable: the class has no data of its own for watcher lists\n";
/* A property made watchable while instances live without its watcher list (property, class,
   instances found). */
inline constexpr char watchableWithInstances[] =
    "error: property %s of class %s cannot become watchable: expected no instances, found %d\n";
/* A declared class property the registry refused, or did not find while resolving (property,
   class). */
inline constexpr char classPropertyRefused[] = "error: class property %s of class %s was refused by the registry\n";
inline constexpr char classPropertyNotFound[] = "error: class property %s of class %s was not found\n";
/* A class-level value for a class property the class's chain does not have (name, class). */
inline constexpr char classValueWithoutProperty[] =
    "error: class-level value %s of class %s: expected a class property %s in the class or a base, found none\n";
/* A class-level value waiting for the base that declares its class property, whose chain turned
   out not to have it once complete (name, class, base). */
inline constexpr char classValueBaseLacksProperty[] =
    "error: class-level value %s of class %s: expected its base %s to declare it, found no such class property\n";
/* An override of a method that is no virtual method of the class's bases (method, class, what
   the bases have under that name). */
inline constexpr char overrideNotInherited[] =
    "error: override %s of class %s: expected a virtual method of its bases, found %s\n";
/* An override whose body is not in its slot once the bases are complete (method, class, slot). */
inline constexpr char overrideNotLanded[] =
    "error: override %s of class %s did not land: expected its body in slot %d, found another\n";
/* An override whose class's base never came (method, class, base). */
inline constexpr char overrideWaiting[] =
    "error: override %s of class %s never landed: expected base %s to be registered, found only its forward "
    "declaration\n";
/* A structure whose base never came, so that its members were never placed behind it (class,
   base). */
inline constexpr char layoutWaiting[] =
    "error: layout of structure %s was never checked: expected base %s to be registered, found only its forward "
    "declaration\n";
/* A slot meant to match another class's (VirtualAt) came out elsewhere (method, class, slot, the
   other class, its slot). */
inline constexpr char sharedSlotMismatch[] = "error: %s of class %s is at slot %d, where %s has it at slot %d\n";
/* A slot meant to match another class's that never described the method (method, class, the
   other class). */
inline constexpr char sharedSlotWaiting[] =
    "error: %s of class %s was never checked: expected %s to declare it, found no such method\n";
/* A register function of the runtime library's load refused part of its module (function name). */
inline constexpr char runtimeModuleRefused[] = "error: %s refused part of the runtime library\n";
/* The runtime library's load found overrides or shared slots that did not land (each reported
   before). */
inline constexpr char runtimeSlotsUnlanded[] =
    "fatal: the runtime library registered overrides or slots that did not land; see above\n";
/* A name the runtime library's load resolves was not found (the name). */
inline constexpr char runtimeNameUnresolved[] = "error: the runtime library could not resolve %s\n";
/* A register function of start-up answered that the registry refused part of it. */
inline constexpr char startupFailed[] = "error: the object system's start-up failed\n";

/* Broken invariants (debug builds stop). */
/* The main loop found a top-level window's display locked when it came to repaint it. */
inline constexpr char displayLockedForRepaint[] =
    "bug: a window's display is locked already when the loop repaints it\n";
/* Calls through a handle of a C++ declaration that is not set (runtimeClass.h); ORDER
   UnresolvedCall. (method or property, class or "(none)") */
inline constexpr char unresolvedSlot[] = "fatal: virtual method %s of class %s called through an unresolved slot\n";
inline constexpr char unresolvedSetter[] = "fatal: property %s of class %s set without a resolved setter\n";
inline constexpr char unresolvedGetter[] = "fatal: property %s of class %s read without a resolved getter\n";
/* The allocator was given memory whose header is not one of its blocks in use (address). */
inline constexpr char blockNotInUse[] =
    "fatal: memory at %p is not a block in use: freed twice, or not from the allocator\n";
/* A block's header no longer describes a block of its pool (address, size in the header). */
inline constexpr char blockHeaderDamaged[] =
    "fatal: the header of the block at %p (size %u) is damaged: written over from in front\n";
/* A class's data does not start at a multiple of its alignment (class, offset, alignment). */
inline constexpr char dataMisaligned[] = "fatal: the data of class %s at offset %d is not aligned to %d\n";
/* A class's data starts inside its base's (class, offset, base, end of the base). */
inline constexpr char dataOverlapsBase[] =
    "fatal: the data of class %s at offset %d overlaps its base %s, which ends at %d\n";
/* A class's instances end before its data starts (class, structSize, offset). */
inline constexpr char sizeBeforeData[] = "fatal: class %s ends at %d, before its data starts at %d\n";
/* A virtual method's slot is outside its class's table (method, class, slot, table size). */
inline constexpr char slotOutsideTable[] = "fatal: virtual method %s of class %s has slot %d outside its table of %d\n";
/* A built-in class's data or member is not where the C++ structure has it (member name or "data",
   class, registered offset, C++ offset). */
inline constexpr char rootLayoutMismatch[] =
    "fatal: %s of class %s is at offset %d, where the C++ structure has it at %d\n";

}  // namespace message

/* Prints one message (a format from `message` and its arguments) to standard output and flushes
   it. The only place that prints for the registry, the allocator and the C++ layer. */
void Diagnose(const char * format, ...) ZOVRA_PRINTF_FORMAT(1, 2);

/* Diagnose, then stops the program (abort). For broken invariants only; see ZOVRA_CHECK. */
[[noreturn]] void DiagnoseAndStop(const char * format, ...) ZOVRA_PRINTF_FORMAT(1, 2);

}  // namespace zovra::com

/* ZOVRA_CHECK(condition, format, arguments...): in debug builds, stops with the message when the
   condition is false; in release builds the condition is not evaluated. */
#ifdef NDEBUG
#define ZOVRA_CHECK(condition, ...) ((void)sizeof(!(condition)))
#else
#define ZOVRA_CHECK(condition, ...) ((condition) ? (void)0 : zovra::com::DiagnoseAndStop(__VA_ARGS__))
#endif
