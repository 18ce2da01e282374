#!/usr/bin/env python3
"""The texts the program tells the user, taken from its own sources.

    messages.py REPO                 lists them, one per line, with the file they are in
    messages.py REPO --check FILE    exit 1, listing those FILE does not hold whole,
                                     or not with the icon they are shown with

Each message is read as the program builds it: its literal pieces in order,
and "…" for what the program puts between them ("El monto " + amount +
" es mayor que el permitido (" + limit + ")" is «El monto … es mayor que el
permitido (…)»). The catalogue holds a message when one of its lines has, between
backquotes, the whole text: every piece, in order, nothing before the first
nor after the last, and a placeholder or an example (NNNN, ARCHIVO,
10,000,000.00) standing for each "…". A message of two lines (kLineBreak
between them) is two such texts in order on one catalogue line. The detail
of a table failure may stand after "ARCHIVO: " and a line of the batch
program after "quenara-cli: ". Where the program names the icon (Icon::Stop,
a notice), the catalogue line has it in a cell: alto, información, sin icono,
aviso.

Found: the texts passed to the notifier (message, notice), to the run's
steps that tell (finish, requireTable, requireRows), to the screens' deferred
messages (tellLater), to TableError and the reader's failures (shown after
"Error en el archivo FILE: "), the message constants (kName = "...", final
messages of the formats), texts returned whole or in pieces ("return "..." +
...": the messages made by a function), and the batch program's lines
(problem = ..., err << ...).
"""
import glob
import os
import re
import sys

FOLDERS = ["app", "app/window", "generators", "screenrules", "validation", "submission", "forms", "menus", "tables"]
CALLS = re.compile(r"(?:\.message|\bnotice|\bfinish|\brequireTable|\brequireRows|\btellLater|\bTableError|\bfail|\busage)\s*\(")
DETAIL_CALLS = ("TableError", "fail")
# Statements whose expression, up to the semicolon, is a message.
STATEMENTS = re.compile(r"\breturn\s+(?=\")|\bproblem\s*=\s*|\berr\s*<<\s*")
CONSTANT = re.compile(r"\bk[A-Z]\w*(?:\[\])?\s*=\s*\"|Realizada Con Exito|realizada con Exito")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
WRAPPED = re.compile(r'^(?:std::string|std::string_view|QStringLiteral|QString::fromUtf8|QLatin1String)\s*\((.*)\)$', re.S)
LITERALS_ONLY = re.compile(r'^(?:\s*"(?:[^"\\]|\\.)*")+\s*$', re.S)
LINE_BREAK = "kLineBreak"
BATCH_PREFIX = "quenara-cli: "


def words(text):
    """Words of a message: a blank between letters, or a Spanish letter
    (file names, format codes and character sets are not messages)."""
    stripped = text.strip()
    return bool(re.search(r"[A-Za-zÁÉÍÓÚÑáéíóúñ]{2}", text)) and (" " in stripped or bool(re.search(r"[áéíóúñÁÉÍÓÚÑ]", text)))


def unescape(s):
    return s.replace('\\"', '"').replace("\\n", "\n").replace("\\\\", "\\")


def scan(src, start, stop):
    """The index of the first character of `stop` found at depth 0 from
    `start`, strings and nested brackets skipped; len(src) when none."""
    depth, j = 0, start
    while j < len(src):
        c = src[j]
        if c == '"':
            j += 1
            while j < len(src) and src[j] != '"':
                j += 2 if src[j] == "\\" else 1
        elif c == "'":
            j += 1
            while j < len(src) and src[j] != "'":
                j += 2 if src[j] == "\\" else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0 and c in stop:
                return j
            depth -= 1
        elif depth == 0 and c in stop:
            return j
        j += 1
    return j


def split_top(text, sep):
    """`text` split at `sep` where it stands outside strings and brackets."""
    parts, start, depth, j = [], 0, 0, 0
    while j < len(text):
        c = text[j]
        if c in "\"'":
            q = c
            j += 1
            while j < len(text) and text[j] != q:
                j += 2 if text[j] == "\\" else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and text.startswith(sep, j) and not (sep == ":" and "::" in text[max(0, j - 1) : j + 2]):
            parts.append(text[start:j])
            start = j + len(sep)
            j = start
            continue
        j += 1
    parts.append(text[start:])
    return parts


