#!/usr/bin/env bash
# Undo after a folder moved in the content browser never gives the scene back a path that is
# gone. An entity Extra naming Models/Crate.gltf is made through the endpoint; Models is renamed
# to Props with F2, and Ctrl+Z then takes back the making of Extra, not the scene's new paths; Redo
# brings Extra back naming Props/Crate.gltf. Props is dragged onto Scenes, and the endpoint's undo
# and redo again step Extra alone. The saved scene names the crate by its one path on disk,
# Scenes/Props/Crate.gltf, twice, and neither Models/ nor Props/ at the top.
# Usage: EditorUndoAfterRelocationTest.sh <KorvoEditor> <content folder>; needs an X display and
# xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Undo"
title="KORVO Editor - Undo Test"
make_project "$project" "Undo Test" "$content"
scene="$project/Content/Scenes/Showcase.kmap"
use_validation_layer

start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"
xdo windowraise "$(window_id)"

call '{"id":1,"cmd":"create_entity","params":{"name":"Extra","components":{"Model":{"Asset":"Models/Crate.gltf"}}}}'
with_extra=$(state_value entity_count)

# The content browser shows Content's folders first, one tile each: Models, Scenes, Scripts...
# F2 on the selected Models opens the rename with the name selected, so typing replaces it.
click_at 540 765
press key F2 type --delay 40 "Props"
press key Return
wait_until 60 test -d "$project/Content/Props" || fail "the rename did not move Models to Props"

# With the keyboard in the outliner, Ctrl+Z is the scene's.
click_at 1300 345
press key ctrl+z
wait_for_state entity_count $((with_extra - 1)) \
	"Ctrl+Z after the rename did not take back the making of Extra (it undid the rename's new paths instead)"
call '{"id":2,"cmd":"redo"}'
wait_for_state entity_count "$with_extra" "redo did not bring Extra back"

# Props (now the first tile) dragged onto Scenes.
drag_to 540 765 644 765
wait_until 60 test -d "$project/Content/Scenes/Props" || fail "the drag did not move Props into Scenes"
call '{"id":3,"cmd":"undo"}'
[ "$(state_value entity_count)" = $((with_extra - 1)) ] ||
	fail "undo after the drag did not take back Extra (it undid the drag's new paths instead)"
call '{"id":4,"cmd":"redo"}'
[ "$(state_value entity_count)" = "$with_extra" ] || fail "redo after the drag did not bring Extra back"

call '{"id":5,"cmd":"save_scene"}'
count=$(grep -c '"Scenes/Props/Crate.gltf"' "$scene")
[ "$count" = 2 ] || fail "the saved scene names Scenes/Props/Crate.gltf $count times, not 2: $(grep Crate "$scene")"
if grep -Eq '"(Models|Props)/' "$scene"; then
	fail "the saved scene names a path that is gone: $(grep -E '"(Models|Props)/' "$scene")"
fi

call '{"id":6,"cmd":"quit","params":{"discard":true}}'
end_cleanly
echo "PASS"
