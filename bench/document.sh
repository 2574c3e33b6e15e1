#!/usr/bin/env bash
# Document load and save against plain JSON parse/stringify of the same text.
# Takes the build dir as $1 (unused: this benchmark runs on the page's code).
set -euo pipefail
cd "$(dirname "$0")/../ui"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
npx vite build --config bench/vite.config.ts --outDir "$out" >/dev/null
node --max-old-space-size=2048 "$out/document-bench.js"
