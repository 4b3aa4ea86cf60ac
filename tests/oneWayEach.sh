#!/bin/sh
# Code outside the object system (object/) and the window core (gui/core/) does three things one
# way each (gui/core/control.h, object/registry/registry.h, docs/architecture.md):
# - a control tells its master through NotifyMaster, never by reading its master and calling the
#   notice itself ("notify the master, true without one" written again);
# - a reference held for a scope is a HeldInstance, never an eInstance_IncRef of `self` or of a
#   parameter released again in the same function;
# - a window's life is asked with Live, Destroyed or Created, never through its created or
#   destroyed state flag (which is how a private copy of them is written).
# Prints every line that breaks one of them, and fails when there is one.
#   oneWayEach.sh SOURCE_ROOT
root=${1:?the source tree}
cd "$root" || exit 2
files=$(find . \( -path ./object -o -path ./gui/core -o -path ./tests -o -path ./build -o -path ./bench \
  -o -path './.*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
[ -n "$files" ] || exit 0
# The pairs the hold rule lets through, each with its reason: a function handed a window nobody
# holds yet (count 0) takes its one reference and lets it go, deleting it; a HeldInstance would
# hold nothing there.
# - a file dialog or a modal window run once and gone;
adopted='^(app/pages\.cpp:[0-9-]+: dialog|data/ui/reportCsv\.cpp:[0-9-]+: window) held by hand$'
# - a dialog made for one showing, gone if it could not be shown;
adopted="$adopted"'|^gui/controls/editBoxMenus\.cpp:[0-9-]+: dialog held by hand$'
# - a report band that was never created.
adopted="$adopted"'|^data/ui/reportRender\.cpp:[0-9-]+: band held by hand$'

# A notice called through a master read from the window (or through a helper named Master) on
# that line or the three before it.
notices=$(echo "$files" | xargs awk '
  FNR == 1 { n = 0 }
  {
    seen[n % 4] = $0; n++
    if ($0 !~ /\.Through\(/) next
    for (i = 0; i < 4 && i < n; i++)
      if (seen[(n - 1 - i) % 4] ~ /Window::Of\([^()]*\)->master|[^A-Za-z_:]Master\([A-Za-z_]+\)/) { print FILENAME ":" FNR ": " $0; next }
  }')

# IncRef and DecRef of the same `self` or parameter inside one function of the window code. A
# function starts on a line at the left margin that opens a parameter list and ends at the brace
# on the left margin.
holds=$(echo "$files" | grep -E '^(gui|data/ui|app)/' | xargs awk '
  function params(header,    inside, count, parts, i, name) {
    delete param
    inside = header
    sub(/^[^(]*\(/, "", inside)
    sub(/\)[^)]*$/, "", inside)
    count = split(inside, parts, ",")
    for (i = 1; i <= count; i++) {
      name = parts[i]
      sub(/=.*/, "", name)
      if (match(name, /[A-Za-z_][A-Za-z_0-9]*[ \t]*$/)) {
        name = substr(name, RSTART, RLENGTH)
        gsub(/[ \t]/, "", name)
        param[name] = 1
      }
    }
    param["self"] = 1
  }
  FNR == 1 { delete held; delete param; collecting = 0 }
  /^}/ { delete held; delete param; collecting = 0; next }
  /^[A-Za-z].*\(/ && !/;[ \t]*$/ { delete held; delete param; collecting = 1; header = "" }
  collecting {
    header = header " " $0
    if ($0 ~ /\{[ \t]*(\}[ \t]*)?$/ || $0 ~ /;[ \t]*$/) { collecting = 0; params(header) }
  }
  {
    line = $0
    while (match(line, /eInstance_IncRef\([A-Za-z_][A-Za-z_0-9]*\)/)) {
      name = substr(line, RSTART + 17, RLENGTH - 18)
      if (name in param) held[name] = FNR
      line = substr(line, RSTART + RLENGTH)
    }
    line = $0
    while (match(line, /eInstance_DecRef\([A-Za-z_][A-Za-z_0-9]*\)/)) {
      name = substr(line, RSTART + 17, RLENGTH - 18)
      if (name in held) print FILENAME ":" held[name] "-" FNR ": " name " held by hand"
      line = substr(line, RSTART + RLENGTH)
    }
  }' | grep -vE "$adopted")

life=$(echo "$files" | xargs grep -nHE 'StateFlags::(created|destroyed)\b')

status=0
if [ -n "$notices" ]; then
  echo "a notice to the master written by hand (use NotifyMaster):"
  echo "$notices"
  status=1
fi
if [ -n "$holds" ]; then
  echo "a reference held for a scope by hand (use HeldInstance):"
  echo "$holds"
  status=1
fi
if [ -n "$life" ]; then
  echo "a window's life asked through its state flags (use Live, Destroyed or Created):"
  echo "$life"
  status=1
fi
exit $status
