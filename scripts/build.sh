# Configure and build the project's trees (sourced after common.sh and deps.sh).
#
#   build/x86_64-w64-mingw32/          Debug, every test program: the tree ./test tests
#   build/i686-w64-mingw32/            Debug, the product without test programs: compiled and
#                                      linked only (this machine cannot run 32-bit programs)
#   build/x86_64-w64-mingw32-release/  Release (-O2), the product and the programs of the smoke
#                                      tests: what ./run starts, bench/ times and CI smoke-tests
#
# A tree of another type than Debug is build/<triplet>-<type in lower case>; SHEETRELAY_BUILD_TYPE
# chooses the type ./test and ./run use. Warnings are errors unless SHEETRELAY_WERROR=OFF is set
# in the environment (CI always uses ON).

# build_dir TRIPLET [TYPE]: the tree of that target and build type (default Debug).
build_dir() {
  local t=$1 type=${2:-Debug}
  if [[ $type == Debug ]]; then
    echo "$SHEETRELAY_ROOT/build/$t"
  else
    echo "$SHEETRELAY_ROOT/build/$t-${type,,}"
  fi
}

# A tree is named by its target, build type and test programs (ON, SMOKE or OFF; see
# CMakeLists.txt): "x86_64-w64-mingw32:Release:SMOKE".
tree_triplet() { echo "${1%%:*}"; }
tree_type() { local rest=${1#*:}; echo "${rest%%:*}"; }
tree_tests() { echo "${1##*:}"; }
tree_dir() { build_dir "$(tree_triplet "$1")" "$(tree_type "$1")"; }

# Configure when the tree is new or its settings changed; later runs leave re-configuring to Ninja,
# which notices edited CMakeLists.txt files itself.
build_configure() {
  local tree=$1 t dir; t=$(tree_triplet "$tree"); dir=$(tree_dir "$tree")
  local werror=${SHEETRELAY_WERROR:-ON}
  [[ ${CI:-} == true ]] && werror=ON
  local args=(-G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$SHEETRELAY_ROOT/cmake/toolchain-$t.cmake"
    -DSHEETRELAY_DEPS_PREFIX="$(deps_prefix "$t")"
    -DCMAKE_BUILD_TYPE="$(tree_type "$tree")"
    -DSHEETRELAY_TESTS="$(tree_tests "$tree")"
    -DSHEETRELAY_WERROR="$werror")
  # The i686 tree is compiled and linked only, never run or debugged here: no debug information.
  if [[ $t == i686-* ]]; then
    args+=(-DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0)
  fi
  # A compiler cache for work in several checkouts at once (say SHEETRELAY_COMPILER_LAUNCHER=ccache
  # with CCACHE_BASEDIR set to their common parent); unset, nothing changes.
  if [[ -n ${SHEETRELAY_COMPILER_LAUNCHER:-} ]]; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER="$SHEETRELAY_COMPILER_LAUNCHER"
      -DCMAKE_CXX_COMPILER_LAUNCHER="$SHEETRELAY_COMPILER_LAUNCHER")
  fi
  if [[ -f $dir/build.ninja && $(cat "$dir/.configure-args" 2>/dev/null) == "${args[*]}" ]]; then
    return 0
  fi
  step "configuring $dir"
  mkdir -p "$dir"
  # Settings changed (a rebuilt library folder, say): start from a fresh cache, so that no path
  # found under the old settings survives.
  rm -f "$dir/.configure-args" "$dir/CMakeCache.txt"
  if ! cmake -S "$SHEETRELAY_ROOT" -B "$dir" "${args[@]}" >"$dir/configure.log" 2>&1 </dev/null; then
    show_log_tail "$dir/configure.log" 30
    die "configuring $dir failed (full log: $dir/configure.log)"
  fi
  echo "${args[*]}" >"$dir/.configure-args"
}

# Sets CPU_SECONDS to the CPU seconds (user and system) of this shell's finished children, as
# bash's `times` gives them (run in this shell: a subshell has children of its own).
children_cpu_seconds() {
  local file=$SHEETRELAY_ROOT/build/.times user system
  times >"$file"
  { read -r _; read -r user system; } <"$file"
  CPU_SECONDS=$(awk -v u="$user" -v s="$system" 'BEGIN {
    split(u, a, /[ms]/); split(s, b, /[ms]/); printf "%.1f", a[1] * 60 + a[2] + b[1] * 60 + b[2] }')
}

# Build one tree. Progress lines (Ninja's and CMake's own when it re-configures) are dropped;
# warnings and errors are shown, and at the end the wall time and the CPU seconds the compilers
# and linkers spent (all of it when the tree was clean and no compiler cache is used).
build_tree() {
  local tree=$1 dir; dir=$(tree_dir "$tree")
  build_configure "$tree"
  step "building $dir ($(tree_type "$tree"), test programs: $(tree_tests "$tree"))"
  local cpu0 start=$SECONDS
  children_cpu_seconds; cpu0=$CPU_SECONDS
  if ! cmake --build "$dir" -j "$SHEETRELAY_JOBS" 2>&1 </dev/null |
       sed -E '/^\[[0-9]+\/[0-9]+\] /d; /^-- /d; /^ninja: no work to do\.$/d'; then
    die "building $dir failed"
  fi
  children_cpu_seconds
  step "built $dir in $((SECONDS - start)) s, $(awk -v a="$cpu0" -v b="$CPU_SECONDS" \
    'BEGIN { printf "%.0f", b - a }') CPU-seconds"
}

# Everything ./test and ./run need before they start a program: Debian packages, third-party
# libraries and the trees given (see tree_triplet). The build folder stays locked until the
# calling script exits, so two runs in one checkout never build over each other.
prepare_and_build() {
  ensure_packages
  take_lock 8 "$SHEETRELAY_ROOT/build/.lock" "build tree"
  deps_ensure
  local tree
  for tree in "$@"; do build_tree "$tree"; done
}
