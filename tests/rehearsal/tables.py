"""Reads the working folder's tables from outside the program, with dbfread (an independent
reader): the day's schedule, tickets and queues as the program has written them so far."""

from pathlib import Path

import dbfread


class Tables:
    def __init__(self, work: Path, day):
        """day: the rehearsal's working day, whose schedule and tickets are read."""
        self.work = work
        self.day = day.strftime("%y%m%d")

    def read(self, relative, deleted=False):
        path = self.work / relative
        table = dbfread.DBF(str(path), encoding="cp949", load=True, char_decode_errors="strict")
        return list(table.deleted) if deleted else list(table.records)

    def orders(self, deleted=False):
        return self.read(f"YEDBF/YE{self.day}.DBF", deleted)

    def tickets(self):
        return self.read(f"SODBF/SO{self.day}.DBF")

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
