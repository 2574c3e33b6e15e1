#!/usr/bin/env bash
# Typing into a Self Map item card with 2,000 items on the map, against the
# same keystrokes in a plain textarea on an empty page in the same run: time
# from the key event to the next frame, median and 95th percentile, in
# headless Chromium and in the real window. Also the time to open the sessions
# page with 1,000 notes. Prints figures and ratios; never fails on speed.
set -uo pipefail
build=$(realpath "${1:-build}")
# The window needs a display and a keyring.
source "$(dirname "$0")/lib/window-session.sh"
rerun_in_window_session "$0" "$build"
cd "$(dirname "$0")/../ui"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
export NIVRA_BENCH_OUT=$figures NO_AT_BRIDGE=1

../scripts/build-page.sh >/dev/null || exit 1
npx vitest run --config bench/typing/vitest.config.ts bench/typing/chromium.measure.ts >/dev/null 2>&1 ||
  echo "(the Chromium run failed)"
if [[ -x $build/src/main/nivra ]]; then
  NIVRA_BINARY=$build/src/main/nivra npx vitest run --config bench/typing/vitest.config.ts bench/typing/webkit.measure.ts \
    >/dev/null 2>&1 || echo "(the window run failed)"
else
  echo "(no $build/src/main/nivra: window figures skipped)"
fi
cat "$figures"
