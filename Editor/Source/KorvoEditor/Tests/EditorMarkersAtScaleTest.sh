#!/usr/bin/env bash
# Many markers in view cost the editor what the screen holds, not what the scene holds: a scene
# of 20,000 sound sources on a wall filling the view, against the same 20,000 entities with
# nothing to mark, each opened in the real program in turn (plain, sounds, plain, sounds). Its
# frame (the endpoint answers once a frame: the time of a run of pings) and its resident peak
# (/proc) must stay within generous bounds of the plain scene's, which a loaded machine meets:
# three times the frame and half as much memory again, each with some slack. Drawing a badge for
# every marker took fourteen times the frame and four times the memory. The same holds for
# the frame of 100,000 reflection probes whose boxes all hold the eye, which looks away from
# their centres: drawing every such box took ten times the frame.
# Usage: EditorMarkersAtScaleTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
use_validation_layer

# write_scene <file> <marked: 0 nothing, 1 sounds, 2 probes> [<rows>]: 200 x 100 (or that many
# rows) entities a quarter unit apart on the plane z = 0.
write_scene() {
	awk -v marked="$2" -v rows="${3:-100}" 'BEGIN {
		print "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": ["
		for (row = 0; row < rows; ++row) {
			for (column = 0; column < 200; ++column) {
				printf "\t\t{\"components\": {\"Name\": {\"Name\": \"E\"}, \"Transform\": {\"Position\": [%g, %g, 0], \"Rotation\": [0, 0, 0, 1], \"Scale\": [1, 1, 1]}", (column - 100) * 0.25, (row - 50) * 0.25
				if (marked == 1) {
					printf ", \"AudioSource\": {\"Asset\": \"Sounds/Chime.wav\", \"Volume\": 1, \"Pitch\": 1, \"Loop\": false, \"PlayOnStart\": false, \"Spatial\": true, \"MinDistance\": 1, \"MaxDistance\": 30}"
				}
				if (marked == 2) {
					printf ", \"ReflectionProbe\": {\"Size\": [60, 60, 10]}"
				}
				printf "}}%s\n", (row == rows - 1 && column == 199) ? "" : ","
			}
		}
		print "\t]\n}"
	}' >"$1"
}

# make_scene_project <folder> <marked> [<rows>]: a project whose default scene is that wall.
make_scene_project() {
	make_project "$1" "Markers" "$content"
	write_scene "$1/Content/Scenes/Wall.kmap" "$2" "${3:-100}"
	sed -i 's|Scenes/Showcase.kmap|Scenes/Wall.kmap|' "$1/Project.vandproj"
}
make_scene_project "$work/Plain" 0
make_scene_project "$work/Sounds" 1
make_scene_project "$work/Probes" 2 500

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# keep_least <variable> <value>
keep_least() {
	if [ -z "${!1}" ] || [ "$2" -lt "${!1}" ]; then printf -v "$1" '%s' "$2"; fi
}

# measure <project> [<entities> <camera target>]: opens it, faces the wall (or, from just before
# it, the target) and sets $frame_ms (the shortest of three runs of twenty frames, each run's mean) and
# $peak_kb (the program's resident peak), then quits.
measure() {
	start_editor "$editor" --project "$1" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	call '{"id":1,"cmd":"get_state"}'
	case "$reply" in *"\"entity_count\":${2:-20000},"*) ;; *) fail "the wall did not open: $reply" ;; esac
	local eye="[0,0,40]"
	[ -z "${3:-}" ] || eye="[0,0,2]"
	call "{\"id\":2,\"cmd\":\"set_camera\",\"params\":{\"position\":$eye,\"target\":${3:-[0,0,0]}}}"
	frame_ms=
	for _ in 1 2 3; do
		local start
		start=$(now_ms)
		wait_frames 20
		keep_least frame_ms $((($(now_ms) - start) / 20))
	done
	peak_kb=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status")
	[ -n "$peak_kb" ] || fail "the editor's resident peak cannot be read"
	call '{"id":3,"cmd":"quit","params":{"discard":true}}'
	end_cleanly 30
}

plain_ms=
plain_kb=
sounds_ms=
sounds_kb=
probes_ms=
for _ in 1 2; do
	measure "$work/Plain"
	keep_least plain_ms "$frame_ms"
	keep_least plain_kb "$peak_kb"
	measure "$work/Sounds"
	keep_least sounds_ms "$frame_ms"
	keep_least sounds_kb "$peak_kb"
	measure "$work/Probes" 100000 "[0,0,40]"
	keep_least probes_ms "$frame_ms"
done
echo "frame: $sounds_ms ms with the sound sources, $probes_ms ms with the probes round the eye, $plain_ms ms without; peak: $sounds_kb kB, $plain_kb kB"
[ "$sounds_ms" -le $((3 * plain_ms + 50)) ] ||
	fail "a frame with 20,000 sound sources in view took $sounds_ms ms, against $plain_ms ms without them"
[ "$sounds_kb" -le $((plain_kb * 3 / 2 + 65536)) ] ||
	fail "the editor with 20,000 sound sources in view peaked at $sounds_kb kB, against $plain_kb kB without them"
[ "$probes_ms" -le $((3 * plain_ms + 50)) ] ||
	fail "a frame within 100,000 reflection probes' boxes took $probes_ms ms, against $plain_ms ms without them"
echo "PASS"
