#!/usr/bin/env bash
# Build the tree the benchmarks time and print its build type and folder on one line
# ("Release /…/build/x86_64-w64-mingw32-release"); the build's own messages go to standard error.
# The x86_64 Release tree (-O2) unless SHEETRELAY_BUILD_TYPE says otherwise: operators run it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$SHEETRELAY_ROOT/scripts/deps.sh"
source "$SHEETRELAY_ROOT/scripts/build.sh"

type=${SHEETRELAY_BUILD_TYPE:-Release}
tests=SMOKE   # the smoke tests' programs include the tools the benchmarks run
[[ $type == Debug ]] && tests=ON
tree=x86_64-w64-mingw32:$type:$tests
prepare_and_build "$tree" >&2
echo "$type $(tree_dir "$tree")"
