/* The tests and test tools serve sockets alone with the product's Wine-safe poll. */
#pragma once

#include "system/net/servedAlone.h"
