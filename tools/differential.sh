#!/usr/bin/env bash
# differential.sh NEW_BUILD_DIR BASE_DIR
# BASE_DIR holds the four programs of another build and its tools/make_sample and
# tools/make_bench_data (a build directory does), e.g. a build of the commit before a refactoring.
# Runs the four programs of NEW_BUILD_DIR and of the baseline on the same cases, with the date
# fixed, and compares every report, stdout, stderr and exit code. Prints each difference; the
# last line gives the count. Cases: samples and generated directories of both generations (in
# order and shuffled), damaged directories, bad arguments, --help/--version.
set -uo pipefail
command -v faketime >/dev/null || { echo "differential: needs faketime (apt-get install faketime)" >&2; exit 2; }
new=$(cd "$1" && pwd)
base=$(cd "${2:?usage: differential.sh NEW_BUILD_DIR BASE_DIR}" && pwd)
fixed='@2026-12-18 12:00:00'; export TZ=UTC
fake() { faketime -f "$fixed" "$@"; }
work=$(mktemp -d /tmp/differential.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
data=$work/data
mkdir -p "$data"
gen=$base/tools
fake "$gen/make_sample" "$data/sample-pre500" pre500 >/dev/null
fake "$gen/make_sample" "$data/sample-v500" v500 >/dev/null
fake "$gen/make_bench_data" "$data/gen-pre500" pre500 20000 300 1500 30 >/dev/null
fake "$gen/make_bench_data" "$data/gen-v500" v500 20000 300 1500 30 shuffled >/dev/null
fake "$gen/make_bench_data" "$data/gen-pre500-shuf" pre500 5000 100 200 30 shuffled >/dev/null
fake "$gen/make_bench_data" "$data/gen-v500-ord" v500 5000 100 200 30 >/dev/null
# Odd records (negative sizes, months 0 to 15, tags of the whole field, positions outside the file
# or between records, an index ending in part of an entry), by whichever build's generator makes them.
for g in pre500 v500; do
  for tools in "$new/tools" "$gen"; do
    fake "$tools/make_bench_data" "$data/odd-$g" $g 30000 300 1500 30 odd >/dev/null 2>&1 && break
    rm -rf "$data/odd-$g"
  done
done

# Damaged copies of each sample.
ci() { find "$1" -maxdepth 1 -iname "$2" | head -n 1; }
for g in pre500 v500; do
  src=$data/sample-$g
  d() { rm -rf "$data/$1-$g"; cp -r "$src" "$data/$1-$g"; echo "$data/$1-$g"; }
  x=$(d fixcut); truncate -s 1000 "$(ci "$x" STATFILE.FIX)"
  x=$(d idx0); truncate -s 0 "$(ci "$x" STATFILE.IDX)"
  x=$(d idxodd); f=$(ci "$x" STATFILE.IDX); truncate -s $(( $(stat -c %s "$f") - 3 )) "$f"
  x=$(d setup0); truncate -s 0 "$(ci "$x" SETUP.FIX)"
  x=$(d setup5k); truncate -s 5000 "$(ci "$x" SETUP.FIX)"
  x=$(d node0); truncate -s 0 "$(ci "$x" NODEFILE.FIX)"
  x=$(d nodecut); f=$(ci "$x" NODEFILE.FIX); truncate -s $(( $(stat -c %s "$f") - 100 )) "$f"
  x=$(d nogrp); rm -f "$(ci "$x" GRPFILE.IDX)"
  x=$(d noareas); rm -f "$(ci "$x" FAREAS.IDX)"
  x=$(d nonode); rm -f "$(ci "$x" NODEFILE.FIX)"
  x=$(d nosetup); rm -f "$(ci "$x" SETUP.FIX)"
  x=$(d noidx); rm -f "$(ci "$x" STATFILE.IDX)"
  x=$(d nofix); rm -f "$(ci "$x" STATFILE.FIX)"
  x=$(d empty); truncate -s 0 "$(ci "$x" STATFILE.FIX)" "$(ci "$x" STATFILE.IDX)"
done

cases=$work/cases
: >"$cases"
add() { printf '%s\n' "$*" >>"$cases"; }
for dir in "$data"/*; do
  name=$(basename "$dir")
  add "$name|-G1 -D30 -N -A@DIR@ -S@OUT@"
  case $name in sample-*|gen-pre500|gen-v500|odd-*)
    add "$name|-G1 -D7 -A@DIR@ -S@OUT@"
    add "$name|-G2 -D0 -N -A@DIR@ -S@OUT@"
    add "$name|-G9 -D30 -N -A@DIR@ -S@OUT@"
    add "$name|-g1 -d3000 -n -a@DIR@ -s@OUT@"
    add "$name|-G1 -D-5 -N -A@DIR@ -S@OUT@"
    ;;
  esac
done
for name in sample-pre500 sample-v500; do
  add "$name|-G 1 -D30 -A@DIR@ -S@OUT@"
  add "$name|-Gx -D30 -A@DIR@ -S@OUT@"
  add "$name|-G1 -D30 -A@DIR@ -S@OUT@ -N -X"
  add "$name|-G1 -D30 -A@DIR@ -S@OUT@ -N"
  add "$name|-G1 -D30 -A@DIR@ -S@OUT@/nonexistent"
  add "$name|-G1 -D30 -A@DIR@/nonexistent -S@OUT@"
  add "$name|-G1 -D30 -S@OUT@"
  add "$name|AF -v"
  add "$name|AF -G1 -D30 -N -S@OUT@"
  add "$name|-G70000 -D99999 -A@DIR@ -S@OUT@"
  add "$name|"
  add "$name|--help"
  add "$name|--version"
  add "$name|-?"
done

# run BIN_DIR PROGRAM CASE RESULT_DIR
run_case() {
  local bindir=$1 program=$2 name=$3 argline=$4 out=$5
  local dir=$data/$name place=$work/place
  rm -rf "$place"; mkdir -p "$place/reports" "$place/cwd"
  local args=() env=(env -u AF)
  if [[ $argline == AF* ]]; then env=(env "AF=$dir"); argline=${argline#AF}; fi
  argline=${argline//@DIR@/$dir}; argline=${argline//@OUT@/$place/reports}
  read -r -a args <<<"$argline"
  mkdir -p "$out"
  (cd "$place/cwd" && TERM=dumb "${env[@]}" faketime -f "$fixed" "$bindir/$program" "${args[@]}" \
     >"$out/stdout" 2>"$out/stderr" </dev/null; echo $? >"$out/exit")
  for f in "$place"/reports/* "$place"/cwd/*; do [ -e "$f" ] && cp "$f" "$out/report-$(basename "$f")"; done
  sed -i "s#$work#WORK#g" "$out/stderr" "$out/stdout"
}
differences=0 total=0
while IFS='|' read -r name argline; do
  for program in welkor welkor5 welkor2 welkor52; do
    total=$((total + 1))
    run_case "$base" "$program" "$name" "$argline" "$work/a"
    run_case "$new" "$program" "$name" "$argline" "$work/b"
    if ! diff -r "$work/a" "$work/b" >"$work/diff" 2>&1; then
      differences=$((differences + 1))
      echo "== $program [$name] $argline"
      head -n 20 "$work/diff"
    fi
    rm -rf "$work/a" "$work/b"
  done
done <"$cases"
echo "differential: $differences of $total runs differ"
