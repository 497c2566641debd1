#!/usr/bin/env bash
# A second program (the exporter, the project settings) opened on the project while the editor
# saves a large scene or writes its autosave copy of it, its flush held up as on a busy disk:
# the second program's start-up sweep leaves the write's temporary file alone, every save is
# answered ok and holds its edit, and every copy holds the newest edit. A copy whose temporary a
# program removed anyway says so, and the next interval writes it again without a further edit;
# a first copy killed in its flush is removed by the next program to open the project.
# Usage: EditorSaveWhileOpeningTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
use_validation_layer
other=
trap '[ -n "$other" ] && kill -9 "$other" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT

project="$work/Busy"
title="KORVO Editor - Busy"
mkdir -p "$project"
cp -r "$content" "$project/Content"
printf '{\n  "format": "korvo-project",\n  "version": 1,\n  "name": "Busy",\n  "defaultScene": "Props/Main.kmap"\n}\n' \
	>"$project/Project.vandproj"
# 4,800 props, 1.6 MB of text: enough that the editor copies it in the background.
mkdir -p "$project/Content/Props"
awk 'BEGIN {
	printf "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": [\n"
	for (i = 0; i < 4800; i++) {
		printf "%s\t\t{\n\t\t\t\"components\": {\n\t\t\t\t\"Name\": {\n\t\t\t\t\t\"Name\": \"Prop %d: \\\"crate\\\" of the wooden storage area, row %04d, kept in the north hall\"\n\t\t\t\t},\n", (i ? ",\n" : ""), i, int(i / 60)
		printf "\t\t\t\t\"Transform\": {\n\t\t\t\t\t\"Position\": [\n\t\t\t\t\t\t%d,\n\t\t\t\t\t\t0,\n\t\t\t\t\t\t%d\n\t\t\t\t\t],\n", i % 60, int(i / 60)
		printf "\t\t\t\t\t\"Rotation\": [\n\t\t\t\t\t\t0,\n\t\t\t\t\t\t0,\n\t\t\t\t\t\t0,\n\t\t\t\t\t\t1\n\t\t\t\t\t],\n"
		printf "\t\t\t\t\t\"Scale\": [\n\t\t\t\t\t\t1,\n\t\t\t\t\t\t1,\n\t\t\t\t\t\t1\n\t\t\t\t\t]\n\t\t\t\t}\n\t\t\t}\n\t\t}"
	}
	printf "\n\t]\n}\n"
}' >"$project/Content/Props/Main.kmap"
scene="$project/Content/Props/Main.kmap"
copy="$project/.korvo/Recovery/Autosave.kmap"

# While this file stands, every write of the editor waits before its flush.
hold="$work/hold"
KORVO_TEST_HOLD_FLUSH_WHILE="$hold" start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"

# temporary_of <file>: the writer's temporary file beside it, if one stands.
temporary_of() {
	local name
	name=$(basename "$1")
	find "$(dirname "$1")" -maxdepth 1 -name ".$name.????????????????.tmp" 2>/dev/null | head -n 1
}
has_temporary() { [ -n "$(temporary_of "$1")" ]; }
log_holds() { request '{"id":0,"cmd":"get_log","params":{"max":1000}}' | grep -qF "$1"; }
copy_holds() { [ -f "$project/.korvo/Recovery/Recovery.json" ] && grep -qF "\"$1\"" "$copy"; }

# start_other <program>: the exporter or the project settings on the project, as $other, its
# window title in $window. It runs on a disk of its own pace: the hold is the editor's.
start_other() {
	if [ "$1" = exporter ]; then
		env -u KORVO_TEST_HOLD_FLUSH_WHILE "$editor" --exporter --project "$project" >"$work/other-out" 2>"$work/other-log" &
		window="KORVO - Export - Busy"
	else
		env -u KORVO_TEST_HOLD_FLUSH_WHILE "$editor" --project-settings --project "$project" >"$work/other-out" 2>"$work/other-log" &
		window="KORVO - Project Settings - Busy"
	fi
	other=$!
}
end_other() {
	kill "$other" 2>/dev/null
	wait "$other" 2>/dev/null
	other=
	! grep -q "unfinished temporary" "$work/other-log" || fail "the $1 swept a temporary file: $(cat "$work/other-log")"
}

