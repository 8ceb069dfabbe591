#!/bin/sh
# URL parsing throughput: this library against Node's built-in URL, same inputs, same run.
#   bench/url/run.sh [build-dir] [conformance-dir]
# Builds nothing: the build folder must already hold bench/url/pravela_url_bench.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../../build"}
conformance=${2:-"$here/../../../shared/conformance"}
binary="$build/bench/url/pravela_url_bench"
[ -x "$binary" ] || { echo "missing $binary: build the target pravela_url_bench first" >&2; exit 1; }
command -v node >/dev/null || { echo "node is not installed" >&2; exit 1; }

inputs=$(mktemp)
trap 'rm -f "$inputs" "$inputs.cpp" "$inputs.node"' EXIT
node "$here/generate_inputs.js" "$conformance" "$inputs" 20000
"$binary" "$inputs" > "$inputs.cpp"
node "$here/url_bench.js" "$inputs" > "$inputs.node"

echo "node $(node --version); parse + href per URL, best of 7 rounds"
join "$inputs.cpp" "$inputs.node" | awk '
  { ours = $2 / $3; node = $5 / $6; all_ours += $3; all_node += $6; count += $2
    printf "%-10s %6d URLs  pravela_url %10.0f URLs/s  node %10.0f URLs/s  ratio %.2fx", $1, $2, ours, node, ours / node
    if ($4 != $7) printf "  (href lengths differ: %d vs %d)", $4, $7
    printf "\n" }
  END { printf "%-10s %6d URLs  pravela_url %10.0f URLs/s  node %10.0f URLs/s  ratio %.2fx\n", "all", count, count / all_ours, count / all_node, all_node / all_ours }'
