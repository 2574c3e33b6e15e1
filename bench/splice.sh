#!/usr/bin/env bash
# The host's main-thread time per save body (whole, or one changed member)
# against the store's own save of the same text.
set -euo pipefail
build=$(realpath "${1:-build}")
# On the build directory's disk, as the real data directory would be, not tmpfs.
work=$(mktemp -d "$build/splice-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/native/nivra-splice-bench" "$work"
