#!/bin/sh
# Builds each wrong-body case of slotBody.cpp and passes only when the compiler refuses every one
# at the typed handle's SetOn (its message names a conversion to the slot's Body), so that a
# case failing for another reason (a missing header, a broken build) fails the check too.
# $1: cmake; $2: the build tree; then the targets to try.
set -u
cmake=$1
tree=$2
shift 2
status=0
for target in "$@"; do
  out=$("$cmake" --build "$tree" --target "$target" 2>&1)
  if [ $? -eq 0 ]; then
    echo "$target: a body of the wrong type compiled"
    status=1
  elif ! printf '%s\n' "$out" | grep -qE "(cannot convert|invalid conversion).*Body"; then
    echo "$target: failed, but not on the body's type:"
    printf '%s\n' "$out" | tail -n 30
    status=1
  else
    echo "$target: refused"
  fi
done
exit $status
