#!/usr/bin/env bash
# Tests of the running program under a virtual display with a window manager:
#   program-tests.sh SCENARIO BUILD_DIR
# Every run of the program holds the machine's GUI lock, since only one instance may run at a time. Each scenario
# works in its own temporary homes and never touches the real one.
set -euo pipefail

scenario=$1
build=$(cd "$2" && pwd)
program="$build/bin/qor-plix"
tool="$build/bin/qor_app_test_tool"
product_path="Tarnwick/Qor PLIX"
# The installed data, apart from every user's folder.
data_path="qor-plix"

source "$(dirname "$0")/../../scripts/lib/virtual-desk.sh"

new_home() {
    local home="$root/$1"
    mkdir -p "$home"
    echo "$home"
}

user_folder() {
    echo "$1/.local/share/$product_path"
}

saved_state() {
    "$tool" decode-state "$(user_folder "$1")/standalone.xml"
}

# A processor state with a changed parameter, a preset name and the modified flag, as "filterState" keeps it.
write_session() {
    local home=$1
    cat >"$root/state.xml" <<'XML'
<setup version="2" setup_bpm="120" setup_dirty="1" source_bank_name="" source_preset_name="Loud Master"
       source_preset_id="">
  <scribbles/>
  <effect id="TK_QOR_PLIX">
    <parameters>
      <parameter name="master_out_trim" user_value="-6"/>
    </parameters>
  </effect>
</setup>
XML
    write_settings "$home" "$root/state.xml" "${2:-}"
}

expect_session() {
    local state
    state=$(saved_state "$1") || fail "no saved state"
    grep -q 'name="master_out_trim" user_value="-6' <<<"$state" || fail "the changed parameter was lost: $state"
    grep -q 'source_preset_name="Loud Master"' <<<"$state" || fail "the preset name was lost"
    grep -q 'setup_dirty="1"' <<<"$state" || fail "the modified flag was lost"
}

# A copy of the program and its data under a prefix of its own.
install_copy() {
    local prefix=$1
    mkdir -p "$prefix/bin" "$prefix/share"
    cp "$program" "$prefix/bin/"
    cp -r "$build/share/$data_path" "$prefix/share/"
}

case $scenario in
first-start)
    start_display
    home=$(new_home home)
    before="$root/before"
    touch "$before"
    sleep 1
    start_program "$home"
    stop_program
    folder=$(user_folder "$home")
    for file in default.bin initial.bin presets.db preferences.xml standalone.xml; do
        [[ -s "$folder/$file" ]] || fail "$file was not made"
    done
    cmp -s "$folder/default.bin" "$folder/initial.bin" || fail "initial.bin differs from default.bin"
    # JUCE reads the desktop's scale through GSettings, whose cache the desktop keeps in ~/.cache/dconf.
    elsewhere=$(find "$home" "$build/share" -newer "$before" -type f ! -path "$folder/*" ! -path "$home/.cache/dconf/*")
    [[ -z $elsewhere ]] || fail "written outside the user folder: $elsewhere"
    ;;
ordinary-user)
    # An installation that the user cannot write to, run by a user who is not root (nobody, when the tests run as
    # root).
    start_display
    prefix="$root/opt"
    install_copy "$prefix"
    chmod -R a-w "$prefix"
    home=$(new_home user-home)
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody "$home"
        # setpriv execs the program itself, so the signal below reaches it.
        launch=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$home" DISPLAY="$DISPLAY"
            "$prefix/bin/qor-plix")
    else
        launch=("$prefix/bin/qor-plix")
    fi
    start_program "$home"
    stop_program
    [[ -s "$(user_folder "$home")/initial.bin" ]] || fail "the user's files were not made"
    ;;
