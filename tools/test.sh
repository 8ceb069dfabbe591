#!/usr/bin/env bash
# The README's test command: installs what is missing, builds with warnings as errors and runs
# every test; then builds the unit tests with AddressSanitizer + UndefinedBehaviorSanitizer and
# runs them again. PRAVELA_SKIP_SANITIZE=1 skips the second pass.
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
