#!/usr/bin/python3
"""Takes the README's screenshots of the real window on the virtual Wardpost,
driving it as a technician would, through the accessibility bus, and taking
the pictures from the X display with ImageMagick's import. Runs on a desktop
of scripts/virtual-desktop.sh --window-manager (see make-screenshots.sh):

    take-screenshots.py PROGRAM PROFILE IMAGE BOOT-PASSWORD MAGIC STATUS-PROFILE OUTPUT-DIR

writes OUTPUT-DIR/window-after-login.png and OUTPUT-DIR/update-progress.png
from PROFILE, then, from STATUS-PROFILE (a device that is unplugged in the
middle of its events readout), the status line's pictures
OUTPUT-DIR/window-status-after-login.png, window-status-readout.png and
window-status-unplugged.png. Readout files go into STATUS-PROFILE's folder.
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from atspi_window import running, wait_for, window_of

MAIN_CAPTION = "Wardpost 2011 Tool"
UPDATE_CAPTION = "Software Update"
PROGRESS_CAPTION = "Update Progress"
READOUT_CAPTION = "Readout Progress"
STATUS_LINE = "Status"
INITIAL_SERIAL = "WD000000"
# The transfer runs slow from here on (the profile's faults), so that the
# picture catches it under way.
PROGRESS_SETTLE_SECONDS = 2.0


EDIT_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT)


def control(window, roles, name):
    found = pyatspi.findDescendant(window, lambda a: a.getRole() in roles and a.name == name)
    if found is None:
        sys.exit(f"take-screenshots: no control \"{name}\" in \"{window.name}\"")
    return found


def press(window, name):
    control(window, (pyatspi.ROLE_PUSH_BUTTON,), name).queryAction().doAction(0)


def type_into(window, name, text):
    control(window, EDIT_ROLES, name).queryEditableText().setTextContents(text)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def frame_geometry(caption):
    """The window with the title bar and border the window manager drew."""
    info = subprocess.run(["xwininfo", "-name", caption], check=True, capture_output=True,
                          text=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    window_id = info.split("Window id:")[1].split()[0]
    extents = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], check=True,
                             capture_output=True, text=True).stdout
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    x = int(fields["Absolute upper-left X"]) - left
    y = int(fields["Absolute upper-left Y"]) - top
    width = int(fields["Width"]) + left + right
    height = int(fields["Height"]) + top + bottom
    return f"{width}x{height}+{x}+{y}"


def shoot(caption, path):
    """What the screen shows over the window's frame, windows on top of it too."""
    time.sleep(0.5)  # the last repaint reaches the display
    subprocess.run(["import", "-silent", "-window", "root", "-crop", frame_geometry(caption),
                    "+repage", path], check=True)
    print(f"take-screenshots: {path}")


def status_line(window):
    found = pyatspi.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_LABEL and a.name == STATUS_LINE)
    if found is None:
        sys.exit(f"take-screenshots: no status line in \"{window.name}\"")
    return found


def press_ok_in_message_boxes(process, main_window):
    """Answers the message boxes the program shows, as the technician would."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != process.pid:
            continue
        for window in app:
            if window is None or window.name == main_window.name:
                continue
            ok = pyatspi.findDescendant(
                window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "OK")
            if ok is not None:
                ok.queryAction().doAction(0)


def shoot_status_line(program, profile, output):
    """The status line after a login, during a readout, and after an unplug."""
    with running([program, f"--simulate={profile}"]) as process:
        window = window_of(process, MAIN_CAPTION)
        status = status_line(window)
        press(window, "Login")
        wait_for("login readout", lambda: "logged in" in status.description, process)
        shoot(MAIN_CAPTION, os.path.join(output, "window-status-after-login.png"))

        readout = pyatspi.findDescendant(
            window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Readout"
            and "events" in a.description)
        readout.queryAction().doAction(0)
        window_of(process, READOUT_CAPTION)
        wait_for("readout progress", lambda: "Reading events: " in status.description, process)
        time.sleep(1.0)
        shoot(MAIN_CAPTION, os.path.join(output, "window-status-readout.png"))

        def unplugged():
            press_ok_in_message_boxes(process, window)
            return "disconnected" in status.description and "Readout incomplete" in status.description
        wait_for("the unplug", unplugged, process)
        time.sleep(0.5)
        press_ok_in_message_boxes(process, window)
        shoot(MAIN_CAPTION, os.path.join(output, "window-status-unplugged.png"))


def main():
    program, profile, image, boot_password, magic, status_profile, output = sys.argv[1:]
    program = os.path.abspath(program)
    with running([program, f"--simulate={profile}"]) as process:
        window = window_of(process, MAIN_CAPTION)
        serial = control(window, EDIT_ROLES, "Serial Number")
        press(window, "Login")
        wait_for("login readout", lambda: text_of(serial) != INITIAL_SERIAL, process)
        shoot(MAIN_CAPTION, os.path.join(output, "window-after-login.png"))

        press(window, "Update")
        update = window_of(process, UPDATE_CAPTION)
        type_into(update, "Update File:", image)
        type_into(update, "Boot Loader Password:", boot_password)
        type_into(update, "Magic Number:", magic)
        press(update, "OK")
        window_of(process, PROGRESS_CAPTION)
        time.sleep(PROGRESS_SETTLE_SECONDS)
        shoot(MAIN_CAPTION, os.path.join(output, "update-progress.png"))

    # Its readout file is written where it starts.
    os.chdir(os.path.dirname(os.path.abspath(status_profile)))
    shoot_status_line(program, status_profile, output)


if __name__ == "__main__":
    main()
