#!/usr/bin/env bash
# Typing and page switching with long lists: keystrokes into a Self Map card
# (2,000 and 10,000 items), into a new note beside 1,000 notes, into a 20,000
# character item and a 1 MB note, each against a plain textarea on the same
# page in the same run; typing while a 10 MB document autosaves (window only);
# switching to the sessions page with 1,000 notes, the Self Map with 10,000
# items and a dialog of 100,000 messages against switching to the home page.
# In headless Chromium and in the real window, which gets real key presses and
# clicks from xdotool and runs with the accessibility bus up, as on a desktop.
# Prints figures and ratios; never fails on speed.
# NIVRA_TYPING_PROBES=1 runs the diagnosis instead: the same typing with one
# suspect at a time switched off (see ui/bench/typing/probes.measure.ts).
# NIVRA_TYPING_PARTS=typing,autosave,switching picks parts of the run.
set -uo pipefail
build=$(realpath "${1:-build}")
# The window needs a display and a keyring.
source "$(dirname "$0")/lib/window-session.sh"
rerun_in_window_session "$0" "$build"
cd "$(dirname "$0")/../ui"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
export NIVRA_BENCH_OUT=$figures
# A desktop session has an accessibility bus, and WebKit keeps its tree for it.
unset NO_AT_BRIDGE

../scripts/build-page.sh >/dev/null || exit 1
if [[ ${NIVRA_TYPING_PROBES:-} == 1 ]]; then
  NIVRA_BINARY=$build/src/main/nivra npx vitest run --config bench/typing/vitest.config.ts bench/typing/probes.measure.ts \
    >/dev/null 2>&1 || echo "(the probes failed)"
  cat "$figures"
  exit 0
fi
npx vitest run --config bench/typing/vitest.config.ts bench/typing/chromium.measure.ts >/dev/null 2>&1 ||
  echo "(the Chromium run failed)"
if [[ -x $build/src/main/nivra ]]; then
  NIVRA_BINARY=$build/src/main/nivra npx vitest run --config bench/typing/vitest.config.ts bench/typing/webkit.measure.ts \
    >/dev/null 2>&1 || echo "(the window run failed)"
else
  echo "(no $build/src/main/nivra: window figures skipped)"
fi
cat "$figures"
