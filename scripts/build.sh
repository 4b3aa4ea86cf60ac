# Configure and build the project for each target (sourced after common.sh and deps.sh).
#
#   build/x86_64-w64-mingw32/   the tested build: ctest runs its programs under Wine
#   build/i686-w64-mingw32/     compiled and linked only
#
# Warnings are errors unless SHEETRELAY_WERROR=OFF is set in the environment (CI always uses ON).
# The build type is Debug unless SHEETRELAY_BUILD_TYPE says otherwise.

build_dir() { echo "$SHEETRELAY_ROOT/build/$1"; }

# Configure when the tree is new or its settings changed; later runs leave re-configuring to Ninja,
# which notices edited CMakeLists.txt files itself.
build_configure() {
  local t=$1 dir; dir=$(build_dir "$t")
  local werror=${SHEETRELAY_WERROR:-ON}
  [[ ${CI:-} == true ]] && werror=ON
  local args=(-G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$SHEETRELAY_ROOT/cmake/toolchain-$t.cmake"
    -DSHEETRELAY_DEPS_PREFIX="$(deps_prefix "$t")"
    -DCMAKE_BUILD_TYPE="${SHEETRELAY_BUILD_TYPE:-Debug}"
    -DSHEETRELAY_WERROR="$werror")
  # A compiler cache for work in several checkouts at once (say SHEETRELAY_COMPILER_LAUNCHER=ccache
  # with CCACHE_BASEDIR set to their common parent); unset, nothing changes.
  if [[ -n ${SHEETRELAY_COMPILER_LAUNCHER:-} ]]; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER="$SHEETRELAY_COMPILER_LAUNCHER"
      -DCMAKE_CXX_COMPILER_LAUNCHER="$SHEETRELAY_COMPILER_LAUNCHER")
  fi
  if [[ -f $dir/build.ninja && $(cat "$dir/.configure-args" 2>/dev/null) == "${args[*]}" ]]; then
    return 0
  fi
  step "configuring $t"
  mkdir -p "$dir"
  # Settings changed (a rebuilt library folder, say): start from a fresh cache, so that no path
  # found under the old settings survives.
  rm -f "$dir/.configure-args" "$dir/CMakeCache.txt"
  if ! cmake -S "$SHEETRELAY_ROOT" -B "$dir" "${args[@]}" >"$dir/configure.log" 2>&1 </dev/null; then
    show_log_tail "$dir/configure.log" 30
    die "configuring $t failed (full log: $dir/configure.log)"
  fi
  echo "${args[*]}" >"$dir/.configure-args"
}

# Build one target. Progress lines (Ninja's and CMake's own when it re-configures) are dropped;
# warnings and errors are shown.
build_target() {
  local t=$1 dir; dir=$(build_dir "$t")
  build_configure "$t"
  step "building $t"
  if ! cmake --build "$dir" -j "$SHEETRELAY_JOBS" 2>&1 </dev/null |
       sed -E '/^\[[0-9]+\/[0-9]+\] /d; /^-- /d; /^ninja: no work to do\.$/d'; then
    die "building $t failed"
  fi
}

# Everything ./test and ./run need before they start a program: Debian packages, third-party
# libraries and both builds. The build tree stays locked until the calling script exits, so two
# runs in one checkout never build over each other.
prepare_and_build() {
  ensure_packages
  take_lock 8 "$SHEETRELAY_ROOT/build/.lock" "build tree"
  deps_ensure
  local t
  for t in "${SHEETRELAY_TRIPLETS[@]}"; do build_target "$t"; done
}
