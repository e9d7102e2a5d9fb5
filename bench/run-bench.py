#!/usr/bin/env python3
"""Measures kojiban against bench/baseline, and against its bare form, on a private X server.

Usage: bench/run-bench.py BUILD_DIR   (a Release build holding kojiban, bench/baseline,
bench/soak and tests/layout/kojiban_layout; `make bench` builds them first)

Windows are seen the moment the X server maps them: `xev` watches the root window for MapNotify,
so nothing polls and nothing competes with the program for the processor while it starts.
Memory and processor time come from /proc. Start-up runs take the three programs in turn, and the
order inside each round rotates too, so that drift and caches hit all alike. The baseline asks for
the style and the font the program asks for; `baseline --bare` asks for neither.
"""

import os
import queue
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from count_start import count as count_instructions, start_x_server

ROUNDS = 15
READINGS = 20
SOAK_READINGS = 1000
IDLE_SETTLE_S = 0.7
MAP_TIMEOUT_S = 15.0
TICK_S = 1.0 / os.sysconf("SC_CLK_TCK")


def fail(message):
    print(f"run-bench: {message}", file=sys.stderr)
    sys.exit(1)


def read_layout(tool):
    """Where the program's windows put the controls clicked here, from kojiban_layout: one
    NAME=(numbers) a line, in pixels of the client area below the menu bar."""
    out = subprocess.run([tool], capture_output=True, text=True)
    if out.returncode != 0:
        fail(f"{tool} failed (status {out.returncode}): {out.stderr}")
    layout = {}
    for line in out.stdout.splitlines():
        match = re.match(r"(\w+)=\(([-\d ]+)\)", line)
        if match:
            layout[match.group(1)] = tuple(int(n) for n in match.group(2).split())
    for name in ("MAIN_CLIENT", "KANJI_PICTURE", "RESULT_CLIENT", "RESULT_BACK"):
        if name not in layout:
            fail(f"{tool} printed no {name}: {out.stdout!r}")
    return layout


