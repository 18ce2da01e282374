"""The files a company exported, read back: every format named has files;
each file's name matches its header; CantReg is its rows, at most 5,000;
ValorTotal is the sum of the attribute the company's settings name; the
sending numbers run from 1 without gaps or repeats, as ENVIOS.DBF records
them.

    xml_files.py COMPANY_FOLDER FORMAT...
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET

import dbfread


def fail(message):
    print(message)
    sys.exit(1)


company, formats = sys.argv[1], [int(f) for f in sys.argv[2:]]
totals = {int(r["FORMATO"]): r["TOTALCOL"].strip() for r in dbfread.DBF(os.path.join(company, "AJUSTES_ag2025.DBF"))}
files = sorted(glob.glob(os.path.join(company, "exogena", "Dmuisca_*.xml")))
numbers, per_format = [], {}
for path in files:
    name = os.path.basename(path)
    root = ET.parse(path).getroot()
    cab = {e.tag: e.text for e in root.find("Cab")}
    rows = [e for e in root if e.tag != "Cab"]
    expected = "Dmuisca_%02d%05d%02d%s%08d.xml" % (
        int(cab["CodCpt"]), int(cab["Formato"]), int(cab["Version"]), cab["Ano"], int(cab["NumEnvio"]))
    if name != expected:
        fail("%s: the header names %s" % (name, expected))
    if int(cab["CantReg"]) != len(rows) or not 0 < len(rows) <= 5000:
        fail("%s: CantReg %s, %d rows" % (name, cab["CantReg"], len(rows)))
    column = totals[int(cab["Formato"])]
    total = sum(int(r.get(column, "0")) for r in rows)
    if int(cab["ValorTotal"]) != total:
        fail("%s: ValorTotal %s, its rows' %s add up to %d" % (name, cab["ValorTotal"], column, total))
    numbers.append(int(cab["NumEnvio"]))
    per_format[int(cab["Formato"])] = per_format.get(int(cab["Formato"]), 0) + 1
if sorted(numbers) != list(range(1, len(numbers) + 1)):
    fail("%s: sending numbers %s" % (company, sorted(numbers)))
missing = [f for f in formats if f not in per_format]
if missing:
    fail("%s: no file of %s" % (company, missing))
recorded = sorted(int(r["NUMENVIO"]) for r in dbfread.DBF(os.path.join(company, "ENVIOS.DBF")))
if recorded != sorted(numbers):
    fail("%s: ENVIOS.DBF records %s" % (company, recorded))
