# Sourced by the benchmarks that drive the real window: without a display,
# runs the calling script again on a virtual one, with a private session bus
# and a throwaway home whose keyring is unlocked. The private bus's daemons
# chatter on standard error; that is left out so the figures stay readable.

# Usage: rerun_in_window_session "$0" "$build"
rerun_in_window_session() {
  [[ -z ${DISPLAY:-} ]] || return 0
  exec xvfb-run -a -s "-screen 0 1400x1000x24 -nolisten tcp" \
    dbus-run-session -- "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private-home.sh" "$1" "$2" \
    2> >(grep -v -e '^dbus-daemon' -e '^SpiRegistry' >&2)
}
