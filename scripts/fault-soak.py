#!/usr/bin/env python3
"""Puts random faults on the monitor beside the simulated machine and counts closes on a part.

    scripts/fault-soak.py [--faults N] [--stuck-parts P] [--seed S] [--build DIR] [--folder DIR]

The machine leaves a part in the mould in a share of its cycles; the operator of
restart-soak.py comes when the machine has stood still for a few seconds in an alarm (a machine
that waits for a camera or for the monitor to come back is left alone: taking the product out
before its check would leave a product alarm only the area editor can clear). Every few seconds
one fault, drawn at random:

- kill: the monitor is killed (SIGKILL) and started again;
- stop: it is stopped (SIGTERM) and started again;
- stall: its GUI thread stands still for 3 s (MM_STALL_PIPE), the IO thread goes on;
- camera: a replay camera is unplugged for 1 to 4 s;
- group: a Modbus host asks for the group "default", which has no regions (must be refused:
  exception 04, or 06 during an alarm), or for the other group of the plant's two (the monitor
  restarts in it);
- silent: the IO board stops answering for 0.5 to 3 s.

At the end the machine's summary says how often the mould closed on a part left in it (must be
0), and the script reports how long the press stood after each fault: from the fault to the
next mould closing. Exits non-zero when the mould closed on a part or a group switch into the
empty group was not refused.
"""

import argparse
import importlib.util
import os
import random
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_spec = importlib.util.spec_from_file_location("restart_soak",
                                               os.path.join(ROOT, "scripts", "restart-soak.py"))
restart_soak = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(restart_soak)

FAULTS = ["kill", "stop", "stall", "camera", "group", "silent"]
GROUPS = ["mouldA", "mouldB"]


def prepare(build, folder):
    """The data folder of restart-soak.py, with the plant's regions in two groups beside the
    factory group "default"; the monitor starts in the first."""
    restart_soak.prepare(build, folder)
    for group in GROUPS:
        target = os.path.join(folder, "paraGroup", group)
        os.makedirs(target, exist_ok=True)
        shutil.copy(os.path.join(folder, "PARAM.db"), target)
        for name in os.listdir(folder):
            if name.startswith("cammer"):
                shutil.copytree(os.path.join(folder, name), os.path.join(target, name))
    with open(os.path.join(folder, "sysadd.txt"), "w") as number:
        number.write("1\n")


def modbus_write(port, register, value):
    """Writes one register (function 16, unit 1); the exception code, 0 when answered."""
    request = struct.pack(">HHHBBHHBH", 1, 0, 9, 1, 16, register, 1, 2, value)
    with socket.create_connection(("127.0.0.1", port), timeout=10) as link:
        link.sendall(request)
        answer = link.recv(260)
    if len(answer) < 9:
        return -1
    return answer[8] if answer[7] & 0x80 else 0


def modbus_port(folder):
    with open(os.path.join(folder, "panel.ini")) as panel:
        return int(re.search(r"modbusPort=(\d+)", panel.read()).group(1))


def replay_cameras(folder):
    replay = os.path.join(folder, "replay")
    return sorted(name for name in os.listdir(replay) if os.path.isdir(os.path.join(replay, name)))


