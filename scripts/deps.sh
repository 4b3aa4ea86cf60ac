# Third-party libraries, cross-built once per target from Debian's own source packages and kept in
# the cache outside the repository (sourced after scripts/common.sh).
#
#   sources  $CACHE/apt/                     private apt state: deb-src lists and downloads
#            $CACHE/sources/<pkg>-<version>/ unpacked upstream tarballs (+ SQLite amalgamation)
#   builds   $CACHE/deps/<triplet>-<key>/    install prefix: include/, lib/ (x86_64: lib/cmake/GTest)
#            $CACHE/logs/deps-<triplet>-<lib>.log
#
# <key> hashes the source versions, the compiler and the recipe, so any change builds a fresh
# prefix and an unchanged one is reused at once. A prefix is complete only when its .complete file
# exists. The machine's own apt configuration is never touched: apt runs with private lists.
#
# Built per target: SQLite (amalgamation, SQLITE_THREADSAFE=1), libpng (against Debian's mingw
# zlib), libjpeg-turbo (with its SIMD code, assembled by Debian's nasm), libffi and, for the one
# target whose tests run (x86_64), GoogleTest (/usr/src/googletest). zlib itself is Debian's libz-mingw-w64-dev in /usr/<triplet>.
# cmake/SheetrelayDeps.cmake turns the prefix into targets.

DEPS_SOURCE_PACKAGES=(sqlite3 libpng1.6 libjpeg-turbo libffi)
DEPS_LIBRARIES=(sqlite3 png jpeg ffi gtest)
# The i686 tree builds no test programs (32-bit programs cannot run here): no GoogleTest for it.
DEPS_TEST_TRIPLET=x86_64-w64-mingw32

# deps_libraries TRIPLET: the libraries built for that target.
deps_libraries() {
  local lib
  for lib in "${DEPS_LIBRARIES[@]}"; do
    [[ $lib == gtest && $1 != "$DEPS_TEST_TRIPLET" ]] || echo "$lib"
  done
}

deps_apt_options() {
  local a=$SHEETRELAY_CACHE/apt
  printf '%s\n' -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$a/sources.list.d" \
    -o "Dir::State::Lists=$a/lists" -o "Dir::Cache=$a/cache" -o APT::Sandbox::User=root
}

# Private deb-src lists made from the machine's own Debian sources; fetched once.
deps_apt_lists() {
  local a=$SHEETRELAY_CACHE/apt
  [[ -e $a/lists/.complete ]] && return 0
  mkdir -p "$a/sources.list.d" "$a/lists/partial" "$a/cache/archives/partial"
  rm -f "$a/sources.list.d/"*
  # Debian 12 keeps its sources in deb822 form; older set-ups in a one-line sources.list.
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >"$a/sources.list.d/debian-src.sources"
  fi
  if grep -qs '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$a/sources.list.d/debian-src.list"
  fi
  compgen -G "$a/sources.list.d/*" >/dev/null || die "no Debian sources found in /etc/apt"
  local opts; mapfile -t opts < <(deps_apt_options)
  apt-get "${opts[@]}" update >"$SHEETRELAY_CACHE/logs/apt-src-update.log" 2>&1 </dev/null ||
    { show_log_tail "$SHEETRELAY_CACHE/logs/apt-src-update.log"; die "apt-get update (deb-src) failed"; }
  touch "$a/lists/.complete"
}

