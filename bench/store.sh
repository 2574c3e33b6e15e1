#!/usr/bin/env bash
# The encrypted data file: save and load of 1 KB to 50 MB documents against a
# plain write + data sync + rename (and a plain read) of the same bytes.
set -euo pipefail
build=$(realpath "${1:-build}")
# On the build directory's disk, as the real data directory would be, not tmpfs.
work=$(mktemp -d "$build/store-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/native/nivra-store-bench" "$work"
