#!/usr/bin/env bash
# Runs every test headless: a virtual X display, a private session bus and a
# throwaway keyring, so nothing touches the user's own data or keyring.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
# The sanitizer builds, when given (see `make sanitizers`).
sanitized=()
for dir in "${@:2}"; do sanitized+=("$(realpath "$dir")"); done
# The private session's own services (bus activation, accessibility) report
# routine lines on stderr, some after the runners' summaries; leave them out.
{
  xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
    dbus-run-session -- scripts/private-home.sh scripts/test-session.sh "$build" "${sanitized[@]}" 2>&1 1>&3 3>&- |
    grep --line-buffered -Ev '^(X connection to :[0-9]+ broken|dbus-daemon\[[0-9]+\]|SpiRegistry daemon)' >&2
} 3>&1
exit "${PIPESTATUS[0]}"
