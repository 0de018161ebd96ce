"""Shared output format of the reader scripts: one line per item, tab-separated.

    encoding <name>
    count    <record count in the header>
    record   <deleted: 0 or 1> <value> <value> ...     (in field order)

Values: empty for a blank (None), T or F for a logical, YYYYMMDD for a date, repr() of a number,
text with trailing blanks removed.
"""

import datetime
import sys


def value(v):
    if v is None:
        return ""
    if isinstance(v, bool):
        return "T" if v else "F"
    if isinstance(v, (datetime.date, datetime.datetime)):
        return v.strftime("%Y%m%d")
    if isinstance(v, (int, float)):
        return repr(v)
    if isinstance(v, bytes):
        raise TypeError("undecoded bytes: %r" % v)
    text = str(v).rstrip(" \0")
    if "\t" in text or "\n" in text:
        raise ValueError("value holds a tab or a line break: %r" % text)
    return text


def emit(key, *items):
    sys.stdout.write("\t".join([key] + [str(i) for i in items]) + "\n")


def record(deleted, values):
    emit("record", "1" if deleted else "0", *[value(v) for v in values])
