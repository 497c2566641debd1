#!/usr/bin/env bash
# The animation editor and the foliage brush in the real program: a skinned two-joint model is
# put in the scene through the control endpoint, the animation editor is opened from the
# Window menu and keeps Ctrl+S to itself while it has the keyboard (the scene stays unsaved),
# closing it gives the key back to the scene, and the tool bar's tree button turns on the
# foliage tool whose brush adds instances where the mouse drags over the hills. A screenshot
# taken meanwhile is a PNG of the asked size with a picture in it, the log has no error or
# validation line, and quitting ends the program with exit code 0.
# Usage: EditorToolsTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Tools"
title="KORVO Editor - Tools Test"
make_project "$project" "Tools Test" "$content"
cp "$here/SkinnedLegs.gltf" "$project/Content/Models/Legs.gltf"
use_validation_layer

is_dirty() { request '{"id":1,"cmd":"get_state"}' | grep -q '"dirty":true'; }
is_saved() { request '{"id":1,"cmd":"get_state"}' | grep -q '"dirty":false'; }
# instances_length <entity>: the length of the foliage's instance data as the endpoint gives it.
instances_length() {
	call "{\"id\":1,\"cmd\":\"get_field\",\"params\":{\"entity\":$1,\"component\":\"Foliage\",\"field\":\"Instances\"}}"
	length=$(printf '%s' "$reply" | sed -n 's/.*"value":"\([^"]*\)".*/\1/p' | tr -d '\n' | wc -c)
}

# Ctrl+S as a hand types it, with the pointer at that place. A key held across the waits between
# steps would repeat for as long as a loaded machine takes over them.
save_keys_at() {
	point "$1" "$2"
	press key ctrl+s
}
# The Window menu sits on the menu bar; Animation Editor is its third entry, below a separator.
toggle_animation_editor() {
	click_at 250 12
	click_at 277 90
}

start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"

call '{"id":2,"cmd":"create_entity","params":{"name":"Legs","components":{"Transform":{"Position":[0,1,0]},"Model":{"Asset":"Models/Legs.gltf"}}}}'
legs=$(printf '%s' "$reply" | sed -n 's/.*"entity":\([0-9]*\).*/\1/p')
[ -n "$legs" ] || fail "creating the Legs entity named no entity"
call "{\"id\":3,\"cmd\":\"select\",\"params\":{\"entity\":$legs}}"
call "{\"id\":4,\"cmd\":\"focus\",\"params\":{\"entity\":$legs,\"distance\":3}}"
is_dirty || fail "creating an entity did not mark the scene unsaved"

# With the animation editor focused, Ctrl+S is its own: the scene stays unsaved.
toggle_animation_editor
save_keys_at 800 300
is_dirty || fail "Ctrl+S saved the scene: the animation editor did not open or does not have the keyboard"
shot="$work/tools.png"
call "{\"id\":5,\"cmd\":\"screenshot\",\"params\":{\"width\":640,\"height\":360,\"path\":\"$shot\"}}"
kill -0 "$pid" 2>/dev/null || fail "the editor ended with the animation editor open"

# Closed again, the key saves the scene.
toggle_animation_editor
save_keys_at 800 300
wait_until 60 is_saved || fail "Ctrl+S did not save the scene once the animation editor was closed"
grep -q '"Models/Legs.gltf"' "$project/Content/Scenes/Showcase.kmap" || fail "the saved scene has no Legs model"

# Foliage: the Shrubs type is picked by selecting it, the camera looks down on the hills, the
# tree button of the tool bar turns the tool on and a drag across the middle of the viewport
# paints.
call '{"id":6,"cmd":"list_entities"}'
shrubs=$(printf '%s' "$reply" | sed -n 's/.*"entity":\([0-9]*\),"label":"Shrubs","components":\[[^]]*"Foliage".*/\1/p')
[ -n "$shrubs" ] || fail "the scene has no Shrubs foliage"
call "{\"id\":7,\"cmd\":\"select\",\"params\":{\"entity\":$shrubs}}"
call '{"id":8,"cmd":"set_camera","params":{"position":[42,25,10],"target":[42,0,-4]}}'
instances_length "$shrubs"
before=$length
click_at 170 48
point 740 400
press mousedown 1
point 770 410
point 800 420
point 830 420
press mouseup 1
painted() {
	instances_length "$shrubs"
	[ "$length" -gt "$before" ]
}
wait_until 60 painted || fail "painting in the foliage tool added no instances ($before then $length characters)"
is_dirty || fail "painting foliage did not mark the scene unsaved"
kill -0 "$pid" 2>/dev/null || fail "the editor ended in the foliage tool"

# The screenshot: a PNG of 640 by 360 with more in it than one flat colour would compress to.
[ -f "$shot" ] || fail "no screenshot was written"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is not a PNG"
[ "$(od -An -j16 -N8 -tx1 "$shot" | tr -d ' \n')" = 0000028000000168 ] || fail "the screenshot is not 640 by 360"
[ "$(stat -c %s "$shot")" -gt 20000 ] || fail "the screenshot holds no picture ($(stat -c %s "$shot") bytes)"

call '{"id":9,"cmd":"save_scene"}'
call '{"id":10,"cmd":"quit"}'
end_cleanly
echo "PASS"
