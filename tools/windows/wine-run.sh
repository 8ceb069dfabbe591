#!/usr/bin/env bash
# Runs a Windows program under Wine, for the build's own steps and for CTest (the Windows build's
# CMAKE_CROSSCOMPILING_EMULATOR):
#   wine-run.sh <prefix> [--system-dll <dll>]... -- <program> [arguments]
# The Wine prefix is made on first use (about 13 s) under a lock, so parallel build steps share
# one; each --system-dll is copied into the prefix's System32 when newer, as Windows would carry
# it there. Wine's own messages stay off unless WINEDEBUG says otherwise.
set -euo pipefail
prefix="${1:?usage: wine-run.sh <prefix> [--system-dll <dll>]... -- <program> [arguments]}"
shift
system_dlls=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  case "$1" in
    --system-dll) system_dlls+=("$2"); shift 2 ;;
    *) echo "wine-run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
shift  # --
source "$(dirname "${BASH_SOURCE[0]}")/../lib/require.sh"
require_commands wine:wine wineboot:wine wineserver:wine

export WINEPREFIX="$prefix" WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompt to install Wine's .NET or HTML engines: nothing here needs them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [[ ! -f "$prefix/.ready" ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f "$prefix/.ready" ]]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
for dll in "${system_dlls[@]}"; do
  [[ -f "$dll" ]] && cp -u "$dll" "$prefix/drive_c/windows/system32/"
done
exec wine "$@"
