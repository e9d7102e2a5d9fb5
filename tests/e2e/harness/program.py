"""The program under test: copies started with a private home, a stand-in browser that notes
every URL it is handed, and the settings file the update reminder keeps."""

import datetime
import os
import re
import signal
import stat
import subprocess
from .names import PAGES_PATH
from .waiting import QUICK, holds, poll, scaled

# Another hand-over would come within this of the last one the case waited for.
SECOND_URL = 0.3

SANITIZER_REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:")

BROWSER = """#!/bin/sh
# Stands in for the browser: notes the URL.
ulimit -S -f unlimited 2>/dev/null
printf '%s\\n' "$*" >>"{log}"
"""


class Copy:
    """One running copy of the program."""

    def __init__(self, name, process, log_path):
        self.name = name
        self.process = process
        self.pid = process.pid
        self.log_path = log_path

    def __repr__(self):
        return f"<copy {self.name} pid {self.pid}>"

    def alive(self):
        return self.process.poll() is None

    def state(self):
        """Running (with what the kernel says it waits in) or its exit status."""
        status = self.process.poll()
        if status is not None:
            return f"ended with status {status}"
        try:
            with open(f"/proc/{self.pid}/wchan") as wchan, open(f"/proc/{self.pid}/stat") as stat_:
                return f"running, state {stat_.read().split()[2]}, waiting in {wchan.read() or '-'}"
        except OSError:
            return "running"

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def expect_sanitizer_clean(self):
        reports = [line for line in self.log().splitlines() if SANITIZER_REPORT.search(line)]
        assert not reports, f"sanitizer report from {self.name}: {reports[:3]}"

    def wait_exit(self, status=0, timeout=10):
        """Waits for the copy to end (timeout scaled) and checks its exit status."""
        try:
            got = self.process.wait(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} is still running {scaled(timeout):g} s later") from None
        self.expect_sanitizer_clean()
        assert got == status, f"{self.name} ended with status {got}, not {status}:\n{self.log()[-1500:]}"

    def kill(self, sig=signal.SIGKILL):
        self.process.send_signal(sig)
        self.process.wait()


class Program:
    def __init__(self, path, work, screen, site_root):
        self.path = path
        self.work = work
        self.screen = screen
        self.site_root = site_root
        self.home = os.path.join(work, "home")
        self.config = os.path.join(work, "config")
        # The system's places of the instance lock stand in this case's root (KOJIBAN_TEST_ROOT),
        # so that cases run side by side: the user's runtime folder, which XDG_RUNTIME_DIR
        # names as on a desktop, and the shared temporary folder.
        self.root = os.path.join(work, "root")
        self.run = os.path.join(self.root, "run", "user", str(os.getuid()))
        self.shared = os.path.join(self.root, "tmp", f"kojiban-{os.getuid()}")
        self.bin = os.path.join(work, "bin")
        for folder in (self.home, self.config, self.run, self.bin):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.run, 0o700)
        os.makedirs(os.path.dirname(self.shared), exist_ok=True)
        os.chmod(os.path.dirname(self.shared), 0o1777)
        self.urls_log = os.path.join(work, "urls.log")
        open(self.urls_log, "w").close()
        browser = os.path.join(self.bin, "xdg-open")
        with open(browser, "w") as script:
            script.write(BROWSER.format(log=self.urls_log))
        os.chmod(browser, os.stat(browser).st_mode | stat.S_IXUSR)
        self.copies = {}
        self._mark = 0
        socket = os.path.join(self.run, "kojiban.socket")
        assert len(socket.encode()) < 100, \
            f"the program's socket path {socket} is too long for a Unix socket"

    # --- copies -------------------------------------------------------------------------

    def environment(self):
        """What the session gives a copy: only what the program needs. No desktop that would
        pick another URL handler than xdg-open, and no session bus (so no portal). "No bus" must
        be said: with the variable unset, the bus library would launch a bus of its own and
        leave its address in the home folder."""
        environment = {
            "HOME": self.home, "XDG_CONFIG_HOME": self.config, "XDG_RUNTIME_DIR": self.run,
            "KOJIBAN_TEST_ROOT": self.root,
            "PATH": f"{self.bin}:/usr/bin:/bin", "LANG": "C.UTF-8",
            "XDG_CURRENT_DESKTOP": "X-Generic", "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        }
        environment.update(self.screen.environment())
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if os.environ.get(name):
                environment[name] = os.environ[name]
        return environment

    def start(self, name, wrap=(), cwd=None, **env):
        """Starts a copy in the background; env adds to or overrides the session's variables
        (None leaves one out). wrap is a command that execs the program (its path is the last
        argument); cwd, when given, the folder it starts in."""
        environment = self.environment()
        environment.update(env)
        environment = {name: value for name, value in environment.items() if value is not None}
        log_path = os.path.join(self.work, f"{name}.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen([*wrap, self.path], env=environment, stdout=log, cwd=cwd,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        copy = Copy(name, process, log_path)
        self.copies[name] = copy
        return copy

    def stop_all(self):
        for copy in self.copies.values():
            if copy.alive():
                copy.kill()

    # --- the settings file --------------------------------------------------------------

    @property
    def conf_path(self):
        return os.path.join(self.config, "kojiban", "kojiban.conf")

    def conf_text(self):
        try:
            with open(self.conf_path, encoding="utf-8", errors="replace") as conf:
                return conf.read()
        except FileNotFoundError:
            return None

    def write_duration(self, text):
        """The reminder's stored date, as the program writes it."""
        os.makedirs(os.path.dirname(self.conf_path), exist_ok=True)
        with open(self.conf_path, "w") as conf:
            conf.write(f"[Settings]\nDuration={text}\n")

    def stored_duration(self, path=None):
        """The reminder's date in the settings file (or in path), or None."""
        try:
            with open(path or self.conf_path, encoding="utf-8", errors="replace") as conf:
                for line in conf:
                    if line.startswith("Duration="):
                        return line[len("Duration="):].rstrip("\n")
        except (FileNotFoundError, NotADirectoryError):
            pass
        return None

    @staticmethod
    def days_from_today(days):
        moment = datetime.datetime.now() + datetime.timedelta(days=days)
        return moment.strftime("%Y-%m-%dT%H:%M:%S")

    # --- the browser --------------------------------------------------------------------

    def page(self, key=None):
        """The address of the site's page key, or without a key of the page script itself."""
        return f"{self.site_root}{PAGES_PATH}" + (f"?page={key}" if key is not None else "")

    def urls(self):
        with open(self.urls_log, encoding="utf-8", errors="replace") as log:
            return log.read().splitlines()

    def mark_urls(self):
        self._mark = len(self.urls())

    def new_urls(self):
        return self.urls()[self._mark:]

    def await_url(self, what, seconds=QUICK):
        """Waits for a URL handed over since the mark."""
        if not poll(self.new_urls, seconds, interval=0.02):
            raise AssertionError(f"{what}: no URL reached the browser")

    def expect_urls(self, what, *urls):
        """Exactly these URLs (in any order) since the mark, then marks. Waits for the
        stand-in browser, then a little longer, so that a second hand-over shows."""
        poll(lambda: len(self.new_urls()) >= len(urls), QUICK, interval=0.02)
        holds(lambda: len(self.new_urls()) <= len(urls), SECOND_URL,
              f"{what}: more URLs than expected: {self.new_urls()}")
        got = sorted(self.new_urls())
        assert got == sorted(urls), f"{what}: expected URLs {sorted(urls)}, got {got}"
        self.mark_urls()
