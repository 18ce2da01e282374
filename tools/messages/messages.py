#!/usr/bin/env python3
"""The texts the program tells the user, taken from its own sources.

    messages.py REPO                 lists them, one per line, with the file they are in
    messages.py REPO --check FILE    exit 1, listing those FILE does not hold word for word

A message built from pieces ("El monto " + amount + " es mayor que ...") gives
each literal piece; the catalogue holds each piece inside the message's line.
Found: the literals passed to the notifier (message, notice), to the run's
steps that tell (finish, requireTable, requireRows), to the screens' deferred
messages (tellLater), to TableError and the reader's failures (shown after
"Error en el archivo FILE: "), and the message constants (kName = "...",
final messages of the formats).
"""
import glob
import os
import re
import sys

FOLDERS = ["app", "app/window", "generators", "screenrules", "validation", "forms", "menus", "tables"]
CALLS = re.compile(r"(?:\.message|\bnotice|\bfinish|\brequireTable|\brequireRows|\btellLater|\bTableError|\bfail)\s*\(")
CONSTANT = re.compile(r"\bk[A-Z]\w*(?:\[\])?\s*=\s*\"|Realizada Con Exito|realizada con Exito")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def words(text):
    """Words of a message: a blank between letters, or a Spanish letter
    (file names, format codes and character sets are not messages)."""
    stripped = text.strip()
    return bool(re.search(r"[A-Za-zÁÉÍÓÚÑáéíóúñ]{2}", text)) and (" " in stripped or bool(re.search(r"[áéíóúñÁÉÍÓÚÑ]", text)))


def unescape(s):
    return s.replace('\\"', '"').replace("\\\\", "\\")


def call_text(src, start):
    """The text of a call's arguments, from just after its opening parenthesis."""
    depth, j = 1, start
    while j < len(src) and depth > 0:
        c = src[j]
        if c == '"':
            j += 1
            while j < len(src) and src[j] != '"':
                j += 2 if src[j] == "\\" else 1
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        j += 1
    return src[start:j]


def messages(repo):
    found = {}
    for folder in FOLDERS:
        for f in sorted(glob.glob(os.path.join(repo, folder, "*.cpp")) + glob.glob(os.path.join(repo, folder, "*.h"))):
            src = open(f, encoding="utf-8").read()
            rel = os.path.relpath(f, repo)
            pieces = []
            for m in CALLS.finditer(src):
                pieces += LITERAL.findall(call_text(src, m.end()))
            for line in src.splitlines():
                if CONSTANT.search(line) and "QString" not in line:
                    pieces += LITERAL.findall(line)
            for p in pieces:
                p = unescape(p)
                if words(p) and p.strip() not in ("", "Quenara"):
                    found.setdefault(p, rel)
    return found


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    found = messages(sys.argv[1])
    if len(sys.argv) == 4 and sys.argv[2] == "--check":
        catalogue = open(sys.argv[3], encoding="utf-8").read()
        missing = [(t, f) for t, f in sorted(found.items()) if t not in catalogue]
        for t, f in missing:
            print(f"{f}: «{t}»")
        return 1 if missing else 0
    for t, f in sorted(found.items(), key=lambda x: (x[1], x[0])):
        print(f"{f}: «{t}»")
    return 0


if __name__ == "__main__":
    sys.exit(main())
