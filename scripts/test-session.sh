#!/usr/bin/env bash
# Inside the private bus and display, in the throwaway home of
# scripts/private-home.sh: the page's tests (Vitest, unit and end to end), then
# the native tests (ctest), the fuzz corpora, and the native tests again from
# the sanitizer builds when given (AddressSanitizer + UndefinedBehaviorSanitizer,
# then ThreadSanitizer).
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
asan_build=${2:-}
tsan_build=${3:-}

export NIVRA_BINARY=$build/src/main/nivra
# No accessibility bus for the windows under test (it only adds noise).
export NO_AT_BRIDGE=1
# Property tests replay one seed here, so a failing run can be repeated.
export FC_SEED=${FC_SEED:-20261213}
# Plain summaries when the output goes to a log rather than a terminal.
[[ -t 1 ]] || export NO_COLOR=1

status=0
(cd ui && npx vitest run) || status=1
(cd ui && npx vitest run --config vitest.e2e.config.ts --passWithNoTests) || status=1
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 || status=1
# Every input of the fuzz corpora once, under the sanitizers of the fuzz build.
scripts/fuzz.sh replay || status=1
if [[ -n $asan_build ]]; then
  scripts/sanitized-tests.sh address "$asan_build" || status=1
fi
if [[ -n $tsan_build ]]; then
  scripts/sanitized-tests.sh thread "$tsan_build" || status=1
fi
exit $status
