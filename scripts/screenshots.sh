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
xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- scripts/private-home.sh \
  bash -c 'cd ui && npx vitest run --config vitest.screenshots.config.ts' >/dev/null 2>&1 ||
  { echo "screenshots: taking them failed (run ui's vitest.screenshots.config.ts for details)" >&2; exit 1; }
ls "$out"/*.png
