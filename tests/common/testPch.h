/* The precompiled header every test program shares (see tests/CMakeLists.txt): GoogleTest, the
 * standard headers test sources use most, and the fuzz helpers. Only headers that bring no
 * Windows macros, nothing of the project's own and no more of the C library than fuzz.h already
 * does belong here, so that a source compiles the same with it as without it (<random> would bring
 * <math.h>, whose `log` clashes with a test's own). A source still includes what it uses itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/fuzz.h"
#include "tests/common/textFuzz.h"
