#!/usr/bin/env bash
# Markers in view cost the editor what the screen holds, not what the scene holds. Four scenes of
# the same 40,000 entities: a wall of 20,000 and 20,000 more within 1.5 units of the eye, with
# nothing to mark (the control); the wall's entities sound sources; the near ones reflection
# probes and light-probe volumes whose small boxes stand round the eye; and the same with boxes
# that hold the eye. One editor takes each scene in turn (cleared, then loaded), three times
# round, and in each, at a window of 1920 x 1080 and of 1280 x 720, the frame is timed still,
# with the camera moving and with the wall's middle entity selected (as after a click). A
# frame's cost is the processor time the editor spent over a run of frames (the endpoint's frame
# count) divided by their number: still, over pings; moving, over camera moves, each a frame of
# its own. Each case keeps the least of its runs, and every marked one must stay within twice the
# control's processor time. The time of the software GPU's rasteriser threads is left out: they
# are most of a frame's time here (a real GPU's work), and on a busy machine the time they take
# to fill the same pixels swings from run to run, so that with them the marked frames took at
# most a fifth more than the control's in one run and three fifths more in another. What the
# markers make the editor do, their layout, their draw lists and the software GPU's work on their
# triangles before they are filled, is all in the rest: there the marked frames take up to half
# as much again as the control's (the most when moving, where the layout is made afresh). The
# scenes take turns within a minute or two in one process: on a busy machine the processor time
# the same work takes drifts by a third over minutes and from one start of the program to the
# next, and scenes each timed in an editor of their own were compared across that drift. Each
# scene is then opened in an editor of its own, shown at both sizes with its middle entity
# selected, and its resident peak (/proc) must stay within a fifth more than the control's.
# Drawing a badge as shapes took 3.1 to 4.7 times the frame with the boxes, and 1.23 to 1.38
# times the memory; a box for every box round the eye 5 to 15 times the frame.
# Usage: EditorMarkersAtScaleTest.sh <KorvoEditor> <content folder>; needs an X display of at
# least 1920 x 1080.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
use_validation_layer

# write_scene <file> <marked: plain, sounds, boxes or inside>: a wall of 200 x 100 entities a
# quarter unit apart on the plane z = 0, its middle one (at the origin) named Middle, then 20,000
# scattered within 1.5 units of the eye at (0, 0, 40).
write_scene() {
	awk -v marked="$2" 'BEGIN {
		print "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": ["
		transform = "\"Transform\": {\"Position\": [%g, %g, %g], \"Rotation\": [0, 0, 0, 1], \"Scale\": [1, 1, 1]}"
		for (row = 0; row < 100; ++row) {
			for (column = 0; column < 200; ++column) {
				name = row == 50 && column == 100 ? "Middle" : "E"
				printf "\t\t{\"components\": {\"Name\": {\"Name\": \"%s\"}, " transform, name, (column - 100) * 0.25, (row - 50) * 0.25, 0
				if (marked == "sounds") {
					printf ", \"AudioSource\": {\"Asset\": \"Sounds/Chime.wav\", \"Volume\": 1, \"Pitch\": 1, \"Loop\": false, \"PlayOnStart\": false, \"Spatial\": true, \"MinDistance\": 1, \"MaxDistance\": 30}"
				}
				printf "}},\n"
			}
		}
		srand(12345)
		side = marked == "inside" ? 4 : 0.25
		for (near = 0; near < 20000; ++near) {
			do {
				x = rand() * 2 - 1; y = rand() * 2 - 1; z = rand() * 2 - 1
				size = sqrt(x * x + y * y + z * z)
			} while (size > 1 || size < 0.2)
			printf "\t\t{\"components\": {\"Name\": {\"Name\": \"N\"}, " transform, x * 1.5, y * 1.5, 40 + z * 1.5
			if (marked == "boxes" || marked == "inside") {
				if (near % 2 == 0) {
					printf ", \"ReflectionProbe\": {\"Size\": [%g, %g, %g]}", side, side, side
				} else {
					printf ", \"NimbraVolume\": {\"Size\": [%g, %g, %g]}", side, side, side
				}
			}
			printf "}}%s\n", near == 19999 ? "" : ","
		}
		print "\t]\n}"
	}' >"$1"
}

