#!/usr/bin/env bash
# Unpacks Debian packages of another architecture into a folder, for a
# cross-build whose target's libraries cannot be installed beside the host's
# (cmake/linux-s390x.cmake's WELKOR_TARGET_ROOT): apt-get download fetches
# them, dpkg -x unpacks them, and links that point to an absolute path are
# made relative, so that they point into the folder.
#
#   tools/target_root.sh DIR ARCH PACKAGE...
#
# DIR is made anew. The architecture must be known to dpkg
# (dpkg --add-architecture ARCH, then apt-get update).
set -euo pipefail

root=$1
arch=$2
shift 2
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
# apt downloads as its own user where it can write the folder.
chown _apt "$debs" 2>/dev/null || true
packages=()
for package in "$@"; do packages+=("$package:$arch"); done
(cd "$debs" && apt-get download -qq "${packages[@]}")
rm -rf "$root"
mkdir -p "$root"
for deb in "$debs"/*.deb; do dpkg -x "$deb" "$root"; done
root=$(cd "$root" && pwd)
find "$root" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$target")" "$link"
done
