#!/usr/bin/env bash
# Hears the start page as a blind person does: the real program, with GTK's accessibility bridge
# on, and Debian's Orca recording every line it would speak (its speech server is kept from
# starting, so nothing sounds). Each run has its own process namespace, X server, session bus,
# accessibility bus and home, so it touches no other Orca or desktop on the machine.
#
# The server is a loopback port on which nothing listens, so each probe fails at once. Steps, typed
# with xdotool: the probe fails at start; Tab, Return (the chooser); Tab (into the address field);
# typing http://x; Return; Return again; Escape.
#
#   start_page_speech.sh PROGRAM TRANSCRIPT [--check]
#
# Writes the spoken lines of each step to TRANSCRIPT (and prints them). With --check, also exits 1
# unless each failure and refusal was spoken when it appeared. Exits 77 when a tool is missing.
# SPEECH_ORCA_LOG=FILE keeps Orca's whole debug log, events included, for a closer look.
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 PROGRAM TRANSCRIPT [--check]" >&2
  exit 2
fi
for tool in orca xdotool Xvfb dbus-run-session unshare gdbus; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done

program=$(realpath "$1")
transcript=$(realpath -m "$2")
check=${3:-}
self=$(realpath "$0")

case "${SPEECH_STAGE:-}" in
"")
  # Outside: a new process namespace, so that Orca sees no other Orca on the machine (it refuses to
  # start beside one, and --replace would end it) and every process of the run ends with it.
  if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
    echo "SKIPPED: this machine lets no process namespace be made here"
    exit 77
  fi
  root=$(mktemp -d "${TMPDIR:-/tmp}/start-page-speech.XXXXXX")
  trap 'rm -rf "$root"' EXIT
  rm -f "$transcript"
  status=0
  SPEECH_STAGE=world SPEECH_ROOT=$root unshare --pid --fork --mount-proc -- "$self" "$@" \
    >"$root/run.log" 2>&1 || status=$?
  [[ -f $transcript ]] && cat "$transcript"
  if ((status != 0)); then
    for log in run program orca.out; do
      [[ -s $root/$log.log ]] && { echo "--- $log:"; tail -n 40 "$root/$log.log"; }
    done
  fi
  exit "$status"
  ;;
world)
  root=$SPEECH_ROOT
  mkdir -p "$root"/{home,config,data,cache,runtime,orca}
  chmod 700 "$root/runtime"
  export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
  export XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime LANG=C.UTF-8
  # The bridge is what this check hears through; the test runners turn it off for everything else.
  unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
  exec 3>"$root/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$root/xvfb.log" 2>&1 &
  exec 3>&-
  for _ in $(seq 100); do
    [[ -s $root/display ]] && break
    sleep 0.1
  done
  [[ -s $root/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$root/display")
  SPEECH_STAGE=steps exec dbus-run-session -- "$self" "$@"
  ;;
esac

root=$SPEECH_ROOT
log=$root/orca.log
started=$(date +%s)
trap '[[ -n ${SPEECH_ORCA_LOG:-} && -f $log ]] && cp "$log" "$SPEECH_ORCA_LOG"' EXIT

fail() {
  echo "start_page_speech: $*" >&2
  exit 1
}

# Spoken lines of the Orca log from line $1 on, as the words alone.
spoken_since() {
  tail -n +"$1" "$log" | sed -n -E "s/^.*SPEECH OUTPUT: '(.*)'( voice=[a-z_]+)? ?\{.*$/\1/p"
}

now_ms() { date +%s%3N; }
spoken_count() { grep -c "SPEECH OUTPUT" "$log" || true; }

# Waits until Orca has been silent for a second and a half (at most $1 seconds, 12 by default).
settle() {
  local deadline=$(($(now_ms) + ${1:-12} * 1000)) quiet_since last now
  quiet_since=$(now_ms)
  last=$(spoken_count)
  while (($(now_ms) < deadline)); do
    sleep 0.1
    now=$(spoken_count)
    if [[ $now != "$last" ]]; then
      last=$now
      quiet_since=$(now_ms)
    elif (($(now_ms) - quiet_since >= 1500)); then
      return 0
    fi
  done
}

# Waits until Orca has spoken a line matching the pattern after line $1 (at most $3 seconds).
await_speech() {
  local from=$1 pattern=$2 deadline=$(($(now_ms) + $3 * 1000))
  while (($(now_ms) < deadline)); do
    spoken_since "$from" | grep -q -- "$pattern" && return 0
    sleep 0.1
  done
  return 1
}

a11y_bus_property() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$1" "<true>" >/dev/null
}
a11y_bus_property IsEnabled
a11y_bus_property ScreenReaderEnabled

# Orca writes its debug file through a buffer; its customisation hook makes it flush each line,
# so that each step can wait for what it spoke.
cat >"$root/orca/orca-customizations.py" <<'EOF'
from orca import debug
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
EOF
# No --replace: there is no other Orca here, and the two-second alarm it leaves behind ends an Orca
# that takes longer than that to start.
SPEECHD_CMD=/bin/false orca --user-prefs="$root/orca" --debug-file="$log" \
  >"$root/orca.out.log" 2>&1 &
for _ in $(seq 450); do
  grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$log" || fail "Orca did not start"

# A port that was free a moment ago: nothing listens on it.
port=$(/usr/bin/python3 -c '
import socket
with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    print(s.getsockname()[1])')
host=127.0.0.1:$port
mkdir -p "$XDG_CONFIG_HOME/io.quenlodar.desktop"
printf '{"server": "custom", "customUrl": "http://%s"}\n' "$host" \
  >"$XDG_CONFIG_HOME/io.quenlodar.desktop/settings.json"

from=$(($(wc -l <"$log") + 1))
"$program" >"$root/program.log" 2>&1 &
window=
for _ in $(seq 450); do
  window=$(xdotool search --name '^Quenlodar$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || fail "no window"
# No window manager gives the window the keyboard: the check does, as a person's click would.
xdotool windowfocus --sync "$window"

: >"$transcript"
failures=()

# One step: types with xdotool (the arguments after the first two), waits until the pattern is
# spoken (at most 20 s, 45 s for the first page; with --check, its absence fails the run) and Orca
# falls silent, and records under the title every line spoken meanwhile. The first step types
# nothing: it hears the program start.
step() {
  local title=$1 pattern=$2 limit=45
  shift 2
  if (($#)); then
    from=$(($(wc -l <"$log") + 1))
    limit=20
    xdotool "$@"
  fi
  if ! await_speech "$from" "$pattern" "$limit" && [[ $check == --check ]]; then
    failures+=("$title: nothing spoken matched \"$pattern\"")
  fi
  settle
  {
    echo "## $title"
    spoken_since "$from" | sed 's/^/  /'
  } >>"$transcript"
}

step "The probe fails at start" "Can't reach $host\."
step "Tab" "Change server" key Tab
step "Return (the chooser opens)" "Other address" key Return
step "Tab (into the address)" "Other address entry" key Tab
step "Typing http://x" "x" type --delay 80 'http://x'
step "Return" "Use an https:// address\." key Return
step "Return again" "Use an https:// address\." key Return
step "Escape" "Can't reach $host\." key Escape

echo "## took $(($(date +%s) - started)) s" >>"$transcript"
if ((${#failures[@]})); then
  printf '%s\n' "${failures[@]}" >&2
  exit 1
fi
