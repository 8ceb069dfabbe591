#!/usr/bin/env bash
# Installs the Debian package that package.deb left in PACKAGE_DIR on this machine with
# apt-get, runs the installed program in the end-to-end world, and removes the package again.
#
#   installed_test.sh PACKAGE_DIR PANEL_HOST IDENTIFIER
set -euo pipefail
folder=$1
host=$2
identifier=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
e2e="$here/../e2e"

if [[ $(id -u) -ne 0 ]]; then
  echo "SKIPPED: installing a package needs root"
  exit 77
fi
shopt -s nullglob
debs=("$folder"/pravela-desktop_*_amd64.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
  echo "FAILED: expected one package in $folder, found ${#debs[@]}"
  exit 1
fi

# One installation at a time on this machine, whichever checkout runs the test.
exec 9>/var/lock/pravela-desktop-package-test.lock
flock 9

remove() {
  apt-get -o DPkg::Lock::Timeout=900 purge -y pravela-desktop >/dev/null || true
}
trap remove EXIT
apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "$(realpath "${debs[0]}")"

status=0
/usr/bin/python3 "$e2e/run.py" --program /usr/bin/pravela-desktop --panel-host "$host" \
  --identifier "$identifier" --artifacts "$folder/e2e-run" scenarios.installed_package || status=$?
exit "$status"
