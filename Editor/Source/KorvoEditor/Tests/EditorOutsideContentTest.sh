#!/usr/bin/env bash
# A received project whose Content is a link to a folder outside it: the editor, the exporter,
# the project settings and the project browser each open it and change nothing out there on
# their own (no file named like a cut-short save is swept, an old-style project is not
# converted, a relocation record found there is not carried out), and each says in one sentence
# which link it did not follow; a save the user asks for still writes the scene there.
# Usage: EditorOutsideContentTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
use_validation_layer
browser="KORVO - Projects"
others=()
cleanup_others() {
	for window in $(xdotool search --name "^(KORVO Editor - Outside( \\*)?|$browser)\$" 2>/dev/null); do
		others+=("$(xdotool getwindowpid "$window" 2>/dev/null)")
	done
	for other in "${others[@]}"; do [ -n "$other" ] && kill -9 "$other" 2>/dev/null; done
}
trap 'cleanup_others; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# The folder elsewhere holds the project's content, leftovers of saves cut short beside its
# files, and the files an old-style conversion would rename and rewrite; with "record", also the
# record of a rename of Models to Stuff cut short, which a recovery would finish there.
outside="$work/Elsewhere"
make_outside() {
	rm -rf "$outside"
	cp -r "$content" "$outside"
	printf 'cut short' >"$outside/Scenes/.Showcase.kmap.0123456789abcdef.tmp"
	printf 'cut short' >"$outside/.notes.json.fedcba9876543210.tmp"
	printf '{"see": "Project.korvo.json", "scene": "old.scene.json"}\n' >"$outside/notes.json"
	printf '{"format": "korvo-scene", "version": 1, "entities": []}\n' >"$outside/Scenes/old.scene.json"
	touch -d '1 hour ago' "$outside/Scenes/.Showcase.kmap.0123456789abcdef.tmp" "$outside/.notes.json.fedcba9876543210.tmp"
	[ "${1:-}" != record ] || printf 'korvo-relocation 2\nverb rename\nitem Models\tStuff\nmove Models\tStuff\n' >"$outside/.KorvoRelocation"
}
listing() { (cd "$outside" && find . -printf '%y %m %p\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# make_linked <folder> <project file name>: a project there whose Content leads to $outside.
make_linked() {
	rm -rf "$1"
	mkdir -p "$1"
	ln -s "$outside" "$1/Content"
	printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "Outside",\n  "defaultScene": "Scenes/Showcase.kmap"\n}\n' \
		>"$1/$2"
}
project="$work/Received"
sentence="Did not finish an interrupted move or remove leftover temporary files through '$project/Content': it is a link to '$outside', outside the project folder"
said_times() { grep -cF "$sentence" "$work/log"; }

# program | project file | planted besides the leftovers | what it must say besides the link sentence
cases=(
	"editor|Project.vandproj||"
	"exporter|Project.vandproj||"
	"settings|Project.vandproj||"
	"exporter|Project.vandproj|record|"
	"settings|Project.vandproj|record|"
	"editor|Project.korvo.json||Did not convert the project to the current file formats through '$project/Content'"
)
for entry in "${cases[@]}"; do
	IFS='|' read -r program file planted refusal <<<"$entry"
	make_outside "$planted"
	make_linked "$project" "$file"
	before=$(listing)
	case "$program" in
	editor)
		start_editor "$editor" --project "$project" --no-audio --smoke-test
		wait_end 900 "$pid"
		pid=
		;;
	exporter | settings)
		if [ "$program" = exporter ]; then
			start_editor "$editor" --exporter --project "$project"
			window="KORVO - Export - Outside"
		else
			start_editor "$editor" --project-settings --project "$project"
			window="KORVO - Project Settings - Outside"
		fi
		wait_for_title "$window" "$pid" || fail "the $program did not open on the project"
		kill "$pid"
		wait_end 300 "$pid"
		pid=
		;;
	esac
	[ "$(listing)" = "$before" ] ||
		fail "the $program with $file${planted:+ and a $planted} changed the folder Content leads to: $(diff <(echo "$before") <(listing))"
	[ "$(said_times)" = 1 ] || fail "the $program with $file did not say once which link it left alone"
	[ -z "$refusal" ] || grep -qF "$refusal" "$work/log" || fail "the $program with $file did not refuse to convert"
	[ -f "$project/$file" ] || fail "the $program with $file renamed the project file"
done

# The project browser opens it from its recent list and starts the editor on it, whose endpoint
# then saves the scene the user edited: that save goes through the link, as asked.
make_outside
make_linked "$project" Project.vandproj
before=$(listing)
mkdir -p "$XDG_CONFIG_HOME/korvo"
printf '{"format": "korvo-recent-projects", "version": 1, "projects": [{"name": "Outside", "path": "%s"}]}\n' \
	"$project" >"$XDG_CONFIG_HOME/korvo/RecentProjects.json"
start_editor "$editor" --project-browser --no-audio --api-port 0
wait_for_title "$browser" "$pid" || fail "the project browser did not open"
is_editor_shown() { xwininfo -root -tree | grep -qF '"KORVO Editor - Outside":'; }
open_recent() {
	is_editor_shown && return 0
	window=$(xdotool search --name "^$browser\$" | head -n 1)
	[ -n "$window" ] && xdotool windowraise "$window" mousemove --window "$window" 100 138 click --repeat 2 --delay 80 1
	wait_until 5 is_editor_shown
}
wait_until 300 open_recent || fail "the browser started no editor on the project"
[ "$(listing)" = "$before" ] || fail "the browser changed the folder Content leads to: $(diff <(echo "$before") <(listing))"
[ "$(said_times)" = 2 ] ||
	fail "the browser and the editor it started did not each say which link they left alone"
wait_until 300 eval '[ "$(grep -c "^KORVO_API_PORT=" "$work/out")" -ge 1 ]' || fail "the editor opened no endpoint"
port=$(sed -n 's/^KORVO_API_PORT=\([0-9]*\)$/\1/p' "$work/out" | tail -n 1)
call '{"id":1,"cmd":"create_entity","params":{"name":"Made on purpose","components":{"Transform":{"Position":[0,1,0]}}}}'
call '{"id":2,"cmd":"save_scene"}'
grep -q '"Made on purpose"' "$outside/Scenes/Showcase.kmap" || fail "the save did not reach the linked Content"
[ -L "$project/Content" ] || fail "the save replaced the link"
call '{"id":3,"cmd":"quit","params":{"discard":true}}'
echo "PASS"
