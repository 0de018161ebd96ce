"""Reads a table with dbfread, letting it choose the code page from the language-driver byte.

Usage: read_dbfread.py TABLE.DBF
Prints live records first, then the deleted ones, each group in file order (see rows.py).
"""

import sys

import dbfread

import rows

table = dbfread.DBF(sys.argv[1], encoding=None, load=True, char_decode_errors="strict")
rows.emit("encoding", table.encoding)
rows.emit("count", table.header.numrecords)
for r in table.records:
    rows.record(False, r.values())
for r in table.deleted:
    rows.record(True, r.values())
