#!/usr/bin/env bash
# Download progress delivered to the page through the real window: the rate
# when the server streams without pause (against the gateway alone on the same
# stream), and the delay from server to page at a real download's pace.
# Prints figures; never fails on speed.
set -euo pipefail
build=$(realpath "${1:-build}")
# The window needs a display and a keyring.
source "$(dirname "$0")/lib/window-session.sh"
rerun_in_window_session "$0" "$build"
here=$(cd "$(dirname "$0")" && pwd)
lines=${NIVRA_BENCH_BURST_LINES:-20000}
export NIVRA_BENCH_BURST_LINES=$lines NIVRA_BINARY=$build/src/main/nivra NO_AT_BRIDGE=1

# The gateway alone on the same stream, for the ratio.
source "$here/lib/fake-ollama.sh"
figures=$(mktemp)
trap 'stop_fake_ollama; rm -f "$figures"' EXIT
start_fake_ollama "$lines"
read -r alone_lines alone_seconds _ _ < <("$build/bench/native/pull_bench" "$endpoint")
echo "gateway alone: $alone_lines events in $(awk "BEGIN { printf \"%.0f\", $alone_seconds * 1000 }") ms," \
  "$(awk "BEGIN { printf \"%.0f\", $alone_lines / $alone_seconds }") events/s"

cd "$here/../ui"
NIVRA_BENCH_OUT=$figures npx vitest run --config bench/vitest.bench.config.ts bench/pull-events.run.ts >/dev/null 2>&1 ||
  echo "(the window run failed)"
cat "$figures"
window_rate=$(sed -n 's/^window, as fast.* \([0-9]*\) events\/s$/\1/p' "$figures")
[[ -z $window_rate ]] ||
  echo "window rate vs gateway alone: $(awk "BEGIN { printf \"%.2f\", $window_rate * $alone_seconds / $alone_lines }")x"
