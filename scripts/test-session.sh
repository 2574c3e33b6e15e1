#!/usr/bin/env bash
# Inside the private bus and display, in the throwaway home of
# scripts/private-home.sh: the page's tests (Vitest, unit and end to end), then
# the native tests (ctest), and the native tests again from the sanitizer
# builds when given (AddressSanitizer + UndefinedBehaviorSanitizer, which also
# replays the fuzz corpora, then ThreadSanitizer). Each runner is a timed
# phase (scripts/lib/phases.sh); its summary lines are kept in
# $NIVRA_SUMMARY_LOG for the end of the run.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/phases.sh
build=$1
asan_build=${2:-}
tsan_build=${3:-}
summary_log=${NIVRA_SUMMARY_LOG:-/dev/null}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

export NIVRA_BINARY=$build/src/main/nivra
# No accessibility bus for the windows under test (it only adds noise).
export NO_AT_BRIDGE=1
# Property tests replay one seed here, so a failing run can be repeated.
export FC_SEED=${FC_SEED:-20261213}
# Plain summaries when the output goes to a log rather than a terminal.
[[ -t 1 ]] || export NO_COLOR=1

log_of() { echo "$logs/$(echo "$1" | tr -c 'a-zA-Z0-9' '_').log"; }

# Keeps a runner's summary lines (Vitest's file and test counts, ctest's
# verdict) in the summary log, in one write: runners beside each other end
# at any time.
summarise() {
  local lines
  lines=$(grep -E '^ *(Test Files|Tests) |tests passed|tests failed out of' "$(log_of "$1")" | sed 's/^ */  /')
  printf '%s:\n%s\n' "$1" "$lines" >>"$summary_log"
}

# Runs one test runner as a phase, its output shown and kept.
runner() {
  local name=$1 status
  shift
  phase "$name" bash -c '"$@" 2>&1 | tee "$0"; exit "${PIPESTATUS[0]}"' "$(log_of "$name")" "$@"
  status=$?
  summarise "$name"
  return $status
}

# The same for a runner that runs beside another: its output is kept and
# shown whole once it has ended, so the two do not interleave.
quiet_runner() {
  local name=$1 status
  shift
  phase "$name" bash -c '"$@" >"$0" 2>&1' "$(log_of "$name")" "$@"
  status=$?
  cat "$(log_of "$name")"
  summarise "$name"
  return $status
}

status=0
runner "page unit tests" bash -c 'cd ui && npx vitest run' || status=1
# Headless Chromium uses neither the display nor the keyring, so its files run
# beside the window's, which share both and run one at a time.
e2e=(bash -c 'cd ui && npx vitest run --config vitest.e2e.config.ts "$@"' e2e)
quiet_runner "end-to-end tests, Chromium" "${e2e[@]}" e2e/chromium e2e/fake-ollama &
beside=$!
runner "end-to-end tests, window" "${e2e[@]}" e2e/webkit || status=1
wait "$beside" || status=1
runner "native tests" ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 || status=1
if [[ -n $asan_build ]]; then
  runner "native tests, ASan+UBSan, fuzz corpora" scripts/sanitized-tests.sh address "$asan_build" || status=1
fi
if [[ -n $tsan_build ]]; then
  runner "native tests, TSan" scripts/sanitized-tests.sh thread "$tsan_build" || status=1
fi
exit $status
