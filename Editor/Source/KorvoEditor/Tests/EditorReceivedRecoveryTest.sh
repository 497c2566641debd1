#!/usr/bin/env bash
# A project received as an archive brings its Backups folder as a link to a folder elsewhere and
# a recovery copy of its default scene. Recover must keep nothing through the link: the folder it
# leads to stays as it was, byte for byte, the saved scene and the copy stay, and the editor's
# Log says why.
# Usage: EditorReceivedRecoveryTest.sh <KorvoEditor> <content folder>; needs an X display and xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
title="KORVO Editor - Received"
use_validation_layer

outside="$work/Outside"
mkdir -p "$outside"
printf 'mine\n' >"$outside/notes.txt"
made="$work/Made/Received"
make_project "$made" "Received" "$content"
mkdir -p "$made/.korvo/Recovery"
printf '{"scene": "Content/Scenes/Showcase.kmap", "time": "20240102-030405"}\n' >"$made/.korvo/Recovery/Recovery.json"
sed 's/"Island"/"Recovered Island"/' "$made/Content/Scenes/Showcase.kmap" >"$made/.korvo/Recovery/Autosave.kmap"
ln -s "$outside" "$made/Backups"
tar -C "$work/Made" -cf "$work/Received.tar" Received
mkdir -p "$work/Unpacked"
tar -C "$work/Unpacked" -xf "$work/Received.tar"
project="$work/Unpacked/Received"
scene="$project/Content/Scenes/Showcase.kmap"
saved=$(sha256sum <"$scene")
listing() { (cd "$outside" && find . -printf '%y %m %p\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before=$(listing)

start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"
wait_for_title "$title" "$pid" || fail "the editor did not open"
# The prompt's Recover button. A Recover that succeeds starts the editor again at once, so the
# click is not followed by frames.
point_in_panel "Recover unsaved work" 63 137
xdo mousedown 1 mouseup 1
log_text() { request '{"id":1,"cmd":"get_log","params":{"since":0,"max":1000}}'; }
refused() { log_text | grep -qF "'$project/Backups' is a symbolic link"; }
answered() { refused || [ "$(listing)" != "$before" ]; }
wait_until 120 answered || fail "Recover neither refused nor changed anything: $(log_text | tail -c 600)"
[ "$(listing)" = "$before" ] || fail "Recover changed the folder the link leads to: $(find "$outside" | tr '\n' ' ')"
[ "$(sha256sum <"$scene")" = "$saved" ] || fail "Recover changed the saved scene though it kept no copy of it"
[ -f "$project/.korvo/Recovery/Autosave.kmap" ] || fail "the recovery copy is gone"
call '{"id":2,"cmd":"quit","params":{"discard":true}}'
wait_end 300 "$pid"
pid=
echo "PASS"
