#!/usr/bin/env bash
# Makes the README's screenshots again: the real window on the virtual
# Wardpost (examples/profile.json) after a login, and in the middle of a
# software update with its progress window; and its status line after a
# login, during an events readout and once the device has been unplugged in
# the middle of one; and a technician's service visit to one device, step by
# step (login, events readout, events clear, clock from the PC, features,
# password change, update), each step's outcome on the status line; the
# History window after four visits to one device weeks apart, among a fleet
# of three, its battery filter on; a settings template loaded into the
# Features group, its differing fields marked; and the Service visit window
# after a whole visit. Each with the title bars a window manager (openbox)
# draws, on a virtual X display.
#
#   scripts/make-screenshots.sh [OUTPUT-DIR] [SCALE]
#
# OUTPUT-DIR defaults to docs/; SCALE (e.g. 2 for 200 %) is passed to Qt as
# QT_SCALE_FACTOR, to look at the window as a high-DPI screen shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath "${1:-docs}")
scale=${2:-1}
scripts/install-deps.sh
cmake -S . -B build -G Ninja >&2
cmake --build build --target tarvik >&2

work=$(mktemp -d -t tarvik.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The program's settings, readout files and runtime files stay in a home of
# its own, away from the user's: the readout folder defaults to its documents
# folder.
home=$work/home
mkdir -p "$home/Documents"
mkdir -m 700 "$work/runtime"
# An image of 100 blocks; from the 40th on, each block is answered late, so
# that the transfer is under way for a while when the picture is taken.
head -c 3200 /dev/zero | tr '\0' '\125' >"$work/app.bin"
examples/make-bup.sh "$work/app.bin" "$work/app.bup" 2 0x00104000 0x1234
/usr/bin/python3 - examples/profile.json "$work/profile.json" <<'PY'
import json, sys
profile = json.load(open(sys.argv[1]))
profile["faults"] = [{"on": "UD", "after": 40, "repeat": True, "fault": "late", "ms": 400}]
json.dump(profile, open(sys.argv[2], "w"))
PY
# Its events answered slowly from the third request for more on, and
# unplugged at the twelfth: the readout is under way for a while, then cut
# short.
/usr/bin/python3 - examples/profile.json "$work/status-profile.json" <<'PY'
import json, sys
profile = json.load(open(sys.argv[1]))
profile["faults"] = [{"on": "WA", "after": 12, "fault": "unplug"},
                     {"on": "WA", "after": 3, "repeat": True, "fault": "late", "ms": 300}]
json.dump(profile, open(sys.argv[2], "w"))
PY
# Four service visits to one device, sixteen days apart, each on a PC clock
# of its own: the device's battery falls and its clock drifts further ahead
# from visit to visit, and it holds the events of the days since the visit
# before, a few of each type a day, more on working days.
/usr/bin/python3 - examples/profile.json "$work" <<'PY'
import datetime, json, random, sys
base = json.load(open(sys.argv[1]))
work = sys.argv[2]
chance = random.Random(2011)
types = (0, 1, 2, 4, 5)  # Beacon, Radar, Infrared, Key, Cover ON
def record(kind, day, hour, minute):
    return (kind | (day.year - 2000) << 4 | day.month << 10 | day.day << 14 | hour << 19
            | minute << 24)
visits = []
# Two other devices of the fleet, visited once before: one with a fresh
# battery, one with a low one. The History window is shown with its battery
# filter on, which leaves the low one and the device of the four visits.
for serial, millivolts, pc in (("WD002011", 3620, datetime.datetime(2026, 3, 10, 10, 0, 0)),
                               ("WD002012", 3390, datetime.datetime(2026, 8, 12, 14, 30, 0))):
    path = f"{work}/{serial}.json"
    json.dump(dict(base, serialNumber=serial, batteryMillivolts=millivolts), open(path, "w"))
    visits.append({"pcTime": pc.strftime("%Y-%m-%d %H:%M:%S"), "profile": path})
first = datetime.datetime(2026, 9, 1, 9, 0, 0)
for number in range(4):
    pc = first + datetime.timedelta(days=16 * number, hours=number % 2, minutes=7 * number)
    clock = pc + datetime.timedelta(seconds=-3 + 11 * number)
    events = []
    for back in range(16, 0, -1):
        day = (pc - datetime.timedelta(days=back)).date()
        for kind in types:
            for i in range(chance.randint(0, 3) + (3 if day.weekday() < 5 and kind == 0 else 0)):
                events.append(record(kind, day, 7 + chance.randint(0, 11), chance.randint(0, 59)))
    profile = dict(base, batteryMillivolts=3650 - 37 * number - 4 * number * number,
                   batteryPercent=92 - 6 * number, events=events,
                   clock={"year": clock.year, "month": clock.month, "date": clock.day,
                          "day": clock.isoweekday(), "hours": clock.hour,
                          "minutes": clock.minute, "seconds": clock.second})
    path = f"{work}/visit-{number + 1}.json"
    json.dump(profile, open(path, "w"))
    visits.append({"pcTime": pc.strftime("%Y-%m-%d %H:%M:%S"), "profile": path})
# A history of their own: the other pictures' runs record into the default one.
json.dump({"history": f"{work}/visits.sqlite", "visits": visits, "batteryBelow": 3550},
          open(f"{work}/visits.json", "w"))
PY
# The organisation's settings as a template: the device's pulse width is off.
cat >"$work/fleet-template.json" <<'JSON'
{"features": {"eventsReadout": true, "beaconSensor": true}, "parameters": {"pulseWidth": 1000}}
JSON
mkdir -p "$output"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$work/runtime QT_SCALE_FACTOR=$scale \
    scripts/virtual-desktop.sh --window-manager \
    /usr/bin/python3 scripts/take-screenshots.py build/src/tarvik "$work/profile.json" \
    "$work/app.bup" 271828 4660 "$work/status-profile.json" examples/profile.json \
    "$work/visits.json" "$work/fleet-template.json" "$output"
