#!/usr/bin/env bash
# The Windows build: cross-builds the product, the sample program, the tests and the installer
# into build-windows/ (or $PRAVELA_WINDOWS_BUILD_DIR) and runs every test of that build under
# Wine, on one virtual display. Extra arguments go to the configure step. tools/test.sh runs it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${PRAVELA_WINDOWS_BUILD_DIR:-$root/build-windows}"
source "$root/tools/lib/require.sh"
source "$root/tools/lib/stages.sh"
source "$root/tools/lib/compiler-cache.sh"
require_commands wine:wine wineboot:wine wineserver:wine x86_64-w64-mingw32-g++:g++-mingw-w64-x86-64-posix \
  makensis:nsis

# Wine has no ICU of its own: the tests run with one built from Debian's source (cached).
icu_dll="$(stage "Windows: ICU" "$root/tools/windows/build-icu.sh")"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DPRAVELA_BUILD_WINDOWS=ON -DPRAVELA_TEST_ICU_DLL="$icu_dll" "${compiler_cache[@]}" "$@"
else
  cmake "$build" -DPRAVELA_TEST_ICU_DLL="$icu_dll" "${compiler_cache[@]}" "$@" >/dev/null
fi
prefix="$(sed -n 's/^PRAVELA_WINE_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
# One Wine server for the build's own steps and the tests: a program starts in about a second
# under a running server, in ten when each start brings up its own.
"$root/tools/windows/wine-run.sh" "$prefix" -- cmd /c exit 0
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
# The server that first start left behind lingers a few seconds, and a persistent one cannot
# start beside it.
WINEPREFIX="$prefix" wineserver -w
WINEPREFIX="$prefix" wineserver -p
# The first program under a server starts Wine's own services, which keep the descriptors they
# were given: started here on /dev/null, they never hold a test's output pipe open (CTest and
# ninja wait for that pipe to close).
"$root/tools/windows/wine-run.sh" "$prefix" -- cmd /c exit 0 </dev/null >/dev/null 2>&1

stage "Windows: build" cmake --build "$build" --parallel "$(nproc)"
cd "$build"
stage "Windows: tests (Wine)" "$root/tests/tools/with-desktop.sh" --no-bus -- \
  ctest --output-on-failure --timeout 600
