#!/usr/bin/env bash
# A user's day on the running program, driven through the window system with xdotool:
#   users-day.sh BUILD_DIR [PICTURES_DIR]
# Steps through factory presets, turns a knob, sees the modified mark, undoes and redoes, compares A and B, saves
# under a new name, renames, adds a note, quits, starts again and finds it all there, and deletes the preset.
# With PICTURES_DIR, every menu and dialog on the way is photographed into it.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
pictures=${2:-}
[[ -n $pictures ]] && pictures=$(mkdir -p "$pictures" && cd "$pictures" && pwd)
source "$(dirname "$0")/../../scripts/lib/running-program.sh"

# Toolbar points (the window's own coordinates): the strip is 40 high, its buttons 30 square from y 5.
readonly next_button="86 20" name_button="250 20" save_button="460 12" save_as_button="460 27"
readonly a_button="518 20" copy_button="549 20" b_button="580 20"
readonly undo_button="944 20" redo_button="975 20" menu_button="1010 20"
# The dot left of the preset name, and the name.
readonly mark_area="10x10+107+15" name_area="260x30+122+5"

picture() {
    [[ -z $pictures ]] && return 0
    sleep 0.4
    import -window root "$pictures/$1.png"
}

click() {
    xdotool mousemove --window "$window" $1 click 1
    sleep "${2:-0.4}"
}

# Alt held while the button is let go, which is when the menu is built; a window manager may take Alt with a
# press for moving windows.
alt_click() {
    xdotool mousemove --window "$window" $1 mousedown 1 keydown alt mouseup 1 keyup alt
    sleep 0.4
}

key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.4
}

# Keeps a part of the window as the picture NAME.
grab() {
    import -window "$window" ppm:- | convert - -crop "$2" +repage "$root/$1.png"
}

# Whether two kept pictures look the same, apart from anti-aliasing.
alike() {
    local error
    error=$(compare -metric RMSE "$root/$1.png" "$root/$2.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    awk -v e="$error" 'BEGIN { exit !(e < 0.015) }'
}

# The mean brightness (0 to 1) of a part of the window.
brightness() {
    import -window "$window" ppm:- | convert - -crop "$1" +repage -colorspace gray -format "%[fx:mean]" info:
}

mark_shown() {
    awk -v b="$(brightness "$mark_area")" 'BEGIN { exit !(b > 0.35) }'
}

mark_hidden() {
    ! mark_shown
}

# Whether a command succeeds within 30 s, tried every 0.2 s: the program may be slow on a loaded machine, so the
# script waits for the state it needs rather than for a time.
eventually() {
    eventually_within 30 "$@"
}

eventually_within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# Keeps a part of the window as the picture NAME and tells whether it looks like, or unlike, the picture REFERENCE.
grab_alike() {
    grab "$1" "$2"
    alike "$1" "$3"
}
grab_unlike() {
    ! grab_alike "$@"
}

# Keeps a part of the window as the picture NAME once it has stopped changing (two grabs 0.3 s apart alike), so
# that a drag still being worked through is not taken as its end.
grab_settled() {
    grab "$1" "$2"
    local deadline=$((SECONDS + 30))
    until sleep 0.3 && grab_alike "$1-next" "$2" "$1"; do
        ((SECONDS < deadline)) || return 1
        mv "$root/$1-next.png" "$root/$1.png"
    done
}

# The master section's output trim: its panel, 205 high, ends the window in both modes.
find_knob() {
    local height
    height=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, size, "x"); print size[2] }')
    knob="840 $((height - 112))"
    knob_area="60x60+810+$((height - 142))"
}

turn_knob() {
    xdotool mousemove --window "$window" $knob mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 0 "$1"
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.5
}

# The open dialog of that title, made the window that takes the keys.
focus_dialog() {
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || true
    [[ -n $dialog ]] || fail "no dialog \"$1\""
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
    sleep 0.3
}

