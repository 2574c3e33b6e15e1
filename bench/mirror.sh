#!/usr/bin/env bash
# Dialog Mirror: Parse locally of a 100,000-message WhatsApp export chosen
# through the file input, in Chromium and in the real window, against the
# import alone; and the document save with that dialog stored. No verdict.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export NIVRA_BINARY=$build/src/main/nivra
xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- scripts/private-home.sh bash -c \
  'cd ui && npx vitest run --config bench/vitest.bench.config.ts bench/dialogMirror.run.ts --reporter=dot --silent=false'
