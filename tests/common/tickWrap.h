/* Bringing the tick count's wrap close: a wait that starts now and lasts longer than `seconds`
 * spans the moment GetTime falls from about 4294967.295 back to 0, as it does after 49.7 days of
 * uptime. Both clocks move ahead together, so nothing already waiting is kept any longer.
 *
 *   testkit::WrapTickIn(0.5);   // GetTime wraps half a second from now
 */
#pragma once

#include <cmath>
#include <cstdint>

#include "system/clock.h"

namespace testkit {

/* Moves the clocks ahead so that GetTime wraps to 0 about `seconds` (0 to 60) from now. */
inline void WrapTickIn(double seconds) {
  const uint32_t tick = (uint32_t)std::llround(zovra::sys::GetTime() * 1000);
  const uint32_t wrapAt = (uint32_t)(0x100000000ull - (uint64_t)std::llround(seconds * 1000));
  zovra::sys::SkipClocksAhead(wrapAt - tick); /* modulo 2^32: always forward */
}

}  // namespace testkit
