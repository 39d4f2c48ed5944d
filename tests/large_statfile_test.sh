#!/usr/bin/env bash
# A STATFILE.FIX of more than 4 GiB whose records lie just below 2 GiB, the
# farthest an index entry can point: the sample's records moved there (the
# file sparse around them, STATFILE.IDX's positions moved with them) give
# the reports, screen, messages and exit code of the sample itself. On a
# 32-bit system this needs 64-bit sizes and offsets throughout.
#
#   large_statfile_test.sh PROGRAM MAKE_SAMPLE pre500|v500
#
# PROGRAM may be a command of several words (say, a Windows program under
# wine). Exit 77 (skipped) when the file system here cannot hold the sparse
# file.
set -u

read -r -a program <<<"$1"
[ ! -e "${program[0]}" ] || program[0]=$(realpath "${program[0]}")
make_sample=$(realpath "$2")
generation=$3
. "$(dirname "$0")/testing/helpers.sh"

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

"$make_sample" "$work/sample" "$generation" >/dev/null || fail "make_sample $generation"
cp -r "$work/sample" "$work/large"
# The sample's names are in the letter cases Allfix may give them.
name() { (cd "$work/sample" && find . -maxdepth 1 -iname "$1" -printf '%f\n'); }
fix=$work/large/$(name STATFILE.FIX)
idx=$work/large/$(name STATFILE.IDX)
[ -f "$fix" ] && [ -f "$idx" ] || fail "the sample has no STATFILE.FIX and STATFILE.IDX"
size=$(stat -c %s "$fix")
# The last record ends 8 bytes before 2^31.
base=$((2147483647 - 7 - size))

# STATFILE.FIX: nothing before `base`, the records, nothing up to 4 GiB + 4 KiB.
cp "$work/sample/$(basename "$fix")" "$work/records"
rm "$fix"
dd if="$work/records" of="$fix" bs=1M seek="$base" oflag=seek_bytes conv=notrunc status=none \
  || skip "no sparse file of 2 GiB here"
truncate -s $((4294967296 + 4096)) "$fix" 2>/dev/null || skip "no sparse file of 4 GiB here"
[ "$(stat -c %s "$fix")" -eq $((4294967296 + 4096)) ] || fail "STATFILE.FIX is $(stat -c %s "$fix") bytes"
[ "$(du -k "$fix" | cut -f1)" -lt 65536 ] || skip "the file system here does not keep files sparse"

# STATFILE.IDX: each entry's position (bytes 4 to 7, little-endian) moved by `base`.
le32() {  # VALUE: its four bytes, the lowest first
  local byte
  for byte in 0 8 16 24; do
    printf "\\x$(printf %02x $(($1 >> byte & 255)))"
  done
}
: >"$idx"
while read -r first position; do
  moved=$((position + base))
  [ "$moved" -le 2147483647 ] || fail "a sample position $position is past the moved records"
  { le32 "$first"; le32 "$moved"; } >>"$idx"
done < <(od -An -v -tu4 -w8 "$work/sample/$(basename "$idx")")
cmp -s <(od -An -v -tu4 -w8 "$idx" | awk '{print $1}') <(od -An -v -tu4 -w8 "$work/sample/$(basename "$idx")" | awk '{print $1}') \
  || fail "STATFILE.IDX's first fields changed"

options=(-G1 -D30 -N)
for dir in sample large; do
  mkdir "$work/reports-$dir"
  (cd "$work/reports-$dir" && env -u AF "${program[@]}" "${options[@]}" "-A$work/$dir" </dev/null \
    >"$work/$dir.out" 2>"$work/$dir.err")
  echo $? >>"$work/$dir.out"
done
# The messages name the directory: the large one's name as the sample's.
sed -i "s|$work/large|$work/sample|g" "$work/large.err"
for what in reports-sample/F0000001.TXT reports-sample/N0000001.TXT sample.out sample.err; do
  other=${what//sample/large}
  cmp "$work/$what" "$work/$other" || {
    diff <(cat -v "$work/$what") <(cat -v "$work/$other") | head -20
    fail "$other differs from the sample's"
  }
done
[ "$(ls "$work/reports-sample")" = "$(ls "$work/reports-large")" ] || fail "other reports: $(ls "$work/reports-large")"
grep -q "Totally" "$work/reports-large/F0000001.TXT" || fail "no file report with totals"
exit 0
