#!/usr/bin/python3
"""The running panel as a screen reader meets it, over AT-SPI.

Run under a private D-Bus session (dbus-run-session): starts a private Xvfb,
the simulator at 9600 baud linked as COM1 beside a copy of the panel, and
the panel with Qt's accessibility bridge on. Reads the display's text until
it shows the simulator's measurement, presses MENU by its accessible action,
and checks that the simulator receives the key's command, that the
display's text becomes the menu's and that the display told of the change.

Usage: atspi_panel_test.py VANTIRO VANTIRO_SIM
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

DEADLINE_S = 60


def wait_for(what, condition):
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        # Events come through the main loop's context.
        deadline = time.monotonic() + 0.2
        while time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.01)
    sys.exit(f"FAIL: {what} within {DEADLINE_S} s")


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        return server, ":" + numbers.readline().strip()


def start_simulator(sim, folder):
    process = subprocess.Popen(
        [sim, "--baud", "9600", "--link", os.path.join(folder, "COM1"),
         "--log", os.path.join(folder, "sim.log")],
        stdout=subprocess.PIPE, text=True)
    if not process.stdout.readline().strip():
        sys.exit("FAIL: the simulator did not start")
    return process


def received(folder):
    with open(os.path.join(folder, "sim.log"), encoding="utf-8", errors="replace") as log:
        return [line.split(" ", 2)[2] for line in log.read().splitlines()
                if line.count(" ") >= 2 and line.split(" ", 2)[1] == "rx"]


def panel_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, name, role):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.name == name
        and node.getRole() == role)


def display_text(display):
    text = display.queryText()
    return text.getText(0, text.characterCount)


def main():
    vantiro, sim = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp(prefix="atspi-panel-")
    server, display_name = start_xvfb()
    simulator = start_simulator(sim, folder)
    panel = None
    try:
        shutil.copy(vantiro, os.path.join(folder, "vantiro"))
        env = dict(os.environ, DISPLAY=display_name, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        panel = subprocess.Popen([os.path.join(folder, "vantiro")], env=env)

        app = wait_for("the panel on the accessibility bus", lambda: panel_application(panel.pid))
        display = wait_for("the display", lambda: find(app, "Display", pyatspi.ROLE_STATIC)
                           or find(app, "Display", pyatspi.ROLE_LABEL))
        shown = wait_for("the simulator's measurement on the display",
                         lambda: (lambda t: t if t.startswith("PV") and "mA" in t else None)(
                             display_text(display)))
        print("display:", shown.replace("\n", " | "))

        changes = []
        pyatspi.Registry.registerEventListener(
            lambda event: changes.append(event.type) if event.source == display else None,
            "object:text-changed")

        menu = find(app, "Menu", pyatspi.ROLE_PUSH_BUTTON)
        if menu is None:
            sys.exit("FAIL: no button named Menu")
        action = menu.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            sys.exit(f"FAIL: the Menu button's actions are {names}")
        action.doAction(names.index("Press"))
        wait_for("MENU's command at the simulator",
                 lambda: any("BEEP&M<&LCD" in line for line in received(folder)))
        shown = wait_for("the menu on the display",
                         lambda: (lambda t: t if "UNIT" in t else None)(display_text(display)))
        print("display:", shown.replace("\n", " | "))
        wait_for("the display's text-changed event", lambda: changes)
        print("events:", sorted(set(changes)))
        print("PASS")
    finally:
        if panel is not None:
            panel.terminate()
            panel.wait(30)
        simulator.terminate()
        simulator.wait(30)
        server.terminate()
        server.wait(30)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
