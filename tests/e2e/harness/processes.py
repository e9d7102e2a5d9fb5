"""Programs of the desktop's own (a window manager, a clipboard manager) beside the case."""

import os
import signal
import subprocess


def start_desktop_program(name, command, screen, work):
    """Starts the program on the screen, with a home of its own under work/NAME and its output
    in work/NAME.log. It runs in a session of its own, so that stop_desktop_program() ends it
    with all it started. Returns (process, log path)."""
    home = os.path.join(work, name)
    for folder in ("config", "run"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    log_path = os.path.join(work, f"{name}.log")
    environment = {
        "DISPLAY": screen.name, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"), "PATH": "/usr/bin:/bin",
        "NO_AT_BRIDGE": "1",
    }
    with open(log_path, "wb") as log:
        process = subprocess.Popen(command, env=environment, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
    return process, log_path


def stop_desktop_program(process, grace=2):
    """Ends the program's session: politely, then for good grace seconds later (not scaled:
    a program that ignores SIGTERM is killed all the same)."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
