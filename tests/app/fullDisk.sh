#!/bin/sh
# Writes onto a full disk: mounts a small tmpfs, names it to the test program as a path of Wine's
# Z: drive (SHEETRELAY_FULL_DISK) and runs the program's tests, which fill it.
#   fullDisk.sh EMULATOR PROGRAM
# A mount needs root (or CAP_SYS_ADMIN): without it the tests are skipped (exit 77) with the
# reason; the build machine's CI runs as root and runs them.
set -u
emulator="$1"; program="$2"
disk=$(mktemp -d)
if ! error=$(mount -t tmpfs -o size=256k,mode=0777 sheetrelay-full-disk "$disk" 2>&1); then
  echo "skipped: a small tmpfs cannot be mounted here ($error); the full-disk tests need root"
  rmdir "$disk"
  exit 77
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