def stood_after(lines, since):
    """Milliseconds from since to the machine's next mould closing, or None."""
    for stamp, line in lines:
        if stamp >= since and "mould closing" in line:
            return int((stamp - since) * 1000)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--faults", type=int, default=100)
    parser.add_argument("--stuck-parts", type=float, default=0.1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--folder", help="data folder (default: a new temporary one)")
    args = parser.parse_args()

    folder = args.folder or tempfile.mkdtemp(prefix="fault-soak-")
    prepare(args.build, folder)
    pipe = os.path.join(folder, "stall.fifo")
    os.mkfifo(pipe)
    chance = random.Random(args.seed)
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", MM_STALL_PIPE=pipe)
    machine = restart_soak.Machine(args.build, folder, args.stuck_parts, args.seed)
    time.sleep(0.5)
    port = modbus_port(folder)

    def start_monitor():
        log = open(os.path.join(folder, "monitor.log"), "a")
        return subprocess.Popen([f"{args.build}/app/mouldmonitor"], cwd=folder, env=environment,
                                stdout=log, stderr=subprocess.STDOUT)

    def operator_waits(seconds):
        deadline = time.monotonic() + seconds
        takes = 0
        while time.monotonic() < deadline:
            takes += machine.operator_comes(alarm_only=True)
            time.sleep(0.1)
        return takes

    monitor = start_monitor()
    takes = operator_waits(5.0)
    faults = []
    refusals = {"asked": 0, "refused": 0}
    group = 0
    for number in range(1, args.faults + 1):
        takes += operator_waits(chance.uniform(2.0, 8.0))
        fault = chance.choice(FAULTS)
        since = time.monotonic()
        if fault in ("kill", "stop"):
            monitor.send_signal(signal.SIGKILL if fault == "kill" else signal.SIGTERM)
            monitor.wait(timeout=30)
            time.sleep(chance.uniform(0.0, 2.0))
            monitor = start_monitor()
        elif fault == "stall":
            with open(pipe, "w") as stall:
                stall.write("3000\n")
        elif fault == "camera":
            marker = os.path.join(folder, "replay", chance.choice(replay_cameras(folder)),
                                  "unplugged")
            with open(marker, "w") as unplugged:
                unplugged.write("1\n")
            takes += operator_waits(chance.uniform(1.0, 4.0))
            os.remove(marker)
        elif fault == "group":
            try:
                if chance.random() < 0.5:
                    # 04: it would check nothing; 06: an alarm holds the machine.
                    refusals["asked"] += 1
                    refusals["refused"] += modbus_write(port, 1, 0) in (4, 6)
                else:
                    # The other group with regions: answered, then the monitor restarts in it.
                    group = 1 - group
                    modbus_write(port, 1, 1 + group)
            except OSError as failure:
                print(f"fault {number}: Modbus: {failure}", flush=True)
        elif fault == "silent":
            machine.send(f"silent {chance.randint(500, 3000)}")
        faults.append((fault, since))
        print(f"fault {number}: {fault}, machine at: {machine.snapshot()[-1][1]}", flush=True)

    # Let the last fault reach a closing, with the operator's help if needed.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and stood_after(machine.snapshot(), faults[-1][1]) is None:
        takes += operator_waits(0.5)
    monitor.send_signal(signal.SIGTERM)
    monitor.wait(timeout=30)
    summary = machine.finish()

    lines = machine.snapshot()
    print(summary)
    print(f"faults {len(faults)}, operator took parts out or opened the door {takes} times, "
          f"parts left {sum('a part is left in the mould' in l for _, l in lines)}")
    # A cycle of the simulated machine closes the mould every 4 s or so: the time to the next
    # closing is that much without any fault; the clamp wait is what the fault added there.
    for kind in FAULTS + ["all"]:
        chosen = [t for f, t in faults if kind in (f, "all")]
        stood = [s for s in (stood_after(lines, t) for t in chosen) if s is not None]
        waits = [w for w in (restart_soak.wait_after_restart(lines, t) for t in chosen)
                 if w is not None]
        if stood:
            print(f"{kind}: {len(chosen)} faults; to the next closing median "
                  f"{statistics.median(stood)} ms, maximum {max(stood)} ms; the press waited for "
                  f"the clamp there median {statistics.median(waits)} ms, maximum {max(waits)} ms")
    print(f"group switches into the empty group: {refusals['asked']} asked, "
          f"{refusals['refused']} refused")
    if not args.folder:
        shutil.rmtree(folder, ignore_errors=True)
    closed_on_part = re.search(r"closed on a part left in the mould (\d+)", summary)
    safe = closed_on_part is not None and closed_on_part.group(1) == "0"
    return 0 if safe and refusals["asked"] == refusals["refused"] else 1


if __name__ == "__main__":
    sys.exit(main())
