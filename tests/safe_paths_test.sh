#!/usr/bin/env bash
# Whole runs of root's meeting links, files and lock files that another user
# put in their way (nobody, played through setpriv), and paths too long for
# DOS. A refused run ends with 99, its line on the screen and one line on
# standard error, and changes no file anywhere: not root's, not nobody's,
# not the older reports. What the rule lets through still works: root's own
# links, the sysop's link onto a file of theirs, the sysop's Allfix files.
#
#   safe_paths_test.sh PROGRAM MAKE_BENCH_DATA
#
# PROGRAM reads the files of Allfix 5.00 and later (welkor5, welkor52).
# Exit 77 (skipped) unless run as root with setpriv at hand.
set -u

program=$(realpath "$1")
make_bench_data=$(realpath "$2")
. "$(dirname "$0")/testing/helpers.sh"

[ "$(id -u)" = 0 ] || skip "playing another user needs root"
need setpriv timeout

name=$(basename "$program")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
[ ${#work} -lt 200 ] || skip "the temporary directory's path leaves no room for paths at the limit"
mkdir "$work/log" "$work/ref"
export LC_ALL=C  # the system's words for an error, in English
unset AF

# Every file and link of the test but its runs' logs: its name, kind,
# owner, mode, link target, size, time and bytes. Directories' own times and
# sizes are left out: a refused run may still have made and removed its
# lock file.
state() {
  (cd "$work" && find . -path ./log -prune -o -printf '%p %y %u:%g %m %l\n' &&
    find . -path ./log -prune -o -type f -printf '%p %s %T@\n' &&
    find . -path ./log -prune -o -type f -exec md5sum {} +) | sort
}
# run DIRECTORY ARGUMENT...: the program, from DIRECTORY, with 10 s to end
# (a run that waited for a lock would take 10 minutes); `status`, and its
# screen and standard error in $work/log/out and $work/log/err.
run_in() {
  local directory=$1
  shift
  status=0
  (cd "$directory" && timeout 10 "$program" "$@") >"$work/log/out" 2>"$work/log/err" || status=$?
  [ $status != 124 ] || fail "the run did not end within 10 s: $*"
}
run() { run_in "$work" "$@"; }
# refused WHAT SCREEN ERROR: the last run ended with 99 before it changed
# anything (`before` is the tree's state before it), showed SCREEN and said
# ERROR, alone, on standard error.
refused() {
  [ $status = 99 ] || { cat "$work/log/out" "$work/log/err"; fail "$1: exit status $status, not 99"; }
  grep -qF -- "$2" "$work/log/out" || { cat "$work/log/out"; fail "$1: the screen does not say '$2'"; }
  [ "$(cat "$work/log/err")" = "$name: $3" ] || fail "$1: standard error says: $(cat "$work/log/err")"
  local after
  after=$(state)
  [ "$after" = "$before" ] || fail "$1: files changed: $(diff <(echo "$before") <(echo "$after"))"
}
# worked WHAT: the last run ended with 0 and said nothing on standard error.
worked() {
  [ $status = 0 ] || { cat "$work/log/out" "$work/log/err"; fail "$1: exit status $status, not 0"; }
  [ ! -s "$work/log/err" ] || fail "$1: standard error says: $(cat "$work/log/err")"
}
same_reports() {
  cmp -s "$1/F0000001.TXT" "$work/ref/F0000001.TXT" && cmp -s "$1/N0000001.TXT" "$work/ref/N0000001.TXT"
}

tree=$work/tree
mkdir "$tree"
data=$tree/data
"$make_bench_data" "$data" v500 2000 50 40 30 >/dev/null || fail "make_bench_data failed"
# The reports root's own run makes of root's own directory.
run -G1 -D30 -N "-A$data" "-S$work/ref"
worked "root's own run"
# Root's secret: a group file whose group has a name of its own, so that a
# report made from it would show it.
grep -q Benchmark "$data/GRPFILE.IDX" || fail "the group is not named Benchmark"
mkdir -m 700 "$tree/secret"
sed 's/Benchmark/Secret123/' "$data/GRPFILE.IDX" >"$tree/secret/GRPFILE.IDX"
chmod 600 "$tree/secret/GRPFILE.IDX"
secret=$tree/secret/GRPFILE.IDX
# Shared, as /tmp is.
mkdir -m 1777 "$tree/sticky"
# The sysop's home.
mkdir "$tree/home"
chown 65534:65534 "$tree/home"

# Reports: nobody's link from the report's name onto root's file, in
# nobody's directory; nobody's link as the report directory itself.
as_nobody "mkdir '$tree/sticky/reports' && echo older > '$tree/sticky/reports/N0000001.TXT' &&
  ln -s '$secret' '$tree/sticky/reports/F0000001.TXT'"
mkdir -m 700 "$tree/private"
echo "root's older report" >"$tree/private/F0000001.TXT"
chmod 600 "$tree/private/F0000001.TXT"
as_nobody "ln -s '$tree/private' '$tree/sticky/private'"
before=$(state)
unwritten="F0000001.TXT could not be written"
run -G1 -D30 -N "-A$data" "-S$tree/sticky/reports"
refused "report link" "$unwritten !" "$unwritten: $tree/sticky/reports/F0000001.TXT is a symbolic link of nobody \
(65534) that leads to $secret; $secret: Permission denied to nobody (65534), as whom the run works from \
$tree/sticky/reports on"
run -G1 -D30 -N "-A$data" "-S$tree/sticky/private"
refused "-S as a link" "$unwritten !" "$unwritten: $tree/sticky/private is a symbolic link of nobody (65534) \
in $tree/sticky, which belongs to root (0) and which its group root (0) and every user may also write: not used"

# Root's own link to root's directory, from the shared directory.
ln -s "$tree/private" "$tree/sticky/roots"
run -G1 -D30 -N "-A$data" "-S$tree/sticky/roots"
worked "root's link as -S"
same_reports "$tree/private" || fail "root's link as -S: the reports are not root's run's"
# The sysop's link from the report's name into their web directory.
as_nobody "mkdir '$tree/home/stats' '$tree/home/www' && echo older > '$tree/home/www/files.txt' &&
  ln -s '$tree/home/www/files.txt' '$tree/home/stats/F0000001.TXT'"
run -G1 -D30 -N "-A$data" "-S$tree/home/stats"
worked "the sysop's report link"
cmp -s "$tree/home/www/files.txt" "$work/ref/F0000001.TXT" || fail "the sysop's report link: not written through"
[ -L "$tree/home/stats/F0000001.TXT" ] || fail "the sysop's report link was replaced"
[ "$(stat -c %U "$tree/home/www/files.txt")" = nobody ] || fail "the sysop's web file is no longer theirs"
cmp -s "$tree/home/stats/N0000001.TXT" "$work/ref/N0000001.TXT" || fail "the sysop's report link: no node report"

# Allfix's files: nobody's link onto root's file in a shared Allfix
# directory; a second name of root's file in nobody's Allfix directory.
mkdir "$tree/reports"
echo "older file report" >"$tree/reports/F0000001.TXT"
echo "older node report" >"$tree/reports/N0000001.TXT"
cp -r "$data" "$tree/sticky/allfix"
chmod 1777 "$tree/sticky/allfix"
chown 65534:65534 "$tree/sticky/allfix/GRPFILE.IDX"  # as nobody's Allfix wrote it
as_nobody "rm '$tree/sticky/allfix/GRPFILE.IDX' && ln -s '$secret' '$tree/sticky/allfix/GRPFILE.IDX'"
cp -r "$data" "$tree/home/allfix"
chown -R 65534:65534 "$tree/home/allfix"
rm "$tree/home/allfix/SETUP.FIX"
# What nobody could make with fs.protected_hardlinks at 0, made by root.
ln "$secret" "$tree/home/allfix/SETUP.FIX"
before=$(state)
run -G1 -D30 -N "-A$tree/sticky/allfix" "-S$tree/reports"
refused "group file link" "GRPFILE.IDX could not be read !" "GRPFILE.IDX could not be read: \
$tree/sticky/allfix/GRPFILE.IDX is a symbolic link of nobody (65534) in $tree/sticky/allfix, which belongs to \
root (0) and which its group root (0) and every user may also write: not used"
run -G1 -D30 -N "-A$tree/home/allfix" "-S$tree/reports"
refused "hard link" "SETUP.FIX could not be read !" "SETUP.FIX could not be read: $tree/home/allfix/SETUP.FIX: \
Permission denied to nobody (65534), as whom the run works from $tree/home/allfix on"
grep -rlF Secret123 "$work" --exclude=GRPFILE.IDX --exclude=SETUP.FIX && fail "the secret reached a report"

# The sysop's Allfix files, only theirs to read, in their own directory and
# in a directory of root's; SETUP.FIX with a second name, the sysop's
# backup of it.
as_nobody "umask 077 && mkdir '$tree/home/own' && cp '$data'/* '$tree/home/own' &&
  ln '$tree/home/own/SETUP.FIX' '$tree/home/own/SETUP.BAK'"
mkdir "$tree/rootdir"
cp "$data"/* "$tree/rootdir"
chown 65534:65534 "$tree/rootdir"/*
chmod 600 "$tree/rootdir"/*
ln "$tree/rootdir/SETUP.FIX" "$tree/rootdir/SETUP.BAK"
for allfix in home/own rootdir; do
  rm -f "$tree/reports"/*
  run -G1 -D30 -N "-A$tree/$allfix" "-S$tree/reports"
  worked "the sysop's files in $allfix"
  same_reports "$tree/reports" || fail "the sysop's files in $allfix: the reports differ from root's run's"
done

# The lock file: anything of nobody's of that name, in a shared report
# directory, is refused at once and left there.
mkdir -m 1777 "$tree/locked"
echo "older file report" >"$tree/locked/F0000001.TXT"
lock=$tree/locked/.welkor.lock
for kind in "regular file:echo x > '$lock'" "directory:mkdir '$lock'" \
  "special file (a FIFO or a device):mkfifo '$lock'" "symbolic link:ln -s '$lock.gone' '$lock'"; do
  as_nobody "${kind#*:}"
  before=$(state)
  run -G1 -D30 -N "-A$data" "-S$tree/locked"
  if [ "${kind%%:*}" = "regular file" ]; then
    why="neither this run's user nor the directory's owner"
  else
    why="not a lock file"
  fi
  refused "a lock file as a ${kind%%:*}" "$unwritten !" \
    "$unwritten: $lock is a ${kind%%:*} of nobody (65534), $why: refused as the lock of the reports"
  rm -rf "$lock"
done

# Files of nobody's named like a run's temporary files are not the run's to
# sweep; root's own leftover is.
mkdir -m 1777 "$tree/swept"
planted=".F0000001.TXT.0123456789abcdef .F0000001.TXT.99999999-1 .N0000001.TXT.0123456789abcdef"
for file in $planted; do as_nobody "echo nobody\\'s > '$tree/swept/$file'"; done
echo "root's leftover" >"$tree/swept/.F0000001.TXT.fedcba9876543210"
run -G1 -D30 -N "-A$data" "-S$tree/swept"
worked "nobody's temporary files"
names=$(cd "$tree/swept" && ls -A | tr '\n' ' ')
[ "$names" = "$planted F0000001.TXT N0000001.TXT " ] || fail "nobody's temporary files: left $names"
for file in $planted; do
  if [ "$(stat -c %U "$tree/swept/$file")" != nobody ] || [ "$(cat "$tree/swept/$file")" != "nobody's" ]; then
    fail "nobody's $file was changed"
  fi
done

# Paths that DOS's 255 characters would cut: -S, -A, AF, the current
# directory, far beyond the limit and one character beyond it. Paths at
# the limit still work.
long=$tree/long
while [ ${#long} -le 255 ]; do long=$long/directory; done
fill() { printf '%*s' "$1" '' | tr ' ' "$2"; }
limit=$tree/limit
statistics=$limit/$(fill $((255 - 2 - ${#limit} - 1)) s)  # "-S" and it: 255
current=$limit/$(fill $((254 - ${#limit} - 1)) c)         # it and "\": 255
mkdir -p "$long" "$statistics" "${statistics}s" "$current" "${current}c"
cp -r "$data" "$long/allfix"
before=$(state)
too_long="characters, more than the 255 a path may have, so nothing was read or written"
run -G1 -D30 -N "-A$data" "-S$long"
refused "a long -S" "Path too long !" "Path too long: the -S argument has $((${#long} + 2)) $too_long"
run -G1 -D30 -N "-A$data" "-S${statistics}s"
refused "-S of 256 characters" "Path too long !" "Path too long: the -S argument has 256 $too_long"
run -G1 -D30 -N "-A$long/allfix" "-S$tree/reports"
refused "a long -A" "Path too long !" "Path too long: the -A argument has $((${#long} + 9)) $too_long"
AF=$long/allfix run -G1 -D30 -N "-S$tree/reports"
refused "a long AF" "Path too long !" "Path too long: AF has $((${#long} + 7)) $too_long"
run_in "$long" -G1 -D30 -N "-A$data"
refused "a long current directory" "Path too long !" "Path too long: the current directory has ${#long} $too_long"
run_in "${current}c" -G1 -D30 -N "-A$data"
refused "a current directory of 255 characters" "Path too long !" \
  "Path too long: the current directory has 255 characters: a path may have 255, the \\ that ends a \
directory's name among them, so nothing was read or written"

run -G1 -D30 -N "-A$data" "-S$statistics"
worked "-S of 255 characters"
same_reports "$statistics" || fail "-S of 255 characters: the reports differ from root's run's"
run_in "$current" -G1 -D30 -N "-A$data"
worked "a current directory of 254 characters"
same_reports "$current" || fail "a current directory of 254 characters: the reports differ from root's run's"

# The sysop as root of a user namespace of their own (unshare -r, as a test
# that mounts a file system does): an ordinary user outside it, whose run
# works as itself in the sysop's own directories.
if setpriv --reuid=65534 --regid=65534 --clear-groups unshare -r true 2>/dev/null; then
  cp -r "$data" "$tree/home/nsallfix"
  chown -R 65534:65534 "$tree/home/nsallfix"
  as_nobody "mkdir '$tree/home/ns'"
  status=0
  (cd "$tree/home" && timeout 10 setpriv --reuid=65534 --regid=65534 --clear-groups \
    unshare -r "$program" -G1 -D30 -N "-A$tree/home/nsallfix" "-S$tree/home/ns") \
    >"$work/log/out" 2>"$work/log/err" || status=$?
  worked "root of a user namespace of the sysop's"
  same_reports "$tree/home/ns" || fail "root of a user namespace: the reports differ from root's run's"
fi

echo "safe paths: other users' links, files and locks refused, the sysop's own followed; long paths refused"
exit 0
