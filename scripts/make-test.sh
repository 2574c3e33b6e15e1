#!/usr/bin/env bash
# `make test`: the checks, the builds (program, package, sanitizer builds of
# the tests) and every test run, each phase timed. At the end come the phase
# times and then the summary lines of every test runner. A failed check does
# not stop the run (every finding is worth seeing); a failed build does.
set -uo pipefail
cd "$(dirname "$0")/.."
export NIVRA_PHASE_LOG=$(mktemp) NIVRA_SUMMARY_LOG=$(mktemp) NIVRA_RUN_STARTED=$(date +%s)
source scripts/lib/phases.sh
build=${BUILD_DIR:-build} asan=${ASAN_DIR:-build-asan} tsan=${TSAN_DIR:-build-tsan}

status=0
# The checks run beside the builds, which rarely keep both cores busy; their
# output is shown once they end. They type-check the page, so its build
# leaves that out.
checks_log=$(mktemp)
trap 'rm -f "$NIVRA_PHASE_LOG" "$NIVRA_SUMMARY_LOG" "$checks_log"' EXIT
phase "checks (ESLint, tsc, clang-format)" make -s check >"$checks_log" 2>&1 &
checks=$!
export NIVRA_PAGE_TYPECHECKED=1
built=0
phase "build and package" make -s package && phase "sanitizer builds" make -s sanitizers && built=1
wait "$checks" || status=1
cat "$checks_log"
if ((built)); then
  # Each test runner is a phase of its own (scripts/test-session.sh).
  scripts/test.sh "$build" "$asan" "$tsan" || status=1
else
  status=1
fi
echo
phase_times
echo
cat "$NIVRA_SUMMARY_LOG"
exit $status
