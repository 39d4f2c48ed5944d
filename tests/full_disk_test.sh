#!/usr/bin/env bash
# A really full disk: the reports directory is a small tmpfs, filled up to
# a few KiB, with the reports of an earlier run in it. The run must end with
# exit 99 and its message, the earlier reports byte-identical, and no
# temporary report file left.
#
#   full_disk_test.sh PROGRAM MAKE_BENCH_DATA
#
# Exit 77 (skipped) where no tmpfs can be mounted (neither as root nor in a
# user namespace of our own).
set -u

program=$(realpath "$1")
make_bench_data=$(realpath "$2")
. "$(dirname "$0")/testing/helpers.sh"

work=$(mktemp -d)
mkdir -p "$work/reports"
if ! mount -t tmpfs -o size=256k tmpfs "$work/reports" 2>/dev/null; then
  rm -rf "$work"
  # Not root: a mount namespace of our own, where we are root, may do.
  if [ -z "${WELKOR_FULL_DISK_NAMESPACE:-}" ] && command -v unshare >/dev/null 2>&1 &&
    unshare -r -m true 2>/dev/null; then
    WELKOR_FULL_DISK_NAMESPACE=1 exec unshare -r -m bash "$0" "$@"
  fi
  skip "this machine does not let us mount a tmpfs"
fi
cleanup() {
  umount "$work/reports" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$make_bench_data" "$work/allfix" pre500 20000 200 400 30 >/dev/null || fail "make_bench_data failed"
printf 'the file report before\r\n' >"$work/reports/F0000001.TXT"
printf 'the node report before\r\n' >"$work/reports/N0000001.TXT"
cp "$work/reports/F0000001.TXT" "$work/reports/N0000001.TXT" "$work/"

# Fill the disk, then leave 8 KiB free: far less than the file report.
dd if=/dev/zero of="$work/reports/filler" bs=4k >/dev/null 2>&1
truncate -s -8k "$work/reports/filler" || fail "truncate failed"

"$program" -G1 -D27 -N "-A$work/allfix" "-S$work/reports" >"$work/out" 2>"$work/errors"
status=$?
[ $status = 99 ] || fail "exit status $status, not 99"
grep -q "F0000001.TXT could not be written !" "$work/out" || { cat "$work/out"; fail "no message"; }
cmp -s "$work/reports/F0000001.TXT" "$work/F0000001.TXT" || fail "the file report changed"
cmp -s "$work/reports/N0000001.TXT" "$work/N0000001.TXT" || fail "the node report changed"
names=$(cd "$work/reports" && ls -A | tr '\n' ' ')
[ "$names" = "F0000001.TXT N0000001.TXT filler " ] || fail "files left: $names"
echo "full disk: exit 99, reports kept, no temporary file"
exit 0
