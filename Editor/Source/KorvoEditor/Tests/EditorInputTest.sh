#!/usr/bin/env bash
# Quick input in the real program, at the few frames a second a software GPU draws: a click sent
# together with the pointer's move selects the outliner row it lands on, not the row the pointer
# rested on before, and a click whose pointer leaves at once for another row selects the row it
# was made on; after a Replace all in the Script Editor, Ctrl+Z and Ctrl+Shift+Z undo and redo
# the script while its window has the keyboard, never the scene's new entity, which Ctrl+Z
# takes back once the keyboard is elsewhere. Each check waits for the state or the saved script
# it needs. The log has no error or validation line, and quitting ends the program with exit
# code 0.
# Usage: EditorInputTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Input"
title="KORVO Editor - Input Test"
make_project "$project" "Input Test" "$content"
script="$project/Content/Scripts/Bobber.lua"
cp "$script" "$work/Bobber.lua"
use_validation_layer

keys() {
	xdo "$@"
	settle
}
# saved_with <pattern>: true once the script file on disk holds the pattern.
saved_with() { grep -q "$1" "$script"; }
saved_as_before() { cmp -s "$script" "$work/Bobber.lua"; }

start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"
xdo windowraise "$(window_id)"

# The outliner's rows of the shipped scene: Sky (0), Sun (1) and Camera (2).
sky_y=183
sun_y=207
camera_y=230
click_at 1327 $sky_y
wait_for_state selection 0 "a click on the Sky row at rest did not select it"
# The move and the click in one go, as a hand does it.
xdo mousemove --window "$(window_id)" 1327 $camera_y click 1
wait_for_state selection 2 "a quick click on the Camera row did not select it"
# A click whose pointer leaves at once, here for the Sky row, selects the row it was made on.
xdo mousemove --window "$(window_id)" 1327 $sun_y click 1 mousemove --window "$(window_id)" 1327 $sky_y
wait_until 60 eval '[ "$(state_value selection)" != 2 ]' || fail "a click on the Sun row selected nothing"
[ "$(state_value selection)" = 1 ] || fail "a click on the Sun row whose pointer left at once selected $(state_value selection)"

# A scene edit, then Bobber.lua opened from the content browser's Scripts folder.
call '{"id":2,"cmd":"create_entity","params":{"name":"Extra","components":{"Transform":{"Position":[0,1,0]}}}}'
entities=$(state_value entity_count)
point 747 765
keys click --repeat 2 --delay 80 1
point 540 765
keys click --repeat 2 --delay 80 1
# Find, the find text, the replace field, its text, then "Replace all".
click_at 118 262
keys type --delay 40 "self"
click_at 200 328
keys type --delay 40 "me"
click_at 432 328

# Each save shows that the keys before it reached the Script Editor, and that the scene saw none.
keys key ctrl+s
wait_until 60 saved_with "me.base" ||
	fail "Ctrl+S did not save the Replace all: the Script Editor did not open Bobber.lua or has not the keyboard"
keys key ctrl+z
keys key ctrl+s
wait_until 60 saved_as_before || fail "Ctrl+Z did not take back the Replace all (Ctrl+S saved a changed script)"
[ "$(state_value entity_count)" = "$entities" ] || fail "Ctrl+Z in the Script Editor undid the scene"
keys key ctrl+shift+z
keys key ctrl+s
wait_until 60 saved_with "me.base" || fail "Ctrl+Shift+Z did not redo the Replace all"
[ "$(state_value entity_count)" = "$entities" ] || fail "Ctrl+Shift+Z in the Script Editor changed the scene"

# With the keyboard in the outliner the keys are the scene's.
click_at 1300 345
keys key ctrl+z
wait_for_state entity_count $((entities - 1)) "Ctrl+Z outside the Script Editor did not undo the scene"

call '{"id":3,"cmd":"quit","params":{"discard":true}}'
end_cleanly
echo "PASS"
