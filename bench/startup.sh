#!/usr/bin/env bash
# Start-up time: from exec to the page's first command, Nivra (with its
# application object and data directory lock) against a bare WebKitGTK window
# loading an empty page, alternating runs in one session; then how long a
# second start takes to hand over to the running Nivra and exit.
# Usage: bench/startup.sh <build dir>   (prints figures; never fails on speed)
set -euo pipefail
build=$(realpath "${1:-build}")
# A session bus and keyring of its own, so no start hands over to a Nivra
# the user runs and no save waits on a keyring prompt.
if [[ -z ${NIVRA_BENCH_SESSION:-} ]]; then
  display=()
  [[ -n ${DISPLAY:-} ]] || display=(xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp")
  exec env NIVRA_BENCH_SESSION=1 "${display[@]}" dbus-run-session -- \
    "$(dirname "$0")/../scripts/private-home.sh" "$0" "$build"
fi
runs=${NIVRA_BENCH_RUNS:-9}
nivra=$build/src/main/nivra
bare=$build/bench/native/bare_window
work=$(mktemp -d /tmp/nivra-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat >"$work/empty.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>empty</title>
<script>window.webkit.messageHandlers.ready.postMessage(0);</script></head><body></body></html>
HTML
export XDG_DATA_HOME=$work/data NO_AT_BRIDGE=1

# Milliseconds from exec to the line the program prints at its page's first
# message; empty when the program did not get there within 20 seconds.
measure() {
  local start line
  start=$(date +%s%N)
  line=$(timeout 20 "$@" 2>/dev/null | grep -m1 '^first-command ' || true)
  [[ -n $line ]] && echo $(((${line#first-command } - start) / 1000))
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]/1000; else print "n/a"}'; }

nivra_times=() bare_times=()
measure env NIVRA_STARTUP_PROBE=1 "$nivra" >/dev/null || true  # warm the page cache
measure "$bare" "file://$work/empty.html" >/dev/null || true
for ((i = 0; i < runs; i++)); do
  if t=$(NIVRA_STARTUP_PROBE=1 measure "$nivra") && [[ -n $t ]]; then nivra_times+=("$t"); fi
  if t=$(measure "$bare" "file://$work/empty.html") && [[ -n $t ]]; then bare_times+=("$t"); fi
done
nivra_ms=$(printf '%s\n' "${nivra_times[@]}" | median)
bare_ms=$(printf '%s\n' "${bare_times[@]}" | median)
echo "startup: exec to first page command, median of $runs runs"
echo "  nivra        ${nivra_ms} ms  (${#nivra_times[@]} runs: $(printf '%s ' "${nivra_times[@]}" | awk '{for(i=1;i<=NF;i++) printf "%.0f ", $i/1000}'))"
echo "  bare window  ${bare_ms} ms  (${#bare_times[@]} runs: $(printf '%s ' "${bare_times[@]}" | awk '{for(i=1;i<=NF;i++) printf "%.0f ", $i/1000}'))"
awk -v n="$nivra_ms" -v b="$bare_ms" 'BEGIN { if (b > 0) printf "  ratio        %.2fx the bare window (goal <= 1.5x)\n", n / b }'

# Hand-over: a second start while Nivra runs, from exec to its exit.
"$nivra" >/dev/null 2>&1 &
running=$!
timeout 60 xdotool search --sync --onlyvisible --pid "$running" >/dev/null
handover_times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  if "$nivra" >/dev/null 2>&1; then handover_times+=($((($(date +%s%N) - start) / 1000))); fi
done
kill "$running"
wait "$running" 2>/dev/null || true
handover_ms=$(printf '%s\n' "${handover_times[@]}" | median)
echo "second start: exec to exit after handing over to the running window, median of $runs runs"
echo "  hand-over    ${handover_ms} ms  (${#handover_times[@]} runs: $(printf '%s ' "${handover_times[@]}" | awk '{for(i=1;i<=NF;i++) printf "%.0f ", $i/1000}'))"
