#!/usr/bin/env python3
"""Long calls stopped by the user or ended by a signal, through the real
program reading its commands from a pipe, as a user's Escape (SIGINT) or a
kill reaches it.

Each case of the table (long_calls.txt) runs its set-up, prints a mark, and
starts the call. Once the process has spent some CPU time on the call (or,
for a call that waits, once it had time to be refused), the signal is
sent:
- "int": the call stops within LIMIT seconds with its message, and the
  next command runs;
- "term", "hup": the program ends within 5 seconds with no crash report
  and the status the case names.
A call that ends before the signal is a failure: its size is too small.
After a stopped call the program still ends within 5 seconds of its
"quit" (work a stopped call left behind is not waited for). A report of
the sanitizers fails a case too.

Each case runs in a folder of its own, its home, with a stack of 4 GB (the
sizes need it; only what a call touches is used), FIFOs with nobody
writing to them named fifo, fifo.k and fifo.txt, and a file zeros.k of
1 GiB of zero bytes (sparse: no disk space).

Usage: long_calls.py KALIX WORKDIR [NAME-PATTERN]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

KALIX, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
PATTERN = re.compile(sys.argv[3]) if len(sys.argv) > 3 else None
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "long_calls.txt")
# Seconds from the signal to the call's message.
LIMIT = float(os.environ.get("KALIX_INTERRUPT_LIMIT", "2"))
END_LIMIT = 5.0
# CPU seconds the call runs before the signal.
RUNNING = 0.5
# Seconds a waiting call has to be refused before it is interrupted.
REFUSAL = 2.0
SIGNALS = {"int": signal.SIGINT, "term": signal.SIGTERM, "hup": signal.SIGHUP}


class Case:
    def __init__(self, line, number):
        # " | " between fields, an empty field as " | |"; the last one (a
        # regular expression) may hold anything.
        fields = [f.strip() for f in re.split(r" \|(?= )", line, maxsplit=4)]
        if len(fields) != 5:
            sys.exit(f"long_calls.txt:{number}: want 5 fields, not {len(fields)}")
        self.name, self.mode, self.setup, self.call, self.expect = fields
        kind = self.mode.split(",")
        self.signal = kind[0]
        self.waits = "waits" in kind[1:]
        if self.signal not in SIGNALS:
            sys.exit(f"long_calls.txt:{number}: unknown signal {self.signal}")


def read_cases():
    cases = []
    with open(TABLE, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            case = Case(line, number)
            if PATTERN is None or PATTERN.search(case.name):
                cases.append(case)
    return cases


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return None


class Output:
    """Collects what the process writes, from a thread."""

    def __init__(self, stream):
        self.text = ""
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for chunk in iter(lambda: stream.read1(4096), b""):
            with self.lock:
                self.text += chunk.decode("utf-8", "replace")

    def get(self):
        with self.lock:
            return self.text

    def wait_for(self, predicate, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if predicate(self.get()):
                return True
            time.sleep(0.02)
        return predicate(self.get())


def prepare(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, ".kalix.profile"), "w") as f:
        f.write('stacksize64="4096"\n')
    # A FIFO with nobody writing to it, under the names the calls use.
    for name in ("fifo", "fifo.k", "fifo.txt"):
        os.mkfifo(os.path.join(folder, name))
    with open(os.path.join(folder, "zeros.k"), "wb") as f:
        f.truncate(1 << 30)
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, ".config"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def run_case(case):
    """None when the case holds, else what went wrong."""
    folder = os.path.join(WORK, re.sub(r"\W+", "_", case.name))
    env = prepare(folder)
    program = f'{case.setup}\n"READY"\n{case.call}\n"AFTER"\nquit\n'
    process = subprocess.Popen([KALIX], cwd=folder, env=env, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = Output(process.stdout)
    try:
        process.stdin.write(program.encode("utf-8"))
        process.stdin.close()
        if not output.wait_for(lambda t: "READY" in t, 120):
            return "the set-up did not end: " + output.get()[-500:]
        after_mark = lambda: output.get().split("READY", 1)[1]
        if case.waits:
            if output.wait_for(lambda t: re.search(case.expect, t.split("READY", 1)[1]), REFUSAL):
                return check_after(case, process, output, after_mark)
        else:
            start = cpu_seconds(process.pid)
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                now = cpu_seconds(process.pid)
                if now is None or now - start >= RUNNING or "AFTER" in after_mark():
                    break
                time.sleep(0.01)
        if "AFTER" in after_mark():
            return "the call ended before the signal (size it up): " + after_mark()[-300:]
        sent = time.monotonic()
        process.send_signal(SIGNALS[case.signal])
        if case.signal == "int":
            stopped = lambda t: re.search(case.expect, t.split("READY", 1)[1])
            if not output.wait_for(stopped, LIMIT):
                output.wait_for(lambda t: stopped(t) or "AFTER" in t.split("READY", 1)[1], 120)
                took = (f"after {time.monotonic() - sent:.1f} s" if stopped(output.get())
                        else "never, the call ran to its end")
                return f"not stopped within {LIMIT} s (stopped: {took}): " + after_mark()[-300:]
            return check_after(case, process, output, after_mark)
        try:
            status = process.wait(END_LIMIT)
        except subprocess.TimeoutExpired:
            return f"still running {END_LIMIT} s after the signal"
        output.thread.join(5)
        text = output.get()
        if reported(text):
            return reported(text)
        want = int(case.expect)
        if status != want:
            return f"exit status {status}, want {want}: " + text[-300:]
        return None
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def reported(text):
    """What the text shows of a crash or a sanitizer's finding, else None."""
    for mark in ("crashed", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
        if mark in text:
            return f"a report ({mark}): " + text[max(0, text.index(mark) - 100):][:600]
    return None


def check_after(case, process, output, after_mark):
    if not output.wait_for(lambda t: "AFTER" in t.split("READY", 1)[1], 30):
        return "the next command did not run: " + after_mark()[-300:]
    try:
        process.wait(END_LIMIT)
    except subprocess.TimeoutExpired:
        return f"quit did not end the program within {END_LIMIT} s"
    output.thread.join(5)
    return reported(output.get())


def main():
    cases = read_cases()
    failures = 0
    for case in cases:
        began = time.monotonic()
        problem = run_case(case)
        status = "ok" if problem is None else "FAILED"
        print(f"{status:6} {case.name} ({time.monotonic() - began:.1f} s)"
              + ("" if problem is None else f"\n       {problem}"), flush=True)
        failures += problem is not None
    print(f"{len(cases) - failures} of {len(cases)} cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
