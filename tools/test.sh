#!/usr/bin/env bash
# The README's test command: installs what is missing, checks that every command the project's
# scripts call is installed by a listed package, builds with warnings as errors and runs every
# test; then builds the unit tests with AddressSanitizer + UndefinedBehaviorSanitizer and runs
# them again. PRAVELA_SKIP_SANITIZE=1 skips the second pass. Last, the Windows build is
# cross-built and its tests run under Wine (tools/windows/test.sh), where the machine has the
# .NET SDK that fetches the web view's SDK; PRAVELA_SKIP_WINDOWS=1 skips it. The last lines say
# whether it ran, and how long each stage took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/lib/stages.sh"
source "$root/tools/lib/compiler-cache.sh"
PRAVELA_STAGE_LOG="$(mktemp)"
export PRAVELA_STAGE_LOG
trap 'print_stages; rm -f "$PRAVELA_STAGE_LOG"' EXIT

stage "install" "$root/tools/install-deps.sh"
stage "command check" "$root/tools/check-commands.py"

lint() {
  # Every C++ file as clang-format writes it (.clang-format at the root); untracked files are
  # the developer's own business until they are added.
  (cd "$root" && git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run -Werror)
  # Python and JavaScript through their linters.
  "$root/tools/lint.sh"
}
stage "lint" lint

stage "Linux: build" env PRAVELA_BUILD_DIR="$root/build" "$root/tools/build.sh" -DPRAVELA_WERROR=ON \
  "${compiler_cache[@]}"
stage "Linux: tests" ctest --test-dir "$root/build" --output-on-failure --timeout 600

if [[ "${PRAVELA_SKIP_SANITIZE:-0}" != 1 ]]; then
  stage "sanitizers: build" env PRAVELA_BUILD_DIR="$root/build-sanitize" "$root/tools/build.sh" \
    -DPRAVELA_WERROR=ON -DPRAVELA_SANITIZE=ON -DPRAVELA_BUILD_GTK=OFF -DCMAKE_BUILD_TYPE=Debug \
    "${compiler_cache[@]}"
  stage "sanitizers: tests" ctest --test-dir "$root/build-sanitize" --output-on-failure \
    --timeout 600 -L 'unit|url'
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
