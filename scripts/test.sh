#!/usr/bin/env bash
# Runs every test headless: a virtual X display, a private session bus and a
# throwaway keyring, so nothing touches the user's own data or keyring.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
exec xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- scripts/test-session.sh "$build"
