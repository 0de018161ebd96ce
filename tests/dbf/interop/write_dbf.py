"""Writes a table with the dbf package in code page 949.

Usage: write_dbf.py TABLE.DBF ROWS.TXT
ROWS.TXT (UTF-8): the first line is the field list in the dbf package's notation
("CONO N(4,0); SAHO C(10); DATE D; OK L; NOTE M"), then one line per record:
<deleted: 0 or 1> <value> ... tab-separated, values written as rows.py prints them.
"""

import datetime
import sys

import dbf


def convert(kind, text):
    if text == "":
        return None
    if kind == "N":
        return float(text) if "." in text else int(text)
    if kind == "D":
        return datetime.date(int(text[0:4]), int(text[4:6]), int(text[6:8]))
    if kind == "L":
        return text == "T"
    return text


with open(sys.argv[2], encoding="utf-8") as f:
    lines = f.read().split("\n")
field_list = lines[0]
kinds = [part.split()[1][0] for part in field_list.split(";")]

table = dbf.Table(sys.argv[1], field_list, codepage="cp949", dbf_type="db3")
table.open(dbf.READ_WRITE)
try:
    for line in lines[1:]:
        if not line:
            continue
        cells = line.split("\t")
        table.append(tuple(convert(k, c) for k, c in zip(kinds, cells[1:])))
        if cells[0] == "1":
            dbf.delete(table[-1])
finally:
    table.close()
