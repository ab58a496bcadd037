"""What the end-to-end drivers share (e2e.py, wine_e2e.py): the processes a run starts and
ends, the failure that ends it, waits that end as soon as what they wait for is seen, the X
server, xdotool's pointer and keys, and screenshots.

VELMORA_E2E_ROOM=SECONDS sets how long a wait may take (60 s).
VELMORA_E2E_TRACE_AFTER=SECONDS prints where the run stands and stops it after that long.
"""
import atexit
import faulthandler
import os
import signal
import subprocess
import sys
import time

faulthandler.dump_traceback_later(float(os.environ.get("VELMORA_E2E_TRACE_AFTER", "1e9")),
                                  exit=True)

# How long anything that must happen may take on a slow or busy machine: a wait ends as soon
# as what it waits for is seen, so room costs nothing on a fast one. What the program must do
# in a given time (the splash's 9 s) is measured, not waited for.
ROOM = float(os.environ.get("VELMORA_E2E_ROOM", "60"))

# The processes the run started, ended last first; then what else the run asked for.
children = []
_last_steps = []


def start(command, **options):
    """Starts a process that the run ends with it."""
    child = subprocess.Popen(command, **options)
    children.append(child)
    return child


def at_shutdown(step):
    """Runs `step` when the run ends, after its processes are ended."""
    _last_steps.append(step)


def shutdown():
    for child in reversed(children):
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
    while _last_steps:
        _last_steps.pop()()


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    shutdown()
    sys.exit(1)


atexit.register(shutdown)
# A run stopped from outside (a time limit) still takes its display servers with it.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))


def wait_for(what, predicate, timeout=ROOM):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def run(*command, timeout=ROOM):
    """What the command prints; its failure is the caller's to read from that."""
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout).stdout


def start_xvfb(screen):
    """An X server of its own with one screen of (width, height, depth); its display's name."""
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % screen,
           "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


def screenshot(path):
    """The whole screen of the run's X server, as a PNG."""
    subprocess.run(["import", "-window", "root", path], check=True, timeout=ROOM)


def x_click(x, y, count=1):
    """Clicks the first button at a point of the screen. No --sync: it waits for ever when the
    pointer is already there (a second click on the same button)."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click",
                    "--repeat", str(count), "--delay", "80", "1"], check=True, timeout=ROOM)


def keys(*names):
    """Types the keys to the window that has the focus, one after another."""
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True, timeout=ROOM)
