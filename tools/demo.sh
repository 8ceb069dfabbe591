#!/usr/bin/env bash
# Shows the sample build of the program against the bundled sample sites, in a private network
# and mount namespace (the README's run command ends here).
#
#   tools/demo.sh [BUILD_DIR] [--headless] [--screenshot PATH]
#
# With $DISPLAY the program appears on that display; without one it runs under Xvfb and saves a
# screenshot (out/demo.png unless told otherwise). Everything it starts ends when it ends.
# Needs root, or a kernel that allows unprivileged user namespaces.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec /usr/bin/python3 "$root/tests/e2e/demo.py" "$@"
