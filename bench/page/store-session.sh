#!/usr/bin/env bash
# Inside the virtual display and private bus of bench/store.sh (and a
# throwaway home, see scripts/private-home.sh): one window benchmark of the
# page, the file given (bench/store-save.bench.ts or bench/autosave.bench.ts).
set -euo pipefail
cd "$(dirname "$0")/../../ui"
# Only the table, unless the run failed.
if output=$(NO_COLOR=1 npx vitest run --config bench/page.config.ts "$1" 2>&1); then
  sed -n '/^size /,/^(medians/p' <<<"$output"
else
  echo "$output"
  exit 1
fi
