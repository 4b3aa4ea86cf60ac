#!/bin/sh
# oneWayEach.sh fails on a planted line of each kind it forbids, names the line, and passes the
# forms it asks for. The tree it reads is made here, in a temporary folder.
#   oneWayEachSelfTest.sh SOURCE_ROOT
root=${1:?the source tree}
guard="$root/tests/oneWayEach.sh"
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

# plant NAME LINE...: a tree whose one control file holds the lines; the guard must fail on it
# and print the file and its planted line.
plant() {
  name=$1
  shift
  tree="$work/$name"
  mkdir -p "$tree/gui/controls"
  printf '%s\n' "$@" >"$tree/gui/controls/planted.cpp"
  output=$(sh "$guard" "$tree")
  status=$?
  if [ $status -ne 1 ] || ! echo "$output" | grep -q '^gui/controls/planted\.cpp:'; then
    echo "the guard let a planted $name through (exit $status):"
    echo "$output"
    failed=1
  fi
}

plant master-notice \
  'void Notify(Instance * self, bool close) {' \
  '  Instance * master = Window::Of(self)->master;' \
  '  if (master) CalendarControl::NotifyChanged.Through(self, master, self, close);' \
  '}'
plant master-notice-on-one-line \
  'void Notify(Instance * self) {' \
  '  if (Instance * master = Window::Of(self)->master) PaneSplitter::NotifyResized.Through(self, master, self);' \
  '}'
plant raw-hold-of-self \
  'void SetBar(Instance * self, Instance * bar) {' \
  '  eInstance_IncRef(self);' \
  '  StatusBar::AddField(bar, self);' \
  '  eInstance_DecRef(self);' \
  '}'
plant raw-hold-of-a-parameter \
  'bool Clicked(Instance * master, Instance * item,' \
  '             int x) {' \
  '  eInstance_IncRef(item);' \
  '  const bool result = MenuItem::NotifySelect.Through(item, master, item, 0u);' \
  '  eInstance_DecRef(item);' \
  '  return result;' \
  '}'
plant life-helper \
  'bool Gone(Instance * w) { return Window::State(w, StateFlags::destroyed); }'
plant life-lambda \
  'void Route(Instance * self) {' \
  '  auto live = [&] { return !Window::State(self, StateFlags::destroyed); };' \
  '}'
plant created-helper \
  'bool Shown(Instance * tip) { return Window::State(tip, StateFlags::created); }'

# The forms asked for, and a window's own reference taken and kept, pass.
clean="$work/clean"
mkdir -p "$clean/gui/controls"
cat >"$clean/gui/controls/clean.cpp" <<'CODE'
void Notify(Instance * self, bool close) { NotifyMaster(CalendarControl::NotifyChanged, self, close); }
void SetBar(Instance * self, Instance * bar) {
  HeldInstance held(self);
  StatusBar::AddField(bar, self);
}
void Keep(Instance * self, Instance * value) {
  eInstance_IncRef(value);
  Of(self)->value = value;
}
bool Shown(Instance * tip) { return Live(tip) && !Destroyed(tip) && Created(tip); }
CODE
if ! output=$(sh "$guard" "$clean"); then
  echo "the guard refused the forms it asks for:"
  echo "$output"
  failed=1
fi
exit $failed
