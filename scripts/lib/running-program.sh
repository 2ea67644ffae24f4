# Runs the real program under a display of its own, with JACK's dummy driver for audio, in homes of its own.
# Sourced by the scripts that take pictures of the running program and measure it; BUILD must name the build
# folder.

program="$BUILD/bin/qor-plix"
tool="$BUILD/bin/qor_app_test_tool"
product_path="Tarnwick/Qor PLIX"

source "$(dirname "${BASH_SOURCE[0]}")/virtual-desk.sh"

# A fresh home whose program starts at the zoom, in the mode (stereo or midside), on JACK, with the notes given
# as <scribble> elements and further <parameter> elements.
prepared_home() {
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
    write_settings "$home" "$root/state.xml" "$jack_device <VALUE name=\"windowX\" val=\"20\"/> <VALUE name=\"windowY\" val=\"20\"/>"
    cat >"$folder/preferences.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="userScalePercent" val="$zoom"/>
</PROPERTIES>
XML
    echo "$home"
}

# Waits until the window's content is drawn: its size is the given one ($sized_ms, counted from the program's start,
# when it is first seen so) and the pixel at x, y is no longer the black that the window starts with ($drawn_ms, late
# by up to one picture of the window, some tens of milliseconds).
wait_until_drawn() {
    local width=$1 height=$2 x=$3 y=$4
    sized_ms=""
    for _ in $(seq 1 2000); do
        if [[ $(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }') == "${width}x${height}" ]]; then
            [[ -n $sized_ms ]] || sized_ms=$((($(date +%s%N) - started) / 1000000))
            # Cropped from the whole window's picture: import's own crop does not count from the window's corner.
            local pixel
            pixel=$(import -window "$window" png:- 2>/dev/null | convert png:- -crop "1x1+$x+$y" txt:- | tail -n 1)
            if [[ -n $pixel && $pixel != *"#000000"* ]]; then
                drawn_ms=$((($(date +%s%N) - started) / 1000000))
                return 0
            fi
        fi
        sleep 0.005
    done
    fail "the window did not reach ${width}x${height} with its panels drawn within 10 s"
}
