#!/usr/bin/env bash
# An installed editor keeps its settings below the user's config folder, outside the temporary
# folder: the recent projects in "korvo", the panel layout and the screenshots in
# "korvo/EditorState". When one of those folders is a link, the editor refuses it with a warning
# and writes nothing through it; without links it writes each of those files.
# Usage: EditorSettingsLinksTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
# An unpacked release: the marker beside the program makes it use the user's folders.
begin_program_test "$@"
use_validation_layer

make_project "$work/Links" "Links Test" "$content"
settings="$work/home/config/korvo"

# the folder that is a link (none for the first run) | the warning that names it
cases=(
	"|"
	"config/korvo/EditorState|Cannot use the editor state folder '$settings/EditorState'"
	"config/korvo|Cannot use the settings folder '$settings'"
	"config/korvo/EditorState/Screenshots|Cannot use the editor state folder '$settings/EditorState/Screenshots'"
)
for entry in "${cases[@]}"; do
	IFS='|' read -r linked warning <<<"$entry"
	rm -rf "$work/home" "$work/outside" "$work/tmp"
	mkdir -p "$work/home/config" "$work/outside" "$work/tmp"
	if [ -n "$linked" ]; then
		mkdir -p "$(dirname "$work/home/$linked")"
		ln -s "$work/outside" "$work/home/$linked"
	fi
	TMPDIR="$work/tmp" start_editor "$editor" --project "$work/Links" --no-audio --api-port 0
	wait_for_port "$work/out" "$pid"
	shot=$(request '{"id":1,"cmd":"screenshot","params":{"width":64,"height":64}}')
	call '{"id":2,"cmd":"quit","params":{"discard":true}}'
	wait_end 300 "$pid"
	pid=
	[ "$code" = 0 ] || fail "with ${linked:-no link} the editor ended with $code"
	if [ -z "$linked" ]; then
		for file in RecentProjects.json EditorState/EditorLayout.ini EditorState/Screenshots/screenshot_1.png; do
			[ -f "$settings/$file" ] || fail "without links the editor wrote no $file ($shot)"
		done
		continue
	fi
	[ -z "$(ls -A "$work/outside")" ] || fail "with $linked a link, the editor wrote through it: $(ls -A "$work/outside")"
	grep -qF "$warning" "$work/log" || fail "with $linked a link, no warning names it"
done
echo "PASS"
