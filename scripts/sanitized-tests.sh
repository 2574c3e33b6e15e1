#!/usr/bin/env bash
# Runs the native tests of a sanitizer build (see `make sanitizers`):
#   sanitized-tests.sh address BUILD   every test, AddressSanitizer + UBSan
#   sanitized-tests.sh thread BUILD    the threaded ones, ThreadSanitizer
# The first report ends the test process with a failure. Suppressions, for
# system libraries only, are in tests/sanitizers.
set -uo pipefail
cd "$(dirname "$0")/.."
kind=$1
build=$2
suppressions=$PWD/tests/sanitizers

case $kind in
  address)
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1
    export LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 900
    ;;
  thread)
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp
    # The bridge and its event channel (host_tests), the shutdown with a
    # download running and the storage commands on the store thread
    # (app_tests), the worker pool and the serial executor, and a saver on
    # the store thread stopped mid-save.
    ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 900 \
      -R '^(Bridge[A-Za-z]*|Shutdown|ThreadPool|SerialExecutor|StoreThread)\.|^CrashSafety\.AStoreThread'
    ;;
  *)
    echo "usage: $0 address|thread BUILD" >&2
    exit 2
    ;;
esac
