#!/usr/bin/python3
"""Takes the README's screenshots of the real window on the virtual Wardpost,
driving it as a technician would, through the accessibility bus, and taking
the pictures from the X display with ImageMagick's import. Runs on a desktop
of scripts/virtual-desktop.sh --window-manager (see make-screenshots.sh):

    take-screenshots.py PROGRAM PROFILE IMAGE BOOT-PASSWORD MAGIC OUTPUT-DIR

writes OUTPUT-DIR/window-after-login.png and OUTPUT-DIR/update-progress.png.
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


def main():
    program, profile, image, boot_password, magic, output = sys.argv[1:]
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


if __name__ == "__main__":
    main()
