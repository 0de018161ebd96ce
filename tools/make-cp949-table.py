#!/usr/bin/env python3
"""Writes app/tables/dbf/Cp949Map.cpp: the character of every double-byte code of code page 949.

The table is taken from the C library's iconv, the converter the store used to build it from at
run time, so the codes and characters stay exactly those, with the user-defined area in the
private-use characters Windows gives it. Run it again only to change the
table (the result is checked in):

    python3 tools/make-cp949-table.py > app/tables/dbf/Cp949Map.cpp
"""

import ctypes
import ctypes.util

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]

FAILED = ctypes.c_size_t(-1).value
LEADS = range(0x81, 0xFF)
TRAILS = range(0x41, 0xFF)


def to_utf8(pair):
    """The UTF-8 text of `pair`, or None when iconv refuses it (as the store's converter does)."""
    cd = libc.iconv_open(b"UTF-8", b"CP949")
    if cd == ctypes.c_void_p(-1).value or cd is None:
        raise SystemExit("iconv has no CP949")
    try:
        inbuf = ctypes.create_string_buffer(pair, len(pair))
        outbuf = ctypes.create_string_buffer(32)
        inp = ctypes.c_char_p(ctypes.addressof(inbuf))
        outp = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(pair))
        outleft = ctypes.c_size_t(32)
        if libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft)) == FAILED:
            return None
        if inleft.value != 0:
            return None
        if libc.iconv(cd, None, None, ctypes.byref(outp), ctypes.byref(outleft)) == FAILED:
            return None
        return outbuf.raw[: 32 - outleft.value]
    finally:
        libc.iconv_close(cd)


def is_trail(t):
    return 0x41 <= t <= 0x5A or 0x61 <= t <= 0x7A or 0x81 <= t <= 0xFE


def code_point(pair):
    """The one code point of the basic plane that `pair` stands for, or 0."""
    out = to_utf8(pair)
    if not out:
        return 0
    try:
        text = out.decode("utf-8")
    except UnicodeDecodeError:
        return 0
    if len(text) != 1 or ord(text) > 0xFFFF:
        return 0
    return ord(text)


def user_defined(lead, trail):
    """The private-use code point of a code of the user-defined area (C9A1-C9FE, FEA1-FEFE), or 0.

    The C library's converter refuses these codes; Windows gives them U+E000-U+E0BB in this
    order. Taking them the same way on every desk keeps a user-defined character's bytes through
    a read and a write, and a Linux and a Windows desk read them alike.
    """
    if lead in (0xC9, 0xFE) and 0xA1 <= trail <= 0xFE:
        return 0xE000 + (0 if lead == 0xC9 else 94) + trail - 0xA1
    return 0


def main():
    points = []
    for lead in LEADS:
        for trail in TRAILS:
            if not is_trail(trail):
                points.append(0)
            else:
                points.append(user_defined(lead, trail) or code_point(bytes([lead, trail])))
    print("// Made by tools/make-cp949-table.py from the C library's iconv; do not edit.")
    print('#include "Cp949Map.h"')
    print()
    print("namespace dbf {")
    print()
    print("const std::uint16_t cp949CodePoints[cp949Leads * cp949Trails] = {")
    row = []
    for i, p in enumerate(points):
        row.append("0x%04X," % p)
        if len(row) == 12:
            print("    " + " ".join(row))
            row = []
    if row:
        print("    " + " ".join(row))
    print("};")
    print()
    print("} // namespace dbf")


main()
