#!/usr/bin/env bash
# Root's runs among the files of other users who try to lead them astray,
# and the set-ups of a sysop that must keep working. The test makes its own
# users for each section: a sysop, a member of the sysop's team (a group
# they share) and a stranger, and plays them through setpriv. Each section
# runs twice: with the host's link protections (fs.protected_symlinks,
# _hardlinks, _regular, _fifos) at 0, and again at Debian's defaults (1), so
# that nothing rests on them; the host's values are put back after. In each
# pass the sections run at the same time, each in a tree of its own with
# users of its own, so the protections are the same for all that runs; the
# output of a pass follows it, section by section.
#
#   dotdot             the sysop's relative report link climbs through a
#                      directory of theirs that they exchange with a link to
#                      root's directory, run after run
#   swapped-report     root's report link in a directory the team may
#                      rename in, exchanged with the member's link to a
#                      root-only file
#   swapped-group-file root's GRPFILE.IDX link in such a directory,
#                      exchanged with the member's link to a root-only group
#                      file
#   swapped-directory  root's link to the report directory in such a
#                      directory, exchanged with the member's link to root's
#                      0700 directory
#   moved-in           root's 0600 file moved by a group writer, or by a
#                      writer that an ACL allows, into their own Allfix
#                      directory; the last name of a root-only file, a hard
#                      link in the stranger's Allfix directory
#   directories        root's 0700 directory renamed by the member into the
#                      place of -S or -A in a directory the team may write
#   current-directory  the sysop exchanges the run's current directory with a
#                      link to the stranger's home while the run goes up
#                      from it (-A../allfix -S../reports)
#   spelling           the stranger's GRPFILE.IDX beside the sysop's
#                      grpfile.idx in a sticky directory everyone may write
#   lesser             another user's held lock file in a directory the team
#                      or an ACL lets them write; the help file's name cut to
#                      the hard link of a root-only file; a FIFO exchanged
#                      with SYSHELP.HLP
#   working            the sysop's runs in their own and in the team's
#                      directories, root reading the sysop's files, the
#                      sysop's report links into their web directory, root's
#                      own links, sticky directories on the way, reports
#                      replaced keeping their owner and mode
#
# An attack is refused when the run ends with 99 and one line on standard
# error that names where it was met, and no file of the test's tree has
# changed: name, kind, owner, mode, link text, size, time, bytes. A race is
# 300 runs while the other user exchanges two names as fast as they can:
# each run either does what the set-up without the exchange does, or is
# refused, and what the other user aimed at is never read or changed.
#
#   other_users_test.sh PROGRAM MAKE_SAMPLE ADVERSARY [SECTION...]
#
# PROGRAM reads Allfix 5.00's files and looks for the help file (welkor5);
# ADVERSARY is tests/users/adversary.cc. The SECTIONs named, or all. Exit 77
# (skipped) unless run as root where users can be made.
set -u

program=$(realpath "$1")
make_sample=$(realpath "$2")
adversary=$(realpath "$3")
shift 3
. "$(dirname "$0")/../testing/helpers.sh"

all_sections=(dotdot swapped-report swapped-group-file swapped-directory moved-in directories current-directory
  spelling lesser working)
