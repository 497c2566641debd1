#!/usr/bin/env bash
# Every scene of the shipped content plays in the real program: through the control endpoint
# each scene is opened in turn (the scene cleared, the file loaded), saved to a file, played for
# at least 60 frames, photographed and stopped; saved again, the scene's text is byte for byte
# what it was before play. The program presents at least 60 frames a scene, ends with exit code
# 0 when told to quit, and its log has no error or validation line.
# Usage: EditorPlayContentTest.sh <KorvoEditor> <content folder>; needs an X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Play"
make_project "$project" "Play Test" "$content"
use_validation_layer

# frames <count>: the endpoint answers once a frame, so that many answers span that many frames.
frames() {
	for _ in $(seq 1 "$1"); do call '{"id":0,"cmd":"ping"}'; done
}

start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"

scenes=0
for scene in "$project"/Content/Scenes/*.kmap; do
	name=$(basename "$scene" .kmap)
	call '{"id":1,"cmd":"clear_scene"}'
	call "{\"id\":2,\"cmd\":\"load_scene\",\"params\":{\"path\":\"$scene\"}}"
	call "{\"id\":3,\"cmd\":\"save_scene\",\"params\":{\"path\":\"$work/$name.before.kmap\"}}"
	call '{"id":4,"cmd":"play"}'
	case "$reply" in *'"mode":"play"'*) ;; *) fail "$name did not start playing: $reply" ;; esac
	frames 60
	call "{\"id\":5,\"cmd\":\"screenshot\",\"params\":{\"width\":320,\"height\":180,\"path\":\"$work/$name.png\"}}"
	[ "$(head -c 8 "$work/$name.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
		fail "the screenshot of $name while playing is not a PNG"
	call '{"id":6,"cmd":"stop"}'
	case "$reply" in *'"mode":"edit"'*) ;; *) fail "$name did not stop: $reply" ;; esac
	call "{\"id\":7,\"cmd\":\"save_scene\",\"params\":{\"path\":\"$work/$name.after.kmap\"}}"
	cmp -s "$work/$name.before.kmap" "$work/$name.after.kmap" ||
		fail "playing $name changed the scene: $(diff "$work/$name.before.kmap" "$work/$name.after.kmap" | head -n 20)"
	scenes=$((scenes + 1))
done
[ "$scenes" -ge 2 ] || fail "the content holds $scenes scenes; DemoGrid and Showcase were expected"

call '{"id":8,"cmd":"quit","params":{"discard":true}}'
end_cleanly $((60 * scenes))
echo "PASS ($scenes scenes, $presented frames)"
