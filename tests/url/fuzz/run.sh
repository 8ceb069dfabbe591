#!/bin/sh
# Builds nothing: runs the fuzzer of a PRAVELA_FUZZ=ON build folder for a number of executions.
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DPRAVELA_FUZZ=ON -DPRAVELA_BUILD_GTK=OFF
#   ninja -C build-fuzz pravela_url_fuzzer
#   tests/url/fuzz/run.sh build-fuzz [executions] [conformance-dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../../../build-fuzz"}
runs=${2:-1000000}
conformance=${3:-"$here/../../../../shared/conformance"}
corpus="$build/url-fuzz-corpus"
mkdir -p "$corpus"
python3 "$here/make_corpus.py" "$conformance" "$corpus"
"$build/tests/url/pravela_url_fuzzer" -runs="$runs" -max_len=512 -print_final_stats=1 "$corpus"
