"""Reads a table with the dbf package, which checks the header against the file and refuses a
torn one.

Usage: read_dbf.py TABLE.DBF
Prints every record in file order with its deletion mark (see rows.py).
"""

import sys

import dbf

import rows

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
try:
    rows.emit("encoding", table.codepage.name)
    rows.emit("count", len(table))
    for r in table:
        rows.record(dbf.is_deleted(r), list(r))
finally:
    table.close()
