# The surroundings of the real program: the machine's GUI lock (only one instance of the program may run at
# a time), a temporary root for homes and logs, the processes started for it, and a virtual display with a window
# manager. Everything goes when the sourcing script exits.

exec 9>/tmp/qor-plix-gui.lock
flock 9

root=$(mktemp -d /tmp/qor-desk.XXXXXX)
# Readable by the other users that some runs take on.
chmod 755 "$root"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # Some runs leave folders read-only, which only root could remove as they are.
    chmod -R u+w "$root" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The display and the window manager keep their own home, so that only the program writes to the program's.
start_display() {
    mkdir -p "$root/display-home"
    exec 8< <(Xvfb -displayfd 1 -ac -nolisten tcp -screen 0 "${1:-1280x800}x24" 2>/dev/null)
    pids+=($!)
    read -r -t 10 number <&8 || fail "Xvfb did not start"
    export DISPLAY=":$number"
    HOME="$root/display-home" openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
}

# A JACK server on the dummy driver, which the program's saved device set-up can name.
start_jack() {
    export JACK_DEFAULT_SERVER="qor-desk-$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$root/jackd.log" 2>&1 &
    pids+=($!)
    jack_wait -w -t 10 >/dev/null 2>&1 || fail "jackd did not start"
}

# The program's stand-alone settings in a home: the processor state from an XML file (encoded by the test tool,
# $tool, into the user folder under $product_path) and further VALUE elements such as $jack_device.
jack_device='<VALUE name="audioSetup"><DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"
    audioInputDeviceName="system" audioDeviceRate="44100" audioDeviceBufferSize="512"/></VALUE>'
write_settings() {
    local home=$1 state_file=$2 values=${3:-}
    local folder="$home/.local/share/$product_path"
    mkdir -p "$folder"
    local state
    state=$("$tool" encode-state "$state_file")
    cat >"$folder/standalone.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  $values
  <VALUE name="filterState" val="$state"/>
</PROPERTIES>
XML
}

# Starts the program ($program, or the command in the launch array) for a home, with any further environment given
# as arguments, and waits for its window: $app is its pid, $window the window's id, $started the start in
# nanoseconds and $window_ms the time from the start to the window being mapped.
start_program() {
    local home=$1
    shift
    started=$(date +%s%N)
    env -u XDG_DATA_HOME HOME="$home" "$@" "${launch[@]:-$program}" >"$root/program.log" 2>&1 &
    app=$!
    pids+=($app)
    for _ in $(seq 1 2000); do
        if window=$(xdotool search --onlyvisible --name "^Qor PLIX$" 2>/dev/null | head -n 1) && [[ -n $window ]]; then
            window_ms=$((($(date +%s%N) - started) / 1000000))
            return 0
        fi
        kill -0 "$app" 2>/dev/null || fail "the program ended before showing its window: $(cat "$root/program.log")"
        sleep 0.005
    done
    fail "no window within 10 s"
}

# Asks the program to quit as a logout (SIGTERM, SIGHUP) or Ctrl-C would, expects a clean exit and waits for the
# window to go.
stop_program() {
    local signal=${1:-TERM}
    kill -"$signal" "$app"
    local status=0
    wait "$app" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status after SIG$signal: $(tail -c 6000 "$root/program.log")"
    for _ in $(seq 1 50); do
        xdotool search --name "^Qor PLIX$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
}
