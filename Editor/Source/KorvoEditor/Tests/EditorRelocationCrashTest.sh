#!/usr/bin/env bash
# A rename or move cut short by kill -9 leaves a project the next start makes whole. The folder
# Box holds the project's default scene and 300 models that 50 scenes name, Kegs 30 more; in
# the content browser of the real editor Box is renamed to Crate2 (F2), dragged into Props, or
# dragged there together with Kegs (two moves, one after the other), and the editor is killed at
# a random moment: while the new texts are being written, or once the record stands. The next
# start must find each item with every reference old and the item in place, or every reference
# new and the item moved, never a mix, the default scene where the project file says, no
# temporary file left, and its Log must say which when a record was found. A copy of the killed
# project (cp -a, as a backup or another disk holds it) must recover as the original does, and
# so must another copy opened first by the exporter, the project settings or the project browser. A crash
# recovery copy of the default scene stands through each kill, naming six of Box's models: it must
# follow as the scene does, naming the scene and the models where they stand. The test passes
# only when some kills landed while the record stood.
# Usage: EditorRelocationCrashTest.sh <KorvoEditor> <content folder> [<kills> [<first run>]];
# needs an X display and xdotool. Run n does the operation and the kind of kill run n of one long
# run would, so a few tests of one kill each, from different first runs, run beside each other.
set -uo pipefail
kills=${3:-${KORVO_RELOCATION_KILLS:-3}}
first=${4:-1}
last=$((first + kills - 1))
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
title="KORVO Editor - Crash Test"
use_validation_layer

models=300
scenes=50
kegs=30
# The project as it stands before each operation, made once; every kill starts from a fresh copy.
template="$work/Template"
mkdir -p "$template/Content/Box" "$template/Content/Kegs" "$template/Content/Props" "$template/Content/Scenes" \
	"$template/Content/Sounds"
cp "$content/Scenes/DemoGrid.kmap" "$template/Content/Box/Start.kmap"
cp "$content/Sounds/Chime.wav" "$template/Content/Sounds/"
printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "Crash Test",\n  "defaultScene": "Box/Start.kmap"\n}\n' \
	>"$template/Project.vandproj"
for model in $(seq -w 0 $((models - 1))); do
	printf '{"asset": {"version": "2.0"}}' >"$template/Content/Box/Crate$model.gltf"
done
for keg in $(seq -w 0 $((kegs - 1))); do
	printf '{"asset": {"version": "2.0"}}' >"$template/Content/Kegs/Keg$keg.gltf"
done
# Scene n names the six models from 6n, and the first 30 scenes one keg each: each model is
# named by one scene.
for scene in $(seq 0 $((scenes - 1))); do
	{
		printf '{\n\t"format": "korvo-scene",\n\t"version": 1,\n\t"entities": [\n'
		for slot in 0 1 2 3 4 5; do
			model=$(printf '%03d' $((scene * 6 + slot)))
			[ "$slot" = 0 ] || printf ',\n'
			printf '\t\t{"components": {"Name": {"Name": "Box"}, "Model": {"Asset": "Box/Crate%s.gltf"}}}' "$model"
		done
		if [ "$scene" -lt "$kegs" ]; then
			printf ',\n\t\t{"components": {"Model": {"Asset": "Kegs/Keg%02d.gltf"}}}' "$scene"
		fi
		printf '\n\t]\n}\n'
	} >"$template/Content/Scenes/Level$scene.kmap"
done

# The content browser shows Content's folders first, one tile each: Box, Kegs, Props; tile_x and
# tile_y give a tile's place in the panel, pointed at once the editor has the panel laid out.
tile_y=84
tile_x() { echo $((260 + $1 * 104)); }
point_at_tile() { point_in_panel "Content Browser" $(($(tile_x "$1") + ${2:-0})) $((tile_y + ${3:-0})); }
# drag <from tile> <to tile>: presses on the first, moves past the drag threshold and over the
# second, frame by frame as a hand would; the button is let go by the caller.
drag() {
	point_at_tile "$1"
	press mousedown 1
	point_at_tile "$1" 12 12
	point_at_tile "$2"
	point_at_tile "$2" 2
}

