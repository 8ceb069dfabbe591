#!/usr/bin/env bash
# The README's test command: installs what is missing, builds with warnings as errors and runs
# every test; then builds the unit tests with AddressSanitizer + UndefinedBehaviorSanitizer and
# runs them again. PRAVELA_SKIP_SANITIZE=1 skips the second pass. Last, the Windows build is
# cross-built and its tests run under Wine (tools/windows/test.sh), where the machine has the
# .NET SDK that fetches the web view's SDK; PRAVELA_SKIP_WINDOWS=1 skips it. The last lines say
# whether it ran.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"

# Every C++ file as clang-format writes it (.clang-format at the root); untracked files are
# the developer's own business until they are added.
(cd "$root" && git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run -Werror)
# Python and JavaScript through their linters.
"$root/tools/lint.sh"

PRAVELA_BUILD_DIR="$root/build" "$root/tools/build.sh" -DPRAVELA_WERROR=ON
(cd "$root/build" && ctest --output-on-failure --timeout 600)

if [[ "${PRAVELA_SKIP_SANITIZE:-0}" != 1 ]]; then
  PRAVELA_BUILD_DIR="$root/build-sanitize" "$root/tools/build.sh" -DPRAVELA_WERROR=ON \
    -DPRAVELA_SANITIZE=ON -DPRAVELA_BUILD_GTK=OFF -DCMAKE_BUILD_TYPE=Debug
  (cd "$root/build-sanitize" && ctest --output-on-failure --timeout 600 -L 'unit|url')
fi

if [[ "${PRAVELA_SKIP_WINDOWS:-0}" == 1 ]]; then
  windows="NOT RUN: PRAVELA_SKIP_WINDOWS=1 was set."
elif ! command -v dotnet >/dev/null; then
  windows="NOT RUN: this machine has no .NET SDK (dotnet), which fetches the web view's SDK"
  windows+=" (the NuGet package Microsoft.Web.WebView2) that the Windows build compiles against."
else
  "$root/tools/windows/test.sh" -DPRAVELA_WERROR=ON
  windows="built (build-windows/) and its tests passed under Wine."
fi
echo
echo "Linux build: built and its tests passed."
echo "Windows build: $windows"
