#!/usr/bin/env python3
"""Start-up time of KorvoRuntime on the development content.

Runs the player with --smoke-test --timings several times (run it under xvfb-run with the
software Vulkan driver for comparable figures) and stamps each log line as it arrives. The
first "GPU:" line comes with the first GPU-timing sample, which the renderer reads back one
or two frames after the first presented frame, so that figure is a close upper bound of the
time to the first presented frame.

Usage: MeasureStartup.py <KorvoRuntime> [runs] [extra player arguments...]
"""
import statistics
import subprocess
import sys
import time

MARKS = [
    ("window", "Platform: Created window"),
    ("renderer", "Vulkan: Swapchain"),
    ("world", "Runtime: Loaded"),  # the last "Loaded ..." line is the scripts of the world
    ("first frame", "Runtime: GPU: "),
    ("exit", "Runtime: Exited after presenting"),
]


def measure_once(program, extra):
    start = time.monotonic()
    process = subprocess.Popen([program, "--smoke-test", "--timings", *extra], stderr=subprocess.PIPE, text=True)
    seen = {}
    for line in process.stderr:
        now = time.monotonic() - start
        for name, text in MARKS:
            if text in line and (name == "world" or name not in seen):
                seen[name] = now
    process.wait()
    if process.returncode != 0:
        sys.exit(f"the player exited with {process.returncode}")
    return seen


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = [measure_once(program, sys.argv[3:]) for _ in range(runs)]
    for name, _ in MARKS:
        values = [r[name] * 1000.0 for r in results if name in r]
        if values:
            print(f"{name:12s} median {statistics.median(values):8.1f} ms  min {min(values):8.1f} ms  ({len(values)} runs)")


if __name__ == "__main__":
    main()