installed-prefix)
    start_display
    prefix="$root/Qor Prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    data="$prefix/share/$data_path"
    for file in installation-info.xml box_main.bin factory-presets.db "licences/Open Sans.txt" "licences/Comic Neue.txt" \
        "Tarnwick Qors - User Manual.pdf"; do
        [[ -s "$data/$file" ]] || fail "$file is not installed"
    done
    grep -q "Exec=\"$prefix/bin/qor-plix\"" "$prefix/share/applications/qor-plix.desktop" ||
        fail "the desktop entry does not start the installed program"
    home=$(new_home home)
    launch=("$prefix/bin/qor-plix")
    start_program "$home"
    stop_program
    [[ -s "$(user_folder "$home")/presets.db" ]] || fail "the installed program did not make the user's files"

    # The user's own prefix, ~/.local: the installed files and the user's stay apart.
    home=$(new_home local-home)
    prefix="$home/.local"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    touch "$root/installed"
    sleep 1
    launch=("$prefix/bin/qor-plix")
    start_program "$home"
    stop_program
    [[ -s "$(user_folder "$home")/presets.db" ]] || fail "the user's files were not made under ~/.local"
    written=$(cd "$prefix/share/$data_path" && find . -newer "$root/installed")
    [[ -z $written ]] || fail "user files were written among the installed ones: $written"

    # A user data variable that points into the installation is refused: nothing is written there.
    start_program "$home" XDG_DATA_HOME="$prefix/share/$data_path"
    # The placeholder tells why on a click.
    xdotool mousemove --window "$window" 50 50 click 1
    for _ in $(seq 1 50); do
        xdotool search --name "^Qor PLIX Error$" >/dev/null 2>&1 && break
        sleep 0.1
    done
    xdotool search --name "^Qor PLIX Error$" >/dev/null 2>&1 || fail "the refusal was not shown"
    stop_program
    written=$(cd "$prefix/share/$data_path" && find . -newer "$root/installed")
    [[ -z $written ]] || fail "written into the installation: $written"
    ;;
jack-audio)
    start_display
    start_jack
    home=$(new_home home)
    write_session "$home" "$jack_device"
    start_program "$home"
    levels=$("$tool" jack-tone 1000 0.25 3) || fail "no tone came back: $levels"
    stop_program
    read -r left right <<<"$levels"
    echo "levels at 1 kHz relative to the tone: $levels dB"
    # The saved state trims the output by 6 dB; everything else is neutral.
    awk -v l="$left" -v r="$right" 'BEGIN { exit !(l > -6.3 && l < -5.7 && r > -6.3 && r < -5.7) }' ||
        fail "expected -6 dB on both outputs, got $levels"
    ;;
session)
    start_display
    home=$(new_home home)
    write_session "$home"
    start_program "$home"
    stop_program
    expect_session "$home"

    # A start whose resources fail shows the placeholder; it must leave the last session alone.
    prefix="$root/broken"
    install_copy "$prefix"
    rm "$prefix/share/$data_path/box_main.bin"
    launch=("$prefix/bin/qor-plix")
    start_program "$home"
    stop_program HUP
    expect_session "$home"

    launch=("$program")
    start_program "$home"
    stop_program INT
    expect_session "$home"
    ;;
shift-held)
    # Shift held at start-up is the way out of a bad saved state.
    start_display
    home=$(new_home home)
    write_session "$home"
    xdotool keydown shift
    start_program "$home"
    xdotool keyup shift
    stop_program
    state=$(saved_state "$home")
    grep -q 'name="master_out_trim" user_value="-6' <<<"$state" && fail "the saved state was loaded with Shift held"
    grep -q 'source_preset_name="Initial Preset"' <<<"$state" || fail "expected the start-up preset: $state"
    ;;
