#!/usr/bin/env bash
# Dialog analysis. In Node and in JavaScriptCore (the desktop webview's
# engine), on synthetic dialogs of 100,000 and 500,000 messages: the offline
# report of an imported export against the import of the same export; the
# lexicon scanner checked against the lexicons' patterns; the longest stretch
# of work between two breaks when the work runs in slices; and the model
# analysis' own work against an instant model. Then "Analyze locally" on the
# Dialog Mirror with a pasted export of 500,000 messages, in headless Chromium
# and in the real window, with the page's thread watched while the analysis
# runs and while its result is stored. Prints figures and ratios; no verdict.
set -uo pipefail
build=$(realpath "${1:-build}")
# The window needs a display and a keyring.
source "$(dirname "$0")/lib/window-session.sh"
rerun_in_window_session "$0" "$build"
cd "$(dirname "$0")/.."
out="$build/bench/analysis"
jsc_run="$build/bench/native/jsc-run"

(cd ui && npx vite build --logLevel error --config bench/analysis/vite.config.ts --outDir "$out") || exit 1
bundle="$out/analysis-bench.js"

node ui/bench/dialogs/run-node.mjs "$bundle" node 100000 500000
if [[ -x $jsc_run ]]; then
  "$jsc_run" "$bundle" jsc 100000 500000
else
  echo "(no $jsc_run: JavaScriptCore figures skipped; build the native tree first)"
fi

scripts/build-page.sh >/dev/null || exit 1
(cd ui && NIVRA_BINARY=$build/src/main/nivra npx vitest run --config bench/vitest.bench.config.ts \
  bench/analysis/screen.run.ts --reporter=dot --silent=false 2>&1 |
  sed -e 's/\x1b\[[0-9;]*m//g' | grep -E '^ *(Analyze|Chromium|desktop|idle|analysing|storing)|Error') ||
  echo "(the page runs failed)"
