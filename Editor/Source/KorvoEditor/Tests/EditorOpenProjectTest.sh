#!/usr/bin/env bash
# File > Open Project... on an editor started with options that shape its run: the project
# browser it starts, and the editor the browser starts on the project picked from its recent
# list, keep those options ("--no-audio", "--api-port", "--environment"); the project and the
# scenes of the first start stay behind.
# Usage: EditorOpenProjectTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
editor=$(realpath "$1")
content=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
work=$(mktemp -d)
title="KORVO Editor - Open Test"
browser="KORVO - Projects"
cleanup() {
	# Only the first editor is this script's child: the windows name the others.
	for window in $(xdotool search --name "^($title( \\*)?|$browser)\$" 2>/dev/null); do
		other=$(xdotool getwindowpid "$window" 2>/dev/null)
		[ -n "$other" ] && kill -9 "$other" 2>/dev/null
	done
	[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT
fail() {
	echo "FAIL: $1"
	cat "$work/out" "$work/log" 2>/dev/null
	exit 1
}
use_validation_layer
project="$work/Open"
make_project "$project" "Open Test" "$content"
# The recent list the browser shows lives below the test's folder, never in the user's.
install_editor "$editor" "$content"
run=(--no-audio --api-port 0 --environment builtin:sky)

# The arguments of the process showing the window of exactly that title, spaces between.
arguments_of() {
	local window process
	window=$(xdotool search --name "^$1\$" | head -n 1)
	process=$(xdotool getwindowpid "$window" 2>/dev/null)
	[ -n "$process" ] && tr '\0' ' ' <"/proc/$process/cmdline"
}

# Clicks at a point of the window of that title.
click_in() {
	local window
	window=$(xdotool search --name "^$1\$" | head -n 1)
	[ -n "$window" ] || return 1
	xdotool windowraise "$window" mousemove --window "$window" "$2" "$3" click --repeat "$4" --delay 80 1
}

"$editor" --project "$project" --scene "$project/Content/Scenes/Showcase.kmap" "${run[@]}" >"$work/out" 2>"$work/log" &
pid=$!
wait_for_title "$title" "$pid" || fail "the editor did not open"
# The endpoint tells what a frame drew: the menu bar stands once a frame is drawn, and the
# second entry of File, Open Project..., is clicked once the menu the click on File opened is.
wait_for_port "$work/out" "$pid"
wait_until 300 ui_holds "r['frame'] >= 1" || fail "the editor drew no frame within five minutes"
is_browser_shown() {
	xwininfo -root -tree | grep -qF "\"$browser\":"
}
open_browser() {
	kill -0 "$pid" 2>/dev/null || return 0
	if ! ui_holds "len(r['menus']) > 0"; then
		click_in "$title" 22 12 1
		settle
		ui_holds "len(r['menus']) > 0" || return 1
	fi
	click_in "$title" 57 63 1
	wait_until 60 is_browser_shown
}
wait_until 300 open_browser
wait_for_title "$browser" "$$" || fail "File > Open Project... started no project browser"
wait_end 300 "$pid"
pid=
[ "$(arguments_of "$browser")" = "$editor --project-browser ${run[*]} " ] ||
	fail "the project browser was started as: $(arguments_of "$browser")"

# The project is first in the browser's recent list: a double click opens it. The browser has
# no endpoint to say when its list is drawn, so the double click is made again until an editor
# shows; once it has started one, the browser shows its splash and ends.
is_editor_shown() {
	xwininfo -root -tree | grep -qF "\"$title\":"
}
open_recent() {
	is_editor_shown && return 0
	click_in "$browser" 100 138 2
	wait_until 5 is_editor_shown
}
wait_until 300 open_recent
wait_for_title "$title" "$$" || fail "the browser started no editor on the project"
[ "$(arguments_of "$title")" = "$editor --project $project ${run[*]} " ] ||
	fail "the editor was started as: $(arguments_of "$title")"
# The new editor writes to the output it inherited: its port is the second line there.
has_second_port() {
	[ "$(grep -c '^KORVO_API_PORT=' "$work/out")" -ge 2 ]
}
wait_until 300 has_second_port
port=$(sed -n 's/^KORVO_API_PORT=\([0-9]*\)$/\1/p' "$work/out" | tail -n 1)
[ -n "$port" ] && [ "$(grep -c '^KORVO_API_PORT=' "$work/out")" -ge 2 ] || fail "the new editor opened no control endpoint"
call '{"id":1,"cmd":"quit","params":{"discard":true}}'
echo "PASS"