damaged-databases)
    # A preset database cut short or with its header changed: the program starts and ends as usual, and the
    # damaged file stays whole, where it was or moved aside beside it for the user to send in.
    start_display
    home=$(new_home home)
    start_program "$home"
    stop_program
    user_db="$(user_folder "$home")/presets.db"
    size=$(stat -c %s "$user_db")
    cp "$user_db" "$root/intact.db"
    for damage in cut header; do
        cp "$root/intact.db" "$user_db"
        case $damage in
        cut) truncate -s $((size / 2)) "$user_db" ;;
        header) printf '\xff\x00\x13\x37' | dd of="$user_db" bs=1 seek=16 conv=notrunc status=none ;;
        esac
        before=$(md5sum <"$user_db")
        start_program "$home"
        stop_program
        kept=no
        for file in "$user_db" "$(dirname "$user_db")"/malformed_presets*.db; do
            [[ -f $file && $(md5sum <"$file") == "$before" ]] && kept=yes
        done
        [[ $kept == yes ]] || fail "the damaged ($damage) user database was removed or changed"
    done

    prefix="$root/damaged"
    install_copy "$prefix"
    factory_db="$prefix/share/$data_path/factory-presets.db"
    truncate -s 5000 "$factory_db"
    before=$(md5sum <"$factory_db")
    launch=("$prefix/bin/qor-plix")
    start_program "$(new_home factory-home)"
    stop_program
    [[ $(md5sum <"$factory_db") == "$before" ]] || fail "the damaged factory database was changed"
    ;;
damaged-settings)
    # Settings that cannot be read are never written over: a damaged file is moved aside byte for byte, beside
    # the ones moved before, and one that may not be read is left as it is and named in an alert.
    start_display
    home=$(new_home home)
    start_program "$home"
    stop_program
    folder=$(user_folder "$home")
    for round in 1 2; do
        if [[ $round -eq 1 ]]; then
            truncate -s $(($(stat -c %s "$folder/standalone.xml") / 2)) "$folder/standalone.xml"
            # A sound file with blanks after it, past what the reader takes.
            head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' ' ' >>"$folder/preferences.xml"
            moved=""
        else
            printf '<PROPERTIES>\xff\xfe</PROPERTIES>' >"$folder/standalone.xml"
            printf '<SETTINGS/>' >"$folder/preferences.xml"
            moved=" (2)"
        fi
        standalone=$(md5sum <"$folder/standalone.xml")
        preferences=$(md5sum <"$folder/preferences.xml")
        start_program "$home"
        stop_program
        [[ $(md5sum <"$folder/malformed_standalone$moved.xml") == "$standalone" ]] ||
            fail "round $round: the damaged standalone.xml was not moved aside as it was"
        [[ $(md5sum <"$folder/malformed_preferences$moved.xml") == "$preferences" ]] ||
            fail "round $round: the damaged preferences.xml was not moved aside as it was"
        for file in standalone preferences; do
            grep -q '<PROPERTIES>' "$folder/$file.xml" || fail "round $round: no fresh $file.xml was written"
        done
    done
    [[ -s "$folder/malformed_standalone.xml" && -s "$folder/malformed_preferences.xml" ]] ||
        fail "the files moved aside first were not kept"

    # As a user who is not root, since root may read any file.
    home=$(new_home user-home)
    folder=$(user_folder "$home")
    mkdir -p "$folder"
    printf '<PROPERTIES/>' >"$folder/preferences.xml"
    chmod 000 "$folder/preferences.xml"
    if [[ $(id -u) -eq 0 ]]; then
        chown -R nobody "$home"
        launch=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$home" DISPLAY="$DISPLAY" "$program")
    fi
    start_program "$home"
    alert=$(timeout 30 xdotool search --sync --onlyvisible --name "^Qor PLIX error\$" | head -n 1) ||
        fail "no alert named the settings that cannot be read"
    stop_program
    [[ $(stat -c %a "$folder/preferences.xml") == 0 && $(stat -c %s "$folder/preferences.xml") -eq 13 ]] ||
        fail "the preferences that may not be read were changed"
    launch=("$program")
    ;;
