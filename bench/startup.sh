#!/usr/bin/env bash
# Start-up time, in runs that alternate in one session:
# - exec to the page's first command, Nivra (with its application object and
#   data directory lock) against a bare WebKitGTK window at an empty page's
#   first script;
# - exec to the home page drawn with the user's document, for a 4 KB and a
#   10 MB document (stored in the data file and keyring as Nivra stores
#   them), against the bare window's first paint of a static page; with the
#   median moment of each step of start-up, host and page (NIVRA_STARTUP_PROBE);
# - how long a second start takes to hand over to the running Nivra and exit.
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
seal=$build/bench/native/nivra-seal-document
work=$(mktemp -d /tmp/nivra-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat >"$work/empty.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>empty</title>
<script>window.webkit.messageHandlers.ready.postMessage(0);</script></head><body></body></html>
HTML
# Drawn means two animation frames after the content is there, as Nivra's
# probe waits for its home page; the page reports its own steps the same way.
cat >"$work/static.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>static</title>
<style>body { margin: 0; background: #f5efe7; font-family: sans-serif; color: #2d2721 }
main { max-width: 40rem; margin: 0 auto; padding: 10vh 24px }</style></head>
<body><main><h1>A static page</h1><p>A few words to draw, and nothing else.</p></main>
<script>
const at = (step, ms) => `${Math.round((performance.timeOrigin + ms) * 1000)} ${step}`;
requestAnimationFrame(() => requestAnimationFrame(() => {
  const lines = [at('page: index.html received', performance.getEntriesByType('navigation')[0].responseEnd)];
  for (const entry of performance.getEntriesByType('paint')) lines.push(at(`page: ${entry.name}`, entry.startTime));
  lines.push(at('page: static page drawn', performance.now()));
  window.webkit.messageHandlers.ready.postMessage(lines.join('\n'));
}));
</script></body></html>
HTML
export XDG_DATA_HOME=$work/data NO_AT_BRIDGE=1

# Milliseconds from exec to the line the program prints at its goal; empty
# when it did not get there within 60 seconds. With a label, the program's
# steps ("step <ns> <name>" from Nivra, "<µs> <name>" from the static page)
# go to $work/steps as "label<TAB>name<TAB>ms from exec".
measure() {
  local label=$1 start output line
  shift
  start=$(date +%s%N)
  output=$(timeout 60 "$@" 2>/dev/null || true)
  line=$(grep -m1 -E '^(first-command|home-drawn) ' <<<"$output" || true)
  [[ -n $line ]] || return 0
  if [[ -n $label ]]; then
    awk -v label="$label" -v start="$start" '
      $1 == "step" { name = $0; sub(/^step [0-9]+ /, "", name); printf "%s\t%s\t%.1f\n", label, name, ($2 - start) / 1e6 }
      $1 ~ /^[0-9]+$/ { name = $0; sub(/^[0-9]+ /, "", name); printf "%s\t%s\t%.1f\n", label, name, ($1 * 1000 - start) / 1e6 }
    ' <<<"$output" >>"$work/steps"
  fi
  echo $(((${line#* } - start) / 1000))
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]/1000; else print "n/a"}'; }
list_ms() { printf '%s ' "$@" | awk '{for(i=1;i<=NF;i++) printf "%.0f ", $i/1000}'; }

nivra_times=() bare_times=()
measure "" env NIVRA_STARTUP_PROBE=1 "$nivra" >/dev/null || true  # warm the page cache
measure "" "$bare" "file://$work/empty.html" >/dev/null || true
for ((i = 0; i < runs; i++)); do
  if t=$(measure "" env NIVRA_STARTUP_PROBE=1 "$nivra") && [[ -n $t ]]; then nivra_times+=("$t"); fi
  if t=$(measure "" "$bare" "file://$work/empty.html") && [[ -n $t ]]; then bare_times+=("$t"); fi
done
nivra_ms=$(printf '%s\n' "${nivra_times[@]}" | median)
bare_ms=$(printf '%s\n' "${bare_times[@]}" | median)
echo "startup: exec to first page command, median of $runs runs"
echo "  nivra        ${nivra_ms} ms  (${#nivra_times[@]} runs: $(list_ms "${nivra_times[@]}"))"
echo "  bare window  ${bare_ms} ms  (${#bare_times[@]} runs: $(list_ms "${bare_times[@]}"))"
awk -v n="$nivra_ms" -v b="$bare_ms" 'BEGIN { if (b > 0) printf "  ratio        %.2fx the bare window (goal <= 1.5x)\n", n / b }'

# The user's documents, one data folder each, sealed with the session's key.
(cd "$(dirname "$0")/../ui" &&
  npx vite build --logLevel error --config bench/startup/vite.config.ts --outDir "$work/writer")
sizes=("4 KB:4096" "10 MB:10485760")
for size in "${sizes[@]}"; do
  folder=$work/data-${size%%:*}
  node "$work/writer/startup-document.js" "${size#*:}" | XDG_DATA_HOME=$folder "$seal"
done
declare -A home_times=()
static_times=()
for size in "${sizes[@]}"; do  # warm each document's pages in the page cache
  measure "" env XDG_DATA_HOME="$work/data-${size%%:*}" NIVRA_STARTUP_PROBE=home "$nivra" >/dev/null || true
done
measure "" "$bare" "file://$work/static.html" >/dev/null || true
for ((i = 0; i < runs; i++)); do
  for size in "${sizes[@]}"; do
    label=${size%%:*}
    if t=$(measure "$label" env XDG_DATA_HOME="$work/data-$label" NIVRA_STARTUP_PROBE=home "$nivra") &&
      [[ -n $t ]]; then home_times[$label]+="$t "; fi
  done
  if t=$(measure "bare" "$bare" "file://$work/static.html") && [[ -n $t ]]; then static_times+=("$t"); fi
done
static_ms=$(printf '%s\n' "${static_times[@]}" | median)
echo "startup: exec to the home page drawn with the user's document, median of $runs runs"
for size in "${sizes[@]}"; do
  label=${size%%:*}
  read -ra times <<<"${home_times[$label]:-}"
  ms=$(printf '%s\n' "${times[@]}" | median)
  printf '  %-11s  %s ms  (%s runs: %s)\n' "$label" "$ms" "${#times[@]}" "$(list_ms "${times[@]}")"
  awk -v n="$ms" -v b="$static_ms" -v label="$label" \
    'BEGIN { if (b > 0) printf "  ratio        %.2fx the bare window%s\n", n / b, label == "4 KB" ? " (goal <= 1.3x)" : "" }'
done
echo "  bare window  ${static_ms} ms to a static page drawn  (${#static_times[@]} runs: $(list_ms "${static_times[@]}"))"
echo "  steps, median ms from exec (host steps, then the page's; 'page asked' to 'answered' is"
echo "  load_data as the page waits for it):"
awk -F'\t' '
  { key = $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key } values[$1, key] = values[$1, key] " " $3 }
  function med(list,   parts, count, i, j, t) {
    count = split(list, parts, " "); if (!count) return "";
    for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (parts[j] + 0 < parts[i] + 0) { t = parts[i]; parts[i] = parts[j]; parts[j] = t }
    return sprintf("%.0f", parts[int((count + 1) / 2)]);
  }
  END {
    printf "    %-48s %8s %8s %8s\n", "step", "4 KB", "10 MB", "bare";
    for (i = 1; i <= n; i++) printf "    %-48s %8s %8s %8s\n", order[i], med(values["4 KB", order[i]]), med(values["10 MB", order[i]]), med(values["bare", order[i]]);
  }' < <(sort -t$'\t' -k3,3n "$work/steps")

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
echo "  hand-over    ${handover_ms} ms  (${#handover_times[@]} runs: $(list_ms "${handover_times[@]}"))"
