#!/bin/sh
# Code outside the object system (object/) and the window core (gui/core/) reaches run-time
# classes through the typed handles of the declaration form (object/form, docs/architecture.md):
# a slot's body through its VirtualMethod or ClassVirtual (`Window::OnCreate.Of(cls)`, BodyOn),
# a property through its PropertyRef, an instance's own body through SetOn. Prints every line
# that reads a virtual table itself, looks a property up by a quoted name or sets a method by
# name, and fails when there is one.
#   typedHandles.sh SOURCE_ROOT
root=${1:?the source tree}
patterns='_vTbl\[|eInstance_SetMethod\(|e(Class|Instance)_(Find|Get|Set)Property\([^)]*"'
# The lines the rule lets through, each with its reason:
# - a conversion property is named after the other type (a JSON value's String form).
allowed='^system/jsonParser\.cpp:[0-9]+:.*eClass_FindProperty\(type, "String"'
found=$(cd "$root" && grep -rnE --include='*.h' --include='*.cpp' "$patterns" \
  --exclude-dir=object --exclude-dir=tests --exclude-dir=build --exclude-dir=bench . |
  sed 's|^\./||' | grep -v '^gui/core/' | grep -vE "$allowed")
if [ -n "$found" ]; then
  echo "a virtual table, a property or a method reached by name outside object/ and gui/core/:"
  echo "$found"
  exit 1
fi
exit 0