# whole_item <run> <old path> <new path> <files> <name pattern> <references>: fails unless exactly
# one of the item's paths stands, holding its files, and the scenes name the files by that path
# alone, <references> times; sets $standing to the path that stands.
whole_item() {
	local folder="$project/Content" other count
	if [ -d "$folder/$2" ] && [ ! -e "$folder/$3" ]; then
		standing=$2 other=$3
	elif [ -d "$folder/$3" ] && [ ! -e "$folder/$2" ]; then
		standing=$3 other=$2
	else
		fail "$1: neither $2 nor $3 alone stands: $(find "$folder" -maxdepth 2 -type d | tr '\n' ' ')"
	fi
	count=$(find "$folder/$standing" -type f | wc -l)
	[ "$count" = "$4" ] || fail "$1: $standing holds $count files, not $4"
	if grep -l "\"$other/" "$folder"/Scenes/*.kmap >"$work/mixed"; then
		fail "$1: $standing stands, but $(wc -l <"$work/mixed") scenes still name $other: $(head -n 3 "$work/mixed" | tr '\n' ' ')"
	fi
	count=$(cat "$folder"/Scenes/Level*.kmap | grep -c "\"$standing/$5\"")
	[ "$count" = "$6" ] || fail "$1: the scenes name $count files in $standing, not $6"
}

# whole <run> <operation>: the project is whole after the operation, finished or not; sets
# $verdicts to what became of each item ("Box:<path> Kegs:<path>").
whole() {
	case "$2" in
	rename) whole_item "$1" Box Crate2 $((models + 1)) 'Crate[0-9]*\.gltf' "$models" ;;
	*) whole_item "$1" Box Props/Box $((models + 1)) 'Crate[0-9]*\.gltf' "$models" ;;
	esac
	verdicts="Box:$standing"
	grep -q "\"scene\": \"Content/$standing/Start.kmap\"" "$project/.korvo/Recovery/Recovery.json" ||
		fail "$1: Box stands at $standing, but the recovery copy names $(grep scene "$project/.korvo/Recovery/Recovery.json")"
	count=$(grep -c "\"$standing/Crate[0-9]*\.gltf\"" "$project/.korvo/Recovery/Autosave.kmap")
	[ "$count" = 6 ] || fail "$1: the recovery copy names $count models in $standing, not 6"
	grep -q "\"defaultScene\": \"$standing/Start.kmap\"" "$project/Project.vandproj" ||
		fail "$1: Box stands at $standing, but the project file says $(grep defaultScene "$project/Project.vandproj")"
	if [ "$2" = multi ]; then
		whole_item "$1" Kegs Props/Kegs "$kegs" 'Keg[0-9]*\.gltf' "$kegs"
		verdicts="$verdicts Kegs:$standing"
	else
		whole_item "$1" Kegs Kegs/missing "$kegs" 'Keg[0-9]*\.gltf' "$kegs"
	fi
	find "$project" -name '.*.tmp' >"$work/left"
	[ -s "$work/left" ] && fail "$1: temporary files were left: $(head -n 3 "$work/left" | tr '\n' ' ')"
	[ -e "$project/Content/.KorvoRelocation" ] && fail "$1: the relocation record was left"
	return 0
}

# reopen <run> <operation> <cut>: the next start, whose smoke test opens the project and ends by
# itself, must end well with the project whole and a Log true to it; sets $verdicts.
reopen() {
	"$editor" --project "$project" --smoke-test >"$out.next" 2>"$log.next"
	local code=$? line item target verdict
	[ "$code" = 0 ] || fail "$1: the next start ended with $code: $(grep -v '^\[Info\]' "$log.next" | head -n 5)"
	whole "$1 (killed with $3)" "$2"
	line=$(grep -o "An interrupted [a-z]* of '[^']*' to '[^']*' was [a-z]*" "$log.next")
	if [ "$3" = "no record" ]; then
		[ -z "$line" ] || fail "$1: no record was left, yet the Log says '$line'"
		return 0
	fi
	[ -n "$line" ] || fail "$1: a record was left, yet the Log says nothing of it"
	item=$(echo "$line" | sed "s/^An interrupted [a-z]* of '\([^']*\)'.*/\1/")
	target=$(echo "$line" | sed "s/.* to '\([^']*\)' was.*/\1/")
	verdict=${line##* }
	case "$verdict:$verdicts" in
	"finished:"*"$item:$target"*) finished=$((finished + 1)) ;;
	"undone:"*"$item:$item"*) undone=$((undone + 1)) ;;
	*) fail "$1: the project ends as $verdicts but the Log says '$line'" ;;
	esac
}

