#!/usr/bin/env bash
# Markers in view cost the editor what the screen holds, not what the scene holds. Four scenes of
# the same 40,000 entities, each opened in the real program in turn, twice round (interleaved):
# a wall of 20,000 and 20,000 more within 1.5 units of the eye, with nothing to mark (the
# control); the wall's entities sound sources; the near ones reflection probes and light-probe
# volumes whose small boxes stand round the eye; and the same with boxes that hold the eye. In
# each, at a window of 1920 x 1080 and of 1280 x 720, the frame is timed still, with the camera
# moving and with one marker selected (as after a click), and the resident peak is read (/proc).
# A frame's cost is the processor time the editor spent over a run of frames (the endpoint's
# frame count) divided by their number: still, over pings; moving, over camera moves, each a
# frame of its own. Each case keeps the least of its runs, and every marked one must stay within
# half as much processor time again as the control's (the software GPU's threads fill every
# badge's and box edge's pixels on the processor, so its time grows more than the frame's: 0.9
# to 1.3 times, the most with boxes at 1280 wide), and within a fifth more memory. Drawing a
# badge as shapes took 1.2 to 1.9 times the frame, 1.23 to 1.38 times the memory, and a box for
# every box round the eye 1.9 to 4.4 times the frame.
# Usage: EditorMarkersAtScaleTest.sh <KorvoEditor> <content folder>; needs an X display of at
# least 1920 x 1080.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
use_validation_layer

# write_scene <file> <marked: plain, sounds, boxes or inside>: a wall of 200 x 100 entities a
# quarter unit apart on the plane z = 0, then 20,000 scattered within 1.5 units of the eye at
# (0, 0, 40).
write_scene() {
	awk -v marked="$2" 'BEGIN {
		print "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": ["
		transform = "\"Transform\": {\"Position\": [%g, %g, %g], \"Rotation\": [0, 0, 0, 1], \"Scale\": [1, 1, 1]}"
		for (row = 0; row < 100; ++row) {
			for (column = 0; column < 200; ++column) {
				printf "\t\t{\"components\": {\"Name\": {\"Name\": \"E\"}, " transform, (column - 100) * 0.25, (row - 50) * 0.25, 0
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
done

# keep_least <variable> <value>
keep_least() {
	if [ -z "${!1:-}" ] || [ "$2" -lt "${!1}" ]; then printf -v "$1" '%s' "$2"; fi
}

# resize_window <width> <height>: gives the editor's window that size and waits until the X
# server reports it; a frame or two after may still be of the old size, which the least of the
# runs leaves out.
has_size() { [ "$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: //p')" = "$2" ]; }
resize_window() {
	local id
	id=$(window_id)
	xdo windowsize "$id" "$1" "$2"
	wait_until 60 has_size "$id" "$1x$2" || fail "the editor's window did not take the size $1 x $2"
}

# cpu_ticks: the processor time the editor has used, all its threads (the software GPU's among
# them), in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# time_frames <variable> <motion: still, moving or selected>: keeps in the variable the least
# processor time a frame took, in microseconds, over three runs of twenty answers: pings, or
# camera moves to and fro. The processor time the editor spends, not the time that passes, is
# what a frame costs: on a busy machine the wait for a processor swings the time between
# answers several times over, while the work of a frame stays what it is.
time_frames() {
	local run step ticks frames
	for run in 1 2 3; do
		ui 'r["frame"]'
		frames=$ui_result
		ticks=$(cpu_ticks)
		for step in $(seq 1 20); do
			if [ "$2" = moving ]; then
				call "{\"id\":6,\"cmd\":\"set_camera\",\"params\":{\"position\":[0.$((step % 2)),0,40],\"target\":[0.$((step % 2)),0,0]}}"
			else
				call '{"id":6,"cmd":"ping"}'
			fi
		done
		ticks=$(($(cpu_ticks) - ticks))
		ui 'r["frame"]'
		frames=$((ui_result - frames))
		keep_least "$1" $((ticks * 1000000 / $(getconf CLK_TCK) / frames))
	done
}

# measure <scene>: opens it and, at each window size, faces the wall from the eye, times the
# frame still and moving, selects the entity in the wall's middle and times the frame again;
# keeps the least of each in ms_<scene>_<width>_<motion> and the resident peak in kb_<scene>.
measure() {
	title="KORVO Editor - Markers"
	start_editor "$editor" --project "$work/$1" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	call '{"id":1,"cmd":"get_state"}'
	case "$reply" in *'"entity_count":40000,'*) ;; *) fail "the $1 scene did not open: $reply" ;; esac
	local size width
	for size in 1920x1080 1280x720; do
		width=${size%x*}
		resize_window "$width" "${size#*x}"
		call '{"id":2,"cmd":"select","params":{"entity":null}}'
		call '{"id":3,"cmd":"set_camera","params":{"position":[0,0,40],"target":[0,0,0]}}'
		time_frames "ms_$1_${width}_still" still
		time_frames "ms_$1_${width}_moving" moving
		call '{"id":3,"cmd":"set_camera","params":{"position":[0,0,40],"target":[0,0,0]}}'
		call '{"id":4,"cmd":"select","params":{"entity":10100}}'
		time_frames "ms_$1_${width}_selected" selected
	done
	local peak
	peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status")
	[ -n "$peak" ] || fail "the editor's resident peak cannot be read"
	keep_least "kb_$1" "$peak"
	call '{"id":7,"cmd":"quit","params":{"discard":true}}'
	end_cleanly 30
}

for _ in 1 2; do
	for scene in $scenes; do
		measure "$scene"
	done
done

failures=
for scene in sounds boxes inside; do
	for width in 1920 1280; do
		for motion in still moving selected; do
			marked_var="ms_${scene}_${width}_${motion}"
			plain_var="ms_plain_${width}_${motion}"
			echo "$scene at $width wide, $motion: ${!marked_var} us, without markers ${!plain_var} us"
			[ "${!marked_var}" -le $((${!plain_var} * 3 / 2)) ] ||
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
