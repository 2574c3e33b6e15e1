#!/usr/bin/env bash
# Snapshots: one of a 50 MB data file against a plain copy of the same file
# (read/write and the same data sync) in the same run; then a destructive
# step's page-side delay from its snapshot in the real window, against the
# same step without one.
set -euo pipefail
build=$(realpath "${1:-build}")
# On the build directory's disk, as the real data directory would be, not tmpfs.
work=$(mktemp -d "$build/snapshot-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/native/nivra-snapshot-bench" "$work" 50

echo "-- a destructive step in the real window"
if [[ ! -x $build/src/main/nivra ]]; then
  echo "(skipped: $build/src/main/nivra is not built)"
  exit 0
fi
export NIVRA_BINARY=$build/src/main/nivra
xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- "$(dirname "$0")/../scripts/private-home.sh" "$(dirname "$0")/page/store-session.sh" bench/snapshot-step.bench.ts