# open_tool <run> <operation> <mode>: the exporter or the project settings (--exporter,
# --project-settings) started on the killed project must make it whole before they read it: the
# Log line that names the project they opened comes after the recovery's, with the project whole
# and the Log true to it. The tool is then killed, having written nothing; sets $verdicts.
open_tool() {
	local tool_pid opened="^\[Info\] Editor: KORVO [A-Za-z ]* [^ ]* for Crash Test\$" deadline=$((SECONDS + 300))
	# An earlier start's log goes first, so only this tool's lines are read.
	rm -f "$out.next" "$log.next"
	"$editor" "$3" --project "$project" >"$out.next" 2>"$log.next" &
	tool_pid=$!
	pid=$tool_pid
	until grep -q "$opened" "$log.next" 2>/dev/null; do
		kill -0 "$tool_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] ||
			fail "$1: $3 did not open the killed project: $(grep -v '^\[Info\]' "$log.next" | head -n 5)"
		sleep 0.1
	done
	kill -9 "$tool_pid"
	wait "$tool_pid" 2>/dev/null
	pid=
	tool_verdict "$1" "$2" "$3"
}

# browse <run> <operation>: the killed project, first in the recent list of the project browser
# (the killed editor put it there), is opened by a double click: the browser must make it whole
# before it reads it, and start the editor on it; sets $verdicts.
browse() {
	local browser="KORVO - Projects" browser_pid started_pid
	rm -f "$out.next" "$log.next"
	"$editor" --project-browser --no-audio >"$out.next" 2>"$log.next" &
	browser_pid=$!
	pid=$browser_pid
	wait_for_title "$browser" "$browser_pid" || fail "$1: the project browser did not open"
	# The browser has no endpoint to say when its list is drawn: the double click is made again
	# until an editor shows; the browser ends once it has started one.
	is_editor_shown() { xwininfo -root -tree | grep -qF "\"$title\":"; }
	open_first() {
		is_editor_shown && return 0
		local window
		window=$(xdotool search --pid "$browser_pid" --name "^$browser\$" 2>/dev/null | head -n 1)
		[ -n "$window" ] && xdotool windowraise "$window" mousemove --window "$window" 100 138 click --repeat 2 --delay 80 1
		wait_until 5 is_editor_shown
	}
	wait_until 300 open_first ||
		fail "$1: the browser started no editor on the killed project: $(grep -v '^\[Info\]' "$log.next" | head -n 5)"
	started_pid=$(xdotool getwindowpid "$(xdotool search --name "^$title( \\*)?\$" | head -n 1)")
	kill -9 "$started_pid" "$browser_pid" 2>/dev/null
	wait "$browser_pid" 2>/dev/null
	pid=
	wait_until 60 eval '! kill -0 "$started_pid" 2>/dev/null' || fail "$1: the started editor did not end"
	tool_verdict "$1" "$2" "the project browser"
}

# tool_verdict <run> <operation> <tool>: the project is whole and the tool's Log said so.
tool_verdict() {
	whole "$1" "$2"
	line=$(grep -o "An interrupted [a-z]* of '[^']*' to '[^']*' was [a-z]*" "$log.next")
	[ -n "$line" ] || fail "$1: a record was left, yet the Log of $3 says nothing of it"
}

