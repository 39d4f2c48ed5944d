#!/usr/bin/env bash
# Runs the libFuzzer harnesses one after the other, each for a bounded time,
# starting from the seed corpus in fuzz/corpus and from what earlier runs
# found (kept in BUILD_DIR/fuzz-corpus). Stops at the first finding and
# names the input that shows it.
#
#   fuzz/fuzz.sh BUILD_DIR [SECONDS_EACH [HARNESS...]]
#
# BUILD_DIR is a build configured with -DWELKOR_FUZZ=ON and clang++; the
# harnesses are built first. Default: 20 seconds each, every harness.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
shift $(( $# < 2 ? $# : 2 ))
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_records fuzz_lookups fuzz_keys fuzz_render fuzz_run)
here=$(cd "$(dirname "$0")" && pwd)

cmake --build "$build" -j2 --target "${harnesses[@]}"

max_len() {
  case $1 in
    fuzz_run) echo 20000 ;;
    fuzz_lookups) echo 12000 ;;
    fuzz_render) echo 4200 ;;
    fuzz_records) echo 1024 ;;
    *) echo 512 ;;
  esac
}

for harness in "${harnesses[@]}"; do
  work="$build/fuzz-corpus/$harness"
  mkdir -p "$work"
  dict="$here/pieces.dict"
  [ "$harness" = fuzz_run ] && dict="$here/run.dict"
  echo "== $harness, $seconds s"
  log="$build/fuzz-corpus/$harness.log"
  if ! nice -n 10 "$build/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$(max_len "$harness")" -dict="$dict" -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-corpus/$harness-" "$work" "$here/corpus/$harness" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$harness found a fault; the input is $(grep -o "$build/fuzz-corpus/$harness-[a-z]*-[0-9a-f]*" "$log" | tail -n 1)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$log" || true
done
