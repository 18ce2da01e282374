#!/usr/bin/python3
"""Writes the seed corpus of the fuzz targets: tiny valid tables of the
versions and field types the reader knows (corpus/dbf_reader) and a few
inputs for the round trip (corpus/table_roundtrip). Run from anywhere."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def table(version, fields, records, language=0x03, count=None):
    """fields: (name, type, length, decimals); records: (deleted, bytes)."""
    dt = version in (0x30, 0x31, 0x32)
    desc = b""
    offset = 1
    for name, typ, length, dec in fields:
        d = name.encode().ljust(11, b"\0") + typ.encode()
        d += struct.pack("<I", offset if dt else 0) + bytes([length, dec]) + b"\0" * 14
        desc += d
        offset += length
    header_len = 32 + len(desc) + 1 + (263 if dt else 0)
    n = len(records) if count is None else count
    head = bytes([version, 112, 5, 29]) + struct.pack("<IHH", n, header_len, offset)
    head += b"\0" * 17 + bytes([language]) + b"\0\0"
    out = head + desc + b"\r" + (b"\0" * 263 if dt else b"")
    for deleted, body in records:
        assert len(body) == offset - 1, (body, offset)
        out += (b"*" if deleted else b" ") + body
    return out + b"\x1a"


def le32(v):
    return struct.pack("<i", v)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    reader = os.path.join(HERE, "corpus", "dbf_reader")
    common = [("CODIGO", "C", 10, 0), ("MONTO", "N", 12, 2), ("FECHA", "D", 8, 0), ("ACTIVO", "L", 1, 0)]
    rows = [
        (False, b"2.3.65.05 " + b"     1234.50" + b"20120529" + b"T"),
        (True, b"5.1.10    " + b"      -10.00" + b"        " + b"F"),
        (False, b"\xd1\xe1        " + b"            " + b"19991231" + b"?"),
    ]
    write(reader, "dbase3.dbf", table(0x03, common, rows))
    write(reader, "dbase3_memo.dbf", table(0x83, common + [("NOTA", "M", 20, 0)],
                                            [(d, b + b"12".rjust(20)) for d, b in rows]))
    write(reader, "foxpro2.dbf", table(0xF5, common + [("TASA", "F", 8, 3)],
                                       [(d, b + b"   1.250") for d, b in rows], language=0x02))
    write(reader, "dbase4.dbf", table(0x8B, common, rows[:1], language=0x18))
    write(reader, "empty.dbf", table(0x03, [("NOMBRE", "C", 10, 0)], []))
    binary = [("NOMBRE", "C", 10, 0), ("FECHA", "T", 8, 0), ("CUENTA", "I", 4, 0), ("VALOR", "Y", 8, 0),
              ("TASA", "B", 8, 0), ("NOTA", "M", 4, 0), ("FOTO", "G", 4, 0), ("MONTO", "N", 10, 2)]
    brow = [
        (False, b"form1001  " + le32(2456077) + le32(3600000) + le32(-7) + struct.pack("<q", 123456)
         + struct.pack("<d", 0.5) + le32(3) + le32(0) + b"    100.00"),
        (True, b"          " + b"\0" * 8 + le32(0) + struct.pack("<q", 0) + struct.pack("<d", 0.0)
         + le32(0) + le32(0) + b"      0.00"),
    ]
    write(reader, "visualfoxpro.dbf", table(0x30, binary, brow))
    write(reader, "visualfoxpro_autoinc.dbf", table(0x31, binary[:3], [(False, brow[0][1][:22])]))
    write(reader, "nullflags.dbf", table(0x30, [("NOMBRE", "C", 4, 0), ("_NullFlags", "0", 1, 0)],
                                         [(False, b"ABCD\0")]))

    roundtrip = os.path.join(HERE, "corpus", "table_roundtrip")
    rnd = random.Random(1001)
    for i in range(8):
        write(roundtrip, "seed%d" % i, bytes(rnd.randrange(256) for _ in range(48 + 40 * i)))


if __name__ == "__main__":
    main()
