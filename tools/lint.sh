#!/usr/bin/env bash
# The checks for the languages besides C++ (tools/test.sh runs them): flake8 on the Python files
# (.flake8 at the root), ESLint on the JavaScript files (tools/lint/eslint.config.mjs). ESLint
# comes from npm at the versions tools/lint/package-lock.json pins, installed into
# tools/lint/node_modules on the first run and again whenever the lock file changes; after
# that the checks run offline. Only tracked files: untracked ones are the developer's own
# business until they are added.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lint="$root/tools/lint"
cd "$root"

status=0
git ls-files -z '*.py' | xargs -0 flake8 || status=1

if ! cmp -s "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"; then
  command -v npm >/dev/null || { echo "npm is missing: it installs ESLint" >&2; exit 1; }
  (cd "$lint" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"
fi
git ls-files -z '*.js' | xargs -0 "$lint/node_modules/.bin/eslint" --config "$lint/eslint.config.mjs" ||
  status=1
exit "$status"
