#!/usr/bin/env bash
# Benchmarks print figures and ratios against a baseline measured in the same
# run; none of them pass or fail on speed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
for bench in bench/*.sh; do
  [[ -e $bench ]] || continue
  echo "== ${bench#bench/}"
  bash "$bench" "$build" || echo "(benchmark $bench failed)"
done
