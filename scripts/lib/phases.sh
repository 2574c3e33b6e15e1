# Timing of a run's phases. Source it, run each phase as `phase NAME COMMAND…`,
# and print the times with `phase_times`. A phase's status is its command's;
# the caller decides whether to go on after a failure.
phase_log=${NIVRA_PHASE_LOG:-$(mktemp)}

phase() {
  local name=$1 started status
  shift
  started=$(date +%s)
  "$@"
  status=$?
  printf '%s\t%s\t%s\n' "$name" "$(($(date +%s) - started))" "$status" >>"$phase_log"
  return $status
}

phase_times() {
  local name seconds status total=0
  echo "Phase times:"
  while IFS=$'\t' read -r name seconds status; do
    printf '  %-34s %4d:%02d%s\n' "$name" $((seconds / 60)) $((seconds % 60)) "$([[ $status == 0 ]] || echo "  (failed)")"
    total=$((total + seconds))
  done <"$phase_log"
  printf '  %-34s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
}
