#!/usr/bin/env bash
# Runs one command inside a throwaway desktop: a fresh Xvfb display, openbox as the window
# manager and a private D-Bus session bus, with HOME and the XDG folders in a new temporary
# folder. Everything started here is ended when the command finishes, whatever its outcome, and
# the command's exit status is passed on.
#
#   with-desktop.sh [--no-bus] [--no-wm] [--keep] [--] command [args...]
#
#   --no-bus  no session bus at all: DBUS_SESSION_BUS_ADDRESS names a socket that does not exist
#             (an unset variable would let GLib autolaunch a bus that outlives the test)
#   --no-wm   no window manager
#   --keep    keep the temporary folder (its path is printed on the error output)
#
# The command sees DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
# XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR and WITH_DESKTOP_DIR (the temporary folder).
#
# The bus has no service activation: nothing (dconf, the accessibility bus, a notification
# daemon) can be started behind the test's back and outlive it; a name nobody owns answers
# ServiceUnknown at once. NO_AT_BRIDGE=1 keeps GTK from starting the accessibility bus.
set -u

use_bus=1
use_wm=1
keep=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --no-bus) use_bus=0; shift ;;
    --no-wm) use_wm=0; shift ;;
    --keep) keep=1; shift ;;
    --) shift; break ;;
    -*) echo "with-desktop.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [[ $# -eq 0 ]]; then
  echo "usage: with-desktop.sh [--no-bus] [--no-wm] [--keep] [--] command [args...]" >&2
  exit 2
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/with-desktop.XXXXXX") || exit 2
# Sockets live in the runtime folder (the bus, WebKit's sandbox proxies), and a socket path must
# fit in 108 bytes: however deep TMPDIR is, the folder gets a short path, linked from $root.
runtime=$(mktemp -d /tmp/wd-run.XXXXXX) || exit 2
xvfb_pid=""
wm_pid=""
bus_pid=""
cmd_pid=""

finish() {
  local status=$?
  trap - EXIT INT TERM HUP
  # The command ran in its own process group: end whatever it left behind too.
  if [[ -n "$cmd_pid" ]]; then kill -TERM -- "-$cmd_pid" 2>/dev/null; fi
  for pid in $wm_pid $bus_pid $xvfb_pid; do kill -TERM "$pid" 2>/dev/null; done
  for pid in $wm_pid $bus_pid $xvfb_pid; do wait "$pid" 2>/dev/null; done
  if [[ -n "$cmd_pid" ]]; then kill -KILL -- "-$cmd_pid" 2>/dev/null; fi
  if [[ $keep -eq 1 ]]; then
    echo "with-desktop.sh: kept $root" >&2
  else
    rm -rf "$root"
  fi
  rm -rf "$runtime"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/state"
chmod 700 "$runtime"
ln -s "$runtime" "$root/runtime"

# --- display -------------------------------------------------------------------------------
# -displayfd lets the server pick a free display number and tell us which. The abstract socket
# stays on: a server in another mount namespace (with its own /tmp, so its lock file is out of
# sight) still holds its abstract name, and clients would otherwise reach that server instead.
# -noreset: a server resets when its last client leaves, refusing connections for a moment.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
  3>"$root/display" >"$root/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$root/display" ]] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [[ ! -s "$root/display" ]]; then
  echo "with-desktop.sh: Xvfb did not start:" >&2
  cat "$root/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$(head -n1 "$root/display" | tr -d '[:space:]')"
unset WAYLAND_DISPLAY XAUTHORITY
answered=0
for _ in $(seq 1 100); do
  if xprop -root _XVFB_PROBE >/dev/null 2>&1; then answered=1; break; fi
  sleep 0.05
done
if [[ $answered -eq 0 ]]; then
  echo "with-desktop.sh: the display $DISPLAY does not answer:" >&2
  cat "$root/xvfb.log" >&2
  exit 2
fi

# --- environment ---------------------------------------------------------------------------
export HOME="$root/home"
export XDG_CONFIG_HOME="$root/config"
export XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache"
export XDG_STATE_HOME="$root/state"
export XDG_RUNTIME_DIR="$runtime"
export WITH_DESKTOP_DIR="$root"
export NO_AT_BRIDGE=1
export GSETTINGS_BACKEND=memory
export GIO_USE_VFS=local
unset XDG_CURRENT_DESKTOP XDG_SESSION_TYPE DESKTOP_STARTUP_ID SESSION_MANAGER

# --- session bus ---------------------------------------------------------------------------
if [[ $use_bus -eq 1 ]]; then
  cat >"$root/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --config-file="$root/bus.conf" --nofork --print-address=4 \
    4>"$root/bus-address" >"$root/bus.log" 2>&1 &
  bus_pid=$!
  for _ in $(seq 1 100); do
    [[ -s "$root/bus-address" ]] && break
    if ! kill -0 "$bus_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [[ ! -s "$root/bus-address" ]]; then
    echo "with-desktop.sh: dbus-daemon did not start:" >&2
    cat "$root/bus.log" >&2
    exit 2
  fi
  DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$root/bus-address")"
  export DBUS_SESSION_BUS_ADDRESS
else
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus"
fi

# --- window manager ------------------------------------------------------------------------
if [[ $use_wm -eq 1 ]]; then
  # openbox would read the user's configuration and start an autostart session: give it a
  # private empty one.
  mkdir -p "$XDG_CONFIG_HOME/openbox"
  openbox --sm-disable >"$root/openbox.log" 2>&1 &
  wm_pid=$!
  ready=0
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      ready=1
      break
    fi
    if ! kill -0 "$wm_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [[ $ready -eq 0 ]]; then
    echo "with-desktop.sh: openbox did not start:" >&2
    cat "$root/openbox.log" >&2
    exit 2
  fi
fi

# --- the command ---------------------------------------------------------------------------
# Its own process group (job control), so that what it leaves running can be ended with it.
set -m
"$@" &
cmd_pid=$!
set +m
wait "$cmd_pid"
status=$?
exit "$status"