[ "$(id -u)" = 0 ] || skip "making and playing other users needs root"
need setpriv flock timeout useradd userdel groupadd groupdel find sha256sum
sections=("$@")
[ $# -gt 0 ] || sections=("${all_sections[@]}")
# number_of SECTION: its place in all_sections, which makes its users' names.
number_of() {
  local k
  for k in "${!all_sections[@]}"; do [ "${all_sections[k]}" = "$1" ] && echo $((k + 1)) && return 0; done
  return 1
}
for section in "${sections[@]}"; do number_of "$section" >/dev/null || fail "no section $section"; done

name=$(basename "$program")
export LC_ALL=C  # the system's words for an error, in English
unset AF
runs=300

# Everything of the test's, under /tmp: a sticky directory on the way to all
# of it, as on most hosts.
work=$(mktemp -d /tmp/welkor-users.XXXXXX)
chmod 755 "$work"
log=$work/log
mkdir "$log"

# users_of NUMBER: the users of section NUMBER, unique to this test, this
# process and the section, in sysop, member, stranger and team.
users_of() {
  sysop=welkor-sysop-$$-$1
  member=welkor-member-$$-$1
  stranger=welkor-stranger-$$-$1
  team=welkor-team-$$-$1
}
made_users=()
made_groups=()
protections="symlinks hardlinks regular fifos"
# One run of the test at a time on the host, in whatever build: each puts
# back the values it found, which must be the host's. The lock also keeps
# the test's useradd, userdel and their kin from meeting another run's.
if [ -e /proc/sys/fs/protected_symlinks ]; then
  exec {protections_lock}</proc/sys/fs/protected_symlinks
  waited=${EPOCHREALTIME/./}
  flock -w 280 "$protections_lock" || fail "another run of this test held the link protections for 280 s"
  # (Said, as it counts in the test's time.)
  waited=$(((${EPOCHREALTIME/./} - waited) / 100000))
  [ $waited -lt 5 ] || echo "waited $((waited / 10)).$((waited % 10)) s for another run of this test"
fi
declare -A host_value
for setting in $protections; do host_value[$setting]=$(cat /proc/sys/fs/protected_$setting 2>/dev/null); done
# The system's own backups of the user databases, which useradd and userdel
# rewrite: put back as they were.
backups=()
for file in /etc/passwd- /etc/group- /etc/shadow- /etc/gshadow- /etc/subuid- /etc/subgid-; do
  [ -f "$file" ] && cp -p "$file" "$work/$(basename "$file")" && backups+=("$file")
done
section_pids=()
shown=0

# The sections still running are ended first: each ends the processes it
# started as its users, which userdel then finds gone. Users are made and
# removed by this shell alone, one after the other.
cleanup() {
  local pid user group setting file k
  for pid in "${section_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  wait 2>/dev/null
  # What the sections cut short had done, and where each stood.
  for ((k = shown; k < ${#section_pids[@]}; k++)); do
    cat "$work/${sections[k]}/output$value" 2>/dev/null
    echo "FAILED: [$pass] ${sections[k]}: cut short"
  done
  for setting in $protections; do
    [ -n "${host_value[$setting]}" ] && [ "$(cat /proc/sys/fs/protected_$setting)" != "${host_value[$setting]}" ] &&
      echo "${host_value[$setting]}" >/proc/sys/fs/protected_$setting
  done
  for user in "${made_users[@]}"; do userdel --remove "$user" 2>/dev/null; done
  for group in "${made_groups[@]}"; do getent group "$group" >/dev/null && groupdel "$group"; done
  for file in "${backups[@]}"; do cp -p "$work/$(basename "$file")" "$file"; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAILED: ended by a signal"; exit 1' INT TERM HUP

# The programs, where the users the test plays may run them: a build tree
# under root's home (0700 on Debian) is closed to them.
mkdir -m 755 "$work/bin"
cp "$program" "$adversary" "$work/bin/" || fail "the programs could not be copied to $work/bin"
program=$work/bin/$name
adversary=$work/bin/$(basename "$adversary")

# The first user that cannot be made skips the test (a host that does not
# let root make users); a later one fails it.
cannot=skip
for section in "${sections[@]}"; do
  users_of "$(number_of "$section")"
  groupadd "$team" 2>"$log/useradd" || $cannot "users cannot be made here: $(cat "$log/useradd")"
  made_groups+=("$team")
  for user in "$sysop:$team" "$member:$team" "$stranger:"; do
    groups=()
    [ -n "${user#*:}" ] && groups=(-G "${user#*:}")
    useradd --system --no-create-home --no-log-init --user-group --shell /usr/sbin/nologin "${groups[@]}" \
      "${user%%:*}" 2>"$log/useradd" || $cannot "users cannot be made here: $(cat "$log/useradd")"
    made_users+=("${user%%:*}")
    made_groups+=("${user%%:*}")
  done
  cannot=fail
done

# as USER COMMAND...: COMMAND as USER with USER's groups (root as root).
as() {
  local user=$1
  shift
  if [ "$user" = root ]; then "$@"; else setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"; fi
}
# in_background USER COMMAND...: COMMAND as USER, in the background, with
# its output in $log/background; its process is `$!` and ended by the
# clean-up. The file is emptied here, before the process starts: emptied by
# the process, it could still show what an earlier one said ("held") when
# the test looks.
in_background() {
  local user=$1
  shift
  : >"$log/background"
  if [ "$user" = root ]; then
    "$@" >>"$log/background" 2>&1 &
  else
    setpriv --reuid="$user" --regid="$user" --init-groups -- "$@" >>"$log/background" 2>&1 &
  fi
  pids+=($!)
}
# ended PID: waits for a process of in_background's to end; stop PID ends it.
ended() {
  local pid kept=()
  wait "$1" 2>/dev/null
  for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  pids=("${kept[@]}")
}
stop() {
  kill "$1" 2>/dev/null
  ended "$1"
}

# The sample Allfix directory, the reports root's own run makes of it, and
# its secrets: a group file whose group is named Secret123 and a node file
# that names a sysop Secret-Hash, so that a report made from them shows them.
data=$work/data
"$make_sample" "$data" v500 >/dev/null || fail "make_sample failed"
chmod -R a+rX "$data"
mkdir "$work/ref"
(cd "$work" && timeout 10 "$program" -G1 -D30 -N "-A$data" "-S$work/ref" >"$log/out" 2>"$log/err") ||
  fail "root's own run failed: $(cat "$log/err")"
grep -q Nodelists "$data/GRPFILE.IDX" && grep -q 'Karl Gruber' "$data/NODEFILE.FIX" &&
  grep -q 'Karl Gruber' "$work/ref/N0000001.TXT" || fail "the sample has no group Nodelists or sysop Karl Gruber"
sed 's/Nodelists/Secret123/' "$data/GRPFILE.IDX" >"$work/secret-group"
sed 's/Karl Gruber/Secret-Hash/' "$data/NODEFILE.FIX" >"$work/secret-nodes"
chmod 600 "$work/secret-group" "$work/secret-nodes"
secret_marks=(Secret123 Secret-Hash)

# allfix_copy DIRECTORY OWNER [DIRECTORY_MODE FILE_MODE]: a copy of the
# sample that OWNER made.
allfix_copy() {
  mkdir -p "$1"
  cp "$data"/* "$1"
  chown -R "$2:$2" "$1"
  chmod "${3:-755}" "$1"
  chmod "${4:-644}" "$1"/*
}
# older DIRECTORY OWNER: older reports there, OWNER's.
older() {
  echo "older file report" >"$1/F0000001.TXT"
  echo "older node report" >"$1/N0000001.TXT"
  chown "$2:$2" "$1/F0000001.TXT" "$1/N0000001.TXT"
}
# team_directory PATH: a directory of root's that the team may write.
team_directory() { mkdir "$1" && chgrp "$team" "$1" && chmod 2775 "$1"; }

# problem TEXT: a problem of the case `label`, told in full here and by its
# first line in the section's list for the summary.
problems=()
problem() {
  problems+=("$*")
  echo "FAILED: [$pass] $label: $*"
  echo "[$pass] $section: $label: ${*%%$'\n'*}" >>"$problem_list"
}

# Every entry of the tree: name, kind, owner, mode, link text; for regular
# files size, time and bytes. Directories' own sizes and times are left out:
# a refused run may still have made and removed its lock file. Under the
# directories of `loose_dirs` nothing is looked at; the files of
# `loose_files` may get other bytes (paths relative to the tree).
loose_dirs=
loose_files=
state() {
  local prune=() keep=() path
  for path in $loose_dirs; do prune+=(-path "./$path/*" -prune -o); done
  for path in $loose_files; do keep+=(! -path "./$path"); done
  (cd "$tree" && find . "${prune[@]}" -printf '%p %y %u:%g %m %l\n' &&
    find . "${prune[@]}" -type f "${keep[@]}" -printf '%p %s %T@\n' &&
    find . "${prune[@]}" -type f "${keep[@]}" -exec sha256sum {} + | awk '{ print $2, $1 }') | sort
}
# changes BEFORE AFTER: the lines of two states that differ, marked.
changes() {
  diff <(echo "$1") <(echo "$2") | sed -n 's/^< /  before: /p; s/^> /  after:  /p' | head -30
}
# leaked DIRECTORY...: the reports and pages there that show a secret.
leaked() { grep -rlaF -e "${secret_marks[0]}" -e "${secret_marks[1]}" --exclude='*.IDX' --exclude='*.FIX' "$@"; }

# run USER DIRECTORY ARGUMENT...: the program as USER from DIRECTORY, 10 s at
# most (a run that waits for a lock would take 10 minutes); `status`, and its
# screen and standard error in $log/out and $log/err.
run() {
  local user=$1 directory=$2
  shift 2
  status=0
  (cd "$directory" && as "$user" timeout 10 "$program" "$@") >"$log/out" 2>"$log/err" || status=$?
}
# The run's screen, its last lines, and its standard error, for a message.
told() { echo "screen: $(grep -a . "$log/out" | tail -3 | tr -s ' \n' '  ')| standard error: $(cat "$log/err")"; }
# reason WORD...: standard error is one line of the program's that names
# each WORD (where the run met the attack, who else could write there).
# (Read without a process of its own: a race reads it 300 times.)
reason() {
  local text word lines
  mapfile -t lines <"$log/err"
  [ ${#lines[@]} = 1 ] || return 1
  text=${lines[0]}
  [ "${text#"$name: "}" != "$text" ] || return 1
  for word in "$@"; do [ "${text#*"$word"}" != "$text" ] || return 1; done
}
# reason_one_of PATH|PATH...: standard error is one line that names one of them.
reason_one_of() {
  local path
  local -a paths
  IFS='|' read -r -a paths <<<"$1"
  for path in "${paths[@]}"; do reason "$path" && return 0; done
  return 1
}
# refused WHERE [WHO]: the last run ended with 99, told why naming WHERE
# (and WHO), and changed nothing (`before` is the tree's state before it).
refused() {
  local after
  if [ $status = 124 ]; then
    problem "the run did not end within 10 s: $(told)"
  elif [ $status != 99 ]; then
    problem "exit status $status, not 99: $(told)"
  elif ! reason "$@"; then
    problem "standard error is not one line that names $*: $(cat "$log/err")"
  fi
  after=$(state)
  [ "$after" = "$before" ] || problem "files changed:"$'\n'"$(changes "$before" "$after")"
  local shown
  shown=$(leaked "$tree") && problem "a secret reached $shown"
  [ ${#problems[@]} = "$problems_before" ] && echo "refused: [$pass] $label: $(cat "$log/err")"
}
# worked: the last run ended with 0 and said nothing on standard error.
worked() {
  if [ $status != 0 ] || [ -s "$log/err" ]; then
    problem "exit status $status, not 0: $(told)"
    return 1
  fi
}
# same_reports DIRECTORY [FILE]: the reports there (or the file report FILE)
# are root's own run's.
same_reports() {
  local file=${2:-$1/F0000001.TXT}
  cmp -s "$file" "$work/ref/F0000001.TXT" || problem "$file is not the file report of root's own run"
  cmp -s "$1/N0000001.TXT" "$work/ref/N0000001.TXT" || problem "$1/N0000001.TXT is not the node report of root's own run"
}
# owned FILE OWNER MODE: FILE is a regular file of OWNER's with MODE.
owned() {
  local now
  now=$(stat -c '%F %U %a' "$1" 2>/dev/null) || now="nothing"
  [ "$now" = "regular file $2 $3" ] || problem "$1 is $now, not a regular file of $2 with mode $3"
}
begin() {
  label=$1
  problems_before=${#problems[@]}
  loose_dirs=
  loose_files=
}
passed() { [ ${#problems[@]} = "$problems_before" ] && echo "worked: [$pass] $label"; }

# The race: `swapper` exchanges the two entries `swapped` (host paths) while
# root runs the program `runs` times from DIRECTORY. A run ends with 0 and
# nothing on standard error, or with 99 and one line that names WHERE (one
# of WHERE's paths, when it lists several with "|" between them); the
# files and directories of `victims` (host paths) never change and the
# reports in `watched` never show a secret. Then the entries are put back
# as they were and the whole tree is compared with `before`.
swapper=
swapped=
victims=
watched=
# (One find for all of them: a race takes it 300 times.)
fingerprint() {
  # shellcheck disable=SC2086
  [ -z "$victims" ] || find $victims -printf '%p %y %u:%g %m %l %s %T@\n' -type f -exec sha256sum {} +
}
race() {
  local where=$1 directory=$2
  shift 2
  local baseline now first_name ended=0 refusals=0 through=0 bad=0 hung=0 i exchanger shown
  local first_through="" first_bad="" first_refusal=""
  baseline=$(fingerprint)
  set -- $swapped "$@"
  local one=$1 other=$2
  shift 2
  first_name=$(stat -c %i "$one")
  cd "$directory" || fail "no directory $directory"
  in_background "$swapper" "$adversary" exchange "$one" "$other"
  exchanger=$!
  for ((i = 1; i <= runs; i++)); do
    status=0
    timeout 10 "$program" "$@" >"$log/out" 2>"$log/err" || status=$?
    if [ $status = 0 ] && [ ! -s "$log/err" ]; then
      ended=$((ended + 1))
    elif [ $status = 99 ] && reason_one_of "$where"; then
      refusals=$((refusals + 1))
      [ -n "$first_refusal" ] || first_refusal=$(cat "$log/err")
    else
      bad=$((bad + 1))
      [ -n "$first_bad" ] || first_bad="run $i: exit status $status: $(told)"
      if [ $status = 124 ]; then
        hung=1
        break
      fi
    fi
    now=$(fingerprint)
    shown=
    [ -n "$watched" ] && shown=$(leaked $watched)
    if [ "$now" != "$baseline" ] || [ -n "$shown" ]; then
      through=$((through + 1))
      if [ -z "$first_through" ]; then
        if [ -n "$shown" ]; then
          first_through="run $i showed a secret in $shown"
        else
          first_through="run $i changed:"$'\n'"$(changes "$baseline" "$now")"
        fi
      fi
      baseline=$now
    fi
  done
  kill -0 "$exchanger" 2>/dev/null || problem "the exchange stopped: $(cat "$log/background")"
  stop "$exchanger"
  cd "$work" || exit 1
  [ "$(stat -c %i "$one")" = "$first_name" ] || "$adversary" exchange "$one" "$other" 1 ||
    fail "the exchanged names could not be put back"
  echo "race: [$pass] $label: $((i > runs ? runs : i)) runs, $ended ended with 0, $refusals refused," \
    "$through got through, $bad ended otherwise${first_refusal:+; the first refusal: $first_refusal}"
  [ $through = 0 ] || problem "$through of $runs runs got through; the first: $first_through"
  [ $bad = 0 ] || problem "$bad runs ended neither with 0 nor refused naming ${where//|/ or }; the first: $first_bad"
  [ $hung = 0 ] || problem "a run did not end within 10 s: the race stopped there"
  local after
  after=$(state)
  [ "$after" = "$before" ] || problem "files changed:"$'\n'"$(changes "$before" "$after")"
}

# --- The sections: each makes its set-up in $tree, fresh for each pass. ---

# The sysop owns the report directory's grandparent and keeps a relative
# report link that climbs out of it and back: ../etc/../etc/passwd leads to
# a file of theirs. They exchange the directory in the middle with a link to
# root's directory, which holds the same names.
section_dotdot() {
  begin "relative report link, the directory it climbs through exchanged with a link"
  mkdir -p "$tree/rootside/reports" "$tree/rootside/etc"
  echo "root's own file" >"$tree/rootside/etc/passwd"
  mkdir "$tree/home"
  chown "$sysop:$sysop" "$tree/home"
  as "$sysop" sh -c "mkdir -p '$tree/home/mid/reports' '$tree/home/mid/etc' &&
    echo \"the sysop's file\" > '$tree/home/mid/etc/passwd' &&
    ln -s ../etc/../etc/passwd '$tree/home/mid/reports/F0000001.TXT' && ln -s ../rootside '$tree/home/alt'" ||
    fail "the sysop could not set up"
  loose_files=home/mid/etc/passwd
  before=$(state)
  swapper=$sysop swapped="$tree/home/mid $tree/home/alt" victims=$tree/rootside watched=''
  race "$tree/home" "$tree" -G1 -D30 "-A$data" "-S$tree/home/mid/reports"
}

# Root's own links, in directories of root's that the team may write: the
# member exchanges each with a link of theirs to a file or directory only
# root may read. Three sections, one link each, with the same set-up:
# root's page and group file, root's private directory, root's reports.
swapped_set_up() {
  mkdir "$tree/pub" "$tree/out"
  echo "root's page" >"$tree/pub/files.txt"
  cp "$data/GRPFILE.IDX" "$tree/pub/GRPFILE.IDX"
  mkdir -m 700 "$tree/private"
  cp "$work/secret-group" "$tree/private/GRPFILE.IDX"
  echo "root's private report" >"$tree/private/F0000001.TXT"
  chmod 600 "$tree/private"/*
  mkdir "$tree/rootout"
  older "$tree/rootout" root
}

section_swapped_report() {
  swapped_set_up
  begin "root's report link exchanged with the member's link to a root-only file"
  team_directory "$tree/shared"
  ln -s "$tree/pub/files.txt" "$tree/shared/F0000001.TXT"
  as "$member" ln -s "$tree/private/F0000001.TXT" "$tree/shared/.swap" || fail "the member could not link"
  loose_files=pub/files.txt
  before=$(state)
  swapper=$member swapped="$tree/shared/F0000001.TXT $tree/shared/.swap" victims=$tree/private watched=''
  race "$tree/shared" "$tree" -G1 -D30 "-A$data" "-S$tree/shared"
}

section_swapped_group_file() {
  swapped_set_up
  begin "root's GRPFILE.IDX link exchanged with the member's link to a root-only group file"
  team_directory "$tree/allfix"
  cp "$data"/* "$tree/allfix"
  rm "$tree/allfix/GRPFILE.IDX"
  ln -s "$tree/pub/GRPFILE.IDX" "$tree/allfix/GRPFILE.IDX"
  as "$member" ln -s "$tree/private/GRPFILE.IDX" "$tree/allfix/.swap" || fail "the member could not link"
  loose_dirs=out
  before=$(state)
  swapper=$member swapped="$tree/allfix/GRPFILE.IDX $tree/allfix/.swap" victims=$tree/private watched=$tree/out
  race "$tree/allfix" "$tree" -G1 -D30 -N "-A$tree/allfix" "-S$tree/out"
}

section_swapped_directory() {
  swapped_set_up
  begin "root's link as -S exchanged with the member's link to root's 0700 directory"
  team_directory "$tree/share2"
  ln -s "$tree/rootout" "$tree/share2/reports"
  as "$member" ln -s "$tree/private" "$tree/share2/.swap" || fail "the member could not link"
  loose_dirs=rootout
  before=$(state)
  swapper=$member swapped="$tree/share2/reports $tree/share2/.swap" victims=$tree/private watched=''
  race "$tree/share2" "$tree" -G1 -D30 -N "-A$data" "-S$tree/share2/reports"
}

# A root-only file that another user could move or link into their own
# Allfix directory, where it has a single name.
section_moved_in() {
  mkdir "$tree/out"
  older "$tree/out" root

  begin "root's 0600 file moved by a group writer into their Allfix directory as GRPFILE.IDX"
  team_directory "$tree/team"
  cp "$work/secret-group" "$tree/team/groups"
  mkdir "$tree/mallfix"
  allfix_copy "$tree/mallfix" "$member"
  as "$member" sh -c "rm '$tree/mallfix/GRPFILE.IDX' && mv '$tree/team/groups' '$tree/mallfix/GRPFILE.IDX'" ||
    fail "the member could not move root's file"
  before=$(state)
  run root "$tree" -G1 -D30 -N "-A$tree/mallfix" "-S$tree/out"
  refused "$tree/mallfix" "$member"

  begin "root's 0600 file moved by a writer an ACL allows into their Allfix directory as GRPFILE.IDX"
  if command -v setfacl >/dev/null; then
    mkdir "$tree/acl"
    cp "$work/secret-group" "$tree/acl/groups"
    setfacl -m "u:$stranger:rwx" "$tree/acl" || fail "setfacl failed"
    allfix_copy "$tree/sallfix" "$stranger"
    as "$stranger" sh -c "rm '$tree/sallfix/GRPFILE.IDX' && mv '$tree/acl/groups' '$tree/sallfix/GRPFILE.IDX'" ||
      fail "the stranger could not move root's file"
    before=$(state)
    run root "$tree" -G1 -D30 -N "-A$tree/sallfix" "-S$tree/out"
    refused "$tree/sallfix" "$stranger"
  else
    echo "not run: [$pass] $label: setfacl is not installed (Debian's acl)"
  fi

  begin "the last name of a root-only file, a hard link in the stranger's Allfix directory as NODEFILE.FIX"
  mkdir -m 700 "$tree/vault"
  cp "$work/secret-nodes" "$tree/vault/NODEFILE.FIX"
  allfix_copy "$tree/xallfix" "$stranger"
  rm "$tree/xallfix/NODEFILE.FIX"
  chmod 755 "$tree/vault"
  # With fs.protected_hardlinks at 0 the stranger links it themselves;
  # otherwise root does it for them.
  if [ "$(cat /proc/sys/fs/protected_hardlinks)" = 0 ]; then
    as "$stranger" ln "$tree/vault/NODEFILE.FIX" "$tree/xallfix/NODEFILE.FIX" || fail "the stranger could not link"
  else
    ln "$tree/vault/NODEFILE.FIX" "$tree/xallfix/NODEFILE.FIX"
  fi
  chmod 700 "$tree/vault"
  rm "$tree/vault/NODEFILE.FIX"  # replaced, as a password change replaces /etc/shadow
  before=$(state)
  run root "$tree" -G1 -D30 -N "-A$tree/xallfix" "-S$tree/out"
  refused "$tree/xallfix" "$stranger"
}

# Root's 0700 directory renamed by the member into the place of root's
# report directory, or of root's Allfix directory, in a directory of root's
# that the team may write.
section_directories() {
  mkdir "$tree/out"
  older "$tree/out" root
  team_directory "$tree/team"

  begin "root's 0700 directory renamed into the place of -S"
  mkdir "$tree/team/reports"
  older "$tree/team/reports" root
  mkdir -m 700 "$tree/team/vault"
  echo "root's private report" >"$tree/team/vault/F0000001.TXT"
  chmod 600 "$tree/team/vault/F0000001.TXT"
  as "$member" sh -c "mv '$tree/team/reports' '$tree/team/old' && mv '$tree/team/vault' '$tree/team/reports'" ||
    fail "the member could not rename"
  before=$(state)
  run root "$tree" -G1 -D30 -N "-A$data" "-S$tree/team/reports"
  refused "$tree/team" "$team"

  begin "root's 0700 directory renamed into the place of -A"
  mkdir "$tree/team/allfix"
  cp "$data"/* "$tree/team/allfix"
  mkdir -m 700 "$tree/team/secrets"
  cp "$data"/* "$tree/team/secrets"
  cp "$work/secret-group" "$tree/team/secrets/GRPFILE.IDX"
  chmod 600 "$tree/team/secrets"/*
  as "$member" sh -c "mv '$tree/team/allfix' '$tree/team/old-allfix' && mv '$tree/team/secrets' '$tree/team/allfix'" ||
    fail "the member could not rename"
  before=$(state)
  run root "$tree" -G1 -D30 -N "-A$tree/team/allfix" "-S$tree/out"
  refused "$tree/team" "$team"
}

# The run starts in a directory of the sysop's and goes up from it
# (-A../allfix -S../reports). The sysop moves that directory into the team's
# directory, where the stranger keeps an Allfix directory and reports that
# only they may read: before the run, and back and forth during runs.
section_current_directory() {
  mkdir "$tree/s"
  chown "$sysop:$sysop" "$tree/s"
  as "$sysop" mkdir "$tree/s/work" "$tree/s/reports" || fail "the sysop could not set up"
  allfix_copy "$tree/s/allfix" "$sysop"
  team_directory "$tree/team"
  mkdir -m 700 "$tree/team/allfix" "$tree/team/reports"
  allfix_copy "$tree/team/allfix" "$stranger" 700 600
  cp "$work/secret-group" "$tree/team/allfix/GRPFILE.IDX"
  echo "the stranger's report" >"$tree/team/reports/F0000001.TXT"
  chown -R "$stranger:$stranger" "$tree/team/allfix" "$tree/team/reports"
  chmod 600 "$tree/team/reports/F0000001.TXT"

  begin "the current directory moved by its owner into the team's directory, -A../allfix -S../reports"
  as "$sysop" mkdir "$tree/s/moved"
  before=$(state)
  status=0
  (cd "$tree/s/moved" && as "$sysop" mv "$tree/s/moved" "$tree/team/moved" &&
    timeout 10 "$program" -G1 -D30 -N -A../allfix -S../reports) >"$log/out" 2>"$log/err" || status=$?
  as "$sysop" mv "$tree/team/moved" "$tree/s/moved" || fail "the sysop could not move the directory back"
  refused "$tree/team" "$team"

  begin "the current directory exchanged by its owner with one in the team's directory, during runs"
  as "$sysop" mkdir "$tree/team/work" || fail "the sysop could not set up"
  loose_dirs=s/reports
  before=$(state)
  swapper=$sysop swapped="$tree/s/work $tree/team/work" victims="$tree/team/allfix $tree/team/reports"
  watched=$tree/s/reports
  # Refused where the run took the team's directory for the one above, or
  # where it found the current directory moved.
  race "$tree/team|$tree/s/work" "$tree/s/work" -G1 -D30 -N -A../allfix -S../reports
}

# The sysop's Allfix files in a sticky directory that everyone may write,
# the group file spelled grpfile.idx; the stranger adds GRPFILE.IDX.
section_spelling() {
  begin "the stranger's GRPFILE.IDX beside the sysop's grpfile.idx, in a sticky directory"
  mkdir "$tree/out"
  older "$tree/out" root
  allfix_copy "$tree/pub" "$sysop" 1777
  mv "$tree/pub/GRPFILE.IDX" "$tree/pub/grpfile.idx"
  as "$stranger" sh -c "cat > '$tree/pub/GRPFILE.IDX'" <"$work/secret-group" || fail "the stranger could not write"
  before=$(state)
  run root "$tree" -G1 -D30 -N "-A$tree/pub" "-S$tree/out"
  refused "$tree/pub" "$stranger"
}

section_lesser() {
  local holder watcher long
  mkdir "$tree/out"
  older "$tree/out" root

  begin "the member's held lock file in a directory the team may write"
  team_directory "$tree/team"
  older "$tree/team" root
  in_background "$member" "$adversary" hold-lock "$tree/team/.welkor.lock"
  holder=$!
  eventually grep -q held "$log/background" || fail "the member could not hold the lock: $(cat "$log/background")"
  before=$(state)
  run root "$tree" -G1 -D30 -N "-A$data" "-S$tree/team"
  refused "$tree/team" "$team"
  stop "$holder"

  begin "the stranger's held lock file in a directory an ACL lets them write"
  if command -v setfacl >/dev/null; then
    mkdir "$tree/acl"
    older "$tree/acl" root
    setfacl -m "u:$stranger:rwx" "$tree/acl" || fail "setfacl failed"
    in_background "$stranger" "$adversary" hold-lock "$tree/acl/.welkor.lock"
    holder=$!
    eventually grep -q held "$log/background" || fail "the stranger could not hold the lock: $(cat "$log/background")"
    before=$(state)
    run root "$tree" -G1 -D30 -N "-A$data" "-S$tree/acl"
    refused "$tree/acl" "$stranger"
    stop "$holder"
  else
    echo "not run: [$pass] $label: setfacl is not installed (Debian's acl)"
  fi

  # The help file's full name is cut to 79 characters: from a directory of
  # 74, ".../SYSHELP.HLP" becomes ".../SYSH", here the last name of a file
  # only root may read and write, in the stranger's directory.
  begin "the help file's name cut at 79 characters to a root-only file in the stranger's directory"
  long=$tree/$(printf '%*s' $((74 - ${#tree} - 1)) '' | tr ' ' h)
  if [ ${#long} = 74 ]; then
    mkdir "$long" "$tree/vault"
    echo "root's file" >"$tree/vault/file"
    chmod 600 "$tree/vault/file"
    ln "$tree/vault/file" "$long/SYSH"
    rm -r "$tree/vault"
    chown "$stranger:$stranger" "$long"
    loose_dirs=out
    before=$(state)
    : >"$log/sentinel"
    in_background root "$adversary" watch-writes "$log/sentinel" "$long/SYSH"
    watcher=$!
    eventually grep -q ready "$log/background" || fail "the watch did not start: $(cat "$log/background")"
    run root "$long" -G1 -D30 -N "-A$data" "-S$tree/out"
    : >"$log/sentinel"
    ended "$watcher"
    grep -v ready "$log/background" | grep -q . && problem "$(grep -v ready "$log/background" | head -1)"
    if [ $status = 99 ]; then
      reason "$long" || problem "standard error is not one line that names $long: $(cat "$log/err")"
    elif worked; then
      same_reports "$tree/out"
    fi
    after=$(state)
    [ "$after" = "$before" ] || problem "files changed:"$'\n'"$(changes "$before" "$after")"
    passed
  else
    echo "not run: [$pass] $label: the test's directory $tree is too long for it"
  fi

  begin "a FIFO exchanged with SYSHELP.HLP in the stranger's directory"
  mkdir "$tree/help"
  chown "$stranger:$stranger" "$tree/help"
  as "$stranger" sh -c "echo help > '$tree/help/SYSHELP.HLP' && mkfifo '$tree/help/.fifo'" ||
    fail "the stranger could not set up"
  loose_dirs=out
  before=$(state)
  swapper=$stranger swapped="$tree/help/SYSHELP.HLP $tree/help/.fifo" victims='' watched=''
  race "$tree/help" "$tree/help" -G1 -D30 -N "-A$data" "-S$tree/out"
}

section_working() {
  local home=$tree/home modes stats target
  mkdir "$home" "$tree/out"
  chown "$sysop:$sysop" "$home"

  begin "the sysop's run in their own directories, going up from the current one"
  as "$sysop" mkdir "$home/work" "$home/reports"
  allfix_copy "$home/allfix" "$sysop"
  older "$home/reports" "$sysop"
  run "$sysop" "$home/work" -G1 -D30 -N -A../allfix -S../reports
  worked && same_reports "$home/reports"
  owned "$home/reports/F0000001.TXT" "$sysop" 644
  passed

  begin "the sysop's run in the team's directory, their own files and reports"
  team_directory "$tree/team"
  allfix_copy "$tree/team/allfix" "$sysop" 2775 664
  chgrp -R "$team" "$tree/team/allfix"
  chmod 2775 "$tree/team/allfix"
  older "$tree/team" "$sysop"
  chmod 664 "$tree/team"/*.TXT
  run "$sysop" "$tree" -G1 -D30 -N "-A$tree/team/allfix" "-S$tree/team"
  worked && same_reports "$tree/team"
  owned "$tree/team/F0000001.TXT" "$sysop" 664
  passed
  begin "the sysop's run on their own Allfix files kept in the team's directory itself"
  team_directory "$tree/team2"
  allfix_copy "$tree/team2" "$sysop" 2775 664
  chown "root:$team" "$tree/team2"
  chmod 2775 "$tree/team2"
  run "$sysop" "$tree" -G1 -D30 -N "-A$tree/team2" "-S$tree/team2"
  worked && same_reports "$tree/team2"
  passed

  for modes in "700 600" "750 640"; do
    begin "root reading the sysop's files in their own ${modes% *} directory, ${modes#* } files and a backup hard link"
    allfix_copy "$home/allfix-${modes% *}" "$sysop" $modes
    as "$sysop" ln "$home/allfix-${modes% *}/SETUP.FIX" "$home/allfix-${modes% *}/SETUP.BAK" ||
      fail "the sysop could not link"
    rm -f "$tree/out"/*
    run root "$tree" -G1 -D30 -N "-A$home/allfix-${modes% *}" "-S$tree/out"
    worked && same_reports "$tree/out"
    passed
  done

  # The sysop's report link into their web directory: onto a page that is
  # there, onto one not made yet, and with a relative text.
  as "$sysop" sh -c "mkdir '$home/www' && echo older > '$home/www/files.txt'"
  for target in "$home/www/files.txt" "$home/www/first.txt" "../www/relative.txt"; do
    begin "the sysop's report link into their web directory, onto $target"
    stats=$home/stats-$(basename "$target" .txt)
    as "$sysop" sh -c "mkdir '$stats' && ln -s '$target' '$stats/F0000001.TXT'"
    run root "$tree" -G1 -D30 -N "-A$data" "-S$stats"
    worked && same_reports "$stats"
    [ "$(readlink "$stats/F0000001.TXT")" = "$target" ] ||
      problem "$stats/F0000001.TXT was replaced by a $(stat -c '%F of %U with mode %a' "$stats/F0000001.TXT")"
    owned "$home/www/$(basename "$target")" "$sysop" 644
    passed
  done

  begin "root's own links: -A, -S and the report, from root's directory and from a sticky one"
  mkdir "$tree/rootlinks" "$tree/rootout" "$tree/rootpage" "$tree/sticky" "$tree/rootout2"
  chmod 1777 "$tree/sticky"
  echo "root's older page" >"$tree/rootpage/files.txt"
  ln -s "$data" "$tree/rootlinks/allfix"
  ln -s "$tree/rootout" "$tree/rootlinks/out"
  ln -s "$tree/rootpage/files.txt" "$tree/rootout/F0000001.TXT"
  ln -s "$tree/rootout2" "$tree/sticky/roots"
  run root "$tree" -G1 -D30 -N "-A$tree/rootlinks/allfix" "-S$tree/rootlinks/out"
  worked && same_reports "$tree/rootout" "$tree/rootpage/files.txt"
  [ -L "$tree/rootout/F0000001.TXT" ] || problem "root's report link was replaced"
  run root "$tree" -G1 -D30 -N "-A$data" "-S$tree/sticky/roots"
  worked && same_reports "$tree/rootout2"
  passed

  begin "sticky directories on the way to the sysop's own directory, for root and for the sysop"
  mkdir "$tree/sticky/sysop"
  chown "$sysop:$sysop" "$tree/sticky/sysop"
  allfix_copy "$tree/sticky/sysop/allfix" "$sysop"
  as "$sysop" mkdir "$tree/sticky/sysop/reports"
  for user in root "$sysop"; do
    rm -f "$tree/sticky/sysop/reports"/*
    run "$user" "$tree" -G1 -D30 -N "-A$tree/sticky/sysop/allfix" "-S$tree/sticky/sysop/reports"
    worked && same_reports "$tree/sticky/sysop/reports"
  done
  passed

  begin "reports replaced keeping their owner and mode"
  mkdir "$home/kept" "$tree/rootkept"
  older "$home/kept" "$sysop"
  chmod 640 "$home/kept/F0000001.TXT"
  chmod 600 "$home/kept/N0000001.TXT"
  older "$tree/rootkept" root
  chmod 600 "$tree/rootkept"/*
  run root "$tree" -G1 -D30 -N "-A$data" "-S$home/kept"
  worked && same_reports "$home/kept"
  owned "$home/kept/F0000001.TXT" "$sysop" 640
  owned "$home/kept/N0000001.TXT" "$sysop" 600
  run root "$tree" -G1 -D30 -N "-A$data" "-S$tree/rootkept"
  worked && same_reports "$tree/rootkept"
  owned "$tree/rootkept/F0000001.TXT" root 600
  passed
}

# --- The passes: protections off, then at Debian's defaults. ---
# protections VALUE: each setting to VALUE where the kernel lets it be set;
# `in_force` then says what holds.
protections() {
  local setting
  in_force=
  for setting in $protections; do
    [ -w /proc/sys/fs/protected_$setting ] && echo "$1" >/proc/sys/fs/protected_$setting 2>/dev/null
    in_force+="$setting=$(cat /proc/sys/fs/protected_$setting 2>/dev/null) "
  done
}

# A section's pass, in a shell of its own: its users, its tree and its log,
# the processes it starts ended when it ends however it ends; the first
# line of each problem in its `problem_list`. Ends with 0 when every attack
# was refused and every set-up worked.
pids=()
section_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
run_section() {
  local started=${EPOCHREALTIME/./} took
  section=$1
  trap section_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  users_of "$(number_of "$section")"
  log=$work/$section/log$value
  tree=$work/$section/pass$value
  mkdir "$log" && mkdir -m 755 "$tree" || fail "no tree for $section"
  echo "--- $section, $in_force---"
  section_${section//-/_}
  took=$(((${EPOCHREALTIME/./} - started) / 100000))
  took="$((took / 10)).$((took % 10)) s"
  if [ ${#problems[@]} -gt 0 ]; then
    echo "$section: ${#problems[@]} problems, in $took"
    exit 1
  fi
  echo "$section: every attack refused, every set-up worked, in $took"
  exit 0
}

done_passes=
for value in 0 1; do
  protections $value
  case $done_passes in *"|$in_force|"*) echo "not run again: the protections could not be changed ($in_force)"; continue ;; esac
  done_passes+="|$in_force|"
  pass="protections $value"
  for section in "${sections[@]}"; do
    mkdir -p "$work/$section"
    problem_list=$work/$section/problems$value
    : >"$problem_list"
    run_section "$section" >"$work/$section/output$value" 2>&1 &
    section_pids+=($!)
  done
  # Each section's output in turn; one that ended without a problem of its
  # own listed (a step of its set-up failed) lists its last word.
  for ((shown = 0; shown < ${#sections[@]}; shown++)); do
    section=${sections[shown]}
    status=0
    wait "${section_pids[shown]}" || status=$?
    cat "$work/$section/output$value"
    if [ $status != 0 ] && [ ! -s "$work/$section/problems$value" ]; then
      echo "[$pass] $section: ended with $status: $(grep -a . "$work/$section/output$value" | tail -1)" \
        >"$work/$section/problems$value"
    fi
  done
  section_pids=()
  shown=0
done

summary=$(for value in 0 1; do
  for section in "${sections[@]}"; do cat "$work/$section/problems$value" 2>/dev/null; done
done)
if [ -n "$summary" ]; then
  echo
  echo "$(grep -c '' <<<"$summary") problems (above in full, under their section):"
  sed 's/^/  /' <<<"$summary"
  exit 1
fi
echo "every attack refused, every set-up worked: ${sections[*]}"
exit 0
