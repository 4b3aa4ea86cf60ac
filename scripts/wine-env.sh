# Wine for the x86_64 programs (sourced after common.sh).
#
# A session is: a private Xvfb display, then a persistent wineserver on a prefix in the cache, then
# one trivial warm-up run. With the server warm a test program starts in about 0.1 s instead of
# seconds, and the warm-up keeps Wine's background services from inheriting ctest's pipes (ctest
# would wait for them forever). DISPLAY is set before the server starts so windows can open.
# Xvfb is always started: it costs a fraction of a second and GUI tests need it.
#
# Each prefix ($SHEETRELAY_CACHE/wine/<name>: "tests" for ./test, "app" for ./run) is created once
# and used by one session at a time (a lock), because stopping a session stops its prefix's server.

WINE64=/usr/lib/wine/wine64
WINESERVER64=/usr/lib/wine/wineserver64
SHEETRELAY_XVFB_PID=
SHEETRELAY_WINESERVER_PID=
SHEETRELAY_DESKTOP_PID=

wine_env() {
  export WINEPREFIX=$SHEETRELAY_CACHE/wine/$1
  # No installer prompts for .NET/HTML engines; no desktop menu entries written into $HOME.
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Start a private X server; the display number is the first one free (Xvfb -displayfd).
xvfb_start() {
  local numfile; numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$numfile" </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
  SHEETRELAY_XVFB_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    [[ -s $numfile ]] && break
    kill -0 "$SHEETRELAY_XVFB_PID" 2>/dev/null || { rm -f "$numfile"; die "Xvfb did not start"; }
    sleep 0.05
  done
  [[ -s $numfile ]] || { rm -f "$numfile"; die "Xvfb gave no display number"; }
  DISPLAY=:$(head -n 1 "$numfile")
  export DISPLAY
  rm -f "$numfile"
}

# Create the prefix once (about 10 s and 700 MB); a half-made one is made again.
wine_prefix_ensure() {
  [[ -f $WINEPREFIX/.sheetrelay-ready ]] && return 0
  step "creating the Wine prefix $WINEPREFIX (once)"
  rm -rf "$WINEPREFIX" && mkdir -p "$(dirname "$WINEPREFIX")"
  local log=$SHEETRELAY_CACHE/logs/wineboot.log
  mkdir -p "$(dirname "$log")"
  if ! { "$WINE64" wineboot --init && "$WINESERVER64" -w; } >"$log" 2>&1 </dev/null 7>&- 8>&- 9>&-; then
    show_log_tail "$log"; die "creating the Wine prefix failed"
  fi
  touch "$WINEPREFIX/.sheetrelay-ready"
}

# wine_session_start NAME private|if-needed: lock the prefix, start Xvfb (always, or only when
# $DISPLAY is empty), create the prefix if needed, start and warm up the persistent server.
# Everything is stopped when the calling script exits.
wine_session_start() {
  local name=$1 display_mode=$2
  wine_env "$name"
  take_lock 9 "$SHEETRELAY_CACHE/wine/$name.lock" "Wine prefix '$name'"
  trap wine_session_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if [[ $display_mode == private || -z ${DISPLAY:-} ]]; then xvfb_start; fi
  wine_prefix_ensure
  wine_server_start
  wine_crash_exit_ensure
  "$WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- || true
  wine_desktop_start
}

# Start the desktop's process (explorer.exe /desktop) before any test. Wine starts it on demand
# for the first program that makes a window, a new console's window too, and it inherits that
# program's standard error, as every process Wine starts does: ctest then waits for the test's
# output until the desktop ends, which is never while other tests keep it in use. Started here its
# output is /dev/null, and its launcher (start.exe, which waits for it) keeps the desktop in use,
# so it lasts until the server stops. The window made after it waits until the desktop is ready.
wine_desktop_start() {
  "$WINE64" explorer.exe /desktop </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
  SHEETRELAY_DESKTOP_PID=$!
  "$WINE64" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- || true
}

# A program that faults must fail its test. Wine starts the debugger registered for crashes
# (winedbg), which ends the faulting process with exit code 0, so ctest would count a crash as a
# pass; with no debugger registered the process ends with a non-zero code instead. Done once per
# prefix, with the server running (it keeps the registry).
wine_crash_exit_ensure() {
  [[ -f $WINEPREFIX/.sheetrelay-no-crash-debugger ]] && return 0
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  "$WINE64" reg add "$key" /v Debugger /t REG_SZ /d '' /f </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- ||
    die "could not unregister Wine's crash debugger in $WINEPREFIX"
  touch "$WINEPREFIX/.sheetrelay-no-crash-debugger"
}

# Start the persistent server and wait until it listens. A client that comes earlier would start
# a short-lived server of its own, and the test programs after it would start Wine's services
# with ctest's pipes as their output (ctest then waits for them until its timeout).
wine_server_start() {
  "$WINESERVER64" -w   # a server left from a manual run lingers a few seconds: let it go
  setsid "$WINESERVER64" -f -p </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
  SHEETRELAY_WINESERVER_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    # The server works in its own folder, where its socket appears once it listens.
    [[ -S /proc/$SHEETRELAY_WINESERVER_PID/cwd/socket ]] && return 0
    kill -0 "$SHEETRELAY_WINESERVER_PID" 2>/dev/null ||
      die "wineserver did not start for $WINEPREFIX (is one still running from elsewhere?)"
    sleep 0.05
  done
  die "wineserver did not become ready for $WINEPREFIX"
}

# Stop Wine with `wineserver -k` (a plain kill would orphan its service processes), then Xvfb.
wine_session_stop() {
  if [[ -n $SHEETRELAY_WINESERVER_PID ]]; then
    "$WINESERVER64" -k >/dev/null 2>&1 || true
    wait "$SHEETRELAY_WINESERVER_PID" 2>/dev/null || true
    SHEETRELAY_WINESERVER_PID=
  fi
  if [[ -n $SHEETRELAY_DESKTOP_PID ]]; then
    wait "$SHEETRELAY_DESKTOP_PID" 2>/dev/null || true
    SHEETRELAY_DESKTOP_PID=
  fi
  if [[ -n $SHEETRELAY_XVFB_PID ]]; then
    kill "$SHEETRELAY_XVFB_PID" 2>/dev/null || true
    wait "$SHEETRELAY_XVFB_PID" 2>/dev/null || true
    SHEETRELAY_XVFB_PID=
  fi
}