dialog_gone() {
    ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Clicks into the name field, which lies across the middle of its dialog.
click_field() {
    local width height
    read -r width height < <(xdotool getwindowgeometry "$dialog" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
    xdotool mousemove --window "$dialog" $((width / 2)) $((height * 55 / 100)) click 1
    sleep 0.3
}

# Types a name into the open name dialog of that title and confirms it.
type_name() {
    focus_dialog "$3"
    click_field
    key ctrl+a
    xdotool type --delay 30 "$1"
    picture "$2"
    key Return
    eventually dialog_gone "$3" || fail "the dialog \"$3\" stayed open"
}

start_display 1400x900
home=$(prepared_home day 100 midside)
start_program "$home"
sleep 1
picture window

# Factory presets, one after the other.
# The window starts black; its toolbar shows the preset's name once drawn.
name_drawn() {
    awk -v b="$(brightness "$name_area")" 'BEGIN { exit !(b > 0.02) }'
}
eventually name_drawn || fail "the preset name was never drawn"
grab_settled name0 "$name_area" || fail "the window never settled"
click "$next_button"
eventually grab_unlike name1 "$name_area" name0 || fail "next did not load a preset"
click "$next_button"
eventually grab_unlike name2 "$name_area" name1 || fail "the second next did not load another preset"
mark_shown && fail "a loaded preset shows the modified mark"

# A knob turned: the mark shows; undo and redo follow.
find_knob
grab_settled unturned "$knob_area" || fail "the knob never settled"
turn_knob -8
grab_settled turned "$knob_area" || fail "the knob never settled after turning"
alike turned unturned && fail "the knob did not turn"
eventually mark_shown || fail "no modified mark after turning a knob"
click "$undo_button"
eventually grab_alike undone "$knob_area" unturned || fail "undo did not bring the knob back"
# The redo button is enabled once the undo has been noted, which a loaded machine may do after the knob moved back;
# a click on the still disabled button is lost. Only one step can be redone, so a second click does no harm.
redone=false
for _ in 1 2 3; do
    click "$redo_button"
    if eventually_within 10 grab_alike redone "$knob_area" turned; then
        redone=true
        break
    fi
done
$redone || fail "redo did not turn it again"

# A and B: copy A to B, change B, and A still has its setting.
click "$copy_button"
click "$b_button"
eventually grab_alike b0 "$knob_area" turned || fail "B is not a copy of A"
turn_knob 8
grab_settled b1 "$knob_area" || fail "the knob never settled after turning B"
alike b1 turned && fail "the knob did not turn in B"
click "$a_button"
eventually grab_alike a1 "$knob_area" turned || fail "A lost its setting"
click "$b_button"
eventually grab_alike b2 "$knob_area" b1 || fail "B lost its setting"

# Saved under a new name: the mark goes.
click "$save_as_button"
type_name "Day One" dialog-new-preset "New preset"
eventually mark_hidden || fail "the mark stays after saving"
grab saved-name "$name_area"

# Renamed from the preset menu.
click "$name_button"
picture menu-presets
key Down Return
type_name "Day Two" dialog-rename-preset "Rename preset"
eventually grab_unlike renamed "$name_area" saved-name || fail "the new name did not show"

# A note from the menu, kept with the preset.
alt_click "$menu_button"
picture menu-toolbar-alt
key Escape
click "$menu_button"
picture menu-toolbar
key Down Down Down Down Down Return
eventually mark_shown || fail "adding a note did not mark the preset modified"
click "$save_button"
eventually mark_hidden || fail "the mark stays after saving the note"
picture window-with-note
grab content "1030x200+0+40"

# Quit through the window's close button, as a user would, and start again.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
status=0
wait "$app" || status=$?
[[ $status -eq 0 ]] || fail "exit status $status after closing the window"
start_program "$home"
# The window is mapped before its content is drawn and the restored state reaches the toolbar.
eventually grab_alike restarted-name "$name_area" renamed || fail "the preset name did not come back"
eventually grab_alike restarted "1030x200+0+40" content || fail "the panels or the note did not come back as they were"
mark_shown && fail "the restarted program shows the preset modified"

# Deleted: the sound stays, marked as modified, and the preset is gone from the menu.
click "$name_button"
key Down Down Return
focus_dialog "Delete preset"
picture dialog-delete-preset
key Return
mark_shown || fail "after deleting, the sound is not marked as unsaved"

# With pictures asked for, the other menus and dialogs too, each closed again without a change.
if [[ -n $pictures ]]; then
    tour() {
        local name=$1 downs=$2 title=$3
        click "$menu_button"
        for _ in $(seq "$downs"); do key Down; done
        key Return
        sleep 1
        picture "$name"
        [[ -n $title ]] && focus_dialog "$title"
        key Escape
        sleep 0.5
    }
    tour dialog-version-copied 1 ""
    tour dialog-audio-settings 4 "Audio Settings"
    click "$menu_button"
    key Down Down Down Down Down Down Return # copy the state, so that it may be pasted
    tour dialog-unsaved-changes 7 "Unsaved changes"
    click "$menu_button"
    key Down Down Down Down Down Down Down Down Right
    picture menu-export
    key Escape Escape
    click "$save_as_button"
    focus_dialog "New preset"
    click_field
    key ctrl+a
    xdotool type --delay 30 "initial preset"
    key Return
    picture dialog-reserved-name
    key Return Escape
    click "$name_button"
    key Down Return
    picture dialog-overwriting-initial-preset
    key Escape
    click "$name_button"
    key Down Down Down Return
    picture dialog-unsaved-changes-on-load
    key Escape
    click "$menu_button"
    key Down Down Down Down Down Down Down Down Right Return
    sleep 1.5
    picture dialog-export-current-state
    xdotool key Escape
    sleep 0.5
    tour dialog-import-presets 9 ""
fi
stop_program
state=$("$tool" decode-state "$home/.local/share/$product_path/standalone.xml")
grep -q 'source_preset_name="Day Two"' <<<"$state" || fail "the deleted preset's name went: $state"
grep -q 'source_preset_id=""' <<<"$state" || fail "the deleted preset is still the source: $state"
grep -q 'setup_dirty="1"' <<<"$state" || fail "the sound of the deleted preset is not unsaved: $state"
grep -q 'New scribble' <<<"$state" || fail "the note went: $state"
echo "ok: users-day"
