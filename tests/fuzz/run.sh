#!/usr/bin/env bash
# The fuzzing command: builds every fuzz target with clang (libFuzzer, ASan + UBSan) in a build
# folder of its own, then runs each one from its seed corpus for a number of executions or a
# time. Not part of tools/test.sh.
#
#   tests/fuzz/run.sh [-n EXECUTIONS] [-t SECONDS] [TARGET...]
#
# Targets (default: all): url deep_link arguments channel announcement placement_file
# second_launch download_name. Default: -n 1000000; with both -n and -t a target stops at
# whichever comes first. Environment: PRAVELA_FUZZ_BUILD_DIR (default
# build-fuzz), CC/CXX (default clang-16/clang++-16), PRAVELA_CONFORMANCE_DIR (the WPT URL data
# that seeds the URL target), PRAVELA_FUZZ_JOBS (build jobs, default 2).
#
# Each target's corpus grows in <build>/corpus/<target>, next to its seeds in
# tests/fuzz/corpus/<target>; an input that crashes or breaks an invariant is kept in
# <build>/artifacts/<target>/. Every target runs even after one fails; the status is 1 if any did.
# The last lines give the executions per target as libFuzzer counted them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${PRAVELA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
conformance="${PRAVELA_CONFORMANCE_DIR:-$root/tests/url/conformance}"
all_targets=(url deep_link arguments channel announcement placement_file second_launch download_name)

runs=""
seconds=""
while getopts "n:t:" option; do
  case "$option" in
    n) runs="$OPTARG" ;;
    t) seconds="$OPTARG" ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
[[ -n "$runs" || -n "$seconds" ]] || runs=1000000
limit=()
[[ -z "$runs" ]] || limit+=(-runs="$runs")
[[ -z "$seconds" ]] || limit+=(-max_total_time="$seconds")
shift $((OPTIND - 1))
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $target "* ]] || { echo "unknown target: $target" >&2; exit 2; }
done

"$root/tools/install-deps.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CC="${CC:-clang-16}" CXX="${CXX:-clang++-16}" cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRAVELA_FUZZ=ON \
    -DPRAVELA_CONFORMANCE_DIR="$conformance"
fi
build_targets=()
for target in "${targets[@]}"; do build_targets+=("pravela_${target}_fuzzer"); done
cmake --build "$build" --parallel "${PRAVELA_FUZZ_JOBS:-2}" --target "${build_targets[@]}"

# Reports name functions and lines; the symbolizer is looked up once, wherever it is installed.
symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)"
[[ -z "$symbolizer" ]] || export ASAN_SYMBOLIZER_PATH="$symbolizer"
declare -A max_len=([url]=512 [placement_file]=4096)
declare -A dictionary=([url]=url [deep_link]=url [second_launch]=url [download_name]=url
                       [arguments]=json [channel]=json [announcement]=json [placement_file]=json)
summary=()
status=0
for target in "${targets[@]}"; do
  fuzzer="$build/tests/fuzz/pravela_${target}_fuzzer"
  if [[ ! -x "$fuzzer" ]]; then
    summary+=("$target: not built")
    status=1
    continue
  fi
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts" "$here/corpus/$target"
  if [[ "$target" == url && -d "$conformance" ]]; then
    python3 "$here/make_url_corpus.py" "$conformance" "$corpus" >/dev/null
  fi
  log="$build/$target.log"
  echo "== $target" >&2
  if "$fuzzer" "${limit[@]}" -max_len="${max_len[$target]:-1024}" -timeout=30 \
      -rss_limit_mb=4096 -print_final_stats=1 -dict="$here/${dictionary[$target]}.dict" \
      -artifact_prefix="$artifacts" "$corpus" "$here/corpus/$target" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  tail -n 4 "$log" | sed 's/^/  /' >&2
  summary+=("$target: ${executions:-?} executions, $result")
done
printf '%s\n' "${summary[@]}"
exit "$status"