def literal_of(token):
    """The text of a token that is only literals (perhaps wrapped), else None."""
    token = token.strip()
    m = WRAPPED.match(token)
    if m:
        token = m.group(1).strip()
    if not LITERALS_ONLY.match(token):
        return None
    return "".join(unescape(s) for s in LITERAL.findall(token))


def ternary(token):
    """(then, else) of a choice `c ? a : b` at depth 0, else None."""
    parts = split_top(token, "?")
    if len(parts) < 2:
        return None
    rest = "?".join(parts[1:])
    # The colon of this choice: the first one not taken by a choice nested in
    # its first branch.
    pending, pieces = 0, split_top(rest, ":")
    for i, piece in enumerate(pieces[:-1]):
        pending += len(split_top(piece, "?")) - 1
        if pending == 0:
            return ":".join(pieces[: i + 1]), ":".join(pieces[i + 1 :])
        pending -= 1
    return None


def choices(token):
    """The texts a token gives when it is literals or choices between them,
    else None."""
    text = literal_of(token)
    if text is not None:
        return [text]
    branches = ternary(token.strip().strip("()") if token.strip().startswith("(") else token)
    if branches is None:
        return None
    a, b = choices(branches[0]), choices(branches[1])
    return a + b if a is not None and b is not None else None


def templates(expr, sep="+"):
    """The messages an expression builds: each a list of pieces, a str for a
    literal piece, None for what the program puts between, LINE_BREAK for
    a line break. A choice between literals gives one message per branch;
    the literals of other choices and of calls inside the expression are
    messages of their own."""
    found, alternatives = [], [[]]

    def append(alts, piece):
        for pieces in alts:
            if isinstance(piece, str) and piece != LINE_BREAK and pieces and isinstance(pieces[-1], str) \
                    and pieces[-1] != LINE_BREAK:
                pieces[-1] += piece
            elif not (piece is None and pieces[-1:] == [None]):
                pieces.append(piece)

    for token in split_top(expr, sep):
        token = token.strip()
        if not token:
            continue
        texts = choices(token)
        if texts is not None:
            alternatives = [[*pieces] for pieces in alternatives for _ in texts]
            for i, pieces in enumerate(alternatives):
                append([pieces], texts[i % len(texts)])
            continue
        if token == LINE_BREAK:
            append(alternatives, LINE_BREAK)
            continue
        append(alternatives, None)
        if '"' not in token:
            continue
        branches = ternary(token)
        if branches:
            for branch in branches:
                found += templates(branch)
            continue
        open_ = token.find("(")
        if open_ >= 0 and token.endswith(")"):
            for arg in split_top(token[open_ + 1 : -1], ","):
                found += templates(arg)
    found += [pieces for pieces in alternatives if pieces]
    return found


def is_message(pieces):
    return any(isinstance(p, str) and p != LINE_BREAK and words(p) for p in pieces)


def shown(pieces):
    return "".join("…" if p is None else ("⏎" if p == LINE_BREAK else p) for p in pieces)


ICONS = {"Stop": "alto", "Information": "información", "None": "sin icono"}


