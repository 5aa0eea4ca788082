#!/usr/bin/python3
"""Takes the README's screenshots of the real window on the virtual Wardpost,
driving it as a technician would, through the accessibility bus, and taking
the pictures from the X display with ImageMagick's import. Runs on a desktop
of scripts/virtual-desktop.sh --window-manager (see make-screenshots.sh):

    take-screenshots.py PROGRAM PROFILE IMAGE BOOT-PASSWORD MAGIC STATUS-PROFILE \
                        WALK-PROFILE VISITS TEMPLATE OUTPUT-DIR

writes OUTPUT-DIR/window-after-login.png and OUTPUT-DIR/update-progress.png
from PROFILE; from STATUS-PROFILE (a device that is unplugged in the middle
of its events readout) the status line's pictures
window-status-after-login.png, window-status-readout.png and
window-status-unplugged.png; and from WALK-PROFILE a technician's service
visit, one picture of the window after each step: walk-1-login.png to
walk-7-update.png. From VISITS (JSON: "history", the file the visits are
recorded in, and "visits", a list of {"pcTime", "profile"}: the PC's time,
UTC, and the device at each visit; "batteryBelow", the limit of the battery
filter) a run of the window per visit, on that PC time (libfaketime), with a
login and an events readout; after the last login the History window that
the window offers, its battery filter on: history-window.png. From
WALK-PROFILE again, a settings template loaded after a login, the fields that
differ from the device marked: settings-template.png. From PROFILE and
TEMPLATE (a settings template that one of the device's settings is off) the
Service visit window after a whole visit that warns of the battery below
3.4 V: service-visit.png. Readout files go into the program's readout folder.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from atspi_window import choose_file, running, wait_for, window_of

MAIN_CAPTION = "Wardpost 2011 Tool"
MESSAGE_CAPTION = "Tarvik"
UPDATE_CAPTION = "Software Update"
PROGRESS_CAPTION = "Update Progress"
READOUT_CAPTION = "Readout Progress"
PASSWORD_CAPTION = "Password"
CHANGE_PASSWORD_CAPTION = "Change Password"
HISTORY_CAPTION = "History"
TEMPLATE_CHOOSER_CAPTION = "Choose a settings template"
# A template for the walk's device: its key sensor and pulse width differ,
# its events readout and sensor pause are as the device has them.
SETTINGS_TEMPLATE = {"features": {"keySensor": True, "eventsReadout": True},
                     "parameters": {"pulseWidth": 1000, "sensorPause": 800}}
VISIT_CAPTION = "Service visit"
# A battery below this is warned of in the visit's picture.
VISIT_BATTERY_THRESHOLD = "3400"
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
STATUS_LINE = "Status"
INITIAL_SERIAL = "WD000000"
# What the walk's password change makes of the device's password.
NEW_PASSWORD = "visit026"
# The transfer runs slow from here on (the profile's faults), so that the
# picture catches it under way.
PROGRESS_SETTLE_SECONDS = 2.0


EDIT_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT)
BUTTON_ROLES = (pyatspi.ROLE_PUSH_BUTTON,)


def control(window, roles, name, description=""):
    """The control called name, among several of that name the one whose
    description holds description."""
    found = pyatspi.findDescendant(
        window, lambda a: a.getRole() in roles and a.name == name and description in a.description)
    if found is None:
        sys.exit(f"take-screenshots: no control \"{name}\" in \"{window.name}\"")
    return found


def press(window, name, description=""):
    control(window, BUTTON_ROLES, name, description).queryAction().doAction(0)


def type_into(window, name, text):
    control(window, EDIT_ROLES, name).queryEditableText().setTextContents(text)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def frame_geometry(caption, process):
    """The window with the title bar and border the window manager drew."""
    info = subprocess.run(["xwininfo", "-name", caption], check=True, capture_output=True,
                          text=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    window_id = info.split("Window id:")[1].split()[0]

    def frame_extents():
        # Set by the window manager once it has framed the window, which may
        # be a moment after the window shows.
        extents = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], check=True,
                                 capture_output=True, text=True).stdout
        return extents.split("=")[1] if "=" in extents else None

    extents = wait_for(f"frame of \"{caption}\" from the window manager", frame_extents, process)
    left, right, top, bottom = (int(v) for v in extents.split(","))
    x = int(fields["Absolute upper-left X"]) - left
    y = int(fields["Absolute upper-left Y"]) - top
    width = int(fields["Width"]) + left + right
    height = int(fields["Height"]) + top + bottom
    return f"{width}x{height}+{x}+{y}"


def shoot(process, output, name, caption=MAIN_CAPTION):
    """What the screen shows over the window's frame, windows on top of it too."""
    path = os.path.join(output, name)
    # The last repaint reaches the display, and a window that has just grown
    # is placed again by the window manager: its frame is taken once it
    # stays where it is.
    geometry = None
    for _ in range(10):
        time.sleep(0.5)
        placed, geometry = geometry, frame_geometry(caption, process)
        if placed == geometry:
            break
    subprocess.run(["import", "-silent", "-window", "root", "-crop", geometry, "+repage", path],
                   check=True)
    print(f"take-screenshots: {path}")


