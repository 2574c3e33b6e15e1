#!/usr/bin/env bash
# The encrypted data file: save and load of 1 KB to 50 MB documents against a
# plain write + data sync + rename (and a plain read) of the same bytes; then
# save_data end to end from the page in the real window.
set -euo pipefail
build=$(realpath "${1:-build}")
# On the build directory's disk, as the real data directory would be, not tmpfs.
work=$(mktemp -d "$build/store-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/native/nivra-store-bench" "$work"

echo "-- save_data from the page"
if [[ ! -x $build/src/main/nivra ]]; then
  echo "(skipped: $build/src/main/nivra is not built)"
  exit 0
fi
export NIVRA_BINARY=$build/src/main/nivra NIVRA_STORE_BENCH=$build/bench/native/nivra-store-bench
export NIVRA_BENCH_WORK=$work
xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- "$(dirname "$0")/../scripts/private-home.sh" "$(dirname "$0")/page/store-session.sh" bench/store-save.bench.ts
