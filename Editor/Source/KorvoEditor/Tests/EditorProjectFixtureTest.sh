#!/usr/bin/env bash
# The program tests' fixture takes a control port only from the run that printed it: an output
# file an earlier run left, read before the next child has opened it, never gives its port; and
# it reads a reply until its line ends, however long the editor pauses within it.
# Usage: EditorProjectFixtureTest.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
use_work_folder

# An earlier run's output, and a child that opens its own only after a while, as a child that a
# loaded machine schedules late does.
printf 'KORVO_API_PORT=1\n' >"$work/out"
(
	sleep 0.5
	exec sh -c 'echo KORVO_API_PORT=2; exec sleep 300' >"$work/out"
) &
pid=$!
wait_for_port "$work/out" "$pid"
[ "$port" = 2 ] || fail "the port $port of an earlier run was taken"
{
	kill -9 "$pid"
	wait "$pid"
} 2>/dev/null
pid=

# A child that ends without printing a port is reported, not waited on for the whole deadline.
printf 'KORVO_API_PORT=1\n' >"$work/out"
message=$(
	start_editor sh -c 'echo "no endpoint" >&2'
	wait_for_port "$work/out" "$pid"
)
case "$message" in
"FAIL: the editor ended before its control endpoint listened"*"no endpoint"*) ;;
*) echo "FAIL: a child that printed no port was reported as: $message"; exit 1 ;;
esac
# A child that ends is waited for and its status kept; one that does not end within the time
# given fails the test there, killed.
sh -c 'exit 3' &
wait_end 60 $!
[ "$code" = 3 ] || fail "a child that ended with 3 was taken as $code"
sleep 300 &
pid=$!
message=$(wait_end 1 "$pid")
case "$message" in
"FAIL: the program started as $pid did not end within 1 s"*) ;;
*) fail "a child that did not end was taken as: $message" ;;
esac
{
	wait "$pid"
	status=$?
} 2>/dev/null
[ "$status" = 137 ] || fail "the child that did not end was not killed"
pid=

# A reply whose second half comes seconds after its first, as from an editor whose frame is slow.
"$python" -c '
import socket, sys, time
server = socket.create_server(("127.0.0.1", 0))
print(server.getsockname()[1], flush=True)
client, _ = server.accept()
client.makefile().readline()
client.sendall(b"{\"id\":1,\"ok\":true,")
time.sleep(7)
client.sendall(b"\"result\":{}}\n")
client.close()' >"$work/server" &
pid=$!
wait_until 60 grep -qs . "$work/server" || fail "the stand-in endpoint did not listen"
port=$(cat "$work/server")
reply=$(request '{"id":1,"cmd":"ping"}')
[ "$reply" = '{"id":1,"ok":true,"result":{}}' ] || fail "a reply written in two parts was read as '$reply'"
wait "$pid"
pid=

# stand_in <connections>: a stand-in endpoint in the background as $pid at $port, which takes the
# connections in turn and answers each line of one with the next of its replies (a Python list of
# lists of bytes), then closes it. The last one's port file goes first: a stand-in scheduled late
# has not yet opened it afresh when the port is looked for.
stand_in() {
	rm -f "$work/server"
	"$python" -c '
import socket, sys
server = socket.create_server(("127.0.0.1", 0))
print(server.getsockname()[1], flush=True)
for replies in eval(sys.argv[1]):
    client, _ = server.accept()
    lines = client.makefile("rb")
    for reply in replies:
        lines.readline()
        client.sendall(reply)
    lines.close()
    client.close()' "$1" >"$work/server" &
	pid=$!
	wait_until 60 grep -qs . "$work/server" || fail "the stand-in endpoint did not listen"
	port=$(cat "$work/server")
}
end_stand_in() {
	wait "$pid"
	pid=
}

# A reply cut short by the editor's close, or none at all, is reported as such, never taken for a
# reply: not by request, nor by call, though what came says "ok":true.
stand_in '[[b"{\"id\":1,\"ok\":true,"], [b""], [b"{\"id\":1,\"ok\":true,"]]'
for came in '{"id":1,"ok":true,' ''; do
	reply=$(request '{"id":1,"cmd":"ping"}' 2>"$work/why") && fail "the reply cut short at '$came' was taken for one"
	[ "$reply" = "$came" ] || fail "the reply cut short at '$came' was read as '$reply'"
	grep -q "closed the connection before the reply line ended ($(printf %s "$came" | wc -c) bytes came)" "$work/why" ||
		fail "the reply cut short at '$came' was reported as: $(cat "$work/why")"
done
message=$(call '{"id":1,"cmd":"ping"}' 2>/dev/null)
case "$message" in
"FAIL: the request {\"id\":1,\"cmd\":\"ping\"} was answered '{\"id\":1,\"ok\":true,', cut short"*) ;;
*) fail "call took a reply cut short as: $message" ;;
esac
end_stand_in

# A run of requests on one connection: each goes once the last is answered, and one that fails
# fails the run, naming it.
stand_in '[[b"{\"id\":6,\"ok\":true}\n"] * 2, [b"{\"id\":6,\"ok\":true}\n", b"{\"id\":6,\"ok\":false}\n"]]'
message=$(call_each '{"id":6,"cmd":"ping"}' '{"id":6,"cmd":"ping"}') || fail "a run answered in full failed: $message"
message=$(call_each '{"id":6,"cmd":"ping"}' '{"id":6,"cmd":"ping"}')
case "$message" in
"FAIL: request 2 of "*" was answered '{\"id\":6,\"ok\":false}'"*) ;;
*) fail "a run whose second request failed was taken as: $message" ;;
esac
end_stand_in

# A question over the last frame is asked of the get_ui reply it gets; a failed one fails the test.
stand_in '[[b"{\"id\":0,\"ok\":true,\"result\":{\"frame\":3,\"panels\":[{\"title\":\"A\",\"x\":5}]}}\n"],
	[b"{\"id\":0,\"ok\":false}\n"]]'
ui "panel('A')['x'] + r['frame'], panel('B')"
[ "$ui_result" = "(8, None)" ] || fail "a question over the last frame was answered '$ui_result'"
message=$(ui "r['frame']")
case "$message" in
"FAIL: the request {\"id\":0,\"cmd\":\"get_ui\"} was answered '{\"id\":0,\"ok\":false}'"*) ;;
*) fail "a failed get_ui was taken as: $message" ;;
esac
end_stand_in
echo "PASS"
