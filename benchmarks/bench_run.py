#!/usr/bin/python3
"""A whole run of Velmora as a user meets it, beside a plain Qt program of the same job.

Both run as fresh processes on an X server of the benchmark's own (Xvfb with openbox), driven
through the XTEST extension as a user's keys and clicks would be, round after round in turn:
start, the splash (its real 9 s), the Read Me dialog paged once round its notes to Finish, the
statistics window, the first press with its two boxes, three Refresh, close. The plain program
is ReferenceJob.cpp; both read the notes file beside VELMORA.

Each step a user waits for is timed from what starts it to the last damage the X server reports
(the DAMAGE extension) on the window that shows its result, with that window quiet for 300 ms
after it; a window is watched from its creation on:
  - first paint: the process started, to the splash painted;
  - Read Me: the splash unmapped, to the dialog painted;
  - Next: a click on Next Tip, to the next note painted (all presses of a round pooled);
  - Finish: the click, to the statistics window painted;
  - first box: the first click on the button, to the computer-name box painted;
  - fields: the Return that dismisses the second box, to the fields painted;
  - Refresh: a later click, to the fields painted (three a round, pooled).
And of the whole run, from wait4: the peak resident memory and the processor time of all
threads; and the peak resident memory while the splash is up (VmHWM, read every 20 ms).

Reported: the medians of the rounds, the ratio to the plain program and the spread of the
ratios of single rounds (each round's figure over the plain program's in the same round).

Usage: bench_run.py VELMORA REFERENCE_JOB [ROUNDS]
"""
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, Xatom
from Xlib.ext import damage, xtest
from Xlib.protocol import event as xevent

QUIET = 0.3
# Goals as ratios to the plain program: at most these. The splash's memory is reported beside
# them, with no goal of its own: the whole run's peak is the one that counts.
GOALS = {"memory": 1.00, "cpu": 1.00, "first paint": 1.00, "Read Me": 1.00, "Next": 1.00,
         "Finish": 1.00, "first box": 0.80, "fields": 1.00, "Refresh": 1.00}


def start_server():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"], pass_fds=[write],
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("velmora: Xvfb did not start")
        number += chunk
    os.close(read)
    name = ":" + number.decode().strip()
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=name),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return name, [manager, server]


