#!/usr/bin/python3
"""One run of the real program as a person uses it, under a real display server.

x11: under Xvfb, driven with xdotool, with a screenshot of each window in the output folder;
then a second run at a scale of 1.5 (QT_SCALE_FACTOR). After a Refresh at each scale the
statistics window is photographed and every field's whole reading read from the bus.
wayland: under a headless Weston with Qt's wayland platform, driven through the
accessibility actions (Wayland lets no client inject input into another).
Both read what the windows show through the accessibility bus (AT-SPI), so the texts checked
are the ones a screen reader hears. Run inside `dbus-run-session`.

usage: e2e.py PROGRAM OUTPUT_DIR [x11|wayland]
The waits and the time limit are the harness's (harness.py): VELMORA_E2E_ROOM,
VELMORA_E2E_TRACE_AFTER.
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

from harness import ROOM, children, fail, run, shutdown, start, start_xvfb, wait_for, x_click
import harness

PROGRAM, OUT = sys.argv[1], sys.argv[2]
MODE = sys.argv[3] if len(sys.argv) > 3 else "x11"
WAYLAND = MODE == "wayland"
os.makedirs(OUT, exist_ok=True)


def start_weston(runtime_dir):
    socket = "velmora-e2e-%d" % os.getpid()
    start(["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"],
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("Weston", lambda: os.path.exists(os.path.join(runtime_dir, socket)))
    return socket


def screenshot(name):
    if WAYLAND:
        return
    harness.screenshot(os.path.join(OUT, name + ".png"))


DESKTOP_ID = "org.velmora.Velmora"
# The class half of WM_CLASS is the desktop entry's id, so that a desktop ties the windows to
# their launcher; the instance half is the program's file name.
WM_CLASS = 'WM_CLASS(STRING) = "velmora", "%s"' % DESKTOP_ID


def x_windows():
    if WAYLAND:
        return []
    ids = run("xdotool", "search", "--onlyvisible", "--class", "^%s$" % DESKTOP_ID.replace(".", "\\.")).split()
    return [(wid, run("xprop", "-id", wid)) for wid in ids]


class XEvents(threading.Thread):
    """Times the X server's reports of each new top-level window, on a connection of its own:
    when it is first mapped, when it is unmapped, and each size it is given."""

    def __init__(self, name):
        super().__init__(daemon=True)
        self.connection = xdisplay.Display(name)
        self.connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.connection.sync()
        self.lock = threading.Lock()
        self.maps = {}     # window id -> times it was mapped
        self.unmaps = {}   # window id -> times it was unmapped or destroyed
        self.sizes = {}    # window id -> (time, width, height) of each configure

    def note(self, table, wid, value):
        with self.lock:
            table.setdefault(wid, []).append(value)

    def run(self):
        # A window gone before it was watched is no error of the program's.
        self.connection.set_error_handler(lambda *_: None)
        while True:
            try:
                event = self.connection.next_event()
            except Exception:  # the server went away at the end of the run
                return
            now = time.monotonic()
            if event.type == X.CreateNotify:
                try:
                    event.window.change_attributes(event_mask=X.StructureNotifyMask)
                    self.connection.sync()
                    if event.window.get_attributes().map_state != X.IsUnmapped:
                        self.note(self.maps, event.window.id, now)
                except Exception:  # a window already gone
                    pass
            # Reported both to the root (its child) and to the window itself: once each.
            elif event.type == X.MapNotify and event.event.id == event.window.id:
                self.note(self.maps, event.window.id, now)
            elif event.type in (X.UnmapNotify, X.DestroyNotify) and \
                    event.event.id == event.window.id:
                self.note(self.unmaps, event.window.id, now)
            elif event.type == X.ConfigureNotify and event.event.id == event.window.id:
                self.note(self.sizes, event.window.id, (now, event.width, event.height))

    def get(self, table, wid):
        with self.lock:
            return list(table.get(wid, []))


# The scale factor of the program's run: Qt 6.4 reports extents on the accessibility bus in
# its logical pixels, which xdotool's device pixels are that many times.
scale_of_run = 1.0


def click(accessible):
    if WAYLAND:
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)
        return
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x_click(round((box.x + box.width / 2) * scale_of_run),
            round((box.y + box.height / 2) * scale_of_run))


def descendants(accessible):
    try:
        for child in accessible:
            if child is None:
                continue
            yield child
            yield from descendants(child)
    except Exception:  # a window closing while it is walked
        return


def program_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Velmora":
            return app
    return None


def top_windows():
    try:
        app = program_app()
        return [w for w in app] if app is not None else []
    except Exception:  # the tree changed under the walk; the caller looks again
        return []


def window_named(role, name):
    for window in top_windows():
        try:
            if window is not None and window.getRoleName() == role and window.name == name:
                return window
        except Exception:  # a window that closed while it was looked at
            continue
    return None


def find(root, role, name=None):
    for acc in descendants(root):
        try:
            if acc.getRoleName() == role and (name is None or acc.name == name):
                return acc
        except Exception:
            continue
    return None


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def text_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return accessible.name


def spoken(caption):
    """A caption as it reads aloud: "&&" shows one "&", a single "&" marks the next key."""
    return caption.replace("&&", "\0").replace("&", "").replace("\0", "&")


def pump_events(seconds):
    """Lets the accessibility events that arrived reach their listeners."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


