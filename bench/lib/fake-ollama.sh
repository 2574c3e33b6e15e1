# Sourced by the download benchmarks: the test server streaming progress
# lines in the background.

fake_ollama_pid=

# Starts the server streaming $1 progress lines; sets $endpoint.
start_fake_ollama() {
  local out
  out=$(mktemp)
  node "$(dirname "${BASH_SOURCE[0]}")/../../tools/fake-ollama/server.mjs" \
    --scenario pull-lines --lines "$1" >"$out" &
  fake_ollama_pid=$!
  for _ in $(seq 100); do
    grep -q listening "$out" && break
    sleep 0.05
  done
  endpoint=$(sed -n 's/^listening on //p' "$out")
  rm -f "$out"
}

stop_fake_ollama() {
  [[ -n $fake_ollama_pid ]] && kill "$fake_ollama_pid" 2>/dev/null && wait "$fake_ollama_pid" 2>/dev/null
  fake_ollama_pid=
}
