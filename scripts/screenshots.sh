#!/usr/bin/env bash
# Screenshots of the real Nivra window for the desktop metainfo, taken through
# WebKitWebDriver on a virtual display in a throwaway home (the shots are
# listed in ui/e2e/screenshots).
# Usage: scripts/screenshots.sh <nivra binary> <output folder>
set -euo pipefail
cd "$(dirname "$0")/.."
nivra=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
export NIVRA_BINARY=$nivra NIVRA_SCREENSHOT_DIR=$out NO_AT_BRIDGE=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- scripts/private-home.sh \
  bash -c 'cd ui && npx vitest run --config vitest.screenshots.config.ts' >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "screenshots: taking them failed" >&2
  exit 1
fi
ls "$out"/*.png
