#!/usr/bin/env bash
# A rename cut short by kill -9 once a scene took its new text, that scene then edited by the user
# before the next start: the edit keeps the scene from being put back, so the next start must
# finish the rename, keep the edit, and say so, never undo the rename and leave the scene naming
# a folder that is not there. In the content browser of the real editor Props, holding 200
# models that Levels/L123.kmap and 40 more scenes name, is renamed to Stuff (F2); the editor is
# killed as soon as L123 names Stuff, the first scene the rename rewrites. The kill is made again
# until one lands while the record stands.
# Usage: EditorEditedAfterRelocationCrashTest.sh <KorvoEditor> <content folder>; needs an X display
# and xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
title="KORVO Editor - Edited After Crash"
use_validation_layer

models=200
scenes=40
template="$work/Template"
mkdir -p "$template/Content/Levels" "$template/Content/Props/M" "$template/Content/Scenes"
cp "$content/Scenes/DemoGrid.kmap" "$template/Content/Levels/Start.kmap"
printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "Edited After Crash",\n  "defaultScene": "Levels/Start.kmap"\n}\n' \
	>"$template/Project.vandproj"
for model in $(seq -w 0 $((models - 1))); do
	printf '{"asset": {"version": "2.0"}}' >"$template/Content/Props/M/m$model.gltf"
done
# scene <file> <first model> <count>: a scene naming that many models from the first.
scene() {
	{
		printf '{\n\t"format": "korvo-scene",\n\t"version": 1,\n\t"entities": [\n'
		for slot in $(seq 0 $(($3 - 1))); do
			[ "$slot" = 0 ] || printf ',\n'
			printf '\t\t{"components": {"Model": {"Asset": "Props/M/m%03d.gltf"}}}' $((($2 + slot) % models))
		done
		printf '\n\t]\n}\n'
	} >"$1"
}
scene "$template/Content/Levels/L123.kmap" 123 1
for index in $(seq 0 $((scenes - 1))); do
	scene "$template/Content/Scenes/Level$index.kmap" $((index * 5)) 5
done

# The content browser shows Content's folders first, one tile each: Levels, Props, Scenes.
tile_y=765
props_x=$((540 + 104))

recorded=0
for run in 1 2 3 4 5 6 7 8; do
	project="$work/Project$run"
	cp -a "$template" "$project"
	level="$project/Content/Levels/L123.kmap"
	start_editor "$editor" --project "$project" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	wait_for_title "$title" "$pid" || fail "run $run: the editor did not open"
	xdo windowraise "$(window_id)"
	xdo mousemove --window "$(window_id)" "$props_x" "$tile_y"
	settle
	xdo click 1
	settle
	xdo key F2
	settle
	xdo type --delay 40 "Stuff"
	settle
	xdo key Return
	deadline=$((SECONDS + 120))
	until grep -q '"Stuff/' "$level" 2>/dev/null; do
		[ "$SECONDS" -lt "$deadline" ] || fail "run $run: L123 did not take its new text within two minutes"
	done
	kill -9 "$pid"
	wait "$pid" 2>/dev/null
	pid=
	if [ -e "$project/Content/.KorvoRelocation" ]; then
		recorded=1
		break
	fi
	rm -rf "$project"
done
[ "$recorded" = 1 ] || fail "none of the kills landed while the record stood: nothing was tested"

# The user's edit, made before the next start.
printf '\n' >>"$level"
edited=$(cat "$level")
"$editor" --project "$project" --smoke-test >"$work/out" 2>"$work/log"
code=$?
[ "$code" = 0 ] || fail "the next start ended with $code"
[ "$(cat "$level")" = "$edited" ] || fail "the next start changed the user's edit of L123"
[ -d "$project/Content/Stuff/M" ] && [ ! -e "$project/Content/Props" ] ||
	fail "the rename was not finished: $(ls "$project/Content" | tr '\n' ' ')"
count=$(find "$project/Content/Stuff/M" -type f | wc -l)
[ "$count" = "$models" ] || fail "Stuff holds $count models, not $models"
if grep -l '"Props/' "$project/Content"/*/*.kmap >"$work/stale"; then
	fail "scenes still name Props, which is not there: $(tr '\n' ' ' <"$work/stale")"
fi
line=$(grep -o "An interrupted rename of 'Props' to 'Stuff' was [a-z]*.*" "$work/log")
case "$line" in
*"was finished:"*"$level was changed since and kept as it was found"*) ;;
*) fail "the Log says '$line', not that the rename was finished and L123 kept as the user left it" ;;
esac
[ ! -e "$project/Content/.KorvoRelocation" ] || fail "the record was left"
find "$project" -name '.*.tmp' >"$work/left"
[ -s "$work/left" ] && fail "temporary files were left: $(head -n 3 "$work/left" | tr '\n' ' ')"
echo "PASS: killed in run $run with the record standing and L123 renamed; after the user's edit the next start finished the rename and kept the edit"
