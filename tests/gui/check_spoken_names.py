#!/usr/bin/python3
"""The main window as a screen reader meets it: from outside the process,
over the accessibility bus (AT-SPI), every edit, combo box and check box must
have a name to speak, either its own or the label it is labelled by. A combo
box named only by its current value ("2010") has none; neither has an edit
named by its own text. The status line, called "Status", must tell in its
description what a login did. A settings template loaded after the login
must leave each field that differs from the device saying so, and what the
device holds, in its description, and no other. Ctrl+H, typed as a user
types it, must open the History window, whose lists, filters, buttons and
charts all have names. The "Service visit" button must open the Service
visit window, whose check boxes, fields and buttons all have names, and whose
step lines say their state.

Runs on a desktop of scripts/virtual-desktop.sh:
    check_spoken_names.py PROGRAM [ARGUMENT...]
"""
import json
import os
import sys
import tempfile

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
from atspi_window import choose_file, running, wait_for, window_of  # noqa: E402

WINDOW_CAPTION = "Wardpost 2011 Tool"
# What a screen reader must say for the controls it reads most wrongly when
# they are unlabelled: the clock's lists, named by their values.
EXPECTED = {
    ("combo box", "Year"),
    ("combo box", "Month"),
    ("combo box", "Date"),
    ("combo box", "Hour"),
    ("text", "Serial Number"),
    ("text", "Sensor Blink Count"),
    ("check box", "Radar AND Infrared"),
}
# How many of each the window has at least.
AT_LEAST = {"text": 22, "combo box": 4, "check box": 12}
STATUS_LINE = "Status"
# What the status line says once the virtual Wardpost is logged in.
LOGGED_IN = "WD004711 logged in."
HISTORY_CAPTION = "History"
TEMPLATE_CHOOSER_CAPTION = "Choose a settings template"
# A template for the virtual Wardpost, whose key sensor is off and pulse
# width 1000 ms: those two differ; its events readout is on already.
SETTINGS_TEMPLATE = {"features": {"keySensor": True, "eventsReadout": True},
                     "parameters": {"pulseWidth": 700}}
# What the fields say then, by role and name; no other says it differs.
TEMPLATE_MARKS = {
    ("check box", "Key"): "Differs from the device, which holds: off",
    ("text", "OUT 2 Pulse Width [ms]"): "Differs from the device, which holds: 1000",
}
# What the History window's controls say, by role.
HISTORY_EXPECTED = {
    ("tree", "Devices"),
    ("tree", "Visits and actions"),
    ("push button", "Export CSV"),
    ("push button", "Export PNG"),
    ("push button", "Refresh"),
    ("push button", "Close"),
    ("image", "Charts"),
    ("check box", "Due: not serviced for"),
    ("spin button", "Days not serviced"),
    ("check box", "Battery below"),
    ("spin button", "Battery limit in millivolts"),
}
VISIT_CAPTION = "Service visit"
# What the Service visit window's controls say, by role.
VISIT_EXPECTED = {
    ("check box", "Login"),
    ("check box", "Read out the events"),
    ("check box", "Clear the events"),
    ("check box", "Set the clock"),
    ("check box", "Check the battery"),
    ("check box", "Compare the settings"),
    ("check box", "Write the template's settings"),
    ("check box", "Final login"),
    ("text", "Clock drift threshold"),
    ("text", "Battery warning threshold"),
    ("text", "Settings template file"),
    ("text", "Visit report"),
    ("push button", "Choose the settings template file"),
    ("push button", "Start"),
    ("push button", "Close"),
}
# X key codes of the keys that make Ctrl+H.
KEY_CONTROL = 37
KEY_H = 43
NAMED_ROLES = {
    pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_ENTRY: "text",
    pyatspi.ROLE_PASSWORD_TEXT: "text",
    pyatspi.ROLE_SPIN_BUTTON: "text",
    pyatspi.ROLE_COMBO_BOX: "combo box",
    pyatspi.ROLE_CHECK_BOX: "check box",
}


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return [name for name in names if name]


def own_value(accessible, role):
    """The texts that a name must not merely repeat: what the control shows."""
    if role == "combo box":
        return {item.name for item in pyatspi.findAllDescendants(
            accessible, lambda a: a.getRole() == pyatspi.ROLE_LIST_ITEM)}
    if role == "text":
        return {accessible.queryText().getText(0, -1)}
    return set()


def spoken_name(accessible, role):
    labels = labels_of(accessible)
    if labels:
        return " ".join(labels)
    name = accessible.name or ""
    return "" if name in own_value(accessible, role) else name


def status_after_login(window, process):
    """What the status line says once Login has been pressed, or why not."""
    status = pyatspi.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_LABEL and a.name == STATUS_LINE)
    if status is None:
        return None, f"no label called {STATUS_LINE!r}"
    login = pyatspi.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Login")
    login.queryAction().doAction(0)
    said = wait_for("a status line that says the login",
                    lambda: status.description if LOGGED_IN in status.description else None,
                    process)
    return said, None


