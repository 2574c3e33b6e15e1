#!/usr/bin/env bash
# Drawing the rhythm picture of a 500,000-message dialog in Chromium and in
# the real window: the longest main-thread task after the figures are
# counted, against the idle page in the same run. No verdict.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export NIVRA_BINARY=$build/src/main/nivra
(cd ui && npm run build --silent >/dev/null) || exit 1
xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- scripts/private-home.sh bash -c \
  'cd ui && npx vitest run --config bench/vitest.bench.config.ts bench/rhythmDrawing.run.ts --reporter=dot --silent=false'
