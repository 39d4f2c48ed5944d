#!/usr/bin/env bash
# Runs under address-space limits from the least the program starts with up
# to one it completes with: every run ends with exit 0, or with exit 99,
# "Not enough memory !" on the screen and standard error and the older
# reports as they were; never an abort.
#
#   memory_limit_test.sh PROGRAM MAKE_BENCH_DATA
#
# Exit 77 (skipped) when the program cannot start under any limit tried (a
# sanitizer build reserves far more address space than that).
set -u

program=$(realpath "$1")
make_bench_data=$(realpath "$2")
. "$(dirname "$0")/testing/helpers.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_bench_data" "$work/allfix" v500 50000 20000 1000 30 >/dev/null || fail "make_bench_data failed"
mkdir "$work/reports"
printf 'the file report before\r\n' >"$work/F0000001.TXT"
printf 'the node report before\r\n' >"$work/N0000001.TXT"

limited() {  # KB COMMAND...: the command under an address-space limit of KB
  local kb=$1
  shift
  (ulimit -v "$kb" && exec "$@")
}

start=0
for ((kb = 4096; kb <= 262144; kb += 1024)); do
  if limited "$kb" "$program" --version >/dev/null 2>&1; then
    start=$kb
    break
  fi
done
[ $start != 0 ] || skip "the program does not start under an address-space limit"

refused=0 completed=0
for ((kb = start; completed < 3 && kb < start + 131072; kb += 512)); do
  cp "$work/F0000001.TXT" "$work/N0000001.TXT" "$work/reports/"
  limited "$kb" "$program" -G1 -D30 -N "-A$work/allfix" "-S$work/reports" >"$work/out" 2>"$work/errors"
  status=$?
  case $status in
  0) completed=$((completed + 1)) ;;
  99)
    grep -q "Not enough memory !" "$work/out" || { cat "$work/out" "$work/errors"; fail "$kb KB: exit 99 without the message"; }
    grep -q "Not enough memory" "$work/errors" || fail "$kb KB: nothing on standard error"
    cmp -s "$work/reports/F0000001.TXT" "$work/F0000001.TXT" || fail "$kb KB: the file report changed"
    cmp -s "$work/reports/N0000001.TXT" "$work/N0000001.TXT" || fail "$kb KB: the node report changed"
    refused=$((refused + 1))
    ;;
  *)
    cat "$work/errors"
    fail "$kb KB: exit status $status"
    ;;
  esac
  names=$(cd "$work/reports" && ls -A | tr '\n' ' ')
  [ "$names" = "F0000001.TXT N0000001.TXT " ] || fail "$kb KB: files left: $names"
done
[ $completed = 3 ] || fail "no run completed up to $((kb / 1024)) MB"
[ $refused -gt 0 ] || fail "no limit was tight enough to refuse a run (from $((start / 1024)) MB)"
echo "memory limits from $((start / 1024)) MB: $refused runs refused with exit 99, then completed"
exit 0
