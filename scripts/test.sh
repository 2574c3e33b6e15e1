#!/usr/bin/env bash
# Runs every test headless (scripts/in-session.sh): the page's tests, the end
# to end tests and the native tests of BUILD, then those of the sanitizer
# builds when given (see `make sanitizers`).
#   scripts/test.sh BUILD [ASAN_BUILD TSAN_BUILD]
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
sanitized=()
for dir in "${@:2}"; do sanitized+=("$(realpath "$dir")"); done
exec scripts/in-session.sh scripts/test-session.sh "$build" "${sanitized[@]}"
