#!/usr/bin/env python3
"""Requests to the editor's control endpoint, for the program tests' fixture.

Usage: ControlRequest.py <port> [--ui <python expression>] <request line>...

Sends the lines one after another on one connection, each once the last is answered, and prints
each reply line, read in blocks until it ends, however long the editor pauses within it (up to
ten minutes: a loaded sanitizer run's frames may take minutes). When the connection fails, the
editor closes it before a line ends, or the time runs out first, prints what came, says why on
stderr and exits with 1, so a reply cut short is never taken for one.

With --ui the one request is a get_ui: prints the expression over r, its result, where
panel(<title>) is the first panel of that title (None without one); prints the reply and exits
with 1 unless it succeeded. One process for a run of requests, or a request and the question over
its reply: a program test asks hundreds.
"""

import json
import socket
import sys
import time

SECONDS = 600.0


def main():
    arguments = sys.argv[1:]
    port = int(arguments.pop(0))
    expression = None
    if arguments[:1] == ["--ui"]:
        expression = arguments[1]
        arguments = arguments[2:]
    received = bytearray()
    replies = []
    why = None
    line = arguments[0]
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=SECONDS) as connection:
            for line in arguments:
                connection.sendall(line.encode() + b"\n")
                deadline = time.monotonic() + SECONDS
                while b"\n" not in received:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        raise TimeoutError(f"no reply line within {SECONDS:g} s")
                    connection.settimeout(left)
                    block = connection.recv(65536)
                    if not block:
                        raise ConnectionError("the editor closed the connection before the reply line ended")
                    received += block
                reply, _, rest = bytes(received).partition(b"\n")
                replies.append(reply.decode(errors="replace"))
                received = bytearray(rest)
    except OSError as error:
        why = str(error)
    if why is not None:
        print("\n".join(replies + [bytes(received).decode(errors="replace")]))
        print(f"{line} to port {port}: {why} ({len(received)} bytes came)", file=sys.stderr)
        return 1
    if expression is None:
        print("\n".join(replies))
        return 0
    answer = json.loads(replies[0])
    if not answer.get("ok"):
        print(replies[0])
        return 1
    r = answer["result"]
    panel = lambda title: next((p for p in r["panels"] if p["title"] == title), None)
    print(eval(expression, {"r": r, "panel": panel}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
