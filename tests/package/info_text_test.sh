#!/usr/bin/env bash
# --help and --version whose text cannot be written (a full device, a reader
# that has gone) end with exit status 99 and a line on standard error, not 0.
#
#   info_text_test.sh PROGRAM...
set -u

status=0
fail() {
  echo "FAILED: $*"
  status=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
  name=$(basename "$program")
  for word in --help --version -H; do
    "$program" "$word" >"$work/out" 2>"$work/err"
    code=$?
    [ $code -eq 0 ] && [ -s "$work/out" ] && [ ! -s "$work/err" ] || fail "$name $word: exit $code"

    if [ -w /dev/full ]; then
      "$program" "$word" >/dev/full 2>"$work/err"
      code=$?
      [ $code -eq 99 ] || fail "$name $word >/dev/full: exit $code"
      [ "$(cat "$work/err")" = "$name: $word: standard output could not be written" ] \
        || fail "$name $word >/dev/full: standard error: $(cat "$work/err")"
    fi

    # A reader that has gone before the first byte: a pipe whose reading end
    # is closed (perl makes it).
    if command -v perl >/dev/null 2>&1; then
      perl -e 'pipe(my $r, my $w) or die; close $r; open(STDOUT, ">&", $w) or die; exec @ARGV' \
        "$program" "$word" 2>"$work/err"
      code=$?
      [ $code -eq 99 ] || fail "$name $word into a closed pipe: exit $code"
    fi
  done
done
exit $status
