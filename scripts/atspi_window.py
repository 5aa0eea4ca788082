"""A Qt program's windows as screen readers see them, over the accessibility
bus (AT-SPI) of the desktop it runs on (see virtual-desktop.sh)."""
import contextlib
import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT_SECONDS = 30


@contextlib.contextmanager
def running(argv, extra_environment=None):
    """Runs the program on the xcb platform with its accessibility always on,
    and ends it afterwards; with extra_environment's variables too.
    AT_SPI_BUS_ADDRESS stays unset: Qt 6.4 finds the bus through the session
    bus and does not register otherwise."""
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       **(extra_environment or {}))
    environment.pop("AT_SPI_BUS_ADDRESS", None)
    process = subprocess.Popen(argv, env=environment)
    try:
        yield process
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(what, probe, process):
    """What probe() gives once it gives something; the program must not end before."""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit(f"the program ended with status {process.returncode} before {what}")
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"no {what} after {TIMEOUT_SECONDS} s")


def window_of(process, caption):
    """The program's window with this caption, once it shows."""

    def probe():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == process.pid:
                for window in app:
                    if window is not None and window.name == caption and \
                            window.getState().contains(pyatspi.STATE_SHOWING):
                        return window
        return None

    return wait_for(f"window \"{caption}\" on the accessibility bus", probe, process)


def choose_file(process, caption, path):
    """Answers the program's file chooser with this caption with path, typed
    into its file name box as a user may, and Open."""
    chooser = window_of(process, caption)
    file_name = pyatspi.findDescendant(
        chooser, lambda a: a.getRole() == pyatspi.ROLE_TEXT and "name" in a.name.lower())
    if file_name is None:
        sys.exit(f"no file name box in \"{caption}\"")
    file_name.queryEditableText().setTextContents(path)
    open_button = pyatspi.findDescendant(
        chooser, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Open")
    if open_button is None:
        sys.exit(f"no Open button in \"{caption}\"")
    open_button.queryAction().doAction(0)