scenes="plain sounds boxes inside"
for scene in $scenes; do
	make_project "$work/$scene" "Markers" "$content"
	write_scene "$work/$scene/Content/Scenes/Wall.kmap" "$scene"
	sed -i 's|Scenes/Showcase.kmap|Scenes/Wall.kmap|' "$work/$scene/Project.vandproj"
	# The editor that times them all loads each from its own content, where its sounds are.
	cp "$work/$scene/Content/Scenes/Wall.kmap" "$work/plain/Content/Scenes/$scene.kmap"
done

# resize_window <width> <height>: gives the editor's window that size and waits until a frame
# has laid its panels out across that width (to within their margin), so the frames timed next
# are all of that size.
resize_window() {
	xdo windowsize "$(window_id)" "$1" "$2"
	wait_until 300 ui_holds "$1 - 16 < max(p['x'] + p['width'] for p in r['panels']) <= $1" ||
		fail "the editor drew no frame $1 wide within five minutes"
}

# thread_ticks: each of the editor's threads but its software GPU's rasteriser threads
# (llvmpipe-<n>), as "<thread> <processor time in clock ticks>", read by one process for them all.
thread_ticks() {
	# A thread that ends meanwhile is passed over.
	cat "/proc/$pid/task"/*/stat 2>/dev/null | awk '{
		# The name stands in brackets and may hold spaces; user and system time are the 12th and
		# 13th fields past it.
		name = substr($0, index($0, "(") + 1)
		rest = substr(name, match(name, /\) [^)]*$/) + 2)
		name = substr(name, 1, RSTART - 1)
		if (name ~ /^llvmpipe-/) next
		split(rest, field, " ")
		print $1, field[12] + field[13]
	}'
}
# ticks_since <earlier thread_ticks>: the processor time those threads have used since, in clock
# ticks; a thread started since counts whole.
ticks_since() {
	thread_ticks | awk -v earlier="$1" 'BEGIN {
		count = split(earlier, lines, "\n")
		for (line = 1; line <= count; ++line) { split(lines[line], field, " "); before[field[1]] = field[2] }
	}
	{ used += $2 - ($1 in before ? before[$1] : 0) }
	END { print used + 0 }'
}

# frame_count: sets $frames to the number of the editor's last frame.
# time_frames <variable> <motion: still, moving or selected>: keeps in the variable the least
# processor time a frame took, in microseconds, over twenty answers: pings, or camera moves to
# and fro. The processor time the editor spends, not the time that passes, is what a frame
# costs: on a busy machine the wait for a processor swings the time between answers several
# times over, while the work of a frame stays what it is.
frame_count() {
	call '{"id":0,"cmd":"get_ui"}'
	frames=$(printf '%s' "$reply" | sed -n 's/.*"frame":\([0-9]*\).*/\1/p')
}
time_frames() {
	local step ticks frames before requests=()
	for step in $(seq 1 20); do
		if [ "$2" = moving ]; then
			requests+=("{\"id\":6,\"cmd\":\"set_camera\",\"params\":{\"position\":[0.$((step % 2)),0,40],\"target\":[0.$((step % 2)),0,0]}}")
		else
			requests+=('{"id":6,"cmd":"ping"}')
		fi
	done
	frame_count
	before=$frames
	ticks=$(thread_ticks)
	call_each "${requests[@]}"
	ticks=$(ticks_since "$ticks")
	frame_count
	frames=$((frames - before))
	keep_least "$1" $((ticks * 1000000 / $(getconf CLK_TCK) / frames))
}

# open_project <project>: starts the editor on it and waits for its scene of 40,000 entities.
open_project() {
	title="KORVO Editor - Markers"
	start_editor "$editor" --project "$1" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	call '{"id":1,"cmd":"get_state"}'
	case "$reply" in *'"entity_count":40000,'*) ;; *) fail "the scene of $1 did not open: $reply" ;; esac
}

