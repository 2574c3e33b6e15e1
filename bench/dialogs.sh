#!/usr/bin/env bash
# Dialog import (detect + parse, and + contact-data redaction) of a synthetic
# WhatsApp export against the whatsapp-chat-parser package reading the same
# text, in Node and in JavaScriptCore (the desktop webview's engine), and the
# rhythm figures of the imported dialog against its import. Prints times,
# speed ratios against the package and the import, how the figures grow from
# 100,000 to 500,000 messages, and peak memory; no verdict.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out="$build/bench/dialogs"
jsc_run="$build/bench/native/jsc-run"

(cd ui && npx vite build --logLevel error --config bench/dialogs/vite.config.ts --outDir "$out") || exit 1
bundle="$out/dialog-bench.js"

engines=(node)
if [[ -x $jsc_run ]]; then
  engines+=(jsc)
else
  echo "(no $jsc_run: JavaScriptCore figures skipped; build the native tree first)"
fi

run() { # engine, arguments...
  local engine=$1
  shift
  if [[ $engine == node ]]; then
    node ui/bench/dialogs/run-node.mjs "$bundle" node "$@"
  else
    "$jsc_run" "$bundle" jsc "$@"
  fi
}

peak_mb() { # engine, count, mode
  local kb
  kb=$( { /usr/bin/time -f '%M' bash -c "$(declare -f run); bundle='$bundle' jsc_run='$jsc_run' run $1 $2 $3" >/dev/null; } 2>&1 | tail -1)
  echo $((kb / 1024))
}

for engine in "${engines[@]}"; do
  rhythm_cpu=()
  for count in 100000 500000; do
    output=$(run "$engine" "$count" all)
    echo "$output"
    rhythm_cpu+=("$(awk '/rhythm figures/ { for (i = 1; i <= NF; i++) if ($i == "cpu") print $(i + 1) }' <<<"$output")")
    if command -v /usr/bin/time >/dev/null; then
      text=$(peak_mb "$engine" "$count" text)
      peer=$(peak_mb "$engine" "$count" peer)
      full=$(peak_mb "$engine" "$count" import)
      echo "  peak memory: export text alone ${text} MB, peer ${peer} MB, import with redaction ${full} MB" \
        "($(awk -v a="$full" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')x peer; goal <= 1.00x)"
    fi
  done
  if [[ -n ${rhythm_cpu[0]} && -n ${rhythm_cpu[1]} ]]; then
    echo "  $engine rhythm figures, 500,000 against 100,000 messages: " \
      "$(awk -v a="${rhythm_cpu[1]}" -v b="${rhythm_cpu[0]}" 'BEGIN { printf "%.2f", a / b }')x (linear: goal <= 5.5x)"
  fi
done
