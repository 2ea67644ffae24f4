# Runs the real program under a display of its own, with JACK's dummy driver for audio, in homes of its own.
# Sourced by the scripts that take pictures of the running program and measure it; BUILD must name the build
# folder.

program="$BUILD/bin/qor-plix"
tool="$BUILD/bin/qor_app_test_tool"
product_path="Tarnwick/Qor PLIX"

source "$(dirname "${BASH_SOURCE[0]}")/virtual-desk.sh"

start_jack() {
    export JACK_DEFAULT_SERVER="qor-desk-$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$root/jackd.log" 2>&1 &
    pids+=($!)
    jack_wait -w -t 10 >/dev/null 2>&1 || fail "jackd did not start"
}

# A fresh home whose program starts at the zoom, in the mode (stereo or midside), on JACK, with the notes given
# as <scribble> elements and further <parameter> elements.
new_home() {
    local name=$1 zoom=$2 mode=$3 notes=${4:-} parameters=${5:-}
    local home="$root/$name"
    local folder="$home/.local/share/$product_path"
    mkdir -p "$folder"
    local midSide=0
    [[ $mode == midside ]] && midSide=1
    cat >"$root/state.xml" <<XML
<setup version="2" setup_bpm="120" setup_dirty="0" source_bank_name="" source_preset_name="Initial Preset"
       source_preset_id="">
  <scribbles>$notes</scribbles>
  <effect id="TK_QOR_PLIX">
    <parameters>
      <parameter name="master_mid_side" user_value="$midSide"/>$parameters
    </parameters>
  </effect>
</setup>
XML
    local state
    state=$("$tool" encode-state "$root/state.xml")
    cat >"$folder/standalone.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup"><DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"
      audioInputDeviceName="system" audioDeviceRate="44100" audioDeviceBufferSize="512"/></VALUE>
  <VALUE name="filterState" val="$state"/>
  <VALUE name="windowX" val="20"/>
  <VALUE name="windowY" val="20"/>
</PROPERTIES>
XML
    cat >"$folder/preferences.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="userScalePercent" val="$zoom"/>
</PROPERTIES>
XML
    echo "$home"
}

# Starts the program for a home and waits for its window: $app is its pid, $window the window's id,
# $started the start in nanoseconds and $window_ms the time from the start to the window being mapped.
start_program() {
    local home=$1
    started=$(date +%s%N)
    env -u XDG_DATA_HOME HOME="$home" "$program" >"$root/program.log" 2>&1 &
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

stop_program() {
    kill -TERM "$app"
    local status=0
    wait "$app" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status"
}

# Waits until the window's content is drawn: its size is the given one and the pixel at x, y is no longer the black
# that the window starts with. Sets $drawn_ms, counted from the program's start.
wait_until_drawn() {
    local width=$1 height=$2 x=$3 y=$4
    for _ in $(seq 1 500); do
        if [[ $(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }') == "${width}x${height}" ]]; then
            local pixel
            pixel=$(import -window "$window" -crop "1x1+$x+$y" txt:- 2>/dev/null | tail -n 1)
            if [[ -n $pixel && $pixel != *"#000000"* ]]; then
                drawn_ms=$((($(date +%s%N) - started) / 1000000))
                return 0
            fi
        fi
        sleep 0.01
    done
    fail "the window did not reach ${width}x${height} with its panels drawn within 10 s"
}
