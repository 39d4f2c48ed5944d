#!/usr/bin/env bash
# Paths through a directory that everyone may write (sticky, mode 1777):
# another user's directory whose name differs from the typed one in letter
# case alone must never be taken for it, for the reports (-S) nor for
# Allfix's files (-A). The other user is played by `nobody` through setpriv.
#
#   shared_directory_test.sh PROGRAM MAKE_BENCH_DATA
#
# Exit 77 (skipped) unless run as root with setpriv at hand.
set -u

program=$(realpath "$1")
make_bench_data=$(realpath "$2")
. "$(dirname "$0")/testing/helpers.sh"

[ "$(id -u)" = 0 ] || skip "playing another user needs root"
need setpriv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

"$make_bench_data" "$work/data" pre500 2000 50 40 30 >/dev/null || fail "make_bench_data failed"
shared=$work/sticky
echo precious >"$work/victim"

# -S: the typed spelling exists; another user's capitals beside it, with a
# link to root's file in it.
mkdir -m 1777 "$shared"
mkdir "$shared/reports"
echo old >"$shared/reports/F0000001.TXT"
as_nobody "mkdir '$shared/REPORTS' && ln -s '$work/victim' '$shared/REPORTS/F0000001.TXT'" ||
  fail "nobody could not plant the directory"
"$program" -G1 -D30 "-A$work/data" "-S$shared/reports" >"$work/out" 2>"$work/errors"
status=$?
[ "$(cat "$work/victim")" = precious ] || fail "-S: the report was written through the planted link"
[ $status = 0 ] || { cat "$work/out" "$work/errors"; fail "-S: exit status $status, not 0"; }
[ "$(stat -c %s "$shared/reports/F0000001.TXT")" -gt 1000 ] || fail "-S: the report did not reach reports/"

# -S: only another user's capitals exist: no report directory at all.
rm -rf "$shared/reports"
"$program" -G1 -D30 "-A$work/data" "-S$shared/reports" >"$work/out" 2>"$work/errors"
status=$?
[ "$(cat "$work/victim")" = precious ] || fail "-S alone: the report was written through the planted link"
[ $status = 99 ] || fail "-S alone: exit status $status, not 99"

# -A: another user's capitals holding Allfix files of their own (none of
# them readable as a statistics index) beside root's.
cp -r "$work/data" "$shared/allfix"
as_nobody "mkdir '$shared/ALLFIX' && echo forged > '$shared/ALLFIX/STATFILE.IDX' &&
  echo forged > '$shared/ALLFIX/STATFILE.FIX' && echo forged > '$shared/ALLFIX/GRPFILE.IDX'" ||
  fail "nobody could not plant the Allfix directory"
mkdir "$work/reports"
"$program" -G1 -D30 "-A$shared/allfix" "-S$work/reports" >"$work/out" 2>"$work/errors"
status=$?
[ $status = 0 ] || { cat "$work/out" "$work/errors"; fail "-A: exit status $status, not 0"; }
"$program" -G1 -D30 "-A$work/data" "-S$work" >/dev/null 2>&1 || fail "the run on root's own copy failed"
cmp -s "$work/reports/F0000001.TXT" "$work/F0000001.TXT" || fail "-A: the report was made from another user's files"

# -A: only another user's capitals exist: Allfix's files are missing.
rm -rf "$shared/allfix"
"$program" -G1 -D30 "-A$shared/allfix" "-S$work/reports" >"$work/out" 2>"$work/errors"
status=$?
[ $status = 99 ] || fail "-A alone: exit status $status, not 99"

echo "shared directory: typed spellings win, another user's capitals are never taken"
exit 0
