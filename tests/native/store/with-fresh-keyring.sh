#!/usr/bin/env bash
# Runs a command on its own session bus with a fresh gnome-keyring, unlocked,
# in a throwaway home, so keyring tests can lock and fill it freely without
# touching any other keyring. Listing the tests needs none of that.
set -euo pipefail
# No display: an unlock prompt must never wait for a person that is not there.
unset DISPLAY WAYLAND_DISPLAY
for arg; do
  [[ $arg == --gtest_list_tests ]] && exec "$@"
done

home=$(mktemp -d /tmp/nivra-keyring-test.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p -m 700 "$home/runtime" "$home/.local/share"
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime
export XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
# In here a missing keyring is a failure, not a reason to skip.
export NIVRA_REQUIRE_KEYRING=1
export NIVRA_TEST_KEYRING_PASSWORD=${NIVRA_TEST_KEYRING_PASSWORD:-nivra-test}
dbus-run-session -- bash -c '
  printf %s "$NIVRA_TEST_KEYRING_PASSWORD" |
    gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' bash "$@"
