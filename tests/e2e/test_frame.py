"""Where the first window appears: the main window's frame is mapped where it stays, centred
with the frame the window manager draws, start after start; it never shows first elsewhere and
then moves by the frame's margins."""

import select
import threading

import pytest
from Xlib import X, Xatom
from Xlib import display as xdisplay
from Xlib import error as xerror
from Xlib.protocol import event as xevent

from harness.checks import expect_frame_centred
from harness.names import ROLE
from harness.waiting import STARTUP, poll
from harness.wm import MANAGERS, WINDOW_MANAGERS, Story, stories

STARTS = 5


class MapRecorder:
    """Every top-level window (a manager's frame, or the client itself with none) as the X server
    reports it on a connection of its own: its place when first shown and each move after. A
    frame is shown once it is mapped and larger than a pixel: KWin maps its frame as 1x1 at 0,0
    before it sizes and places it around the client."""

    def __init__(self, screen_name):
        self.x = xdisplay.Display(screen_name)
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()
        self.place = {}
        self.size = {}
        self.mapped = set()
        self.mapped_at = {}
        self.moves = {}

    def pump(self):
        self.x.sync()
        while self.x.pending_events():
            event = self.x.next_event()
            if event.send_event:
                continue
            if event.type == X.CreateNotify:
                self.place[event.window.id] = (event.x, event.y)
                self.size[event.window.id] = (event.width, event.height)
            elif event.type == X.ReparentNotify and event.parent.id == self.root.id:
                self.place[event.window.id] = (event.x, event.y)
            elif event.type == X.ConfigureNotify:
                wid, where = event.window.id, (event.x, event.y)
                if wid in self.mapped_at and where != self.place.get(wid):
                    self.moves.setdefault(wid, []).append(where)
                self.place[wid] = where
                self.size[wid] = (event.width, event.height)
                self._maybe_shown(wid)
            elif event.type == X.MapNotify:
                self.mapped.add(event.window.id)
                self._maybe_shown(event.window.id)
            elif event.type == X.DestroyNotify:
                for record in (self.place, self.size, self.mapped_at, self.moves):
                    record.pop(event.window.id, None)
                self.mapped.discard(event.window.id)

    def _maybe_shown(self, wid):
        width, height = self.size.get(wid, (0, 0))
        if wid in self.mapped and width > 1 and height > 1:
            self.mapped_at.setdefault(wid, self.place.get(wid))

    def manager_settled(self, seconds):
        """Whether the manager answers a request for a frame, as it does once it has settled:
        one that has just started drops what comes during its own start, so the request is
        made again until an answer comes."""
        probe = self.root.create_window(0, 0, 100, 100, 0, X.CopyFromParent)
        extents = self.x.intern_atom("_NET_FRAME_EXTENTS")
        request = xevent.ClientMessage(window=probe, client_type=self.x.intern_atom(
            "_NET_REQUEST_FRAME_EXTENTS"), data=(32, [0] * 5))

        def answered():
            if probe.get_full_property(extents, Xatom.CARDINAL):
                return True
            self.root.send_event(request, event_mask=X.SubstructureRedirectMask |
                                 X.SubstructureNotifyMask)
            self.x.flush()
            return False

        settled = poll(answered, seconds, interval=0.1)
        probe.destroy()
        self.pump()
        return bool(settled)

    def top_level(self, wid):
        """The child of the root that holds the window: its frame, or itself with no manager."""
        while True:
            tree = self.x.create_resource_object("window", wid).query_tree()
            if tree.parent.id == self.root.id:
                return wid
            wid = tree.parent.id

    def close(self):
        self.x.close()


@pytest.mark.ctest("{desk}_first_window")
@pytest.mark.parametrize("wm", stories(WINDOW_MANAGERS, Story.FIRST_WINDOW))
def test_first_window_appears_where_it_stays(desktop_session):
    desktop, program, manager = (desktop_session.desktop, desktop_session.program,
                                 desktop_session.wm)
    recorder = MapRecorder(desktop_session.screen.name)
    try:
        # A manager that answers no frame request for a window it has yet to map is taken as
        # settled once it shows a window (the fixture waits for that).
        if manager and MANAGERS[manager.key].answers_frame_request:
            assert recorder.manager_settled(STARTUP), f"{manager.name} answers no frame request"
        for start in range(1, STARTS + 1):
            copy = program.start(f"start{start}")
            main = desktop.wait_for(STARTUP, role=ROLE.main)
            # Centred with its frame once the manager has framed it ...
            expect_frame_centred(desktop, main, manager)
            recorder.pump()
            try:
                frame = recorder.top_level(main.id)
            except xerror.XError:
                pytest.fail(f"start {start}: the main window went away")
            settled = recorder.place.get(frame)
            # ... and that is where the frame was when it was first shown, with no move since.
            assert poll(lambda: (recorder.pump(), frame in recorder.mapped_at)[1], 2), \
                f"start {start}: the main window's frame {frame:#x} was never seen shown"
            first = recorder.mapped_at[frame]
            assert first == settled and not recorder.moves.get(frame), (
                f"start {start} under {manager.name if manager else 'no window manager'}: the "
                f"frame was shown at {first}, then moved to {recorder.moves.get(frame)}")
            copy.kill()
            desktop.gone(role=ROLE.main)
    finally:
        recorder.close()


