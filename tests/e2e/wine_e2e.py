#!/usr/bin/python3
"""The Windows build, unpacked from its zip, run under Wine as a person uses it.

Under Xvfb with a window manager, driven with xdotool: the splash, the Read Me dialog paged
round to Finish, the maximised statistics window, the first press with its two message boxes,
Refresh, and the close. A screenshot of each window is kept. The readings are copied with
Ctrl+C (message boxes copy their text the same way) and compared with Wine's own answers.
Beside the first press, velmora.exe --readings and --json, their output redirected to a file,
are compared with the window's copy. Two runs: Wine reporting Windows 10 with no setting
stored, then Windows 7 with the setting "0" (which skips the dialog once the setting lives in
the registry: --registry-setting).
--large-drive adds a third run from drive D:, a 20 TiB tmpfs (mounted here: root only), whose
cluster counts pass 2^32.

usage: wine_e2e.py ZIP WORK_DIR SCREENSHOT_DIR [--registry-setting] [--large-drive]
"""
import atexit
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile

from Xlib import X, display as xdisplay

ZIP, WORK, SHOTS = (os.path.abspath(p) for p in sys.argv[1:4])
REGISTRY_SETTING = "--registry-setting" in sys.argv[4:]
LARGE_DRIVE = "--large-drive" in sys.argv[4:]
PREFIX = os.path.join(WORK, "prefix")
# A folder of its own, with a blank in its name, far from the build tree.
INSTALL = os.path.join(PREFIX, "drive_c", "Velmora Test")
SCREEN = (1280, 1024, 24)
WINE_FONT_CACHE = "[Software\\\\Wine\\\\Fonts\\\\External Fonts]"
os.makedirs(SHOTS, exist_ok=True)
children = []
env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
           LC_ALL="C.UTF-8")
env.pop("WAYLAND_DISPLAY", None)


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def shutdown():
    for child in reversed(children):
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)


atexit.register(shutdown)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))


def wait_for(what, predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def run(*command, timeout=120):
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
    return result.stdout


def wine(*arguments):
    return run("wine", *arguments).replace("\r", "")


def start_xvfb():
    read_end, write_end = os.pipe()
    width, height, depth = SCREEN
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "%dx%dx%d" % SCREEN, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    children.append(xvfb)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], check=True,
                   timeout=30, env=env)


def windows(name):
    """The visible top-level windows of that title."""
    return run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(name)).split()


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True, timeout=30, env=env)
    time.sleep(0.3)


def clipboard():
    """The text of the CLIPBOARD selection, as Wine offers it to X clients."""
    connection = xdisplay.Display(env["DISPLAY"])
    window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = connection.intern_atom("VELMORA_CLIPBOARD")
    window.convert_selection(connection.intern_atom("CLIPBOARD"),
                             connection.intern_atom("UTF8_STRING"), target, X.CurrentTime)
    connection.flush()
    deadline = time.monotonic() + 10
    try:
        while time.monotonic() < deadline:
            if not connection.pending_events():
                time.sleep(0.02)
                continue
            event = connection.next_event()
            if event.type != X.SelectionNotify:
                continue
            if event.property == X.NONE:
                return ""
            value = window.get_full_property(target, X.AnyPropertyType).value
            return (value.decode("utf-8") if isinstance(value, bytes) else str(value))
        fail("no answer for the clipboard")
    finally:
        connection.close()


def copied(keys="ctrl+c"):
    """What the program puts on the clipboard for Ctrl+C."""
    key(keys)
    return clipboard()


# --- The prefix: Windows' font faces (Liberation Sans has Arial's metrics), the version Wine
# reports and the setting.

def registry(*lines):
    path = os.path.join(WORK, "settings.reg")
    with open(path, "w", encoding="utf-8") as out:
        out.write("REGEDIT4\n\n" + "\n".join(lines) + "\n")
    wine("reg", "import", "Z:" + path.replace("/", "\\"))


