#!/usr/bin/env bash
# Quick input in the real program, at the few frames a second a software GPU draws: a click sent
# together with the pointer's move selects the outliner row it lands on, not the row the pointer
# rested on before; and after a Replace all in the Script Editor, Ctrl+Z and Ctrl+Shift+Z undo
# and redo the script while its window has the keyboard, never the scene's new entity, which
# Ctrl+Z takes back once the keyboard is elsewhere. The log has no error or validation line,
# and quitting ends the program with exit code 0.
# Usage: EditorInputTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
editor=$1
content=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
use_work_folder
project="$work/Input"
title="KORVO Editor - Input Test"
make_project "$project" "Input Test" "$content"
script="$project/Content/Scripts/Bobber.lua"
cp "$script" "$work/Bobber.lua"
use_validation_layer

window_id() { xdotool search --pid "$pid" --name "^$title( \\*)?\$" | head -n 1; }
# frames <count>: the endpoint answers once a frame, after the frame has read the window's input.
frames() {
	for _ in $(seq 1 "$1"); do request '{"id":0,"cmd":"ping"}' >/dev/null; done
}
# state_value <key>: that value of the editor's state.
state_value() {
	request '{"id":1,"cmd":"get_state"}' | sed -n "s/.*\"$1\":\\([^,}]*\\).*/\\1/p"
}
# Points in the window's default layout, each step held over a few frames.
point() {
	xdotool mousemove --window "$(window_id)" "$1" "$2"
	frames 3
}
click_at() {
	point "$1" "$2"
	xdotool click 1
	frames 3
}
# quick_click_at <x> <y>: the move and the click in one go, as a hand does it.
quick_click_at() {
	xdotool mousemove --window "$(window_id)" "$1" "$2" click 1
	frames 3
}
keys() {
	xdotool "$@"
	frames 4
}

"$editor" --project "$project" --no-audio --api-port 0 >"$work/out" 2>"$work/log" &
pid=$!
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"
xdotool windowraise "$(window_id)"

# The outliner's rows of the shipped scene: Sky (0), Sun (1) and Camera (2).
sky_y=183
sun_y=207
camera_y=230
click_at 1327 $sky_y
[ "$(state_value selection)" = 0 ] || fail "a click on the Sky row at rest did not select it"
quick_click_at 1327 $camera_y
[ "$(state_value selection)" = 2 ] || fail "a quick click on the Camera row left $(state_value selection) selected"
point 1327 $camera_y
quick_click_at 1327 $sun_y
[ "$(state_value selection)" = 1 ] || fail "a quick click on the Sun row left $(state_value selection) selected"

# A scene edit, then Bobber.lua opened from the content browser's Scripts folder.
call '{"id":2,"cmd":"create_entity","params":{"name":"Extra","components":{"Transform":{"Position":[0,1,0]}}}}'
entities=$(state_value entity_count)
point 747 765
keys click --repeat 2 --delay 80 1
point 540 765
keys click --repeat 2 --delay 80 1
frames 4
# Find, the find text, the replace field, its text, then "Replace all".
click_at 118 262
keys type --delay 40 "self"
click_at 200 328
keys type --delay 40 "me"
click_at 432 328

keys key ctrl+z
[ "$(state_value entity_count)" = "$entities" ] || fail "Ctrl+Z in the Script Editor undid the scene"
keys key ctrl+s
cmp -s "$script" "$work/Bobber.lua" || fail "Ctrl+Z did not take back the Replace all (Ctrl+S saved a changed script)"
keys key ctrl+shift+z
keys key ctrl+s
grep -q "me.base" "$script" || fail "Ctrl+Shift+Z did not redo the Replace all, or it never happened"
[ "$(state_value entity_count)" = "$entities" ] || fail "Ctrl+Shift+Z in the Script Editor changed the scene"

# With the keyboard in the outliner the keys are the scene's.
click_at 1300 345
keys key ctrl+z
[ "$(state_value entity_count)" = $((entities - 1)) ] || fail "Ctrl+Z outside the Script Editor did not undo the scene"

call '{"id":3,"cmd":"quit","params":{"discard":true}}'
end_cleanly
echo "PASS"
