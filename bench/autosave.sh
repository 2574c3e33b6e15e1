#!/usr/bin/env bash
# The autosave in the real window: one edited Self Map item, a whole save and
# the load, for 1 to 50 MB documents, against the store's own save and load
# measured in the same run; first the window's thread's time per autosave of
# a 10 MB document, as the host saved before and now.
set -euo pipefail
build=$(realpath "${1:-build}")
if [[ ! -x $build/src/main/nivra ]]; then
  echo "(skipped: $build/src/main/nivra is not built)"
  exit 0
fi
# On the build directory's disk, as the real data directory would be, not tmpfs.
work=$(mktemp -d "$build/autosave-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export NIVRA_BINARY=$build/src/main/nivra NIVRA_STORE_BENCH=$build/bench/native/nivra-store-bench
export NIVRA_BENCH_WORK=$work
dbus-run-session -- "$(dirname "$0")/../scripts/private-home.sh" \
  "$build/bench/native/nivra-main-thread-save-bench" "$work" 2> >(grep -v '^dbus-daemon' >&2)
xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
  dbus-run-session -- "$(dirname "$0")/../scripts/private-home.sh" \
  "$(dirname "$0")/page/store-session.sh" bench/autosave.bench.ts
