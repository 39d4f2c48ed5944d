#!/usr/bin/env bash
# Writes the seed corpus (fuzz/corpus/<harness>/) from the sample Allfix
# directories of both generations, made for 5 March 1997, the date of the
# in-process runs.
#
#   fuzz/make_corpus.sh BUILD_DIR     (a build with -DWELKOR_FUZZ=ON)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --build "$build" -j2 --target make_sample make_seeds
"$build/tools/make_sample" "$scratch/pre500" pre500 1997-03-05
"$build/tools/make_sample" "$scratch/v500" v500 1997-03-05
rm -rf "$here/corpus"
"$build/fuzz/make_seeds" "$scratch/pre500" "$scratch/v500" "$here/corpus"
du -sh "$here/corpus"
