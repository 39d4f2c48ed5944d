#!/usr/bin/env bash
# Text that a Windows program wrote to a file or a pipe (in a DOS code
# page such as 437 or 850, with CR LF line ends) as UTF-8 with LF, to hold
# against a Linux program's: the bytes below 20h that stand for glyphs in
# those code pages (☺ for 01h, ↑ for 18h) become the glyphs, as the Linux
# build writes them.
#
#   from_code_page.sh CODEPAGE <IN >OUT
set -o pipefail
iconv -f "CP$1" -t UTF-8 | sed 's/\r$//' | sed "$(
  glyphs=(☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ '' ♂ ♀ '' ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼)
  for i in "${!glyphs[@]}"; do
    [ -n "${glyphs[$i]}" ] && printf 's/\\x%02x/%s/g;' $((i + 1)) "${glyphs[$i]}"
  done
  printf 's/\\x7f/⌂/g'
)"