fifo-import)
    # Importing a FIFO named as a preset file says that it is no regular file, and the window goes on answering.
    start_display
    home=$(new_home home)
    mkfifo "$home/pipe.tpr"
    start_program "$home"
    # The menu opens under its button; its last item, "Import preset(s)", lies 240 points further down. The editor
    # takes clicks a moment after the window shows.
    sleep 2
    xdotool mousemove --window "$window" 1010 20 click 1
    sleep 1
    xdotool mousemove --window "$window" 960 260 click 1
    chooser=$(timeout 30 xdotool search --sync --onlyvisible --name "^Choose preset files to import\$" | head -n 1) ||
        fail "the import chooser did not open"
    sleep 0.5
    # The chooser opens in the home; its one file is the first row.
    xdotool mousemove --window "$chooser" 80 94 click --repeat 2 --delay 80 1
    alert=$(timeout 30 xdotool search --sync --onlyvisible --name "^Import error\$" | head -n 1) ||
        fail "importing the FIFO gave no word"
    xdotool windowactivate --sync "$alert" 2>/dev/null || true
    xdotool key --clearmodifiers Return
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name "^Import error\$" >/dev/null 2>&1 || break
        sleep 0.2
    done
    xdotool search --onlyvisible --name "^Import error\$" >/dev/null 2>&1 && fail "the window stopped answering"
    stop_program
    ;;
single-instance)
    # One instance per user: a second start of the same user says so and ends; another user starts his own.
    start_display
    home=$(new_home home)
    start_program "$home"
    first=$app
    status=0
    output=$(env -u XDG_DATA_HOME HOME="$home" timeout 10 "$program" 2>&1 >/dev/null) || status=$?
    [[ $status -eq 0 ]] || fail "the second start exited with $status"
    [[ $output == "Qor PLIX is already running for this user" ]] || fail "the second start said: $output"

    other=$(new_home other-home)
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody "$other"
        launch=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$other" DISPLAY="$DISPLAY" "$program")
    fi
    # start_program would take the first window for the second's.
    env HOME="$other" "${launch[@]:-$program}" >"$root/other.log" 2>&1 &
    app=$!
    pids+=($app)
    for _ in $(seq 1 200); do
        [[ $(xdotool search --onlyvisible --name "^Qor PLIX$" 2>/dev/null | wc -l) -eq 2 ]] && break
        kill -0 "$app" 2>/dev/null || fail "the other user's start ended: $(cat "$root/other.log")"
        sleep 0.05
    done
    [[ $(xdotool search --onlyvisible --name "^Qor PLIX$" | wc -l) -eq 2 ]] || fail "expected both users' windows"
    stop_program
    app=$first
    stop_program
    ;;
window)
    # The window's own tests, in process on the test product, need a display.
    start_display
    output=$(HOME="$(new_home home)" "$build/bin/qor_core_tests" --gtest_filter='StandaloneWindowTest.*' 2>&1) ||
        fail "the window tests failed: $output"
    # On a display every one of them runs; none may skip.
    grep -q "PASSED  \]" <<<"$output" && ! grep -q "SKIPPED" <<<"$output" ||
        fail "expected every window test to run and pass: $output"
    ;;
meters)
    # In stereo mode at 100 %, the stereo strip's first level meter is a column of 128 points from (955, 84) in the
    # window; its lit segments are green. A tone at -30 dBFS lights half of it, one at -15 dBFS three quarters.
    start_display
    start_jack
    home=$(new_home home)
    write_session "$home" "$jack_device"
    start_program "$home"
    window=$(xdotool search --name "^Qor PLIX$" | head -n 1)
    # From the topmost lit pixel down: the segments have dark gaps between them.
    lit_share() {
        import -window "$window" "$root/meters.png"
        convert "$root/meters.png" -crop 1x128+955+84 txt:- |
            awk -F'[(),:]' 'NR > 1 && $5 > 120 && $5 > $4 + 40 && top == "" { top = $2 }
                            END { printf "%.3f", top == "" ? 0 : (128 - top) / 128 }'
    }
    for level in "-30 0.5" "-15 0.75"; do
        read -r db expected <<<"$level"
        amplitude=$(awk -v db="$db" 'BEGIN { printf "%.6f", 10 ^ (db / 20) }')
        "$tool" jack-tone 1000 "$amplitude" 8 >/dev/null &
        tone=$!
        # Once the tone is connected, the meter settles: two readings in a row agree.
        lit=0 last=""
        for _ in $(seq 1 20); do
            sleep 0.3
            lit=$(lit_share)
            [[ $lit != 0.000 && $lit == "$last" ]] && break
            last=$lit
        done
        wait "$tone" || fail "no tone reached the program"
        echo "$db dBFS lights $lit of the meter"
        awk -v lit="$lit" -v want="$expected" 'BEGIN { exit !(lit > want - 0.04 && lit < want + 0.04) }' ||
            fail "$db dBFS lit $lit of the meter, expected $expected"
    done
    stop_program
    ;;