def unpack(folder):
    """The program as a user has it: unpacked from the zip, nothing else of the build near."""
    shutil.rmtree(folder, ignore_errors=True)
    with zipfile.ZipFile(ZIP) as archive:
        archive.extractall(folder)
    program = glob.glob(os.path.join(folder, "*", "velmora.exe"))
    if len(program) != 1:
        fail("the zip holds no one folder with velmora.exe")
    return program[0]


def large_drive():
    """Drive D: on a 20 TiB tmpfs: 5 * 2^30 clusters of 4 KiB, past what 32 bits count."""
    mount = os.path.join(WORK, "large-drive")
    os.makedirs(mount, exist_ok=True)
    if subprocess.run(["mountpoint", "-q", mount]).returncode != 0:
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=20T", "tmpfs", mount], check=True)
    atexit.register(lambda: subprocess.run(["umount", "-l", mount]))
    link = os.path.join(PREFIX, "dosdevices", "d:")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(mount, link)
    return unpack(os.path.join(mount, "Velmora"))


def prepare_prefix():
    if not os.path.exists(os.path.join(PREFIX, "system.reg")):
        print("making the Wine prefix", PREFIX)
        subprocess.run(["wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=True)
    fonts = os.path.join(PREFIX, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for ttf in glob.glob("/usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf"):
        shutil.copy(ttf, fonts)
    registry('[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]',
             '"MS Sans Serif"="Liberation Sans"', '"Arial"="Liberation Sans"')
    return unpack(INSTALL)


def user_registry():
    """The user's registry as Wine keeps it, key by key (the lines under each key), without
    the times Wine notes; written out first by stopping the server."""
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL)
    keys = {}
    current = None
    with open(os.path.join(PREFIX, "user.reg"), encoding="utf-8", errors="replace") as reg:
        for line in reg:
            line = line.rstrip("\n")
            if line.startswith("["):
                current = line[:line.rindex("]") + 1]
                keys[current] = []
            elif current and line and not line.startswith("#time="):
                keys[current].append(line)
    return keys


def velmora_keys(keys):
    return {k: v for k, v in keys.items() if "velmora" in k.lower()}


# --- Wine's own answers.

def meminfo(field):
    with open("/proc/meminfo") as lines:
        for line in lines:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    fail("no %s in /proc/meminfo" % field)


def expected_version():
    """Major, minor and build as Wine's ver command reports them."""
    match = re.search(r"(\d+)\.(\d+)\.(\d+)", wine("cmd", "/c", "ver"))
    if not match:
        fail("Wine's ver gave no version")
    return match.groups()


def number(text):
    if not re.fullmatch(r"\d{1,3}(,\d{3})*", text):
        fail("not a grouped number: %r" % text)
    return int(text.replace(",", ""))


def check(what, got, expected):
    if got != expected:
        fail("%s: got %r, expected %r" % (what, got, expected))
    print("  %s: %s" % (what, got))


def check_readings(text, version_name, drive, drive_folder, name, system):
    readings = dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)
    # The seventeen readings, then the computer name and the system folder the press showed.
    if len(readings) != 19:
        fail("the copy holds %d readings, not 19:\n%s" % (len(readings), text))
    print("readings under Wine reporting", version_name)
    check("User Name", readings["User Name"], run("id", "-un").strip())
    # Wine counts whole pages and leaves out a page or so of MemTotal.
    physical = number(readings["Total Physical Memory (Bytes)"])
    if not 0 <= meminfo("MemTotal") - physical <= 1 << 20:
        fail("physical memory %d, MemTotal %d" % (physical, meminfo("MemTotal")))
    print("  Total Physical Memory: %d" % physical)
    available = number(readings["Total Available Memory (Bytes)"])
    if not 0 < available <= meminfo("MemTotal"):
        fail("available memory %d out of range" % available)
    # A 64-bit program's user address space on 64-bit Windows: 128 TiB less 128 KiB.
    check("Total Virtual Memory", number(readings["Total Virtual Memory (Bytes)"]),
          0x7FFFFFFE0000)
    virtual_free = number(readings["Total Available Virtual Memory (Bytes)"])
    if not 0 < virtual_free < 0x7FFFFFFE0000:
        fail("available virtual memory %d out of range" % virtual_free)
    disk = os.statvfs(drive_folder)
    check("Total Disk Space", number(readings["Total Disk Space (Bytes)"]),
          disk.f_blocks * disk.f_frsize)
    # Other programs write meanwhile: free space is compared within 2 GiB.
    free = number(readings["Total Free Disk Space (Bytes)"])
    if abs(free - disk.f_bavail * disk.f_frsize) > 2 << 30:
        fail("free disk space %d, statvfs says %d" % (free, disk.f_bavail * disk.f_frsize))
    check("Current Drive", readings["Current Drive"], drive)
    check("Screen Resolution", readings["Screen Resolution"], "%d X %d" % SCREEN[:2])
    check("Number of Colors", readings["Number of Colors"], str(2 ** SCREEN[2]))
    major, minor, build = expected_version()
    check("Operating System", readings["Operating System"], "Windows NT")
    check("Version", readings["Version"], "%s.%s" % (major, minor))
    check("Build Number", readings["Build Number"], build)
    # Wine's version table: Windows 7 with its service pack, Windows 10 with none.
    check("Service Pack", readings["Service Pack"],
          "Service Pack 1" if version_name == "win7" else "")
    check("Processor", readings["Processor"], "Pentium I or II or III or IV")
    check("Function Keys", readings["No. of Function Keys in your Keyboard"], "12")
    colours = wine("reg", "query", "HKCU\\Control Panel\\Colors", "/v", "Scrollbar")
    red, green, blue = map(int, re.search(r"REG_SZ\s+(\d+) (\d+) (\d+)", colours).groups())
    check("System Colour", readings["Number of System Colors"],
          str(blue << 16 | green << 8 | red))
    check("Computer Name", readings["Computer Name"], name)
    check("System Folder", readings["System Folder"], system)


# --- The readings on the command line.

# The readings that move from one moment to the next, and how far two processes' readings of
# them taken a moment apart may differ.
MOVING = {"Total Available Memory (Bytes)": 2 << 30,
          "Total Available Virtual Memory (Bytes)": 1 << 30,
          "Total Free Disk Space (Bytes)": 2 << 30}


def command_line(*arguments):
    """velmora.exe run as a script runs it, its output redirected to a file: the status, the
    output's bytes and what it said on standard error."""
    path = os.path.join(WORK, "output")
    with open(path, "wb") as output:
        result = subprocess.run(["wine", PROGRAM, *arguments], cwd=os.path.dirname(PROGRAM),
                                env=env, stdout=output, stderr=subprocess.PIPE, timeout=120)
    with open(path, "rb") as output:
        return result.returncode, output.read(), result.stderr.decode("utf-8", "replace")


def check_command_line(window_copy):
    """--readings prints the window's copy line by line, --json the same readings as data."""
    status, printed, said = command_line("--readings")
    if status != 0 or said:
        fail("--readings ended with %d, saying %r" % (status, said))
    # Lines end as Windows ends them; the text is in the ANSI code page.
    text = printed.decode("cp1252")
    if text.count("\r\n") != text.count("\n"):
        fail("--readings ended its lines with bare line feeds: %r" % text)
    lines = text.replace("\r", "").split("\n")
    copied_lines = window_copy.replace("\r", "").split("\n")
    if len(lines) != len(copied_lines):
        fail("--readings printed %r, the window copied %r" % (text, window_copy))
    for line, copied_line in zip(lines, copied_lines):
        caption = copied_line.split(": ", 1)[0]
        if caption in MOVING and line.startswith(caption + ": "):
            figures = [number(l.split(": ", 1)[1]) for l in (line, copied_line)]
            if abs(figures[0] - figures[1]) <= MOVING[caption]:
                print("  %s: %d bytes apart" % (caption, abs(figures[0] - figures[1])))
                continue
        if line != copied_line:
            fail("--readings printed %r, the window copied %r" % (line, copied_line))
    print("  --readings, redirected: the window's copy, line by line")

    status, printed, said = command_line("--json")
    if status != 0 or said:
        fail("--json ended with %d, saying %r" % (status, said))
    readings = json.loads(printed.decode("utf-8"))
    if len(readings) != 19:
        fail("--json holds %d readings: %r" % (len(readings), readings))
    copy = dict(line.split(": ", 1) for line in copied_lines if ": " in line)
    for key, caption in (("total_physical_memory", "Total Physical Memory (Bytes)"),
                         ("total_disk_space", "Total Disk Space (Bytes)"),
                         ("total_virtual_memory", "Total Virtual Memory (Bytes)")):
        if (readings[key]["value"] != number(copy[caption]) or
                readings[key]["text"] != copy[caption]):
            fail("--json has %s %r, the window %r" % (key, readings[key], copy[caption]))
    if readings["system_folder"]["value"] != copy["System Folder"]:
        fail("--json has the system folder %r" % readings["system_folder"])
    print("  --json, redirected: %d readings, the amounts in bytes" % len(readings))

    status, printed, said = command_line("--version")
    check("--version", (status, printed), (0, b"velmora 1.0.0\r\n"))
    status, printed, said = command_line("--no-such-option")
    check("an unknown option", (status, printed, said.count("\n")), (2, b"", 1))


# --- One run of the program.

def watch_splash():
    splash = wait_for("the splash", lambda: windows("Velmora"), 60)
    shown = time.monotonic()
    # Mapped before it is first painted.
    time.sleep(1)
    screenshot("1-splash-%s" % VERSION)
    # Keys change nothing on the splash.
    key("Return", "space", "Escape")
    if not windows("Velmora"):
        fail("a key closed the splash")
    wait_for("the splash to close", lambda: not windows("Velmora") or
             windows("Velmora") != splash, 20)
    shown_for = time.monotonic() - shown
    print("splash shown for %.1f s" % shown_for)
    # Counted from its load, a little before it is first seen.
    if not 7.5 <= shown_for <= 9.5:
        fail("the splash stayed %.1f s, not 9" % shown_for)


def page_notes():
    dialog = wait_for("the Read Me dialog", lambda: windows("Read Me"), 20)
    time.sleep(0.5)
    screenshot("2-read-me-%s" % VERSION)
    notes = [line for line in open(os.path.join(os.path.dirname(PROGRAM), "TIPOFDAY.TXT"),
                                   encoding="latin-1").read().splitlines()]
    # Finish stays disabled until the notes were paged round.
    key("alt+f")
    if windows("Read Me") != dialog:
        fail("Finish closed the dialog before the notes were paged round")
    for _ in range(len(notes)):
        key("alt+n")
    screenshot("3-read-me-round-%s" % VERSION)
    # Back at the first note, Finish is the default button.
    key("Return")
    wait_for("the Read Me dialog to close", lambda: not windows("Read Me"), 10)


def statistics_window():
    window = wait_for("the statistics window", lambda: windows("Velmora"), 20)
    if len(window) != 1:
        fail("%d windows named Velmora" % len(window))
    state = run("xprop", "-id", window[0], "_NET_WM_STATE")
    if "MAXIMIZED_VERT" not in state or "MAXIMIZED_HORZ" not in state:
        fail("the statistics window is not maximised: " + state)
    return window[0]


def message_box(main, name):
    box = wait_for(name, lambda: [w for w in windows("Velmora") if w != main], 10)
    time.sleep(0.5)
    screenshot(name)
    text = copied()
    key("Return")
    wait_for("%s to close" % name, lambda: box[0] not in windows("Velmora"), 10)
    return text


def the_run(version, setting, program_file, drive="C:", drive_folder=None, name=None):
    global VERSION, PROGRAM
    VERSION = name or version
    PROGRAM = program_file
    drive_folder = drive_folder or os.path.join(PREFIX, "drive_c")
    registry('[HKEY_CURRENT_USER\\Software\\Wine]', '"Version"="%s"' % version,
             '[-HKEY_CURRENT_USER\\Software\\Velmora]')
    if setting is not None:
        registry('[HKEY_CURRENT_USER\\Software\\Velmora\\Velmora\\Options]',
                 '"Show Tips at Startup"="%s"' % setting)
    before = user_registry()
    ini = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Roaming",
                                 "Velmora"))
    for folder in ini:
        shutil.rmtree(folder)

    print("run: Wine reporting %s, setting %s" % (version, setting))
    log = open(os.path.join(WORK, "velmora-%s.log" % VERSION), "w")
    program = subprocess.Popen(["wine", PROGRAM], cwd=os.path.dirname(PROGRAM), env=env,
                               stdout=log, stderr=subprocess.STDOUT)
    children.append(program)
    watch_splash()
    if setting == "0" and REGISTRY_SETTING:
        if windows("Read Me"):
            fail('the setting "0" did not skip the Read Me dialog')
    else:
        page_notes()
    main = statistics_window()
    time.sleep(1)
    screenshot("4-statistics-%s" % VERSION)
    # The focused button is the only control that takes the focus.
    key("space")
    computer = message_box(main, "5-box-computer-%s" % VERSION)
    name = wine("reg", "query",
                "HKLM\\System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                "/v", "ComputerName")
    name = re.search(r"REG_SZ\s+(\S+)", name).group(1)
    if "The name of this computer is --> %s\n" % name not in computer.replace("\r", ""):
        fail("the computer-name box said %r, Wine's name is %s" % (computer, name))
    folder = message_box(main, "6-box-folder-%s" % VERSION)
    system = wine("cmd", "/c", "echo %windir%").strip() + "\\system32"
    if "Your temporary windows directory is --->%s\n" % system not in folder.replace("\r", ""):
        fail("the system-folder box said %r, Wine's is %s" % (folder, system))
    time.sleep(1)
    screenshot("7-readings-%s" % VERSION)
    window_copy = copied()
    check_readings(window_copy, version, drive, drive_folder, name, system)
    check_command_line(window_copy)
    # Refresh: the readings again, with no message box.
    key("space")
    time.sleep(2)
    if windows("Velmora") != [main]:
        fail("Refresh opened a window")
    screenshot("8-refresh-%s" % VERSION)
    check_readings(copied(), version, drive, drive_folder, name, system)
    key("alt+F4")
    try:
        program.wait(20)
    except subprocess.TimeoutExpired:
        fail("closing the statistics window did not end the program")
    log.close()

    # Reading the setting stores nothing, and nothing else of the user's registry changes
    # either (Wine's own keys included: a run leaves them as they were).
    after = user_registry()
    check("the program's registry keys after the run", velmora_keys(after),
          velmora_keys(before))
    # Wine lists the font files it has met under External Fonts the first time a program of a
    # new prefix draws text: its own cache, written by Wine whatever the program.
    changed = sorted(k for k in set(before) | set(after)
                     if before.get(k) != after.get(k) and k != WINE_FONT_CACHE)
    if changed:
        fail("the run changed the user's registry: " + ", ".join(changed))
    if glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Roaming",
                              "Velmora")):
        fail("the program wrote a settings file")


env["DISPLAY"] = start_xvfb()
children.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL))
os.makedirs(WORK, exist_ok=True)
PROGRAM = VERSION = ""
installed = prepare_prefix()
the_run("win10", None, installed)
the_run("win7", "0", installed)
if LARGE_DRIVE:
    the_run("win10", "0", large_drive(), "D:", os.path.join(WORK, "large-drive"), "large-drive")
print("PASS")
