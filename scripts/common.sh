# Shared shell helpers for ./test and ./run: messages, the cache folder, locks and the Debian
# packages the build needs. Sourced, never run; the caller has `set -euo pipefail`.

SHEETRELAY_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Everything that is not the project's own (third-party builds, Wine prefixes) lives here, outside
# the repository, and survives `rm -rf build`.
SHEETRELAY_CACHE=${SHEETRELAY_CACHE:-$HOME/.cache/sheetrelay}
SHEETRELAY_JOBS=${SHEETRELAY_JOBS:-$(nproc)}
SHEETRELAY_TRIPLETS=(x86_64-w64-mingw32 i686-w64-mingw32)

step() { printf '==> %s\n' "$*"; }
die()  { printf 'error: %s\n' "$*" >&2; exit 1; }

# Show the last lines of a log after a failed step.
show_log_tail() {
  printf -- '---- last lines of %s ----\n' "$1" >&2
  tail -n "${2:-40}" "$1" >&2
  printf -- '----\n' >&2
}

# take_lock FD FILE WHAT: hold an exclusive lock on FILE through descriptor FD until the shell
# exits (or `flock -u FD`), saying so when another run holds it for more than a moment.
# Descriptors used: 7 deps, 8 build tree, 9 Wine; background helpers are started without them.
take_lock() {
  local fd=$1 file=$2 what=$3
  mkdir -p "$(dirname "$file")"
  eval "exec $fd>>\"\$file\""
  if ! flock -w 2 "$fd"; then
    step "waiting for another run to release the $what lock ($file)"
    flock "$fd"
  fi
}

# Debian packages used by the build, the tests and their peers. gcc, make and tcl build the SQLite
# amalgamation and libffi, nasm libjpeg-turbo's SIMD code; wine32 must never be installed (see
# README.md).
SHEETRELAY_PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev
  wine64 xvfb cmake ninja-build libgtest-dev
  dcmtk dicom3tools python3-pydicom imagemagick x11-apps sqlite3 python3 jq unicode-data
  xclip xdotool python3-xlib
  gcc make tcl xz-utils nasm
  gettext
  # cjpeg encodes the About box's logo at configure time (scripts/program_logo.py).
  libjpeg-turbo-progs
  libsqlite3-0 libjpeg62-turbo libpng16-16 zlib1g tango-icon-theme libfreetype6 libharfbuzz0b libffi8
  # The faces the program's shots under Xvfb are drawn with (Tahoma; what Arial and Verdana become).
  fonts-wine fonts-liberation fonts-dejavu-core
)

# Install whatever is missing; `apt-get update` runs only when something is.
ensure_packages() {
  local missing=() p
  for p in "${SHEETRELAY_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  [[ $(id -u) -eq 0 ]] || die "missing Debian packages (run as root to install): ${missing[*]}"
  # wine64 recommends wine32; on a machine with i386 enabled, refuse it explicitly.
  if dpkg --print-foreign-architectures | grep -qx i386; then missing+=(wine32:i386-); fi
  step "installing Debian packages: ${missing[*]}"
  local log=$SHEETRELAY_CACHE/logs/apt-install.log
  mkdir -p "$(dirname "$log")"
  if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; } \
       >"$log" 2>&1 </dev/null; then
    show_log_tail "$log"
    die "package installation failed"
  fi
}