artwork)
    # The window's size once its content has changed the size it was mapped with, and it holds still.
    settled_size() {
        local id first size last="" same=0
        id=$(xdotool search --name "^Qor PLIX$" | head -n 1)
        first=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
        for _ in $(seq 1 100); do
            size=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
            if [[ $size != "$first" && $size == "$last" ]]; then
                same=$((same + 1))
                [[ $same -ge 3 ]] && break
            else
                same=0
            fi
            last=$size
            sleep 0.1
        done
        echo "$size"
    }
    # The intact installation opens the editor; one altered archive gives the label that asks for a reinstall.
    start_display
    prefix="$root/copy"
    install_copy "$prefix"
    launch=("$prefix/bin/qor-plix")
    home=$(new_home home)
    start_program "$home"
    size=$(settled_size)
    stop_program
    [[ $size == 1030x450 ]] || fail "expected the editor in stereo mode, 1030x450, got $size"

    archive=$(find "$prefix/share/$data_path/assets_box/knob_017" -name "*.box" | head -n 1)
    # Same size, one byte different: only the digest tells.
    printf '\x5a' | dd of="$archive" bs=1 seek=100 conv=notrunc status=none
    start_program "$home"
    size=$(settled_size)
    stop_program
    read -r width height <<<"${size/x/ }"
    [[ $width -lt 1030 && $height -lt 450 ]] || fail "expected the reinstall label, got a window of $size"
    ;;
startup-alerts)
    # No factory database and a damaged user database: both alerts are up at once, and the window behind them is
    # drawn.
    start_display
    prefix="$root/no-factory"
    install_copy "$prefix"
    rm "$prefix/share/$data_path/factory-presets.db"
    home=$(new_home home)
    mkdir -p "$(user_folder "$home")"
    head -c 20000 /dev/urandom >"$(user_folder "$home")/presets.db"
    launch=("$prefix/bin/qor-plix")
    start_program "$home"
    alerts() { xdotool search --onlyvisible --name "^Qor PLIX error$" 2>/dev/null | wc -l; }
    for _ in $(seq 1 100); do
        [[ $(alerts) -eq 2 ]] && break
        sleep 0.05
    done
    [[ $(alerts) -eq 2 ]] || fail "expected both alerts at once, saw $(alerts)"
    # It starts black; the panels are drawn while both alerts stay up.
    for _ in $(seq 1 100); do
        colours=$(import -window "$window" ppm:- | convert - -format %k info:)
        [[ $colours -gt 1000 ]] && break
        sleep 0.1
    done
    [[ $colours -gt 1000 ]] || fail "the window behind the alerts is not drawn ($colours colours)"
    [[ $(alerts) -eq 2 ]] || fail "an alert went by itself"
    stop_program
    ;;
