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
built=0
# The page's build leaves the type check to the checks. The package's build
# takes screenshots of the real window, so the checks wait for it and then
# run beside the sanitizer builds, which rarely keep both cores busy; their
# output is shown once they end.
export NIVRA_PAGE_TYPECHECKED=1
if phase "build and package" make -s package; then
  checks_log=$(mktemp)
  trap 'rm -f "$NIVRA_PHASE_LOG" "$NIVRA_SUMMARY_LOG" "$checks_log"' EXIT
  phase "checks (ESLint, tsc, clang-format)" make -s check >"$checks_log" 2>&1 &
  checks=$!
  phase "sanitizer builds" make -s sanitizers && built=1
  wait "$checks" || status=1
  cat "$checks_log"
else
  phase "checks (ESLint, tsc, clang-format)" make -s check || status=1
fi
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
