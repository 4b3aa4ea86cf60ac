#!/bin/sh
# The include rule of docs/architecture.md, "Layers": a folder's code includes only its own layer
# and the ones below it. The layers from the bottom up; a folder's sub-folders belong to its
# layer. Prints every include of a higher layer and fails when there is one.
#   includeLayers.sh SOURCE_ROOT
root=${1:?the source tree}
layers="object system graphics gui dicom runtime data app"
status=0
seen=""
for layer in $layers; do
  seen="$seen $layer "
  for other in $layers; do
    case "$seen" in *" $other "*) continue ;; esac
    found=$(grep -rn --include='*.h' --include='*.cpp' "^#include \"$other/" "$root/$layer")
    if [ -n "$found" ]; then
      echo "$layer/ includes $other/, a layer above it:"
      echo "$found"
      status=1
    fi
  done
done
# The data-access core stands below the toolkit's controls: only its widgets' layer (data/ui/) and
# the library's load above it include the GUI.
found=$(grep -rn --include='*.h' --include='*.cpp' '^#include "gui/' "$root/data" | grep -v "^$root/data/ui/")
if [ -n "$found" ]; then
  echo "data/ includes gui/ outside data/ui/:"
  echo "$found"
  status=1
fi
exit $status
