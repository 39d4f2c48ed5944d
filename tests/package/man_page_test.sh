#!/usr/bin/env bash
# The manual page passes groff's and man's own checks without a single
# warning.
#
#   man_page_test.sh PAGE
#
# Exit 77 (skipped) when groff or man is not installed.
set -u

page=$1
. "$(dirname "$0")/../testing/helpers.sh"
for tool in groff man; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool not installed (Debian: groff-base, man-db)"
done

status=0
check() {
  local name=$1
  shift
  local out
  out=$("$@" 2>&1 >/dev/null)
  local code=$?
  if [ $code -ne 0 ] || [ -n "$out" ]; then
    echo "FAILED: $name (exit $code):"
    printf '%s\n' "$out"
    status=1
  fi
}

check "groff -man -ww -z" groff -man -ww -z "$page"
# man as a reader sees it, at the usual width and at a narrow one.
for width in 80 60; do
  check "man --warnings, $width columns" env LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -l "$page"
done
exit $status
