#!/usr/bin/python3
"""Writes small, valid DBF files into fuzz/seeds/ as the fuzzer's starting points (run once; output committed)."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)


def table(version, fields, records, level7=False, driver=0x26, extra_header=b"", eof=True):
    base, size = (68, 48) if level7 else (32, 32)
    header_size = base + size * len(fields) + 1 + len(extra_header)
    record_size = 1 + sum(f[2] for f in fields)
    head = struct.pack("<B3BIHH", version, 126, 3, 15, len(records), header_size, record_size)
    head += bytes(16) + bytes([0, driver, 0, 0])
    if level7:
        head += b"DB866RU0".ljust(32, b"\0") + bytes(4)
    out = bytearray(head)
    for name, kind, length, decimals in fields:
        if level7:
            out += name.encode().ljust(32, b"\0") + bytes([ord(kind), length, decimals]) + bytes(13)
        else:
            out += name.encode().ljust(11, b"\0") + bytes([ord(kind)]) + bytes(4) + bytes([length, decimals]) + bytes(14)
    out += b"\x0D" + extra_header
    for flag, values in records:
        out += flag + b"".join(v.ljust(f[2])[: f[2]] for v, f in zip(values, fields))
    if eof:
        out += b"\x1A"
    return bytes(out)


fields = [("NAME", "C", 12, 0), ("SUM", "N", 10, 2), ("VO", "N", 4, 0), ("DATA", "D", 8, 0), ("OK", "L", 1, 0)]
rows = [
    (b" ", ["\u0418\u0432\u0430\u043d\u043e\u0432".encode("cp866"), b"   1234.50", b"6001", b"20240229", b"T"]),
    (b"*", [b"deleted", b"      1.00", b"0042", b"20990101", b"F"]),
    (b" ", [b"", b"", b"", b"  991231", b" "]),
]
seeds = {
    "dbase3.dbf": table(0x03, fields, rows),
    "dbase7.dbf": table(0x04, fields, rows, level7=True, driver=0),
    "foxpro.dbf": table(0x30, fields, rows, driver=0xC9, extra_header=bytes(263)),
    "template_no_eof.dbf": table(0x03, fields, [], eof=False),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