# find_middle: sets $middle to the handle of the wall's middle entity, found by its name (a scene
# loaded again has handles of its own).
find_middle() {
	middle=$(request '{"id":4,"cmd":"list_entities"}' | "$python" -c '
import json, sys
listed = json.loads(sys.stdin.readline())["result"]["entities"]
print(next(e["entity"] for e in listed if e["label"] == "Middle"))') || fail "the wall's middle entity is not listed"
}

# face_wall [<entity>]: the eye faces the wall, and the selection is cleared or that entity alone.
face_wall() {
	call '{"id":3,"cmd":"set_camera","params":{"position":[0,0,40],"target":[0,0,0]}}'
	call "{\"id\":2,\"cmd\":\"select\",\"params\":{\"entity\":${1:-null}}}"
}

# time_scene <scene>: the editor started on the control's project clears its scene and loads
# that one, then at each window size faces the wall, times the frame still and moving, selects
# the wall's middle and times the frame again; keeps the least of each in
# ms_<scene>_<width>_<motion>.
time_scene() {
	local size width start=$SECONDS
	call '{"id":5,"cmd":"clear_scene"}'
	call "{\"id\":5,\"cmd\":\"load_scene\",\"params\":{\"path\":\"$work/plain/Content/Scenes/$1.kmap\"}}"
	case "$reply" in *'"entity_count":40000,'*) ;; *) fail "the $1 scene did not load: $reply" ;; esac
	find_middle
	echo "$1: cleared and loaded in $((SECONDS - start)) s"
	start=$SECONDS
	for size in 1920x1080 1280x720; do
		width=${size%x*}
		resize_window "$width" "${size#*x}"
		face_wall
		time_frames "ms_$1_${width}_still" still
		time_frames "ms_$1_${width}_moving" moving
		face_wall "$middle"
		time_frames "ms_$1_${width}_selected" selected
	done
	echo "$1: timed in $((SECONDS - start)) s"
}

for scene in $scenes; do
	for width in 1920 1280; do
		for motion in still moving selected; do
			printf -v "ms_${scene}_${width}_${motion}" '%s' ""
		done
	done
done
open_project "$work/plain"
for _ in 1 2 3; do
	for scene in $scenes; do
		time_scene "$scene"
	done
done
call '{"id":7,"cmd":"quit","params":{"discard":true}}'
end_cleanly 30

# peak_of <scene>: keeps in kb_<scene> the resident peak of an editor that opened that scene and
# showed it at both sizes, facing the wall with its middle entity selected and the eye moved.
peak_of() {
	open_project "$work/$1"
	find_middle
	local size peak
	for size in 1920x1080 1280x720; do
		resize_window "${size%x*}" "${size#*x}"
		face_wall "$middle"
		call '{"id":6,"cmd":"set_camera","params":{"position":[0.1,0,40],"target":[0.1,0,0]}}'
		call '{"id":6,"cmd":"ping"}'
	done
	peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status")
	[ -n "$peak" ] || fail "the editor's resident peak cannot be read"
	printf -v "kb_$1" '%s' "$peak"
	call '{"id":7,"cmd":"quit","params":{"discard":true}}'
	end_cleanly 4
}
for scene in $scenes; do
	peak_of "$scene"
done

failures=
for scene in sounds boxes inside; do
	for width in 1920 1280; do
		for motion in still moving selected; do
			marked_var="ms_${scene}_${width}_${motion}"
			plain_var="ms_plain_${width}_${motion}"
			echo "$scene at $width wide, $motion: ${!marked_var} us, without markers ${!plain_var} us"
			[ "${!marked_var}" -le $((${!plain_var} * 2)) ] ||
				failures="$failures; a frame $motion at $width wide with the $scene took ${!marked_var} us of processor time, against ${!plain_var} us without markers"
		done
	done
	kb_var="kb_$scene"
	echo "$scene: peak ${!kb_var} kB, without markers $kb_plain kB"
	[ "${!kb_var}" -le $((kb_plain * 6 / 5)) ] ||
		failures="$failures; the editor with the $scene peaked at ${!kb_var} kB, against $kb_plain kB without markers"
done
[ -z "$failures" ] || fail "${failures#; }"
echo "PASS"
