#!/usr/bin/env bash
# Search everything: the index on a document of 1,000 notes with reflections,
# 2,000 Self Map items and 100,000 messages. In Node (V8): build time against
# the document's load, the longest slice, heap against the text indexed, the
# time from a query to its results, and the same for MiniSearch, measured
# against our own index. In headless Chromium and in the real window (real X
# key presses from xdotool): the build after opening against parsing the
# document in the page, and each keystroke of five-letter queries to the
# frame that shows its results, against a plain textarea on the same page.
# Prints figures and ratios; never fails on speed.
set -uo pipefail
build=$(realpath "${1:-build}")
# The window needs a display and a keyring.
source "$(dirname "$0")/lib/window-session.sh"
rerun_in_window_session "$0" "$build"
cd "$(dirname "$0")/../ui"
out=$(mktemp -d)
figures=$(mktemp)
trap 'rm -rf "$out" "$figures"' EXIT
npx vite build --config bench/search/vite.config.ts --outDir "$out" >/dev/null || exit 1
node --expose-gc --max-old-space-size=4096 "$out/search-index-bench.js"

export NIVRA_BENCH_OUT=$figures
unset NO_AT_BRIDGE
../scripts/build-page.sh >/dev/null || exit 1
if [[ -x $build/src/main/nivra ]]; then export NIVRA_BINARY=$build/src/main/nivra; else echo "(no $build/src/main/nivra: window figures skipped)"; fi
npx vitest run --config bench/search/vitest.config.ts bench/search/page.measure.ts >/dev/null 2>&1 || echo "(the page run failed)"
cat "$figures"
