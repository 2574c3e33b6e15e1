#!/usr/bin/env bash
# The checks `make test` runs before building: ESLint (with the rules on
# which page folder may import which), tsc, and clang-format on every native
# source. Fails on any finding.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' 'tools/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
if ((${#sources[@]})); then
  clang-format --dry-run -Werror "${sources[@]}" || status=1
fi
(cd ui && npm run --silent lint) || status=1
(cd ui && npm run --silent typecheck) || status=1
((status == 0)) && echo "checks: clean"
exit $status