class MapWatcher:
    """Timestamps every top-level window the X server maps."""

    def __init__(self, env):
        self.events = queue.Queue()
        self.proc = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = None
        for line in self.proc.stdout:
            if line.startswith("MapNotify event"):
                pending = time.monotonic()
            elif pending is not None:
                match = re.search(r"\bwindow (0x[0-9a-f]+)", line)
                if match:
                    self.events.put((pending, int(match.group(1), 16)))
                pending = None

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def wait_for(self, env, role, timeout=MAP_TIMEOUT_S):
        """The time at which a window with this role was mapped, and its id."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                fail(f"no window with role {role} appeared within {timeout} s")
            try:
                mapped_at, window = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if window_role(env, window) == role:
                return mapped_at, window

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def window_role(env, window):
    out = subprocess.run(["xprop", "-id", str(window), "WM_WINDOW_ROLE"], env=env,
                         capture_output=True, text=True).stdout
    match = re.search(r'= "(.*)"', out)
    return match.group(1) if match else None


def window_geometry(env, window):
    out = subprocess.run(["xwininfo", "-id", str(window)], env=env, capture_output=True,
                         text=True).stdout

    def field(name):
        match = re.search(rf"{name}:\s+(-?\d+)", out)
        if not match:
            fail(f"xwininfo gave no {name} for window {window:#x}")
        return int(match.group(1))

    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


class Pointer:
    """One xdotool that stays up and takes commands on its standard input.

    Starting xdotool costs some 25 ms and `xdotool click` takes over 100 ms, both too coarse to
    time a click by; a running one acts within a fraction of a millisecond, and each command is
    followed by a query whose answer shows that the X server has had it.
    """

    def __init__(self, env):
        self.env = env
        self.proc = subprocess.Popen(["xdotool", "-"], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)

    def _do(self, command):
        self.proc.stdin.write(command + "\ngetdisplaygeometry\n")
        self.proc.stdin.flush()
        if not self.proc.stdout.readline():
            fail(f"xdotool stopped at: {command}")

    def click(self, window, client_height, centre):
        """Clicks at a point in client coordinates; returns the time the button was released."""
        x, y, _, height = window_geometry(self.env, window)
        menu_bar = height - client_height
        self._do(f"mousemove {x + centre[0]} {y + menu_bar + centre[1]}")
        self._do("mousedown 1")
        time.sleep(0.02)
        released = time.monotonic()
        self._do("mouseup 1")
        return released

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait()


def proc_status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])  # KiB
    return values


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, after the name


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def start_up(watcher, env, command, role):
    """Starts a program; returns it with its start-to-visible time and idle memory."""
    watcher.drain()
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    mapped_at, window = watcher.wait_for(env, role)
    time.sleep(IDLE_SETTLE_S)
    if proc.poll() is not None:
        fail(f"{command[0]} ended on its own")
    return proc, window, mapped_at - started, proc_status(proc.pid)


def mib(kib):
    return kib / 1024.0


def main():
    if len(sys.argv) != 2:
        fail("usage: run-bench.py BUILD_DIR")
    build = os.path.abspath(sys.argv[1])
    kojiban = os.path.join(build, "kojiban")
    baseline = os.path.join(build, "bench", "baseline")
    soak = os.path.join(build, "bench", "soak")
    layout_tool = os.path.join(build, "tests", "layout", "kojiban_layout")
    for program in (kojiban, baseline, soak, layout_tool):
        if not os.access(program, os.X_OK):
            fail(f"{program} is missing; run `make bench`")
    for tool in ("Xvfb", "xev", "xprop", "xwininfo", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing; run `make deps`")
    layout = read_layout(layout_tool)

    home = tempfile.mkdtemp(prefix="kojiban-bench-")
    # A desktop session's runtime folder (/run/user/UID) is a tmpfs. On a disk the
    # single-instance lock would pay for the fdatasync that Qt's QLockFile makes, some 2 ms per
    # start here, which no user's start pays.
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK):
        runtime = tempfile.mkdtemp(prefix="kojiban-bench-runtime-", dir=shm)
    else:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("QT_", "XDG_", "WAYLAND_", "DBUS_SESSION"))}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="xcb")
    xvfb, display = start_x_server()
    env["DISPLAY"] = display
    watcher = MapWatcher(env)
    pointer = Pointer(env)
    time.sleep(0.3)
    children = []
    try:
        # Start-up and idle memory, in rounds; the first round warms the caches and is not
        # counted.
        runs = {"kojiban": ([kojiban], "mainWindow"), "baseline": ([baseline], "baseline"),
                "bare": ([baseline, "--bare"], "bare")}
        names = list(runs)
        startup = {name: [] for name in names}
        idle = {name: [] for name in names}
        for round_ in range(ROUNDS + 1):
            shift = round_ % len(names)
            for name in names[shift:] + names[:shift]:
                proc, _, seconds, memory = start_up(watcher, env, *runs[name])
                children.append(proc)
                stop(proc)
                if round_ > 0:
                    startup[name].append(seconds)
                    idle[name].append(memory)

        # Readings with Back in one process: the pause, then memory after them.
        proc, main_window, _, before = start_up(watcher, env, [kojiban], "mainWindow")
        children.append(proc)
        pauses, pause_cpu, settled_cpu = [], [], []
        for _ in range(READINGS):
            ticks = cpu_ticks(proc.pid)
            clicked = pointer.click(main_window, layout["MAIN_CLIENT"][1], layout["KANJI_PICTURE"])
            shown_at, result_window = watcher.wait_for(env, "resultWindow")
            pause_cpu.append((cpu_ticks(proc.pid) - ticks) * TICK_S)
            pauses.append(shown_at - clicked)
            time.sleep(0.25)
            settled_cpu.append((cpu_ticks(proc.pid) - ticks) * TICK_S)
            pointer.click(result_window, layout["RESULT_CLIENT"][1], layout["RESULT_BACK"])
            _, main_window = watcher.wait_for(env, "mainWindow")
        time.sleep(IDLE_SETTLE_S)
        after = proc_status(proc.pid)
        stop(proc)
    finally:
        for child in children:
            stop(child)
        pointer.stop()
        watcher.stop()
        stop(xvfb)
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)

    # Start-up without the clock's noise: instructions to the idle main window, under callgrind.
    instructions = {name: count_instructions(build, name) for name in ("kojiban", "bare")}

    # The soak: in-process, offscreen, on the test clock.
    soak_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([soak, str(SOAK_READINGS)], env=soak_env, capture_output=True,
                         text=True, timeout=600)
    line = next((l for l in out.stdout.splitlines() if l.startswith("soak ")), None)
    if out.returncode != 0 or line is None:
        fail(f"the soak failed (status {out.returncode}): {out.stdout}{out.stderr}")
    soak_values = dict(item.split("=") for item in line.split()[1:])

    median = statistics.median
    start_k, start_b = median(startup["kojiban"]), median(startup["baseline"])
    rss_k = median(m["VmRSS"] for m in idle["kojiban"])
    rss_b = median(m["VmRSS"] for m in idle["baseline"])
    hwm_k = median(m["VmHWM"] for m in idle["kojiban"])
    hwm_b = median(m["VmHWM"] for m in idle["baseline"])
    start_bare = median(startup["bare"])
    startup_ratio = start_k / start_b
    bare_ratio = start_k / start_bare
    rss_delta = mib(rss_k - rss_b)
    # Processor time comes in whole clock ticks; the mean over the readings is finer than any one.
    cpu_mean = statistics.fmean(pause_cpu)
    pause_median = median(pauses)
    soak_growth = mib(int(soak_values["rss_after_kib"]) - int(soak_values["rss_before_kib"]))

    rows = [
        ("start to visible main window, median of %d (s)" % ROUNDS,
         f"{start_k:.3f}", f"{start_b:.3f}", f"ratio {startup_ratio:.3f}", "<= 1.10"),
        ("  fastest / slowest (s)",
         f"{min(startup['kojiban']):.3f} / {max(startup['kojiban']):.3f}",
         f"{min(startup['baseline']):.3f} / {max(startup['baseline']):.3f}", "", ""),
        ("  against the bare window (no style, no named font) (s)", f"{start_k:.3f}",
         f"{start_bare:.3f}", f"ratio {bare_ratio:.3f}", "<= 1.10"),
        ("  bare window: fastest / slowest (s)", "",
         f"{min(startup['bare']):.3f} / {max(startup['bare']):.3f}", "", ""),
        ("start to idle main window against the bare one, callgrind (million instructions)",
         f"{instructions['kojiban'] / 1e6:.1f}", f"{instructions['bare'] / 1e6:.1f}",
         f"+{(instructions['kojiban'] - instructions['bare']) / 1e6:.1f} million", "<= +10"),
        ("idle main window: VmRSS (MiB)", f"{mib(rss_k):.1f}", f"{mib(rss_b):.1f}",
         f"+{rss_delta:.1f} MiB", "<= +8 MiB"),
        ("idle main window: VmHWM (MiB)", f"{mib(hwm_k):.1f}", f"{mib(hwm_b):.1f}",
         f"+{mib(hwm_k - hwm_b):.1f} MiB", ""),
        ("before %d readings: VmRSS / VmHWM (MiB)" % READINGS,
         f"{mib(before['VmRSS']):.1f} / {mib(before['VmHWM']):.1f}", "", "", ""),
        ("after %d readings with Back: VmRSS / VmHWM (MiB)" % READINGS,
         f"{mib(after['VmRSS']):.1f} / {mib(after['VmHWM']):.1f}", "",
         f"+{mib(after['VmRSS'] - rss_b):.1f} MiB over baseline", ""),
        ("pause: click to result window, median of %d (s)" % READINGS, f"{pause_median:.3f}", "",
         f"{min(pauses):.3f} .. {max(pauses):.3f}", "3.00 .. 3.10"),
        ("pause: CPU click to result window, mean (s)", f"{cpu_mean:.3f}", "",
         f"max {max(pause_cpu):.2f}", "<= 0.05"),
        ("pause: CPU until 0.25 s after it, mean (s)", f"{statistics.fmean(settled_cpu):.3f}", "",
         "", ""),
        ("soak, %s readings: VmRSS growth (MiB)" % soak_values["readings"], f"{soak_growth:.2f}",
         "", f"{soak_values['rss_before_kib']} -> {soak_values['rss_after_kib']} KiB", "<= 1"),
        ("  VmRSS at start, after the 20 readings before it (MiB)",
         f"{mib(int(soak_values['rss_start_kib'])):.1f} / "
         f"{mib(int(soak_values['rss_before_kib'])):.1f}", "", "", ""),
        ("soak: live top-level widgets before / after",
         f"{soak_values['widgets_before']} / {soak_values['widgets_after']}", "", "", "constant"),
    ]
    header = ("measure", "kojiban", "baseline", "difference", "target")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    print(f"startup_ratio={startup_ratio:.3f} bare_startup_ratio={bare_ratio:.3f} rss_delta_mib={rss_delta:.2f} "
          f"pause_cpu_s={cpu_mean:.3f} pause_s={pause_median:.3f} "
          f"soak_growth_mib={soak_growth:.2f} "
          f"startup_instructions={instructions['kojiban']} "
          f"bare_startup_instructions={instructions['bare']}")


if __name__ == "__main__":
    main()
