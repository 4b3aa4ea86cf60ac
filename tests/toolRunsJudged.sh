#!/bin/sh
# A script's run of dicomtool, queuetool or cliptool is judged by its last line and its exit code
# (tests/common/endedRun.sh), never by the exit code alone: Wine gives 0 after an exit() in the
# middle or a stack overflow. In a script that names one of these tools, a command that runs a
# program under the emulator must be
# - a finished_run (run in the foreground) or an in_background (tests/common/backgroundRun.sh), or
# - followed, within its next six lines, by the ended_on_own_path that judges it.
# The judges themselves (tests/common/, the crash kit's run_killed) are not read, nor the tests of
# the verdict, which plant such runs (tests/harness/, this guard's self-test). Prints every command
# that breaks the rule, and fails when there is one.
#   toolRunsJudged.sh SOURCE_ROOT
root=${1:?the source tree}
cd "$root" || exit 2
files=$(find tests \( -path tests/common -o -path tests/harness \) -prune -o -name '*.sh' ! -path tests/app/killedRun.sh \
  ! -name 'toolRunsJudged*.sh' -print 2>/dev/null |
  xargs -r grep -liE 'dicomtool|queuetool|cliptool' | sort)
[ -n "$files" ] || exit 0
bad=$(for file in $files; do
  awk -v file="$file" '
    { line[NR] = $0 }
    END {
      for (n = 1; n <= NR; n++) {
        if (line[n] ~ /^[ \t]*#/) continue
        # A command continued with backslashes is one.
        start = n
        text = line[n]
        while (text ~ /\\$/ && n < NR) { sub(/\\$/, " ", text); n++; text = text line[n] }
        if (text !~ /"?\$\{?emulator\}?"?[ \t]+"?\$/) continue
        first = text
        sub(/^[ \t]*/, "", first)
        while (first ~ /^(if|!|then|do|else|\|\||&&)[ \t]+/ || first ~ /^[A-Za-z_][A-Za-z_0-9]*=[^ \t]*[ \t]+/)
          sub(/^[^ \t]+[ \t]+/, "", first)
        if (first ~ /^(finished_run|in_background)[ \t]/) continue
        judged = 0
        for (i = n + 1; i <= n + 6 && i <= NR; i++) if (line[i] ~ /ended_on_own_path/) judged = 1
        if (!judged) print file ":" start ": " text
      }
    }' "$file"
done)
[ -z "$bad" ] && exit 0
echo "runs of our tools judged by their exit code alone (finished_run, in_background or ended_on_own_path):"
echo "$bad"
exit 1