def messages(repo):
    """{shown text: (file, pieces, kind, icons)}; kind "detail", "batch" or
    "", icons the catalogue's names of the icons it is shown with."""
    found = {}

    def add(pieces, rel, kind, icon=None):
        if kind == "batch":
            if pieces and isinstance(pieces[0], str) and pieces[0].startswith(BATCH_PREFIX):
                pieces = [pieces[0][len(BATCH_PREFIX):]] + pieces[1:]
            if pieces and isinstance(pieces[-1], str) and pieces[-1].endswith("\n"):
                pieces = pieces[:-1] + [pieces[-1][:-1]]
            pieces = [p for p in pieces if p != ""]
        if is_message(pieces) and shown(pieces).strip() != "Quenara":
            entry = found.setdefault(shown(pieces), (rel, pieces, kind, set()))
            if icon:
                entry[3].add(icon)

    for folder in FOLDERS:
        for f in sorted(glob.glob(os.path.join(repo, folder, "*.cpp")) + glob.glob(os.path.join(repo, folder, "*.h"))):
            src = open(f, encoding="utf-8").read()
            rel = os.path.relpath(f, repo)
            taken = []  # the spans read as calls or statements
            for m in CALLS.finditer(src):
                kind = "detail" if m.group(0).rstrip("( ").lstrip(".") in DETAIL_CALLS else ""
                if m.group(0).startswith("usage"):
                    kind = "batch"
                end = scan(src, m.end(), ")")
                taken.append((m.start(), end))
                args = split_top(src[m.end() : end], ",")
                icon = "aviso" if m.group(0).startswith("notice") else None
                for arg in args:
                    named = re.fullmatch(r"\s*Icon::(\w+)\s*", arg)
                    if named:
                        icon = ICONS.get(named.group(1))
                for arg in args:
                    for t in templates(arg):
                        add(t, rel, kind, icon)
            for m in STATEMENTS.finditer(src):
                end = scan(src, m.end(), ";")
                expr = src[m.end() : end]
                # A function returns a message, or a detail of one, when the
                # text begins with a word (not a piece to add to another).
                if m.group(0).startswith("return") and not re.match(r'"[A-Za-zÁÉÍÓÚÑáéíóúñ¿¡]', expr):
                    continue
                taken.append((m.start(), end))
                kind = "detail" if m.group(0).startswith("return") else "batch"
                for t in templates(expr, "<<" if m.group(0).startswith("err") else "+"):
                    add(t, rel, kind)
            at = 0
            for line in src.splitlines(keepends=True):
                inside = any(a < at + len(line) and at < b for a, b in taken)
                if CONSTANT.search(line) and "QString" not in line and not inside:
                    for lit in LITERAL.findall(line):
                        add([unescape(lit)], rel, "")
                at += len(line)
    return found


def line_pattern(pieces, kind):
    prefix = {"detail": "(?:ARCHIVO: )?", "batch": "(?:" + re.escape(BATCH_PREFIX) + ")?"}.get(kind, "")
    return re.compile("^" + prefix + "".join(".+?" if p is None else re.escape(p) for p in pieces) + "$", re.S)


def catalogued(pieces, kind, lines, icon=None):
    """Whether one catalogue line holds the message whole, each of its lines
    as one backquoted text, in order, and, when `icon` is given, that icon
    in a cell of its own."""
    parts, current = [], []
    for p in pieces:
        if p == LINE_BREAK:
            parts.append(current)
            current = []
        else:
            current.append(p)
    parts.append(current)
    patterns = [line_pattern(p, kind) for p in parts]
    for spans, cells in lines:
        i = 0
        for s in spans:
            if i < len(patterns) and patterns[i].match(s):
                i += 1
        if i == len(patterns) and (icon is None or icon in cells):
            return True
    return False


def catalogue_lines(path):
    """Each line's backquoted texts, and its table cells, trimmed."""
    return [(re.findall(r"`([^`]*)`", line), {c.strip() for c in line.split("|")})
            for line in open(path, encoding="utf-8")]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    found = messages(sys.argv[1])
    if len(sys.argv) == 4 and sys.argv[2] == "--check":
        lines = catalogue_lines(sys.argv[3])
        missing = []
        for t, (f, pieces, kind, icons) in sorted(found.items()):
            if not catalogued(pieces, kind, lines):
                missing.append(f"{f}: «{t}»")
            for icon in sorted(icons):
                if catalogued(pieces, kind, lines) and not catalogued(pieces, kind, lines, icon):
                    missing.append(f"{f}: «{t}» (icono: {icon})")
        for line in missing:
            print(line)
        return 1 if missing else 0
    for t, (f, _, _, _) in sorted(found.items(), key=lambda x: (x[1][0], x[0])):
        print(f"{f}: «{t}»")
    return 0


if __name__ == "__main__":
    sys.exit(main())
