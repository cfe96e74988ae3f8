#!/usr/bin/env python3
"""Kills and restarts the monitor at random moments beside the simulated machine.

    scripts/restart-soak.py [--kills N] [--stuck-parts P] [--seed S] [--build DIR] [--folder DIR]

The machine leaves a part in the mould in a share of its cycles; an operator played by this
script comes once the machine has stood still for a few seconds, waiting for a permit: during a
product alarm he opens and closes the door for a re-check, otherwise he takes out what the mould
holds. The monitor
is killed (SIGKILL, sometimes SIGTERM) at a random moment, then started again in the same data
folder. At the end the machine's summary says how often the mould closed on a part left in it
(must be 0), and the script reports how long the press waited for its clamp permit in the first
closing after each restart. Exits non-zero when the mould closed on a part.
"""

import argparse
import os
import random
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPERATOR_AFTER_S = 4.0


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def prepare(build, folder):
    subprocess.run([f"{build}/tools/makedata/mm-makedata", folder], check=True)
    subprocess.run([f"{build}/tools/mouldgen/mouldgen", "--regions", "--size", "640x512", folder],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "panel.ini"), "w") as panel:
        panel.write(f"[General]\nioDevice=./ttyIO\nmodbusAddress=127.0.0.1\n"
                    f"modbusPort={free_port()}\n")


class Machine:
    """mouldsim with its log read on a thread, each line stamped with the monotonic time."""

    def __init__(self, build, folder, stuck_parts, seed):
        self.folder = folder
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            [f"{build}/tools/mouldsim/mouldsim", "--link", "./ttyIO", "--scene-file",
             "./replay/scene.txt", "--idle-levels", "0010000000", "--operator-ms", "0",
             "--inject-ms", "1000", "--close-ms", "500", "--stuck-parts", str(stuck_parts),
             "--seed", str(seed)],
            cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        with open(os.path.join(self.folder, "mouldsim.log"), "w") as log:
            for line in self.process.stdout:
                log.write(line)
                log.flush()
                with self.lock:
                    self.lines.append((time.monotonic(), line.rstrip("\n")))

    def snapshot(self):
        with self.lock:
            return list(self.lines)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def operator_comes(self, alarm_only=False):
        """The operator comes once the machine has stood still for a while, waiting for a permit
        the monitor withholds (with alarm_only, only when the monitor is in an alarm); True when
        he came."""
        # The link, the outputs and the door change with every restart and every visit; the
        # machine's own moves are what tells that it stands still.
        moves = [(stamp, line) for stamp, line in self.snapshot()
                 if not any(word in line for word in (" link: ", " output ", " input 2 ",
                                                      "operator"))]
        if not moves or time.monotonic() - moves[-1][0] <= OPERATOR_AFTER_S:
            return False
        # A product alarm holds a product that may be whole: the door's re-check judges it
        # again. Anything else the mould holds is taken out.
        try:
            with open(os.path.join(self.folder, "alarm.txt")) as alarm:
                product_alarm = alarm.read().split()[:1] == ["0"]
        except OSError:
            if alarm_only:
                return False
            product_alarm = False
        self.send("door" if product_alarm else "take")
        time.sleep(3.0)
        return True

    def finish(self):
        self.send("quit")
        self.process.wait(timeout=30)
        time.sleep(0.2)
        return next((line for _, line in reversed(self.snapshot()) if line.startswith("summary")),
                    "")


def wait_after_restart(lines, restart):
    """The press's wait for the clamp in its first closing after restart (ms), or None."""
    last_wait = 0
    for stamp, line in lines:
        if stamp < restart:
            continue
        found = re.search(r"clamp permit after (\d+) ms", line)
        if found:
            last_wait = int(found.group(1))
        if "mould closing" in line:
            return last_wait
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--stuck-parts", type=float, default=0.1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--folder", help="data folder (default: a new temporary one)")
    args = parser.parse_args()

    folder = args.folder or tempfile.mkdtemp(prefix="restart-soak-")
    prepare(args.build, folder)
    chance = random.Random(args.seed)
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    machine = Machine(args.build, folder, args.stuck_parts, args.seed)
    time.sleep(0.5)

    def start_monitor():
        return subprocess.Popen([f"{args.build}/app/mouldmonitor"], cwd=folder, env=environment,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    monitor = start_monitor()
    restarts = []
    takes = 0
    for kill in range(1, args.kills + 1):
        deadline = time.monotonic() + chance.uniform(2.0, 12.0)
        while time.monotonic() < deadline:
            takes += machine.operator_comes()
            time.sleep(0.1)
        how = signal.SIGKILL if chance.random() < 0.8 else signal.SIGTERM
        monitor.send_signal(how)
        monitor.wait(timeout=30)
        time.sleep(chance.uniform(0.0, 2.0))
        restarts.append(time.monotonic())
        monitor = start_monitor()
        print(f"kill {kill}: {how.name}, machine at: {machine.snapshot()[-1][1]}", flush=True)

    # Let the last restart reach a closing, with the operator's help if needed.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and wait_after_restart(machine.snapshot(),
                                                             restarts[-1]) is None:
        takes += machine.operator_comes()
        time.sleep(0.1)
    monitor.send_signal(signal.SIGTERM)
    monitor.wait(timeout=30)
    summary = machine.finish()

    lines = machine.snapshot()
    waits = [w for w in (wait_after_restart(lines, r) for r in restarts) if w is not None]
    print(summary)
    print(f"restarts {len(restarts)}, operator took parts out {takes} times, "
          f"parts left {sum('a part is left in the mould' in l for _, l in lines)}")
    if waits:
        print(f"clamp wait in the first closing after a restart: median {statistics.median(waits)} "
              f"ms, maximum {max(waits)} ms, over {len(waits)} restarts")
    if not args.folder:
        shutil.rmtree(folder, ignore_errors=True)
    closed_on_part = re.search(r"closed on a part left in the mould (\d+)", summary)
    return 0 if closed_on_part and closed_on_part.group(1) == "0" else 1


if __name__ == "__main__":
    sys.exit(main())
