#!/usr/bin/env python3
"""One request to the editor's control endpoint, for the program tests' fixture.

Usage: ControlRequest.py <port> <request line> [--ui <python expression>]

Prints the reply line, read in blocks until it ends, however long the editor pauses within it
(up to ten minutes: a loaded sanitizer run's frames may take minutes). When the connection fails,
the editor closes it before the line ends, or the time runs out first, prints what came of the
line, says why on stderr and exits with 1, so a reply cut short is never taken for one.

With --ui the request is a get_ui: prints the expression over r, its result, where panel(<title>)
is the first panel of that title (None without one); prints the reply and exits with 1 unless it
succeeded. One process for the request and the question: a program test asks hundreds.
"""

import json
import socket
import sys
import time


def main():
    port, line = int(sys.argv[1]), sys.argv[2]
    expression = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--ui" else None
    seconds = 600.0
    deadline = time.monotonic() + seconds
    received = bytearray()
    why = None
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=seconds) as connection:
            connection.sendall(line.encode() + b"\n")
            while b"\n" not in received:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no reply line within {seconds:g} s")
                connection.settimeout(left)
                block = connection.recv(65536)
                if not block:
                    why = "the editor closed the connection before the reply line ended"
                    break
                received += block
    except OSError as error:
        why = f"the request failed: {error}"
    reply = bytes(received).split(b"\n", 1)[0].decode(errors="replace")
    if why is not None:
        print(reply)
        print(f"{line} to port {port}: {why} ({len(received)} bytes came)", file=sys.stderr)
        return 1
    if expression is None:
        print(reply)
        return 0
    answer = json.loads(reply)
    if not answer.get("ok"):
        print(reply)
        return 1
    r = answer["result"]
    panel = lambda title: next((p for p in r["panels"] if p["title"] == title), None)
    print(eval(expression, {"r": r, "panel": panel}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
