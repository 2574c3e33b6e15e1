#!/usr/bin/env bash
# Builds the page into ui/dist unless nothing under ui/ changed since the
# last build, so repeated `make run` and `make test` stay quick.
set -euo pipefail
cd "$(dirname "$0")/../ui"
if [[ -f dist/index.html ]]; then
  changed=$(find . \( -path ./node_modules -o -path ./dist -o -path ./test-results \) -prune \
    -o -type f -newer dist/index.html -print -quit)
  [[ -z $changed ]] && exit 0
fi
npm run --silent build
