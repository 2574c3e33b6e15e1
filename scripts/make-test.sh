#!/usr/bin/env bash
# `make test`: the checks, the builds (program, package, sanitizer builds of
# the tests) and every test run, each phase timed. At the end come the phase
# times and then the summary lines of every test runner. A failed check does
# not stop the run (every finding is worth seeing); a failed build does.
set -uo pipefail
cd "$(dirname "$0")/.."
export NIVRA_PHASE_LOG=$(mktemp) NIVRA_SUMMARY_LOG=$(mktemp) NIVRA_RUN_STARTED=$(date +%s)
trap 'rm -f "$NIVRA_PHASE_LOG" "$NIVRA_SUMMARY_LOG"' EXIT
source scripts/lib/phases.sh
build=${BUILD_DIR:-build} asan=${ASAN_DIR:-build-asan} tsan=${TSAN_DIR:-build-tsan}

status=0
phase "checks (ESLint, tsc, clang-format)" make -s check || status=1
if phase "build and package" make -s package && phase "sanitizer builds" make -s sanitizers; then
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
