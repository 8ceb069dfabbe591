#!/usr/bin/env bash
# The README's run command: installs what is missing, builds, and shows the sample build of the
# program against the bundled sample sites (tools/demo.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"
PRAVELA_BUILD_DIR="$root/build" "$root/tools/build.sh"
exec "$root/tools/demo.sh" "$root/build" "$@"
