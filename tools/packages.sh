#!/bin/sh
# Installs the Debian packages that a build needs, when some are missing:
#
#   tools/packages.sh demo  [PACKAGE...]   the programs and the sample (the README's first command)
#   tools/packages.sh tests [PACKAGE...]   also the tests and the package (its second command)
#
# and any PACKAGE named besides. With everything installed it only asks dpkg
# (one call) and says nothing. Packages are installed with apt-get, as root
# or through sudo; without either it names the command to run and fails. On
# a system without dpkg it names the packages and leaves the rest to CMake.
set -eu

demo="cmake g++ make libncurses-dev"
# groff-base and man-db check the manual page, dpkg-dev gives cpack its
# dpkg-shlibdeps and the hardening flags, lintian checks the package,
# crashmail's crashwrite posts in the posting test, fusefat and dosfstools
# give the test of reports on a FAT volume, acl's setfacl the writers that an
# ACL allows in the test of other users.
tests="$demo libgtest-dev faketime tmux groff-base man-db dpkg-dev lintian crashmail fusefat dosfstools acl"

case "${1:-}" in
  demo) wanted=$demo ;;
  tests) wanted=$tests ;;
  *)
    echo "usage: $0 demo|tests [PACKAGE...]" >&2
    exit 2
    ;;
esac
shift
wanted="$wanted $*"

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "$0: no dpkg here: make sure these (or your system's like) are installed: $wanted" >&2
  exit 0
fi

# Installed means "install ok installed"; a package removed with its
# configuration kept, or unknown, is missing.
# shellcheck disable=SC2086
installed=" $(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' $wanted 2>/dev/null | sed -n 's/^ii  *//p' | tr '\n' ' ') "
missing=
for package in $wanted; do
  case "$installed" in
    *" $package "*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=
elif command -v sudo >/dev/null 2>&1; then
  as_root=sudo
else
  echo "$0: these packages are missing:$missing" >&2
  echo "$0: install them as root: apt-get update && apt-get install$missing" >&2
  exit 1
fi
echo "$0: installing$missing" >&2
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