def template_mark_problems(window, process):
    """Loads a settings template by its button and says which field's
    description does not say what TEMPLATE_MARKS wants, or says that a field
    differs that does not."""
    load = pyatspi.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON
        and a.name == "Load settings template")
    if load is None:
        return ["no button called 'Load settings template'"]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "fleet.json")
        with open(path, "w") as template:
            json.dump(SETTINGS_TEMPLATE, template)
        load.queryAction().doAction(0)
        choose_file(process, TEMPLATE_CHOOSER_CAPTION, path)
        fields = pyatspi.findAllDescendants(
            window, lambda a: a.getRole() in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT))
        wait_for("the template's fields marked",
                 lambda: any(field.description.startswith("Differs") for field in fields),
                 process)
    problems = []
    for field in fields:
        key = (NAMED_ROLES[field.getRole()], spoken_name(field, NAMED_ROLES[field.getRole()]))
        wanted = TEMPLATE_MARKS.get(key)
        said = field.description
        wrong = said != wanted if wanted else said.startswith("Differs")
        if wrong:
            problems.append(f"{key[0]} {key[1]!r} describes itself as {said!r}, "
                            f"not {wanted or 'as the device'!r}")
    return problems


def history_window_problems(process):
    """Opens the History window with Ctrl+H on the keyboard and says what in
    it has no name, or that it did not open."""
    registry = pyatspi.Registry
    registry.generateKeyboardEvent(KEY_CONTROL, None, pyatspi.KEY_PRESS)
    registry.generateKeyboardEvent(KEY_H, None, pyatspi.KEY_PRESSRELEASE)
    registry.generateKeyboardEvent(KEY_CONTROL, None, pyatspi.KEY_RELEASE)
    history = window_of(process, HISTORY_CAPTION)
    roles = {pyatspi.ROLE_TREE: "tree", pyatspi.ROLE_PUSH_BUTTON: "push button",
             pyatspi.ROLE_IMAGE: "image", pyatspi.ROLE_CHECK_BOX: "check box",
             pyatspi.ROLE_SPIN_BUTTON: "spin button"}
    found = set()
    problems = []
    for control in pyatspi.findAllDescendants(
            history, lambda a: a.getRole() in roles and a.parent.getRole() == pyatspi.ROLE_DIALOG):
        role = roles[control.getRole()]
        print(f"History window: {role:11} {control.name!r}")
        if not control.name:
            problems.append(f"a {role} in the History window has no name")
        found.add((role, control.name))
    for role, name in sorted(HISTORY_EXPECTED - found):
        problems.append(f"no {role} called {name!r} in the History window")
    charts = pyatspi.findDescendant(history, lambda a: a.name == "Charts")
    if charts is not None and not charts.description:
        problems.append("the History window's charts say nothing of what they show")
    return problems


def visit_window_problems(window, process):
    """Opens the Service visit window with its button and says what in it has
    no name, which step's line does not say its state, or that it did not
    open."""
    pyatspi.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == VISIT_CAPTION
    ).queryAction().doAction(0)
    visit = window_of(process, VISIT_CAPTION)
    roles = {**NAMED_ROLES, pyatspi.ROLE_PUSH_BUTTON: "push button"}
    found = set()
    problems = []
    for control in pyatspi.findAllDescendants(visit, lambda a: a.getRole() in roles):
        role = roles[control.getRole()]
        name = spoken_name(control, role)
        print(f"Service visit window: {role:11} {name!r} {control.description!r}")
        if not name:
            problems.append(f"a {role} in the Service visit window has no name")
        found.add((role, name))
        if role == "check box" and (role, name) != ("check box", "Write the template's settings") \
                and not control.description.startswith("pending"):
            problems.append(f"the step {name!r} does not say it is pending")
    for role, name in sorted(VISIT_EXPECTED - found):
        problems.append(f"no {role} called {name!r} in the Service visit window")
    return problems


def main():
    with running(sys.argv[1:]) as process:
        window = window_of(process, WINDOW_CAPTION)
        controls = pyatspi.findAllDescendants(window, lambda a: a.getRole() in NAMED_ROLES)
        found = set()
        counts = {role: 0 for role in AT_LEAST}
        failures = []
        for control in controls:
            role = NAMED_ROLES[control.getRole()]
            name = spoken_name(control, role)
            counts[role] += 1
            found.add((role, name))
            where = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            line = f"{role:9} at {where.x:4},{where.y:4}: {name!r}"
            print(line)
            if not name:
                failures.append(f"{line}; its own name {control.name!r}, labelled by nothing")
        for role, least in AT_LEAST.items():
            if counts[role] < least:
                failures.append(f"only {counts[role]} {role} controls, expected {least}")
        for role, name in sorted(EXPECTED - found):
            failures.append(f"no {role} called {name!r}")
        said, missing = status_after_login(window, process)
        if missing:
            failures.append(missing)
        else:
            print(f"\nThe status line says: {said!r}")
        failures += history_window_problems(process)
        # After Ctrl+H: the file chooser takes the keyboard's focus with it.
        if not missing:
            failures += template_mark_problems(window, process)
        failures += visit_window_problems(window, process)
        if failures:
            print("\nWhat a screen reader cannot name:", *failures, sep="\n  ")
            return 1
        print(f"\nAll {len(controls)} controls have a name to speak.")
        return 0


if __name__ == "__main__":
    sys.exit(main())
