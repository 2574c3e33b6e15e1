#!/usr/bin/env bash
# The fuzz targets (fuzz/), built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder.
#
#   scripts/fuzz.sh build           configure and build them
#   scripts/fuzz.sh replay          run every input of each corpus once; fails on a crash
#   scripts/fuzz.sh run [TARGET…]   fuzz each target for FUZZ_SECONDS (default 600) and
#                                   print executions, coverage and findings
#
# New inputs found by a run go to a copy of the corpus outside the repository;
# findings (crashing inputs) to $FUZZ_OUT/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD_DIR:-build-fuzz}
out=${FUZZ_OUT:-$build/fuzz-out}
seconds=${FUZZ_SECONDS:-600}
jobs=${JOBS:-2}
targets=(key_text endpoint pull_progress ollama_answer page_message page_path data_file)

# The data file target saves and loads a file per input: keep that in memory.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
# Leaks are reported by the sanitizer build of the native tests; the script
# engine's own caches would read as leaks here.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

build_targets() {
  if [[ ! -f $build/CMakeCache.txt ]]; then
    CC=clang-19 CXX=clang++-19 cmake -S . -B "$build" -DNIVRA_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" -j "$jobs" --target fuzz_targets
}

replay() {
  local status=0 target
  for target in "${targets[@]}"; do
    local inputs=(fuzz/corpus/"$target"/*)
    if "$build/fuzz/fuzz_$target" "${inputs[@]}" >"$build/replay-$target.log" 2>&1; then
      echo "fuzz replay $target: ${#inputs[@]} inputs, no crash"
    else
      echo "fuzz replay $target: FAILED (see $build/replay-$target.log)"
      tail -n 30 "$build/replay-$target.log"
      status=1
    fi
  done
  return $status
}

# One target for $seconds on one core; the summary line reads libFuzzer's
# final statistics.
run_one() {
  local target=$1
  local work=$out/corpus/$target findings=$out/findings/$target log=$out/$target.log
  mkdir -p "$work" "$findings"
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  set +e
  "$build/fuzz/fuzz_$target" "$work" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    >"$log" 2>&1
  set -e
  local execs cov ft found
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  found=$(find "$findings" -type f | wc -l)
  printf '%-14s %ss  executions %s  cov %s  ft %s  findings %s\n' \
    "$target" "$seconds" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$found"
}

case ${1:-} in
  build) build_targets ;;
  replay) replay ;;
  run)
    shift
    build_targets >/dev/null
    (($# > 0)) && targets=("$@")
    for target in "${targets[@]}"; do
      run_one "$target"
    done
    echo "findings, if any: $(realpath "$out")/findings/"
    ;;
  *)
    echo "usage: scripts/fuzz.sh build | replay | run [TARGET…]" >&2
    exit 2
    ;;
esac
