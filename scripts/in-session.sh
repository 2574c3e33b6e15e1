#!/usr/bin/env bash
# Runs a command headless: a virtual X display, a private session bus and a
# throwaway home with a keyring of its own (scripts/private-home.sh), so
# nothing touches the user's own data or keyring.
set -uo pipefail
cd "$(dirname "$0")/.."
# The private session's own services (bus activation, accessibility) report
# routine lines on stderr, some after the runners' summaries; leave them out.
{
  xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
    dbus-run-session -- scripts/private-home.sh "$@" 2>&1 1>&3 3>&- |
    grep --line-buffered -Ev '^(X connection to :[0-9]+ broken|dbus-daemon\[[0-9]+\]|SpiRegistry daemon)' >&2
} 3>&1
exit "${PIPESTATUS[0]}"
