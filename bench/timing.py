"""Whole-process times of commands run side by side, for bench/side-by-side.

The commands of one comparison run in turn, round after round (A B C, B C A,
C A B, ...), so that the machine's drift and the other work on it fall on all
of them alike; each figure is the median of its runs. Peak memory comes from
GNU time (`peak_kb`): a child forked from this Python program would count
the Python program's own memory as its peak.
"""

import os
import statistics
import subprocess
import time
from dataclasses import dataclass, field


@dataclass
class Command:
    """One command: argv run without a shell (or `shell` text through sh),
    standard input and output from and to files, and what to do before each
    run, untimed (remove an output, say)."""
    name: str
    argv: list = None
    shell: str = None
    stdin: str = "/dev/null"
    stdout: str = "/dev/null"
    prepare: object = None
    seconds: list = field(default_factory=list)

    def median_ms(self):
        return statistics.median(self.seconds) * 1000


def run_once(command):
    """Runs the command once; gives its wall seconds."""
    if command.prepare:
        command.prepare()
    argv = ["sh", "-c", command.shell] if command.shell is not None else command.argv
    with open(command.stdin, "rb") as stdin, open(command.stdout, "wb") as stdout:
        start = time.perf_counter()
        status = subprocess.run(argv, stdin=stdin, stdout=stdout).returncode
        seconds = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{command.name}: exit status {status}: {argv}")
    return seconds


def peak_kb(command, scratch):
    """The command's peak memory (max RSS, KiB) in one run under GNU time,
    whose own (about 2 MB) is the least it can show."""
    argv = ["/usr/bin/time", "-f", "%M", "-o", scratch, *command.argv]
    with open(command.stdin, "rb") as stdin, open(command.stdout, "wb") as stdout:
        subprocess.run(argv, stdin=stdin, stdout=stdout, check=True)
    with open(scratch) as figure:
        return int(figure.read().split()[-1])


def side_by_side(commands, runs, warmup=1):
    """Runs every command `warmup` times untimed, then `runs` timed rounds,
    each round starting one command further on. Gives the commands by name."""
    for round_number in range(warmup + runs):
        shift = round_number % len(commands)
        for command in commands[shift:] + commands[:shift]:
            seconds = run_once(command)
            if round_number >= warmup:
                command.seconds.append(seconds)
    return {command.name: command for command in commands}
