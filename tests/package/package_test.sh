#!/usr/bin/env bash
# The Debian package end to end: cpack builds it from the build tree,
# dpkg-deb unpacks it into a temporary directory, and each of the four
# programs runs from there on a freshly made sample.
#
#   package_test.sh BUILD_DIR MAKE_SAMPLE VERSION [SANITIZERS]
#
# SANITIZERS, when not empty, says the build is instrumented (not one to
# ship): lintian is then left out, since such programs lack the hardening
# flags on purpose.
#
# WELKOR_TEST_LAUNCHER, when set, is the command that runs a cross-build's
# programs (under the emulator).
#
# Exit 77 (skipped) when cpack, dpkg-deb or dpkg-shlibdeps is not installed.
set -u

build=$1
make_sample=$2
version=$3
sanitizers=${4:-}
. "$(dirname "$0")/../testing/helpers.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool not installed (Debian: cmake, dpkg, dpkg-dev)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB"
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

# The control file: the version from the project, dependencies from the
# libraries the programs link (shlibdeps), a summary and a long description.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = welkor ] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version"-* ]] || fail "Version $(field Version), project $version"
for library in libc6 libstdc++6; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
[ -n "$(field Section)" ] || fail "no Section"
[[ "$(field Maintainer)" == *" <"*@*">" ]] || fail "Maintainer without an address: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description without a long text: $(field Description)"

# Everything under /usr, nothing else.
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$'; then
  fail "files outside /usr (above)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
man1=$root/usr/share/man/man1
gzip -t "$man1/welkor.1.gz" 2>/dev/null || fail "no compressed welkor.1.gz"
for page in welkor5 welkor2 welkor52; do
  [ -L "$man1/$page.1.gz" ] && [ "$(readlink "$man1/$page.1.gz")" = welkor.1.gz ] \
    || fail "$page.1.gz is not a link to welkor.1.gz"
done
docs=$root/usr/share/doc/welkor
for doc in README.md copyright changelog.gz changelog.Debian.gz; do
  [ -s "$docs/$doc" ] || fail "no share/doc/welkor/$doc"
done
# The licence is in copyright alone, the changelogs under Debian's names.
for doc in LICENSE CHANGELOG.md; do
  [ ! -e "$docs/$doc" ] || fail "share/doc/welkor/$doc besides copyright and changelog.gz"
done
zcat "$docs/changelog.Debian.gz" | head -1 | grep -q "^welkor ($(field Version)) " \
  || fail "changelog.Debian.gz does not begin with this version: $(zcat "$docs/changelog.Debian.gz" | head -1)"
# A build between releases (1.12.0+git3.1a2b3c4) has the heading of its release.
zcat "$docs/changelog.gz" | grep -q "^## ${version%%+*} (" || fail "changelog.gz has no heading for ${version%%+*}"

# Debian's own check, when it is installed: no error, no warning, and none
# of the notes that hardening, a .comment section or an extra licence file
# give.
if [ -n "$sanitizers" ]; then
  echo "a build with sanitizers ($sanitizers) is not one to ship: lintian left out"
elif command -v lintian >/dev/null 2>&1; then
  lintian -I --pedantic --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
  if grep -E '^(E|W|I|P): ' "$work/lintian.log"; then
    fail "lintian -I --pedantic (above)"
  fi
else
  echo "lintian not installed: the package is not checked by it"
fi

"$make_sample" "$work/pre500" pre500 >/dev/null || fail "make_sample pre500"
"$make_sample" "$work/v500" v500 >/dev/null || fail "make_sample v500"
for run in welkor:pre500 welkor5:v500 welkor2:pre500 welkor52:v500; do
  program=${run%%:*}
  sample=$work/${run#*:}
  reports=$work/reports-$program
  mkdir "$reports"
  [ -x "$root/usr/bin/$program" ] || fail "no usr/bin/$program"
  (cd "$work" && env -u AF ${WELKOR_TEST_LAUNCHER:+"$WELKOR_TEST_LAUNCHER"} "$root/usr/bin/$program" -G1 -D30 -N "-A$sample" "-S$reports" \
    </dev/null >"$work/$program.screen" 2>&1)
  code=$?
  [ $code -eq 0 ] || { cat "$work/$program.screen"; fail "$program ended with $code"; }
  for report in F0000001.TXT N0000001.TXT; do
    grep -q "Totally" "$reports/$report" 2>/dev/null || fail "$program: no $report with totals"
  done
done
exit 0