# Fetch and unpack one source package. The newest version in the lists is tried first; a
# security update whose files are gone from the mirror falls back to the next one.
deps_fetch_package() {
  local pkg=$1 src=$SHEETRELAY_CACHE/sources
  [[ -f $src/$pkg.version ]] && return 0
  local opts; mapfile -t opts < <(deps_apt_options)
  local versions ver dl
  versions=$(apt-cache "${opts[@]}" showsrc --only-source "$pkg" 2>/dev/null |
             awk '/^Version:/ {print $2}' | sort -u -V -r)
  [[ -n $versions ]] || die "source package $pkg not found in the deb-src lists"
  for ver in $versions; do
    dl=$src/download/$pkg-$ver
    rm -rf "$dl" && mkdir -p "$dl"
    if (cd "$dl" && apt-get "${opts[@]}" source --only-source --download-only "$pkg=$ver") \
         >"$SHEETRELAY_CACHE/logs/fetch-$pkg.log" 2>&1 </dev/null; then
      local orig=("$dl"/*.orig.tar.*)     # not sqlite3's extra .orig-www tarball (docs)
      local tree=$src/$pkg-$ver
      rm -rf "$tree" && mkdir -p "$tree"
      tar -xf "${orig[0]}" -C "$tree" --strip-components=1
      rm -rf "$dl"
      echo "$ver" >"$src/$pkg.version"
      return 0
    fi
  done
  show_log_tail "$SHEETRELAY_CACHE/logs/fetch-$pkg.log"
  die "could not download source package $pkg"
}

deps_source_dir() { echo "$SHEETRELAY_CACHE/sources/$1-$(cat "$SHEETRELAY_CACHE/sources/$1.version")"; }

# Debian ships SQLite's full source tree; the single-file amalgamation is generated from it with
# the native compiler and tclsh, once for all targets.
deps_sqlite_amalgamation() {
  local tree; tree=$(deps_source_dir sqlite3)
  [[ -f $tree/amalgamation/sqlite3.c ]] && return 0
  local log=$SHEETRELAY_CACHE/logs/sqlite3-amalgamation.log
  step "generating the SQLite amalgamation"
  rm -rf "$tree/amalgamation.build" && mkdir -p "$tree/amalgamation.build"
  if ! (cd "$tree/amalgamation.build" && ../configure --disable-tcl &&
        make -j"$SHEETRELAY_JOBS" sqlite3.c) >"$log" 2>&1 </dev/null; then
    show_log_tail "$log"; die "SQLite amalgamation failed"
  fi
  mkdir -p "$tree/amalgamation.tmp"
  cp "$tree/amalgamation.build"/{sqlite3.c,sqlite3.h,sqlite3ext.h} "$tree/amalgamation.tmp/"
  rm -rf "$tree/amalgamation.build"
  mv "$tree/amalgamation.tmp" "$tree/amalgamation"
}

deps_fetch_sources() {
  local pkg need=0
  for pkg in "${DEPS_SOURCE_PACKAGES[@]}"; do
    [[ -f $SHEETRELAY_CACHE/sources/$pkg.version ]] || need=1
  done
  if (( need )); then
    step "fetching Debian source packages: ${DEPS_SOURCE_PACKAGES[*]}"
    deps_apt_lists
    for pkg in "${DEPS_SOURCE_PACKAGES[@]}"; do deps_fetch_package "$pkg"; done
  fi
  deps_sqlite_amalgamation
}

# Everything that decides the content of a prefix; its hash names the prefix.
deps_key_text() {
  local t=$1 pkg
  for pkg in "${DEPS_SOURCE_PACKAGES[@]}"; do
    echo "$pkg $(cat "$SHEETRELAY_CACHE/sources/$pkg.version")"
  done
  echo "googletest $(dpkg-query -W -f='${Version}' libgtest-dev)"
  echo "zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  local arch=${t%%-w64-*}
  echo "compiler $(dpkg-query -W -f='${Version}' "gcc-mingw-w64-${arch//_/-}-posix")"
  echo "nasm $(dpkg-query -W -f='${Version}' nasm)"
  echo "triplet $t"
  # The recipe without its comments, so that editing a comment does not rebuild everything.
  declare -f deps_cmake deps_build_library | sha256sum
  grep -hv '^ *#' "$SHEETRELAY_ROOT/cmake/mingw-w64-common.cmake" \
    "$SHEETRELAY_ROOT/cmake/toolchain-$t.cmake" | sha256sum
}

deps_prefix() { echo "$SHEETRELAY_CACHE/deps/$1-$(deps_key_text "$1" | sha256sum | cut -c1-12)"; }

# Configure, build and install one CMake project for target $t into $prefix.
deps_cmake() {
  local t=$1 prefix=$2 src=$3 work=$4; shift 4
  cmake -S "$src" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$SHEETRELAY_ROOT/cmake/toolchain-$t.cmake" \
    -DSHEETRELAY_DEPS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$work" -j "$SHEETRELAY_JOBS"
  cmake --install "$work"
}

# Build one library for target $t into $prefix; $work is its scratch folder and the current
# directory (some builds write relative to it). Runs in a background subshell, output to a log.
deps_build_library() {
  local lib=$1 t=$2 prefix=$3 work=$4
  rm -rf "$work" && mkdir -p "$work" && cd "$work"
  case $lib in
    sqlite3)
      local amalg; amalg=$(deps_source_dir sqlite3)/amalgamation
      "$t-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -c "$amalg/sqlite3.c" -o "$work/sqlite3.o"
      "$t-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
      cp "$amalg/sqlite3.h" "$amalg/sqlite3ext.h" "$prefix/include/" ;;
    png)
      deps_cmake "$t" "$prefix" "$(deps_source_dir libpng1.6)" "$work" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="/usr/$t/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$t/include" ;;
    jpeg)
      # The SIMD code is what makes decoding fast; a build that cannot assemble it fails rather
      # than falling back to the portable C code. Only the library is built and installed: its
      # programs and the TurboJPEG library (a second compile of every source) are not used.
      local jsrc; jsrc=$(deps_source_dir libjpeg-turbo)
      cmake -S "$jsrc" -B "$work" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$SHEETRELAY_ROOT/cmake/toolchain-$t.cmake" \
        -DSHEETRELAY_DEPS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF
      cmake --build "$work" -j "$SHEETRELAY_JOBS" --target jpeg-static
      cp "$work/libjpeg.a" "$prefix/lib/"
      cp "$work/jconfig.h" "$jsrc/jerror.h" "$jsrc/jmorecfg.h" "$jsrc/jpeglib.h" "$prefix/include/" ;;
    ffi)
      # Only the library: no documentation, no dependency tracking (a one-off build).
      "$(deps_source_dir libffi)/configure" --host="$t" --prefix="$prefix" \
        CC="$t-gcc-posix" CXX="$t-g++-posix" --disable-shared --enable-static \
        --disable-docs --disable-multi-os-directory --disable-dependency-tracking
      make -j"$SHEETRELAY_JOBS"
      make install ;;
    gtest)
      # GoogleTest alone: nothing uses GoogleMock.
      deps_cmake "$t" "$prefix" /usr/src/googletest "$work" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON ;;
    *) die "unknown library $lib" ;;
  esac
  cd / && rm -rf "$work"
}

# Make sure every target has a complete prefix. Missing libraries of all targets are built at the
# same time (each one is itself a parallel build); a failure names its log.
deps_ensure() {
  mkdir -p "$SHEETRELAY_CACHE/logs"
  take_lock 7 "$SHEETRELAY_CACHE/deps.lock" "dependency build"
  deps_fetch_sources
  local t prefix todo=() names=() pids=() lib log failed=() i
  for t in "${SHEETRELAY_TRIPLETS[@]}"; do
    prefix=$(deps_prefix "$t")
    [[ -f $prefix/.complete ]] && continue
    todo+=("$t")
    step "building third-party libraries for $t (logs in $SHEETRELAY_CACHE/logs)"
    rm -rf "$prefix" "$prefix.work" && mkdir -p "$prefix/lib" "$prefix/include"
    for lib in $(deps_libraries "$t"); do
      log=$SHEETRELAY_CACHE/logs/deps-$t-$lib.log
      deps_build_library "$lib" "$t" "$prefix" "$prefix.work/$lib" >"$log" 2>&1 </dev/null &
      names+=("$t-$lib"); pids+=($!)
    done
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed+=("${names[$i]}")
  done
  if (( ${#failed[@]} )); then
    for i in "${failed[@]}"; do show_log_tail "$SHEETRELAY_CACHE/logs/deps-$i.log" 25; done
    die "third-party build failed: ${failed[*]}"
  fi
  for t in "${todo[@]}"; do
    prefix=$(deps_prefix "$t")
    rm -rf "$prefix.work"
    deps_key_text "$t" >"$prefix/.complete"
  done
  flock -u 7; exec 7>&-
}
