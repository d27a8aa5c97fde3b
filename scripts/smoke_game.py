#!/usr/bin/env python3
"""A stand-in for the game's Stats API, for the downloads' smoke test
(scripts/package-smoke.sh): listens on a free port of 127.0.0.1, prints that
port, and sends every connection a match's start, a blue goal and the clock,
envelopes back to back as the game writes them, then holds the connection
open until the reader closes it. Runs until it is stopped.

   smoke_game.py            serve, printing the port first
   smoke_game.py --port     print a free port of 127.0.0.1 and end
"""
import json
import socket
import sys
import threading

MATCH_GUID = "5C4B0E6A11EE4D1C9F6C7B5E3A2D1F00"


def envelope(event, data):
    # As every recorded session shows it: Data is a JSON text inside a string.
    return json.dumps({"Event": event, "Data": json.dumps(data)}, separators=(",", ":"))


SESSION = "".join([
    envelope("MatchCreated", {"MatchGuid": MATCH_GUID}),
    envelope("StatfeedEvent", {
        "MatchGuid": MATCH_GUID,
        "EventName": "Goal",
        "Type": "Goal",
        "MainTarget": {"Name": "a", "Shortcut": 1, "TeamNum": 0},
    }),
    envelope("ClockUpdatedSeconds", {"MatchGuid": MATCH_GUID, "TimeSeconds": 241}),
]).encode()


def serve(connection):
    with connection:
        connection.sendall(SESSION)
        while connection.recv(4096):
            pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    if sys.argv[1:] == ["--port"]:
        print(free_port())
        return
    listener = socket.create_server(("127.0.0.1", 0))
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    main()
