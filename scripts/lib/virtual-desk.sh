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
