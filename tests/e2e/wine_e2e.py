#!/usr/bin/python3
"""The Windows build run under Wine as a person uses it: unpacked from its zip, and installed
from its Windows Installer package.

Under Xvfb with a window manager, driven with xdotool: the splash, the Read Me dialog paged
round to Finish, the maximised statistics window, the first press with its two message boxes,
Refresh, and the close. A screenshot of each window is kept. The readings are copied with
Ctrl+C (message boxes copy their text the same way) and compared with Wine's own answers.
Beside the first press, velmora.exe --readings and --json, their output redirected to a file,
are compared with the window's copy.
From the zip, two runs: Wine reporting Windows 10 with no setting stored, then Windows 7 with
the setting "0" (which skips the dialog once the setting lives in the registry:
--registry-setting). --large-drive adds a third run from drive D:, a 20 TiB tmpfs (mounted
here: root only), whose cluster counts pass 2^32.
--msi installs the package quietly for the user, checks its files, its Start-menu shortcut and
its entry among the installed programs, runs the program from where the shortcut points (Wine
reporting Windows 8.1), and uninstalls it: the files and the registry are as before, but for
the user's setting, which stays. --upgrade-msi, a later version of it, replaces it, is not
replaced by it in turn, and is uninstalled the same way.

usage: wine_e2e.py ZIP WORK_DIR SCREENSHOT_DIR [--registry-setting] [--large-drive]
                   [--msi MSI [--upgrade-msi MSI]]
"""
import argparse
import functools
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import time
import zipfile

from Xlib import X, display as xdisplay

from harness import ROOM, at_shutdown, fail, run, start, start_xvfb, wait_for
import harness

parser = argparse.ArgumentParser()
parser.add_argument("zip")
parser.add_argument("work")
parser.add_argument("screenshots")
parser.add_argument("--registry-setting", action="store_true")
parser.add_argument("--large-drive", action="store_true")
parser.add_argument("--msi")
parser.add_argument("--upgrade-msi")
arguments = parser.parse_args()
ZIP, WORK, SHOTS = (os.path.abspath(p) for p in (arguments.zip, arguments.work,
                                                 arguments.screenshots))
REGISTRY_SETTING = arguments.registry_setting
MSI = arguments.msi and os.path.abspath(arguments.msi)
UPGRADE_MSI = arguments.upgrade_msi and os.path.abspath(arguments.upgrade_msi)
PREFIX = os.path.join(WORK, "prefix")
# A folder of its own, with a blank in its name, far from the build tree.
INSTALL = os.path.join(PREFIX, "drive_c", "Velmora Test")
SCREEN = (1280, 1024, 24)
WINE_FONT_CACHE = "[Software\\\\Wine\\\\Fonts\\\\External Fonts]"
os.makedirs(SHOTS, exist_ok=True)
# No Mono or Gecko install dialogs, and no menu entries: winemenubuilder would copy the
# installer's shortcut into this machine's own menus, outside the prefix.
os.environ.update(WINEPREFIX=PREFIX, WINEDEBUG="-all",
                  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", LC_ALL="C.UTF-8")
os.environ.pop("WAYLAND_DISPLAY", None)
at_shutdown(lambda: subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL))


def wine(*command):
    return run("wine", *command).replace("\r", "")


def screenshot(name):
    harness.screenshot(os.path.join(SHOTS, name + ".png"))


def windows(name):
    """The visible top-level windows of that title."""
    return run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(name)).split()


def key(*keys):
    harness.keys(*keys)
    # Wine hands each key on to the program through its own queue.
    time.sleep(0.3)


def clipboard():
    """The text of the CLIPBOARD selection, as Wine offers it to X clients."""
    connection = xdisplay.Display(os.environ["DISPLAY"])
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
    at_shutdown(lambda: subprocess.run(["umount", "-l", mount]))
    link = os.path.join(PREFIX, "dosdevices", "d:")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(mount, link)
    return unpack(os.path.join(mount, "Velmora"))


