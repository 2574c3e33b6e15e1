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
# In here a missing keyring is a failure, not a reason to skip.
export NIVRA_REQUIRE_KEYRING=1
exec dbus-run-session -- "$(dirname "$0")/../../../scripts/private-home.sh" "$@"
