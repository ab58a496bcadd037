#!/usr/bin/python3
"""A whole run of Velmora as a user meets it, beside a plain Qt program doing the same.

Both run as fresh processes on an X server of the benchmark's own (Xvfb with openbox), driven
through the XTEST extension as a user's keys and clicks would be. Velmora: start, the splash
(its real 9 s), the Read Me dialog paged round to Finish, the statistics window, the first
press with its two boxes, three Refresh, close. The reference (ReferenceRun.cpp): start, its
window, the first click with its two boxes, three clicks, close. Rounds alternate the two.

Reported, as medians of the rounds:
  - peak resident memory of the whole run (the kernel's ru_maxrss at the end) and the
    processor time of all threads (user + system);
  - peak resident memory during the splash (VmHWM read every 20 ms while it is on screen, the
    last reading before it goes, and the reading a second after it maps), beside the peak of
    the reference's window at its designed size a second after it maps;
  - each press, from the click (for the first, from the Return that dismisses its last box)
    to the last damage the X server reports on the window (the DAMAGE extension), with the
    window quiet for 300 ms after it.

With JOB (ReferenceJob.cpp), the same whole run is also measured against a plain Qt program of
the whole job: the same splash, notes dialog and window, driven the same way, with the notes
file beside VELMORA.

Usage: bench_run.py VELMORA REFERENCE [ROUNDS [JOB]]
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
GOALS = {"memory": 1.05, "cpu": 1.25, "splash": 1.05, "press": 1.2}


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
    manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=name),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return name, [manager, server]


class Screen:
    def __init__(self, name):
        self.d = display.Display(name)
        self.root = self.d.screen().root
        self.clients_atom = self.d.intern_atom("_NET_CLIENT_LIST")
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.delete = self.d.intern_atom("WM_DELETE_WINDOW")
        self.damage_base = self.d.query_extension("DAMAGE").first_event
        self.d.damage_query_version()
        self.damaged = []

    def windows(self, pid):
        """The program's viewable client windows: (window, title, transient)."""
        found = []
        prop = self.root.get_full_property(self.clients_atom, Xatom.WINDOW)
        for wid in (prop.value if prop else []):
            w = self.d.create_resource_object("window", wid)
            try:
                owner = w.get_full_property(self.d.intern_atom("_NET_WM_PID"), Xatom.CARDINAL)
                if not owner or owner.value[0] != pid:
                    continue
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                name = w.get_full_property(self.d.intern_atom("_NET_WM_NAME"),
                                           self.d.intern_atom("UTF8_STRING"))
                title = name.value.decode() if name else ""
                transient = w.get_wm_transient_for() is not None
                found.append((w, title, transient))
            except Exception:
                continue
        return found

    def wait_window(self, pid, predicate, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w, title, transient in self.windows(pid):
                if predicate(title, transient):
                    return w
            self.pump(0.02)
        raise RuntimeError("no window came")

    def pump(self, seconds):
        """Reads the server's events for a while, noting when each damage arrived."""
        deadline = time.monotonic() + seconds
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == self.damage_base + damage.DamageNotifyCode:
                    self.damaged.append(time.monotonic())
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.d.fileno()], [], [], left)
            # Reads what arrived without blocking on an empty queue.
            self.d.pending_events()

    def key(self, *names):
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        for c in codes:
            xtest.fake_input(self.d, X.KeyPress, c)
        for c in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def click(self, window, x, y):
        at = self.root.translate_coords(window, x, y)
        xtest.fake_input(self.d, X.MotionNotify, x=at.x, y=at.y)
        self.d.sync()
        self.pump(0.05)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def close(self, window):
        message = xevent.ClientMessage(window=window, client_type=self.protocols,
                                       data=(32, [self.delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        self.d.sync()

    def painted_after(self, since):
        """Waits until the window is quiet, then gives the last damage after `since`."""
        while True:
            self.pump(QUIET)
            last = max((t for t in self.damaged if t >= since), default=None)
            if last is not None and time.monotonic() - last >= QUIET:
                return last - since
            if time.monotonic() - since > 10:
                raise RuntimeError("the window was never painted after the press")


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


def centred(window, at):
    size = window.get_geometry()
    return (at[0] + max(0, (size.width - DESIGN[0]) // 2),
            at[1] + max(0, (size.height - DESIGN[1]) // 2))


# The notes dialog's buttons, 1215 x 375 twips at 4080, 600 (Next Tip) and 4080, 120 (Finish).
NEXT_TIP = ((4080 + 1215 // 2) // 15, (600 + 375 // 2) // 15)
FINISH = ((4080 + 1215 // 2) // 15, (120 + 375 // 2) // 15)


def presses(screen, pid, window, button):
    """The first press and three more; each from its click to its last damage."""
    window.damage_create(damage.DamageReportRawRectangles)
    screen.pump(0.5)
    figures = []
    screen.click(window, *button)
    boxes = []
    for _ in range(2):
        # A box of its own: the first may still be on screen as it goes.
        box = screen.wait_window(pid, lambda title, transient: transient)
        while box.id in boxes:
            screen.pump(0.01)
            box = screen.wait_window(pid, lambda title, transient: transient)
        boxes.append(box.id)
        screen.pump(0.2)
        screen.key("Return")
        since = time.monotonic()
    figures.append(screen.painted_after(since))
    if any(transient for _, _, transient in screen.windows(pid)):
        raise RuntimeError("a box of the first press stayed")
    for _ in range(3):
        screen.pump(0.3)
        screen.click(window, *button)
        figures.append(screen.painted_after(time.monotonic()))
    return figures


def finish(screen, process, window):
    screen.close(window)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError("the program ended with status %d" % status)
    return usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def run_velmora(screen, program, env):
    command = program if isinstance(program, list) else [program]
    process = subprocess.Popen(command, env=env, stderr=subprocess.DEVNULL)
    pid = process.pid
    # The splash is the program's first window (its title is empty; Qt names it after the
    # program).
    splash = screen.wait_window(pid, lambda title, transient: True)
    mapped = time.monotonic()
    during, one_second = None, None
    while any(w == splash for w, _, _ in screen.windows(pid)):
        during = peak_kib(pid) or during
        if one_second is None and time.monotonic() - mapped >= 1:
            one_second = during
        screen.pump(0.02)
    dialog = screen.wait_window(pid, lambda title, transient: title == "Read Me")
    screen.pump(0.3)
    # Round the eight notes of the notes file beside the program, then Finish.
    for _ in range(8):
        screen.click(dialog, *NEXT_TIP)
        screen.pump(0.05)
    screen.click(dialog, *FINISH)
    window = screen.wait_window(pid,
                                lambda title, transient: title == "Velmora" and not transient)
    screen.pump(0.5)
    figures = presses(screen, pid, window, centred(window, BUTTON))
    memory, cpu = finish(screen, process, window)
    return {"splash": during, "splash_1s": one_second, "memory": memory, "cpu": cpu,
            "presses": figures}


def run_reference(screen, program, env):
    # The window of seventeen fields at its designed size, a second after it maps.
    process = subprocess.Popen([program, "designed"], env=env, stderr=subprocess.DEVNULL)
    window = screen.wait_window(process.pid, lambda title, transient: title == "Velmora")
    screen.pump(1.0)
    shown = peak_kib(process.pid)
    finish(screen, process, window)
    # The whole run, maximised as the statistics window is.
    process = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
    pid = process.pid
    window = screen.wait_window(pid, lambda title, transient: title == "Velmora")
    screen.pump(0.5)
    figures = presses(screen, pid, window, BUTTON)
    memory, cpu = finish(screen, process, window)
    return {"splash": shown, "splash_1s": shown, "memory": memory, "cpu": cpu,
            "presses": figures}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    velmora, reference = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    job = sys.argv[4] if len(sys.argv) > 4 else None
    name, servers = start_server()
    config = tempfile.mkdtemp()
    try:
        screen = Screen(name)
        time.sleep(0.5)
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        results = {"velmora": [], "reference": [], "job": []}
        runs = [("velmora", run_velmora, velmora), ("reference", run_reference, reference)]
        if job:
            notes = os.path.join(os.path.dirname(os.path.abspath(velmora)), "TIPOFDAY.TXT")
            runs.append(("job", run_velmora, [job, notes]))
        for index in range(rounds + 1):
            for who, run, program in runs:
                # Each run its own settings: the dialog shows every time.
                home = tempfile.mkdtemp(dir=config)
                result = run(screen, program, dict(env, XDG_CONFIG_HOME=home))
                # The first round warms the file cache and the server for both.
                if index > 0:
                    results[who].append(result)
        report(results)
    finally:
        for p in servers:
            p.terminate()
            p.wait()
        shutil.rmtree(config, ignore_errors=True)


def report(results):
    def median(who, key, index=None):
        # A slice of the presses pools them: the later presses of all rounds together.
        if isinstance(index, slice):
            values = [v for r in results[who] for v in r[key][index]]
        else:
            values = [r[key] if index is None else r[key][index] for r in results[who]]
        return statistics.median(values)

    rows = [("Peak resident memory, whole run (MiB)", "memory", None, 1 / 1024, "memory"),
            ("CPU time, all threads, whole run (s)", "cpu", None, 1, "cpu"),
            ("Peak resident memory, during the splash (MiB)", "splash", None, 1 / 1024,
             "splash"),
            ("Peak resident memory, 1 s after the splash maps (MiB)", "splash_1s", None,
             1 / 1024, "splash"),
            ("First press, last box dismissed to painted (ms)", "presses", 0, 1e3, "press")]
    rows += [("Later press (Refresh, all three), click to painted (ms)", "presses",
              slice(1, None), 1e3, "press")]
    job = bool(results["job"])
    print("%-56s %10s %10s %7s %6s" % ("Benchmark", "Velmora", "Reference", "Ratio", "Goal") +
          (" %10s %7s" % ("Whole job", "Ratio") if job else ""))
    for title, key, index, scale, goal in rows:
        ours = median("velmora", key, index) * scale
        theirs = median("reference", key, index) * scale
        line = "%-56s %10.2f %10.2f %6.2fx %5.2fx" % (title, ours, theirs, ours / theirs,
                                                       GOALS[goal])
        if job:
            whole = median("job", key, index) * scale
            line += " %10.2f %6.2fx" % (whole, ours / whole)
        print(line)
    print("(medians of %d rounds; the reference is ReferenceRun; for the splash, its window at "
          "its designed size a second after it maps)" % len(results["velmora"]))
    if job:
        print("(the whole job is ReferenceJob: the same splash, notes dialog and window in plain "
              "Qt, run and driven as Velmora is)")


if __name__ == "__main__":
    main()
