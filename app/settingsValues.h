/* What the settings' values may be, for the file read at start and the configuration dialog alike:
 * a TCP port 1-65535, and an AE title of 1 to 16 printable ASCII characters, not all blanks, without
 * "\" (the characters of DICOM's AE value representation). A title is never cut to fit the wire:
 * one that does not fit is refused where it is entered or read.
 */
#pragma once

#include <string>

namespace zovra::app {

/* The longest AE title. */
constexpr int AE_TITLE_LENGTH = 16;

/* Why `title` is no AE title ("empty", "longer than 16 characters", ...); empty when it is one. */
std::string AETitleFault(const char * title);
/* Why `port` is no TCP port; empty when it is one. */
std::string PortFault(int port);

}  // namespace zovra::app
