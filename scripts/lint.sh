#!/usr/bin/env bash
# clang-format and clang-tidy on the native side, ESLint and tsc on the page.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tools/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
if ((${#sources[@]})); then
  clang-format --dry-run -Werror "${sources[@]}"
  if [[ -f $build/compile_commands.json ]]; then
    mapfile -t units < <(git ls-files 'src/*.cpp')
    ((${#units[@]})) && clang-tidy-19 -p "$build" --quiet "${units[@]}"
  fi
fi
(cd ui && npm run --silent lint && npm run --silent typecheck)
echo "lint: clean"
