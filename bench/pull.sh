#!/usr/bin/env bash
# The download command's stream handling: 1,000,000 progress lines from the
# test server (one HTTP chunk per line) read, split and parsed by the gateway,
# against curl piped into wc on the same stream. Also the memory growth from
# a 10,000-line to a 1,000,000-line stream. Prints figures, never fails on speed.
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
bench=$build/bench/native/pull_bench
[[ -x $bench ]] || { echo "pull_bench not built"; exit 1; }

source "$here/lib/fake-ollama.sh"
trap stop_fake_ollama EXIT

# Prints "lines seconds cpu_seconds peak_rss_kib" for curl | wc over the stream.
curl_baseline() {
  local times lines
  times=$(mktemp)
  lines=$(/usr/bin/time -f "%e %U %S %M" -o "$times" bash -c \
    "curl -N -s --noproxy '*' -X POST -H 'Content-Type: application/json' \
       -d '{\"model\":\"bench\",\"stream\":true}' '$endpoint/api/pull' | wc -l")
  read -r wall user sys rss <"$times"
  rm -f "$times"
  echo "$lines $wall $(awk "BEGIN { print $user + $sys }") $rss"
}

start_fake_ollama 10000
read -r small_lines _ _ small_rss < <("$bench" "$endpoint")
stop_fake_ollama

start_fake_ollama 1000000
read -r c_lines c_wall c_cpu c_rss < <(curl_baseline)
read -r g_lines g_wall g_cpu g_rss < <("$bench" "$endpoint")
stop_fake_ollama

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
printf 'curl | wc -l : %8d lines  %6.2f s  %8.0f lines/s  cpu %5.2f s\n' \
  "$c_lines" "$c_wall" "$(awk "BEGIN { print $c_lines / $c_wall }")" "$c_cpu"
printf 'ollama pull  : %8d lines  %6.2f s  %8.0f lines/s  cpu %5.2f s  peak rss %d KiB\n' \
  "$g_lines" "$g_wall" "$(awk "BEGIN { print $g_lines / $g_wall }")" "$g_cpu" "$g_rss"
echo "line rate vs curl: $(ratio "$c_wall" "$g_wall")x (goal >= 0.5x)"
echo "cpu time vs curl:  $(ratio "$g_cpu" "$c_cpu")x (goal <= 2x)"
echo "peak rss: $small_lines lines $small_rss KiB, $g_lines lines $g_rss KiB," \
  "growth $((g_rss - small_rss)) KiB (goal <= 1024 KiB)"
