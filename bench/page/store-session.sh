#!/usr/bin/env bash
# Inside the virtual display and private bus of bench/store.sh: a throwaway
# home with an unlocked keyring, then the page's save_data benchmark.
set -euo pipefail
home=$(mktemp -d /tmp/nivra-bench-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p -m 700 "$home/runtime" "$home/.local/share"
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime
export npm_config_cache=${npm_config_cache:-/root/.npm}
printf %s nivra-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null
cd "$(dirname "$0")/../../ui"
# Only the table, unless the run failed.
if output=$(NO_COLOR=1 npx vitest run --config bench/page.config.ts 2>&1); then
  sed -n '/^size /,/^(medians/p' <<<"$output"
else
  echo "$output"
  exit 1
fi
