#!/usr/bin/env bash
# Backup and restore of 10 MB and 50 MB documents against plain pretty JSON
# plus a file write, and plain parse plus normalisation, in the same run.
# Takes the build dir as $1 (unused: this benchmark runs on the page's code).
set -euo pipefail
cd "$(dirname "$0")/../ui"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx vite build --config bench/backup/vite.config.ts --outDir "$out" >/dev/null
node --max-old-space-size=4096 "$out/backup-bench.js"