def status_line(window):
    found = pyatspi.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_LABEL and a.name == STATUS_LINE)
    if found is None:
        sys.exit(f"take-screenshots: no status line in \"{window.name}\"")
    return found


def wait_for_status(process, status, *parts):
    """Until the status line says every one of parts."""
    wait_for(f"status line saying {' and '.join(parts)!r}",
             lambda: all(part in status.description for part in parts), process)


def answer(process, caption, saying, button="OK"):
    """Answers the message box with this caption once it shows, after making
    sure it says what the step expects."""
    box = window_of(process, caption)
    texts = [label.name for label in pyatspi.findAllDescendants(
        box, lambda a: a.getRole() == pyatspi.ROLE_LABEL)]
    if not any(saying in text for text in texts):
        sys.exit(f"take-screenshots: \"{caption}\" says {texts}, not {saying!r}")
    press(box, button)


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


def start_update(process, window, image, boot_password, magic):
    press(window, "Update")
    update = window_of(process, UPDATE_CAPTION)
    type_into(update, "Update File:", image)
    type_into(update, "Boot Loader Password:", boot_password)
    type_into(update, "Magic Number:", magic)
    press(update, "OK")


def shoot_login_and_update(program, profile, image, boot_password, magic, output):
    """The window after a login, and in the middle of an update."""
    with running([program, f"--simulate={profile}"]) as process:
        window = window_of(process, MAIN_CAPTION)
        serial = control(window, EDIT_ROLES, "Serial Number")
        press(window, "Login")
        wait_for("login readout", lambda: text_of(serial) != INITIAL_SERIAL, process)
        shoot(process, output, "window-after-login.png")

        start_update(process, window, image, boot_password, magic)
        window_of(process, PROGRESS_CAPTION)
        time.sleep(PROGRESS_SETTLE_SECONDS)
        shoot(process, output, "update-progress.png")


def shoot_status_line(program, profile, output):
    """The status line after a login, during a readout, and after an unplug."""
    with running([program, f"--simulate={profile}"]) as process:
        window = window_of(process, MAIN_CAPTION)
        status = status_line(window)
        press(window, "Login")
        wait_for_status(process, status, "logged in")
        shoot(process, output, "window-status-after-login.png")

        press(window, "Readout", "events")
        window_of(process, READOUT_CAPTION)
        wait_for_status(process, status, "Reading events: ")
        time.sleep(1.0)
        shoot(process, output, "window-status-readout.png")

        def unplugged():
            press_ok_in_message_boxes(process, window)
            return "disconnected" in status.description and "Readout incomplete" in status.description
        wait_for("the unplug", unplugged, process)
        time.sleep(0.5)
        press_ok_in_message_boxes(process, window)
        shoot(process, output, "window-status-unplugged.png")


class Visit:
    """A technician's service visit to one device, step by step: each step
    does what the technician does, and ends when the status line says it is
    done."""

    def __init__(self, process, window, device_password, image, boot_password, magic):
        self.process = process
        self.window = window
        self.status = status_line(window)
        self.device_password = device_password
        self.update_input = (image, boot_password, magic)

    def log_in(self):
        press(self.window, "Login")
        wait_for_status(self.process, self.status, "logged in", "Login complete.")

    def read_out_events(self):
        press(self.window, "Readout", "events")
        answer(self.process, MESSAGE_CAPTION, "Events readout completed.")
        wait_for_status(self.process, self.status, "Readout complete: ")

    def clear_events(self):
        press(self.window, "Clear", "events")
        answer(self.process, "Clear all events", "Do you really want to clear all events?")
        wait_for_status(self.process, self.status, "Counters and events cleared.")

    def set_clock_from_pc(self):
        press(self.window, "PC time")
        press(self.window, "Set", "clock")
        wait_for_status(self.process, self.status, "Clock set to ")

    def give_password(self):
        password = window_of(self.process, PASSWORD_CAPTION)
        type_into(password, "Please enter the password:", self.device_password)
        press(password, "OK")

    def set_features(self):
        press(self.window, "Set", "features")
        self.give_password()
        wait_for_status(self.process, self.status, "Features written.")

    def change_password(self):
        press(self.window, "Password")
        # The password given for the features still holds: no second asking.
        change = window_of(self.process, CHANGE_PASSWORD_CAPTION)
        type_into(change, "New password:", NEW_PASSWORD)
        type_into(change, "Confirm password:", NEW_PASSWORD)
        press(change, "OK")
        wait_for_status(self.process, self.status, "Password changed.")

    def update(self):
        start_update(self.process, self.window, *self.update_input)
        answer(self.process, MESSAGE_CAPTION, "Update completed successfully")
        # Back on the bus with its new software.
        wait_for_status(self.process, self.status, "Update complete", "Device connected")


# One picture of the window after each step.
WALK = (
    ("walk-1-login.png", Visit.log_in),
    ("walk-2-readout.png", Visit.read_out_events),
    ("walk-3-clear-events.png", Visit.clear_events),
    ("walk-4-clock-from-pc.png", Visit.set_clock_from_pc),
    ("walk-5-features.png", Visit.set_features),
    ("walk-6-password.png", Visit.change_password),
    ("walk-7-update.png", Visit.update),
)


