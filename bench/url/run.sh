#!/bin/sh
# URL parsing throughput: this library against Node's built-in URL, same inputs, same run.
#   bench/url/run.sh [build-dir] [conformance-dir]
# Builds nothing: the build folder must already hold bench/url/pravela_url_bench. The two take
# turns three times (seven timed rounds each) and each keeps its best round, so a busy machine
# slows both alike.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../../build"}
conformance=${2:-"$here/../../tests/url/conformance"}
binary="$build/bench/url/pravela_url_bench"
[ -x "$binary" ] || { echo "missing $binary: build the target pravela_url_bench first" >&2; exit 1; }
command -v node >/dev/null || { echo "node is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$here/generate_inputs.js" "$conformance" "$work/inputs.json" 20000
for turn in 1 2 3; do
  "$binary" "$work/inputs.json" | sed 's/^/ours /' >> "$work/times"
  node "$here/url_bench.js" "$work/inputs.json" | sed 's/^/node /' >> "$work/times"
done

echo "node $(node --version); parse + href per URL, best of 3 x 7 rounds each"
awk '
  { key = $1 " " $2; urls[$2] = $3; sum[key] = $5
    if (!(key in best) || $4 < best[key]) best[key] = $4 }
  END {
    split("wpt realistic", sets, " ")
    for (i = 1; i <= 2; i++) {
      s = sets[i]; ours = urls[s] / best["ours " s]; node = urls[s] / best["node " s]
      printf "%-10s %6d URLs  pravela_url %10.0f URLs/s  node %10.0f URLs/s  ratio %.2fx", s, urls[s], ours, node, ours / node
      if (sum["ours " s] != sum["node " s]) printf "  (hrefs differ: total length %d vs %d; Node 20 predates some WPT cases)", sum["ours " s], sum["node " s]
      printf "\n"
      all_urls += urls[s]; all_ours += best["ours " s]; all_node += best["node " s]
    }
    printf "%-10s %6d URLs  pravela_url %10.0f URLs/s  node %10.0f URLs/s  ratio %.2fx\n", "all", all_urls, all_urls / all_ours, all_urls / all_node, all_node / all_ours
  }' "$work/times"
