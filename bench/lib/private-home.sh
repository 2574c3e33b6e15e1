#!/usr/bin/env bash
# Inside a private bus: runs a command with a throwaway home and an unlocked
# keyring of its own, so a benchmark never touches the user's data or keyring
# (and no keyring prompt can wait on the virtual display).
set -euo pipefail
home=$(mktemp -d /tmp/nivra-bench-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p -m 700 "$home/runtime" "$home/.local/share"
export npm_config_cache=${npm_config_cache:-$HOME/.npm}
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime
printf %s nivra-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
