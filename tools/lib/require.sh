# Sourced by the scripts that call programs a package brings: `require_commands wine:wine
# makensis:nsis` stops the script with one line naming the first missing command and the Debian
# package that brings it, instead of a bare "command not found" (status 127) halfway through.
# shellcheck shell=bash
require_commands() {
  local pair command package
  for pair in "$@"; do
    command="${pair%%:*}"
    package="${pair#*:}"
    command -v "$command" >/dev/null 2>&1 && continue
    echo "${0##*/}: the command '$command' is missing (Debian package $package, listed in" \
      "tools/packages.txt; tools/install-deps.sh installs it)" >&2
    exit 1
  done
}