def shoot_walk(program, profile, image, boot_password, magic, output):
    with open(profile) as device:
        device_password = json.load(device)["password"]
    with running([program, f"--simulate={profile}"]) as process:
        window = window_of(process, MAIN_CAPTION)
        visit = Visit(process, window, device_password, image, boot_password, magic)
        for picture, step in WALK:
            step(visit)
            shoot(process, output, picture)


def on_pc_time(utc):
    """The environment of a program whose clock starts at utc, in UTC, and
    runs on from there; its timers keep the real monotonic clock."""
    return {"LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": f"@{utc}",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"}


def offered_history(window, serial):
    """The button the window shows after a login of a device it has a history of."""
    return pyatspi.findDescendant(
        window, lambda a: a.getRole() in BUTTON_ROLES and a.name == f"History of {serial}"
        and a.getState().contains(pyatspi.STATE_SHOWING))


def filter_by_battery(process, history, millivolts):
    """Ticks the History window's battery filter and sets its limit, until the
    window says that it shows fewer devices than it has."""
    limit = pyatspi.findDescendant(
        history, lambda a: a.getRole() == pyatspi.ROLE_SPIN_BUTTON
        and a.name == "Battery limit in millivolts")
    pyatspi.findDescendant(
        history, lambda a: a.getRole() == pyatspi.ROLE_CHECK_BOX
        and a.name == "Battery below").queryAction().doAction(0)
    limit.queryValue().currentValue = millivolts
    def narrowed(label):  # "2 of 3 devices shown"
        words = label.name.split()
        return label.name.endswith(" shown") and len(words) == 5 and words[0] != words[2]
    wait_for("the battery filter applied", lambda: pyatspi.findDescendant(
        history, lambda a: a.getRole() == pyatspi.ROLE_LABEL and narrowed(a)), process)


def shoot_history(program, visits_file, output):
    with open(visits_file) as listed:
        listing = json.load(listed)
    visits = listing["visits"]
    for number, visit in enumerate(visits, 1):
        with open(visit["profile"]) as device:
            serial = json.load(device)["serialNumber"]
        with running([program, f"--simulate={visit['profile']}", f"--history={listing['history']}"],
                     on_pc_time(visit["pcTime"])) as process:
            window = window_of(process, MAIN_CAPTION)
            steps = Visit(process, window, "", "", "", "")
            steps.log_in()
            steps.read_out_events()
            if number == len(visits):
                wait_for("the history offered after the login",
                         lambda: offered_history(window, serial), process).queryAction().doAction(0)
                history = window_of(process, HISTORY_CAPTION)
                filter_by_battery(process, history, listing["batteryBelow"])
                shoot(process, output, "history-window.png", HISTORY_CAPTION)
            press(window, "Quit")
            process.wait(timeout=10)


def shoot_settings_template(program, profile, output):
    """The window after a settings template was loaded into the Features group."""
    with tempfile.TemporaryDirectory() as folder, \
            running([program, f"--simulate={profile}"]) as process:
        path = os.path.join(folder, "fleet.json")
        with open(path, "w") as template:
            json.dump(SETTINGS_TEMPLATE, template)
        window = window_of(process, MAIN_CAPTION)
        Visit(process, window, "", "", "", "").log_in()
        press(window, "Load settings template")
        choose_file(process, TEMPLATE_CHOOSER_CAPTION, path)
        key = control(window, (pyatspi.ROLE_CHECK_BOX,), "Key")
        wait_for("the template's fields marked", lambda: "Differs" in key.description, process)
        shoot(process, output, "settings-template.png")


def shoot_service_visit(program, profile, template, output):
    """The Service visit window once every step of a visit has run."""
    with running([program, f"--simulate={profile}"]) as process:
        window = window_of(process, MAIN_CAPTION)
        press(window, "Service visit")
        visit = window_of(process, VISIT_CAPTION)
        type_into(visit, "Battery warning threshold", VISIT_BATTERY_THRESHOLD)
        type_into(visit, "Settings template file", template)
        press(visit, "Start")
        answer(process, MESSAGE_CAPTION, "Events readout completed.")
        answer(process, "Clear all events", "Do you really want to clear all events?")
        report = control(visit, EDIT_ROLES, "Visit report")
        wait_for("the visit's report", lambda: text_of(report), process)
        shoot(process, output, "service-visit.png", VISIT_CAPTION)


def main():
    program, profile, image, boot_password, magic, status_profile, walk_profile, visits, \
        template, output = sys.argv[1:]
    program = os.path.abspath(program)
    shoot_login_and_update(program, profile, image, boot_password, magic, output)
    shoot_status_line(program, status_profile, output)
    shoot_walk(program, walk_profile, image, boot_password, magic, output)
    shoot_history(program, visits, output)
    shoot_settings_template(program, walk_profile, output)
    shoot_service_visit(program, profile, template, output)


if __name__ == "__main__":
    main()
