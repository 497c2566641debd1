#!/usr/bin/env bash
# A scene too large to save costs the editor no longer a frame after an edit than one that can
# be saved: a scene of 760,000 entities whose text, as the editor writes it, passes the 1 GiB a
# scene file may hold, against 700,000 of the same entities, which fit, each opened in the real
# program in turn (saveable, too large, saveable, too large). After one edit the longest wait
# for a frame over the next 75 s, which hold the first autosave, must stay within twice the
# saveable scene's (whose autosave takes a snapshot and writes its copy beside the frames), with
# some slack; and a Save of the scene too large must be refused within a few frames. A Save asked
# for at once after a change naming no entity waits for the scene to be measured again while the
# frames go on, and is refused once it is in; the longest wait for a frame meanwhile is told, not
# bounded: the frames after the undo also rebuild what it brought back, which on a busy machine
# takes seconds the Save has no part in (that no Save measures on the frame is the session's own
# tests' to show). Measuring the whole scene within the frame took seconds at each autosave
# after an edit and each Save.
# Usage: EditorTooLargeSceneTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
use_validation_layer

# make_scene_project <folder> <entities>: a project whose default scene is that many entities,
# each with its components at their defaults, which the editor writes out whole.
make_scene_project() {
	make_project "$1" "Large" "$content"
	awk -v count="$2" 'BEGIN {
		printf "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": ["
		for (index_ = 0; index_ < count; ++index_) {
			printf "%s{\"components\": {\"Name\": {}, \"Transform\": {}, \"Spin\": {}, \"Animation\": {}, \"Foliage\": {}, \"Fog\": {}}}", (index_ ? "," : "")
		}
		print "]}"
	}' >"$1/Content/Scenes/Large.kmap"
	sed -i 's|Scenes/Showcase.kmap|Scenes/Large.kmap|' "$1/Project.vandproj"
}
make_scene_project "$work/Saveable" 700000
make_scene_project "$work/TooLarge" 760000

# measure <project> <entities> <saveable: 0 or 1>: opens it, makes one edit and sets $wait_ms
# and $frame_ms (the longest and the shortest wait for a frame over the next 75 s) and, for a
# scene too large, $refusal_ms (how long its Save took to be refused), then quits without
# keeping the edit.
measure() {
	start_editor "$editor" --project "$1" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	call '{"id":1,"cmd":"get_state"}'
	case "$reply" in *"\"entity_count\":$2,"*) ;; *) fail "the scene did not open: $reply" ;; esac
	call '{"id":2,"cmd":"create_entity","params":{"name":"Edit"}}'
	wait_ms=0
	frame_ms=
	local until=$((SECONDS + 75)) start spent
	while [ "$SECONDS" -lt "$until" ]; do
		start=$(now_ms)
		call '{"id":0,"cmd":"ping"}'
		spent=$(($(now_ms) - start))
		[ "$spent" -le "$wait_ms" ] || wait_ms=$spent
		keep_least frame_ms "$spent"
	done
	if [ "$3" = 0 ]; then
		start=$(now_ms)
		reply=$(request '{"id":3,"cmd":"save_scene"}')
		refusal_ms=$(($(now_ms) - start))
		case "$reply" in *'"ok":false'*"more than the limit of 1073741824 bytes"*) ;; *) fail "the Save was answered '$reply'" ;; esac
		# After a change naming no entity (the undo brings back more than it names) the scene is
		# measured again beside the frames: a Save asked for at once waits for that measure while
		# the frames go on, and is refused once it is in.
		call '{"id":5,"cmd":"clear_scene"}'
		call '{"id":6,"cmd":"undo"}'
		request '{"id":7,"cmd":"save_scene"}' >"$work/waiting-save" &
		local saver=$!
		waiting_ms=0
		while kill -0 "$saver" 2>/dev/null; do
			start=$(now_ms)
			call '{"id":0,"cmd":"ping"}'
			spent=$(($(now_ms) - start))
			[ "$spent" -le "$waiting_ms" ] || waiting_ms=$spent
		done
		wait "$saver"
		case "$(cat "$work/waiting-save")" in *'"ok":false'*"more than the limit of 1073741824 bytes"*) ;; *) fail "the Save waiting for the scene's size was answered '$(cat "$work/waiting-save")'" ;; esac
	fi
	call '{"id":4,"cmd":"quit","params":{"discard":true}}'
	end_cleanly 30 "Cannot keep a copy"
}

saveable_ms=
too_large_ms=
refused_ms=
waiting_ms=
waited_ms=
least_frame_ms=
for _ in 1 2; do
	measure "$work/Saveable" 700000 1
	keep_least saveable_ms "$wait_ms"
	measure "$work/TooLarge" 760000 0
	keep_least too_large_ms "$wait_ms"
	keep_least refused_ms "$refusal_ms"
	keep_least waited_ms "$waiting_ms"
	keep_least least_frame_ms "$frame_ms"
done
echo "longest wait for a frame after an edit: $too_large_ms ms too large to save, $saveable_ms ms saveable; Save refused after $refused_ms ms, a frame $least_frame_ms ms; while a Save waited for the scene's size, the longest wait for a frame $waited_ms ms"
[ "$too_large_ms" -le $((2 * saveable_ms + 250)) ] ||
	fail "after an edit, a frame of the scene too large to save waited $too_large_ms ms, against $saveable_ms ms for one that can be saved"
[ "$refused_ms" -le $((3 * least_frame_ms + 500)) ] ||
	fail "the Save of the scene too large to save was refused after $refused_ms ms"
echo "PASS"
