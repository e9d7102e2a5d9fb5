#!/usr/bin/env python3
"""Counts the instructions a program runs from its start to its idle main window, under
valgrind's callgrind, on a private X server with no window manager.

Usage: bench/count_start.py BUILD_DIR [kojiban|baseline|bare ...]   (all three if none named)

The clock wobbles with the machine's load; an instruction count does not, so a change that costs
start-up shows here as a number. Each program runs in an X server of its own, started afresh, with
an empty home and runtime folder. The count runs until the window with the program's role is
mapped and the program has then used no processor time for IDLE_S (whatever the first paint and
the events after the map cost is in it); SIGTERM then ends it, and callgrind writes its totals at
the end. Printed: one `NAME=INSTRUCTIONS` line per program; with --keep the callgrind files stay
in the working folder for callgrind_annotate.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

IDLE_S = 1.0
POLL_S = 0.1
MAP_TIMEOUT_S = 120.0


def fail(message):
    print(f"count_start: {message}", file=sys.stderr)
    sys.exit(1)


def start_x_server():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
    return xvfb, ":" + number.decode().strip()


def programs(build):
    kojiban = os.path.join(build, "kojiban")
    baseline = os.path.join(build, "bench", "baseline")
    return {"kojiban": ([kojiban], "mainWindow"), "baseline": ([baseline], "baseline"),
            "bare": ([baseline, "--bare"], "bare")}


def mapped_window_roles(env):
    """The roles of the top-level windows that are mapped now."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                          text=True).stdout
    roles = set()
    for window in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.M):
        attributes = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True,
                                    text=True).stdout
        if "IsViewable" not in attributes:
            continue
        out = subprocess.run(["xprop", "-id", window, "WM_WINDOW_ROLE"], env=env,
                             capture_output=True, text=True).stdout
        match = re.search(r'= "(.*)"', out)
        if match:
            roles.add(match.group(1))
    return roles


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def count(build, name, keep_in=None):
    """The instructions `name` runs up to its idle main window."""
    command, role = programs(build)[name]
    home = tempfile.mkdtemp(prefix="kojiban-count-")
    out_file = os.path.join(keep_in or home, f"callgrind.{name}.out")
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("QT_", "XDG_", "WAYLAND_", "DBUS_SESSION"))}
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="xcb")
    xvfb, display = start_x_server()
    env["DISPLAY"] = display
    proc = None
    try:
        log = open(os.path.join(home, "valgrind.log"), "w+")
        proc = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                                 *command], env=env, stdout=subprocess.DEVNULL, stderr=log)
        deadline = time.monotonic() + MAP_TIMEOUT_S
        while role not in mapped_window_roles(env):
            if proc.poll() is not None:
                log.seek(0)
                fail(f"{name} ended before its window showed:\n" +
                     "".join(log.readlines()[-15:]))
            if time.monotonic() > deadline:
                fail(f"{name} showed no window within {MAP_TIMEOUT_S} s")
            time.sleep(POLL_S)
        ticks, quiet_since = cpu_ticks(proc.pid), time.monotonic()
        while time.monotonic() - quiet_since < IDLE_S:
            time.sleep(POLL_S)
            now = cpu_ticks(proc.pid)
            if now != ticks:
                ticks, quiet_since = now, time.monotonic()
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=60)
        with open(out_file) as totals:
            match = re.search(r"^totals:\s+(\d+)", totals.read(), re.M)
        if not match:
            fail(f"callgrind wrote no totals for {name}")
        return int(match.group(1))
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    args = sys.argv[1:]
    keep = "--keep" in args
    args = [arg for arg in args if arg != "--keep"]
    if not args:
        fail("usage: count_start.py BUILD_DIR [--keep] [kojiban|baseline|bare ...]")
    build = os.path.abspath(args[0])
    names = args[1:] or list(programs(build))
    for tool in ("valgrind", "Xvfb", "xwininfo", "xprop"):
        if not shutil.which(tool):
            fail(f"{tool} is missing; run `make deps`")
    for name in names:
        if name not in programs(build):
            fail(f"no program called {name}")
        print(f"{name}={count(build, name, os.getcwd() if keep else None)}", flush=True)


if __name__ == "__main__":
    main()