quit-with-dialogs)
    # A quit asked for while an alert, a menu, a question or a chooser is up dismisses it as a cancel would, ends
    # with status 0 and saves the session as any quit does. Each case: what is up, the point of the window that is
    # clicked and the keys then pressed to bring it up, the title of the window it shows, and how the quit comes:
    # a signal, or the close button of the program's window.
    start_display
    cases=(
        "chooser to import|1010 20|Up Return|Choose preset files to import|TERM"
        "chooser to export|1010 20|Up Up Right Return|Choose destination file|HUP"
        "chooser to import|1010 20|Up Return|Choose preset files to import|close"
        "alert|1010 20|Down Return|Copied to the clipboard|INT"
        "toolbar menu|1010 20||menu|TERM"
        "preset menu|250 20||menu|TERM"
        "question|460 27||New preset|TERM"
        "audio settings|1010 20|Down Down Down Down Return|Audio Settings|TERM"
    )
    shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
    # The close button at the right end of the window manager's title bar. A key such as Alt+F4 would go to the
    # window that has the focus, which a modal chooser takes back from the program's window.
    click_close_button() {
        local x y width right top
        x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $4 }')
        y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $4 }')
        width=$(xwininfo -id "$1" | awk '/Width:/ { print $2 }')
        read -r _ right top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
        xdotool mousemove $((x + width + right - 10)) $((y - top / 2)) click 1
    }
    n=0
    for case in "${cases[@]}"; do
        IFS='|' read -r what point keys title quit <<<"$case"
        n=$((n + 1))
        home=$(new_home "home-$n")
        write_session "$home"
        start_program "$home"
        # The window starts black; the toolbar answers once the panels are drawn.
        for _ in $(seq 1 100); do
            [[ $(import -window "$window" ppm:- | convert - -format %k info:) -gt 1000 ]] && break
            sleep 0.1
        done
        xdotool mousemove --window "$window" $point click 1
        if [[ -n $keys ]]; then
            sleep 0.5
            xdotool key $keys
        fi
        for _ in $(seq 1 100); do
            shown "$title" && break
            sleep 0.1
        done
        shown "$title" || fail "the $what did not come up"
        if [[ $quit == close ]]; then
            click_close_button "$window"
            for _ in $(seq 1 200); do
                kill -0 "$app" 2>/dev/null || break
                sleep 0.1
            done
            kill -0 "$app" 2>/dev/null && fail "the program did not quit on its window's close button with the $what up"
            status=0
            wait "$app" || status=$?
            [[ $status -eq 0 ]] ||
                fail "exit status $status after closing the window with the $what up: $(tail -c 2000 "$root/program.log")"
        else
            stop_program "$quit"
        fi
        expect_session "$home"
        grep -q 'name="windowX"' "$(user_folder "$home")/standalone.xml" ||
            fail "the window's place was not saved with the $what up"
    done
    ;;
long-note)
    # A note of a million characters in the saved state is drawn cut short, and kept whole.
    start_display
    home=$(new_home home)
    note=$(head -c 1000000 /dev/zero | tr '\0' W)
    cat >"$root/state.xml" <<XML
<setup version="2" setup_bpm="120" setup_dirty="0" source_bank_name="" source_preset_name="Long note" source_preset_id="">
  <scribbles><scribble id="1" text="$note" x="500" y="300" height="42"/></scribbles>
  <effect id="TK_QOR_PLIX"><parameters/></effect>
</setup>
XML
    write_settings "$home" "$root/state.xml"
    start_program "$home"
    sleep 2
    kill -0 "$app" 2>/dev/null || fail "the program ended with the note: $(tail -c 2000 "$root/program.log")"
    stop_program
    [[ $(saved_state "$home" | grep -o 'text="W*"' | wc -c) -eq 1000008 ]] || fail "the note's text was not kept"
    ;;
address-space)
    # With little address space the artwork may find no memory: the program then shows its error label or the
    # failed-load message, and never ends by a signal.
    start_display
    for megabytes in 150 300 600 1200; do
        launch=(bash -c "ulimit -v $((megabytes * 1024)); exec \"\$0\"" "$program")
        start_program "$(new_home "home-$megabytes")"
        sleep 1
        kill -0 "$app" 2>/dev/null || fail "the program ended within $megabytes MB: $(tail -c 2000 "$root/program.log")"
        stop_program
    done
    ;;
no-display)
    status=0
    output=$(env -u DISPLAY HOME="$(new_home home)" timeout 10 "$program" 2>&1) || status=$?
    [[ $status -ne 0 && $status -ne 124 ]] || fail "expected a failing exit, got $status"
    [[ $(wc -l <<<"$output") -eq 1 ]] || fail "expected one line, got: $output"
    grep -qi "display" <<<"$output" || fail "the line does not mention the display: $output"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac
echo "ok: $scenario"
