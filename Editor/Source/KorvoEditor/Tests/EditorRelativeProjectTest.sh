#!/usr/bin/env bash
# The editor started on a project by a relative path, or through a link to its folder, renames
# like one started by the absolute path. The folder Box holds the default scene, and the project
# file's "include" names it; in the content browser of the real editor it is selected, F2
# pressed and a new name typed. The project file must follow, and the project open again.
# Usage: EditorRelativeProjectTest.sh <KorvoEditor> <content folder>; needs an X display and
# xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
title="KORVO Editor - Relative Start"
use_validation_layer

project="$work/MyGame"
mkdir -p "$project/Content/Box" "$project/Content/Sounds"
cp "$content/Scenes/DemoGrid.kmap" "$project/Content/Box/Start.kmap"
cp "$content/Sounds/Chime.wav" "$project/Content/Sounds/"
printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "Relative Start",\n  "defaultScene": "Box/Start.kmap",\n  "include": ["Box"]\n}\n' \
	>"$project/Project.vandproj"
ln -s MyGame "$work/Linked"

# rename <spelling> <old> <new>: the editor started in $work with --project <spelling> renames
# the folder <old> (the first tile of Content) to <new>, then quits.
rename() {
	cd "$work" || fail "cannot work in $work"
	start_editor "$editor" --project "$1" --no-audio --api-port 0
	cd - >/dev/null || exit 1
	wait_for_port "$work/out" "$pid"
	wait_for_title "$title" "$pid" || fail "--project $1: the editor did not open"
	point_in_panel "Content Browser" 260 84
	press click 1
	press key F2
	press type --delay 40 "$3"
	xdo key Return
	renamed() {
		[ -d "$project/Content/$3" ] && [ ! -e "$project/Content/.KorvoRelocation" ] &&
			grep -q "\"defaultScene\": \"$3/Start.kmap\"" "$project/Project.vandproj"
	}
	wait_until 120 renamed "$@" ||
		fail "--project $1: '$2' was not renamed to '$3' with the project file: $(ls "$project/Content" | tr '\n' ' ')"
	if ! grep -q "\"$3\"" "$project/Project.vandproj" || grep -q "\"$2[\"/]" "$project/Project.vandproj"; then
		fail "--project $1: the project file still names '$2': $(cat "$project/Project.vandproj")"
	fi
	[ -f "$project/Content/$3/Start.kmap" ] || fail "--project $1: the default scene did not move with its folder"
	[ -e "$project/Content/$2" ] && fail "--project $1: '$2' still stands beside '$3'"
	call '{"id":1,"cmd":"quit","params":{"discard":true}}'
	end_cleanly
	find "$project" -name '.*.tmp' >"$work/left"
	[ -s "$work/left" ] && fail "--project $1: temporary files were left: $(head -n 3 "$work/left" | tr '\n' ' ')"
	cd "$work" || fail "cannot work in $work"
	"$editor" --project "$1" --smoke-test >"$work/out" 2>"$work/log" ||
		fail "--project $1: the project does not open after the rename"
	cd - >/dev/null || exit 1
}

rename MyGame Box Crate
rename ./Linked/ Crate Box
echo "PASS: the renames through 'MyGame' and './Linked/' kept the project file in step"