# What the window manager shows and does (x11 only).
def x_window(wid):
    return connection.create_resource_object("window", int(wid))


def client_rect(wid):
    window = x_window(wid)
    geometry = window.get_geometry()
    origin = window.translate_coords(connection.screen().root, 0, 0)
    return (-origin.x, -origin.y, geometry.width, geometry.height)


def frame_rect(wid):
    x, y, width, height = client_rect(wid)
    extents = x_window(wid).get_full_property(connection.intern_atom("_NET_FRAME_EXTENTS"),
                                              Xatom.CARDINAL)
    left, right, top, bottom = extents.value if extents else (0, 0, 0, 0)
    return (x - left, y - top, width + left + right, height + top + bottom)


def window_states(wid):
    value = x_window(wid).get_full_property(connection.intern_atom("_NET_WM_STATE"), Xatom.ATOM)
    return [connection.get_atom_name(a) for a in value.value] if value else []


def shown_normally(wid):
    """Mapped, in the normal state (neither iconic nor maximised nor hidden)."""
    window = x_window(wid)
    wm_state = window.get_full_property(connection.intern_atom("WM_STATE"),
                                        connection.intern_atom("WM_STATE"))
    return (window.get_attributes().map_state == X.IsViewable and wm_state is not None and
            wm_state.value[0] == 1 and not window_states(wid))


