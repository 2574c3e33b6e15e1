#!/usr/bin/env bash
# Dialog analysis: the offline report against one pass of the lexicons'
# combined pattern over every message, and the model analysis' own work
# against an instant model, on synthetic dialogs of 100,000 and 500,000
# messages, in Node and in JavaScriptCore (the desktop webview's engine).
# Prints times and ratios; no verdict.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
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
