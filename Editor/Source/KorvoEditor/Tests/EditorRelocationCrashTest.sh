#!/usr/bin/env bash
# A folder rename cut short by kill -9 leaves a project the next start makes whole. The folder
# Box holds 300 models that 50 scenes name; in the content browser of the real editor it is
# selected, F2 pressed and Crate2 typed, and the editor is killed at a random moment of the
# rename: while its new texts are being written, or once its record stands. The next start must
# find every reference old and Box in place, or every reference new and Crate2 in its place,
# never a mix, with no temporary file left, and its Log must say which when a record was found.
# Usage: EditorRelocationCrashTest.sh <KorvoEditor> <content folder> [<kills>]; needs an X
# display and xdotool.
set -uo pipefail
editor=$1
content=$2
kills=${3:-${KORVO_RELOCATION_KILLS:-3}}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
use_work_folder
title="KORVO Editor - Crash Test"
use_validation_layer

models=300
scenes=50
# The project as it stands before each rename, made once; every kill starts from a fresh copy.
template="$work/Template"
mkdir -p "$template/Content/Box" "$template/Content/Scenes" "$template/Content/Sounds"
cp "$content/Scenes/DemoGrid.kmap" "$template/Content/Scenes/Main.kmap"
cp "$content/Sounds/Chime.wav" "$template/Content/Sounds/"
printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "Crash Test",\n  "defaultScene": "Scenes/Main.kmap"\n}\n' \
	>"$template/Project.vandproj"
for model in $(seq -w 0 $((models - 1))); do
	printf '{"asset": {"version": "2.0"}}' >"$template/Content/Box/Crate$model.gltf"
done
# Scene n names the six models from 6n: each model is named by one scene.
for scene in $(seq 0 $((scenes - 1))); do
	{
		printf '{\n\t"format": "korvo-scene",\n\t"version": 1,\n\t"entities": [\n'
		for slot in 0 1 2 3 4 5; do
			model=$(printf '%03d' $((scene * 6 + slot)))
			[ "$slot" = 0 ] || printf ',\n'
			printf '\t\t{"components": {"Name": {"Name": "Box"}, "Model": {"Asset": "Box/Crate%s.gltf"}}}' "$model"
		done
		printf '\n\t]\n}\n'
	} >"$template/Content/Scenes/Level$scene.kmap"
done

window_id() { xdotool search --pid "$pid" --name "^$title( \\*)?\$" | head -n 1; }
# frames <count>: the endpoint answers once a frame, after the frame has read the window's input.
frames() {
	for _ in $(seq 1 "$1"); do request '{"id":0,"cmd":"ping"}' >/dev/null; done
}
keys() {
	xdotool "$@"
	frames 3
}

# whole <run>: fails unless the project is one of the two whole states; sets $name to the
# folder's name then.
whole() {
	local folder="$project/Content" other count
	if [ -d "$folder/Box" ] && [ ! -e "$folder/Crate2" ]; then
		name=Box other=Crate2
	elif [ -d "$folder/Crate2" ] && [ ! -e "$folder/Box" ]; then
		name=Crate2 other=Box
	else
		fail "$1: neither Box nor Crate2 alone stands in Content: $(ls -a "$folder" | tr '\n' ' ')"
	fi
	count=$(find "$folder/$name" -type f | wc -l)
	[ "$count" = "$models" ] || fail "$1: $name holds $count files, not $models"
	if grep -l "\"$other/" "$folder"/Scenes/*.kmap >"$work/mixed"; then
		fail "$1: $name stands, but $(wc -l <"$work/mixed") scenes still name $other: $(head -n 3 "$work/mixed" | tr '\n' ' ')"
	fi
	count=$(cat "$folder"/Scenes/Level*.kmap | grep -c "\"$name/Crate[0-9]*\\.gltf\"")
	[ "$count" = "$models" ] || fail "$1: the scenes name $count models in $name, not $models"
	find "$project" -name '.*.tmp' >"$work/left"
	[ -s "$work/left" ] && fail "$1: temporary files were left: $(head -n 3 "$work/left" | tr '\n' ' ')"
	[ -e "$folder/.KorvoRelocation" ] && fail "$1: the relocation record was left"
	return 0
}

started=0 recorded=0 finished=0 undone=0 before=0 after=0
for run in $(seq 1 "$kills"); do
	project="$work/Project$run"
	cp -a "$template" "$project"
	# The files fail prints; removed first, so no line of an earlier run is read.
	out="$work/out" log="$work/log"
	rm -f "$out" "$log" "$out.next" "$log.next"
	"$editor" --project "$project" --no-audio --api-port 0 >"$out" 2>"$log" &
	pid=$!
	wait_for_port "$out" "$pid"
	wait_for_title "$title" "$pid" || fail "run $run: the editor did not open"
	xdotool windowraise "$(window_id)"
	# The content browser shows Content: Box is its first tile. F2 opens the rename with the
	# name selected, so typing replaces it.
	xdotool mousemove --window "$(window_id)" 540 765
	frames 3
	keys click 1
	keys key F2
	keys type --delay 40 "Crate2"
	# Half the kills come while the new texts are written, half once the record stands; each a
	# random few milliseconds later.
	if [ $((run % 2)) = 1 ]; then trigger="$project/Content/Scenes/.Level*.kmap.*.tmp"; else trigger="$project/Content/.KorvoRelocation"; fi
	delay=$(printf '0.%03d' $((RANDOM % 40)))
	xdotool key Return
	deadline=$((SECONDS + 60))
	until compgen -G "$trigger" >/dev/null || [ -d "$project/Content/Crate2" ]; do
		[ "$SECONDS" -lt "$deadline" ] || fail "run $run: the rename did not start within a minute"
	done
	sleep "$delay"
	kill -9 "$pid"
	wait "$pid" 2>/dev/null
	pid=
	started=$((started + 1))
	if [ -e "$project/Content/.KorvoRelocation" ]; then
		recorded=$((recorded + 1))
		cut="a record"
	else
		cut="no record"
	fi

	# The next start: its smoke test opens the project and ends by itself.
	HOME="$work" XDG_CONFIG_HOME="$work/config" "$editor" --project "$project" --smoke-test >"$out.next" 2>"$log.next"
	code=$?
	[ "$code" = 0 ] || fail "run $run: the next start ended with $code: $(grep -v '^\[Info\]' "$log.next" | head -n 5)"
	whole "run $run (killed with $cut)"
	line=$(grep -o "An interrupted rename of 'Box' to 'Crate2' was [a-z]*" "$log.next")
	if [ "$cut" = "a record" ]; then
		case "$name:$line" in
		"Crate2:An interrupted rename of 'Box' to 'Crate2' was finished") finished=$((finished + 1)) ;;
		"Box:An interrupted rename of 'Box' to 'Crate2' was undone") undone=$((undone + 1)) ;;
		*) fail "run $run: the project ends as $name but the Log says '$line'" ;;
		esac
	else
		[ -z "$line" ] || fail "run $run: no record was left, yet the Log says '$line'"
		if [ "$name" = Box ]; then before=$((before + 1)); else after=$((after + 1)); fi
	fi
done
echo "PASS: $started kills, $recorded of them with the record standing ($finished finished, $undone undone), $before before it was written, $after after it was removed; every one left the project whole"
