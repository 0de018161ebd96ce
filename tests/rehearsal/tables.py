"""Reads the working folder's tables from outside the program, with dbfread (an independent
reader): the day's schedule, tickets and queues as the program has written them so far."""

import datetime
from pathlib import Path

import dbfread


def day_code(day=None):
    day = day or datetime.date.today()
    return day.strftime("%y%m%d")


class Tables:
    def __init__(self, work: Path):
        self.work = work

    def read(self, relative, deleted=False):
        path = self.work / relative
        table = dbfread.DBF(str(path), encoding="cp949", load=True, char_decode_errors="strict")
        return list(table.deleted) if deleted else list(table.records)

    def orders(self, deleted=False):
        return self.read(f"YEDBF/YE{day_code()}.DBF", deleted)

    def tickets(self):
        return self.read(f"SODBF/SO{day_code()}.DBF")

    def queue(self, plant):
        return self.read(f"MADBF/CH_IP{plant}.DBF")

    def order(self, code):
        for o in self.orders():
            if int(o["CODE"] or 0) == code:
                return o
        return None

    def waiting(self, plant):
        """Queue rows that hold an order."""
        return [r for r in self.queue(plant) if int(r["CODE"] or 0) != 0]
