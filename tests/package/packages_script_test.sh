#!/usr/bin/env bash
# tools/packages.sh, the README's first step, against stand-ins for dpkg-query,
# apt-get, sudo and id: with everything installed it only asks dpkg; it
# installs exactly what is missing (a package removed with its configuration
# kept counts as missing), as root with apt-get, otherwise through sudo;
# without root or sudo it names the command and fails; a wrong word is a
# usage error.
#
#   packages_script_test.sh PACKAGES_SH
set -u

script=$(realpath "$1")
. "$(dirname "$0")/../testing/helpers.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"

# dpkg-query answers from $work/installed ("ii name" or "rc name" a line);
# apt-get, sudo and id write what they were asked into $work/log.
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/sh
shift 3  # -W -f FORMAT
for p in "$@"; do
  line=$(grep " $p\$" "$WORK/installed") && echo "$line" || echo "dpkg-query: no packages found matching $p" >&2
done
EOF
cat >"$bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $* (DEBIAN_FRONTEND=$DEBIAN_FRONTEND)" >>"$WORK/log"
EOF
cat >"$bin/sudo" <<'EOF'
#!/bin/sh
echo "sudo" >>"$WORK/log"
exec "$@"
EOF
cat >"$bin/id" <<'EOF'
#!/bin/sh
echo "$FAKE_UID"
EOF
chmod +x "$bin"/*
export WORK=$work

all="cmake g++ make libncurses-dev libgtest-dev faketime tmux groff-base man-db dpkg-dev lintian crashmail fusefat dosfstools acl"
# run UID [SUDO] ARGS...: the script with the stand-ins (and sudo only when
# SUDO is "sudo"), from an empty log; sets `status` and `out`.
run() {
  local uid=$1 path=$bin:/usr/bin:/bin
  shift
  if [ "$1" = nosudo ]; then
    # Only the stand-ins and the few tools the script uses: no sudo anywhere.
    mkdir -p "$work/nosudo" && cp "$bin/dpkg-query" "$bin/apt-get" "$bin/id" "$work/nosudo/"
    local tool
    for tool in sed tr env cat grep; do ln -sf "$(command -v "$tool")" "$work/nosudo/$tool"; done
    path=$work/nosudo
    shift
  fi
  : >"$work/log"
  out=$(FAKE_UID=$uid PATH=$path "$script" "$@" 2>&1)
  status=$?
}
installed() {
  : >"$work/installed"
  local p
  for p in "$@"; do echo "ii $p" >>"$work/installed"; done
}

# Everything there: one question, nothing installed, nothing said.
installed $all
run 0 tests
[ $status = 0 ] && [ -z "$out" ] && [ ! -s "$work/log" ] || fail "all installed: status $status, said '$out', ran $(cat "$work/log")"
run 0 demo
[ $status = 0 ] && [ ! -s "$work/log" ] || fail "demo, all installed: status $status"

# Missing ones (one removed with its configuration kept), as root.
installed cmake g++ make libncurses-dev libgtest-dev tmux groff-base man-db dpkg-dev crashmail fusefat dosfstools acl
echo "rc lintian" >>"$work/installed"
run 0 tests clang
[ $status = 0 ] || fail "as root: status $status: $out"
[ "$(cat "$work/log")" = "apt-get update -qq (DEBIAN_FRONTEND=noninteractive)
apt-get install -y -qq faketime lintian clang (DEBIAN_FRONTEND=noninteractive)" ] ||
  fail "as root, apt-get was asked: $(cat "$work/log")"
# The demo needs none of those.
run 0 demo
[ $status = 0 ] && [ ! -s "$work/log" ] || fail "demo with test packages missing: $(cat "$work/log")"

# Not root: through sudo; without sudo the command to run, and a failure.
run 1000 tests
[ "$(head -1 "$work/log")" = sudo ] && grep -q "apt-get install -y -qq faketime lintian" "$work/log" ||
  fail "not root: $(cat "$work/log")"
run 1000 nosudo tests
[ $status = 1 ] || fail "without root or sudo: status $status"
[[ "$out" == *"install them as root: apt-get update && apt-get install faketime lintian"* ]] ||
  fail "without root or sudo it said: $out"
[ ! -s "$work/log" ] || fail "without root or sudo, ran: $(cat "$work/log")"

run 0 everything
[ $status = 2 ] && [[ "$out" == usage:* ]] || fail "a wrong word: status $status, said '$out'"
echo "packages.sh: installed, missing as root, through sudo, without either, a wrong word"
exit 0
