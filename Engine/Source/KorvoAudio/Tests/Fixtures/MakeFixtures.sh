#!/usr/bin/env bash
# Regenerates the committed FLAC and MP3 test sounds: half a second of a 440 Hz sine at half
# amplitude, mono, 16 kHz. Needs python3, flac and lame; run it only to change the fixtures.
set -euo pipefail
cd "$(dirname "$0")"
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT
python3 - "$raw" <<'PY'
import math, struct, sys
rate, seconds = 16000, 0.5
frames = int(rate * seconds)
with open(sys.argv[1], "wb") as out:
    for n in range(frames):
        out.write(struct.pack("<h", round(0.5 * 32767 * math.sin(2 * math.pi * 440 * n / rate))))
PY
flac --silent --force --best --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 \
	--sample-rate=16000 --no-padding --no-seektable -o Tone440.flac "$raw"
lame --quiet -r -s 16 --bitwidth 16 --signed --little-endian -m m -b 32 "$raw" Tone440.mp3
