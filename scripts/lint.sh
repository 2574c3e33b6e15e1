#!/usr/bin/env bash
# The checks of `make test` (scripts/check.sh), and clang-tidy on the native
# sources with every finding an error.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/check.sh
if [[ -f $build/compile_commands.json ]]; then
  mapfile -t units < <(git ls-files 'src/*.cpp')
  ((${#units[@]})) && clang-tidy-19 -p "$build" --quiet --warnings-as-errors='*' "${units[@]}"
fi
echo "lint: clean"
