#!/usr/bin/env python3
"""Verdicts on a shaking press, by correction.

Writes a mouldgen data folder whose frames and templates are shifted, turned, lit and blurred
as on a press that shakes, judges every frame with mouldcheck under each correction (none,
motion correction, angle correction by feature matching, angle correction by the fast
registration) and prints a Markdown table of false alarms (good frames judged NG) and misses
(faults judged OK). Run it from the source tree after a build:

    scripts/verdict-table.py [--good 102] [--faults 28] [--jitter 8,1,0.1,1] [--size 1280x1024]

The product scene has three faults and the empty mould four, so the defaults judge
2 x 102 + 7 x 28 = 400 frames.
"""

import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORRECTIONS = [
    ("none", "no correction"),
    ("motion", "motion correction (default target area)"),
    ("feature", "angle correction, feature matching"),
    ("fast", "angle correction, fast registration"),
]
# Scene folder and the detection that judges it.
SCENES = [("product", 0), ("empty", 1)]


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode not in (0, 1):
        sys.exit(f"{command[0]} failed: {result.stderr.strip()}")
    return result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--good", type=int, default=102, help="good frames per scene")
    parser.add_argument("--faults", type=int, default=28, help="frames per fault")
    parser.add_argument("--jitter", default="8,1,0.1,1", help="SHIFT,ANGLE,LIGHT,BLUR")
    parser.add_argument("--size", default="1280x1024", help="frame size WxH")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--build", default=str(ROOT / "build"), help="the build folder")
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build)

    with tempfile.TemporaryDirectory() as folder:
        run([str(build / "tools/makedata/mm-makedata"), folder])
        run([str(build / "tools/mouldgen/mouldgen"), "--cameras", "1", "--regions",
             "--size", arguments.size, "--seed", arguments.seed, "--jitter", arguments.jitter,
             "--good-frames", str(arguments.good), "--fault-frames", str(arguments.faults),
             folder])
        device = pathlib.Path(folder) / "replay" / "REPLAYCAM01"
        rows = []
        for method, name in CORRECTIONS:
            good = false_alarms = faults = misses = not_aligned = 0
            milliseconds = []
            for scene, detection in SCENES:
                frames = sorted(str(path) for path in (device / scene).glob("*/*.png"))
                output = run([str(build / "tools/mouldcheck/mouldcheck"), "--detection",
                              str(detection), "--alignment", method, folder] + frames)
                for line in output.splitlines():
                    judged = json.loads(line)
                    if "error" in judged:
                        sys.exit(f"{judged['image']}: {judged['error']}")
                    if "/good/" in judged["image"]:
                        good += 1
                        false_alarms += not judged["resultOk"]
                    else:
                        faults += 1
                        misses += judged["resultOk"]
                    not_aligned += judged.get("aligned") is False
                    milliseconds.append(judged["correctionMs"])
            rows.append((name, good, false_alarms, faults, misses, not_aligned,
                         statistics.median(milliseconds)))

    print(f"{rows[0][1] + rows[0][3]} frames of {arguments.size}, jitter {arguments.jitter} "
          f"(shift px, turn deg, light, blur px), seed {arguments.seed}\n")
    print("| correction | false alarms | misses | not aligned | correction ms (median) |")
    print("|---|---|---|---|---|")
    for name, good, false_alarms, faults, misses, not_aligned, median in rows:
        print(f"| {name} | {false_alarms} of {good} | {misses} of {faults} | {not_aligned} "
              f"| {median:.1f} |")


if __name__ == "__main__":
    main()