def prepare_prefix():
    if not os.path.exists(os.path.join(PREFIX, "system.reg")):
        print("making the Wine prefix", PREFIX)
        subprocess.run(["wineboot", "--init"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=True)
    fonts = os.path.join(PREFIX, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for ttf in glob.glob("/usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf"):
        shutil.copy(ttf, fonts)
    registry('[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]',
             '"MS Sans Serif"="Liberation Sans"', '"Arial"="Liberation Sans"')
    return unpack(INSTALL)


def user_registry(hive="user.reg"):
    """The user's registry (or the machine's: system.reg) as Wine keeps it, key by key (the
    lines under each key), without the times Wine notes; written out first by stopping the
    server."""
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL)
    keys = {}
    current = None
    with open(os.path.join(PREFIX, hive), encoding="utf-8", errors="replace") as reg:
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
                                stdout=output, stderr=subprocess.PIPE, timeout=120)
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
    splash = wait_for("the splash", lambda: windows("Velmora"))
    shown = time.monotonic()
    # Mapped before it is first painted.
    time.sleep(1)
    screenshot("1-splash-%s" % VERSION)
    # Keys change nothing on the splash.
    key("Return", "space", "Escape")
    if not windows("Velmora"):
        fail("a key closed the splash")
    wait_for("the splash to close", lambda: not windows("Velmora") or
             windows("Velmora") != splash)
    shown_for = time.monotonic() - shown
    print("splash shown for %.1f s" % shown_for)
    # Counted from its load, a little before it is first seen.
    if not 7.5 <= shown_for <= 9.5:
        fail("the splash stayed %.1f s, not 9" % shown_for)


def page_notes():
    dialog = wait_for("the Read Me dialog", lambda: windows("Read Me"))
    time.sleep(0.5)
    screenshot("2-read-me-%s" % VERSION)
    notes = [line for line in open(os.path.join(os.path.dirname(PROGRAM), "TIPOFDAY.TXT"),
                                   encoding="latin-1").read().splitlines()]
    # The last note tells where Windows keeps the setting that skips them.
    if "HKEY_CURRENT_USER\\Software\\Velmora\\Velmora\\Options" not in notes[-1]:
        fail("the last note names no setting of Windows: %r" % notes[-1])
    # Finish stays disabled until the notes were paged round.
    key("alt+f")
    if windows("Read Me") != dialog:
        fail("Finish closed the dialog before the notes were paged round")
    for _ in range(len(notes)):
        key("alt+n")
    screenshot("3-read-me-round-%s" % VERSION)
    # Back at the first note, Finish is the default button.
    key("Return")
    wait_for("the Read Me dialog to close", lambda: not windows("Read Me"))


def statistics_window():
    window = wait_for("the statistics window", lambda: windows("Velmora"))
    if len(window) != 1:
        fail("%d windows named Velmora" % len(window))
    state = run("xprop", "-id", window[0], "_NET_WM_STATE")
    if "MAXIMIZED_VERT" not in state or "MAXIMIZED_HORZ" not in state:
        fail("the statistics window is not maximised: " + state)
    return window[0]


def message_box(main, name):
    box = wait_for(name, lambda: [w for w in windows("Velmora") if w != main])
    time.sleep(0.5)
    screenshot(name)
    text = copied()
    key("Return")
    wait_for("%s to close" % name, lambda: box[0] not in windows("Velmora"))
    return text


def the_run(version, setting, program_file, drive="C:", drive_folder=None, name=None,
            folder=None):
    """A whole run of the program file, started in its folder or in `folder`."""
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
    program = start(["wine", PROGRAM], cwd=folder or os.path.dirname(PROGRAM), stdout=log,
                    stderr=subprocess.STDOUT)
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
        program.wait(ROOM)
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


# --- The installer.

