"""Orca, the desktop's screen reader, as a blind user runs it: speech through speech-dispatcher
on its dummy output module (no sound card: ALSA's null device), and Orca's debug file as the
record of everything it says ("SPEECH OUTPUT" lines). Private HOME and XDG folders, so no
settings of the machine's user are read or written. Needs the case's session and accessibility
buses."""

import os
import re
import signal
import subprocess
import time

from .display import need
from .waiting import Timeout, poll, scaled

# Orca writes its debug file through a buffer; this runs it with the file written line by line,
# so that what it says can be read as it says it.
_LINE_BY_LINE = """
import builtins, runpy, sys
_open = builtins.open
_debug = sys.argv[sys.argv.index("--debug-file") + 1]
def _open_by_lines(file, mode="r", *args, **kwargs):
    if file == _debug and "w" in mode:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)
builtins.open = _open_by_lines
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?(?:\{.*\})?$", re.MULTILINE)


def other_orcas():
    """Orca refuses to start while another of the same user runs (it asks pgrep the same way)."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True,
                           text=True).stdout.split()
    return [int(pid) for pid in found]


class Orca:
    def __init__(self, work, screen, session_bus, wait_for_others=120):
        need("orca", "speech-dispatcher", "pgrep")
        # Another Orca of this user (a person's, or a case running beside this one) is never
        # touched: wait for it to end, or give up saying why.
        if not poll(lambda: not other_orcas(), wait_for_others, interval=0.5):
            raise RuntimeError(f"another Orca of this user runs (pids {other_orcas()}) and did "
                               f"not end within {wait_for_others} s; it is left alone")
        self.folder = os.path.join(work, "orca")
        home = os.path.join(self.folder, "home")
        for sub in ("home/.config", "home/.local/share", "home/.cache", "run", "speechd"):
            os.makedirs(os.path.join(self.folder, sub), exist_ok=True)
        os.chmod(os.path.join(self.folder, "run"), 0o700)
        with open(os.path.join(home, ".asoundrc"), "w") as asound:
            asound.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        with open(os.path.join(self.folder, "speechd", "speechd.conf"), "w") as conf:
            conf.write('LogLevel 3\nAddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                       'AudioOutputMethod "alsa"\n')
        socket = os.path.join(self.folder, "run", "speechd.sock")
        self.environment = {
            "DISPLAY": screen.name, "HOME": home, "XDG_CONFIG_HOME": home + "/.config",
            "XDG_DATA_HOME": home + "/.local/share", "XDG_CACHE_HOME": home + "/.cache",
            "XDG_RUNTIME_DIR": os.path.join(self.folder, "run"), "PATH": "/usr/bin:/bin",
            "LANG": "C.UTF-8", "SPEECHD_ADDRESS": f"unix_socket:{socket}",
            **session_bus.environment()}
        self.processes = []
        self._start("speech-dispatcher",
                    ["speech-dispatcher", "--run-single", "--timeout", "0",
                     "--communication-method", "unix_socket", "--socket-path", socket,
                     "--config-dir", os.path.join(self.folder, "speechd"),
                     "--log-dir", self.folder])
        if not poll(lambda: os.path.exists(socket), 10):
            raise RuntimeError("speech-dispatcher did not open its socket within 10 s")
        self.debug_file = os.path.join(work, "orca-debug.out")
        self.orca = self._start("orca", ["/usr/bin/python3", "-c", _LINE_BY_LINE,
                                         "--debug-file", self.debug_file])
        if not poll(lambda: "Startup complete" in self.debug_text(), 30):
            raise RuntimeError(f"Orca did not start within 30 s (orca.log: {self._log('orca')})")
        self._mark = len(self.debug_text())

    def _start(self, name, command):
        with open(os.path.join(self.folder, f"{name}.log"), "wb") as log:
            process = subprocess.Popen(command, env=self.environment, stdout=log,
                                       stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append(process)
        return process

    def _log(self, name):
        with open(os.path.join(self.folder, f"{name}.log"), errors="replace") as log:
            return log.read()[-500:]

    def debug_text(self):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as debug:
                return debug.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        """From now on: what Orca says after this moment."""
        self._mark = len(self.debug_text())

    def said(self):
        """What Orca said since the mark, one utterance an item."""
        return SPOKEN.findall(self.debug_text()[self._mark:])

    def expect_said(self, what, seconds, *texts, quiet=0.5):
        """Waits until Orca has said each of `texts` (within one utterance each, in this order),
        then for it to fall quiet; returns everything said since the mark."""
        def heard_all():
            said = self.said()
            at = 0
            for text in texts:
                at = next((i for i in range(at, len(said)) if text in said[i]), None)
                if at is None:
                    return None
            return said
        found = poll(heard_all, seconds)
        assert found, f"{what}: Orca did not say {texts!r}; it said {self.said()!r}"
        self.quiet(quiet)
        return self.said()

    def quiet(self, seconds=0.5):
        """Waits until Orca has said nothing new for `seconds`."""
        deadline = Timeout(10)
        count = len(self.said())
        while not deadline.over():
            time.sleep(scaled(seconds))
            now = len(self.said())
            if now == count:
                return
            count = now

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in self.processes:
            try:
                process.wait(scaled(5))
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