started=0 recorded=0 finished=0 undone=0 copies=0 killed=
operations=(rename move multi)
tools=(--exporter --project-settings --project-browser)
# On a quiet machine a record may stand only a few milliseconds: when none of the kills asked for
# found one, a few more are aimed at the moment the record appears.
run=$((first - 1))
while [ "$run" -lt "$last" ] || { [ "$recorded" = 0 ] && [ "$run" -lt $((last + 6)) ]; }; do
	run=$((run + 1))
	operation=${operations[$((run % 3))]}
	killed+=" $operation"
	project="$work/Project$run"
	cp -a "$template" "$project"
	# The files fail prints; removed first, so no line of an earlier run is read.
	out="$work/out" log="$work/log"
	rm -f "$out" "$log" "$out.next" "$log.next"
	"$editor" --project "$project" --no-audio --api-port 0 >"$out" 2>"$log" &
	pid=$!
	wait_for_port "$out" "$pid"
	wait_for_title "$title" "$pid" || fail "run $run: the editor did not open"
	# The copy is made once the editor has looked for one, so it offers none before the operation.
	mkdir -p "$project/.korvo/Recovery"
	cp "$project/Content/Scenes/Level0.kmap" "$project/.korvo/Recovery/Autosave.kmap"
	printf '{\n  "scene": "Content/Box/Start.kmap",\n  "time": "20260101-120000"\n}\n' \
		>"$project/.korvo/Recovery/Recovery.json"
	case "$operation" in
	rename)
		# F2 opens the rename with the name selected, so typing replaces it.
		point_at_tile 0
		press click 1
		press key F2
		press type --delay 40 "Crate2"
		done_when="$project/Content/Crate2"
		;;
	move)
		drag 0 2
		done_when="$project/Content/Props/Box"
		;;
	multi)
		point_at_tile 0
		press click 1
		point_at_tile 1
		press keydown ctrl click 1 keyup ctrl
		drag 1 2
		done_when="$project/Content/Props/Kegs"
		;;
	esac
	# A quarter of the kills come while the new texts are written, a random few milliseconds
	# after the first appears; the rest once the record stands, sooner, since it may stand briefly.
	if [ "$run" -gt "$last" ]; then
		trigger="$project/Content/.KorvoRelocation" delay=0
	elif [ $((run % 4)) = 1 ]; then
		trigger="$project/Content/Scenes/.Level*.kmap.*.tmp" delay=$(printf '0.%03d' $((RANDOM % 40)))
	else
		trigger="$project/Content/.KorvoRelocation" delay=$(printf '0.%03d' $((RANDOM % 10)))
	fi
	if [ "$operation" = rename ]; then xdotool key Return; else xdotool mouseup 1; fi
	deadline=$((SECONDS + 60))
	until compgen -G "$trigger" >/dev/null || [ -d "$done_when" ]; do
		[ "$SECONDS" -lt "$deadline" ] || fail "run $run: the $operation did not start within a minute"
	done
	[ "$delay" = 0 ] || sleep "$delay"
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
	# With a record standing, a copy as the kill left it must recover as the original does
	# (without one, it has nothing to recover).
	copy="$work/Copy$run"
	tool_copy="$work/Tool$run"
	[ "$cut" = "a record" ] && cp -a "$project" "$copy" && cp -a "$project" "$tool_copy"
	reopen "run $run ($operation)" "$operation" "$cut"
	if [ "$cut" = "a record" ]; then
		original=$verdicts
		project=$copy
		reopen "run $run ($operation, a copy)" "$operation" "$cut"
		[ "$verdicts" = "$original" ] || fail "run $run: the copy ends as $verdicts, the original as $original"
		copies=$((copies + 1))
		# The exporter and the project settings, started by hand or by a script after the crash,
		# and the project browser recover the project as the editor does before they read it.
		tool=${tools[$((copies % 3))]}
		if [ "$tool" = --project-browser ]; then
			rm -rf "$work/Project$run"
			mv "$tool_copy" "$work/Project$run"
			project="$work/Project$run"
			browse "run $run ($operation, $tool)" "$operation"
		else
			project=$tool_copy
			open_tool "run $run ($operation, $tool)" "$operation" "$tool"
		fi
		[ "$verdicts" = "$original" ] || fail "run $run: $tool leaves $verdicts, the editor $original"
	fi
	rm -rf "$work/Project$run" "$copy" "$tool_copy"
done
[ "$recorded" -gt 0 ] || fail "none of the $started kills landed while the record stood: nothing was tested"
echo "PASS: $started kills (operations:$killed), $recorded of them with the record standing ($finished finished, $undone undone, counting their $copies copies); every one and each copy left the project whole"