def windows_path(path):
    """A path of this machine as Wine's programs name it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


@functools.lru_cache(maxsize=None)
def unix_path(path):
    return run("winepath", "-u", path).strip()


def wine_folder(variable):
    """A folder of the user's profile, by its variable (LOCALAPPDATA, APPDATA)."""
    return wine("cmd", "/c", "echo %" + variable + "%").strip()


def msi_property(msi, name):
    for line in run("msiinfo", "export", msi, "Property").splitlines():
        key, _, value = line.partition("\t")
        if key == name:
            return value
    fail("%s has no property %s" % (msi, name))


def msi_files(msi):
    """What the package installs: its files by their path in the install folder, their bytes."""
    folder = os.path.join(WORK, "msi-" + os.path.basename(msi))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run(["msiextract", "-C", folder, msi], check=True, stdout=subprocess.DEVNULL)
    root = os.path.dirname(glob.glob(os.path.join(folder, "**", "velmora.exe"),
                                     recursive=True)[0])
    return folder_files(root)


def folder_files(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as handle:
                files[os.path.relpath(path, root)] = handle.read()
    return files


def packed(guid):
    """A GUID as Windows Installer spells it in its registry keys: each of the first three
    groups backwards, and each byte of the rest with its two digits swapped."""
    digits = guid.strip("{}").replace("-", "").upper()
    rest = digits[16:]
    return (digits[:8][::-1] + digits[8:12][::-1] + digits[12:16][::-1] +
            "".join(rest[i + 1] + rest[i] for i in range(0, len(rest), 2)))


def msiexec(action, msi, log):
    """msiexec's exit status for /i or /x of the package, without a window (/qn), with its
    verbose log in the work folder."""
    log = os.path.join(WORK, log + ".log")
    return subprocess.run(["wine", "msiexec", action, windows_path(msi), "/qn", "/l*v",
                           windows_path(log)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=10 * ROOM).returncode


def reg_values(key):
    """The values of a registry key as Wine's reg reads them (its 64-bit view), by name;
    None when there is no such key."""
    output = wine("reg", "query", key, "/reg:64")
    if not output.strip().startswith("HKEY_"):
        return None
    values = {}
    for line in output.splitlines()[1:]:
        parts = re.split(r" {4}", line.strip())
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2] if len(parts) > 2 else ""
    return values


def shell_link(path):
    """The target, working folder and icon (file, index) of a shell link (.lnk) file, from
    its link information and its strings."""
    with open(path, "rb") as handle:
        data = handle.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        fail("%s is no shell link" % path)
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    at = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo
        size, _, info_flags, _, base_at, _, suffix_at = struct.unpack_from("<7I", data, at)
        if info_flags & 0x01:  # VolumeIDAndLocalBasePath
            def ansi(offset):
                end = data.index(b"\0", at + offset)
                return data[at + offset:end].decode("cp1252", "replace")
            target = ansi(base_at) + ansi(suffix_at)
        at += size
    strings = {}
    unicode = flags & 0x80
    for bit, name in ((0x04, "name"), (0x08, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, at)
            at += 2
            width = 2 if unicode else 1
            raw = data[at:at + count * width]
            # Wine counts the NUL that ends each string, as the format does not.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            at += count * width
    return target, strings.get("working folder"), strings.get("icon"), icon_index


def installer_state():
    """What an install and an uninstall may change: the files and folders of drive C (each
    file with its size and time of change) and the registry, the user's and the machine's."""
    root = os.path.join(PREFIX, "drive_c")
    files = {}
    for folder, _, names in os.walk(root):
        files[os.path.relpath(folder, root)] = None
        for name in names:
            status = os.lstat(os.path.join(folder, name))
            files[os.path.relpath(os.path.join(folder, name), root)] = (status.st_size,
                                                                       status.st_mtime_ns)
    return {"files": files, "user": user_registry(), "machine": user_registry("system.reg")}


def mentions(text, marks):
    text = text.lower()
    return any(mark.lower() in text for mark in marks)


def check_left_as_before(before, after, marks, setting):
    """After an uninstall: drive C and the user's registry as they were, but for the user's
    setting; nothing of the machine's registry names the package; Windows Installer keeps
    its own folders and keys, empty."""
    # Windows Installer's stores, which it makes on its first install and keeps.
    own_folders = re.compile(r"^(windows|users/[^/]+/AppData/Roaming/Microsoft)/Installer$")
    own_keys = re.compile(r"^\[Software\\\\Microsoft\\\\(Windows\\\\CurrentVersion\\\\)?"
                          r"Installer(\\\\|\])")
    files_before, files_after = before["files"], after["files"]
    changed = sorted(path for path in set(files_before) | set(files_after)
                     if files_before.get(path, "gone") != files_after.get(path, "gone"))
    left = [path for path in changed
            if not (path not in files_before and files_after[path] is None and
                    own_folders.match(path) and
                    not any(other.startswith(path + "/") for other in files_after))]
    if left:
        fail("the uninstall left drive C changed: " + ", ".join(left[:20]))
    for hive in ("user", "machine"):
        keys_before, keys_after = before[hive], after[hive]
        for key in sorted(set(keys_before) | set(keys_after)):
            was, now = keys_before.get(key), keys_after.get(key)
            if was == now or key == WINE_FONT_CACHE:
                continue
            if was is None and now == [] and own_keys.match(key):
                continue
            if key in setting and now == setting[key]:
                continue
            # The machine's keys are also Wine's own record of its devices, which changes
            # with every start: only what names the package counts there.
            if hive == "machine" and not mentions(key + "".join(was or []) +
                                                  "".join(now or []), marks):
                continue
            fail("the uninstall left the %s registry key %s changed: %r, was %r" %
                 (hive, key, now, was))
    for key, lines in setting.items():
        if after["user"].get(key) != lines:
            fail("the uninstall took the user's setting: %s" % key)
    print("  left as before: drive C, the registry; the user's setting kept")


def check_installed(msi, folder, shortcut):
    """The package's files in the user's programs folder, its shortcut in the Start menu
    pointing at the program there with the package's icon, and its entry among the installed
    programs: name, publisher, version, folder and icon."""
    code = msi_property(msi, "ProductCode")
    version = msi_property(msi, "ProductVersion")
    files = msi_files(msi)
    check("the installed files", sorted(folder_files(unix_path(folder))), sorted(files))
    for name, data in files.items():
        with open(os.path.join(unix_path(folder), name), "rb") as handle:
            if handle.read() != data:
                fail("%s is not the package's %s" % (folder, name))
    icon = subprocess.run(["msiinfo", "extract", msi, "Icon.velmora.ico"], check=True,
                          capture_output=True).stdout
    if icon[:4] != b"\0\0\1\0":
        fail("the package's icon is no icon")

    target, working, icon_file, icon_index = shell_link(unix_path(shortcut))
    check("the shortcut's target", target, folder + "\\velmora.exe")
    check("the shortcut's working folder", working.rstrip("\\"), folder)
    with open(unix_path(icon_file), "rb") as handle:
        if handle.read() != icon or icon_index != 0:
            fail("the shortcut's icon %s,%d is not the package's" % (icon_file, icon_index))

    entry = None
    for root in ("HKCU", "HKLM"):
        entry = entry or reg_values(root + "\\Software\\Microsoft\\Windows\\CurrentVersion"
                                    "\\Uninstall\\" + code)
    if entry is None:
        fail("no entry of %s among the installed programs" % code)
    check("the entry's name", entry.get("DisplayName"), "Velmora")
    check("the entry's publisher", entry.get("Publisher"), "Velmora Labs")
    check("the entry's version", entry.get("DisplayVersion"), version)
    check("the entry's folder", entry.get("InstallLocation", "").rstrip("\\"), folder)
    if "/X" + code not in entry.get("UninstallString", ""):
        fail("the entry's uninstall command is %r" % entry.get("UninstallString"))
    # The list of installed programs shows the icon that the product's record names.
    product = reg_values("HKCU\\Software\\Microsoft\\Installer\\Products\\" + packed(code))
    if product is None or "ProductIcon" not in product:
        fail("the product %s has no icon" % code)
    with open(unix_path(product["ProductIcon"]), "rb") as handle:
        if handle.read() != icon:
            fail("the entry's icon %s is not the package's" % product["ProductIcon"])
    print("  installed: %d files in %s, the shortcut, the entry of Velmora %s" %
          (len(files), folder, version))
    return target


def installer_runs(msi, later):
    folder = wine_folder("LOCALAPPDATA") + "\\Programs\\Velmora"
    shortcut = wine_folder("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Velmora.lnk"
    # A run stopped half-way may have left a package installed: it goes first.
    for package in filter(None, (later, msi)):
        msiexec("/x", package, "msi-left-before")
    # Wine reports Windows 8.1 from here on, and no setting is stored.
    registry('[HKEY_CURRENT_USER\\Software\\Wine]', '"Version"="win81"',
             "[-HKEY_CURRENT_USER\\Software\\Velmora]")
    marks = ["velmora"]
    for package in filter(None, (msi, later)):
        code = msi_property(package, "ProductCode")
        marks += [code, packed(code)]
    marks += [msi_property(msi, "UpgradeCode"), packed(msi_property(msi, "UpgradeCode"))]

    # Installed for the user, without a window; the program started where the shortcut
    # points, with Wine reporting Windows 8.1; the user's setting stored; uninstalled.
    before = installer_state()
    print("installer: %s" % os.path.basename(msi))
    check("msiexec /i", msiexec("/i", msi, "msi-install"), 0)
    target = check_installed(msi, folder, shortcut)
    the_run("win81", None, unix_path(target), name="installed-win81",
            folder=unix_path(folder))
    registry("[HKEY_CURRENT_USER\\Software\\Velmora\\Velmora\\Options]",
             '"Show Tips at Startup"="0"')
    setting = velmora_keys(user_registry())
    check("msiexec /x", msiexec("/x", msi, "msi-uninstall"), 0)
    check_left_as_before(before, installer_state(), marks, setting)
    registry("[-HKEY_CURRENT_USER\\Software\\Velmora]")
    if not later:
        return

    # The later version replaces the earlier one, whose entry goes; the earlier one, tried
    # again, is refused and changes nothing.
    before = installer_state()
    print("installer: %s, then %s" % (os.path.basename(msi), os.path.basename(later)))
    check("msiexec /i", msiexec("/i", msi, "msi-install-earlier"), 0)
    check("msiexec /i of the later version", msiexec("/i", later, "msi-upgrade"), 0)
    check_installed(later, folder, shortcut)
    earlier_code = msi_property(msi, "ProductCode")
    for root in ("HKCU", "HKLM"):
        if reg_values(root + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                      earlier_code) is not None:
            fail("the earlier version's entry stayed after the upgrade")
    if msiexec("/i", msi, "msi-downgrade") == 0:
        fail("the earlier version installed over the later one")
    check_installed(later, folder, shortcut)
    print("  the earlier version refused over the later one")
    check("msiexec /x of the later version", msiexec("/x", later, "msi-uninstall-later"), 0)
    check_left_as_before(before, installer_state(), marks, {})


os.makedirs(WORK, exist_ok=True)
os.environ["DISPLAY"] = start_xvfb(SCREEN)
start(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
PROGRAM = VERSION = ""
installed = prepare_prefix()
the_run("win10", None, installed)
the_run("win7", "0", installed)
if arguments.large_drive:
    the_run("win10", "0", large_drive(), "D:", os.path.join(WORK, "large-drive"), "large-drive")
if MSI:
    installer_runs(MSI, UPGRADE_MSI)
print("PASS")
