#!/bin/sh
# Writes onto a full disk: mounts a small tmpfs, names it to the test program as a path of Wine's
# Z: drive (SHEETRELAY_FULL_DISK) and runs the program's tests, which fill it.
#   fullDisk.sh EMULATOR PROGRAM
# EMULATOR is the launcher of the test programs, which ends with 77 when every case skipped. The
# cases run, or the test fails: a mount needs root (or CAP_SYS_ADMIN), as ./test runs, and a run
# without one, or whose cases all skipped, is a failure with its reason, never a pass or a skip.
set -u
emulator="$1"; program="$2"
disk=$(mktemp -d)
if ! error=$(mount -t tmpfs -o size=256k,mode=0777 sheetrelay-full-disk "$disk" 2>&1); then
  echo "a small tmpfs cannot be mounted here ($error): the full-disk tests need root"
  rmdir "$disk"
  exit 1
fi
# Wine may still hold a file of the disk for a moment after the program ends: a lazy unmount
# lets the disk go once it is released.
trap 'umount "$disk" 2>/dev/null || umount -l "$disk"; rmdir "$disk"' EXIT
# A profile folder whose settings file is /dev/full: every write to it fails.
devfull=$(mktemp -d)
chmod 0777 "$devfull"
ln -s /dev/full "$devfull/sheetrelay.ini"
trap 'umount "$disk" 2>/dev/null || umount -l "$disk"; rmdir "$disk"; rm -rf "$devfull"' EXIT
SHEETRELAY_FULL_DISK="Z:$(echo "$disk" | tr / '\\')" SHEETRELAY_DEV_FULL_PROFILE="Z:$(echo "$devfull" | tr / '\\')" \
  "$emulator" "$program"
code=$?
[ $code -eq 77 ] && { echo "every case skipped: the full disk was not seen"; exit 1; }
exit $code
