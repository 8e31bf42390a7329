"""Every control of the real program's windows has a name that a screen reader can say.

Run inside a D-Bus session of its own (dbus-run-session), on an X server given by DISPLAY: each
window below is opened in a fresh `kelvara`, found through AT-SPI, and every control in it that
is on screen is listed; the test fails with the list of those without a name.

Usage: AccessibleNames.py KELVARA SAMPLE_AVI
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

# What a screen reader announces as something to read or operate. The cells and headers inside
# a tree or table are its content, named by their text, and are not walked into.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_SCROLL_BAR,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX,
    pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_TOOL_BAR,
    pyatspi.ROLE_STATUS_BAR, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE, pyatspi.ROLE_PANEL, pyatspi.ROLE_GROUPING,
}
CONTENT_ROLES = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST,
                 pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TEXT}


def windows(sample):
    """The windows to check: a name, the program's arguments, the keys that open the window
    once the first one is up, and the title it has. A new window gets a line here."""
    name = os.path.basename(sample)
    folder = os.path.dirname(os.path.abspath(sample))
    return [
        ("main window", [sample], [], name + " \u2014 Kelvara"),
        ("Header Details", [sample], ["alt+Return"], "Header Details"),
        ("About box", [], ["alt+space", "a"], "About Kelvara"),
        ("folder window", [folder], [], os.path.basename(folder) + " \u2014 Kelvara"),
    ]


def wait_for(what, condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit("accessible names: no " + what + " within %d s" % seconds)


def window_of(pid, title):
    """The program's top-level accessible with this title, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        try:
            if application is None or application.get_process_id() != pid:
                continue
            for window in application:
                if window is not None and window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
        except Exception:  # an application that goes away while it is asked
            continue
    return None


def nameless_controls(window):
    missing, seen = [], 0
    stack = [(window, window.name)]
    while stack:
        node, path = stack.pop()
        for child in node:
            if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            role = child.getRole()
            where = path + " > " + child.getRoleName()
            if role in CONTROL_ROLES:
                seen += 1
                if not child.name.strip():
                    missing.append(where)
                else:
                    where = path + " > " + child.getRoleName() + " '" + child.name + "'"
            if role not in CONTENT_ROLES:
                stack.append((child, where))
    return seen, missing


def check(program, label, arguments, keys, title, settings):
    environment = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       XDG_CONFIG_HOME=settings)
    environment.pop("QT_QPA_PLATFORM", None)
    process = subprocess.Popen([program] + arguments, env=environment)
    try:
        if keys:
            wait_for("first window before " + label, lambda: window_of(process.pid, title_of_first(arguments)))
            xid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(process.pid)],
                                 capture_output=True, text=True, timeout=30).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", xid], check=True, timeout=30)
            for key in keys:
                subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=30)
                time.sleep(0.3)
        window = wait_for(label + " titled '" + title + "'", lambda: window_of(process.pid, title))
        seen, missing = nameless_controls(window)
        print("%s: %d controls, %d without a name" % (label, seen, len(missing)))
        for where in missing:
            print("  no name: " + where)
        if seen == 0:
            print("  no controls found: the window's accessible tree is empty")
            return False
        return not missing
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def title_of_first(arguments):
    return os.path.basename(arguments[0]) + " \u2014 Kelvara" if arguments else "Kelvara"


def main():
    program, sample = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as settings:
        results = [check(program, label, arguments, keys, title, settings)
                   for label, arguments, keys, title in windows(sample)]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
