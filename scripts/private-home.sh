#!/usr/bin/env bash
# Inside a private session bus: runs a command in a throwaway home with an
# unlocked gnome-keyring of its own, so tests and benchmarks never touch the
# user's data or keyring (and no unlock prompt can wait on a display).
set -euo pipefail
home=$(mktemp -d /tmp/nivra-home.XXXXXX)
# The desktop's document portal, started on demand by a file dialog, mounts
# its folder under the runtime directory; it is let go before the home goes.
cleanup() {
  if mountpoint -q "$home/runtime/doc" 2>/dev/null; then
    fusermount3 -uz "$home/runtime/doc" 2>/dev/null || umount -l "$home/runtime/doc" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p -m 700 "$home/runtime" "$home/.local/share" "$home/.config" "$home/.cache"
# npm keeps using the real cache.
export npm_config_cache=${npm_config_cache:-$HOME/.npm}
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config
export XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime
# Services the bus starts on demand (a keyring daemon that was stopped and is
# asked for again, say) get the throwaway home too, never the real one.
dbus-update-activation-environment HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
export NIVRA_TEST_KEYRING_PASSWORD=${NIVRA_TEST_KEYRING_PASSWORD:-nivra-test}
printf %s "$NIVRA_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
