"""Fixtures of the end-to-end cases. CTest passes in the environment:
KOJIBAN (the program), LAYOUT (kojiban_layout), KOJIBAN_IDENTITY (the generated identity.h, for
the title), SITE_ROOT, E2E_SHOTS (screenshots) and KOJIBAN_SANITIZED (ON in the sanitizer tree,
where every wait is stretched).

With --ctest-cmake=FILE, the collection writes CTest's entries (harness/registry.py) instead of
running anything; with --ctest-check=FILE, it fails naming each collected case that FILE, as the
last configure wrote it, does not run."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
from types import SimpleNamespace

import pytest

sys.path.insert(0, os.path.dirname(__file__))

from harness.buses import AccessibilityBus, SessionBus  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.display import Xvfb  # noqa: E402
from harness.hands import Hands  # noqa: E402
from harness.names import LAYOUT_KEYS  # noqa: E402
from harness.program import Program  # noqa: E402
from harness import registry  # noqa: E402
from harness.wm import WindowManager  # noqa: E402


def pytest_addoption(parser):
    parser.addoption("--ctest-cmake", metavar="FILE",
                     help="write CTest's entries for the collected cases to FILE")
    parser.addoption("--ctest-check", metavar="FILE",
                     help="fail naming each collected case that FILE does not run")


def pytest_configure(config):
    for mark, text in registry.MARKS.items():
        config.addinivalue_line("markers", f"{mark}: {text}")


def pytest_collection_finish(session):
    config = session.config
    if config.getoption("ctest_cmake"):
        found, left_out = registry.entries(session.items)
        registry.write_cmake(config.getoption("ctest_cmake"), found, left_out)
    if config.getoption("ctest_check"):
        gone = registry.missing(config.getoption("ctest_check"), session.items)
        if gone:
            raise pytest.UsageError(
                "collected but not run by CTest (configure again: cmake -S .. -B . or make "
                "build):\n" + "\n".join(f"  {case}  (would be {name})" for case, name in gone))


def _required(name):
    value = os.environ.get(name)
    if not value:
        pytest.exit(f"{name} must be set (CTest sets it; see tests/README.md)", returncode=2)
    return value


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def _failed(request):
    return any(getattr(request.node, "report_" + when, None) is not None and
               getattr(request.node, "report_" + when).failed for when in ("setup", "call"))


class Layout(dict):
    """Where the windows put their controls, in pixels of the client area (below the menu bar,
    if any), as kojiban_layout prints them: KANJI_PICTURE=(220 145) is layout.KANJI_PICTURE, through
    harness.names.LAYOUT_KEYS."""

    def __getattr__(self, name):
        if name not in LAYOUT_KEYS:
            raise AttributeError(f"layout.{name} is not in harness.names.LAYOUT_KEYS")
        try:
            return self[LAYOUT_KEYS[name]]
        except KeyError:
            raise AttributeError(f"the layout tool printed no {LAYOUT_KEYS[name]}") from None


@pytest.fixture(scope="session")
def layout():
    tool = _required("LAYOUT")
    printed = subprocess.run([tool], check=True, capture_output=True, text=True).stdout
    found = Layout()
    for name, values in re.findall(r"^(\w+)=\(([-\d ]+)\)", printed, re.MULTILINE):
        found[name] = tuple(int(value) for value in values.split())
    assert found, f"the layout tool {tool} printed nothing usable: {printed!r}"
    return found


@pytest.fixture(scope="session")
def title():
    """The title of the program's windows, from the identity the build generated."""
    header = _required("KOJIBAN_IDENTITY")
    with open(header) as text:
        found = re.search(r'^#define KOJIBAN_TITLE "(.*)"$', text.read(), re.MULTILINE)
    assert found, f"no KOJIBAN_TITLE in {header}"
    return found.group(1)


@pytest.fixture
def case_name(request):
    """test_leaving[openbox] is leaving-openbox: the prefix of its screenshots and folder."""
    name = request.node.name.removeprefix("test_")
    return re.sub(r"[^\w.-]+", "-", name.replace("_", "-")).strip("-")


# Under /tmp itself, whatever TMPDIR says, and short: the program's socket lies a few folders
# below, and a Unix socket's path must stay under 108 bytes.
WORK_ROOT = "/tmp"


@pytest.fixture
def work(request, case_name):
    """The case's private folder (/tmp/kje2e-XXXXXXXX, its case named in the file `case`);
    removed when the case passes, kept for a look when it fails."""
    folder = tempfile.mkdtemp(prefix="kje2e-", dir=WORK_ROOT)
    with open(os.path.join(folder, "case"), "w") as note:
        note.write(request.node.nodeid + "\n")
    yield folder
    if _failed(request):
        print(f"\nkept {folder} ({case_name}) for a look")
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if name.endswith(".log") and os.path.getsize(path):
                with open(path, errors="replace") as log:
                    tail = "".join(log.readlines()[-20:])
                print(f"--- {path}\n{tail}")
        return
    # Some cases take rights away; give them back to remove the folder.
    for base, folders, files in os.walk(folder):
        for entry in folders:
            path = os.path.join(base, entry)
            if not os.path.islink(path):
                os.chmod(path, stat.S_IRWXU)
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def screen(work):
    """An Xvfb of the case's own."""
    xvfb = Xvfb(work)
    yield xvfb
    xvfb.stop()


@pytest.fixture
def desktop(screen, case_name):
    shots = os.environ.get("E2E_SHOTS") or os.path.join(tempfile.gettempdir(), "e2e-screenshots")
    return Desktop(screen, shots, case_name)


@pytest.fixture
def hands(screen, desktop):
    hands = Hands(screen, desktop)
    # Before any program starts: see hands.TYPED_CHARACTERS.
    hands.give_keys()
    return hands


@pytest.fixture
def wm():
    """The window manager's name; a case parametrises it to run under several
    (@pytest.mark.parametrize("wm", WINDOW_MANAGERS))."""
    return "none"


@pytest.fixture
def window_manager(wm, screen, desktop, work):
    """The running window manager, or None."""
    if wm == "none":
        yield None
        return
    manager = WindowManager(wm, screen, desktop, work)
    yield manager
    manager.stop()


@pytest.fixture
def program(request, work, screen, desktop, hands, window_manager):
    """The program, started by the case with program.start(name)."""
    site_root = _required("SITE_ROOT")
    program = Program(_required("KOJIBAN"), work, screen, site_root)
    yield program
    if _failed(request):
        try:
            print(f"\nscreenshot: {desktop.screenshot('failure')}")
            print(f"on the screen:\n{desktop.describe_screen()}")
        except Exception as error:  # the display itself may be what failed
            print(f"no screenshot: {error}")
        for copy in program.copies.values():
            print(f"{copy!r}: {copy.state()}")
    program.stop_all()


@pytest.fixture
def desktop_session(screen, window_manager, desktop, hands, program, layout):
    """Everything a story needs: the screen, the window manager (or None), the desktop's view,
    the hands, the program and the layout."""
    return SimpleNamespace(screen=screen, wm=window_manager, desktop=desktop, hands=hands,
                           program=program, layout=layout)


@pytest.fixture
def session_bus(work):
    bus = SessionBus(work)
    yield bus
    bus.stop()


@pytest.fixture
def accessibility_bus(work, screen, desktop, session_bus):
    bus = AccessibilityBus(work, screen, desktop, session_bus)
    yield bus
    bus.stop()
