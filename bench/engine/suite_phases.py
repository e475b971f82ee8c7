#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Where a vorix-batch run spends its time, for one or more builds side by side.

    suite_phases.py [-r R] [--cap S] [--repeat-below S] LABEL=VORIX_BATCH... -- FILE.csp...

For every file and build: the load alone (--max-cycles 0: read, build and initiate, no cycle),
one Sideways run and one Stable run (seed 1), and the race of every model (--jobs 0 --race
--model all --max-cycles 4294967295). Each measurement is the best of R rounds; the builds take
turns inside a round, so that they see the same load on a shared machine. A measurement whose
first round took longer than --repeat-below seconds is not repeated (its spread is then the
other jobs', not ours).

Prints a markdown table of processor seconds (user + system, the race's workers included) and
wall seconds, the cycles of the single runs and the race's winner.
"""
import os
import re
import subprocess
import sys
import tempfile
import time


def measure(command, cap):
    """(wall s, processor s, peak resident MB, the output) of one command. wait4 gives the
    usage of the command and of the workers it waited for, to the microsecond."""
    with tempfile.TemporaryFile("w+") as output:
        start = time.monotonic()
        child = subprocess.Popen(["timeout", "-k", "5", str(cap + 10)] + command, stdout=output,
                                 stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        child.returncode = 0  # reaped here
        wall = time.monotonic() - start
        output.seek(0)
        text = output.read()
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, text


def field(output, name):
    found = re.search(r"\b%s=(\S+)" % name, output)
    return found.group(1) if found else "?"


def run_kinds(cap):
    limit = ["--max-seconds", str(cap)]
    return [
        ("load", ["--max-cycles", "0"]),
        ("sideways", ["--model", "sideways", "--seed", "1", "--max-cycles", "4294967295"] + limit),
        ("stable", ["--model", "stable", "--seed", "1", "--max-cycles", "4294967295"] + limit),
        ("race", ["--jobs", "0", "--race", "--model", "all", "--max-cycles", "4294967295"] + limit),
    ]


def cell(best, kind):
    wall, cpu, peak, output = best
    if kind == "load":
        return "%.3f" % cpu
    solved = field(output, "solved") == "1"
    text = "%.3f / %.3f" % (cpu, wall) if solved else ">%.0f" % wall
    if kind == "race":
        return "%s (%s, %s cyc, %.0f MB)" % (text, field(output, "model"), field(output, "cycles"),
                                           peak)
    return "%s (%s cyc)" % (text, field(output, "cycles")) if solved else text


def main(argv):
    rounds, cap, repeat_below = 3, 20.0, 2.0
    builds, files = [], []
    while len(argv) >= 2 and argv[0] in ("-r", "--cap", "--repeat-below"):
        option, value = argv[0], argv[1]
        argv = argv[2:]
        if option == "-r":
            rounds = int(value)
        elif option == "--cap":
            cap = float(value)
        else:
            repeat_below = float(value)
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    for spec in argv[:split]:
        label, _, binary = spec.partition("=")
        if not binary or not os.access(binary, os.X_OK):
            sys.exit("suite_phases.py: %r is not LABEL=EXECUTABLE" % spec)
        builds.append((label, binary))
    files = argv[split + 1:]
    if not builds or not files:
        sys.exit(__doc__)

    kinds = run_kinds(cap)
    head = ["problem", "MB"]
    for kind, _ in kinds:
        head += ["%s %s" % (kind, label) for label, _ in builds]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    sys.stdout.flush()
    for path in files:
        name = os.path.basename(path).rsplit(".", 1)[0]
        cells = [name, "%.1f" % (os.path.getsize(path) / 1e6)]
        for kind, arguments in kinds:
            best = {}
            for round_number in range(rounds):
                for label, binary in builds:
                    if round_number > 0 and best[label][0] > repeat_below:
                        continue
                    result = measure([binary] + arguments + [path], cap)
                    if label not in best or result[1] < best[label][1]:
                        best[label] = result
            cells += [cell(best[label], kind) for label, _ in builds]
        print("| " + " | ".join(cells) + " |")
        sys.stdout.flush()


if __name__ == "__main__":
    main(sys.argv[1:])
