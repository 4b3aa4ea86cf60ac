#!/bin/sh
# Reads the PS3.10 files DicomInteropTest wrote with dcmdump (outside Wine): each must parse
# without a warning or an error and show the values the test wrote. Fails when the test wrote
# nothing (it failed or did not run); exits 77 (skipped) when dcmdump is missing.
folder="$1"
command -v dcmdump >/dev/null 2>&1 || { echo "dcmdump is not installed"; exit 77; }
for syntax in implicit explicit; do
  file="$folder/secondaryCapture-$syntax.dcm"
  [ -f "$file" ] || { echo "FAILED: no $file (DicomInteropTest.WritesSecondaryCaptureFiles failed or did not run)"; exit 1; }
  out=$(dcmdump "$file" 2>&1) || { printf "%s\n" "$out"; echo "dcmdump failed on $file"; exit 1; }
  if printf "%s\n" "$out" | grep -E '^(W|E|F): ' >/dev/null; then
    printf "%s\n" "$out"; echo "dcmdump warned on $file"; exit 1
  fi
  while IFS= read -r expected; do
    [ -n "$expected" ] || continue
    printf "%s\n" "$out" | grep -F -- "$expected" >/dev/null || { printf "%s\n" "$out"; echo "missing in $file: $expected"; exit 1; }
  done < "$folder/secondaryCapture-expected.txt"
  echo "$file: read cleanly"
done
