#!/bin/sh
# One of the window core's include rules ($2), checked over the source tree ($1):
# - internal: gui/core/windowInternal.h is for the window's own files: nothing in the controls, dialogs,
#   skins, drivers, the application or the data-bound widgets includes it (they have control.h);
# - core: the core stands below the controls and dialogs: nothing in gui/core includes their headers.
# Prints every offending line and fails on any.
set -u
src=$1
rule=$2
status=0

check() { # $1: what is wrong; $2: the pattern; then the folders it covers
  wrong=$1
  pattern=$2
  shift 2
  found=""
  for folder in "$@"; do
    [ -d "$src/$folder" ] || continue
    hits=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "$src/$folder")
    [ -n "$hits" ] && found="$found$hits
"
  done
  if [ -n "$found" ]; then
    echo "$wrong:"
    printf '%s' "$found" | sed "s|^$src/||"
    status=1
  fi
}

case $rule in
  internal)
    check "windowInternal.h included outside the window core" '#include "gui/core/windowInternal\.h"' \
      gui/controls gui/dialogs gui/skins gui/drivers app data/ui
    ;;
  core) check "a control or dialog included by the window core" '#include "gui/(controls|dialogs)/' gui/core ;;
  *)
    echo "no rule $rule"
    exit 2
    ;;
esac
exit $status