class Screen:
    """The server's reports of every top-level window: its creation, maps, unmaps and damage,
    each with the time it arrived."""

    def __init__(self, name):
        self.d = display.Display(name)
        self.d.set_error_handler(lambda *_: None)  # a window gone while it is looked at
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.atoms = {n: self.d.intern_atom(n) for n in (
            "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "WM_PROTOCOLS", "WM_DELETE_WINDOW",
            "_NET_SUPPORTING_WM_CHECK")}
        self.damage_base = self.d.query_extension("DAMAGE").first_event
        self.d.damage_query_version()
        self.damages, self.maps, self.unmaps = {}, {}, {}
        self.d.sync()

    def wait_manager(self):
        deadline = time.monotonic() + 60
        while self.root.get_full_property(self.atoms["_NET_SUPPORTING_WM_CHECK"],
                                          Xatom.WINDOW) is None:
            if time.monotonic() > deadline:
                sys.exit("velmora: the window manager did not start")
            self.pump(0.05)

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            while self.d.pending_events():
                self.handle(self.d.next_event(), time.monotonic())
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.d.fileno()], [], [], left)
            self.d.pending_events()

    def handle(self, e, now):
        if e.type == self.damage_base + damage.DamageNotifyCode:
            self.damages.setdefault(e.drawable.id, []).append(now)
        elif e.type == X.CreateNotify and e.parent.id == self.root.id:
            # Watched before it can be mapped: the client waits for the manager to map it.
            e.window.change_attributes(event_mask=X.StructureNotifyMask)
            e.window.damage_create(damage.DamageReportRawRectangles)
        elif e.type == X.MapNotify and e.event.id == e.window.id:
            self.maps.setdefault(e.window.id, []).append(now)
        elif e.type in (X.UnmapNotify, X.DestroyNotify) and e.event.id == e.window.id:
            self.unmaps.setdefault(e.window.id, []).append(now)

    def windows(self, pid):
        """The program's viewable windows: (window, title, transient)."""
        found = []
        for wid in list(self.maps):
            w = self.d.create_resource_object("window", wid)
            try:
                owner = w.get_full_property(self.atoms["_NET_WM_PID"], Xatom.CARDINAL)
                if not owner or owner.value[0] != pid:
                    continue
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                name = w.get_full_property(self.atoms["_NET_WM_NAME"], self.atoms["UTF8_STRING"])
                found.append((w, name.value.decode() if name else "",
                              w.get_wm_transient_for() is not None))
            except Exception:
                continue
        return found

    def wait_window(self, pid, predicate, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w, title, transient in self.windows(pid):
                if predicate(w, title, transient):
                    return w
            self.pump(0.01)
        raise RuntimeError("no window came")

    def key(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()
        return time.monotonic()

    def click(self, window, x, y):
        """Clicks at a place of the window; gives the moment the click was sent."""
        at = self.root.translate_coords(window, x, y)
        xtest.fake_input(self.d, X.MotionNotify, x=at.x, y=at.y)
        self.d.sync()
        self.pump(0.05)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()
        return time.monotonic()

    def close(self, window):
        message = xevent.ClientMessage(window=window, client_type=self.atoms["WM_PROTOCOLS"],
                                       data=(32, [self.atoms["WM_DELETE_WINDOW"], X.CurrentTime,
                                                  0, 0, 0]))
        window.send_event(message)
        self.d.sync()

    def painted(self, window, since):
        """Waits until the window is quiet, then gives the time from `since` to its last
        damage after it."""
        while True:
            self.pump(QUIET / 3)
            last = max((t for t in self.damages.get(window.id, []) if t >= since), default=None)
            if last is not None and time.monotonic() - last >= QUIET:
                return last - since
            if time.monotonic() - since > 30:
                raise RuntimeError("window %#x was never painted after %.3f: damaged at %r" % (
                    window.id, since, self.damages.get(window.id, [])))


def peak_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def design():
    """The statistics button's place and the window's client area, in twips, as the window's one
    table of its design (statistics/readings/StatisticsDesign.h) has them."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "statistics",
                        "readings", "StatisticsDesign.h")
    with open(path) as header:
        text = header.read()

    def figures(pattern):
        match = re.search(pattern, text)
        if not match:
            sys.exit("bench_run.py: %r is not in %s" % (pattern, path))
        return [int(figure) for figure in match.groups()]

    button = figures(r'showcommand = \{"showcommand", \{(\d+), (\d+), (\d+), (\d+)\}')
    # Below the button the client area keeps the margin the labels keep at its left edge.
    (margin,) = figures(r'\{"Label1", \{(\d+),')
    (width,) = figures(r"LineLength = (\d+);")
    return button, (width, button[1] + button[3] + margin)


# The statistics button's centre, at 15 twips to a pixel; Velmora's design stands centred on its
# maximised window.
(_left, _top, _width, _height), _client = design()
BUTTON = ((_left + _width // 2) // 15, (_top + _height // 2) // 15)
DESIGN = (_client[0] // 15, _client[1] // 15)


# The notes dialog's buttons, in twips at 15 to a pixel: Next Tip and Finish.
NEXT_TIP = ((4080 + 1215 // 2) // 15, (600 + 375 // 2) // 15)
FINISH = ((4080 + 1215 // 2) // 15, (120 + 375 // 2) // 15)


def centred(window, at):
    size = window.get_geometry()
    return (at[0] + max(0, (size.width - DESIGN[0]) // 2),
            at[1] + max(0, (size.height - DESIGN[1]) // 2))


def whole_run(screen, command, env, notes):
    figures = {"Next": [], "Refresh": []}
    # A new client gets the window ids of one gone: nothing of an earlier run is kept.
    screen.damages, screen.maps, screen.unmaps = {}, {}, {}
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stderr=subprocess.DEVNULL)
    pid = process.pid
    splash = screen.wait_window(pid, lambda w, title, transient: True)
    figures["first paint"] = screen.painted(splash, started)
    peak = None
    while splash.id not in screen.unmaps:
        peak = peak_kib(pid) or peak
        screen.pump(0.02)
    figures["splash"] = peak
    closed = screen.unmaps[splash.id][0]
    dialog = screen.wait_window(pid, lambda w, title, transient: title == "Read Me")
    figures["Read Me"] = screen.painted(dialog, closed)
    # Once round the notes, back at the first, which makes Finish usable.
    for _ in range(notes):
        figures["Next"].append(screen.painted(dialog, screen.click(dialog, *NEXT_TIP)))
    clicked = screen.click(dialog, *FINISH)
    window = screen.wait_window(pid, lambda w, title, transient:
                                title == "Velmora" and not transient)
    figures["Finish"] = screen.painted(window, clicked)
    button = centred(window, BUTTON)
    clicked = screen.click(window, *button)
    box = screen.wait_window(pid, lambda w, title, transient: transient)
    figures["first box"] = screen.painted(box, clicked)
    screen.key("Return")
    second = screen.wait_window(pid, lambda w, title, transient: transient and w.id != box.id)
    screen.painted(second, screen.maps[second.id][0])
    figures["fields"] = screen.painted(window, screen.key("Return"))
    if any(transient for _, _, transient in screen.windows(pid)):
        raise RuntimeError("a box of the first press stayed")
    for _ in range(3):
        figures["Refresh"].append(screen.painted(window, screen.click(window, *button)))
    screen.close(window)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        raise RuntimeError("%s ended with status %d" % (command[0], status))
    figures["memory"] = usage.ru_maxrss
    figures["cpu"] = usage.ru_utime + usage.ru_stime
    return figures


ROWS = [("Peak resident memory, whole run (MiB)", "memory", 1 / 1024),
        ("Processor time, all threads, whole run (ms)", "cpu", 1e3),
        ("Peak resident memory while the splash is up (MiB)", "splash", 1 / 1024),
        ("Process start to the splash painted (ms)", "first paint", 1e3),
        ("Splash closed to Read Me painted (ms)", "Read Me", 1e3),
        ("Next Tip to the note painted (ms)", "Next", 1e3),
        ("Finish to the statistics window painted (ms)", "Finish", 1e3),
        ("First click to the first box painted (ms)", "first box", 1e3),
        ("Last box dismissed to the fields painted (ms)", "fields", 1e3),
        ("Refresh to the fields painted (ms)", "Refresh", 1e3)]


def value(figures, key):
    v = figures[key]
    return statistics.median(v) if isinstance(v, list) else v


def report(results):
    ours, theirs = results["velmora"], results["job"]
    print("%-52s %9s %9s %7s %15s %6s" % ("Step (medians of %d rounds)" % len(ours), "Velmora",
                                          "Plain Qt", "Ratio", "Rounds' ratios", "Goal"))
    met = True
    for title, key, scale in ROWS:
        pooled = lambda runs: statistics.median(
            [x for r in runs for x in (r[key] if isinstance(r[key], list) else [r[key]])])
        a, b = pooled(ours) * scale, pooled(theirs) * scale
        ratios = sorted(value(o, key) / value(t, key) for o, t in zip(ours, theirs))
        goal = GOALS.get(key)
        ok = goal is None or a / b <= goal
        met = met and ok
        print("%-52s %9.2f %9.2f %6.2fx %6.2f to %4.2f %6s%s" % (
            title, a, b, a / b, ratios[0], ratios[-1],
            "%.2fx" % goal if goal is not None else "-", "" if ok else "  (not met)"))
    print("every goal met" if met else "not every goal met")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    velmora, job = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    notes_file = os.path.join(os.path.dirname(os.path.abspath(velmora)), "TIPOFDAY.TXT")
    with open(notes_file, "rb") as handle:
        notes = len([line for line in handle.read().splitlines() if line.strip()])
    name, servers = start_server()
    config = tempfile.mkdtemp()
    try:
        screen = Screen(name)
        screen.wait_manager()
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        results = {"velmora": [], "job": []}
        runs = [("velmora", [velmora]), ("job", [job, notes_file])]
        for index in range(rounds + 1):
            # Turn about, so that a slow spell of the machine falls on both alike.
            for who, command in (runs if index % 2 == 0 else runs[::-1]):
                # Each run its own settings: the dialog shows every time.
                home = tempfile.mkdtemp(dir=config)
                figures = whole_run(screen, command, dict(env, XDG_CONFIG_HOME=home), notes)
                # The first round warms the file cache and the server for both.
                if index > 0:
                    results[who].append(figures)
        report(results)
    finally:
        for p in servers:
            p.terminate()
            p.wait()
        shutil.rmtree(config, ignore_errors=True)


if __name__ == "__main__":
    main()