# write | the second program | when the flush goes on: once the program showed its window (its
# sweep done meanwhile) or as soon as it was started (its sweep before or after the rename).
cases=(
	"save|exporter|shown"
	"save|settings|shown"
	"save|exporter|started"
	"save|settings|started"
	"autosave|exporter|shown"
	"autosave|settings|started"
)
round=0
for entry in "${cases[@]}"; do
	IFS='|' read -r write program moment <<<"$entry"
	round=$((round + 1))
	edit="Edit $round: \\\"$write\\\" with the $program"
	call "{\"id\":1,\"cmd\":\"create_entity\",\"params\":{\"name\":\"$edit\"}}"
	: >"$hold"
	if [ "$write" = save ]; then
		request '{"id":2,"cmd":"save_scene"}' >"$work/reply" &
		saving=$!
		target=$scene
	else
		target=$copy
	fi
	wait_until 300 has_temporary "$target" || fail "round $round: no $write began"
	start_other "$program"
	if [ "$moment" = shown ]; then
		wait_for_title "$window" "$other" || fail "round $round: the $program did not open: $(cat "$work/other-log")"
		has_temporary "$target" || fail "round $round: the $program removed the $write's temporary file"
	fi
	rm -f "$hold"
	if [ "$write" = save ]; then
		wait "$saving"
		grep -qF '"ok":true' "$work/reply" || fail "round $round: the save was answered $(cat "$work/reply")"
		grep -qF "\"$edit\"" "$scene" || fail "round $round: the saved scene lacks its edit"
	else
		wait_until 120 copy_holds "$edit" || fail "round $round: the autosave copy lacks the newest edit"
	fi
	[ "$moment" = started ] || end_other "$program"
	[ "$moment" = shown ] || { wait_for_title "$window" "$other" && end_other "$program"; } ||
		fail "round $round: the $program did not open"
done

# A program that removes the temporary without asking for its lock: the copy says so, and the
# next interval copies again though nothing changed since.
edit="Edit lost"
call "{\"id\":1,\"cmd\":\"create_entity\",\"params\":{\"name\":\"$edit\"}}"
: >"$hold"
wait_until 300 has_temporary "$copy" || fail "no autosave copy began"
rm -f "$(temporary_of "$copy")"
rm -f "$hold"
wait_until 120 log_holds "its temporary file was removed by another program before it could take the file's place" ||
	fail "the copy that lost its temporary did not say so"
wait_until 300 copy_holds "$edit" || fail "the failed copy was not written again at the next interval"
call '{"id":3,"cmd":"quit","params":{"discard":true}}'
end_cleanly

# A first copy (the scene just saved, so none stands) killed while it flushes: the next program
# to open the project removes its temporary, whose writer is gone, though no copy stands beside it.
KORVO_TEST_HOLD_FLUSH_WHILE="$hold" start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open again"
call '{"id":1,"cmd":"create_entity","params":{"name":"Saved before the kill"}}'
call '{"id":2,"cmd":"save_scene"}'
wait_until 60 eval '[ ! -e "$copy" ]' || fail "the save left the autosave copy"
call '{"id":3,"cmd":"create_entity","params":{"name":"Killed in its first copy"}}'
: >"$hold"
wait_until 300 has_temporary "$copy" || fail "no first autosave copy began"
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=
rm -f "$hold"
start_other exporter
wait_for_title "$window" "$other" || fail "the exporter did not open after the kill"
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null
other=
! has_temporary "$copy" || fail "the killed first copy's temporary was left: $(cat "$work/other-log")"
grep -qF "Removed 1 unfinished temporary file" "$work/other-log" || fail "the exporter did not say it removed it"
grep -qF '"Saved before the kill"' "$scene" || fail "the saved scene lost its edit"
echo "PASS"
