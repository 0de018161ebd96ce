"""Opens every table named on the command line with the strict dbf package and with dbfread,
and prints one line per file and reader: "ok" and the record count, or the error.

Usage: open_all.py TABLE.DBF...
"""

import sys

import dbf
import dbfread

for path in sys.argv[1:]:
    try:
        table = dbf.Table(path)
        table.open(dbf.READ_ONLY)
        try:
            count = sum(1 for _ in table)
        finally:
            table.close()
        print(path, "dbf", "ok", count)
    except Exception as e:  # the line names what failed
        print(path, "dbf", "error", type(e).__name__, e)
    try:
        count = len(dbfread.DBF(path, encoding=None, load=True, char_decode_errors="strict").records)
        print(path, "dbfread", "ok", count)
    except Exception as e:
        print(path, "dbfread", "error", type(e).__name__, e)