def title_buttons(wid):
    """The window manager's buttons on the window's title bar, left to right (openbox:
    minimise, maximise, close)."""
    root = connection.screen().root
    frame = x_window(wid)
    while frame.query_tree().parent.id != root.id:
        frame = frame.query_tree().parent
    fx, fy, fw, _ = frame_rect(wid)
    client_top = client_rect(wid)[1]
    found = []

    def walk(window):
        for child in window.query_tree().children:
            geometry = child.get_geometry()
            origin = child.translate_coords(root, 0, 0)
            x, y = -origin.x, -origin.y
            if (child.get_attributes().map_state == X.IsViewable and
                    geometry.width == geometry.height and geometry.width < 30 and
                    y >= fy and y + geometry.height <= client_top and x > fx + fw // 2):
                found.append((x + geometry.width // 2, y + geometry.height // 2))
            walk(child)
    walk(frame)
    return sorted(found)


ELLIPSIS = "\u2026"
DESCRIBED = "Read-only. Filled when the button below is pressed."
FIELDS = ["User Name :", "Total Physical Memory (Bytes)", "Total Available Memory (Bytes)",
          "Total Disk Space (Bytes)", "Total Free Disk Space (Bytes)", "Current Drive",
          "Screen Resolution", "Number of Colors :", "Total Virtual Memory (Bytes)",
          "Total Available Virtual Memory (Bytes)", "Operating System", "Version",
          "Build Number", "Service Pack", "Processor",
          "No. of Function Keys in your Keyboard :", "Number of System Colors :"]


def mount_point(path):
    path = os.path.realpath(path)
    while not os.path.ismount(path):
        path = os.path.dirname(path)
    return path


def pretty_name():
    import shlex
    for path in ("/etc/os-release", "/usr/lib/os-release"):
        try:
            with open(path) as handle:
                for line in handle:
                    if line.startswith("PRETTY_NAME="):
                        return " ".join(shlex.split(line[len("PRETTY_NAME="):]))
        except OSError:
            continue
    return None


def check_readings(stats, user, scale):
    """Every field's whole reading is there for a screen reader, whatever the screen shows."""
    fields = {f.name: f for f in descendants(stats) if f.getRoleName() == "text"}
    missing = [name for name in FIELDS if name not in fields]
    if missing:
        fail("fields not found by their labels at scale %s: %s" % (scale, missing))
    readings = {name: text_of(fields[name]) for name in FIELDS}
    for name, reading in readings.items():
        if not reading or ELLIPSIS in reading:
            fail("at scale %s the field %r reads %r" % (scale, name, reading))
        # Described as a field is, or, when the screen shows it cut, by its whole reading.
        description = fields[name].description
        if description not in (DESCRIBED, reading):
            fail("at scale %s the field %r is described as %r" % (scale, name, description))
    expected = {"User Name :": user, "Screen Resolution": "1280 X 1024",
                "Number of Colors :": "16777216",
                "Current Drive": mount_point(os.path.dirname(PROGRAM))}
    if pretty_name():
        expected["Service Pack"] = pretty_name().encode()[:127].decode(errors="ignore")
    for name, value in expected.items():
        if readings[name] != value:
            fail("at scale %s the field %r reads %r, not %r" % (scale, name, readings[name],
                                                                value))
    print("scale %s: all %d readings whole, %s" % (scale, len(FIELDS), readings), flush=True)


# The readings that move from one moment to the next, and how far two processes' readings of
# them taken a moment apart may differ (other programs meanwhile, each its own address space).
MOVING = {"Total Available Memory (Bytes)": 2 << 30,
          "Total Available Virtual Memory (Bytes)": 1 << 30,
          "Total Free Disk Space (Bytes)": 2 << 30}


def check_command_line(stats):
    """velmora --readings on the same display prints what the window's fields read, in the
    window's order, then the computer name and the system folder."""
    shown = {f.name: text_of(f) for f in descendants(stats) if f.getRoleName() == "text"}
    # A runtime folder, without which Qt warns; the window's own run has the same.
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    result = subprocess.run([PROGRAM, "--readings"],
                            env=dict(env, XDG_RUNTIME_DIR=env.get("XDG_RUNTIME_DIR", runtime)),
                            capture_output=True, text=True, timeout=ROOM)
    if result.returncode != 0 or result.stderr:
        fail("velmora --readings ended with %d, saying %r" % (result.returncode, result.stderr))
    lines = result.stdout.split("\n")
    if len(lines) != len(FIELDS) + 3 or lines[-1] != "":
        fail("velmora --readings printed %r" % result.stdout)
    for name, line in zip(FIELDS, lines):
        caption = name.rstrip(" :")
        if not line.startswith(caption + ": "):
            fail("velmora --readings printed %r where the window has %r" % (line, name))
        printed = line[len(caption) + 2:]
        if caption in MOVING:
            digits = [int(re.sub(r"\D", "", t) or -1) for t in (printed, shown[name])]
            if abs(digits[0] - digits[1]) > MOVING[caption]:
                fail("velmora --readings printed %r, the window shows %r" % (line, shown[name]))
        elif printed != shown[name]:
            fail("velmora --readings printed %r, the window shows %r" % (line, shown[name]))
    host = run("hostname").strip().split(".")[0][:15]
    if lines[-3] != "Computer Name: " + host or not lines[-2].startswith("System Folder: /"):
        fail("velmora --readings ends with %r" % lines[-3:])
    print("velmora --readings prints what the window shows", flush=True)


def dismiss_first_press_boxes(stats):
    for index, expected in enumerate(["The name of this computer is --> ",
                                      "Your temporary windows directory is --->"]):
        box = wait_for("message box %d" % (index + 1), lambda: next(
            (w for w in top_windows() if w is not None and w.name == "Velmora" and
             w.getRoleName() in ("dialog", "alert")), None))
        texts = [text_of(l) for l in descendants(box) if l.getRoleName() == "label"]
        if not any(t.startswith(expected) for t in texts):
            fail("message box %d shows %r" % (index + 1, texts))
        # Announced with its text: an alert that carries it.
        if box.getRoleName() != "alert" or not box.description.startswith(expected):
            fail("message box %d is a %s described %r" % (index + 1, box.getRoleName(),
                                                           box.description))
        if not WAYLAND:
            # Transient for the window that raised it, the statistics window.
            stats_wid = next(int(w) for w, p in x_windows()
                             if "_NET_WM_STATE_MAXIMIZED_HORZ" in p)
            box_props = wait_for("the box's X window", lambda: next(
                (p for _, p in x_windows() if "WM_TRANSIENT_FOR" in p), None))
            if "WM_TRANSIENT_FOR(WINDOW): window id # %s" % hex(stats_wid) not in box_props:
                fail("message box %d is not transient for the statistics window: %s" %
                     (index + 1, box_props))
        yield index
        click(find(box, "push button", "OK"))
        wait_for("the box to close", lambda: box not in top_windows())


def refresh_and_check(stats, user, scale, shot):
    """A later press, then the window as it shows its readings, and what it tells."""
    click(find(stats, "push button", "Refresh"))
    time.sleep(0.5)
    screenshot(shot)
    check_readings(stats, user, scale)


def close_and_wait(program):
    """Closes the statistics window the way a close box does; the process ends with 0."""
    from Xlib import X, display as xdisplay, protocol

    connection = xdisplay.Display(display)
    wid = next(int(w) for w, p in x_windows() if "_NET_WM_STATE_MAXIMIZED_HORZ" in p)
    window = connection.create_resource_object("window", wid)
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=connection.intern_atom(
        "WM_PROTOCOLS"), data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event)
    connection.flush()
    try:
        status = program.wait(ROOM)
    except subprocess.TimeoutExpired:
        fail("the program did not end when its window was closed")
    if status != 0:
        fail("the program ended with status %d" % status)


home = tempfile.mkdtemp()
os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
if WAYLAND:
    runtime_dir = os.path.join(home, "runtime")
    os.makedirs(runtime_dir, mode=0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime_dir
    os.environ.pop("DISPLAY", None)
    os.environ["WAYLAND_DISPLAY"] = start_weston(runtime_dir)
    compositor = children[-1]
    os.environ["QT_QPA_PLATFORM"] = "wayland"
else:
    display = start_xvfb((1280, 1024, 24))
    os.environ["DISPLAY"] = display
    # A window manager, as on a desktop: it maximizes, decorates and keeps task-bar hints.
    start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    from Xlib import X, Xatom, display as xdisplay  # noqa: E402
    connection = xdisplay.Display(display)
    # Read on the test's own connection: no process started for each look.
    wm_check = connection.intern_atom("_NET_SUPPORTING_WM_CHECK")
    wait_for("the window manager", lambda: connection.screen().root.get_full_property(
        wm_check, Xatom.WINDOW) is not None)
    os.environ.pop("WAYLAND_DISPLAY", None)
    os.environ.pop("QT_QPA_PLATFORM", None)
    x_events = XEvents(display)
    x_events.start()
start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stderr=subprocess.DEVNULL)
from gi.repository import Gio, GLib  # noqa: E402
session_bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def bus_has(name):
    return session_bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "NameHasOwner", GLib.Variant("(s)", (name,)),
                                 None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]


wait_for("the accessibility bus", lambda: bus_has("org.a11y.Bus"))
import pyatspi  # noqa: E402  (needs the accessibility bus started above)

notes_file = os.path.join(os.path.dirname(os.path.realpath(PROGRAM)), "TIPOFDAY.TXT")
with open(notes_file, "rb") as handle:
    notes = handle.read().decode().replace("\r\n", "\r").split("\r")
if notes and notes[-1] == "":
    notes.pop()

env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
errors = open(os.path.join(home, "stderr"), "w+")
# Under Wayland the client's own account of its requests, in its errors: the app id and the
# parents it gives.
program = start([PROGRAM], env=dict(env, WAYLAND_DEBUG="client") if WAYLAND else env,
                stderr=errors)

# The splash: no title bar, kept out of the task bar, the licensee line.
splash = wait_for("the splash", lambda: next(
    (w for w in top_windows() if w is not None and find(w, "label", None) is not None and
     any(l.name.startswith("LicenseTo : ") for l in descendants(w) if l.getRoleName() == "label")),
    None))
if not WAYLAND:
    splash_props = wait_for("the splash's X window", lambda: [p for _, p in x_windows()])[0]
    # A splash window has no title bar and no place in the task bar.
    if "_NET_WM_WINDOW_TYPE_SPLASH" not in splash_props:
        fail("the splash is not a splash window: " + splash_props)
    # The window manager gives it no frame, so no title bar.
    if "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" not in splash_props:
        fail("the splash has a frame: " + splash_props)
    if WM_CLASS not in splash_props:
        fail("the splash's window class is not the desktop entry's: " + splash_props)
    splash_wid = int(next(w for w, p in x_windows() if "_NET_WM_WINDOW_TYPE_SPLASH" in p))
screenshot("1-splash")
print("splash shown")

# After the splash's 9 s, the Read Me dialog with the first note.
dialog = wait_for("the Read Me dialog", lambda: window_named("dialog", "Read Me"))
if window_named("frame", "") is not None and any(
        l.name.startswith("LicenseTo") for l in descendants(window_named("frame", ""))):
    fail("the splash is still up")
tip_label = wait_for("the note", lambda: next(
    (l for l in descendants(dialog) if l.getRoleName() == "label" and l.name not in
     ("Please note...",)), None))
if notes and text_of(tip_label) != spoken(notes[0]):
    fail("first note reads %r, the file says %r" % (text_of(tip_label), notes[0]))
finish = find(dialog, "push button", "Finish")
next_tip = find(dialog, "push button", "Next Tip")
if finish is None or next_tip is None:
    fail("the dialog's buttons are missing")
if enabled(finish):
    fail("Finish is usable before the notes went round")
screenshot("2-read-me")

if not WAYLAND:
    # The splash was up 9000 ms, counted by the X server's reports of its map and unmap.
    maps, unmaps = x_events.get(x_events.maps, splash_wid), x_events.get(x_events.unmaps, splash_wid)
    if not maps or not unmaps:
        fail("the splash's map and unmap were not seen: %r, %r" % (maps, unmaps))
    shown_ms = (unmaps[0] - maps[0]) * 1000
    print("splash mapped for %.1f ms (9000 +- 50 wanted)" % shown_ms, flush=True)
    if abs(shown_ms - 9000) > 50:
        fail("the splash was mapped for %.1f ms" % shown_ms)

    # The dialog is centred by its frame, the whole window.
    dialog_wid = wait_for("the dialog's X window", lambda: next(
        (int(w) for w, p in x_windows() if 'WM_NAME(UTF8_STRING) = "Read Me"' in p), None))
    if WM_CLASS not in run("xprop", "-id", str(dialog_wid), "WM_CLASS"):
        fail("the dialog's window class is not the desktop entry's")
    placed = wait_for("the dialog framed and centred", lambda: (
        frame_rect(dialog_wid)[3] > client_rect(dialog_wid)[3] and client_rect(dialog_wid)))
    fx, fy, fw, fh = frame_rect(dialog_wid)
    screen = connection.screen()
    off = (fx + fw / 2 - screen.width_in_pixels / 2, fy + fh / 2 - screen.height_in_pixels / 2)
    if abs(off[0]) > 1 or abs(off[1]) > 1:
        fail("the dialog's frame is %r off the screen's centre" % (off,))

    # A window manager maximises it (a double-click on its title, its maximise button) and
    # minimises it: each time it comes back, at its place, wholly on the screen.
    def back_in_place():
        return shown_normally(dialog_wid) and client_rect(dialog_wid) == placed

    def on_screen():
        x, y, width, height = frame_rect(dialog_wid)
        return x >= 0 and y >= 0 and x + width <= screen.width_in_pixels and \
            y + height <= screen.height_in_pixels

    for action in ("double-click on the title", "maximise button", "minimise button"):
        since = time.monotonic()
        buttons = title_buttons(dialog_wid)
        if len(buttons) != 3:
            fail("the title bar's buttons are not minimise, maximise, close: %r" % buttons)
        if action == "double-click on the title":
            x_click(fx + fw // 3, fy + (placed[1] - fy) // 2, count=2)
        else:
            x_click(*buttons[0 if action == "minimise button" else 1])
        # First the window manager acts, as the server reports it: it gives the dialog the
        # whole screen, or takes it away. Then the dialog comes back.
        if action == "minimise button":
            wait_for("the window manager to minimise the dialog", lambda: any(
                t > since for t in x_events.get(x_events.unmaps, dialog_wid)))
        else:
            wait_for("the window manager to maximise the dialog on the " + action, lambda: any(
                t > since and w >= screen.width_in_pixels
                for t, w, h in x_events.get(x_events.sizes, dialog_wid)))
        wait_for("the dialog back at its place after the " + action, back_in_place)
        if not on_screen():
            fail("after the %s the dialog is not wholly on the screen: %r" %
                 (action, frame_rect(dialog_wid)))
        print("dialog back at its place after the " + action, flush=True)
    screenshot("2b-read-me-after-window-manager")

# Each press of Next Tip tells a screen reader the new note, as the text a reader speaks.
said = []


def on_text_inserted(event):
    try:
        said.append((event.source.getRoleName(), event.any_data))
    except Exception:  # a source that went away
        pass


pyatspi.Registry.registerEventListener(on_text_inserted, "object:text-changed:insert")
pump_events(0.5)
presses = max(len(notes), 1)
for press in range(1, presses + 1):
    click(next_tip)
    pump_events(0.3)
    if notes:
        expected = spoken(notes[press % len(notes)])
        wait_for("the reader to be told note %d" % (press % len(notes) + 1),
                 lambda: pump_events(0.05) or ("label", expected) in said)
        said.clear()
pyatspi.Registry.deregisterEventListener(on_text_inserted, "object:text-changed:insert")
print("each Next Tip told the reader its note's text")
if find(dialog, "check box") is not None:
    fail("the hidden check box is in the dialog's accessible tree")
wait_for("Finish to become usable", lambda: enabled(finish))
print("Finish usable after %d presses of Next Tip" % presses)
if WAYLAND:
    click(finish)
    print("Finish clicked", flush=True)
else:
    # Closed by its close box, which stayed within reach.
    x_click(*title_buttons(dialog_wid)[2])
    print("dialog closed by its close box", flush=True)


# The maximized statistics window.
stats = wait_for("the statistics window", lambda: window_named("frame", "Velmora"))
wait_for("the dialog to close", lambda: window_named("dialog", "Read Me") is None)
if not WAYLAND:
    stats_props = wait_for("the statistics window's X window", lambda: next(
        (p for _, p in x_windows() if "_NET_WM_STATE_MAXIMIZED_HORZ" in p), None))
    if "_NET_WM_STATE_MAXIMIZED_VERT" not in stats_props:
        fail("the statistics window is not maximized")
print("statistics window open" + ("" if WAYLAND else ", maximized"), flush=True)
separators = [a for a in descendants(stats) if a.getRoleName() == "separator"]
if len(separators) != 2:
    fail("the statistics window has %d separators" % len(separators))
screenshot("3-statistics")
button = wait_for("the command button", lambda: find(stats, "push button", "Show Statistics"))
click(button)

# The first press shows the computer-name box, then the system-directory box.
for index in dismiss_first_press_boxes(stats):
    screenshot("4-box-%d" % (index + 1))

wait_for("the caption Refresh", lambda: find(stats, "push button", "Refresh"))
user = run("id", "-un").strip()
user_box = find(stats, "text", "User Name :")
if user_box is None or text_of(user_box) != user:
    fail("the user name field reads %r" % (text_of(user_box) if user_box else None))
screenshot("5-refresh")
print("first press done: boxes shown, fields filled, caption Refresh")

if WAYLAND:
    # Every field of the press is filled.
    empty = [f.name for f in descendants(stats) if f.getRoleName() == "text" and not text_of(f)]
    if empty:
        fail("fields left empty under Wayland: %s" % empty)
    check_command_line(stats)
    # The compositor goes away under the statistics window: the program ends with status 1
    # and says so in its last line, with no signal.
    compositor.kill()
    try:
        status = program.wait(ROOM)
    except subprocess.TimeoutExpired:
        fail("the program did not end when the compositor went away")
    errors.seek(0)
    written = errors.read()
    # The client's requests (WAYLAND_DEBUG) apart, what the program said.
    debug = re.compile(r"^\[\s*\d+\.\d+\]")
    said = [line for line in written.strip().splitlines() if not debug.match(line)]
    if status != 1 or not said or said[-1] != "velmora: the graphical session ended":
        fail("without its compositor the program ended with status %d, saying %r" % (status, said))
    # The app id is the desktop entry's on every window; the two message boxes name their
    # parent.
    app_ids = re.findall(r"xdg_toplevel@\d+\.set_app_id\(\"([^\"]*)\"\)", written)
    if not app_ids or set(app_ids) != {DESKTOP_ID}:
        fail("the app ids asked for are %r" % app_ids)
    parents = re.findall(r"xdg_toplevel@\d+\.set_parent\((xdg_toplevel@\d+|nil)\)", written)
    if len([p for p in parents if p != "nil"]) < 2:
        fail("the message boxes name no parent: %r" % parents)
    print("wayland: app id %s on %d windows; the boxes have their parent" % (DESKTOP_ID,
                                                                             len(app_ids)))
    print("wayland: splash, dialog and statistics window opened, the press filled the fields; "
          "the compositor killed: exit status 1 and its message")
    shutdown()
    sys.exit(0)

refresh_and_check(stats, user, 1, "6-refresh-scale-1")
check_command_line(stats)


def set_maximized(wid, on):
    """Asks the window manager to maximise or restore a window, as a task list does."""
    from Xlib import X, display as xdisplay, protocol

    link = xdisplay.Display(display)
    state = link.intern_atom("_NET_WM_STATE")
    sides = [link.intern_atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
             link.intern_atom("_NET_WM_STATE_MAXIMIZED_VERT")]
    event = protocol.event.ClientMessage(window=link.create_resource_object("window", wid),
                                         client_type=state,
                                         data=(32, [1 if on else 0, sides[0], sides[1], 1, 0]))
    link.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask |
                                  X.SubstructureNotifyMask)
    link.flush()


# Restored, the statistics window stands centred by its frame, as the dialog does.
stats_wid = int(next(w for w, p in x_windows() if "_NET_WM_STATE_MAXIMIZED_HORZ" in p))
set_maximized(stats_wid, False)
screen = connection.screen()
wait_for("the statistics window restored and framed", lambda: (
    "_NET_WM_STATE_MAXIMIZED_HORZ" not in run("xprop", "-id", str(stats_wid), "_NET_WM_STATE") and
    frame_rect(stats_wid)[2] < screen.width_in_pixels and
    frame_rect(stats_wid)[3] > client_rect(stats_wid)[3]))


def frame_off_centre():
    fx, fy, fw, fh = frame_rect(stats_wid)
    return (fx + fw / 2 - screen.width_in_pixels / 2, fy + fh / 2 - screen.height_in_pixels / 2)


deadline = time.monotonic() + ROOM
while not all(abs(d) <= 1 for d in frame_off_centre()):
    if time.monotonic() > deadline:
        fail("the restored statistics window's frame is %r off the screen's centre (%r, %r)" %
             (frame_off_centre(), frame_rect(stats_wid), client_rect(stats_wid)))
    time.sleep(0.1)
screenshot("6b-statistics-restored")
print("restored statistics window centred by its frame: %r off" % (frame_off_centre(),))
set_maximized(stats_wid, True)
wait_for("the statistics window maximised again", lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in run(
    "xprop", "-id", str(stats_wid), "_NET_WM_STATE"))

# Closing the window the way a close box does ends the process with status 0.
close_and_wait(program)
print("closed: exit status 0")
wait_for("the program to leave the accessibility bus", lambda: program_app() is None)

# Again at 150 %, straight to the statistics window (the notes switched off in the setting):
# its readings are as legible and as whole, and the resolution counts native pixels.
settings = os.path.join(home, ".config", "Velmora")
os.makedirs(settings, exist_ok=True)
with open(os.path.join(settings, "Velmora.conf"), "w") as handle:
    handle.write("[Options]\nShow%20Tips%20at%20Startup=0\n")
scale_of_run = 1.5
program = start([PROGRAM], env=dict(env, QT_SCALE_FACTOR=str(scale_of_run)))
wait_for("the maximized window at 1.5", lambda: next(
    (p for _, p in x_windows() if "_NET_WM_STATE_MAXIMIZED_HORZ" in p), None))
stats = wait_for("the statistics window at 1.5", lambda: window_named("frame", "Velmora"))
button = wait_for("the command button at 1.5",
                  lambda: find(stats, "push button", "Show Statistics"))
# The window opens with the focus on its button, which Enter presses.
stats_wid = int(next(w for w, p in x_windows() if "_NET_WM_STATE_MAXIMIZED_HORZ" in p))
subprocess.run(["xdotool", "windowactivate", "--sync", str(stats_wid)], timeout=ROOM)
wait_for("the focus on the command button", lambda: button.getState().contains(
    pyatspi.STATE_FOCUSED))
subprocess.run(["xdotool", "key", "Return"], check=True, timeout=ROOM)
for _ in dismiss_first_press_boxes(stats):
    pass
wait_for("the caption Refresh at 1.5", lambda: find(stats, "push button", "Refresh"))
refresh_and_check(stats, user, 1.5, "7-refresh-scale-1.5")
close_and_wait(program)
print("scale 1.5: closed: exit status 0")
shutdown()
