#!/usr/bin/env python3
"""Writes a small capture of link type 220 whose answer reports are laid out
as the Wardpost dissector must scan them: several frames in one report, bytes
outside a frame, a would-be frame that is none, a frame that runs over the end
of its report, and a wrong check byte. Each report is a submit/complete pair
of usbmon records after the device's descriptor requests, as Tarvik's captures
are.

Usage: make_report_capture.py FILE.pcapng
"""
import struct
import sys

REPORT_SIZE = 64
VENDOR_ID = 0x1209
PRODUCT_ID = 2


def block(kind, body):
    body += b"\0" * (-len(body) % 4)
    size = 12 + len(body)
    return struct.pack("<II", kind, size) + body + struct.pack("<I", size)


def record(number, urb_type, transfer, endpoint, data=b"", setup=None, length=None):
    header = struct.pack(
        "<QBBBBHbbqiiII8siiII",
        number,
        ord(urb_type),
        transfer,
        endpoint,
        2,  # device
        1,  # bus
        0 if setup else ord("-"),
        0 if data else ord("<"),
        1767225600 + number,
        0,
        0 if urb_type == "C" else -115,
        len(data) if length is None else length,
        len(data),
        setup or bytes(8),
        8 if transfer == 1 else 0,
        0,
        0,
        0,
    )
    packet = header + data
    microseconds = (1767225600 + number) * 1000000
    return block(6, struct.pack("<IIIII", 0, microseconds >> 32, microseconds & 0xFFFFFFFF,
                                len(packet), len(packet)) + packet)


def frame(message_id, payload, check_flip=0):
    body = bytes([len(payload), message_id]) + bytes(payload) + b"\x03"
    check = 0
    for byte in body:
        check ^= byte
    return b"\x01" + body + bytes([check ^ check_flip])


def report(data):
    return (data + bytes(REPORT_SIZE))[:REPORT_SIZE]


def main():
    device = bytes([18, 1, 0, 2, 0, 0, 0, 64]) + struct.pack("<HHH", VENDOR_ID, PRODUCT_ID, 0x100) \
        + bytes([1, 2, 3, 1])
    configuration = bytes([9, 2, 41, 0, 1, 1, 0, 0x80, 50,
                           9, 4, 0, 0, 2, 3, 0, 0, 0,
                           9, 0x21, 0x11, 1, 0, 1, 0x22, 34, 0,
                           7, 5, 0x81, 3, 64, 0, 1,
                           7, 5, 0x01, 3, 64, 0, 1])
    out = block(0x0A0D0D0A, struct.pack("<IHHq", 0x1A2B3C4D, 1, 0, -1))
    out += block(1, struct.pack("<HHI", 220, 0, 0xFFFF))
    number = 0
    for descriptor_type, descriptor in ((1, device), (2, configuration)):
        number += 1
        setup = bytes([0x80, 6, 0, descriptor_type, 0, 0, len(descriptor), 0])
        out += record(number, "S", 2, 0x80, setup=setup, length=len(descriptor))
        out += record(number, "C", 2, 0x80, descriptor)
    # Bytes before a frame; a frame that runs over the end of the report.
    running_over = b"\x05\x00" + frame(161, [7] * 30) + frame(160, [9] * 30)
    answers = [
        # Two frames (TR's answer id 55), then padding.
        frame(18, b"WD001234") + frame(55, [1, 2, 3]),
        running_over[:REPORT_SIZE],
        # The rest of that frame: no frame of its own.
        running_over[REPORT_SIZE:],
        # A length too large, an end byte that is wrong: no frames; then SR.
        b"\x01\x25\x00" + b"\x01\x01\x12\x00\x04\x00" + frame(18, []),
        # A wrong check byte.
        frame(17, [0, 0, 5, 2], check_flip=0x40),
    ]
    for answer in answers:
        number += 1
        out += record(number, "S", 1, 0x81, length=REPORT_SIZE)
        out += record(number, "C", 1, 0x81, report(answer))
    with open(sys.argv[1], "xb") as capture:
        capture.write(out)


main()
