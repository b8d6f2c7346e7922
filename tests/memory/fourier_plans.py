#!/usr/bin/env python3
"""Transforms of many lengths keep a bounded set of plans: the real program
on a pipe transforms vectors of every length 2^a 3^b 5^c 7^d from 50000 to
200000 (each plan stays in use for one call only), and its resident memory
grows by less than LIMIT megabytes (about 60 with the bound; kept without
one, those plans take over 200).

Usage: fourier_plans.py KALIX WORKDIR
"""
import os
import shutil
import subprocess
import sys
import time

KALIX, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
LIMIT = 120


def smooth_lengths(low, high):
    lengths = {1}
    for p in (2, 3, 5, 7):
        lengths |= {n * p ** k for n in lengths for k in range(1, 20) if n * p ** k <= high}
    return sorted(n for n in lengths if n >= low)


def resident_megabytes(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    raise RuntimeError(f"no {field} in /proc/{pid}/status")


def wait_for(process, text, mark, seconds):
    deadline = time.monotonic() + seconds
    while mark not in text:
        if time.monotonic() > deadline or process.poll() is not None:
            sys.exit(f"no {mark!r} within {seconds} s: {text[-500:]}")
        text += process.stdout.read1(4096).decode("utf-8", "replace")
    return text


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    env = dict(os.environ, HOME=WORK, XDG_CONFIG_HOME=os.path.join(WORK, ".config"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    lengths = smooth_lengths(50000, 200000)
    process = subprocess.Popen([KALIX], cwd=WORK, env=env, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        # The vector and a first transform of the longest length: what every
        # call needs besides its plan is in place before the count starts.
        process.stdin.write((f"n=[{','.join(map(str, lengths))}]; x=zeros(1,{lengths[-1]});\n"
                             f"y=fft(x); y=fft(x[1:{lengths[0]}]);\n\"READY\"\n").encode())
        process.stdin.flush()
        text = wait_for(process, "", "READY", 60)
        before = resident_megabytes(process.pid, "VmRSS")
        process.stdin.write(b'loop 1 to cols(n); y=fft(x[1:n[#]]); end;\n"DONE"\n')
        process.stdin.flush()
        text = wait_for(process, text, "DONE", 300)
        peak = resident_megabytes(process.pid, "VmHWM")
        process.stdin.close()
        process.wait(30)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    grown = peak - before
    print(f"{len(lengths)} lengths: resident {before:.0f} MB before, peak {peak:.0f} MB "
          f"(grown {grown:.0f} MB, limit {LIMIT} MB)")
    return 0 if grown < LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
