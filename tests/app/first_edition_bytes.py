#!/usr/bin/env python3
"""The first edition's formats write the same bytes as they always did.

Makes the demo installation (3000 movements, seed 7), runs on EMP01 and EMP02
every command of the Windows build's comparison (start-up, consolidation,
every developed format of the first edition, no --ag) and compares the SHA-256
of every file the demo and the commands wrote, and each command's exit status,
with the figures recorded from the program as it was before the tax-year
sets (tests/data/first-edition.sha256).

What differs from run to run is left out as the Windows comparison leaves it:
a table's date of last update (bytes 1 to 3; the templates' too),
valormin's FECHA (the time the
amounts were stored) and the run ids of QUENARA.RUN (told apart by order).

    first_edition_bytes.py BIN_DIR EXPECTED             compare
    first_edition_bytes.py BIN_DIR EXPECTED --record [--cli CLI]

--record writes EXPECTED from the programs in BIN_DIR (or the demo of BIN_DIR
and the given quenara-cli: the first edition's, built from the commit before
the tax-year work, when the demo maker has changed since).
"""
import hashlib
import os
import subprocess
import sys
import tempfile

MOVEMENTS, SEED = "3000", "7"


def commands():
    for c in ("EMP01", "EMP02"):
        yield [c, "iniciar"]
        yield [c, "consolidar", "1", "12"]
        for f in ("1001", "1043"):
            yield [c, "generar", f, "--monto1", "100000", "--monto2", "50000"]
        for f in ("1007", "1008", "1009"):
            yield [c, "generar", f, "--monto1", "100000"]
        for f in ("1002", "1003", "1004", "1005", "1006", "1010", "1011", "1012", "1044", "1045", "1013"):
            yield [c, "generar", f]


def dbf_header(data):
    """(header length, record length, {field name: (offset in record, length)})."""
    header_len = int.from_bytes(data[8:10], "little")
    record_len = int.from_bytes(data[10:12], "little")
    fields, pos, offset = {}, 32, 1
    while pos + 32 <= header_len and data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode("ascii", "replace").upper()
        length = data[pos + 16]
        fields[name] = (offset, length)
        offset += length
        pos += 32
    return header_len, record_len, fields


def normalized(path, data):
    name = os.path.basename(path)
    if name.upper() == "QUENARA.RUN":
        runs, lines = {}, []
        for line in data.decode("latin-1").splitlines():
            parts = line.split()
            if len(parts) >= 2:
                runs.setdefault(parts[1], len(runs) + 1)
                lines.append("%s %d" % (parts[0], runs[parts[1]]))
        return "\n".join(lines).encode()
    # The templates (*.ORG) are dBase tables too, dated the day they were made.
    if not name.lower().endswith((".dbf", ".org")) or len(data) < 32:
        return data
    data = bytearray(data)
    data[1:4] = b"\0\0\0"
    if name.lower() == "valormin.dbf":
        header_len, record_len, fields = dbf_header(data)
        if "FECHA" in fields and record_len:
            offset, length = fields["FECHA"]
            for start in range(header_len, len(data) - record_len + 1, record_len):
                data[start + offset:start + offset + length] = bytes(length)
    return bytes(data)


def hashes(folder):
    out = {}
    for root, _, files in os.walk(folder):
        for f in files:
            path = os.path.join(root, f)
            rel = os.path.relpath(path, folder)
            if f.upper() == "QUENARA.LCK":
                continue  # the company's lock while a command runs: empty, its own
            with open(path, "rb") as fh:
                out[rel] = hashlib.sha256(normalized(rel, fh.read())).hexdigest()
    return out


def run(bin_dir, cli):
    """The lines of the figures: demo files, exit statuses, files the commands wrote."""
    with tempfile.TemporaryDirectory() as tmp:
        demo = os.path.join(tmp, "demo")
        subprocess.run([os.path.join(bin_dir, "quenara-demo"), demo, "--movimientos", MOVEMENTS,
                        "--semilla", SEED], check=True, stdout=subprocess.DEVNULL)
        made = hashes(demo)
        lines = ["demo %s %s" % (h, p) for p, h in sorted(made.items())]
        for args in commands():
            status = subprocess.run([cli] + args, cwd=demo, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            lines.append("status %d %s" % (status, " ".join(args)))
        for p, h in sorted(hashes(demo).items()):
            if made.get(p) != h:
                lines.append("run %s %s" % (h, p))
        return lines


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, expected = os.path.abspath(argv[1]), argv[2]
    cli = os.path.join(bin_dir, "quenara-cli")
    if "--cli" in argv:
        cli = os.path.abspath(argv[argv.index("--cli") + 1])
    lines = run(bin_dir, cli)
    if "--record" in argv:
        with open(expected, "w") as fh:
            fh.write("# SHA-256 of the first edition's files on the demo (%s movements, seed %s);\n"
                     "# written by tests/app/first_edition_bytes.py --record\n" % (MOVEMENTS, SEED))
            fh.write("\n".join(lines) + "\n")
        return 0
    with open(expected) as fh:
        want = [l.rstrip("\n") for l in fh if l.strip() and not l.startswith("#")]
    if lines == want:
        print("first edition: %d files written alike" % sum(l.startswith("run ") for l in lines))
        return 0

    def by_path(ls, kind):
        return {l.split(" ", 2)[2]: l.split(" ", 2)[1] for l in ls if l.startswith(kind + " ")}

    for kind, what in (("demo", "the demo maker"), ("run", "the first edition")):
        a, b = by_path(want, kind), by_path(lines, kind)
        for p in sorted(set(a) | set(b)):
            if p not in b:
                print("%s: %s is no longer written" % (what, p))
            elif p not in a:
                print("%s: %s is written, and was not before" % (what, p))
            elif a[p] != b[p]:
                print("%s: other bytes in %s" % (what, p))
    wanted_status = [l for l in want if l.startswith("status ")]
    for w, g in zip(wanted_status, [l for l in lines if l.startswith("status ")]):
        if w != g:
            print("exit status: expected '%s', got '%s'" % (w, g))
    if by_path(want, "demo") != by_path(lines, "demo"):
        print("The demo's tables changed: record again with the first edition's quenara-cli "
              "(--record --cli), then compare.")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
