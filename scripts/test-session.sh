#!/usr/bin/env bash
# Inside the private bus and display: a fresh home with an unlocked keyring,
# then the native tests (ctest) and the page's tests (Vitest, unit and end to end).
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1

# npm keeps using the real cache; everything else gets the throwaway home.
export npm_config_cache=${npm_config_cache:-$HOME/.npm}
test_home=$(mktemp -d /tmp/nivra-test-home.XXXXXX)
trap 'rm -rf "$test_home"' EXIT
export HOME=$test_home XDG_DATA_HOME=$test_home/.local/share XDG_CONFIG_HOME=$test_home/.config
export NIVRA_TEST_KEYRING_PASSWORD=nivra-test
export NIVRA_BINARY=$build/src/main/nivra
# No accessibility bus for the windows under test (it only adds noise).
export NO_AT_BRIDGE=1
# Property tests replay one seed here, so a failing run can be repeated.
export FC_SEED=${FC_SEED:-20261213}
# Plain summaries when the output goes to a log rather than a terminal.
[[ -t 1 ]] || export NO_COLOR=1
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
printf %s "$NIVRA_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null

status=0
(cd ui && npx vitest run) || status=1
(cd ui && npx vitest run --config vitest.e2e.config.ts --passWithNoTests) || status=1
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 || status=1
exit $status