class FakeManager:
    """Just enough of a window manager for one case: it names itself on the root, offers what
    `SUPPORTED` lists, and hands each event it asked for to `handle` on a thread of its own."""

    SUPPORTED = ()
    EVENT_MASK = X.SubstructureNotifyMask

    def __init__(self, screen_name):
        self.x = xdisplay.Display(screen_name)
        self.root = self.x.screen().root
        check = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
        supporting = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        for where in (self.root, check):
            where.change_property(supporting, Xatom.WINDOW, 32, [check.id])
        self.root.change_property(self.x.intern_atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                  [self.x.intern_atom(name) for name in self.SUPPORTED])
        self.root.change_attributes(event_mask=self.EVENT_MASK)
        self.extents = self.x.intern_atom("_NET_FRAME_EXTENTS")
        self.x.sync()
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.stopping:
            if not self.x.pending_events():
                select.select([self.x.fileno()], [], [], 0.05)
                continue
            self.handle(self.x.next_event())
            self.x.flush()

    def handle(self, event):
        raise NotImplementedError

    def close(self):
        self.stopping = True
        self.thread.join()
        self.x.close()


class StaleFrameManager(FakeManager):
    """Answers _NET_REQUEST_FRAME_EXTENTS as a manager does that first hands back the "no frame"
    left by an earlier window with the same id: zeros the first time a window asks, its real
    frame after that. It neither frames nor places anything."""

    SUPPORTED = ("_NET_REQUEST_FRAME_EXTENTS",)
    FRAME = (10, 10, 40, 10)  # left, right, top, bottom

    def __init__(self, screen_name):
        self.asked = {}  # window id -> requests so far
        super().__init__(screen_name)
        self.request = self.x.intern_atom("_NET_REQUEST_FRAME_EXTENTS")

    def handle(self, event):
        if event.type != X.ClientMessage or event.client_type != self.request:
            return
        count = self.asked[event.window.id] = self.asked.get(event.window.id, 0) + 1
        frame = self.FRAME if count > 1 else (0, 0, 0, 0)
        event.window.change_property(self.extents, Xatom.CARDINAL, 32, list(frame))


class OwnPlaceManager(FakeManager):
    """A manager that cannot be asked for a frame in advance and puts a new window where its own
    rules say, whatever the window asked for, then does as it is asked."""

    SUPPORTED = ("_NET_FRAME_EXTENTS",)
    EVENT_MASK = X.SubstructureRedirectMask | X.SubstructureNotifyMask
    FRAME = (6, 6, 30, 6)  # left, right, top, bottom
    PLACE = (17, 23)

    def handle(self, event):
        if event.type == X.MapRequest:
            event.window.change_property(self.extents, Xatom.CARDINAL, 32, list(self.FRAME))
            event.window.configure(x=self.PLACE[0], y=self.PLACE[1])
            event.window.map()
        elif event.type == X.ConfigureRequest:
            asked = {name: getattr(event, name) for name, bit in
                     (("x", X.CWX), ("y", X.CWY), ("width", X.CWWidth), ("height", X.CWHeight))
                     if event.value_mask & bit}
            event.window.configure(**asked)


@pytest.mark.ctest("e2e_frame_asked_again")
def test_no_frame_at_first_is_asked_again(desktop_session):
    """A first "no frame" may be stale: the program asks once more and places its first window
    by the frame that the second answer gives."""
    desktop, program = desktop_session.desktop, desktop_session.program
    manager = StaleFrameManager(desktop_session.screen.name)
    recorder = MapRecorder(desktop_session.screen.name)
    try:
        program.start("start")
        main = desktop.wait_for(STARTUP, role=ROLE.main)
        assert manager.asked.get(main.id) == 2, \
            f"the main window asked for its frame {manager.asked.get(main.id, 0)} times, not twice"
        assert poll(lambda: (recorder.pump(), main.id in recorder.mapped_at)[1], 2), \
            "the main window was never seen mapped"
        x, y = recorder.mapped_at[main.id]
        _, _, w, h = desktop.geometry(main)
        left, right, top, bottom = StaleFrameManager.FRAME
        want = ((desktop.screen.width - w - left - right) // 2 + left,
                (desktop.screen.height - h - top - bottom) // 2 + top)
        assert abs(x - want[0]) <= 3 and abs(y - want[1]) <= 3, \
            f"the main window was first shown at {x},{y}, not at {want} inside its frame"
    finally:
        recorder.close()
        manager.close()


@pytest.mark.ctest("e2e_frame_placed_elsewhere")
def test_a_window_placed_elsewhere_by_the_manager_is_centred(desktop_session):
    """A manager that gives no frame in advance is asked to centre the frame itself; one that
    places the window by its own rules instead has it moved to the centre once it is framed."""
    desktop, program = desktop_session.desktop, desktop_session.program
    manager = OwnPlaceManager(desktop_session.screen.name)
    try:
        program.start("start")
        main = desktop.wait_for(STARTUP, role=ROLE.main)
        left, right, top, bottom = OwnPlaceManager.FRAME
        _, _, w, h = desktop.geometry(main)
        want = ((desktop.screen.width - w - left - right) // 2 + left,
                (desktop.screen.height - h - top - bottom) // 2 + top)
        near = lambda: all(abs(a - b) <= 1 for a, b in zip(desktop.geometry(main)[:2], want))
        assert poll(near, 2), \
            f"the main window stays at {desktop.geometry(main)[:2]}, not at {want} in its frame"
    finally:
        manager.close()
