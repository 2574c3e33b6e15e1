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

# Runs one test runner as a phase, its output shown and kept; its summary
# lines (Vitest's file and test counts, ctest's verdict) go to the summary log.
runner() {
  local name=$1 log
  shift
  log=$logs/$(echo "$name" | tr -c 'a-zA-Z0-9' '_').log
  phase "$name" bash -c '"$@" 2>&1 | tee "$0"; exit "${PIPESTATUS[0]}"' "$log" "$@"
  local status=$?
  {
    echo "$name:"
    grep -E '^ *(Test Files|Tests) |tests passed|tests failed out of' "$log" | sed 's/^ */  /'
  } >>"$summary_log"
  return $status
}

status=0
runner "page unit tests" bash -c 'cd ui && npx vitest run' || status=1
runner "end-to-end tests" bash -c 'cd ui && npx vitest run --config vitest.e2e.config.ts --passWithNoTests' || status=1
runner "native tests" ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 || status=1
if [[ -n $asan_build ]]; then
  runner "native tests, ASan+UBSan, fuzz corpora" scripts/sanitized-tests.sh address "$asan_build" || status=1
fi
if [[ -n $tsan_build ]]; then
  runner "native tests, TSan" scripts/sanitized-tests.sh thread "$tsan_build" || status=1
fi
exit $status
