#!/usr/bin/env bash
# Starts Nivra, or explains how when there is no display.
set -euo pipefail
binary=$1
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  cat >&2 <<MSG
There is no display to open the Nivra window on.
  Under a virtual display:  xvfb-run -a dbus-run-session -- $binary
  In a browser instead:     cd ui && npm run dev   (then open http://127.0.0.1:5173/)
MSG
  exit 1
fi
exec "$binary"
