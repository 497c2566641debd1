#!/usr/bin/env bash
# Crash recovery end to end: the editor starts beside a copy of an earlier run cut short inside
# its object, which it checks beside its frames and does not offer (the Log says why); a cube is
# added from Place Actors (the title gains " *"), the editor is killed once its recovery copy
# exists, and started again on the project it offers "Recover unsaved work"; Recover puts the
# copy in place, keeps the old scene under Backups and starts the editor again on the project
# with the cube.
# With "moved", once the copy exists the folder Scenes is renamed to Levels with F2 and Levels
# dragged into Models, and a new Scenes/Showcase.kmap, another scene, is made where the copy's
# scene was: the copy must follow its scene through both, and Recover must write into
# Models/Levels/Showcase.kmap, leave the new file as it is, and open the project on the scene it
# recovered.
# Usage: EditorRecoveryTest.sh <KorvoEditor> <content folder> [moved]; needs an X display and
# xdotool.
set -uo pipefail
editor=$1
content=$2
moved=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
work=$(mktemp -d)
pids=()
cleanup() {
	# The last editor was started by the one before it: its window names its process.
	for window in $(xdotool search --name "^$title( \\*)?\$" 2>/dev/null); do
		pids+=("$(xdotool getwindowpid "$window" 2>/dev/null)")
	done
	for pid in "${pids[@]}"; do [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; done
	rm -rf "$work"
}
trap cleanup EXIT
install_editor "$editor" "$content"
fail() { echo "FAIL: $1"; cat "$work"/log* 2>/dev/null; exit 1; }
project="$work/Recovery"
title="KORVO Editor - Recovery Test"
make_project "$project" "Recovery Test" "$content"
scene="$project/Content/Scenes/Showcase.kmap"
saved=$(cat "$scene")
record="$project/.korvo/Recovery/Recovery.json"

# True once the window's title marks the scene unsaved.
is_marked_unsaved() {
	xwininfo -root -tree | grep -qF "\"$title *\":"
}

# True once the editor's Log at $port holds the text $1.
log_holds() {
	request '{"id":0,"cmd":"get_log","params":{"max":1000}}' | grep -qF "$1"
}

# The copy of an earlier run, cut short inside its object: asked about at once, then checked
# beside the frames and dropped, so it is never offered for Recover (it could not load).
mkdir -p "$project/.korvo/Recovery"
printf '{"scene": "Content/Scenes/Showcase.kmap", "time": "20240102-030405"}\n' >"$record"
head -c $(($(wc -c <"$scene") / 2)) "$scene" >"$project/.korvo/Recovery/Autosave.kmap"

# Each editor is asked through its endpoint where a panel stands before a click in it, so the
# click lands on what it aims at; the click is made once and its effect waited for.
"$editor" --project "$project" --no-audio --api-port 0 >"$work/out1" 2>"$work/log1" &
pids+=($!)
wait_for_title "$title" "${pids[0]}" || fail "the editor did not open"
wait_for_port "$work/out1" "${pids[0]}"
wait_until 120 log_holds "No unsaved work of an earlier run is offered: '$project/.korvo/Recovery/Autosave.kmap' is not a scene file (not a JSON object)" ||
	fail "the copy cut short was not refused with its reason"
pid=${pids[0]}
click_in_panel "Place Actors" 73 175
wait_until 300 is_marked_unsaved || fail "adding a cube did not mark the scene unsaved"
# The record of this run's copy, not of the earlier one.
has_new_copy() {
	[ -f "$record" ] && ! grep -q 20240102-030405 "$record"
}
wait_until 120 has_new_copy || fail "no recovery copy was written"
if [ "$moved" = moved ]; then
	# The content browser's tiles: Models, Scenes, Scripts, ... and after the rename Levels, Models.
	names() { grep -q "\"scene\": \"Content/$1\"" "$record"; }
	click_in_panel "Content Browser" 364 84
	press key F2 type --delay 40 "Levels"
	press key Return
	wait_until 60 names Levels/Showcase.kmap ||
		fail "the copy does not follow the rename of Scenes to Levels: $(cat "$record")"
	drag_to 540 765 644 765
	wait_until 60 names Models/Levels/Showcase.kmap ||
		fail "the copy does not follow the drag of Levels into Models: $(cat "$record")"
	scene="$project/Content/Models/Levels/Showcase.kmap"
	mkdir -p "$project/Content/Scenes"
	cp "$content/Scenes/DemoGrid.kmap" "$project/Content/Scenes/Showcase.kmap"
fi
kill -9 "${pids[0]}"
wait "${pids[0]}" 2>/dev/null

"$editor" --project "$project" --no-audio --api-port 0 2>"$work/log2" >"$work/out2" &
pids+=($!)
wait_for_title "$title" "${pids[1]}" || fail "the editor did not open again"
wait_for_port "$work/out2" "${pids[1]}"
grep -q "\"Content/${scene#"$project/Content/"}\"" "$record" || fail "the recovery record names another scene: $(cat "$record")"
# The prompt's Recover button. A Recover that succeeds starts the editor again at once, so the
# click is not followed by frames.
pid=${pids[1]}
point_in_panel "Recover unsaved work" 63 137
xdo mousedown 1 mouseup 1
wait_until 300 test -d "$project/Backups" || fail "Recover did not keep the old scene under Backups"
wait_end 300 "${pids[1]}"
[ "$code" = 0 ] || fail "the recovering editor ended with $code"
grep -q "Exited after presenting" "$work/log2" || fail "the recovering editor did not end its loop"
backup=$(find "$project/Backups" -name Showcase.kmap | head -n 1)
[ -n "$backup" ] && [ "$(cat "$backup")" = "$saved" ] || fail "the backup is not the saved scene"
[ "$(cat "$scene")" != "$saved" ] || fail "the scene file is unchanged"
[ "$(grep -c '"Cube"' "$scene")" -gt "$(grep -c '"Cube"' "$backup")" ] || fail "the recovered scene has no new cube"
[ ! -f "$record" ] || fail "the recovery record is still there"
if [ "$moved" = moved ]; then
	cmp -s "$content/Scenes/DemoGrid.kmap" "$project/Content/Scenes/Showcase.kmap" ||
		fail "Recover wrote over the new Scenes/Showcase.kmap, which is another scene"
	[ -z "$(find "$project/Backups" -path '*Scenes/Showcase.kmap')" ] || fail "Recover kept the other scene as a backup"
fi
# The editor started again on the project, run the way the recovering one was.
wait_for_title "$title" "$$" || fail "the editor did not start again on the project"
window=$(xdotool search --name "^$title( \\*)?\$" | head -n 1)
restarted=$(xdotool getwindowpid "$window" 2>/dev/null)
[ -n "$restarted" ] || fail "the restarted editor cannot be found"
arguments=$(tr '\0' ' ' <"/proc/$restarted/cmdline")
case "$arguments" in
*" --no-audio "*) ;;
*) fail "the editor started by Recover dropped --no-audio: $arguments" ;;
esac
case "$arguments" in
*" --api-port 0 "*) ;;
*) fail "the editor started by Recover dropped --api-port: $arguments" ;;
esac
case "$arguments" in
*" --scene $scene "*) ;;
*) fail "the editor started by Recover does not open the recovered scene: $arguments" ;;
esac
# The restarted editor writes to the output it inherited: its port is the second line there.
has_second_port() {
	[ "$(grep -c '^KORVO_API_PORT=' "$work/out2")" -ge 2 ]
}
wait_until 300 has_second_port || fail "the restarted editor opened no control endpoint"
echo "PASS"
