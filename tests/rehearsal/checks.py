"""What the day left behind, checked from outside the program after it ended: the printer's
pages against the ticket file, the ticket numbers, every order's booking, the totals, the
folder check and two independent dBASE readers."""

import subprocess
from pathlib import Path

from tables import Tables


class CheckFailed(Exception):
    pass


def shipped(ticket):
    return int(ticket["CHEK"] or 0) not in (1, 5)


def plant_of(ticket):
    bno = str(ticket["BNO"] or "").strip()
    return 1 if bno.isdigit() and int(bno) % 2 == 1 else 2


def squeezed(text):
    # The blanks of the printed pages come back from pdftotext as U+0001 (the space glyph of the
    # embedded font subset carries no text mapping); blanks do not matter to these checks.
    return "".join(str(text).replace("\x01", " ").split())


class Checks:
    def __init__(self, rig):
        self.rig = rig
        self.tables = Tables(rig.work)
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def run(self):
        tickets = self.tables.tickets()
        self.numbers(tickets)
        self.pages(tickets)
        self.bookings(tickets)
        self.totals(tickets)
        self.folder_check()
        self.readers()
        if self.failures:
            raise CheckFailed("\n".join(self.failures))
        return len(tickets)

    def numbers(self, tickets):
        numbers = sorted(int(t["CONO"]) for t in tickets)
        self.expect(numbers == list(range(1, len(tickets) + 1)), f"ticket numbers are not 1..n: {numbers}")

    def jobs(self):
        spool = self.rig.cups / "spool"
        return sorted(spool.glob("d*-001"))

    def pages(self, tickets):
        """Job k of the printer is the k-th ticket: its one page names its number, truck,
        customer, site and volume."""
        jobs = self.jobs()
        self.expect(len(jobs) == len(tickets), f"{len(jobs)} print jobs for {len(tickets)} tickets")
        by_number = {int(t["CONO"]): t for t in tickets}
        for k, job in enumerate(jobs, start=1):
            text = subprocess.run(["pdftotext", "-layout", str(job), "-"], capture_output=True, text=True).stdout
            pages = [p for p in text.split("\f") if p.strip()]
            t = by_number.get(k)
            if t is None:
                self.expect(False, f"job {job.name}: no ticket numbered {k}")
                continue
            self.expect(len(pages) == 1, f"job {job.name}: {len(pages)} pages")
            flat = squeezed(text)
            volume = f"{t['LUBE']:.2f}m3"
            for what, value in (("number", f"No.{k}일자"), ("truck", t["CNO"]), ("customer", t["SAHO"]),
                                ("site", t["HYUN"]), ("volume", volume)):
                self.expect(squeezed(value) in flat, f"job {job.name} (ticket {k}) lacks its {what} {value!r}")

    def bookings(self, tickets):
        for order in self.tables.orders():
            code = int(order["CODE"])
            mine = [t for t in tickets if int(t["CODE"]) == code and shipped(t)]
            volume = round(sum(t["LUBE"] for t in mine), 2)
            self.expect(round(order["CH"] or 0, 2) == volume, f"order {code}: CH {order['CH']} but tickets {volume}")
            self.expect(int(order["NUGE"] or 0) == len(mine), f"order {code}: NUGE {order['NUGE']} but {len(mine)} tickets")

    def totals(self, tickets):
        """The eight totals of the shipping screen, recomputed from the tables, must agree."""
        orders = self.tables.orders()
        ordered = round(sum(o["YE"] or 0 for o in orders), 2)
        delivered = round(sum(o["CH"] or 0 for o in orders), 2)
        trucks = sum(int(o["NUGE"] or 0) for o in orders)
        per_plant = {p: round(sum(t["LUBE"] for t in tickets if shipped(t) and plant_of(t) == p), 2) for p in (1, 2)}
        trips = {p: sum(1 for t in tickets if int(t["CHEK"] or 0) != 1 and plant_of(t) == p) for p in (1, 2)}
        self.expect(round(per_plant[1] + per_plant[2], 2) == delivered,
                    f"출하 {delivered} but 출하1 {per_plant[1]} + 출하2 {per_plant[2]}")
        self.expect(trips[1] > 0 and trips[2] > 0, f"both plants shipped: 차1 {trips[1]}, 차2 {trips[2]}")
        self.expect(trucks == sum(1 for t in tickets if shipped(t)), f"차 {trucks} against the shipped tickets")
        self.expect(ordered >= delivered, f"예정 {ordered} below 출하 {delivered}")
        self.summary = dict(ordered=ordered, delivered=delivered, trucks=trucks, plant=per_plant, trips=trips)

    def folder_check(self):
        r = subprocess.run([str(self.rig.bin / "mixyard"), "--check", str(self.rig.work)], capture_output=True,
                           text=True, env=self.rig.env)
        self.expect(r.returncode == 0, f"--check exit {r.returncode}:\n{r.stdout}{r.stderr}")

    def readers(self):
        tables = sorted(p for p in self.rig.work.rglob("*") if p.suffix.upper() == ".DBF")
        script = self.rig.source / "tests/tables/crash/open_all.py"
        out = subprocess.run(["/usr/bin/python3", str(script), *map(str, tables)], capture_output=True,
                             text=True).stdout
        lines = out.splitlines()
        self.expect(len(lines) == 2 * len(tables), f"the readers answered {len(lines)} lines for {len(tables)} tables")
        for line in lines:
            self.expect(" ok " in line, f"reader: {line}")


__all__ = ["Checks", "CheckFailed", "Path"]
