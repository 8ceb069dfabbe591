#!/bin/bash
# The load tests: the sample program under a burst of page calls, a thousand window switches,
# two hundred popups and a hundred second launches, in the end-to-end test world. Not part of
# tools/test.sh. Prints the figures (lines starting with "LOAD") and exits non-zero on a fault.
#   tests/load/run.sh [build-dir] [MODULE...]    (MODULE: load.page_calls, load.popups, ...)
# Needs root, like the end-to-end tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$repo/build
case "${1:-}" in
  "" | load.*) ;;
  *) build=$(cd "$1" && pwd); shift ;;
esac
[ $# -gt 0 ] || set -- load.page_calls load.switches load.popups load.second_launches

[ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] ||
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" --target pravela-desktop-sample >&2

panel_host=$(sed -n 's/^PRAVELA_SAMPLE_PANEL_HOST:[A-Z]*=//p' "$build/CMakeCache.txt")
panel_host=${panel_host:-pravela.test}
# The identifier the build derives from the host: test.pravela.desktop for pravela.test.
identifier=$(echo "$panel_host" | tr '.' '\n' | tac | tr '\n' '.')desktop

artifacts=$build/tests/load/runs
mkdir -p "$build/tests/load"
status=0
/usr/bin/python3 "$repo/tests/e2e/run.py" --program "$build/src/pravela-desktop-sample" \
  --panel-host "$panel_host" --identifier "$identifier" --artifacts "$artifacts" \
  --module-path "$repo/tests" "$@" | tee "$build/tests/load/output.txt" || status=$?
echo
echo "figures:"
grep '^ *LOAD ' "$build/tests/load/output.txt" | sed 's/^ *LOAD /  /' || true
exit "$status"
