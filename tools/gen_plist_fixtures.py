#!/usr/bin/python3
"""Writes the property-list test fixtures into tests/data/plists/.

Damaged and hostile lists that a property-list writer would not make: strings
holding a NUL, nesting tens of thousands deep, binary objects that contain
themselves or are shared at several depths. Binary lists are built object by
object here (plistlib recurses and refuses most of these).

Run from anywhere: /usr/bin/python3 tools/gen_plist_fixtures.py
"""
import sys
import os
import plistlib
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "plists")

XML_HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
            b'<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            b'"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n')
XML_TAIL = b"\n</plist>\n"


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def length_marker(kind, count):
    """An object marker with its count, extended by an int object past 14."""
    if count < 15:
        return bytes([kind << 4 | count])
    return bytes([kind << 4 | 0xF, 0x12]) + struct.pack(">I", count)


def bplist(objects, top=0):
    """objects: ("array", [refs]), ("dict", [(key ref, value ref)]),
    ("string", text) or ("int", n). References are 4 bytes, offsets 4 bytes."""
    body = bytearray(b"bplist00")
    offsets = []
    for kind, value in objects:
        offsets.append(len(body))
        if kind == "array":
            body += length_marker(0xA, len(value)) + b"".join(struct.pack(">I", r) for r in value)
        elif kind == "dict":
            body += length_marker(0xD, len(value))
            body += b"".join(struct.pack(">I", k) for k, _ in value)
            body += b"".join(struct.pack(">I", v) for _, v in value)
        elif kind == "string":
            if all(ord(c) < 128 for c in value):
                body += length_marker(0x5, len(value)) + value.encode("ascii")
            else:
                encoded = value.encode("utf-16-be")
                body += length_marker(0x6, len(encoded) // 2) + encoded
        elif kind == "int":
            body += b"\x13" + struct.pack(">q", value)
    table = len(body)
    body += b"".join(struct.pack(">I", o) for o in offsets)
    body += bytes(6) + bytes([4, 4]) + struct.pack(">QQQ", len(objects), top, table)
    return bytes(body)


def nested_arrays(depth):
    """Arrays inside arrays, depth levels counting the outermost."""
    return [("array", [i + 1]) for i in range(depth - 1)] + [("array", [])]


def main():
    os.makedirs(OUT, exist_ok=True)

    # Strings with a NUL: in a CDATA section, and in a binary UTF-16 string.
    write("nul_string.plist", XML_HEAD + b"<dict><key>text</key><string>a<![CDATA[\x00]]>b</string></dict>" +
          XML_TAIL)
    write("nul_string_binary.plist",
          bplist([("dict", [(1, 2)]), ("string", "text"), ("string", "a\u0000\u00e9")]))
    # A binary dictionary key with a NUL: the library cannot hand such a key back.
    write("nul_key_binary.plist",
          bplist([("dict", [(1, 2)]), ("string", "k\u0000\u00e9"), ("string", "value")]))

    # Found by fuzzing: a key whose offset points into the "bplist00" header,
    # where the parser reads a UTF-16 string holding a NUL.
    write("nul_key_in_header_binary.plist", bytes.fromhex(
        "62706c6973743030d1000000010000000263003c4a000000000000007565000000080000000200000000"
        "00000011f9000018000000000000040400000000000000030000000000000000000000000000001e"))

    # 20,000 nested arrays, in both forms.
    write("deep_arrays.plist", XML_HEAD + b"<array>" * 20000 + b"</array>" * 20000 + XML_TAIL)
    write("deep_arrays_binary.plist", bplist(nested_arrays(20000)))
    # An array that holds itself.
    write("cycle_binary.plist", bplist([("array", [1]), ("array", [0])]))
    # A chain of 200 arrays met first at depth 2, then again below a chain of
    # 400: 601 deep along the second path.
    chain_a = 2  # objects 2..201
    chain_b = 202  # objects 202..601, the last holding chain A
    objects = [("array", [chain_a, chain_b]), ("int", 0)]
    objects += [("array", [chain_a + i + 1]) for i in range(199)] + [("array", [1])]
    objects += [("array", [chain_b + i + 1]) for i in range(399)] + [("array", [chain_a])]
    write("shared_deep_binary.plist", bplist(objects))

    # A well-formed binary list written by plistlib, to check the hand-built writer against.
    write("plain_binary.plist", plistlib.dumps({"list": [1, "two", {"three": 3.0}]}, fmt=plistlib.FMT_BINARY))


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
